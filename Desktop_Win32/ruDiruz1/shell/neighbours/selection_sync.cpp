#include "shell/neighbours/selection_sync.h"

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/focus_activator.h"

namespace Selection_sync {

namespace {

// The remembered item by store and id: a deleted item is found no more.
kernel::qStore* g_store = nullptr;
kernel::Item_id g_item;

}  // namespace

kernel::qItem* remembered_item() { return g_store && !g_item.is_null() ? g_store->find_item(g_item) : nullptr; }

void release_cursor() {
  g_store = nullptr;
  g_item = {};
}

void select_item(kernel::qItem* item, kernel::iSelection_container* container, std::uint32_t flags, std::uint32_t now) {
  auto& activator = kernel::focus_activator;
  kernel::iSelection_set* set = activator.selection;
  if ((flags & select_add_remembered) && set)
    if (kernel::qItem* kept = remembered_item()) set->add(*kept);
  if (flags & select_multi) activator.multi_selection = true;
  if (item) {
    g_store = &item->store();
    g_item = item->GetId();
    activator.selected_item = g_item;
  }
  if (flags & select_activate) {
    if (!item && !container) {
      release_cursor();
      activator.selected_item = {};
    }
    if (set && container) set->set_active_container(container);
    activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;
    activator.pending = true;
  }
}

bool is_idle() { return !kernel::focus_activator.pending; }

}  // namespace Selection_sync
