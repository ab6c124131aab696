/*
 * Creates, deletes and reorders the items behind a grouped row index, and reports to observers
 * what changed in that index. Creation first settles which type and collection a new item belongs
 * to, makes the item through the store or a script, copies the grouping properties of a
 * neighbouring row, and ends in finish, which looks up the item's row. The created item is kept in
 * m_created, so that scan_index_changes can later make its row current. That scan depends on the
 * is_new marks, so it has to run before scan_entry_changes or clear_new_marks, which strip them.
 */
#include "platform/kernel/tree_data/data_set_manipulator.h"

#include <algorithm>
#include <cctype>

namespace kernel {

namespace {

// The first property a property path reads ("self.Location.Name": Location);
// empty for anything that is no plain path.
std::string first_property(const std::string& expression) {
  // The view only narrows the caller's string, so nothing is copied until the final return. The
  // casts to unsigned char are needed because the cctype functions are undefined for negative char
  // values.
  std::string_view path(expression);
  while (!path.empty() && std::isspace(static_cast<unsigned char>(path.front()))) path.remove_prefix(1);
  if (path.size() > 5 && (path.substr(0, 5) == "self." || path.substr(0, 5) == "Self.")) path.remove_prefix(5);
  // Without a dot, find gives npos and substr takes the whole rest. "self.Location.Name" yields
  // "Location", while "Price * 2" is rejected below because of its spaces.
  const std::size_t end = path.find('.');
  const std::string_view name = path.substr(0, end);
  if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name.front())) || name.front() == '_')) return {};
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return {};
  return std::string(name);
}

// An item under a group: its first item in row order.
const qItem* first_item_of(const iData_set& set, int group) {
  const auto& groups = set.groups();
  // Descends through the first child of each group until one has members. A negative or
  // out-of-range index ends the loop with null, and so does a group with neither members nor
  // children.
  while (group >= 0 && static_cast<std::size_t>(group) < groups.size()) {
    const Group_record& g = groups[static_cast<std::size_t>(group)];
    if (!g.members.empty()) return g.members.front();
    if (g.children.empty()) return nullptr;
    group = g.children.front();
  }
  return nullptr;
}

}  // namespace

bool Data_set_manipulator::get_entry_specification(const Index_cursor& entry,
                                                   Tree_data_entry_specification& out) const {
  const Tree_data_item* row = entry.item();
  const qType* type = nullptr;
  // An item row gives the type of its own item, a group row that of the first item found beneath
  // it. With no row, or a group without such an item, the specification for the whole set is used
  // instead.
  if (row && row->item && !row->is_group_entry()) {
    type = &row->item->GetType();
  } else if (row) {
    if (const qItem* any = first_item_of(*m_set, row->group)) type = &any->GetType();
  }
  if (!type) return get_top_entry_specification(out);
  out = {};
  out.type = type;
  if (m_set->source_owner()) {
    out.kind = Tree_data_entry_specification::member_collection;
    out.owner = m_set->source_owner();
    out.collection = m_set->source_collection();
  } else {
    out.kind = Tree_data_entry_specification::type_instances;
  }
  return true;
}

// Works without any row, so it also serves an empty index. For a member collection, the
// definition's row_type wins over the property's declared target type; for type instances the
// set's source type wins and row_type is the fallback. On false, out may already be partly filled
// and must not be used.
bool Data_set_manipulator::get_top_entry_specification(Tree_data_entry_specification& out) const {
  out = {};
  const std::string& row_type = m_set->collector().definition().row_type;
  qStore& store = m_set->store();
  if (qItem* owner = m_set->source_owner()) {
    const int property = owner->GetType().get_property_index(m_set->source_collection());
    if (property < 0) return false;
    const Property_def& def = owner->GetType().property(static_cast<std::size_t>(property));
    const std::string& name = row_type.empty() ? def.target_type : row_type;
    out.type = name.empty() ? nullptr : store.resources().find_type(name);
    out.kind = Tree_data_entry_specification::member_collection;
    out.owner = owner;
    out.collection = m_set->source_collection();
  } else {
    out.type = m_set->source_type();
    if (!out.type && !row_type.empty()) out.type = store.resources().find_type(row_type);
    out.kind = Tree_data_entry_specification::type_instances;
  }
  return out.type != nullptr;
}

