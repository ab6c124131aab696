/*
 * Keeps selected items by id in selection order, with a map from id to place beside the order
 * vector, so lookups need no search through it. Readers ask the store for the item behind an id,
 * so an item the store no longer finds drops out of the answers while its id stays here. A
 * process-wide list of sets lets a closing document reach those over its store; its mutex is taken
 * before a set's own.
 */
#include "platform/kernel/transactions/selection_set.h"

#include <algorithm>

namespace kernel {

namespace {
std::mutex g_sets_mutex;
std::vector<iSelection_set*>& all_sets() {
  static std::vector<iSelection_set*> sets;
  return sets;
}
}  // namespace

iSelection_set::iSelection_set(qStore& store) : m_store(&store) {
  std::lock_guard lock(g_sets_mutex);
  all_sets().push_back(this);
}

iSelection_set::~iSelection_set() {
  std::lock_guard lock(g_sets_mutex);
  auto& sets = all_sets();
  sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

bool iSelection_set::add(const qItem& item) {
  if (&item.store() != m_store || item.is_deleted()) return false;
  std::lock_guard lock(m_mutex);
  // The stored place is the index the push_back below will fill; a duplicate id changes neither
  // container.
  if (!m_members.try_emplace(item.GetId(), m_order.size()).second) return false;
  m_order.push_back(item.GetId());
  return true;
}

bool iSelection_set::remove(const qItem& item) {
  std::lock_guard lock(m_mutex);
  auto it = m_members.find(item.GetId());
  if (it == m_members.end()) return false;
  // The place is blanked, not erased, so the indexes stored for later items stay right.
  m_order[it->second] = Item_id{};
  m_members.erase(it);
  // Waiting for more than half holes keeps compaction rare: with four places, the second removal
  // gives 2 > 2 and waits, the third gives 3 > 2 and compacts.
  if (++m_holes > m_order.size() / 2) close_holes();
  return true;
}

// Shifts the kept ids down in place and stores their new indexes. Writing cannot overtake reading,
// because the target index grows only on a kept id.
void iSelection_set::close_holes() {
  std::size_t to = 0;
  for (Item_id id : m_order) {
    if (id.is_null()) continue;
    m_members[id] = to;
    m_order[to++] = id;
  }
  m_order.resize(to);
  m_holes = 0;
}

void iSelection_set::clear() {
  std::lock_guard lock(m_mutex);
  clear_locked();
}

void iSelection_set::clear_locked() {
  m_order.clear();
  m_members.clear();
  m_holes = 0;
}

bool iSelection_set::is_selected(const qItem& item) const {
  std::lock_guard lock(m_mutex);
  return &item.store() == m_store && m_members.count(item.GetId()) && live(item.GetId());
}

qItem* iSelection_set::live(Item_id id) const { return m_store->find_item(id); }

std::size_t iSelection_set::next_live_from(std::size_t index) const {
  while (index < m_order.size() && !live(m_order[index])) ++index;
  return index;
}

std::size_t iSelection_set::count() const {
  std::lock_guard lock(m_mutex);
  return static_cast<std::size_t>(
      std::count_if(m_order.begin(), m_order.end(), [this](Item_id id) { return live(id) != nullptr; }));
}

qItem* iSelection_set::first_selected() const {
  std::lock_guard lock(m_mutex);
  std::size_t i = next_live_from(0);
  return i < m_order.size() ? live(m_order[i]) : nullptr;
}

qItem* iSelection_set::next_selected(const qItem& item) const {
  std::lock_guard lock(m_mutex);
  auto it = m_members.find(item.GetId());
  if (it == m_members.end()) return nullptr;
  // The item itself need not be live: its stored place is enough to go on from.
  std::size_t i = next_live_from(it->second + 1);
  return i < m_order.size() ? live(m_order[i]) : nullptr;
}

qItem* iSelection_set::last_selected() const {
  std::lock_guard lock(m_mutex);
  for (std::size_t i = m_order.size(); i-- > 0;)
    if (qItem* item = live(m_order[i])) return item;
  return nullptr;
}

void iSelection_set::set_active_container(iSelection_container* container, bool main) {
  std::lock_guard lock(m_mutex);
  m_active = container;
  if (main) m_main = container;
}

iSelection_container* iSelection_set::get_active_container() const {
  std::lock_guard lock(m_mutex);
  return m_active;
}

bool iSelection_set::is_main_container(const iSelection_container* container) const {
  std::lock_guard lock(m_mutex);
  // Without the null check, a null container would match while no main container is set.
  return container && container == m_main;
}

void iSelection_set::forget_container(const iSelection_container* container) {
  std::lock_guard lock(m_mutex);
  if (m_active == container) m_active = nullptr;
  if (m_main == container) m_main = nullptr;
}

void iSelection_set::on_document_close(const qStore& store) {
  std::lock_guard lock(g_sets_mutex);
  for (iSelection_set* set : all_sets()) {
    if (set->m_store != &store) continue;
    std::lock_guard inner(set->m_mutex);
    set->clear_locked();
    set->m_active = nullptr;
    set->m_main = nullptr;
  }
}

}  // namespace kernel
