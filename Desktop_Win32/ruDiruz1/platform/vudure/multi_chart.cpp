/*
 * A chart object stacks its visible lines in one rectangle, sharing the height by weight, and
 * draws a label strip on top of each. Part shapes hold no pointer to the chart: they keep its id
 * and a line number and look both up through their shape manager when asked for a rectangle.
 * Double clicks and presentations go to the registered histogram tool. The draw object must be
 * registered by install_multi_charts before place_multi_chart can create a chart.
 */
#include "platform/vudure/multi_chart.h"

#include <algorithm>
#include <cmath>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/histogram_tool.h"
#include "platform/vudure/shape_manager.h"

// --- the chart ---

std::int64_t shape_row_id(const kernel::qItem& row) noexcept {
  const kernel::Item_id id = row.GetId();
  return static_cast<std::int64_t>((std::uint64_t{id.origin} << 32) | id.number);
}

CTLMultiChartLine* CTLMultiChartDo::FindComponentTLLine(const kernel::qItem* item) const noexcept {
  if (!item) return nullptr;
  for (const auto& l : m_lines)
    if (l->item() == item) return l.get();
  return nullptr;
}

// Lines are numbered from 1 in order of addition, which is what lets line() find one by position.
// The reference stays good as more are added, because the vector holds pointers.
CTLMultiChartLine& CTLMultiChartDo::add_line(kernel::qItem* item) {
  m_lines.push_back(std::make_unique<CTLMultiChartLine>(item, static_cast<std::int32_t>(m_lines.size()) + 1));
  CTLMultiChartLine& line = *m_lines.back();
  if (item)
    for (const kernel::qItem* row : item->store().items_of_layer(0))
      if (row->GetType().get_property_index("MultiChartLine") >= 0 && row->get_property_item("MultiChartLine") == item) {
        line.set_shape_sensor(shape_row_id(*row));
        break;
      }
  return line;
}

CTLMultiChartLine* CTLMultiChartDo::line(std::int32_t number) const noexcept {
  if (number < 1 || static_cast<std::size_t>(number) > m_lines.size()) return nullptr;
  return m_lines[static_cast<std::size_t>(number) - 1].get();
}

std::int32_t CTLMultiChartDo::label_height(const CDrawArea* area) const noexcept {
  // Without an area there is no zoom or pixel scale, so a fixed ratio of 10 logical units to a
  // pixel is used.
  if (!area) return multi_chart::label_pixels * 10;
  // the strip grows and shrinks with the chart, as its text does
  const double zoom = area->GetZoom();
  // A zoom of zero or below counts as 1, and the strip never falls under one pixel. The upper
  // limit below keeps the conversion to an integer in range.
  const double pixels = std::max(1.0, std::round(multi_chart::label_pixels * (zoom > 0 ? zoom : 1.0)));
  return area->pixels_to_logical(static_cast<std::int32_t>(std::min(pixels, 1.0e6)));
}

Vu_rect CTLMultiChartDo::line_rect(const CTLMultiChartLine& line, const CDrawArea*) const {
  // The number and the address must both match, so a line of another chart gets an empty
  // rectangle, as a hidden line does.
  if (!line.is_line_visible() || this->line(line.number()) != &line) return {};
  // Hidden lines count in neither sum, so the visible ones fill the whole height.
  std::int64_t total = 0, before = 0;
  for (const auto& l : m_lines) {
    if (!l->is_line_visible()) continue;
    if (l.get() == &line) before = total;
    total += l->weight();
  }
  const Vu_rect r = normalized(m_rect);
  const std::int64_t h = r.height();
  // Edges come from cumulative weights, so neighbours share the same rounded edge without gaps.
  // With height 400 and weights 1, 2, 1 the second line runs from 100 to 300 below the top. A
  // total of 0 is raised to 1 to avoid dividing by it.
  const auto at = [&](std::int64_t share) { return static_cast<std::int32_t>(r.top + h * share / std::max<std::int64_t>(total, 1)); };
  return {r.left, at(before), r.right, at(before + line.weight())};
}

