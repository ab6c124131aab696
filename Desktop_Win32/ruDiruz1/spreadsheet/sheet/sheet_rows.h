// What the view geometry reads of the stored rows of a spreadsheet: the rows
// around the visible part, row 0 being the first stored row. The presenter
// implements iSheet_rows over its row window; Row_store is the ring of
// fixed-size blocks that holds the entries.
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
  // The cell type the row's expression set gives a column; 0 when none.
  [[nodiscard]] virtual Cell_type row_cell_type(std::int32_t row, std::int32_t column) const {
    return Cell_type::automatic;
  }
};

// Ring of blocks of entry pointers. Blocks never move: rows added at either
// end move the ring index of row 0 instead. Entries are not owned.
struct Row_store {
  std::int32_t element_kind = 0;
  std::int32_t block_size = 32;
  std::int32_t row_count = 0;
  std::int32_t first_offset = 0;
  std::int32_t first_block = -1;
  std::vector<std::vector<Sheet_row*>> blocks;  // the ring, blocks.size() = ring size
};

[[nodiscard]] std::int32_t row_store_first_block_count(const Row_store& store) noexcept;
[[nodiscard]] std::int32_t row_store_block_index(const Row_store& store, std::int32_t n) noexcept;
[[nodiscard]] inline std::int32_t row_store_size(const Row_store& store) noexcept { return store.row_count; }
[[nodiscard]] inline const std::vector<std::vector<Sheet_row*>>& row_store_blocks(const Row_store& store) noexcept {
  return store.blocks;
}
// Block and slot of a stored row; false when the row or the ring does not
// hold it (outside 0..row count-1, no blocks, a block shorter than the slot).
bool row_store_locate(const Row_store& store, std::int32_t row, std::int32_t& block, std::int32_t& slot) noexcept;
// The row's entry pointer place, or null when the store does not hold it.
[[nodiscard]] Sheet_row* const* row_store_entry(const Row_store& store, std::int32_t row) noexcept;
// The row's extent in its entry, or null for an empty slot.
[[nodiscard]] const std::int32_t* row_store_row_metrics(const Row_store& store, std::int32_t row) noexcept;

// iSheet_rows over a Row_store.
class Row_store_rows final : public iSheet_rows {
public:
  explicit Row_store_rows(Row_store& store) : m_store(&store) {}
  [[nodiscard]] std::int32_t row_count() const override { return m_store->row_count; }
  [[nodiscard]] Sheet_row* row_at(std::int32_t row) override;
  using iSheet_rows::row_at;

private:
  Row_store* m_store;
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