// Gives a new item the values that sort it into the same groups as the anchor row. The levels
// argument limits this to the leading group_by expressions: with grouping by "self.Location.Name"
// and "self.Status", levels 1 copies Location alone and levels 2 copies both.
void Data_set_manipulator::copy_group_values(qItem& item, const Tree_data_item* anchor, int levels) const {
  if (!anchor) return;
  const qItem* source = anchor->item && !anchor->is_group_entry() ? anchor->item : first_item_of(*m_set, anchor->group);
  if (!source || source == &item) return;
  const auto& group_by = m_set->collector().definition().group_by;
  qStore& store = m_set->store();
  for (int l = 0; l < levels && static_cast<std::size_t>(l) < group_by.size(); ++l) {
    const std::string name = first_property(group_by[static_cast<std::size_t>(l)]);
    // Computed groupings have no property to write, and the new item's type may lack the one
    // named. Such levels are skipped, and deeper ones are still copied.
    if (name.empty() || item.GetType().get_property_index(name) < 0) continue;
    Property_value value;
    if (source->get_value(name, value)) store.set_property(item, name, value);
  }
}

// Last step of each creation path. It may return false although the item exists, either because
// the collection insert failed or because the item has no row in the index. With a null wanted no
// collection is touched, which leaves membership to the script that made the item.
bool Data_set_manipulator::finish(qItem* item, const Tree_data_entry_specification* wanted, const qItem* after,
                                  Index_cursor& out) {
  if (!item) return false;
  // Recorded before the steps that can fail, so the item is remembered even when this returns
  // false.
  m_created = item;
  if (wanted && wanted->kind == Tree_data_entry_specification::member_collection && wanted->owner) {
    const int property = wanted->owner->GetType().get_property_index(wanted->collection);
    qCollection* c = wanted->owner->get_collection(wanted->collection);
    if (property < 0 || !c) return false;
    // An item already in the collection is not inserted a second time. Otherwise it goes right
    // behind `after`: with `after` at position 2 it lands at 3. If `after` is null or not a
    // member, it goes to the end.
    if (c->GetItemPos(*item) < 0) {
      const std::int32_t at = after ? c->GetItemPos(*after) : -1;
      const std::int32_t pos = at >= 0 ? at + 1 : c->GetItemsNo();
      if (!m_set->store().collection_insert(*wanted->owner, static_cast<std::size_t>(property), pos, {item->GetId()}))
        return false;
    }
  }
  return m_set->find_entry(*item, out);
}

bool Data_set_manipulator::create_new_item_after_entry(const Tree_data_entry_specification& wanted,
                                                       const Index_cursor& anchor, Index_cursor& out) {
  // Checked before anything is created, so an unusable specification leaves the store unchanged.
  if ((wanted.kind != Tree_data_entry_specification::member_collection &&
       wanted.kind != Tree_data_entry_specification::type_instances) ||
      !wanted.type)
    return false;
  const Tree_data_item* row = anchor.item();
  const qItem* after = row && !row->is_group_entry() ? row->item : nullptr;
  // Has to precede create_item, since it sets the place for the next item. A group row gives no
  // item to stand behind and passes null.
  m_set->place_next_item_after(after);
  qItem* item = m_set->store().create_item(*wanted.type);
  if (!item) return false;
  // a group row's new item goes into that group, an item row's beside it
  const Tree_data_item copy = row ? *row : Tree_data_item{};
  // For an item row, 1 << 15 stands for all levels, as copy_group_values stops at the end of
  // group_by. A group row passes its own level, so groupings deeper than that are not filled in.
  copy_group_values(*item, row ? &copy : nullptr, row && row->is_group_entry() ? row->level : 1 << 15);
  return finish(item, &wanted, after, out);
}

bool Data_set_manipulator::create_new_item_in_empty_index(const Tree_data_entry_specification& wanted,
                                                          Index_cursor& out) {
  // The empty cursor means there is no neighbour: no group values are copied, and a member
  // collection gets the item at its end.
  return create_new_item_after_entry(wanted, Index_cursor{}, out);
}

bool Data_set_manipulator::create_new_item_from_expression(const std::string& expression, qItem* owner,
                                                           const Index_cursor& anchor, Index_cursor& out) {
  if (!m_script || expression.empty()) return false;
  const Tree_data_item* row = anchor.item();
  const Tree_data_item copy = row ? *row : Tree_data_item{};
  const qItem* after = row && !row->is_group_entry() ? row->item : nullptr;
  m_set->place_next_item_after(after);
  qItem* item = m_script->evaluate_item(expression, owner);
  // Cleared as soon as the script returns, before the null check, so the requested place is
  // dropped even if the script produced no item.
  m_set->place_next_item_after(nullptr);
  if (!item) return false;
  copy_group_values(*item, row ? &copy : nullptr, row && row->is_group_entry() ? row->level : 1 << 15);
  return finish(item, nullptr, after, out);
}

bool Data_set_manipulator::create_new_item_from_expression_in_empty_index(const std::string& expression, qItem* owner,
                                                                          Index_cursor& out) {
  return create_new_item_from_expression(expression, owner, Index_cursor{}, out);
}

