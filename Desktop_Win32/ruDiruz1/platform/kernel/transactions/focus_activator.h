// The focus activator: which data server has the focus, which one was last
// activated, and the entries told when the focus moves. Used on the main
// user-interface thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/kernel/object_model/q_value.h"

class CFitServer;

namespace kernel {

class iSelection_set;

// Told when the focus activation runs.
class iFocus_activation {
public:
  virtual ~iFocus_activation() = default;
  virtual void activate(int reason, int data) = 0;
};

struct Focus_entry {
  iFocus_activation* target = nullptr;
  std::uint32_t flags = 0;
};

class uiFocus_activator {
public:
  static constexpr std::size_t max_entries = 16;
  static constexpr std::uint32_t entry_activates = 0x8;  // entries with this flag are activated
  static constexpr std::uint32_t focus_delay_ms = 500;

  CFitServer* current_server = nullptr;  // the server to activate
  CFitServer* last_activated_server = nullptr;
  CFitServer* target_server = nullptr;
  CFitServer* recorded_server = nullptr;  // kept by SetFocusedServer
  std::uint32_t due_tick = 0;             // milliseconds of the tick counter
  bool pending = false;
  bool multi_selection = false;
  Item_id selected_item;
  Item_id activated_item;
  iSelection_set* selection = nullptr;  // not owned

  // false when all 16 places are taken or the target is null.
  bool add_entry(iFocus_activation* target, std::uint32_t flags);
  bool remove_entry(const iFocus_activation* target);
  void clear_entries() noexcept;
  [[nodiscard]] std::size_t entry_count() const noexcept { return m_count; }

  // When the server differs from the recorded one, it becomes the current and
  // the recorded server, due `focus_delay_ms` after `now`.
  void SetFocusedServer(CFitServer* server, std::uint32_t now);

  // The idle step: when the current server differs from the last activated one
  // or an activation is pending, and `now` is past the due tick (or `force`),
  // activates every entry with `entry_activates`. Answers whether it ran.
  bool activate_pending(std::uint32_t now, bool force = false);
  // Milliseconds from `now` until activate_pending would run (0: at once); -1
  // when nothing waits to be activated.
  [[nodiscard]] std::int64_t wait(std::uint32_t now) const noexcept;

  // Lets go of everything (document close).
  void reset() noexcept;

private:
  std::array<Focus_entry, max_entries> m_entries{};
  std::size_t m_count = 0;
};

extern uiFocus_activator focus_activator;

}  // namespace kernel
