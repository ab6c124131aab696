/*
 * Builds and maintains the rows of a grouped, sorted and accumulated view of store items. The
 * collector turns source items into sorted rows and group records; the data set installs them as a
 * tree of groups and members, beside an index that holds the rows shown. Store changes edit tree
 * and index in place, while a background collection builds a second set on the worker and swaps it
 * in on the main thread. A shared ticket marks results that have gone stale. Rows are inserted and
 * erased under the index's exclusive lock, and observers are told after its release.
 */
#include "platform/kernel/tree_data/data_set.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <numeric>
#include <sstream>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace kernel {

// --- evaluation ---

namespace {

// A property's place in a type, the last few found on this thread kept by the
// type's generation (renewed with every change of its properties).
int cached_property_index(const qType& type, std::string_view name) {
  // One remembered lookup. A failed one is remembered too, with index -1, so asking again for an
  // unknown name costs no search.
  struct Entry {
    std::uint64_t generation = 0;
    std::string name;
    int index = -1;
  };
  // Each thread has its own eight entries, so no lock is needed, and they are overwritten in turn.
  // The key is the generation rather than the type's address: entries of a changed type stop
  // matching and are replaced in time.
  thread_local std::array<Entry, 8> cache;
  thread_local std::size_t next = 0;
  const std::uint64_t generation = type.generation();
  for (const Entry& e : cache)
    if (e.generation == generation && e.name == name) return e.index;
  Entry& e = cache[next++ % cache.size()];
  e.generation = generation;
  e.name.assign(name);
  e.index = type.get_property_index(name);
  return e.index;
}

}  // namespace

// Walks a dotted path from the row item, where each name but the last must be a reference to an
// item the store can find. "self.Activity.Name" reads Activity on the row, goes to that item and
// copies its Name. An unknown property, a broken step or an empty path gives false and leaves out
// untouched.
bool Property_path_evaluator::evaluate(const qItem& item, const std::string& expression, Property_value& out) {
  std::string_view path(expression);
  // the row is "self", or "element" in a sort key
  if (path.starts_with("self."))
    path.remove_prefix(5);
  else if (path.starts_with("element."))
    path.remove_prefix(8);
  // an item by its display text
  constexpr std::string_view display = ".GetDisplayExpr";
  // The suffix is cut off and the rest evaluated by a recursive call. A reference becomes its
  // item's display text, or empty text when the item is missing; a value of another kind passes
  // through unchanged.
  if (path.ends_with(display)) {
    Property_value value;
    const std::string inner(path.substr(0, path.size() - display.size()));
    if (!evaluate(item, inner, value)) return false;
    if (value.kind() == Property_kind::item_ref) {
      const qItem* target = item.store().find_item(*value.as_item_ref());
      out = Property_value(target ? target->GetDisplayText() : std::string());
      return true;
    }
    out = std::move(value);
    return true;
  }
  const qItem* at = &item;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    const int index = cached_property_index(at->GetType(), name);
    if (index < 0) return false;
    // Read in place (the read is reported as get_value reports it); only the end is copied.
    const Property_value& value = at->get_property(static_cast<std::size_t>(index));
    if (dot == std::string_view::npos) {
      out = value;
      return true;
    }
    const Item_id* ref = value.as_item_ref();
    at = ref ? at->store().find_item(*ref) : nullptr;
    if (!at) return false;
    path.remove_prefix(dot + 1);
  }
  return false;
}

// The text that names a value's group. Numbers use the stream's default format, so 2.50 gives
// "2.5". Kinds without a group text, dates and references among them, give an empty string, which
// group_of sorts into the none or the others group.
std::string group_text(const Property_value& value) {
  switch (value.kind()) {
    case Property_kind::string:
      return std::string(*value.as_string());
    case Property_kind::i32:
      return std::to_string(*value.as_i32());
    case Property_kind::number: {
      std::ostringstream s;
      s << *value.as_number();
      return s.str();
    }
    default:
      return {};
  }
}

// The number that accumulators and sort keys take from a value. Dates count as their days, so they
// compare like numbers; other kinds give false and leave out unchanged.
bool accumulable_number(const Property_value& value, double& out) {
  switch (value.kind()) {
    case Property_kind::i32:
      out = *value.as_i32();
      return true;
    case Property_kind::number:
      out = *value.as_number();
      return true;
    case Property_kind::date:
      out = value.as_date()->days;
      return true;
    default:
      return false;
  }
}

// --- collection ---

std::array<std::int32_t, 13> tree_grouping_depths(const iTree_definition& definition) noexcept {
  // Slot 0 holds the depth of the item rows and slots 1 to 12 the group levels, so more than
  // twelve levels are cut to twelve. Two levels give 3, 1, 2 and then zeros.
  std::array<std::int32_t, 13> depths{};
  const std::int32_t levels =
      static_cast<std::int32_t>(std::min<std::size_t>(definition.group_by.size(), depths.size() - 1));
  depths[0] = levels + 1;
  for (std::int32_t n = 1; n <= levels; ++n) depths[static_cast<std::size_t>(n)] = n;
  return depths;
}

// Keys of different kinds order by kind, so numbers and texts are not mixed. Text ignores case,
// and a text that begins another comes first: "ab" before "abc". "AB" and "ab" are equal, which
// leaves the decision to the order numbers in row_before.
bool sort_key_less(const Sort_key& a, const Sort_key& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.kind == Sort_key::number) return a.value < b.value;
  if (a.kind != Sort_key::text) return false;
  const std::size_t n = std::min(a.string.size(), b.string.size());
  for (std::size_t i = 0; i < n; ++i) {
    // The cast keeps characters above 127 from reaching tolower as negative numbers, which it does
    // not accept.
    const int x = std::tolower(static_cast<unsigned char>(a.string[i]));
    const int y = std::tolower(static_cast<unsigned char>(b.string[i]));
    if (x != y) return x < y;
  }
  return a.string.size() < b.string.size();
}

std::string Auto_data_collector::group_of(const qItem& item, std::size_t level) const {
  // Missing values (failed evaluation, empty, an empty string, a reference to an item not found)
  // go to the none group. Values that exist but have no text, such as a reference to a found item,
  // go to the others group. If just one of the two groups is in use it takes both sorts; if
  // neither is, the none group's name serves.
  const std::string& none = m_use_none || !m_use_others ? m_definition.none_group : m_others_name;
  Property_value value;
  if (!m_evaluator->evaluate(item, m_definition.group_by[level], value)) return none;
  std::string text = group_text(value);
  if (!text.empty()) return text;
  // a value without a group text is no missing value
  const bool missing = value.kind() == Property_kind::string || value.kind() == Property_kind::empty ||
                       (value.kind() == Property_kind::item_ref && !item.store().find_item(*value.as_item_ref()));
  return missing || !m_use_others ? none : m_others_name;
}

// The item a group's row carries, read through one member. Null when the level names no expression
// for it, when the result is no reference, or when the item is missing or deleted.
qItem* Auto_data_collector::group_item_of(const qItem& item, std::size_t level) const {
  const auto& carried = m_definition.group_items;
  if (level >= carried.size() || carried[level].empty()) return nullptr;
  Property_value value;
  if (!m_evaluator->evaluate(item, carried[level], value) || value.kind() != Property_kind::item_ref) return nullptr;
  qItem* found = item.store().find_item(*value.as_item_ref());
  return found && !found->is_deleted() ? found : nullptr;
}

// With use false the given name is ignored and the former one stays; group_of still falls back to
// it when neither special group is in use.
void Auto_data_collector::set_none_group(bool use, std::string name) {
  m_use_none = use;
  if (use) m_definition.none_group = std::move(name);
}

void Auto_data_collector::set_others_group(bool use, std::string name) {
  m_use_others = use;
  if (use) m_others_name = std::move(name);
}

// The definition's own accumulators come first and the columns' follow. The first call remembers
// how many there were: 2 of its own and 3 for columns make 5, and a second call with 1 cuts back
// to 2 and ends with 3.
void Auto_data_collector::set_accumulator(std::vector<Accumulator_definition> column_accumulators) {
  // set again: the columns' former ones go
  if (m_column_accumulator_base == no_column_accumulators)
    m_column_accumulator_base = m_definition.accumulators.size();
  else
    m_definition.accumulators.resize(m_column_accumulator_base);
  for (Accumulator_definition& a : column_accumulators) m_definition.accumulators.push_back(std::move(a));
}

// Sorted and free of duplicates because concerns() and collect() use a binary search on it. An
// empty list switches the filter off; it does not keep items out.
void Auto_data_collector::set_id_filter(std::vector<Item_id> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  m_id_filter = std::move(ids);
}

bool Auto_data_collector::concerns(const qItem& item) const {
  if (item.is_deleted()) return false;
  if (!m_id_filter.empty() && !std::binary_search(m_id_filter.begin(), m_id_filter.end(), item.GetId())) return false;
  return type_concerns(item.GetType());
}

// Compares the type's own name, so a type derived from the row type does not count. An empty row
// type admits every type.
bool Auto_data_collector::type_concerns(const qType& type) const {
  return m_definition.row_type.empty() || type.GetName() == m_definition.row_type;
}

// Null when the level has neither an expression nor a descending order, so callers keep the
// default. The entry behind the last group level, at index group_by.size(), orders the item rows.
const Level_order* Auto_data_collector::order_of(std::size_t level) const {
  if (level >= m_definition.order_by.size()) return nullptr;
  const Level_order& o = m_definition.order_by[level];
  return o.expression.empty() && !o.descending ? nullptr : &o;
}

// A reference sorts by its item's display text, numbers and dates by number, strings as text.
// Without an expression for the row order, or when the value cannot be read, the key stays as
// constructed, and between equal keys the source order decides.
Sort_key Auto_data_collector::sort_key_of(const qItem& item) const {
  const Level_order* o = order_of(m_definition.group_by.size());
  Sort_key key;
  if (!o || o->expression.empty()) return key;
  Property_value v;
  if (!m_evaluator->evaluate(item, o->expression, v)) return key;
  double number = 0;
  if (v.kind() == Property_kind::item_ref) {
    const qItem* target = item.store().find_item(*v.as_item_ref());
    key.kind = Sort_key::text;
    key.string = target ? target->GetDisplayText() : std::string();
  } else if (accumulable_number(v, number)) {
    key.kind = Sort_key::number;
    key.value = number;
  } else if (v.kind() == Property_kind::string) {
    key.kind = Sort_key::text;
    key.string = std::string(*v.as_string());
  }
  return key;
}

// present tells a real zero from no value, so a missing value cannot pull a minimum down to 0.
// Counts are skipped because the accumulating code adds one per item for them without a value.
void Auto_data_collector::values_of(const qItem& item, std::vector<double>& values, std::vector<bool>& present) const {
  const std::size_t n = m_definition.accumulators.size();
  values.assign(n, 0.0);
  present.assign(n, false);
  for (std::size_t k = 0; k < n; ++k) {
    if (m_definition.accumulators[k].kind == Accumulation::count) continue;
    Property_value v;
    // a failed evaluation adds nothing
    if (m_evaluator->evaluate(item, m_definition.accumulators[k].expression, v))
      present[k] = accumulable_number(v, values[k]);
  }
}

