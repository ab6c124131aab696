#include "platform/vudure/entity_doc_item.h"

#include "platform/kernel/binding/fit_codes.h"

namespace {
CEntityDocItem::Menu_filler g_menu_filler = nullptr;
}  // namespace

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

void CEntityDocItem::SetMenuFiller(Menu_filler filler) noexcept { g_menu_filler = filler; }

bool CEntityDocItem::OnServerCall(Fit_call& call) {
  if (call.code != fit_code::call_build_menu || call.a != 1 || !call.menu || !g_menu_filler) return false;
  kernel::qItem* item = GetQItem();
  if (!item || !g_menu_filler(*item, call.menu)) return false;
  call.result = 1;
  return true;
}
