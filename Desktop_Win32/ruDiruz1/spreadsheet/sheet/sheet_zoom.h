// The device transform of a spreadsheet view: zoom in 1/10000, the screen's
// HIMETRIC-per-10000-pixels ratios, origins, mirroring and device offsets.
#pragma once

#include <cstdint>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_codes.h"

// HIMETRIC per 10000 device pixels (pixels = HIMETRIC x 10000 / ratio).
struct Screen_ratios {
  std::int32_t x = 264583;  // 96 pixels per inch
  std::int32_t y = 264583;
};

[[nodiscard]] Screen_ratios screen_ratios() noexcept;
// Sets the screen's ratios (the HIMETRIC size of 10000 screen pixels), once,
// when the first spreadsheet opens: they never change while the program
// runs, so every layout on screen agrees. A later call that would change
// them is refused (false), as is a ratio that is not positive. Another
// device (a printer) gives its own ratios to the layouts it paints with
// instead, through Sheet_zoom(Screen_ratios) or Sheet_zoom::init(Screen_ratios).
bool setup_screen_density(std::int32_t ratio_x, std::int32_t ratio_y) noexcept;
// Whether setup_screen_density has set the ratios.
[[nodiscard]] bool screen_density_set() noexcept;
[[nodiscard]] std::int32_t himetric_ratio_for_dpi(std::int32_t pixels_per_inch) noexcept;

class Sheet_zoom {
public:
  Sheet_zoom() { init(); }
  explicit Sheet_zoom(Screen_ratios ratios) { init(ratios); }

  // Clears the transform, zoom 10000; ratios from the process or as given.
  void init() { init(screen_ratios()); }
  void init(Screen_ratios ratios) noexcept;

  void scale_pair(std::int32_t& a, std::int32_t& b) const noexcept;
  std::int32_t to_pixels_x(std::int32_t& value) const noexcept;
  std::int32_t to_pixels_y(std::int32_t& value) const noexcept;
  void to_pixels_x(std::int32_t value, std::int32_t& out) const noexcept { out = pixels_x(value); }
  void to_pixels_y(std::int32_t value, std::int32_t& out) const noexcept { out = pixels_y(value); }
  [[nodiscard]] std::int32_t pixels_x(std::int32_t value) const noexcept;
  [[nodiscard]] std::int32_t pixels_y(std::int32_t value) const noexcept;
  void scale_point_to_pixels(Vu_point& p) const noexcept;

  void set_origin(Vu_point origin) noexcept;
  void set_mirror(Vu_point extent, std::uint32_t mode) noexcept;

  // Full transform: zoom and ratio, origin pixels, mirroring, device offset.
  void point_to_pixels(Vu_point& out, const Vu_point& in) const noexcept;
  void point_to_pixels(Vu_point& p) const noexcept { point_to_pixels(p, p); }
  void rect_to_pixels(Vu_rect& r) const noexcept;
  void y_to_device(std::int32_t& value) const noexcept { value = device_y(value); }
  [[nodiscard]] std::int32_t device_x(std::int32_t value) const noexcept;
  [[nodiscard]] std::int32_t device_y(std::int32_t value) const noexcept;
  // Inverse of the full transform.
  [[nodiscard]] std::int32_t logical_x(std::int32_t device) const noexcept;
  [[nodiscard]] std::int32_t logical_y(std::int32_t device) const noexcept;
  // A device origin in layout units (no origin, no mirroring).
  [[nodiscard]] std::int32_t device_origin_to_layout_x(std::int32_t pixels) const noexcept;
  [[nodiscard]] std::int32_t device_origin_to_layout_y(std::int32_t pixels) const noexcept;

  Vu_point origin;
  Vu_point origin_pixels;
  Vu_point device_offset;
  Vu_point mirror_extent;
  std::uint32_t mirror_flags = 0;
  std::int32_t zoom = 10000;
  Screen_ratios ratio;
};
