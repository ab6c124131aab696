/*
 * Double-buffered painting and message routing for the grids: WindowProc splits each message into
 * its parameters and hands them to a virtual operation that the derived grid overrides. Cases that
 * return are finished here, while those that break go on to CWnd::WindowProc after the grid has
 * had its turn. paint widens the paint-area union before the derived grid draws and empties it,
 * with the pending cell range, afterwards.
 */
#include "spreadsheet/grid/win/grid_face.h"

#include <windowsx.h>

#include <algorithm>

void CGridFace::paint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT p = ps.rcPaint;
  RECT client;
  ::GetClientRect(m_hWnd, &client);
  // A paint of the whole client area starts from the empty union; a partial one grows it. The
  // empty values make min and max work without a special case: a paint of 10..50 turns INT_MAX..0
  // into 10..50.
  if (::EqualRect(&p, &client)) {
    pending_invalid_rect = {INT_MAX, INT_MAX, 0, 0};
  } else {
    pending_invalid_rect.left = std::min(pending_invalid_rect.left, p.left);
    pending_invalid_rect.top = std::min(pending_invalid_rect.top, p.top);
    pending_invalid_rect.right = std::max(pending_invalid_rect.right, p.right);
    pending_invalid_rect.bottom = std::max(pending_invalid_rect.bottom, p.bottom);
  }
  // Only what the paint asks for is drawn: the bitmap covers P, one pixel more on each side.
  RECT b = p;
  ::InflateRect(&b, 1, 1);
  if (HDC memory = ::CreateCompatibleDC(dc)) {
    const int w = std::max<LONG>(b.right - b.left, 1), h = std::max<LONG>(b.bottom - b.top, 1);
    if (HBITMAP bitmap = ::CreateCompatibleBitmap(dc, w, h)) {
      HGDIOBJ old = ::SelectObject(memory, bitmap);
      ::SetViewportOrgEx(memory, -b.left, -b.top, nullptr);
      // A clip region is in device units and ignores the viewport origin, so it is shifted by
      // hand: with p.left 10, b.left is 9 and the region starts at bitmap pixel 1.
      HRGN clip = ::CreateRectRgn(p.left - b.left, p.top - b.top, p.right - b.left, p.bottom - b.top);
      ::SelectClipRgn(memory, clip);
      PaintBackground(memory, p);
      PaintCells(memory, p);
      PaintHeaders(memory, p);
      ::BitBlt(dc, p.left, p.top, p.right - p.left, p.bottom - p.top, memory, p.left, p.top, SRCCOPY);
      ::SelectClipRgn(memory, nullptr);
      ::DeleteObject(clip);
      ::SelectObject(memory, old);
      ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
  }
  pending_invalid_rect = {INT_MAX, INT_MAX, 0, 0};
  dirty_left = dirty_top = INT_MAX;
  dirty_right = dirty_bottom = 0;
  ::EndPaint(m_hWnd, &ps);
}

LRESULT CGridFace::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The signed macros keep negative positions, which occur while the mouse is captured outside the
  // window. For WM_MOUSEWHEEL the point is in screen coordinates, unlike the other mouse messages.
  const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
  const UINT flags = static_cast<UINT>(wParam);
  switch (message) {
    case WM_PAINT:
      paint();
      return 0;
    // Claims the erase as done, since paint draws the background into the bitmap; a default erase
    // would flicker.
    case WM_ERASEBKGND:
      return TRUE;
    case WM_GETDLGCODE:
      return DialogCode();
    case WM_VSCROLL:
      HandleVScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_HSCROLL:
      HandleHScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)), reinterpret_cast<HWND>(lParam));
      return 0;
    case WM_MOUSEWHEEL:
      HandleMouseWheel(GET_KEYSTATE_WPARAM(wParam), GET_WHEEL_DELTA_WPARAM(wParam), x, y);
      return 0;
    case WM_KEYDOWN:
      HandleKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SYSKEYDOWN:
      HandleSysKeyDown(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_CHAR:
      HandleChar(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_TIMER:
      HandleTimer(static_cast<UINT_PTR>(wParam));
      break;
    case WM_SIZE:
      HandleSize(flags, LOWORD(lParam), HIWORD(lParam));
      break;
    case WM_SETFOCUS:
      HandleSetFocus(reinterpret_cast<HWND>(wParam));
      break;
    case WM_KILLFOCUS:
      HandleKillFocus(reinterpret_cast<HWND>(wParam));
      break;
    case WM_LBUTTONDOWN:
      HandleLButtonDown(flags, x, y, 0);
      break;
    case WM_LBUTTONDBLCLK:
      HandleLButtonDblClk(flags, x, y);
      break;
    case WM_LBUTTONUP:
      HandleLButtonUp(flags, x, y);
      break;
    case WM_MOUSEMOVE:
      UpdateCursor(flags, x, y);
      HandleMouseMove(flags, x, y);
      break;
    case WM_COMMAND:
      if (HIWORD(wParam) == focus_query_code) return ::GetFocus() == m_hWnd ? 1 : 0;
      break;
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}
