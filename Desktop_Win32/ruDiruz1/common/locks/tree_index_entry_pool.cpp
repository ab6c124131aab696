#include "common/locks/tree_index_entry_pool.h"

#include <new>

static_assert(sizeof(tIndex_entry_pool::Block) % alignof(tIndex_entry_pool::Entry) == 0,
              "entry slots must be aligned after the block header");

Memory_manager& tIndex_entry_pool::manager() {
  if (!manager_) manager_ = &thread_memory_manager();
  return *manager_;
}

tIndex_entry_pool::Block* tIndex_entry_pool::new_block(void* memory, std::size_t granted) noexcept {
  auto* b = static_cast<Block*>(memory);
  const std::size_t slots = (granted - sizeof(Block)) / sizeof(Entry);
  b->next_free = b->first_slot();
  b->last_slot = b->first_slot() + slots - 1;
  b->next_block = nullptr;
  b->unused = nullptr;
  return b;
}

void tIndex_entry_pool::link(Block* b) noexcept {
  if (current_) {
    b->next_block = current_->next_block;
    current_->next_block = b;
  }
}

tIndex_entry_pool::Block* tIndex_entry_pool::make_block_by_strategy() {
  Memory_manager& m = manager();
  const std::size_t size = sizeof(Block) + entries_per_block_ * sizeof(Entry);
  std::size_t granted = 0;
  void* p = m.alloc_large_block_by_strategy_short_term(size, m.strategy(), size, 2 * size, &granted);
  return new_block(p, granted < size ? size : granted);
}

tIndex_entry_pool::Block* tIndex_entry_pool::add_block(std::size_t entries_per_block) {
  if (current_ && current_->next_block) return current_->next_block;
  if (entries_per_block == 0) entries_per_block = 1;
  Memory_manager& m = manager();
  const std::size_t size = sizeof(Block) + entries_per_block * sizeof(Entry);
  std::size_t granted = 0;
  void* p = m.strategy() == Memory_manager::plain_large_blocks
                ? m.alloc_large_block(size, &granted)
                : m.alloc_large_block_short_term(size, 0x200C, size, 2 * size, &granted);
  Block* b = new_block(p, granted < size ? size : granted);
  if (current_)
    link(b);
  else if (!first_)
    first_ = current_ = b;
  return b;
}

void* tIndex_entry_pool::allocate() {
  if (!first_) {
    Block* b = (current_ && current_->next_block) ? current_->next_block : make_block_by_strategy();
    first_ = current_ = b;
  }
  while (current_->next_free > current_->last_slot) {
    if (!current_->next_block) link(make_block_by_strategy());
    current_ = current_->next_block;
  }
  ++count_;
  return current_->next_free++;
}

void tIndex_entry_pool::reset() noexcept {
  for (Block* b = first_; b; b = b->next_block) b->next_free = b->first_slot();
  current_ = first_;
  count_ = 0;
}

tIndex_entry_pool::~tIndex_entry_pool() {
  Block* b = first_;
  while (b) {
    Block* next = b->next_block;
    Memory_manager::free_block(b);
    b = next;
  }
}
