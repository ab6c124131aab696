/*
 * Draws and runs a colour picker whose bars are child windows of the field. A mouse or key message
 * in a bar is turned into a value by the colour field rules, SetValue stores it, and OnBarChanged
 * tells the owning field, which redraws the bars and invalidates the swatch. The bound field
 * extends that call to write the mixed colour out. A change in the bound value travels the other
 * way through RefreshFromSensor and SetHVS, which set the bars without notice, so reading a colour
 * never writes one back.
 */
#include "controls/pickers/win/colour_field.h"

#include "platform/afx/afx_app.h"  // before windowsx.h, whose macros clash with it

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>

#include "common/controls/colour_palette.h"
#include "platform/kernel/binding/sensor_class.h"

namespace {

// A system colour given as a class brush must be passed as its index plus one, which keeps index 0
// apart from a null brush.
bool register_class(const char* name) {
  return AfxRegisterControlClass(name, CS_HREDRAW | CS_VREDRAW, reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                                 ::LoadCursor(nullptr, IDC_ARROW)) != FALSE;
}

// GDI gives the top byte of a COLORREF a meaning of its own, so it is cleared here. The flag that
// HasNoValue tests lies in that byte: 0x10FFFFFF becomes 0x00FFFFFF.
COLORREF as_colorref(std::uint32_t c) { return static_cast<COLORREF>(c & 0x00FFFFFF); }

// The brush lives for one call, so paint can call this once per pixel line without using up GDI
// handles. FillRect leaves out the right and bottom edges, which is why a line one pixel wide is
// given as p to p + 1.
void fill(HDC dc, const RECT& r, COLORREF colour) {
  HBRUSH brush = ::CreateSolidBrush(colour);
  ::FillRect(dc, &r, brush);
  ::DeleteObject(brush);
}

constexpr DWORD child_style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | 0x100;
// The answer to WM_GETDLGCODE. Without these bits a dialog would keep arrows and Tab to itself,
// and the key handling in the bars would not see them.
constexpr LRESULT wants_keys = DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTCHARS | DLGC_BUTTON;

}  // namespace

bool register_colour_field_classes() {
  // The static runs the registration once and keeps its result, so both Create methods can call
  // this freely. A failure is remembered too and is not tried again.
  static const bool registered = register_class(colour_bar_class) && register_class(colour_field_class);
  return registered;
}

// --- a bar ---

CColorBarCtrl::~CColorBarCtrl() {
  // The window goes while this class's overrides are still in force, so messages sent during
  // destruction reach this WindowProc and not just the base one.
  if (m_hWnd) DestroyWindow();
}

BOOL CColorBarCtrl::Create(DWORD style, int x, int y, int width, int height, CWnd* parent, UINT id) {
  register_colour_field_classes();
  const RECT rect{x, y, x + width, y + height};
  if (!CWnd::CreateEx(0, colour_bar_class, "", style | child_style, rect, parent, id)) return FALSE;
  // The owner is known only after CreateEx returns, so messages sent during creation find it null,
  // and the methods that use it test for that. A parent of another type also leaves it null, and
  // the bar then works alone.
  m_pOwner = dynamic_cast<CColorControll*>(parent);
  // Style, state and value go back to their defaults here, so any SetStyle or SetValue must follow
  // Create or it is lost.
  m_nStyle = 0x202;
  m_nState = 1;
  m_nValue = colour_bar::start;
  return TRUE;
}

void CColorBarCtrl::SetValue(int value, bool notify) {
  // A value outside the range is dropped, not clamped, so callers that want the nearest end must
  // clamp first, as the drag code does. Notice is given even when the new value equals the old
  // one.
  if (value < colour_bar::minimum || value > colour_bar::maximum) return;
  m_nValue = value;
  if (notify && m_pOwner) m_pOwner->OnBarChanged(*this);
}

