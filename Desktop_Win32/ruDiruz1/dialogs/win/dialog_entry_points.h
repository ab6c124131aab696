#pragma once
// The entry points of the dialogs and the property explorer that the shell
// calls.

#include <optional>
#include <string>

class CWnd;
class iStore_document;

inline constexpr int flush_for_save = 2;
inline constexpr int flush_for_refresh = 3;
inline constexpr int flush_for_document_close = 4;

// Commits the open editors' pending edits (an edit control that still has
// the focus gives up its text first); answers the reason code.
int flush_edited_data(int code);
// Builds the pages of every entity property sheet of the main frame and of
// the document's explorers again, each keeping its active page.
void refresh_entity_property_sheets(const iStore_document* document);
// The visibility wanted for the bar with a toolbar key, set before the bar is
// made; it wins over the bar's saved visibility when a layout is applied.
void set_toolbar_visibility_flag(long key, bool visible);
[[nodiscard]] std::optional<bool> toolbar_visibility_flag(long key);
// Frees the toolbar key to visibility-flag map.
void clear_toolbar_visibility_flags();
// True for the text edit controls (edit boxes and the multi-line text
// control), which handle undo keys themselves.
[[nodiscard]] bool is_text_edit_control(const CWnd* window);
