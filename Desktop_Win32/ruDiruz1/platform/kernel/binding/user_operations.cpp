/*
 * Builds the menus of user operations that items offer, and runs the operation chosen. For each
 * type the kernel flattens the stored operation tree into a table, cached until the store changes.
 * Collecting a context filters these tables through the Basic conditions, adds operations of items
 * reached by navigation, and keeps for a multiple selection what its elements share. The resulting
 * list points into the tables, while a map from operation id records the items each operation
 * applies to. A menu session copies both, so that a command chosen later can be run after the
 * tables have been rebuilt.
 */
#include "platform/kernel/binding/user_operations.h"

#include <algorithm>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/lex_auto.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"

namespace kernel {

namespace {

bool same_name(std::string_view a, std::string_view b) { return a.size() == b.size() && names_equal(a, b); }

// The elements of a collection in order, deleted ones left out; sorted by
// "OrderNo" when asked (equal keys keep their order).
std::vector<qItem*> elements_of(const qCollection* collection, bool by_order_no) {
  // A null collection gives an empty result, so callers pass on whatever get_collection answered
  // without a test.
  std::vector<qItem*> out;
  for (std::int32_t i = 0, n = collection ? collection->GetItemsNo() : 0; i < n; ++i)
    if (qItem* e = collection->GetItemAtPos(i); e && !e->is_deleted()) out.push_back(e);
  if (by_order_no)
    std::stable_sort(out.begin(), out.end(), [](const qItem* a, const qItem* b) {
      return a->get_property_i32("OrderNo") < b->get_property_i32("OrderNo");
    });
  return out;
}

User_operation_info entry_of(const qItem& op, std::int16_t depth) {
  User_operation_info e;
  e.id = op.get_property_i32("Id");
  // The id is the key under which an operation is found and merged later, so one without an "Id"
  // takes its instance number instead.
  if (e.id == 0) e.id = static_cast<std::int32_t>(op.instance_no());
  e.caption = op.get_property_str("Caption");
  e.precondition = op.get_property_str("PreCondition");
  const qItem* kind = op.get_property_item("Kind");
  // A linked "Kind" item decides by its "Key"; "KindKey" is read only without that link, with 1 as
  // the default.
  e.kind = kind ? kind->get_property_i32("Key") : op.get_property_i32("KindKey", 1);
  e.visibility_mask = op.get_property_i32("VisibilityMask");
  e.visibility_bit = (e.visibility_mask & 1) != 0;
  e.expression = op.get_property_str("Expression");
  e.state_expression = op.get_property_str("StateExpression");
  e.source_expression = op.get_property_str("SourceExpression");
  e.flags = op.get_property_i32("Flags");
  e.icon_key = op.get_property_i32("IconKey");
  e.icon_expression = op.get_property_str("IconExpr");
  e.depth = depth;
  return e;
}

// Depth first, siblings by "OrderNo". The depth is held below the 16-bit
// limit, and an operation met again on its own path is not followed again.
void build_operations(const qCollection* collection, std::int16_t depth, std::vector<User_operation_info>& menu,
                      std::vector<const qItem*>& path) {
  for (const qItem* op : elements_of(collection, true)) {
    // The path holds only the ancestors of the current collection, so this stops cycles but still
    // lists an operation under each of two different parents.
    if (std::find(path.begin(), path.end(), op) != path.end()) continue;
    // The parent goes in before its members, which follow it directly at depth + 1. Skipping a
    // header's members and nesting the sub-menus both rely on this order.
    menu.push_back(entry_of(*op, depth));
    if (depth < INT16_MAX) {
      path.push_back(op);
      build_operations(op->get_collection("SubOperations"), static_cast<std::int16_t>(depth + 1), menu, path);
      path.pop_back();
    }
  }
}

// The item of "UserOperationTypeRef" of a type, or null.
qItem* type_ref_of(const qStore& store, const qType& type) {
  qItem* type_item = find_type_item(store, type);
  const qCollection* refs = type_item ? type_item->get_collection(uo_names::type_ref_type) : nullptr;
  const std::vector<qItem*> items = elements_of(refs, false);
  // Only the first live reference item counts; further ones are ignored.
  return items.empty() ? nullptr : items.front();
}

// Booleans count as numbers here, so a navigation condition may answer a comparison's result; text
// does not, even when it holds digits.
bool is_number(const basic_value& v) {
  return v.kind() == value_kind::integer || v.kind() == value_kind::number || v.kind() == value_kind::currency || v.kind() == value_kind::boolean;
}

User_operations_finder g_finder = nullptr;

}  // namespace

void set_user_operations_finder(User_operations_finder finder) noexcept { g_finder = finder; }
UOKernel* user_operations_of(qStore& store) { return g_finder ? g_finder(store) : nullptr; }

Multicontext_evaluator* Operation_id_to_item::look_up(std::int32_t id) {
  const auto it = m_map.find(id);
  return it == m_map.end() ? nullptr : &it->second;
}

// Answers the index of the first entry that does not belong to the header. A group's members sit
// at the header's own depth or deeper and end at the next group header; a sub-menu's members are
// strictly deeper. With group(0), a(0), submenu(0), b(1), group(0), both index 0 and index 2 give
// 4. Any other kind of entry gives the next index.
std::size_t skip_operation_members(const std::vector<User_operation_info>& menu, std::size_t header) {
  if (header >= menu.size()) return menu.size();
  const User_operation_info& h = menu[header];
  std::size_t i = header + 1;
  if (h.kind == uo_kind::group_header) {
    while (i < menu.size() && menu[i].kind != uo_kind::group_header && menu[i].depth >= h.depth) ++i;
  } else if (h.kind == uo_kind::submenu_header) {
    while (i < menu.size() && menu[i].depth > h.depth) ++i;
  }
  return i;
}

// Looks at the first token after any comments: "Owner.Name" needs the prefix, "self.Owner" does
// not, and a path that starts with something other than a name is left as it is.
bool path_needs_self(std::string_view path) {
  const std::string text(path);
  Lex_auto lex;
  lex.set_source(text.c_str());
  int code = lex.lexem();
  while (code == lex::comment) code = lex.lexem();
  return code == lex::name && !same_name(lex.token(), "self");
}

void UOKernel::load_type_inheritance() {
  m_inheritance.clear();
  // Set before the reading, so a store without such references, or without their type, is not
  // searched again for each type until invalidate.
  m_inheritance_loaded = true;
  const qType* refs = m_store->GetEntityType(uo_names::base_type_ref_type);
  for (const qItem* r : elements_of(refs ? refs->GetQAllItemCollection() : nullptr, false))
    if (r->get_property_i32("ShowOperations") != 0)
      m_inheritance.emplace_back(r->get_property_i32("BaseTypeKey"), r->get_property_i32("DerivenTypeKey"));
}

const User_operation_tables* UOKernel::find_tables(std::int32_t type_id) const {
  // The binary search relies on the tables being sorted by type id, which the insertion in
  // build_type_menus keeps up.
  const auto it = std::lower_bound(m_tables.begin(), m_tables.end(), type_id,
                                   [](const User_operation_tables& t, std::int32_t id) { return t.type_id < id; });
  return it != m_tables.end() && it->type_id == type_id ? &*it : nullptr;
}

const User_operation_tables* UOKernel::build_type_menus(const qType& type) {
  // The type must be the very object the store's resources hold under its id; a type of another
  // store with an equal id gets no tables.
  if (m_store->resources().find_type(type.GetId()) != &type) return nullptr;
  if (!m_inheritance_loaded) load_type_inheritance();
  User_operation_tables tables;
  tables.type_id = type.GetId();
  std::vector<const qItem*> path;
  if (const qItem* ref = type_ref_of(*m_store, type)) {
    build_operations(ref->get_collection("ContextOperations"), 0, tables.menu, path);
    for (const qItem* nav : elements_of(ref->get_collection("NavigationTo"), false)) {
      if (nav->get_property_i32("ShowOperations") == 0) continue;
      User_operation_assoc record;
      record.path = nav->get_property_str("Path");
      // only a path that names a property of the type's items
      const std::string first = record.path.substr(0, record.path.find('.'));
      if (type.get_property_index(first) < 0) continue;
      record.condition = nav->get_property_str("OperationAccessCondition");
      record.after_operation_id = nav->get_property_i32("AfterOperationId");
      record.insert_mode = nav->get_property_i32("InsertModeKey");
      tables.navigation.push_back(std::move(record));
    }
  }
  // the base types' top operations, in base-type order
  for (const auto& [base_id, derived_id] : m_inheritance) {
    // Only pairs that name this type as the derived one are used, so a base of a base contributes
    // only if it has a pair of its own. A pair of a type with itself would add its own menu twice.
    if (derived_id != type.GetId() || base_id == type.GetId()) continue;
    const qType* base = m_store->resources().find_type(base_id);
    const qItem* ref = base ? type_ref_of(*m_store, *base) : nullptr;
    if (ref) build_operations(ref->get_collection("ContextOperations"), 0, tables.menu, path);
  }
  // Inserting at the lower bound keeps the order by type id. Code that holds pointers into the
  // tables must not let another table be built meanwhile, since an insertion can move them.
  const auto at = std::lower_bound(m_tables.begin(), m_tables.end(), tables.type_id,
                                   [](const User_operation_tables& t, std::int32_t id) { return t.type_id < id; });
  if (at != m_tables.end() && at->type_id == tables.type_id) {
    *at = std::move(tables);
    return &*at;
  }
  return &*m_tables.insert(at, std::move(tables));
}

const User_operation_tables* UOKernel::tables_of(const qType& type) {
  if (const User_operation_tables* t = find_tables(type.GetId())) return t;
  return build_type_menus(type);
}

// Operation lists collected earlier point into these tables and must not be used after this call.
// The next build reads the inheritance again.
void UOKernel::invalidate() noexcept {
  m_tables.clear();
  m_inheritance.clear();
  m_inheritance_loaded = false;
}

// The precondition must hold first; then a state expression shows the operation when it answers
// empty or 0 and hides it for any other number. A Basic error gives the failed state with its text
// in m_state_error, and merging treats that like hidden.
std::int32_t UOKernel::get_operation_state_in_current_context(const User_operation_info& entry, qItem* item,
                                                              qItem* container, std::int32_t, bool) {
  m_state_error.clear();
  qItem* self = item ? item : container;
  Basic_object_binder* binder = m_interpreter->object_binder();
  // Without conditions the operation is shown even when there is neither an item nor a binder to
  // evaluate with.
  if (entry.precondition.empty() && entry.state_expression.empty()) return uo_state::shown;
  if (!self || !binder) return uo_state::hidden;
  Basic_loop_bound bound(m_interpreter->runtime(), user_operation_loop_bound);
  try {
    const basic_value me = basic_value::from_object(binder->bind(*self));
    if (!entry.precondition.empty() && !m_interpreter->Evaluate(entry.precondition, me).to_bool())
      return uo_state::hidden;
    if (!entry.state_expression.empty()) {
      const basic_value state = m_interpreter->Evaluate(entry.state_expression, me);
      if (state.kind() == value_kind::empty) return uo_state::shown;
      return state.to_long() == 0 ? uo_state::shown : uo_state::hidden;
    }
    return uo_state::shown;
  } catch (const basic_exeption& e) {
    m_state_error = e.what();
    return uo_state::failed;
  }
}

// Follows a navigation record from an item to another stored item. Everything that goes wrong,
// from a refused condition to a Basic error, answers null, so a failing record only leaves its
// operations out of the menu.
qItem* UOKernel::navigation_target(qItem& item, const User_operation_assoc& record) {
  Basic_object_binder* binder = m_interpreter->object_binder();
  if (!binder || record.path.empty()) return nullptr;
  // a path without a name names nothing
  {
    const std::string text(record.path);
    Lex_auto lex;
    lex.set_source(text.c_str());
    int code = lex.lexem();
    while (code != lex::end_of_text && code != lex::name) code = lex.lexem();
    if (code != lex::name) return nullptr;
  }
  Basic_loop_bound bound(m_interpreter->runtime(), user_operation_loop_bound);
  try {
    const basic_value me = basic_value::from_object(binder->bind(item));
    if (!record.condition.empty()) {
      const basic_value ok = m_interpreter->Evaluate(record.condition, me);
      // The condition has to answer a number other than 0; empty and text count as a refusal.
      if (!is_number(ok) || ok.to_long() == 0) return nullptr;
    }
    // The path is evaluated with the item as self, so "Owner.Parent" becomes "self.Owner.Parent".
    const std::string path = path_needs_self(record.path) ? "self." + record.path : record.path;
    const basic_value target = m_interpreter->Evaluate(path, me);
    if (!target.is_object()) return nullptr;
    // A path can also lead to Basic objects that are not items of a store; the cast turns those
    // into null.
    const auto* stored = dynamic_cast<const Basic_store_item*>(target.object().get());
    return stored && !stored->item().is_deleted() ? &stored->item() : nullptr;
  } catch (const basic_exeption&) {
    return nullptr;
  }
}

// Works in two ways. Without merge it adds the entries shown for the item whose ids are not in the
// map yet. With merge it adds nothing: entries that the item does not show are removed, and the
// remaining ones note the item as a further target. If the first item offers 1, 2 and 3 and the
// second hides 2, the list ends as 1 and 3, each with both items.
void UOKernel::merge_type_menu(qItem& item, const User_operation_tables& tables, std::int32_t context_kind,
                               std::int32_t mode, Operation_list& list, Operation_id_to_item& map,
                               std::int32_t insert_mode, std::int32_t after_id, bool merge, qItem* container) {
  const std::vector<User_operation_info>& menu = tables.menu;
  std::size_t insert_at = list.size();
  bool anchored = false;
  if (after_id != 0) {
    const auto it = std::find_if(list.begin(), list.end(), [&](const User_operation_info* e) { return e->id == after_id; });
    if (it != list.end()) {
      insert_at = static_cast<std::size_t>(it - list.begin()) + 1;
      anchored = true;
    }
  }
  for (std::size_t i = 0; i < menu.size();) {
    const User_operation_info& entry = menu[i];
    Multicontext_evaluator* present = map.look_up(entry.id);
    const bool shown = get_operation_state_in_current_context(entry, &item, container, mode, merge) == uo_state::shown;
    // A header that is refused takes its members with it, so the loop goes on behind them; for a
    // plain entry this is just the next index.
    const std::size_t after_members = entry.is_header() ? skip_operation_members(menu, i) : i + 1;
    if (!merge) {
      // An id already in the map belongs to an item handled earlier and keeps that item as its
      // target.
      if (!shown || present) {
        i = after_members;
        continue;
      }
      auto& e = const_cast<User_operation_info&>(entry);  // the tables are the kernel's own
      // The context kind is written into the shared table entry, so it holds until the next
      // collection that adds this entry; whoever needs it longer has to copy the entry.
      e.context_kind = context_kind;
      if (insert_mode == 1 || !anchored || insert_at >= list.size()) {
        list.push_back(&entry);
      } else {
        list.insert(list.begin() + static_cast<std::ptrdiff_t>(insert_at), &entry);
        ++insert_at;
      }
      map.set(entry.id, Multicontext_evaluator{item.GetId(), {}, false, false});
      ++i;  // an added header's members are examined one by one
      continue;
    }
    // An earlier item did not offer this operation, so it can't be common to all; it is skipped
    // with its members.
    if (!present) {
      i = after_members;
      continue;
    }
    if (!shown) {
      // The members go together with their header, from the list and from the map, so that none
      // stays behind without it.
      for (std::size_t j = i; j < after_members; ++j) {
        std::erase(list, &menu[j]);
        map.remove(menu[j].id);
      }
      i = after_members;
      continue;
    }
    if (!present->multi) {
      present->multi = true;
      present->multi_context_flag = (entry.flags & uo_flags::multi_context) != 0;
    }
    // Two selected elements can navigate to the same item. It is recorded once, so the operation
    // runs once for it.
    if (present->first != item.GetId() &&
        std::find(present->further.begin(), present->further.end(), item.GetId()) == present->further.end())
      present->further.push_back(item.GetId());
    ++i;
  }
}

void UOKernel::collect_item_operations(qItem& item, std::int32_t context_kind, std::int32_t mode, Operation_list& list,
                                       Operation_id_to_item& map, std::int32_t insert_mode, std::int32_t after_id,
                                       bool follow_navigation, bool merge, qItem* container) {
  const User_operation_tables* tables = tables_of(item.GetType());
  if (!tables) return;
  merge_type_menu(item, *tables, context_kind, mode, list, map, insert_mode, after_id, merge, container);
  // Navigation goes one step only: the call for a target passes false here, so items that point at
  // each other can't recurse without end.
  if (!follow_navigation) return;
  const std::vector<User_operation_assoc> navigation = tables->navigation;  // the tables may grow meanwhile
  for (const User_operation_assoc& record : navigation) {
    qItem* target = navigation_target(item, record);
    // A target whose type id is unknown to this store's resources is passed over.
    if (!target || !m_store->resources().find_type(target->GetType().GetId())) continue;
    collect_item_operations(*target, context_kind + uo_context::navigated, mode, list, map, record.insert_mode,
                            record.after_operation_id, false, merge, container);
  }
}

void UOKernel::collect_context_operations(const Operation_context& context, Operation_list& list,
                                          Operation_id_to_item& map) {
  qItem* item = context.item;
  qItem* container = context.container;
  std::int32_t mode = !item ? uo_mode::no_item : item == container ? uo_mode::item_is_container : uo_mode::item;
  list.clear();
  map.clear();
  // A different change count drops the tables, because an edit may have touched the operations
  // themselves. Lists from an earlier call are then no longer usable.
  if (m_store->change_count() != m_tables_stamp) {
    invalidate();
    m_tables_stamp = m_store->change_count();
  }
  // the tables may be built now: the list points into them once they stand
  if (item) (void)tables_of(item->GetType());
  for (qItem* s : context.selection)
    if (s) (void)tables_of(s->GetType());
  if (container) (void)tables_of(container->GetType());
  if (item && item != container) {
    const qItem* first = nullptr;
    bool any = false;
    for (qItem* element : context.selection) {
      if (!element || element->is_deleted()) continue;
      any = true;
      if (!first) {
        first = element;
        collect_item_operations(*element, uo_context::item, mode, list, map, 1, 0, true, false, container);
        continue;
      }
      // Elements of different types share no operations. Once the map is empty, merging finds
      // nothing present and adds nothing, so the selection's part stays empty for the elements
      // that follow too.
      if (element->GetType().GetId() != first->GetType().GetId()) {
        list.clear();
        map.clear();
      }
      collect_item_operations(*element, uo_context::item, mode, list, map, 1, 0, true, true, container);
    }
    // Without a live element in the selection the item alone stands for it.
    if (!any) collect_item_operations(*item, uo_context::item, mode, list, map, 1, 0, true, false, container);
    mode = uo_mode::no_item;
  }
  // The container comes last, so an operation that the item offers too stays with the item. When
  // the item is the container, the block above is skipped and this is the only pass.
  if (container && !context.multi_selection)
    collect_item_operations(*container, uo_context::container, mode, list, map, 1, 0, true, false, container);
}

// Runs the operation's expression once for each item that still exists, as one unit: if the third
// item fails, the changes made for the first two are rolled back as well.
Operation_run UOKernel::ExecuteOperation(const User_operation_info& entry, const Multicontext_evaluator& items,
                                         qThread* thread) {
  Operation_run run;
  if (entry.is_header()) {
    run.error = "\"" + entry.caption + "\" opens a group of operations and runs nothing";
    return run;
  }
  if (!thread) {
    run.error = "There is no store to run \"" + entry.caption + "\" in";
    return run;
  }
  Basic_object_binder* binder = m_interpreter->object_binder();
  std::vector<qItem*> targets;
  // The items are kept by id and looked up again, since they may have been deleted after the menu
  // was made. The run goes on with those left and fails only when none is.
  if (qItem* i = m_store->find_item(items.first); i && !i->is_deleted()) targets.push_back(i);
  for (const Item_id id : items.further)
    if (qItem* i = m_store->find_item(id); i && !i->is_deleted()) targets.push_back(i);
  if (targets.empty() || !binder) {
    run.error = "The item of \"" + entry.caption + "\" is gone";
    return run;
  }
  {
    Undo_section undo(thread);
    // The mark is the number of changes open before the run; rolling back to it leaves earlier
    // changes of the thread's transaction in place.
    const std::size_t mark = thread->open_change_count();
    Store_vm vm(*m_interpreter);
    Store_vm_commander commander(vm);
    Basic_loop_bound bound(m_interpreter->runtime(), user_operation_loop_bound);
    try {
      for (qItem* target : targets) commander.execute_ui(entry.expression, binder->bind(*target));
    } catch (const basic_exeption& e) {
      thread->rollback_transaction(mark);
      run.error = "The operation \"" + entry.caption + "\" failed and changed nothing:\n" + e.what();
      return run;
    }
    if (thread->store_state) thread->commit_transaction(true, false);
  }
  run.ok = true;
  // Called only after success, when the undo section and the Basic machine above have already been
  // closed.
  if (on_executed) on_executed(entry.id);
  return run;
}

Operation_context UOKernel::cursor_context() const {
  Operation_context context;
  qItem* item = focus_activator.activated_item.is_null() ? nullptr : m_store->find_item(focus_activator.activated_item);
  if (!item || item->is_deleted()) {
    // The pending item stands in when the activated one is unset, deleted or not in this store. It
    // can come from another store, which is why its store is compared.
    item = focus_activator.pending_item();
    if (item && &item->store() != m_store) item = nullptr;
  }
  context.item = item && !item->is_deleted() ? item : nullptr;
  return context;
}

// Evaluates the operation's expression for the first item only; the further ones play no part.
// Null comes with a text in error, whether the item is gone, the result is no stored item or Basic
// failed.
qItem* UOKernel::NavigationResult(const User_operation_info& entry, const Multicontext_evaluator& items,
                                  std::string& error) {
  error.clear();
  Basic_object_binder* binder = m_interpreter->object_binder();
  qItem* first = m_store->find_item(items.first);
  if (!binder || !first || first->is_deleted()) {
    error = "The item of \"" + entry.caption + "\" is gone";
    return nullptr;
  }
  Basic_loop_bound bound(m_interpreter->runtime(), user_operation_loop_bound);
  try {
    const basic_value target = m_interpreter->Evaluate(entry.expression, basic_value::from_object(binder->bind(*first)));
    const auto* stored = target.is_object() ? dynamic_cast<const Basic_store_item*>(target.object().get()) : nullptr;
    if (stored && !stored->item().is_deleted()) return &stored->item();
    error = "\"" + entry.caption + "\" names no item to show";
  } catch (const basic_exeption& e) {
    error = "The operation \"" + entry.caption + "\" failed:\n" + e.what();
  }
  return nullptr;
}

void UOKernel::set_operation_phase(std::int32_t phase, std::int32_t last) {
  // A last phase of 0 leaves the variable untouched. With last 3, phases 1 and 2 set it to 1 and
  // phase 3 sets it to 257.
  if (last == 0) return;
  m_interpreter->SetValue(uo_names::phase_variable, basic_value::from_int(phase == last ? 257 : 1));
}

// Turns the flat list into a sequence of commands, separators and paired sub-menu marks. An entry
// no deeper than an open sub-menu's header closes that sub-menu: S(0), a(1), b(0) becomes begin S,
// a, end, b.
std::vector<Operation_menu_entry> operation_menu(const Operation_list& list) {
  std::vector<Operation_menu_entry> out;
  std::vector<std::int16_t> open;  // depths of the open sub-menus
  // No separator is put at the start of the menu, at the start of a sub-menu or after another
  // separator, so group headers with nothing between them leave one line at most.
  const auto separate = [&] {
    if (!out.empty() && out.back().kind != Operation_menu_entry::separator &&
        out.back().kind != Operation_menu_entry::popup_begin)
      out.push_back({Operation_menu_entry::separator, -1, {}});
  };
  const auto close = [&] {
    // The trailing separator has to go first; otherwise a sub-menu holding nothing else would not
    // be recognised as empty.
    if (!out.empty() && out.back().kind == Operation_menu_entry::separator) out.pop_back();
    if (!out.empty() && out.back().kind == Operation_menu_entry::popup_begin)
      out.pop_back();  // an empty sub-menu
    else
      out.push_back({Operation_menu_entry::popup_end, -1, {}});
    open.pop_back();
  };
  for (std::size_t i = 0; i < list.size(); ++i) {
    const User_operation_info& e = *list[i];
    while (!open.empty() && e.depth <= open.back()) close();
    if (e.kind == uo_kind::group_header) {
      separate();
    } else if (e.kind == uo_kind::submenu_header) {
      out.push_back({Operation_menu_entry::popup_begin, static_cast<std::int32_t>(i), e.caption});
      open.push_back(e.depth);
    } else {
      out.push_back({Operation_menu_entry::command, static_cast<std::int32_t>(i), e.caption});
    }
  }
  while (!open.empty()) close();
  if (!out.empty() && out.back().kind == Operation_menu_entry::separator) out.pop_back();
  return out;
}

std::vector<Operation_menu_entry> Operation_menu_session::make(UOKernel& kernel, const Operation_context& context) {
  clear();
  m_kernel = &kernel;
  Operation_list list;
  Operation_id_to_item map;
  kernel.collect_context_operations(context, list, map);
  // Command numbers follow positions in the list, headers included, so the limit applies to the
  // whole list and not just to the commands.
  if (list.size() > max_commands) list.resize(max_commands);
  m_entries.reserve(list.size());
  m_items.reserve(list.size());
  for (const User_operation_info* e : list) {
    // Copied by value, since the list points into the kernel's tables and these are dropped after
    // a change of the store.
    m_entries.push_back(*e);
    const Multicontext_evaluator* items = map.look_up(e->id);
    m_items.push_back(items ? *items : Multicontext_evaluator{});
  }
  std::vector<Operation_menu_entry> menu = operation_menu(list);
  for (Operation_menu_entry& m : menu)
    if (m.kind == Operation_menu_entry::command) m.index += first_command;
  return menu;
}

bool Operation_menu_session::owns(int command) const noexcept {
  return m_kernel && command >= first_command &&
         static_cast<std::size_t>(command - first_command) < m_entries.size();
}

Operation_run Operation_menu_session::run(int command, qThread* thread) {
  if (!owns(command)) return {false, "The operation is no longer offered"};
  const auto i = static_cast<std::size_t>(command - first_command);
  // Copies, so that the operation keeps its entry and items even if the session is cleared or
  // refilled while it runs.
  const User_operation_info entry = m_entries[i];
  const Multicontext_evaluator items = m_items[i];
  return m_kernel->ExecuteOperation(entry, items, thread);
}

void Operation_menu_session::clear() noexcept {
  m_kernel = nullptr;
  m_entries.clear();
  m_items.clear();
}

// One session serves the whole process, so making a new menu replaces the commands of the previous
// one. It keeps a plain pointer to the kernel and must be cleared before that kernel is destroyed.
Operation_menu_session& context_menu_operations() {
  static Operation_menu_session session;
  return session;
}

}  // namespace kernel
