#include "platform/vudure/entity_doc_item.h"

CEntityDocItem::CEntityDocItem(kernel::qStore& store, const kernel::qItem& item)
    : m_store(&store), m_id(item.GetId()), m_item(const_cast<kernel::qItem*>(&item)) {
  SetDataItem(const_cast<kernel::qItem*>(&item));
}

kernel::qItem* CEntityDocItem::GetQItem() const { return m_item && !m_item->is_deleted() ? m_item.get() : nullptr; }

const kernel::qType* CEntityDocItem::GetEntityType() const {
  kernel::qItem* item = GetQItem();
  return item ? &item->GetType() : nullptr;
}

counted_ptr<CEntityDocItem> CEntityDocItem::CreateItemCommunicator(kernel::qStore& store, const kernel::qItem& item) {
  return counted_ptr<CEntityDocItem>(new CEntityDocItem(store, item));
}

std::shared_ptr<Doc_item> CEntityDocItem::CreateItemCommunicator(kernel::qItem* item) {
  if (!item) return nullptr;
  counted_ptr<CEntityDocItem> held = CreateItemCommunicator(item->store(), *item);
  CEntityDocItem* raw = held.get();
  return std::shared_ptr<Doc_item>(static_cast<Doc_item*>(raw), [held](Doc_item*) mutable { held = nullptr; });
}
