/*
 * Shows a spreadsheet table as one cell of a grid: the cell hosts a spreadsheet frame, feeds it
 * expressions and layout choices read from numbered sensors, and translates between grid pixels
 * and the frame's own. Init builds the expression set and opens the presentation, or registers the
 * cell for a print that opens it later. Draw and paint_table record where the graphic columns lie,
 * and the mouse handlers use that record to choose between a drawing's tools and the frame. Layout
 * notices come back through host_notify and end in a refit of the graphic column. Print_host
 * drives the same frame and paint code page by page.
 */
#include "spreadsheet/window/win/spreadsheet_xy_cell.h"

#include <algorithm>

#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/zoZE010/vq_string.h"
#include "spreadsheet/knobs/gantt_time_scale.h"
#include "spreadsheet/paint/win/sheet_painter.h"
#include "spreadsheet/sheet/sheet_print.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/window/win/filter_marks_win.h"
#include "spreadsheet/window/win/sheet_menu_popup.h"
#include "spreadsheet/window/win/frame_mouse_mods.h"
#include "spreadsheet/window/table_cell_source.h"
#include "spreadsheet/window/table_tooltips.h"
#include "spreadsheet/window/win/win_clipboard.h"

namespace {

constexpr std::uint32_t plain_sensor = 0x401;
constexpr std::uint32_t handled_sensor = 8;
constexpr std::int32_t layout_normal = 2;
constexpr std::int32_t layout_270 = 5;
constexpr int caption_margin = 6;

// These codes can change the set or widths of the columns, so host_notify answers them by dropping
// the stored extent and refitting. Other codes leave the graphic column's fit as it is.
bool is_refit_code(std::int32_t code) noexcept {
  switch (code) {
    case frame_update::columns_changed:
    case frame_update::presets_changed:
    case frame_update::data_server_changed:
    case frame_update::default_presentation_changed:
    case frame_update::reset_to_default:
    case frame_update::reset_to_pattern:
      return true;
    default:
      return false;
  }
}

// The control's commands that a grid cell does not take: they go to the grid.
bool is_left_to_grid(int id) noexcept {
  // Used twice, and both uses must agree: OnCommand passes these ids to the base class, and
  // show_context_menu drops them from the cell's own menu. 1037 is deliberately outside both
  // ranges, so the frame is still tried with it.
  return (id >= 1033 && id <= 1036) || (id >= 1038 && id <= 1040) || id == 11000;
}

// A drag of rows over the spreadsheet cells of the grid views: the target
// is the cell under the pointer, in the source's view or in another grid
// view (another pane of a split grid), the point its frame's own.
class Xy_row_drag_tool final : public Drag_and_drop_tool {
public:
  Xy_row_drag_tool(const CVQGrid& grid, HWND view) : m_grid(&grid), m_view(view), m_pump(view) {
    set_message_hwnd(&m_pump);
  }

protected:
  // On entry the point is in client pixels of the source view; on success it is rewritten to the
  // target frame's pixels. With a null result it is left untouched. If the pointer is over another
  // grid view, the search moves to that view's grid, and the point goes through screen coordinates
  // to get there.
  iDrag_target* target_at(Vu_point& point) override {
    const CVQGrid* grid = m_grid;
    HWND window = m_view;
    POINT at{point.x, point.y};
    POINT screen = at;
    ::ClientToScreen(m_view, &screen);
    if (HWND under = ::WindowFromPoint(screen); under && under != m_view)
      if (CVQXYGridView* other = CVQXYGridView::from_window(under)) {
        grid = &other->grid();
        window = under;
        at = screen;
        ::ScreenToClient(under, &at);
      }
    // the views show their grids from their origins
    const CVQXYGridView* view = CVQXYGridView::from_window(window);
    const Vu_point origin = view ? view->origin() : Vu_point{0, 0};
    // A view scrolled to origin (0, 100) shows grid point (30, 140) at client point (30, 40), so
    // the origin is added before the grid is asked for its item.
    const Vu_point in_grid{at.x + origin.x, at.y + origin.y};
    auto* cell = dynamic_cast<Spreadsheet_xy_cell*>(grid->item_at(in_grid));
    if (!cell || !cell->frame().is_open()) return nullptr;
    point = cell->frame_point(in_grid);
    return &cell->frame();
  }
  void show_feedback(bool can_drop, bool) override {
    ::SetCursor(::LoadCursor(nullptr, can_drop ? IDC_ARROW : IDC_NO));
  }

private:
  const CVQGrid* m_grid;
  HWND m_view;
  Win_tool_pump m_pump;
};

// Falls back to 96 when the screen DC cannot be had or reports no usable value, so the unit
// conversions never receive a zero dpi.
int system_dpi() {
  HDC screen = ::GetDC(nullptr);
  const int dpi = screen ? ::GetDeviceCaps(screen, LOGPIXELSX) : 96;
  if (screen) ::ReleaseDC(nullptr, screen);
  return dpi > 0 ? dpi : 96;
}

}  // namespace

iSensor_id Spreadsheet_xy_cell::sensor_ids[xy_cell_sensor::count] = {
    iSensor_id{1},  iSensor_id{2},  iSensor_id{3},  iSensor_id{4},  iSensor_id{5},  iSensor_id{6},  iSensor_id{7},
    iSensor_id{8},  iSensor_id{9},  iSensor_id{10}, iSensor_id{11}, iSensor_id{12}, iSensor_id{13}, iSensor_id{14},
    iSensor_id{15}, iSensor_id{16}, iSensor_id{17}, iSensor_id{18}, iSensor_id{19}, iSensor_id{20}};

// Built on the first call and shared by the cells. The function-local statics make the
// registration run once, however many cells are constructed.
iSensor_class& Spreadsheet_xy_cell::sensor_class() {
  static iSensor_class c("Spreadsheet_xy_cell", nullptr, 0, xy_cell_sensor::count, 0);
  static const bool registered = [] {
    namespace s = xy_cell_sensor;
    const Sensor_handler reorient = &sensor_member_handler<Spreadsheet_xy_cell, &Spreadsheet_xy_cell::on_reorient>;
    const Sensor_handler refit = &sensor_member_handler<Spreadsheet_xy_cell, &Spreadsheet_xy_cell::on_refit>;
    const Sensor_handler repaint = &sensor_member_handler<Spreadsheet_xy_cell, &Spreadsheet_xy_cell::on_invalidate>;
    // Handlers are chosen by sensor number. The repaint group is a numeric range from placeholder
    // to second_link, so a sensor numbered between those two gets the repaint handler too. Sensors
    // without a handler are registered with the plain flags and are simply read when needed.
    for (iSensor_id& id : sensor_ids) {
      Sensor_handler handler = nullptr;
      if (id.id == s::transposed)
        handler = reorient;
      else if (id.id == s::spans_grabbed || id.id == s::table_centimetres || id.id == s::table_far_side)
        handler = refit;
      else if (id.id >= s::placeholder && id.id <= s::second_link)
        handler = repaint;
      c.register_sensor(id, handler ? handled_sensor : plain_sensor, handler);
    }
    return true;
  }();
  (void)registered;
  return c;
}

