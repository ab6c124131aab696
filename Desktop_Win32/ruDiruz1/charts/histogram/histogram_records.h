// The records a histogram shows: the series of a cost histogram and the
// lanes of bars of a resource histogram, with the layout part they share.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "platform/zoZE010/variant.h"
#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"
#include "platform/zoZE010/vq_string.h"

namespace kernel {
class iHistogram_interval_set;
}
class Histogram_holder;

// A pair of signed components that serves both as a direction, such as {0, -1}, and as a position,
// such as the layout's origin. Equality compares both components.
struct Histogram_vector {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const Histogram_vector&, const Histogram_vector&) = default;
};

// Orientation 0: periods left to right, values upwards; 1: top to bottom,
// leftwards; 2: bottom to top, leftwards; 4: right to left, upwards.
struct Histogram_layout {
  std::int32_t orientation = 0;
  // Both steps are {0, 0} in a fresh layout, even though orientation already reads 0. Call
  // set_orientation() before using them, also for orientation 0.
  Histogram_vector category_step;
  Histogram_vector value_step;
  Vu_rect client_rect;
  Vu_rect chart_span;
  Vu_rect plot_rect;
  Vu_rect grid_rect;
  Vu_rect first_legend_rect;
  Vu_rect second_legend_rect;
  Vu_rect band_rect;
  Vu_rect summary_rect;
  Vu_rect summary_grid_rect;
  Histogram_vector origin;
  std::int32_t baseline_offset = 0;
  std::int32_t grid_step_pixels = 0;
  std::int32_t first_period_pos = 0;

  // Stores the orientation; 0, 1, 2 and 4 also set the two axis vectors.
  void set_orientation(std::int32_t value) noexcept;
  // Called on a cost or resource record, this resets the shared layout part only; the series, rows
  // and settings of the derived record stay. The axis vectors become {0, 0}, so the orientation
  // has to be set again afterwards.
  void init_layout() noexcept { *this = Histogram_layout{}; }
};

namespace series_flag {
// Bits of Histogram_series::series_flags. The numbers overlap with those of cost_flag (0x10 is
// balance here and group_summary there), so a constant may only be tested against the field it
// belongs to.
inline constexpr std::int32_t in_chart = 0x01;
inline constexpr std::int32_t in_summary = 0x02;
inline constexpr std::int32_t group = 0x04;
inline constexpr std::int32_t summary_value = 0x08;  // cumulative
inline constexpr std::int32_t balance = 0x10;
inline constexpr std::int32_t not_after_report_date = 0x20;
inline constexpr std::int32_t fill_under_line = 0x40;
}  // namespace series_flag

// One series of a cost histogram: its look, its values by period and what is derived from them. It
// is a plain value record, so whoever fills it has to keep the vectors in step with each other.
struct Histogram_series {
  std::int32_t value_color = 0;
  std::int32_t second_color = 0;
  std::int32_t summary_color = 0;
  std::int32_t summary_background_color = 0;
  std::int32_t bar_pattern_color = 0;
  vq_string label;
  std::int32_t line_style = 0;
  std::int32_t line_width = 1;
  // Indexed by period from 0. The length of this vector in the first series is the period count of
  // the whole histogram; a shorter vector in a later series is read as 0 by the text export.
  std::vector<variant> values;
  std::vector<variant> scaled_values;
  std::vector<std::int32_t> lengths;
  std::int32_t value_kind = 0;  // 1 bars, 2 a line
  std::int32_t group_no = 0;    // 1 adds, 2 subtracts
  // A new series has both bits set (0x03), so it appears in the chart and in the summary until a
  // setting takes a bit away.
  std::int32_t series_flags = series_flag::in_chart | series_flag::in_summary;
  // -1 stands for no period, as period indexes start at 0.
  std::int32_t report_date_period = -1;
  std::int32_t preset_column = 0;
  std::int32_t expression_set = 0;
  std::int32_t bar_pattern = 0;
  std::uint8_t extra_flag = 0;

  // Replaces everything, including the label and the vectors, while clear() below drops just the
  // label and the vectors and keeps colours, kind and flags.
  void init() { *this = Histogram_series{}; }
  void assign(const Histogram_series& other) { *this = other; }
  void clear() noexcept;
};

namespace cost_flag {
// Bits of the flags field in the cost and resource records, independent of the bits a single
// series carries.
inline constexpr std::int32_t custom_axis = 0x0001;
inline constexpr std::int32_t top_legend = 0x0002;
inline constexpr std::int32_t bottom_legend = 0x0004;
inline constexpr std::int32_t group_summary = 0x0010;
inline constexpr std::int32_t suppress_zero = 0x0020;
inline constexpr std::int32_t fill_under_line = 0x0040;
inline constexpr std::int32_t legend_outside = 0x0080;
// The text export then writes a space and currency_symbol after the values, also after a 0 that
// fills in for a missing one.
inline constexpr std::int32_t show_currency = 0x0100;
inline constexpr std::int32_t custom_summary_axis = 0x0200;
inline constexpr std::int32_t hide_grid_lines = 0x0400;
inline constexpr std::int32_t text_rotate = 0x1000;
inline constexpr std::int32_t relative_s_curve = 0x2000;
inline constexpr std::int32_t bars_on_top = 0x4000;
inline constexpr std::int32_t bar_text_start_end = 0x8000;  // resource histograms
}  // namespace cost_flag

