/*
 * Shows drawings in MFC windows: a scrollable, zoomable drawing window, an entity control on top
 * of it that is driven by sensor expressions, and two controls on top of that, a time-location
 * chart and its time axis. A message enters the most derived WindowProc and goes down to the base
 * one, where the menu manager, the scroll bars and the area's tool get it in that order. Sensor
 * changes, a new data server and resizes lead to Refresh or a narrower handler, which set the
 * drawing rectangle, zoom and top left of the one area the classes share. Each class has its own
 * ScrollTo, so that a scroll can be written back to the expression it is bound to instead of only
 * moving the view. Changes made in the store by other threads reach the chart as a posted message
 * and are applied on the window's thread.
 */
#include "charts/xy/win/drawing_control.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "charts/xy/shape_gr_symbols.h"
#include "common/controls/win/picture_drag_tool.h"
#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/binding/fit_codes.h"
#include "platform/kernel/binding/sensors.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/templates_container.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vudure/entity_clipboard.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/multi_chart.h"
#include "platform/vudure/ui_settings.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/win/operation_menu.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/win/column_editor_dialog.h"
#include "spreadsheet/window/win/win_clipboard.h"

using kernel::qItem;

// The registration runs inside the initialisation of a local static, so it happens once, on the
// first call, and is finished before a caller gets the graphics manager. The lambda's reference to
// a local is used only while that initialisation runs.
CGraphicsManager& chart_graphics() {
  CGraphicsManager& graphics = Graph_resources::get_instance().GetGraphicsManager();
  static const bool registered = [&graphics] {
    register_time_loc_chart(graphics);
    return true;
  }();
  (void)registered;
  return graphics;
}

namespace {

// The changes of one press committed as one undo step of the thread when it ends.
class Press_undo_step {
public:
  // Holds the undo section for as long as the object lives. Create it before the press is handled
  // and let it go out of scope afterwards.
  explicit Press_undo_step(qThread* thread) noexcept : m_thread(thread), m_section(thread) {}
  // Not copyable: two copies would both commit in their destructors.
  Press_undo_step(const Press_undo_step&) = delete;
  Press_undo_step& operator=(const Press_undo_step&) = delete;
  // The body runs before the members are destroyed, so the commit is made while m_section still
  // exists. A null thread, a thread without store state or one without an open transaction has
  // nothing to commit, which is the usual case for a press that only selects.
  ~Press_undo_step() {
    if (m_thread && m_thread->store_state && m_thread->store_state->has_open_transaction())
      m_thread->commit_transaction(true, false);
  }

private:
  qThread* m_thread;
  kernel::Undo_section m_section;
};

// The outcome is kept in a static, so the class is registered once for the process and a failure
// is remembered too: later calls answer false without another attempt. Win32 takes a small integer
// in place of the brush handle as a system colour index plus one, and CS_DBLCLKS is what makes the
// window receive double clicks.
bool register_drawing_control_class() {
  static const bool registered =
      AfxRegisterControlClass(drawing_control_class, CS_GLOBALCLASS | CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(13)), ::LoadCursor(nullptr, IDC_ARROW)) !=
      FALSE;
  return registered;
}

// The hook sits in a local static so that it is constructed by the first call, whatever the order
// in which the program's globals are set up.
std::function<void(const std::string&)>& chart_trace() {
  static std::function<void(const std::string&)> trace;
  return trace;
}

// A line is dropped when no hook is set. Callers build the text before the call either way, so
// keep costly texts out of paths that run often.
void trace(const std::string& line) {
  if (chart_trace()) chart_trace()(line);
}

}  // namespace

// Replaces the former hook for every control in the process; an empty function turns tracing off.
void set_chart_trace(std::function<void(const std::string&)> trace) { chart_trace() = std::move(trace); }

// --- the area ---

CDrawingControlArea::CDrawingControlArea(HWND window, CGraphicsManager* graphics) : CWinArea(window, graphics) {}

CDrawingControlArea::~CDrawingControlArea() = default;

// A control that suppresses relinking stops the whole step, the base area's links included.
// Otherwise the control links its client first and the base area follows; m_nRelinks counts only
// the relinks that went through, and an area without a control links as the base does.
void CDrawingControlArea::SetLinks() {
  if (m_pControl && m_pControl->IsRelinkSuppressed()) return;
  if (m_pControl) {
    m_pControl->LinkAreaClient();
    ++m_pControl->m_nRelinks;
  }
  CWinArea::SetLinks();
}

// Tells which edge strip of the client rectangle a pixel lies in. Right and bottom are exclusive,
// and left and right are tested first, so a corner belongs to a side strip. For a client of 100 by
// 80 and a width of 4, (2,2) gives 5, (97,40) gives 6, (50,1) gives 7, (50,77) gives 8, and
// (50,40) gives 0 and false.
bool is_in_scroll_zone(POINT point, const RECT& client, int width, long& zone) {
  zone = 0;
  if (point.x < client.left || point.x >= client.right || point.y < client.top || point.y >= client.bottom) return false;
  if (point.x < client.left + width)
    zone = 5;
  else if (point.x >= client.right - width)
    zone = 6;
  else if (point.y < client.top + width)
    zone = 7;
  else if (point.y >= client.bottom - width)
    zone = 8;
  return zone != 0;
}

// Makes two tests in two units: the point must lie inside the drawing, four logical units in from
// its border, and then within four pixels of the window's edge. The first keeps the view from
// scrolling while the pointer is over the empty part of a window larger than the drawing.
bool CDrawingControlArea::IsPointInScrollZone(std::int32_t x, std::int32_t y, long& zone) {
  zone = 0;
  if (!m_pControl || !m_pControl->m_hWnd) return false;
  // The area works in logical units while x and y are client pixels, so the point is converted for
  // the test against the drawing; the edge test further down takes the pixels as they came.
  const Vu_point logical = Medium2AreaLP(Vu_point{x, y});
  Vu_rect inner = GetLogDrawingRect();
  inner.left += 4;
  inner.top += 4;
  inner.right -= 4;
  inner.bottom -= 4;
  if (logical.x < inner.left || logical.x >= inner.right || logical.y < inner.top || logical.y >= inner.bottom)
    return false;
  RECT client{};
  ::GetClientRect(m_pControl->m_hWnd, &client);
  return is_in_scroll_zone(POINT{x, y}, client, 4, zone);
}

void CDrawingControlArea::OnAutoScroll(long zone, long amount) {
  if (m_pControl) m_pControl->OnAutoScroll(zone, amount);
}

// Only a changed quad index is handled here, by a repaint. False for the other codes, and for an
// area without a control, tells the caller that the event was not used.
bool CDrawingControlArea::OnAreaEvent(int code, std::intptr_t, std::intptr_t) {
  if (code != area_event::quad_index_changed || !m_pControl) return false;
  m_pControl->OnAreaEvent200();
  return true;
}

// --- the drawing control ---

CDrawingControl::CDrawingControl() = default;

// The derived destructors destroy the window themselves, because by the time this one runs their
// WindowProc overrides can no longer be reached. MFC clears m_hWnd when the window goes, so this
// call then finds nothing to destroy.
CDrawingControl::~CDrawingControl() {
  if (m_hWnd) DestroyWindow();
}

// The window comes first since the area needs its handle. Messages sent while it is being created,
// WM_SIZE among them, therefore arrive when m_pArea is still null, which is why the methods test
// it and why the physical rectangle is set here once more. A FALSE leaves the control without an
// area.
BOOL CDrawingControl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_drawing_control_class()) return FALSE;
  if (!CWnd::CreateEx(WS_EX_STATICEDGE, drawing_control_class, "", style | WS_CHILD, rect, parent, id)) return FALSE;
  m_pArea = std::make_unique<CDrawingControlArea>(m_hWnd, &chart_graphics());
  m_pArea->SetControl(this);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  m_pArea->SetPhysicalRect({0, 0, client.right, client.bottom});
  // The order matters to ScrollbarAt, which takes the first bar that contains the point: where the
  // two overlap, the vertical one wins.
  m_scrollbars.push_back(std::make_unique<Scrollbar>(this, vertical_bar_key, Scrollbar::vertical));
  m_scrollbars.push_back(std::make_unique<Scrollbar>(this, horizontal_bar_key, Scrollbar::horizontal));
  FitView();
  return TRUE;
}

// --- the view ---

Vu_rect CDrawingControl::visible_logical() const noexcept {
  // The part of the drawing the window covers, in logical units; an empty rectangle without an
  // area. It is computed from the current zoom and top left, so a value taken before either
  // changes is out of date afterwards.
  return m_pArea ? m_pArea->Medium2AreaLP(m_pArea->GetPhysicalRect()) : Vu_rect{};
}

// Keeps the view inside the drawing. The outer max decides when the drawing is smaller than the
// view: with a drawing of 0 to 1000 and a view 300 wide, 900 becomes 700; with a view 1200 wide,
// 50 first becomes -200 and then 0, so the drawing stays at the left edge.
void CDrawingControl::ClampTopLeft(Vu_point& top_left) const {
  if (!m_pArea) return;
  const Vu_rect drawing = m_pArea->GetLogDrawingRect();
  const Vu_rect visible = visible_logical();
  top_left.x = std::max(drawing.left, std::min(top_left.x, drawing.right - (visible.right - visible.left)));
  top_left.y = std::max(drawing.top, std::min(top_left.y, drawing.bottom - (visible.bottom - visible.top)));
}

// Brings the top left back into range after the window, the zoom or the drawing changed. It asks
// for no repaint: after a resize the window class styles do that, and other callers invalidate on
// their own.
void CDrawingControl::FitView() {
  if (!m_pArea) return;
  Vu_point top_left = m_pArea->GetLogTopLeft();
  ClampTopLeft(top_left);
  m_pArea->SetLogTopLeft(top_left);
  UpdateScrollInfo(false);
}

