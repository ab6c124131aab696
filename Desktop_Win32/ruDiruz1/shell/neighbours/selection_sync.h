#pragma once
// The views' selection handed to the kernel's selection set through the focus
// activator, and the item the user selected last.

#include <cstdint>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/selection_set.h"

namespace Selection_sync {

inline constexpr std::uint32_t select_activate = 0x1;        // the container becomes the active one
inline constexpr std::uint32_t select_add_remembered = 0x2;  // the remembered item joins the set first
inline constexpr std::uint32_t select_multi = 0x10;

// `now`: the tick count, from which the activation is due 500 ms later.
void select_item(kernel::qItem* item, kernel::iSelection_container* container, std::uint32_t flags, std::uint32_t now);
// Lets go of the remembered item.
void release_cursor();
[[nodiscard]] kernel::qItem* remembered_item();
// No selection change is waiting for the focus activation.
[[nodiscard]] bool is_idle();

}  // namespace Selection_sync
