/*
 * Paints two charts from data that already carries pixel lengths and positions: a cost chart with
 * bars, lines, scales and a summary table, and a resource chart with a lane of bars per row. In
 * both painters draw() is the entry: it sets the pen and other shared members, fills the
 * background, then runs the steps in painting order, so later steps cover earlier ones. Points are
 * moved along a category step and a value step instead of x and y, which lets the same code serve
 * several orientations. Clipping is nested through scope objects that live as long as the drawing
 * block. Text goes to the extended canvas interface when the canvas has one, and otherwise to
 * boxes computed here.
 */
#include "charts/histogram/histogram_painter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_values.h"
#include "platform/viz_os/process_point.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/histogram_tool.h"
#include "platform/vudure/icon_canvas.h"
#include "platform/vudure/vudure_resources.h"

namespace {

// Text colour of a summary cell whose shown value is below zero in a group or balance series;
// other cells take the series' own summary colour.
constexpr std::uint32_t negative_summary_color = 0x0000FF;

// The data holds colours as signed integers; the cast keeps the bit pattern, so -1 becomes
// 0xFFFFFFFF.
std::uint32_t colour(std::int32_t c) noexcept { return static_cast<std::uint32_t>(c); }

Vu_point minus(Vu_point a, Histogram_vector b) noexcept { return {a.x - b.x, a.y - b.y}; }

// A finite number the arithmetic can place; anything else counts as 0.
double finite_or_zero(double v) noexcept { return std::isfinite(v) ? v : 0.0; }

// Tests the raw value, before divisor and number format, so 0.004 is not zero here even if the
// format would show it as 0.00. An empty value counts as zero.
bool is_zero_value(const variant& v) {
  if (v.IsEmpty()) return true;
  return histogram_number_of(v) == 0;
}

}  // namespace

// Asks the extended canvas for the real size. Other canvases get an estimate from the byte count
// and font height: 4 bytes at height 11 give 4 * 12 / 2 = 24 wide and 11 high.
Vu_point histogram_measure_text(Vu_canvas& dc, std::string_view text, const CLogFont& font) {
  if (auto* ext = dynamic_cast<Histogram_canvas_ext*>(&dc)) return ext->measure_text(text, font);
  // The font height may be negative, and a zero height must still give a box at least one pixel
  // high.
  const std::int32_t h = std::max(1, std::abs(font.height));
  return {static_cast<std::int32_t>(text.size()) * (h + 1) / 2, h};
}

// Empty and non-finite values are formatted as 0, so the formatter gets a finite number in every
// case.
vq_string histogram_format_value(const variant& v, const vq_string& format) {
  const vq_number_formats formats = vq_number::get_number_formats();
  return vq_number(finite_or_zero(v.IsEmpty() ? 0.0 : histogram_number_of(v))).GetFormattedNumber(format, formats);
}

// The new region is intersected with the current one, so an inner scope can narrow the clip but
// not widen it. The old region is kept in the scope object for the destructor.
Histogram_clip::Scope::Scope(Histogram_clip& clip, const Vu_rect& r) : m_clip(&clip), m_previous(clip.m_current) {
  Vu_rect out;
  intersect(out, normalized(r), clip.m_current);
  clip.m_current = out;
  clip.m_dc->push_clip(out);
}

// Undoes exactly one push and puts the old region back. Scopes must therefore end in the reverse
// order of their creation, which holds while they are plain local variables.
Histogram_clip::Scope::~Scope() {
  m_clip->m_dc->pop_clip();
  m_clip->m_current = m_previous;
}

// ---------------------------------------------------------------- cost

Cost_histogram_painter::Cost_histogram_painter(Vu_canvas& dc, const Cost_histogram_data& data,
                                               Histogram_holder* holder, CDrawArea* area, const Vu_rect& clip_box)
    : m_dc(&dc),
      m_ext(dynamic_cast<Histogram_canvas_ext*>(&dc)),
      m_data(data),
      m_holder(holder),
      m_area(area),
      m_clip(dc, clip_box) {
  // Running sums of the period widths: a first position of 5 with widths 10 and 20 gives 5, 15,
  // 35. Entry i is where period i starts and entry i + 1 where it ends. There is one entry even
  // without periods, so m_starts[0] can be read unconditionally.
  m_starts.reserve(data.period_widths.size() + 1);
  std::int32_t s = data.first_period_pos;
  m_starts.push_back(s);
  for (const std::int32_t w : data.period_widths) m_starts.push_back(s += w);
}

// Start of the zero line with the chart origin taken off; bars, lines and the split of balance
// fills measure their values from this point.
Vu_point Cost_histogram_painter::zero_point() const noexcept {
  const Vu_point z = zero_line_start(m_data);
  return {z.x - m_data.origin.x, z.y - m_data.origin.y};
}

// On a canvas without the extended interface the alignment bits are turned into a box around p: p
// is the top left corner by default, the middle for centre, the right edge for right and the lower
// edge for bottom.
void Cost_histogram_painter::text_at(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t ta,
                                     std::uint32_t background) {
  if (m_ext) {
    m_ext->text_out(p, text, font, ta, background);
    return;
  }
  const Vu_point size = histogram_measure_text(*m_dc, text, font);
  Vu_rect r{p.x, p.y, p.x + size.x, p.y + size.y};
  // The whole centre mask has to match, and it is tested before right, so a mask that shares a bit
  // with right is not mistaken for it.
  if ((ta & histogram_ta::center) == histogram_ta::center) {
    r.left = p.x - size.x / 2;
    r.right = r.left + size.x;
  } else if (ta & histogram_ta::right) {
    r.left = p.x - size.x;
    r.right = p.x;
  }
  if (ta & histogram_ta::bottom) {
    r.top = p.y - size.y;
    r.bottom = p.y;
  }
  // The background must be filled before the text, or it would cover it.
  if (!IsTransparent(background)) m_dc->fill_rect(r, background);
  m_dc->text(r, text, font, vu_text_align::left);
}