Vu_rect CTLMultiChartDo::label_rect(const CTLMultiChartLine& line, const CDrawArea* area) const {
  const Vu_rect r = line_rect(line, area);
  if (r.is_empty()) return {};
  // On a line lower than the strip the label takes the whole line, and data_rect is then left with
  // no height.
  return {r.left, r.top, r.right, std::min(r.bottom, r.top + label_height(area))};
}

Vu_rect CTLMultiChartDo::data_rect(const CTLMultiChartLine& line, const CDrawArea* area) const {
  const Vu_rect r = line_rect(line, area);
  if (r.is_empty()) return {};
  // The data span counts only when its right end lies beyond its left; otherwise the full width is
  // used.
  const std::int32_t left = m_data_right > m_data_left ? std::max(r.left, m_data_left) : r.left;
  const std::int32_t right = m_data_right > m_data_left ? std::min(r.right, m_data_right) : r.right;
  // A span wholly outside the line would turn the sides round; taking the larger gives zero width
  // instead.
  return {left, std::min(r.bottom, r.top + label_height(area)), std::max(left, right), r.bottom};
}

// Keeps the part's order number below the chart's, and leaves one that is already lower untouched.
void CTLMultiChartDo::update_z_order(CShape& part) const {
  if (part.GetZOrder() >= GetZOrder()) part.SetZOrder(GetZOrder() - 1);
}

void CTLMultiChartDo::Draw(Vu_canvas& dc, CDrawArea& area) {
  for (const auto& l : m_lines) {
    const Vu_rect strip = label_rect(*l, &area);
    if (strip.is_empty()) continue;
    // Strips are worked out in logical units and converted just before drawing.
    const Vu_rect device = area.AreaLP2Medium(strip);
    dc.fill_rect(device, multi_chart::label_background);
    dc.line({device.left, device.top}, {device.right, device.top},
            Vu_pen{vu_pen_style::solid, 1, multi_chart::line_separator});
  }
}

CTLMultiChartDo* find_multi_chart(const CShapeManager& manager, std::int64_t id) {
  if (id == 0) return nullptr;
  for (CShape* s = manager.get_first(); s; s = manager.get_next(s))
    if (auto* chart = dynamic_cast<CTLMultiChartDo*>(s); chart && chart->chart_id() == id) return chart;
  return nullptr;
}

// Creates the chart through the registry and gives it its id, rectangle and data span before
// adding it to the bottom layer. Answers null when the registry yields no multi chart. An existing
// chart with the same id is not looked for here.
CTLMultiChartDo* place_multi_chart(CShapeManager& manager, std::int64_t id, const Vu_rect& rect, std::int32_t data_left,
                                   std::int32_t data_right) {
  auto* chart = dynamic_cast<CTLMultiChartDo*>(CreateRegisteredDrawObject(multi_chart::chart_draw_object, &manager));
  if (!chart) return nullptr;
  chart->set_chart_id(id);
  chart->SetShapeManager(&manager);
  chart->SetRect(rect);
  chart->set_data_span(data_left, data_right);
  manager.AddOwnedShape(chart, manager.BottomLayerId());
  return chart;
}

void remove_multi_charts(CShapeManager& manager) {
  // Collected first and removed afterwards, because removal during the walk would disturb the
  // chain that get_next follows.
  std::vector<CShape*> charts;
  for (CShape* s = manager.get_first(); s; s = manager.get_next(s))
    if (dynamic_cast<CTLMultiChartDo*>(s)) charts.push_back(s);
  for (CShape* chart : charts) manager.RemoveShape(chart, true);
}

// --- the parts ---

void CMultiChartPartDo::SetMultiChartPartData(const CTLMultiChartDo* chart, const CTLMultiChartLine* line) {
  m_chart = chart && line ? chart->chart_id() : 0;
  m_line = chart && line ? line->number() : 0;
}

