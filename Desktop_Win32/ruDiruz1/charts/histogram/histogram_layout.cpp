/*
 * Turns a histogram's band and drawing area into the rectangles of its plot, grid, legends and
 * summary rows. prepare_value_labels and prepare_resource_layout take an input from the record's
 * holder, add the record's flags and legend widths, and pass it to layout_areas, which writes into
 * the shared Histogram_layout. zero_line_start, summary_line_size and row_band_size read those
 * rectangles, so they depend on a layout done before. Orientations 0 and 4 run the periods along
 * x, 1 and 2 along y. The cost path measures its value labels first, because their size decides
 * how much depth the summary rows take from the plot.
 */
#include "charts/histogram/histogram_layout.h"

#include <algorithm>
#include <cmath>

#include "charts/histogram/histogram_frame.h"
#include "charts/histogram/histogram_painter.h"
#include "charts/histogram/histogram_values.h"
#include "platform/vudure/draw_area.h"
#include "spreadsheet/sheet/sheet_zoom.h"

namespace {

enum class Corner { start_far, end_far, start_base, end_base };

// Values grow upwards in 0 and 4 (base at the bottom) and leftwards in 1 and 2 (base at the
// right). 4 mirrors the periods of 0, and 2 those of 1.
Vu_point corner(const Histogram_layout& l, const Vu_rect& r, Corner c) noexcept {
  // (left, top), (right, top), (left, bottom), (right, bottom) per orientation
  switch (l.orientation) {
    case 0:
      switch (c) {
        case Corner::start_far: return {r.left, r.top};
        case Corner::end_far: return {r.right, r.top};
        case Corner::start_base: return {r.left, r.bottom};
        case Corner::end_base: return {r.right, r.bottom};
      }
      break;
    case 1:
      switch (c) {
        case Corner::start_far: return {r.left, r.top};
        case Corner::end_far: return {r.left, r.bottom};
        case Corner::start_base: return {r.right, r.top};
        case Corner::end_base: return {r.right, r.bottom};
      }
      break;
    case 2:
      switch (c) {
        case Corner::start_far: return {r.left, r.bottom};
        case Corner::end_far: return {r.left, r.top};
        case Corner::start_base: return {r.right, r.bottom};
        case Corner::end_base: return {r.right, r.top};
      }
      break;
    case 4:
      switch (c) {
        case Corner::start_far: return {r.right, r.top};
        case Corner::end_far: return {r.left, r.top};
        case Corner::start_base: return {r.right, r.bottom};
        case Corner::end_base: return {r.left, r.bottom};
      }
      break;
    default:
      break;
  }
  return {};
}

// False for unknown orientations too, so the getters below fall back to the y axis for periods,
// while the setters test 1 and 2 explicitly and then change nothing.
bool along_x(const Histogram_layout& l) noexcept { return l.orientation == 0 || l.orientation == 4; }

}  // namespace

Vu_point category_start_far(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return corner(l, r, Corner::start_far);
}
Vu_point category_end_far(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return corner(l, r, Corner::end_far);
}
Vu_point category_start_base(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return corner(l, r, Corner::start_base);
}
Vu_point category_end_base(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return corner(l, r, Corner::end_base);
}
std::int32_t category_length(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return along_x(l) ? r.width() : r.height();
}
std::int32_t value_length(const Histogram_layout& l, const Vu_rect& r) noexcept {
  return along_x(l) ? r.height() : r.width();
}
std::int32_t category_coord(const Histogram_layout& l, Vu_point p) noexcept { return along_x(l) ? p.x : p.y; }
std::int32_t value_coord(const Histogram_layout& l, Vu_point p) noexcept { return along_x(l) ? p.y : p.x; }
void set_category_coord(const Histogram_layout& l, Vu_point& p, std::int32_t v) noexcept {
  if (along_x(l)) p.x = v;
  else if (l.orientation == 1 || l.orientation == 2) p.y = v;
}
void set_value_coord(const Histogram_layout& l, Vu_point& p, std::int32_t v) noexcept {
  if (along_x(l)) p.y = v;
  else if (l.orientation == 1 || l.orientation == 2) p.x = v;
}
// Moves the top or left edge, which is the far end of the values; the base edge stays, so a bar
// keeps standing on its base.
void set_value_start(const Histogram_layout& l, Vu_rect& r, std::int32_t v) noexcept {
  if (along_x(l)) r.top = v;
  else if (l.orientation == 1 || l.orientation == 2) r.left = v;
}