bool CColorBarCtrl::SetStyle(std::uint32_t bits) {
  // A group is touched only when the argument has a bit in it, so one call can change the
  // orientation and leave the component alone. From 0x202, the argument 0x100 clears 0x300 and
  // sets 0x100, giving 0x102.
  const std::uint32_t before = m_nStyle;
  if (bits & 0xF0) m_nStyle = (m_nStyle & ~0xF0u) | (bits & 0xF0);
  if (bits & 0x300) m_nStyle = (m_nStyle & ~0x300u) | (bits & 0x300);
  if (bits & 0xF) m_nStyle = (m_nStyle & ~0xFu) | (bits & 0xF);
  m_nStyle |= bits & 0xF000;
  return m_nStyle != before;
}

void CColorBarCtrl::Redraw() {
  // UpdateWindow paints at once instead of waiting for the queue to run empty, so the tracks keep
  // up with a drag.
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ::InvalidateRect(m_hWnd, nullptr, FALSE);
  ::UpdateWindow(m_hWnd);
}

int CColorBarCtrl::TrackLength() const {
  RECT c{};
  if (m_hWnd) ::GetClientRect(m_hWnd, &c);
  // A window smaller than its two insets would give a negative length; it counts as 0, which makes
  // the paint loop draw nothing.
  return std::max<int>(0, (IsHorizontal() ? c.right : c.bottom) - 2 * colour_bar::inset);
}

void CColorBarCtrl::GetHVS(int value, int& hue, int& val, int& saturation) const {
  // Takes the current values of all three bars and then replaces the component named in this bar's
  // style by the value asked about. Without an owner the others stand at the start value. The
  // results come in the order hue, value, saturation; all are plain ints, so the compiler does not
  // catch a swap.
  hue = m_pOwner ? m_pOwner->HueBar().GetValue() : colour_bar::start;
  val = m_pOwner ? m_pOwner->ValueBar().GetValue() : colour_bar::start;
  saturation = m_pOwner ? m_pOwner->SaturationBar().GetValue() : colour_bar::start;
  if (m_nStyle & colour_bar::hue) hue = value;
  if (m_nStyle & colour_bar::value) val = value;
  if (m_nStyle & colour_bar::saturation) saturation = value;
}

// The signed macros matter during a drag: with the mouse captured, a pointer 5 pixels left of the
// bar must read as -5, not 65531.
int CColorBarCtrl::along(LPARAM lParam) const { return IsHorizontal() ? GET_X_LPARAM(lParam) : GET_Y_LPARAM(lParam); }

bool CColorBarCtrl::hit_thumb(int x, int y) const {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  const int pos = colour_bar_pixel_of(m_nValue, TrackLength());
  // With no marker bit set the whole track counts as the thumb, so a press anywhere on it starts a
  // drag. With both bits set the first marker's rectangle wins, being assigned last.
  Colour_rect r{colour_bar::inset, colour_bar::inset, c.right - colour_bar::inset, c.bottom - colour_bar::inset};
  if (m_nStyle & colour_bar::second_marker) r = colour_bar_thumb(IsHorizontal(), false, pos, c.right, c.bottom);
  if (m_nStyle & colour_bar::first_marker) r = colour_bar_thumb(IsHorizontal(), true, pos, c.right, c.bottom);
  // Only the position along the bar is compared, so a press level with the thumb counts even when
  // it lies beside the triangle.
  return IsHorizontal() ? x >= r.left && x < r.right : y >= r.top && y < r.bottom;
}

