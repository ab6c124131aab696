// What the sheet painter reads of a frame's table: its cells' values and
// display texts typed by the cell types of the presentation's columns preset,
// the column levels' fonts, the columns' sort marks and summary values, the
// current row as the selected one and the column titles; and the layout of
// the frame's next paint.
#pragma once

#include <functional>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/paint/sheet_cell_source.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/table_grouping.h"

// Column expression ids read for painting.
namespace paint_column_expr {
inline constexpr int font_face = 6;              // .. 13: size, bold, italic, underline, align, text colour, background
inline constexpr int group_font_face = 52;       // .. 59: the same for group rows
inline constexpr int colour_intervals = 45;      // "from to colour; ..."
inline constexpr int no_not_editable_mark = 65;  // "Don't draw not editable mark"
inline constexpr int hash_when_long = 67;
}  // namespace paint_column_expr

// Sort marks in the flag word of a column definition.
namespace column_sort_flag {
inline constexpr std::uint32_t sorted = 0x1000;
inline constexpr std::uint32_t descending = 0x2000;
}  // namespace column_sort_flag

// The bytes of a project bitmap by number; false when there is none.
using Project_bitmap_lookup = std::function<bool(std::int64_t id, std::vector<std::uint8_t>& out)>;

class Table_cell_source final : public iSheet_cell_source {
public:
  // The store's change count is the font ticket; without a store the fonts
  // are built once per painter.
  explicit Table_cell_source(Spreadsheet_table& table, const kernel::qStore* store = nullptr)
      : m_table(&table), m_store(store) {}

  void set_bitmaps(Project_bitmap_lookup bitmaps) { m_bitmaps = std::move(bitmaps); }

  // Rows from the presenter's top row, columns from 0.
  void cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) override;
  [[nodiscard]] Sheet_row_paint row_paint(std::int32_t row) override;
  [[nodiscard]] std::string column_title(std::int32_t column) override;
  [[nodiscard]] std::uint32_t column_sort_flags(std::int32_t column) override;
  // The column's "=acc n" accumulator over the top-level groups of the data set.
  [[nodiscard]] std::optional<std::string> summary_value(std::int32_t column) override;
  bool column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) override;
  [[nodiscard]] std::int32_t store_ticket() override;
  // The table's running type-to-search and the visible row of its match.
  bool search_state(std::string& text, std::int32_t& row) override;
  bool bitmap_bytes(std::int64_t id, std::vector<std::uint8_t>& out) override;
  [[nodiscard]] std::vector<std::string> sample_values(std::int32_t column, std::int32_t row) override;

private:
  [[nodiscard]] const kernel::Column_definition_record* column_record(std::int32_t column) const;
  bool not_editable(const kernel::Column_definition_record& c, const kernel::Tree_data_item& row);
  Spreadsheet_table* m_table;
  const kernel::qStore* m_store;
  Project_bitmap_lookup m_bitmaps;
  kernel::Property_path_evaluator m_evaluator;

public:
  // Grouping (table_grouping.h): a longer-lived one keeps the group memos
  // from paint to paint; else the source's own.
  void set_grouping(Table_grouping* grouping) noexcept { m_grouping = grouping ? grouping : &m_own_grouping; }
  bool grouping_settings(Sheet_grouping_settings& out) override { return m_grouping->grouping_settings(out); }
  bool row_grouping(std::int32_t row, Row_grouping& out) override { return m_grouping->row_grouping(row, out); }
  [[nodiscard]] std::int32_t column_long(std::int32_t column, std::int32_t id) override {
    return m_grouping->column_long(column, id);
  }
  [[nodiscard]] const Group_attributes* group_attributes(std::int32_t row) override {
    return m_grouping->group_attributes(row);
  }

private:
  Table_grouping m_own_grouping{*m_table, m_store};
  Table_grouping* m_grouping = &m_own_grouping;
};

// A cell text as the value of a cell of the type: check boxes read "True",
// "true" and "-1" as true (and any text through its number); the swatch,
// pattern, line and circle types keep the text (their renderers take its
// number); everything else is the text itself.
[[nodiscard]] Cell_value typed_cell_value(Cell_type cell_type, const std::string& text);

// The value of accumulator k over the top-level groups: sums and counts
// added, minimum and maximum of the groups' values; false when no group has one.
bool total_of_groups(const std::vector<kernel::Group_record>& groups, kernel::Accumulation kind, std::size_t k,
                     double& out);

// The frame's columns (cell types, widths, visibility and flags from the
// presentation's columns preset) and the settings of a layout over its view,
// its zoom and its horizontal scroll; the current row counted from the top
// row, -1 when it is not shown; the current column the type-to-search's
// column while one runs, else -1.
void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& settings);
