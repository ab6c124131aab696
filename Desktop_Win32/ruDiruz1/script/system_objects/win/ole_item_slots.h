#pragma once
// The system object's OLE item slots: "GetOleItemType" (value) answers 1
// for a linked object, 2 for an embedded one, 3 for a static picture and 0
// for a value that holds no OLE object; "GetOleItemText" (value, form) its
// full type name (1), short name (2), application name (3) or, form 10, a
// linked object's source; empty where there is none.

#include <string>

namespace kernel {
class iSystem_ext;
}

class Ole_client_item;

[[nodiscard]] long ole_item_type(const Ole_client_item& item);
[[nodiscard]] std::string ole_item_text(const Ole_client_item& item, long form);

void add_ole_item_system_slots(kernel::iSystem_ext& system);
