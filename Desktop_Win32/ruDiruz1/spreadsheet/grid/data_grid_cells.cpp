/*
 * Keeps a grid's current cell and selected rows in step while the user moves about and rows come
 * and go. The move functions work out a target cell and pass it to set_current_cell, which decides
 * what becomes of the selection. row_inserted and row_deleted renumber the selection and the
 * current row along with the row count. simple_source_attribute stands apart and uses no grid
 * state.
 */
#include "spreadsheet/grid/data_grid_cells.h"

#include <algorithm>

namespace sheet_grid {

void Data_grid_cells::set_current_cell(int column, int row, bool ctrl) {
  if (m_multi && ctrl) {
    if (int at = 0; find_selected_row(row, at)) {
      // The return below leaves the current cell where it was, whether or not the row could be
      // dropped.
      if (m_selected.size() > 1) m_selected.erase(m_selected.begin() + at);
      return;
    }
    // The newest row goes to the front, so the selection is in no row order until sort_selection
    // runs.
    m_selected.insert(m_selected.begin(), row);
  } else {
    m_selected.assign(1, row);
  }
  m_column = column;
  m_row = row;
}

void Data_grid_cells::sort_selection() {
  // Compared as unsigned, a negative row sorts after the others: -1 counts as 4294967295.
  std::sort(m_selected.begin(), m_selected.end(),
            [](int a, int b) { return static_cast<unsigned>(a) < static_cast<unsigned>(b); });
}

bool Data_grid_cells::find_selected_row(int row, int& index) const noexcept {
  const auto it = std::find(m_selected.begin(), m_selected.end(), row);
  if (it == m_selected.end()) return false;
  index = static_cast<int>(it - m_selected.begin());
  return true;
}

void Data_grid_cells::row_inserted(int row) {
  // A row equal to m_rows is accepted and means appending.
  if (row < 0 || row > m_rows) return;
  ++m_rows;
  for (int& r : m_selected)
    if (r >= row) ++r;
  if (m_row >= row) m_row = std::min(m_row + 1, m_rows - 1);
}

void Data_grid_cells::row_deleted(int row) {
  if (row < 0 || row >= m_rows) return;
  --m_rows;
  // Erased before the shift below, which would otherwise give the following row the same number.
  if (int at = 0; find_selected_row(row, at)) m_selected.erase(m_selected.begin() + at);
  for (int& r : m_selected)
    if (r > row) --r;
  if (m_row > row) --m_row;
  // When the last row goes, the upper bound is held at 0, so the current row becomes 0 and not -1.
  m_row = std::clamp(m_row, 0, std::max(m_rows - 1, 0));
  if (m_selected.empty() && m_rows > 0) m_selected.assign(1, m_row);
}

void Data_grid_cells::move_next(bool ctrl) {
  if (m_columns <= 0 || m_rows <= 0) return;
  int c = m_column, r = m_row;
  if (c + 1 < m_columns) {
    ++c;
  } else if (r < m_rows - 1) {
    c = 0;
    ++r;
  }
  set_current_cell(c, r, ctrl);
}

void Data_grid_cells::move_previous(bool ctrl) {
  if (m_columns <= 0 || m_rows <= 0) return;
  int c = m_column, r = m_row;
  if (c > 0) {
    --c;
  } else if (r > 0) {
    c = m_columns - 1;
    --r;
  }
  set_current_cell(c, r, ctrl);
}

void Data_grid_cells::move_up(bool ctrl) {
  if (m_rows <= 0) return;
  set_current_cell(m_column, std::max(m_row - 1, 0), ctrl);
}

void Data_grid_cells::move_down(bool ctrl) {
  if (m_rows <= 0) return;
  set_current_cell(m_column, std::min(m_row + 1, m_rows - 1), ctrl);
}

std::string simple_source_attribute(std::string_view source) {
  constexpr std::size_t skipped = 5, longest = 255;
  // The first five characters are skipped, not compared. "self.Price" gives "Price"; "self.A.B"
  // gives "Unknown" because of the second dot.
  if (source.size() <= skipped) return "Unknown";
  const std::string_view name = source.substr(skipped);
  if (name.size() > longest) return "Unknown";
  const bool simple = std::all_of(name.begin(), name.end(),
                                  [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'z'); });
  return simple ? std::string(name) : std::string("Unknown");
}

}  // namespace sheet_grid
