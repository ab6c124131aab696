#include "charts/gantt/gantt_description_tool.h"

#include <algorithm>

#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "charts/gantt/gantt_undo_step.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/tree_graphic_rows.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "spreadsheet/window/table_graphics.h"

Gantt_description_insert_tool::Gantt_description_insert_tool()
    : CInsertFigureTool(gantt_tool::insert_description, 0, 0) {
  SetToolFlags(GetToolFlags() & ~1u);
}

namespace {

// Descriptions go only into a data set that tells what its first level is
// and is neither grouped nor typed.
bool takes_descriptions(const iRow_presenter& presenter) {
  kernel::Subcollection_info info;
  return gantt_takes_descriptions(presenter.first_subcollection_info(info) ? &info : nullptr);
}

// A description of the activity in the clicked row, made by the Basic
// expression (self: the activity) and dated from `date` to `end` (null: no
// end); one undo step. Null, with the reason, when none was made: a failure
// takes back what Basic made.
kernel::qItem* add_description(const Gantt_click& click, const std::string& expression, vq_date date, vq_date end,
                               std::string& error) {
  iRow_presenter* presenter = click.presenter;
  Presentation_contract* contract = presenter ? presenter->contract().get() : nullptr;
  if (expression.empty()) {
    error = "no insert expression";
    return nullptr;
  }
  if (!presenter) {
    error = "no table under the Gantt column";
    return nullptr;
  }
  if (!contract || !contract->graphic_rows || !contract->graphic_rows->definition().has_descriptions()) {
    error = "the presentation shows no descriptions";
    return nullptr;
  }
  if (!takes_descriptions(*presenter)) {
    error = "the data set is grouped or typed";
    return nullptr;
  }
  const int row = click.row;
  kernel::qItem* owner = row >= 0 ? activity_item(presenter->row(row).item) : nullptr;
  if (!owner) {
    error = row < 0 ? "no row there" : "no activity in the row";
    return nullptr;
  }
  if (date.IsNull()) {
    error = "no date there";
    return nullptr;
  }
  qThread* thread = kernel::current_calling_thread();
  Viz_interpreter* basic = thread_interpreter();
  if (!thread || !basic) {
    error = "no store or Basic";
    return nullptr;
  }
  const kernel::Gantt_rows_definition& definition = contract->graphic_rows->definition();
  // the description and its dates: one undo step; a failure takes them back
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  kernel::qItem* description = nullptr;
  const bool dated = gantt_one_undo_step(thread, [&] {
    basic_value made;
    bool ok = false;
    try {
      ok = commander.evaluate_ui(made, expression, gantt_basic_object(*basic, owner));
    } catch (const basic_exeption& e) {
      error = e.what();
    }
    description = ok ? result_item(made) : nullptr;
    if (description && description->set_value(definition.description_date, kernel::q_date{vq_date_to_serial(date)}) &&
        (end.IsNull() || definition.description_end.empty() ||
         description->set_value(definition.description_end, kernel::q_date{vq_date_to_serial(end)})))
      return true;
    if (error.empty()) error = ok && !description ? "the operation made no description" : commander.last_error();
    if (error.empty()) error = "the description could not be dated";
    return false;
  });
  return dated ? description : nullptr;
}

}  // namespace

std::vector<CShape*> Gantt_description_insert_tool::CreateShapes(const Vu_rect& logical) {
  m_error.clear();
  const Gantt_click click = locate_gantt_click(GetArea(), logical);
  const vq_date clicked = click.calc ? click.calc->logical_to_time(click.along_time) : vq_date{};
  m_created_item = add_description(click, insert_expression, clicked, {}, m_error);
  return {};
}

// --- insert over a range ---

Gantt_description_delayed_insert_tool::Gantt_description_delayed_insert_tool()
    : CDelayedInsertTool(gantt_tool::insert_description_range, 0, 0) {
  SetToolFlags(GetToolFlags() & ~1u);
}

bool Gantt_description_delayed_insert_tool::OnBeginTracking(std::int32_t x, std::int32_t y) {
  m_created_item = nullptr;
  m_error = "no range dragged";
  return CDelayedInsertTool::OnBeginTracking(x, y);
}

void Gantt_description_delayed_insert_tool::insert_range() { insert_description(); }