// Draws from back to front: face colour, focus rectangle, sunken frame, track, then thumbs. The
// thumbs must come last, because their raster operation works on the pixels already there.
void CColorBarCtrl::paint(HDC dc) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  fill(dc, c, ::GetSysColor(COLOR_BTNFACE));
  if (::GetFocus() == m_hWnd) ::DrawFocusRect(dc, &c);
  RECT track{c.left + colour_bar::inset, c.top + colour_bar::inset, c.right - colour_bar::inset,
             c.bottom - colour_bar::inset};
  // The frame is one pixel larger than the track on each side, so the track lines do not paint
  // over the edge.
  RECT frame = track;
  ::InflateRect(&frame, 1, 1);
  ::DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT);
  const int length = TrackLength();
  // One line is drawn per pixel. The position includes the inset, as it does for mouse input, so
  // the colour under the pointer is the one that a press there selects.
  for (int p = colour_bar::inset; p < length + colour_bar::inset; ++p) {
    int h = 0, v = 0, s = 0;
    GetHVS(colour_bar_value_at(p, length), h, v, s);
    const COLORREF colour = as_colorref(HVS2RGB(h, v, s));
    const RECT line = IsHorizontal() ? RECT{p, track.top, p + 1, track.bottom} : RECT{track.left, p, track.right, p + 1};
    fill(dc, line, colour);
  }
  // the thumbs: triangles pointing at the track
  const int pos = colour_bar_pixel_of(m_nValue, length);
  for (bool first : {false, true}) {
    if (!(m_nStyle & (first ? colour_bar::first_marker : colour_bar::second_marker))) continue;
    const Colour_rect r = colour_bar_thumb(IsHorizontal(), first, pos, c.right, c.bottom);
    const int w = r.right - r.left, h = r.bottom - r.top;
    POINT p[3];
    if (IsHorizontal()) {
      // The first marker has its base on the upper edge and points down; the second has it on the
      // lower edge and points up. For a rectangle from x 10 to 18 the apex is at 10 + 8 / 2 = 14.
      const int base = first ? r.top : r.bottom, apex = first ? r.bottom : r.top;
      p[0] = {r.left, base};
      p[1] = {r.right, base};
      p[2] = {r.left + w / 2, apex};
    } else {
      const int base = first ? r.right : r.left, apex = first ? r.left : r.right;
      p[0] = {base, r.top};
      p[1] = {base, r.bottom};
      p[2] = {apex, r.top + h / 2};
    }
    HBRUSH brush = ::CreateSolidBrush(RGB(0x7F, 0x7F, 0x7F));
    HGDIOBJ old_brush = ::SelectObject(dc, brush);
    // This mode gives NOT (source XOR destination). With the 0x7F brush that flips the top bit of
    // each channel, so 0xFF turns to 0x7F and 0x00 to 0x80, and the thumb stands out on any track
    // colour. The old brush is selected back before the deletion because GDI does not delete a
    // brush that is still selected.
    const int rop = ::SetROP2(dc, R2_NOTXORPEN);
    const int fill_mode = ::SetPolyFillMode(dc, ALTERNATE);
    ::Polygon(dc, p, 3);
    ::SetPolyFillMode(dc, fill_mode);
    ::SetROP2(dc, rop);
    ::SelectObject(dc, old_brush);
    ::DeleteObject(brush);
  }
}