// Settles the view after a change: the top left is clamped again, so callers may set it roughly
// beforehand, and the visible physical rectangle is worked out for painting. Call it after
// SetZoom, SetLogDrawingRect or SetLogTopLeft, since the result depends on all three.
void CDrawingControl::UpdateScrollInfo(bool redraw) {
  if (!m_pArea) return;
  Vu_point top_left = m_pArea->GetLogTopLeft();
  ClampTopLeft(top_left);
  m_pArea->SetLogTopLeft(top_left);
  // what lies past the drawing is not the area's
  const Vu_rect physical = m_pArea->GetPhysicalRect();
  // When the drawing and the window do not meet, the rectangle is emptied, so nothing left from a
  // failed intersection is used.
  Vu_rect visible;
  if (!intersect(visible, m_pArea->AreaLP2Medium(m_pArea->GetLogDrawingRect()), physical)) visible = {};
  m_pArea->SetPhysicalVisibleRect(visible);
  if (redraw && m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// The position is compared after clamping, so a scroll against the end of the drawing costs
// neither a repaint nor an event. The shapes are told last, when the area already answers with the
// new position.
void CDrawingControl::ScrollTo(Vu_point top_left) {
  if (!m_pArea) return;
  ClampTopLeft(top_left);
  if (top_left == m_pArea->GetLogTopLeft()) return;
  m_pArea->SetLogTopLeft(top_left);
  UpdateScrollInfo(true);
  // the shapes hear that the view moved
  if (CShapeManager* manager = m_pArea->GetShapeManager()) manager->DispatchEvent2Shapes(50, reinterpret_cast<std::intptr_t>(m_pArea.get()), 0);
}

double CDrawingControl::GetZoom() const noexcept { return m_pArea ? m_pArea->GetZoom() : 1.0; }

// The zoom is kept as a whole number of ten-thousandths, so 1.5 is stored as 15000; the upper
// bound makes 1,000,000,000, which still fits 32 bits. Infinite, NaN, zero and negative values are
// refused before the rounding. Comparing the stored numbers makes a repeated zoom a no-op, which
// the sensor handlers rely on when they set the zoom again.
void CDrawingControl::SetZoom(double zoom, bool keep_centre) {
  if (!m_pArea || !std::isfinite(zoom) || zoom <= 0) return;
  const auto value = static_cast<std::int32_t>(std::lround(std::min(zoom, 100000.0) * 10000.0));
  if (value == m_pArea->GetZoomValue()) return;
  const Vu_rect before = visible_logical();
  // The centre is taken at the old zoom and put back at the new one. If 0 to 400 was visible the
  // centre is 200; at twice the zoom 200 units are visible and the left edge becomes 100.
  // UpdateScrollInfo clamps afterwards, so near the border of the drawing the centre can still
  // move.
  const Vu_point centre{before.left + (before.right - before.left) / 2, before.top + (before.bottom - before.top) / 2};
  m_pArea->SetZoom(value);
  if (keep_centre) {
    const Vu_rect after = visible_logical();
    m_pArea->SetLogTopLeft({centre.x - (after.right - after.left) / 2, centre.y - (after.bottom - after.top) / 2});
  }
  UpdateScrollInfo(true);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// A frame of ten pixels or less on either side is ignored, so that a click with a slight movement
// does not zoom. The corners may come in any order, since the rectangle is normalized first.
void CDrawingControl::ZoomToRect(const Vu_rect& logical) {
  if (!m_pArea) return;
  const Vu_rect r = normalized(logical);
  const std::int32_t width = r.right - r.left, height = r.bottom - r.top;
  if (m_pArea->logical_to_pixels(width) <= 10 || m_pArea->logical_to_pixels(height) <= 10) return;
  const Vu_rect visible = visible_logical();
  // The smaller ratio is taken so that the whole frame fits. With 4000 by 3000 units visible at
  // zoom 1 and a frame of 1000 by 1500, the ratios are 4 and 2 and the zoom becomes 2.
  const double fit = GetZoom() * std::min(static_cast<double>(visible.right - visible.left) / width,
                                          static_cast<double>(visible.bottom - visible.top) / height);
  // The limits are applied to the final zoom, not to the ratio. When the upper one cuts in, the
  // frame fills only part of the window, with its corner still at the window's top left.
  m_pArea->SetZoom(static_cast<std::int32_t>(std::lround(std::clamp(fit, min_rect_zoom, max_rect_zoom) * 10000.0)));
  m_pArea->SetLogTopLeft({r.left, r.top});
  UpdateScrollInfo(true);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

// --- keys ---

void CDrawingControl::OnKey(UINT key, UINT, UINT) {
  // GetKeyState gives the key state that belongs to the message being handled, and a negative
  // value means pressed. The clipboard shortcuts are tested before the area's tool sees the key,
  // so a tool does not receive them.
  const bool control = ::GetKeyState(VK_CONTROL) < 0, shift = ::GetKeyState(VK_SHIFT) < 0;
  if (control && (key == VK_INSERT || key == 'C')) return Copy();
  if (control && key == 'V') return Paste();
  if (control && key == 'X') return Cut();
  if (shift && key == VK_INSERT) return Paste();
  if (shift && key == VK_DELETE) return Cut();
  if (m_pArea) (void)m_pArea->OnKeyDown(key, (control ? vu_mouse::control : 0u) | (shift ? vu_mouse::shift : 0u));
}

// --- the scroll bars ---

Scrollbar* CDrawingControl::FindScrollbar(std::int32_t key) const noexcept {
  // Null for a key without a bar; the callers test it. The bar remains owned by m_scrollbars.
  for (const auto& bar : m_scrollbars)
    if (bar->key() == key) return bar.get();
  return nullptr;
}

// A bar that is disabled or not shown is passed over, so a press in its place goes to the drawing.
Scrollbar* CDrawingControl::ScrollbarAt(Vu_point client) const noexcept {
  for (const auto& bar : m_scrollbars)
    if (bar->IsEnabled() && bar->is_shown() && contains(bar->get_rect(), client)) return bar.get();
  return nullptr;
}

// The position as a share of the free way, 0 to 10000. For a drawing of 0 to 5000 with 1000
// visible the free way is 4000, so a left edge at 1000 gives 2500. The product is formed in 64
// bits because it would pass 32 bits for offsets above about 214,000 units. A drawing that fits
// the view has no way to go and gives 0.
std::int32_t CDrawingControl::get_scroll_position(std::int32_t key) {
  const Scrollbar* bar = FindScrollbar(key);
  if (!bar || !m_pArea) return 0;
  const Vu_rect drawing = m_pArea->GetLogDrawingRect(), visible = visible_logical();
  const bool across = bar->axis() == Scrollbar::horizontal;
  const std::int64_t free = across ? (drawing.right - drawing.left) - (visible.right - visible.left)
                                   : (drawing.bottom - drawing.top) - (visible.bottom - visible.top);
  if (free <= 0) return 0;
  const Vu_point top_left = m_pArea->GetLogTopLeft();
  const std::int64_t at = across ? top_left.x - drawing.left : top_left.y - drawing.top;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(at * 10000 / free, 0, 10000));
}

// The visible share of the drawing in ten-thousandths: 1000 units visible of 5000 give 2000.
// Without a bar, an area or an extent the answer is 10000, as if all of it were visible.
std::int32_t CDrawingControl::get_scroll_page(std::int32_t key) {
  const Scrollbar* bar = FindScrollbar(key);
  if (!bar || !m_pArea) return 10000;
  const Vu_rect drawing = m_pArea->GetLogDrawingRect(), visible = visible_logical();
  const bool across = bar->axis() == Scrollbar::horizontal;
  const std::int64_t range = across ? drawing.right - drawing.left : drawing.bottom - drawing.top;
  const std::int64_t page = across ? visible.right - visible.left : visible.bottom - visible.top;
  if (range <= 0) return 10000;
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(page * 10000 / range, 0, 10000));
}

// Works out the new top left on the bar's axis only and hands it to ScrollTo, which does the
// clamping, so the sums here may run past the drawing. An unknown mode leaves the view alone. The
// answer is 0 in every case and says nothing about whether the view moved.
std::int32_t CDrawingControl::scroll(std::int32_t key, int mode, std::int32_t value) {
  const Scrollbar* bar = FindScrollbar(key);
  if (!bar || !m_pArea) return 0;
  const bool across = bar->axis() == Scrollbar::horizontal;
  const Vu_rect drawing = m_pArea->GetLogDrawingRect(), visible = visible_logical();
  Vu_point top_left = m_pArea->GetLogTopLeft();
  // A reference to the coordinate of the bar's axis: the cases below change top_left through it.
  std::int32_t& at = across ? top_left.x : top_left.y;
  // Converts the size and puts the sign back afterwards, so a step up is as long as the same step
  // down whatever the rounding.
  const auto step = [this](std::int32_t pixels) {
    const std::int32_t logical = m_pArea->pixels_to_logical(pixels < 0 ? -pixels : pixels);
    return pixels < 0 ? -logical : logical;
  };
  switch (mode) {
    case scroll_mode::by_amount:  // HIMETRIC
      // 2540 HIMETRIC make an inch and 96 pixels are taken for it: the 500 of one wheel notch
      // become 18.9, which MulDiv rounds to 19 pixels, and those are turned into logical units at
      // the current zoom.
      at += step(::MulDiv(value, 96, 2540));
      break;
    case scroll_mode::by_lines:
      at += value * step(wheel_step_pixels);
      break;
    case scroll_mode::by_pages:
      // A page is the full visible extent, without an overlap between pages.
      at += value * (across ? visible.right - visible.left : visible.bottom - visible.top);
      break;
    case scroll_mode::to_position: {
      // The reverse of get_scroll_position: with a free way of 4000, a value of 2500 gives an
      // offset of 1000 from the start of the drawing. A negative free way counts as 0, and the
      // value is held within 0 to 10000.
      const std::int64_t free = across ? (drawing.right - drawing.left) - (visible.right - visible.left)
                                       : (drawing.bottom - drawing.top) - (visible.bottom - visible.top);
      at = (across ? drawing.left : drawing.top) +
           static_cast<std::int32_t>(std::max<std::int64_t>(free, 0) * std::clamp(value, 0, 10000) / 10000);
      break;
    }
    default:
      return 0;
  }
  ScrollTo(top_left);
  redraw_scrollbar(key, true);
  return 0;
}

// Invalidates the bar's own rectangle only, so paint copies just that part to the screen. With
// `now` set the paint message is handled before the call returns instead of waiting for an empty
// queue, which keeps the bar in step while it is dragged.
void CDrawingControl::redraw_scrollbar(std::int32_t key, bool now) {
  const Scrollbar* bar = FindScrollbar(key);
  if (!bar || !m_hWnd) return;
  const Vu_rect r = bar->get_rect();
  const RECT rect{r.left, r.top, r.right, r.bottom};
  ::InvalidateRect(m_hWnd, &rect, FALSE);
  if (now) ::UpdateWindow(m_hWnd);
}

// Both bars get the whole client area, whichever key is asked for; without a window the rectangle
// is empty.
void CDrawingControl::get_scrollbar_rect(Vu_rect& out, std::int32_t) {
  RECT client{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &client);
  out = {client.left, client.top, client.right, client.bottom};
}

Scrollbar* CDrawingControl::scrollbar_at_screen_point(Vu_point screen) {
  if (!m_hWnd) return nullptr;
  POINT p{screen.x, screen.y};
  ::ScreenToClient(m_hWnd, &p);
  return ScrollbarAt({p.x, p.y});
}

void CDrawingControl::set_scrollbar_shade(std::uint8_t value, bool redraw) {
  for (const auto& bar : m_scrollbars) {
    bar->set_shade(value);
    if (redraw) redraw_scrollbar(bar->key(), false);
  }
}

void CDrawingControl::redraw_all_scrollbars() {
  for (const auto& bar : m_scrollbars) redraw_scrollbar(bar->key(), false);
}

// Follows one press of a bar: the button going down picks m_pPressedBar, moves go to it even when
// the pointer has left it, and the release or a lost capture lets it go. True means that the
// message is used up and must not reach the area's tool.
bool CDrawingControl::route_to_scrollbars(UINT message, WPARAM wParam, LPARAM lParam) {
  const Vu_point at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  const auto flags = static_cast<std::uint32_t>(wParam);
  switch (message) {
    case WM_LBUTTONDOWN: {
      Scrollbar* bar = ScrollbarAt(at);
      if (!bar) return false;
      // Taking the focus and the capture comes first, so that the bar gets the moves and the
      // release even outside the window.
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      ::SetCapture(m_hWnd);
      m_pPressedBar = bar;
      bar->OnLButtonDown(flags, at);
      return true;
    }
    case WM_MOUSEMOVE:
      if (!m_pPressedBar) return false;
      m_pPressedBar->OnMouseMove(flags, at);
      return true;
    case WM_LBUTTONUP: {
      if (!m_pPressedBar) return false;
      // The pointer is cleared before the capture is released, because ReleaseCapture sends
      // WM_CAPTURECHANGED at once: that case then finds no pressed bar and does not deliver a
      // second release.
      Scrollbar* bar = std::exchange(m_pPressedBar, nullptr);
      bar->OnLButtonUp(flags, at);
      // the mouse is free again once the bar is let go
      if (::GetCapture() == m_hWnd) ::ReleaseCapture();
      return true;
    }
    case WM_CAPTURECHANGED:
      // Another window took the mouse in the middle of a press, so the bar gets its release now.
      // The answer stays false so that the area's tool hears of the lost capture as well.
      if (m_pPressedBar && reinterpret_cast<HWND>(lParam) != m_hWnd)
        std::exchange(m_pPressedBar, nullptr)->OnLButtonUp(0, at);
      return false;
    default:
      return false;
  }
}

// Everything is drawn into a bitmap in memory and the invalid part is copied at the end, so no
// half-drawn state is seen. BeginPaint and EndPaint must both run, as they are what validates the
// window; without that WM_PAINT would keep coming.
void CDrawingControl::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  // A minimised window has an empty client area, while the bitmap needs at least one pixel each
  // way. The bitmap is kept between paints and made anew only when the size changes.
  const int w = std::max<int>(1, client.right), h = std::max<int>(1, client.bottom);
  if (!m_pBack || m_pBack->width() != w || m_pBack->height() != h) m_pBack = std::make_unique<Memory_dc>(w, h);
  {
    Gdi_canvas canvas(m_pBack->dc());
    canvas.fill_rect({0, 0, w, h}, ::GetSysColor(COLOR_BTNSHADOW));
    if (m_pArea) {
      m_pArea->DrawOnPreparedDC(m_pBack->dc());
      const Vu_rect visible = m_pArea->GetPhysicalVisibleRect();
      // Where the drawing ends short of the window, a line marks its lower and right edges against
      // the shadow colour behind it.
      if (visible.right < w || visible.bottom < h)
        canvas.polyline({{0, visible.bottom}, {visible.right, visible.bottom}, {visible.right, 0}},
                        Vu_pen{vu_pen_style::solid, 1, 0});
    }
    // The bars come last, since they lie over the drawing.
    for (const auto& bar : m_scrollbars)
      if (bar->is_shown()) bar->Draw(canvas);
  }
  ::BitBlt(dc, ps.rcPaint.left, ps.rcPaint.top, ps.rcPaint.right - ps.rcPaint.left, ps.rcPaint.bottom - ps.rcPaint.top,
           m_pBack->dc(), ps.rcPaint.left, ps.rcPaint.top, SRCCOPY);
  ::EndPaint(m_hWnd, &ps);
}

// Asks three sources in turn and takes the first that has something: the menu of a selection of
// two or more, the tool's own entries, then FillContextMenu, whose false answer gives up the menu.
// FinishContextMenu may add to any of them. The menu belongs to this method, so each way out
// destroys it.
void CDrawingControl::OnContextMenu(POINT screen) {
  HMENU menu = ::CreatePopupMenu();
  if (!menu) return;
  POINT client = screen;
  // A point of (-1,-1) means that the menu was asked for by the keyboard; it then opens at the top
  // left of the client area.
  if (screen.x == -1 && screen.y == -1) {
    client = {0, 0};
    screen = client;
    ::ClientToScreen(m_hWnd, &screen);
  } else {
    ::ScreenToClient(m_hWnd, &client);
  }
  CTool* tool = m_pArea ? m_pArea->GetSelectedTool() : nullptr;
  if (!tool) {
    trace("the drawing's menu: no tool selected");
    ::DestroyMenu(menu);
    return;
  }
  // The tool is set up again for this area and reset before it is asked for entries.
  SToolInitInfo context = tool->context();
  context.area = m_pArea.get();
  tool->InitContext(context);
  tool->Reset();
  menu_manager.ResetPopupContextMenus();
  menu_manager.setMenuLockStatus(GetMenuLockStatus());
  std::vector<Vu_menu_item> items;
  // FillSelectionMenu is asked only when at least two shapes are selected. Its true answer means
  // that it is in charge, even if it added nothing, and then the tool is not asked.
  if (m_pArea->GetSelectionCount() >= 2 && FillSelectionMenu(menu)) {
    if (::GetMenuItemCount(menu) > 0) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  } else if (tool->BuildContextMenu(items) && !items.empty()) {
    for (const Vu_menu_item& item : items)
      ::AppendMenuA(menu, MF_STRING | (item.checked ? MF_CHECKED : 0u), item.id, item.text.c_str());
  } else {
    if (!FillContextMenu(menu)) {
      ::DestroyMenu(menu);
      return;
    }
    if (::GetMenuItemCount(menu) > 0) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  FinishContextMenu(menu);
  if (::GetMenuItemCount(menu) <= 0) {
    trace("the drawing's menu: nothing to offer for " + std::to_string(m_pArea->GetSelectionCount()) + " shapes");
    ::DestroyMenu(menu);
    return;
  }
  // TrackPopupMenu returns once the menu is closed, and the chosen command arrives later as
  // WM_COMMAND at this window. The menu handle is therefore no longer needed after the call and
  // can be destroyed.
  menu_manager.onInitSubMenu(menu, 0);
  ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, screen.x, screen.y, 0, m_hWnd, nullptr);
  ::DestroyMenu(menu);
}

// The menu messages of the control's own pop-ups: the menu manager draws
// their items, answers mnemonics, shows hints and runs its actions first.
bool CDrawingControl::OnMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The answer tells WindowProc whether the message is finished. A true one ends the handling with
  // `result`, so the area and its tool never see the message; a false one lets it go on.
  switch (message) {
    case WM_CONTEXTMENU:
      OnContextMenu({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      result = 0;
      return true;
    case WM_MEASUREITEM:
    case WM_DRAWITEM:
    case WM_EXITMENULOOP:
      return menu_manager.OnPopupMenuMessage(message, wParam, lParam, result);
    // Windows expects the item's position in the low word of the answer and what to do with it in
    // the high word.
    case WM_MENUCHAR: {
      int position = 0;
      const LRESULT answer =
          menu_manager.OnMenuChar(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HMENU>(lParam), 1, position);
      result = MAKELRESULT(position, answer);
      return true;
    }
    case WM_INITMENUPOPUP:
      // The base class handles the message first, then the menu manager. A non-zero high word of
      // lParam marks the window's system menu, which the manager leaves alone.
      result = CWnd::WindowProc(message, wParam, lParam);
      if (!HIWORD(lParam)) menu_manager.onInitSubMenu(reinterpret_cast<HMENU>(wParam), 1);
      return true;
    case WM_MENUSELECT: {
      result = CWnd::WindowProc(message, wParam, lParam);
      HMENU menu = reinterpret_cast<HMENU>(lParam);
      // No menu handle means that the menu was closed, so there is no item to report.
      if (!menu) return true;
      const UINT item = LOWORD(wParam);
      const UINT flags = HIWORD(wParam);
      // Only commands in the menu manager's own range have a hint, and it is shown in the status
      // line of the main frame, if the main window is a frame.
      if (item >= CVQMenuManager::first_action && item <= CVQMenuManager::last_action) {
        if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
          frame->SetMessageText(flags == 0x8090 ? "" : menu_manager.GetHintString(item).c_str());
      }
      // For an entry that opens a submenu the low word is its position rather than a command
      // number, so the manager is told which of the two it gets.
      menu_manager.onInitMenuAssocjatedWith(item, menu, (flags & MF_POPUP) != 0);
      return true;
    }
    case WM_COMMAND:
      // A high word of 0 marks a command chosen from a menu. One the manager does not know is
      // answered with false and goes on.
      if (HIWORD(wParam) == 0 && menu_manager.ExecuteAction(LOWORD(wParam), 1)) {
        result = 0;
        return true;
      }
      return false;
    default:
      return false;
  }
}

void CDrawingControl::OnAreaEvent200() {
  // Nothing is erased beforehand, since paint covers the whole client area itself; erasing would
  // only make it flicker.
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

LRESULT CDrawingControl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The menu messages come first, because some of them, such as WM_COMMAND and WM_DRAWITEM, belong
  // to a pop-up of this control and not to the tool below.
  if (LRESULT menu_result = 0; OnMenuMessage(message, wParam, lParam, menu_result)) return menu_result;
  switch (message) {
    case WM_SIZE:
      // The area learns its new size first, since OnSized may build the drawing anew from it, and
      // FitView then clamps the view to whatever came out of that.
      if (m_pArea) m_pArea->SetPhysicalRect({0, 0, LOWORD(lParam), HIWORD(lParam)});
      OnSized(LOWORD(lParam), HIWORD(lParam));
      FitView();
      break;
    case WM_PAINT:
      paint();
      return 0;
    // Only the direction of the wheel is used: however large the delta of one message, the view
    // moves by one step. Going through scroll means that a bound scroll position is written here
    // as well.
    case WM_MOUSEWHEEL:
      // a notch: 500 HIMETRIC down (or right with Shift) when turned towards the user
      scroll((GET_KEYSTATE_WPARAM(wParam) & MK_SHIFT) ? horizontal_bar_key : vertical_bar_key, scroll_mode::by_amount,
             GET_WHEEL_DELTA_WPARAM(wParam) < 0 ? 500 : -500);
      return 1;
    case wm_follow_changes:
      OnFollowChanges();
      return 0;
    // Inside a dialog, the arrows, Tab and Enter would otherwise be used by the dialog for moving
    // between its controls.
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS | DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      OnKey(static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return 0;
    case WM_KEYUP:
      if (m_pArea) (void)m_pArea->OnKeyUp(static_cast<std::uint32_t>(wParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // Only the left button works the bars; a right press goes to the area even over a bar. Both
      // take the focus, so that keys reach this window afterwards.
      if (message == WM_LBUTTONDOWN && route_to_scrollbars(message, wParam, lParam)) return 0;
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      break;
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED:
      if (route_to_scrollbars(message, wParam, lParam)) return 0;
      break;
    // Once the handle is cleared, the test before handle_message below keeps this and later
    // messages away from the tool.
    case WM_DESTROY:
      // the area draws into the window no more
      if (m_pArea) m_pArea->SetWindowHandle(nullptr);
      break;
    default:
      break;
  }
  LRESULT result = 0;
  // what the tool changes in the store during a press (its whole gesture) is one undo step
  std::optional<Press_undo_step> press;
  // The step is opened before the area handles the press and closed when the method returns, after
  // the tool is done. Other messages open none, so what they change is not gathered by it.
  if (message == WM_LBUTTONDOWN) press.emplace(kernel::current_calling_thread());
  // A message the area does not use goes to the MFC default. For the right button's release that
  // default is needed even when the area used it, as it is what makes Windows send WM_CONTEXTMENU.
  if (m_pArea && m_pArea->GetWindowHandle() && m_pArea->handle_message(message, wParam, lParam, result)) {
    // the release of the right button still asks for the context menu
    if (message == WM_RBUTTONUP) return CWnd::WindowProc(message, wParam, lParam);
    return result;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the entity drawing control ---

namespace {

namespace es = entity_drawing_sensor;
// The sensor class below takes its count from the size of this table and registers its entries in
// a loop, so a sensor left out here is not registered.
iSensor_id entity_sensor_ids[] = {
    iSensor_id{es::template_name}, iSensor_id{es::shared_number}, iSensor_id{es::owner},
    iSensor_id{es::unused_75},     iSensor_id{es::drawing_width}, iSensor_id{es::drawing_height},
    iSensor_id{es::item},          iSensor_id{es::background},    iSensor_id{es::zoom},
    iSensor_id{es::fit_width},     iSensor_id{es::tool},          iSensor_id{es::tool_template},
    iSensor_id{es::scroll_x},      iSensor_id{es::scroll_y},      iSensor_id{es::key_handler},
    iSensor_id{es::paste_target}};

namespace ks = kavra_drawing_sensor;
// The counterpart of the table above for the chart control. Entries other than the scroll date all
// get the layout handler, so adding one here makes its changes lay out the chart.
iSensor_id kavra_sensor_ids[] = {iSensor_id{100},
                                 iSensor_id{101},
                                 iSensor_id{102},
                                 iSensor_id{103},
                                 iSensor_id{ks::extent_left},
                                 iSensor_id{ks::extent_top},
                                 iSensor_id{ks::extent_right},
                                 iSensor_id{ks::extent_bottom},
                                 iSensor_id{ks::margin_left},
                                 iSensor_id{ks::margin_top},
                                 iSensor_id{ks::margin_right},
                                 iSensor_id{ks::margin_bottom},
                                 iSensor_id{ks::scroll_date}};

// The flag word of a key message: the key was down before, Alt was down.
constexpr UINT key_was_down = 0x4000, key_with_alt = 0x2000;

// A null or a value that is no date gives an empty vq_date instead of an exception. The callers
// that clamp to a time range test it with IsNull and take the end of the range then.
vq_date sensor_date(const variant& value) {
  try {
    return value.IsFlagOn(variant::null_flag) ? vq_date() : value.to_date();
  } catch (const std::exception&) {
    return vq_date();
  }
}

}  // namespace

// The class description is built once, on first use, with the fit control's as its parent. Sensors
// registered without a handler are read when they are needed: the drawing's size by
// SetDefaultDrawingRect, the shown item by OnSensorValid.
iSensor_class& CEntityDrawingCtrl::sensor_class() {
  static iSensor_class c("CEntityDrawingCtrl", &CFitDlgControl::sensor_class(), 0,
                         static_cast<std::int32_t>(std::size(entity_sensor_ids)), 0);
  static const bool registered = [] {
    for (iSensor_id& id : entity_sensor_ids) {
      std::uint32_t flags = 0x81;
      Sensor_handler handler = nullptr;
      switch (id.id) {
        case es::item:
          flags = 0x408;
          break;
        case es::background:
          flags = 0x48;
          handler = &sensor_member_handler<CEntityDrawingCtrl, &CEntityDrawingCtrl::OnBackgroundSensorChanged>;
          break;
        case es::zoom:
          flags = 0x48;
          handler = &sensor_member_handler<CEntityDrawingCtrl, &CEntityDrawingCtrl::OnZoomSensorChanged>;
          break;
        case es::fit_width:
          flags = 0x48;
          handler = &sensor_member_handler<CEntityDrawingCtrl, &CEntityDrawingCtrl::OnFitWidthSensorChanged>;
          break;
        // Both coordinates share one handler, which reads the two expressions again whichever of
        // them changed.
        case es::scroll_x:
        case es::scroll_y:
          flags = 0x444;
          handler = &sensor_member_handler<CEntityDrawingCtrl, &CEntityDrawingCtrl::OnScrollSensorChanged>;
          break;
        default:
          break;
      }
      c.register_sensor(id, flags, handler);
    }
    return true;
  }();
  (void)registered;
  return c;
}

// A derived control passes its own sensor class; null stands for this one.
CEntityDrawingCtrl::CEntityDrawingCtrl(const iSensor_class* sensor_class)
    : CFitDlgControl(sensor_class ? sensor_class : &CEntityDrawingCtrl::sensor_class()) {
  // copied items go onto the Windows clipboard
  kernel::install_clipboard_medium(&Win_clipboard_medium::instance());
}

// The observer goes first, so that nothing the window's end does to the area calls OnEvent on a
// control being destroyed. The manager is taken from the area before either is freed. The derived
// destructors have already dropped the area and the window, and the tests here then find nothing
// to do.
CEntityDrawingCtrl::~CEntityDrawingCtrl() {
  if (m_pArea) m_pArea->remove_observer(this);
  // the area goes with the window, before the manager it shows
  if (m_hWnd) DestroyWindow();
  if (m_pArea) m_pArea->SetShapeManager(nullptr);
  m_pArea.reset();
}

// The manager is made here and not in the constructor, because only now does CreateShapeManager
// reach a derived class's version. It stays owned by m_pManager, while the area gets a plain
// pointer that must be cleared before the manager goes.
BOOL CEntityDrawingCtrl::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!CDrawingControl::Create(style, rect, parent, id)) return FALSE;
  m_pManager = CreateShapeManager();
  if (m_pManager) m_pArea->SetShapeManager(m_pManager.get());
  m_pArea->add_observer(this);
  return TRUE;
}

namespace {
constexpr std::string_view published_selection = "gSensoredSelectionItem_do_wyrzucenia";
}  // namespace

// Puts the item of the first selected shape into a Basic variable and then has a Basic statement
// assign it to the variable that is read. A document whose Basic does not know the first variable
// is left untouched. With nothing selected, or a shape without an item, an empty value is
// published, so the former selection does not linger.
void CEntityDrawingCtrl::PublishSelection() {
  iStore_document* document = GetDocument();
  Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr;
  if (!basic || !basic->HasValue(published_selection)) return;
  qItem* item = nullptr;
  if (m_pArea)
    if (CShape* first = m_pArea->GetSelectedAt(0)) item = first->GetQItem();
  basic_value value;
  if (item && basic->object_binder()) value = basic_value::from_object(basic->object_binder()->bind(*item));
  basic->SetValue(published_selection, value);
  if (!RunStatement("gSensoredSelectionItem = gSensoredSelectionItem_do_wyrzucenia"))
    trace("the chart's selection was not published: " + last_error());
}

// The area tells its observers of several things; only a changed selection matters here.
void CEntityDrawingCtrl::OnEvent(CDrawArea*, int code, std::intptr_t) {
  if (code == area_event::selection_changed) PublishSelection();
}

namespace {
CEntityDrawingCtrl::Explorer_item_finder g_explorer_item = nullptr;
}  // namespace

// One finder serves all controls of the process, and setting it again replaces the former one.
// Null is allowed and means that there is nothing to turn to.
void CEntityDrawingCtrl::SetExplorerItemFinder(Explorer_item_finder finder) noexcept { g_explorer_item = finder; }

CEntityDrawingCtrl::Explorer_item_finder CEntityDrawingCtrl::GetExplorerItemFinder() noexcept {
  return g_explorer_item;
}

// The selection is published both when the control is hidden and when it is shown again. The focus
// part runs only on hiding, and only if the focus is on this chart's owner, so another view's
// focus is not taken away.
void CEntityDrawingCtrl::SetHidden(bool hidden) {
  PublishSelection();
  // the focus on the chart's owner goes to what the explorer shows, or nowhere
  if (qItem* owner = hidden ? OwnerItem() : nullptr; owner && kernel::focus_activator.current_item() == owner) {
    // Without a finder, or when the item it names is deleted, the element stays empty and the
    // focus goes to nothing.
    qItem* shown = g_explorer_item ? g_explorer_item(GetDocument()) : nullptr;
    counted_ptr<CEntityDocItem> element;
    if (shown && !shown->is_deleted()) element = CEntityDocItem::CreateItemCommunicator(shown->store(), *shown);
    (void)kernel::focus_activator.activate_focus_item(element.get(), ::GetTickCount());
  }
  CFitDlgControl::SetHidden(hidden);
}

void CEntityDrawingCtrl::OnPageActivated() {
  // The mark is read before the base class handles the activation, which may change it. A mark of
  // 0 skips the rebuild below.
  const int before = GetPageMark();
  CFitDlgControl::OnPageActivated();
  if (before == 0) return;
  // shown again: built anew from the sensors, as they say now
  Refresh();
  PublishSelection();
}

// Takes this control's waiting commands out of the thread's update queue and delivers them now,
// then has the window painted before returning. OnKey uses it so that what a key caused is seen
// before the next key is handled.
void CEntityDrawingCtrl::UpdateNow() {
  if (User_assistance_interface* target = update_target())
    if (std::unique_ptr<Update_content_commands> batch = thread_update_queue().take_for_target(target))
      target->on_update_commands(std::move(batch), 0);
  if (m_hWnd) ::UpdateWindow(m_hWnd);
}

// The drawing gets the size from the sensors only if both width and height have an expression; one
// alone leaves the default square.
void CEntityDrawingCtrl::SetDefaultDrawingRect() {
  if (!m_pArea) return;
  Vu_rect drawing{0, 0, default_drawing_size, default_drawing_size};
  namespace es = entity_drawing_sensor;
  if (HasExpression(es::drawing_width) && HasExpression(es::drawing_height)) {
    // the size in HIMETRIC, the logical unit of the drawings
    drawing.right = static_cast<std::int32_t>(SensorLong(es::drawing_width));
    drawing.bottom = static_cast<std::int32_t>(SensorLong(es::drawing_height));
  }
  m_pArea->SetLogDrawingRect(drawing);
  // a resize builds the drawing again too: the view keeps its place in it
  FitView();
}

// An index other than 0 or 1 is ignored, which keeps the write inside the array.
void CEntityDrawingCtrl::SetOptionFlag(int which, bool value) noexcept {
  if (which >= 0 && which < 2) m_bOptions[which] = value;
}

// Packs the three switches into one word: first and third set give 5. The clipboard and drop calls
// pass the word along.
void CEntityDrawingCtrl::SetModeBits(bool first, bool second, bool third) noexcept {
  m_nModeBits = (first ? 1u : 0u) | (second ? 2u : 0u) | (third ? 4u : 0u);
}

std::unique_ptr<CShapeManager> CEntityDrawingCtrl::CreateShapeManager() { return std::make_unique<CEntityShapeManager>(); }

// The item Refresh shows and OnSensorValid compares with the one last shown.
qItem* CEntityDrawingCtrl::ShownItem() const { return GetDocItem(); }

// Fills this control's sensor expressions from the template named by the manager type. Without a
// name or a store the expressions stay as they are; a failure is only traced.
void CEntityDrawingCtrl::TakeTemplateSensors() {
  iStore_document* document = GetDocument();
  kernel::qStore* store = document ? document->document_store() : nullptr;
  if (m_strManagerType.empty() || !store) return;
  CTemplatesContainer templates(*store);
  if (templates.SetSensorsExpression(m_strManagerType, *this) < 0) trace(templates.last_error());
}

// Builds the view again from the sensors, and the order counts. The template comes first because
// the later steps read the expressions it sets. The drawing's size is set before ShowItem, which
// may replace it with one of its own. Zoom follows, with fitting to the width taking precedence
// over the zoom sensor, and the scroll position is last, as it is clamped by both.
void CEntityDrawingCtrl::Refresh() {
  if (!m_hWnd || !m_pArea) return;
  TakeTemplateSensors();
  SetDefaultDrawingRect();
  qItem* item = ShownItem();
  // Remembered even when null, so that OnSensorValid refreshes only when the item is really
  // another one.
  m_pShown = item;
  ShowItem(item);
  if (IsFitWidthEnabled())
    FitWidth();
  else if (HasExpression(entity_drawing_sensor::zoom))
    SetZoom(GetZoomSensorValue(), false);
  if (HasExpression(entity_drawing_sensor::background))
    m_pArea->SetBackgroundColor(static_cast<std::uint32_t>(SensorLong(entity_drawing_sensor::background)));
  ApplyScrollSensors();
}

// With no scroll expression the view moves at once. With one, the new position is written to the
// expression and the view is moved by the sensor's change instead, so the expression and the view
// have one source. The position is clamped before it is written, so the expression does not
// receive one outside the drawing.
void CEntityDrawingCtrl::ScrollTo(Vu_point top_left) {
  const std::string x = SensorGetExpression(entity_drawing_sensor::scroll_x);
  const std::string y = SensorGetExpression(entity_drawing_sensor::scroll_y);
  if (x.empty() && y.empty()) return CDrawingControl::ScrollTo(top_left);
  if (!m_pArea) return;
  ClampTopLeft(top_left);
  // the expressions' sensors bring the view along (ApplyScrollSensors)
  if (!x.empty() && !RunStatement(scroll_statement(x, top_left.x)))
    trace("the chart's scroll position was not written: " + last_error());
  if (!y.empty() && !RunStatement(scroll_statement(y, top_left.y)))
    trace("the chart's scroll position was not written: " + last_error());
}

// Moves the view to what the expressions say; a coordinate without an expression keeps its place.
// The base ScrollTo is called by name: this class's own would write the position back to the
// expressions and so start the round again.
void CEntityDrawingCtrl::ApplyScrollSensors() {
  const bool bound_x = HasExpression(entity_drawing_sensor::scroll_x);
  const bool bound_y = HasExpression(entity_drawing_sensor::scroll_y);
  if (!m_pArea || (!bound_x && !bound_y)) return;
  Vu_point at = m_pArea->GetLogTopLeft();
  if (bound_x) at.x = static_cast<std::int32_t>(SensorLong(entity_drawing_sensor::scroll_x));
  if (bound_y) at.y = static_cast<std::int32_t>(SensorLong(entity_drawing_sensor::scroll_y));
  CDrawingControl::ScrollTo(at);
}

// The zoom is brought up to date first, because the range the position is clamped to depends on
// it. If it has not changed, SetZoom returns at once.
void CEntityDrawingCtrl::OnScrollSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (HasExpression(entity_drawing_sensor::zoom)) SetZoom(GetZoomSensorValue(), false);
  ApplyScrollSensors();
}

bool CEntityDrawingCtrl::IsFitWidthEnabled() {
  return HasExpression(entity_drawing_sensor::fit_width) && SensorLong(entity_drawing_sensor::fit_width) != 0;
}

// The zoom is chosen so that the width named by the sensor fills the client area. A result of zero
// or less is not applied, and the top left is kept rather than the centre.
void CEntityDrawingCtrl::FitWidth() {
  if (!m_pArea || !m_hWnd || !IsFitWidthEnabled()) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const double zoom = fit_width_zoom(client.right, SensorLong(entity_drawing_sensor::drawing_width));
  if (zoom > 0) SetZoom(zoom, false);
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CEntityDrawingCtrl::OnFitWidthSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) { FitWidth(); }

double CEntityDrawingCtrl::GetZoomSensorValue() { return drawing_zoom_value(SensorGetValue(entity_drawing_sensor::zoom)); }

void CEntityDrawingCtrl::OnZoomSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  SetZoom(GetZoomSensorValue(), false);
}

void CEntityDrawingCtrl::OnBackgroundSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_pArea) return;
  m_pArea->SetBackgroundColor(static_cast<std::uint32_t>(SensorLong(entity_drawing_sensor::background)));
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Errors from Basic are traced and turned into false, so that callers can chain it with && and
// skip the statement that would have read the value.
bool CEntityDrawingCtrl::SetBasicValue(std::string_view name, const variant& value) {
  iStore_document* document = GetDocument();
  Viz_interpreter* basic = document ? document->basic_interpreter() : nullptr;
  if (!basic) return false;
  try {
    basic->SetValue(name, basic_from_variant(value));
    return true;
  } catch (const std::exception& e) {
    trace(std::string("the chart's Basic value ") + std::string(name) + ": " + e.what());
    return false;
  }
}

void CEntityDrawingCtrl::OnKey(UINT key, UINT repeat, UINT flags) {
  // repeats of a key already let go are dropped
  if ((flags & key_was_down) && ::GetAsyncKeyState(static_cast<int>(key)) >= 0) return;
  // The expression gets a key before the built-in handling, except for Ctrl and Shift pressed on
  // their own. It can read the key, the modifiers and the repeat count from three Basic variables
  // set beforehand. A non-zero answer means that the key is used up; zero, an error or a variable
  // that could not be set lets the key go on to the base class.
  const std::string handler = SensorGetExpression(entity_drawing_sensor::key_handler);
  if (handler.empty() || key == VK_CONTROL || key == VK_SHIFT) return CDrawingControl::OnKey(key, repeat, flags);
  const long modifier =
      key_modifier_word(::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0, (flags & key_with_alt) != 0);
  variant result;
  if (SetBasicValue("_nKey", variant(static_cast<long>(key))) && SetBasicValue("_nKeyModifier", variant(modifier)) &&
      SetBasicValue("_nKeyRepeat", variant(static_cast<long>(repeat))) && Evaluate(result, handler, 16) &&
      drawing_sensor_long(result) != 0) {
    UpdateNow();
    return;
  }
  CDrawingControl::OnKey(key, repeat, flags);
}

// Several shapes may show the same item, so each item is listed once, in the order of selection:
// shapes of A, B and A give A and B. Shapes without an item, or with a deleted one, are left out.
// The result can therefore be shorter than the selection count.
std::vector<qItem*> CEntityDrawingCtrl::SelectedItems(bool deletable_only) const {
  std::vector<qItem*> items;
  if (!m_pArea) return items;
  for (std::size_t i = 0; i < m_pArea->GetSelectionCount(); ++i)
    if (CShape* shape = m_pArea->GetSelectedAt(i); shape && (!deletable_only || shape->CanUserDelete()))
      if (qItem* item = shape->GetQItem(); item && !item->is_deleted() &&
                                           std::find(items.begin(), items.end(), item) == items.end())
        items.push_back(item);
  return items;
}

// Answers a metafile the caller owns, or null. The recorded one is copied and then deleted, and
// m_lastPicture takes the frame only when the copy's header could be read, so after a failure it
// still holds the former one.
HENHMETAFILE CEntityDrawingCtrl::RecordPicture() {
  HDC client = ::GetDC(m_hWnd);
  HDC recording = ::CreateEnhMetaFileA(client, nullptr, nullptr, nullptr);
  ::ReleaseDC(m_hWnd, client);
  if (!recording) return nullptr;
  // the selected shapes, or all of them when none is selected
  m_pArea->DrawOnPreparedDC(recording, m_pArea->GetSelectionCount() ? 2 : 0);
  HENHMETAFILE first = ::CloseEnhMetaFile(recording);
  HENHMETAFILE picture = first ? ::CopyEnhMetaFileA(first, nullptr) : nullptr;
  if (first) ::DeleteEnhMetaFile(first);
  ENHMETAHEADER header{};
  if (picture && ::GetEnhMetaFileHeader(picture, sizeof header, &header))
    m_lastPicture = {header.rclFrame.left, header.rclFrame.top, header.rclFrame.right, header.rclFrame.bottom};
  return picture;
}

// Takes the metafile over in every case. Once SetClipboardData succeeds it belongs to the system
// and must not be deleted; if the clipboard cannot be opened or refuses it, it is deleted here.
void CEntityDrawingCtrl::PutPicture(HENHMETAFILE picture, bool beside_items) {
  if (!picture) return;
  if (!::OpenClipboard(m_hWnd)) {
    ::DeleteEnhMetaFile(picture);
    return;
  }
  // the items just put there stay; otherwise the clipboard holds the picture alone
  if (!beside_items) ::EmptyClipboard();
  HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
  if (!::SetClipboardData(CF_ENHMETAFILE, picture)) ::DeleteEnhMetaFile(picture);
  ::CloseClipboard();
  ::SetCursor(previous);
}

// The items go first and the picture joins them. If no items were copied, `copied` is false and
// PutPicture empties the clipboard, so the picture does not end up beside something older. With
// nothing selected the picture shows all shapes.
void CEntityDrawingCtrl::Copy() {
  m_strClipboardError.clear();
  // a control whose copying is forbidden puts nothing on the clipboard, not even the picture
  if (!m_pArea || !m_hWnd || !IsOperationAllowed(7)) return;
  bool copied = false;
  if (const std::vector<qItem*> items = SelectedItems(); !items.empty()) {
    Win_clipboard_medium::instance().set_owner(m_hWnd);
    copied = CEntityClipboard::CopyItem(items, &m_strClipboardError, m_nModeBits);
  }
  PutPicture(RecordPicture(), copied);
}

// Like Copy, but nothing happens unless at least one selected item may be deleted. If the cut
// fails, the picture is deleted and not offered, so the clipboard does not show a cut that did not
// take place.
void CEntityDrawingCtrl::Cut() {
  m_strClipboardError.clear();
  if (!m_pArea || !IsOperationAllowed(7)) return;
  // shapes the user may not delete stay, and so do their items
  const std::vector<qItem*> items = SelectedItems(true);
  if (items.empty()) return;
  // drawn while the shapes are still there
  HENHMETAFILE picture = RecordPicture();
  Win_clipboard_medium::instance().set_owner(m_hWnd);
  const bool cut = CEntityClipboard::CutItem(items, kernel::current_calling_thread(), &m_strClipboardError, m_nModeBits);
  if (!cut) {
    if (picture) ::DeleteEnhMetaFile(picture);
    trace("the chart's cut took nothing: " + m_strClipboardError);
    return;
  }
  PutPicture(picture, true);
}

// Evaluates the target expression to an owner and the name of its property and answers the
// collection that property holds. Null when there is no expression, when the evaluator is of
// another kind, or when the expression does not end in an item's property; only an evaluation
// error is traced.
kernel::qCollection* CEntityDrawingCtrl::PasteCollection() {
  const std::string expression = SensorGetExpression(entity_drawing_sensor::paste_target);
  auto* basic = dynamic_cast<Basic_sensor_evaluator*>(SensorGetEvaluator());
  if (expression.empty() || !basic) return nullptr;
  // the collection an item's property holds, never an address taken from a number
  std::vector<variant> elements;
  std::string error, member;
  kernel::qItem_ptr owner;
  if (!basic->evaluate_elements({this, expression, ShownItem()}, elements, error, &owner, &member) || !owner ||
      member.empty()) {
    if (!error.empty()) trace("the chart's paste target: " + error);
    return nullptr;
  }
  return owner->get_collection(member);
}

// Null when the sensor has no expression, its value is not an item, or the item is deleted, so
// callers need only one test.
qItem* CEntityDrawingCtrl::OwnerItem() {
  if (!HasExpression(entity_drawing_sensor::owner)) return nullptr;
  const variant value = SensorGetValue(entity_drawing_sensor::owner);
  auto* item = dynamic_cast<qItem*>(value.GetItem());
  return item && !item->is_deleted() ? item : nullptr;
}

// The manager's select_added mode is on only around the paste, so rows that arrive at other times
// do not change the selection. It is switched off again whether or not anything was pasted.
void CEntityDrawingCtrl::Paste() {
  m_strClipboardError.clear();
  if (!m_pArea || !IsOperationAllowed(7)) return;
  kernel::qCollection* into = PasteCollection();
  if (!into) {
    m_strClipboardError = "The drawing has no paste target";
    return;
  }
  std::vector<qItem*> pasted;
  // the shapes of the rows the paste brings are selected
  CShapeManager* manager = m_pArea->GetShapeManager();
  if (manager) manager->SetMode(shape_manager_mode::select_added, true);
  if (!CEntityClipboard::PasteItem(*into, pasted, kernel::current_calling_thread(), &m_strClipboardError, m_nModeBits))
    trace("the chart's paste took nothing: " + m_strClipboardError);
  if (manager) manager->SetMode(shape_manager_mode::select_added, false);
}

// Finds the one item that could be dragged from a point. The outputs are written only on success,
// so the caller's values survive a false answer. With `control_required` the Ctrl key must be
// down, which keeps an ordinary press for the area's tool.
bool CEntityDrawingCtrl::CanStartDragAt(POINT client, std::vector<qItem*>& items, CShape** shape,
                                        bool control_required) {
  if (!m_pArea || (control_required && ::GetKeyState(VK_CONTROL) >= 0)) return false;
  const Vu_point at = m_pArea->Medium2AreaLP(Vu_point{client.x, client.y});
  HitTestInfo hit;
  if (m_pArea->HitTest(at.x, at.y, 0, hit_mode::shapes_only, hit) == hit_code::none || !hit.shape) return false;
  qItem* item = hit.shape->GetQItem();
  if (!item || item->is_deleted()) return false;
  items.assign(1, item);
  if (shape) *shape = hit.shape;
  return true;
}

// The picture is at least 400 by 200, whatever the shape's size: a shape 120 by 50 gets 400 by
// 200, and one 601 wide gets 600.
SIZE CEntityDrawingCtrl::DragImageSize(const Vu_rect& drawn) noexcept {
  return {std::max<LONG>(drawn.right - drawn.left - 1, 400), std::max<LONG>(drawn.bottom - drawn.top - 1, 200)};
}

namespace {

// The window under a client point of the source and its drop target: a
// drawing control, a spreadsheet or any window that takes items; the point
// becomes that window's client point.
iDrag_target* drag_target_at(HWND source, Vu_point& point) {
  // Over the source's own client area the source itself is asked, without looking for a window.
  // Anywhere else the window under the pointer decides. The point is changed only when a target is
  // found, so on null the caller keeps its own.
  POINT at{point.x, point.y};
  RECT client{};
  ::GetClientRect(source, &client);
  HWND window = source;
  if (!::PtInRect(&client, at)) {
    ::ClientToScreen(source, &at);
    const POINT screen = at;
    window = ::WindowFromPoint(at);
    if (!window) return nullptr;
    // MFC has no permanent object for a window it did not make on this thread, so such a window is
    // tried as a remote target. That one gets the point in screen coordinates, while a local
    // target gets it in its own client coordinates.
    if (!CWnd::FromHandlePermanent(window)) {
      // a window of another running instance takes the items by its messages
      iDrag_target* remote = remote_drop_target_at({screen.x, screen.y});
      if (remote) point = {screen.x, screen.y};
      return remote;
    }
    ::ScreenToClient(window, &at);
  }
  CWnd* wnd = CWnd::FromHandlePermanent(window);
  iDrag_target* target = nullptr;
  // A spreadsheet takes items through its frame object, not through the window itself.
  if (auto* sheet = dynamic_cast<Spreadsheet_control*>(wnd))
    target = &sheet->frame();
  else
    target = dynamic_cast<iDrag_target*>(wnd);
  if (target) point = {at.x, at.y};
  return target;
}

// A shape's item dragged from a drawing control: its picture follows the
// pointer, the cursor says whether the window under it takes the item.
class Shape_drag_tool final : public Picture_drag_tool {
public:
  // Draws the shape once into a picture that then follows the pointer. The offset keeps the
  // picture where the shape was grabbed: a shape at (40,40) pressed at (50,60) gives (-10,-20). If
  // the bitmap cannot be made, the tool has no picture but can still drag.
  Shape_drag_tool(HWND source, CDrawArea& area, CShape& shape, POINT press) : Picture_drag_tool(source) {
    const Vu_rect drawn = shape.GetDrawRect(area);
    const SIZE size = CEntityDrawingCtrl::DragImageSize(drawn);
    m_offset = {drawn.left - press.x, drawn.top - press.y};
    Memory_dc image(size.cx, size.cy);
    if (!image.valid()) return;
    image.fill(RGB(255, 255, 255));
    // the shape draws itself with the draw rectangle's corner at the picture's
    ::SetViewportOrgEx(image.dc(), -drawn.left, -drawn.top, nullptr);
    {
      Gdi_canvas canvas(image.dc());
      shape.Draw(canvas, area);
    }
    ::SetViewportOrgEx(image.dc(), 0, 0, nullptr);
    // The origin is back at zero here, since the picture is read from the bitmap's own corner and
    // not from where the shape stands in the window.
    const RECT whole{0, 0, size.cx, size.cy};
    m_picture.SetImage(CDC::FromHandle(image.dc()), &whole);
  }

protected:
  iDrag_target* find_target(HWND source, Vu_point& point) override { return drag_target_at(source, point); }
};

}  // namespace

namespace {
CEntityDrawingCtrl::Properties_handler g_properties = nullptr;
}  // namespace

void CEntityDrawingCtrl::SetPropertiesHandler(Properties_handler handler) noexcept { g_properties = handler; }

// Runs after the other entries were added, so that it can put a separator above its own, but not a
// second one in a row. Since it also works on an empty menu, a control showing this entry has a
// menu even when nothing else was offered.
void CEntityDrawingCtrl::FinishContextMenu(HMENU menu) {
  if (!User_interface_settings::instance().show_menu_properties_item() || !(GetUIMode() & ui_mode::panels)) return;
  const int count = ::GetMenuItemCount(menu);
  if (count > 0 && !(::GetMenuState(menu, static_cast<UINT>(count - 1), MF_BYPOSITION) & MF_SEPARATOR))
    ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING, properties_command, "Properties");
}

// Answers true even when it adds nothing, which keeps OnContextMenu from falling back to the
// tool's menu for a single shape. The menu session is shared, so it is cleared and the flag is
// reset before anything is offered.
bool CEntityDrawingCtrl::FillSelectionMenu(HMENU menu) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  session.clear();
  m_bOperationsOffered = false;
  // Counts items, not shapes: two selected shapes of the same item make one entry and are offered
  // no operations.
  const std::vector<qItem*> items = SelectedItems();
  // the selection's menu, even when the store offers nothing for it
  if (items.size() < 2) return true;
  // The operations come from the store of the first item, and that item also leads the context
  // they are made for.
  kernel::UOKernel* operations = kernel::user_operations_of(items.front()->store());
  if (!operations) return true;
  const kernel::Operation_context context{items.front(), ShownItem(), items, true};
  const int added = append_operation_entries(menu, session.make(*operations, context));
  m_bOperationsOffered = added > 0;
  trace("the selection's menu: " + std::to_string(items.size()) + " items, " + std::to_string(added) + " entries");
  return true;
}

