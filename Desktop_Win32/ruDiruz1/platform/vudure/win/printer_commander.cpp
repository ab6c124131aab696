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

HDC application_printer_ic() {
  Printer_commander* commander = printer_commander();
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  if (!commander || !commander->get_printer_device_defaults(&pd) || !pd.hDevNames) return nullptr;
  const auto* names = static_cast<const DEVNAMES*>(::GlobalLock(pd.hDevNames));
  if (!names) return nullptr;
  const char* base = reinterpret_cast<const char*>(names);
  const auto* mode = pd.hDevMode ? static_cast<const DEVMODEA*>(::GlobalLock(pd.hDevMode)) : nullptr;
  HDC ic = ::CreateICA(base + names->wDriverOffset, base + names->wDeviceOffset, base + names->wOutputOffset, mode);
  if (mode) ::GlobalUnlock(pd.hDevMode);
  ::GlobalUnlock(pd.hDevNames);
  return ic;
}
