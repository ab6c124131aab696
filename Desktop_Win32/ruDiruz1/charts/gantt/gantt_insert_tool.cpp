#include "charts/gantt/gantt_insert_tool.h"

#include <cmath>

#include "charts/gantt/gantt_tool_rules.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/multi_layer.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/window/table_graphics.h"

Gantt_click locate_gantt_click(CDrawArea* draw_area, const Vu_rect& logical) {
  Gantt_click click;
  auto* area = dynamic_cast<Graphics_container_area*>(draw_area);
  Graphics_container* container = area ? area->get_container() : nullptr;
  auto* holder = container ? dynamic_cast<Table_graphics*>(container->get_holder()) : nullptr;
  Data_set_spreadsheet_presenter_with_sensors* presenter = holder ? holder->presenter() : nullptr;
  const auto* calc = presenter ? dynamic_cast<const CMultiLayerCalcManager*>(container->get_shape_manager()) : nullptr;
  if (!presenter || !calc) return click;
  click.presenter = presenter;
  click.calc = calc;
  const bool time_horizontal = calc->time_is_horizontal();
  click.along_time = time_horizontal ? logical.left : logical.top;
  const std::int32_t along_rows = time_horizontal ? logical.top : logical.left;
  std::vector<int> heights;
  heights.reserve(static_cast<std::size_t>(presenter->visible_rows()));
  for (int r = 0; r < presenter->visible_rows(); ++r) heights.push_back(presenter->row(r).height);
  click.row = gantt_row_at(heights, along_rows);
  return click;
}

Gantt_insert_activity_tool::Gantt_insert_activity_tool() : CInsertFigureTool(gantt_tool::insert_activity, 0, 0) {
  SetToolFlags(GetToolFlags() & ~1u);
}

std::vector<CShape*> Gantt_insert_activity_tool::CreateShapes(const Vu_rect& logical) {
  m_created_item = nullptr;
  m_error.clear();
  const Gantt_click click = locate_gantt_click(GetArea(), logical);
  Data_set_spreadsheet_presenter_with_sensors* presenter = click.presenter;
  if (!presenter) {
    m_error = "no table under the Gantt column";
    return {};
  }
  // a presentation may name its own operation
  std::string expression = add_task_expression;
  if (const auto* settings = presenter->general_settings())
    if (const std::string* own = settings->get_expression_def(add_task_definition); own && !own->empty())
      expression = *own;
  const int row = click.row;
  if (row < 0) {
    m_error = "no row there";
    return {};
  }
  const vq_date clicked = click.calc->logical_to_time(click.along_time);
  if (clicked.IsNull()) {
    m_error = "no date there";
    return {};
  }
  const double first = std::floor(vq_date_to_serial(clicked));  // midnight of the clicked day
  // the activity and its dates: one undo step
  qThread* thread = kernel::current_calling_thread();
  kernel::Undo_section undo(thread);
  kernel::qItem* made = presenter->insert_item_after_row(row, expression);
  if (!made) {
    m_error = "no activity was made";
    return {};
  }
  made->set_value("Start", kernel::q_date{first + day_start});
  made->set_value("Finish", kernel::q_date{first + day_end});
  if (thread && thread->store_state) thread->commit_transaction(true, false);
  m_created_item = made;
  return {};
}
