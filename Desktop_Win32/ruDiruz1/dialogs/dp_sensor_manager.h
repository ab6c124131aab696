// The document's collection sensor manager: it keeps the collections pages
// read, and when one's elements change, or the property of an item type that
// holds one, the sensors reading that property of its owner evaluate again.
// Its ports are the document items windows reach items and collections by.
#pragma once

#include "platform/kernel/binding/collection_sensor_manager.h"

class Viz_sensor_controller;

class CDPSensorManager : public CCollectionSensorManager {
public:
  explicit CDPSensorManager(Viz_sensor_controller& controller) : m_controller(controller) {}
  ~CDPSensorManager() override { RemoveAll(); }

  void OnElementsAmountChanges(kernel::qCollection& collection, const kernel::Collection_change& change) override;
  void WatchCollection(kernel::qCollection& collection) override { InsertCollection(&collection); }
  void UnwatchCollection(kernel::qCollection& collection) override { RemoveCollection(&collection); }
  void OnTypePropertyChanged(const kernel::qType& type, std::size_t property) override;
  // A document item on the collection or the item.
  [[nodiscard]] counted_ptr<CFitServer> CreateCollectionPort(kernel::qCollection& collection) override;
  [[nodiscard]] counted_ptr<CFitServer> CreateItemPort(kernel::qItem& item) override;

private:
  Viz_sensor_controller& m_controller;
};