// A strict order for the group names of one level. Names compare as text, so "10" comes before
// "9". Descending turns round the ordinary names alone; the others and none groups stay at the
// end.
bool Auto_data_collector::group_before(const std::string& a, const std::string& b, std::size_t level) const {
  if (a == b) return false;
  // the others group before the none group, both after the values
  const std::string& none = m_definition.none_group;
  if (a == none) return false;
  if (b == none) return true;
  if (m_use_others) {
    if (a == m_others_name) return false;
    if (b == m_others_name) return true;
  }
  const Level_order* o = order_of(level);
  return o && o->descending ? b < a : a < b;
}

// Descending reverses the keys but not the ties: rows with equal keys keep their source order
// either way.
bool Auto_data_collector::row_before(const Sort_key& a, std::uint32_t a_order, const Sort_key& b,
                                     std::uint32_t b_order) const {
  if (const Level_order* o = order_of(m_definition.group_by.size())) {
    if (sort_key_less(a, b)) return !o->descending;
    if (sort_key_less(b, a)) return o->descending;
  }
  return a_order < b_order;
}

// Works in three passes: keep the items that pass the filters and number their group keys, turn
// those numbers into ranks and sort, then run through the sorted rows and open a group wherever a
// key changes. Item values are read during the first and last pass, so the store must not change
// meanwhile.
Collected_rows Auto_data_collector::collect(const std::vector<qItem*>& items) const {
  const std::size_t levels = m_definition.group_by.size();
  struct Keyed {
    qItem* item;
    std::size_t keys;  // the first of its levels' ranks
    Sort_key sort;
    std::uint32_t source;
  };
  // A row's group keys are held as ranks: the place of the key among the
  // level's distinct keys in group order, so that rows sort by numbers.
  std::vector<std::uint32_t> ranks;
  std::vector<std::vector<std::string>> distinct(levels);  // in first-seen order, then in rank order
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  ranks.reserve(items.size() * levels);
  std::vector<std::unordered_map<std::string, std::uint32_t>> seen(levels);
  // the row type's name is compared once per type, not per item
  const qType* last_type = nullptr;
  bool type_fits = false;
  for (qItem* item : items) {
    if (!item || item->is_deleted()) continue;
    if (!m_id_filter.empty() && !std::binary_search(m_id_filter.begin(), m_id_filter.end(), item->GetId())) continue;
    if (&item->GetType() != last_type) {
      last_type = &item->GetType();
      type_fits = type_concerns(*last_type);
    }
    if (!type_fits) continue;
    // ranks is one flat array with as many numbers per kept item as there are levels, and keys
    // says where this item's begin: with two levels the third kept item starts at 4. source counts
    // kept items, so filtered ones leave no gaps.
    Keyed k{item, ranks.size(), sort_key_of(*item), static_cast<std::uint32_t>(keyed.size())};
    for (std::size_t l = 0; l < levels; ++l) {
      // A new key gets the count of distinct keys seen before it at this level; a key met again
      // gets the number it had.
      auto [at, added] = seen[l].try_emplace(group_of(*item, l), static_cast<std::uint32_t>(distinct[l].size()));
      if (added) distinct[l].push_back(at->first);
      ranks.push_back(at->second);
    }
    keyed.push_back(std::move(k));
  }
  seen.clear();
  for (std::size_t l = 0; l < levels; ++l) {
    std::vector<std::string>& keys = distinct[l];
    // Keys seen as B, A have the numbers 0 and 1. Sorting makes order 1, 0, so rank_of maps 0 to 1
    // and 1 to 0, and by_rank holds A, B.
    std::vector<std::uint32_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0u);
    std::sort(order.begin(), order.end(),
              [&](std::uint32_t a, std::uint32_t b) { return group_before(keys[a], keys[b], l); });
    std::vector<std::uint32_t> rank_of(keys.size());
    std::vector<std::string> by_rank(keys.size());
    for (std::size_t r = 0; r < order.size(); ++r) {
      rank_of[order[r]] = static_cast<std::uint32_t>(r);
      by_rank[r] = std::move(keys[order[r]]);
    }
    keys = std::move(by_rank);
    // One level's numbers stand levels apart in the flat array, beginning at l. Once they are
    // replaced, comparing two numbers compares the groups.
    for (std::size_t i = l; i < ranks.size(); i += levels) ranks[i] = rank_of[ranks[i]];
  }
  // Outer levels weigh before inner ones, and the row order matters just between items of the same
  // deepest group.
  const auto before = [&](const Keyed& a, const Keyed& b) {
    for (std::size_t l = 0; l < levels; ++l) {
      const std::uint32_t x = ranks[a.keys + l], y = ranks[b.keys + l];
      if (x != y) return x < y;
    }
    return row_before(a.sort, a.source, b.sort, b.source);
  };
  // rows without groups or order come in source order already
  if (!std::is_sorted(keyed.begin(), keyed.end(), before)) std::stable_sort(keyed.begin(), keyed.end(), before);
  Collected_rows out;
  out.rows.reserve(keyed.size() + keyed.size() / 4);
  out.items.reserve(keyed.size());
  std::vector<int> open(levels, -1);
  const std::uint32_t* previous = nullptr;
  for (Keyed& k : keyed) {
    const std::uint32_t* key = ranks.data() + k.keys;
    // The first level whose key differs from the previous row's. After (A, X) the row (A, Y) gives
    // 1, so group A stays open and one new group is added under it. The first row has no
    // predecessor and opens a group at each level.
    std::size_t from = 0;
    if (previous) {
      while (from < levels && previous[from] == key[from]) ++from;
    }
    for (std::size_t l = from; l < levels; ++l) {
      Group_record g;
      g.value = distinct[l][key[l]];
      g.level = static_cast<int>(l) + 1;
      // A group is appended after its parent, so the parent's number is already known; -1 marks a
      // group at the top.
      g.parent = l > 0 ? open[l - 1] : -1;
      open[l] = static_cast<int>(out.groups.size());
      out.groups.push_back(std::move(g));
      Tree_data_item entry;
      entry.flags =
          tree_flags::group_entry | tree_flags::group_value | tree_flags::has_children | tree_flags::subtree_collected;
      entry.level = static_cast<std::int16_t>(l + 1);
      entry.definition_level = static_cast<std::int16_t>(l);
      entry.group = open[l];
      // Read from the group's first item in row order; its other items are not asked.
      entry.item = group_item_of(*k.item, l);
      out.rows.push_back(entry);
    }
    Tree_data_item row;
    row.level = static_cast<std::int16_t>(levels + 1);
    row.definition_level = static_cast<std::int16_t>(levels);
    row.group = levels > 0 ? open[levels - 1] : -1;
    row.item = k.item;
    // the place in the source: new items find theirs between their neighbours in the source
    row.order = (k.source + 1) * order_step;
    out.rows.push_back(row);
    Collected_item data;
    // One entry per item row and none for group rows. accumulate and install pair the two lists by
    // counting item rows, so the order must stay the same.
    data.sort = std::move(k.sort);
    values_of(*k.item, data.values, data.present);
    out.items.push_back(std::move(data));
    previous = key;
  }
  accumulate(out.rows, out.items, out.groups);
  return out;
}

// Computes the groups' values from scratch. An item is added to its own group and to each group
// above it, so an outer group covers its whole subtree.
void Auto_data_collector::accumulate(const std::vector<Tree_data_item>& rows, const std::vector<Collected_item>& items,
                                     std::vector<Group_record>& groups) const {
  const std::size_t n = m_definition.accumulators.size();
  for (Group_record& g : groups) {
    g.items = 0;
    g.values.assign(n, 0.0);
    g.has_value.assign(n, false);
    g.counted.assign(n, 0);
  }
  std::size_t next_item = 0;
  for (const Tree_data_item& row : rows) {
    // These rows have no entry in items and must not advance next_item, or the values of later
    // rows would shift to the wrong items.
    if (row.is_group_entry() || !row.item) continue;
    const Collected_item* data = next_item < items.size() ? &items[next_item] : nullptr;
    ++next_item;
    if (row.group < 0 || !data) continue;
    for (int g = row.group; g >= 0; g = groups[g].parent) {
      Group_record& r = groups[g];
      ++r.items;
      for (std::size_t k = 0; k < n; ++k) {
        const Accumulation kind = m_definition.accumulators[k].kind;
        if (kind == Accumulation::count) {
          r.values[k] += 1;
          r.has_value[k] = true;
          ++r.counted[k];
          continue;
        }
        if (k >= data->present.size() || !data->present[k]) continue;
        const double v = data->values[k];
        // A sum starts at 0, a minimum or maximum at the first value. Starting those at 0 would
        // make the minimum of 5 and 7 come out as 0.
        if (!r.has_value[k]) r.values[k] = kind == Accumulation::sum ? 0.0 : v;
        if (kind == Accumulation::sum)
          r.values[k] += v;
        else if (kind == Accumulation::minimum)
          r.values[k] = std::min(r.values[k], v);
        else
          r.values[k] = std::max(r.values[k], v);
        r.has_value[k] = true;
        ++r.counted[k];
      }
    }
  }
}

// --- main-thread queue and worker ---

void Main_thread_queue::set_waker(std::function<void()> waker) {
  // The waker is held by a shared pointer, so a post that has already left the lock can still call
  // the former one after it was replaced.
  std::lock_guard hold(m_mutex);
  m_waker = waker ? std::make_shared<std::function<void()>>(std::move(waker)) : nullptr;
}

// The waker is called after the lock is released, so it may itself post or pump without blocking
// on the queue's mutex.
void Main_thread_queue::post(std::function<void()> work) {
  std::shared_ptr<std::function<void()>> waker;
  {
    std::lock_guard hold(m_mutex);
    m_work.push_back(std::move(work));
    waker = m_waker;
  }
  m_posted.notify_all();
  if (waker) (*waker)();
}

Data_set_worker& data_set_worker() {
  // never destroyed: a job may still run while the process ends
  static Data_set_worker* worker = new Data_set_worker;
  return *worker;
}

// Lives as long as the process, like the worker, whose jobs post their results to a queue.
Main_thread_queue& main_thread_queue() {
  static Main_thread_queue* queue = new Main_thread_queue;
  return *queue;
}

// Takes the whole queue at once and runs it without the lock. Work posted by a running piece waits
// for the next pump, which is what spreads the snapshot and release slices over several turns.
// Returns how many pieces ran.
std::size_t Main_thread_queue::pump() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard hold(m_mutex);
    work.swap(m_work);
  }
  for (auto& w : work) w();
  return work.size();
}

// Waits for work but does not run it; after a true answer the caller still has to pump.
bool Main_thread_queue::wait(std::chrono::milliseconds timeout) {
  std::unique_lock hold(m_mutex);
  return m_posted.wait_for(hold, timeout, [&] { return !m_work.empty(); });
}

