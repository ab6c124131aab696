// What the view geometry reads of the stored rows of a spreadsheet: the rows
// around the visible part, row 0 being the first stored row. The presenter
// implements iSheet_rows over its row window, a ring of fixed-size blocks
// (Block_ring, located by block_ring_locate).
#pragma once

#include <cstdint>
#include <vector>

#include "spreadsheet/sheet/sheet_codes.h"

// One stored row as the geometry, the painter and the update pass see it.
struct Sheet_row {
  std::uint8_t marks = sheet_row_mark::filled;
  std::int32_t extent = 0;          // along the row axis, layout units
  std::int32_t level = 1;           // tree level, top rows 1
  std::uint32_t node_flags = 0;     // sheet_node_flag
  bool changed = false;             // the tree item's change bit
  std::int32_t expression_set = 0;  // row's set of column expressions
};

class iSheet_rows {
public:
  virtual ~iSheet_rows() = default;
  [[nodiscard]] virtual std::int32_t row_count() const = 0;
  // Null for an empty slot or a row outside the store.
  [[nodiscard]] virtual Sheet_row* row_at(std::int32_t row) = 0;
  [[nodiscard]] const Sheet_row* row_at(std::int32_t row) const { return const_cast<iSheet_rows*>(this)->row_at(row); }
  // The row's extent alone (0 where row_at gives null): what the geometry
  // sums for every cell rectangle, so a source may answer it cheaper.
  [[nodiscard]] virtual std::int32_t row_extent(std::int32_t row) const {
    const Sheet_row* r = row_at(row);
    return r ? r->extent : 0;
  }
  // The cell type the row's expression set gives a column; 0 when none.
  [[nodiscard]] virtual Cell_type row_cell_type(std::int32_t row, std::int32_t column) const {
    return Cell_type::automatic;
  }
};

// iSheet_rows over a plain vector, for views that hold few rows.
class Sheet_row_list final : public iSheet_rows {
public:
  std::vector<Sheet_row> rows;
  std::vector<bool> empty;  // empty[n]: slot n holds no row
  // (row, column) -> cell type; 0 none
  std::vector<std::vector<Cell_type>> cell_types;

  [[nodiscard]] std::int32_t row_count() const override { return static_cast<std::int32_t>(rows.size()); }
  [[nodiscard]] Sheet_row* row_at(std::int32_t row) override;
  using iSheet_rows::row_at;
  [[nodiscard]] Cell_type row_cell_type(std::int32_t row, std::int32_t column) const override;
};
