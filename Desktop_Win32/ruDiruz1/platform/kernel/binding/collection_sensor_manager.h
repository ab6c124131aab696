// The document's collection sensor manager: the binding tells it when a
// sensor starts or stops reading a collection, when a watched collection's
// elements change, and when a property of an item type changes; the manager
// decides which sensors hear of it.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "platform/zoZE010/counted_ptr.h"

namespace kernel {
class qCollection;
class qItem;
class qType;
struct Collection_change;
}  // namespace kernel

class CCollectionSensorManager {
public:
  CCollectionSensorManager() = default;
  CCollectionSensorManager(const CCollectionSensorManager&) = delete;
  CCollectionSensorManager& operator=(const CCollectionSensorManager&) = delete;
  virtual ~CCollectionSensorManager() { RemoveAll(); }

  virtual void OnElementsAmountChanges(kernel::qCollection& collection, const kernel::Collection_change& change) = 0;
  // A sensor reads the collection (the first one), or no sensor does any more.
  virtual void WatchCollection(kernel::qCollection& collection) = 0;
  virtual void UnwatchCollection(kernel::qCollection& collection) = 0;
  virtual void OnTypePropertyChanged(const kernel::qType& type, std::size_t property) = 0;
  // The servers through which windows reach a collection or an item an
  // expression gave (the document's ports); the base makes none.
  [[nodiscard]] virtual counted_ptr<CFitServer> CreateCollectionPort(kernel::qCollection& collection);
  [[nodiscard]] virtual counted_ptr<CFitServer> CreateItemPort(kernel::qItem& item);

  void InsertCollection(kernel::qCollection* collection);
  void RemoveCollection(const kernel::qCollection* collection);
  void RemoveAll() noexcept { m_watched.clear(); }
  [[nodiscard]] bool IsWatched(const kernel::qCollection* collection) const noexcept;
  [[nodiscard]] const std::vector<kernel::qCollection*>& watched() const noexcept { return m_watched; }

private:
  std::vector<kernel::qCollection*> m_watched;
};
