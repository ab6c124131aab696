/*
 * Connects Basic slots to the entity clipboard, to invariant texts and to the focused drawing.
 * Arguments are first resolved from Basic objects to live store items or collections, and an
 * argument that is neither makes the slot do nothing. Clipboard refusals come back as a text and
 * are raised as Basic errors. Editing an item's invariants goes through its communicator, which
 * must hold or grant the edit right before the store is written.
 */
#include "script/system_objects/item_clipboard_slots.h"

#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/object_model/type_item.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/entity_clipboard.h"

namespace {

using kernel::Slot_arguments;

// A deleted item counts as no item, so a script still holding its object has no effect through
// these slots. An empty reference also gives null.
kernel::qItem* item_of(const basic_object_ref& object) {
  const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
  return stored && !stored->item().is_deleted() ? &stored->item() : nullptr;
}

kernel::qCollection* collection_of(const basic_object_ref& object) {
  const auto* stored = dynamic_cast<const kernel::Basic_store_collection*>(object.get());
  return stored ? &stored->collection() : nullptr;
}

// An item or collection object, or an item handed out as a number.
basic_object_ref object_arg(Slot_arguments& a, std::size_t i) {
  const basic_value v = a.value(i);
  return v.is_object() ? v.object() : a.item(i);
}

// The text is taken by reference because callers pass it in the same call expression that fills
// it. By value, it could be copied before the clipboard had written the reason.
void raise_unless(bool ok, const std::string& error) {
  if (!ok) throw_basic_exeption(error);
}

// The store behind the interpreter running on this thread; null when there is no interpreter or
// its binder is not a store binder.
kernel::qStore* current_store() {
  Viz_interpreter* basic = thread_interpreter();
  auto* host = basic ? dynamic_cast<kernel::Basic_store*>(basic->object_binder()) : nullptr;
  return host ? &host->store() : nullptr;
}

}  // namespace

std::string invariant_stub(std::string_view type, std::string_view operation) {
  return "\n\ncontext " + std::string(type) + "::" + std::string(operation) +
         "()\npre:  'TO DO: type precondition here\npost: 'TO DO: type postcondition here\n\n";
}

// Asks in two steps through a temporary client: first whether the right is already held, and only
// on a plain "no" (number 0) for the right itself, which is granted when the call is answered with
// result 0. An unanswered first question means not editable, and the right is then not requested.
bool ensure_item_editable(kernel::qItem& item) {
  counted_ptr<CEntityDocItem> communicator = CEntityDocItem::CreateItemCommunicator(item.store(), item);
  CFitClient asking;
  asking.link(communicator.get(), 0, 0);
  Fit_long_data held;
  bool editable = false;
  if (asking.GetLongData(fit_code::edit_right_held, held)) {
    if (held.number != 0) {
      editable = true;
    } else {
      Fit_call call;
      call.code = fit_code::call_edit_right;
      editable = asking.CallServer(call) && call.result == 0;
    }
  }
  // The client lets go of the communicator while the counted pointer still keeps it alive.
  asking.link(nullptr, 0, 0);
  return editable;
}

void add_item_clipboard_system_slots(kernel::iSystem_ext& system) {
  system.add_slot("CopyItem", [](Slot_arguments& a) {
    const basic_object_ref what = object_arg(a, 0);
    std::string error;
    if (kernel::qItem* item = item_of(what))
      raise_unless(CEntityClipboard::CopyItem({item}, &error), error);
    else if (kernel::qCollection* collection = collection_of(what))
      raise_unless(CEntityClipboard::CopyPort(*collection, &error), error);
    return basic_value();
  });
  // Differs from copying in that the calling thread is handed on to the clipboard.
  system.add_slot("CutItem", [](Slot_arguments& a) {
    const basic_object_ref what = object_arg(a, 0);
    std::string error;
    qThread* thread = kernel::current_calling_thread();
    if (kernel::qItem* item = item_of(what))
      raise_unless(CEntityClipboard::CutItem({item}, thread, &error), error);
    else if (kernel::qCollection* collection = collection_of(what))
      raise_unless(CEntityClipboard::CutPort(*collection, thread, &error), error);
    return basic_value();
  });
  system.add_slot("PasteItem", [](Slot_arguments& a) {
    kernel::qCollection* into = collection_of(object_arg(a, 0));
    if (!into) return basic_value::nothing();
    std::vector<kernel::qItem*> pasted;
    std::string error;
    raise_unless(CEntityClipboard::PasteItem(*into, pasted, kernel::current_calling_thread(), &error), error);
    Viz_interpreter* basic = thread_interpreter();
    // The paste has already happened here; only the answer depends on this test. Three pasted
    // items, or one without a binder to wrap it, give Nothing.
    if (pasted.size() != 1 || !basic || !basic->object_binder()) return basic_value::nothing();
    return basic_value::from_object(basic->object_binder()->bind(*pasted.front()));
  });
  system.add_slot("AddInvariantStub", [](Slot_arguments& a) {
    kernel::qStore* store = current_store();
    const std::string type_name = a.text(0);
    const kernel::qType* type = store ? store->GetEntityType(type_name) : nullptr;
    kernel::qItem* type_item = type ? kernel::find_type_item(*store, *type) : nullptr;
    // Checked ahead of the edit right, so the right is not requested for a type whose item cannot
    // take the text.
    if (!type_item || type_item->GetType().get_property_index("Invariants") < 0) return basic_value();
    const std::string text = type_item->get_property_str("Invariants") + invariant_stub(type->GetName(), a.text(1));
    // The new text is the old one with the stub behind it, so earlier invariants stay. Without the
    // edit right nothing is written and no error is raised.
    if (ensure_item_editable(*type_item)) store->set_property(*type_item, "Invariants", kernel::Property_value(text));
    return basic_value();
  });
  system.add_slot("TouchAccountType", [](Slot_arguments& a) {
    // The index test keeps the read away from items whose type lacks the property. The value read
    // is dropped.
    if (kernel::qItem* item = item_of(object_arg(a, 0)); item && item->GetType().get_property_index("AccountTypeKey") >= 0)
      (void)item->get_property_i32("AccountTypeKey");
    return basic_value();
  });
  system.add_slot("SelectAllInFocusedArea", [](Slot_arguments&) {
    if (CDrawArea* area = GetFocusedArea()) area->SelectAll(true);
    return basic_value();
  });
}