// The number of entries before and after is what tells whether a server added something. The item
// of the only selected shape is asked first; this control's own server is asked only if that
// brought nothing.
bool CEntityDrawingCtrl::FillEntryMenu(HMENU menu) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  session.clear();
  m_bOperationsOffered = false;
  const int before = ::GetMenuItemCount(menu);
  Fit_call call = menu_entries_call(menu);
  CShape* shape = m_pArea && m_pArea->GetSelectionCount() == 1 ? m_pArea->GetSelectedAt(0) : nullptr;
  if (auto* server = shape ? dynamic_cast<CFitServer*>(shape->GetDocumentItem().get()) : nullptr) {
    // the shape's item answers as the menu's entry server
    CFitClient entry;
    entry.SetDataServer(server);
    (void)entry.CallServer(call);
  }
  if (::GetMenuItemCount(menu) == before) {
    // The call may already have been through the shape's server, so its copy starts with a cleared
    // result.
    Fit_call own = call;
    own.result = 0;
    (void)CallServer(own);
  }
  const int added = ::GetMenuItemCount(menu) - before;
  m_bOperationsOffered = added > 0;
  return added > 0;
}

// The flag says that the entries in the shared session were offered by this control, as another
// control may have filled it since. It is cleared before the operation runs, so the same offer
// cannot be run twice, not even from messages handled while the operation is busy.
bool CEntityDrawingCtrl::RunSelectionOperation(UINT command) {
  kernel::Operation_menu_session& session = kernel::context_menu_operations();
  if (!m_bOperationsOffered || !session.owns(static_cast<int>(command))) return false;
  m_bOperationsOffered = false;
  const kernel::Operation_run run = session.run(static_cast<int>(command), kernel::current_calling_thread());
  session.clear();
  if (!run.ok) {
    trace("the selection's operation failed: " + run.error);
    ::MessageBoxA(m_hWnd, run.error.c_str(), "Kavra 10.1", MB_OK | MB_ICONWARNING);
  }
  return true;
}