void Gantt_description_delayed_insert_tool::insert_description() {
  m_created_item = nullptr;
  m_error.clear();
  CEntityShapeManager* manager = GetEntityShapeManager();
  CDrawArea* area = GetArea();
  if (!manager || !area) {
    m_error = "no shape manager";
    return;
  }
  area->UnselectAll(false);
  manager->SetMode(shape_manager_mode::inserting, true);
  const Vu_point first = range_first(), second = range_second();
  const Gantt_click click = locate_gantt_click(area, {first.x, first.y, first.x, first.y});
  vq_date from, to;
  if (click.calc) {
    const bool horizontal = click.calc->time_is_horizontal();
    const std::int32_t a = horizontal ? first.x : first.y, b = horizontal ? second.x : second.y;
    from = click.calc->logical_to_time(std::min(a, b));
    to = click.calc->logical_to_time(std::max(a, b));
  }
  m_created_item = add_description(click, insert_expression, from, to, m_error);
  manager->SetMode(shape_manager_mode::inserting, false);
  if (!m_created_item) return;
  // the rows gave it its shape: the new description is the selection
  for (CShape* s = manager->get_first(); s; s = manager->get_next(s))
    if (dynamic_cast<CDescriptionShape*>(s) && s->GetQItem() == m_created_item) {
      area->SelectShape(s, select_flag::activate);
      break;
    }
  area->UpdateArea(false, 0, nullptr);
}

// --- relink ---

namespace {

bool is_bar(const CShape* s) noexcept { return s && s->GetTemplateKey() == knob_template::bar && s->GetQItem(); }

bool time_is_horizontal(const CDrawArea* area) {
  const auto* calc = area ? dynamic_cast<const CMultiLayerCalcManager*>(area->GetShapeManager()) : nullptr;
  return !calc || calc->time_is_horizontal();
}

CShape* bar_under(CDrawArea& area, Vu_point at) {
  for (CShape* s : area.shapes_in({at.x, at.y, at.x, at.y}, true))
    if (is_bar(s) && s->CanBeDrawn(area) && s->HitTest(at, area) != hit_code::none) return s;
  return nullptr;
}

const kernel::Gantt_rows_definition* rows_definition(CDrawArea* area) {
  const Gantt_click click = locate_gantt_click(area, {});
  Presentation_contract* contract = click.presenter ? click.presenter->contract().get() : nullptr;
  return contract && contract->graphic_rows ? &contract->graphic_rows->definition() : nullptr;
}

}  // namespace

Gantt_description_link_tool::Gantt_description_link_tool()
    : CLinkTool(gantt_tool::relink_description, Gantt_link_tool::description_template),
      m_template(gantt_link_template(Gantt_link_tool::description_template)) {
  SetTemplateStrings(m_template.create, m_template.start, m_template.end);
  SetDrawLinkLineMode(0);
  SetToolFlags(GetToolFlags() & ~1u);
}

CDescriptionShape* Gantt_description_link_tool::shape_of(const kernel::qItem* description) const {
  CShapeManager* m = GetArea() && description ? GetArea()->GetShapeManager() : nullptr;
  for (CShape* s = m ? m->get_first() : nullptr; s; s = m->get_next(s))
    if (auto* d = dynamic_cast<CDescriptionShape*>(s); d && d->GetQItem() == description) return d;
  return nullptr;
}

CShape* Gantt_description_link_tool::GetLinkTarget(std::int32_t x, std::int32_t y) {
  CDrawArea* area = GetArea();
  return area ? bar_under(*area, {x, y}) : nullptr;
}

bool Gantt_description_link_tool::OnBeginTracking(std::int32_t x, std::int32_t y) {
  m_moved_item = m_description = nullptr;
  m_error.clear();
  m_target = m_created = m_start_shape = nullptr;
  m_current = {x, y};
  SetFailEndLink(false);
  CDrawArea* area = GetArea();
  if (!area) return false;
  CDescriptionShape* dragged = nullptr;
  for (std::size_t i = 0; i < area->GetSelectionCount() && !dragged; ++i)
    dragged = dynamic_cast<CDescriptionShape*>(area->GetSelectedAt(i));
  if (!dragged || !dragged->GetQItem() || dragged->GetQItem()->is_deleted()) {
    m_error = "no description selected";
    return false;
  }
  m_description = dragged->GetQItem();
  m_start_shape = dragged;
  const Vu_rect r = dragged->GetRect(area, false);
  m_grip = time_is_horizontal(area) ? r.left - x : r.top - y;
  // the template's start action, on the description
  if (!m_template.start.empty()) {
    Viz_interpreter* basic = thread_interpreter();
    if (!basic || !Gantt_choice_runner(*basic).execute(m_template.start, m_description, nullptr)) {
      m_error = "the start action failed";
      return false;
    }
  }
  return true;
}