// The grid and the six integers are accepted for the signature's sake and not used. A null sensor
// class selects the cell's own, which is what Clone relies on.
Spreadsheet_xy_cell::Spreadsheet_xy_cell(const iSensor_class* sensor_class, CVQGrid*, int, int, int, int, int, int)
    : m_frame(*this) {
  m_frame.set_host_made_scrollbars(true);  // a cell of the grid scrolls with its grid
  sensor_set_sensor_class(sensor_class ? sensor_class : &Spreadsheet_xy_cell::sensor_class());
}

// The steps undo Init in order: queued batches are dropped first, then the print grid loses its
// pointer to the cell, then the frame is deactivated and closed. The flags tell which
// registrations were really made, so a cell that never went through Init skips them.
Spreadsheet_xy_cell::~Spreadsheet_xy_cell() {
  // a batch still queued for the cell must never reach it
  thread_update_queue().forget_target(this);
  if (m_flags & xy_cell_flag::print_registered) Printer_info::instance().print_grid().unregister_spreadsheet_cell(this);
  if (m_flags & xy_cell_flag::activated) m_frame.deactivate();
  m_frame.close_presentation();
}

// The new cell starts blank: neither the source, the sensor expressions nor the open table are
// carried over here. It needs its own set_source, sensors and Init.
CGridItemFace* Spreadsheet_xy_cell::Clone() const {
  return new Spreadsheet_xy_cell(nullptr, nullptr, 0, 0, 0, 0, 1, 2);
}

// Sensor numbers count from 1, so 0 and anything above the count are refused before the expression
// is stored.
bool Spreadsheet_xy_cell::set_sensor(int number, std::string expression) {
  if (number < 1 || number > xy_cell_sensor::count) return false;
  return SensorSetExpression(number, std::move(expression));
}

// Has to come before Init, because open_presentation reads the library, store and server from
// here. A null controller leaves the one set earlier in place.
void Spreadsheet_xy_cell::set_source(const Xy_cell_source& source) {
  m_source = source;
  if (source.controller) SetSensorController(source.controller);
}

// ---- sensors ----

long Spreadsheet_xy_cell::sensor_long(int number) { return SensorGetValue(number).to_long(); }

double Spreadsheet_xy_cell::sensor_number(int number) {
  const variant v = SensorGetValue(number);
  try {
    return v.IsEmpty() ? 0.0 : v.to_double();
  } catch (const std::exception&) {
    return 0.0;  // a value of another kind reads as 0
  }
}

std::string Spreadsheet_xy_cell::sensor_text(int number) {
  const variant v = SensorGetValue(number);
  try {
    return v.IsEmpty() ? std::string() : std::string(v.to_string().c_str());
  } catch (const std::exception&) {
    return {};
  }
}

std::string Spreadsheet_xy_cell::sensor_expression(int number) const { return SensorGetExpression(number); }

// Ignored until the cell is opened; Init reads the same sensor itself when it builds the
// expression set. Afterwards the kind is changed inside m_set and the set is handed to the frame
// again before the refresh, so that the refresh lays the columns out the new way.
void Spreadsheet_xy_cell::on_reorient(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!(m_flags & xy_cell_flag::opened)) return;
  m_set.layout_kind = sensor_long(xy_cell_sensor::transposed) != 0 ? layout_270 : layout_normal;
  m_frame.set_expression_set(&m_set);
  m_frame.refresh(frame_refresh_kind(frame_update::columns_changed));
  InvalidateItem();
}

void Spreadsheet_xy_cell::on_refit(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  refit();
  InvalidateItem();
}

void Spreadsheet_xy_cell::on_invalidate(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { InvalidateItem(); }

// ---- geometry ----

std::int32_t Spreadsheet_xy_cell::zoom() const {
  // The value is a hundred times the factory's zoom: 150 gives 15000, and without a factory 10000
  // stands for 100. The expression set takes it in this form, while set_zoom on an open frame
  // takes it divided by 100 again.
  const CVQXYFactory* factory = GetFactory();
  return factory ? factory->GetZoom() * 100 : 10000;
}

// A cell without a factory is measured at zoom 100 and divider 1, outside print layout. The first
// argument tells make_print_units whether a factory was there at all.
Print_units Spreadsheet_xy_cell::units() const {
  const CVQXYFactory* factory = GetFactory();
  return make_print_units(factory != nullptr, factory ? factory->GetZoom() : 100,
                          factory ? factory->GetScaleDivider() : 1, factory && factory->print_layout(), system_dpi(),
                          screen_ratios());
}

// During printing the rectangle is moved by the distance between the item's two rectangles. With
// GetRect at left 500 and GetItemRect at left 20, a grabbed left of 22 becomes 502; the size does
// not change. Drawing, hit testing and fitting all take the corner from here, so they stay in
// step.
Vu_rect Spreadsheet_xy_cell::get_grabbed_rect() const {
  Vu_rect r = GetGrabedRect(1);
  if (PrnInPrinting()) {
    const Vu_rect rect = GetRect(), item = GetItemRect();
    const std::int32_t dx = rect.left - item.left, dy = rect.top - item.top;
    r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
  }
  return r;
}

// Grid pixels to the frame's own: the frame's view starts at the grabbed corner.
Vu_point Spreadsheet_xy_cell::local(Vu_point p) const {
  const Vu_rect g = get_grabbed_rect();
  return {p.x - g.left, p.y - g.top};
}

// Asks the frame for its layout afresh on each call, so the widths are the current ones. A closed
// frame gives an empty list.
std::vector<Sheet_column> Spreadsheet_xy_cell::table_columns() {
  if (!m_frame.is_open()) return {};
  Sheet_column_set columns;
  Sheet_layout_settings settings;
  frame_layout(m_frame, columns, settings);
  return columns.columns;
}

// ---- the fit ----

bool Spreadsheet_xy_cell::compute_graphics_column_fit(Graphics_column_fit& fit) {
  // Answers false while there is no open table with a presenter, and refit then does nothing. This
  // lets sensor changes and grid messages that arrive before the presentation is open call refit
  // without a check of their own.
  if (!m_frame.is_open() || !m_frame.table().presenter()) return false;
  Xy_cell_fit_settings s;
  s.transposed = sensor_long(xy_cell_sensor::transposed) != 0;
  s.spans_grabbed = sensor_long(xy_cell_sensor::spans_grabbed) != 0;
  s.table_far_side = sensor_long(xy_cell_sensor::table_far_side) != 0;
  s.table_centimetres = sensor_number(xy_cell_sensor::table_centimetres);
  return ::compute_graphics_column_fit(fit, table_columns(), m_cell_extent, s, get_grabbed_rect(), GetItemRect(),
                                       units());
}

// A negative column means that there is nothing to fit. The clip is set only for the directions
// named in the fit's flags, and a new width of 0 or less keeps the present width, so the parts of
// a fit can be applied separately.
void Spreadsheet_xy_cell::apply_graphics_column_fit(const Graphics_column_fit& fit) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = m_frame.table().presenter();
  if (!presenter || fit.column < 0) return;
  unsigned parts = 0;
  if (fit.clip_flags & graphics_fit_clip::horizontal) parts |= print_clip_part::horizontal;
  if (fit.clip_flags & graphics_fit_clip::vertical) parts |= print_clip_part::vertical;
  if (parts) m_frame.table().set_print_clip(parts, fit.clip);
  if (fit.new_width > 0) presenter->set_column_width(fit.column, fit.new_width, false);
  InvalidateItem();
}

