/*
 * Hands out raw storage for tree index entries from a chain of large blocks, so the caller
 * constructs and ends the entries itself. Slots come from m_current, whose next_free runs up to
 * last_slot; allocate then moves along the chain and links a new block when there is no successor.
 * reset rewinds the blocks for reuse, and the destructor gives them back.
 */
#include "common/locks/tree_index_entry_pool.h"

#include <new>

static_assert(sizeof(tIndex_entry_pool::Block) % alignof(tIndex_entry_pool::Entry) == 0,
              "entry slots must be aligned after the block header");

Memory_manager& tIndex_entry_pool::manager() {
  if (!m_manager) m_manager = &thread_memory_manager();
  return *m_manager;
}

tIndex_entry_pool::Block* tIndex_entry_pool::new_block(void* memory, std::size_t granted) noexcept {
  auto* b = static_cast<Block*>(memory);
  // Only whole slots count: with a 32-byte header and 40-byte entries, 200 granted bytes give 4
  // slots and leave 8 unused.
  const std::size_t slots = (granted - sizeof(Block)) / sizeof(Entry);
  b->next_free = b->first_slot();
  b->last_slot = b->first_slot() + slots - 1;
  b->next_block = nullptr;
  b->unused = nullptr;
  return b;
}

void tIndex_entry_pool::link(Block* b) noexcept {
  if (m_current) {
    b->next_block = m_current->next_block;
    m_current->next_block = b;
  }
}

tIndex_entry_pool::Block* tIndex_entry_pool::make_block_by_strategy() {
  Memory_manager& m = manager();
  const std::size_t size = sizeof(Block) + m_entries_per_block * sizeof(Entry);
  std::size_t granted = 0;
  void* p = m.alloc_large_block_by_strategy_short_term(size, m.strategy(), size, 2 * size, &granted);
  return new_block(p, granted < size ? size : granted);
}

tIndex_entry_pool::Block* tIndex_entry_pool::add_block(std::size_t entries_per_block) {
  // A successor already in the chain is returned as it is, whatever entries_per_block asks for.
  if (m_current && m_current->next_block) return m_current->next_block;
  if (entries_per_block == 0) entries_per_block = 1;
  Memory_manager& m = manager();
  const std::size_t size = sizeof(Block) + entries_per_block * sizeof(Entry);
  std::size_t granted = 0;
  void* p = m.strategy() == Memory_manager::plain_large_blocks
                ? m.alloc_large_block(size, &granted)
                : m.alloc_large_block_short_term(size, 0x200C, size, 2 * size, &granted);
  Block* b = new_block(p, granted < size ? size : granted);
  if (m_current)
    link(b);
  else if (!m_first)
    m_first = m_current = b;
  return b;
}

void* tIndex_entry_pool::allocate() {
  if (!m_first) {
    Block* b = (m_current && m_current->next_block) ? m_current->next_block : make_block_by_strategy();
    m_first = m_current = b;
  }
  // A block is full once next_free has passed last_slot, which is inclusive. New blocks hold at
  // least one slot, so a fresh one ends the loop.
  while (m_current->next_free > m_current->last_slot) {
    if (!m_current->next_block) link(make_block_by_strategy());
    m_current = m_current->next_block;
  }
  ++m_count;
  return m_current->next_free++;
}

void tIndex_entry_pool::reset() noexcept {
  for (Block* b = m_first; b; b = b->next_block) b->next_free = b->first_slot();
  m_current = m_first;
  m_count = 0;
}

tIndex_entry_pool::~tIndex_entry_pool() {
  Block* b = m_first;
  while (b) {
    Block* next = b->next_block;
    Memory_manager::free_block(b);
    b = next;
  }
}
