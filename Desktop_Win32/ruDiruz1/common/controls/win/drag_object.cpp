#include "common/controls/win/drag_object.h"

#include "platform/vudure/vudure_resources.h"

BEGIN_MESSAGE_MAP(Drag_object, CFrameWnd)
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_NCPAINT()
ON_WM_NCHITTEST()
END_MESSAGE_MAP()

namespace {

using Set_layered = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);
Set_layered set_layered_window_attributes = nullptr;
bool layered_looked_up = false;

Set_layered layered_function() {
  if (!layered_looked_up || !set_layered_window_attributes) {
    layered_looked_up = true;
    if (HMODULE user = ::GetModuleHandleA("USER32.DLL"))
      set_layered_window_attributes = reinterpret_cast<Set_layered>(
          reinterpret_cast<void (*)()>(::GetProcAddress(user, "SetLayeredWindowAttributes")));
  }
  return set_layered_window_attributes;
}

}  // namespace

HCURSOR drag_cursor(bool can_drop, bool several) {
  if (!can_drop) return ::LoadCursor(nullptr, IDC_NO);
  HCURSOR own = ::LoadCursorA(::GetModuleHandleA(nullptr),
                              MAKEINTRESOURCEA(several ? VUDURE_CURSOR_DRAG_ITEMS : VUDURE_CURSOR_DRAG_ITEM));
  return own ? own : ::LoadCursor(nullptr, IDC_ARROW);
}

bool register_drag_object_class() {
  static const bool registered =
      AfxRegisterControlClass(drag_object_class, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr) != FALSE;
  return registered;
}

Drag_object::~Drag_object() {
  if (m_hPicture) ::DeleteObject(m_hPicture);
  if (m_hWnd) DestroyWindow();
}

void Drag_object::SetImage(CDC* source, const RECT* area) {
  if (!source || !area) return;
  if (m_bCreated) {
    if (m_hPicture) ::DeleteObject(m_hPicture);
    m_hPicture = nullptr;
  } else {
    register_drag_object_class();
    if (!CreateEx(WS_EX_TOOLWINDOW, drag_object_class, "Drag_object", WS_POPUP, 0, 0, 0, 0, ::GetDesktopWindow(),
                  nullptr))
      return;
    m_bCreated = true;
    ModifyStyle(WS_POPUP | WS_OVERLAPPEDWINDOW, 0);
    if (Set_layered set = layered_function()) {
      ::SetWindowLongPtrA(m_hWnd, GWL_EXSTYLE, ::GetWindowLongPtrA(m_hWnd, GWL_EXSTYLE) | WS_EX_LAYERED);
      m_bLayered = set(m_hWnd, 0, drag_object_alpha, LWA_ALPHA) != FALSE;
    }
  }
  const int width = area->right - area->left, height = area->bottom - area->top;
  m_hPicture = ::CreateCompatibleBitmap(source->m_hDC, width, height);
  HDC memory = ::CreateCompatibleDC(source->m_hDC);
  HGDIOBJ old = ::SelectObject(memory, m_hPicture);
  ::BitBlt(memory, 0, 0, width, height, source->m_hDC, area->left, area->top, SRCCOPY);
  ::SelectObject(memory, old);
  ::DeleteDC(memory);
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, width, height,
                 SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER | SWP_NOMOVE);
}

void Drag_object::MoveTo(const POINT* p) {
  if (!m_hWnd || !p) return;
  ::SetWindowPos(m_hWnd, HWND_TOPMOST, p->x, p->y, 0, 0,
                 SWP_ASYNCWINDOWPOS | SWP_SHOWWINDOW | SWP_NOACTIVATE | SWP_NOSIZE);
}

void Drag_object::MoveAndRedraw(const POINT* p) {
  MoveTo(p);
  if (!m_hWnd) return;
  ::InvalidateRect(m_hWnd, nullptr, TRUE);
  ::RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
}

void Drag_object::Hide() {
  if (!m_hWnd) return;
  ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                 SWP_ASYNCWINDOWPOS | SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOMOVE | SWP_NOSIZE);
}

void Drag_object::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  if (m_hPicture) {
    RECT rc;
    GetClientRect(&rc);
    HDC memory = ::CreateCompatibleDC(dc);
    HGDIOBJ old = ::SelectObject(memory, m_hPicture);
    ::BitBlt(dc, 0, 0, rc.right, rc.bottom, memory, 0, 0, SRCCOPY);
    ::SelectObject(memory, old);
    ::DeleteDC(memory);
  }
  ::EndPaint(m_hWnd, &ps);
}

void Drag_object::OnNcPaint() {
  HDC dc = ::GetWindowDC(m_hWnd);
  ::ReleaseDC(m_hWnd, dc);
}

LRESULT Drag_object::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // the client area is the whole window
  if (message == WM_NCCALCSIZE) return 0;
  return CFrameWnd::WindowProc(message, wParam, lParam);
}
