// The cell font cache of a table: the cell font table the painter fills per
// column level, and the row font table of row styles (group headlines and
// summary rows), built once per store ticket.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/vudure/log_font.h"

namespace row_font_flag {
inline constexpr std::uint32_t font = 4;
inline constexpr std::uint32_t pen = 8;
}  // namespace row_font_flag

// A pen laid out as a Windows LOGPEN.
struct Row_font_pen {
  std::int32_t style = 0;
  std::int32_t width_x = 0;
  std::int32_t width_y = 0;
  std::uint32_t color = 0;
  friend bool operator==(const Row_font_pen&, const Row_font_pen&) = default;
};

struct Row_font_record {
  std::uint32_t flags = 0;
  std::uint32_t background = 0;
  CLogFont font;
  Row_font_pen pen;
  friend bool operator==(const Row_font_record&, const Row_font_record&) = default;
};

class Row_font_table {
public:
  // Appends for a negative position or the count, inserts inside the table,
  // grows the table for a position beyond it; answers the last index.
  std::int32_t insert(const Row_font_record& record, std::int32_t position);
  // Every resize starts a new generation: indices taken before are void.
  void resize(std::int32_t count);
  [[nodiscard]] std::uint32_t generation() const noexcept { return m_generation; }
  [[nodiscard]] std::int32_t count() const noexcept { return static_cast<std::int32_t>(m_records.size()); }
  [[nodiscard]] Row_font_record& operator[](std::int32_t i) { return m_records[i]; }
  [[nodiscard]] const Row_font_record& operator[](std::int32_t i) const { return m_records[i]; }

private:
  std::vector<Row_font_record> m_records;
  std::uint32_t m_generation = 0;
};

namespace row_style_flag {
inline constexpr std::uint8_t pen = 1;
inline constexpr std::uint8_t font = 2;
}  // namespace row_style_flag

struct Row_style {
  std::int32_t cached_index = -1;
  std::int32_t ticket = -1;
  std::uint32_t table_generation = 0;  // of the row font table the index points into
  std::uint16_t key = 0;               // (group level << 8) | expression set
  std::uint8_t flags = 0;
  std::uint32_t background = 0;
  std::uint32_t pen_color = 0;
  std::int16_t pen_width = 0;
  std::int16_t pen_style = 0;
  std::string face;
  std::uint32_t text_color = 0;
  std::int16_t points = 0;
  std::uint8_t style = 0;  // 1 bold, 2 italic, 4 underline
};

// Sorted ascending by key.
struct Row_style_table {
  std::vector<Row_style> styles;
  [[nodiscard]] std::int32_t find(std::uint16_t key) const noexcept;
};

// What the font lookup reads of a row's tree item.
struct Cell_font_row {
  std::uint32_t flags = 0;  // 0x20 summary row, 0x800 group headline row
  std::int32_t level = 1;
  std::uint8_t expression_set = 0;
  std::vector<bool> group_values;  // per group value: marked and not null
};

struct Cell_font_cache {
  Row_font_table row_fonts;
  Row_style_table* styles = nullptr;  // the presentation's row styles
  std::int32_t grouping_amount = 0;   // "Gantt grouping expressions amount"
  std::uint8_t summaries_background_mode = 0;
  const std::int32_t* store_ticket = nullptr;
  // The styles a table keeps for its presentation and what they were taken
  // from, and the store ticket it hands over.
  Row_style_table owned_styles;
  const void* styles_source = nullptr;
  std::int32_t ticket = 0;
  // The resolution and zoom the records were built for: another one empties
  // the table, so that every row font is built anew for it.
  std::int32_t records_logpixels_y = 0;
  std::int32_t records_zoom = 0;
};

// Builds a row font record from a style at a device's vertical resolution and zoom.
[[nodiscard]] Row_font_record build_row_font(const Row_style& style, std::int32_t logpixels_y, std::int32_t zoom);

struct Cell_font_context {
  Cell_font_cache* cache = nullptr;
  std::int32_t logpixels_y = 96;
  std::int32_t zoom = 10000;

  // The row font of a headline or summary row, or null. A style whose
  // record was built with an older ticket is rebuilt in its own slot.
  [[nodiscard]] const Row_font_record* cell_font_resolve(const Cell_font_row* row, std::uint32_t mode);

private:
  [[nodiscard]] const Row_font_record* lookup(const Cell_font_row& row, std::uint32_t mode);
};