void Spreadsheet_xy_cell::refit() {
  Graphics_column_fit fit;
  if (compute_graphics_column_fit(fit)) apply_graphics_column_fit(fit);
}

Vu_rect Spreadsheet_xy_cell::get_physical_rect_for_slaves() {
  // The stored extent is dropped first, so that the next fit does not start from one that belonged
  // to an earlier rectangle.
  m_cell_extent = 0;
  Xy_cell_fit_settings s;
  s.transposed = sensor_long(xy_cell_sensor::transposed) != 0;
  s.spans_grabbed = sensor_long(xy_cell_sensor::spans_grabbed) != 0;
  s.table_far_side = sensor_long(xy_cell_sensor::table_far_side) != 0;
  s.table_centimetres = sensor_number(xy_cell_sensor::table_centimetres);
  return physical_rect_for_slaves(table_columns(), s, get_grabbed_rect(), GetItemRect(), units());
}

std::int32_t Spreadsheet_xy_cell::get_graphics_id() {
  return static_cast<std::int32_t>(sensor_long(xy_cell_sensor::graphics_id));
}

// ---- opening ----

bool Spreadsheet_xy_cell::open_presentation() {
  // The library and the store are required, while the interpreter and the server are passed on
  // only if present. All of them, and the worker services, are handed to the table before the
  // frame opens the presentation. False also comes back when the presentation sensor yields no
  // name.
  if (!m_source.library || !m_source.store) return false;
  if (m_source.interpreter) m_frame.table().set_interpreter(m_source.interpreter);
  if (m_source.server) m_frame.table().set_store_server(m_source.server, m_source.controller);
  m_frame.table().set_worker_services(&kernel::data_set_worker(), &kernel::main_thread_queue());
  // the presentation sensor's text names the presentation
  const std::string name = sensor_text(xy_cell_sensor::presentation);
  if (name.empty()) return false;
  return m_frame.open_presentation(*m_source.library, *m_source.store, name, m_source.root);
}

// Runs once until invalidate_graphic clears the initialised flag. It then ends in one of three
// ways: a print layout registers with the print grid and leaves the opening to Print_host, a
// requested reinit refreshes the frame, and otherwise the presentation is opened now.
void Spreadsheet_xy_cell::Init(CVQGrid& grid) {
  if (m_flags & xy_cell_flag::initialised) return;
  const Vu_rect g = get_grabbed_rect();
  m_frame.set_view_rect({0, 0, g.width(), g.height()});
  namespace s = xy_cell_sensor;
  Sheet_expression_set set;
  set.presentation_flags = 0;
  set.preset = sensor_expression(s::preset);
  set.new_element = sensor_expression(s::new_element);
  set.f4 = sensor_expression(s::f4);
  set.row_double_click = sensor_expression(s::row_double_click);
  set.row_select = sensor_expression(s::row_select);
  set.multi_select = "1";
  set.delete_element = sensor_expression(s::delete_element);
  set.commands = sensor_expression(s::commands);
  set.pattern_extra = "self.DrawAreaContent";
  set.layout_kind = sensor_long(s::transposed) != 0 ? layout_270 : layout_normal;
  set.zoom = zoom();
  const CVQXYFactory* factory = GetFactory();
  set.option_bytes[0] = factory && factory->print_layout() ? 1 : 0;
  set.option_bytes[1] = 1;
  set.option_bytes[2] = 0;
  set.combo_filter = sensor_expression(s::combo_filter);
  set.builder_byte = 0;
  // The frame is given the address of the set, so the set lives in the member and not in the
  // local. on_reorient and the zoom message later change that same member.
  m_set = set;
  m_frame.set_expression_set(&m_set);
  m_frame.set_host_assistance(this);
  (void)SensorGetValue(s::spans_grabbed);  // evaluated once, so that its changes are followed
  m_frame.activate();
  m_flags |= xy_cell_flag::activated;
  if (factory && factory->print_layout()) {
    // a page to print: the table opens when the print asks it
    m_flags |= xy_cell_flag::activated | xy_cell_flag::print_registered;
    Printer_info::instance().print_grid().register_spreadsheet_cell(this);
  } else if (m_flags & xy_cell_flag::reinit_requested) {
    m_frame.refresh();
  } else if (open_presentation()) {
    // Set only after a successful open. on_reorient and the zoom message test this flag to decide
    // whether the frame can be changed directly.
    m_flags |= xy_cell_flag::opened;
  }
  // The request is used up and the cell counts as initialised even when the presentation did not
  // open, so repeated Init calls return at once. The cast is needed because the flag arithmetic is
  // done in int.
  m_flags = static_cast<std::uint8_t>((m_flags & ~xy_cell_flag::reinit_requested) | xy_cell_flag::initialised);
  (void)grid;
}

// Only flips flags; no work is done here. The next Init sees the reinit request, rebuilds the
// expression set and refreshes the frame instead of opening the presentation again.
void Spreadsheet_xy_cell::invalidate_graphic() noexcept {
  m_flags = static_cast<std::uint8_t>((m_flags & ~xy_cell_flag::initialised) | xy_cell_flag::reinit_requested);
}

// Only the code matters to the cell. The batch is owned by this call and is destroyed when it
// returns.
void Spreadsheet_xy_cell::on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t code) {
  host_notify(static_cast<std::uint32_t>(code));
}

int Spreadsheet_xy_cell::host_notify(std::uint32_t code) {
  if (!is_refit_code(static_cast<std::int32_t>(code))) return 0;
  // Zeroed before the message below, because that message sets the frame's view size and refits,
  // and the refit reads this extent. While the factory is busy OnGridMessage returns early, so no
  // refit happens then.
  m_cell_extent = 0;
  OnGridMessage(grid_message::layout_changed, 0, nullptr, 0);
  // a new preset of the cell's presentation: the grid lets the other views of it know
  if (code == frame_update::presets_changed || code == frame_update::default_presentation_changed)
    if (CVQGrid* grid = GetGrid()) grid->preset_changed(*this);
  return 0;
}

