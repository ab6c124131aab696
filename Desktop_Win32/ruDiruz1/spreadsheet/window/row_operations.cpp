/*
 * Carries a store's user operations into the row menu and back out as commands.
 * append_row_operations fills the shared menu session and copies its entries; run_row_operation
 * later hands the chosen command to that same session, so offering must come before running.
 */
#include "spreadsheet/window/row_operations.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"

void append_operation_entries(std::vector<Sheet_menu_entry>& menu,
                              const std::vector<kernel::Operation_menu_entry>& operations) {
  using E = kernel::Operation_menu_entry;
  if (operations.empty()) return;
  if (!menu.empty()) menu.push_back({sheet_command::separator, {}});
  for (const E& e : operations) {
    switch (e.kind) {
      case E::command:
        menu.push_back({e.index, e.text});
        break;
      case E::separator:
        menu.push_back({sheet_command::separator, {}});
        break;
      case E::popup_begin:
        menu.push_back({-1, e.text});
        break;
      case E::popup_end:
        menu.push_back({-2, {}});
        break;
    }
  }
}

void append_row_operations(std::vector<Sheet_menu_entry>& menu, kernel::qItem* item, kernel::qItem* container) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  // Clearing precedes the early returns, so it also happens for a row with no item or a store with
  // no operations.
  session.clear();
  if (!item) return;
  kernel::UOKernel* operations = kernel::user_operations_of(item->store());
  if (!operations) return;
  append_operation_entries(menu, session.make(*operations, {item, container, {}, false}));
}

bool run_row_operation(int command, const std::function<void(const std::string&)>& report) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  if (!session.owns(command)) return false;
  const kernel::Operation_run run = session.run(command, kernel::current_calling_thread());
  if (!run.ok && report) report(run.error);
  // True means the command belonged to the session, even if the operation failed; failure shows
  // only through report.
  return true;
}