// The offset counts in value steps and is negated: with value_step (0, -2) and baseline_offset -10
// the point lies 20 pixels above the plot's base corner.
Vu_point zero_line_start(const Cost_histogram_data& d) noexcept {
  return histogram_move(category_start_base(d, d.plot_rect), d.value_step, -d.baseline_offset);
}

// Undoes the multiplication in layout_areas, which makes summary_rect as deep as lines times line
// size; with an unchanged series count this returns the label size.
std::int32_t summary_line_size(const Cost_histogram_data& d) noexcept {
  const std::int32_t n = d.summary_series_count();
  if (n <= 0) return 0;
  const std::int32_t across = along_x(d) ? d.summary_rect.height() : d.summary_rect.width();
  return across / n;
}

// Rounds to the nearest pixel, so the bands need not add up to the client extent: 50 pixels over 4
// rows give 12.5, hence 13 each and 52 together.
std::int32_t row_band_size(const Resource_histogram_data& d) noexcept {
  if (d.rows.empty()) return 0;
  double extent = 0;
  if (d.orientation == 0)
    extent = d.client_rect.height();
  else if (d.orientation == 1)
    extent = d.client_rect.width();
  else
    return 0;
  return static_cast<std::int32_t>(extent / static_cast<double>(d.rows.size()) + 0.5);
}

std::int32_t legend_width_pixels(std::int32_t himetric, std::int32_t ratio, double zoom) noexcept {
  if (ratio <= 0) return 0;
  const std::int64_t pixels = static_cast<std::int64_t>(himetric) * 10000 / ratio;
  return static_cast<std::int32_t>(static_cast<double>(pixels) * zoom);
}

double histogram_holder_zoom(Histogram_holder* holder) noexcept {
  if (!holder) return 1.0;
  // a band under a chart draws its texts at the chart's zoom; a grid cell has
  // no draw area: its texts keep their size
  double z = holder->get_text_zoom();
  // The negated test also catches NaN, which `z <= 0` would let through.
  if (!(z > 0)) {
    CDrawArea* area = holder->get_draw_area();
    z = area ? area->GetZoom() : 1.0;
  }
  // An infinite text zoom passes the test above without asking the draw area and ends here as 1.
  return z > 0 && std::isfinite(z) ? z : 1.0;
}

// Leaves flags, legend widths, summary sizes and ratios at their defaults; the caller sets what it
// needs before layout_areas.
Histogram_layout_input histogram_layout_input(Histogram_holder* holder) {
  Histogram_layout_input in;
  if (!holder) return in;
  in.band = holder->get_band_rect();
  in.area = holder->get_area_rect();
  in.has_draw_area = holder->get_draw_area() != nullptr;
  in.zoom = histogram_holder_zoom(holder);
  return in;
}

