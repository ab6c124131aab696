/*
 * Answers the sheet's questions about row extents, levels, cell types and cell text straight from
 * the presenter's window of visible rows. Each lookup checks its row number against visible_rows()
 * first and gives a neutral answer outside it: null, zero, empty text or the automatic type.
 */
#include "spreadsheet/presentation/presenter_sheet_rows.h"

Sheet_row* Presenter_sheet_rows::row_at(std::int32_t row) {
  if (row < 0 || row >= m_presenter->visible_rows()) return nullptr;
  const Row_window_entry& entry = m_presenter->row(row);
  // The member is reset because flags and marks are only or-ed in below; without this, a collapsed
  // or current mark would carry over from the row asked for before.
  m_row = Sheet_row{};
  m_row.extent = entry.height;
  m_row.level = entry.item.level;
  // group rows of each grouping level and the activity rows have sets of their own
  m_row.expression_set = entry.item.definition_level;
  if (entry.item.is_group_entry()) m_row.node_flags |= sheet_node_flag::group_row | sheet_node_flag::has_children;
  // a collapsed row shows its plus and no line down to its children
  if (entry.item.flags & kernel::tree_flags::collapsed) m_row.node_flags |= sheet_node_flag::collapsed;
  // With top_row() at 40, window row 3 is the current one when current_row() is 43.
  if (m_presenter->top_row() + row == m_presenter->current_row()) m_row.marks |= sheet_row_mark::current;
  return &m_row;
}

std::int32_t Presenter_sheet_rows::row_extent(std::int32_t row) const {
  if (row < 0 || row >= m_presenter->visible_rows()) return 0;
  return m_presenter->row(row).height;
}

const std::string& Presenter_sheet_rows::cell_text(std::int32_t row, std::int32_t column) const {
  static const std::string none;
  if (row < 0 || row >= m_presenter->visible_rows() || column < 0) return none;
  const Row_window_entry& entry = m_presenter->row(row);
  if (column >= static_cast<std::int32_t>(entry.values.size())) return none;
  return entry.values[static_cast<std::size_t>(column)];
}

Cell_type Presenter_sheet_rows::row_cell_type(std::int32_t row, std::int32_t column) const {
  if (!m_contract || !m_contract->preset || row < 0 || row >= m_presenter->visible_rows() || column < 0 ||
      column >= static_cast<std::int32_t>(m_contract->preset->columns.size()))
    return Cell_type::automatic;
  return m_contract->preset->columns[static_cast<std::size_t>(column)].get_set_cell_type(
      m_presenter->row(row).item.definition_level);
}
