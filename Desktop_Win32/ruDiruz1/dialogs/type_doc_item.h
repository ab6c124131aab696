#pragma once
// A type of the store, or one member of it, as a data server that an explorer
// shows. It holds the type by name, so it does not outlive the type: once the
// store has no type of that name it shows nothing.

#include <string>

#include "platform/kernel/object_model/type_item.h"
#include "platform/kernel/binding/fit_client.h"

namespace kernel {
class qItem;
class qStore;
class qType;
}  // namespace kernel

class CTypeDocItem : public CFitServer {
public:
  CTypeDocItem(kernel::qStore& store, const kernel::qType& type, std::string member = {});

  // The live type, null once the store has none of its name.
  [[nodiscard]] const kernel::qType* GetEntityType() const;
  [[nodiscard]] const std::string& type_name() const noexcept { return m_type; }
  [[nodiscard]] const std::string& member() const noexcept { return m_member; }
  [[nodiscard]] kernel::qStore& store() const noexcept { return *m_store; }
  // The type's own item ("sysEntityType" naming it), null when it has none.
  [[nodiscard]] kernel::qItem* GetDocItem() const override;

private:
  kernel::qStore* m_store;
  std::string m_type;
  std::string m_member;
};

using kernel::find_type_item;
