#include "platform/kernel/transactions/focus_activator.h"

#include <algorithm>

namespace kernel {

uiFocus_activator focus_activator;

bool uiFocus_activator::add_entry(iFocus_activation* target, std::uint32_t flags) {
  if (!target || m_count >= max_entries) return false;
  m_entries[m_count++] = Focus_entry{target, flags};
  return true;
}

bool uiFocus_activator::remove_entry(const iFocus_activation* target) {
  auto end = m_entries.begin() + static_cast<std::ptrdiff_t>(m_count);
  auto it = std::find_if(m_entries.begin(), end, [target](const Focus_entry& e) { return e.target == target; });
  if (it == end) return false;
  std::move(it + 1, end, it);
  m_entries[--m_count] = Focus_entry{};
  return true;
}

void uiFocus_activator::clear_entries() noexcept {
  m_entries.fill(Focus_entry{});
  m_count = 0;
}

void uiFocus_activator::SetFocusedServer(CFitServer* server, std::uint32_t now) {
  if (server == recorded_server) return;
  current_server = server;
  recorded_server = server;
  due_tick = now + focus_delay_ms;
}

bool uiFocus_activator::activate_pending(std::uint32_t now, bool force) {
  if (current_server == last_activated_server && !pending) return false;
  // The tick counter wraps: compare by difference.
  if (!force && static_cast<std::int32_t>(now - due_tick) <= 0) return false;
  due_tick = 0;
  last_activated_server = current_server;
  pending = false;
  // An entry may remove itself when called: walk a copy.
  auto entries = m_entries;
  const std::size_t count = m_count;
  for (std::size_t i = 0; i < count; ++i)
    if (entries[i].target && (entries[i].flags & entry_activates)) entries[i].target->activate(1, 0);
  return true;
}

std::int64_t uiFocus_activator::wait(std::uint32_t now) const noexcept {
  if (current_server == last_activated_server && !pending) return -1;
  // It runs once `now` is past the due tick.
  return std::max<std::int32_t>(0, static_cast<std::int32_t>(due_tick - now) + 1);
}

void uiFocus_activator::reset() noexcept {
  current_server = last_activated_server = target_server = recorded_server = nullptr;
  due_tick = 0;
  pending = multi_selection = false;
  selected_item = {};
  activated_item = {};
}

}  // namespace kernel
