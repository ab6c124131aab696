#pragma once
// The system object's file dialogs, repository dialogs and item windows.

#include <functional>
#include <string>

class CFitServer;
class iStore_document;

namespace kernel {
class iSystem_ext;
}

// What the slots ask of the running program.
struct Dialog_slot_host {
  std::function<iStore_document*()> current_document;
  // Shows the item (its server) with the three options; false when it could not.
  std::function<bool(CFitServer* item, bool activate_first_page, bool new_view, bool skip_hook)> goto_item;
  // A line of the program's activity log.
  std::function<void(const std::string& line)> log;
};

void add_dialog_system_slots(kernel::iSystem_ext& system, Dialog_slot_host host);