// run() may use the mutex, the queue and the flags as soon as the thread starts, so those members
// have to be declared before m_thread.
Data_set_worker::Data_set_worker() : m_thread([this] { run(); }) {}

// run() returns when stop is set and the queue is empty, so jobs already added are still done
// before the join comes back.
Data_set_worker::~Data_set_worker() {
  {
    std::lock_guard hold(m_mutex);
    m_stop = true;
  }
  m_wake.notify_all();
  m_thread.join();
}

void Data_set_worker::add_job(std::function<void()> job) {
  {
    std::lock_guard hold(m_mutex);
    m_jobs.push_back(std::move(job));
  }
  m_wake.notify_all();
}

// Returns once no job is queued or running. A job must not call it, as it would wait for its own
// end.
void Data_set_worker::drain() {
  std::unique_lock hold(m_mutex);
  m_idle.wait(hold, [&] { return m_jobs.empty() && !m_busy; });
}

void Data_set_worker::run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock hold(m_mutex);
      m_wake.wait(hold, [&] { return m_stop || !m_jobs.empty(); });
      if (m_jobs.empty()) return;
      job = std::move(m_jobs.front());
      m_jobs.pop_front();
      // Set under the same lock that takes the job out; otherwise drain() could see an empty queue
      // and an idle worker just before the job starts.
      m_busy = true;
    }
    // Runs without the lock so that others can add jobs meanwhile. An exception leaving a job
    // would end the process, since nothing on this thread catches it.
    job();
    {
      std::lock_guard hold(m_mutex);
      m_busy = false;
    }
    m_idle.notify_all();
  }
}

// --- the data set ---

iData_set::iData_set(qStore& store, std::shared_ptr<Auto_data_collector> collector)
    : m_store(&store), m_collector(std::move(collector)) {
  // A set has an active, empty index from the start, so get_active_set() works before rows have
  // been collected.
  m_indexes.push_back(std::make_unique<Index_set>());
  m_indexes.back()->set_flags(Index_set::groups_invalid);
  m_active.store(m_indexes.back().get(), std::memory_order_release);
}

// A job still running holds no reference to the set (its result is looked at
// on the main thread, against the ticket), so nothing waits for it here: the
// caller may hold the store lock the job is waiting for.
iData_set::~iData_set() {
  std::lock_guard hold(m_async->mutex);
  m_async->ticket = ~std::uint64_t{0};  // pending installs find the set gone
}

// A source setter clears what the other kinds had set, so two sources are not in force together.
// The rows stay as they are until the next collection, and the raised version makes a snapshot
// under way start over.
void iData_set::set_source(qItem* owner, std::string collection) {
  m_owner = qItem_ptr(owner);
  m_collection = std::move(collection);
  m_type = nullptr;
  ++m_source_version;
  m_listed.clear();
  m_is_listed = false;
  m_rows_only = false;
}

void iData_set::set_source_type(const qType* type) {
  m_owner.release();
  m_collection.clear();
  m_type = type;
  ++m_source_version;
  m_listed.clear();
  m_is_listed = false;
  m_rows_only = false;
}

// The list holds counted references, so its items stay valid as long as they are the source. Null
// pointers are left out.
void iData_set::set_source_items(std::vector<qItem*> items) {
  m_owner.release();
  m_collection.clear();
  m_type = nullptr;
  ++m_source_version;
  m_listed.clear();
  m_listed.reserve(items.size());
  for (qItem* item : items)
    if (item) m_listed.emplace_back(item);
  m_is_listed = true;
  m_rows_only = false;
}

// Brings the rows to a new list by difference: rows missing from it go, items new to it are placed
// after their predecessor in the list, and items already present keep their place. False when the
// source is not a list of items.
bool iData_set::relist_items(const std::vector<qItem*>& items) {
  if (!m_is_listed || m_rows_only) return false;
  std::vector<qItem_ptr> listed;
  std::unordered_set<const qItem*> named;
  // A repeated item counts once, at its first place; null and deleted ones are left out.
  for (qItem* item : items)
    if (item && !item->is_deleted() && named.insert(item).second) listed.emplace_back(item);
  // the first item row, which a data row follows
  const auto first_item = [this]() -> const qItem* {
    Index_cursor c;
    for (bool more = get_active_set().first(c); more; more = c.step_next(c))
      if (!(c.item()->flags & tree_flags::removed) && c.item()->data_row < 0) return c.item()->item;
    return nullptr;
  };
  const qItem* first_before = m_data_rows.empty() ? nullptr : first_item();
  bool changed = false;
  // Gathered first because remove_item erases from m_items, which the loop above is walking.
  std::vector<const qItem*> gone;
  for (const auto& [item, record] : m_items)
    if (!named.contains(item)) gone.push_back(item);
  for (const qItem* item : gone) {
    remove_item(*item);
    m_former_orders.erase(item->GetId());  // no place kept: the list says where it goes back
    changed = true;
  }
  const qItem* previous = nullptr;
  for (const qItem_ptr& item : listed) {
    if (!m_items.contains(item.get())) {
      // after the one before it in the list, or before the first row
      m_former_orders.erase(item->GetId());
      // Without a predecessor the wished order is 0, for which order_for_new_item takes a number
      // below the first row's: 4 when that row has 8.
      if (previous)
        place_next_item_after(previous);
      else
        m_former_orders[item->GetId()] = 0;
      add_item(*item);
      // add_item may turn the item away without using up the anchor or the wished order. Left
      // behind, they would misplace a later item.
      m_place_after = nullptr;
      m_former_orders.erase(item->GetId());
      changed = changed || m_items.contains(item.get());
    }
    if (m_items.contains(item.get())) previous = item.get();
  }
  // The former list lives until the function returns, so items dropped from it still have a
  // counted reference while the observers are told.
  const std::vector<qItem_ptr> former = std::exchange(m_listed, std::move(listed));
  ++m_source_version;
  // a data row follows the first row: a new first row puts it in its place again
  if (changed && !m_data_rows.empty() && first_item() != first_before) rebuild_index();
  if (changed) {
    changed_rows();
    notify(true);
  }
  return true;
}

void iData_set::set_source_rows(std::vector<std::shared_ptr<iData_row>> rows) {
  // This call clears m_rows_only, so the flag has to be set after it.
  set_source_items({});
  m_data_rows.clear();
  for (auto& row : rows) {
    if (m_data_rows.size() >= 0x7fff) break;  // an entry numbers its data row in 16 bits
    if (row) m_data_rows.push_back(std::move(row));
  }
  m_rows_only = true;
}

// The items come in source order, which collect() uses to number the rows and to settle ties.
std::vector<qItem*> iData_set::source_items() const {
  std::vector<qItem*> items;
  if (m_is_listed) {
    for (const qItem_ptr& item : m_listed)
      if (!item->is_deleted()) items.push_back(item.get());
  } else if (m_owner && !m_owner->is_deleted()) {
    if (qCollection* c = m_owner->get_collection(m_collection)) {
      for (std::int32_t i = 0; i < c->GetItemsNo(); ++i) items.push_back(c->GetItemAtPos(i));
    }
  } else if (m_type) {
    qCollection all(*m_store, *m_type);
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i) items.push_back(all.GetItemAtPos(i));
  }
  return items;
}

const Group_record* iData_set::group(const Tree_data_item& item) const {
  if (item.group < 0 || static_cast<std::size_t>(item.group) >= m_groups.size()) return nullptr;
  return &m_groups[item.group];
}

// False for a group without a value, such as a minimum over items that had none, so that the
// caller can tell it from a real 0.
bool iData_set::get_accumulated_value(const Tree_data_item& item, std::size_t k, double& out) const {
  if (!item.is_group_entry()) return false;
  const Group_record* g = group(item);
  if (!g || k >= g->values.size() || !g->has_value[k]) return false;
  out = g->values[k];
  return true;
}

void iData_set::add_data_row(std::shared_ptr<iData_row> row) {
  if (!row) return;
  m_data_rows.push_back(std::move(row));
  {
    Index_set& index = get_active_set();
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    place_data_row(index, m_data_rows.size() - 1);
  }
  notify(true);
}

const iData_row* iData_set::data_row(const Tree_data_item& item) const noexcept {
  if (item.data_row < 0 || static_cast<std::size_t>(item.data_row) >= m_data_rows.size()) return nullptr;
  return m_data_rows[static_cast<std::size_t>(item.data_row)].get();
}

// The data row takes the first row's level and goes behind that row's last deeper one: with group
// A and its three items on top it becomes the fifth row. Further up it would cut A off from its
// items. A set of data rows alone appends them.
void iData_set::place_data_row(Index_set& index, std::size_t k) {
  Tree_data_item row;
  row.flags = tree_flags::group_entry;
  row.data_row = static_cast<std::int16_t>(k);
  Index_cursor at;
  if (m_rows_only || !index.first(at)) {
    index.push_back(row);
    return;
  }
  // after the first row, and after its sub-rows: the tree stays whole
  row.level = at.item()->level;
  Index_cursor next;
  while (at.step_next(next) && next.item()->level > row.level) at = next;
  index.insert_after(row, at);
}