void layout_areas(Histogram_layout& l, const Histogram_layout_input& in) {
  const Vu_rect a = normalized(in.band);
  const Vu_rect b = normalized(in.area);
  Vu_rect bp = b;
  l.origin = {};
  // With a draw area, bp is the area relative to its own start corner: (100, 50, 500, 350) in
  // orientation 0 gives origin (100, 50) and bp (0, 0, 400, 300).
  if (in.has_draw_area) {
    const Vu_point o = category_start_far(l, b);
    l.origin = {o.x, o.y};
    bp = {b.left - o.x, b.top - o.y, b.right - o.x, b.bottom - o.y};
  }
  if (a.width() == 0 || a.height() == 0) {
    l.client_rect = l.chart_span = l.plot_rect = l.first_legend_rect = l.second_legend_rect = l.band_rect =
        l.summary_rect = Vu_rect{};
    return;
  }
  l.set_orientation(l.orientation);
  const Screen_ratios screen = screen_ratios();
  // Both prepare functions leave the ratios at 0 and so get the screen's.
  const std::int32_t rx = in.ratio_x > 0 ? in.ratio_x : screen.x;
  const std::int32_t ry = in.ratio_y > 0 ? in.ratio_y : screen.y;
  const std::int32_t summary = in.summary_lines * in.line_size;
  const bool outside = (in.flags & cost_flag::legend_outside) != 0;
  if (l.orientation == 0 || l.orientation == 4) {
    const std::int32_t lpx = legend_width_pixels(in.left_legend_width, rx, in.zoom);
    const std::int32_t rpx = legend_width_pixels(in.right_legend_width, rx, in.zoom);
    l.client_rect = a;
    l.chart_span = {bp.left, a.top, bp.right, a.bottom};
    Vu_rect plot{b.left, a.top, b.right, a.bottom};
    // The plot is the part of the area inside the band along the periods: a band from 0 to 800 and
    // an area from 120 to 1000 give 120 to 800.
    if (plot.left < a.left) plot.left = a.left;
    if (plot.right > a.right) plot.right = a.right;
    plot.bottom -= summary;
    // Taken before the clamp below, so the rows keep their full depth in a band too low for them:
    // 3 rows of 16 in a band from 0 to 30 start at -18, while the plot shrinks to height 0.
    l.summary_rect = {l.chart_span.left, plot.bottom, l.chart_span.right, a.bottom};
    if (plot.bottom < plot.top) plot.bottom = plot.top;
    l.chart_span.bottom = plot.bottom;
    l.plot_rect = plot;
    l.grid_rect = plot;
    if (in.flags & cost_flag::top_legend) {
      l.first_legend_rect = {a.left, a.top, plot.left, a.bottom};
      // A gap between band and plot holds the legend at the gap's width. Without one, the legend
      // takes its own width from the grid, unless it lies outside; plot_rect is not narrowed.
      if (plot.left == a.left && !outside) {
        l.grid_rect.left += lpx;
        l.first_legend_rect.right = l.grid_rect.left;
      }
    }
    if (in.flags & cost_flag::bottom_legend) {
      l.second_legend_rect = {plot.right, a.top, a.right, a.bottom};
      if (plot.right == a.right && !outside) {
        l.grid_rect.right -= rpx;
        l.second_legend_rect.left = l.grid_rect.right;
      }
    }
    l.band_rect = {plot.left, plot.bottom, plot.right, a.bottom};
    l.summary_grid_rect = {l.grid_rect.left, l.band_rect.top, l.grid_rect.right + 1, l.band_rect.bottom};
  } else if (l.orientation == 1 || l.orientation == 2) {
    // Here the left and right legend widths serve as the heights of the top and bottom legends,
    // hence the vertical ratio.
    const std::int32_t tpx = legend_width_pixels(in.left_legend_width, ry, in.zoom);
    const std::int32_t bpx = legend_width_pixels(in.right_legend_width, ry, in.zoom);
    l.client_rect = a;
    l.chart_span = {a.left, b.top, a.right, b.bottom};
    Vu_rect plot{a.left, b.top, a.right, b.bottom};
    if (plot.top < a.top) plot.top = a.top;
    if (plot.bottom > a.bottom) plot.bottom = a.bottom;
    // The summary comes off the right side because the values have their base there.
    plot.right -= summary;
    l.summary_rect = {plot.right, l.chart_span.top, a.right, l.chart_span.bottom};
    if (plot.right < plot.left) plot.right = plot.left;
    l.chart_span.right = plot.right;
    l.plot_rect = plot;
    l.grid_rect = plot;
    if (in.flags & cost_flag::top_legend) {
      l.first_legend_rect = {a.left, a.top, a.right, plot.top};
      if (plot.top == a.top && !outside) {
        l.grid_rect.top += tpx;
        l.first_legend_rect.bottom = l.grid_rect.top;
      }
    }
    if (in.flags & cost_flag::bottom_legend) {
      l.second_legend_rect = {a.left, plot.bottom, a.right, a.bottom};
      if (plot.bottom == a.bottom && !outside) {
        l.grid_rect.bottom -= bpx;
        l.second_legend_rect.top = l.grid_rect.bottom;
      }
    }
    l.band_rect = {plot.right, plot.top, a.right, plot.bottom};
    l.summary_grid_rect = {plot.right, l.grid_rect.top, a.right, l.grid_rect.bottom + 1};
  }
}