// The background comes first because the rest is painted over it, and the pen is set before the
// frame and the grids. Legends and summary come last and are drawn even when the plot has no
// height for values.
void Cost_histogram_painter::draw() {
  Process_point_region section(0);
  const std::int32_t extent = value_length(m_data, m_data.plot_rect);
  if (!IsTransparent(colour(m_data.background_color))) m_dc->fill_rect(m_data.client_rect, colour(m_data.background_color));
  m_pen = Vu_pen{vu_pen_style::solid, 1, colour(m_data.grid_line_color)};
  draw_frame();
  draw_grid();
  draw_summary_grid();
  // Without a positive extent along the value axis there is no room for bars or lines, so both are
  // skipped.
  if (extent > 0) {
    // What is painted last ends up on top, so the flag only swaps the order of the two calls.
    if (m_data.flags & cost_flag::bars_on_top) {
      draw_lines();
      draw_bars();
    } else {
      draw_bars();
      draw_lines();
    }
  }
  if (m_data.flags & cost_flag::top_legend) draw_first_strip();
  if (m_data.flags & cost_flag::bottom_legend) draw_second_strip();
  draw_summary();
}

// Draws the four sides of the client area, then the two edges that bound the grid at the first and
// last category, and the edge where the summary grid begins.
void Cost_histogram_painter::draw_frame() {
  const Histogram_clip::Scope scope(m_clip, m_data.client_rect);
  const Vu_rect& c = m_data.client_rect;
  line({c.left, c.top}, {c.right, c.top});
  line({c.right, c.top}, {c.right, c.bottom});
  line({c.right, c.bottom}, {c.left, c.bottom});
  line({c.left, c.bottom}, {c.left, c.top});
  const Vu_rect& g = m_data.grid_rect;
  line(category_start_far(m_data, g), category_start_base(m_data, g));
  line(category_end_far(m_data, g), category_end_base(m_data, g));
  const Vu_rect& s = m_data.summary_grid_rect;
  line(category_start_far(m_data, s), category_end_far(m_data, s));
}

// Draws a line at the end of each period that is far enough from the last line drawn. The counter
// starts at the full gap, so the first period with a width of 0 or more gets its line. If the gap
// were 3 and the widths 1, 1, 1, 1, lines would appear at 1 and 4.
void Cost_histogram_painter::draw_period_lines(Vu_point q, Histogram_vector p, Histogram_vector v, std::int32_t e) {
  // periods narrower than the lines between them: a line only where it stands apart from the last one
  std::int32_t since = min_period_line_gap;
  for (const std::int32_t w : m_data.period_widths) {
    // The position advances before the gap test, so skipped periods still count and later lines
    // stay in place.
    q = histogram_move(q, p, w);
    since += std::abs(w);
    if (since < min_period_line_gap) continue;
    since = 0;
    line(q, histogram_move(q, v, e));
  }
}

// Draws the period lines, then the value lines outward from zero in both directions. The zero line
// splits the span: baseline_offset pixels lie on the negative side and the rest on the positive
// side.
void Cost_histogram_painter::draw_grid() {
  const Histogram_clip::Scope scope(m_clip, m_data.grid_rect);
  const Histogram_vector p = m_data.category_step, v = m_data.value_step;
  const std::int32_t e = value_length(m_data, m_data.chart_span);
  Vu_point q = minus(histogram_move(category_start_far(m_data, m_data.plot_rect), p, m_starts[0]), m_data.origin);
  draw_period_lines(q, p, v, e);
  const std::int32_t step = m_data.grid_step_pixels;
  // A step of zero or less would never use up the room, and the loops below would not end.
  if (step <= 0) return;
  const Vu_point z = zero_line_start(m_data);
  const std::int32_t f = category_length(m_data, m_data.plot_rect);
  const std::int32_t room = e - m_data.baseline_offset;
  // Lines on the positive side, starting with the zero line itself. With a room of 50 and a step
  // of 20 they lie at 0, 20 and 40; with a room of 40 only at 0 and 20, since a line exactly on
  // the edge is left out. The 64-bit counter keeps k * step from overflowing.
  if (room > 0)
    for (std::int64_t k = 0; k == 0 || room - k * step > 0; ++k) {
      const Vu_point a = histogram_move(z, v, -static_cast<double>(k * step));
      line(a, histogram_move(a, p, f));
      if (room - (k + 1) * step <= 0) break;
    }
  // Same walk on the negative side. It starts at 0 again, so the zero line is also drawn when the
  // positive side has no room.
  if (m_data.baseline_offset > 0)
    for (std::int64_t k = 0;; ++k) {
      const Vu_point a = histogram_move(z, v, static_cast<double>(k * step));
      line(a, histogram_move(a, p, f));
      if (m_data.baseline_offset - (k + 1) * step <= 0) break;
    }
}

// Repeats the period lines with the same starts and gap rule as the main grid, so the columns of
// the table line up with the periods above, then adds one line per summary series.
void Cost_histogram_painter::draw_summary_grid() {
  const Histogram_clip::Scope scope(m_clip, m_data.summary_grid_rect);
  const Histogram_vector p = m_data.category_step, v = m_data.value_step;
  const std::int32_t e = value_length(m_data, m_data.summary_rect);
  const Vu_point a = category_start_far(m_data, m_data.band_rect);
  Vu_point q = minus(histogram_move(a, p, m_starts[0]), m_data.origin);
  draw_period_lines(q, p, v, e);
  const std::int32_t n = m_data.summary_series_count();
  const std::int32_t h = summary_line_size(m_data);
  const std::int32_t along = category_length(m_data, m_data.summary_rect);
  Vu_point r = a;
  for (std::int32_t k = 1; k <= n; ++k) {
    // Line k lies k line sizes from the edge of the band. draw_summary anchors the text of row k
    // at the same distance, so the two must use the same line size.
    r = histogram_move(r, v, h);
    line(r, histogram_move(r, p, along));
  }
  line(category_start_far(m_data, m_data.band_rect), category_start_base(m_data, m_data.band_rect));
  line(category_end_far(m_data, m_data.band_rect), category_end_base(m_data, m_data.band_rect));
}

// A series may have fewer lengths than there are periods; the missing ones count as 0.
std::int32_t Cost_histogram_painter::length_of(const Histogram_series& s, std::size_t i) const noexcept {
  return i < s.lengths.size() ? s.lengths[i] : 0;
}

// The first series that carries the report date flag decides for the whole stack, and later ones
// are not looked at. With its report period at 3, periods 0 to 3 pass and 4 does not. If no series
// has the flag, each period passes.
bool Cost_histogram_painter::global_cut_passes(std::size_t i) const noexcept {
  for (const Histogram_series& s : m_data.series)
    if (s.series_flags & series_flag::not_after_report_date)
      return s.report_date_period >= static_cast<std::int32_t>(i);
  return true;
}

