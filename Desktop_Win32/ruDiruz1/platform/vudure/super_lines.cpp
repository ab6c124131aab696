/*
 * Draws a line with small figures placed along it and at its two ends, taking them from part
 * definitions that a manager finds by id. A CSuperLineInfo copies the figures and the pattern out
 * of the chosen parts, so later changes to the manager don't reach a line already set up. Drawing
 * reads each figure's data as little-endian words and turns the figure by the line's unit
 * direction, which is reversed for the start.
 */
#include "platform/vudure/super_lines.h"

#include <algorithm>
#include <climits>
#include <cmath>

CSuperLineManager superlines;

std::uint32_t CFigDef::word(int offset) const noexcept {
  // The offset counts bytes: with 24 bytes of data, 20 is the last one accepted. A word outside
  // reads as 0, and set_word leaves the data as they are.
  if (offset < 0 || offset + 4 > static_cast<int>(data.size())) return 0;
  const auto at = static_cast<std::size_t>(offset);
  return std::uint32_t{data[at]} | std::uint32_t{data[at + 1]} << 8 | std::uint32_t{data[at + 2]} << 16 |
         std::uint32_t{data[at + 3]} << 24;
}

void CFigDef::set_word(int offset, std::uint32_t value) noexcept {
  if (offset < 0 || offset + 4 > static_cast<int>(data.size())) return;
  const auto at = static_cast<std::size_t>(offset);
  for (std::size_t i = 0; i < 4; ++i) data[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void give_part_ids(std::vector<FigPartDef>& parts) {
  std::int32_t largest = 0;
  // The largest id must be known before one is given, or a new id could equal one held further on:
  // 0, 5, 0 become 6, 5, 7.
  for (const FigPartDef& p : parts) largest = std::max(largest, p.id);
  for (FigPartDef& p : parts) {
    if (p.id != 0) continue;
    // past the largest id no further part can have one: it stays without
    if (largest == INT32_MAX) return;
    p.id = ++largest;
  }
}

const FigPartDef* CSuperLineManager::GetSuperLinePartById(std::int32_t id) const noexcept {
  if (id == 0) return nullptr;
  for (const FigPartDef& p : m_parts)
    if (p.id == id) return &p;
  return nullptr;
}

std::int32_t CSuperLineManager::add_part(FigPartDef part) {
  m_parts.push_back(std::move(part));
  // Parts that hold an id keep it, and the order stays, so back() is still the part just added.
  give_part_ids(m_parts);
  return m_parts.back().id;
}

void CSuperLineManager::set_parts(std::vector<FigPartDef> parts) {
  give_part_ids(parts);
  m_parts = std::move(parts);
}

void CSuperLineInfo::SetLinePatterns(const std::vector<CFigDef>& figures, std::uint32_t a, std::uint32_t b) {
  m_line_figures = figures;
  m_a = a;
  m_b = b;
}

void CSuperLineInfo::SetParts(const CSuperLineManager& manager, std::int32_t start, std::int32_t line,
                              std::int32_t end) {
  const FigPartDef* l = manager.GetSuperLinePartById(line);
  // Without a line part the pattern falls back to colour 0, style 0 and width 1, so a plain line
  // is still drawn.
  SetLinePatterns(l ? l->figures : std::vector<CFigDef>{}, l ? l->pattern_a : 0, l ? l->pattern_b : 1);
  const FigPartDef* s = manager.GetSuperLinePartById(start);
  m_start_figures = s ? s->figures : std::vector<CFigDef>{};
  const FigPartDef* e = manager.GetSuperLinePartById(end);
  m_end_figures = e ? e->figures : std::vector<CFigDef>{};
}

Vu_pen CSuperLineInfo::line_pen() const noexcept {
  // A b of 0x00020003 means style 2 and width 3; the top byte of a is dropped from the colour.
  return {static_cast<std::int32_t>(m_b >> 16), static_cast<std::int32_t>(m_b & 0xFFFF), m_a & 0xFFFFFF};
}

namespace {

void draw_figure(Vu_canvas& dc, const CFigDef& f, Vu_point at, double ux, double uy) {
  const std::uint32_t color = f.word(fig_data::color) & 0xFFFFFF;
  const std::int32_t size = static_cast<std::int32_t>(f.word(fig_data::size));
  if (size <= 0) return;
  const Vu_pen pen{0, 1, color};
  switch (f.word(fig_data::kind)) {
    case fig_kind::arrow: {
      // Two strokes back from the point, either side of the line.
      const double bx = at.x - ux * size, by = at.y - uy * size;
      // For a point at (100, 50), a line running right and size 8, the strokes start at (92, 54)
      // and (92, 46).
      const Vu_point left{static_cast<std::int32_t>(std::lround(bx - uy * size / 2)),
                          static_cast<std::int32_t>(std::lround(by + ux * size / 2))};
      const Vu_point right{static_cast<std::int32_t>(std::lround(bx + uy * size / 2)),
                           static_cast<std::int32_t>(std::lround(by - ux * size / 2))};
      dc.polyline({left, at, right}, pen);
      break;
    }
    case fig_kind::disc:
      dc.ellipse({at.x - size / 2, at.y - size / 2, at.x + size / 2 + 1, at.y + size / 2 + 1}, color, pen);
      break;
    case fig_kind::bar: {
      const Vu_point a{static_cast<std::int32_t>(std::lround(at.x - uy * size / 2)),
                       static_cast<std::int32_t>(std::lround(at.y + ux * size / 2))};
      const Vu_point b{static_cast<std::int32_t>(std::lround(at.x + uy * size / 2)),
                       static_cast<std::int32_t>(std::lround(at.y - ux * size / 2))};
      dc.line(a, b, pen);
      break;
    }
    default:
      break;
  }
}

}  // namespace

void CSuperLineInfo::DrawSuperLine(Vu_canvas& dc, Vu_point from, Vu_point to) const {
  dc.line(from, to, line_pen());
  const double dx = to.x - from.x, dy = to.y - from.y;
  const double length = std::sqrt(dx * dx + dy * dy);
  // A line of no length has no direction; its figures are turned to the right, and the division by
  // 0 is avoided.
  const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
  auto at = [&](std::uint32_t position) {
    // A position of 2500 is a quarter of the way; values past 10000 stop at the line's end.
    const double t = std::min<std::uint32_t>(position, 10000) / 10000.0;
    return Vu_point{static_cast<std::int32_t>(std::lround(from.x + dx * t)),
                    static_cast<std::int32_t>(std::lround(from.y + dy * t))};
  };
  for (const CFigDef& f : m_line_figures) draw_figure(dc, f, at(f.word(fig_data::position)), ux, uy);
  // Start figures point back along the line, end figures forward.
  for (const CFigDef& f : m_start_figures) draw_figure(dc, f, from, -ux, -uy);
  for (const CFigDef& f : m_end_figures) draw_figure(dc, f, to, ux, uy);
}