// Climbs to the top and joins the names in reverse, so group B inside A gives "A/B". Such paths
// carry the collapse state from one collection to the next, where group numbers may differ.
std::string iData_set::group_path(int group) const {
  std::vector<const std::string*> parts;
  for (int g = group; g >= 0 && static_cast<std::size_t>(g) < m_groups.size(); g = m_groups[g].parent)
    parts.push_back(&m_groups[g].value);
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

std::string iData_set::group_path(const Tree_data_item& group_entry) const { return group_path(group_entry.group); }

Index_set* iData_set::spare_index() {
  // Two emptied ones wait before one is used again, so that a reader that
  // still compares the active set with the one it saw tells them apart.
  if (m_retired.size() >= 2) {
    Index_set* spare = m_retired.front();
    m_retired.pop_front();
    return spare;
  }
  // m_indexes owns the index sets; m_active and m_retired hold plain pointers to them.
  m_indexes.push_back(std::make_unique<Index_set>());
  return m_indexes.back().get();
}

// Paths set by the caller win. A set without rows has nothing to read the state from and uses the
// paths kept at the last install, so the state survives remove_all. Otherwise it is read from the
// present groups.
std::vector<std::string> iData_set::expand_state_for_next_rows() const {
  if (m_collapsed_given || (m_groups.empty() && m_items.empty())) return m_collapsed;
  return collapsed_paths();
}

std::vector<std::string> iData_set::row_path(const Tree_data_item& row) const {
  std::vector<std::string> path;
  for (int g = row.group; g >= 0 && static_cast<std::size_t>(g) < m_groups.size(); g = m_groups[g].parent)
    path.push_back(m_groups[g].value);
  std::reverse(path.begin(), path.end());
  return path;
}

// Follows the path from the top as far as groups exist and returns the deepest one reached. For A,
// B, C without a C under B it returns B and sets matched to 2; if not even A exists the results
// are -1 and 0.
int iData_set::group_by_path(const std::vector<std::string>& path, std::size_t& matched) const {
  int g = -1;
  matched = 0;
  for (const std::string& value : path) {
    const auto found = m_group_by_value.find({g, value});
    if (found == m_group_by_value.end()) break;
    g = found->second;
    ++matched;
  }
  return g;
}

// A partial match is enough, so the row found may belong to a group above the one asked for. False
// when not even the first name matches.
bool iData_set::find_row_by_path(const std::vector<std::string>& path, Index_cursor& out) const {
  std::size_t matched = 0;
  int g = group_by_path(path, matched);
  // a group collapsed on the way stands for the rows below it
  while (g >= 0 && !m_groups[g].shown) g = m_groups[g].parent;
  return g >= 0 && find_group_entry(g, out);
}

// -1 stands both for an item the set does not have and for one that lies in no group.
int iData_set::group_of_item(const qItem& item) const {
  const auto found = m_items.find(&item);
  return found == m_items.end() ? -1 : found->second.group;
}

// Also false for an item of the set that is folded under a collapsed group, because it has no
// cursor then.
bool iData_set::find_entry(const qItem& item, Index_cursor& out) const {
  const auto found = m_items.find(&item);
  if (found == m_items.end() || !found->second.cursor || !found->second.cursor->points_somewhere()) return false;
  out = *found->second.cursor;
  return true;
}

bool iData_set::find_group_entry(int group, Index_cursor& out) const {
  if (group < 0 || static_cast<std::size_t>(group) >= m_group_cursors.size()) return false;
  const Index_cursor* c = m_group_cursors[static_cast<std::size_t>(group)].get();
  if (!c || !c->points_somewhere()) return false;
  out = *c;
  return true;
}

// --- the tree of groups and items ---

Tree_data_item* iData_set::entry_of(int group) {
  // Gives the row in the index while the group is shown and the saved copy while it is folded
  // away. Flags should be read through here, since the saved copy is not updated while the row is
  // live.
  if (group < 0) return nullptr;
  Index_cursor* c = m_group_cursors[static_cast<std::size_t>(group)].get();
  if (c && c->points_somewhere()) return c->item();
  return &m_groups[group].saved;
}

const Tree_data_item* iData_set::entry_of(int group) const {
  if (group < 0) return nullptr;
  const Index_cursor* c = m_group_cursors[static_cast<std::size_t>(group)].get();
  if (c && c->points_somewhere()) return c->item();
  return &m_groups[group].saved;
}

bool iData_set::is_collapsed(int group) const {
  const Tree_data_item* e = entry_of(group);
  return e && (e->flags & tree_flags::collapsed) != 0;
}

// Whether the rows directly below the group belong in the index: its own entry must be shown and
// not collapsed. The root, -1, counts as open.
bool iData_set::rows_shown(int group) const {
  if (group < 0) return true;
  return m_groups[group].shown && !is_collapsed(group);
}

// Finds the last visible row of a group, behind which its next sibling goes. A collapsed group
// ends at its own entry. A group with members ends at the last of them, as items lie in the
// deepest level; otherwise the last child group is searched. An empty root leaves the cursor
// pointing nowhere.
void iData_set::end_of_subtree(int group, Index_cursor& out) const {
  out.release();
  if (group >= 0) {
    if (m_group_cursors[static_cast<std::size_t>(group)]) out = *m_group_cursors[static_cast<std::size_t>(group)];
    if (is_collapsed(group)) return;
  }
  const std::vector<const qItem*>& members = group < 0 ? m_root_members : m_groups[group].members;
  const std::vector<int>& children = group < 0 ? m_top_groups : m_groups[group].children;
  if (!members.empty()) {
    const Item_record& last = m_items.at(members.back());
    if (last.cursor) out = *last.cursor;
    return;
  }
  if (!children.empty()) end_of_subtree(children.back(), out);
}

// A cursor that points nowhere or into another index makes the new row the first one.
void iData_set::insert_row(Index_set& index, const Tree_data_item& row, const Index_cursor& after, Index_cursor& out) {
  if (after.points_somewhere() && after.index() == &index) {
    Index_cursor at(after);
    index.insert_after(row, at, &out);
    return;
  }
  Index_cursor first;
  if (index.first(first))
    index.insert_at(row, first, &out);
  else
    index.insert_after(row, first, &out);
}

// The caller must hold the index lock exclusively, since a visible group gets its row here. A
// value is looked up under its parent, so the same name below two parents makes two groups.
int iData_set::find_or_add_group(int parent, const std::string& value, std::size_t level, const qItem& member) {
  const auto found = m_group_by_value.find({parent, value});
  if (found != m_group_by_value.end()) return found->second;
  const int g = static_cast<int>(m_groups.size());
  const std::size_t n = m_collector->definition().accumulators.size();
  Group_record record;
  record.value = value;
  record.level = static_cast<int>(level) + 1;
  record.parent = parent;
  record.values.assign(n, 0.0);
  record.has_value.assign(n, false);
  record.counted.assign(n, 0);
  m_groups.push_back(std::move(record));
  m_group_cursors.push_back(nullptr);
  m_group_by_value[{parent, value}] = g;
  // Taken after m_groups has grown, because the child lists live in its records and growing may
  // move them.
  std::vector<int>& siblings = children_of(parent);
  const auto at = std::find_if(siblings.begin(), siblings.end(), [&](int other) {
    return m_collector->group_before(value, m_groups[other].value, level);
  });
  const std::size_t pos = static_cast<std::size_t>(at - siblings.begin());
  siblings.insert(at, g);

  Tree_data_item entry;
  entry.flags = tree_flags::group_entry | tree_flags::group_value | tree_flags::has_children |
                tree_flags::subtree_collected | tree_flags::is_new;
  entry.level = static_cast<std::int16_t>(level + 1);
  entry.definition_level = static_cast<std::int16_t>(level);
  entry.group = g;
  entry.item = m_collector->group_item_of(member, level);
  // Groups deeper than the auto-expand level start closed: with 1, level 1 is open and level 2
  // closed. A negative level switches this off.
  const int expand_level = m_collector->definition().auto_expand_level;
  if (expand_level >= 0 && entry.level > expand_level) entry.flags |= tree_flags::collapsed;
  // Under a folded parent nothing is inserted. The entry waits in saved until expand_rows or a
  // rebuild shows it.
  if (!rows_shown(parent)) {
    m_groups[g].saved = entry;
    m_groups[g].saved.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
    return g;
  }
  // The row goes behind the whole subtree of the preceding sibling, or right after the parent's
  // entry for a first child. With neither, the cursor points nowhere and the row becomes the
  // first.
  Index_cursor after;
  if (pos > 0)
    end_of_subtree(children_of(parent)[pos - 1], after);
  else if (parent >= 0)
    after = *m_group_cursors[static_cast<std::size_t>(parent)];
  Index_set& index = get_active_set();
  Index_cursor placed;
  insert_row(index, entry, after, placed);
  m_group_cursors[static_cast<std::size_t>(g)] = std::make_unique<Index_cursor>(true);
  *m_group_cursors[static_cast<std::size_t>(g)] = placed;
  m_groups[g].shown = true;
  return g;
}

// Picks an order number for a new row, leaving the other rows' numbers alone while there is room.
// First a wished number is found, then it is fitted between the neighbours it gets in the group. A
// former place is used once and then forgotten.
std::uint32_t iData_set::order_for_new_item(const qItem& item, int group, const Sort_key& sort,
                                            const Collection_change* change, std::size_t element) {
  // where it wishes to be: its former place, after the anchor, between its
  // neighbours in the source collection, or last
  std::uint32_t wished = m_next_order;
  if (const auto former = m_former_orders.find(item.GetId()); former != m_former_orders.end()) {
    wished = former->second;
    m_former_orders.erase(former);
  } else if (m_place_after && m_items.contains(m_place_after)) {
    wished = m_items.at(m_place_after).order + 1;
  } else if (change && m_owner) {
    if (qCollection* c = m_owner->get_collection(m_collection)) {
      // The neighbours are read on both sides of the element's position, which counts on the
      // collection already holding it. Neighbours at 200 and 300 give 250; one before at 200 alone
      // gives 201, one after at 300 alone gives 150.
      const std::int32_t p = change->position + static_cast<std::int32_t>(element);
      const auto order_at = [&](std::int32_t pos) -> const Item_record* {
        if (pos < 0 || pos >= c->GetItemsNo()) return nullptr;
        const auto found = m_items.find(c->GetItemAtPos(pos));
        return found == m_items.end() ? nullptr : &found->second;
      };
      const Item_record* before = order_at(p - 1);
      const Item_record* after = order_at(p + 1);
      if (before && after && before->order < after->order)
        wished = before->order + (after->order - before->order) / 2;
      else if (before)
        wished = before->order + 1;
      else if (after)
        wished = after->order > 1 ? after->order / 2 : 0;
    }
  }
  m_place_after = nullptr;
  // its place among the group's items decides; the number must lie between its neighbours'
  std::vector<const qItem*>& members = members_of(group);
  // Finds where the row would stand in the group. Sort keys weigh before order numbers here, so
  // the wished number decides just among equal keys.
  const auto pos = std::lower_bound(members.begin(), members.end(), wished, [&](const qItem* m, std::uint32_t w) {
    const Item_record& r = m_items.at(m);
    return m_collector->row_before(r.sort, r.order, sort, w);
  });
  const std::size_t at = static_cast<std::size_t>(pos - members.begin());
  for (int attempt = 0; attempt < 2; ++attempt) {
    // Between 4 and 8 a wished 8 does not fit and becomes 6. Between 4 and 5 no number is left, so
    // the group is renumbered with wider gaps and the second attempt uses those.
    const std::uint32_t low = at > 0 ? m_items.at(members[at - 1]).order : 0;
    const std::uint32_t high = at < members.size() ? m_items.at(members[at]).order
                                                   : std::max(low, wished) + 2 * Auto_data_collector::order_step;
    if (wished > low && wished < high) return wished;
    if (high - low >= 2) return low + (high - low) / 2;
    renumber(group);
  }
  return (static_cast<std::uint32_t>(at) + 1) * Auto_data_collector::order_step - 1;
}

// Spaces the group's orders order_step apart, keeping the sequence. The number goes into the
// record and into the row copy in force, live or saved, so that they agree.
void iData_set::renumber(int group) {
  std::uint32_t order = 0;
  for (const qItem* m : members_of(group)) {
    Item_record& r = m_items.at(m);
    order += Auto_data_collector::order_step;
    r.order = order;
    if (r.cursor && r.cursor->points_somewhere())
      r.cursor->item()->order = order;
    else
      r.saved.order = order;
  }
  // Moved past the highest number given out, so that an item added last still sorts behind the
  // renumbered ones.
  m_next_order = std::max(m_next_order, order + Auto_data_collector::order_step);
}

// Takes in one item without a new collection: finds or makes its groups, chooses its order number,
// inserts a row if the group is open and adds its values to the groups. An emptied set, an item
// the filters reject and one already present are ignored.
void iData_set::add_item(qItem& item, const Collection_change* change, std::size_t element) {
  if (m_emptied || !concerns(item) || m_items.contains(&item)) return;
  Index_set& index = get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
  const std::size_t levels = group_levels();
  int g = -1;
  // Each level's group is the parent of the next, so g ends as the deepest one, or stays -1
  // without grouping.
  for (std::size_t l = 0; l < levels; ++l) g = find_or_add_group(g, m_collector->group_of(item, l), l, item);
  Item_record record;
  record.group = g;
  record.sort = m_collector->sort_key_of(item);
  m_collector->values_of(item, record.values, record.present);
  record.order = order_for_new_item(item, g, record.sort, change, element);
  m_next_order = std::max(m_next_order, record.order + Auto_data_collector::order_step);
  std::vector<const qItem*>& members = members_of(g);
  const auto pos = std::upper_bound(members.begin(), members.end(), record, [&](const Item_record& r, const qItem* m) {
    const Item_record& o = m_items.at(m);
    return m_collector->row_before(r.sort, r.order, o.sort, o.order);
  });
  const std::size_t at = static_cast<std::size_t>(pos - members.begin());
  Tree_data_item row;
  row.level = static_cast<std::int16_t>(levels + 1);
  row.definition_level = static_cast<std::int16_t>(levels);
  row.group = g;
  row.order = record.order;
  row.item = &item;
  if (rows_shown(g)) {
    Index_cursor after;
    // The row goes behind the member before it, or behind the group's entry for a first member. A
    // first item of the root gets a cursor pointing nowhere, which insert_row takes as the top.
    if (at > 0) {
      const Item_record& previous = m_items.at(members[at - 1]);
      if (previous.cursor) after = *previous.cursor;
    } else if (g >= 0) {
      after = *m_group_cursors[static_cast<std::size_t>(g)];
    }
    row.flags |= tree_flags::is_new;
    Index_cursor placed;
    insert_row(index, row, after, placed);
    record.cursor = std::make_unique<Index_cursor>(true);
    *record.cursor = placed;
  } else {
    record.saved = row;
  }
  members.insert(members.begin() + static_cast<std::ptrdiff_t>(at), &item);
  const auto [stored, inserted] = m_items.emplace(&item, std::move(record));
  add_to_accumulators(stored->second, 1);
}

// The row is marked but stays in the index until purge_removed_rows, so code that walks the index
// has to skip entries with the removed flag.
void iData_set::drop_row(std::unique_ptr<Index_cursor> cursor) {
  if (!cursor || !cursor->points_somewhere()) return;
  cursor->item()->flags |= tree_flags::removed;
  m_dropped.push_back(std::move(cursor));
}

void iData_set::remove_item(const qItem& item) {
  const auto found = m_items.find(&item);
  if (found == m_items.end()) return;
  Index_set& index = get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
  Item_record record = std::move(found->second);
  m_items.erase(found);
  // Kept by id, so the item gets its place back if it is added again.
  m_former_orders[item.GetId()] = record.order;
  std::vector<const qItem*>& members = members_of(record.group);
  // The item must leave the members before its values are taken off: recompute_extremes looks up
  // each member in m_items, where this one is already gone.
  std::erase(members, &item);
  add_to_accumulators(record, -1);
  drop_row(std::move(record.cursor));
  remove_empty_groups(record.group);
}

// Climbs as long as groups are empty: taking the last item out of A/B drops B, and A too if it
// holds nothing else. The record stays in m_groups, marked as removed, because groups are referred
// to by their position in that vector.
void iData_set::remove_empty_groups(int group) {
  while (group >= 0) {
    Group_record& g = m_groups[group];
    if (!g.members.empty() || !g.children.empty()) return;
    g.removed = true;
    const int parent = g.parent;
    std::erase(children_of(parent), group);
    m_group_by_value.erase({parent, g.value});
    g.shown = false;
    drop_row(std::move(m_group_cursors[static_cast<std::size_t>(group)]));
    group = parent;
  }
}

// sign is 1 to add a record and -1 to take it away. The groups are updated from the innermost
// outwards, since recompute_extremes reads the values of child groups and needs them settled
// first.
void iData_set::add_to_accumulators(const Item_record& record, int sign) {
  const auto& accumulators = m_collector->definition().accumulators;
  for (int g = record.group; g >= 0; g = m_groups[g].parent) {
    Group_record& r = m_groups[g];
    r.items += sign;
    for (std::size_t k = 0; k < accumulators.size(); ++k) {
      const Accumulation kind = accumulators[k].kind;
      if (kind == Accumulation::count) {
        r.values[k] += sign;
        r.counted[k] += sign;
        r.has_value[k] = r.counted[k] > 0;
        continue;
      }
      if (k >= record.present.size() || !record.present[k]) continue;
      const double v = record.values[k];
      r.counted[k] += sign;
      if (kind == Accumulation::sum) {
        // When the last value leaves, the sum is set to 0 outright, so that no rounding rest from
        // adding and subtracting remains.
        r.values[k] = r.counted[k] > 0 ? r.values[k] + sign * v : 0.0;
        r.has_value[k] = r.counted[k] > 0;
      } else if (sign > 0) {
        const bool better = kind == Accumulation::minimum ? v < r.values[k] : v > r.values[k];
        if (!r.has_value[k] || better) r.values[k] = v;
        r.has_value[k] = true;
      } else if (r.counted[k] <= 0) {
        r.has_value[k] = false;
        r.values[k] = 0;
      } else if (v == r.values[k]) {
        // The value that left was the least or greatest one, so the rest must be searched. A
        // different value leaves the extreme as it is.
        recompute_extremes(g, k);
      }
    }
  }
}

// The least or greatest value of a group, from its items or its groups.
void iData_set::recompute_extremes(int group, std::size_t k) {
  // Reads the group's own members and the stored values of its child groups, not the whole
  // subtree; this is enough once the children are up to date.
  Group_record& r = m_groups[group];
  const bool minimum = m_collector->definition().accumulators[k].kind == Accumulation::minimum;
  bool any = false;
  double best = 0;
  const auto take = [&](double v) {
    if (!any || (minimum ? v < best : v > best)) best = v;
    any = true;
  };
  for (const qItem* m : r.members) {
    const Item_record& item = m_items.at(m);
    if (k < item.present.size() && item.present[k]) take(item.values[k]);
  }
  for (int c : r.children)
    if (m_groups[c].has_value[k]) take(m_groups[c].values[k]);
  r.has_value[k] = any;
  r.values[k] = any ? best : 0;
}

void iData_set::revalue(qItem& item, Item_record& record) {
  std::vector<double> values;
  std::vector<bool> present;
  m_collector->values_of(item, values, present);
  // Leaving here for equal values spares the groups a search for new extremes.
  if (values == record.values && present == record.present) return;
  // the old values leave the groups as a record of their own: the groups'
  // least and greatest are found again without this item's old values
  Item_record old;
  old.group = record.group;
  old.values = record.values;
  old.present = record.present;
  // With its values marked absent the item is passed over by recompute_extremes although it is
  // still a member. If it held the minimum 3 beside another item's 5, the search gives 5 before
  // the new value comes in.
  record.present.assign(record.present.size(), false);
  add_to_accumulators(old, -1);
  record.values = std::move(values);
  record.present = std::move(present);
  add_to_accumulators(record, 1);
}

// --- building the index from the tree ---

void iData_set::emit_rows(Index_set& index, Index_cursor& tail, int group) {
  // Writes the saved copies in row order: the group's entry, its items, then its child groups. A
  // collapsed group gives its entry alone, and group -1 writes the whole tree. The copies must be
  // current, which rebuild_index sees to.
  const auto put = [&](const Tree_data_item& row) {
    Index_cursor placed;
    index.insert_after(row, tail, &placed);
    tail = placed;
  };
  if (group >= 0) {
    put(m_groups[group].saved);
    if (m_groups[group].saved.flags & tree_flags::collapsed) return;
  }
  for (const qItem* m : members_of(group)) put(m_items.at(m).saved);
  for (int c : std::vector<int>(children_of(group))) emit_rows(index, tail, c);
}

void iData_set::bind_cursors(Index_set& index) {
  // Gives the shown groups and items a cursor to their rows in this index. A group entry whose
  // number is out of range gets none.
  Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    std::unique_ptr<Index_cursor> bound = std::make_unique<Index_cursor>(true);
    *bound = c;
    if (row.is_group_entry()) {
      if (row.group < 0 || static_cast<std::size_t>(row.group) >= m_groups.size()) continue;
      m_groups[row.group].shown = true;
      m_group_cursors[static_cast<std::size_t>(row.group)] = std::move(bound);
    } else if (row.item) {
      const auto found = m_items.find(row.item);
      if (found != m_items.end()) found->second.cursor = std::move(bound);
    }
  }
}

