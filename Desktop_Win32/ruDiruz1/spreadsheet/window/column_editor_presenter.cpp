/*
 * Carries an edit of a list cell into the column editor and puts the cell back when the editor
 * refuses it. The editing methods keep the old value, write the new one into the table and then
 * hand it on: a property through write_property, a column's row through store_row. The table is
 * written first because store_row gives the editor the table and a row number, not the value. The
 * owner's list mode and the target decide together where a value goes. Owner and table are held by
 * reference, so both must outlive the presenter.
 */
#include "spreadsheet/window/column_editor_presenter.h"

#include <string>

#include "spreadsheet/window/column_editor_lists.h"
#include "spreadsheet/window/column_editor_properties.h"

namespace {

// A null cell and an empty one both give "", so the result of m_table.cell can be passed on
// untested.
std::string text_of(const variant* v) { return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string(); }

// The knobs' cell type of a combo column.
constexpr int combo_column = 2;

// A yes/no value is typed as it shows.
variant as_written(int kind, const variant& value) {
  if (kind != property_value_kind::yes_no) return value;
  const std::string typed = text_of(&value);
  // The match is exact: "yes" is not converted. A 0 or 1 coming from the toggle matches neither
  // word and passes unchanged.
  return typed == "Yes" ? variant(1) : typed == "No" ? variant(0) : value;
}

}  // namespace

bool Column_editor_presenter::is_cell_editable(int column, int row) const {
  // True implies that the cell exists; apply_cell_value and apply_user_input dereference it on
  // that promise.
  if (!m_table.cell(row, column)) return false;
  switch (m_list) {
    case List::templates:
      return false;
    case List::columns:
      return !(m_owner.list_mode() == column_list_mode::tree_levels && column == 0);
    case List::properties:
      return true;
  }
  return false;
}

bool Column_editor_presenter::write_property(const std::string& name, const variant& value, int target) {
  if (name.empty()) return false;
  int kind = property_value_kind::plain;
  // The setting is read just for its kind, which as_written needs to tell whether "Yes" means 1;
  // the value read is dropped.
  if (target == settings_target) {
    (void)m_owner.setting(name, kind);
    return m_owner.set_setting(name, as_written(kind, value));
  }
  // settings_target is negative too (-2), so it has to be handled before this test.
  if (target < 0) return false;
  if (m_owner.list_mode() == column_list_mode::tree_levels) {
    if (static_cast<std::size_t>(target) >= m_owner.tree_levels().size()) return false;
    // A level's value goes in as typed, without the yes/no step, and the answer depends on the
    // level's range alone.
    m_owner.value_to_expression_set(name, value, target);
    return true;
  }
  (void)m_owner.column_property(static_cast<std::size_t>(target), name, -1, kind);
  return m_owner.set_column_property(static_cast<std::size_t>(target), name, as_written(kind, value));
}

bool Column_editor_presenter::apply_choice(int column, int row, const std::string& chosen, int target) {
  const variant* cell = m_table.cell(row, column);
  if (!cell || m_list == List::templates) return false;
  const variant old = *cell;
  const variant picked(chosen.c_str());
  // Picking a name writes nothing to the column, level or settings; it changes just the two cells
  // of the row and the row's kind.
  if (m_list == List::properties && column == 0) {
    // a name: the row shows that property's value as the target has it
    int kind = -1;
    variant value = picked;
    if (target == settings_target) {
      value = m_owner.setting(chosen, kind);
    } else if (target >= 0 && m_owner.list_mode() == column_list_mode::tree_levels) {
      if (static_cast<std::size_t>(target) < m_owner.tree_levels().size())
        value = m_owner.expression_set_to_value(chosen, target);
    } else if (target >= 0) {
      value = m_owner.column_property(static_cast<std::size_t>(target), chosen, -1, kind);
    }
    (void)m_table.set_cell(row, 0, picked);
    (void)m_table.set_cell(row, 1, value);
    // On the tree level path, or without a target, kind is still -1 and the row keeps the kind it
    // had.
    if (kind >= 0) m_table.row(row)->kind = kind;
    return true;
  }
  (void)m_table.set_cell(row, column, picked);
  bool taken = false;
  if (m_list == List::properties) {
    // a value goes into a chosen column only; without one the cell shows it
    if (column != 1) return false;
    if (target < 0 || m_owner.list_mode() != column_list_mode::columns) return true;
    taken = write_property(text_of(m_table.cell(row, 0)), picked, target);
  } else
    taken = m_owner.list_mode() == column_list_mode::columns && store_row(row);
  if (!taken) (void)m_table.set_cell(row, column, old);
  return taken;
}