namespace grouping_flag {
// Bits of grouping_flags; being separate powers of two they can be combined, so 0x03 is stacking
// together with grouping_1.
inline constexpr std::int32_t stacking = 0x01;
inline constexpr std::int32_t grouping_1 = 0x02;
inline constexpr std::int32_t grouping_2 = 0x04;
inline constexpr std::int32_t grouping_3 = 0x08;
}  // namespace grouping_flag

// Settings, layout and series of one cost histogram in a single value. Fields are public and the
// setters add little, but a few accessors do enforce a rule (grid_lines, summary_scale,
// group_used, period_widths), and direct access goes round it.
struct Cost_histogram_data : Histogram_layout {
  variant value_per_grid_line;
  double value_per_pixel = 0;
  // May be shorter or longer than the period count; period_width() checks both bounds, so prefer
  // it to indexing.
  std::vector<std::int32_t> period_widths;
  // A plain pointer that destroy() neither frees nor resets; the holder's lifetime is managed
  // elsewhere.
  Histogram_holder* holder = nullptr;
  // Index 0 is group 1 and index 1 is group 2, hence the group - 1 in the accessors.
  std::uint8_t group_used[2] = {0, 0};
  std::int32_t grouping_flags = 0;
  std::int32_t flags = 0;
  vq_string name;
  vq_string format;
  vq_string legend_format;
  // The default applies to a fresh record; after destroy() the name is empty and not "Arial".
  vq_string font_name{"Arial"};
  std::int32_t font_size = 8;
  std::int32_t font_bold = 0;
  std::int32_t font_italic = 0;
  std::int32_t font_underline = 0;
  std::int32_t left_legend_width = 0;
  std::int32_t right_legend_width = 0;
  variant custom_max;
  variant custom_min;
  variant custom_summary_max;
  variant custom_summary_min;
  std::int32_t grid_lines = 1;
  std::int32_t label_size = 0;
  std::int32_t background_color = 0;
  std::int32_t grid_line_color = 0;
  std::int32_t legend_text_color = 0;
  std::int32_t balance_color = 0;
  std::int32_t balance_second_color = 0;
  std::int32_t balance_legend_color = 0;
  std::int32_t balance_kind = 0;
  vq_string add_group_label;
  vq_string subtract_group_label;
  std::int32_t first_legend_width = 0;
  std::int32_t second_legend_width = 0;
  vq_string balance_bar_label;
  vq_string balance_bar_summary_label;
  vq_string balance_line_label;
  vq_string balance_line_summary_label;
  vq_string currency_symbol;
  // The text export divides values by this and treats 0 as no division: 1500 with divisor 1000
  // becomes 1.5, with divisor 0 it stays 1500.
  vq_number divisor;
  vq_number summary_scale{1.0};
  std::int32_t group_count = 1;
  double bar_width = 0.8;
  // Order matters: the first series decides the period count, and the text export writes its
  // columns in this order.
  std::vector<Histogram_series> series;

  // Also resets the inherited layout, so orientation and rectangles have to be set up again.
  void init() { *this = Cost_histogram_data{}; }
  void destroy() noexcept;

  [[nodiscard]] std::int32_t get_grid_lines() const noexcept { return grid_lines; }
  // At least one grid line is kept: 0 and -3 both store 1.
  void set_grid_lines(std::int32_t n) noexcept { grid_lines = n < 1 ? 1 : n; }
  [[nodiscard]] std::int32_t get_background_color() const noexcept { return background_color; }
  void set_background_color(std::int32_t c) noexcept { background_color = c; }
  [[nodiscard]] std::int32_t get_grid_line_color() const noexcept { return grid_line_color; }
  void set_grid_line_color(std::int32_t c) noexcept { grid_line_color = c; }
  [[nodiscard]] std::int32_t get_legend_text_color() const noexcept { return legend_text_color; }
  void set_legend_text_color(std::int32_t c) noexcept { legend_text_color = c; }
  [[nodiscard]] vq_number histogram_value_divisor() const noexcept { return divisor; }
  void set_divisor(vq_number d) noexcept { divisor = d; }
  [[nodiscard]] double get_bar_width() const noexcept { return bar_width; }
  void set_bar_width(double w) noexcept { bar_width = w; }
  [[nodiscard]] std::int32_t get_group_count() const noexcept { return group_count; }
  void set_group_count(std::int32_t n) noexcept { group_count = n; }
  void clear_group_marks() noexcept { group_used[0] = group_used[1] = 0; }
  // Groups 1 and 2 only; another number changes nothing.
  void mark_group_used(std::int32_t group) noexcept;
  [[nodiscard]] bool is_group_used(std::int32_t group) const noexcept;

