/*
 * Draws a histogram inside one line of a time-location chart and recomputes it only when something
 * it depends on has changed. Binding an item creates the histogram host, points it at the store
 * and ties the shape to its chart line. Store changes and refresh requests merely invalidate the
 * window, and the computing happens in the next Draw, which compares remembered geometry with the
 * present one. The tracker's button reaches the shape through a hit code, then a tool, then the
 * same refresh request. Members other than the binding must cope with an empty host, since binding
 * can stop early.
 */
#include "charts/histogram/win/histogram_band_shape.h"

#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_tool_ext.h"
#include "charts/histogram/win/histogram_xy_cell.h"
#include "charts/xy/time_loc_chart.h"
#include "charts/xy/win/drawing_control.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/win/gdi_canvas.h"
#include "spreadsheet/window/win/column_editor_dialog.h"

namespace {

// The device pixels of a logical stretch along the chart's time axis: where
// its origin and a point far along it lie now.
Vu_point axis_ends(const CDrawArea& area, const CMultiLayerCalcManager& chart) {
  // The two x positions travel in one Vu_point, the origin in x and the far point in y. A scroll
  // shifts both and a zoom changes the distance between them, so comparing this pair with the
  // previous one reveals either. Scrolled by 50 pixels, {100, 900} becomes {50, 850}; zoomed to
  // double about the origin, it becomes {100, 1700}.
  const std::int32_t at = chart.time_to_logical(chart.time_origin());
  return {area.AreaLP2Medium(Vu_point{at, 0}).x, area.AreaLP2Medium(Vu_point{at + 1000000, 0}).x};
}

}  // namespace

Histogram_shape::Histogram_shape(CShapeManager* manager) : CMultiChartPartDo(histogram_band::draw_object) {
  SetShapeManager(manager);
  SetShapeFlags(shape_flag::not_movable, true);
}

Histogram_shape::~Histogram_shape() {
  // Ends the host's following of the store before the members go, because its redraw callback
  // holds this shape's pointer.
  if (m_host) m_host->follow(nullptr);
}

CTimeLocChartManager* Histogram_shape::chart_manager() const {
  // Null when the shape's manager is not a time-location chart's, so callers test the result.
  return dynamic_cast<CTimeLocChartManager*>(GetShapeManager());
}

void Histogram_shape::SetDocumentItem(std::shared_ptr<Doc_item> item) {
  CShape::SetDocumentItem(std::move(item));
  // The old binding is taken down completely before the new item is looked at. An early return
  // below therefore leaves a detached band without a host, not one that still shows its former
  // item.
  if (m_host) m_host->follow(nullptr);
  m_host.reset();
  SetMultiChartPartData(nullptr, nullptr);
  kernel::qItem* band = GetQItem();
  CTimeLocChartManager* m = chart_manager();
  if (!band || !m || !m->chart_item()) return;
  iStore_document* document = m->document();
  kernel::Presentation_library* library = document ? document->presentation_library() : nullptr;
  if (!library) return;
  m_presentation = band->get_property_str("Presentation");
  // The host receives the address of m_evaluator, so that member must outlive it. It does so
  // because it is declared before m_host and members are destroyed in reverse order.
  m_host = std::make_unique<Histogram_cell_host>(
      Histogram_services{library, &band->store(), &m_evaluator, {}, document->basic_interpreter()});
  // the project presentation's rows, as the histogram tool gives them; else the chart's project's
  Presentation_contract project;
  // The chart's own project is put in first as the default root; the call below may replace it.
  project.root = kernel::qItem_ptr(m->chart_item()->get_property_item("Project"));
  build_part_presentation(project);
  // Read only after the presentation is built, so that a root set there is the one opened.
  kernel::qItem* root = project.root.get();
  m_host->open(m_presentation, root, band);
  // The frame works with its own contract, so the caption and context item found for the project
  // have to be carried over to it.
  if (const Contract_ptr& contract = m_host->frame().contract()) {
    contract->caption = project.caption;
    contract->context_item = project.context_item;
  }
  // a store change on any thread asks the window for a repaint, which computes the band again
  m_host->set_redraw([this] { repaint_window(); });
  // Following starts after the redraw callback is in place, so a change reported from here on has
  // somewhere to go.
  m_host->follow(m->store_server());
  attach_line();
}