BOOL CColorBarCtrl::PreTranslateMessage(MSG* msg) {
  // Tab is taken before the dialog can act on it. When MoveFocus finds no target the message goes
  // on to the base class, so the dialog's own Tab order can take over.
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB && m_pOwner &&
      m_pOwner->MoveFocus(*this, ::GetAsyncKeyState(VK_SHIFT) < 0))
    return TRUE;
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CColorBarCtrl::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_LBUTTONDOWN: {
      // The hit test must come before SetValue, which moves the thumb under the pointer and would
      // make each press look like a hit. A press beside the thumb therefore jumps there without
      // starting a drag.
      const bool thumb = hit_thumb(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
      const int v = colour_bar_value_at(along(lParam), TrackLength());
      if (v >= colour_bar::minimum && v <= colour_bar::maximum) SetValue(v, true);
      if (::GetFocus() != m_hWnd) ::SetFocus(m_hWnd);
      if (thumb) {
        ::SetCapture(m_hWnd);
        m_nState |= 0x2;
        ::SetCursor(::LoadCursor(nullptr, IsHorizontal() ? IDC_SIZEWE : IDC_SIZENS));
      }
      return 0;
    }
    case WM_MOUSEMOVE:
      if (IsDragging()) {
        // SetValue ignores values out of range, so without the clamp a quick drag past the end
        // would leave the thumb short of it.
        const int v = std::clamp(colour_bar_value_at(along(lParam), TrackLength()), colour_bar::minimum,
                                 colour_bar::maximum);
        SetValue(v, true);
      }
      break;
    case WM_LBUTTONUP:
      if (IsDragging() && ::GetCapture() == m_hWnd) {
        // The flag is cleared first because ReleaseCapture sends WM_CAPTURECHANGED before it
        // returns.
        m_nState &= ~0x2u;
        ::ReleaseCapture();
      }
      break;
    case WM_CAPTURECHANGED:
      // Capture can also be lost to another window with no button-up message, and the drag must
      // end then as well.
      m_nState &= ~0x2u;
      break;
    case WM_KEYDOWN: {
      // Reached when the message was dispatched although PreTranslateMessage did not consume it.
      if (wParam == VK_TAB) {
        if (m_pOwner) m_pOwner->MoveFocus(*this, ::GetKeyState(VK_SHIFT) < 0);
        return 0;
      }
      Colour_bar_key key = Colour_bar_key::other;
      switch (wParam) {
        case VK_PRIOR:
          key = Colour_bar_key::page_up;
          break;
        case VK_NEXT:
          key = Colour_bar_key::page_down;
          break;
        case VK_END:
          key = Colour_bar_key::end;
          break;
        case VK_HOME:
          key = Colour_bar_key::home;
          break;
        case VK_LEFT:
          key = Colour_bar_key::left;
          break;
        case VK_RIGHT:
          key = Colour_bar_key::right;
          break;
        case VK_UP:
          key = Colour_bar_key::up;
          break;
        case VK_DOWN:
          key = Colour_bar_key::down;
          break;
        default:
          break;
      }
      // The low word counts the key presses merged into this message while a key is held. A
      // message sent with a count of 0 is treated as one press.
      const int repeat = std::max(1, static_cast<int>(lParam & 0xFFFF));
      // An empty result means that the key does not move the bar, and then no notice is sent.
      if (const auto to = colour_bar_key_value(key, m_nValue, repeat, IsHorizontal())) SetValue(*to, true);
      return 0;
    }
    case WM_SETFOCUS:
    // The paint code asks GetFocus whether to draw the focus rectangle, so the bar is redrawn on
    // both changes.
    case WM_KILLFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      Redraw();
      return r;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      RECT c{};
      ::GetClientRect(m_hWnd, &c);
      HDC memory = ::CreateCompatibleDC(dc);
      // The bar is drawn off screen and copied in one step, so the many single lines do not
      // flicker. The bitmap is at least 1 by 1 even for an empty client area. If either object
      // cannot be made nothing is drawn, but EndPaint still ends the paint cycle.
      HBITMAP bitmap = memory ? ::CreateCompatibleBitmap(dc, std::max<LONG>(1, c.right), std::max<LONG>(1, c.bottom))
                              : nullptr;
      if (memory && bitmap) {
        HGDIOBJ old = ::SelectObject(memory, bitmap);
        paint(memory);
        ::BitBlt(dc, 0, 0, c.right, c.bottom, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
      }
      if (bitmap) ::DeleteObject(bitmap);
      if (memory) ::DeleteDC(memory);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      paint(reinterpret_cast<HDC>(wParam));
      return 0;
    case WM_CONTEXTMENU:
      // Consumed here because the default handling would pass the message on to the parent.
      return 0;
    case WM_ERASEBKGND:
      // Reports the background as erased, since paint covers the whole client area itself.
      return 1;
    case WM_GETDLGCODE:
      return wants_keys;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the field ---

CColorControll::CColorControll() = default;

CColorControll::~CColorControll() {
  // This body runs before the bar members are destroyed, so the child windows go down with their
  // parent while their objects still exist.
  if (m_hWnd) DestroyWindow();
}

BOOL CColorControll::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  register_colour_field_classes();
  if (!CWnd::CreateEx(0, colour_field_class, "", style | child_style, rect, parent, id)) return FALSE;
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  m_layout = colour_field_layout(c.right, c.bottom);
  const auto& b = m_layout.bars;
  // The caller's tab and group bits belong to the field as a whole and are not handed down to the
  // bars.
  const DWORD bar_style = style & ~(WS_TABSTOP | WS_GROUP);
  if (!m_hue.Create(bar_style, b[0].x, b[0].y, m_layout.bar_width, m_layout.bar_height, this, id + 1) ||
      !m_saturation.Create(bar_style, b[1].x, b[1].y, m_layout.bar_width, m_layout.bar_height, this, id + 2) ||
      !m_value.Create(bar_style, b[2].x, b[2].y, m_layout.bar_width, m_layout.bar_height, this, id + 3))
    return FALSE;
  // The styles are set after creation because the bar's Create resets its style.
  m_hue.SetStyle(colour_bar::hue | colour_bar::horizontal);
  m_saturation.SetStyle(colour_bar::saturation | colour_bar::horizontal);
  m_value.SetStyle(colour_bar::value | colour_bar::horizontal);
  // Set last, so a position message that arrives during creation does not make LayoutBars move
  // bars that do not exist yet.
  m_bCreated = true;
  return TRUE;
}

std::uint32_t CColorControll::GetBarsColor() const {
  return HVS2RGB(m_hue.GetValue(), m_value.GetValue(), m_saturation.GetValue());
}

std::uint32_t CColorControll::GetColor() { return GetBarsColor(); }

void CColorControll::SetHVS(int hue, int value, int saturation) {
  // All three values are stored before the first redraw, because each track is mixed from the
  // other two bars. A component out of range leaves its bar where it was.
  m_hue.SetValue(hue, false);
  m_value.SetValue(value, false);
  m_saturation.SetValue(saturation, false);
  for (CColorBarCtrl* bar : {&m_hue, &m_saturation, &m_value}) bar->Redraw();
  PaintSwatch(nullptr, false);
}

void CColorControll::OnBarChanged(CColorBarCtrl&) {
  // Moving one bar changes the colours along the other two tracks, so all three are redrawn.
  for (CColorBarCtrl* bar : {&m_hue, &m_saturation, &m_value}) bar->Redraw();
  PaintSwatch(nullptr, false);
}

// Without `paint` this just marks the swatch dirty, and the drawing follows from WM_PAINT through
// PaintFrame. With `paint` it draws into the given context, or into one it gets and releases
// itself when that is null.
void CColorControll::PaintSwatch(HDC dc, bool paint) {
  if (!m_hWnd) return;
  const Colour_rect& s = m_layout.swatch;
  RECT r{s.left, s.top, s.right, s.bottom};
  if (!paint) {
    ::InvalidateRect(m_hWnd, &r, TRUE);
    return;
  }
  const bool own = dc == nullptr;
  if (own) dc = ::GetDC(m_hWnd);
  if (HasNoValue()) {
    fill(dc, r, ::GetSysColor(COLOR_BTNFACE));
    // The fold is three tenths of the shorter side, multiplied before dividing to keep the
    // precision: a 20 by 30 swatch gives 20 * 3 / 10 = 6.
    const int f = std::min(r.right - r.left, r.bottom - r.top) * 3 / 10;
    // One stroke draws a sheet of paper with its upper right corner cut off, and the last three
    // points add the folded flap.
    const POINT page[] = {{r.right - 1, r.top + f}, {r.right - 1, r.bottom - 1}, {r.left, r.bottom - 1},
                          {r.left, r.top},          {r.right - 1 - f, r.top},    {r.right - 1, r.top + f},
                          {r.right - 1 - f, r.top + f}, {r.right - 1 - f, r.top}};
    HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(BLACK_PEN));
    ::Polyline(dc, page, 8);
    ::SelectObject(dc, old);
  } else {
    // GetColor is virtual: the plain field shows the mix of its bars, the bound one the colour in
    // the store.
    fill(dc, r, as_colorref(GetColor()));
  }
  if (own) ::ReleaseDC(m_hWnd, dc);
}

