/*
 * Holds items in numbered layers and carries out their changes, loading and lookup. An editing
 * call checks that the item may change and that the new state is allowed, alters the data, keeps
 * the referrer index in step once it exists, counts the change through touched and last tells the
 * listener. Loading goes start_loaded_item, add_loaded_item, index_loaded_names, and leaves the
 * listener out. Deleting an item first clears what refers to it. While edits are held, long
 * collections gather single removals and insertions, which settle_gathered makes later in one
 * pass.
 */
#include "platform/kernel/object_model/q_store.h"

#include <algorithm>
#include <atomic>

#include "platform/viz_os/checked.h"
#include "platform/viz_os/utf8_text.h"

namespace kernel {

namespace {
// The instance number a type gives after `instance`; the last number stays
// the last, so a damaged file's largest one cannot turn the count back to 0.
std::uint32_t instance_after(std::uint32_t instance) {
  return instance == UINT32_MAX ? instance : instance + 1;
}

std::atomic<std::uint64_t> g_store_stamps{0};
}

// The counter is raised before it is read, so the first store gets stamp 1. Layer 0 is made here,
// so code that uses the document layer need not check that there is one.
qStore::qStore() : m_resources(*this), m_stamp(++g_store_stamps) { m_layers.emplace_back(); }

qStore::~qStore() {
  m_listener = nullptr;
  m_reader = nullptr;
  // Items may outlive the store through counted references: mark them deleted.
  for (auto& layer : m_layers) {
    layer.items.for_each([](std::uint32_t, qItem& item) { item.m_deleted = true; });
    layer.named.clear();
    layer.items.clear();
  }
}

std::uint32_t qStore::add_layer(Store_layer info) {
  // Growing the vector can move the layers, so a reference got earlier from layer() must not be
  // used after this call. The index returned is the `origin` that ids of the new layer carry.
  m_layers.emplace_back();
  m_layers.back().info = std::move(info);
  return static_cast<std::uint32_t>(m_layers.size() - 1);
}

int qStore::find_layer(std::string_view name) const {
  for (std::size_t i = 0; i < m_layers.size(); ++i)
    if (names_equal(m_layers[i].info.name, name)) return static_cast<int>(i);
  return -1;
}

bool qStore::writable(const qItem& item) const {
  // `at` throws for an origin outside the layers, but the tests before it already turn away
  // deleted items and those of another store. The guard is asked last, and only for layer 0
  // outside reference clearing.
  if (item.m_deleted || item.m_store != this || m_layers.at(item.m_id.origin).info.read_only) return false;
  return !m_guard || m_unguarded > 0 || item.m_id.origin != 0 || m_guard->may_change(item);
}

qItem* qStore::create_item(const qType& type, std::string name, std::uint32_t origin, Item_id wanted,
                           std::uint32_t instance) {
  if (origin >= m_layers.size()) return nullptr;
  Layer& layer = m_layers[origin];
  if (layer.info.read_only) return nullptr;
  // The type is compared by address with the one registered under its id, so a type of another
  // store is refused even when its id is known here.
  if (&type != m_resources.find_type(type.GetId())) return nullptr;
  std::uint32_t number = wanted.is_null() ? layer.info.next_number : wanted.number;
  if (!wanted.is_null() && wanted.origin != origin) return nullptr;
  if (number == 0 || layer.items.contains(number)) return nullptr;
  if (!name.empty() && layer.named.find(name)) return nullptr;
  auto& mutable_type = const_cast<qType&>(type);
  // Instance 0 draws the type's next number. A given number at or above the type's next pushes
  // that past it: with next at 5 and 9 given, the next becomes 10. A lower one, as in an undo,
  // leaves it alone.
  if (instance == 0) {
    instance = mutable_type.take_instance_id();
  } else if (instance >= mutable_type.GetInstanceId()) {
    mutable_type.SetInstanceId(instance_after(instance));
  }
  qItem* item = qItem::make(*this, type, Item_id{origin, number}, std::move(name), instance);
  layer.items.insert(number, item, true);
  if (!item->m_name.empty()) layer.named.insert(*item);
  // A wanted number may lie ahead of the count: 12 given while next is 5 makes next 13. For the
  // largest number the sum wraps to 0, and max then keeps the present value.
  layer.info.next_number = std::max(layer.info.next_number, number + 1);
  mutable_type.m_instances.push_back(*item);
  touched(origin);
  if (m_listener) m_listener->on_item_created(*item);
  return item;
}

void qStore::reserve_items(std::uint32_t origin, std::size_t count) {
  if (origin >= m_layers.size()) return;
  m_layers[origin].items.reserve(m_layers[origin].items.size() + count);
  m_layers[origin].loaded_names.reserve(m_layers[origin].loaded_names.size() + count);
}

qItem* qStore::start_loaded_item(const qType& type, std::string name, std::uint32_t origin, std::uint32_t number,
                                 std::uint32_t instance) {
  // add_loaded_item indexes the layers with this origin unchecked, so a bad one has to be stopped
  // here.
  if (origin >= m_layers.size() || type.m_resources != &m_resources) return nullptr;
  return qItem::make_empty(*this, type, Item_id{origin, number}, std::move(name), instance);
}

void qStore::drop_loaded_item(qItem* started) noexcept {
  if (!started) return;
  started->m_deleted = true;
  delete started;
}

// Takes over the started item either way: after false it has been deleted and the pointer must not
// be used. Read-only layers are accepted, since their files are loaded this way too.
bool qStore::add_loaded_item(qItem* item) {
  const qType& type = *item->m_type;
  const std::uint32_t origin = item->m_id.origin, number = item->m_id.number;
  bool fits = number != 0;
  for (std::size_t p = 0; p < item->m_values.size() && fits; ++p)
    fits = item->m_values[p].kind() == type.property(p).kind;
  Layer& layer = m_layers[origin];
  // Nobody else can see the item yet: the table's reference is its first.
  if (!fits || !layer.items.insert(number, item, true)) {
    drop_loaded_item(item);
    return false;
  }
  // The name only waits here. Clashes come out in index_loaded_names, which puts the whole list
  // into the table at once.
  if (!item->m_name.empty()) layer.loaded_names.push_back(Name_table::named(*item));
  layer.info.next_number = std::max(layer.info.next_number, number + 1);
  auto& mutable_type = const_cast<qType&>(type);
  if (item->m_instance >= mutable_type.GetInstanceId()) mutable_type.SetInstanceId(instance_after(item->m_instance));
  mutable_type.m_instances.push_back(*item);
  if (m_referrers_kept) note_all_references(*item, true);
  touched(origin);
  return true;
}

bool qStore::index_loaded_names(std::uint32_t origin, std::string* taken) {
  if (origin >= m_layers.size()) return false;
  Layer& layer = m_layers[origin];
  // The waiting list is emptied by the exchange, so a later call handles just the names loaded
  // since this one.
  std::vector<Name_table::Named> names = std::exchange(layer.loaded_names, {});
  if (qItem* twice = layer.named.insert_all(names)) {
    if (taken) *taken = twice->GetName();
    return false;
  }
  return true;
}

// Asks neither the write guard nor the layer's read-only flag, so references inside a read-only
// repository can be filled in after all its items exist.
bool qStore::set_loaded_value(qItem& item, std::size_t property, Property_value value, std::string* why) {
  if (item.m_store != this || item.m_deleted) return false;
  if (!value_fits(*item.m_type, property, value, why)) return false;
  // The old references must be taken out of the index while the slot still holds them; the new
  // ones are added after the assignment.
  if (m_referrers_kept) note_references(item, property, item.m_values[property], false);
  item.m_values[property] = std::move(value);
  if (m_referrers_kept) note_references(item, property, item.m_values[property], true);
  touched(item.m_id.origin);
  return true;
}

// Each occurrence is noted, so a collection holding an id twice is noted twice for it.
// clear_references_to reads that count to choose between removing one place and scanning the whole
// list.
void qStore::note_references(qItem& holder, std::size_t property, const Property_value& value, bool added) {
  const auto p = static_cast<std::uint32_t>(property);
  auto note = [&](Item_id id) {
    if (id.is_null()) return;
    if (added)
      m_referrers.add(id, holder, p);
    else
      m_referrers.remove(id, holder, p);
  };
  if (auto* ref = value.as_item_ref())
    note(*ref);
  else if (auto* els = value.as_elements())
    for (Item_id id : els->ids) note(id);
}

void qStore::note_all_references(qItem& holder, bool added) {
  for (std::size_t p = 0; p < holder.m_values.size(); ++p)
    if (holder.m_type->IsComplexMember(p)) note_references(holder, p, holder.m_values[p], added);
}

void qStore::keep_referrers() {
  // A second scan would note each reference again and spoil the counts, so the index is built once
  // and then kept up by the changes themselves.
  if (m_referrers_kept) return;
  for (auto& layer : m_layers)
    layer.items.for_each([&](std::uint32_t, qItem& item) { note_all_references(item, true); });
  m_referrers_kept = true;
}

void qStore::clear_references_to(const qItem& target) {
  // Lifts the write guard for the rest of this function and lowers the depth again on every way
  // out. A depth instead of a flag lets calls nest.
  struct Unguarded {
    int& depth;
    explicit Unguarded(int& d) : depth(d) { ++depth; }
    ~Unguarded() { --depth; }
  } unguarded(m_unguarded);
  const Item_id id = target.GetId();
  keep_referrers();
  // The loop works on its own list because each clearing below changes the index.
  std::vector<Referrer_index::Referrer> referrers = m_referrers.referrers(id);
  // In id order and property order, as a scan of the layers would find them.
  std::sort(referrers.begin(), referrers.end(), [](const auto& a, const auto& b) {
    return a.holder->m_id != b.holder->m_id ? a.holder->m_id < b.holder->m_id : a.property < b.property;
  });
  for (const auto& r : referrers) {
    qItem& holder = *r.holder;
    // Holders in read-only layers keep their reference. Once the item has left its table,
    // find_item gives null for that id.
    if (!writable(holder)) continue;
    const std::size_t p = r.property;
    const Property_value& v = holder.m_values[p];
    if (auto* ref = v.as_item_ref(); ref && *ref == id) {
      // Goes through set_property, so the index, the change counter and the listener all follow
      // this clearing as they would any other edit.
      set_property(holder, p, Property_value(Item_id{}));
    } else if (r.count == 1 && v.unsettled_elements() && remove_gathered(holder, p, id)) {
      continue;
    } else if (v.as_elements() && r.count == 1) {
      // deleting many elements of a long list removes them near each other
      const std::int64_t i = place_of_reference(holder, r.property, id);
      if (i >= 0 && collection_remove(holder, p, static_cast<std::int32_t>(i), 1))
        m_last_cleared = {&holder, r.property, static_cast<std::size_t>(i)};
    } else if (v.as_elements()) {
      // Runs from the end, so an erased element does not shift those still to be looked at: with
      // A, B, A the places 2 and then 0 are removed, and each reported position is right when it
      // is told.
      for (std::size_t i = v.as_elements()->ids.size(); i-- > 0;)
        if (holder.m_values[p].as_elements()->ids[i] == id)
          collection_remove(holder, p, static_cast<std::int32_t>(i), 1);
    }
  }
}

std::int64_t qStore::place_of_reference(const qItem& holder, std::uint32_t property, Item_id id) {
  // removed elements gathered in it are null: never the id
  const q_elements* els = holder.m_values[property].unsettled_elements();
  if (!els) return -1;
  const std::vector<Item_id>& ids = els->ids;
  const std::size_t n = ids.size();
  std::size_t from = 0;
  // The remembered place is only a hint. If the list has become shorter it is clamped to the
  // length, and a stale one costs search time but cannot give a wrong answer.
  if (m_last_cleared.holder == &holder && m_last_cleared.property == property)
    from = std::min(m_last_cleared.place, n);
  // outwards from `from`: below and above in turn until both ends are passed
  for (std::size_t d = 0; d <= std::max(from, n - from); ++d) {
    // With 10 elements and a start at 7 the order is 7, 8, 6, 9, 5, and then 4 down to 0. A start
    // equal to the length has nothing at or above it, so the search begins just below.
    if (d < n - from && ids[from + d] == id) return static_cast<std::int64_t>(from + d);
    if (d != 0 && d <= from && ids[from - d] == id) return static_cast<std::int64_t>(from - d);
  }
  return -1;
}

namespace {
// A collection this long gathers its edits while they are held.
constexpr std::size_t gathered_from = 256;
// Gathered edits are made once their number's square passes 16 times the
// length (and they are this many): placing one costs about the number
// gathered, making them about the length.
constexpr std::size_t gathered_at_least = 64;
// For 10,000 elements the limit is 160,000: 400 waiting edits may stay, since their square only
// equals it, while 401 are made when the next edit comes.
constexpr std::size_t gathered_square_per_element = 16;
}  // namespace

void qStore::release_collection_edits() {
  // Inner releases only lower the count; the one that brings it to 0 makes everything gathered. A
  // release without a hold does nothing.
  if (m_edit_holds > 0 && --m_edit_holds == 0) settle_gathered();
}

void qStore::settle_gathered(std::size_t k) {
  Gathered& g = m_gathered[k];
  // The list may have been settled already by a reader, in which case only the entry is left to
  // forget.
  if (q_elements* els = g.holder->m_values[g.property].unsettled_elements(); els && els->unsettled()) els->settle();
  m_gathered.erase(m_gathered.begin() + static_cast<std::ptrdiff_t>(k));
}

void qStore::settle_gathered(const qItem* holder) {
  // Counts down because settling erases entry k; the entries below it keep their places.
  for (std::size_t k = m_gathered.size(); k-- > 0;)
    if (!holder || m_gathered[k].holder == holder) settle_gathered(k);
}

// When this returns non-null, m_gathered has an entry for the collection and its list waits for
// edits of one kind at most, either removals or arrivals. remove_gathered relies on that entry.
q_elements* qStore::gathering(qItem& holder, std::size_t property, bool removing) {
  if (m_edit_holds == 0) return nullptr;
  q_elements* els = holder.m_values[property].unsettled_elements();
  if (!els) return nullptr;
  std::size_t k = 0;
  while (k < m_gathered.size() && (m_gathered[k].holder != &holder || m_gathered[k].property != property)) ++k;
  // An entry whose list a reader has settled still carries its old holes. Settling it again
  // changes nothing in the list but drops the entry, so the holes start empty.
  if (k < m_gathered.size()) {
    const std::size_t waiting = removing ? m_gathered[k].holes.size() : els->arriving.size();
    // a reader made them, they are of the other kind, or many are waiting
    if (!els->unsettled() || (removing ? !els->arriving.empty() : els->removed != 0) ||
        els->ids.size() < gathered_from ||
        (waiting >= gathered_at_least && waiting * waiting > gathered_square_per_element * els->ids.size()))
      settle_gathered(k);
  } else if (els->unsettled()) {
    // Edits are waiting but no entry tells their places, so they are made before new ones are
    // gathered.
    els->settle();
  }
  // The length is looked at after any settling, which may have shortened the list below the limit.
  if (els->ids.size() < gathered_from) return nullptr;
  // Searched anew because the entry found above may just have been erased.
  for (k = 0; k < m_gathered.size(); ++k)
    if (m_gathered[k].holder == &holder && m_gathered[k].property == property) return els;
  constexpr std::size_t most = 4;
  // Entry 0 is the one that began gathering first, as new ones go to the end. The explicit
  // std::size_t picks the overload taking an index; a plain 0 could also mean a null holder.
  if (m_gathered.size() == most) settle_gathered(std::size_t{0});
  m_gathered.push_back({&holder, property, {}});
  return els;
}

// False means nothing was removed here, and the caller then takes the ordinary way.
bool qStore::remove_gathered(qItem& holder, std::size_t property, Item_id id) {
  q_elements* els = gathering(holder, property, true);
  if (!els) return false;
  const std::int64_t found = place_of_reference(holder, static_cast<std::uint32_t>(property), id);
  if (found < 0) return false;
  const auto i = static_cast<std::size_t>(found);
  // A null id marks the hole, so the other elements keep their places and nothing is shifted yet.
  // Real elements are never null, as value_fits refuses that.
  els->ids[i] = Item_id{};
  ++els->removed;
  // Looked up after gathering(), which may add or erase entries and so move them.
  std::vector<std::size_t>* holes = nullptr;
  for (Gathered& g : m_gathered)
    if (g.holder == &holder && g.property == property) holes = &g.holes;
  const auto at = std::lower_bound(holes->begin(), holes->end(), i);
  // The listener is told the position as if earlier removals were already made: with holes at 3
  // and 7, removing place 10 reports 8. The holes stay sorted so that the ones below can be
  // counted by binary search.
  const auto position = static_cast<std::int32_t>(i - static_cast<std::size_t>(at - holes->begin()));
  holes->insert(at, i);
  if (m_referrers_kept) m_referrers.remove(id, holder, static_cast<std::uint32_t>(property));
  touched(holder.m_id.origin);
  m_last_cleared = {&holder, static_cast<std::uint32_t>(property), i};
  if (m_listener) {
    Collection_change change{Collection_change_kind::removed, position, 1, 0, {id}};
    m_listener->on_collection_changed(*holder.get_collection(property), change);
  }
  return true;
}

bool qStore::delete_item(qItem& item) {
  if (!writable(item)) return false;
  // Keeps the item alive until the return, though its table lets go of it below. A caller with no
  // counted reference of its own must not touch the item afterwards.
  qItem_ptr keep(&item);
  // Gathered entries point at their holder with a bare pointer, so those made so far in this item
  // are settled and forgotten first.
  settle_gathered(&item);
  clear_references_to(item);
  // Told before the item leaves the name table and its type's instances, so the listener can still
  // find the place that restore_item takes back.
  if (m_listener) m_listener->on_item_deleted(item);
  Layer& layer = m_layers[item.m_id.origin];
  layer.named.erase(item);
  const_cast<qType*>(item.m_type)->m_instances.remove(item);
  // No test of m_referrers_kept is needed, since clear_references_to has built the index by now.
  note_all_references(item, false);
  item.m_deleted = true;
  touched(item.m_id.origin);
  layer.items.remove(item.m_id.number);
  return true;
}

// Brings back the item itself, with the references it holds. References that others held to it
// were cleared as separate reported changes and have to be put back separately, after this.
bool qStore::restore_item(const qItem_ptr& ptr, std::int32_t instance_position) {
  if (!ptr) return false;
  qItem& item = *ptr;
  if (!item.m_deleted || item.m_store != this || item.m_id.origin >= m_layers.size()) return false;
  Layer& layer = m_layers[item.m_id.origin];
  // The id or the name may have been given to another item in the meantime; then the restore is
  // refused with nothing changed.
  if (layer.info.read_only || layer.items.contains(item.m_id.number)) return false;
  if (!item.m_name.empty() && layer.named.find(item.m_name)) return false;
  item.m_deleted = false;
  layer.items.insert(item.m_id.number, &item);
  if (!item.m_name.empty()) layer.named.insert(item);
  auto& instances = const_cast<qType*>(item.m_type)->m_instances;
  instances.insert(item, instance_position >= 0 ? static_cast<std::size_t>(instance_position) : instances.size());
  if (m_referrers_kept) note_all_references(item, true);
  touched(item.m_id.origin);
  if (m_listener) m_listener->on_item_created(item);
  return true;
}

std::string qStore::layer_option(std::uint32_t origin, std::string_view key) const {
  if (origin >= m_layers.size()) return {};
  for (const auto& [k, v] : m_layers[origin].info.options)
    if (k == key) return v;
  return {};
}

bool qStore::set_layer_option(std::uint32_t origin, std::string_view key, std::string value) {
  if (origin >= m_layers.size() || m_layers[origin].info.read_only) return false;
  auto& options = m_layers[origin].info.options;
  auto it = std::find_if(options.begin(), options.end(), [key](const auto& o) { return o.first == key; });
  // Setting the value already there, or removing an option that is absent, succeeds without
  // counting as a change.
  if (it != options.end() && it->second == value) return true;
  if (value.empty()) {
    if (it == options.end()) return true;
    options.erase(it);
  } else if (it == options.end()) {
    options.emplace_back(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
  touched(origin);
  return true;
}

bool qStore::rename_item(qItem& item, std::string name) {
  if (!writable(item)) return false;
  Layer& layer = m_layers[item.m_id.origin];
  if (!name.empty()) {
    qItem* holder = layer.named.find(name);
    // An item may meet itself here: names ignore ASCII case, so renaming "Colors" to "colors"
    // finds the same item and is allowed.
    if (holder && holder != &item) return false;
  }
  // Done while m_name still holds the name the item was entered under.
  layer.named.erase(item);
  std::string old = std::exchange(item.m_name, std::move(name));
  if (!item.m_name.empty()) layer.named.insert(item);
  touched(item.m_id.origin);
  if (m_listener) m_listener->on_item_renamed(item, old);
  return true;
}

// Checks the index, then the kind, then each reference. `why` is written only on failure.
bool qStore::value_fits(const qType& type, std::size_t property, const Property_value& value, std::string* why) const {
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  if (property >= type.property_count())
    return fail("type \"" + type.GetName() + "\" has no property " + std::to_string(property));
  const Property_def& def = type.property(property);
  if (value.kind() != def.kind)
    return fail("property \"" + def.name + "\" of \"" + type.GetName() + "\" takes " +
                std::string(kind_name(def.kind)) + ", not " + std::string(kind_name(value.kind())));
  const qType* target = type.target_of(property);
  auto check_ref = [&](Item_id id, bool allow_null) {
    // A single reference may be null, meaning no item, but a collection may not hold null.
    if (id.is_null()) return allow_null ? true : fail("a collection of \"" + def.name + "\" holds a null reference");
    qItem* referred = find_item(id);
    if (!referred)
      return fail("property \"" + def.name + "\" refers to a missing item " + to_display_text(Property_value(id)));
    // A property without a target type takes items of any type; otherwise derived types fit as
    // well.
    if (target && !referred->GetType().IsKindOf(*target))
      return fail("property \"" + def.name + "\" takes items of \"" + target->GetName() + "\", not \"" +
                  referred->GetType().GetName() + "\"");
    return true;
  };
  if (auto* ref = value.as_item_ref()) return check_ref(*ref, true);
  if (auto* els = value.as_elements()) {
    for (auto id : els->ids)
      if (!check_ref(id, false)) return false;
  }
  return true;
}

bool qStore::set_property(qItem& item, std::size_t property, Property_value value) {
  if (!writable(item) || !value_fits(*item.m_type, property, value)) return false;
  // the file keeps strings as UTF-8: other bytes never get in
  if (const auto text = value.as_string(); text && !viz_os::is_utf8(*text)) return false;
  KAVRA_ASSERT(property < item.m_values.size());  // an item holds a value for each property of its type
  Property_value& slot = item.m_values[property];
  // An equal value is a success but no change: nothing is counted or reported.
  if (slot == value) return true;
  // The old value is kept because both the index update and the listener need it after the slot
  // has changed.
  Property_value old = std::exchange(slot, std::move(value));
  if (m_referrers_kept) {
    note_references(item, property, old, false);
    note_references(item, property, slot, true);
  }
  touched(item.m_id.origin);
  if (m_listener) m_listener->on_property_changed(item, property, old, slot);
  return true;
}

bool qStore::set_property(qItem& item, std::string_view property, Property_value value) {
  int i = item.m_type->get_property_index(property);
  return i >= 0 && set_property(item, static_cast<std::size_t>(i), std::move(value));
}

bool qStore::collection_insert(qItem& owner, std::size_t property, std::int32_t pos, const std::vector<Item_id>& ids) {
  if (!writable(owner) || property >= owner.m_values.size()) return false;
  // the inserted ids are referred to, and the change is told, however they went in
  const auto inserted = [&] {
    if (m_referrers_kept)
      for (Item_id id : ids) m_referrers.add(id, owner, static_cast<std::uint32_t>(property));
    touched(owner.m_id.origin);
    if (m_listener) {
      Collection_change change{Collection_change_kind::inserted, pos, static_cast<std::int32_t>(ids.size()), 0, ids};
      m_listener->on_collection_changed(*owner.get_collection(property), change);
    }
    return true;
  };
  if (q_elements* els = gathering(owner, property, false)) {
    // Positions count the arriving elements as if already in the list, so callers need not know
    // that edits are being gathered. A position equal to the size appends.
    const std::size_t size = els->ids.size() + els->arriving.size();
    if (pos < 0 || static_cast<std::size_t>(pos) > size) return false;
    if (!value_fits(*owner.m_type, property, Property_value(q_elements{ids}))) return false;
    const auto at = static_cast<std::size_t>(pos);
    // Arriving elements carry their place in the finished list, so those at or after the new ones
    // move up. With elements waiting at 5 and 9, inserting two ids at 7 turns 9 into 11 and adds
    // places 7 and 8.
    for (auto& waiting : els->arriving)
      if (waiting.first >= at) waiting.first += ids.size();
    for (std::size_t k = 0; k < ids.size(); ++k) els->arriving.emplace_back(at + k, ids[k]);
    return inserted();
  }
  auto* els = owner.m_values[property].as_elements();
  if (!els || pos < 0 || static_cast<std::size_t>(pos) > els->ids.size()) return false;
  if (!value_fits(*owner.m_type, property, Property_value(q_elements{ids}))) return false;
  els->ids.insert(els->ids.begin() + pos, ids.begin(), ids.end());
  return inserted();
}

bool qStore::collection_remove(qItem& owner, std::size_t property, std::int32_t pos, std::int32_t count) {
  if (!writable(owner) || property >= owner.m_values.size()) return false;
  auto* els = owner.m_values[property].as_elements();
  // Both numbers are known not to be negative before they are widened, and the wider sum cannot
  // overflow as two large 32-bit values could.
  if (!els || pos < 0 || count < 0 || static_cast<std::size_t>(pos) + static_cast<std::size_t>(count) > els->ids.size())
    return false;
  if (count == 0) return true;
  // Copied before the erase, because the index and the listener still need the ids.
  std::vector<Item_id> removed(els->ids.begin() + pos, els->ids.begin() + pos + count);
  els->ids.erase(els->ids.begin() + pos, els->ids.begin() + pos + count);
  if (m_referrers_kept)
    for (Item_id id : removed) m_referrers.remove(id, owner, static_cast<std::uint32_t>(property));
  touched(owner.m_id.origin);
  if (m_listener) {
    Collection_change change{Collection_change_kind::removed, pos, count, 0, std::move(removed)};
    m_listener->on_collection_changed(*owner.get_collection(property), change);
  }
  return true;
}

bool qStore::collection_move(qItem& owner, std::size_t property, std::int32_t from, std::int32_t to) {
  if (!writable(owner) || property >= owner.m_values.size()) return false;
  auto* els = owner.m_values[property].as_elements();
  const auto n = els ? static_cast<std::int32_t>(els->ids.size()) : 0;
  if (!els || from < 0 || from >= n || to < 0 || to >= n) return false;
  if (from == to) return true;
  Item_id moved = els->ids[static_cast<std::size_t>(from)];
  // `to` is the place in the finished list: moving 0 to 2 in A, B, C, D gives B, C, A, D. The
  // referrer index stays as it is, since the same collection still holds the same ids.
  els->ids.erase(els->ids.begin() + from);
  els->ids.insert(els->ids.begin() + to, moved);
  touched(owner.m_id.origin);
  if (m_listener) {
    Collection_change change{Collection_change_kind::moved, from, 1, to, {moved}};
    m_listener->on_collection_changed(*owner.get_collection(property), change);
  }
  return true;
}

qItem* qStore::find_item(Item_id id) const {
  if (id.is_null() || id.origin >= m_layers.size()) return nullptr;
  return m_layers[id.origin].items.find(id.number);
}

qItem* qStore::find_named_item(std::uint32_t origin, std::string_view name) const {
  if (origin >= m_layers.size() || name.empty()) return nullptr;
  return m_layers[origin].named.find(name);
}

qItem* qStore::GetQItem(std::string_view name) const {
  for (std::uint32_t i = 0; i < m_layers.size(); ++i)
    if (auto* item = find_named_item(i, name)) return item;
  return nullptr;
}

namespace {
// The text in double quotes, for messages.
std::string quoted(std::string_view text) {
  std::string s;
  s.reserve(text.size() + 2);
  s += '"';
  s += text;
  s += '"';
  return s;
}
}  // namespace

Path_result qStore::find_by_path(std::string_view path) const {
  Path_result result;
  // Takes the part before the next dot off `path`. After a trailing dot nothing is left, so
  // "Settings." ends on the same item as "Settings", while two dots in a row give the empty name
  // refused below.
  auto next_segment = [&path]() {
    auto dot = path.find('.');
    std::string_view seg = path.substr(0, dot);
    path = dot == std::string_view::npos ? std::string_view{} : path.substr(dot + 1);
    return seg;
  };
  std::string_view first = next_segment();
  qItem* item = GetQItem(first);
  if (!item) {
    result.error = "no item named \"" + std::string(first) + "\"";
    return result;
  }
  Property_value value(item->GetId());
  qCollection* collection = nullptr;
  while (!path.empty()) {
    std::string_view seg = next_segment();
    if (seg.empty()) {
      result.error = "empty name in the path";
      return result;
    }
    // Without an item the last step gave a plain value or a collection, and only a collection can
    // be followed, by the name of an element. Of several with that name the first is taken.
    if (!item) {
      if (auto* els = value.as_elements()) {
        qItem* found = nullptr;
        for (auto id : els->ids) {
          qItem* e = find_item(id);
          if (e && names_equal(e->GetName(), seg)) {
            found = e;
            break;
          }
        }
        if (!found) {
          result.error = "no element named \"" + std::string(seg) + "\"";
          return result;
        }
        item = found;
        collection = nullptr;
        // Replaced only once the element is found, because `els` points into the old value.
        value = Property_value(item->GetId());
        continue;
      }
      result.error = quoted(seg) + " follows a value that is not an item";
      return result;
    }
    int index = item->GetType().get_property_index(seg);
    if (index < 0) {
      result.error = "type \"" + item->GetType().GetName() + "\" has no property \"" + std::string(seg) + "\"";
      return result;
    }
    value = item->get_property(static_cast<std::size_t>(index));
    collection = value.as_elements() ? item->get_collection(static_cast<std::size_t>(index)) : nullptr;
    if (auto* ref = value.as_item_ref()) {
      item = find_item(*ref);
      // A reference that leads to no item is an error only when more of the path follows. At the
      // end of the path the lookup succeeds with a null item and the reference as its value.
      if (!item && !path.empty()) {
        result.error = quoted(seg) + " is a null reference";
        return result;
      }
    } else {
      item = nullptr;
    }
  }
  result.found = true;
  result.item = item;
  result.collection = collection;
  result.value = std::move(value);
  return result;
}

std::vector<qItem*> qStore::items_of_layer(std::uint32_t origin) const {
  std::vector<qItem*> out;
  if (origin >= m_layers.size()) return out;
  const Layer& layer = m_layers[origin];
  const std::size_t count = layer.items.size();
  // Numbers are given in turn, so they are mostly dense: placed by number
  // in one pass, else sorted.
  const std::size_t span = layer.info.next_number;
  // Limits the size of the scratch list: 100 items are placed by number while next_number is at
  // most 464. A few items with very high numbers are sorted instead of reserving room for the
  // gaps.
  if (span <= 4 * count + 64) {
    std::vector<qItem*> by_number(span, nullptr);
    bool placed = true;
    layer.items.for_each([&](std::uint32_t n, qItem& item) {
      if (n < span)
        by_number[n] = &item;
      else
        placed = false;
    });
    // A number at or past next_number has no slot, so the partial result is given up and the sort
    // below handles all items.
    if (placed) {
      out.reserve(count);
      for (qItem* item : by_number)
        if (item) out.push_back(item);
      return out;
    }
  }
  out.reserve(count);
  layer.items.for_each([&](std::uint32_t, qItem& item) { out.push_back(&item); });
  std::sort(out.begin(), out.end(), [](qItem* a, qItem* b) { return a->GetId() < b->GetId(); });
  return out;
}

std::size_t qStore::item_count(std::uint32_t origin) const {
  return origin < m_layers.size() ? m_layers[origin].items.size() : 0;
}

}  // namespace kernel
