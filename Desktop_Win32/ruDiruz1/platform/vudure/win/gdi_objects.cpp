/*
 * Keeps GDI pens, brushes and fonts in maps keyed by their attributes, so painting code shares
 * handles instead of making its own. The Set calls look a handle up, select it and return the
 * previous object, which the caller needs to restore the DC. The cache owns its handles until
 * clear or its destructor deletes them, so callers must not. Memory_dc draws into a bitmap whose
 * pixels can be read directly, and its fill borrows a brush from that cache. The text helpers
 * convert UTF-8 to wide text before calling GDI.
 */
#include "platform/vudure/win/gdi_objects.h"

#include <cstring>
#include <utility>

#include "platform/viz_os/file_names.h"
#include "platform/zoZE010/default_charset.h"

LOGFONTA to_logfont(const CLogFont& f) noexcept {
  LOGFONTA lf{};
  lf.lfHeight = f.height;
  lf.lfWidth = f.width;
  lf.lfEscapement = f.escapement;
  lf.lfOrientation = f.orientation;
  lf.lfWeight = f.weight;
  lf.lfItalic = f.italic;
  lf.lfUnderline = f.underline;
  lf.lfStrikeOut = f.strike_out;
  // A font of the default character set takes the one the settings chose.
  lf.lfCharSet = f.char_set == default_char_set ? static_cast<BYTE>(vqGetDefaultCharSet()) : f.char_set;
  lf.lfOutPrecision = f.out_precision;
  lf.lfClipPrecision = f.clip_precision;
  lf.lfQuality = f.quality;
  lf.lfPitchAndFamily = f.pitch_and_family;
  static_assert(sizeof(lf.lfFaceName) == 32);
  // Copies at most 31 bytes; the zero set next ends even a name that fills the field.
  std::memcpy(lf.lfFaceName, f.face_name.data(), 31);
  lf.lfFaceName[31] = 0;
  return lf;
}

bool CGDIObjectManager::Font_key::operator<(const Font_key& o) const noexcept {
  // Orders by raw bytes, which is enough for a map. Equal fonts must match in each byte, hence the
  // zeroed structures in to_logfont and font.
  return std::memcmp(&lf, &o.lf, sizeof lf) < 0;
}

// Equal system colours share an entry: five objects normally, four if the window and face colours
// match.
int CGDIObjectManager::Init() {
  // The objects nearly every paint asks for, made once before the first window.
  (void)pen(PS_SOLID, 1, ::GetSysColor(COLOR_WINDOWTEXT));
  (void)pen(PS_SOLID, 1, ::GetSysColor(COLOR_BTNSHADOW));
  (void)brush(::GetSysColor(COLOR_WINDOW));
  (void)brush(::GetSysColor(COLOR_BTNFACE));
  (void)font(CLogFont{});
  m_initialised = true;
  return static_cast<int>(object_count());
}

CGDIObjectManager::~CGDIObjectManager() {
  for (auto& [k, h] : m_pens) DeleteObject(h);
  for (auto& [k, h] : m_brushes) DeleteObject(h);
  for (auto& [k, h] : m_fonts) DeleteObject(h);
}

HPEN CGDIObjectManager::pen(int style, int width, COLORREF color) {
  // A new key starts as a null handle. If creation fails the null stays, and the next request
  // tries again.
  auto& h = m_pens[{style, width, color}];
  if (!h) h = CreatePen(style, width, color);
  return h;
}

HBRUSH CGDIObjectManager::brush(COLORREF color) {
  auto& h = m_brushes[color];
  if (!h) h = CreateSolidBrush(color);
  return h;
}

HFONT CGDIObjectManager::font(const CLogFont& f) {
  Font_key key{};
  std::memset(&key.lf, 0, sizeof key.lf);
  // The key holds the resolved character set, so a changed default leads to another font, not the
  // earlier one.
  key.lf = to_logfont(f);
  auto& h = m_fonts[key];
  if (!h) h = CreateFontIndirectA(&key.lf);
  return h;
}

HGDIOBJ CGDIObjectManager::SetPen(HDC dc, int style, int width, COLORREF color) {
  HPEN h = pen(style, width, color);
  return h ? SelectObject(dc, h) : nullptr;
}

HGDIOBJ CGDIObjectManager::SetBrush(HDC dc, COLORREF color) {
  HBRUSH h = brush(color);
  return h ? SelectObject(dc, h) : nullptr;
}

