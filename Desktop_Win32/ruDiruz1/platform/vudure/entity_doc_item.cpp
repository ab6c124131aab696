#include "platform/vudure/entity_doc_item.h"

CEntityDocItem::CEntityDocItem(kernel::qStore& store, const kernel::qItem& item) : m_store(&store), m_id(item.GetId()) {
  SetDataItem(const_cast<kernel::qItem*>(&item));
}

kernel::qItem* CEntityDocItem::GetQItem() const { return m_store->find_item(m_id); }

const kernel::qType* CEntityDocItem::GetEntityType() const {
  kernel::qItem* item = GetQItem();
  return item ? &item->GetType() : nullptr;
}

counted_ptr<CEntityDocItem> CEntityDocItem::CreateItemCommunicator(kernel::qStore& store, const kernel::qItem& item) {
  return counted_ptr<CEntityDocItem>(new CEntityDocItem(store, item));
}