void CEntityDrawingCtrl::OnPropertiesCommand() {
  if (g_properties) g_properties(m_hWnd);
}

HCURSOR CEntityDrawingCtrl::drag_ready_cursor() { return ::LoadCursor(nullptr, IDC_HAND); }

// Runs the whole drag from the press to the drop. True means that the drag took place, whatever
// its outcome, so the press must not go on to the area's tool. CanStartDragAt has made sure of the
// area and the shape by the time the tool is built from them.
bool CEntityDrawingCtrl::StartDragAt(POINT client) {
  std::vector<qItem*> items;
  CShape* shape = nullptr;
  if (!m_hWnd || !CanStartDragAt(client, items, &shape, true) || !shape) return false;
  m_bDragReady = false;
  Drag_start_info info;
  info.point = {client.x, client.y};
  info.items = std::move(items);
  info.source = this;
  info.copy = true;
  Shape_drag_tool tool(m_hWnd, *m_pArea, *shape, client);
  const Drag_and_drop_tool::Outcome outcome = tool.start_drag(info);
  trace(std::string("the chart's drag ") +
        (outcome == Drag_and_drop_tool::Outcome::dropped   ? "was dropped"
         : outcome == Drag_and_drop_tool::Outcome::refused ? "was refused"
                                                           : "was cancelled"));
  return true;
}

