#pragma once
// The system object's item clipboard slots: "CopyItem" and "CutItem" (an
// item, or a collection for all its elements) and "PasteItem" (a
// collection: the pasted item when exactly one was pasted, else Nothing), and
// "SelectAllInFocusedArea" (every shape of the drawing that has the focus).
// Any other argument does nothing; a refusal raises its reason as a Basic
// error, having changed nothing. Item editing: "AddInvariantStub" (type name,
// operation name) appends a contract stub to the "Invariants" text of the
// type's item when it has one and may be edited; "TouchAccountType" (item)
// reads an item's "AccountTypeKey" and changes nothing.
#include <string>
#include <string_view>

namespace kernel {
class iSystem_ext;
class qItem;
}  // namespace kernel

void add_item_clipboard_system_slots(kernel::iSystem_ext& system);

// Whether an item may be changed: its communicator holds the edit right, or
// grants it when asked; false when neither answers.
[[nodiscard]] bool ensure_item_editable(kernel::qItem& item);
// "\n\ncontext Type::Operation()\npre:  'TO DO: ..." as appended to the invariants.
[[nodiscard]] std::string invariant_stub(std::string_view type, std::string_view operation);
