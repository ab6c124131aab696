#include "charts/gantt/gantt_description_tool.h"

#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/multi_layer.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/presenter.h"
#include "spreadsheet/window/table_graphics.h"

Gantt_description_insert_tool::Gantt_description_insert_tool()
    : CInsertFigureTool(gantt_tool::insert_description, 0, 0) {
  SetToolFlags(GetToolFlags() & ~1u);
}

std::vector<CShape*> Gantt_description_insert_tool::CreateShapes(const Vu_rect& logical) {
  m_created_item = nullptr;
  m_error.clear();
  if (insert_expression.empty()) {
    m_error = "no insert expression";
    return {};
  }
  const Gantt_click click = locate_gantt_click(GetArea(), logical);
  Data_set_spreadsheet_presenter_with_sensors* presenter = click.presenter;
  Presentation_contract* contract = presenter ? presenter->contract().get() : nullptr;
  if (!presenter) {
    m_error = "no table under the Gantt column";
    return {};
  }
  if (!contract || !contract->graphic_rows || !contract->graphic_rows->definition().has_descriptions()) {
    m_error = "the presentation shows no descriptions";
    return {};
  }
  const int row = click.row;
  kernel::qItem* owner = row >= 0 ? activity_item(presenter->row(row).item) : nullptr;
  if (!owner) {
    m_error = row < 0 ? "no row there" : "no activity in the row";
    return {};
  }
  const vq_date clicked = click.calc->logical_to_time(click.along_time);
  if (clicked.IsNull()) {
    m_error = "no date there";
    return {};
  }
  qThread* thread = kernel::current_calling_thread();
  Viz_interpreter* basic = thread_interpreter();
  if (!thread || !basic) {
    m_error = "no store or Basic";
    return {};
  }
  // the description and its date: one undo step; a failure takes both back
  kernel::Undo_section undo(thread);
  const std::size_t mark = thread->open_change_count();
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  basic_value made;
  basic_object_ref self;
  if (Basic_object_binder* binder = basic->object_binder())
    self = binder->bind(*owner);
  else
    self = std::make_shared<Basic_target_object>(*owner);
  bool ok = false;
  try {
    ok = commander.evaluate_ui(made, insert_expression, self);
  } catch (const basic_exeption& e) {
    m_error = e.what();
  }
  kernel::qItem* description = ok ? result_item(made) : nullptr;
  const std::string& date_property = contract->graphic_rows->definition().description_date;
  if (!description || !description->set_value(date_property, kernel::q_date{vq_date_to_serial(clicked)})) {
    if (m_error.empty()) m_error = ok && !description ? "the operation made no description" : commander.last_error();
    if (m_error.empty()) m_error = "the description could not be dated";
    thread->rollback_transaction(mark);
    return {};
  }
  if (thread->store_state) thread->commit_transaction(true, false);
  m_created_item = description;
  return {};
}
