/*
 * Builds the records of a grid's columns, either from a bare source expression or from a stored
 * column definition. For a stored one, read_presentation runs the column's Basic code and collects
 * the variables it sets, then the definition's own fields are filled in. Both ways end in
 * apply_row_type, which derives the attribute and value kind from the source, so the source and
 * stored type must be set before it. source_column and shown_column then serve the sheet that
 * displays the columns.
 */
#include "spreadsheet/grid/data_grid_column.h"

#include <exception>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/grid_type_def.h"
#include "platform/kernel/object_model/q_type.h"
#include "spreadsheet/grid/data_grid_cells.h"

namespace sheet_grid {

namespace {

constexpr std::int32_t date_code = 6, check_code = 7, reference_code = 259;

// Empty, null and object values give 0, and so does a conversion that throws, so a variable the
// presentation code left unset reads as 0.
std::int32_t integer_of(const basic_value& v) {
  if (v.is_empty() || v.is_null() || v.is_object()) return 0;
  try {
    return v.to_long();
  } catch (const std::exception&) {
    return 0;
  }
}

// The text counterpart of integer_of, with an empty string in place of 0.
std::string text_of(const basic_value& v) {
  if (v.is_empty() || v.is_null() || v.is_object()) return {};
  try {
    return v.to_string();
  } catch (const std::exception&) {
    return {};
  }
}

void read_presentation(Data_grid_column& c, Viz_interpreter& vm, const std::string& code) {
  auto run = [&vm](std::string_view text) {
    try {
      vm.EvaluateCode(text);
    } catch (const basic_exeption&) {
      // dropped: the variables are read as they stand
    }
  };
  // The variables live in the interpreter and not in the column, so the reset procedure has to run
  // ahead of this column's code.
  if (vm.runtime().find_or_load_procedure("_ppReset")) run("_ppReset");
  run(code);
  auto text = [&vm](std::string_view name) { return text_of(vm.GetValue(name)); };
  auto integer = [&vm](std::string_view name) { return integer_of(vm.GetValue(name)); };
  c.presentation_type = integer("_ppType");
  // The palette flags are read for type 1 alone; for other types they keep the record's default of
  // false.
  if (c.presentation_type == 1) {
    c.user_palette_mode = integer("_ppUserPaletteMode") != 0;
    c.lock_palette_mode = integer("_ppLockPaletteMode") != 0;
  }
  c.collection = text("_ppCollection");
  c.select_action = text("_ppSelectAction");
  c.on_header_click = text("_ppOnHdrClick");
  c.new_data_action = text("_ppNewDataAction");
  c.combo_columns_source = text("_ppComboColumnsSource");
  c.combo_main_column = text("_ppComboMainColumn");
  c.combo_focus_item = text("_ppComboFocusItem");
  c.combo_items_type = text("_ppComboItemsType");
  c.combo_context = integer("_ppComboContext");
  c.control_format = text("_ppCtrlFormat");
  c.state_expression = text("_ppStateExpression");
  c.icon_expression = text("_ppIconExpression");
  c.combo_width = integer("_ppComboWidth");
  c.combo_height = integer("_ppComboHeight");
  c.type_accepted = text("_ppTypeAccepted");
}

}  // namespace

int column_kind_of_type_code(std::int32_t code) noexcept {
  switch (code) {
    case date_code: return column_kind::date;
    case check_code: return column_kind::check;
    case reference_code: return column_kind::list;
    default: return column_kind::text;
  }
}

// 0 and 1 both end up as text, but they differ for apply_row_type: 0 means no such attribute and
// lets the stored type decide, while 1 means the attribute was found and settles it. The check
// code is not among the results, so a check column gets its kind from the stored type.
std::int32_t attribute_type_code(const kernel::qType& type, const std::string& attribute) {
  const kernel::Property_def* p = type.Lookup(attribute);
  if (!p) return 0;
  switch (p->kind) {
    case kernel::Property_kind::date: return date_code;
    case kernel::Property_kind::item_ref: return reference_code;
    default: return 1;
  }
}

void apply_row_type(Data_grid_column& c, const kernel::qType* row_type) {
  c.attribute = c.source.empty() ? std::string("Unknown") : simple_source_attribute(c.source);
  // For "self.Born" with a date attribute Born the code is 6, a date. For "self.A+1" the plus sign
  // gives "Unknown" and code 0, so a stored type of 7 makes it a check.
  const std::int32_t code = c.attribute != "Unknown" && row_type ? attribute_type_code(*row_type, c.attribute) : 0;
  // a source naming no attribute of the rows: the stored column says what it shows
  c.value_kind = column_kind_of_type_code(code != 0 ? code : c.stored_type);
}

Data_grid_source_column Data_grid_column::source_column() const {
  Data_grid_source_column s;
  s.caption = caption.empty() ? name : caption;
  s.source = source;
  s.destination = destination;
  s.width = width;
  // The sheet's column uses 0 for text; the other kinds keep their numbers.
  s.kind = value_kind == column_kind::text ? 0 : value_kind;
  s.format = control_format;
  s.list = collection;
  return s;
}

Data_grid_column make_data_grid_column(const kernel::qType* row_type, std::string name, std::string source) {
  Data_grid_column c;
  c.source = std::move(source);
  c.name = std::move(name);
  c.caption = c.name;
  // An empty source counts as simple here, although its attribute stays "Unknown".
  c.simple_source = c.source.empty() || simple_source_attribute(c.source) != "Unknown";
  apply_row_type(c, row_type);
  return c;
}

Data_grid_column make_data_grid_column(const kernel::qType* row_type, const kernel::CGridColumnDef& def,
                                       Viz_interpreter* basic) {
  Data_grid_column c;
  if (!def.getPresentation().empty() && basic) read_presentation(c, *basic, def.getPresentation());
  c.source = def.getSourceExpr();
  c.destination = def.getDestExpr();
  // a stored width of 0 (or less) is the type's: not given
  c.width = def.width > 0 ? def.width : width_not_given;
  c.name = def.getName();
  c.caption = def.getCaption();
  c.visible = def.visible;
  // Must come before apply_row_type, which falls back on this code.
  if (def.stored) c.stored_type = def.stored->type;
  apply_row_type(c, row_type);
  // The format set by the presentation code wins; the definition's format only fills a gap.
  if (c.control_format.empty()) c.control_format = def.getFormat();
  return c;
}

// index is counted down only on visible columns with a source, because && stops at the first false
// test. With A, hidden B and C, index 1 drops to 0 at A, skips B and matches C. The pointer refers
// into the vector, so it is void once the vector reallocates.
Data_grid_column* shown_column(std::vector<Data_grid_column>& columns, int index) noexcept {
  if (index < 0) return nullptr;
  for (Data_grid_column& c : columns)
    if (c.visible && !c.source.empty() && index-- == 0) return &c;
  return nullptr;
}

}  // namespace sheet_grid
