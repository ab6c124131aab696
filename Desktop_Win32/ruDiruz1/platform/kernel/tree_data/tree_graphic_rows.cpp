/*
 * Keeps memos, folded rows and link pairs for the rows of a data set, keyed by item id or group
 * path, and updates them as the store changes. Links and descriptions are indexed lazily, on the
 * first request that needs them; until then store events about them are ignored, because the
 * indexing pass reads the store's current state. A change marks folded rows stale or changed and
 * reports item ids to the observer. folded() later hands out the marked rows and drops those
 * already handled. Dropped records wait in the dead lists until purge(), so a pass may still read
 * them.
 */
#include "platform/kernel/tree_data/tree_graphic_rows.h"

#include <algorithm>

namespace kernel {

// --- memos and pairs ---

Tree_graphic_item_memo::~Tree_graphic_item_memo() {
  // the record first: a record may still look at its memo while it goes
  graphics.reset();
  attributes.reset();
  // Written out instead of calling take_out_link, which would erase from m_links while this loop
  // walks it.
  for (Link_info_pair* pair : m_links) {
    if (pair->start_memo == this) pair->start_memo = nullptr;
    if (pair->finish_memo == this) pair->finish_memo = nullptr;
    std::erase(pair->m_listed_by, this);
  }
}

// Memo and pair list each other, and both lists change together here. The pair's start_memo and
// finish_memo are left alone: the caller sets them, since a link row's memo lists a pair without
// being one of its ends. Null is accepted, so the result of pair_of can be passed straight in.
void Tree_graphic_item_memo::add_link(Link_info_pair* pair) {
  if (!pair || std::find(m_links.begin(), m_links.end(), pair) != m_links.end()) return;
  m_links.push_back(pair);
  pair->m_listed_by.push_back(this);
}

// Both end references are tested independently because a link from an item to itself has the same
// memo at both ends.
bool Tree_graphic_item_memo::take_out_link(Link_info_pair* pair) {
  const auto at = std::find(m_links.begin(), m_links.end(), pair);
  if (at == m_links.end()) return false;
  m_links.erase(at);
  if (pair->start_memo == this) pair->start_memo = nullptr;
  if (pair->finish_memo == this) pair->finish_memo = nullptr;
  std::erase(pair->m_listed_by, this);
  return true;
}

Link_info_pair::Link_info_pair(qItem& item, Item_id start, Item_id finish, int link_type)
    : link(&item), start_id(start), finish_id(finish), type(link_type) {}

Link_info_pair::~Link_info_pair() {
  graphics.reset();
  // Walks a copy, since take_out_link erases the memo from m_listed_by during the loop.
  for (Tree_graphic_item_memo* memo : std::vector<Tree_graphic_item_memo*>(m_listed_by)) memo->take_out_link(this);
}

// --- the rows ---

Tree_graphic_rows::Tree_graphic_rows(qStore& store, iData_set& set, Gantt_rows_definition definition)
    : m_store(&store), m_set(&set), m_definition(std::move(definition)) {}

Tree_graphic_rows::~Tree_graphic_rows() {
  // memos and folded rows leave their pairs before the pairs go
  m_view.clear();
  m_group_rows.clear();
  m_dead_rows.clear();
  m_dead_memos.clear();
  m_items.clear();
  m_groups.clear();
  m_pairs.clear();
  m_dropped_pairs.clear();
}

// Counts memos of index rows. Item entries made just to hold folded rows have no memo and are
// skipped; the own memos of folded rows and those awaiting purge are not counted.
std::size_t Tree_graphic_rows::memo_count() const noexcept {
  std::size_t n = m_groups.size();
  for (const auto& [id, rows] : m_items)
    if (rows.memo) ++n;
  return n;
}

// A lookup that creates nothing: null means the row has no memo yet, or is neither a data row nor
// a group entry.
Tree_graphic_item_memo* Tree_graphic_rows::memo(const Tree_data_item& row) const {
  if (is_data_row(row)) {
    const auto at = m_items.find(row.item->GetId());
    return at == m_items.end() ? nullptr : at->second.memo.get();
  }
  if (!row.is_group_entry()) return nullptr;
  const auto at = m_groups.find(m_set->group_path(row));
  return at == m_groups.end() ? nullptr : at->second.get();
}

// The returned reference outlives a rehash of the maps, because they own the memos through
// pointers. It ends with drop_memo, or with the purge after the item's deletion.
Tree_graphic_item_memo& Tree_graphic_rows::attach_memo(const Tree_data_item& row) {
  if (is_data_row(row)) {
    Item_rows& rows = m_items[row.item->GetId()];
    if (!rows.memo) {
      rows.memo = std::make_unique<Tree_graphic_item_memo>();
      // Runs once, when the memo is made. Links created later reach an existing memo through
      // add_link.
      attach_pairs(*rows.memo, *row.item);
    }
    return *rows.memo;
  }
  // a row of neither kind has a memo of no key: a group row's path is empty then
  auto& memo = m_groups[row.is_group_entry() ? m_set->group_path(row) : std::string()];
  if (!memo) memo = std::make_unique<Tree_graphic_item_memo>();
  return *memo;
}

Tree_graphic_item_memo* Tree_graphic_rows::memo(const Tree_folded_row& row) const {
  return row.has_own_memo() ? row.own_memo.get() : memo(row.row);
}

// Baseline and description rows are built without a memo and get it here on first use; link rows
// already have theirs from make_link_row.
Tree_graphic_item_memo& Tree_graphic_rows::attach_memo(Tree_folded_row& row) {
  if (!row.has_own_memo()) return attach_memo(row.row);
  if (!row.own_memo) row.own_memo = std::make_unique<Tree_graphic_item_memo>();
  return *row.own_memo;
}

// The memo is destroyed at once, not parked for purge, so pointers to it are invalid afterwards.
// An item's entry stays in m_items with its folded rows, while a group's entry goes entirely.
bool Tree_graphic_rows::drop_memo(const Tree_data_item& row) {
  if (is_data_row(row)) {
    const auto at = m_items.find(row.item->GetId());
    if (at == m_items.end() || !at->second.memo) return false;
    at->second.memo.reset();
    return true;
  }
  if (!row.is_group_entry()) return false;
  return m_groups.erase(m_set->group_path(row)) != 0;
}

// --- links ---

bool Tree_graphic_rows::is_link(const qItem& item) const {
  if (!m_definition.has_links()) return false;
  const qType* type = m_store->GetEntityType(m_definition.link_type);
  return type && item.GetType().IsKindOf(*type);
}

Tree_graphic_rows::Link_ends Tree_graphic_rows::ends_of(const qItem& link) const {
  Link_ends ends;
  if (const qItem* a = link.get_property_item(m_definition.predecessor)) ends.start = a->GetId();
  if (const qItem* b = link.get_property_item(m_definition.successor)) ends.finish = b->GetId();
  return ends;
}

// Runs once. The flag is set before any early return, so a store without the link type is not
// searched again; from then on on_item_created supplies new links.
void Tree_graphic_rows::index_links() {
  if (m_links_indexed) return;
  m_links_indexed = true;
  if (!m_definition.has_links()) return;
  const qType* type = m_store->GetEntityType(m_definition.link_type);
  const qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return;
  const auto n = static_cast<std::size_t>(std::max(0, all->GetItemsNo()));
  // one pass over every link: the tables are sized once, and the two ends
  // are read by their places, found once per type
  m_link_ends.reserve(m_link_ends.size() + n);
  m_pairs.reserve(m_pairs.size() + n);
  m_item_links.reserve(m_item_links.size() + n + 1);
  const qType* places_of = nullptr;
  int start_at = -1, finish_at = -1;
  for (std::size_t i = 0; i < n; ++i) {
    qItem* link = all->GetItemAtPos(static_cast<std::int32_t>(i));
    if (!link || link->is_deleted()) continue;
    // Property places are looked up again when the type changes, because the collection can mix
    // types derived from the link type. Runs of one type share a lookup.
    if (&link->GetType() != places_of) {
      places_of = &link->GetType();
      start_at = places_of->get_property_index(m_definition.predecessor);
      finish_at = places_of->get_property_index(m_definition.successor);
    }
    auto end_at = [&](int place) {
      // A type without the property, an empty reference and an item the store cannot find all give
      // a null id, which add_link treats as a missing end.
      if (place < 0) return Item_id{};
      const Item_id* ref = link->get_property(static_cast<std::size_t>(place)).as_item_ref();
      const qItem* end = ref ? m_store->find_item(*ref) : nullptr;
      return end ? end->GetId() : Item_id{};
    };
    // Nothing is reported here: the pass runs inside attach_memo or folded, where the caller is
    // already reading the rows.
    add_link(*link, Link_ends{end_at(start_at), end_at(finish_at)}, false);
  }
}

bool Tree_graphic_rows::is_description(const qItem& item) const {
  if (!m_definition.has_descriptions()) return false;
  const qType* type = m_store->GetEntityType(m_definition.description_type);
  return type && item.GetType().IsKindOf(*type);
}

// A deleted owner counts as none, so its descriptions are indexed under a null id and hang on no
// row.
Item_id Tree_graphic_rows::owner_of(const qItem& description) const {
  const qItem* owner = description.get_property_item(m_definition.description_owner);
  return owner && !owner->is_deleted() ? owner->GetId() : Item_id{};
}

// Any non-zero pin value gives a pinned row; 0, or a definition without a pin property, gives a
// centred one.
std::uint8_t Tree_graphic_rows::description_kind(const qItem& description) const {
  const std::string& pin = m_definition.description_pin;
  return !pin.empty() && description.get_property_i32(pin, 0) != 0 ? graphic_row_kind::pinned
                                                                   : graphic_row_kind::centred;
}

void Tree_graphic_rows::index_descriptions() {
  if (m_descriptions_indexed) return;
  m_descriptions_indexed = true;
  if (!m_definition.has_descriptions()) return;
  const qType* type = m_store->GetEntityType(m_definition.description_type);
  const qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
  if (!all) return;
  for (std::int32_t i = 0, n = all->GetItemsNo(); i < n; ++i)
    if (qItem* d = all->GetItemAtPos(i); d && !d->is_deleted()) {
      const Item_id owner = owner_of(*d);
      // Recorded even when the owner is null. on_item_deleted and on_property_changed take the
      // previous owner from this map, not from the item.
      m_description_owner[d->GetId()] = owner;
      if (!owner.is_null()) m_item_descriptions[owner].push_back(d->GetId());
    }
}

// The row's item is the description itself, not the activity, which is how the store handlers find
// it again. A description under a level 1 row gets level 2. Its memo comes later, from
// attach_memo.
std::unique_ptr<Tree_folded_row> Tree_graphic_rows::make_description_row(qItem& description, const Tree_data_item& row,
                                                                         std::uint16_t flags) {
  auto folded = std::make_unique<Tree_folded_row>();
  folded->row.item = &description;
  folded->row.level = static_cast<std::int16_t>(row.level + 1);
  folded->row.flags = flags;
  folded->row.flags2 = graphic_row_flag2::graphics | graphic_row_flag2::data_row;
  folded->kind = description_kind(description);
  return folded;
}

// Serves creation (null from), a change of owner, and a change of kind (from equal to to, with
// rekind). In the last case the old row is marked stale before the replacement is appended, so
// both stay in the list until the old one is handled, and the new one escapes the stale mark.
void Tree_graphic_rows::move_description(qItem& description, Item_id from, Item_id to, bool rekind) {
  const Item_id id = description.GetId();
  m_description_owner[id] = to;
  if (from == to && !rekind) return;
  if (!from.is_null()) {
    // With rekind the owner is unchanged, so the id keeps its place in the activity's list and
    // just the row is replaced.
    if (const auto at = m_item_descriptions.find(from); from != to && at != m_item_descriptions.end()) {
      std::erase(at->second, id);
      if (at->second.empty()) m_item_descriptions.erase(at);
    }
    // the old row's pass hides its graphics, then the row leaves
    if (const auto at = m_items.find(from); at != m_items.end())
      for (const auto& folded : at->second.folded)
        if (folded->is_description_row() && folded->row.item == &description)
          folded->row.flags |= graphic_row_flag::stale;
  }
  if (!to.is_null()) {
    if (from != to) m_item_descriptions[to].push_back(id);
    // If the rows are not built yet nothing is appended: build_item_folded will find the
    // description in m_item_descriptions.
    if (const auto at = m_items.find(to); at != m_items.end() && at->second.folded_built) {
      Tree_data_item row;
      // The activity's level is recovered from a folded row: a first row at level 3 means the
      // activity is at 2, and the new row gets 3 again. With no folded rows 1 is assumed, and
      // folded() corrects the level on the next walk.
      row.level = at->second.folded.empty() ? 1 : static_cast<std::int16_t>(at->second.folded.front()->row.level - 1);
      at->second.folded.push_back(make_description_row(description, row, graphic_row_flag::changed));
    }
  }
  report({from, to});
}

// The ends are recorded even when one is null, so a later property change has something to compare
// with. The pair itself needs both ends, and an id already in m_pairs gets no second one.
void Tree_graphic_rows::add_link(qItem& link, const Link_ends& ends, bool report_it) {
  const Item_id id = link.GetId();
  m_link_ends[id] = ends;
  if (ends.start.is_null() || ends.finish.is_null() || m_pairs.count(id)) return;
  auto pair =
      std::make_unique<Link_info_pair>(link, ends.start, ends.finish, link.get_property_i32(m_definition.link_kind, 0));
  Link_info_pair* p = pair.get();
  m_pairs.emplace(id, std::move(pair));
  for (const Item_id end : {ends.start, ends.finish}) {
    std::vector<Item_id>& links = m_item_links[end];
    // A link from an item to itself reaches this twice with the same list; the search keeps its id
    // there once.
    if (std::find(links.begin(), links.end(), id) == links.end()) links.push_back(id);
  }
  // rows already known take the pair at once: their memos, and a link row
  // each, marked new
  for (const bool start_side : {true, false}) {
    const Item_id end = start_side ? ends.start : ends.finish;
    const auto at = m_items.find(end);
    if (at == m_items.end()) continue;
    Item_rows& rows = at->second;
    if (rows.memo) {
      (start_side ? p->start_memo : p->finish_memo) = rows.memo.get();
      rows.memo->add_link(p);
    }
    if (rows.folded_built) {
      if (const qItem* item = m_store->find_item(end)) {
        Tree_data_item row;
        row.item = const_cast<qItem*>(item);
        // a level below the item's row: the row's level is that of any of its folded rows minus one
        row.level = rows.folded.empty() ? 1 : static_cast<std::int16_t>(rows.folded.front()->row.level - 1);
        // The pair must already be in m_pairs at this point, because make_link_row looks it up by
        // id to list it in the new row's memo.
        rows.folded.push_back(make_link_row(*item, row, id,
                                            start_side ? graphic_row_kind::link_start : graphic_row_kind::link_finish,
                                            graphic_row_flag::changed));
      }
    }
  }
  if (report_it) report({ends.start, ends.finish});
}

void Tree_graphic_rows::remove_link(Item_id id, const Link_ends& ends, bool report_it) {
  m_link_ends.erase(id);
  for (const Item_id end : {ends.start, ends.finish}) {
    const auto at = m_item_links.find(end);
    if (at == m_item_links.end()) continue;
    std::erase(at->second, id);
    if (at->second.empty()) m_item_links.erase(at);
  }
  const auto pair = m_pairs.find(id);
  // A link with a missing end never got a pair, so there is nothing to hide or report.
  if (pair == m_pairs.end()) return;
  pair->second->flags |= link_pair_flag::drop;
  // the link rows of both ends are stale: their pass drops the link's ends
  for (const Item_id end : {ends.start, ends.finish}) {
    const auto at = m_items.find(end);
    if (at == m_items.end()) continue;
    for (const auto& folded : at->second.folded)
      if (folded->is_link_row() && folded->link == id) folded->row.flags |= graphic_row_flag::stale;
  }
  // The pair outlives its link so that its graphics can still be hidden. The drop flag makes
  // can_be_visible false, and purge decides when it is freed.
  m_dropped_pairs.push_back(std::move(pair->second));
  m_pairs.erase(pair);
  if (report_it) report({ends.start, ends.finish});
}

// Dropped pairs are not found here, as they have moved out of m_pairs.
Link_info_pair* Tree_graphic_rows::pair_of(Item_id link) const {
  const auto at = m_pairs.find(link);
  return at == m_pairs.end() ? nullptr : at->second.get();
}

void Tree_graphic_rows::attach_pairs(Tree_graphic_item_memo& memo, const qItem& item) {
  // If this call does the indexing, add_link may already have attached pairs to this memo, which
  // attach_memo stored beforehand. Attaching them again below changes nothing.
  index_links();
  const auto at = m_item_links.find(item.GetId());
  if (at == m_item_links.end()) return;
  for (const Item_id link : at->second) {
    Link_info_pair* pair = pair_of(link);
    if (!pair) continue;
    // Two separate tests, not alternatives: a link from an item to itself sets both ends to this
    // memo, which still lists the pair once.
    if (pair->start_id == item.GetId()) pair->start_memo = &memo;
    if (pair->finish_id == item.GetId()) pair->finish_memo = &memo;
    memo.add_link(pair);
  }
}

// --- folded rows ---

std::unique_ptr<Tree_folded_row> Tree_graphic_rows::make_link_row(const qItem& item, const Tree_data_item& row,
                                                                  Item_id link, int kind, std::uint16_t flags) {
  auto folded = std::make_unique<Tree_folded_row>();
  // The item is the activity at this end of the link; the link itself is known by its id.
  folded->row.item = const_cast<qItem*>(&item);
  folded->row.level = static_cast<std::int16_t>(row.level + 1);
  folded->row.flags = flags;
  folded->row.flags2 = graphic_row_flag2::link_row;
  folded->kind = static_cast<std::uint8_t>(kind);
  folded->link = link;
  // This memo lists the pair but does not become its start_memo or finish_memo, which refer to the
  // memos of the index rows.
  Tree_graphic_item_memo& memo = *(folded->own_memo = std::make_unique<Tree_graphic_item_memo>());
  memo.add_link(pair_of(link));
  return folded;
}

void Tree_graphic_rows::build_item_folded(Item_rows& rows, const qItem& item, const Tree_data_item& row) {
  rows.folded_built = true;
  if (m_definition.has_baselines()) {
    auto baseline = std::make_unique<Tree_folded_row>();
    baseline->row.item = const_cast<qItem*>(&item);
    baseline->row.level = static_cast<std::int16_t>(row.level + 1);
    // The baseline row points at the activity's own item, so it is told from the activity's row by
    // its kind, not by its item.
    baseline->row.flags2 = graphic_row_flag2::graphics | graphic_row_flag2::data_row;
    baseline->kind = graphic_row_kind::baseline;
    rows.folded.push_back(std::move(baseline));
  }
  index_descriptions();
  if (const auto d = m_item_descriptions.find(item.GetId()); d != m_item_descriptions.end())
    for (const Item_id id : d->second)
      if (qItem* description = m_store->find_item(id); description && !description->is_deleted())
        rows.folded.push_back(make_description_row(*description, row, 0));
  index_links();
  const auto at = m_item_links.find(item.GetId());
  if (at == m_item_links.end()) return;
  for (const Item_id link : at->second) {
    const Link_info_pair* pair = pair_of(link);
    if (!pair) continue;
    // a link of an item to itself has both sides under it
    if (pair->start_id == item.GetId())
      rows.folded.push_back(make_link_row(item, row, link, graphic_row_kind::link_start, 0));
    if (pair->finish_id == item.GetId())
      rows.folded.push_back(make_link_row(item, row, link, graphic_row_kind::link_finish, 0));
  }
}

// The result is a view of m_view, which the next call refills, so two walks over the same object
// cannot be interleaved. For a collapsed group each data row is followed by its own folded rows:
// two activities with one baseline and one link row apiece give six entries.
std::span<Tree_folded_row* const> Tree_graphic_rows::folded(const Tree_data_item& row) {
  m_view.clear();
  auto add_item_rows = [&](const Tree_data_item& r) {
    Item_rows& rows = m_items[r.item->GetId()];
    if (!rows.folded_built) build_item_folded(rows, *r.item, r);
    // link rows whose links went and whose pass handled it leave
    for (auto at = rows.folded.begin(); at != rows.folded.end();) {
      const std::uint16_t f = (*at)->row.flags;
      // Both marks are required. A row that is stale but not handled stays in the view, since the
      // pass must still meet it to hide its graphics.
      if ((f & graphic_row_flag::stale) && (f & graphic_row_flag::handled)) {
        m_dead_rows.push_back(std::move(*at));
        at = rows.folded.erase(at);
      } else {
        ++at;
      }
    }
    for (const auto& folded : rows.folded) {
      // the level follows the row it is folded under now
      folded->row.level = static_cast<std::int16_t>(r.level + 1);
      m_view.push_back(folded.get());
    }
  };
  if (is_data_row(row)) {
    add_item_rows(row);
  } else if (row.is_group_entry()) {
    // the rows of a collapsed group, made for this walk (the previous walk's
    // records stay alive until purge: a caller may still hold one)
    for (auto& r : m_group_rows) m_dead_rows.push_back(std::move(r));
    m_group_rows.clear();
    std::vector<Tree_data_item> rows;
    m_set->folded_rows(row, rows);
    for (const Tree_data_item& r : rows) {
      auto folded = std::make_unique<Tree_folded_row>();
      folded->row = r;
      if (is_data_row(r)) folded->row.flags2 |= graphic_row_flag2::data_row;
      // The address is taken before the move below; moving the owning pointer leaves the row where
      // it is.
      m_view.push_back(folded.get());
      m_group_rows.push_back(std::move(folded));
      if (is_data_row(r)) add_item_rows(r);
    }
  }
  return m_view;
}

// Call it when no pass still holds rows or memos from earlier walks. Dead rows and memos go first
// because their destructors take them off the pairs, which can bring listed_by to 0 and let a pair
// go in the same call.
void Tree_graphic_rows::purge() {
  m_dead_rows.clear();
  m_dead_memos.clear();
  // a dropped pair whose link shape is not shown leaves the rows that still list it
  std::erase_if(m_dropped_pairs, [](const std::unique_ptr<Link_info_pair>& pair) {
    // A pair that still shows its shape is kept while some memo lists it. When a listed pair is
    // freed, its destructor takes it out of those memos.
    return !(pair->flags & link_pair_flag::shape_shown) || pair->listed_by() == 0;
  });
}

void Tree_graphic_rows::report(std::vector<Item_id> items) {
  items.erase(std::remove_if(items.begin(), items.end(), [](const Item_id& id) { return id.is_null(); }), items.end());
  // Sorting brings equal ids together, which std::unique needs. A link from A to A is thus
  // reported as one id.
  std::sort(items.begin(), items.end());
  items.erase(std::unique(items.begin(), items.end()), items.end());
  // The observer is called synchronously with a view of this call's own vector, so it must copy
  // any ids it wants to keep.
  if (m_observer && !items.empty()) m_observer->on_graphic_rows_changed(items);
}

// --- the store ---

void Tree_graphic_rows::on_item_created(qItem& item) {
  if (m_descriptions_indexed && is_description(item)) {
    move_description(item, {}, owner_of(item));
    return;
  }
  if (!m_links_indexed || !is_link(item)) return;
  add_link(item, ends_of(item), true);
}

void Tree_graphic_rows::on_item_deleted(qItem& item) {
  const Item_id id = item.GetId();
  if (is_link(item)) {
    const auto ends = m_link_ends.find(id);
    if (ends != m_link_ends.end()) remove_link(id, ends->second, true);
  } else if (m_descriptions_indexed && is_description(item)) {
    if (const auto owner = m_description_owner.find(id); owner != m_description_owner.end()) {
      const Item_id from = owner->second;
      m_description_owner.erase(owner);
      if (const auto at = m_items.find(from); at != m_items.end())
        for (const auto& folded : at->second.folded)
          if (folded->is_description_row() && folded->row.item == &item) folded->row.flags |= graphic_row_flag::stale;
      if (const auto at = m_item_descriptions.find(from); at != m_item_descriptions.end()) std::erase(at->second, id);
      report({from});
    }
  }
  // Applies to an item of any type that has rows here. Pairs that refer to its memo keep a valid
  // pointer until purge, when the memo's destructor clears it.
  const auto at = m_items.find(id);
  if (at == m_items.end()) return;
  // kept until purge: the pass that drops the row may still read them
  if (at->second.memo) m_dead_memos.push_back(std::move(at->second.memo));
  for (auto& folded : at->second.folded) m_dead_rows.push_back(std::move(folded));
  m_items.erase(at);
  report({id});
}

// The old and new values are not used. The item already holds the new state, and the previous ends
// or owner come from the indexes. Links and descriptions are dealt with first and return; what
// remains is treated as an activity whose dates may have changed.
void Tree_graphic_rows::on_property_changed(qItem& item, std::size_t property, const Property_value&,
                                            const Property_value&) {
  const Property_def& def = item.GetType().property(property);
  if (is_link(item)) {
    if (!m_links_indexed) return;
    const Item_id id = item.GetId();
    if (def.name == m_definition.link_kind) {
      if (Link_info_pair* pair = pair_of(id)) {
        // The kind does not affect which rows the link belongs to, so the pair and its link rows
        // stay and both ends are just reported.
        pair->type = item.get_property_i32(m_definition.link_kind, 0);
        report({pair->start_id, pair->finish_id});
      }
      return;
    }
    if (def.name != m_definition.predecessor && def.name != m_definition.successor) return;
    const Link_ends now = ends_of(item);
    const auto was = m_link_ends.find(id);
    const Link_ends before = was != m_link_ends.end() ? was->second : Link_ends{};
    if (before.start == now.start && before.finish == now.finish) return;
    // Collected up front for a single report after both steps. Moving the successor from B to C
    // with predecessor A gives A, B, A, C, reported as three ids.
    std::vector<Item_id> touched{before.start, before.finish, now.start, now.finish};
    // Removal must come first: add_link makes no pair while the id is still in m_pairs.
    remove_link(id, before, false);
    add_link(item, now, false);
    report(std::move(touched));
    return;
  }
  if (is_description(item)) {
    if (!m_descriptions_indexed) return;
    const auto was = m_description_owner.find(item.GetId());
    const Item_id from = was != m_description_owner.end() ? was->second : Item_id{};
    if (def.name == m_definition.description_owner) {
      move_description(item, from, owner_of(item));
    } else if (def.name == m_definition.description_pin && !from.is_null()) {
      // pinned or unpinned: the row leaves and comes back of the other kind;
      // pinned to the other end: it reads its date again
      if (const auto at = m_items.find(from); at != m_items.end())
        for (const auto& folded : at->second.folded) {
          // After a change of kind the old stale row may still be in the list beside its
          // replacement; it must not be compared with the new kind again.
          if (!folded->is_description_row() || folded->row.item != &item ||
              (folded->row.flags & graphic_row_flag::stale))
            continue;
          // Returning at once is necessary, because move_description appends to the vector this
          // loop is walking.
          if (folded->kind != description_kind(item)) return move_description(item, from, from, true);
          // Without a memo the row has not been given graphics yet, so there are no dates to read
          // again.
          if (folded->own_memo) folded->own_memo->dates_changed = true;
        }
      report({from});
    } else if ((def.name == m_definition.description_date || def.name == m_definition.description_end) &&
               !from.is_null()) {
      // the description reads its date again when its row is laid out
      if (const auto at = m_items.find(from); at != m_items.end())
        for (const auto& folded : at->second.folded)
          if (folded->is_description_row() && folded->row.item == &item && folded->own_memo)
            folded->own_memo->dates_changed = true;
      report({from});
    }
    return;
  }
  const auto at = m_items.find(item.GetId());
  // An item without rows here or without a memo has nothing that could be out of date, so the
  // change is not reported.
  if (at == m_items.end() || !at->second.memo) return;
  const Gantt_rows_definition& d = m_definition;
  if (def.name != d.start && def.name != d.finish && def.name != d.baseline_start && def.name != d.baseline_finish)
    return;
  at->second.memo->dates_changed = true;
  // descriptions pinned to the bar follow its ends
  for (const auto& folded : at->second.folded)
    if (folded->kind == graphic_row_kind::pinned && folded->own_memo) folded->own_memo->dates_changed = true;
  report({item.GetId()});
}

}  // namespace kernel
