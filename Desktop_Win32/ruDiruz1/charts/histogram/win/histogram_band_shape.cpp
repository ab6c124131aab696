#include "charts/histogram/win/histogram_band_shape.h"

#include "charts/histogram/win/histogram_xy_cell.h"
#include "charts/xy/time_loc_chart.h"
#include "charts/xy/win/drawing_control.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

// The device pixels of a logical stretch along the chart's time axis: where
// its origin and a point far along it lie now.
Vu_point axis_ends(const CDrawArea& area, const CMultiLayerCalcManager& chart) {
  const std::int32_t at = chart.time_to_logical(chart.time_origin());
  return {area.AreaLP2Medium(Vu_point{at, 0}).x, area.AreaLP2Medium(Vu_point{at + 1000000, 0}).x};
}

}  // namespace

Histogram_shape::Histogram_shape(CShapeManager* manager) : CShape(histogram_band::draw_object) {
  SetShapeManager(manager);
  SetShapeFlags(shape_flag::not_movable, true);
}

Histogram_shape::~Histogram_shape() {
  if (m_host) m_host->follow(nullptr);
}

CTimeLocChartManager* Histogram_shape::chart() const { return dynamic_cast<CTimeLocChartManager*>(GetShapeManager()); }

void Histogram_shape::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  CShape::SetDocumentItem(std::move(item));
  if (m_host) m_host->follow(nullptr);
  m_host.reset();
  kernel::qItem* band = GetQItem();
  CTimeLocChartManager* m = chart();
  if (!band || !m || !m->chart_item()) return;
  iStore_document* document = m->document();
  kernel::Presentation_library* library = document ? document->presentation_library() : nullptr;
  if (!library) return;
  m_presentation = band->get_property_str("Presentation");
  m_host = std::make_unique<Histogram_cell_host>(
      Histogram_services{library, &band->store(), &m_evaluator, {}, document->basic_interpreter()});
  m_host->open(m_presentation, m->chart_item()->get_property_item("Project"), band);
  // a store change on any thread asks the window for a repaint, which computes the band again
  m_host->set_redraw([this] { repaint_window(); });
  m_host->follow(m->store_server());
}

void Histogram_shape::repaint_window() const {
  if (HWND window = m_window.load()) ::InvalidateRect(window, nullptr, FALSE);
}

void Histogram_shape::ask_refresh() {
  m_refresh = true;
  repaint_window();
}

bool Histogram_shape::CanBeDrawn(const CDrawArea& area) const {
  const kernel::qItem* band = GetQItem();
  return CShape::CanBeDrawn(area) && m_host && band && band->get_property_i32("Visible", 1) != 0;
}

void Histogram_shape::Draw(Vu_canvas& dc, CDrawArea& area) {
  if (!m_host) return;
  if (auto* window = dynamic_cast<CWinArea*>(&area)) m_window = window->GetWindowHandle();
  auto* gdi = dynamic_cast<Gdi_canvas*>(&dc);
  CTimeLocChartManager* m = chart();
  if (!gdi || !m) return;
  const HDC hdc = gdi->dc();
  const int saved = SaveDC(hdc);
  {
    Histogram_gdi_canvas canvas(hdc);
    canvas.set_printing(gdi->printing());
    const Vu_rect device = area.AreaLP2Medium(m_rect);
    const Vu_point ends = axis_ends(area, *m);
    m_host->set_rect(device);
    // the periods where the chart draws their dates now
    m_host->set_axis_source([m, &area](CMultiLayerCalcManager& axis, std::int32_t mode) {
      if (mode != histogram_mode::cost_by_time && mode != histogram_mode::resource_by_time) return false;
      return band_time_axis(*m, [&area](Vu_point p) { return area.AreaLP2Medium(p); }, axis);
    });
    if (m_refresh) {
      m_refresh = false;
      m_host->refresh(&canvas);
      ++m_computations;
    } else if (m_host->stale()) {
      m_host->update(&canvas);
      ++m_computations;
    } else if (!(device == m_laid_out) || !(ends == m_axis_ends) || m_computations == 0) {
      m_host->compute(&canvas);
      ++m_computations;
    }
    m_host->set_axis_source(nullptr);
    m_laid_out = device;
    m_axis_ends = ends;
    m_host->draw(canvas);
  }
  RestoreDC(hdc, saved);
}

