/*
 * Keeps the cells to print as plain pointers in registration order, skipping null and repeats, and
 * creates the one shared printer information on first use.
 */
#include "platform/vudure/grid_print.h"

#include <algorithm>

void Print_grid_info::register_spreadsheet_cell(iPrint_grid_cell* cell) {
  if (cell && std::find(m_cells.begin(), m_cells.end(), cell) == m_cells.end()) m_cells.push_back(cell);
}

void Print_grid_info::unregister_spreadsheet_cell(const iPrint_grid_cell* cell) noexcept {
  const auto at = std::find(m_cells.begin(), m_cells.end(), cell);
  if (at != m_cells.end()) m_cells.erase(at);
}

Printer_info& Printer_info::instance() {
  static Printer_info info;
  return info;
}
