// A canvas that records what is drawn on it, for tests of shapes, trackers
// and areas without a device context.
#pragma once

#include <string>
#include <vector>

#include "platform/vudure/draw_canvas.h"

// Each drawing call on the canvas becomes one Recorded_draw appended to a public list, so tests
// check order, geometry and colour by reading the list afterwards. Which fields carry meaning
// depends on the kind: unused ones keep their defaults, and of a pen at most the colour is kept.
// Clips are recorded as entries like the others and do not cut the rectangles drawn after them.
struct Recorded_draw {
  enum class Kind { fill, frame, line, polyline, ellipse, text, invert, clip, unclip };
  Kind kind;
  Vu_rect rect;
  std::uint32_t color = 0;
  std::vector<Vu_point> points;
  std::string text;
  CLogFont font{};  // of a text
};

class Recording_canvas : public Vu_canvas {
  static Recorded_draw rec(Recorded_draw::Kind k, Vu_rect r, std::uint32_t c = 0, std::vector<Vu_point> p = {},
                           std::string t = {}) {
    Recorded_draw d{k, r, c, std::move(p), std::move(t)};
    return d;
  }

public:
  void fill_rect(const Vu_rect& r, std::uint32_t color) override {
    calls.push_back(rec(Recorded_draw::Kind::fill, r, color));
  }
  void frame_rect(const Vu_rect& r, const Vu_pen& pen) override {
    calls.push_back(rec(Recorded_draw::Kind::frame, r, pen.color));
  }
  void line(Vu_point from, Vu_point to, const Vu_pen& pen) override {
    // The points keep the direction of drawing, which the normalized rectangle does not show.
    calls.push_back(rec(Recorded_draw::Kind::line, normalized({from.x, from.y, to.x, to.y}), pen.color, {from, to}));
  }
  void polyline(const std::vector<Vu_point>& points, const Vu_pen& pen) override {
    // The rectangle stays empty here; the geometry is in the points.
    calls.push_back(rec(Recorded_draw::Kind::polyline, {}, pen.color, points));
  }
  void ellipse(const Vu_rect& r, std::uint32_t fill, const Vu_pen&) override {
    // The colour is the fill; the outline's pen is dropped.
    calls.push_back(rec(Recorded_draw::Kind::ellipse, r, fill));
  }
  void text(const Vu_rect& r, std::string_view t, const CLogFont& font, std::uint32_t) override {
    // The colour comes from the font, not from the last argument, which is ignored.
    calls.push_back(rec(Recorded_draw::Kind::text, r, font.text_color, {}, std::string(t)));
    calls.back().font = font;
  }
  void invert_frame(const Vu_rect& r) override { calls.push_back(rec(Recorded_draw::Kind::invert, r)); }
  void push_clip(const Vu_rect& r) override { calls.push_back(rec(Recorded_draw::Kind::clip, r)); }
  void pop_clip() override { calls.push_back(rec(Recorded_draw::Kind::unclip, {})); }

  // The rectangles filled with a colour, in drawing order.
  [[nodiscard]] std::vector<Vu_rect> fills_of(std::uint32_t color) const {
    std::vector<Vu_rect> out;
    for (const Recorded_draw& c : calls)
      if (c.kind == Recorded_draw::Kind::fill && c.color == color) out.push_back(c.rect);
    return out;
  }
  std::vector<Recorded_draw> calls;
};
