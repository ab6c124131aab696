// Pictures of the screen for the display tests: a rectangle as it shows,
// its share of pixels that pass a test, and the PNG it is kept as. The test
// program defines STB_IMAGE_WRITE_IMPLEMENTATION once before including this.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include <stb_image_write.h>

namespace screen_shot {

// A screen rectangle as it shows on the display, top row first (RGB).
struct Shot {
  int w = 0, h = 0;
  std::vector<unsigned char> rgb;
  [[nodiscard]] COLORREF at(int x, int y) const {
    const std::size_t i = (static_cast<std::size_t>(y) * w + x) * 3;
    return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
  }
};

inline Shot take(const RECT& r) {
  Shot s;
  s.w = r.right - r.left;
  s.h = r.bottom - r.top;
  HDC screen = ::GetDC(nullptr);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, s.w, s.h);
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  ::BitBlt(memory, 0, 0, s.w, s.h, screen, r.left, r.top, SRCCOPY);
  ::SelectObject(memory, old);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = s.w;
  bi.bmiHeader.biHeight = -s.h;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  std::vector<unsigned char> bgra(static_cast<std::size_t>(s.w) * s.h * 4);
  ::GetDIBits(memory, bitmap, 0, static_cast<UINT>(s.h), bgra.data(), &bi, DIB_RGB_COLORS);
  s.rgb.resize(static_cast<std::size_t>(s.w) * s.h * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(s.w) * s.h; i < n; ++i) {
    s.rgb[i * 3] = bgra[i * 4 + 2];
    s.rgb[i * 3 + 1] = bgra[i * 4 + 1];
    s.rgb[i * 3 + 2] = bgra[i * 4];
  }
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(nullptr, screen);
  return s;
}

inline bool save(const Shot& s, const std::string& path) {
  return stbi_write_png(path.c_str(), s.w, s.h, 3, s.rgb.data(), s.w * 3) != 0;
}

// The share (in percent) of a shot's rectangle whose pixels pass the test.
template <class Test>
int share(const Shot& s, RECT r, Test test) {
  r.left = std::max<LONG>(r.left, 0);
  r.top = std::max<LONG>(r.top, 0);
  r.right = std::min<LONG>(r.right, s.w);
  r.bottom = std::min<LONG>(r.bottom, s.h);
  long n = 0, all = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x, ++all) n += test(s.at(x, y)) ? 1 : 0;
  return all ? static_cast<int>(n * 100 / all) : 0;
}

inline bool dark(COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 200; }

}  // namespace screen_shot
