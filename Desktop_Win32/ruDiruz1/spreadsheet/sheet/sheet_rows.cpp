/*
 * Looks up rows and cell types in plain vectors, checking indexes first, so the side tables may be
 * shorter than the row list.
 */
#include "spreadsheet/sheet/sheet_rows.h"

Sheet_row* Sheet_row_list::row_at(std::int32_t row) {
  if (row < 0 || row >= row_count()) return nullptr;
  if (static_cast<std::size_t>(row) < empty.size() && empty[row]) return nullptr;
  // Points into the vector: growing it can invalidate the pointer.
  return &rows[row];
}

Cell_type Sheet_row_list::row_cell_type(std::int32_t row, std::int32_t column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= cell_types.size()) return Cell_type::automatic;
  const auto& r = cell_types[row];
  if (column < 0 || static_cast<std::size_t>(column) >= r.size()) return Cell_type::automatic;
  return r[column];
}
