// The knobs of the column editor's three lists. Each owns a plain kernel
// table (`kernel::iTable_spreadsheet`) and refills it when the list's
// refresh commands reach it from the thread's update queue:
// - `Column_spreadsheet_knob`: one row per listed column (caption, the
//   source expression of every expression set, width, cell type, visible,
//   show icon), or in the tree-level mode a caption row and one row per
//   level with each column's source expression on that level. Moving to
//   another cell tells the property list what to show.
// - `Simple_column_spreadsheet_knob`: the same columns, only the first
//   expression set filled and no "*" mark; it tells nothing on a move.
// - `Property_spreadsheet_knob`: name and value rows of a column on an
//   expression set, of a tree level or of the general settings, only what
//   differs from the defaults (a few rows always).
// - `Template_spreadsheet_knob`: the column templates sorted by caption,
//   or the attributes or associations of a type.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/presentation/table_spreadsheet.h"
#include "spreadsheet/presentation/knob_interface.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/window/column_editor.h"

// Fill flags of a column list command.
namespace column_fill_flag {
inline constexpr std::int32_t keep_columns = 0x1;  // refill the rows only, keep the selection
inline constexpr std::int32_t wide = 0x40;         // wide caption column
inline constexpr std::int32_t own_rows = 0x80;     // first expression and type columns keep option 0x20 off
}  // namespace column_fill_flag

// Flags of a property list command.
namespace property_list_flag {
inline constexpr std::int32_t keep_rows = 0x8;
inline constexpr std::int32_t restore_selection = 0x10;
inline constexpr std::int32_t next_row = 0x20;
}  // namespace property_list_flag

// Flags of a template list command.
namespace template_list_flag {
inline constexpr std::int32_t keep_columns = 0x1;
inline constexpr std::int32_t attributes = 0x2;
inline constexpr std::int32_t associations = 0x4;
}  // namespace template_list_flag

class Column_spreadsheet_knob : public Spreadsheet_manipulator_knob {
public:
  explicit Column_spreadsheet_knob(Column_editor& editor) : m_editor(editor) {}
  [[nodiscard]] kernel::iTable_spreadsheet& table() noexcept { return m_table; }
  [[nodiscard]] const kernel::iTable_spreadsheet& table() const noexcept { return m_table; }

  // The columns' rows; a null preset leaves the table empty.
  virtual void fill_rows(kernel::iTable_spreadsheet& table, const kernel::Column_preset_definition* preset,
                         std::int32_t flags);
  // The tree levels' rows: a caption row, then one per level.
  void fill_expression_rows(kernel::iTable_spreadsheet& table, const kernel::Auto_collector_instructions* instructions,
                            const kernel::Column_preset_definition* preset, std::int32_t flags);
  void apply_change(const Column_knob_command& command);
  int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient* client, int flag) override;
  // The current cell moved to (column, row) of the table: tells the property
  // list (and the template list) what to show; nothing for the cell told last.
  virtual void follow_cell(int column, int row);

protected:
  void build_column_list_columns(kernel::iTable_spreadsheet& table, int sets, std::int32_t flags);
  void build_expression_list_columns(kernel::iTable_spreadsheet& table, int columns);
  // The columns' rows in the order the editor lists them: every expression
  // set and the "*" mark of a column that sets its cells' types, or (the
  // simple list) the first set only and no mark.
  void fill_listed_rows(kernel::iTable_spreadsheet& table, const kernel::Column_preset_definition* preset,
                        std::int32_t flags, bool every_set);
  Column_editor& m_editor;
  kernel::iTable_spreadsheet m_table;
  int m_reported_column = -1;
  int m_reported_row = -1;
};

class Simple_column_spreadsheet_knob final : public Column_spreadsheet_knob {
public:
  using Column_spreadsheet_knob::Column_spreadsheet_knob;
  void fill_rows(kernel::iTable_spreadsheet& table, const kernel::Column_preset_definition* preset,
                 std::int32_t flags) override;
  void follow_cell(int, int) override {}
};

