#include "controls/edit/win/windowless_statics.h"

#include <commctrl.h>

#include <algorithm>

#include "platform/afx/afx_guard.h"


namespace {
// The attached sets (UI thread).
std::vector<const Windowless_statics*>& attached_sets() {
  static std::vector<const Windowless_statics*> sets;
  return sets;
}
}  // namespace

std::vector<iParent_drawn*> parent_drawn_controls(HWND window) {
  std::vector<iParent_drawn*> found;
  for (const Windowless_statics* set : attached_sets())
    if (set->window() == window) found.insert(found.end(), set->statics().begin(), set->statics().end());
  return found;
}

Windowless_statics::~Windowless_statics() { detach(); }

bool Windowless_statics::attach(HWND window) {
  if (m_window == window) return window != nullptr;
  detach();
  if (!window || !::SetWindowSubclass(window, &subclass_proc, subclass_id(), reinterpret_cast<DWORD_PTR>(this)))
    return false;
  m_window = window;
  attached_sets().push_back(this);
  return true;
}

void Windowless_statics::detach() {
  if (m_window && ::IsWindow(m_window)) ::RemoveWindowSubclass(m_window, &subclass_proc, subclass_id());
  m_window = nullptr;
  auto& sets = attached_sets();
  sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
}

void Windowless_statics::remove(iParent_drawn* control) {
  m_statics.erase(std::remove(m_statics.begin(), m_statics.end(), control), m_statics.end());
}

void Windowless_statics::paint(HDC dc, HRGN region) const {
  // Called from the window system's subclass chain, which an exception must not
  // cross: a static whose value fails (or has no text) is left out, the rest drawn.
  // (The window's own paint has validated it already: nothing more to answer.)
  const MSG paint_message{m_window, WM_NULL, 0, 0, 0, {0, 0}};
  for (int layer = 0; layer < 2; ++layer)
    for (iParent_drawn* s : m_statics) {
      if ((s->DrawLayer() == 0) != (layer == 0)) continue;
      const RECT& r = s->DrawnRect();
      if (region && !::RectInRegion(region, &r)) continue;
      (void)AfxGuardedCall(paint_message, "drawn static", [&] {
        s->DrawInParent(dc);
        return LRESULT{0};
      });
    }
}

LRESULT CALLBACK Windowless_statics::subclass_proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR,
                                                   DWORD_PTR data) {
  auto* self = reinterpret_cast<Windowless_statics*>(data);
  if (message == WM_NCDESTROY) {
    self->detach();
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
  const int kind = ::GetUpdateRgn(hwnd, region, FALSE);
  const LRESULT result = ::DefSubclassProc(hwnd, message, wparam, lparam);
  if (kind != NULLREGION && kind != ERROR) {
    HDC dc = ::GetDC(hwnd);  // clipped to the window's children when it clips them
    ::SelectClipRgn(dc, region);
    self->paint(dc, region);
    ::ReleaseDC(hwnd, dc);
  }
  ::DeleteObject(region);
  return result;
}
