#include "spreadsheet/window/column_editor_presenter.h"

#include <string>

#include "spreadsheet/window/column_editor_properties.h"

namespace {

std::string text_of(const variant* v) { return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string(); }

}  // namespace

bool Column_editor_presenter::is_cell_editable(int column, int row) const {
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
  if (name.empty() || target < 0) return false;
  if (m_owner.list_mode() == column_list_mode::tree_levels) {
    if (static_cast<std::size_t>(target) >= m_owner.tree_levels().size()) return false;
    m_owner.value_to_expression_set(name, value, target);
    return true;
  }
  int kind = property_value_kind::plain;
  (void)m_owner.column_property(static_cast<std::size_t>(target), name, -1, kind);
  // a yes/no value is typed as it shows
  const std::string typed = text_of(&value);
  const variant written = kind != property_value_kind::yes_no ? value
                          : typed == "Yes"                     ? variant(1)
                          : typed == "No"                      ? variant(0)
                                                               : value;
  return m_owner.set_column_property(static_cast<std::size_t>(target), name, written);
}

bool Column_editor_presenter::apply_cell_value(int column, int row, const variant& value, int target) {
  if (!is_cell_editable(column, row)) return false;
  const variant old = *m_table.cell(row, column);
  (void)m_table.set_cell(row, column, value);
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
  try {
    toggled = toggled_check_value(old);
  } catch (const variant_error&) {
    return false;  // a text that has no zero: the cell stays
  }
  (void)m_table.set_cell(row, column, toggled);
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
  m_table.select_cell(0, at);
  return at;
}

bool Column_editor_presenter::delete_selected_template() {
  if (m_list == List::templates) (void)m_owner.delete_template(m_table.selected_row());
  return true;
}
