// What the sheet painter reads of a frame's table: its cells' values as the
// cell sensors hold them, typed (numbers, dates, booleans, items), with their
// display texts and the column's marks and icons; the column levels' fonts,
// the row styles' fonts, the columns' sort marks and summary values, the
// project's pictures, the tree lines of the rows and the column titles; and
// the layout and paint settings of the frame's next paint.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/paint/paint_rules.h"
#include "spreadsheet/paint/sheet_cell_source.h"
#include "spreadsheet/sheet/cell_fonts.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/window/spreadsheet_frame.h"
#include "spreadsheet/window/table_grouping.h"

// Column expression ids read for painting.
namespace paint_column_expr {
inline constexpr int format = 3;
inline constexpr int font_face = 6;  // .. 13: size, bold, italic, underline, align, text colour, background
inline constexpr int icon = 20;
inline constexpr int colour_intervals = 45;      // "from to colour; ..."
inline constexpr int group_font_face = 52;       // .. 59: the same for group rows
inline constexpr int no_not_editable_mark = 65;  // "Don't draw not editable mark"
inline constexpr int hash_when_long = 67;
inline constexpr int accumulator_format = 72;
}  // namespace paint_column_expr

// Sort marks in the flag word of a column definition.
namespace column_sort_flag {
inline constexpr std::uint32_t sorted = 0x1000;
inline constexpr std::uint32_t descending = 0x2000;
}  // namespace column_sort_flag

// The icon a group headline row without a store item shows.
inline constexpr std::int64_t group_row_icon = 27;

// The project's pictures by number (store items of type "sysPicture": Number
// and Content), decoded once and kept until the store changes. A number may
// name no picture, or one whose bytes are no picture: both give null.
class Project_pictures {
public:
  static constexpr const char* type_name = "sysPicture";
  [[nodiscard]] const Cell_bitmap* find(kernel::qStore& store, std::int64_t number);
  [[nodiscard]] std::size_t decoded() const noexcept { return m_decodes; }

private:
  const kernel::qStore* m_store = nullptr;
  std::uint64_t m_changes = 0;
  std::map<std::int64_t, std::optional<Cell_bitmap>> m_pictures;
  std::size_t m_decodes = 0;
};

// A platform value as the painter's cell value: integers, booleans, numbers,
// dates and time spans keep their kind; an item reference carries the item's
// display text; a memory block has no value. The pointer kind is read as the
// integer it points to (0 when null or not aligned): no value is ever taken
// for an address further on.
[[nodiscard]] Cell_value cell_value_of(const variant& value);

class Table_cell_source final : public iSheet_cell_source {
public:
  // The store's change count is the font ticket; without a store the fonts
  // are built once per painter.
  explicit Table_cell_source(Spreadsheet_table& table, kernel::qStore* store = nullptr)
      : m_table(&table), m_store(store) {}

  // Longer-lived caches of the control: decoded pictures and the row fonts
  // of the presentation's row styles; else the source's own, for one paint.
  void set_pictures(Project_pictures* pictures) noexcept { m_pictures = pictures ? pictures : &m_own_pictures; }
  void set_row_fonts(Cell_font_cache* cache) noexcept { m_row_fonts = cache ? cache : &m_own_row_fonts; }

