#include "spreadsheet/knobs/gui_script_type.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/graphics_manager.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/knob_graphics.h"

namespace {

bool same_name(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

Gantt_selector* gantt_selector() {
  return dynamic_cast<Gantt_selector*>(
      Graph_resources::get_instance().GetGraphicsManager().get_custom_tool(knob_custom_tool::gantt_selector));
}

}  // namespace

CDrawArea* draw_area_showing(const kernel::qItem* item) {
  if (!item) return nullptr;
  for (CDrawArea* area : all_draw_areas()) {
    const Doc_item* owner = area ? area->GetOwner() : nullptr;
    if (!owner) continue;
    const auto* entity = dynamic_cast<const CEntityDocItem*>(owner);
    if (!entity) return nullptr;
    if (entity->GetQItem() == item) return area;
  }
  return nullptr;
}

bool Gui_script_object::call_method(std::string_view name, std::span<basic_value> args, basic_value& result) {
  const bool store = same_name(name, "StoreSelection"), restore = same_name(name, "RestoreSelection"),
             request = same_name(name, "RequestRestoreSelectionAfterRefresh");
  if (!store && !restore && !request) return false;
  result = basic_value();
  CDrawArea* area = args.size() == 1 ? draw_area_showing(result_item(args[0])) : nullptr;
  if (!area) return true;
  if (request) {
    area->Notify(area_event::restore_selection_after_refresh, 0, 0);
    return true;
  }
  Gantt_selector* selector = gantt_selector();
  if (!selector) return true;
  if (store)
    selector->save_selection(area);
  else
    selector->restore_selection(area);
  return true;
}

void register_gui_script_type(Viz_interpreter& basic) {
  auto gui = std::make_shared<Gui_script_object>();
  basic.register_script_type(Gui_script_object::type_name, gui);
  if (basic_value* v = basic.runtime().variable(Gui_script_object::variable); v && v->is_empty())
    *v = basic_value::from_object(gui);
}
