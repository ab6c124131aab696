// What the sheet painter reads of a table besides its rows: per visible cell
// its value, display text, cell type and marks; per row its paint state; per
// column its title, sort marks, summary value and font settings. The table
// (through its presenter) implements iSheet_cell_source.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/paint/paint_codes.h"
#include "spreadsheet/sheet/sheet_codes.h"
#include "spreadsheet/paint/cell_bitmap.h"
#include "spreadsheet/sheet/cell_fonts.h"

// A cell value as the renderers distinguish it.
struct Cell_value {
  enum class Kind : std::uint8_t { empty, integer, boolean, string, number, date, item_reference, span };
  Kind kind = Kind::empty;
  bool is_null = false;
  std::int64_t integer = 0;  // integer, boolean, item reference, time span (minutes)
  double number = 0;         // number, date
  std::string text;          // string; the display text of an item reference and a time span

  [[nodiscard]] static Cell_value of_long(std::int64_t v) {
    Cell_value c;
    c.kind = Kind::integer;
    c.integer = v;
    return c;
  }
  [[nodiscard]] static Cell_value of_bool(bool v) {
    Cell_value c;
    c.kind = Kind::boolean;
    c.integer = v ? 1 : 0;
    return c;
  }
  [[nodiscard]] static Cell_value of_number(double v) {
    Cell_value c;
    c.kind = Kind::number;
    c.number = v;
    return c;
  }
  [[nodiscard]] static Cell_value of_date(double v) {
    Cell_value c;
    c.kind = Kind::date;
    c.number = v;
    return c;
  }
  [[nodiscard]] static Cell_value of_string(std::string v) {
    Cell_value c;
    c.kind = Kind::string;
    c.text = std::move(v);
    return c;
  }
};

// The value as a whole number: integers as they are, strings through atoi,
// numbers truncated; every other kind and a null value 0.
[[nodiscard]] std::int64_t whole_number(const Cell_value& v) noexcept;
// Missing, empty or null, or a string of length 0.
[[nodiscard]] bool cell_value_is_blank(const Cell_value* v) noexcept;
// The plain text form of a value.
[[nodiscard]] std::string value_text(const Cell_value& v);
[[nodiscard]] bool is_numeric_kind(const Cell_value& v) noexcept;

struct Sheet_cell_content {
  Cell_value value;
  std::optional<std::string> display;       // the presenter's display text
  std::optional<Cell_type> cell_type;       // a level's own cell type; none: the column's
  std::uint32_t marks = 0;                  // cell_content_mark
  std::optional<std::int64_t> icon;         // the number of the cell's icon (a project picture)
  std::optional<std::uint32_t> text_color;  // conditional texts and circles: the interval colour
};

// Paint state of a row beyond what iSheet_rows gives.
struct Sheet_row_paint {
  bool selected = false;
  bool unnumbered = false;
  std::uint32_t continuation[2] = {0, 0};  // tree-line continuation masks
  // Depth of the row that follows in display order (after a collapsed row,
  // the next one at its level); -1 when none follows.
  std::int32_t next_depth = -1;
};

// Font settings of a column level as the store holds them (texts; empty: not set).
struct Column_font_settings {
  std::string face, size, bold, italic, underline, alignment, text_color, background;
};

struct Row_grouping;
struct Sheet_grouping_settings;
struct Group_attributes;

class iSheet_cell_source {
public:
  virtual ~iSheet_cell_source() = default;
  virtual void cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) = 0;
  [[nodiscard]] virtual Sheet_row_paint row_paint(std::int32_t row) { return {}; }
  [[nodiscard]] virtual std::string column_title(std::int32_t column) { return {}; }
  // 0x1000 sorted, 0x2000 descending.
  [[nodiscard]] virtual std::uint32_t column_sort_flags(std::int32_t column) { return 0; }
  // The accumulated value shown in the summary band; none when not bound.
  [[nodiscard]] virtual std::optional<std::string> summary_value(std::int32_t column) { return std::nullopt; }
  // Normal (group false) or group font settings of a column level; false: none.
  virtual bool column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) {
    return false;
  }
  // Store-wide ticket; font indices computed with another ticket are stale.
  [[nodiscard]] virtual std::int32_t store_ticket() { return 0; }
  // Type-to-search: the text typed so far and the visible row of the entry it
  // found last; false when there is none.
  virtual bool search_state(std::string& text, std::int32_t& row) { return false; }
  // The project's picture of a number (icons and bitmap cells), decoded;
  // null when the project has none of that number or it cannot be read.
  [[nodiscard]] virtual const Cell_bitmap* picture(std::int64_t number) { return nullptr; }
  // Cell type 0 decided from the first painted value: kept by the column.
  virtual void set_column_cell_type(std::int32_t column, Cell_type type) {}
  // The row's font record of its row style (group headlines and summary
  // rows) at a device's vertical resolution and zoom; mode 1 for
  // backgrounds, lines and cells, 0 for group headlines and ribbon borders.
  // Null when the row has none.
  [[nodiscard]] virtual const Row_font_record* row_font(std::int32_t row, std::uint32_t mode, std::int32_t logpixels_y,
                                                        std::int32_t zoom) {
    return nullptr;
  }
  // A SAMPLE cell: the column's source expression evaluated on every child
  // of the row that has a store item, in order.
  [[nodiscard]] virtual std::vector<std::string> sample_values(std::int32_t column, std::int32_t row) { return {}; }
  // Grouping of the presentation, read once per paint; false: not grouped.
  virtual bool grouping_settings(Sheet_grouping_settings& out) { return false; }
  // Grouping key values and count bytes of a row; false when it has none.
  virtual bool row_grouping(std::int32_t row, Row_grouping& out) { return false; }
  // A long setting of a column: 63 "Ribbon group level", 71 "Ribbon label
  // space" (layout units); 0 when not set.
  [[nodiscard]] virtual std::int32_t column_long(std::int32_t column, std::int32_t id) { return 0; }
  // The attributes of a group headline row; null when it gets none.
  [[nodiscard]] virtual const Group_attributes* group_attributes(std::int32_t row) { return nullptr; }
  // The widest text of the tracked column: whether a row's width is still
  // wanted (it has not set the widest yet), and a row's width in pixels.
  [[nodiscard]] virtual bool wants_text_width(std::int32_t row) { return false; }
  virtual void offer_text_width(std::int32_t row, std::int32_t width) {}
};