// The item of the shape under the point, or the chart's owner when the point is over no shape or
// over one without a usable item.
qItem* CEntityDrawingCtrl::GetDropTarget(POINT client) {
  if (!m_pArea) return nullptr;
  const Vu_point at = m_pArea->Medium2AreaLP(Vu_point{client.x, client.y});
  HitTestInfo hit;
  if (m_pArea->HitTest(at.x, at.y, 0, hit_mode::shapes_only, hit) != hit_code::none && hit.shape)
    if (qItem* item = hit.shape->GetQItem(); item && !item->is_deleted()) return item;
  return OwnerItem();
}

// One live item of the collection's element type, or of a type derived from it, is enough. A drag
// from this same control is refused, as is any when there is no collection to take the items.
bool CEntityDrawingCtrl::takes_items(const Drag_start_info& drag, const kernel::qCollection* into) {
  // its own shapes are moved by the tools, not dropped
  if (drag.source == this || drag.items.empty() || !IsOperationAllowed(4)) return false;
  const kernel::qType* wanted = into ? into->element_type() : nullptr;
  if (!wanted) return false;
  return std::any_of(drag.items.begin(), drag.items.end(),
                     [&](const qItem* item) { return item && !item->is_deleted() && item->GetType().IsKindOf(*wanted); });
}

bool CEntityDrawingCtrl::can_drop_items(const Drag_start_info& drag, Vu_point, bool) {
  return takes_items(drag, PasteCollection());
}

// Works out the collection and makes the test again, because what was true while the pointer moved
// need not hold at the drop. m_dropped is emptied first, so after a refusal it does not show the
// items of an earlier drop.
bool CEntityDrawingCtrl::drop_items(const Drag_start_info& drag, Vu_point, bool) {
  m_dropped.clear();
  m_strClipboardError.clear();
  kernel::qCollection* into = PasteCollection();
  if (!takes_items(drag, into)) return false;
  const bool dropped = CEntityClipboard::DropItems(*into, drag.items, m_dropped, kernel::current_calling_thread(),
                                                   &m_strClipboardError, m_nModeBits);
  if (!dropped) trace("the drop took nothing: " + m_strClipboardError);
  return dropped;
}

namespace {

// The text of the last tip, shared by every entity drawing control.
std::string& shared_tip_text() {
  // Static storage keeps the pointer given to the tooltip window valid after UpdateTooltip has
  // returned. The next tip of any control overwrites the text.
  static std::string text;
  return text;
}

}  // namespace

// Uses the same hit test as dragging and dropping, so the tip belongs to the shape that those
// would take. Empty when there is no shape under the point.
std::string CEntityDrawingCtrl::GetShapeTooltip(POINT client) {
  if (!m_pArea) return {};
  const Vu_point at = m_pArea->Medium2AreaLP(Vu_point{client.x, client.y});
  HitTestInfo hit;
  if (m_pArea->HitTest(at.x, at.y, 0, hit_mode::shapes_only, hit) == hit_code::none || !hit.shape) return {};
  return hit.tip;
}

// The whole window is registered as a single tool whose text depends on where the pointer is, so
// the text is renewed as the pointer moves. With no tip at the point the tool is removed and the
// answer is -1; otherwise it is the point's x. TTF_SUBCLASS lets the tooltip window watch the
// mouse messages by itself.
INT_PTR CEntityDrawingCtrl::UpdateTooltip(POINT client) {
  if (!m_hWnd) return -1;
  std::string tip = GetShapeTooltip(client);
  TOOLINFOA info{};
  info.cbSize = sizeof info;
  info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
  info.hwnd = m_hWnd;
  info.uId = reinterpret_cast<UINT_PTR>(m_hWnd);
  info.hinst = ::GetModuleHandleA(nullptr);
  if (tip.empty()) {
    if (m_hTip) ::SendMessageA(m_hTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
    return -1;
  }
  // The tooltip window is made when the first tip is needed and kept until WM_DESTROY.
  if (!m_hTip) {
    m_hTip = ::CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                               info.hinst, nullptr);
    if (!m_hTip) return -1;
  }
  // The text is moved into the shared string before its address is taken; a pointer into the local
  // string would not outlast the call.
  shared_tip_text() = std::move(tip);
  info.lpszText = shared_tip_text().data();
  ::GetClientRect(m_hWnd, &info.rect);
  ::SendMessageA(m_hTip, TTM_SETMAXTIPWIDTH, 0, tooltip_width);
  ::SendMessageA(m_hTip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(tooltip_shown_ms, 0));
  // taken out and put back, so that the new text shows at once
  ::SendMessageA(m_hTip, TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  ::SendMessageA(m_hTip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&info));
  return client.x;
}

