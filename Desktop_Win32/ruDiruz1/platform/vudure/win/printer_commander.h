#pragma once
// What the drawing platform asks of the program it prints in: the printer's
// device defaults and handles, the print dialog, the choice of a printer,
// the move of a print file to its destination and calls made in the main
// thread. The program registers its commander at start-up as custom tool
// 201 of the graphics manager.
#include <windows.h>

#include <commdlg.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vudure/area_interfaces.h"
#include "platform/vudure/main_thread_call.h"

class Printer_commander : public Custom_tool {
public:
  virtual ~Printer_commander() = default;
  // The current printer's handles; false when there is no printer.
  virtual bool get_printer_device_defaults(PRINTDLGA* dialog) = 0;
  // The print dialog over the current printer (the chosen one becomes
  // current); answers IDOK or IDCANCEL.
  virtual int do_print_dialog(PRINTDLGA* dialog) = 0;
  [[nodiscard]] virtual HGLOBAL get_dev_mode() = 0;
  [[nodiscard]] virtual HGLOBAL get_dev_names() = 0;
  // Makes these the current printer's handles (the old ones are freed).
  virtual void select_printer(HGLOBAL dev_names, HGLOBAL dev_mode) = 0;
  // Waits in the calling thread until the print file is written and moved to
  // the destination: 0 moved, 1 unreadable, 2 destination not made, 3 time-out.
  virtual int wait_for_print_file(const std::string& destination, const std::string& print_file,
                                  std::uint32_t timeout_ms) = 0;
  // Has the main thread call the target with the two numbers later, from
  // any thread; answers 0 at once. The call is dropped when the main thread
  // takes no calls.
  virtual int call_in_main_thread(std::shared_ptr<Main_thread_call> target, std::int32_t first,
                                  std::int32_t second) = 0;
};

// The custom tool of the graphics manager the commander is registered as.
inline constexpr std::int32_t printer_commander_tool = 201;

// The commander set below, else custom tool 201 of the shared graphics
// manager; null when there is neither.
[[nodiscard]] Printer_commander* printer_commander();
// Puts a commander before the registered one (null: the registered one
// again); the caller keeps it. Answers the one set before.
Printer_commander* set_printer_commander(Printer_commander* commander) noexcept;
// An information DC of the commander's current printer (the default printer
// when none was chosen); null without a commander or a printer. The caller
// deletes it.
[[nodiscard]] HDC application_printer_ic();