  // Rows from the presenter's top row, columns from 0.
  void cell(std::int32_t column, std::int32_t row, Sheet_cell_content& out) override;
  [[nodiscard]] Sheet_row_paint row_paint(std::int32_t row) override;
  // The caption; one that starts with "@" is a Basic expression whose value is shown.
  [[nodiscard]] std::string column_title(std::int32_t column) override;
  [[nodiscard]] std::uint32_t column_sort_flags(std::int32_t column) override;
  // The column's "=acc n" accumulator over the top-level groups of the data set.
  [[nodiscard]] std::optional<std::string> summary_value(std::int32_t column) override;
  bool column_font(std::int32_t column, std::int32_t level, bool group, Column_font_settings& out) override;
  [[nodiscard]] std::int32_t store_ticket() override;
  // The table's running type-to-search and the visible row of its match.
  bool search_state(std::string& text, std::int32_t& row) override;
  [[nodiscard]] const Cell_bitmap* picture(std::int64_t number) override;
  // The widest text of the data sheet's tracked column, kept by the presenter.
  [[nodiscard]] bool wants_text_width(std::int32_t row) override;
  void offer_text_width(std::int32_t row, std::int32_t width) override;
  void set_column_cell_type(std::int32_t column, Cell_type type) override;
  [[nodiscard]] const Row_font_record* row_font(std::int32_t row, std::uint32_t mode, std::int32_t logpixels_y,
                                                std::int32_t zoom) override;
  [[nodiscard]] std::vector<std::string> sample_values(std::int32_t column, std::int32_t row) override;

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
  [[nodiscard]] const kernel::Column_definition_record* column_record(std::int32_t column) const;
  [[nodiscard]] const kernel::Tree_data_item* row_item(std::int32_t row) const;
  [[nodiscard]] variant sensor_value(std::int32_t column, std::int32_t row) const;
  [[nodiscard]] variant group_row_value(const kernel::Column_definition_record& c, std::int32_t column,
                                        std::int32_t row) const;
  bool not_editable(const kernel::Column_definition_record& c, const kernel::Tree_data_item& row);
  [[nodiscard]] std::optional<std::int64_t> cell_icon(const kernel::Column_definition_record& c,
                                                      const kernel::Tree_data_item& row);
  void apply_display_expressions(const kernel::Column_definition_record& c, const kernel::Tree_data_item& row,
                                 const variant& value, Sheet_cell_content& out);
  // A Basic expression on an item (null: none) through the table's
  // interpreter; without one, a property path on the item.
  bool evaluate(const kernel::qItem* item, const std::string& expression, variant& out);
  void read_tree_lines();

  Spreadsheet_table* m_table;
  kernel::qStore* m_store;
  kernel::Property_path_evaluator m_evaluator;
  Project_pictures m_own_pictures;
  Project_pictures* m_pictures = &m_own_pictures;
  Cell_font_cache m_own_row_fonts;
  Cell_font_cache* m_row_fonts = &m_own_row_fonts;
  // Tree lines of the visible rows, read once per source.
  bool m_tree_lines_read = false;
  std::vector<Sheet_row_paint> m_tree_lines;
  Table_grouping m_own_grouping{*m_table, m_store};
  Table_grouping* m_grouping = &m_own_grouping;
};

// A cell text as the value of a cell of the type: check boxes read "True",
// "true" and "-1" as true (and any text through its number); everything else
// is the text itself.
[[nodiscard]] Cell_value typed_cell_value(Cell_type cell_type, const std::string& text);

// The value of accumulator k over the top-level groups: sums and counts
// added, minimum and maximum of the groups' values; false when no group has one.
bool total_of_groups(const std::vector<kernel::Group_record>& groups, kernel::Accumulation kind, std::size_t k,
                     double& out);

// Tree-line continuation masks and following depths of a run of rows of an
// index, `count` rows from `first` (Sheet_row_paint's continuation and
// next_depth): for tree levels 2..31 bit 32 - level of the first mask, for
// 32..63 bit 63 - level of the second, set when a later row of that level
// follows before any shallower one.
void index_tree_lines(const kernel::Index_set& index, long first, long count, std::vector<Sheet_row_paint>& out);

// The row styles of a tree definition as the cell fonts look them up (sorted
// by key).
[[nodiscard]] Row_style_table row_style_table(const std::vector<kernel::Row_style_definition>& styles);

// The frame's columns (cell types, widths, visibility and flags from the
// presentation's columns preset) and the settings of a layout over its view,
// its zoom and its horizontal scroll; the current row counted from the top
// row, -1 when it is not shown; the current column the type-to-search's
// column while one runs, else -1.
void frame_layout(Spreadsheet_frame& frame, Sheet_column_set& columns, Sheet_layout_settings& settings);
// The paint settings of the frame's presentation: the painter flags (tree
// lines, tree icons, not-editable marks, grid lines), the default cell style
// (font, row and column lines, band colour), bold summary lines and the
// number of the first row shown.
void frame_paint_settings(Spreadsheet_frame& frame, Sheet_paint_settings& out);