LRESULT CEntityDrawingCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_MOUSEMOVE && !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)))
    (void)UpdateTooltip({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
  // with Ctrl held over a shape with an item, the item can be dragged away
  std::vector<qItem*> draggable;
  switch (message) {
    // A press with Ctrl held starts a drag unless it is on a scroll bar. If there is nothing to
    // drag under the pointer, it goes on as an ordinary press.
    case WM_LBUTTONDOWN: {
      const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      if ((wParam & MK_CONTROL) && !ScrollbarAt({at.x, at.y}) && StartDragAt(at)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
      // Worked out anew at each move, so the hand goes away as soon as the pointer leaves the
      // shape, Ctrl is let go or a button is down. While it shows, the move ends here and the tool
      // does not get it.
      m_bDragReady = !(wParam & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON)) &&
                     CanStartDragAt({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, draggable, nullptr, true);
      if (m_bDragReady) {
        ::SetCursor(drag_ready_cursor());
        return 0;
      }
      break;
    case WM_KEYDOWN:
      // Ctrl may be pressed while the mouse is still, when no move would come to change the
      // cursor. A key message carries no client position, so the pointer's is asked for.
      if (wParam == VK_CONTROL) {
        POINT at{};
        ::GetCursorPos(&at);
        ::ScreenToClient(m_hWnd, &at);
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        m_bDragReady = ::PtInRect(&client, at) && CanStartDragAt(at, draggable, nullptr, true);
        if (m_bDragReady) {
          ::SetCursor(drag_ready_cursor());
          return 0;
        }
      }
      break;
    case WM_KEYUP:
      if (wParam == VK_CONTROL) m_bDragReady = false;
      break;
    case WM_SETCURSOR:
      // Windows asks for the cursor again as the mouse moves. Answering TRUE keeps the hand;
      // otherwise the default handling would put the class's arrow back.
      if (m_bDragReady && LOWORD(lParam) == HTCLIENT && ::GetKeyState(VK_CONTROL) < 0) {
        ::SetCursor(drag_ready_cursor());
        return TRUE;
      }
      break;
    default:
      break;
  }
  if (message == WM_DESTROY && m_hTip) {
    ::DestroyWindow(m_hTip);
    m_hTip = nullptr;
  }
  if (message == WM_DESTROY) Win_clipboard_medium::instance().forget_owner(m_hWnd);
  // The properties command is tested before the selection's operations, so it works whether or not
  // any were offered.
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && LOWORD(wParam) == properties_command) {
    OnPropertiesCommand();
    return 0;
  }
  if (message == WM_COMMAND && HIWORD(wParam) == 0 && RunSelectionOperation(LOWORD(wParam))) return 0;
  // a menu being made offers the selection's operations only when it says so
  if (message == WM_CONTEXTMENU) m_bOperationsOffered = false;
  // A context menu is shown inside this call, while its command comes as a later message. The
  // focus is matched afterwards, when the base class has dealt with the message.
  const LRESULT result = CDrawingControl::WindowProc(message, wParam, lParam);
  if (message == WM_SETFOCUS) SyncFocus();
  return result;
}

// When the control gets the keyboard focus, the kernel's focus item should be the one selected
// here. That is clear only for exactly one selected shape. A shape without an item clears the
// kernel's selection, and nothing is done if its item is already the pending one.
void CEntityDrawingCtrl::SyncFocus() {
  if (GetExtraOption() || !m_pArea || m_pArea->GetSelectionCount() != 1) return;
  CShape* shape = m_pArea->GetSelectedAt(0);
  qItem* item = shape ? shape->GetQItem() : nullptr;
  if (!item) {
    kernel::focus_activator.clear_selection(nullptr, ::GetTickCount());
    return;
  }
  if (kernel::focus_activator.pending_item() == item) return;
  // the row keeps its mark while another view holds the selection: selected anew
  (void)m_pArea->UnselectShape(shape);
  (void)m_pArea->SelectShape(shape, select_flag::activate);
}

// The sensor for the shown item has no handler of its own, so this is where another item is
// noticed and the view built anew.
void CEntityDrawingCtrl::OnSensorValid(int mode) {
  CFitDlgControl::OnSensorValid(mode);
  if (ShownItem() != m_pShown) Refresh();
}

void CEntityDrawingCtrl::on_data_server_changed() {
  CFitDlgControl::on_data_server_changed();
  Refresh();
}

// An empty size, as when the window is minimised, is skipped: a layout for no area would be of no
// use, and the next real size builds it again.
void CEntityDrawingCtrl::OnSized(int cx, int cy) {
  if (cx > 0 && cy > 0) Refresh();
}

// --- the time-location chart control ---

iSensor_class& CKavraDrawingCtrl::sensor_class() {
  // Only the scroll date has a narrow handler that moves the view; a change of any other sensor in
  // the table shows the chart again.
  static iSensor_class c("CKavraDrawingCtrl", &CEntityDrawingCtrl::sensor_class(), 0,
                         static_cast<std::int32_t>(std::size(kavra_sensor_ids)), 0);
  static const bool registered = [] {
    for (iSensor_id& id : kavra_sensor_ids) {
      if (id.id == ks::scroll_date)
        c.register_sensor(id, 4, &sensor_member_handler<CKavraDrawingCtrl, &CKavraDrawingCtrl::OnDateSensorChanged>);
      else
        c.register_sensor(id, 8, &sensor_member_handler<CKavraDrawingCtrl, &CKavraDrawingCtrl::OnLayoutSensorChanged>);
    }
    return true;
  }();
  (void)registered;
  return c;
}

CKavraDrawingCtrl::CKavraDrawingCtrl(const iSensor_class* sensor_class)
    : CEntityDrawingCtrl(sensor_class ? sensor_class : &CKavraDrawingCtrl::sensor_class()) {}

// The listener is taken out before anything else, so no store change can reach a chart being taken
// apart. The window is destroyed here, while this class's WindowProc still gets WM_DESTROY. That
// calls stop_following a second time, when the pointers are null and there is nothing left to
// remove.
CKavraDrawingCtrl::~CKavraDrawingCtrl() {
  stop_following();
  if (m_hWnd) DestroyWindow();
  if (m_pArea) m_pArea->SetShapeManager(nullptr);
  m_pArea.reset();
}

CTimeLocChartManager* CKavraDrawingCtrl::chart_manager() const noexcept {
  return dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
}

// Null while no area exists or while the area's collection tool is of another kind, so the callers
// test it each time. The tool is looked up afresh rather than kept, since ShowItem may set another
// one.
Time_loc_collection_tool* CKavraDrawingCtrl::chart_tool() const noexcept {
  return m_pArea ? dynamic_cast<Time_loc_collection_tool*>(m_pArea->get_collection_tool()) : nullptr;
}

std::unique_ptr<CShapeManager> CKavraDrawingCtrl::CreateShapeManager() {
  return std::make_unique<CTimeLocChartManager>();
}

// The follower must leave the server before it is freed, as the server holds a plain pointer to it
// and calls it from other threads. The tool's row arrival callback holds the same pointer and is
// cleared for the same reason. May be called again when nothing is followed.
void CKavraDrawingCtrl::stop_following() {
  if (m_pServer && m_pFollower) m_pServer->remove_change_listener(m_pFollower.get());
  if (Time_loc_collection_tool* tool = chart_tool()) {
    tool->stop_following_store();
    tool->set_row_arrival(nullptr);
  }
  m_pServer = nullptr;
  m_pStore = nullptr;
  m_pFollower.reset();
}

// Sets the axes, the drawing's rectangle and the room for the histogram bands. The chart manager,
// the area and the window must exist, which ShowItem has tested. The band items and their
// rectangle are left in members for place_bands, which must therefore run after this.
void CKavraDrawingCtrl::layout(qItem& chart) {
  CTimeLocChartManager& manager = *chart_manager();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  namespace k = kavra_drawing_sensor;
  // the chart's histogram bands, shown ones only
  m_band_items.clear();
  m_band_rect = {};
  int band_height = 0;
  for (qItem* band : chart.store().items_of_layer(0))
    if (band->GetType().GetName() == "HistogramBand" && band->get_property_item("Chart") == &chart &&
        band->get_property_i32("Visible", 1) != 0) {
      m_band_items.push_back(band);
      // Each band counts with at least one pixel more than the margin, so a tiny or zero height in
      // the store still leaves it some room.
      band_height += std::max(band->get_property_i32("Height", band_pixels), margin_pixels + 1);
    }
  // One bound edge is enough to choose the layout by expressions; all four sensors are then read.
  if (HasExpression(k::extent_left) || HasExpression(k::extent_top) || HasExpression(k::extent_right) ||
      HasExpression(k::extent_bottom)) {
    // the part of the drawing the axes fill, and the drawing with its margins; HIMETRIC is the logical unit
    m_pArea->SetDensity(96);
    const Vu_rect extent{SensorLong(k::extent_left), SensorLong(k::extent_top), SensorLong(k::extent_right),
                         SensorLong(k::extent_bottom)};
    const Vu_rect margins{SensorLong(k::margin_left), SensorLong(k::margin_top), SensorLong(k::margin_right),
                          SensorLong(k::margin_bottom)};
    // Two rectangles from the same extent: the inner one without margins is what the axes fill,
    // the outer one with margins is the drawing that can be scrolled.
    const Vu_rect inner = layout_chart_extent(extent, {}, 1.0, false, false);
    const Vu_rect drawing = layout_chart_extent(extent, margins, 1.0,
                                                manager.time_scale_reversed() && manager.time_is_horizontal(),
                                                manager.location_scale_reversed() && manager.time_is_horizontal());
    set_time_loc_chart_axes(manager, chart, inner);
    // laid out by expressions, the bands fill the bottom margin, as wide as the axes
    if (band_height > 0 && drawing.bottom > inner.bottom) m_band_rect = {inner.left, inner.bottom, inner.right, drawing.bottom};
    m_pArea->SetLogDrawingRect(drawing);
    m_pArea->SetLogTopLeft({drawing.left, drawing.top});
  } else {
    // fitted to the window: ten logical units a pixel
    fit_time_loc_chart(*m_pArea, manager, chart, client.right, client.bottom, margin_pixels, band_height,
                       m_band_rect);
  }
  FitView();
  m_bDateBound = HasExpression(k::scroll_date);
  if (m_bDateBound) {
    // the bound date, kept inside the chart's time range (its start wins)
    vq_date date = sensor_date(SensorGetValue(k::scroll_date));
    // An empty date, like one past the range, shows the end of the range; one before it shows the
    // start.
    if (date.IsNull() || manager.time_range_end() < date) date = manager.time_range_end();
    if (date < manager.time_range_start()) date = manager.time_range_start();
    ScrollToDate(date);
  }
}

// Puts the date at the left edge, as far as the drawing's width allows, and leaves the vertical
// position alone. It does not write the date back, so the sensor's handler can call it without
// starting a round of changes.
void CKavraDrawingCtrl::ScrollToDate(const vq_date& date) {
  CTimeLocChartManager* manager = chart_manager();
  if (!m_pArea || !manager) return;
  const Vu_point top_left = m_pArea->GetLogTopLeft();
  const Vu_rect visible = visible_logical();
  const std::int32_t x =
      clamp_date_left_edge(manager->time_to_logical(date), m_pArea->GetLogDrawingRect(), visible.right - visible.left);
  m_pArea->SetLogTopLeft({x, top_left.y});
  UpdateScrollInfo(true);
}

// With a bound date a scroll is also a change of that date. The view is moved first and the date
// written afterwards, so if the write calls the date handler, the view is already in place.
// Without a bound date the entity control's rules apply.
void CKavraDrawingCtrl::ScrollTo(Vu_point top_left) {
  CTimeLocChartManager* manager = chart_manager();
  if (!m_bDateBound || !m_pArea || !manager) return CEntityDrawingCtrl::ScrollTo(top_left);
  ClampTopLeft(top_left);
  // Taken from the clamped position, so the date written matches the edge that is really shown.
  const vq_date date = manager->logical_to_time(top_left.x);
  m_pArea->SetLogTopLeft(top_left);
  // the new left edge's date goes back to what the scroll date names
  const std::string target = SensorGetExpression(kavra_drawing_sensor::scroll_date);
  // The date is handed over through a Basic variable and the statement only names it, so it need
  // not be turned into text. If the variable cannot be set, the statement is not run and the old
  // date stays.
  if (!target.empty() && SetBasicValue("g_dtDate1", variant(date)) && !RunStatement(target + " = g_dtDate1"))
    trace("the chart's scroll date was not written: " + last_error());
  UpdateScrollInfo(true);
}

// Shows the same item again, which lays the chart out and sets up a new follower; nothing is done
// before a first item has been shown.
void CKavraDrawingCtrl::OnLayoutSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (m_hWnd && m_pArea && m_pShown) ShowItem(m_pShown);
}

void CKavraDrawingCtrl::OnDateSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_pArea || !chart_manager()) return;
  ScrollToDate(sensor_date(SensorGetValue(kavra_drawing_sensor::scroll_date)));
  // Sent after the view has moved, so the shapes see the new position when they ask the area.
  chart_manager()->DispatchEvent2Shapes(50, reinterpret_cast<std::intptr_t>(m_pArea.get()), 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CKavraDrawingCtrl::ShowItem(qItem* item) {
  // The former follower and its callbacks go first, even if the new item is no chart, because they
  // refer to the old one.
  stop_following();
  CTimeLocChartManager* manager = chart_manager();
  if (!manager || !m_pArea) return;
  m_strError.clear();
  m_nFollowed = 0;
  // An item counts as a chart when its type has the "LocationFrom" property. Anything else, null
  // included, empties the manager, the bands and the tool and leaves the control following
  // nothing.
  if (!item || item->GetType().get_property_index("LocationFrom") < 0) {
    manager->set_chart_item(nullptr);
    manager->set_rows({});
    // no chart, no bands
    m_band_items.clear();
    place_bands();
    m_pArea->SetCollectionTool(time_loc_collection_tool_id);
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    return;
  }
  // The layout must come before place_bands, which uses the band rectangle and the time scale set
  // by it.
  layout(*item);
  manager->set_chart_item(item);
  manager->set_document(GetDocument(), sensor_controller().server());
  place_bands();
  kernel::qStore* store = &item->store();
  m_pStore = store;
  const kernel::Item_id chart = item->GetId();
  m_pFollower = std::make_unique<Time_loc_change_follower>(chart);
  // The callbacks below hold this plain pointer, while m_pFollower owns the object and frees it in
  // stop_following.
  Time_loc_change_follower* follower = m_pFollower.get();
  {
    // what an associated item's change must touch to move its shapes
    std::string error;
    // If the symbols cannot be built, the follower gets no associations and places rows anew on
    // every change of what they are drawn from, which is more work but misses none.
    if (const auto symbols = Shape_gr_symbols::build(*store, error))
      follower->set_associations(chart_association_containers(*symbols, chart));
  }
  // Given as a function, so that the store is searched again each time the rows are asked for
  // rather than once here.
  manager->set_rows([store, follower] {
    std::vector<qItem*> rows;
    for (qItem* row : store->items_of_layer(0))
      if (follower->is_chart_row(*row)) rows.push_back(row);
    return rows;
  });
  // a chart that names a presentation draws its own rows of that presentation's
  manager->set_row_filter([follower](const qItem& row) { return follower->is_chart_row(row); });
  // A chart type without the property gives an empty name.
  const std::string presentation = item->GetType().get_property_index("Presentation") >= 0
                                       ? item->get_property_str("Presentation")
                                       : std::string();
  manager->set_presentation_name(presentation);
  manager->set_default_presentation_name(presentation);
  iStore_document* document = GetDocument();
  kernel::Presentation_library* library = document ? document->presentation_library() : nullptr;
  manager->set_chart_services({library, store, document ? document->basic_interpreter() : nullptr});
  // the column editors of the chart's presentation run as dialogs of their own
  manager->set_column_editor_runner([library, store](Column_editor& editor) {
    editor.set_library(library);
    editor.take_row_type_from(*store);
    Column_editor_dialog_window window(nullptr);
    editor.set_window(&window);
    const int outcome = editor.run_modal();
    editor.destroy();
    return outcome;
  });
  // The writes are chained, so the first one that fails stops the rest and gives false; the ones
  // made before it remain under the same undo section.
  manager->set_span_writer([store](qItem& activity, const Activity_span& s) {
    const auto day = [](const vq_date& d) { return kernel::Property_value(kernel::q_date{vq_date_to_serial(d)}); };
    // the gesture's writes are taken back by one undo
    kernel::Undo_section undo(kernel::current_calling_thread());
    return store->set_property(activity, "StartDate", day(s.start)) && store->set_property(activity, "EndDate", day(s.end)) &&
           store->set_property(activity, "StartLoc", kernel::Property_value(s.start_location)) &&
           store->set_property(activity, "EndLoc", kernel::Property_value(s.end_location));
  });
  manager->set_position_writer([store](qItem& position, const std::vector<Figure_position_value>& values) {
    kernel::Undo_section undo(kernel::current_calling_thread());
    for (const Figure_position_value& v : values)
      if (!store->set_property(position, v.property, kernel::Property_value(v.value))) return false;
    return true;
  });
  // The chart's kind chooses the tool. An error found here is kept in m_strError for the trace at
  // the end, and the rest of the setup goes on.
  if (!m_pArea->SetCollectionTool(xy_collection_tool_id(xy_chart_kind_of(*item)))) {
    m_strError = "no collection tool for the chart";
  } else if (Time_loc_collection_tool* tool = chart_tool(); tool && !tool->last_error().empty()) {
    m_strError = tool->last_error();
  }
  // Two ways of following. With a data set, rows enter and leave through it, and the follower
  // starts from the elements the tool already holds and hears of later arrivals. Without one, it
  // starts from the manager's full list of rows and follows all of them itself.
  if (Time_loc_collection_tool* tool = chart_tool(); tool && tool->followed_set()) {
    // rows come and go through the presentation's data set; the follower places anew what they are drawn from
    follower->set_row_set([this](const qItem& row) {
      // The tool and its set are looked up at each call, because either may have been replaced
      // since. When there is no set, no row is kept out.
      const Time_loc_collection_tool* now = chart_tool();
      const kernel::iData_set* set = now ? now->followed_set() : nullptr;
      return !set || set->contains(row);
    });
    std::vector<qItem*> rows;
    // Elements that stand for no item are passed over, as there is nothing to follow for them.
    for (const Quad_element_info* e : tool->elements().elements())
      if (e->info.item) rows.push_back(e->info.item);
    follower->reset(rows);
    tool->set_row_arrival([follower](qItem& row) { follower->track_row(row); });
  } else {
    follower->reset(manager->rows());
  }
  // what the bands are drawn on: a change to it lays the chart out anew
  std::vector<kernel::Item_id> parts;
  for (const qItem* band : m_band_items) {
    for (const char* name : {"MultiChart", "Line"}) {
      // The property's presence is tested before it is read, since not each type of band has both.
      // The part itself and the row in its "Shape" are both listed, as a change to either alters
      // what the band is drawn on.
      const qItem* part = band->GetType().get_property_index(name) >= 0 ? band->get_property_item(name) : nullptr;
      if (!part) continue;
      parts.push_back(part->GetId());
      if (const qItem* shape = part->GetType().get_property_index("Shape") >= 0 ? part->get_property_item("Shape") : nullptr)
        parts.push_back(shape->GetId());
    }
  }
  follower->set_band_parts(std::move(parts));
  // the store's changes come on whatever thread makes them; the window's own applies them
  const HWND window = m_hWnd;
  // Only the window handle is captured, not the control, because the call comes on the thread that
  // made the change. A post does not wait for the window's thread, and to a window already gone it
  // simply fails.
  follower->set_wake([window] { ::PostMessageA(window, wm_follow_changes, 0, 0); });
  m_pServer = sensor_controller().server();
  // The listener is added last, when the follower has its rows, its band parts and its wake
  // function; a change coming in at once finds it complete.
  if (m_pServer) m_pServer->add_change_listener(follower);
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  Time_loc_collection_tool* tool = chart_tool();
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  trace("time-location chart shown: " + item->GetName() + ", " +
        std::to_string(tool ? tool->elements().element_count() : 0) + " rows, " + std::to_string(client.right) + "x" +
        std::to_string(client.bottom) + (m_strError.empty() ? std::string() : ", " + m_strError));
}

// Always takes the former bands and multi-charts out first, so calling it with no bands clears
// them. Heights are shares: each band's number is divided by the sum of all and applied to the
// room that layout found.
void CKavraDrawingCtrl::place_bands() {
  CTimeLocChartManager* manager = chart_manager();
  if (!manager) return;
  for (CShape* band : m_bands) manager->RemoveShape(band, true);
  m_bands.clear();
  remove_multi_charts(*manager);
  if (m_band_items.empty() || m_band_rect.is_empty()) return;
  // one above the other, each its share of the bands' height
  std::int32_t total = 0;
  for (const qItem* item : m_band_items) total += std::max(item->get_property_i32("Height", band_pixels), 1);
  // the multi-charts the bands are lines of (their "Shape" rows), each over its bands' share, across the time range
  std::vector<std::pair<const qItem*, std::int32_t>> charts;
  // Bands whose multi-charts name the same "Shape" row are added up into one entry, in the order
  // in which the rows are first met. A band without such a row has no entry here but still counts
  // in the total.
  for (const qItem* item : m_band_items) {
    const qItem* multi = item->GetType().get_property_index("MultiChart") >= 0 ? item->get_property_item("MultiChart") : nullptr;
    const qItem* shape = multi && multi->GetType().get_property_index("Shape") >= 0 ? multi->get_property_item("Shape") : nullptr;
    if (!shape) continue;
    auto at = std::find_if(charts.begin(), charts.end(), [&](const auto& c) { return c.first == shape; });
    if (at == charts.end()) at = charts.insert(charts.end(), {shape, 0});
    at->second += std::max(item->get_property_i32("Height", band_pixels), 1);
  }
  std::int32_t chart_top = m_band_rect.top;
  // With heights of 60, 60 and 120 in a room of 480 the total is 240. If the first two share a
  // row, its share of 120 gives 480 * 120 / 240 = 240. The product is formed in 64 bits, as
  // logical sizes can be large.
  for (const auto& [shape, share] : charts) {
    const std::int32_t height =
        static_cast<std::int32_t>(static_cast<std::int64_t>(m_band_rect.height()) * share / std::max(total, 1));
    place_multi_chart(*manager, shape_row_id(*shape),
                      {m_band_rect.left, chart_top, m_band_rect.right, chart_top + height},
                      manager->time_to_logical(manager->time_range_start()),
                      manager->time_to_logical(manager->time_range_end()));
    chart_top += height;
  }
  std::int32_t top = m_band_rect.top;
  for (qItem* item : m_band_items) {
    CShape* band = CreateRegisteredDrawObject(band_draw_object, manager);
    if (!band) {
      trace("histogram band not shown: no draw object for it");
      return;
    }
    // The same sum for one band: 60 of 240 in a room of 480 gives 120. The division rounds down,
    // so a few units may be left free at the bottom.
    const std::int32_t height =
        static_cast<std::int32_t>(static_cast<std::int64_t>(m_band_rect.height()) *
                                  std::max(item->get_property_i32("Height", band_pixels), 1) / std::max(total, 1));
    band->SetShapeManager(manager);
    band->SetDocumentItem(std::make_shared<CEntityDocItem>(item->store(), *item));
    band->SetRect({m_band_rect.left, top, m_band_rect.right, top + height});
    top += height;
    // The manager owns the shape from here on, and m_bands keeps plain pointers only to remove
    // them the next time. The bottom layer puts the bands behind the rows.
    manager->AddOwnedShape(band, manager->BottomLayerId());
    m_bands.push_back(band);
    trace("histogram band shown: " + item->get_property_str("Presentation"));
  }
}

// Runs on the window's thread for the message posted by the follower's wake function. Such a
// message may still be in the queue when the following has stopped, so the follower, the tool and
// the store are tested first.
void CKavraDrawingCtrl::OnFollowChanges() {
  Time_loc_collection_tool* tool = chart_tool();
  if (!m_pFollower || !tool || !m_pStore) return;
  // The waiting row changes are taken and dropped, because the refresh fills the chart from the
  // store as it is now.
  if (m_pFollower->take_chart_changed()) {
    // its axes changed: laid out and filled anew
    (void)m_pFollower->take();
    trace("time-location chart laid out anew");
    Refresh();
    return;
  }
  const std::size_t changed = m_pFollower->apply(*tool, *m_pStore);
  // A running count since the item was shown; ShowItem sets it back to zero.
  m_nFollowed += changed;
  if (changed) trace("time-location chart followed: " + std::to_string(changed) + " rows");
}

// Answers true in every case, so that the menu opens with at least the refresh entry, which is
// grey while there is no tool to do it.
bool CKavraDrawingCtrl::FillContextMenu(HMENU menu) {
  // the selected line's entries first
  if (CEntityDrawingCtrl::FillContextMenu(menu)) ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  ::AppendMenuA(menu, MF_STRING | (chart_tool() ? 0 : MF_GRAYED), refresh_command, "Refresh");
  // the columns of a chart whose rows come from its presentation
  if (const Time_loc_collection_tool* tool = chart_tool(); tool && tool->presentation().contract().get()) {
    ::AppendMenuA(menu, MF_STRING, columns_command, "Columns...");
    ::AppendMenuA(menu, MF_STRING, simple_columns_command, "Simple columns...");
    ::AppendMenuA(menu, MF_STRING, successor_columns_command, "Successor columns...");
    ::AppendMenuA(menu, MF_STRING, successor_instructions_command, "Take successor instructions");
  }
  return true;
}

LRESULT CKavraDrawingCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Stops the following while the window still exists, then lets the message go on to the base
  // classes.
  if (message == WM_DESTROY) stop_following();
  if (message == WM_COMMAND && LOWORD(wParam) == refresh_command) {
    // the chart is filled again when the thread's update queue is flushed
    if (Time_loc_collection_tool* tool = chart_tool()) tool->post_refresh();
    return 0;
  }
  if (message == WM_COMMAND) {
    // each that changes the presentation queues the chart's reload
    void (Time_loc_collection_tool::*command)() = nullptr;
    switch (LOWORD(wParam)) {
      case columns_command: command = &Time_loc_collection_tool::open_column_editor; break;
      case simple_columns_command: command = &Time_loc_collection_tool::open_simple_column_editor; break;
      case successor_columns_command: command = &Time_loc_collection_tool::edit_columns; break;
      case successor_instructions_command: command = &Time_loc_collection_tool::refresh_collector_instructions; break;
      default: break;
    }
    if (command) {
      if (Time_loc_collection_tool* tool = chart_tool()) (tool->*command)();
      return 0;
    }
  }
  return CEntityDrawingCtrl::WindowProc(message, wParam, lParam);
}