std::intptr_t Histogram_shape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  const std::intptr_t base = CShape::OnEvent(code, first, second);
  Assistance_targets& targets = thread_assistance_targets();
  switch (code) {
    case 1:
      if (m_host && targets.current == &m_host->frame()) targets.current = nullptr;
      return 1;
    case 6:
    case 8:
    case 20:
      return 1;
    case 3005:
      if (m_host) targets.current = &m_host->frame();
      return 1;
    default:
      return base;
  }
}

int Histogram_shape::HitTest(Vu_point logical, const CDrawArea&) const {
  return contains(m_rect, logical) ? hit_code::body : hit_code::none;
}

std::string Histogram_shape::GetTip(const CDrawArea& area, Vu_point logical) const {
  if (!m_host) return {};
  return m_host->value_at(area.AreaLP2Medium(logical));
}

std::int32_t Histogram_shape::GetToolForHit(int code) const {
  return code == histogram_band::refresh_hit ? histogram_band::refresh_tool : 0;
}

// --- the tracker and its tool ---

Vu_rect Histogram_rect_tracker::button_rect(const CDrawArea& area) const {
  const Vu_rect band = area.AreaLP2Medium(shape()->GetRect(&area, true));
  return {band.left, band.top, band.left + histogram_band::button_width, band.top + histogram_band::button_height};
}

void Histogram_rect_tracker::Draw(Vu_canvas& canvas, const CDrawArea& area) const {
  const Vu_rect band = area.AreaLP2Medium(shape()->GetRect(&area, true));
  // the corners, two pixels thick
  const Vu_pen pen{vu_pen_style::solid, 2, histogram_band::corner_colour};
  const std::int32_t arm = 8;
  const Vu_point corners[4] = {{band.left, band.top}, {band.right - 1, band.top}, {band.right - 1, band.bottom - 1},
                               {band.left, band.bottom - 1}};
  for (int i = 0; i < 4; ++i) {
    const Vu_point c = corners[i];
    const std::int32_t dx = (i == 0 || i == 3) ? arm : -arm, dy = (i < 2) ? arm : -arm;
    canvas.line(c, {c.x + dx, c.y}, pen);
    canvas.line(c, {c.x, c.y + dy}, pen);
  }
  // the button: a shaded face and its text; never a message box inside a paint
  const Vu_rect button = button_rect(area);
  const std::int32_t half = button.top + button.height() / 2;
  canvas.fill_rect({button.left, button.top, button.right, half}, 0xFEFEFE);
  canvas.fill_rect({button.left, half, button.right, button.bottom}, 0xE4E4E4);
  canvas.frame_rect(button, Vu_pen{vu_pen_style::solid, 1, 0x808080});
  CLogFont font;
  font.text_color = 0x000000;
  canvas.text(button, "Refresh", font, vu_text_align::center | vu_text_align::vcenter);
}

int Histogram_rect_tracker::HitTest(Vu_point logical, const CDrawArea& area) const {
  return contains(button_rect(area), area.AreaLP2Medium(logical)) ? histogram_band::refresh_hit : hit_code::none;
}

int Histogram_tracker_tool::OnLButtonDown(std::int32_t, std::int32_t, bool) {
  if (auto* band = dynamic_cast<Histogram_shape*>(context().shape)) band->ask_refresh();
  return tool_answer::finished;
}

void install_histogram_band() {
  static const bool done = [] {
    const auto make = [](CShapeManager* manager) -> CShape* { return new Histogram_shape(manager); };
    RegisterDrawObjectCreator(make, histogram_band::draw_object);
    RegisterDrawObjectCreator(make, histogram_band::draw_object_alt);
    CGraphicsManager& graphics = chart_graphics();
    // tracker 1 is the band's: other shapes keep the framework's tracker
    graphics.add_tracker_creator(histogram_band::tracker, [](CShape* shape) -> CTracker* {
      return dynamic_cast<Histogram_shape*>(shape) ? new Histogram_rect_tracker(shape) : nullptr;
    });
    graphics.add_tool_creator(histogram_band::refresh_tool, [] { return new Histogram_tracker_tool(); });
    return true;
  }();
  (void)done;
}
