/*
 * Picks a list's current graphics container, keeps one process-wide knob factory, and hands a
 * contract's container list to its knob.
 */
#include "spreadsheet/presentation/knob_interface.h"

#include <atomic>

#include "spreadsheet/presentation/presentation_contract.h"

Graphics_container* current_graphics_container(const Graphics_container_list* list) noexcept {
  if (!list || list->empty()) return nullptr;
  // A marked entry ends the search even when its container is null; entry 0 serves only unmarked
  // lists.
  for (const Graphics_container_entry& e : *list)
    if (e.flags & container_entry_flag::current) return e.container;
  return list->front().container;
}

namespace {
// Null until installed; the release store pairs with the acquire load, so readers also see what
// the installer wrote before.
std::atomic<Knob_factory> g_factory{nullptr};
}

void install_knob_factory(Knob_factory factory) noexcept { g_factory.store(factory, std::memory_order_release); }

Knob_factory installed_knob_factory() noexcept { return g_factory.load(std::memory_order_acquire); }

void Presentation_contract::set_graphics_containers(Graphics_container_list* containers) {
  graphics_containers = containers;
  // Without a knob the list is only stored.
  if (knob) knob->set_root_item(containers);
}