// Builds a bar from two opposite corners: a and b are the offset and width along the categories, h
// the length already stacked below the bar and v its own length. For h = 30 and v = -10 it covers
// 30 down to 20. Normalizing at the end allows negative widths and lengths.
Vu_rect Cost_histogram_painter::bar_rect(std::int32_t a, std::int32_t b, std::int32_t h, std::int32_t v) const {
  const Histogram_vector p = m_data.category_step, vs = m_data.value_step;
  Vu_point s = histogram_move(category_start_far(m_data, m_data.plot_rect), p, m_starts[0]);
  set_value_coord(m_data, s, 0);
  s = minus(s, m_data.origin);
  const Vu_point z = zero_point();
  Vu_point first = histogram_move(s, p, a), second = histogram_move(s, p, static_cast<double>(a) + b);
  // Values grow against value_step, hence the minus sign. Adding h and v as doubles below avoids
  // integer overflow.
  set_value_coord(m_data, first, value_coord(m_data, histogram_move(z, vs, -static_cast<double>(h))));
  set_value_coord(m_data, second, value_coord(m_data, histogram_move(z, vs, -(static_cast<double>(h) + v))));
  return normalized({first.x, first.y, second.x, second.y});
}

// The solid fill comes first and the pattern over it. A patterned series with a transparent
// pattern colour gets no solid fill, even if its value colour is visible.
void Cost_histogram_painter::paint_bar(const Histogram_series& s, Vu_rect r) {
  const std::uint32_t value = colour(s.value_color), pattern = colour(s.bar_pattern_color);
  if (!IsTransparent(value) && (s.bar_pattern == 0 || !IsTransparent(pattern)) && !r.is_empty())
    m_dc->fill_rect(r, value);
  if (s.bar_pattern == 0) return;
  if (Histogram_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_histogram_tool(0))
    tool->draw_pattern_in_rect(*m_dc, m_area, r, s.bar_pattern, pattern, value);
}

// Walks the periods and lays out the bars of each one by the grouping flags. Positions here are
// relative to the start of the first period, which bar_rect adds.
void Cost_histogram_painter::draw_bars() {
  const Histogram_clip::Scope scope(m_clip, m_data.grid_rect);
  if (m_data.series.empty()) return;
  const std::int32_t g = m_data.grouping_flags;
  const bool stacking = (g & grouping_flag::stacking) != 0;
  const auto visible_bar = [](const Histogram_series& s) {
    return s.value_kind == 1 && (s.series_flags & series_flag::in_chart);
  };
  // a bar of a period narrower than its gaps still shows, a pixel wide
  const auto width_of = [&](std::int32_t slot) {
    // The cast cuts toward zero: a factor of 0.5 turns a slot of 30 into 15 and a slot of 1 into
    // 0, which the next line raises to 1. A slot of 0 stays 0.
    const auto b = static_cast<std::int32_t>(m_data.bar_width * slot);
    return b == 0 && slot != 0 ? (slot > 0 ? 1 : -1) : b;
  };
  const std::size_t n = m_data.period_widths.size();
  const std::int32_t count = static_cast<std::int32_t>(m_data.series.size());
  std::int32_t t = 0;
  // The position is advanced in the loop header, before i changes, so the continue below still
  // moves on by the width of the skipped period.
  for (std::size_t i = 0; i < n; t += m_data.period_widths[i], ++i) {
    const std::int32_t w = m_data.period_widths[i];
    // In a stack the report date cuts the whole period, because dropping a single series would
    // shift those stacked on it.
    if (stacking && !global_cut_passes(i)) continue;
    // the first group stacks from the last series up, the second from the first
    const auto stack_group = [&](std::int32_t group, std::int32_t x, std::int32_t b) {
      // Height reached so far in this stack. Each bar starts where the last one ended, so a
      // negative length steps back toward zero.
      std::int32_t h = 0;
      const auto put = [&](const Histogram_series& s) {
        if (!visible_bar(s) || s.group_no != group) return;
        const std::int32_t v = length_of(s, i);
        paint_bar(s, bar_rect(x, b, h, v));
        h += v;
      };
      if (group == 1)
        for (std::int32_t k = count - 1; k >= 0; --k) put(m_data.series[static_cast<std::size_t>(k)]);
      else
        for (const Histogram_series& s : m_data.series) put(s);
    };
    if (stacking && (g & grouping_flag::grouping_1)) {
      // the two groups side by side in the period
      const std::int32_t slot = w / 2, b = width_of(slot), m = (slot - b) / 2;
      // For a period 40 wide and a factor of 0.5 the slot is 20, the bar 10 and the margin 5:
      // group 1 covers 5 to 15 and group 2 covers 25 to 35.
      stack_group(1, t + m, b);
      stack_group(2, t + b + 3 * m, b);
    } else if (stacking && (g & grouping_flag::grouping_2)) {
      // the two groups over each other
      const std::int32_t b = width_of(w), m = (w - b) / 2;
      // Both stacks use the same place and start from zero; group 2 is painted second and covers
      // group 1 where they overlap.
      stack_group(1, t + m, b);
      stack_group(2, t + m, b);
    } else if (stacking && (g & grouping_flag::grouping_3)) {
      // Only balance series are shown here, next to each other and each from zero. Without groups
      // the whole period is one slot, which also avoids a division by zero.
      const std::int32_t slot = m_data.group_count > 0 ? w / m_data.group_count : w;
      const std::int32_t b = width_of(slot), m = (slot - b) / 2;
      std::int32_t a = t + m;
      for (const Histogram_series& s : m_data.series) {
        if (!visible_bar(s) || !(s.series_flags & series_flag::balance)) continue;
        paint_bar(s, bar_rect(a, b, 0, length_of(s, i)));
        a += b + 2 * m;
      }
    } else if (stacking) {
      const std::int32_t b = width_of(w), m = (w - b) / 2;
      // One stack for all series: the last in the list lies at the zero line and the first ends up
      // on top.
      std::int32_t h = 0;
      for (std::int32_t k = count - 1; k >= 0; --k) {
        const Histogram_series& s = m_data.series[static_cast<std::size_t>(k)];
        if (!visible_bar(s)) continue;
        const std::int32_t v = length_of(s, i);
        paint_bar(s, bar_rect(t + m, b, h, v));
        h += v;
      }
    } else {
      // Unstacked bars stand side by side from zero. For a period 60 wide, 3 bars and a factor of
      // 0.5, the slot is 20, the bar 10 and the margin 5, so bars start at 5, 25 and 45. With no
      // bars the division is avoided.
      const std::int32_t bars = m_data.bar_series_count();
      const std::int32_t slot = bars > 0 ? w / bars : 0;
      const std::int32_t b = bars > 0 ? width_of(slot) : 0, m = bars > 0 ? (slot - b) / 2 : w;
      std::int32_t a = t + m;
      for (const Histogram_series& s : m_data.series) {
        if (!visible_bar(s)) continue;
        const bool cut = (s.series_flags & series_flag::not_after_report_date) &&
                         s.report_date_period < static_cast<std::int32_t>(i);
        if (!cut) paint_bar(s, bar_rect(a, b, 0, length_of(s, i)));
        // The position moves on even for a bar cut by its report date, so the remaining series
        // keep their places in every period.
        a += b + 2 * m;
      }
    }
  }
}