// Tells the other open presentations of the same name to lay their columns out again, and returns
// how many batches were posted. A cell that is not open, or whose presentation has no name, posts
// nothing.
int Spreadsheet_xy_cell::broadcast_presentation_key() {
  const Presentation_contract* mine = m_frame.is_open() ? m_frame.table().contract() : nullptr;
  if (!mine || mine->presentation_name.empty()) return 0;
  const std::string key = mine->presentation_name;
  Thread_update_queue& queue = thread_update_queue();
  int posted = 0;
  // a copy: a target may leave the list while its batch is made
  const std::vector<User_assistance_interface*> targets(thread_assistance_targets().active.begin(),
                                                        thread_assistance_targets().active.end());
  for (User_assistance_interface* target : targets) {
    Presentation_info info;
    // The copied list may hold targets that have gone since it was made, so each is checked for
    // being alive before it is called. The order of the tests matters here.
    if (!target || !assistance_interface_alive(target) || target->get_presentation_contract(info) != 1) continue;
    // shown by name, and the same name
    if (!info.contract || info.contract->presentation_name.empty() ||
        string_collate_fun(info.contract->presentation_name.c_str(), key.c_str()) != 0)
      continue;
    // Posted rather than called directly, so the targets update later from the queue. The queue is
    // woken once after the loop, whatever the number of batches. A target destroyed in between
    // must take itself out with forget_target, as this cell's destructor does.
    queue.post(std::make_unique<Update_content_commands>(frame_update::columns_changed, target));
    ++posted;
  }
  if (posted) queue.wake();
  return posted;
}

// ---- painting ----

void Spreadsheet_xy_cell::paint_table(HDC dc, const Vu_rect& area, Vu_point grid_origin, const Screen_ratios* paper) {
  // Cleared even when the frame turns out to be closed, so that graphics_at cannot answer with a
  // column from an earlier paint.
  m_graphic_cells.clear();
  if (!m_frame.is_open()) return;
  Sheet_column_set columns;
  Sheet_layout_settings settings;
  frame_layout(m_frame, columns, settings);
  Sheet_layout layout;
  if (paper) {
    // the page's own ratios; the screen's stay as every other layout uses them
    settings = page_layout_settings(settings, area, *paper);
    // Paper shows no current cell, so both indices are set outside the table.
    settings.current_row = -1;
    settings.current_column = -1;
    layout.ratio = *paper;
  }
  layout.setup(settings, &columns, &m_frame.table().rows(), true);
  Sheet_paint_settings paint_settings;
  frame_paint_settings(m_frame, paint_settings);
  Table_cell_source cells(m_frame.table(), m_frame.store());
  Cell_font_table paper_fonts;  // made for the device, not shared with the screen's
  // A paper paint uses its own fonts and the paper flag alone; a screen paint uses the cell's
  // shared fonts and the table's own flags.
  Sheet_painter painter(dc, layout, cells, paper ? paper_fonts : m_fonts, paint_settings, area, area,
                        paper ? Painter_flag::paper : m_frame.table().painter_flags());
  painter.paint(nullptr, Paint_layer::all);
  // the graphic columns' drawings over their cells, in grid pixels so that
  // their tools take the grid view's mouse messages as they come
  Table_graphics& graphics = m_frame.table().graphics();
  if (graphics.empty()) return;
  // The caller put the viewport origin at the frame's corner; taking grid_origin off again makes
  // grid pixels valid coordinates. With a grid_origin of 200, frame pixel 10 is grid pixel 210,
  // and 210 - 200 lands on the same device pixel. The old origin is put back at the end.
  POINT origin{};
  ::GetViewportOrgEx(dc, &origin);
  ::SetViewportOrgEx(dc, origin.x - grid_origin.x, origin.y - grid_origin.y, nullptr);
  const auto to_grid = [&](Vu_rect r) {
    return Vu_rect{r.left + grid_origin.x, r.top + grid_origin.y, r.right + grid_origin.x, r.bottom + grid_origin.y};
  };
  const int rows = m_frame.table().rows().row_count();
  const int dpi = ::GetDeviceCaps(dc, LOGPIXELSY);
  Gdi_canvas canvas(dc);
  for (const int column : graphics.columns()) {
    Graphics_container* container = graphics.container_of_column(column);
    if (!container) continue;
    const Vu_rect header = painter.header_cell_rect(column);
    // A column without a visible header is neither drawn nor recorded, so it gets no mouse
    // messages either.
    if (header.width() <= 0) continue;
    const Vu_rect under = to_grid({header.left, header.bottom, header.right, area.bottom});
    // The drawing's vertical zero is tied to the top of row 0, which keeps its shapes level with
    // the rows. An empty table has no such row, so the drawing starts directly under the header.
    const std::int32_t first_top = (rows > 0 ? painter.cell_rect(column, 0).top : header.bottom) + grid_origin.y;
    CDrawArea& drawing = container->get_draw_area();
    Table_graphics::map_area(*container, under, first_top, m_frame.zoom(), dpi);
    // This record is what graphics_at searches. It is kept in grid pixels, the same units in which
    // the mouse handlers receive their points.
    m_graphic_cells.push_back({column, under});
    drawing.SetPhysicalVisibleRect(under);
    drawing.SetOutputDC(&canvas);
    drawing.Draw();
    // The canvas is a local of this function, so the drawing must let go of it before the paint
    // returns.
    drawing.SetOutputDC(nullptr);
    if (const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container->get_shape_manager()))
      draw_gantt_time_scale(canvas, *calc, drawing, to_grid(header));
  }
  ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

Graphics_container* Spreadsheet_xy_cell::graphics_at(Vu_point p) {
  // Tests the rectangles of the last paint, so before the first paint no point belongs to a
  // graphic column.
  for (const Graphic_cells& g : m_graphic_cells)
    if (contains(g.cells, p)) return m_frame.table().graphics().container_of_column(g.column);
  return nullptr;
}

// False means that the tools did not take the message and the caller may give it to the frame. A
// right press with an answer pointer is called directly, because the caller needs the tool's own
// return value and not just whether the message was taken.
bool Spreadsheet_xy_cell::mouse_to_graphics(UINT message, UINT keys, Vu_point p, int* answer) {
  Graphics_container* container = graphics_at(p);
  HWND view = view_window();
  if (!container || !view) return false;
  CDrawArea& drawing = container->get_draw_area();
  // Made on first use and kept as a member, since the drawing is given a bare pointer to it that
  // must stay valid after this call.
  if (!m_tool_pump) m_tool_pump = std::make_unique<Win_tool_pump>(view);
  drawing.SetMessagePump(m_tool_pump.get());
  if (message == WM_RBUTTONDOWN && answer) {
    *answer = drawing.OnRButtonDown(p.x, p.y, vu_mouse_keys(keys));
  } else if (!send_mouse_message(drawing, message, p.x, p.y, vu_mouse_keys(keys))) {
    return false;
  }
  InvalidateItem();
  return true;
}