  [[nodiscard]] std::int32_t series_count() const noexcept { return static_cast<std::int32_t>(series.size()); }
  // The values of the first series; 0 without series.
  [[nodiscard]] std::int32_t histogram_period_count() const noexcept;
  // Counts series of kind 1 whatever their flags, so one hidden from the chart is included.
  [[nodiscard]] std::int32_t bar_series_count() const noexcept;
  [[nodiscard]] std::int32_t summary_series_count() const noexcept;
  // 0 outside the periods and outside the widths.
  [[nodiscard]] std::int32_t period_width(std::int32_t i) const noexcept;

  // Extremes and axis ends over the series (histogram_extremes.cpp). Values
  // of kinds that do not compare raise variant error 50.
  [[nodiscard]] variant max_value(bool include_groups) const;
  [[nodiscard]] variant min_value() const;
  [[nodiscard]] variant axis_max_raw(bool use_values) const;
  [[nodiscard]] variant axis_min_raw() const;
  [[nodiscard]] variant round_axis_top(const variant& raw) const;
  [[nodiscard]] variant nice_axis_value(const variant& v) const;
  [[nodiscard]] variant axis_top() const;
  [[nodiscard]] variant axis_bottom() const;
  // Stores and answers the factor by which cumulative series share the main axis.
  vq_number compute_summary_scale();
  // With the custom summary axis on (and the custom axis off): the scale from
  // the custom summary maximum.
  void apply_custom_summary_scale();
  [[nodiscard]] vq_number get_summary_scale() const noexcept;
};

// One bar of a lane. It spans either dates or locations, and the histogram's mode tells which pair
// to read; the record itself does not say.
struct Resource_histogram_bar {
  std::uint32_t color = 0;
  std::int32_t value = 0;
  vq_string text;
  vq_date start;  // for location periods: unused, see start_location
  vq_date end;
  double start_location = 0;
  double end_location = 0;
  std::int32_t reserved1 = 0;
  std::int32_t reserved2 = 0;
  std::int32_t start_pos = 0;
  std::int32_t end_pos = 0;

  void init() { *this = Resource_histogram_bar{}; }
  void assign(const Resource_histogram_bar& other) { *this = other; }
};
// Empties the caption only; dates, locations, colour and positions remain.
void histogram_string_release(Resource_histogram_bar& bar) noexcept;

struct Resource_histogram_row {
  std::vector<Resource_histogram_bar> bars;
  vq_string label;
  std::int32_t expression_set = 0;
  // Defaults to 1 here, but to 0 in Histogram_series.
  std::int32_t preset_column = 1;
  std::int32_t resource_factor = 1;
  // Not owned by the row: the frame keeps the sets its rows use.
  const kernel::iHistogram_interval_set* intervals = nullptr;

  void init() { *this = Resource_histogram_row{}; }
  // The bars are copied, but the interval pointer is shared, so the copy too is valid only while
  // the owner keeps that set.
  void assign(const Resource_histogram_row& other) { *this = other; }
  // Drops the label and the bars; the interval pointer and the numbers are left as they were.
  void clear() noexcept;
};

// Settings, layout and lanes of one resource histogram. The rows hold raw pointers into
// interval_sets, so the two must be replaced together, and a row copied out of the record must not
// outlive the sets.
struct Resource_histogram_data : Histogram_layout {
  std::int32_t background_color = 0;
  std::int32_t grid_line_color = 0;
  std::int32_t grid_line_style = 0;
  std::int32_t grid_line_width = 0;
  Histogram_holder* holder = nullptr;
  std::int32_t flags = 0;
  double bar_width = 0.8;
  vq_string font_name{"Arial"};
  std::int32_t font_size = 8;
  std::int32_t font_bold = 0;
  std::int32_t font_italic = 0;
  std::int32_t font_underline = 0;
  std::int32_t left_legend_width = 0;
  std::int32_t right_legend_width = 0;
  vq_string bar_text_format;
  std::int32_t bar_text_placement = 0;
  std::int32_t bar_text_alignment = 0;
  std::uint8_t has_filter = 0;
  std::vector<Resource_histogram_row> rows;
  // The interval sets the rows point at, kept until the next settings pass.
  std::vector<std::shared_ptr<const kernel::iHistogram_interval_set>> interval_sets;

  void init() { *this = Resource_histogram_data{}; }
  void destroy() noexcept;
  // Counts the lanes, not the interval sets: three rows sharing one set answer 3.
  [[nodiscard]] std::int32_t histogram_interval_count() const noexcept { return static_cast<std::int32_t>(rows.size()); }
};
