#include "platform/vudure/win/printer_commander.h"

#include <atomic>

#include "platform/vudure/graphics_manager.h"

namespace {
std::atomic<Printer_commander*> g_commander{nullptr};
}

Printer_commander* printer_commander() {
  if (Printer_commander* set = g_commander.load()) return set;
  return dynamic_cast<Printer_commander*>(
      Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(printer_commander_tool));
}
Printer_commander* set_printer_commander(Printer_commander* commander) noexcept { return g_commander.exchange(commander); }
