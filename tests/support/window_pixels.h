// Counting painted pixels in a rectangle of a DC or a memory DC, for paint
// tests under Wine.
#pragma once

#include <windows.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/vudure_geometry.h"

namespace pixel_test {

inline COLORREF pixel_at(HDC dc, int x, int y) { return ::GetPixel(dc, x, y); }
inline COLORREF pixel_at(const Memory_dc& dc, int x, int y) { return dc.pixel(x, y); }

// Pixels of `r` for which `test` holds.
template <class Surface, class Test>
int count_where(const Surface& surface, const Vu_rect& r, Test test) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) n += test(pixel_at(surface, x, y)) ? 1 : 0;
  return n;
}

template <class Surface>
int count(const Surface& surface, const Vu_rect& r, COLORREF c) {
  return count_where(surface, r, [c](COLORREF p) { return p == c; });
}

// Every channel below `limit`: ink of texts and lines.
inline bool dark(COLORREF p, int limit = 80) {
  return GetRValue(p) < limit && GetGValue(p) < limit && GetBValue(p) < limit;
}

template <class Surface>
int count_dark(const Surface& surface, const Vu_rect& r, int limit = 80) {
  return count_where(surface, r, [limit](COLORREF p) { return dark(p, limit); });
}

// The first and last column of colour `c` on pixel row `y`, up to `width`;
// -1, -1 when the row has none.
template <class Surface>
std::pair<int, int> span(const Surface& surface, int y, int width, COLORREF c) {
  int first = -1, last = -1;
  for (int x = 0; x < width; ++x)
    if (pixel_at(surface, x, y) == c) {
      if (first < 0) first = x;
      last = x;
    }
  return {first, last};
}

// What the screen shows of a window's client area (its window DC), as
// opposed to the back buffer the window paints from.
inline std::unique_ptr<Memory_dc> screen_pixels(HWND window) {
  RECT rc{};
  ::GetClientRect(window, &rc);
  auto out = std::make_unique<Memory_dc>(std::max<int>(1, rc.right), std::max<int>(1, rc.bottom));
  HDC dc = ::GetDC(window);
  ::BitBlt(out->dc(), 0, 0, rc.right, rc.bottom, dc, 0, 0, SRCCOPY);
  ::ReleaseDC(window, dc);
  return out;
}

// Pixels of `r` in which two surfaces differ, those inside `skip` left out.
template <class A, class B>
int count_differing(const A& a, const B& b, const Vu_rect& r, const std::vector<Vu_rect>& skip = {}) {
  int n = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      if (std::any_of(skip.begin(), skip.end(), [&](const Vu_rect& s) { return contains(s, Vu_point{x, y}); }))
        continue;
      n += pixel_at(a, x, y) != pixel_at(b, x, y) ? 1 : 0;
    }
  return n;
}

}  // namespace pixel_test
