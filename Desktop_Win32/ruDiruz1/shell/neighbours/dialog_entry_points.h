#pragma once
// The entry points of the dialogs and the property explorer that the shell
// calls. No editor, sheet or explorer is open in this program: each does the
// caller's part of the work and leaves a trace line.

#include <string>

inline constexpr int kFlushForSave = 2;
inline constexpr int kFlushForRefresh = 3;
inline constexpr int kFlushForDocumentClose = 4;

// Commits the open editors' pending edits; answers the reason code.
int flush_edited_data(int code);
// Deactivates and re-puts the pages of every entity property sheet.
void refresh_entity_property_sheets(const void* document);
// Frees the toolbar key to visibility-flag map.
void clear_toolbar_visibility_flags();
// True for the text editor controls; none exists here.
[[nodiscard]] inline bool is_text_edit_control(const void* window) { return false; }