// Rows dragged from the cell's graphic column go through the grid's view.
std::unique_ptr<Drag_and_drop_tool> Spreadsheet_xy_cell::make_drag_tool() {
  CVQGrid* grid = GetGrid();
  HWND view = view_window();
  if (!grid || !view) return nullptr;
  return std::make_unique<Xy_row_drag_tool>(*grid, view);
}

void Spreadsheet_xy_cell::Draw(HDC dc) {
  // A printer DC and a running print both count as printing. The placeholder is for the screen
  // only, so a print shows the table even when that sensor is set.
  const bool printing = ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER || PrnInPrinting();
  if (!printing && sensor_long(xy_cell_sensor::placeholder) != 0) {
    draw_placeholder(dc);
    return;
  }
  const Vu_rect g = get_grabbed_rect();
  const Vu_rect client{0, 0, g.width(), g.height()};
  const int saved = ::SaveDC(dc);
  // the frame paints in its own pixels from the grabbed corner
  POINT origin{};
  ::GetViewportOrgEx(dc, &origin);
  Vu_rect clip = g;
  const CVQXYFactory* factory = GetFactory();
  if (factory && !printing) intersect(clip, factory->GetVisibleClientRect(), g);
  // Clip regions are in device pixels and ignore the viewport origin, which is why the origin is
  // added by hand. The region is intersected with the clip already there, so the table cannot
  // paint over neighbouring cells. RestoreDC undoes both the clip and the origin.
  HRGN region =
      ::CreateRectRgn(origin.x + clip.left, origin.y + clip.top, origin.x + clip.right, origin.y + clip.bottom);
  if (region) {
    ::ExtSelectClipRgn(dc, region, RGN_AND);
    ::DeleteObject(region);
  }
  ::SetViewportOrgEx(dc, origin.x + g.left, origin.y + g.top, nullptr);
  paint_table(dc, client, {g.left, g.top});
  if (!printing) {
    // the charts' drawings lie in grid pixels
    ::SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    paint_filter_marks(m_frame, dc, nullptr);
  }
  ::RestoreDC(dc, saved);
}

void Spreadsheet_xy_cell::draw_placeholder(HDC dc) {
  const Vu_rect g = get_grabbed_rect();
  if (const CVQXYFactory* factory = GetFactory()) factory->SetupClipingRgn(dc, g);
  const RECT rc{g.left, g.top, g.right, g.bottom};
  ::SetBkColor(dc, static_cast<COLORREF>(sensor_long(xy_cell_sensor::placeholder_colour)) & 0xFFFFFF);
  ::ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &rc, nullptr, 0, nullptr);
  const std::string caption = sensor_text(xy_cell_sensor::placeholder_caption);
  if (!caption.empty()) {
    // The caption is first measured with an upright font, because its width decides whether it has
    // to be turned. Each font is selected out of the DC before it is deleted.
    LOGFONTA lf{};
    lf.lfHeight = -11;
    lf.lfCharSet = DEFAULT_CHARSET;
    lstrcpynA(lf.lfFaceName, "Arial", LF_FACESIZE);
    HFONT measure_font = ::CreateFontIndirectA(&lf);
    HGDIOBJ old = ::SelectObject(dc, measure_font);
    SIZE extent{};
    ::GetTextExtentPoint32A(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    ::SelectObject(dc, old);
    ::DeleteObject(measure_font);
    // a tall cell narrower than the caption reads it turned up
    const bool rotated = g.height() >= g.width() && g.width() < extent.cx;
    UINT align = TA_LEFT | TA_TOP;
    // Example: a cell 20 wide and 100 high with a caption 60 long is turned, while a cell 80 wide
    // keeps it upright. The escapement is in tenths of a degree, so 900 is a quarter turn. Right
    // alignment then puts the caption's end at the top margin, with the text running up towards
    // it.
    if (rotated) {
      lf.lfEscapement = 900;
      align = TA_RIGHT | TA_TOP;
    }
    HFONT font = ::CreateFontIndirectA(&lf);
    old = ::SelectObject(dc, font);
    const UINT previous = ::SetTextAlign(dc, align);
    ::SetBkMode(dc, TRANSPARENT);
    ::TextOutA(dc, g.left + caption_margin, g.top + caption_margin, caption.c_str(), static_cast<int>(caption.size()));
    ::SetTextAlign(dc, previous);
    ::SelectObject(dc, old);
    ::DeleteObject(font);
  }
  ::SelectClipRgn(dc, nullptr);
}

void Spreadsheet_xy_cell::draw_link_arrows(HDC dc) {
  // Arrows belong to the placeholder view, so a cell that shows its table draws none.
  if (!dc || sensor_long(xy_cell_sensor::placeholder) == 0) return;
  CVQGrid* grid = GetGrid();
  if (!grid) return;
  ::SelectClipRgn(dc, nullptr);
  // The arrows run from the centre of this cell to the centre of the linked one, both in grid
  // pixels.
  const Vu_rect me = PrnInPrinting() ? get_grabbed_rect() : GetGrabedRect(1);
  const Vu_point from{(me.left + me.right) / 2, (me.top + me.bottom) / 2};
  const CVQXYFactory* factory = GetFactory();
  const int width = std::max(1, 1 / (factory ? factory->GetScaleDivider() : 1));
  const struct {
    int sensor;
    COLORREF colour;
  } links[] = {{xy_cell_sensor::first_link, xy_first_link_colour},
               {xy_cell_sensor::second_link, xy_second_link_colour}};
  for (const auto& link : links) {
    const long id = sensor_long(link.sensor);
    // A link sensor of 0 means no link. Any other value is matched against the graphics ids of the
    // grid's items, column by column, and the first match other than this cell wins. An id that is
    // not found draws nothing.
    if (id == 0) continue;
    CVQXYGridItem* target = nullptr;
    for (int c = 0; c < grid->GetColNumber() && !target; ++c)
      for (int r = 0; r < grid->GetRowNumber() && !target; ++r)
        if (auto* item = dynamic_cast<CVQXYGridItem*>(grid->GetGridItem(c, r)); item && item != this)
          if (item->get_graphics_id() == id) target = item;
    if (!target) continue;
    const Vu_rect to = target->GetGrabedRect(1);
    xdraw::draw_curve_arrow(dc, from, {(to.left + to.right) / 2, (to.top + to.bottom) / 2}, link.colour, width);
  }
}

