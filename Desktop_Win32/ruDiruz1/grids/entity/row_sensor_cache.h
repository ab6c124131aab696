// The row sensors of one grid column: one kernel client per row that needed
// the column's expression for its item, kept for the rows around the row
// asked last, taken from and given back to one pool shared by all grids.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/zoZE010/cache_manager.h"

// A client whose one sensor evaluates the column's expression for one row item.
class CEIFCacheObject final : public CFitClient {
public:
  static iSensor_class& sensor_class();
  CEIFCacheObject();
  // Sets the expression (sensor 0) on the item, evaluated now.
  void bind(kernel::qItem* item, const std::string& expression, Viz_sensor_controller& controller);
  [[nodiscard]] variant value() { return sensor_get_value(0); }
  [[nodiscard]] kernel::qItem* item() const { return GetDocItem(); }
  void on_sensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { ++changes; }
  int changes = 0;

private:
  friend class Row_sensor_pool;
  bool m_in_pool = false;
};

// The pool: objects in blocks of 1000, handed out again first in, first
// out, with in-use counts; it reports its memory to the platform's cache
// register as "CEIFCacheObject".
class Row_sensor_pool final : public CAbstractCache {
public:
  static constexpr std::size_t block_size = 1000;
  static Row_sensor_pool& instance();
  // An object; null once the pool was deleted.
  [[nodiscard]] CEIFCacheObject* take();
  [[nodiscard]] const char* GetCacheName() const override { return "CEIFCacheObject"; }
  // From now on the pool hands out nothing (its objects stay to the end).
  void DeleteCache() override;
  void GetMemoryInfo(SCacheMemoryInfo& info) const override;
  // False, the object left as it is, when it is in the pool already (a
  // second return) or is none of the pool's.
  bool give_back(CEIFCacheObject* object);
  [[nodiscard]] std::size_t in_use() const;
  [[nodiscard]] std::size_t highest_in_use() const;
  [[nodiscard]] std::size_t refused_returns() const;

private:
  Row_sensor_pool();
  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<CEIFCacheObject[]>> m_blocks;
  std::deque<CEIFCacheObject*> m_free;
  std::size_t m_in_use = 0, m_highest = 0, m_refused = 0;
  std::int32_t m_handed_out = 0;
  bool m_deleted = false;
};

class Row_sensor_cache {
public:
  static constexpr std::size_t trim_threshold = 100;
  static constexpr int keep_around = 25;
  Row_sensor_cache() = default;
  Row_sensor_cache(const Row_sensor_cache&) = delete;
  Row_sensor_cache& operator=(const Row_sensor_cache&) = delete;
  ~Row_sensor_cache() { clear(); }

  // The sensor of a row, or null.
  [[nodiscard]] CEIFCacheObject* find(int row) const;
  // Trims around the previous row asked, then makes the row's sensor (replacing one there).
  CEIFCacheObject* create(int row, kernel::qItem* item, const std::string& expression,
                          Viz_sensor_controller& controller = viz_sensor_controller);
  // Gives every cached sensor the expression.
  void set_expression(const std::string& expression);
  // Not forced: nothing while 100 rows or fewer are cached. Keeps the rows
  // within 25 of the last row asked whose items are still in the store.
  void trim(bool forced);
  // Rows at or after `from` move by `by` (rows inserted or removed there).
  void shift(int from, int by);
  void clear();
  [[nodiscard]] std::size_t size() const noexcept { return m_rows.size(); }
  [[nodiscard]] int last_row() const noexcept { return m_last_row; }

private:
  std::unordered_map<int, CEIFCacheObject*> m_rows;
  int m_last_row = 0;
};
