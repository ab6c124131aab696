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

class iSelection_container;
class qItem;

// The last selected item, kept out of the selection set until the selection
// is extended: a plain item, or a tree row (an item reached through a row of
// a table, which `row` names; the row is compared, never read).
struct Pending_selection {
  static constexpr int empty = 0, plain_item = 1, tree_row = 2;
  int kind = empty;
  Item_id item;
  const void* row = nullptr;
  friend bool operator==(const Pending_selection&, const Pending_selection&) = default;
};

// Flags of the select operations.
namespace focus_select {
inline constexpr std::uint32_t activate = 0x01;      // the item becomes the one to activate, in 500 ms
inline constexpr std::uint32_t extend = 0x02;        // the pending item goes into the set first
inline constexpr std::uint32_t multi = 0x10;         // part of a multiple selection
inline constexpr std::uint32_t add_directly = 0x20;  // with extend: the new item straight into the set
}  // namespace focus_select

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
  Pending_selection pending_selection;
  bool changed = false;            // a select or unselect since the last activation
  std::uint32_t focus_freeze = 0;  // non-zero: selecting leaves the item to activate alone

  // --- selecting (user-interface thread; `now` is the tick counter) ---
  // Selects the item in the container (the set's active container from now
  // on). Without extend the item becomes pending; with extend the pending
  // item goes into the set and the new one becomes pending, or with
  // add_directly the new one goes into the set and the pending one stays.
  // false (nothing changed) without a selection set or item.
  bool select_item(qItem* item, iSelection_container* container, std::uint32_t flags, std::uint32_t now);
  // The same for a row of a table that shows the item.
  bool select_tree_row(qItem* item, const void* row, iSelection_container* container, std::uint32_t flags,
                       std::uint32_t now);
  bool select_record(const Pending_selection& record, iSelection_container* container, std::uint32_t flags,
                     std::uint32_t now);
  // The item a window focuses outside the selection containers (the focused
  // row of a grid in a page): the one to activate, in 500 ms, unless the
  // focus is frozen; false when frozen or for no item.
  bool make_current_item(const qItem* item, std::uint32_t now);
  // Unselects: the pending row gives its place to the last item of the set
  // (taken out of the set), any other row leaves the set.
  void unselect_tree_row(qItem* item, const void* row, std::uint32_t now);
  void unselect_record(const Pending_selection& record, std::uint32_t now);
  // Clears the set (its active container is told unless it is `spare`) and
  // the pending record.
  void clear_selection(iSelection_container* spare, std::uint32_t now);
  void release_cursor() noexcept { pending_selection = {}; }
  // No item in no container (a view losing its activation, a project
  // closing): nothing is pending, no container is active and, unless the
  // focus is frozen, the item to activate becomes none, due in 500 ms.
  void select_none(std::uint32_t now);
  // No selection change waits for the activation.
  [[nodiscard]] bool is_idle() const noexcept { return !pending; }
  // The pending item, null when none (or it is gone).
  [[nodiscard]] qItem* pending_item() const;
  [[nodiscard]] bool is_active_container(const iSelection_container* container) const;
  // The pending item and the items of the set.
  [[nodiscard]] std::size_t selection_count() const;

  // false when all 16 places are taken or the target is null.
  bool add_entry(iFocus_activation* target, std::uint32_t flags);
  bool remove_entry(const iFocus_activation* target);
  void clear_entries() noexcept;
  [[nodiscard]] std::size_t entry_count() const noexcept { return m_count; }

  // When the server differs from the recorded one, it becomes the current and
  // the recorded server, due `focus_delay_ms` after `now`; the item the server
  // shows becomes "Target" of the calling thread's Basic, and the
  // multi-selection flag is cleared.
  void SetFocusedServer(CFitServer* server, std::uint32_t now);

  // The item of the server to activate (the cursor focus); null for none.
  [[nodiscard]] qItem* current_item() const;
  // Hands the focus to the item an element (a communicator) shows: the set is
  // cleared (its active container told), nothing is pending, and the item is
  // selected to be activated in 500 ms. Without an element the set is cleared
  // the same way. An element that shows no item changes nothing (false).
  bool activate_focus_item(CFitServer* element, std::uint32_t now);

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

class qStore;

// The main window's cursor item while a modal dialog runs: selecting leaves
// the item to activate alone, and when the dialog ends the item and server
// to activate are what they were when it began. Dialogs nest. A store's
// cursor is checked at its idle step when asked for (a page that made its
// item the cursor was left): an item the store no longer holds, or holds
// deleted, stops being the cursor.
struct CursorItem {
  static void OnEnterModalDialog();
  static void OnExitModalDialog();
  // Modal dialogs entered and not yet left.
  [[nodiscard]] static std::size_t modal_depth() noexcept;
  // The store's cursor is checked at its next idle step (asked again before
  // then: one check).
  static void CheckFocusAndCursorOnIdle(const qStore* store);
  [[nodiscard]] static bool IsCheckPending(const qStore* store) noexcept;
  // The idle step of the store's cursor: a check asked for runs once. The
  // item activated and the one selected to be, when gone from the store or
  // deleted, are dropped; when one was, the activation runs again (with
  // none, or the item still selected), and the selection's pending record
  // goes when it named a dropped item.
  // While a modal dialog runs the check waits. Answers whether it ran.
  static bool ProcessOnIdle(const qStore* store, std::uint32_t now);
};

// The item a server shows (its answer to the item property), null when none;
// the binding installs it, the servers being its own.
using Server_item_query = qItem* (*)(CFitServer* server);
void set_server_item_query(Server_item_query query) noexcept;

}  // namespace kernel