void Histogram_shape::attach_line() {
  const kernel::qItem* band = GetQItem();
  CTimeLocChartManager* m = chart_manager();
  // Looks the property up in the item's type before reading it, so a missing band or a type
  // without the property gives null.
  const auto item_of = [band](std::string_view name) -> kernel::qItem* {
    return band && band->GetType().get_property_index(name) >= 0 ? band->get_property_item(name) : nullptr;
  };
  kernel::qItem* multi = item_of("MultiChart");
  kernel::qItem* line_item = item_of("Line");
  const kernel::qItem* shape =
      multi && multi->GetType().get_property_index("Shape") >= 0 ? multi->get_property_item("Shape") : nullptr;
  CTLMultiChartDo* multi_chart = m && shape ? find_multi_chart(*m, shape_row_id(*shape)) : nullptr;
  if (!multi_chart || !line_item) {
    SetMultiChartPartData(nullptr, nullptr);
    return;
  }
  // The line is looked up before one is added, so binding again to the same line item reuses the
  // existing line. A non-null line_item also proves that band is not null, which the next steps
  // rely on.
  CTLMultiChartLine* line = multi_chart->FindComponentTLLine(line_item);
  if (!line) line = &multi_chart->add_line(line_item);
  // The weight is at least 1: a Height of 0 or -3 gives 1, and a Height of 4 stays 4.
  line->set_weight(std::max(band->get_property_i32("Height", 1), 1));
  multi_chart->update_z_order(*this);
  // A line whose sensor is 0 keeps its weight and place in the multi-chart, but the band is not
  // attached to it.
  if (line->shape_sensor() != 0)
    SetMultiChartPartData(multi_chart, line);
  else
    SetMultiChartPartData(nullptr, nullptr);
}

std::int32_t Histogram_shape::project_calendar_mode() const {
  const CTimeLocChartManager* m = chart_manager();
  const kernel::qItem* chart = m ? m->chart_item() : nullptr;
  const kernel::qItem* project = chart ? chart->get_property_item("Project") : nullptr;
  return project && project->GetType().get_property_index("Calendar") >= 0 && project->get_property_item("Calendar") ? 1
                                                                                                                    : 0;
}

Presentation_contract* Histogram_shape::part_contract() {
  return m_host ? m_host->frame().contract().get() : nullptr;
}

void Histogram_shape::setup_done(std::int32_t) { ask_refresh(); }

std::string Histogram_shape::label() const {
  if (!m_host) return {};
  std::string out;
  // Empty texts are skipped before the separator is added, so "A", "" and "B" give "A, B" with no
  // doubled comma.
  const auto add = [&out](const vq_string& text) {
    if (text.IsEmpty()) return;
    if (!out.empty()) out += ", ";
    out += text.str();
  };
  const Histogram_frame& frame = m_host->frame();
  // Cost histograms contribute only the series flagged as shown in the chart, while resource
  // histograms contribute each row. Mode none leaves the label empty.
  if (histogram_mode::is_cost(frame.mode())) {
    for (const Histogram_series& series : frame.cost().data().series)
      if (series.series_flags & series_flag::in_chart) add(series.label);
  } else if (frame.mode() != histogram_mode::none) {
    for (const Resource_histogram_row& row : frame.resource().data().rows) add(row.label);
  }
  return out;
}

void Histogram_shape::repaint_window() const {
  // The window is known only once a Draw has stored it; until then there is nothing to invalidate.
  // The handle is atomic because store changes may arrive on another thread than the one that
  // paints.
  if (HWND window = m_window.load()) ::InvalidateRect(window, nullptr, FALSE);
}

void Histogram_shape::ask_refresh() {
  // Set before the repaint is requested, so the drawing that follows finds it. Store changes skip
  // this flag and are noticed through the host's stale state instead.
  m_refresh = true;
  repaint_window();
}

bool Histogram_shape::CanBeDrawn(const CDrawArea& area) const {
  const kernel::qItem* band = GetQItem();
  return CMultiChartPartDo::CanBeDrawn(area) && m_host && band && band->get_property_i32("Visible", 1) != 0;
}

