#pragma once
// Block pool of tree index entry slots: hands out entries in bulk without a
// heap call per entry. Blocks stay linked after a reset and are reused in
// order; they are given back when the pool is destroyed.

#include <cstddef>

#include "common/locks/tree_index.h"
#include "platform/viz_os/memory_manager.h"

class tIndex_entry_pool {
public:
  using Entry = tIndex_entry<Tree_data_item>;

  struct Block {
    Entry* next_free;  // next slot to hand out
    Entry* last_slot;  // last whole slot of the block
    Block* next_block;
    void* unused;

    Entry* first_slot() noexcept { return reinterpret_cast<Entry*>(this + 1); }
  };

  // A null manager stands for the calling thread's.
  explicit tIndex_entry_pool(std::size_t entries_per_block = 64, Memory_manager* manager = nullptr) noexcept
      : m_entries_per_block(entries_per_block ? entries_per_block : 1), m_manager(manager) {}
  ~tIndex_entry_pool();
  tIndex_entry_pool(const tIndex_entry_pool&) = delete;
  tIndex_entry_pool& operator=(const tIndex_entry_pool&) = delete;

  // Storage for one entry; the caller constructs the entry in it.
  void* allocate();
  // The current block's successor, or a new block linked after it.
  Block* add_block(std::size_t entries_per_block);
  // Starts handing out from the first block again; the caller has ended the
  // entries it constructed.
  void reset() noexcept;

  std::size_t handed_out() const noexcept { return m_count; }
  Block* first_block() const noexcept { return m_first; }
  Block* current_block() const noexcept { return m_current; }

private:
  Memory_manager& manager();
  Block* new_block(void* memory, std::size_t granted) noexcept;
  Block* make_block_by_strategy();
  void link(Block* b) noexcept;

  Block* m_first = nullptr;
  Block* m_current = nullptr;
  std::size_t m_count = 0;
  std::size_t m_entries_per_block;
  Memory_manager* m_manager;
};