// Builds a fresh index from the tree instead of editing the active one: saves the rows as they
// are, fills a spare index, switches to it and binds the cursors anew.
void iData_set::rebuild_index() {
  // the rows as shown now: their marks and heights go into the new index
  for (std::size_t g = 0; g < m_groups.size(); ++g) {
    if (Index_cursor* c = m_group_cursors[g].get(); c && c->points_somewhere()) m_groups[g].saved = *c->item();
    // These marks belong to the old index's rows. Rows written from the copies are neither new nor
    // removed, and bind_cursors sets shown again for the groups that get a row.
    m_groups[g].saved.flags &= static_cast<std::uint16_t>(~(tree_flags::is_new | tree_flags::removed));
    m_groups[g].shown = false;
  }
  for (auto& [item, record] : m_items) {
    if (record.cursor && record.cursor->points_somewhere()) record.saved = *record.cursor->item();
    record.saved.flags &= static_cast<std::uint16_t>(~(tree_flags::is_new | tree_flags::removed));
  }
  Index_set* index = spare_index();
  {
    // a reader that took this index when it was active before may still hold it
    Rw_lock_guard build(nullptr, &index->lock(), Rw_lock_guard::exclusive);
    index->clear();
    index->set_flags(Index_set::groups_invalid);
    Index_cursor tail;
    emit_rows(*index, tail, -1);
    for (std::size_t k = 0; k < m_data_rows.size(); ++k) place_data_row(*index, k);
  }
  switch_active_index(index);
  // The cursors are bound after the switch because switch_active_index drops the existing ones.
  Rw_lock_guard hold(nullptr, &index->lock(), Rw_lock_guard::exclusive);
  bind_cursors(*index);
}

// Cursors point into an index, so they have to go before it is emptied. Clearing m_dropped loses
// nothing, because the removed rows disappear along with that index.
void iData_set::drop_row_cursors() {
  for (auto& c : m_group_cursors) c.reset();
  for (auto& [item, record] : m_items) record.cursor.reset();
  m_dropped.clear();
}

// The old index is emptied under its own exclusive lock, once the cursors into it are gone and the
// next one is active. A reader holding the lock therefore finishes its walk first, and a later one
// finds an empty index.
void iData_set::switch_active_index(Index_set* next) {
  Index_set* old = &get_active_set();
  {
    // a reader may still be walking the former index
    Rw_lock_guard hold(nullptr, &old->lock(), Rw_lock_guard::exclusive);
    drop_row_cursors();
    m_active.store(next, std::memory_order_release);
    old->clear();
  }
  // Queued for reuse by spare_index, which takes the longest retired one first.
  if (old != next) m_retired.push_back(old);
}

