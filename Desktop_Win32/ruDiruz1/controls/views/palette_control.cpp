/*
 * Runs a colour palette window that works either as a control bound to expressions or as a
 * drop-down that hands one colour to its parent. The colours, their names and the default mode
 * come from a shared colour manager, while the geometry and hit tests come from the palette
 * functions, recomputed from the client area on each use. A click goes through the hit test to a
 * colour and then to a commit, which writes an expression back or, for the primary colour of a
 * drop-down, closes the parent. In the other direction a sensor change reads the colour again and
 * repaints the swatches. Most input and painting does nothing without a manager, so one has to be
 * set first.
 */
#include "controls/views/palette_control.h"

#include <windowsx.h>

#include <algorithm>

#include "platform/kernel/binding/sensor_class.h"
#include "platform/kernel/object_model/q_item.h"

using palette::Area;
using palette::Box;

// The static keeps the answer of the first call, so registration is tried once, however many
// palettes are created.
bool register_palette_control_class() {
  static const bool registered =
      AfxRegisterControlClass(palette_control_class, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(15)), ::LoadCursor(nullptr, IDC_ARROW)) !=
      FALSE;
  return registered;
}

iSensor_id CPaletteControl::primary_sensor{0};
iSensor_id CPaletteControl::secondary_sensor{1};

// Built on first use. Both colour sensors share one handler, which tells them apart by index, and
// the lambda's static keeps them from being registered again on later calls.
iSensor_class& CPaletteControl::sensor_class() {
  static iSensor_class c("CPaletteControl", &CFitDlgControl::sensor_class(), 2, 2, 0);
  static const bool registered = [] {
    c.register_sensor(primary_sensor, 0x448,
                      &sensor_member_handler<CPaletteControl, &CPaletteControl::OnColorSensorChanged>);
    c.register_sensor(secondary_sensor, 0x448,
                      &sensor_member_handler<CPaletteControl, &CPaletteControl::OnColorSensorChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Forces the sensor class to be built while the program's statics are initialised, before a
// palette asks for it; the constructor names it merely to count as a use.
const iSensor_class& g_palette_sensors = CPaletteControl::sensor_class();

RECT to_rect(const Box& b) { return RECT{b.left, b.top, b.right, b.bottom}; }
Box to_box(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }
// Compares the three low bytes, so 0x808080 is grey and the top byte plays no part.
bool is_grey(std::uint32_t c) { return (c & 0xFF) == ((c >> 8) & 0xFF) && ((c >> 8) & 0xFF) == ((c >> 16) & 0xFF); }
}  // namespace

CPaletteControl::CPaletteControl(CColorManager* manager, const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CPaletteControl::sensor_class()) {
  (void)g_palette_sensors;
  SetOwnerList(manager);
}

// Leaves the manager before the window goes, so that the manager does not keep a pointer to a
// control being destroyed.
CPaletteControl::~CPaletteControl() {
  if (m_pManager) m_pManager->RemovePaletteControl(this);
  if (m_hWnd) DestroyWindow();
}

BOOL CPaletteControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_palette_control_class();
  if (!CWnd::CreateEx(0, palette_control_class, "", style | WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | 0x100, rect,
                      parent, id))
    return FALSE;
  // The outer size is set to what the client area measured, so a frame asked for by the style
  // makes the window smaller by the frame's width.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, client.right, client.bottom, SWP_NOZORDER | SWP_NOMOVE);
  // StartSelection sets the same style when the window already exists; between them the two calls
  // can come in either order.
  if (IsDropDownMode()) ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_TABSTOP);
  if (WantsToolTips()) m_tips.enable(m_hWnd);
  return TRUE;
}

namespace {
constexpr std::size_t tip_length = 101;
}  // namespace

