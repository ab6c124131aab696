#pragma once
// The system object's item clipboard slots: "CopyItem" and "CutItem" (an
// item, or a collection for all its elements) and "PasteItem" (a
// collection: the pasted item when exactly one was pasted, else Nothing), and
// "SelectAllInFocusedArea" (every shape of the drawing that has the focus).
// Any other argument does nothing; a refusal raises its reason as a Basic
// error, having changed nothing.

namespace kernel {
class iSystem_ext;
}

void add_item_clipboard_system_slots(kernel::iSystem_ext& system);
