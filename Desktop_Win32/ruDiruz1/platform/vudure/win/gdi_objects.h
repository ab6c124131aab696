// GDI side of the drawing framework: a cache of pens, brushes and fonts that
// selects cached objects into a DC and hands back the previous one, and a
// memory DC over a 32-bit DIB section whose pixels can be read.
//
// The framework's icons (`vudure_icon`, from `vudure.rc` linked into the program: the filter mark
// 50011).
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string_view>
#include <tuple>

#include "platform/vudure/log_font.h"

[[nodiscard]] LOGFONTA to_logfont(const CLogFont& font) noexcept;

// The mark of an icon number inside `rc`: a small coloured square per number,
// the same wherever icons are drawn (buttons, menus); the icon manager is not there.
void draw_icon_mark(HDC dc, long icon, const RECT& rc);

// UTF-8 text measured and drawn with the wide calls, whatever the code page.
[[nodiscard]] SIZE utf8_text_extent(HDC dc, std::string_view text);
BOOL utf8_text_out(HDC dc, int x, int y, UINT options, const RECT* clip, std::string_view text);
int utf8_draw_text(HDC dc, std::string_view text, RECT* rect, UINT format);

class CGDIObjectManager {
public:
  CGDIObjectManager() = default;
  ~CGDIObjectManager();

  // Makes the objects every paint uses (window text pen, window and face brushes,
  // the default font); the number of objects the cache then holds.
  int Init();
  [[nodiscard]] bool initialised() const noexcept { return m_initialised; }
  CGDIObjectManager(const CGDIObjectManager&) = delete;
  CGDIObjectManager& operator=(const CGDIObjectManager&) = delete;

  // Each selects a cached object (made on first use) and answers the previous one.
  HGDIOBJ SetPen(HDC dc, int style, int width, COLORREF color);
  HGDIOBJ SetBrush(HDC dc, COLORREF color);
  HGDIOBJ SetFont(HDC dc, const CLogFont& font);

  [[nodiscard]] HPEN pen(int style, int width, COLORREF color);
  [[nodiscard]] HBRUSH brush(COLORREF color);
  [[nodiscard]] HFONT font(const CLogFont& font);
  [[nodiscard]] std::size_t object_count() const noexcept { return m_pens.size() + m_brushes.size() + m_fonts.size(); }
  // Deletes every cached object (the system colours changed): they are made again on use.
  void clear();

private:
  struct Font_key {
    LOGFONTA lf;
    bool operator<(const Font_key& o) const noexcept;
  };
  std::map<std::tuple<int, int, COLORREF>, HPEN> m_pens;
  std::map<COLORREF, HBRUSH> m_brushes;
  std::map<Font_key, HFONT> m_fonts;
  bool m_initialised = false;
};

// The process's object cache, used on the user-interface thread.
[[nodiscard]] CGDIObjectManager& gdi();

// An icon of the framework's resources at a size in pixels, loaded once and
// kept for the process; null when the program has no such icon.
[[nodiscard]] HICON vudure_icon(int id, int size);

// The header of a top-down 32-bit DIB without compression.
[[nodiscard]] inline BITMAPINFO top_down_dib_info(int width, int height) noexcept {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// A memory DC drawing into a top-down 32-bit DIB section.
class Memory_dc {
public:
  Memory_dc(int width, int height);
  ~Memory_dc();
  Memory_dc(const Memory_dc&) = delete;
  Memory_dc& operator=(const Memory_dc&) = delete;

  [[nodiscard]] HDC dc() const noexcept { return m_dc; }
  // False when the DC or its bitmap could not be made (out of GDI memory).
  [[nodiscard]] bool valid() const noexcept { return m_dc && m_bitmap && m_old; }
  [[nodiscard]] int width() const noexcept { return m_width; }
  [[nodiscard]] int height() const noexcept { return m_height; }
  // The pixel as a COLORREF (0x00BBGGRR); 0xFFFFFFFF outside.
  [[nodiscard]] COLORREF pixel(int x, int y) const;
  void fill(COLORREF color);

private:
  int m_width;
  int m_height;
  HDC m_dc = nullptr;
  HBITMAP m_bitmap = nullptr;
  HGDIOBJ m_old = nullptr;
  std::uint32_t* m_bits = nullptr;
};