int Gantt_description_link_tool::OnLButtonUp(std::int32_t x, std::int32_t y, bool physical) {
  if (physical) m_device = {x, y};
  return CLinkTool::OnLButtonUp(x, y, physical);
}

void Gantt_description_link_tool::OnMouseMove(std::int32_t x, std::int32_t y, bool physical) {
  if (!is_tracking()) return;
  if (physical) {
    m_device = {x, y};
    _Convert(x, y);
  }
  m_current = {x, y};
  m_moved = true;
  m_target = GetLinkTarget(x, y);
  // the description's outline follows the pointer
  CDrawArea* area = GetArea();
  CDescriptionShape* shape = shape_of(m_description);
  if (!area) return;
  if (!shape) {
    area->set_tracking_outlines({});
    return;
  }
  Vu_rect r = shape->GetRect(area, false);
  const std::int32_t dx = x - m_start.x, dy = y - m_start.y;
  area->set_tracking_outlines({{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}});
}

void Gantt_description_link_tool::OnEndTracking() {
  CDrawArea* area = GetArea();
  if (area) area->set_tracking_outlines({});
  CShape* target = m_target;
  m_target = nullptr;
  kernel::qItem* description = m_description;
  if (!area || !description || description->is_deleted()) {
    m_error = "the description is gone";
    SetFailEndLink(true);
    return;
  }
  if (m_current == m_start) {
    m_error = "not moved";
    return;
  }
  CDrawArea* target_area = area;
  Vu_point at = m_current;
  if (!target && CanLinkBetweenViews())
    if (Link_view_locator* views = link_view_locator()) {
      // released over another view's drawing: a bar there takes it
      Vu_point there;
      if (CDrawArea* other = views->area_at(*area, m_device, there); other && other != area)
        if (CShape* bar = bar_under(*other, there)) {
          target = bar;
          target_area = other;
          at = there;
        }
    }
  qThread* thread = kernel::current_calling_thread();
  if (!thread || !thread_interpreter()) {
    m_error = "no store or Basic";
    return;
  }
  // one undo step; a failing step takes the others back
  if (!gantt_one_undo_step(thread, [&] {
        return target ? attach_to_bar(*description, *target, *target_area, at) : drop_on_row(*description, at);
      })) {
    SetFailEndLink(true);
    return;
  }
  m_moved_item = description;
}

bool Gantt_description_link_tool::attach_to_bar(kernel::qItem& description, CShape& bar, CDrawArea& area, Vu_point at) {
  kernel::qItem* activity = bar.GetQItem();
  if (m_template.end.empty()) {
    m_error = "no link template";
    return false;
  }
  const Vu_rect r = bar.GetRect(&area, false);
  const int hit = time_is_horizontal(&area) ? gantt_link_end_hit(r.left, r.right, at.x, false)
                                            : gantt_link_end_hit(r.top, r.bottom, at.y, false);
  std::string own;
  const bool has_own = bar.getTextProperty(bar_property::pin_statement, hit, own);
  Gantt_choice_runner basic(*thread_interpreter());
  if (!basic.execute(m_template.end, &description, activity)) {
    m_error = basic.error();
    return false;
  }
  for (const std::string& statement : gantt_pin_statements(has_own ? &own : nullptr, m_template.pin_target, hit))
    if (!basic.execute(statement, &description, activity)) {
      m_error = basic.error();
      return false;
    }
  return true;
}

bool Gantt_description_link_tool::drop_on_row(kernel::qItem& description, Vu_point at) {
  const Gantt_click click = locate_gantt_click(GetArea(), {at.x, at.y, at.x, at.y});
  const kernel::Gantt_rows_definition* definition = rows_definition(GetArea());
  kernel::qItem* owner =
      click.presenter && click.row >= 0 ? activity_item(click.presenter->row(click.row).item) : nullptr;
  if (!owner || !definition) {
    m_error = click.row < 0 ? "no row there" : "no activity in the row";
    return false;
  }
  if (!takes_descriptions(*click.presenter)) {
    m_error = "the data set is grouped or typed";
    return false;
  }
  const vq_date date = click.calc->logical_to_time(click.along_time + m_grip);
  if (date.IsNull() || m_template.end.empty()) {
    m_error = date.IsNull() ? "no date there" : "no link template";
    return false;
  }
  Gantt_choice_runner basic(*thread_interpreter());
  if (!basic.execute(m_template.end, &description, owner)) {
    m_error = basic.error();
    return false;
  }
  if (!description.set_value(definition->description_date, kernel::q_date{vq_date_to_serial(date)})) {
    m_error = "the description could not be dated";
    return false;
  }
  return true;
}
