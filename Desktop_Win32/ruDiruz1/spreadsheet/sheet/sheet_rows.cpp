#include "spreadsheet/sheet/sheet_rows.h"

std::int32_t row_store_first_block_count(const Row_store& store) noexcept {
  return store.block_size - store.first_offset;
}

std::int32_t row_store_block_index(const Row_store& store, std::int32_t n) noexcept {
  const auto ring = static_cast<std::int32_t>(store.blocks.size());
  if (ring == 0) return -1;
  return (store.first_block + n) % ring;
}

bool row_store_locate(const Row_store& store, std::int32_t row, std::int32_t& block, std::int32_t& slot) noexcept {
  const auto ring = static_cast<std::int32_t>(store.blocks.size());
  if (row < 0 || row >= store.row_count || ring == 0 || store.block_size <= 0 || store.first_block < 0) return false;
  const std::int32_t p = row + store.first_offset;
  if (p < store.block_size) {
    block = store.first_block;
    slot = p;
  } else {
    const std::int32_t q = p - store.block_size;
    block = (store.first_block + q / store.block_size + 1) % ring;
    slot = q % store.block_size;
  }
  return block < ring && slot < static_cast<std::int32_t>(store.blocks[block].size());
}

Sheet_row* const* row_store_entry(const Row_store& store, std::int32_t row) noexcept {
  std::int32_t block = 0, slot = 0;
  if (!row_store_locate(store, row, block, slot)) return nullptr;
  return &store.blocks[block][slot];
}

const std::int32_t* row_store_row_metrics(const Row_store& store, std::int32_t row) noexcept {
  Sheet_row* const* entry = row_store_entry(store, row);
  if (!entry || !*entry || !((*entry)->marks & sheet_row_mark::filled)) return nullptr;
  return &(*entry)->extent;
}

Sheet_row* Row_store_rows::row_at(std::int32_t row) {
  Sheet_row* const* entry = row_store_entry(*m_store, row);
  if (!entry || !*entry || !((*entry)->marks & sheet_row_mark::filled)) return nullptr;
  return *entry;
}

Sheet_row* Sheet_row_list::row_at(std::int32_t row) {
  if (row < 0 || row >= row_count()) return nullptr;
  if (static_cast<std::size_t>(row) < empty.size() && empty[row]) return nullptr;
  return &rows[row];
}

Cell_type Sheet_row_list::row_cell_type(std::int32_t row, std::int32_t column) const {
  if (row < 0 || static_cast<std::size_t>(row) >= cell_types.size()) return Cell_type::automatic;
  const auto& r = cell_types[row];
  if (column < 0 || static_cast<std::size_t>(column) >= r.size()) return Cell_type::automatic;
  return r[column];
}