void CColorControll::PaintFrame(HDC dc) {
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  fill(dc, c, ::GetSysColor(COLOR_BTNFACE));
  ::DrawEdge(dc, &c, EDGE_ETCHED, BF_RECT);
  if (m_bCreated) PaintSwatch(dc, true);
}

void CColorControll::LayoutBars() {
  if (!m_hWnd || !m_bCreated) return;
  RECT c{};
  ::GetClientRect(m_hWnd, &c);
  m_layout = colour_field_layout(c.right, c.bottom);
  // Only the orientation is passed on, so each bar keeps its component. The array has the same
  // order as the layout's positions: hue, saturation, value.
  const std::uint32_t orientation = m_layout.horizontal ? colour_bar::horizontal : colour_bar::vertical;
  CColorBarCtrl* bars[] = {&m_hue, &m_saturation, &m_value};
  for (int i = 0; i < 3; ++i) {
    bars[i]->SetStyle(orientation);
    ::SetWindowPos(bars[i]->m_hWnd, nullptr, m_layout.bars[i].x, m_layout.bars[i].y, m_layout.bar_width,
                   m_layout.bar_height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
}

// Tab walks hue, saturation, value, and Shift+Tab the reverse. Past either end the search
// continues among the dialog's other controls.
HWND CColorControll::NextTabStop(const CColorBarCtrl& bar, bool backwards) {
  if (!backwards) {
    if (&bar == &m_hue) return m_saturation.m_hWnd;
    if (&bar == &m_saturation) return m_value.m_hWnd;
  } else {
    if (&bar == &m_value) return m_saturation.m_hWnd;
    if (&bar == &m_saturation) return m_hue.m_hWnd;
  }
  HWND dialog = ::GetParent(m_hWnd);
  if (!dialog) return nullptr;
  // the first (last) child leaves the key to the dialog
  if (!backwards && ::GetWindow(m_hWnd, GW_HWNDNEXT) == nullptr) return nullptr;
  if (backwards && ::GetWindow(m_hWnd, GW_HWNDPREV) == nullptr) return nullptr;
  HWND next = ::GetNextDlgTabItem(dialog, m_hWnd, backwards ? TRUE : FALSE);
  // Getting the field itself back means that the dialog has no other tab stop, so the answer is
  // null.
  return next == m_hWnd ? nullptr : next;
}

bool CColorControll::MoveFocus(const CColorBarCtrl& bar, bool backwards) {
  HWND to = NextTabStop(bar, backwards);
  if (!to) return false;
  ::SetFocus(to);
  return true;
}

BOOL CColorControll::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_TAB) {
    const bool backwards = ::GetKeyState(VK_SHIFT) < 0;
    const HWND focus = ::GetFocus();
    CColorBarCtrl* from = focus == m_hue.m_hWnd ? &m_hue
                          : focus == m_saturation.m_hWnd ? &m_saturation
                          : focus == m_value.m_hWnd ? &m_value
                                                      : nullptr;
    // Only steps from one bar to another are handled here. Tab on the value bar and Shift+Tab on
    // the hue bar lead out of the field and go to the base class.
    const bool inside = from && (backwards ? from != &m_hue : from != &m_value);
    if (inside && MoveFocus(*from, backwards)) return TRUE;
  }
  return CWnd::PreTranslateMessage(msg);
}

