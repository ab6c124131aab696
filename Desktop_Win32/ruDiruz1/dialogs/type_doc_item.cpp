/*
 * Resolves the type by its stored name on each call instead of keeping a pointer to it. The store
 * itself is held by bare pointer and must outlive the object.
 */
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