// Replaces the whole tree with collected rows. Groups and items arrive in row order, so appending
// them leaves the child and member lists sorted without a comparison. The given paths and the
// auto-expand level decide which groups start closed.
void iData_set::install(Collected_rows rows, std::vector<std::string> collapsed) {
  {
    Rw_lock_guard hold(nullptr, &get_active_set().lock(), Rw_lock_guard::exclusive);
    drop_row_cursors();
    m_groups = std::move(rows.groups);
  }
  m_group_cursors.clear();
  m_group_cursors.resize(m_groups.size());
  m_group_by_value.clear();
  m_top_groups.clear();
  m_root_members.clear();
  m_items.clear();
  m_former_orders.clear();
  m_place_after = nullptr;
  m_next_order = Auto_data_collector::order_step;
  const int expand_level = m_collector->definition().auto_expand_level;
  m_items.reserve(rows.rows.size());  // groups and items: no rehash while filling
  std::size_t next_item = 0;
  for (Tree_data_item& row : rows.rows) {
    if (row.is_group_entry()) {
      if (row.group < 0 || static_cast<std::size_t>(row.group) >= m_groups.size()) continue;
      Group_record& g = m_groups[row.group];
      children_of(g.parent).push_back(row.group);
      m_group_by_value[{g.parent, g.value}] = row.group;
      const std::string path = group_path(row.group);
      if (std::find(collapsed.begin(), collapsed.end(), path) != collapsed.end() ||
          (expand_level >= 0 && row.level > expand_level))
        row.flags |= tree_flags::collapsed;
      g.saved = row;
      continue;
    }
    if (!row.item) continue;
    Item_record record;
    record.group = row.group;
    record.order = row.order;
    // items has one entry per item row, so the counter moves on item rows alone. Rows beyond its
    // end keep an empty key and no values.
    if (next_item < rows.items.size()) {
      Collected_item& data = rows.items[next_item];
      record.sort = std::move(data.sort);
      record.values = std::move(data.values);
      record.present = std::move(data.present);
    }
    ++next_item;
    record.saved = row;
    m_next_order = std::max(m_next_order, row.order + Auto_data_collector::order_step);
    members_of(row.group).push_back(row.item);
    m_items.emplace(row.item, std::move(record));
  }
  rebuild_index();
  // From here on add_item takes in changes again; remove_all sets the flag after calling this.
  m_emptied = false;
  m_collapsed = std::move(collapsed);
  m_collapsed_given = false;
  notify(true);
}

// Takes over the index and tree of a finished set without copying rows. The index changes owner as
// well, because the cursors swapped in point into it and must outlive the built set.
void iData_set::adopt_rows(iData_set& built) {
  Index_set* fresh = &built.get_active_set();
  const auto held = std::find_if(built.m_indexes.begin(), built.m_indexes.end(),
                                 [fresh](const std::unique_ptr<Index_set>& i) { return i.get() == fresh; });
  std::unique_ptr<Index_set> owned = std::move(*held);
  // The switch comes before the swaps: it drops this set's own cursors, so the built set receives
  // records that point into no index.
  switch_active_index(fresh);
  m_indexes.push_back(std::move(owned));
  // the former rows go with the built set
  std::swap(m_groups, built.m_groups);
  std::swap(m_group_cursors, built.m_group_cursors);
  std::swap(m_group_by_value, built.m_group_by_value);
  std::swap(m_top_groups, built.m_top_groups);
  std::swap(m_root_members, built.m_root_members);
  std::swap(m_items, built.m_items);
  m_former_orders.clear();
  m_place_after = nullptr;
  m_next_order = built.m_next_order;
  m_emptied = false;
  m_collapsed = std::move(built.m_collapsed);
  m_collapsed_given = false;
  // data rows of this set have their places in the index too
  if (!m_data_rows.empty()) rebuild_index();
  notify(true);
}

// Does not wait for a background collection: the change that asks for new
// rows may come while the caller holds the store lock that the job waits for.
// The job's result is stale from now on.
void iData_set::remove_all() {
  // Read before install clears the groups that hold the state.
  std::vector<std::string> state = expand_state_for_next_rows();
  {
    std::lock_guard hold(m_async->mutex);
    ++m_async->ticket;  // a background result still to come finds the set emptied
  }
  install(Collected_rows{}, std::move(state));
  // Set after install, which clears it. Until the next rows come add_item does nothing, so store
  // changes cannot put single rows into the emptied set.
  m_emptied = true;
}

// Collects on the calling thread. The collapse state is read before the old rows are replaced, so
// groups that come back under the same path stay closed.
void iData_set::collect_data() {
  {
    std::lock_guard hold(m_async->mutex);
    ++m_async->ticket;  // an earlier background result is stale now
  }
  install(m_collector->collect(source_items()), expand_state_for_next_rows());
}

namespace {

// Source items taken (or counted references dropped) per turn of the main
// thread's queue: a few milliseconds each, however large the source.
constexpr std::size_t snapshot_slice = 65536;

// Drops the references a slice at a time, each slice a turn of the queue.
void release_in_slices(Main_thread_queue& main, std::shared_ptr<std::vector<qItem_ptr>> items) {
  if (!items) return;
  // Cuts from the end, so no element has to move. Of 150000 references 65536 go now, 65536 in the
  // next turn and the last 18928 in the one after.
  const std::size_t keep = items->size() > snapshot_slice ? items->size() - snapshot_slice : 0;
  items->erase(items->begin() + static_cast<std::ptrdiff_t>(keep), items->end());
  if (items->empty()) return;
  main.post([&main, items = std::move(items)]() mutable { release_in_slices(main, std::move(items)); });
}

}  // namespace

std::size_t iData_set::source_items_at(std::size_t from, std::size_t count, std::vector<qItem_ptr>& out) const {
  // Appends the items at up to count positions beginning at from and returns the source's full
  // length. Deleted items of a list are left out but still count in the length, so positions stay
  // steady from slice to slice.
  if (m_is_listed) {
    const std::size_t end = std::min(m_listed.size(), from + count);
    for (std::size_t i = from; i < end; ++i)
      if (!m_listed[i]->is_deleted()) out.push_back(m_listed[i]);
    return m_listed.size();
  }
  std::size_t total = 0;
  const auto take = [&](const qCollection& c) {
    total = static_cast<std::size_t>(std::max<std::int32_t>(c.GetItemsNo(), 0));
    const std::size_t end = std::min(total, from + count);
    for (std::size_t i = from; i < end; ++i) out.emplace_back(c.GetItemAtPos(static_cast<std::int32_t>(i)));
  };
  if (m_owner && !m_owner->is_deleted()) {
    if (qCollection* c = m_owner->get_collection(m_collection)) take(*c);
  } else if (m_type) {
    take(qCollection(*m_store, *m_type));
  }
  return total;
}

// A background collection while its source items are taken, a slice per turn
// of the main thread's queue; the job goes to the worker once all are taken.
struct iData_set::Pending_collection {
  // A plain pointer, to be used only after the ticket has shown that the set still exists.
  iData_set* set;
  std::shared_ptr<Async_state> state;
  Collection_job_ptr job;
  // The number m_async had when this collection began. A different one later means that it was
  // replaced, that the rows changed or that the set is gone.
  std::uint64_t ticket;
  Data_set_worker* worker;
  Main_thread_queue* main;
  std::function<void()> done;
  Rw_lock* store_lock;
  std::vector<qItem_ptr> items;
  std::size_t next = 0;  // the source position the next slice starts at
  std::size_t total = 0;
  // The store's change count and the source version at the first slice; later slices are compared
  // with them.
  std::uint64_t store_changes = 0;
  std::uint64_t source_version = 0;
};

// On the main thread. A store change (or a new source) between slices starts
// the snapshot again; a cancelled or replaced collection, or a set that is
// gone, ends it with nothing installed.
void iData_set::continue_snapshot(const std::shared_ptr<Pending_collection>& p) {
  bool live;
  {
    std::lock_guard hold(p->state->mutex);
    // The shared state outlives the set and is asked first; p->set must not be touched before the
    // ticket has matched.
    live = p->state->ticket == p->ticket && !p->job->is_cancel_requested();
    if (!live) --p->state->snapshots;
  }
  if (!live) {
    p->job->m_closing.store(true, std::memory_order_release);
    release_in_slices(*p->main, std::make_shared<std::vector<qItem_ptr>>(std::move(p->items)));
    return;
  }
  iData_set& set = *p->set;
  const std::uint64_t changes = set.m_store->change_count();
  // Slices taken before a change may not fit those after it, so they are released and the snapshot
  // begins again at position 0 in this same turn.
  if (p->next != 0 && (changes != p->store_changes || set.m_source_version != p->source_version)) {
    release_in_slices(*p->main, std::make_shared<std::vector<qItem_ptr>>(std::move(p->items)));
    p->items.clear();
    p->next = 0;
  }
  if (p->next == 0) {
    p->store_changes = changes;
    p->source_version = set.m_source_version;
  }
  const std::size_t total = set.source_items_at(p->next, snapshot_slice, p->items);
  if (p->next != 0 && total != p->total) {  // a change the counter does not see
    release_in_slices(*p->main, std::make_shared<std::vector<qItem_ptr>>(std::move(p->items)));
    p->items.clear();
    p->next = 0;
    p->main->post([p] { continue_snapshot(p); });
    return;
  }
  p->total = total;
  p->next += snapshot_slice;
  // Posting the next slice gives the main thread back in between: 150000 items take three turns.
  if (p->next < total) {
    p->main->post([p] { continue_snapshot(p); });
    return;
  }
  {
    // Both counts change under one lock, so is_collecting() does not catch a moment in which
    // neither is set.
    std::lock_guard hold(p->state->mutex);
    --p->state->snapshots;
    ++p->state->running;
  }
  set.start_collection(p);
}

// Returns a job the caller can watch while the rows are still being collected. The queue has to be
// pumped for further slices and for the result, and both queue and worker must outlive the
// collection, which refers to them by address.
Collection_job_ptr iData_set::collect_data_asynch(Data_set_worker& worker, Main_thread_queue& main,
                                                  std::function<void()> done, Rw_lock* store_lock) {
  auto p = std::make_shared<Pending_collection>();
  p->set = this;
  p->state = m_async;
  p->job = std::make_shared<Data_set_collection_job>();
  // Read here on the calling thread, so that the worker does not have to look at this set's
  // groups.
  p->job->m_expand_state = expand_state_for_next_rows();
  p->worker = &worker;
  p->main = &main;
  p->done = std::move(done);
  p->store_lock = store_lock;
  {
    std::lock_guard hold(m_async->mutex);
    // Raising the ticket also makes an earlier collection still under way stale.
    p->ticket = ++m_async->ticket;
    ++m_async->snapshots;
  }
  Collection_job_ptr job = p->job;
  continue_snapshot(p);  // the first slice now: a small source goes to the worker at once
  return job;
}

