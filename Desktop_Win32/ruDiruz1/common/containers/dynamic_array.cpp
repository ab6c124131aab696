/*
 * Supplies the shared empty headers and the block allocation behind dynamic_array. Sizes come from
 * block_bytes, blocks from one of two allocators, and free_block finds the matching release from
 * the block's own header.
 */
#include "common/containers/dynamic_array.h"

#include "platform/viz_os/memory_manager.h"

// Entry g: count 0, spare 0, not owned, growth exponent g. Never written.
const dynamic_array_header realloc_factors[dynamic_array_max_growth + 1] = {
    {0, 0, 0, 0},  {0, 0, 0, 1},  {0, 0, 0, 2},  {0, 0, 0, 3},  {0, 0, 0, 4},  {0, 0, 0, 5},  {0, 0, 0, 6},
    {0, 0, 0, 7},  {0, 0, 0, 8},  {0, 0, 0, 9},  {0, 0, 0, 10}, {0, 0, 0, 11}, {0, 0, 0, 12}, {0, 0, 0, 13},
    {0, 0, 0, 14}, {0, 0, 0, 15}, {0, 0, 0, 16}, {0, 0, 0, 17}, {0, 0, 0, 18}, {0, 0, 0, 19}, {0, 0, 0, 20},
    {0, 0, 0, 21}, {0, 0, 0, 22}, {0, 0, 0, 23}, {0, 0, 0, 24}};

namespace dynamic_array_detail {

std::size_t block_bytes(std::size_t elements, std::size_t element_size) {
  // Dividing instead of multiplying keeps the test itself from overflowing; an oversized request
  // throws rather than wrapping to a small block.
  if (element_size != 0 && elements > (static_cast<std::size_t>(-1) - elements_offset) / element_size)
    throw std::bad_alloc();
  return elements_offset + elements * element_size;
}

void* alloc_sized_block(std::size_t bytes) {
  Memory_manager& m = thread_memory_manager();
  // The size alone decides between an indexed block and a large one.
  void* p = Free_memory_blocks_buffer::can_be_stored(bytes)
                ? m.alloc_indexed_block(bytes)
                : m.alloc_large_block_by_strategy_default(bytes, m.strategy());
  if (!p) throw std::bad_alloc();
  return p;
}

void* alloc_plain_block(std::size_t bytes) {
  void* p = thread_memory_manager().vm_alloc_default(bytes);
  if (!p) throw std::bad_alloc();
  return p;
}

void free_block(void* block) noexcept {
  Memory_manager& m = thread_memory_manager();
  const VM_block_header* h = Memory_manager::get_vm_block_header(block);
  // Blocks without this flag, or without a header, go back through the default release. Flagged
  // ones need the second flag to tell large from indexed.
  if (h && (h->flags & VM_block_header::given_back_by_array)) {
    if (h->flags & VM_block_header::large_by_strategy)
      m.free_large_block_by_strategy(block);
    else
      m.free_indexed_block(block);
  } else {
    m.vm_free_default(block);
  }
}

}  // namespace dynamic_array_detail
