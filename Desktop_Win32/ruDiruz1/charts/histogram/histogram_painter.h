// The painters of the two histograms: each lives for one paint, reads its
// computed record and draws it onto a canvas, every step inside a clip
// scope on its rectangle. The cost painter draws the frame, the period and
// value grid, the bars and lines of the series, the value scales, the legend
// and the summary table; the resource painter the lanes with their bars
// coloured by the lane's intervals, the bar captions and dates and the lane
// labels.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "charts/histogram/histogram_records.h"
#include "platform/vudure/draw_canvas.h"

class Histogram_holder;
class CDrawArea;

// Text alignment at a point, as the device context takes it.
namespace histogram_ta {
inline constexpr std::uint32_t left = 0;
inline constexpr std::uint32_t right = 2;
inline constexpr std::uint32_t center = 6;
inline constexpr std::uint32_t top = 0;
inline constexpr std::uint32_t bottom = 8;
inline constexpr std::uint32_t baseline = 24;
}  // namespace histogram_ta

// What a canvas may offer the painters beyond drawing in rectangles: texts
// measured and drawn at a point with the device's alignment, filled polygons
// and whether it prints. A canvas without it gets estimated text sizes and
// polygon outlines.
class Histogram_canvas_ext {
public:
  virtual ~Histogram_canvas_ext() = default;
  [[nodiscard]] virtual Vu_point measure_text(std::string_view text, const CLogFont& font) = 0;
  // `background`: transparent_color for none.
  virtual void text_out(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t ta,
                        std::uint32_t background) = 0;
  virtual void fill_polygon(const std::vector<Vu_point>& points, std::uint32_t fill, const Vu_pen& outline) = 0;
  [[nodiscard]] virtual bool printing() const = 0;
};

[[nodiscard]] Vu_point histogram_measure_text(Vu_canvas& dc, std::string_view text, const CLogFont& font);
// A number in a histogram's format with the user interface's number formats.
[[nodiscard]] vq_string histogram_format_value(const variant& v, const vq_string& format);

// The clip the painter keeps while it draws: steps narrow it and give it back.
class Histogram_clip {
public:
  Histogram_clip(Vu_canvas& dc, const Vu_rect& clip_box) : m_dc(&dc), m_current(normalized(clip_box)) {}
  class Scope {
  public:
    Scope(Histogram_clip& clip, const Vu_rect& r);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

  private:
    Histogram_clip* m_clip;
    Vu_rect m_previous;
  };
  [[nodiscard]] const Vu_rect& current() const noexcept { return m_current; }

private:
  Vu_canvas* m_dc;
  Vu_rect m_current;
};

// Period lines closer than this (pixels) to the last one drawn are left out.
inline constexpr std::int32_t min_period_line_gap = 3;

class Cost_histogram_painter {
public:
  Cost_histogram_painter(Vu_canvas& dc, const Cost_histogram_data& data, Histogram_holder* holder, CDrawArea* area,
                         const Vu_rect& clip_box);
  void draw();
  void draw_frame();
  void draw_grid();
  void draw_summary_grid();
  void draw_bars();
  void draw_lines();
  void draw_line_series(const Histogram_series& s);
  void draw_first_strip();
  void draw_second_strip();
  void draw_summary();
  [[nodiscard]] CLogFont make_font(bool rotation_flag) const;
  [[nodiscard]] vq_string format_scale_value(const variant& value) const;

private:
  void line(Vu_point a, Vu_point b) { m_dc->line(a, b, m_pen); }
  // a line across the value axis, of length e, at the end of each period from q
  void draw_period_lines(Vu_point q, Histogram_vector p, Histogram_vector v, std::int32_t e);
  void paint_bar(const Histogram_series& s, Vu_rect r);
  // The bar at period offset a, width b, base h and length v.
  [[nodiscard]] Vu_rect bar_rect(std::int32_t a, std::int32_t b, std::int32_t h, std::int32_t v) const;
  [[nodiscard]] std::int32_t length_of(const Histogram_series& s, std::size_t i) const noexcept;
  [[nodiscard]] bool global_cut_passes(std::size_t i) const noexcept;
  void draw_stacked_lines(const std::vector<const Histogram_series*>& order, std::vector<std::int32_t>& heights);
  void draw_line_points(const Histogram_series& s, const std::vector<Vu_point>& points);
  void draw_caption();
  void draw_strip(int strip);
  void draw_legend(int strip);
  void text_at(Vu_point p, std::string_view text, const CLogFont& font, std::uint32_t ta,
               std::uint32_t background = transparent_color);
  [[nodiscard]] Vu_point zero_point() const noexcept;  // Z - origin

  Vu_canvas* m_dc;
  Histogram_canvas_ext* m_ext;
  const Cost_histogram_data& m_data;
  Histogram_holder* m_holder;
  CDrawArea* m_area;
  Histogram_clip m_clip;
  Vu_pen m_pen;
  std::vector<std::int32_t> m_starts;  // s(0) .. s(n)
  std::uint32_t m_align = histogram_ta::left;
};

class Resource_histogram_painter {
public:
  Resource_histogram_painter(Vu_canvas& dc, const Resource_histogram_data& data, Histogram_holder* holder,
                             CDrawArea* area, const Vu_rect& clip_box);
  void draw();
  void draw_background();
  void draw_frame();
  void draw_row_lines();
  void draw_bars();
  void draw_first_strip();
  void draw_second_strip();
  // The funnel at the first strip's top-left when the rows are filtered; not on paper.
  void draw_filter_icon();
  [[nodiscard]] CLogFont make_font() const;
  void draw_bar_caption(const Vu_rect& r, std::string_view text);
  void draw_bar_dates(const Resource_histogram_bar& bar, const Vu_rect& r);

private:
  void draw_strip(int strip);
  void text_at(Vu_point p, std::string_view text, std::uint32_t ta);

  Vu_canvas* m_dc;
  Histogram_canvas_ext* m_ext;
  const Resource_histogram_data& m_data;
  Histogram_holder* m_holder;
  CDrawArea* m_area;
  Histogram_clip m_clip;
  Vu_pen m_pen;
  CLogFont m_font;
  std::int32_t m_pitch = 0;
  std::uint32_t m_align = histogram_ta::left;
};
