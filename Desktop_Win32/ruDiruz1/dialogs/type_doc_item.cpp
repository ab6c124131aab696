#include "dialogs/type_doc_item.h"

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"

CTypeDocItem::CTypeDocItem(kernel::qStore& store, const kernel::qType& type, std::string member)
    : m_store(&store), m_type(type.GetName()), m_member(std::move(member)) {}

const kernel::qType* CTypeDocItem::GetEntityType() const { return m_store->GetEntityType(m_type); }

kernel::qItem* CTypeDocItem::GetDocItem() const {
  const kernel::qType* type = GetEntityType();
  return type ? find_type_item(*m_store, *type) : nullptr;
}

kernel::qItem* find_type_item(const kernel::qStore& store, const kernel::qType& type) {
  const kernel::qType* types = store.GetEntityType("sysEntityType");
  const kernel::qCollection* all = types ? types->GetQAllItemCollection() : nullptr;
  if (!all) return nullptr;
  const int name = types->get_property_index("TypeName");
  if (name < 0) return nullptr;
  for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) {
    kernel::qItem* item = all->GetItemAtPos(i);
    if (!item || item->is_deleted()) continue;
    const auto text = item->raw_property(static_cast<std::size_t>(name)).as_string();
    if (text && text->size() == type.GetName().size() && kernel::names_equal(*text, type.GetName())) return item;
  }
  return nullptr;
}