// Draws one line and, if both the chart and the series ask for it, the area beneath it. The first
// point must lie on the zero line, because the polygon is closed from it. At least two points are
// needed for an area.
void Cost_histogram_painter::draw_line_points(const Histogram_series& s, const std::vector<Vu_point>& points) {
  const Vu_pen pen{s.line_style, s.line_width, colour(s.value_color)};
  if ((m_data.flags & cost_flag::fill_under_line) && (s.series_flags & series_flag::fill_under_line) &&
      points.size() > 1) {
    std::vector<Vu_point> polygon = points;
    Vu_point last = points.front();
    // Moving the start point along the categories keeps its value at zero, so the closing edge of
    // the polygon runs along the zero line.
    last = histogram_move(last, m_data.category_step, category_length(m_data, m_data.chart_span));
    polygon.push_back(last);
    const std::uint32_t fill = colour(s.value_color);
    // Without the extended interface the area is not filled; the polygon is only outlined with the
    // pen.
    const auto fill_polygon = [&](std::uint32_t c) {
      if (m_ext)
        m_ext->fill_polygon(polygon, c, pen);
      else
        m_dc->polyline(polygon, pen);
    };
    if (s.series_flags & series_flag::balance) {
      // the positive side of the zero line in the value colour, the negative in the second
      const Vu_rect& g = m_data.grid_rect;
      // The same polygon is painted twice, each time clipped to one side of this coordinate.
      // Positive values lie to the left of it when the value axis is horizontal and above it
      // otherwise.
      const std::int32_t zero = value_coord(m_data, zero_point());
      const bool across = m_data.orientation == 1 || m_data.orientation == 2;
      const Vu_rect positive = across ? Vu_rect{g.left, g.top, zero, g.bottom} : Vu_rect{g.left, g.top, g.right, zero};
      const Vu_rect negative = across ? Vu_rect{zero, g.top, g.right, g.bottom} : Vu_rect{g.left, zero, g.right, g.bottom};
      if (!IsTransparent(fill)) {
        const Histogram_clip::Scope scope(m_clip, positive);
        fill_polygon(fill);
      }
      if (!IsTransparent(colour(s.second_color))) {
        const Histogram_clip::Scope scope(m_clip, negative);
        fill_polygon(colour(s.second_color));
      }
    } else if (!IsTransparent(fill) && (s.bar_pattern == 0 || !IsTransparent(colour(s.bar_pattern_color)))) {
      fill_polygon(fill);
    }
    if (s.bar_pattern != 0)
      if (Histogram_tool* tool = Graph_resources::get_instance().GetGraphicsManager().get_histogram_tool(0))
        tool->draw_pattern_in_polygon(*m_dc, m_area, polygon, m_data.plot_rect, s.bar_pattern,
                                      colour(s.bar_pattern_color), fill);
  }
  // The line is drawn last so that neither fill nor pattern covers it.
  m_dc->polyline(points, pen);
}

// Draws a line whose values count from zero. It begins on the zero line at category coordinate 0,
// then takes one point per period.
void Cost_histogram_painter::draw_line_series(const Histogram_series& s) {
  Vu_point start = zero_point();
  set_category_coord(m_data, start, 0);
  std::vector<Vu_point> points{start};
  // Stops at the shorter of the two lists, which also keeps m_starts[i + 1] in range.
  const std::size_t n = std::min(s.lengths.size(), m_data.period_widths.size());
  for (std::size_t i = 0; i < n; ++i) {
    if ((s.series_flags & series_flag::not_after_report_date) && s.report_date_period < static_cast<std::int32_t>(i))
      break;
    Vu_point p = histogram_move(start, m_data.value_step, -static_cast<double>(s.lengths[i]));
    // The value of a period is plotted at the end of that period: with starts 5, 15, 35 the first
    // two values lie at 15 and 35.
    set_category_coord(m_data, p, category_coord(m_data, histogram_move({}, m_data.category_step, m_starts[i + 1])));
    points.push_back(p);
  }
  draw_line_points(s, points);
}

// Draws the series in the given order, each on top of the sum of those before: lengths 10 and 5 in
// one period give lines at 10 and 15. The caller provides heights with an entry for each period,
// zeroed for a new stack, and gets the new sums back in it.
void Cost_histogram_painter::draw_stacked_lines(const std::vector<const Histogram_series*>& order,
                                                std::vector<std::int32_t>& heights) {
  Vu_point start = zero_point();
  set_category_coord(m_data, start, 0);
  for (const Histogram_series* s : order) {
    std::vector<Vu_point> points{start};
    const std::size_t n = std::min(s->lengths.size(), m_data.period_widths.size());
    for (std::size_t i = 0; i < n && global_cut_passes(i); ++i) {
      Vu_point p = histogram_move(start, m_data.value_step, -static_cast<double>(heights[i] + s->lengths[i]));
      set_category_coord(m_data, p, category_coord(m_data, histogram_move({}, m_data.category_step, m_starts[i + 1])));
      points.push_back(p);
    }
    draw_line_points(*s, points);
    // The sums are raised only after the series is drawn, since its points add its own length to
    // the sum below it.
    for (std::size_t i = 0; i < n; ++i) heights[i] += s->lengths[i];
  }
}