CLogFont histogram_font(std::string_view face, std::int32_t points, std::int32_t bold, std::int32_t italic,
                        std::int32_t underline, double zoom, bool rotated, std::int32_t pixels_per_inch) noexcept {
  CLogFont f;
  f.set_face(face);
  // A negative height asks for the character height instead of the cell height. 9 points at 96
  // pixels per inch are 12 pixels, so zoom 1.5 gives -18.
  f.height = static_cast<std::int32_t>(-mul_div(points, pixels_per_inch, 72) * zoom);
  f.weight = bold ? 700 : 400;
  f.italic = italic ? 1 : 0;
  f.underline = underline ? 1 : 0;
  f.char_set = 1;
  f.escapement = f.orientation = rotated ? 900 : 0;
  return f;
}

Histogram_value_labels histogram_value_label_texts(const Cost_histogram_data& d) {
  variant top = d.max_value(true), bottom = d.min_value();
  const double divisor = d.divisor.GetDouble();
  // A divisor of 0 means the values are shown undivided.
  if (divisor != 0) {
    top = histogram_divide(top, divisor);
    bottom = histogram_divide(bottom, divisor);
  }
  Histogram_value_labels out{histogram_format_value(top, d.format), histogram_format_value(bottom, d.format)};
  // The suffixes go on after formatting, percent before currency, so that the measured label size
  // includes them.
  for (vq_string* t : {&out.top, &out.bottom}) {
    std::string s = t->c_str();
    if (d.flags & cost_flag::relative_s_curve) s += "%";
    if (d.flags & cost_flag::show_currency) s += std::string(" ") + d.currency_symbol.c_str();
    *t = vq_string(s);
  }
  return out;
}

// Needs the record's values computed already, since the label texts come from its maximum and
// minimum. label_size must be set before the layout input, which takes it as the row depth.
void prepare_value_labels(Cost_histogram_data& d, Vu_canvas* dc) {
  const std::int32_t lines = d.summary_series_count();
  const Histogram_value_labels labels = histogram_value_label_texts(d);
  if (!dc) {
    d.label_size = 16;
  } else {
    const bool rotate_flag = (d.flags & cost_flag::text_rotate) != 0;
    // The flag inverts the default: without it only orientation 1 turns its texts, with it all
    // others do.
    const bool rotated = rotate_flag ? d.orientation != 1 : d.orientation == 1;
    const CLogFont font = histogram_font(d.font_name.c_str(), d.font_size, 0, 0, 0, histogram_holder_zoom(d.holder),
                                         rotated);
    const Vu_point a = histogram_measure_text(*dc, labels.top.c_str(), font);
    const Vu_point b = histogram_measure_text(*dc, labels.bottom.c_str(), font);
    // The flag, not `rotated`, decides whether width or height counts. Widths 30 and 22 give 38;
    // heights count as at least 9, so that branch gives no less than 17.
    if (rotate_flag) {
      const std::int32_t s = std::max(a.x, b.x);
      d.label_size = s < 4 ? 12 : s + 8;
    } else {
      d.label_size = std::max(std::max(a.y, b.y), 9) + 8;
    }
  }
  Histogram_layout_input in = histogram_layout_input(d.holder);
  in.summary_lines = lines;
  in.line_size = d.label_size;
  in.flags = d.flags & 0xFF;
  // The holder can add the outside bit but not clear one that came with the record's flags.
  if (d.holder && d.holder->legend_outside()) in.flags |= cost_flag::legend_outside;
  in.left_legend_width = d.left_legend_width;
  in.right_legend_width = d.right_legend_width;
  layout_areas(d, in);
}

// Summary lines stay 0, so no depth is taken from the plot and no canvas is needed to measure
// texts.
void prepare_resource_layout(Resource_histogram_data& d) {
  Histogram_layout_input in = histogram_layout_input(d.holder);
  in.flags = d.flags;
  if (d.holder && d.holder->legend_outside()) in.flags |= cost_flag::legend_outside;
  in.left_legend_width = d.left_legend_width;
  in.right_legend_width = d.right_legend_width;
  layout_areas(d, in);
}
