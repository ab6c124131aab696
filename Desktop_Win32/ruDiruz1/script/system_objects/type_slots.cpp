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

bool Basic_grid_type_def::get_property(std::string_view name, basic_value& out) {
  const std::pair<const char*, int> numbers[] = {{"Id", m_figures.id},
                                                 {"Columns", m_figures.columns},
                                                 {"FixedColumns", m_figures.fixed_columns},
                                                 {"HeaderRows", m_figures.header_rows},
                                                 {"FooterRows", m_figures.footer_rows}};
  for (const auto& [key, value] : numbers)
    if (basic_names_equal(name, key)) {
      out = basic_value::from_int(value);
      return true;
    }
  if (basic_names_equal(name, "Working")) {
    out = basic_value::from_bool(m_figures.working);
    return true;
  }
  return false;
}

namespace {
// The definition of the id, made (bound to the grid type item of that number,
// when the store has one) and kept when the storage has none.
kernel::CGridTypeDef& grid_type_definition(kernel::qStore& store, std::int32_t id) {
  kernel::CUIStorage& ui = store.ui_storage();
  if (kernel::CGridTypeDef* found = ui.findGridTypeDef(id, "")) return *found;
  const kernel::qItem* item = id > 0 ? store.find_item(kernel::Item_id{0, static_cast<std::uint32_t>(id)}) : nullptr;
  if (item && !item->is_deleted() && item->GetType().GetName() == "GridType") return ui.grid_type_def_for(*item);
  return ui.add_grid_type_def(std::make_unique<kernel::CGridTypeDef>(id, ""));
}
}  // namespace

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
  system.add_slot("GetGridTypeDefinition", [store_of](kernel::Slot_arguments& a) {
    kernel::qStore* store = *store_of ? (*store_of)() : nullptr;
    if (!store) return basic_value();
    const kernel::CGridTypeDef& d = grid_type_definition(*store, a.number(0));
    return basic_value::from_object(std::make_shared<Basic_grid_type_def>(Basic_grid_type_def::Figures{
        d.grid_type_id(), d.column_count(), d._getFixedColumns(), d.header_rows(), d.footer_rows(), d.isWorking()}));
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
