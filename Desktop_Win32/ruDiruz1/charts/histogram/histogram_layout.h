// Where the parts of a histogram lie: the orientation-free corner and extent
// operations, the division of the client rectangle into plot, legends and
// summary band, the value labels that size the summary rows and the lane
// pitch of resource histograms.
#pragma once

#include <cstdint>
#include <string_view>

#include "charts/histogram/histogram_records.h"
#include "platform/vudure/log_font.h"
#include "platform/vudure/vudure_geometry.h"

class Vu_canvas;
class Histogram_holder;

// The corners of a rectangle as the orientation names them: "far" where the
// values end, "base" where they start; "start" and "end" follow the periods.
// Any other orientation answers (0, 0).
[[nodiscard]] Vu_point category_start_far(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] Vu_point category_end_far(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] Vu_point category_start_base(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] Vu_point category_end_base(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] std::int32_t category_length(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] std::int32_t value_length(const Histogram_layout& l, const Vu_rect& r) noexcept;
[[nodiscard]] std::int32_t category_coord(const Histogram_layout& l, Vu_point p) noexcept;
[[nodiscard]] std::int32_t value_coord(const Histogram_layout& l, Vu_point p) noexcept;
void set_category_coord(const Histogram_layout& l, Vu_point& p, std::int32_t v) noexcept;
void set_value_coord(const Histogram_layout& l, Vu_point& p, std::int32_t v) noexcept;
void set_value_start(const Histogram_layout& l, Vu_rect& r, std::int32_t v) noexcept;

// p + k * step, each product truncated.
[[nodiscard]] inline Vu_point histogram_move(Vu_point p, Histogram_vector step, double k) noexcept {
  const auto part = [](double v) {
    return static_cast<std::int32_t>(v < -1.0e9 ? -1.0e9 : (v > 1.0e9 ? 1.0e9 : (v == v ? v : 0.0)));
  };
  return {p.x + part(step.x * k), p.y + part(step.y * k)};
}

// The zero line's point at the start of the category axis.
[[nodiscard]] Vu_point zero_line_start(const Cost_histogram_data& d) noexcept;
// The depth of one summary row; 0 without series in the summary.
[[nodiscard]] std::int32_t summary_line_size(const Cost_histogram_data& d) noexcept;
// The pixel band of one lane; 0 without rows and in orientations but 0 and 1.
[[nodiscard]] std::int32_t row_band_size(const Resource_histogram_data& d) noexcept;

// A legend width in HIMETRIC as pixels at a pixels-to-HIMETRIC ratio and a zoom.
[[nodiscard]] std::int32_t legend_width_pixels(std::int32_t himetric, std::int32_t ratio, double zoom) noexcept;
// The zoom the holder draws texts at (its own, else its draw area's); 1
// without a holder, without either, or for one not finite and above 0.
[[nodiscard]] double histogram_holder_zoom(Histogram_holder* holder) noexcept;

struct Histogram_layout_input {
  Vu_rect band;  // the histogram's client rectangle
  Vu_rect area;  // the host's drawing area the periods line up with
  bool has_draw_area = false;
  double zoom = 1.0;
  std::int32_t summary_lines = 0;
  std::int32_t line_size = 0;
  std::int32_t flags = 0;  // 0x02 first legend, 0x04 second, 0x80 outside
  std::int32_t left_legend_width = 0;   // HIMETRIC
  std::int32_t right_legend_width = 0;  // HIMETRIC
  std::int32_t ratio_x = 0;             // pixels to HIMETRIC; 0: the screen's
  std::int32_t ratio_y = 0;
};
// Fills the rectangles of the layout; an empty band empties them, an
// unknown orientation keeps them.
void layout_areas(Histogram_layout& l, const Histogram_layout_input& in);
// The input of a record's holder (band, area, draw area and zoom).
[[nodiscard]] Histogram_layout_input histogram_layout_input(Histogram_holder* holder);

// The texts of the largest and smallest value as the labels show them.
struct Histogram_value_labels {
  vq_string top;
  vq_string bottom;
};
[[nodiscard]] Histogram_value_labels histogram_value_label_texts(const Cost_histogram_data& d);
// Sizes the summary rows from the measured labels (16 without a canvas) and
// lays the record out.
void prepare_value_labels(Cost_histogram_data& d, Vu_canvas* dc);
void prepare_resource_layout(Resource_histogram_data& d);

// The font of a histogram's texts: points at the device's pixels per inch
// times the zoom; escapement 900 when `rotated`.
[[nodiscard]] CLogFont histogram_font(std::string_view face, std::int32_t points, std::int32_t bold,
                                      std::int32_t italic, std::int32_t underline, double zoom, bool rotated,
                                      std::int32_t pixels_per_inch = 96) noexcept;
