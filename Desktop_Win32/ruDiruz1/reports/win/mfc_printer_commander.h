#pragma once
// The program's printer commander: the application's printer handles and
// print dialog, and print files moved by the monitor job on the animator
// thread.
#include "platform/vudure/win/printer_commander.h"

class Mfc_printer_commnader final : public Printer_commander {
public:
  bool get_printer_device_defaults(PRINTDLGA* dialog) override;
  int do_print_dialog(PRINTDLGA* dialog) override;
  HGLOBAL get_dev_mode() override;
  HGLOBAL get_dev_names() override;
  void select_printer(HGLOBAL dev_names, HGLOBAL dev_mode) override;
  int wait_for_print_file(const std::string& destination, const std::string& print_file,
                          std::uint32_t timeout_ms) override;
  // Through the assistance centre's main-thread queue.
  int call_in_main_thread(std::shared_ptr<Main_thread_call> target, std::int32_t first,
                          std::int32_t second) override;
};

// Registers the program's commander as custom tool 201 of the shared
// graphics manager, which makes it when first asked for and keeps it.
void install_printer_commander();