kernel::iTable_spreadsheet* Column_editor_presenter::prepare_dropdown(int column, int row, int target, int set,
                                                                     kernel::iTable_spreadsheet& types,
                                                                     kernel::iTable_spreadsheet& choices) {
  if (!m_table.cell(row, column)) return nullptr;
  if (m_list == List::columns) {
    if (m_table.cell_type(column) != combo_column) return nullptr;
    fill_type_list(types);
    return &types;
  }
  if (m_list != List::properties || column > 1) return nullptr;
  const std::string name = text_of(m_table.cell(row, 0));
  if (column == 1 && Column_editor::value_choices(name).empty()) return nullptr;
  const bool levels = m_owner.list_mode() == column_list_mode::tree_levels;
  // Column 3 chosen on set 1 asks for column 3, set 1; tree level 2 asks for column -1, set 2; the
  // settings row of the tree levels asks for -1 and -1.
  const bool settings = target == settings_target;
  // a level's names are its set's own
  fill_choice_list(m_owner, choices, column, settings, levels || settings ? -1 : target,
                   levels ? (settings ? -1 : target) : set, name);
  return &choices;
}

bool Column_editor_presenter::prepare_dropdown(Combo_popup_definition& definition, int column, int row, int target,
                                               int set, kernel::iTable_spreadsheet& types,
                                               kernel::iTable_spreadsheet& choices) {
  definition.list_table = prepare_dropdown(column, row, target, set, types, choices);
  definition.list_kind = Combo_popup_definition::kind_presenter_list;
  definition.list_flags |= Combo_popup_definition::kept_list_table;
  return true;
}

bool Column_editor_presenter::row_kind(const kernel::iTable_spreadsheet& list, int row) noexcept {
  return row >= 0 && row < list.row_count() && list.cell(row, 0) != nullptr;
}

bool Column_editor_presenter::apply_cell_value(int column, int row, const variant& value, int target) {
  if (!is_cell_editable(column, row)) return false;
  const variant old = *m_table.cell(row, column);
  (void)m_table.set_cell(row, column, value);
  // Stays false for a typed property name, so the old name returns below. In tree-level mode the
  // whole table is stored, not the edited row alone.
  bool taken = false;
  if (m_list == List::properties)
    taken = column == 1 && write_property(text_of(m_table.cell(row, 0)), value, target);
  else if (m_list == List::columns)
    taken = m_owner.list_mode() == column_list_mode::columns ? store_row(row) : m_owner.store_tree_rows(m_table);
  if (!taken) (void)m_table.set_cell(row, column, old);
  return taken;
}

bool Column_editor_presenter::apply_user_input(int column, int row, int target) {
  if (!is_cell_editable(column, row)) return false;
  if (m_list == List::properties && column != 1) return false;
  const variant old = *m_table.cell(row, column);
  variant toggled;
  // Runs before the table is touched, so the early return has nothing to put back.
  try {
    toggled = toggled_check_value(old);
  } catch (const variant_error&) {
    return false;  // a text that has no zero: the cell stays
  }
  (void)m_table.set_cell(row, column, toggled);
  // In tree-level mode the column list takes a typed value but no toggle, so the old value comes
  // back.
  const bool taken = m_list == List::properties
                         ? write_property(text_of(m_table.cell(row, 0)), toggled, target)
                         : m_owner.list_mode() == column_list_mode::columns && store_row(row);
  if (!taken) (void)m_table.set_cell(row, column, old);
  return taken;
}

bool Column_editor_presenter::store_row(int row) {
  // the simple list's row goes in by its places, the full list's by its names
  return m_owner.is_simple_editor() ? m_owner.on_list_row_edited(m_table, row) : m_owner.store_listed_row(m_table, row);
}

int Column_editor_presenter::insert_row() {
  if (m_list != List::properties) return -1;
  const int at = m_table.selected_row() + 1;
  m_table.insert_rows(at, 1);
  // Selects the name cell, since the new row has no name yet and write_property refuses an empty
  // one.
  m_table.select_cell(0, at);
  return at;
}

bool Column_editor_presenter::delete_selected_template() {
  // The selected row stands for a template in that list alone, hence the test before deleting.
  if (m_list == List::templates) (void)m_owner.delete_template(m_table.selected_row());
  return true;
}