// ---- messages ----

int Spreadsheet_xy_cell::OnGridMessage(int type, std::intptr_t a, void* p, std::intptr_t b) {
  const CVQXYFactory* factory = GetFactory();
  // While the factory is busy the message is dropped altogether; not even the base class sees it.
  if (factory && factory->busy > 0) return 0;
  switch (type) {
    case grid_message::layout_changed:
    case grid_message::resized: {
      // The frame gets its new size before the refit, so the column is fitted to a table already
      // laid out for the present rectangle.
      const Vu_rect g = get_grabbed_rect();
      m_frame.set_view_rect({0, 0, g.width(), g.height()});
      refit();
      break;
    }
    case grid_message::zoom_changed:
      // An open frame is zoomed at once. Before that the value goes into the expression set, in
      // the larger unit that zoom() returns.
      if (m_flags & xy_cell_flag::opened)
        m_frame.set_zoom(zoom() / 100);
      else
        m_set.zoom = zoom();
      break;
    case grid_message::preset_broadcast:
      broadcast_presentation_key();
      break;
    case grid_message::draw_overlay: {
      HDC dc = reinterpret_cast<HDC>(a);
      if (dc && ::GetDeviceCaps(dc, TECHNOLOGY) != DT_RASPRINTER && !PrnInPrinting()) draw_link_arrows(dc);
      break;
    }
    default:
      break;
  }
  // Handled or not, the message goes on to the base class, whose answer is returned.
  return CVQXYGridItem::OnGridMessage(type, a, p, b);
}

BOOL Spreadsheet_xy_cell::OnCommand(WPARAM wid, LPARAM argument) {
  // The low word is the command id; the high word of a WM_COMMAND parameter carries the
  // notification code.
  const int id = static_cast<int>(LOWORD(wid));
  if (id == sheet_command::incremental_search) {
    // The search starts in the column where the context menu was last opened, and in the current
    // column if that menu was not over one.
    const int column = m_menu_column >= 0 ? m_menu_column : m_frame.current_column();
    return m_frame.start_search({}, column) ? TRUE : FALSE;
  }
  // the commands the spreadsheet control runs for the same ids, but for
  // those a grid cell leaves to the grid
  if (is_left_to_grid(id)) return CVQXYGridItem::OnCommand(wid, argument);
  const bool ran = m_frame.run_command(id);
  // These ids belong to the spreadsheet even when the frame could not run them just now. Answering
  // TRUE keeps the base class from taking them: a refused 1030 stops here, while an unknown id
  // that did not run goes on.
  const bool own = (id >= 1025 && id <= 1032) || id == sheet_command::copy_as_text || (id >= 1041 && id <= 1045) ||
                   id == sheet_command::expand_all_to_level;
  if (ran) InvalidateItem();
  if (ran || own) return TRUE;
  return CVQXYGridItem::OnCommand(wid, argument);
}

// "Copy data to clipboard" of a cell: the text belongs to the grid's view.
bool Spreadsheet_xy_cell::clipboard_text(const std::string& text) {
  return Win_clipboard_medium::instance().set_text(text, view_window());
}

bool Spreadsheet_xy_cell::OnMouseMove(UINT keys, Vu_point p) {
  // Tooltips are looked up only with no button held, so a drag does not raise them. A drawing is
  // asked in grid pixels and the table in the frame's own, hence the two points.
  if (!(keys & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON))) {
    Graphics_container* container = graphics_at(p);
    const Vu_point at = local(p);
    const std::string text = container ? shape_tip_at(container->get_draw_area(), p.x, p.y) : cell_tip_at(m_frame, at.x, at.y);
    POINT screen{p.x, p.y};
    if (HWND view = view_window()) ::ClientToScreen(view, &screen);
    ask_table_tooltip(text, screen.x, screen.y);
  }
  if (mouse_to_graphics(WM_MOUSEMOVE, keys, p)) return true;
  return m_frame.on_mouse_move(local(p), frame_mouse_mods(keys), (keys & MK_LBUTTON) != 0);
}

// A press in a graphic column is its tools' alone.
bool Spreadsheet_xy_cell::OnLButtonDown(UINT keys, Vu_point p) {
  // Remembered until the button comes up, because the release may happen over another column than
  // the press.
  m_press_in_graphics = graphics_at(p) != nullptr;
  if (m_press_in_graphics) {
    // The open edit is ended before the tools see the press.
    m_frame.end_edit(true);
    mouse_to_graphics(WM_LBUTTONDOWN, keys, p);
    return true;
  }
  m_frame.on_l_button_down(local(p), frame_mouse_mods(keys));
  InvalidateItem();
  return true;
}

bool Spreadsheet_xy_cell::OnLButtonUp(UINT keys, Vu_point p) {
  // The tools under the pointer get the release in any case. The frame gets it only if it also got
  // the press, so a selection begun in the table and ended over a graphic column is still
  // finished.
  mouse_to_graphics(WM_LBUTTONUP, keys, p);
  if (!m_press_in_graphics) m_frame.on_l_button_up(local(p), frame_mouse_mods(keys));
  m_press_in_graphics = false;
  return true;
}

bool Spreadsheet_xy_cell::OnLButtonDblClk(UINT keys, Vu_point p) {
  if (!mouse_to_graphics(WM_LBUTTONDBLCLK, keys, p)) m_frame.on_l_button_dbl_clk(local(p), frame_mouse_mods(keys));
  return true;
}

// The graphic column's tools have the button first; a click they leave
// (answer 0) opens the menu where it was pressed. Elsewhere the frame
// selects the row and the menu follows.
bool Spreadsheet_xy_cell::OnRButtonDown(UINT keys, Vu_point p) {
  m_last_menu.clear();
  HWND view = view_window();
  if (view) ::SetCapture(view);
  // Starts at 0, so the menu also opens on the path through the frame, which sets no answer.
  int answer = 0;
  if (graphics_at(p)) {
    // A delayed editor start still pending from an earlier click is cancelled first; otherwise an
    // editor could open while the tool or the menu is active.
    Ascii_editor_delayed_runner::instance().cancel();
    m_frame.end_edit(true);
    mouse_to_graphics(WM_RBUTTONDOWN, keys, p, &answer);
  } else {
    m_frame.on_r_button_down(local(p), frame_mouse_mods(keys));
  }
  // Released only if the view still holds the capture, since a tool may have handed it on or given
  // it up during the press.
  if (view && ::GetCapture() == view) ::ReleaseCapture();
  if (answer == 0) show_context_menu(p);
  return true;
}

