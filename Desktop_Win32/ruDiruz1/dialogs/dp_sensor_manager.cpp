/*
 * Collection events and item-type property events both become inform_sensors calls on the
 * controller, naming an owner item and a property index. A collection without an owner informs
 * nobody.
 */
#include "dialogs/dp_sensor_manager.h"

#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/vudure/entity_doc_item.h"

void CDPSensorManager::OnElementsAmountChanges(kernel::qCollection& collection, const kernel::Collection_change&) {
  if (kernel::qItem* owner = collection.owner()) m_controller.inform_sensors(*owner, collection.property_index());
}

void CDPSensorManager::OnTypePropertyChanged(const kernel::qType& type, std::size_t property) {
  // Iterates over a copy, so the loop holds steady if informing sensors changes the watched list.
  for (kernel::qCollection* c : std::vector<kernel::qCollection*>(watched())) {
    kernel::qItem* owner = c->owner();
    // Types are compared by address, so the owner must have exactly this type object.
    if (owner && &owner->GetType() == &type && c->property_index() == property)
      m_controller.inform_sensors(*owner, property);
  }
}

counted_ptr<CFitServer> CDPSensorManager::CreateCollectionPort(kernel::qCollection& collection) {
  return counted_ptr<CFitServer>(CEntityDocItem::CreateCollectionCommunicator(collection, 0).get());
}

counted_ptr<CFitServer> CDPSensorManager::CreateItemPort(kernel::qItem& item) {
  return counted_ptr<CFitServer>(CEntityDocItem::CreateItemCommunicator(item.store(), item).get());
}
