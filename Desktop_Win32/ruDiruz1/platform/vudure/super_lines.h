// Super-lines: lines drawn with figures (arrows, discs, bars) from patterns.
// A part is a set of figure definitions with an optional text; a drawn
// super-line combines a start part, a line part and an end part. The parts
// of a document live in a super-line manager; `superlines` is the process's.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vudure/draw_canvas.h"

// How the framework reads a figure's data: a little-endian word each.
namespace fig_data {
inline constexpr int kind = 0;       // bytes 0-3: fig_kind
inline constexpr int color = 4;      // bytes 4-7: RGB
inline constexpr int size = 8;       // bytes 8-11: pixels
inline constexpr int position = 12;  // bytes 12-15: along the line, 1/10000 from its start
}  // namespace fig_data

namespace fig_kind {
inline constexpr std::uint32_t none = 0;
inline constexpr std::uint32_t arrow = 1;
inline constexpr std::uint32_t disc = 2;
inline constexpr std::uint32_t bar = 3;
}  // namespace fig_kind

struct CFigDef {
  std::array<std::uint8_t, 24> data{};
  std::optional<std::string> text1;
  std::optional<std::string> text2;
  std::array<std::uint8_t, 8> data2{};
  std::vector<std::uint64_t> items;

  [[nodiscard]] std::uint32_t word(int offset) const noexcept;
  void set_word(int offset, std::uint32_t value) noexcept;
  friend bool operator==(const CFigDef&, const CFigDef&) = default;
};

struct FigPartDef {
  std::uint32_t first_word = 0;
  std::vector<CFigDef> figures;
  std::uint32_t pattern_a = 0;  // the line's colour when the part is drawn alone
  std::uint32_t pattern_b = 1;  // its width (low 16 bits) and pen style (high 16 bits)
  std::optional<std::string> text;
  friend bool operator==(const FigPartDef&, const FigPartDef&) = default;
};

class CSuperLineManager {
public:
  [[nodiscard]] const std::vector<FigPartDef>& parts() const noexcept { return m_parts; }
  [[nodiscard]] std::size_t part_count() const noexcept { return m_parts.size(); }
  // Null past the end.
  [[nodiscard]] const FigPartDef* part(std::size_t index) const noexcept {
    return index < m_parts.size() ? &m_parts[index] : nullptr;
  }
  std::size_t add_part(FigPartDef part);
  void set_parts(std::vector<FigPartDef> parts) { m_parts = std::move(parts); }
  void clear() noexcept { m_parts.clear(); }

private:
  std::vector<FigPartDef> m_parts;
};

// The process's manager.
extern CSuperLineManager superlines;

// One super-line to draw: the line's pattern and the figures at its ends.
class CSuperLineInfo {
public:
  // Draws a part alone: its figures along a line of its pattern.
  void SetLinePatterns(const std::vector<CFigDef>& figures, std::uint32_t pattern_a, std::uint32_t pattern_b);
  // Start, line and end parts of a manager (an index past its end: none).
  void SetParts(const CSuperLineManager& manager, std::size_t start, std::size_t line, std::size_t end);
  void DrawSuperLine(Vu_canvas& dc, Vu_point from, Vu_point to) const;
  [[nodiscard]] Vu_pen line_pen() const noexcept;

private:
  std::vector<CFigDef> m_line_figures;
  std::vector<CFigDef> m_start_figures;
  std::vector<CFigDef> m_end_figures;
  std::uint32_t m_a = 0;
  std::uint32_t m_b = 1;
};