// Chooses which lines are drawn and whether they stack. Unlike in draw_bars, grouping_2 is tested
// before the other groupings; there, as without stacking, each line counts from zero on its own.
void Cost_histogram_painter::draw_lines() {
  const Histogram_clip::Scope scope(m_clip, m_data.grid_rect);
  const std::int32_t g = m_data.grouping_flags;
  const auto visible_line = [](const Histogram_series& s) {
    return s.value_kind == 2 && (s.series_flags & series_flag::in_chart);
  };
  const bool stacking = (g & grouping_flag::stacking) != 0;
  if (!stacking || (g & grouping_flag::grouping_2)) {
    for (const Histogram_series& s : m_data.series)
      if (visible_line(s)) draw_line_series(s);
    return;
  }
  if (g & grouping_flag::grouping_3) {
    for (const Histogram_series& s : m_data.series)
      if (visible_line(s) && (s.series_flags & series_flag::balance)) draw_line_series(s);
    return;
  }
  std::vector<std::int32_t> heights(m_data.period_widths.size(), 0);
  const auto from_last = [&](int group) {
    // Collected from the last series to the first, matching plain stacked bars. Group 0 takes all
    // groups. The pointers refer into the series list, which must not change while they are in
    // use.
    std::vector<const Histogram_series*> order;
    for (auto it = m_data.series.rbegin(); it != m_data.series.rend(); ++it)
      if (visible_line(*it) && (group == 0 || it->group_no == group)) order.push_back(&*it);
    return order;
  };
  if (g & grouping_flag::grouping_1) {
    // Group 2 goes first so that the lines and fills of group 1 lie over it. The sums are cleared
    // in between, because each group stacks from zero.
    draw_stacked_lines(from_last(2), heights);
    std::fill(heights.begin(), heights.end(), 0);
    draw_stacked_lines(from_last(1), heights);
  } else {
    draw_stacked_lines(from_last(0), heights);
  }
}

// The argument flips the direction: with false the text is turned when the value axis is
// horizontal, with true when it is vertical. The caption thus runs at a right angle to the scale
// labels.
CLogFont Cost_histogram_painter::make_font(bool rotation_flag) const {
  const bool across = m_data.orientation == 1 || m_data.orientation == 2;
  const bool rotated = rotation_flag ? !across : across;
  CLogFont f = histogram_font(m_data.font_name.c_str(), m_data.font_size, m_data.font_bold, m_data.font_italic,
                              m_data.font_underline, histogram_holder_zoom(m_holder), rotated);
  return f;
}

// Formats a value for the scale. With a divisor of 1000, 25000 is shown as 25; a divisor of 0
// means no division.
vq_string Cost_histogram_painter::format_scale_value(const variant& value) const {
  variant shown = value;
  const double divisor = m_data.divisor.GetDouble();
  if (divisor != 0) shown = histogram_divide(shown, divisor);
  std::string text = histogram_format_value(shown, m_data.legend_format).c_str();
  if (m_data.flags & cost_flag::show_currency) text += std::string(" ") + m_data.currency_symbol.c_str();
  if (m_data.flags & cost_flag::relative_s_curve) {
    // the share of the axis top, both before the divisor; no top: 0 %
    const double top = finite_or_zero(histogram_number_of(m_data.axis_max_raw(false)));
    const double v = finite_or_zero(value.IsEmpty() ? 0.0 : histogram_number_of(value));
    // The percentage is cut, not rounded: 2 against a top of 3 gives 66.
    const long long percent = top != 0 ? static_cast<long long>(std::trunc(v * 100.0 / top)) : 0;
    text += " (" + std::to_string(percent) + " %)";
  }
  return vq_string(text);
}

// Writes the chart name into the first legend strip, 3 pixels in from the edge where the text
// starts.
void Cost_histogram_painter::draw_caption() {
  CLogFont font = make_font(true);
  font.text_color = colour(m_data.legend_text_color);
  const Vu_rect& r = m_data.first_legend_rect;
  const bool across = m_data.orientation == 1 || m_data.orientation == 2;
  const Vu_point p = across ? Vu_point{r.left + 3, r.top} : Vu_point{r.left, r.bottom - 3};
  text_at(p, m_data.name.c_str(), font, histogram_ta::left);
}

void Cost_histogram_painter::draw_first_strip() { draw_strip(0); }
void Cost_histogram_painter::draw_second_strip() { draw_strip(1); }

// Writes the scale beside the grid, then the labels of the summary rows. Strip 0 also gets the
// chart name first.
void Cost_histogram_painter::draw_strip(int strip) {
  const Histogram_clip::Scope scope(m_clip, strip == 0 ? m_data.first_legend_rect : m_data.second_legend_rect);
  if (strip == 0) draw_caption();
  const bool across = m_data.orientation == 1 || m_data.orientation == 2;
  const std::uint32_t previous = m_align;
  // Text is aligned toward the grid, so the side depends on both strip and orientation; strip 0 is
  // right aligned with a vertical value axis and left aligned with a horizontal one.
  m_align = (strip == 0) != across ? histogram_ta::right : histogram_ta::left;
  CLogFont font = make_font(false);
  font.text_color = colour(m_data.legend_text_color);
  CLogFont italic = font;
  italic.italic = 1;
  const Vu_rect& g = m_data.grid_rect;
  Vu_point anchor = strip == 1 ? Vu_point{g.right, g.bottom}
                               : (across ? Vu_point{g.right, g.top} : Vu_point{g.left, g.bottom});
  // From the grid corner on the negative end, going back by the baseline offset leads to the zero
  // line. The next line moves the anchor 3 pixels away from the grid.
  anchor = histogram_move(anchor, m_data.value_step, -m_data.baseline_offset);
  set_category_coord(m_data, anchor, category_coord(m_data, anchor) + (strip == 0 ? -3 : 3));
  const std::int32_t step = m_data.grid_step_pixels;
  if (step > 0) {
    const double scale = m_data.summary_scale.GetDouble();
    const auto draw_value = [&](Vu_point p, const variant& value) {
      const vq_string text = format_scale_value(value);
      text_at(p, text.c_str(), font, m_align);
      // A scale above 1 adds a second label in italics, one text height further on. Dividing by
      // the inverse multiplies: with a scale of 4, a value of 10 gets 40 as its second label.
      if (scale > 1) {
        const vq_string second = format_scale_value(histogram_divide(value, 1.0 / scale));
        const Vu_point size = histogram_measure_text(*m_dc, text.c_str(), font);
        text_at(histogram_move(p, m_data.value_step, size.y), second.c_str(), italic, m_align);
      }
    };
    const std::int32_t extent = value_length(m_data, g);
    Vu_point p = anchor;
    variant value(0.0);
    // Positive labels start one step above zero and may sit exactly on the edge. With an extent of
    // 100, an offset of 20 and a step of 40 they lie at 40 and 80.
    for (std::int64_t k = 1; extent - m_data.baseline_offset - k * step >= 0; ++k) {
      p = histogram_move(p, m_data.value_step, -step);
      value = histogram_add(value, m_data.value_per_grid_line);
      draw_value(p, value);
    }
    p = anchor;
    value = variant(0.0);
    // Zero and the negative labels, each drawn only if its text height fits into what is left.
    // With an offset of 30, a step of 20 and a text height of 12, zero is drawn and the next
    // label, with 10 left, is not.
    for (std::int64_t room = m_data.baseline_offset; room > 0; room -= step) {
      const Vu_point size = histogram_measure_text(*m_dc, format_scale_value(value).c_str(), font);
      if (room >= size.y) draw_value(p, value);
      p = histogram_move(p, m_data.value_step, step);
      value = histogram_subtract(value, m_data.value_per_grid_line);
    }
  }
  // Put back before the legend is drawn; draw_legend works with its own local alignment.
  m_align = previous;
  draw_legend(strip);
}