void Spreadsheet_xy_cell::show_context_menu(Vu_point p) {
  HWND view = view_window();
  // The grid's view is told which item the menu belongs to before the menu is shown.
  if (CVQGrid* grid = GetGrid(); grid && grid->view()) grid->view()->set_context_item(this);
  const Vu_point at = local(p);
  Sheet_cell_ref cell;
  Vu_rect rect;
  m_frame.hit_test(at, cell, rect);
  // Kept after the menu closes: the command arrives later through OnCommand, which reads this
  // column for the incremental search.
  m_menu_column = cell.column;
  m_menu_row = cell.row;
  m_last_menu = m_frame.context_menu_at(at);
  // Entries with an id of 0 or less are kept whatever they are; only real commands that the grid
  // handles itself are taken out. The resulting list stays in m_last_menu even when no menu is
  // shown.
  std::erase_if(m_last_menu, [](const Sheet_menu_entry& e) { return e.id > 0 && is_left_to_grid(e.id); });
  if (!track_menus || m_last_menu.empty() || !view) return;
  track_sheet_menu(m_last_menu, view, POINT{p.x, p.y});
}

bool Spreadsheet_xy_cell::OnKeyDown(UINT key, UINT, UINT) {
  // A negative GetKeyState means that the key is down. The answer below is true whether or not the
  // frame changed anything, so a key press counts as handled by the cell.
  const bool changed = m_frame.on_key_down(key, ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0);
  if (changed) InvalidateItem();
  return true;
}

bool Spreadsheet_xy_cell::OnChar(UINT character, UINT, UINT) {
  if (m_frame.on_char(character, ::GetKeyState(VK_CONTROL) < 0)) InvalidateItem();
  return true;
}

bool Spreadsheet_xy_cell::OnMouseWheel(UINT keys, int delta) {
  if (m_frame.on_wheel(delta, (keys & MK_CONTROL) != 0, (keys & MK_SHIFT) != 0)) InvalidateItem();
  return true;
}

void Spreadsheet_xy_cell::Focus() {
  m_frame.on_set_focus();
  InvalidateItem();
}

void Spreadsheet_xy_cell::Unfocus() {
  // The edit is ended while the frame still has the focus; only then is the frame told that it
  // lost it.
  m_frame.end_edit(true);
  m_frame.on_kill_focus();
  InvalidateItem();
}

// ---- printing ----

std::int16_t Spreadsheet_xy_cell::Print_host::layout_kind() const {
  // Anything other than the turned layout is reported as the normal one, so the print code sees
  // just two kinds.
  return static_cast<std::int16_t>(m_cell->m_set.layout_kind == layout_270 ? layout_270 : layout_normal);
}

// The frame lays its rows out for the view's size; the view keeps where it
// lies on the grid for the paint.
void Spreadsheet_xy_cell::Print_host::set_view_rect(const Vu_rect& view) {
  m_view = view;
  m_cell->m_frame.set_view_rect({0, 0, view.width(), view.height()});
}

void Spreadsheet_xy_cell::Print_host::place_view_rect(const Vu_rect& view) {
  // The same split as in set_view_rect: the full position stays here for paint_page, and the frame
  // gets a rectangle that starts at 0.
  m_view = view;
  m_cell->m_frame.place_view_rect({0, 0, view.width(), view.height()});
}

bool Spreadsheet_xy_cell::Print_host::presentation_opened() const {
  return (m_cell->m_flags & xy_cell_flag::opened) != 0;
}

// A print lays its pages out from the first row on.
int Spreadsheet_xy_cell::Print_host::refresh_presentation() {
  const int rows = m_cell->m_frame.refresh();
  m_cell->m_frame.table().scroll_to(0);
  return rows;
}

int Spreadsheet_xy_cell::Print_host::open_presentation() {
  // Set before the attempt, unlike in Init, so presentation_opened answers true from the first try
  // on, even if that try failed. The return value tells whether it worked.
  m_cell->m_flags |= xy_cell_flag::opened;
  if (!m_cell->open_presentation()) return 0;
  m_cell->m_frame.table().scroll_to(0);
  return 1;
}

Data_set_spreadsheet_presenter_with_sensors* Spreadsheet_xy_cell::Print_host::presenter() const {
  // Null while the frame is closed. The page methods below depend on this to report that there are
  // no rows.
  return m_cell->m_frame.is_open() ? m_cell->m_frame.table().presenter() : nullptr;
}

bool Spreadsheet_xy_cell::Print_host::has_data_sheet() const { return presenter() != nullptr; }

std::int32_t Spreadsheet_xy_cell::Print_host::column_header_height() const {
  return m_cell->m_frame.is_open() ? m_cell->m_frame.header_height() : 0;
}

// The sheets of the time-location drawings, HIMETRIC.
std::vector<double> Spreadsheet_xy_cell::Print_host::container_sheet_widths() const {
  std::vector<double> widths;
  if (!m_cell->m_frame.is_open()) return widths;
  Table_graphics& graphics = m_cell->m_frame.table().graphics();
  for (const int column : graphics.columns())
    if (Graphics_container* container = graphics.container_of_column(column))
      if (const auto* manager = dynamic_cast<const CTimeLocShapeManager*>(container->get_shape_manager())) {
        double width = 0, height = 0;
        manager->GetSheetCmSize(width, height);
        // Centimetres to HIMETRIC, which counts hundredths of a millimetre: a sheet 29.7 wide
        // becomes 29700.
        widths.push_back(width * 1000);
      }
  return widths;
}

namespace {

// The record's extent after the page becomes the used part of the cursor, and the extent before it
// the spare part. no_rows is not touched here; each caller sets it by its own rule.
void from_record(Page_cursor& cursor, const Print_page_record& record) {
  cursor.used_extent = record.extent_after;
  cursor.spare = record.extent_before;
  cursor.last_page = record.last_page;
}

}  // namespace

int Spreadsheet_xy_cell::Print_host::begin_page_layout(Page_cursor& cursor) {
  Data_set_spreadsheet_presenter_with_sensors* p = presenter();
  if (!p) {
    // no_rows is how the page methods say that there is nothing to lay out; their return value
    // stays 0 in that case.
    cursor.no_rows = 1;
    return 0;
  }
  Print_page_record record{};
  p->get_print_page_state(record);
  from_record(cursor, record);
  cursor.no_rows = 0;
  return 0;
}

int Spreadsheet_xy_cell::Print_host::lay_out_page(Page_cursor& cursor) {
  Data_set_spreadsheet_presenter_with_sensors* p = presenter();
  if (!p) {
    cursor.no_rows = 1;
    return 0;
  }
  Print_page_record record{};
  // The page rectangle is the only input taken from the cursor. The presenter fills in the rest of
  // the record, which is then copied back.
  record.page_rect[0] = cursor.page.left;
  record.page_rect[1] = cursor.page.top;
  record.page_rect[2] = cursor.page.right;
  record.page_rect[3] = cursor.page.bottom;
  const int answer = p->layout_print_page(record);
  from_record(cursor, record);
  cursor.no_rows = record.no_further_page;
  // Only the bit worth 4 in the presenter's answer counts: an answer of 6 gives 1, an answer of 3
  // gives 0.
  return (answer & 4) ? 1 : 0;
}