// Searches anew on each call, so a part whose chart has been removed gets null rather than a stale
// pointer.
CTLMultiChartDo* CMultiChartPartDo::chart() const {
  const CShapeManager* manager = GetShapeManager();
  return manager && m_line != 0 ? find_multi_chart(*manager, m_chart) : nullptr;
}

CTLMultiChartLine* CMultiChartPartDo::attached_line() const {
  CTLMultiChartDo* c = chart();
  return c ? c->line(m_line) : nullptr;
}

Vu_rect CMultiChartPartDo::GetRect(const CDrawArea* area, bool for_tracking) const {
  const CTLMultiChartDo* c = chart();
  const CTLMultiChartLine* l = c ? c->line(m_line) : nullptr;
  // A detached part falls back to its own rectangle; an attached one follows the chart, and is
  // empty while its line is hidden.
  return l ? c->line_rect(*l, area) : CShape::GetRect(area, for_tracking);
}

Vu_rect CMultiChartPartDo::GetLegendRect(const CDrawArea* area, bool second) const {
  const CTLMultiChartDo* c = chart();
  const CTLMultiChartLine* l = c ? c->line(m_line) : nullptr;
  // Only the first legend exists; a request for the second gets an empty rectangle.
  return l && !second ? c->label_rect(*l, area) : Vu_rect{};
}

Vu_rect CMultiChartPartDo::GetAreaPhysicalRectLP(const CDrawArea* area) const {
  const CTLMultiChartDo* c = chart();
  const CTLMultiChartLine* l = c ? c->line(m_line) : nullptr;
  return l ? c->data_rect(*l, area) : m_rect;
}

bool CMultiChartPartDo::CanBeDrawn(const CDrawArea& area) const {
  const CTLMultiChartLine* l = attached_line();
  return CShape::CanBeDrawn(area) && l && l->is_line_visible();
}

// A double click runs the tool's setup on the part's contract. The answer is 1 once setup has run,
// whatever its outcome, and 0 when the tool or contract is missing; setup_done is called only for
// an outcome other than 0.
std::intptr_t CMultiChartPartDo::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  if (code != shape_event::double_clicked) return CShape::OnEvent(code, first, second);
  Histogram_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_histogram_tool(0);
  Presentation_contract* contract = part_contract();
  if (!tool || !contract) return 0;
  const std::int32_t outcome = tool->run_setup(contract);
  if (outcome != 0) setup_done(outcome);
  return 1;
}

bool CMultiChartPartDo::build_part_presentation(Presentation_contract& contract) const {
  Histogram_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_histogram_tool(0);
  if (!tool) return false;
  tool->build_presentation(contract);
  return true;
}

void CMultiChartPartTracker::Draw(Vu_canvas& canvas, const CDrawArea& area) const {
  const Vu_rect r = area.AreaLP2Medium(shape()->GetRect(&area, true));
  const Vu_pen pen{vu_pen_style::solid, 2, m_colour};
  constexpr std::int32_t arm = 8;
  // Clockwise from the top left. Right and bottom are exclusive, hence the 1 taken off.
  const Vu_point corners[4] = {{r.left, r.top}, {r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1}};
  for (int i = 0; i < 4; ++i) {
    const Vu_point c = corners[i];
    // Arms point inwards: corners 0 and 3 are on the left and go right, 0 and 1 are at the top and
    // go down. For a right edge of 100 the arm runs from 99 to 91.
    const std::int32_t dx = (i == 0 || i == 3) ? arm : -arm, dy = (i < 2) ? arm : -arm;
    canvas.line(c, {c.x + dx, c.y}, pen);
    canvas.line(c, {c.x, c.y + dy}, pen);
  }
  DrawTrackerAdditionalTools(canvas, area);
}

void install_multi_charts() {
  // The static's initialiser runs once, so repeated calls register the creator a single time.
  static const bool done = [] {
    RegisterDrawObjectCreator([](CShapeManager*) -> CShape* { return new CTLMultiChartDo(); }, multi_chart::chart_draw_object);
    return true;
  }();
  (void)done;
}