bool Data_set_manipulator::create_new_sub_item_from_expression(const std::string& expression, qItem* owner,
                                                               const Index_cursor& parent, Index_cursor& out) {
  if (!m_script || expression.empty()) return false;
  const Tree_data_item* row = parent.item();
  if (!row) return false;
  // The steps after the script call read this copy, so they don't depend on the row still being in
  // place once the script has changed data.
  const Tree_data_item copy = *row;
  // The script runs on the parent row's item; a group row has none, so the given owner takes its
  // place.
  qItem* self = copy.item && !copy.is_group_entry() ? copy.item : owner;
  qItem* item = m_script->evaluate_item(expression, self);
  if (!item) return false;
  // into the parent's group: the values of the parent's levels
  copy_group_values(*item, &copy, copy.is_group_entry() ? copy.level : 1 << 15);
  return finish(item, nullptr, nullptr, out);
}

bool Data_set_manipulator::delete_item(const Index_cursor& entry) {
  const Tree_data_item* row = entry.item();
  if (!row || row->is_group_entry() || !row->item || row->item->is_deleted()) return false;
  return m_set->store().delete_item(*row->item);
}

bool Data_set_manipulator::delete_item_with_expression(const Index_cursor& entry, const std::string& expression) {
  const Tree_data_item* row = entry.item();
  if (!m_script || !row || row->is_group_entry() || !row->item || row->item->is_deleted()) return false;
  // The script alone decides what happens to the item. The result is what run reports, and whether
  // the item was really deleted is not checked here.
  return m_script->run(expression, row->item);
}

bool Data_set_manipulator::move_items_before(const std::vector<qItem*>& items, const qItem* before) {
  qItem* owner = m_set->source_owner();
  qCollection* collection = owner ? owner->get_collection(m_set->source_collection()) : nullptr;
  // Only a set fed from an owner's collection has an order that can be changed here, so sets built
  // from type instances end at this point.
  if (!collection) return false;
  const std::int32_t n = collection->GetItemsNo();
  std::vector<qItem*> order;
  order.reserve(static_cast<std::size_t>(std::max(n, 0)));
  for (std::int32_t i = 0; i < n; ++i) order.push_back(collection->GetItemAtPos(i));
  const auto is_moved = [&](const qItem* item) {
    return item && std::find(items.begin(), items.end(), item) != items.end();
  };
  // the anchor: the first unmoved item from `before` on (null: the end)
  const qItem* anchor = nullptr;
  // Stays at the end when `before` is null, is not in the collection, or has only moved items from
  // it onwards. All moved items then count as above and go to the end.
  std::size_t anchor_at = order.size();
  if (before) {
    for (std::size_t i = static_cast<std::size_t>(std::find(order.begin(), order.end(), before) - order.begin());
         i < order.size(); ++i)
      if (!is_moved(order[i])) {
        anchor = order[i];
        anchor_at = i;
        break;
      }
  }
  // With A B C D and A and D moved before C, the anchor is C, above holds A and below holds D. A
  // goes first, giving B A C D, then D, giving B A D C. The items keep their collection order,
  // whatever their order in the argument.
  std::vector<qItem*> above, below;  // the moved items before and after the anchor, in order
  for (std::size_t i = 0; i < order.size(); ++i)
    if (is_moved(order[i])) (i < anchor_at ? above : below).push_back(order[i]);
  // one store move per item: those above go down before the anchor (the
  // last first), those below come up before it (the first first)
  bool moved = false;
  // `order` mirrors the collection and is updated after each successful move, so later positions
  // are computed from the current state.
  const auto move_before = [&](qItem* item, const qItem* next) {
    const auto from = static_cast<std::size_t>(std::find(order.begin(), order.end(), item) - order.begin());
    std::size_t to =
        next ? static_cast<std::size_t>(std::find(order.begin(), order.end(), next) - order.begin()) : order.size();
    // Taking the item out shifts everything behind it down by one, so a target further down is one
    // less. An item already in place counts as success without a store move.
    if (from < to) --to;
    if (from == to) return true;
    if (!collection->move(static_cast<std::int32_t>(from), static_cast<std::int32_t>(to))) return false;
    order.erase(order.begin() + static_cast<std::ptrdiff_t>(from));
    order.insert(order.begin() + static_cast<std::ptrdiff_t>(to), item);
    moved = true;
    return true;
  };
  const qItem* next = anchor;
  for (auto it = above.rbegin(); it != above.rend(); ++it) {
    // A failed move stops the work but does not undo earlier ones, so the result tells whether
    // anything was moved, not whether everything was.
    if (!move_before(*it, next)) return moved;
    next = *it;
  }
  for (qItem* item : below)
    if (!move_before(item, anchor)) return moved;
  return moved;
}

