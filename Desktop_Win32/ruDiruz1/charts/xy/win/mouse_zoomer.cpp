/*
 * Paints an enlarged copy of the pixels around the mouse, read from the client area of the
 * observed area's window. Mouse notices only invalidate this window; the picture is made later, on
 * WM_PAINT, where a back buffer is filled by DrawMagnified and then copied out. The context menu
 * sends its choice back as WM_COMMAND, which changes the zoom and repaints at once.
 */
#include "charts/xy/win/mouse_zoomer.h"

#include <windowsx.h>

#include "charts/xy/drawing_layout.h"
#include "platform/vudure/win/gdi_canvas.h"

namespace {

bool register_mouse_zoomer_class() {
  // The static runs the registration once and keeps its result, so a failure is remembered too and
  // later calls to Create return FALSE.
  static const bool registered =
      AfxRegisterControlClass(mouse_zoomer_class, CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW,
                              reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_WINDOW + 1)),
                              ::LoadCursor(nullptr, IDC_IBEAM)) != FALSE;
  return registered;
}

constexpr int zooms[] = {1, 2, 4, 8};
constexpr const char* zoom_texts[] = {"x&1", "x&2", "x&4", "x&8"};

}  // namespace

CMouseZoomer::CMouseZoomer() : CMouseObserver(nullptr) {}

CMouseZoomer::~CMouseZoomer() {
  SetGraphMan(nullptr);
  m_area = {};
  if (m_hWnd) DestroyWindow();
}

BOOL CMouseZoomer::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  if (!register_mouse_zoomer_class()) return FALSE;
  return CWnd::CreateEx(0, mouse_zoomer_class, "", style | 0x52010100, rect, parent, id);
}

void CMouseZoomer::FillZoomMenu(HMENU menu) const {
  for (std::size_t i = 0; i < std::size(zooms); ++i)
    ::AppendMenuA(menu, MF_STRING | (zooms[i] == m_nZoom ? MF_CHECKED : MF_UNCHECKED),
                  first_zoom_command + static_cast<UINT>(i), zoom_texts[i]);
}

void CMouseZoomer::OnZoomCommand(UINT id) {
  // The offset from the first id picks the zoom: 2134 gives index 2, a zoom of 4. Without a window
  // the choice is still stored and serves the first paint.
  if (id < first_zoom_command || id >= first_zoom_command + std::size(zooms)) return;
  m_nZoom = zooms[id - first_zoom_command];
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::UpdateWindow(m_hWnd);
}

void CMouseZoomer::OnMouseMove(std::int32_t x, std::int32_t y, CDrawArea* area) {
  // The base call comes first, so the position is passed on before the repaint that reads it.
  CMouseObserver::OnMouseMove(x, y, area);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMouseZoomer::OnMouseOut() {
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CMouseZoomer::DrawMagnified(const RECT& rect, HDC target) {
  auto* area = dynamic_cast<CWinArea*>(observed_area());
  // GetDC with a null window returns the DC of the whole screen, so a missing area must not get
  // that far.
  HWND source_window = area ? area->GetWindowHandle() : nullptr;
  // the client DC: the mouse position is in the window's client pixels
  HDC source = source_window ? ::GetDC(source_window) : nullptr;
  if (!source) {
    RECT client{};
    ::GetClientRect(m_hWnd, &client);
    ::FillRect(target, &client, ::GetSysColorBrush(COLOR_BTNFACE));
    return;
  }
  const Vu_point mouse = device_position();
  const Magnifier_geometry g = magnifier_geometry(rect.right - rect.left, rect.bottom - rect.top, m_nZoom, mouse);
  ::StretchBlt(target, 0, 0, g.picture_width, g.picture_height, source, g.source.x, g.source.y, g.source_width,
               g.source_height, SRCCOPY);
  // the lines invert what lies beneath them
  const int mix = ::SetROP2(target, R2_NOTXORPEN);
  for (int i = 0; i < g.line_count; ++i) {
    ::MoveToEx(target, rect.left + g.line_x[i], rect.top, nullptr);
    ::LineTo(target, rect.left + g.line_x[i], rect.bottom);
    ::MoveToEx(target, rect.left, g.line_y[i], nullptr);
    ::LineTo(target, rect.right, g.line_y[i]);
  }
  ::SetROP2(target, mix);
  ::ReleaseDC(source_window, source);
}

void CMouseZoomer::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int w = client.right, h = client.bottom;
  // the picture in whole enlarged pixels; the strips beside it are not painted
  RECT r = client;
  // Integer division rounds down to a multiple of the zoom: at zoom 8 a client of 100 by 50 gives
  // 96 by 48. A side shorter than one enlarged pixel becomes 0 and nothing is drawn.
  r.right = r.right / m_nZoom * m_nZoom;
  r.bottom = r.bottom / m_nZoom * m_nZoom;
  if (r.right > 0 && r.bottom > 0) {
    Memory_dc back(r.right, r.bottom);
    if (back.valid()) {
      RECT all{0, 0, w, h};
      ::FillRect(back.dc(), &all, ::GetSysColorBrush(COLOR_BTNFACE));
      DrawMagnified(r, back.dc());
      ::BitBlt(dc, r.left, r.top, r.right, r.bottom, back.dc(), 0, 0, SRCCOPY);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CMouseZoomer::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    case WM_ERASEBKGND:
      // Claims the background as erased without painting it, which avoids a flash before the
      // buffered picture arrives.
      return TRUE;
    case WM_CONTEXTMENU: {
      HMENU menu = ::CreatePopupMenu();
      if (!menu) return 0;
      FillZoomMenu(menu);
      // These are screen coordinates, as TrackPopupMenu expects, and can be negative on a second
      // monitor, hence the signed macros.
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON, at.x, at.y, 0, m_hWnd, nullptr);
      ::DestroyMenu(menu);
      return 0;
    }
    case WM_COMMAND:
      if (LOWORD(wParam) >= first_zoom_command && LOWORD(wParam) < first_zoom_command + std::size(zooms)) {
        OnZoomCommand(LOWORD(wParam));
        return 0;
      }
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
