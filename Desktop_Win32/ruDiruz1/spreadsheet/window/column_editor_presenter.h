// What the cells of the column editor's lists do when the user edits them.
// A value typed into the property list's value cell goes into the property
// of that name of the chosen column (or tree level); one no property takes
// leaves the old value in the cell. An edited row of the column list is read
// back into its column (the simple editor's by the places of its cells). A double click on a yes/no cell writes the other
// value. The template list and the names of the property list take no edit,
// nor does the level column of the tree levels. Rows and columns are the
// tables' own, from 0; `target` is the column (or level) the column list has
// chosen, -1 for none, or `settings_target` while the tree levels' caption
// row stands for the general settings: the property list then writes them.
// A row picked from a list cell's drop-down names a property (its row then
// shows that property's value), gives a named property's value (written
// into a chosen column; without one the cell only shows it), or gives a
// column's cell type.
#pragma once

#include <string>

#include "platform/kernel/presentation/table_spreadsheet.h"
#include "spreadsheet/presentation/presenter_interfaces.h"
#include "spreadsheet/window/column_editor.h"

class Column_editor_presenter {
public:
  enum class List { columns, properties, templates };
  static constexpr int settings_target = -2;
  Column_editor_presenter(Column_editor& owner, kernel::iTable_spreadsheet& table, List list) noexcept
      : m_owner(owner), m_table(table), m_list(list) {}

  [[nodiscard]] bool is_cell_editable(int column, int row) const;
  // True when the value went in; false leaves the cell as it was.
  bool apply_cell_value(int column, int row, const variant& value, int target);
  // The yes/no toggle; false when the cell cannot take the other value.
  bool apply_user_input(int column, int row, int target);
  // A row's text picked from the drop-down of cell (column, row); false
  // when nothing took it (the cell is left as it was).
  bool apply_choice(int column, int row, const std::string& chosen, int target);
  // Fills the drop-down that cell (column, row) opens and answers it: the
  // column list's type cells drop the cell types (`types`); the property
  // list's name cell the names its target takes, its value cell the values
  // of its property (`choices`; `set` is the expression set the column
  // list's chosen cell shows, -1 for none). Null where no list drops: other
  // cells, the template list, a value whose property has no value list.
  kernel::iTable_spreadsheet* prepare_dropdown(int column, int row, int target, int set, kernel::iTable_spreadsheet& types,
                                               kernel::iTable_spreadsheet& choices);
  // The same as the popup definition the drop-down opens from: its list
  // table (null where no list drops), the presenter-list mode (528) and the
  // bits of a table of rows the editor keeps (table_rows | kept_table), the
  // bits it had staying set. True in every case.
  bool prepare_dropdown(Combo_popup_definition& definition, int column, int row, int target, int set,
                        kernel::iTable_spreadsheet& types, kernel::iTable_spreadsheet& choices);
  // Whether a row of a dropped list can be taken: one the list holds.
  [[nodiscard]] static bool row_kind(const kernel::iTable_spreadsheet& list, int row) noexcept;
  // F3: an empty property row below the selected one, its place answered
  // (-1 elsewhere; the column list adds a column through the editor).
  int insert_row();
  // Delete in the template list: the chosen template goes (see
  // Column_editor::delete_template); true in every case.
  bool delete_selected_template();

private:
  bool write_property(const std::string& name, const variant& value, int target);
  bool store_row(int row);
  Column_editor& m_owner;
  kernel::iTable_spreadsheet& m_table;
  List m_list;
};