// Answers the tool id under the point, or -1. The id differs from colour to colour although the
// rectangle handed out is the whole client area, so it is the id that tells one cell's tip from
// the next. The cast is needed because finding the text may read a sensor, which is not a const
// operation.
INT_PTR CPaletteControl::OnToolHitTest(CPoint point, TOOLINFOA* info) const {
  int tool_id = 0;
  const std::string text = const_cast<CPaletteControl*>(this)->GetTipText(POINT{point.x, point.y}, &tool_id);
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  const bool inside = ::PtInRect(&client, POINT{point.x, point.y}) != FALSE;
  // Without a structure to fill, the id alone is the answer.
  if (!info) return inside && tool_id != 0 && !text.empty() ? tool_id : -1;
  info->hwnd = m_hWnd;
  info->uId = static_cast<UINT_PTR>(tool_id);
  info->rect = client;
  info->uFlags |= Hit_test_tips::always_tip;
  info->hinst = AfxGetInstanceHandle();
  // The text is a local string, so the pointer given out is the one keep_tip_text returns, not one
  // into the local.
  info->lpszText = keep_tip_text(text, tip_length);
  if (inside && tool_id != 0 && !text.empty()) return tool_id;
  info->lpszText = nullptr;
  return -1;
}

// The old manager is left before the new one is joined. Null detaches the palette, which the rest
// of the code allows for.
void CPaletteControl::SetOwnerList(CColorManager* manager) {
  if (m_pManager) m_pManager->RemovePaletteControl(this);
  m_pManager = manager;
  if (m_pManager) m_pManager->AddPaletteControl(this);
}

// Each text splits into a primary and a secondary half: the values are what the sensors read, the
// targets what a commit assigns to. An empty value half leaves that sensor's expression as it was.
// The secondary colour is enabled as soon as either of its halves is given, and a later call
// without them does not disable it again.
void CPaletteControl::SetSource(const std::string& value_text, const std::string& target_text) {
  auto [primary_target, secondary_target] = palette::split_palette_expression(target_text);
  m_sPrimaryTarget = primary_target;
  m_sSecondaryTarget = secondary_target;
  ParseUserInput(m_sPrimaryTarget);
  m_bSecondaryReadsInput = expression_reads_user_input(m_sSecondaryTarget);
  auto [primary, secondary] = palette::split_palette_expression(value_text);
  if (!primary.empty()) SensorSetExpression_Idx(SensorIdToIdx(primary_sensor.id), primary, false, false);
  if (!secondary.empty()) SensorSetExpression_Idx(SensorIdToIdx(secondary_sensor.id), secondary, false, false);
  m_nFlags2 |= bound;
  if (!secondary.empty() || !m_sSecondaryTarget.empty()) m_nFlags2 |= secondary_enabled;
}

// Turns the palette into a drop-down. The target stays empty because the primary colour is then
// handed over through m_primary and the close code instead of a statement.
void CPaletteControl::StartSelection(int owner_data, const std::string& value_text) {
  m_nFlags2 |= drop_down;
  if (m_hWnd) ::SetWindowLongA(m_hWnd, GWL_STYLE, ::GetWindowLongA(m_hWnd, GWL_STYLE) | WS_TABSTOP);
  SetSource(value_text, "");
  m_nOwnerData = owner_data;
  // With the capture, clicks outside the window arrive here too, and on_button_down closes the
  // drop-down on them.
  if (m_hWnd && ::GetCapture() != m_hWnd) ::SetCapture(m_hWnd);
}

void CPaletteControl::SetCellSizeFromItem(kernel::qItem* item) {
  if (!item) return;
  // Cells from an item are at least 10 pixels each way, so a width of 4 becomes 10. Unlike
  // SetCellSize, this does not repaint.
  m_nCellWidth = std::max<int>(item->get_property_i32("Width"), 10);
  m_nCellHeight = std::max<int>(item->get_property_i32("Height"), 10);
}