// --- the time axis ---

namespace {

namespace ts = time_axis_sensor;
iSensor_id time_axis_sensor_ids[] = {iSensor_id{ts::unused_510}, iSensor_id{ts::unused_511},
                                     iSensor_id{ts::scroll_date}, iSensor_id{ts::min_height},
                                     iSensor_id{ts::sheet_mode},  iSensor_id{ts::click_action}};

// The scale of a time axis: a tick a day, a long one and the month's number
// and year at every month's first day.
class Time_scale_shape : public CShape {
public:
  Time_scale_shape() noexcept : CShape(10) {}
  // Draws nothing unless the manager is a time-location one with a range of more than zero length.
  // Positions are converted to the medium's pixels, so line widths, tick lengths and label offsets
  // stay the same at any zoom.
  void Draw(Vu_canvas& dc, CDrawArea& area) override {
    auto* m = dynamic_cast<CTimeLocChartManager*>(GetShapeManager());
    if (!m || !(m->time_range_start() < m->time_range_end())) return;
    const Vu_rect drawing = area.GetLogDrawingRect();
    const Vu_point top = area.AreaLP2Medium(Vu_point{drawing.left, drawing.top});
    const Vu_point bottom = area.AreaLP2Medium(Vu_point{drawing.right, drawing.bottom});
    const Vu_pen pen{vu_pen_style::solid, 1, scale_color};
    dc.line({top.x, bottom.y - 1}, {bottom.x, bottom.y - 1}, pen);
    const Vu_rect visible = area.Medium2AreaLP(area.GetPhysicalRect());
    // The time of day is cut off so that the ticks fall on midnight; the first may therefore lie a
    // little before the start of the range.
    vq_date day(m->time_range_start().GetYear(), m->time_range_start().GetMonth(), m->time_range_start().GetDay());
    // The width of one day, measured between two neighbouring dates; the year does not matter.
    // Below three pixels the daily ticks would run together and are left out, while the month
    // lines remain.
    const std::int32_t day_pixels =
        area.AreaLP2Medium(Vu_point{m->time_to_logical(vq_date(2024, 1, 2)), 0}).x - area.AreaLP2Medium(Vu_point{m->time_to_logical(vq_date(2024, 1, 1)), 0}).x;
    for (; !(m->time_range_end() < day); day.AddDay(1)) {
      const std::int32_t x = m->time_to_logical(day);
      // Days to the right of the view are skipped, but to the left there is an allowance, because
      // a label begins at its line and may reach into the view from outside it.
      if (x < visible.left - 200000 || x > visible.right) continue;
      const std::int32_t px = area.AreaLP2Medium(Vu_point{x, 0}).x;
      if (day.GetDay() == 1) {
        dc.line({px, top.y}, {px, bottom.y}, pen);
        char label[16];
        // March 2024 gives "03.2024", seven characters, which fits the buffer with room to spare.
        std::snprintf(label, sizeof label, "%02d.%04d", day.GetMonth(), day.GetYear());
        dc.text({px + 3, top.y, px + 80, bottom.y - 6}, label, CLogFont{}, vu_text_align::left | vu_text_align::vcenter);
      } else if (day_pixels >= 3) {
        dc.line({px, bottom.y - 6}, {px, bottom.y - 1}, pen);
      }
    }
  }
  [[nodiscard]] Vu_rect GetRect(const CDrawArea* area, bool) const override {
    return area ? area->GetLogDrawingRect() : Vu_rect{};
  }
  static constexpr std::uint32_t scale_color = 0x00404040;
};

}  // namespace