HGDIOBJ CGDIObjectManager::SetFont(HDC dc, const CLogFont& f) {
  HFONT h = font(f);
  if (!h) return nullptr;
  // The colour is not part of the cache key: fonts differing only in colour share a handle.
  // Reselecting the returned font does not restore the old text colour.
  SetTextColor(dc, f.text_color);
  return SelectObject(dc, h);
}

HICON vudure_icon(int id, int size) {
  static std::map<std::pair<int, int>, HICON> icons;
  const auto key = std::make_pair(id, size);
  if (const auto it = icons.find(key); it != icons.end()) return it->second;
  HICON icon = static_cast<HICON>(
      ::LoadImageA(::GetModuleHandleA(nullptr), MAKEINTRESOURCEA(id), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
  // A failed load is stored as null too, so it is not repeated.
  icons.emplace(key, icon);
  return icon;
}

CGDIObjectManager& gdi() {
  static CGDIObjectManager manager;
  return manager;
}

Memory_dc::Memory_dc(int width, int height) : m_width(width > 0 ? width : 1), m_height(height > 0 ? height : 1) {
  const BITMAPINFO bi = top_down_dib_info(m_width, m_height);
  m_dc = CreateCompatibleDC(nullptr);
  void* bits = nullptr;
  m_bitmap = CreateDIBSection(m_dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  m_bits = static_cast<std::uint32_t*>(bits);
  if (m_dc && m_bitmap) m_old = SelectObject(m_dc, m_bitmap);
}

Memory_dc::~Memory_dc() {
  // The bitmap has to leave the DC first, since GDI does not delete a selected one.
  if (m_dc && m_old) SelectObject(m_dc, m_old);
  if (m_bitmap) DeleteObject(m_bitmap);
  if (m_dc) DeleteDC(m_dc);
}

COLORREF Memory_dc::pixel(int x, int y) const {
  if (!m_bits || x < 0 || y < 0 || x >= m_width || y >= m_height) return 0xFFFFFFFF;
  // GDI may batch drawing calls; flushing completes them before the memory is read.
  GdiFlush();
  // Rows run from the top without padding: at width 10, pixel (2, 1) is element 12.
  const std::uint32_t v = m_bits[static_cast<std::size_t>(y) * m_width + x];  // 0x00RRGGBB
  return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
}

void Memory_dc::fill(COLORREF color) {
  RECT r{0, 0, m_width, m_height};
  FillRect(m_dc, &r, gdi().brush(color));
}

void CGDIObjectManager::clear() {
  for (auto& [key, pen] : m_pens) ::DeleteObject(pen);
  for (auto& [key, brush] : m_brushes) ::DeleteObject(brush);
  for (auto& [key, font] : m_fonts) ::DeleteObject(font);
  m_pens.clear();
  m_brushes.clear();
  m_fonts.clear();
}

void draw_icon_mark(HDC dc, long icon, const RECT& rc) {
  static const COLORREF colours[] = {RGB(70, 130, 180), RGB(200, 120, 40), RGB(60, 160, 90), RGB(150, 80, 160)};
  // The sign is dropped and the remainder picks the colour: 50011 % 4 is 3, the last one.
  const auto index = static_cast<std::size_t>(icon < 0 ? -icon : icon) % std::size(colours);
  HBRUSH brush = ::CreateSolidBrush(colours[index]);
  ::FillRect(dc, &rc, brush);
  ::DeleteObject(brush);
  ::FrameRect(dc, &rc, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
}

SIZE utf8_text_extent(HDC dc, std::string_view text) {
  SIZE size{0, 0};
  const std::wstring wide = viz_os::wide_text(text);
  ::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  return size;
}

BOOL utf8_text_out(HDC dc, int x, int y, UINT options, const RECT* clip, std::string_view text) {
  const std::wstring wide = viz_os::wide_text(text);
  return ::ExtTextOutW(dc, x, y, options, clip, wide.c_str(), static_cast<UINT>(wide.size()), nullptr);
}

int utf8_draw_text(HDC dc, std::string_view text, RECT* rect, UINT format) {
  const std::wstring wide = viz_os::wide_text(text);
  // DT_MODIFYSTRING would let DrawTextW write into the string, which is read-only here and has no
  // spare room.
  return ::DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), rect, format & ~static_cast<UINT>(DT_MODIFYSTRING));
}