bool Data_set_manipulator::get_first_subcollection_info(Subcollection_info& out) const {
  const iTree_definition& definition = m_set->collector().definition();
  if (!definition.has_subcollection) return false;
  out = definition.subcollection;
  return true;
}

std::uint32_t Data_set_manipulator::scan_index_changes() {
  m_result = 0;
  m_current.release();
  // The item may have been deleted since it was created, in which case no row becomes current and
  // the released cursor stays empty.
  if (!m_created || m_created->is_deleted()) return m_result;
  Index_cursor at;
  if (m_set->find_entry(*m_created, at) && (at.item()->flags & tree_flags::is_new)) {
    m_current = at;
    m_result |= make_current;
  }
  return m_result;
}

// Works in two phases. Under the exclusive lock it walks the index, clears the marks and copies
// the affected entries; after releasing the lock it calls on_index_change for each report.
// Observers therefore run without this lock and get copies rather than references into the index.
// The result counts reports, not entries.
std::size_t Data_set_manipulator::scan_entry_changes() {
  struct Report {
    Tree_data_item entry;
    int code;
    std::vector<Tree_data_item> sub_entries;
  };
  std::vector<Report> changes;
  {
    Index_set& index = m_set->get_active_set();
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    constexpr auto not_new = static_cast<std::uint16_t>(~tree_flags::is_new);
    constexpr auto not_joined = static_cast<std::uint16_t>(~tree_flags2::sub_entries_joined);
    Index_cursor c;
    bool more = index.first(c);
    while (more) {
      Tree_data_item& t = *c.item();
      if (t.flags & tree_flags::removed) {
        changes.push_back({t, index_change::removed, {}});
        more = c.step_next(c);
        continue;
      }
      const bool joined = (t.flags2 & tree_flags2::sub_entries_joined) != 0;
      const bool is_new = (t.flags & tree_flags::is_new) != 0;
      t.flags2 &= not_joined;
      // Entries that are neither new nor joined produce no report, but the walk still steps into
      // their sub-entries, as each may carry marks of its own.
      if (!joined && !is_new) {
        more = c.step_next(c);
        continue;
      }
      t.flags &= not_new;
      Report report{t, is_new ? index_change::added : index_change::sub_entries_joined, {}};
      // the new entries under it; those on their way out are told on their own
      const int level = t.level;
      int hidden_below = -1;  // the level of a collapsed entry whose sub-entries are left out
      std::vector<Report> removed;
      // Collects the deeper entries that directly follow, so a new group with two new rows gives
      // one added_with_subtree report with two sub-entries instead of three reports. The cursor
      // ends on the first entry not consumed, where the outer loop carries on.
      for (more = c.step_next(c); more && c.item()->level > level; more = c.step_next(c)) {
        Tree_data_item& u = *c.item();
        u.flags2 &= not_joined;
        // Entries below a collapsed one lose their new mark without being reported, so a later
        // scan won't announce them as new. The first entry at the collapsed level or above ends
        // the skipping.
        if (hidden_below >= 0 && u.level > hidden_below) {
          u.flags &= not_new;
          continue;
        }
        hidden_below = -1;
        if (u.flags & tree_flags::removed) {
          removed.push_back({u, index_change::removed, {}});
          continue;
        }
        if (!(u.flags & tree_flags::is_new) && !joined) break;  // a new entry above old ones: no subtree
        if (u.flags & tree_flags::is_new) {
          u.flags &= not_new;
          report.sub_entries.push_back(u);
        }
        if (u.flags & tree_flags::collapsed) hidden_below = u.level;
      }
      if (is_new && !report.sub_entries.empty()) report.code = index_change::added_with_subtree;
      if (!joined && is_new && report.sub_entries.empty()) report.code = index_change::added;
      changes.push_back(std::move(report));
      // Removals met inside the subtree follow the report of the entry they were found under.
      for (Report& r : removed) changes.push_back(std::move(r));
    }
  }
  for (const Report& r : changes) on_index_change(r.entry, r.code, r.sub_entries);
  return changes.size();
}

// Drops the new marks without telling observers, so the present entries are no longer announced as
// added. Marks for removed and joined entries stay.
void Data_set_manipulator::clear_new_marks() {
  Index_set& index = m_set->get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
  Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c))
    c.item()->flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
}

const Paste_specification* Containers_stack::find_level(std::uint32_t request) const {
  for (const Container_level& level : levels) {
    if (level.kind != 1 || level.specifications.empty()) continue;
    // Only the last specification of a level is compared, and the first matching level wins. The
    // returned pointer refers into `levels`, so it is valid only while that container is left
    // unchanged.
    if (level.specifications.back().target_kind == static_cast<std::int32_t>(request))
      return &level.specifications.back();
  }
  return nullptr;
}

}  // namespace kernel
