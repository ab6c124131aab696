#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/cursor_item.h"

#include <algorithm>
#include <vector>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/transactions/selection_set.h"

namespace kernel {

uiFocus_activator focus_activator;

namespace {
Server_item_query g_server_item = nullptr;

// "Target" of the calling thread's Basic becomes the item.
void set_target(qItem& item) {
  Viz_interpreter* basic = thread_interpreter();
  if (!basic) return;
  Basic_object_binder* binder = basic->object_binder();
  basic_object_ref object = binder ? binder->bind(item) : nullptr;
  if (!object) return;
  Store_vm vm(*basic);
  Store_vm_access::set_item(vm, vm_names::target, std::move(object));
}
}  // namespace

void set_server_item_query(Server_item_query query) noexcept { g_server_item = query; }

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
  if (server && g_server_item)
    if (qItem* item = g_server_item(server)) set_target(*item);
  multi_selection = false;
}

bool uiFocus_activator::activate_pending(std::uint32_t now, bool force) {
  if (current_server == last_activated_server && !pending) return false;
  // The tick counter wraps: compare by difference.
  if (!force && static_cast<std::int32_t>(now - due_tick) <= 0) return false;
  due_tick = 0;
  last_activated_server = current_server;
  pending = false;
  // the item selected last is the one the user works on from now
  if (!selected_item.is_null()) activated_item = selected_item;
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

bool uiFocus_activator::select_item(qItem* item, iSelection_container* container, std::uint32_t flags,
                                    std::uint32_t now) {
  if (!item) return false;
  return select_record({Pending_selection::plain_item, item->GetId(), nullptr}, container, flags, now);
}

bool uiFocus_activator::select_tree_row(qItem* item, const void* row, iSelection_container* container,
                                        std::uint32_t flags, std::uint32_t now) {
  if (!item) return false;
  return select_record({Pending_selection::tree_row, item->GetId(), row}, container, flags, now);
}

bool uiFocus_activator::select_record(const Pending_selection& record, iSelection_container* container,
                                      std::uint32_t flags, std::uint32_t now) {
  if (!selection || record.kind == Pending_selection::empty) return false;
  selection->set_active_container(container, (flags & focus_select::activate) != 0);
  multi_selection = (flags & focus_select::multi) != 0;
  const auto put = [this](const Pending_selection& r) {
    if (qItem* item = selection->find_item(r.item)) selection->add(*item);
  };
  if (!(flags & focus_select::extend) || pending_selection.kind == Pending_selection::empty) {
    pending_selection = record;
  } else if (flags & focus_select::add_directly) {
    put(record);
  } else {
    put(pending_selection);
    pending_selection = record;
  }
  changed = true;
  if ((flags & focus_select::activate) && focus_freeze == 0) {
    selected_item = record.item;
    pending = true;
    due_tick = now + focus_delay_ms;
  }
  return true;
}

bool uiFocus_activator::make_current_item(const qItem* item, std::uint32_t now) {
  if (!item || focus_freeze != 0) return false;
  selected_item = item->GetId();
  pending = true;
  due_tick = now + focus_delay_ms;
  return true;
}

void uiFocus_activator::unselect_tree_row(qItem* item, const void* row, std::uint32_t now) {
  if (item) unselect_record({Pending_selection::tree_row, item->GetId(), row}, now);
}

void uiFocus_activator::unselect_record(const Pending_selection& record, std::uint32_t now) {
  if (!selection) return;
  if (record == pending_selection) {
    // the last item of the set becomes pending in its place
    if (qItem* last = selection->last_selected()) {
      pending_selection = {Pending_selection::plain_item, last->GetId(), nullptr};
      selection->remove(*last);
    } else {
      release_cursor();
    }
  } else if (qItem* item = selection->find_item(record.item)) {
    selection->remove(*item);
  }
  changed = true;
  if (selection->is_main_container(selection->get_active_container()) && focus_freeze == 0) {
    selected_item = pending_selection.item;
    pending = true;
    due_tick = now + focus_delay_ms;
  }
}

void uiFocus_activator::clear_selection(iSelection_container* spare, std::uint32_t now) {
  if (selection) {
    iSelection_container* active = selection->get_active_container();
    selection->clear();
    if (active && active != spare) active->on_clear_selection();
  }
  release_cursor();
  multi_selection = false;
  if (selection && selection->is_main_container(selection->get_active_container()) && focus_freeze == 0)
    due_tick = now + focus_delay_ms;
}

void uiFocus_activator::select_none(std::uint32_t now) {
  release_cursor();
  if (selection) selection->set_active_container(nullptr);
  if (focus_freeze != 0) return;
  selected_item = {};
  pending = true;
  due_tick = now + focus_delay_ms;
}

qItem* uiFocus_activator::current_item() const {
  return current_server && g_server_item ? g_server_item(current_server) : nullptr;
}

bool uiFocus_activator::activate_focus_item(CFitServer* element, std::uint32_t now) {
  qItem* item = element && g_server_item ? g_server_item(element) : nullptr;
  if (element && !item) return false;
  clear_selection(nullptr, now);
  if (!item) return true;
  return select_item(item, nullptr, focus_select::activate, now);
}

qItem* uiFocus_activator::pending_item() const {
  if (!selection || pending_selection.kind == Pending_selection::empty) return nullptr;
  return selection->find_item(pending_selection.item);
}

bool uiFocus_activator::is_active_container(const iSelection_container* container) const {
  return selection && container && selection->get_active_container() == container;
}

std::size_t uiFocus_activator::selection_count() const {
  const std::size_t in_set = selection ? selection->count() : 0;
  return (pending_item() ? 1 : 0) + in_set;
}

void uiFocus_activator::reset() noexcept {
  current_server = last_activated_server = target_server = recorded_server = nullptr;
  due_tick = 0;
  pending = multi_selection = false;
  selected_item = {};
  activated_item = {};
  pending_selection = {};
  changed = false;
}

}  // namespace kernel

