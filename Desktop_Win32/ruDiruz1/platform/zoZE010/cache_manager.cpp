#include "platform/zoZE010/cache_manager.h"

std::int32_t CCacheManager::RegisterCache(CAbstractCache* cache, std::int32_t /*value*/, bool /*flag*/) {
  if (!cache) return 0;
  std::lock_guard<std::mutex> guard(m_lock);
  const std::int32_t id = m_next++;
  m_caches[id] = cache;
  cache->m_nRegistration = id;
  cache->m_pManager = this;
  return id;
}

void CCacheManager::UnregisterCache(std::int32_t id) {
  std::lock_guard<std::mutex> guard(m_lock);
  m_caches.erase(id);
}

std::vector<SCacheMemoryInfo> CCacheManager::memory_report() const {
  std::lock_guard<std::mutex> guard(m_lock);
  std::vector<SCacheMemoryInfo> report;
  for (const auto& [id, cache] : m_caches) {
    SCacheMemoryInfo info;
    cache->GetMemoryInfo(info);
    report.push_back(std::move(info));
  }
  return report;
}

bool CCacheManager::is_registered(const CAbstractCache* cache) const {
  std::lock_guard<std::mutex> guard(m_lock);
  for (const auto& [id, c] : m_caches)
    if (c == cache) return true;
  return false;
}

CCacheManager* CreateCacheManager() {
  static auto* manager = new CCacheManager;  // outlives the caches that static destructors delete
  return manager;
}
