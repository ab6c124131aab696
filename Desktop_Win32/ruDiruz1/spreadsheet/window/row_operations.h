// The user operations of a row's item in the table's context menu.
#pragma once

#include <string>
#include <vector>

#include "platform/kernel/binding/user_operations.h"
#include "spreadsheet/window/spreadsheet_frame.h"

// After a separator, the operations' menu as the row menu's entries: a
// sub-menu between the entries -1 (with its caption) and -2.
void append_operation_entries(std::vector<Sheet_menu_entry>& menu,
                              const std::vector<kernel::Operation_menu_entry>& operations);

// The row menu of an item gains the operations its store defines for it
// (none when its document offers none).
void append_row_operations(std::vector<Sheet_menu_entry>& menu, kernel::qItem* item, kernel::qItem* container);

// A command of the operations last offered: runs it and answers true; a
// failure's message goes to `report`.
bool run_row_operation(int command, const std::function<void(const std::string&)>& report);