// The job gets its own copies and shared pointers. The set's own pointer travels along but is
// first used on the main thread, after the ticket has shown that the set is still there.
void iData_set::start_collection(const std::shared_ptr<Pending_collection>& p) {
  auto items = std::make_shared<std::vector<qItem_ptr>>(std::move(p->items));
  std::shared_ptr<Async_state> state = m_async;
  std::shared_ptr<Auto_data_collector> collector = m_collector;
  qStore* store = m_store;
  Collection_job_ptr job = p->job;
  const std::uint64_t ticket = p->ticket;
  Rw_lock* store_lock = p->store_lock;
  Main_thread_queue& main = *p->main;
  p->worker->add_job([this, state, collector, store, job, items = std::move(items), ticket, store_lock, &main,
                      done = std::move(p->done)]() mutable {
    // The rows go into a set of their own here, index and all, so that the
    // main thread only swaps them in.
    std::shared_ptr<iData_set> built = std::make_shared<iData_set>(*store, collector);
    if (!job->is_cancel_requested()) {
      Collected_rows rows;
      {
        Rw_lock_guard hold(nullptr, store_lock, Rw_lock_guard::shared);
        std::vector<qItem*> raw;
        raw.reserve(items->size());
        // The counted references in items keep these plain pointers valid while the collector
        // reads them.
        for (const qItem_ptr& item : *items) raw.push_back(item.get());
        rows = collector->collect(raw);
      }
      // The store lock is already released here: building the tree and the index works from the
      // collected rows alone.
      built->install(std::move(rows), job->m_expand_state);
    }
    {
      // Lowered after the store lock is let go, so a thread waiting for this count does not find
      // the lock still held by the job.
      std::lock_guard hold(state->mutex);
      --state->running;
    }
    state->released.notify_all();
    // the references are dropped on the main thread, a slice at a time
    main.post([this, state, job, built, ticket, &main, done = std::move(done), items = std::move(items)]() mutable {
      // The destructor runs on every way out of this turn, so the job is marked as closing and the
      // references are released even when the result is thrown away.
      struct Close {
        Data_set_collection_job& job;
        Main_thread_queue& main;
        std::shared_ptr<std::vector<qItem_ptr>>& items;
        ~Close() {
          job.m_closing.store(true, std::memory_order_release);
          release_in_slices(main, std::move(items));
        }
      } close{*job, main, items};
      if (job->is_cancel_requested()) return;
      {
        std::lock_guard hold(state->mutex);
        if (state->ticket != ticket) return;  // replaced, or the data set is gone
      }
      adopt_rows(*built);
      job->m_installed.store(true, std::memory_order_release);
      if (done) done();
    });
  });
}

bool iData_set::is_collecting() const {
  std::lock_guard hold(m_async->mutex);
  return m_async->running > 0 || m_async->snapshots > 0;
}

void iData_set::wait_for_collect_data_asynch_lock_release() {
  // Waits for jobs on the worker, not for snapshots, which need the main queue to go on. A caller
  // that holds the store lock exclusively would wait for a job that waits for that lock.
  std::unique_lock hold(m_async->mutex);
  m_async->released.wait(hold, [&] { return m_async->running == 0; });
}

// --- expanding and collapsing ---

void iData_set::collapse_rows(int group, Index_cursor& entry) {
  // Folds away the rows behind the entry that have a deeper level, up to the first one at its own
  // level or above. Each is copied into saved before it is dropped, so expand_rows can bring it
  // back. Rows inside closed inner groups were saved when those closed.
  Tree_data_item* e = entry.item();
  const int level = e->level;
  e->flags |= tree_flags::collapsed;
  Index_cursor next;
  if (!entry.step_next(next) || next.row_number() == entry.row_number()) return;
  while (next.points_somewhere() && next.item()->level > level) {
    Tree_data_item& row = *next.item();
    if (!(row.flags & tree_flags::removed)) {
      if (row.is_group_entry()) {
        if (row.group >= 0 && static_cast<std::size_t>(row.group) < m_groups.size()) {
          Group_record& g = m_groups[row.group];
          g.saved = row;
          g.saved.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
          g.saved.flags2 &= static_cast<std::uint16_t>(~tree_flags2::sub_entries_joined);
          g.shown = false;
          drop_row(std::move(m_group_cursors[static_cast<std::size_t>(row.group)]));
        }
      } else if (const auto found = m_items.find(row.item); found != m_items.end()) {
        found->second.saved = row;
        found->second.saved.flags &= static_cast<std::uint16_t>(~tree_flags::is_new);
        drop_row(std::move(found->second.cursor));
      }
    }
    if (!next.step_next(next)) break;
  }
  (void)group;
}

bool iData_set::accumulator_is_date(std::size_t k) const {
  // Goes by the declared kind of a direct property of the row type, as in "self.Start". A path
  // through a reference answers false.
  const iTree_definition& d = m_collector->definition();
  if (k >= d.accumulators.size()) return false;
  std::string_view e = d.accumulators[k].expression;
  if (e.starts_with("self.")) e.remove_prefix(5);
  if (e.empty() || e.find('.') != std::string_view::npos) return false;
  const qType* type = m_store->GetEntityType(d.row_type);
  const Property_def* p = type ? type->Lookup(e) : nullptr;
  return p && p->kind == Property_kind::date;
}

// Made at the first request and then kept; later changes invalidate it instead of making a new
// one. Null when no such accumulators are set or the set has no items.
const iData_accumulator* iData_set::time_loc_accumulator() {
  if (m_collector->time_loc_accumulators().empty() || m_items.empty()) return nullptr;
  if (!m_time_loc) m_time_loc = std::make_unique<Time_loc_accumulator>(*this);
  return m_time_loc.get();
}

void iData_set::accumulated_values_changed() noexcept {
  if (m_time_loc) m_time_loc->invalidate();
}

void iData_set::item_rows(std::vector<const qItem*>& out) const {
  // Taken from the tree rather than the index, so items under collapsed groups are included.
  out.clear();
  out.reserve(m_items.size());
  // a deepest group's items, then the groups of the next level, each with its subtree
  std::function<void(int)> walk = [&](int group) {
    if (group >= 0 && m_groups[group].removed) return;
    for (const qItem* m : group < 0 ? m_root_members : m_groups[group].members)
      if (m_items.contains(m)) out.push_back(m);
    for (int child : group < 0 ? m_top_groups : m_groups[group].children) walk(child);
  };
  walk(-1);
}

// Lists what a collapsed group hides without opening it. Rows are appended to out, which stays as
// it is for an open group or an entry without a valid group.
void iData_set::folded_rows(const Tree_data_item& group_entry, std::vector<Tree_data_item>& out) const {
  if (!group_entry.is_group_entry() || !(group_entry.flags & tree_flags::collapsed)) return;
  const int g = group_entry.group;
  if (g < 0 || static_cast<std::size_t>(g) >= m_groups.size() || m_groups[g].removed) return;
  // the whole subtree in row order: a deepest group's items, the groups of
  // the next level each followed by its own rows, collapsed or not
  struct Step {
    int group;
    std::size_t child;
  };
  const auto members = [&](int group) {
    for (const qItem* m : m_groups[group].members)
      if (auto it = m_items.find(m); it != m_items.end())
        out.push_back(it->second.cursor && it->second.cursor->points_somewhere() ? *it->second.cursor->item()
                                                                                 : it->second.saved);
  };
  members(g);
  std::vector<Step> stack{{g, 0}};
  while (!stack.empty()) {
    Step& top = stack.back();
    const std::vector<int>& children = m_groups[top.group].children;
    if (top.child >= children.size()) {
      stack.pop_back();
      continue;
    }
    // The child number is advanced before the push below, which may move the stack's elements and
    // leave top dangling.
    const int c = children[top.child++];
    if (m_groups[c].removed) continue;
    out.push_back(m_groups[c].saved);
    members(c);
    stack.push_back({c, 0});
  }
}

// The reverse of collapse_rows: puts the saved rows back behind the entry. tail follows the row
// placed last, so each one goes right after its predecessor. An inner group that is still
// collapsed gets its entry alone.
void iData_set::expand_rows(int group, Index_cursor& entry) {
  entry.item()->flags &= static_cast<std::uint16_t>(~tree_flags::collapsed);
  entry.item()->flags2 |= tree_flags2::sub_entries_joined;
  Index_set& index = get_active_set();
  Index_cursor tail(entry);
  const auto put = [&](Tree_data_item row, std::unique_ptr<Index_cursor>& cursor) {
    row.flags |= tree_flags::is_new;
    Index_cursor placed;
    insert_row(index, row, tail, placed);
    cursor = std::make_unique<Index_cursor>(true);
    *cursor = placed;
    tail = placed;
  };
  // the subtree in row order, collapsed groups closed
  struct Step {
    int group;
    std::size_t child;
  };
  for (const qItem* m : m_groups[group].members) {
    Item_record& r = m_items.at(m);
    put(r.saved, r.cursor);
  }
  std::vector<Step> stack{{group, 0}};
  while (!stack.empty()) {
    Step& top = stack.back();
    const std::vector<int>& children = m_groups[top.group].children;
    if (top.child >= children.size()) {
      stack.pop_back();
      continue;
    }
    const int c = children[top.child++];
    Group_record& child = m_groups[c];
    put(child.saved, m_group_cursors[static_cast<std::size_t>(c)]);
    child.shown = true;
    if (child.saved.flags & tree_flags::collapsed) continue;
    for (const qItem* m : child.members) {
      Item_record& r = m_items.at(m);
      put(r.saved, r.cursor);
    }
    stack.push_back({c, 0});
  }
}

// Refuses a cursor into an index that is no longer active, a row already collapsed or removed, and
// an entry without a valid group.
bool iData_set::collapse(Index_cursor& entry) {
  Tree_data_item* item = entry.item();
  Index_set& index = get_active_set();
  if (!item || !item->is_group_entry() || (item->flags & (tree_flags::collapsed | tree_flags::removed)) ||
      entry.index() != &index || item->group < 0 || static_cast<std::size_t>(item->group) >= m_groups.size())
    return false;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    collapse_rows(item->group, entry);
  }
  // The index lock is released by now, and must be: notify may purge the dropped rows, which takes
  // the same lock.
  changed_rows();
  notify(true);
  return true;
}

bool iData_set::expand(Index_cursor& entry) {
  Tree_data_item* item = entry.item();
  Index_set& index = get_active_set();
  if (!item || !(item->flags & tree_flags::collapsed) || (item->flags & tree_flags::removed) ||
      entry.index() != &index || item->group < 0 || static_cast<std::size_t>(item->group) >= m_groups.size())
    return false;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    expand_rows(item->group, entry);
  }
  // Makes a running background collection stale, because the collapse state it carries was read
  // before this group was opened.
  changed_rows();
  notify(true);
  return true;
}

