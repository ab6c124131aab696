#include "platform/vudure/entity_doc_item.h"

#include <vector>

#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"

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

namespace {

class Entity_doc_collection : public CEntityDocItem {
public:
  Entity_doc_collection(kernel::qCollection& collection, kernel::qItem& owner) : CEntityDocItem(owner.store(), owner) {
    const std::int32_t n = collection.GetItemsNo();
    SetMultiDataServers(0, n - 1);
    for (std::int32_t i = 0; i < n; ++i)
      if (kernel::qItem* element = collection.GetItemAtPos(i); element && !element->is_deleted()) {
        m_elements.push_back(CreateItemCommunicator(element->store(), *element));
        link(m_elements.back().get(), 0, static_cast<int>(m_elements.size()) - 1);
      }
  }
  ~Entity_doc_collection() override {
    for (std::size_t i = 0; i < m_elements.size(); ++i) link(nullptr, 0, static_cast<int>(i));
  }

  int get_data_server(CFitClient*& server) override {
    if (data_server_count() > 1) {
      server = this;
      return 2;
    }
    return CEntityDocItem::get_data_server(server);
  }

private:
  std::vector<counted_ptr<CEntityDocItem>> m_elements;
};

}  // namespace

counted_ptr<CEntityDocItem> CEntityDocItem::CreateCollectionCommunicator(kernel::qCollection& collection, int) {
  kernel::qItem* owner = collection.owner();
  if (!owner || owner->is_deleted()) return {};
  return counted_ptr<CEntityDocItem>(new Entity_doc_collection(collection, *owner));
}

std::shared_ptr<Doc_item> CEntityDocItem::CreateItemCommunicator(kernel::qItem* item) {
  if (!item) return nullptr;
  counted_ptr<CEntityDocItem> held = CreateItemCommunicator(item->store(), *item);
  CEntityDocItem* raw = held.get();
  return std::shared_ptr<Doc_item>(static_cast<Doc_item*>(raw), [held](Doc_item*) mutable { held = nullptr; });
}

void CEntityDocItem::SetMenuFiller(Menu_filler filler) noexcept { g_menu_filler = filler; }

bool CEntityDocItem::OnLongData(std::int32_t id, Fit_long_data& out) {
  if (id != fit_code::edit_right_held) return false;
  const kernel::qItem* item = GetQItem();
  if (!item) return false;
  out.number = item->store().layer(item->GetId().origin).read_only ? 0 : 1;
  return true;
}

bool CEntityDocItem::OnServerCall(Fit_call& call) {
  if (call.code != fit_code::call_build_menu || call.a != 1 || !call.menu || !g_menu_filler) return false;
  kernel::qItem* item = GetQItem();
  if (!item || !g_menu_filler(*item, call.menu)) return false;
  call.result = 1;
  return true;
}
