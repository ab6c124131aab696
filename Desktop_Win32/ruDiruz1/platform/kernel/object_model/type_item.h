// The item that stands for a type in its store.
#pragma once

namespace kernel {

class qItem;
class qStore;
class qType;

// The "sysEntityType" item whose "TypeName" is the type's name; null when there is none.
[[nodiscard]] qItem* find_type_item(const qStore& store, const qType& type);

}  // namespace kernel
