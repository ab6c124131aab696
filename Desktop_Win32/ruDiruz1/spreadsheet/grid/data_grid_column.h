// One column of a data grid as its creator gives it: name, caption, the
// source and destination expressions, width and visibility, the kind of value
// the row type's attribute gives, and the presentation parameters that the
// column's presentation code leaves in the "_pp" variables. The sheet's column
// (`source_column`) is what the bound sheet shows of it: a check, list or
// date cell for those kinds, the format the presentation gives, and the list
// of the presentation's collection.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "spreadsheet/grid/data_grid_sheet.h"

class Viz_interpreter;
namespace kernel {
class qType;
struct CGridColumnDef;
}  // namespace kernel

namespace sheet_grid {

// Value kinds of a column.
namespace column_kind {
inline constexpr int text = 1;
inline constexpr int check = 2;
inline constexpr int list = 3;
inline constexpr int date = 6;
}  // namespace column_kind

// The kind a type code gives: 6 a date, 7 a check, 259 a list; any other text.
[[nodiscard]] int column_kind_of_type_code(std::int32_t code) noexcept;
// The type code of an attribute of the type (6 a date, 259 a reference);
// 0 when the type has no such attribute.
[[nodiscard]] std::int32_t attribute_type_code(const kernel::qType& type, const std::string& attribute);

struct Data_grid_column {
  std::string name;
  std::string caption;
  int value_kind = column_kind::text;
  std::string source;
  std::string destination;
  int width = 200;  // pixels, 0 included; `width_not_given`: the sheet's default
  bool visible = true;
  bool simple_source = false;
  std::string attribute = "Unknown";
  std::int32_t presentation_type = 0;
  std::string collection, select_action, combo_columns_source, combo_items_type;
  std::int32_t combo_context = 0;
  std::int32_t combo_width = 0, combo_height = 0;
  std::string combo_focus_item, new_data_action, combo_main_column, state_expression, icon_expression,
      type_accepted, on_header_click, control_format;
  bool user_palette_mode = false, lock_palette_mode = false;
  // Where the kind came from when no attribute gave it: the stored column's type code.
  std::int32_t stored_type = 0;

  // The sheet's column: its caption, expressions and width, the cell kind of
  // the value kind, the format and the list of the presentation.
  [[nodiscard]] Data_grid_source_column source_column() const;
};

// The record the bound sheet shows as its column `index` (0-based): the
// visible columns with a source, in order; null past the last.
[[nodiscard]] Data_grid_column* shown_column(std::vector<Data_grid_column>& columns, int index) noexcept;

// The attribute the column's source names and the kind it gives in the row
// type (none: text, or the stored column's type when the row type lacks it).
void apply_row_type(Data_grid_column& column, const kernel::qType* row_type);

// A column of a source expression (width 200, caption the name). The value
// kind is that of the attribute a simple source names in the row type.
[[nodiscard]] Data_grid_column make_data_grid_column(const kernel::qType* row_type, std::string name,
                                                     std::string source);
// A column of a stored column definition: its presentation code run in the
// interpreter ("_ppReset" first when there is one; a Basic error is dropped
// and the variables read as they stand), then the definition's fields. A
// source naming no attribute of the row type takes its kind from the stored
// column's type.
[[nodiscard]] Data_grid_column make_data_grid_column(const kernel::qType* row_type, const kernel::CGridColumnDef& def,
                                                     Viz_interpreter* basic);

}  // namespace sheet_grid
