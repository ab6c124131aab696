/*
 * Converts between layout units and device pixels. Going out, a value is zoomed (10000 is full
 * size), divided by the HIMETRIC-per-pixel ratio, moved by the origin, mirrored if asked and
 * shifted by the device offset; the logical methods undo these steps in reverse. The process-wide
 * screen ratios are kept apart from this, in one atomic word that is set once.
 */
#include "spreadsheet/sheet/sheet_zoom.h"

#include <atomic>

namespace {
// Both screen ratios in one word (x high, y low); 0: not set up, 96 pixels per inch.
std::atomic<std::uint64_t> g_screen_ratios{0};

// The casts to unsigned keep a negative y from spreading its sign bits into the x half.
std::uint64_t pack(std::int32_t x, std::int32_t y) noexcept {
  return (std::uint64_t{static_cast<std::uint32_t>(x)} << 32) | static_cast<std::uint32_t>(y);
}

// The ratio is HIMETRIC per pixel times 10000, so 2540 units at 264583 give 96 pixels. The product
// is 64-bit and the quotient is cut toward zero.
std::int32_t ratio_scale(std::int32_t value, std::int32_t ratio) noexcept {
  if (ratio == 0) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * 10000 / ratio);
}

// Cuts toward zero as well, so a round trip can lose a unit: 96 pixels at 264583 give 2539, not
// 2540.
std::int32_t ratio_unscale(std::int32_t value, std::int32_t ratio) noexcept {
  return static_cast<std::int32_t>(static_cast<std::int64_t>(value) * ratio / 10000);
}

std::int32_t unzoom(std::int32_t value, std::int32_t zoom) noexcept {
  return zoom > 0 ? mul_div(value, 10000, zoom) : value;
}
}  // namespace

std::int32_t himetric_ratio_for_dpi(std::int32_t pixels_per_inch) noexcept {
  if (pixels_per_inch <= 0) pixels_per_inch = 96;
  return static_cast<std::int32_t>(2540LL * 10000 / pixels_per_inch);
}

Screen_ratios screen_ratios() noexcept {
  Screen_ratios r;
  // A single load yields both ratios from the same setup; before that, the defaults of
  // Screen_ratios stand.
  if (const std::uint64_t w = g_screen_ratios.load(std::memory_order_acquire)) {
    r.x = static_cast<std::int32_t>(static_cast<std::uint32_t>(w >> 32));
    r.y = static_cast<std::int32_t>(static_cast<std::uint32_t>(w));
  }
  return r;
}

bool screen_density_set() noexcept { return g_screen_ratios.load(std::memory_order_acquire) != 0; }

bool setup_screen_density(std::int32_t ratio_x, std::int32_t ratio_y) noexcept {
  // Positive ratios also keep the packed word from being 0, which marks the density as not set.
  if (ratio_x <= 0 || ratio_y <= 0) return false;
  const std::uint64_t w = pack(ratio_x, ratio_y);
  std::uint64_t unset = 0;
  // On failure the exchange puts the stored word into `unset`, which the return below compares.
  if (g_screen_ratios.compare_exchange_strong(unset, w, std::memory_order_acq_rel)) return true;
  // Already set: the same density again is fine, another one is refused.
  return unset == w;
}

void Sheet_zoom::init(Screen_ratios ratios) noexcept {
  origin = {};
  origin_pixels = {};
  device_offset = {};
  mirror_extent = {};
  mirror_flags = 0;
  zoom = 10000;
  ratio = ratios;
}

void Sheet_zoom::scale_pair(std::int32_t& a, std::int32_t& b) const noexcept {
  a = mul_div(a, zoom, 10000);
  b = mul_div(b, zoom, 10000);
}

std::int32_t Sheet_zoom::pixels_x(std::int32_t v) const noexcept {
  return ratio_scale(mul_div(v, zoom, 10000), ratio.x);
}
std::int32_t Sheet_zoom::pixels_y(std::int32_t v) const noexcept {
  return ratio_scale(mul_div(v, zoom, 10000), ratio.y);
}
std::int32_t Sheet_zoom::to_pixels_x(std::int32_t& v) const noexcept { return v = pixels_x(v); }
std::int32_t Sheet_zoom::to_pixels_y(std::int32_t& v) const noexcept { return v = pixels_y(v); }

void Sheet_zoom::scale_point_to_pixels(Vu_point& p) const noexcept {
  p.x = pixels_x(p.x);
  p.y = pixels_y(p.y);
}

void Sheet_zoom::set_origin(Vu_point o) noexcept {
  origin = o;
  // Scaled by the ratio but not by the zoom, so a later zoom change leaves the origin's pixels
  // alone. They are kept until the next call, so the ratio must be set first.
  origin_pixels = {ratio_scale(o.x, ratio.x), ratio_scale(o.y, ratio.y)};
}

void Sheet_zoom::set_mirror(Vu_point extent, std::uint32_t mode) noexcept {
  mirror_extent = extent;
  // Replaces the two mirror bits and keeps the others.
  mirror_flags = (mirror_flags & ~3u) | (mode & 3u);
}

// With v worth 30 pixels, origin 10, mirror extent 200 and offset 5, the sum 40 is mirrored to 160
// and shifted to 165.
std::int32_t Sheet_zoom::device_x(std::int32_t v) const noexcept {
  std::int32_t p = pixels_x(v) + origin_pixels.x;
  if (mirror_flags & sheet_mirror::x) p = mirror_extent.x - p;
  return p + device_offset.x;
}

std::int32_t Sheet_zoom::device_y(std::int32_t v) const noexcept {
  std::int32_t p = pixels_y(v) + origin_pixels.y;
  if (mirror_flags & sheet_mirror::y) p = mirror_extent.y - p;
  return p + device_offset.y;
}

void Sheet_zoom::point_to_pixels(Vu_point& out, const Vu_point& in) const noexcept {
  Vu_point p{device_x(in.x), in.y};
  y_to_device(p.y);
  out = p;
}

// On a mirrored axis the sides come out swapped, left above right; callers needing ordered sides
// must normalise.
void Sheet_zoom::rect_to_pixels(Vu_rect& r) const noexcept {
  r = {device_x(r.left), device_y(r.top), device_x(r.right), device_y(r.bottom)};
}

// Takes 165 from the device_x example back to 160, 40 and 30 pixels, then undoes ratio and zoom.
std::int32_t Sheet_zoom::logical_x(std::int32_t d) const noexcept {
  std::int32_t v = d - device_offset.x;
  if (mirror_flags & sheet_mirror::x) v = mirror_extent.x - v;
  v -= origin_pixels.x;
  return unzoom(ratio_unscale(v, ratio.x), zoom);
}

std::int32_t Sheet_zoom::logical_y(std::int32_t d) const noexcept {
  std::int32_t v = d - device_offset.y;
  if (mirror_flags & sheet_mirror::y) v = mirror_extent.y - v;
  v -= origin_pixels.y;
  return unzoom(ratio_unscale(v, ratio.y), zoom);
}

// Converts a length in pixels: origin, mirror and device offset play no part, unlike in logical_x.
std::int32_t Sheet_zoom::device_origin_to_layout_x(std::int32_t px) const noexcept {
  return unzoom(ratio_unscale(px, ratio.x), zoom);
}

std::int32_t Sheet_zoom::device_origin_to_layout_y(std::int32_t px) const noexcept {
  return unzoom(ratio_unscale(px, ratio.y), zoom);
}
