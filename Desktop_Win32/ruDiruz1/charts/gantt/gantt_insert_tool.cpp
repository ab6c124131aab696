#include "charts/gantt/gantt_insert_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "charts/gantt/gantt_link_tool.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "charts/gantt/gantt_undo_step.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/threads/rw_lock_guard.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/doc_item.h"
#include "platform/vudure/graphics_container.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "spreadsheet/presentation/presentation_contract.h"
#include "spreadsheet/presentation/row_presenter.h"
#include "spreadsheet/window/table_graphics.h"

Gantt_click locate_gantt_click(CDrawArea* draw_area, const Vu_rect& logical) {
  Gantt_click click;
  auto* area = dynamic_cast<Graphics_container_area*>(draw_area);
  Graphics_container* container = area ? area->get_container() : nullptr;
  auto* holder = container ? dynamic_cast<Table_graphics*>(container->get_holder()) : nullptr;
  iRow_presenter* presenter = holder ? row_presenter_of(holder->presenter()) : nullptr;
  const auto* calc = presenter ? dynamic_cast<const CMultiLayerCalcManager*>(container->get_shape_manager()) : nullptr;
  if (!presenter || !calc) return click;
  click.presenter = presenter;
  click.calc = calc;
  const bool time_horizontal = calc->time_is_horizontal();
  click.along_time = time_horizontal ? logical.left : logical.top;
  click.along_rows = time_horizontal ? logical.top : logical.left;
  const std::int32_t along_rows = click.along_rows;
  std::vector<int> heights;
  heights.reserve(static_cast<std::size_t>(presenter->visible_rows()));
  for (int r = 0; r < presenter->visible_rows(); ++r) heights.push_back(presenter->row(r).height);
  click.row = gantt_row_at(heights, along_rows);
  return click;
}

Gantt_insert_activity_tool::Gantt_insert_activity_tool() : CInsertFigureTool(gantt_tool::insert_activity, 0, 0) {
  SetToolFlags(GetToolFlags() & ~1u);
}

namespace {

std::int32_t shape_long(const CShape& s, std::int32_t id, bool& has) {
  Shape_value v;
  has = s.getProperty(id, v);
  return has ? static_cast<std::int32_t>(v.as_long()) : 0;
}

// The room along the row axis that the bars drawn in the row with this
// serial need: from the highest top to the lowest bottom, plus the band's
// margin and gap; -1 when no bar is drawn there.
std::int32_t bars_extent(CShapeManager& manager, std::int32_t serial, const Gantt_band_layout& band) {
  if (serial == 0) return -1;
  std::int64_t lower = std::numeric_limits<std::int64_t>::min(), upper = std::numeric_limits<std::int64_t>::max();
  for (CShape* s = manager.get_first(); s; s = manager.get_next(s)) {
    const std::uint32_t key = s->GetTemplateKey();
    if ((key != knob_template::bar && key != knob_template::baseline) || (s->GetShapeFlags() & shape_flag::hidden))
      continue;
    const auto* record = knob_shape_record<Tree_activity_graphics_info>(s);
    if (!record || record->placed_by != serial) continue;
    bool has_lower = false, has_upper = false;
    const std::int32_t l = shape_long(*s, bar_property::reference, has_lower);
    const std::int32_t u = shape_long(*s, bar_property::top, has_upper);
    if (has_lower) lower = std::max<std::int64_t>(lower, l);
    if (has_upper) upper = std::min<std::int64_t>(upper, u);
  }
  if (lower == std::numeric_limits<std::int64_t>::min() || upper == std::numeric_limits<std::int64_t>::max()) return -1;
  return static_cast<std::int32_t>(std::max<std::int64_t>(0, lower - upper + band.margin + band.gap));
}

}  // namespace

bool Gantt_insert_activity_tool::is_summary(const kernel::Tree_data_item& row, const std::string& expression) const {
  if ((row.flags & 0x0120) || expression.empty() || !row.item || row.is_group_entry()) return false;
  Viz_interpreter* basic = thread_interpreter();
  if (!basic) return false;
  Store_vm vm(*basic);
  Store_vm_commander commander(vm);
  basic_value answer;
  try {
    if (!commander.evaluate_ui(answer, expression, gantt_basic_object(*basic, row.item))) return false;
  } catch (const basic_exeption&) {
    return false;
  }
  const value_kind k = answer.kind();
  return (k == value_kind::integer || k == value_kind::boolean) && answer.to_int() != 0;
}

