// A pop-up menu of user operations, sub-menus nested as deep as they go.
#pragma once

#include <windows.h>

#include <vector>

#include "platform/kernel/binding/user_operations.h"

// The menu of the entries (their commands the entries' numbers); the caller
// destroys it. Null for no entries.
[[nodiscard]] HMENU make_operation_popup(const std::vector<kernel::Operation_menu_entry>& entries);
// The entries appended to a menu that has others already; the number of items added to it.
int append_operation_entries(HMENU menu, const std::vector<kernel::Operation_menu_entry>& entries);

// The operations of the item as a context menu at a screen point: the chosen
// one runs as one undo step, and a failure is shown in a message box over the
// owner. False when the item's store offers no operation for it.
bool track_item_operations(kernel::qItem& item, kernel::qItem* container, HWND owner, POINT screen);
