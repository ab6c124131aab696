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

// Appends the item's operations to a context menu being made (the menu of
// the context-menu session; its commands run through
// run_context_menu_operation). False when the item's store offers none.
bool append_item_operations(HMENU menu, kernel::qItem& item, kernel::qItem* container);
// A command of the context-menu session's last menu runs as one undo step; a
// failure is shown in a message box over the owner. False when the command is
// not one of them.
bool run_context_menu_operation(UINT command, HWND owner);
// Item servers answer a context-menu request with their item's operations.
void install_item_operation_menus();

// The operations of the item as a context menu at a screen point: the chosen
// one runs as one undo step, and a failure is shown in a message box over the
// owner. False when the item's store offers no operation for it.
bool track_item_operations(kernel::qItem& item, kernel::qItem* container, HWND owner, POINT screen);
