// Pictures of windows as PNG files, for tests that keep what they painted.
#pragma once

#include <windows.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "platform/vudure/win/gdi_objects.h"

namespace png_test {

// The bitmap selected into `dc` as a PNG (top row first, RGB).
inline bool save_png(HDC dc, int width, int height, const std::string& path) {
  BITMAPINFO bi = top_down_dib_info(width, height);
  std::vector<unsigned char> bgra(static_cast<std::size_t>(width) * height * 4);
  HBITMAP bitmap = static_cast<HBITMAP>(::GetCurrentObject(dc, OBJ_BITMAP));
  if (!::GetDIBits(dc, bitmap, 0, static_cast<UINT>(height), bgra.data(), &bi, DIB_RGB_COLORS)) return false;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
    rgb[i * 3] = bgra[i * 4 + 2];
    rgb[i * 3 + 1] = bgra[i * 4 + 1];
    rgb[i * 3 + 2] = bgra[i * 4];
  }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

}  // namespace png_test
