// Super-lines: lines drawn with figures (arrows, discs, bars) from patterns.
// A part is a set of figure definitions with an optional text; a drawn
// super-line combines a start part, a line part and an end part, each named
// by its part's id. The parts of a document live in a super-line manager;
// `superlines` is the process's.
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

// A part's id is the first word of its record in the document file; 0 is
// no id (every part of files written before parts had ids).
struct FigPartDef {
  std::int32_t id = 0;
  std::vector<CFigDef> figures;
  std::uint32_t pattern_a = 0;  // the line's colour when the part is drawn alone
  std::uint32_t pattern_b = 1;  // its width (low 16 bits) and pen style (high 16 bits)
  std::optional<std::string> text;
  friend bool operator==(const FigPartDef&, const FigPartDef&) = default;
};

// Gives every part without an id the next one after the largest id held,
// in the parts' order: parts that all lack one are numbered 1, 2, 3...
void give_part_ids(std::vector<FigPartDef>& parts);

// The parts of a document. Every part held has an id: parts given without
// one get theirs as give_part_ids numbers them, so a document read from an
// older file writes its parts back with ids.
class CSuperLineManager {
public:
  [[nodiscard]] const std::vector<FigPartDef>& parts() const noexcept { return m_parts; }
  [[nodiscard]] std::size_t part_count() const noexcept { return m_parts.size(); }
  // Null past the end.
  [[nodiscard]] const FigPartDef* part(std::size_t index) const noexcept {
    return index < m_parts.size() ? &m_parts[index] : nullptr;
  }
  // The (first) part of an id; null for 0 and for an id no part has.
  [[nodiscard]] const FigPartDef* GetSuperLinePartById(std::int32_t id) const noexcept;
  // The part's id: its own, or the next free one when it has none.
  std::int32_t add_part(FigPartDef part);
  void set_parts(std::vector<FigPartDef> parts);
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
  // Start, line and end parts of a manager by their ids (0, or an id no
  // part has: none).
  void SetParts(const CSuperLineManager& manager, std::int32_t start, std::int32_t line, std::int32_t end);
  void DrawSuperLine(Vu_canvas& dc, Vu_point from, Vu_point to) const;
  [[nodiscard]] Vu_pen line_pen() const noexcept;

private:
  std::vector<CFigDef> m_line_figures;
  std::vector<CFigDef> m_start_figures;
  std::vector<CFigDef> m_end_figures;
  std::uint32_t m_a = 0;
  std::uint32_t m_b = 1;
};
