/*
 * Hooks a window with a subclass so that, once the window's own paint has run, the set's statics
 * are drawn over it through PaintWindowless. attach passes the set's address as reference data,
 * and subclass_proc finds the set again from it, so the set must not move while attached. The
 * statics are held as plain pointers, so each must outlive its place in the set.
 */
#include "controls/edit/windowless_statics.h"

#include <commctrl.h>

#include "controls/edit/static_control.h"

Windowless_statics::~Windowless_statics() { detach(); }

bool Windowless_statics::attach(HWND window) {
  // Attaching to the same window again succeeds without a second hook; null on an unattached set
  // gives false.
  if (m_window == window) return window != nullptr;
  detach();
  if (!window || !::SetWindowSubclass(window, &subclass_proc, subclass_id(), reinterpret_cast<DWORD_PTR>(this)))
    return false;
  m_window = window;
  return true;
}

void Windowless_statics::detach() {
  // The window may have died first, hence the IsWindow test.
  if (m_window && ::IsWindow(m_window)) ::RemoveWindowSubclass(m_window, &subclass_proc, subclass_id());
  m_window = nullptr;
}

void Windowless_statics::paint(HDC dc, HRGN region) const {
  for (CVQStatic* s : m_statics) {
    const RECT& r = s->GetWindowlessRect();
    if (region && !::RectInRegion(region, &r)) continue;
    s->PaintWindowless(dc);
  }
}

LRESULT CALLBACK Windowless_statics::subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                   DWORD_PTR data) {
  auto* self = reinterpret_cast<Windowless_statics*>(data);
  if (message == WM_NCDESTROY) {
    ::RemoveWindowSubclass(hwnd, &subclass_proc, self->subclass_id());
    // With the handle cleared, the destructor's detach later has nothing to remove.
    self->m_window = nullptr;
    return ::DefSubclassProc(hwnd, message, wparam, lparam);
  }
  if (self->m_statics.empty() || (message != WM_PAINT && message != WM_PRINTCLIENT))
    return ::DefSubclassProc(hwnd, message, wparam, lparam);
  if (wparam != 0) {
    // painted into a given device context (a picture of the window): all of them
    const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
    if (message == WM_PAINT || (lparam & PRF_CLIENT)) self->paint(reinterpret_cast<HDC>(wparam), nullptr);
    return result;
  }
  // what the window repaints, taken before its own paint validates it
  HRGN region = ::CreateRectRgn(0, 0, 0, 0);
  // FALSE leaves background erasing to the window's own paint.
  const int kind = ::GetUpdateRgn(hwnd, region, FALSE);
  const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
  if (kind != NULLREGION && kind != ERROR) {
    // Not BeginPaint: the update region is validated by now, so its clip would be empty.
    HDC dc = ::GetDC(hwnd);  // clipped to the window's children when it clips them
    ::SelectClipRgn(dc, region);
    self->paint(dc, region);
    ::ReleaseDC(hwnd, dc);
  }
  ::DeleteObject(region);
  return result;
}