void Histogram_shape::Draw(Vu_canvas& dc, CDrawArea& area) {
  if (!m_host) return;
  // Remembers the window for later repaint requests. An area that is not a window, such as one for
  // another medium, leaves the remembered handle as it was.
  if (auto* window = dynamic_cast<CWinArea*>(&area)) m_window = window->GetWindowHandle();
  auto* gdi = dynamic_cast<Gdi_canvas*>(&dc);
  CTimeLocChartManager* m = chart_manager();
  if (!gdi || !m) return;
  const HDC hdc = gdi->dc();
  // The device context's state is saved here and restored at the end. The inner block makes sure
  // the canvas is destroyed before that restore.
  const int saved = SaveDC(hdc);
  {
    Histogram_gdi_canvas canvas(hdc);
    canvas.set_printing(gdi->printing());
    // under the line's label strip, the periods across its data area, the legends in the strip
    const Vu_rect strip = area.AreaLP2Medium(GetLegendRect(&area, false));
    const Vu_rect data = area.AreaLP2Medium(GetAreaPhysicalRectLP(&area));
    const Vu_rect line = area.AreaLP2Medium(GetRect(&area, false));
    // Takes its width and bottom from the line but its top from the data area, which leaves the
    // label strip free. A line from 100 to 300 whose data starts at 120 gives a band from 120 to
    // 300.
    const Vu_rect device{line.left, data.top, line.right, line.bottom};
    const Vu_point ends = axis_ends(area, *m);
    // the texts grow and shrink with the chart
    const double zoom = area.GetZoom();
    m_host->set_text_zoom(zoom);
    m_host->set_rect(device);
    m_host->set_area(data, true);
    // the periods where the chart draws their dates now
    m_host->set_axis_source([m, &area](CMultiLayerCalcManager& axis, std::int32_t mode) {
      // Only the two by-time modes borrow the chart's axis; for the others the false answer
      // declines it.
      if (mode != histogram_mode::cost_by_time && mode != histogram_mode::resource_by_time) return false;
      return band_time_axis(*m, [&area](Vu_point p) { return area.AreaLP2Medium(p); }, axis);
    });
    // the chart's calendar mode (1: its project works by a calendar); a change computes the band anew
    if (const std::int32_t calendar = project_calendar_mode(); calendar != m_host->frame().calendar_mode()) {
      m_host->frame().set_calendar_mode(calendar);
      m_refresh = true;
    }
    // The order runs from the strongest cause to the weakest: a requested refresh, then a store
    // change, then a mere change of rectangle, axis or zoom. One branch at most runs per drawing,
    // and with no cause the existing result is just painted. The count of 0 forces a computation
    // at the first drawing even if the geometry happens to equal the initial values.
    if (m_refresh) {
      m_refresh = false;
      m_host->refresh(&canvas);
      ++m_computations;
    } else if (m_host->stale()) {
      m_host->update(&canvas);
      ++m_computations;
    } else if (!(device == m_laid_out) || !(ends == m_axis_ends) || zoom != m_laid_zoom || m_computations == 0) {
      m_host->compute(&canvas);
      ++m_computations;
    }
    // The axis callback refers to the area by reference, and that area is only good for this call,
    // so the callback must not stay in the host.
    m_host->set_axis_source(nullptr);
    // Stored whichever branch ran, so a refresh that already used the new geometry is not followed
    // by a second computation for it.
    m_laid_out = device;
    m_axis_ends = ends;
    m_laid_zoom = zoom;
    m_host->draw(canvas);
    if (const std::string text = label(); !text.empty() && !strip.is_empty()) {
      CLogFont font = histogram_font("Arial", 8, 0, 0, 0, zoom, false);
      font.text_color = 0x202020;
      // A label longer than the strip is cut off here instead of running into the neighbouring
      // parts of the chart.
      canvas.push_clip(strip);
      canvas.text({strip.left + 4, strip.top, strip.right, strip.bottom}, text, font,
                  vu_text_align::left | vu_text_align::vcenter);
      canvas.pop_clip();
    }
  }
  RestoreDC(hdc, saved);
}

std::intptr_t Histogram_shape::OnEvent(std::int32_t code, std::intptr_t first, std::intptr_t second) {
  // The base handles the event first in each case, but its answer is returned only for codes not
  // listed below.
  const std::intptr_t base = CMultiChartPartDo::OnEvent(code, first, second);
  Assistance_targets& targets = thread_assistance_targets();
  switch (code) {
    case 1:
      // Cleared only when it still points at this band's frame, so a late event 1 does not take
      // the target from a band that got the focus meanwhile.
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

int Histogram_shape::HitTest(Vu_point logical, const CDrawArea& area) const {
  return contains(GetRect(&area, false), logical) ? hit_code::body : hit_code::none;
}

std::string Histogram_shape::GetTip(const CDrawArea& area, Vu_point logical) const {
  if (!m_host) return {};
  // The host was laid out in device pixels by Draw, so the logical point is converted before it is
  // asked.
  return m_host->value_at(area.AreaLP2Medium(logical));
}

std::int32_t Histogram_shape::GetToolForHit(int code) const {
  return code == histogram_band::refresh_hit ? histogram_band::refresh_tool : 0;
}

// --- the tracker and its tool ---

Vu_rect Histogram_rect_tracker::button_rect(const CDrawArea& area) const {
  // The size is added after the conversion to device pixels, so the button stays equally large at
  // each zoom.
  const Vu_rect band = area.AreaLP2Medium(shape()->GetRect(&area, true));
  return {band.left, band.top, band.left + histogram_band::button_width, band.top + histogram_band::button_height};
}

void Histogram_rect_tracker::DrawTrackerAdditionalTools(Vu_canvas& canvas, const CDrawArea& area) const {
  // the button: a shaded face and its text; never a message box inside a paint
  const Vu_rect button = button_rect(area);
  // Both halves share this edge, so no gap appears when the height is odd: a top of 10 and a
  // height of 21 give 20, that is 10 rows above and 11 below.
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
  // This only marks the band and asks for a repaint; the tool finishes at once, whatever shape it
  // was given.
  if (auto* band = dynamic_cast<Histogram_shape*>(context().shape)) band->ask_refresh();
  return tool_answer::finished;
}

void install_histogram_band() {
  install_multi_charts();
  // The static initialiser runs once however often the function is called, so nothing below is
  // registered twice.
  static const bool done = [] {
    // the setup of a double-clicked band runs the column editor in its dialog
    histogram_tool_ext().set_setup_window(
        []() -> std::unique_ptr<iColumn_editor_window> { return std::make_unique<Column_editor_dialog_window>(nullptr); });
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