// The click action has no handler, as it is only read when a press comes. Sensors without a case
// of their own get a handler that ignores their changes.
iSensor_class& CTimeAxisDrawingCtrl::sensor_class() {
  static iSensor_class c("CTimeAxisDrawingCtrl", &CEntityDrawingCtrl::sensor_class(), 0,
                         static_cast<std::int32_t>(std::size(time_axis_sensor_ids)), 0);
  static const bool registered = [] {
    using T = CTimeAxisDrawingCtrl;
    for (iSensor_id& id : time_axis_sensor_ids) {
      switch (id.id) {
        case ts::scroll_date: c.register_sensor(id, 4, &sensor_member_handler<T, &T::OnDateSensorChanged>); break;
        case ts::min_height: c.register_sensor(id, 8, &sensor_member_handler<T, &T::OnMinHeightSensorChanged>); break;
        case ts::sheet_mode: c.register_sensor(id, 8, &sensor_member_handler<T, &T::OnSheetModeSensorChanged>); break;
        case ts::click_action: c.register_sensor(id, 0x81, nullptr); break;
        default: c.register_sensor(id, 8, &sensor_member_handler<T, &T::IgnoreSensorChange>); break;
      }
    }
    return true;
  }();
  (void)registered;
  return c;
}

CTimeAxisDrawingCtrl::CTimeAxisDrawingCtrl(const iSensor_class* sensor_class)
    : CEntityDrawingCtrl(sensor_class ? sensor_class : &CTimeAxisDrawingCtrl::sensor_class()) {}

// Destroys the window while this class's overrides can still be reached, then frees the area after
// its link to the manager is cut.
CTimeAxisDrawingCtrl::~CTimeAxisDrawingCtrl() {
  if (m_hWnd) DestroyWindow();
  if (m_pArea) m_pArea->SetShapeManager(nullptr);
  m_pArea.reset();
}

// Called once, while the control is being created, so the type name must be set before Create. The
// name must match exactly; with any other, the parts of this class that need a time-location
// manager return without doing anything.
std::unique_ptr<CShapeManager> CTimeAxisDrawingCtrl::CreateShapeManager() {
  // the axis needs a time-location manager; another kind leaves it empty
  const std::string& kind = GetShapeManagerTypeName();
  if (kind == "CTimeAxisShapeManager" || kind == "CTimeLocShapeManager") return std::make_unique<CTimeLocChartManager>();
  return CEntityDrawingCtrl::CreateShapeManager();
}

CTimeLocShapeManager* CTimeAxisDrawingCtrl::axis_manager() const noexcept {
  return dynamic_cast<CTimeLocShapeManager*>(m_pManager.get());
}

// Takes the time range from the chart item. An item that is no chart leaves the former range in
// place. The scale is added only when the manager has no shapes, since Refresh calls this at each
// resize and would otherwise add one scale after another.
void CTimeAxisDrawingCtrl::ShowItem(qItem* item) {
  auto* m = dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
  if (!m || !m_pArea || !m_hWnd) return;
  const bool chart = item && item->GetType().get_property_index("LocationFrom") >= 0;
  if (chart) {
    vq_date start, finish;
    time_loc_chart_time_range(*item, start, finish);
    m->set_time_range(start, finish);
  }
  // a chart drawn by lengths alone has no dates to show
  const Xy_chart_kind kind = chart ? xy_chart_kind_of(*item) : Xy_chart_kind::time_location;
  if (kind == Xy_chart_kind::length_length || kind == Xy_chart_kind::location_length)
    m->RemoveAllShapes(false, false);
  else if (m->shape_count() == 0)
    m->AddOwnedShape(new Time_scale_shape(), 0);
  LayoutAxis();
  ScrollToDate(clamped_scroll_date());
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Sets the time scale and the drawing's rectangle for the present client size. It is called
// whenever the size, the date or a layout sensor changes, and leaves everything as it was when the
// window is empty or no layout can be made.
void CTimeAxisDrawingCtrl::LayoutAxis() {
  CTimeLocShapeManager* manager = axis_manager();
  auto* m = dynamic_cast<CTimeLocChartManager*>(manager);
  if (!m_pArea || !m_hWnd || !manager) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const bool sheet = SensorLong(ts::sheet_mode) != 0;
  if (client.right <= 0 || client.bottom <= 0) return;
  // ten logical units a pixel; the range across the client as the chart lays it out, inside its margins
  constexpr std::int32_t units = 10;
  // 2540 HIMETRIC to the inch over 254 dots give the ten units a pixel used below; the two must be
  // changed together.
  m_pArea->SetDensity(254);
  std::int32_t x1 = 0, x2 = 0;
  if (m) {
    // At least one minute, so that an empty time range does not divide by zero below.
    const double minutes =
        std::max<double>(static_cast<double>((m->time_range_end() - m->time_range_start()).GetTotalMinutes()), 1.0);
    const int margin = CKavraDrawingCtrl::margin_pixels;
    // The scale is units per minute. If a client 1000 pixels wide loses 40 to its margins and the
    // range is ten days, or 14400 minutes, that is 960 * 10 / 14400, about 0.67 units a minute.
    m->set_time_axis(m->time_range_start(), std::max<int>(client.right - 2 * margin, 1) * units / minutes, true,
                     margin * units);
    x1 = m->time_to_logical(m->time_range_start());
    x2 = m->time_to_logical(m->time_range_end());
  }
  Time_axis_layout layout;
  if (!layout_time_axis(client.right, client.bottom, SensorLong(ts::min_height), sheet, x1, x2, layout)) return;
  // The height is scaled from pixels to logical units in both modes, the width only in sheet mode;
  // x1 and x2 were passed in logical units already.
  if (sheet) layout.drawing.right *= units;
  layout.drawing.bottom *= units;
  m_layout = layout;
  if (sheet) manager->set_user_sheet_size(layout.sheet_size);
  manager->set_sheet_option(1, true);
  // Kept from before the new rectangle is set and put back after it, so a layout does not move the
  // view. Sheet mode starts at the origin instead.
  const Vu_point top_left = m_pArea->GetLogTopLeft();
  m_pArea->SetLogDrawingRect(layout.drawing);
  m_pArea->SetLogTopLeft(sheet ? Vu_point{0, 0} : top_left);
  // The logical layer is invalidated before the shapes are told, so they do not work with old
  // positions.
  manager->OnInvalidateLayer(calc_layer::logical);
  manager->DispatchEvent2Shapes(250, 0, 0);
}

// For a range from 1 January to 31 March 2024, 15 April and an empty date both give 31 March, and
// 10 December 2023 gives 1 January. Without a manager there is no range, and the date comes back
// as the sensor gave it.
vq_date CTimeAxisDrawingCtrl::clamped_scroll_date() const {
  CTimeLocShapeManager* m = axis_manager();
  vq_date date = sensor_date(const_cast<CTimeAxisDrawingCtrl*>(this)->SensorGetValue(ts::scroll_date));
  if (!m) return date;
  if (date.IsNull() || m->time_range_end() < date) date = m->time_range_end();
  if (date < m->time_range_start()) date = m->time_range_start();
  return date;
}

// Moves the view only and writes nothing back, so the date sensor's handler can use it.
void CTimeAxisDrawingCtrl::ScrollToDate(const vq_date& date) {
  auto* m = dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
  if (!m_pArea || !m || !m_hWnd) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const Vu_point top_left = m_pArea->GetLogTopLeft();
  const std::int32_t x = clamp_date_left_edge(m->time_to_logical(date), m_pArea->GetLogDrawingRect(),
                                              m_pArea->pixels_to_logical(client.right));
  m_pArea->SetLogTopLeft({x, top_left.y});
  UpdateScrollInfo(true);
}

// Works as the chart's version does, except that no flag is needed: without a date expression the
// view just moves. The view is set before the date is written, so a handler called by the write
// finds it in place.
void CTimeAxisDrawingCtrl::ScrollTo(Vu_point top_left) {
  auto* m = dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
  if (!m_pArea || !m) return CEntityDrawingCtrl::ScrollTo(top_left);
  ClampTopLeft(top_left);
  const vq_date date = m->logical_to_time(top_left.x);
  m_pArea->SetLogTopLeft(top_left);
  const std::string target = SensorGetExpression(ts::scroll_date);
  if (!target.empty() && SetBasicValue("g_dtDate1", variant(date)) && !RunStatement(target + " = g_dtDate1"))
    trace("the time axis's scroll date was not written");
  UpdateScrollInfo(true);
}

// Gives Basic the date at the right edge of the view. OnKey calls it before the key's expression
// runs, so that the expression can use the date.
void CTimeAxisDrawingCtrl::PublishRightEdgeDate() {
  auto* m = dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
  if (!m_pArea || !m) return;
  (void)SetBasicValue("g_dtDate3", variant(m->logical_to_time(visible_logical().right)));
}

void CTimeAxisDrawingCtrl::OnKey(UINT key, UINT repeat, UINT flags) {
  PublishRightEdgeDate();
  CEntityDrawingCtrl::OnKey(key, repeat, flags);
}

void CTimeAxisDrawingCtrl::UpdateNow() {
  // the manager keeps no sensors of its own; its shapes' waiting sensors run now
  if (m_pManager) {
    // The shapes' own waiting work is done first, so that the paint in the base method shows its
    // result.
    m_pManager->OnIdle();
    (void)kick_shape_timers(*m_pManager);
  }
  CEntityDrawingCtrl::UpdateNow();
}

// The clicked date is put into a Basic variable for the action to read. True means that there was
// an action to run, not that it succeeded; a failure is only traced. False means that there is no
// action, area or time-location manager.
bool CTimeAxisDrawingCtrl::RunClickExpression(int x, int y) {
  auto* m = dynamic_cast<CTimeLocChartManager*>(m_pManager.get());
  const std::string action = SensorGetExpression(ts::click_action);
  if (!m_pArea || !m || action.empty()) return false;
  const Vu_point at = m_pArea->Medium2AreaLP(Vu_point{x, y});
  // the action runs as it stands; its answer is not used
  if (SetBasicValue("g_dtDate1", variant(m->logical_to_time(at.x))) && !RunStatement(action))
    trace("the time axis's click action failed");
  return true;
}

void CTimeAxisDrawingCtrl::OnDateSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  CTimeLocShapeManager* m = axis_manager();
  if (!m || !m_pArea) return;
  // The layout comes first, because the date's position depends on the scale, which in turn
  // depends on the client width.
  LayoutAxis();
  ScrollToDate(sensor_date(SensorGetValue(ts::scroll_date)));
  m->DispatchEvent2Shapes(50, reinterpret_cast<std::intptr_t>(m_pArea.get()), 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

// Only the height depends on this sensor, so the date is not scrolled to again; FitView brings the
// view back inside the new rectangle.
void CTimeAxisDrawingCtrl::OnMinHeightSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  LayoutAxis();
  FitView();
}

void CTimeAxisDrawingCtrl::OnSheetModeSensorChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  CTimeLocShapeManager* m = axis_manager();
  if (!m || !m_pArea) return;
  // Changing the mode changes the width of the drawing and may set the view to the origin, so the
  // scroll range is settled and repainted before the shapes are told.
  LayoutAxis();
  UpdateScrollInfo(true);
  m->DispatchEvent2Shapes(50, reinterpret_cast<std::intptr_t>(m_pArea.get()), 0);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CTimeAxisDrawingCtrl::OnSized(int cx, int cy) {
  // The axis is laid out for the new size before the base class refreshes. An empty size is turned
  // away by both.
  LayoutAxis();
  CEntityDrawingCtrl::OnSized(cx, cy);
}

LRESULT CTimeAxisDrawingCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The click action runs before the press is handled further, so it sees the view as it was when
  // the button went down.
  if (message == WM_LBUTTONDOWN) {
    (void)RunClickExpression(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
    // the action may have taken the press (a dialog, a message box)
    if (::GetKeyState(VK_LBUTTON) >= 0 && !(wParam & MK_LBUTTON)) return 0;
  }
  return CEntityDrawingCtrl::WindowProc(message, wParam, lParam);
}