// Labels the rows of the summary table. It runs inside the clip of draw_strip, and its own clip
// narrows that further.
void Cost_histogram_painter::draw_legend(int strip) {
  const bool across = m_data.orientation == 1 || m_data.orientation == 2;
  const std::uint32_t ta = (strip == 0) != across ? (histogram_ta::bottom | histogram_ta::right) : histogram_ta::bottom;
  const Vu_rect& g = m_data.grid_rect;
  const Vu_rect& s = m_data.summary_rect;
  Vu_point base = across ? Vu_point{s.left, strip == 0 ? g.top : g.bottom}
                         : Vu_point{strip == 0 ? g.left : g.right, s.top};
  Vu_rect clip = strip == 0 ? m_data.first_legend_rect : m_data.second_legend_rect;
  CLogFont font = make_font(false);
  if (strip == 0) {
    // For strip 0 the height of the chart name is cut from the clip so that row labels do not run
    // over the caption.
    const Vu_point name = histogram_measure_text(*m_dc, m_data.name.c_str(), make_font(true));
    if (across)
      clip.top += name.y;
    else
      clip.left += name.y;
  }
  const Histogram_clip::Scope scope(m_clip, clip);
  const std::int32_t h = summary_line_size(m_data);
  const bool printing = m_ext && m_ext->printing();
  std::int32_t k = 0;
  for (const Histogram_series& series : m_data.series) {
    if (!(series.series_flags & series_flag::in_summary)) continue;
    // Counts only series that are in the summary, as draw_summary does; both must skip the same
    // series or labels and values would land in different rows.
    ++k;
    Vu_point p = histogram_move(base, m_data.value_step, static_cast<double>(k) * h);
    set_category_coord(m_data, p, category_coord(m_data, p) + (strip == 0 ? -3 : 3));
    std::string text = series.label.c_str();
    // The star mark is for the screen only and is left off when printing.
    if (series.extra_flag && !printing) text += "*";
    font.text_color = colour(series.summary_color);
    text_at(p, text, font, ta);
  }
}

// Fills the summary table, periods as columns and series as rows. Each cell is converted, checked
// against the room it has and then written at its anchor.
void Cost_histogram_painter::draw_summary() {
  const Histogram_clip::Scope scope(m_clip, m_data.summary_grid_rect);
  const bool rotate = (m_data.flags & cost_flag::text_rotate) != 0;
  const std::uint32_t ta = rotate ? (histogram_ta::baseline | histogram_ta::right)
                                  : (histogram_ta::bottom | histogram_ta::right);
  CLogFont font = make_font(rotate);
  const std::int32_t h = summary_line_size(m_data);
  const std::int32_t o = m_data.orientation;
  const Vu_point start =
      minus(histogram_move(category_start_far(m_data, m_data.band_rect), m_data.category_step, m_starts[0]),
            m_data.origin);
  const double top = finite_or_zero(histogram_number_of(m_data.axis_max_raw(false)));
  const double divisor = m_data.divisor.GetDouble();
  const bool s_curve = (m_data.flags & cost_flag::relative_s_curve) != 0;
  const std::uint32_t background = colour(m_data.background_color);
  std::int64_t along = 0;
  for (std::size_t i = 0; i < m_data.period_widths.size(); ++i) {
    const std::int32_t w = m_data.period_widths[i];
    // Orientations 0 and 2 anchor the text at the end of the period, 1 and 4 at its start, where
    // the width is added after the cell. Widths 10 and 20 give anchors 10 and 30 in the first
    // case, 0 and 10 in the second.
    if (o == 0 || o == 2) along += w;
    if (w != 0) {
      std::int32_t k = 0;
      for (const Histogram_series& s : m_data.series) {
        if (!(s.series_flags & series_flag::in_summary)) continue;
        // Raised before the tests below, so a cell that is left out leaves its row empty instead
        // of moving the next series up.
        ++k;
        const variant raw = i < s.values.size() ? s.values[i] : variant();
        if ((m_data.flags & cost_flag::suppress_zero) && is_zero_value(raw)) continue;
        if ((s.series_flags & series_flag::not_after_report_date) && static_cast<std::int32_t>(i) > s.report_date_period)
          continue;
        Vu_point p = histogram_move(histogram_move(start, m_data.category_step, static_cast<double>(along)),
                                    m_data.value_step, static_cast<double>(k) * h);
        // Both coordinates are read before either is changed. The offsets below keep the text 3
        // pixels off the cell edge, and turned text is also shifted by half the period width.
        const std::int32_t pc = category_coord(m_data, p), vc = value_coord(m_data, p);
        if (o == 1 || o == 2) {
          if (rotate) {
            set_value_coord(m_data, p, vc - 3);
            set_category_coord(m_data, p, pc + w / 2 + 3);
          } else {
            set_category_coord(m_data, p, pc + 3);
          }
        } else if (rotate) {
          set_value_coord(m_data, p, vc - h + 3);
          set_category_coord(m_data, p, pc + 3 - w / 2);
        } else {
          set_category_coord(m_data, p, pc - 3);
        }
        double value = finite_or_zero(raw.IsEmpty() ? 0.0 : histogram_number_of(raw));
        if (s_curve)
          value = top != 0 ? value / top * 100.0 : 0.0;  // a share: the divisor cancels out
        else if (divisor != 0)
          value /= divisor;
        // With the groups drawn over each other, the second is shown with the opposite sign, 120
        // as -120. This comes before formatting and the colour choice, so both follow the shown
        // sign.
        if (s.group_no == 2 && (m_data.grouping_flags & grouping_flag::grouping_2)) value = -value;
        std::string text = histogram_format_value(variant(value), m_data.format).c_str();
        if (s_curve) text += "%";
        const Vu_point size = histogram_measure_text(*m_dc, text, font);
        // A text that does not fit is replaced by a mark, since a clipped number could be misread.
        // Turned text is measured against the row size, other text against the period width. The
        // percent sign is part of the measured text, the currency symbol is added afterwards.
        if ((rotate && h < size.x) || (!rotate && w < size.x)) text = "#";
        if (m_data.flags & cost_flag::show_currency) text += std::string(" ") + m_data.currency_symbol.c_str();
        const std::uint32_t cell_bg = colour(s.summary_background_color);
        // A cell background is only filled where it differs from the chart background.
        const bool opaque = cell_bg != background && !IsTransparent(cell_bg);
        font.text_color = value < 0 && (s.series_flags & (series_flag::group | series_flag::balance))
                              ? negative_summary_color
                              : colour(s.summary_color);
        text_at(p, text, font, ta, opaque ? cell_bg : transparent_color);
      }
    }
    if (o == 1 || o == 4) along += w;
  }
}