std::vector<CShape*> Gantt_insert_activity_tool::CreateShapes(const Vu_rect& logical) {
  m_created_item = nullptr;
  m_error.clear();
  m_plan = {};
  m_class = gantt_data_class::none;
  m_expression.clear();
  m_self = nullptr;
  m_created_levels.clear();
  m_shape = nullptr;
  m_place = {};
  const Gantt_click click = locate_gantt_click(GetArea(), logical);
  iRow_presenter* presenter = click.presenter;
  auto* manager = GetArea() ? dynamic_cast<CTimeLocShapeManager*>(GetArea()->GetShapeManager()) : nullptr;
  if (!presenter || !manager) {
    m_error = "no table under the Gantt column";
    return {};
  }
  // the groups are walked as the presentation shows them
  m_group_mode = 1;
  m_group_value = 0;
  if (const Group_display_options* groups = presenter->group_display_options()) {
    m_group_mode = static_cast<std::uint8_t>(groups->version & 0xFF);
    m_group_value = groups->options;
  }
  // the rows' tree stays as it is while the click is placed and its rows made
  Rw_lock_guard hold(nullptr, presenter->tree_lock(), Rw_lock_guard::shared);
  kernel::Subcollection_info info;
  const bool told = presenter->first_subcollection_info(info);
  m_class = gantt_data_set_class(told ? &info : nullptr);
  if (m_class == gantt_data_class::none) {
    m_error = "the data set takes no activities";
    return {};
  }
  // a presentation may name its own operations
  std::string add_task = add_task_expression, first = first_expression, after = after_expression,
              child_after = child_after_expression, summary = is_summary_expression;
  if (const auto* settings = presenter->general_settings())
    for (auto [id, text] : {std::pair{add_task_definition, &add_task}, std::pair{first_definition, &first},
                            std::pair{after_definition, &after}, std::pair{child_after_definition, &child_after},
                            std::pair{is_summary_definition, &summary}})
      if (const std::string* own = settings->get_expression_def(id); own && !own->empty()) *text = *own;
  // the shown rows: heights, groups and the room their bars take
  const auto& words = manager->bar_layout();
  const Gantt_band_layout band{words[0], words[1], words[2]};
  auto* knob = dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(presenter->knob());
  std::vector<Gantt_insert_row> rows;
  rows.reserve(static_cast<std::size_t>(presenter->visible_rows()));
  for (int r = 0; r < presenter->visible_rows(); ++r) {
    const Row_window_entry& e = presenter->row(r);
    kernel::Index_cursor cursor = e.cursor;
    const Tree_activity_graphics_info* record = knob ? knob->get_row_graphics(cursor) : nullptr;
    Gantt_insert_row row{e.height, e.item.is_group_entry(), record ? bars_extent(*manager, record->serial, band) : -1};
    row.takes_none = (e.item.flags & 0x5000) != 0;
    // the rows of the first level are of the kind its information gives
    row.kind6 = told && info.kind == 6 && e.item.level == 1;
    rows.push_back(row);
  }
  m_plan = m_class == gantt_data_class::grouped ? gantt_plan_grouped_insert(rows, click.along_rows, band)
           : m_class == gantt_data_class::plain ? gantt_plan_tree_insert(rows, click.along_rows, band)
                                                : gantt_plan_insert(rows, click.along_rows, band);
  if (m_plan.make == gantt_insert::nothing) {
    m_error = m_plan.hit == gantt_insert::no_rows ? "no rows" : "no row there";
    return {};
  }
  const vq_date clicked = click.calc->logical_to_time(click.along_time);
  if (clicked.IsNull()) {
    m_error = "no date there";
    return {};
  }
  const double day = std::floor(vq_date_to_serial(clicked));  // midnight of the clicked day
  // the anchor row, followed while the rows move
  kernel::Index_cursor anchor(true);
  kernel::Tree_data_item anchor_row;
  if (m_plan.row >= 0) {
    anchor = presenter->row(m_plan.row).cursor;
    anchor_row = presenter->row(m_plan.row).item;
  }
  kernel::qItem* row_item = anchor_row.is_group_entry() ? nullptr : anchor_row.item;
  // the activity and its dates: one undo step; heights change only once it is made
  qThread* thread = kernel::current_calling_thread();
  kernel::qItem* made = nullptr;
  bool made_under_row = false;  // the activity of a row that was none: its bar comes from here
  const bool done = gantt_one_undo_step(thread, [&] {
    switch (m_plan.make) {
      case gantt_insert::first_item:
        m_expression = first;
        made = presenter->insert_first_item(first);
        break;
      case gantt_insert::first_under:
        m_expression = first;
        m_self = row_item;
        made = presenter->insert_item_at_row(m_plan.row, first, row_item, true);
        break;
      case gantt_insert::after_tree:
        m_self = row_item;
        if (m_plan.hit == gantt_insert::past_last && is_summary(anchor_row, summary)) {
          m_expression = child_after;
          made = presenter->insert_item_at_row(m_plan.row, child_after, row_item, true);
        } else {
          m_expression = after;
          made = presenter->insert_item_at_row(m_plan.row, after, row_item, false);
        }
        break;
      default:  // after the row, into its group, at a grouped list's row
        m_expression = add_task;
        // a grouped list's row that is no activity row gets one made under it
        if (m_class == gantt_data_class::grouped && anchor.points_somewhere() &&
            !is_activity_row(anchor_row, told ? &info : nullptr)) {
          made = ensure_activity_row(*presenter, anchor, add_task, told ? &info : nullptr);
          made_under_row = true;
        } else if (m_class == gantt_data_class::activity_list && m_plan.make == gantt_insert::into_group &&
                   anchor.points_somewhere()) {
          // an activity list's group row: the activity is made by the group's item, in the group
          const auto& server = manager->GetDrawAreaServer();
          made = add_activity_in_group(*presenter, anchor, add_task, told ? &info : nullptr,
                                       server ? server->GetQItem() : nullptr);
        } else
          made = presenter->insert_item_after_row(m_plan.row, add_task);
        break;
    }
    if (!made) return false;
    made->set_value("Start", kernel::q_date{day + day_start});
    made->set_value("Finish", kernel::q_date{day + day_end});
    return true;
  });
  if (!done) {
    m_error = "no activity was made";
    return {};
  }
  m_created_item = made;
  if (m_plan.row_height >= 0 && anchor.points_somewhere()) {
    // an undo of the insertion gives the row its height back
    presenter->give_back_height_when_gone(*made, anchor, rows[static_cast<std::size_t>(m_plan.row)].height);
    presenter->set_row_height(anchor, m_plan.row_height);
  }
  if (m_plan.new_row_height >= 0)
    for (int r = 0; r < presenter->visible_rows(); ++r)
      if (presenter->row(r).item.item == made && !presenter->row(r).item.is_group_entry()) {
        presenter->set_row_height_at(r, m_plan.new_row_height);
        break;
      }
  // the new activity's bar: made here in a grouped list for a row that was
  // none, and in a project tree; elsewhere the one the knob drew for its row.
  // A grouped list's bar, and a tree's made below its last row, go to the
  // lane under the click in the row the click lies in now, but only when that
  // is the bar's own row: every activity here has a row of its own, and a bar
  // sent into another row would be drawn there, away from its activity.
  const bool tree = m_class == gantt_data_class::plain;
  kernel::Index_cursor at;
  if (!knob || !presenter->find_item_entry(*made, at)) return {};
  int own_row = -1;
  for (int r = 0; r < presenter->visible_rows() && own_row < 0; ++r)
    if (presenter->row(r).item.item == made && !presenter->row(r).item.is_group_entry()) own_row = r;
  const bool at_point = m_class == gantt_data_class::grouped || (tree && m_plan.hit == gantt_insert::past_last);
  if (!(made_under_row || tree)) {
    const Tree_activity_graphics_info* record = knob->get_row_graphics(at);
    if (!record || !record->shape || !record->shape->GetShapeManager()) return {};
    m_shape = record->shape.get();
    if (at_point) place_shape_at_point(*m_shape, *presenter, own_row, click.along_rows, band);
    return {m_shape};
  }
  kernel::Index_cursor reached = anchor.is_current() ? anchor : at;
  CShape* shape = create_row_shape(*knob, at, reached);
  if (!shape) return {};
  m_shape = shape;
  // else the lane under the click in the bar's own row
  if (!at_point || !place_shape_at_point(*shape, *presenter, own_row, click.along_rows, band))
    place_shape_in_row(*shape, *presenter, own_row, click.along_rows, band);
  return {shape};
}
