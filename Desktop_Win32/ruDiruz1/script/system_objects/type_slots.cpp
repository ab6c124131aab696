#include "script/system_objects/type_slots.h"

#include <memory>
#include <utility>

#include "editor/text/expression_type_resolver.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"

bool Basic_type_ref::get_property(std::string_view name, basic_value& out) {
  if (basic_names_equal(name, "Name")) {
    out = basic_value::from_string(m_name);
    return true;
  }
  if (basic_names_equal(name, "Id")) {
    out = basic_value::from_int(m_id);
    return true;
  }
  return false;
}

void add_type_system_slots(kernel::iSystem_ext& system, std::function<kernel::qStore*()> current_store) {
  auto store_of = std::make_shared<std::function<kernel::qStore*()>>(std::move(current_store));
  system.add_slot("ResolveControlExpressionType", [store_of](kernel::Slot_arguments& a) {
    kernel::qStore* store = *store_of ? (*store_of)() : nullptr;
    if (!store) return basic_value::from_int(0);
    const Store_type_document types(*store);
    Expression_type_resolver resolver(&types);
    // with a member name, a type that has no property of that name gives -1
    std::string member = a.text(3);
    const bool member_asked = !member.empty();
    int type = type_failure;
    const basic_value given = a.value(0);
    if (const auto* record = given.is_object() ? dynamic_cast<const Dialog_control_record*>(given.object().get()) : nullptr) {
      // a control of a built dialog, over its definition's records
      kernel::CDialogDef dialog;
      long id = 0;
      if (record->control_record(dialog, id))
        for (const kernel::CControlDef& control : dialog.controls)
          if (control.id == id) {
            type = resolver.resolve_control_def(control, dialog, a.number(1), a.number(2), -1, &member);
            break;
          }
    } else {
      const basic_object_ref object = a.item(0);
      const auto* stored = dynamic_cast<const kernel::Basic_store_item*>(object.get());
      if (stored && !stored->item().is_deleted())
        type = resolver.resolve(stored->item(), a.number(1), a.number(2), -1, &member);
    }
    resolver.clear_result();
    if (member_asked && member.empty()) type = type_failure;
    return basic_value::from_int(type);
  });
  system.add_slot("ResolveExpressionType", [store_of](kernel::Slot_arguments& a) {
    kernel::qStore* store = *store_of ? (*store_of)() : nullptr;
    if (!store) return basic_value();
    const kernel::qType* self = store->GetEntityType(a.text(0));
    if (!self) return basic_value();
    const Store_type_document types(*store);
    Expression_type_resolver resolver(&types);
    resolver.set_position_limit(-1);
    const int id = resolver.resolve_member(a.text(1), self->GetId(), -1);
    resolver.clear_result();
    const kernel::qType* found = types.GetEntityType(id);
    const kernel::qType* named = found ? store->GetEntityType(found->GetName()) : nullptr;
    if (!named) return basic_value();
    return basic_value::from_object(std::make_shared<Basic_type_ref>(named->GetName(), named->GetId()));
  });
}