int Spreadsheet_xy_cell::Print_host::begin_scene_pagination(Page_cursor& cursor) {
  Data_set_spreadsheet_presenter_with_sensors* p = presenter();
  // An open table without rows counts as nothing to print, just like a missing presenter.
  if (!p || m_cell->m_frame.table().rows().row_count() == 0) {
    cursor.no_rows = 1;
    return 0;
  }
  Print_page_record record{};
  p->drop_partial_last_row(record);
  from_record(cursor, record);
  cursor.no_rows = 0;
  return 0;
}

int Spreadsheet_xy_cell::Print_host::next_scene_page(Page_cursor& cursor) {
  Data_set_spreadsheet_presenter_with_sensors* p = presenter();
  if (!p) {
    cursor.no_rows = 1;
    return 0;
  }
  Print_page_record record{};
  p->advance_print_page(record);
  cursor.no_rows = record.no_further_page;
  // After the last page the cursor keeps the extents of the page before, because the record is
  // copied only when another page follows.
  if (!cursor.no_rows) from_record(cursor, record);
  return 0;
}

// The page's DC in device pixels from the page's corner; the printer's
// ratios for this page's layouts.
void Spreadsheet_xy_cell::Print_host::begin_page_print(const Print_request& request) {
  // Fills m_dc, which paint_page reads and end_page_print uses to put the DC back, so the three
  // must run in that order for each page. Without a DC m_dc stays empty and the other two return
  // at once.
  HDC dc = static_cast<HDC>(request.dc);
  m_dc = {};
  m_dc.dc = dc;
  if (!dc) return;
  m_dc.saved = ::SaveDC(dc);
  ::GetWindowOrgEx(dc, &m_dc.previous_window_origin);
  // the origin kept where it is on paper: logical units to the device's
  POINT span[2] = {{0, 0}, m_dc.previous_window_origin};
  ::LPtoDP(dc, span, 2);
  // The conversion has to run before the map mode changes, since it depends on the old mapping.
  // With a window origin of 1000 and half a pixel per unit, the points 0 and 1000 become -500 and
  // 0; the difference, 500, is the same origin in device pixels.
  const SIZE device_origin{span[1].x - span[0].x, span[1].y - span[0].y};
  m_dc.previous_map_mode = ::SetMapMode(dc, MM_TEXT);
  ::SetWindowExtEx(dc, 1, 1, &m_dc.previous_window_extent);
  ::SetViewportExtEx(dc, 1, 1, &m_dc.previous_viewport_extent);
  ::SetWindowOrgEx(dc, device_origin.cx, device_origin.cy, nullptr);
  // Kept at 1 or more, so a device that reports nothing still gives a usable dpi for the ratios.
  const int dpi_x = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSX)), dpi_y = std::max(1, ::GetDeviceCaps(dc, LOGPIXELSY));
  m_dc.device = {himetric_ratio_for_dpi(dpi_x), himetric_ratio_for_dpi(dpi_y)};
}

void Spreadsheet_xy_cell::Print_host::set_containers_print_request(const Print_request* request) {
  if (!m_cell->m_frame.is_open()) return;
  Table_graphics& graphics = m_cell->m_frame.table().graphics();
  for (const int column : graphics.columns())
    if (Graphics_container* container = graphics.container_of_column(column))
      container->get_draw_area().set_print_request(request);
}

void Spreadsheet_xy_cell::Print_host::paint_page(const Print_request& request) {
  HDC dc = m_dc.dc;
  if (!dc) return;
  const Print_units u = units();
  const auto to_device = [&](const Vu_rect& v) {
    // the view's pixels are the screen's: the same HIMETRIC at the printer's ratios
    const auto x = [&](std::int32_t value) {
      // Example: with a screen ratio of 26 and a printer ratio of 4, 100 view pixels become 100 *
      // 26 / 4 = 650 device pixels. The product is formed in 64 bits so that large coordinates do
      // not overflow, and the divisor is held at 1 or more.
      return static_cast<std::int32_t>(std::int64_t{value} * u.ratios.x / std::max(1, m_dc.device.x));
    };
    const auto y = [&](std::int32_t value) {
      return static_cast<std::int32_t>(std::int64_t{value} * u.ratios.y / std::max(1, m_dc.device.y));
    };
    return Vu_rect{x(v.left), y(v.top), x(v.right), y(v.bottom)};
  };
  // the cell's part of the page; a continued page's header lies above it
  const Vu_rect g = grid_to_himetric(m_cell->get_grabbed_rect(), u);
  const Vu_rect& pr = request.page_rect;
  // The page rectangle is multiplied by the scale divider to bring it to the same measure as the
  // cell's rectangle before the two are intersected.
  const Vu_rect p{pr.left * u.scale_divider, pr.top * u.scale_divider, pr.right * u.scale_divider,
                  pr.bottom * u.scale_divider};
  Vu_rect part;
  // Both rectangles are put in normal order first, because an intersection needs left before right
  // and top before bottom. A page that does not touch the cell paints nothing.
  if (!intersect(part, normalized(p), normalized(g))) return;
  const Vu_rect clip = to_device(himetric_to_view(part, u));
  // The layout covers the whole view while the clip admits only this page's part, so the rows keep
  // their places and the rest is cut off.
  const Vu_rect area = to_device(m_view);
  const int saved = ::SaveDC(dc);
  ::IntersectClipRect(dc, clip.left, clip.top, clip.right, clip.bottom);
  m_cell->paint_table(dc, area, {0, 0}, &m_dc.device);
  ::RestoreDC(dc, saved);
}

void Spreadsheet_xy_cell::Print_host::end_page_print(const Print_request&) {
  HDC dc = m_dc.dc;
  // The mapping is put back by hand, and RestoreDC then returns to the state saved in
  // begin_page_print. Emptying m_dc at the end turns a paint_page without a new begin into a
  // no-op.
  if (!dc) return;
  ::SetMapMode(dc, m_dc.previous_map_mode);
  ::SetWindowExtEx(dc, m_dc.previous_window_extent.cx, m_dc.previous_window_extent.cy, nullptr);
  ::SetViewportExtEx(dc, m_dc.previous_viewport_extent.cx, m_dc.previous_viewport_extent.cy, nullptr);
  ::SetWindowOrgEx(dc, m_dc.previous_window_origin.x, m_dc.previous_window_origin.y, nullptr);
  ::RestoreDC(dc, m_dc.saved);
  m_dc = {};
}
