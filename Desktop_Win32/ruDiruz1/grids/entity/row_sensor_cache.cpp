/*
 * Lends sensors that watch an expression on a row's item, from one pool shared by the whole
 * process. A Row_sensor_cache maps grid rows to the sensors it has borrowed: create takes one and
 * binds it, and trim, shift and clear hand sensors back, which unbinds them. The pool guards its
 * lists with a lock, while the cache's own map has none. Whatever removes a sensor from the map
 * must also give it back, or it stays counted as in use.
 */
#include "grids/entity/row_sensor_cache.h"

#include "platform/kernel/object_model/q_item.h"

namespace {
iSensor_id g_value_sensor{0};
}  // namespace

iSensor_class& CEIFCacheObject::sensor_class() {
  static iSensor_class c("CEIFCacheObject", nullptr, 1, 1);
  // A function-local static runs its initializer once, even with several threads, so the sensor is
  // registered a single time, before the class is first handed out.
  static const bool registered = [] {
    c.register_sensor(g_value_sensor, 0, &sensor_member_handler<CEIFCacheObject, &CEIFCacheObject::on_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

CEIFCacheObject::CEIFCacheObject() { sensor_set_sensor_class(&sensor_class()); }

void CEIFCacheObject::bind(kernel::qItem* item, const std::string& expression, Viz_sensor_controller& controller) {
  if (&sensor_controller() != &controller) SetSensorController(&controller);
  SetDataItem(item);
  SensorSetExpression_Idx(0, expression, true);
}

Row_sensor_pool& Row_sensor_pool::instance() {
  // never destroyed: sensors go back to it from static destructors
  static auto* pool = new Row_sensor_pool;
  return *pool;
}

Row_sensor_pool::Row_sensor_pool() { CreateCacheManager()->RegisterCache(this, 3000, false); }

// Gives null once DeleteCache has run, so callers must check the result.
CEIFCacheObject* Row_sensor_pool::take() {
  std::lock_guard lock(m_lock);
  if (m_deleted) return nullptr;
  if (m_free.empty()) {
    // Each block is an array of its own, so growing m_blocks does not move sensors that are
    // already lent out.
    m_blocks.push_back(std::make_unique<CEIFCacheObject[]>(block_size));
    CEIFCacheObject* block = m_blocks.back().get();
    for (std::size_t i = 0; i < block_size; ++i) {
      block[i].m_in_pool = true;
      m_free.push_back(&block[i]);
    }
  }
  // the one returned longest ago first
  CEIFCacheObject* object = m_free.front();
  m_free.pop_front();
  object->m_in_pool = false;
  object->changes = 0;
  ++m_in_use;
  ++m_handed_out;
  if (m_in_use > m_highest) m_highest = m_in_use;
  return object;
}

// Only stops further lending; the blocks stay allocated, so sensors still held by grids remain
// valid and can be returned.
void Row_sensor_pool::DeleteCache() {
  std::lock_guard lock(m_lock);
  m_deleted = true;
}

void Row_sensor_pool::GetMemoryInfo(SCacheMemoryInfo& info) const {
  std::lock_guard lock(m_lock);
  info.name = "CEIFCacheObject";
  info.element_size = sizeof(CEIFCacheObject);
  info.handed_out = m_handed_out;
  // Handed out counts every take so far: 300 takes with 20 sensors still in use means 280
  // returned.
  info.returned = m_handed_out - static_cast<std::int32_t>(m_in_use);
  info.blocks = static_cast<std::int32_t>(m_blocks.size());
  info.per_block = static_cast<std::int32_t>(block_size);
  info.peak = static_cast<std::int32_t>(m_highest);
  info.bytes = m_blocks.size() * block_size * sizeof(CEIFCacheObject);
}

// Takes back a sensor and returns false for null, for a pointer from elsewhere or for one already
// in the pool.
bool Row_sensor_pool::give_back(CEIFCacheObject* object) {
  std::lock_guard lock(m_lock);
  bool ours = false;
  for (const auto& block : m_blocks)
    if (object >= block.get() && object < block.get() + block_size) ours = true;
  // The order of the tests matters: the object is read only after its address was found in one of
  // the blocks.
  if (!object || !ours || object->m_in_pool) {
    // a second return would hand one object to two users
    ++m_refused;
    return false;
  }
  // the object forgets its row and its grid's controller: no sensor of it stays bound
  object->SetDataItem(nullptr);
  // Unbinding comes before the object joins the free list, so the next user never gets one that is
  // still tied to an old row.
  object->SetSensorController(nullptr);
  object->m_in_pool = true;
  m_free.push_back(object);
  --m_in_use;
  return true;
}

std::size_t Row_sensor_pool::in_use() const {
  std::lock_guard lock(m_lock);
  return m_in_use;
}
std::size_t Row_sensor_pool::highest_in_use() const {
  std::lock_guard lock(m_lock);
  return m_highest;
}
std::size_t Row_sensor_pool::refused_returns() const {
  std::lock_guard lock(m_lock);
  return m_refused;
}

CEIFCacheObject* Row_sensor_cache::find(int row) const {
  const auto it = m_rows.find(row);
  return it == m_rows.end() ? nullptr : it->second;
}

CEIFCacheObject* Row_sensor_cache::create(int row, kernel::qItem* item, const std::string& expression,
                                          Viz_sensor_controller& controller) {
  // Trimming before the insertion keeps the new sensor out of its reach; distances are still
  // measured from the row created before this one.
  trim(false);
  m_last_row = row;
  CEIFCacheObject* object = Row_sensor_pool::instance().take();
  if (!object) return nullptr;
  object->bind(item, expression, controller);
  auto& slot = m_rows[row];
  // A row holds one sensor, so the one it had goes back to the pool. If take gave null above, the
  // row keeps its old sensor.
  if (slot) Row_sensor_pool::instance().give_back(slot);
  slot = object;
  return object;
}

// Reaches only the sensors held now; later ones get the expression passed to create.
void Row_sensor_cache::set_expression(const std::string& expression) {
  for (auto& [row, object] : m_rows) object->SensorSetExpression_Idx(0, expression, true);
}

// Drops rows farther than keep_around from the last created row, and nearer ones whose item is
// deleted. Unless forced, it does nothing until the map outgrows the threshold.
void Row_sensor_cache::trim(bool forced) {
  if (!forced && m_rows.size() <= trim_threshold) return;
  for (auto it = m_rows.begin(); it != m_rows.end();) {
    const kernel::qItem* item = it->second->item();
    const bool near = it->first >= m_last_row - keep_around && it->first <= m_last_row + keep_around;
    if (near && (!item || !item->is_deleted())) {
      ++it;
      continue;
    }
    // The sensor goes back first, because erase destroys the entry that holds its pointer.
    Row_sensor_pool::instance().give_back(it->second);
    it = m_rows.erase(it);
  }
}

// Renumbers the rows after an insertion (by positive) or a removal (by negative). With from = 5
// and by = -2, row 4 stays, rows 5 and 6 would land below 5 and are given back, and row 7 becomes
// 5.
void Row_sensor_cache::shift(int from, int by) {
  // A second map is filled because renumbering in place could overwrite a row that has not been
  // moved yet.
  std::unordered_map<int, CEIFCacheObject*> moved;
  for (auto& [row, object] : m_rows) {
    if (row < from) {
      moved[row] = object;
    } else if (row + by < from) {
      Row_sensor_pool::instance().give_back(object);  // a removed row
    } else {
      moved[row + by] = object;
    }
  }
  m_rows = std::move(moved);
}

void Row_sensor_cache::clear() {
  for (auto& [row, object] : m_rows) Row_sensor_pool::instance().give_back(object);
  m_rows.clear();
}