class Property_spreadsheet_knob final : public Spreadsheet_manipulator_knob {
public:
  [[nodiscard]] kernel::iTable_spreadsheet& table() noexcept { return m_table; }
  [[nodiscard]] const kernel::iTable_spreadsheet& table() const noexcept { return m_table; }
  void apply_command(const Property_list_command& command);
  int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient* client, int flag) override;
  void fill_column_rows(kernel::iTable_spreadsheet& table, const kernel::Column_definition_record* column, int set);
  void fill_level_rows(kernel::iTable_spreadsheet& table, const Tree_preview_item* level);
  void fill_settings_rows(kernel::iTable_spreadsheet& table,
                          const kernel::General_spreadsheet_presentation_settings* settings);
  // The name (column 0) of a row, empty past the rows.
  [[nodiscard]] std::string row_name(int row) const;

private:
  kernel::iTable_spreadsheet m_table;
};

// What the template list shows.
namespace template_list_content {
inline constexpr int nothing = 0, attributes = 1, associations = 2, templates = 3;
}  // namespace template_list_content

class Template_spreadsheet_knob final : public Spreadsheet_manipulator_knob {
public:
  explicit Template_spreadsheet_knob(Column_editor& editor) : m_editor(editor) {}
  [[nodiscard]] kernel::iTable_spreadsheet& table() noexcept { return m_table; }
  [[nodiscard]] const kernel::iTable_spreadsheet& table() const noexcept { return m_table; }
  void apply_command(const Template_list_command& command);
  int process_change_list(std::uint32_t code, Update_content_commands* list, CFitClient* client, int flag) override;
  void fill_template_rows(kernel::iTable_spreadsheet& table, const kernel::Column_templates_definition* templates,
                          std::int32_t flags);
  // Attribute (flag 2) or association (flag 4) rows of a type.
  void refill_rows(kernel::iTable_spreadsheet& table, const kernel::qType* type, std::int32_t flags);

private:
  Column_editor& m_editor;
  kernel::iTable_spreadsheet m_table;
};

// The preset box's list: a "col_preset" column ("Preset name") and one row
// per saved preset of the editor's presentation, as they are now (a name
// held by several repositories once each time); earlier rows are dropped.
void fill_preset_list(const Column_editor& editor, kernel::iTable_spreadsheet& table);
// The preset box's drop-down: that list refilled, as the popup definition
// it opens from (the presenter-list mode, a table of rows the editor keeps).
void prepare_preset_dropdown(const Column_editor& editor, kernel::iTable_spreadsheet& table,
                             Combo_popup_definition& definition);

// The type list of the column list's type cells: a "col_type" column
// ("Type") and the cell types "TEXT" on, written once: a table that has rows
// already is left as it is.
void fill_type_list(kernel::iTable_spreadsheet& table);

// The choice list of the property list's cell being edited: its one column
// "col_property". For the name cell (column 0) the names the selection takes
// under the caption "Property": every setting, a tree level's (column -1 and
// a set of a level), a column's on a set or its six own ones without one;
// for the value cell (column 1) the values of "Gantt summary column", "Combo
// force none" and "Type" or "Cell type" under the list's caption. The value
// cell of any other property leaves the list as its previous fill made it.
void fill_choice_list(const Column_editor& editor, kernel::iTable_spreadsheet& table, int cell_column, bool settings,
                      int column, int set, std::string_view property);
// The texts of a one-column list's rows.
[[nodiscard]] std::vector<std::string> list_texts(const kernel::iTable_spreadsheet& table);

// The name the template list gives a member's kind: "long", "string", ...,
// an association's target type name ("item" for none), else "variant".
[[nodiscard]] std::string attribute_type_name(std::uint32_t kind, const kernel::qType* target);
// -1, 0 or 1 by caption in collation order; an empty caption sorts first.
[[nodiscard]] int compare_column_definition_names(const kernel::Column_definition_record* entry,
                                                  const kernel::Column_definition_record* key);
// The first of the numbers sorted ascending not below the key, the last
// index when all are below it, -1 for none.
[[nodiscard]] int find_by_number(std::span<const std::int32_t> numbers, std::int32_t key) noexcept;