// ---------------------------------------------------------------- resource

Resource_histogram_painter::Resource_histogram_painter(Vu_canvas& dc, const Resource_histogram_data& data,
                                                       Histogram_holder* holder, CDrawArea* area,
                                                       const Vu_rect& clip_box)
    : m_dc(&dc),
      m_ext(dynamic_cast<Histogram_canvas_ext*>(&dc)),
      m_data(data),
      m_holder(holder),
      m_area(area),
      m_clip(dc, clip_box) {}

CLogFont Resource_histogram_painter::make_font() const {
  return histogram_font(m_data.font_name.c_str(), m_data.font_size, m_data.font_bold, m_data.font_italic,
                        m_data.font_underline, histogram_holder_zoom(m_holder), m_data.orientation == 1);
}

// Writes with m_font on a transparent background, so the font must be set before the call. In the
// fallback only the right and bottom bits move the box; otherwise p is its top left corner.
void Resource_histogram_painter::text_at(Vu_point p, std::string_view text, std::uint32_t ta) {
  if (m_ext) {
    m_ext->text_out(p, text, m_font, ta, transparent_color);
    return;
  }
  const Vu_point size = histogram_measure_text(*m_dc, text, m_font);
  Vu_rect r{p.x, p.y, p.x + size.x, p.y + size.y};
  if (ta & histogram_ta::right) r = {p.x - size.x, r.top, p.x, r.bottom};
  if (ta & histogram_ta::bottom) r = {r.left, p.y - size.y, r.right, p.y};
  m_dc->text(r, text, m_font, vu_text_align::left);
}

// Font, lane size and pen are set first because the steps below read them from members. Calling a
// step before these are set would draw with old values.
void Resource_histogram_painter::draw() {
  m_font = make_font();
  // Text on the bars stays horizontal even when make_font returns a turned font; draw_strip builds
  // the turned one again for the row labels.
  m_font.escapement = m_font.orientation = 0;
  m_pitch = row_band_size(m_data);
  m_pen = Vu_pen{m_data.grid_line_style, std::max(1, m_data.grid_line_width), colour(m_data.grid_line_color)};
  draw_background();
  draw_frame();
  if (!(m_data.flags & cost_flag::hide_grid_lines)) draw_row_lines();
  draw_bars();
  if (m_data.flags & cost_flag::top_legend) draw_first_strip();
  if (m_data.flags & cost_flag::bottom_legend) draw_second_strip();
}

void Resource_histogram_painter::draw_background() {
  const Histogram_clip::Scope scope(m_clip, m_data.client_rect);
  if (!IsTransparent(colour(m_data.background_color))) m_dc->fill_rect(m_data.client_rect, colour(m_data.background_color));
}

void Resource_histogram_painter::draw_frame() {
  const Histogram_clip::Scope scope(m_clip, m_data.client_rect);
  const Vu_rect& c = m_data.client_rect;
  m_dc->line({c.left, c.top}, {c.right, c.top}, m_pen);
  m_dc->line({c.right, c.top}, {c.right, c.bottom}, m_pen);
  m_dc->line({c.right, c.bottom}, {c.left, c.bottom}, m_pen);
  m_dc->line({c.left, c.bottom}, {c.left, c.top}, m_pen);
  m_dc->line(category_start_far(m_data, m_data.plot_rect), category_start_base(m_data, m_data.plot_rect), m_pen);
  m_dc->line(category_end_far(m_data, m_data.plot_rect), category_end_base(m_data, m_data.plot_rect), m_pen);
  m_dc->line(category_start_far(m_data, m_data.summary_rect), category_end_far(m_data, m_data.summary_rect), m_pen);
}

// Draws one line more than there are rows, so the last lane is closed too: 3 rows give 4 lines.
void Resource_histogram_painter::draw_row_lines() {
  const Histogram_clip::Scope scope(m_clip, m_data.client_rect);
  Vu_point a = category_start_far(m_data, m_data.client_rect), b = category_end_far(m_data, m_data.client_rect);
  for (std::size_t k = 0; k <= m_data.rows.size(); ++k) {
    m_dc->line(a, b, m_pen);
    a = histogram_move(a, m_data.value_step, m_pitch);
    b = histogram_move(b, m_data.value_step, m_pitch);
    // With a lane size of zero all lines would coincide, so one is enough.
    if (m_pitch == 0) break;
  }
}

