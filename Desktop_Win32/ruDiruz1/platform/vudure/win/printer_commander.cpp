#include "platform/vudure/win/printer_commander.h"

#include <atomic>

namespace {
std::atomic<Printer_commander*> g_commander{nullptr};
}

Printer_commander* printer_commander() noexcept { return g_commander.load(); }
Printer_commander* set_printer_commander(Printer_commander* commander) noexcept { return g_commander.exchange(commander); }
