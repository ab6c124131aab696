#pragma once
// The system object's OLE item slots: "GetOleItemType" (value) answers 1
// for a linked object, 2 for an embedded one, 3 for a static picture and 0
// for a value that holds no OLE object; "GetOleItemText" (value, form) its
// full type name (1), short name (2), application name (3) or, form 10, a
// linked object's source; empty where there is none. "InsertOleObject" ()
// asks for a new object in the system's insert-object dialog and gives its
// storage's bytes; a cancelled dialog or a failed creation raises error 81.
// "GetOleObjectWidth" and "GetOleObjectHeight" (value) give the object's
// size in HIMETRIC units, 0 without an object or a size.

#include <windows.h>

#include <string>

#include "platform/zoZE010/vq_memory.h"

namespace kernel {
class iSystem_ext;
}

class Ole_client_item;

inline constexpr int ole_creation_error = 81;
inline constexpr const char* ole_creation_text = "Error in OLE creation";

// A new object made by the server the user picks in the insert-object
// dialog (create new only), saved into a storage: its bytes. Raises error
// 81 when the dialog is cancelled or the object cannot be made or saved.
[[nodiscard]] vq_memory insert_ole_object(HWND owner);

[[nodiscard]] long ole_item_type(const Ole_client_item& item);
[[nodiscard]] std::string ole_item_text(const Ole_client_item& item, long form);

void add_ole_item_system_slots(kernel::iSystem_ext& system);