namespace kernel {
namespace {
struct Saved_cursor {
  Item_id activated_item;
  CFitServer* current_server = nullptr;
  CFitServer* last_activated_server = nullptr;
};
std::vector<Saved_cursor>& saved_cursors() {
  static std::vector<Saved_cursor> stack;
  return stack;
}
}  // namespace

void CursorItem::OnEnterModalDialog() {
  uiFocus_activator& a = focus_activator;
  saved_cursors().push_back({a.activated_item, a.current_server, a.last_activated_server});
  ++a.focus_freeze;
}

void CursorItem::OnExitModalDialog() {
  auto& stack = saved_cursors();
  if (stack.empty()) return;
  uiFocus_activator& a = focus_activator;
  const Saved_cursor saved = stack.back();
  stack.pop_back();
  if (a.focus_freeze) --a.focus_freeze;
  a.activated_item = saved.activated_item;
  a.current_server = saved.current_server;
  a.last_activated_server = saved.last_activated_server;
}

std::size_t CursorItem::modal_depth() noexcept { return saved_cursors().size(); }

namespace {
std::vector<const qStore*>& pending_checks() {
  static std::vector<const qStore*> stores;
  return stores;
}
// The item is not the store's any more (null ids are kept).
bool gone(const qStore& store, const Item_id& id) {
  if (id.is_null()) return false;
  const qItem* item = store.find_item(id);
  return !item || item->is_deleted();
}
}  // namespace

void CursorItem::CheckFocusAndCursorOnIdle(const qStore* store) {
  if (!store || IsCheckPending(store)) return;
  pending_checks().push_back(store);
}

bool CursorItem::IsCheckPending(const qStore* store) noexcept {
  const auto& stores = pending_checks();
  return store && std::find(stores.begin(), stores.end(), store) != stores.end();
}

bool CursorItem::ProcessOnIdle(const qStore* store, std::uint32_t now) {
  if (!IsCheckPending(store) || modal_depth() > 0) return false;
  auto& stores = pending_checks();
  stores.erase(std::remove(stores.begin(), stores.end(), store), stores.end());
  uiFocus_activator& a = focus_activator;
  const bool activated_gone = gone(*store, a.activated_item);
  const bool selected_gone = gone(*store, a.selected_item);
  if (!activated_gone && !selected_gone) return true;
  if (a.pending_selection.kind != Pending_selection::empty && gone(*store, a.pending_selection.item))
    a.release_cursor();
  if (activated_gone) a.activated_item = {};
  if (selected_gone) a.selected_item = {};
  a.pending = true;
  a.due_tick = now + uiFocus_activator::focus_delay_ms;
  return true;
}

}  // namespace kernel

