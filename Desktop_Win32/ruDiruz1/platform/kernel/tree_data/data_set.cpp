#include "platform/kernel/tree_data/data_set.h"

#include <algorithm>
#include <numeric>
#include <sstream>

namespace kernel {

// --- evaluation ---

bool Property_path_evaluator::evaluate(const qItem& item, const std::string& expression, Property_value& out) {
  std::string_view path(expression);
  if (path.starts_with("self.")) path.remove_prefix(5);
  const qItem* at = &item;
  while (!path.empty()) {
    const std::size_t dot = path.find('.');
    const std::string_view name = path.substr(0, dot);
    Property_value value;
    if (!at->get_value(name, value)) return false;
    if (dot == std::string_view::npos) {
      out = std::move(value);
      return true;
    }
    at = at->get_property_item(name);
    if (!at) return false;
    path.remove_prefix(dot + 1);
  }
  return false;
}

std::string group_text(const Property_value& value) {
  switch (value.kind()) {
    case Property_kind::string:
      return *value.as_string();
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

std::string Auto_data_collector::group_of(const qItem& item, std::size_t level) const {
  Property_value value;
  if (!m_evaluator->evaluate(item, m_definition.group_by[level], value)) return m_definition.none_group;
  std::string text = group_text(value);
  return text.empty() ? m_definition.none_group : text;
}

Collected_rows Auto_data_collector::collect(const std::vector<qItem*>& items) const {
  const std::size_t levels = m_definition.group_by.size();
  struct Keyed {
    qItem* item;
    std::vector<std::string> keys;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(items.size());
  for (qItem* item : items) {
    if (!item || item->is_deleted()) continue;
    if (!m_definition.row_type.empty() && item->GetType().GetName() != m_definition.row_type) continue;
    Keyed k{item, {}};
    k.keys.reserve(levels);
    for (std::size_t l = 0; l < levels; ++l) k.keys.push_back(group_of(*item, l));
    keyed.push_back(std::move(k));
  }
  const std::string& none = m_definition.none_group;
  std::stable_sort(keyed.begin(), keyed.end(), [&](const Keyed& a, const Keyed& b) {
    for (std::size_t l = 0; l < levels; ++l) {
      const std::string& x = a.keys[l];
      const std::string& y = b.keys[l];
      if (x == y) continue;
      if (x == none) return false;
      if (y == none) return true;
      return x < y;
    }
    return false;
  });
  Collected_rows out;
  out.rows.reserve(keyed.size() + keyed.size() / 4);
  std::vector<int> open(levels, -1);
  const std::vector<std::string>* previous = nullptr;
  for (const Keyed& k : keyed) {
    std::size_t from = 0;
    if (previous) {
      while (from < levels && (*previous)[from] == k.keys[from]) ++from;
    }
    for (std::size_t l = from; l < levels; ++l) {
      Group_record g;
      g.value = k.keys[l];
      g.level = static_cast<int>(l) + 1;
      g.parent = l > 0 ? open[l - 1] : -1;
      open[l] = static_cast<int>(out.groups.size());
      out.groups.push_back(std::move(g));
      Tree_data_item entry;
      entry.flags =
          tree_flags::group_entry | tree_flags::group_value | tree_flags::has_children | tree_flags::subtree_collected;
      entry.level = static_cast<std::int16_t>(l + 1);
      entry.definition_level = static_cast<std::int16_t>(l);
      entry.group = open[l];
      out.rows.push_back(entry);
    }
    Tree_data_item row;
    row.level = static_cast<std::int16_t>(levels + 1);
    row.definition_level = static_cast<std::int16_t>(levels);
    row.group = levels > 0 ? open[levels - 1] : -1;
    row.item = k.item;
    out.rows.push_back(row);
    previous = &k.keys;
  }
  accumulate(out.rows, out.groups);
  return out;
}

void Auto_data_collector::accumulate(const std::vector<Tree_data_item>& rows, std::vector<Group_record>& groups) const {
  const std::size_t n = m_definition.accumulators.size();
  for (Group_record& g : groups) {
    g.items = 0;
    g.values.assign(n, 0.0);
    g.has_value.assign(n, false);
  }
  for (const Tree_data_item& row : rows) {
    if (row.is_group_entry() || !row.item || row.group < 0) continue;
    std::vector<double> values(n, 0.0);
    std::vector<bool> present(n, false);
    for (std::size_t k = 0; k < n; ++k) {
      Property_value v;
      // a failed evaluation adds nothing
      if (m_evaluator->evaluate(*row.item, m_definition.accumulators[k].expression, v))
        present[k] = accumulable_number(v, values[k]);
    }
    for (int g = row.group; g >= 0; g = groups[g].parent) {
      Group_record& r = groups[g];
      ++r.items;
      for (std::size_t k = 0; k < n; ++k) {
        const Accumulation kind = m_definition.accumulators[k].kind;
        if (kind == Accumulation::count) {
          r.values[k] += 1;
          r.has_value[k] = true;
          continue;
        }
        if (!present[k]) continue;
        if (!r.has_value[k]) r.values[k] = kind == Accumulation::sum ? 0.0 : values[k];
        if (kind == Accumulation::sum)
          r.values[k] += values[k];
        else if (kind == Accumulation::minimum)
          r.values[k] = std::min(r.values[k], values[k]);
        else
          r.values[k] = std::max(r.values[k], values[k]);
        r.has_value[k] = true;
      }
    }
  }
}

// --- main-thread queue and worker ---

void Main_thread_queue::post(std::function<void()> work) {
  {
    std::lock_guard hold(m_mutex);
    m_work.push_back(std::move(work));
  }
  m_posted.notify_all();
}

std::size_t Main_thread_queue::pump() {
  std::deque<std::function<void()>> work;
  {
    std::lock_guard hold(m_mutex);
    work.swap(m_work);
  }
  for (auto& w : work) w();
  return work.size();
}

bool Main_thread_queue::wait(std::chrono::milliseconds timeout) {
  std::unique_lock hold(m_mutex);
  return m_posted.wait_for(hold, timeout, [&] { return !m_work.empty(); });
}

Data_set_worker::Data_set_worker() : m_thread([this] { run(); }) {}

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
      m_busy = true;
    }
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

void iData_set::set_source(qItem* owner, std::string collection) {
  m_owner = qItem_ptr(owner);
  m_collection = std::move(collection);
  m_type = nullptr;
}

void iData_set::set_source_type(const qType* type) {
  m_owner.release();
  m_collection.clear();
  m_type = type;
}

std::vector<qItem*> iData_set::source_items() const {
  std::vector<qItem*> items;
  if (m_owner && !m_owner->is_deleted()) {
    if (qCollection* c = m_owner->get_collection(m_collection)) {
      for (std::int32_t i = 0; i < c->GetItemsNo(); ++i) items.push_back(c->GetItemAtPos(i));
    }
  } else if (m_type) {
    qCollection all(*m_store, *m_type);
    for (std::int32_t i = 0; i < all.GetItemsNo(); ++i) items.push_back(all.GetItemAtPos(i));
  }
  if (m_leaving) std::erase(items, m_leaving);
  return items;
}

const Group_record* iData_set::group(const Tree_data_item& item) const {
  if (item.group < 0 || static_cast<std::size_t>(item.group) >= m_groups.size()) return nullptr;
  return &m_groups[item.group];
}

bool iData_set::get_accumulated_value(const Tree_data_item& item, std::size_t k, double& out) const {
  if (!item.is_group_entry()) return false;
  const Group_record* g = group(item);
  if (!g || k >= g->values.size() || !g->has_value[k]) return false;
  out = g->values[k];
  return true;
}

std::string iData_set::group_path(const Tree_data_item& group_entry) const {
  std::vector<const std::string*> parts;
  for (int g = group_entry.group; g >= 0 && static_cast<std::size_t>(g) < m_groups.size(); g = m_groups[g].parent)
    parts.push_back(&m_groups[g].value);
  std::string path;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) {
    if (!path.empty()) path += '/';
    path += **it;
  }
  return path;
}

Index_set* iData_set::spare_index() {
  // Two emptied ones wait before one is used again, so that a reader that
  // still compares the active set with the one it saw tells them apart.
  if (m_retired.size() >= 2) {
    Index_set* spare = m_retired.front();
    m_retired.pop_front();
    return spare;
  }
  m_indexes.push_back(std::make_unique<Index_set>());
  return m_indexes.back().get();
}

std::vector<std::string> iData_set::expand_state_for_next_rows() const {
  if (m_collapsed_given || m_active.load(std::memory_order_acquire)->count() == 0) return m_collapsed;
  return collapsed_paths();
}

std::vector<std::string> iData_set::row_path(const Tree_data_item& row) const {
  std::vector<std::string> path;
  for (int g = row.group; g >= 0 && static_cast<std::size_t>(g) < m_groups.size(); g = m_groups[g].parent)
    path.push_back(m_groups[g].value);
  std::reverse(path.begin(), path.end());
  return path;
}

bool iData_set::find_row_by_path(const std::vector<std::string>& path, Index_cursor& out) const {
  const Index_set& index = *m_active.load(std::memory_order_acquire);
  Index_cursor c, best;
  std::size_t matched = 0;
  for (bool more = index.first(c); more && matched < path.size(); more = c.step_next(c)) {
    const Tree_data_item& row = *c.item();
    if (matched > 0 && row.level <= static_cast<int>(matched)) break;  // past the matched group's rows
    if (!row.is_group_entry() || row.level < 1 || static_cast<std::size_t>(row.level) != matched + 1) continue;
    const Group_record* g = group(row);
    if (!g || g->value != path[matched]) continue;
    // its enclosing groups are the ones matched so far: it lies inside the last match
    best = c;
    ++matched;
  }
  if (matched == 0) return false;
  out = best;
  return true;
}

void iData_set::install(Collected_rows rows, std::vector<std::string> collapsed) {
  Index_set* old = &get_active_set();
  {
    Rw_lock_guard hold(nullptr, &old->lock(), Rw_lock_guard::exclusive);
    m_groups = std::move(rows.groups);
  }
  Index_set* index = spare_index();
  m_hidden.assign(m_groups.size(), {});
  m_item_group.clear();
  const int expand_level = m_collector->definition().auto_expand_level;
  struct Open {
    int level;
    int group;
  };
  std::vector<Open> collapsed_groups;
  {
    // a reader that took this index when it was active before may still hold it
    Rw_lock_guard build(nullptr, &index->lock(), Rw_lock_guard::exclusive);
    index->clear();
    index->set_flags(Index_set::groups_invalid);
    Index_cursor tail;
    for (Tree_data_item& row : rows.rows) {
      if (row.item) m_item_group[row.item] = row.group;
      while (!collapsed_groups.empty() && collapsed_groups.back().level >= row.level) collapsed_groups.pop_back();
      bool collapse = false;
      if (row.is_group_entry()) {
        const std::string path = group_path(row);
        collapse = std::find(collapsed.begin(), collapsed.end(), path) != collapsed.end() ||
                   (expand_level >= 0 && row.level > expand_level);
        if (collapse) row.flags |= tree_flags::collapsed;
      }
      if (collapsed_groups.empty()) {
        Index_cursor placed;
        index->insert_after(row, tail, &placed);
        tail = placed;
      } else {
        m_hidden[collapsed_groups.back().group].push_back(row);
      }
      if (collapse) collapsed_groups.push_back({row.level, row.group});
    }
  }
  {
    Rw_lock_guard hold(nullptr, &old->lock(), Rw_lock_guard::exclusive);
    m_active.store(index, std::memory_order_release);
    old->clear();
  }
  m_retired.push_back(old);
  m_collapsed = std::move(collapsed);
  m_collapsed_given = false;
  notify(true);
}

// Does not wait for a background collection: the change that asks for new
// rows may come while the caller holds the store lock that the job waits for.
// The job's result is stale from now on.
void iData_set::collect_data() {
  {
    std::lock_guard hold(m_async->mutex);
    ++m_async->ticket;  // an earlier background result is stale now
  }
  install(m_collector->collect(source_items()), expand_state_for_next_rows());
}

Collection_job_ptr iData_set::collect_data_asynch(Data_set_worker& worker, Main_thread_queue& main,
                                                  std::function<void()> done, Rw_lock* store_lock) {
  auto job = std::make_shared<Data_set_collection_job>();
  job->m_expand_state = expand_state_for_next_rows();
  std::vector<qItem_ptr> items;
  for (qItem* item : source_items()) items.emplace_back(item);
  std::uint64_t ticket;
  {
    std::lock_guard hold(m_async->mutex);
    ticket = ++m_async->ticket;
    ++m_async->running;
  }
  std::shared_ptr<Async_state> state = m_async;
  std::shared_ptr<Auto_data_collector> collector = m_collector;
  worker.add_job([this, state, collector, job, items = std::move(items), ticket, store_lock, &main,
                  done = std::move(done)]() mutable {
    auto rows = std::make_shared<Collected_rows>();
    if (!job->is_cancel_requested()) {
      Rw_lock_guard hold(nullptr, store_lock, Rw_lock_guard::shared);
      std::vector<qItem*> raw;
      raw.reserve(items.size());
      for (const qItem_ptr& p : items) raw.push_back(p.get());
      *rows = collector->collect(raw);
    }
    {
      std::lock_guard hold(state->mutex);
      --state->running;
    }
    state->released.notify_all();
    main.post([this, state, job, rows, ticket, done = std::move(done), items = std::move(items)]() mutable {
      struct Close {
        Data_set_collection_job& job;
        ~Close() { job.m_closing.store(true, std::memory_order_release); }
      } close{*job};
      if (job->is_cancel_requested()) return;
      {
        std::lock_guard hold(state->mutex);
        if (state->ticket != ticket) return;  // replaced, or the data set is gone
      }
      install(std::move(*rows), job->m_expand_state);
      job->m_installed.store(true, std::memory_order_release);
      if (done) done();
    });
  });
  return job;
}

bool iData_set::is_collecting() const {
  std::lock_guard hold(m_async->mutex);
  return m_async->running > 0;
}

void iData_set::wait_for_collect_data_asynch_lock_release() {
  std::unique_lock hold(m_async->mutex);
  m_async->released.wait(hold, [&] { return m_async->running == 0; });
}

void iData_set::append_hidden(int group, std::vector<Tree_data_item>& out) const {
  if (group < 0 || static_cast<std::size_t>(group) >= m_hidden.size()) return;
  for (const Tree_data_item& row : m_hidden[group]) {
    out.push_back(row);
    if (row.is_group_entry() && (row.flags & tree_flags::collapsed)) append_hidden(row.group, out);
  }
}

bool iData_set::accumulator_is_date(std::size_t k) const {
  const iTree_definition& d = m_collector->definition();
  if (k >= d.accumulators.size()) return false;
  std::string_view e = d.accumulators[k].expression;
  if (e.starts_with("self.")) e.remove_prefix(5);
  if (e.empty() || e.find('.') != std::string_view::npos) return false;
  const qType* type = m_store->GetEntityType(d.row_type);
  const Property_def* p = type ? type->Lookup(e) : nullptr;
  return p && p->kind == Property_kind::date;
}

void iData_set::folded_rows(const Tree_data_item& group_entry, std::vector<Tree_data_item>& out) const {
  if (group_entry.is_group_entry() && (group_entry.flags & tree_flags::collapsed))
    append_hidden(group_entry.group, out);
}

std::vector<Tree_data_item> iData_set::all_rows() const {
  std::vector<Tree_data_item> rows;
  const Index_set& index = *m_active.load(std::memory_order_acquire);
  rows.reserve(static_cast<std::size_t>(index.count()));
  Index_cursor c;
  for (bool more = index.first(c); more; more = c.step_next(c)) {
    rows.push_back(*c.item());
    if (c.item()->is_group_entry() && (c.item()->flags & tree_flags::collapsed)) append_hidden(c.item()->group, rows);
  }
  return rows;
}

bool iData_set::collapse(Index_cursor& entry) {
  Tree_data_item* item = entry.item();
  Index_set& index = get_active_set();
  if (!item || !item->is_group_entry() || (item->flags & tree_flags::collapsed) || entry.index() != &index)
    return false;
  const int level = item->level;
  const int g = item->group;
  if (g < 0 || static_cast<std::size_t>(g) >= m_hidden.size()) return false;
  Index_cursor next;
  std::vector<Tree_data_item> taken;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    item->flags |= tree_flags::collapsed;
    if (entry.step_next(next) && next.row_number() != entry.row_number()) {
      while (next.points_somewhere() && next.item()->level > level) {
        taken.push_back(*next.item());
        index.erase(next);
      }
    }
  }
  m_hidden[g] = std::move(taken);
  notify(true);
  return true;
}

bool iData_set::expand(Index_cursor& entry) {
  Tree_data_item* item = entry.item();
  Index_set& index = get_active_set();
  if (!item || !(item->flags & tree_flags::collapsed) || entry.index() != &index) return false;
  const int g = item->group;
  {
    Rw_lock_guard hold(nullptr, &index.lock(), Rw_lock_guard::exclusive);
    item->flags &= static_cast<std::uint16_t>(~tree_flags::collapsed);
    Index_cursor at(entry);
    if (g >= 0 && static_cast<std::size_t>(g) < m_hidden.size()) {
      for (const Tree_data_item& row : m_hidden[g]) {
        Index_cursor placed;
        index.insert_after(row, at, &placed);
        at = placed;
      }
      m_hidden[g].clear();
    }
  }
  notify(true);
  return true;
}

std::vector<std::string> iData_set::collapsed_paths() const {
  std::vector<std::string> paths;
  for (const Tree_data_item& row : all_rows())
    if (row.is_group_entry() && (row.flags & tree_flags::collapsed)) paths.push_back(group_path(row));
  return paths;
}

void iData_set::set_collapsed_paths(const std::vector<std::string>& paths) {
  m_collapsed = paths;
  m_collapsed_given = true;
}

void iData_set::add_observer(iIndex_observer* observer) {
  if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
    m_observers.push_back(observer);
}

void iData_set::remove_observer(iIndex_observer* observer) { std::erase(m_observers, observer); }

void iData_set::notify(bool structure) {
  const auto observers = m_observers;  // an observer may leave while told
  for (iIndex_observer* o : observers)
    if (std::find(m_observers.begin(), m_observers.end(), o) != m_observers.end())
      o->on_index_changed(*this, structure);
}

void iData_set::recollect() { collect_data(); }

void iData_set::reaccumulate() {
  m_collector->accumulate(all_rows(), m_groups);
  notify(false);
}

bool iData_set::concerns(const qItem& item) const {
  const std::string& type = m_collector->definition().row_type;
  return type.empty() || item.GetType().GetName() == type;
}

void iData_set::on_item_created(qItem& item) {
  if (m_type && item.GetType().IsKindOf(*m_type) && concerns(item)) recollect();
}

void iData_set::on_item_deleted(qItem& item) {
  if (!m_item_group.contains(&item)) return;
  m_leaving = &item;  // it is still in the store while we are told
  recollect();
  m_leaving = nullptr;
}

void iData_set::on_property_changed(qItem& item, std::size_t, const Property_value&, const Property_value&) {
  auto found = m_item_group.find(&item);
  if (found == m_item_group.end()) return;
  // a change of a group value regroups; any other change may move the sums
  const std::size_t levels = m_collector->definition().group_by.size();
  int g = found->second;
  bool same = true;
  for (std::size_t l = levels; l-- > 0 && same;) {
    if (g < 0 || m_collector->group_of(item, l) != m_groups[g].value)
      same = false;
    else
      g = m_groups[g].parent;
  }
  if (same)
    reaccumulate();
  else
    recollect();
}

void iData_set::on_collection_changed(qCollection& collection, const Collection_change&) {
  if (m_owner && collection.owner() == m_owner.get()) {
    const int property = m_owner->GetType().get_property_index(m_collection);
    if (property >= 0 && collection.property_index() == static_cast<std::size_t>(property)) recollect();
  }
}

}  // namespace kernel