// Places the rows in lanes one after another along the value step and draws the bars of each row
// between their start and end positions.
void Resource_histogram_painter::draw_bars() {
  const Histogram_clip::Scope scope(m_clip, m_data.grid_rect);
  const Histogram_vector c = m_data.category_step, l = m_data.value_step;
  Vu_point lane = category_start_far(m_data, m_data.plot_rect);
  // Bar positions are counted from category coordinate 0, so the lane start is moved there.
  set_category_coord(m_data, lane, 0);
  // Splits what the bar leaves free over both sides of the lane: a lane of 20 with a factor of 0.5
  // gives a margin of 5.
  const std::int32_t margin = (m_pitch - static_cast<std::int32_t>(m_pitch * m_data.bar_width)) / 2;
  for (const Resource_histogram_row& row : m_data.rows) {
    const Vu_point end = histogram_move(lane, l, m_pitch);
    const Vu_point near_edge = histogram_move(lane, l, margin), far_edge = histogram_move(end, l, -margin);
    if (row.intervals) {
      const auto rect_of = [&](const Resource_histogram_bar& bar) {
        const Vu_point a = histogram_move(near_edge, c, bar.start_pos), b = histogram_move(far_edge, c, bar.end_pos);
        return normalized({a.x, a.y, b.x, b.y});
      };
      for (const Resource_histogram_bar& bar : row.bars) {
        const Vu_rect r = rect_of(bar);
        if (!IsTransparent(bar.color) && !r.is_empty()) m_dc->fill_rect(r, bar.color);
        if (!(m_data.flags & cost_flag::suppress_zero) && bar.value != 0) draw_bar_caption(r, bar.text.c_str());
      }
      // A second pass over the row, so that a date text is not covered by a bar painted after it.
      if (m_data.flags & cost_flag::bar_text_start_end)
        for (const Resource_histogram_bar& bar : row.bars) {
          const Vu_rect r = rect_of(bar);
          if (bar.value != 0 && r.height() > 0) draw_bar_dates(bar, r);
        }
    }
    // Advanced for rows without intervals as well; they keep an empty lane, in step with the row
    // labels.
    lane = end;
  }
}

// Centres the text in the bar and leaves it out entirely if it is wider or higher than the bar. A
// text 20 wide in a bar 50 wide starts 15 pixels in.
void Resource_histogram_painter::draw_bar_caption(const Vu_rect& r, std::string_view text) {
  if (text.empty()) return;
  Process_point_region section(0);
  const Vu_point size = histogram_measure_text(*m_dc, text, m_font);
  if (size.x > r.width() || size.y > r.height()) return;
  text_at({r.left + (r.width() - size.x) / 2, r.top + r.height() / 2 - size.y / 2}, text, m_align);
}

// The start date goes to the upper edge of the bar and the end date to the lower one, inside the
// bar or, with placement 1, just outside it. Each is aligned by its own width.
void Resource_histogram_painter::draw_bar_dates(const Resource_histogram_bar& bar, const Vu_rect& r) {
  const vq_string one = bar.start.GetFormattedDate(m_data.bar_text_format);
  const vq_string two = bar.end.GetFormattedDate(m_data.bar_text_format);
  const Vu_point s1 = histogram_measure_text(*m_dc, one.c_str(), m_font);
  const Vu_point s2 = histogram_measure_text(*m_dc, two.c_str(), m_font);
  const auto x_of = [&](const Vu_point& s) {
    switch (m_data.bar_text_alignment) {
      case 1: return r.left;
      case 2: return r.right - s.x;
      default: return r.left + (r.width() - s.x) / 2;
    }
  };
  const bool outside = m_data.bar_text_placement == 1;
  text_at({x_of(s1), outside ? r.top - s1.y : r.top}, one.c_str(), m_align);
  text_at({x_of(s2), outside ? r.bottom : r.bottom - s2.y}, two.c_str(), m_align);
}

void Resource_histogram_painter::draw_first_strip() { draw_strip(0); }
void Resource_histogram_painter::draw_second_strip() { draw_strip(1); }

// Marks a filtered chart in the corner of the first strip. It is skipped on canvases that cannot
// draw icons, when printing, and when the icon size cannot be obtained.
void Resource_histogram_painter::draw_filter_icon() {
  if (!m_data.has_filter) return;
  auto* icons = dynamic_cast<Vu_icon_canvas*>(m_dc);
  if (!icons || icons->printing()) return;
  constexpr std::int32_t asked = 32;
  Vu_point size;
  if (!icons->icon_size(VUDURE_ICON_FILTER_MARK, asked, size)) return;
  const double z = histogram_holder_zoom(m_holder);
  const Vu_rect& r = m_data.first_legend_rect;
  const auto x = static_cast<std::int32_t>(r.left + 8 * z), y = static_cast<std::int32_t>(r.top + 8 * z);
  // The icon grows with the zoom up to twice its size, while the distance to the corner grows
  // without limit: 16 pixels become 24 at zoom 1.5 and 32 at zoom 3.
  const auto w = static_cast<std::int32_t>(std::min(z * size.x, 2.0 * size.x));
  const auto h = static_cast<std::int32_t>(std::min(z * size.y, 2.0 * size.y));
  icons->draw_icon(VUDURE_ICON_FILTER_MARK, asked, {x, y, x + w, y + h});
}

// Writes the row labels into lanes of the same size as those of the bars, which needs m_pitch from
// draw().
void Resource_histogram_painter::draw_strip(int strip) {
  const Vu_rect& rect = strip == 0 ? m_data.first_legend_rect : m_data.second_legend_rect;
  const Histogram_clip::Scope scope(m_clip, rect);
  if (strip == 0) draw_filter_icon();
  if (m_data.orientation == 0)
    m_align = strip == 0 ? (histogram_ta::bottom | histogram_ta::right) : histogram_ta::bottom;
  else if (m_data.orientation == 1)
    m_align = strip == 0 ? histogram_ta::bottom : (histogram_ta::bottom | histogram_ta::right);
  // The labels need the font that may be turned, while other text uses the horizontal one, so the
  // member is swapped here and put back at the end.
  const CLogFont saved = m_font;
  m_font = make_font();
  const std::int32_t e = category_length(m_data, rect);
  const Vu_point a = category_start_far(m_data, rect);
  for (std::size_t k = 0; k < m_data.rows.size(); ++k) {
    const Vu_point lane = histogram_move(a, m_data.value_step, static_cast<double>(k) * m_pitch);
    // Strip 0 anchors labels 3 pixels before its end and strip 1 three pixels after its start, so
    // both sit next to the chart.
    Vu_point p = strip == 0 ? histogram_move(lane, m_data.category_step, e - 3)
                            : histogram_move(lane, m_data.category_step, 3);
    const Vu_point size = histogram_measure_text(*m_dc, m_data.rows[k].label.c_str(), m_font);
    // The labels are bottom aligned, so half the lane plus half the text height centres them: in a
    // lane of 20 a text 12 high ends at 16 and starts at 4.
    p = histogram_move(p, m_data.value_step, m_pitch / 2 + size.y / 2);
    text_at(p, m_data.rows[k].label.c_str(), m_align);
  }
  m_font = saved;
}