namespace kernel::cursor_item {

namespace {
struct Document_cursor {
  const void* document = nullptr;
  std::string leave, enter;
  bool more_section = false;
  Item_id seen;                    // the cursor item the last idle step saw
  bool full_refresh = false;       // the enter statement runs again once due
  std::uint32_t refresh_due = 0;
};
std::vector<Document_cursor>& document_cursors() {
  static std::vector<Document_cursor> list;
  return list;
}
Document_cursor* find_cursor(const void* document) {
  for (Document_cursor& c : document_cursors())
    if (c.document == document) return &c;
  return nullptr;
}
Document_cursor& cursor_of(const void* document) {
  if (Document_cursor* c = find_cursor(document)) return *c;
  Document_cursor made;
  made.document = document;
  if (const qItem* item = focus_activator.current_item()) made.seen = item->GetId();
  return document_cursors().emplace_back(std::move(made));
}
}  // namespace

void SetCursorChangeExpr(const void* document, std::string leave, std::string enter) {
  if (!document) return;
  Document_cursor& c = cursor_of(document);
  c.leave = std::move(leave);
  c.enter = std::move(enter);
}

void ResetCursorChangeExpr(const void* document) {
  auto& list = document_cursors();
  std::erase_if(list, [document](const Document_cursor& c) { return c.document == document; });
}

std::pair<std::string, std::string> GetCursorChangeExpr(const void* document) {
  const Document_cursor* c = find_cursor(document);
  return c ? std::pair{c->leave, c->enter} : std::pair<std::string, std::string>{};
}

bool IsMoreSectionVisible(const void* document) {
  const Document_cursor* c = find_cursor(document);
  return c && c->more_section;
}

void SetMoreSectionVisible(const void* document, bool shown) {
  if (document) cursor_of(document).more_section = shown;
}

void InvalidateUI(const void* document, bool full, std::uint32_t delay_ms, std::uint32_t now) {
  if (!document) return;
  uiFocus_activator& a = focus_activator;
  const std::uint32_t due = now + delay_ms;
  // an activation due sooner keeps its time
  if (!a.pending || static_cast<std::int32_t>(due - a.due_tick) < 0) a.due_tick = due;
  a.pending = true;
  if (full) {
    Document_cursor& c = cursor_of(document);
    c.full_refresh = true;
    c.refresh_due = due;
  }
}

int ProcessOnIdle(const void* document, std::uint32_t now, const Statement_runner& run) {
  Document_cursor* c = find_cursor(document);
  if (!c) return 0;
  const qItem* item = focus_activator.current_item();
  const Item_id current = item ? item->GetId() : Item_id{};
  int ran = 0;
  const auto run_one = [&](const Item_id& self, const std::string& statement) {
    if (self.is_null() || statement.empty() || !run) return;
    run(self, statement);
    ++ran;
  };
  if (current != c->seen) {
    const Item_id left = c->seen;
    c->seen = current;
    // copies: a statement may set the statements anew
    const std::string leave = c->leave, enter = c->enter;
    run_one(left, leave);
    run_one(current, enter);
    // the statements may have closed the document
    c = find_cursor(document);
    if (c && c->full_refresh && static_cast<std::int32_t>(now - c->refresh_due) >= 0) c->full_refresh = false;
    return ran;
  }
  if (c->full_refresh && static_cast<std::int32_t>(now - c->refresh_due) >= 0) {
    c->full_refresh = false;
    const std::string enter = c->enter;
    run_one(current, enter);
  }
  return ran;
}

}  // namespace kernel::cursor_item