void CPaletteControl::SetCellSize(int width, int height) {
  m_nCellWidth = width;
  m_nCellHeight = height;
  UpdateState(true);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The control's own mode wins over the manager's; 0 applies when there is neither. The mode
// selects the set of grid colours and which of the two scroll positions is in use.
int CPaletteControl::EffectiveMode() const noexcept {
  if (m_nFlags2 & local_mode) return m_nLocalMode;
  return m_pManager ? m_pManager->GetPaletteMode() : 0;
}

Box CPaletteControl::client_box() const {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  return to_box(client);
}

palette::Shape CPaletteControl::shape() const {
  const Box client = client_box();
  return palette::shape_of(m_pManager, EffectiveMode(), client.width(), client.height(), m_nCellWidth, m_nCellHeight);
}

palette::Layout CPaletteControl::layout() const {
  return palette::layout(client_box(), shape(), m_nCellWidth, m_nCellHeight);
}

SIZE CPaletteControl::GetPreferredSize() {
  const auto [w, h] = palette::preferred_size(shape(), m_nCellWidth, m_nCellHeight);
  return SIZE{w, h};
}

// With a target the colour is read from the sensor at each call, so it follows the expression;
// without one it is the colour last stored in m_primary.
std::uint32_t CPaletteControl::GetPrimaryColor() {
  if (m_sPrimaryTarget.empty()) return m_primary;
  return static_cast<std::uint32_t>(SensorGetValue(primary_sensor.id).to_long());
}

std::uint32_t CPaletteControl::GetSecondaryColor() {
  if (m_sSecondaryTarget.empty()) return m_secondary;
  return static_cast<std::uint32_t>(SensorGetValue(secondary_sensor.id).to_long());
}

bool CPaletteControl::HasFocus() const { return m_hWnd && ::GetFocus() == m_hWnd; }

void CPaletteControl::close_drop_down(int code) {
  if (!IsDropDownMode()) return;
  // Stored before the message goes out, since SendMessage returns only after the parent has
  // handled it and the code has to be in place by then.
  m_nCloseCode = code;
  if (HWND parent = m_hWnd ? ::GetParent(m_hWnd) : nullptr) ::SendMessageA(parent, WM_CLOSE, static_cast<WPARAM>(code), 0);
}

// Assigns a colour to the target, or to the sensor's own value expression when there is no target.
// A target that reads the user input gets the colour as that input too, next to the statement.
void CPaletteControl::write_back(const std::string& target, bool reads_user_input, const iSensor_id& sensor,
                                 std::uint32_t colour) {
  const std::string value_expression = target.empty() ? SensorGetExpression(sensor.id) : std::string();
  if (target.empty() && value_expression.empty()) return;  // nothing to assign to
  const std::string statement = palette::write_back_statement(target, reads_user_input, value_expression, colour);
  if (!target.empty() && reads_user_input) {
    (void)WriteUserInput(statement, variant(static_cast<long>(colour)));
    return;
  }
  (void)RunStatement(statement);
}

// Shows a colour set from outside: the focus moves to its cell, but nothing is written back and no
// drop-down closes.
void CPaletteControl::SetValue(std::uint32_t colour) {
  m_primary = colour;
  if (m_pManager) m_focus = palette::focus_of_colour(*m_pManager, EffectiveMode(), shape(), colour);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// A drop-down ends here in either case, and the close code tells whether a colour was chosen. A
// bound palette ignores no_cell, else it stores the colour and writes it back.
void CPaletteControl::CommitPrimaryColor(std::uint32_t colour) {
  if (m_pManager) m_focus = palette::focus_of_colour(*m_pManager, EffectiveMode(), shape(), colour);
  if (IsDropDownMode()) {
    if (colour != palette::no_cell) {
      m_primary = colour;
      close_drop_down(closed_with_colour);
    } else {
      close_drop_down(closed_without);
    }
    return;
  }
  if (colour == palette::no_cell) return;
  m_primary = colour;
  write_back(m_sPrimaryTarget, (GetFlags() & control_flags::reads_user_input) != 0, primary_sensor, colour);
}

void CPaletteControl::CommitSecondaryColor(std::uint32_t colour) {
  if (!IsSecondaryEnabled() || colour == palette::no_cell) return;
  m_secondary = colour;
  write_back(m_sSecondaryTarget, m_bSecondaryReadsInput, secondary_sensor, colour);
}

// Reads one colour and notes whether the palette holds it, which decides whether its swatch gets a
// tip.
void CPaletteControl::read_colour(bool primary) {
  const iSensor_id& sensor = primary ? primary_sensor : secondary_sensor;
  const auto colour = static_cast<std::uint32_t>(SensorGetValue(sensor.id).to_long());
  // The starting value lies above the limit of 10 below, so a grey, or any colour without a
  // manager, counts as not in the palette. The search is called for the distance alone; its result
  // is dropped.
  double distance = 200.0;
  if (!is_grey(colour) && m_pManager) {
    const Hvs_colour hvs =
        RGB2HVS(static_cast<int>(colour & 0xFF), static_cast<int>((colour >> 8) & 0xFF), static_cast<int>((colour >> 16) & 0xFF));
    (void)m_pManager->FindNearestColor(static_cast<std::int16_t>(hvs.hue), static_cast<std::int16_t>(hvs.value),
                                       static_cast<std::int16_t>(hvs.saturation), EffectiveMode(), distance);
  }
  const std::uint32_t flag = primary ? primary_in_palette : secondary_in_palette;
  m_nFlags2 = distance < 10.0 ? m_nFlags2 | flag : m_nFlags2 & ~flag;
  (primary ? m_primary : m_secondary) = colour;
}

void CPaletteControl::OnColorSensorChanged(std::int32_t index, std::int32_t, std::uint32_t, std::int32_t) {
  // The state is brought up to date first, because the test for hidden below depends on it.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_nState == control_state::hidden) return;
  read_colour(index == SensorIdToIdx(primary_sensor.id));
  invalidate(layout().swatch_box, false);
}

// No index tells what changed here, so both colours are read and the whole window is repainted.
void CPaletteControl::on_data_server_changed() {
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_nState == control_state::hidden) return;
  read_colour(true);
  read_colour(false);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Repaints only when state 1 is entered or left, and then the smallest box that holds both the
// strip and the grid.
void CPaletteControl::OnStateChanged(int old_state) {
  if (old_state != 1 && m_nState != 1) return;
  const palette::Layout l = layout();
  Box both{std::min(l.strip.left, l.grid.left), std::min(l.strip.top, l.grid.top), std::max(l.strip.right, l.grid.right),
           std::max(l.strip.bottom, l.grid.bottom)};
  invalidate(both, false);
}

void CPaletteControl::InvalidatePalette() {
  ++m_nRepaints;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPaletteControl::invalidate(const Box& box, bool erase) {
  if (!m_hWnd) return;
  const RECT r = to_rect(box);
  ::InvalidateRect(m_hWnd, &r, erase ? TRUE : FALSE);
}

// The mark reaches 4 pixels beyond the cell on each side: a cell from 20 to 36 gives 16 to 40.
// Repainting after a focus move has to cover this larger rectangle.
RECT CPaletteControl::focus_rect(const palette::Focus& f) const {
  const palette::Layout l = layout();
  const palette::Shape s = shape();
  Box cell;
  if (f.on_strip())
    cell = palette::strip_cell(l, f.strip_position, s.rows, m_nCellWidth, m_nCellHeight);
  else
    cell = palette::grid_cell(l, s, f.grid_index(), FirstBlock(), m_nCellWidth, m_nCellHeight);
  return RECT{cell.left - 4, cell.top - 4, cell.right + 4, cell.bottom + 4};
}

// Turns a press into a colour and commits it, the left button as primary and the right as
// secondary. Without a manager just the closing click outside is handled.
void CPaletteControl::on_button_down(POINT at, bool left) {
  if (!m_pManager) {
    if (!client_box().contains(at.x, at.y)) close_drop_down(closed_without);
    return;
  }
  const palette::Layout l = layout();
  const palette::Shape s = shape();
  const palette::Hit hit = palette::hit_test(l, client_box(), at.x, at.y);
  std::uint32_t colour = palette::no_cell;
  // Stays -1 for a click in the grid, which the focus step at the end relies on.
  int strip_position = -1;  // the strip cell clicked
  switch (hit.area) {
    case Area::grid: {
      const int index = palette::grid_index_at(s, l.pitch, FirstBlock(), m_nCellWidth, m_nCellHeight, hit.x, hit.y);
      if (index < 0) return;  // the gap between two blocks
      colour = m_pManager->GetColor(index, EffectiveMode());
      break;
    }
    case Area::strip:
      strip_position = palette::strip_position_at(s, m_nCellWidth, m_nCellHeight, hit.x, hit.y);
      colour = palette::strip_colour(*m_pManager, strip_position, s.rows);
      break;
    case Area::left_arrow:
      // The press merely arms the arrow; the scrolling happens on release, if the pointer is then
      // still over the same arrow.
      if (left) m_nFlags2 |= left_pressed;
      return;
    case Area::right_arrow:
      if (left) m_nFlags2 |= right_pressed;
      return;
    case Area::outside:
      close_drop_down(closed_without);
      return;
    default:
      return;
  }
  if (left) {
    CommitPrimaryColor(colour);
    // Has to follow the commit, which moves the focus to wherever it finds the colour; this puts
    // it back on the strip cell that was clicked. A drop-down is already closing and needs no
    // focus.
    if (strip_position >= 0 && !IsDropDownMode()) m_focus = palette::strip_focus(*m_pManager, strip_position, s.rows);
  } else {
    CommitSecondaryColor(colour);
  }
  invalidate(l.swatch_box, false);
}

void CPaletteControl::on_left_button_up(POINT at) {
  const palette::Layout l = layout();
  const palette::Hit hit = palette::hit_test(l, client_box(), at.x, at.y);
  // A reference, so the scrolling below changes the position of the current mode and the other
  // mode keeps its own.
  int& first = EffectiveMode() ? m_nFirstUserBlock : m_nFirstStandardBlock;
  if (hit.area == Area::left_arrow && (m_nFlags2 & left_pressed)) {
    const int now = palette::scrolled_left(first);
    if (now != first) {
      first = now;
      invalidate(l.grid, false);
    }
  } else if (hit.area == Area::right_arrow && (m_nFlags2 & right_pressed)) {
    const int now = palette::scrolled_right(first, shape().blocks, l.grid.width(), l.pitch);
    if (now != first) {
      first = now;
      invalidate(l.grid, false);
    }
  }
  // Cleared wherever the button is released, so a press dragged off an arrow cannot scroll on a
  // later release.
  m_nFlags2 &= ~(left_pressed | right_pressed);
}

// Return and Space take the focused colour in a drop-down and do nothing in a bound palette. Other
// keys go to move_focus, and when it reports no move nothing is repainted.
void CPaletteControl::on_key(unsigned key, int repeat) {
  if (!m_pManager) return;
  const int mode = EffectiveMode();
  if (key == VK_RETURN || key == VK_SPACE) {
    const std::uint32_t colour = palette::focused_colour(*m_pManager, mode, m_focus);
    if (IsDropDownMode() && colour != palette::no_cell) {
      m_primary = colour;
      close_drop_down(closed_with_colour);
    }
    return;
  }
  if (key == VK_ESCAPE) {
    close_drop_down(closed_without);
    return;
  }
  const palette::Focus before = m_focus;
  if (!palette::move_focus(*m_pManager, shape(), key, repeat, m_focus)) return;
  if (before.on_strip() && m_focus.on_strip() && (key == VK_UP || key == VK_DOWN)) invalidate(layout().strip, true);
  // A code of 0 means there was no focus before. Its empty rectangle adds nothing to the union,
  // which otherwise covers the old mark to remove and the new one to draw.
  RECT a = before.code ? focus_rect(before) : RECT{};
  RECT b = focus_rect(m_focus);
  RECT both{};
  ::UnionRect(&both, &a, &b);
  if (m_hWnd) ::InvalidateRect(m_hWnd, &both, FALSE);
}

// Gives the colour name for a grid cell or for a swatch whose colour is in the palette; the strip
// has no tips. The id is written just when a cell is found, so the caller sets it to 0 beforehand.
std::string CPaletteControl::GetTipText(POINT point, int* tool_id) {
  if (!m_pManager) return {};
  const palette::Layout l = layout();
  const palette::Shape s = shape();
  const int mode = EffectiveMode();
  const palette::Hit hit = palette::hit_test(l, client_box(), point.x, point.y);
  // A swatch borrows the id and name of the grid cell with its colour. A focus code of 0 or less
  // stands for no such cell, hence no tip.
  const auto tip_of = [&](std::uint32_t colour) -> std::string {
    const palette::Focus f = palette::focus_of_colour(*m_pManager, mode, s, colour);
    if (f.code <= 0) return {};
    if (tool_id) *tool_id = f.code;
    return m_pManager->GetColorName(f.grid_index(), mode);
  };
  if (hit.area == Area::swatch_box) {
    if (l.primary.contains(point.x, point.y)) return (m_nFlags2 & primary_in_palette) ? tip_of(GetPrimaryColor()) : "";
    if (l.secondary.contains(point.x, point.y))
      return (m_nFlags2 & secondary_in_palette) ? tip_of(GetSecondaryColor()) : "";
    return {};
  }
  if (hit.area == Area::grid) {
    const int index = palette::grid_index_at(s, l.pitch, FirstBlock(), m_nCellWidth, m_nCellHeight, hit.x, hit.y);
    if (index < 0) return {};
    if (tool_id) *tool_id = palette::grid_focus(index).code;
    return m_pManager->GetColorName(index, mode);
  }
  return {};
}

// Draws one cell in one of three ways: a framed blank for no_cell, a folded page for no_colour,
// else a filled box. When disabled, grid and strip cells turn to the shadow colour, while a swatch
// keeps the colour passed in, since paint() has already replaced it.
void CPaletteControl::paint_cell(HDC dc, std::uint32_t colour, RECT r, bool swatch) const {
  const int saved = ::SaveDC(dc);
  const bool disabled = (m_nFlags2 & read_only) || (m_hWnd && !::IsWindowEnabled(m_hWnd));
  // rectangles here are exclusive; the cell's inclusive right and bottom are one less
  if (colour == palette::no_cell) {
    ::FillRect(dc, &r, ::GetSysColorBrush(COLOR_BTNFACE));
    RECT frame{r.left, r.top, r.right - 1, r.bottom - 1};
    ::FrameRect(dc, &frame, ::GetSysColorBrush(COLOR_BTNSHADOW));
    ::RestoreDC(dc, saved);
    return;
  }
  // One pixel is kept free at the right and bottom for the separating line drawn at the end: a
  // 16-pixel cell has a 15-pixel face.
  const RECT inner{r.left, r.top, r.right - 1, r.bottom - 1};
  if (colour != palette::no_colour || disabled) {
    if (!swatch && disabled) {
      ::FillRect(dc, &inner, ::GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      HBRUSH brush = ::CreateSolidBrush(colour == palette::no_colour ? ::GetSysColor(COLOR_BTNFACE) : colour);
      ::FillRect(dc, &inner, brush);
      ::DeleteObject(brush);
    }
  } else {
    if (!swatch) {
      RECT grown{inner.left - 1, inner.top - 1, inner.right + 1, inner.bottom + 1};
      ::FillRect(dc, &grown, ::GetSysColorBrush(COLOR_BTNFACE));
    }
    // a page with its top-right corner folded
    const int left = inner.left, top = inner.top, right = inner.right - 1, bottom = inner.bottom;
    // Multiplied before dividing, so a 15-pixel face gives a fold of 45 / 10 = 4 pixels.
    const int g = std::min(inner.right - inner.left, inner.bottom - inner.top) * 3 / 10;
    // The first six points close the outline and the last two draw the fold; the order matters
    // because one Polyline joins them.
    const POINT page[] = {{right, top + g},     {right, bottom - 1}, {left, bottom - 1}, {left, top},
                          {right - g, top},     {right, top + g},    {right - g, top + g}, {right - g, top}};
    ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polyline(dc, page, 8);
  }
  // LineTo leaves out its end point, so the upward line aims one pixel above the top to reach the
  // top row. The old pen is selected back before the new one is deleted, as a selected pen must
  // not be deleted.
  HPEN face = ::CreatePen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNFACE));
  HGDIOBJ old = ::SelectObject(dc, face);
  ::MoveToEx(dc, inner.left, inner.bottom, nullptr);
  ::LineTo(dc, inner.right, inner.bottom);
  ::LineTo(dc, inner.right, inner.top - 1);
  ::SelectObject(dc, old);
  ::DeleteObject(face);
  ::RestoreDC(dc, saved);
}

// Paints in a fixed order: the background first, then each area over its own rectangle, and the
// focus mark last because it overlaps the neighbouring cells.
void CPaletteControl::paint(HDC dc) {
  if (!m_pManager) return;
  const palette::Layout l = layout();
  const palette::Shape s = shape();
  const int mode = EffectiveMode();
  const int cw = m_nCellWidth, ch = m_nCellHeight;
  HBRUSH face = ::GetSysColorBrush(COLOR_BTNFACE);
  // 1: the background around the areas
  {
    // The areas painted later are cut out of the clip region, so they are not filled twice and do
    // not flicker. Restoring the context brings the full clip back for them.
    const int saved = ::SaveDC(dc);
    for (const Box* b : {&l.swatch_box, &l.filler, &l.grid, &l.strip, &l.left_arrow, &l.right_arrow})
      ::ExcludeClipRect(dc, b->left, b->top, b->right, b->bottom);
    RECT client = to_rect(client_box());
    ::FillRect(dc, &client, face);
    ::RestoreDC(dc, saved);
  }
  // 2, 3: the arrows
  for (const auto& [box, kind, pressed] :
       {std::tuple{&l.left_arrow, DFCS_SCROLLLEFT, left_pressed}, std::tuple{&l.right_arrow, DFCS_SCROLLRIGHT, right_pressed}}) {
    if (box->width() <= 0) continue;
    RECT r = to_rect(*box);
    ::DrawFrameControl(dc, &r, DFC_SCROLL, kind | DFCS_FLAT | DFCS_ADJUSTRECT | DFCS_PUSHED);
    // DFCS_ADJUSTRECT made DrawFrameControl shrink the rectangle, so the full box is taken again
    // for the edge.
    r = to_rect(*box);
    ::DrawEdge(dc, &r, (m_nFlags2 & pressed) ? EDGE_ETCHED : EDGE_RAISED, BF_RECT);
  }
  // 4: the gradient strip
  {
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, l.strip.left, l.strip.top, l.strip.right, l.strip.bottom);
    // The strip has two positions per row, so 8 rows give positions 0 to 15.
    for (int p = 0; p < 2 * s.rows; ++p)
      paint_cell(dc, palette::strip_colour(*m_pManager, p, s.rows), to_rect(palette::strip_cell(l, p, s.rows, cw, ch)), false);
    ::RestoreDC(dc, saved);
  }
  // 5: the filler
  {
    RECT r = to_rect(l.filler);
    ::FillRect(dc, &r, face);
  }
  // 6: the cell grid, block by block with its gap
  {
    const int saved = ::SaveDC(dc);
    ::IntersectClipRect(dc, l.grid.left, l.grid.top, l.grid.right, l.grid.bottom);
    const int first = FirstBlock();
    int x_end = l.grid.left;
    // Starts at the first block scrolled into view and stops at the right edge; the clip region
    // cuts a block that is partly in view.
    for (int block = first; block < s.blocks; ++block) {
      for (int row = 0; row < s.rows; ++row)
        for (int column = 0; column < s.columns; ++column) {
          // With 6 columns, row 2 and column 3 lie 15 places after the block's first colour.
          const int index = block * s.per_block() + row * s.columns + column;
          paint_cell(dc, m_pManager->GetColor(index, mode), to_rect(palette::grid_cell(l, s, index, first, cw, ch)), false);
        }
      // With the grid at 10 and 6 columns of 16 pixels, the first block shown ends at 106, its gap
      // runs to 108, and x_end becomes 108.
      const int block_right = l.grid.left + (block - first) * l.pitch + s.columns * cw;
      RECT gap{block_right, l.grid.top, block_right + 2, l.grid.bottom};
      ::FillRect(dc, &gap, face);
      x_end = block_right + 2;
      if (x_end >= l.grid.right) break;
    }
    // Whatever the blocks leave free at the right is filled here, because the background step left
    // the grid out.
    RECT rest{x_end, l.grid.top, l.grid.right, l.grid.bottom};
    if (rest.right > rest.left) ::FillRect(dc, &rest, face);
    ::RestoreDC(dc, saved);
  }
  // 7: the swatch box
  {
    RECT r = to_rect(l.swatch_box);
    ::FillRect(dc, &r, face);
    const bool disabled = (m_nFlags2 & read_only) || !::IsWindowEnabled(m_hWnd);
    const std::uint32_t face_colour = ::GetSysColor(COLOR_BTNFACE);
    // An unusable swatch is painted in the button face colour, which also spares reading its
    // sensor.
    const std::uint32_t secondary = (!IsSecondaryEnabled() || disabled) ? face_colour : GetSecondaryColor();
    const std::uint32_t primary = ((m_nFlags2 & bound) && !disabled) ? GetPrimaryColor() : face_colour;
    // The secondary swatch goes first, so the primary one lies on top wherever the two boxes
    // overlap.
    paint_cell(dc, secondary, to_rect(l.secondary), true);
    paint_cell(dc, primary, to_rect(l.primary), true);
  }
  // 8: the focus mark
  if (IsDropDownMode() && m_focus.code != 0) {
    RECT r = focus_rect(m_focus);
    const std::uint32_t colour = palette::focused_colour(*m_pManager, mode, m_focus);
    // The two special values are not colours to make a brush from; the frame then uses the button
    // face and the cell is drawn again, enlarged, inside it.
    const bool real = colour != palette::no_colour && colour != palette::no_cell;
    HBRUSH brush = ::CreateSolidBrush(real ? colour : ::GetSysColor(COLOR_BTNFACE));
    ::FrameRect(dc, &r, brush);
    RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    ::FrameRect(dc, &inner, brush);
    ::DeleteObject(brush);
    if (!real) paint_cell(dc, colour, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, false);
  }
}

// Takes Return before the dialog's own key handling can, so it does not press a default button. It
// is swallowed in a bound palette as well, where it has no effect.
BOOL CPaletteControl::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    if (IsDropDownMode() && m_pManager) {
      const std::uint32_t colour = palette::focused_colour(*m_pManager, EffectiveMode(), m_focus);
      if (colour != palette::no_cell) {
        m_primary = colour;
        close_drop_down(closed_with_colour);
      }
    }
    return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CPaletteControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Meaningful for the mouse messages alone; for the others lParam holds something else and the
  // point goes unused.
  const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_RBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
      m_tips.filter(*this, message, wParam, lParam);
      break;
    case WM_DESTROY:
      m_tips.destroy();
      break;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      paint(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND:
      // Reported as erased, because paint() fills the background itself and an erase before it
      // would flicker.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN: {
      m_tips.filter(*this, message, wParam, lParam);
      // The base class handles the message first and its result is kept, since the palette's own
      // step may close the drop-down.
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      on_button_down(at, message == WM_LBUTTONDOWN);
      return r;
    }
    case WM_LBUTTONUP: {
      m_tips.filter(*this, message, wParam, lParam);
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      on_left_button_up(at);
      return r;
    }
    case WM_KEYDOWN: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // The low word of lParam is the repeat count, so a held key moves the focus several cells in
      // one message; at least 1 is passed on.
      on_key(static_cast<unsigned>(wParam), std::max<int>(LOWORD(lParam), 1));
      return r;
    }
    case WM_GETDLGCODE:
      if (IsDropDownMode()) return 0x1000085;
      break;
    case WM_KILLFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      StoreFocusState(CWnd::FromHandle(reinterpret_cast<HWND>(wParam)));
      return r;
    }
    case WM_TIMER:
      if (wParam != 2351) return 0;
      break;
    case WM_CONTEXTMENU:
      // Swallowed, so that a right click picks the secondary colour without a context menu opening
      // here or in a parent.
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
