// Data_grid_sensor: a small data server whose one sensor watches a Basic
// expression on one store item and evaluates it itself, on that item. Its
// objects come from a pool (Data_grid_sensor__MemoryCache) that carves
// them from blocks of 50 and hands returned ones out again first in, first
// out, so that a grid's sensors cost memory in proportion to the cells it
// shows and no heap allocation each. The pool reports itself to the
// platform's cache register.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/kernel/binding/fit_client.h"
#include "platform/viz_os/spin_lock.h"
#include "platform/zoZE010/cache_manager.h"

namespace kernel {
class qItem;
}

class Data_grid_sensor final : public CFitServer, private iSensor_evaluator {
public:
  static iSensor_class& sensor_class();
  static iSensor_id value_sensor;

  // Watches `expression` on `item` at once (its value is read and dropped).
  Data_grid_sensor(const iSensor_class* sensor_class, std::int32_t first, std::int32_t second, std::int32_t third,
                   kernel::qItem* item, std::string expression);
  ~Data_grid_sensor() override;

  // Memory from the pool (std::bad_alloc when it has none); given back to it
  // on delete, or kept when the pool has gone.
  static void* operator new(std::size_t size);
  static void operator delete(void* memory) noexcept;

  [[nodiscard]] std::int32_t first() const noexcept { return m_first; }
  [[nodiscard]] std::int32_t GetSecond() const noexcept { return m_second; }
  void SetSecond(std::int32_t value) noexcept { m_second = value; }
  [[nodiscard]] std::int32_t GetThird() const noexcept { return m_third; }
  void SetThird(std::int32_t value) noexcept { m_third = value; }
  [[nodiscard]] kernel::qItem* item() const noexcept { return m_item; }
  [[nodiscard]] const std::string& expression() const noexcept { return m_expression; }
  // The expression's value on the item now.
  [[nodiscard]] variant value() { return SensorGetValue(value_sensor.id); }

  bool Evaluate(variant& result, std::string_view expression, std::uint32_t flags = 0) override;
  // The watched item is the sensor's data object.
  [[nodiscard]] kernel::qItem* GetDocItem() const override { return m_item; }

private:
  bool evaluate(const Sensor_evaluation& what, variant& result, std::string& error) override;
  bool run(const Sensor_evaluation& what, std::string& error) override;

  std::int32_t m_first;
  kernel::qItem* m_item;
  std::string m_expression;
  std::int32_t m_second, m_third;
};

// One segment of the pool's queue: 50 slots naming elements.
struct Data_grid_sensor__MemoryCacheQueue {
  Data_grid_sensor__MemoryCacheQueue* next = nullptr;
  Data_grid_sensor** first = nullptr;
  Data_grid_sensor** end = nullptr;
};

// One block of 50 elements.
struct Data_grid_sensor__MemoryCacheBlock {
  Data_grid_sensor__MemoryCacheBlock* next = nullptr;
  void* memory = nullptr;
};

class Data_grid_sensor__MemoryCache : public CAbstractCache {
public:
  static constexpr std::int32_t per_block = 50;
  static constexpr const char* no_errors = "NO ERRORS DETECTED";
  static constexpr const char* over_release = "APP ERROR: delete(ptr) called more times than ptr = new...";
  static constexpr const char* destroyed = "FATAL ERROR!: MEMORY DESTROYED";

  Data_grid_sensor__MemoryCache();
  ~Data_grid_sensor__MemoryCache() override;
  Data_grid_sensor__MemoryCache(const Data_grid_sensor__MemoryCache&) = delete;
  Data_grid_sensor__MemoryCache& operator=(const Data_grid_sensor__MemoryCache&) = delete;

  [[nodiscard]] const char* GetCacheName() const override { return m_name; }
  void DeleteCache() override { delete this; }
  void GetMemoryInfo(SCacheMemoryInfo& info) const override;

  // An element's memory, or null (the pool destroyed, or no memory to grow).
  Data_grid_sensor* GetNew();
  void Free(Data_grid_sensor* element);
  // One more block and segment, without the lock; false without memory.
  bool AllocNewBlock();
  // The available elements from the put position on to the take position.
  Data_grid_sensor* GetFirstCachedElement(Data_grid_sensor**& slot, Data_grid_sensor__MemoryCacheQueue*& segment) const;
  Data_grid_sensor* GetNextCachedElement(Data_grid_sensor**& slot, Data_grid_sensor__MemoryCacheQueue*& segment) const;

  [[nodiscard]] const char* status() const noexcept { return m_status; }
  [[nodiscard]] std::int32_t capacity() const noexcept { return m_capacity; }
  [[nodiscard]] bool non_empty() const noexcept { return m_non_empty; }

private:
  // A new segment and block whose elements fill the segment's slots; null without memory.
  Data_grid_sensor__MemoryCacheQueue* grow();

  const char* m_name = "Data_grid_sensor";
  Data_grid_sensor__MemoryCacheQueue* m_put_segment = nullptr;
  Data_grid_sensor__MemoryCacheQueue* m_take_segment = nullptr;
  Data_grid_sensor__MemoryCacheQueue* m_last_segment = nullptr;
  Data_grid_sensor** m_take = nullptr;
  Data_grid_sensor** m_put = nullptr;
  Data_grid_sensor__MemoryCacheBlock* m_first_block = nullptr;
  Data_grid_sensor__MemoryCacheBlock* m_last_block = nullptr;
  bool m_non_empty = false;
  std::int32_t m_handed_out = 0, m_returned = 0, m_blocks = 0, m_capacity = 0, m_peak = 0;
  const char* m_status = no_errors;
  Spin_lock_word m_lock{spin_lock_free};
};

// Deletes the pool when it is destroyed; the program makes none.
class Data_grid_sensor__MemoryCache_Owner {
public:
  ~Data_grid_sensor__MemoryCache_Owner();
};

extern Data_grid_sensor__MemoryCache* g_Data_grid_sensor_Cache;
// 0 before the pool, 1 while it lives, 2 once it was destroyed.
extern int g_nData_grid_sensor_ClassCacheState;
// Makes the pool when there has been none; 1 always.
int init_Data_grid_sensor_cache();
int Data_grid_sensor__MemoryCache_Empty(Data_grid_sensor__MemoryCache* pool);
