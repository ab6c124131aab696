/*
 * Holds the watched collections as non-owning pointers in order of insertion, at most once and
 * never null; removing an unlisted one changes nothing, and both port makers return an empty
 * pointer unless a derived class overrides them.
 */
#include "platform/kernel/binding/collection_sensor_manager.h"

#include <algorithm>

void CCollectionSensorManager::InsertCollection(kernel::qCollection* collection) {
  if (collection && !IsWatched(collection)) m_watched.push_back(collection);
}

void CCollectionSensorManager::RemoveCollection(const kernel::qCollection* collection) {
  const auto it = std::find(m_watched.begin(), m_watched.end(), collection);
  if (it != m_watched.end()) m_watched.erase(it);
}

bool CCollectionSensorManager::IsWatched(const kernel::qCollection* collection) const noexcept {
  return std::find(m_watched.begin(), m_watched.end(), collection) != m_watched.end();
}

counted_ptr<CFitServer> CCollectionSensorManager::CreateCollectionPort(kernel::qCollection&) { return {}; }

counted_ptr<CFitServer> CCollectionSensorManager::CreateItemPort(kernel::qItem&) { return {}; }
