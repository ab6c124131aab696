#include "spreadsheet/window/table_graphics.h"

#include <algorithm>
#include <charconv>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape_manager.h"

namespace {

// The column's time origin: the date its expression gives on the root item,
// a day before it, at midnight; the first of this year's January without one.
vq_date time_origin(const kernel::Column_definition_record& column, kernel::qItem* root,
                    kernel::iRow_evaluator& evaluator) {
  vq_date origin(2000, 1, 1);
  const std::string* e = column.get_expression_def(0, gantt_column_expr::time_origin);
  kernel::Property_value v;
  vq_date d;
  if (e && root && evaluator.evaluate(*root, *e, v) && v.as_date() && vq_date_from_serial(v.as_date()->days, d) &&
      !d.IsNull()) {
    origin = vq_date(d.GetYear(), d.GetMonth(), d.GetDay());
    origin.AddDay(-1);
  }
  return origin;
}

std::int32_t day_width(const kernel::Column_definition_record& column) {
  const std::string* e = column.get_expression_def(0, gantt_column_expr::day_width);
  std::int32_t v = 0;
  if (!e || std::from_chars(e->data(), e->data() + e->size(), v).ec != std::errc() || v <= 0)
    return gantt_default_day_width;
  return v;
}

}  // namespace

Table_graphics::~Table_graphics() { clear(); }

void Table_graphics::clear() {
  // a chart over the same item, built again, is shown from where it was scrolled to
  if (!m_containers.empty()) {
    m_kept_origins.clear();
    for (const auto& c : m_containers) m_kept_origins.emplace_back(c->get_id(), c->get_draw_origin());
  }
  m_list.clear();
  m_columns.clear();
  m_containers.clear();
}

int Table_graphics::build(const Presentation_contract& contract, kernel::iRow_evaluator& evaluator) {
  clear();
  if (!contract.preset) return 0;
  register_framework_draw_objects();
  const kernel::Auto_collector_instructions* code =
      contract.auto_code ? contract.auto_code : contract.collector_instructions;
  const kernel::Gantt_rows_definition rows = code ? code->gantt_rows : kernel::Gantt_rows_definition{};
  for (std::size_t i = 0; i < contract.preset->columns.size(); ++i) {
    const kernel::Column_definition_record& column = contract.preset->columns[i];
    if (column.type != kernel::Cell_type::graphics) continue;
    auto manager = std::make_unique<CTimeLocShapeManager>();
    manager->set_time_axis(time_origin(column, contract.root.get(), evaluator), day_width(column) / 1440.0, true);
    manager->set_bar_date_properties(rows.start, rows.finish);
    if (rows.has_baselines()) manager->set_baseline_date_properties(rows.baseline_start, rows.baseline_finish);
    manager->set_baselines_visible(rows.has_baselines());
    manager->set_presentation_name(contract.presentation_name);
    auto container = std::make_unique<Graphics_container>(std::move(manager), this, contract.root.get());
    container->get_draw_area().SetBackgroundColor(transparent_color);
    container->ruler().InitHeight(gantt_ruler_height);
    for (const auto& [id, origin] : m_kept_origins)
      if (id == container->get_id()) container->set_draw_origin(origin);
    m_list.push_back({container.get(), static_cast<std::uint8_t>(m_list.empty() ? container_entry_flag::current : 0)});
    m_columns.push_back(static_cast<int>(i));
    m_containers.push_back(std::move(container));
  }
  return static_cast<int>(m_containers.size());
}

Graphics_container* Table_graphics::container_of_column(int column) const noexcept {
  for (std::size_t i = 0; i < m_columns.size(); ++i)
    if (m_columns[i] == column) return m_containers[i].get();
  return nullptr;
}

std::pair<std::int32_t, std::int32_t> Table_graphics::drawing_extent(Graphics_container& container) {
  std::int32_t left = 0, right = 0;
  if (CShapeManager* manager = container.get_shape_manager()) {
    for (CShape* s = manager->get_first(); s; s = manager->get_next(s)) {
      if (!dynamic_cast<CTimeLocBarShape*>(s)) continue;
      const Vu_rect r = s->GetRect(nullptr, false);
      left = std::min({left, r.left, r.right});
      right = std::max({right, r.left, r.right});
    }
    if (const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(manager); calc && right > 0)
      right += static_cast<std::int32_t>(calc->logical_per_minute() * 1440.0 * days_after_last_bar);
  }
  return {left, right};
}

void Table_graphics::map_area(Graphics_container& container, const Vu_rect& cells, std::int32_t first_row_top,
                              int zoom_percent, int pixels_per_inch) {
  CDrawArea& area = container.get_draw_area();
  // the time the last mapping showed, in its own zoom
  const Vu_rect was = area.GetLogDrawingRect();
  const std::int32_t shown_before = area.pixels_to_logical(std::max(0, area.GetPhysicalVisibleRect().width()));
  Vu_point origin = container.get_draw_origin();
  area.SetDensity(pixels_per_inch);
  area.SetZoom(zoom_percent * 100);
  area.SetPhysicalRect({cells.left, first_row_top, cells.right, first_row_top + (cells.bottom - first_row_top)});
  area.SetPhysicalVisibleRect(cells);
  // the drawing along time: from the earliest bar to a week after the last
  const std::int32_t visible = area.pixels_to_logical(std::max(0, cells.width()));
  auto [left, right] = drawing_extent(container);
  // A bar whose row scrolled out of the window leaves the time shown where it
  // was: the drawing still reaches over what the last mapping showed from an
  // origin within its drawing.
  if (shown_before > 0 && origin.x >= was.left && origin.x < was.right) {
    left = std::min(left, origin.x);
    right = std::max(right, origin.x + shown_before);
  }
  right = std::max(right, left + visible);
  area.SetLogDrawingRect({left, was.top, right, was.bottom});
  // the origin stays where the drawing can be shown from
  origin.x = std::clamp(origin.x, left, std::max(left, right - visible));
  origin.y = 0;
  container.set_draw_origin(origin);
  area.SetLogTopLeft(origin);
}

// Only what the drawing shows of the rectangle is asked for; the whole of
// what it shows without one.
void Table_graphics::invalidate_container(Graphics_container& container, const Vu_rect* device) {
  if (!device) {
    m_holder->invalidate_graphics(nullptr);
    return;
  }
  Vu_rect shown;
  if (!intersect(shown, normalized(*device), container.get_draw_area().GetPhysicalVisibleRect()) ||
      shown.is_empty())
    return;
  m_holder->invalidate_graphics(&shown);
}