LRESULT CColorControll::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = ::BeginPaint(m_hWnd, &ps);
      PaintFrame(dc);
      ::EndPaint(m_hWnd, &ps);
      return 0;
    }
    case WM_SETFOCUS: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      // The field does not keep the focus itself. Shift held down is taken as entry from behind,
      // which starts at the last bar.
      CColorBarCtrl& to = ::GetKeyState(VK_SHIFT) < 0 ? m_value : m_hue;
      if (to.m_hWnd) ::SetFocus(to.m_hWnd);
      return r;
    }
    case WM_WINDOWPOSCHANGED: {
      const LRESULT r = CWnd::WindowProc(message, wParam, lParam);
      LayoutBars();
      return r;
    }
    case WM_GETDLGCODE:
      return wants_keys;
    case WM_CONTEXTMENU:
      return 0;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

// --- the bound field ---

iSensor_id CFitColorControll::value_sensor{0};

iSensor_class& CFitColorControll::sensor_class() {
  // The second static runs the registration once, after the class object it works on has been
  // built.
  static iSensor_class c("CFitColorControll", &CFitDlgControl::sensor_class(), 1, 1, 0);
  static const bool registered = [] {
    c.register_sensor(value_sensor, 0x448,
                      &sensor_member_handler<CFitColorControll, &CFitColorControll::OnValueChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

namespace {
// Binding this reference at start-up registers the class before main runs. The sensor id is
// defined earlier in this file, so it is initialized first.
const iSensor_class& g_colour_field_sensors = CFitColorControll::sensor_class();
}  // namespace

CFitColorControll::CFitColorControll(const iSensor_class* subclass)
    : CFitDlgControl(subclass ? subclass : &CFitColorControll::sensor_class()) {
  (void)g_colour_field_sensors;
}

CFitColorControll::~CFitColorControll() = default;

void CFitColorControll::SetValueExpression(const std::string& text) {
  SensorSetExpression_Idx(SensorIdToIdx(value_sensor.id), text, false, false);
}

void CFitColorControll::SetTargetExpression(const std::string& text) {
  m_sTarget = text;
  ParseUserInput(m_sTarget);
  // The target also serves as the value expression when none has been set, unless the control
  // reads user input. A caller that wants the two to differ can set the value expression first.
  if (SensorGetExpression(value_sensor.id).empty() && !(GetFlags() & control_flags::reads_user_input))
    SetValueExpression(m_sTarget);
}

std::int32_t CFitColorControll::read_long() {
  const variant value = sensor_get_value(SensorIdToIdx(value_sensor.id));
  // Text goes through atoi, which reads leading digits: "255" gives 255, "12abc" gives 12 and
  // "abc" gives 0.
  if (const vq_string* text = value.GetString()) return std::atoi(text->str().c_str());
  return static_cast<std::int32_t>(value.to_long());
}

std::uint32_t CFitColorControll::GetColor() { return static_cast<std::uint32_t>(read_long()); }

void CFitColorControll::RefreshFromSensor() {
  const auto value = static_cast<std::uint32_t>(read_long());
  // Converting a colour to bar positions and back can round, so the bars move only for a colour
  // judged far from the last one. When the field's own write comes back, the two colours compared
  // are equal, since OnBarChanged has stored that colour already.
  if (colour_far_from_last(m_nLastColour, value)) {
    // Red is in the low byte: 0x00336699 gives red 0x99, green 0x66 and blue 0x33.
    const Hvs_colour hvs = RGB2HVS(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
    SetHVS(hvs.hue, hvs.value, hvs.saturation);
  }
  m_nLastColour = value;
  PaintSwatch(nullptr, false);
}

void CFitColorControll::OnValueChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  // When the control state is out of date it is refreshed first, because the next test relies on
  // m_nState.
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  if (m_nState == control_state::hidden || !m_hWnd) return;
  RefreshFromSensor();
}

void CFitColorControll::on_data_server_changed() {
  if (!SensorIsValid_Idx(SensorIdToIdx(MCLS_CONTROL_STATE.id))) RefreshIfActive();
  // Unlike OnValueChanged, this also refreshes a hidden field.
  if (m_hWnd) RefreshFromSensor();
}

void CFitColorControll::OnBarChanged(CColorBarCtrl& bar) {
  // The base call only invalidates the swatch, so the swatch is normally painted after the write
  // below, when GetColor reads the new value.
  CColorControll::OnBarChanged(bar);
  // Stored before the write, because the write may lead straight back into RefreshFromSensor.
  m_nLastColour = GetBarsColor();
  if (!m_hWnd || !::IsWindowEnabled(m_hWnd) || m_nState != control_state::enabled) return;
  // Without a target of its own the field writes to the expression it reads from.
  const std::string target = m_sTarget.empty() ? SensorGetExpression(value_sensor.id) : m_sTarget;
  if (target.empty()) return;
  (void)WriteUserInput(target, variant(static_cast<std::int32_t>(m_nLastColour)));
}
