// The platform's register of memory caches: each pooled class's cache
// registers itself, and the register reports what every cache holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CCacheManager;

// One cache's report of its memory.
struct SCacheMemoryInfo {
  std::string name;
  std::size_t element_size = 0;
  std::int32_t handed_out = 0, returned = 0, blocks = 0, per_block = 0, peak = 0;
  std::size_t bytes = 0;
};

class CAbstractCache {
public:
  CAbstractCache() = default;
  virtual ~CAbstractCache() = default;
  [[nodiscard]] virtual const char* GetCacheName() const = 0;
  virtual void DeleteCache() = 0;
  virtual void GetMemoryInfo(SCacheMemoryInfo& info) const = 0;

  // Filled by CCacheManager::RegisterCache.
  std::int32_t m_nRegistration = 0;
  CCacheManager* m_pManager = nullptr;
};

class CCacheManager {
public:
  // The cache joins the register; its registration fields are filled. The
  // id it is known by afterwards.
  std::int32_t RegisterCache(CAbstractCache* cache, std::int32_t value, bool flag);
  void UnregisterCache(std::int32_t id);
  [[nodiscard]] std::vector<SCacheMemoryInfo> memory_report() const;
  [[nodiscard]] bool is_registered(const CAbstractCache* cache) const;

private:
  mutable std::mutex m_lock;
  std::map<std::int32_t, CAbstractCache*> m_caches;
  std::int32_t m_next = 1;
};

// The process's one register, made on first use and kept to the end.
CCacheManager* CreateCacheManager();
