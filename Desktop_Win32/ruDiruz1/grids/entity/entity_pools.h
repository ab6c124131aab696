// The pools of the entity grids' small objects: the remote control of a grid
// with stored settings and the mirror of each stored column are carved from
// blocks of 500 of their kind, handed out again first in, first out, and each
// pool reports its memory to the platform's cache register. (The row sensors
// of the columns have a pool of their own, row_sensor_cache.h.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <unordered_set>
#include <vector>

#include "platform/zoZE010/cache_manager.h"

class Entity_object_pool final : public CAbstractCache {
public:
  static constexpr const char* no_errors = "NO ERRORS DETECTED";
  static constexpr const char* over_release = "APP ERROR: delete(ptr) called more times than ptr = new...";

  // Registered with the process's cache register.
  Entity_object_pool(const char* name, std::size_t object_size, std::int32_t per_block);
  ~Entity_object_pool() override;
  Entity_object_pool(const Entity_object_pool&) = delete;
  Entity_object_pool& operator=(const Entity_object_pool&) = delete;

  [[nodiscard]] const char* GetCacheName() const override { return m_name; }
  // The pool lets go of its blocks: from now on it hands out nothing.
  void DeleteCache() override;
  void GetMemoryInfo(SCacheMemoryInfo& info) const override;

  // An object's memory (a new block when all are handed out); null once the pool was deleted.
  [[nodiscard]] void* GetNew();
  // Memory back, to be handed out after those returned before it; false,
  // nothing changed and the pool's status telling of it, for memory that is
  // not handed out (a second release) or not the pool's.
  bool Free(void* memory);
  // The pooled class's operator new and delete: memory of the pool's object
  // size comes from the pool (std::bad_alloc when it has none), any other
  // size (a derived class) from the heap.
  [[nodiscard]] void* allocate(std::size_t size);
  void release(void* memory, std::size_t size) noexcept;
  [[nodiscard]] const char* status() const;
  [[nodiscard]] std::int32_t capacity() const;
  [[nodiscard]] std::int32_t in_use() const;

private:
  const char* m_name;
  std::size_t m_size;
  std::int32_t m_per_block;
  mutable std::mutex m_lock;
  std::vector<std::unique_ptr<unsigned char[]>> m_blocks;
  std::deque<void*> m_free;
  std::unordered_set<void*> m_out;
  std::int32_t m_handed_out = 0, m_returned = 0, m_peak = 0;
  const char* m_status = no_errors;
  bool m_deleted = false;
};

// The two pools, made on first use and kept to the end of the process.
[[nodiscard]] Entity_object_pool& remote_control_pool();
[[nodiscard]] Entity_object_pool& column_mirror_pool();