// Changes the flag but not the rows below, so many groups can be set before one
// apply_collapse_state() rebuilds the index. Until then the index may not match the flags.
void iData_set::set_collapsed(int group, bool collapsed) {
  if (group < 0 || static_cast<std::size_t>(group) >= m_groups.size() || m_groups[group].removed) return;
  Tree_data_item* e = entry_of(group);
  e->flags =
      static_cast<std::uint16_t>(collapsed ? e->flags | tree_flags::collapsed : e->flags & ~tree_flags::collapsed);
}

void iData_set::apply_collapse_state() {
  rebuild_index();
  changed_rows();
  notify(true);
}

std::vector<std::string> iData_set::collapsed_paths() const {
  std::vector<std::string> paths;
  // in row order: parents before their groups
  std::vector<int> stack(m_top_groups.rbegin(), m_top_groups.rend());
  while (!stack.empty()) {
    const int g = stack.back();
    stack.pop_back();
    if (is_collapsed(g)) paths.push_back(group_path(g));
    const std::vector<int>& children = m_groups[g].children;
    // Pushed in reverse so that the first child is popped next. Groups closed inside a closed one
    // are visited as well, so their state is not lost.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return paths;
}

// Takes effect when the next rows are installed; until then it outranks the state of the present
// groups.
void iData_set::set_collapsed_paths(const std::vector<std::string>& paths) {
  m_collapsed = paths;
  m_collapsed_given = true;
}

// --- rows taken out ---

void iData_set::release_removed_rows() {
  // A hold keeps removed rows in the index, and they go when the last one is given back. A surplus
  // call does not take the count below 0.
  if (m_removed_holds > 0) --m_removed_holds;
  purge_removed_rows();
}

void iData_set::purge_removed_rows() {
  if (m_removed_holds > 0 || m_dropped.empty()) return;
  Index_set& index = get_active_set();
  Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
  std::vector<std::unique_ptr<Index_cursor>> dropped = std::move(m_dropped);
  std::vector<Index_set::Position> rows;
  rows.reserve(dropped.size());
  // The positions are gathered up front and erased in one call, so none is read after another row
  // has gone.
  for (std::unique_ptr<Index_cursor>& c : dropped)
    if (c && c->points_somewhere() && c->index() == &index) rows.push_back({c->leaf(), c->slot()});
  dropped.clear();  // their cursors leave the leaves before the rows go
  const bool erased = !rows.empty();
  index.erase_all(std::move(rows));
  // Released by hand so that observers can lock the index themselves.
  hold.unlock();
  if (!erased) return;
  // Each observer is looked up again in the live list before its call, since one that has left may
  // no longer exist.
  const auto observers = m_observers;
  for (iIndex_observer* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end()) o->on_rows_purged(*this);
}

// --- observers ---

void iData_set::add_observer(iIndex_observer* observer) {
  if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
    m_observers.push_back(observer);
}

void iData_set::remove_observer(iIndex_observer* observer) { std::erase(m_observers, observer); }

void iData_set::notify(bool structure) {
  // Invalidated before the observers are told, as they may ask for its values at once.
  if (m_time_loc) m_time_loc->invalidate();
  const auto observers = m_observers;  // an observer may leave while told
  for (iIndex_observer* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
      o->on_index_changed(*this, structure);
  // The dropped rows go after the observers have had the chance to see them, unless a hold still
  // keeps them.
  if (structure) purge_removed_rows();
}

void iData_set::changed_rows() {
  std::lock_guard hold(m_async->mutex);
  ++m_async->ticket;  // a background collection started before now shows stale rows
}

// --- following the store ---

bool iData_set::concerns(const qItem& item) const { return m_collector->concerns(item); }

void iData_set::notify_of_change(bool structure) {
  if (m_in_change_run) {
    // 1 stands for a value change and 2 for a structural one, and the stronger is kept: a run of
    // 1, 2, 1 ends in a single structural notice.
    m_notice_waiting = std::max(m_notice_waiting, structure ? 2 : 1);
    return;
  }
  notify(structure);
}

void iData_set::on_change_run(bool open) {
  m_in_change_run = open;
  if (open || m_notice_waiting == 0) return;
  const bool structure = m_notice_waiting == 2;
  // Reset before telling, so that a notice raised by an observer meanwhile is not wiped out.
  m_notice_waiting = 0;
  notify(structure);
}

// Concerns a set whose source is a type. Lists and owned collections learn of their items through
// relist_items and on_collection_changed.
void iData_set::on_item_created(qItem& item) {
  if (!m_type || !item.GetType().IsKindOf(*m_type) || !concerns(item)) return;
  add_item(item);
  changed_rows();
  notify_of_change(true);
}

void iData_set::on_item_deleted(qItem& item) {
  // group rows that carry the item carry none from now on
  if (!m_collector->definition().group_items.empty()) {
    Rw_lock_guard hold(nullptr, &get_active_set().lock(), Rw_lock_guard::exclusive);
    for (std::size_t g = 0; g < m_groups.size(); ++g)
      if (Tree_data_item* e = entry_of(static_cast<int>(g)); e && e->item == &item) e->item = nullptr;
  }
  if (!m_items.contains(&item)) return;
  remove_item(item);
  changed_rows();
  notify_of_change(true);
}

// A value changed: the observers are told at once (a typed value, a row
// regrouped), run or not.
void iData_set::on_property_changed(qItem& item, std::size_t, const Property_value&, const Property_value&) {
  const auto found = m_items.find(&item);
  if (found == m_items.end()) return;
  if (m_time_loc) m_time_loc->invalidate();  // a span or a value may have moved
  Item_record& record = found->second;
  // a change of a group value or of the order moves the row; any other change may move the sums
  bool same = m_collector->sort_key_of(item) == record.sort;
  int g = record.group;
  // Compares group names from the deepest level outwards and stops at the first that differs; a
  // changed sort key skips the loop altogether.
  for (std::size_t l = group_levels(); l-- > 0 && same;) {
    if (g < 0 || m_collector->group_of(item, l) != m_groups[g].value)
      same = false;
    else
      g = m_groups[g].parent;
  }
  if (same) {
    // revalue overwrites the record, so the old values are copied first. If nothing differs
    // afterwards no total can have moved, and the observers are left alone.
    const std::vector<double> before = record.values;
    const std::vector<bool> present = record.present;
    {
      Rw_lock_guard hold(nullptr, &get_active_set().lock(), Rw_lock_guard::exclusive);
      revalue(item, record);
    }
    if (record.values != before || record.present != present) notify(false);
    return;
  }
  // Copied because the record is gone once remove_item has run.
  const std::uint32_t order = record.order;
  remove_item(item);
  m_former_orders[item.GetId()] = order;  // it keeps its place among the items of its new group
  add_item(item);
  changed_rows();
  notify(true);
}

void iData_set::on_collection_changed(qCollection& collection, const Collection_change& change) {
  // Only changes of the very collection that is the source count: same owner, same property.
  if (!m_owner || collection.owner() != m_owner.get()) return;
  const int property = m_owner->GetType().get_property_index(m_collection);
  if (property < 0 || collection.property_index() != static_cast<std::size_t>(property)) return;
  switch (change.kind) {
    case Collection_change_kind::inserted:
      for (std::size_t k = 0; k < change.elements.size(); ++k)
        if (qItem* item = m_store->find_item(change.elements[k])) add_item(*item, &change, k);
      break;
    case Collection_change_kind::removed:
      for (const Item_id& id : change.elements)
        if (qItem* item = m_store->find_item(id)) remove_item(*item);
      break;
    case Collection_change_kind::moved: {
      // order_for_new_item looks for neighbours around the change's position, so the copy names
      // the destination. The former order is erased as well, as it would win over the new
      // neighbours.
      Collection_change at = change;
      at.position = change.to_position;
      for (std::size_t k = 0; k < change.elements.size(); ++k)
        if (qItem* item = m_store->find_item(change.elements[k])) {
          remove_item(*item);
          m_former_orders.erase(item->GetId());
          add_item(*item, &at, k);
        }
      break;
    }
  }
  changed_rows();
  notify_of_change(true);
}

// --- checks ---

bool iData_set::check(std::string* why) const {
  // Compares the index with the tree and reports a mismatch in words. No lock is taken, so the
  // rows must not change meanwhile. The index's own structure is checked first because the walk
  // depends on it.
  auto fail = [&](std::string text) {
    if (why) *why = std::move(text);
    return false;
  };
  const Index_set& index = *m_active.load(std::memory_order_acquire);
  std::string index_why;
  if (!index.check(&index_why)) return fail(index_why);
  // the index holds exactly the shown rows of the tree, in its order
  std::vector<const Tree_data_item*> rows;
  Index_cursor c;
  std::size_t data_rows = 0;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    // Dropped rows may still wait in the index for their purge and are no part of the tree.
    if (c.item()->flags & tree_flags::removed) continue;
    if (c.item()->data_row >= 0) {
      if (!data_row(*c.item())) return fail("an entry shows a data row the set does not have");
      ++data_rows;
      continue;
    }
    rows.push_back(c.item());
  }
  if (data_rows != m_data_rows.size()) return fail("a data row missing from the index");
  std::size_t next = 0;
  std::string wrong;
  // Compares addresses, not contents: a group's or item's cursor must lead to the very row that
  // stands at this place. After the first mismatch the text is kept and nothing more is compared.
  const auto expect = [&](const Tree_data_item* want, const std::string& what) {
    if (!wrong.empty()) return;
    if (next >= rows.size() || rows[next] != want) wrong = what + " out of place at row " + std::to_string(next);
    ++next;
  };
  std::function<void(int)> walk = [&](int group) {
    if (group >= 0) {
      const Index_cursor* gc = m_group_cursors[static_cast<std::size_t>(group)].get();
      if (!gc || !gc->points_somewhere()) {
        wrong = "group " + m_groups[group].value + " shown without its entry";
        return;
      }
      expect(gc->item(), "group " + m_groups[group].value);
      if (gc->item()->flags & tree_flags::collapsed) return;
    }
    const std::vector<const qItem*>& members = group < 0 ? m_root_members : m_groups[group].members;
    for (std::size_t i = 0; i < members.size(); ++i) {
      const Item_record& r = m_items.at(members[i]);
      if (i > 0) {
        const Item_record& p = m_items.at(members[i - 1]);
        // row_before is strict, so neighbours with equal keys and equal order numbers are reported
        // too.
        if (!m_collector->row_before(p.sort, p.order, r.sort, r.order) && wrong.empty())
          wrong = "items out of order in " + (group < 0 ? std::string("the root") : m_groups[group].value);
      }
      if (!r.cursor || !r.cursor->points_somewhere()) {
        if (wrong.empty()) wrong = "item row missing";
        return;
      }
      expect(r.cursor->item(), "item row");
    }
    for (int child : group < 0 ? m_top_groups : m_groups[group].children) walk(child);
  };
  walk(-1);
  if (!wrong.empty()) return fail(wrong);
  // Catches rows behind the last expected one, such as those left under a group that is flagged as
  // collapsed.
  if (next != rows.size()) return fail("more rows in the index than in the tree");
  return true;
}

}  // namespace kernel
