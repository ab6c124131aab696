/*
 * Serves every kind of block from one malloc path, allocate, which puts a header in front, and
 * takes them all back through free_block. The kinds differ only in their header flags and in how
 * the size is chosen. No block is tied to a manager object, and the live count is shared by the
 * process.
 */
#include "platform/viz_os/memory_manager.h"
#include "platform/viz_os/thread_heap.h"

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Header room in front of every block, keeping the block maximally aligned.
constexpr std::size_t header_room =
    (sizeof(VM_block_header) + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);

std::atomic<long> g_live_blocks{0};

}  // namespace

void* Memory_manager::allocate(std::size_t size, unsigned flags) {
  // Keeps header_room + size from wrapping round to a small allocation.
  if (size > static_cast<std::size_t>(-1) - header_room) throw std::bad_alloc();
  // A request for 0 bytes still gets one byte behind the header, while the header records 0.
  void* raw = std::malloc(header_room + (size == 0 ? 1 : size));
  if (!raw) throw std::bad_alloc();
  auto* header = static_cast<VM_block_header*>(raw);
  header->flags = flags;
  header->size = size;
  g_live_blocks.fetch_add(1);
  return static_cast<char*>(raw) + header_room;
}

void Memory_manager::free_block(void* p) noexcept {
  if (!p) return;
  g_live_blocks.fetch_sub(1);
  // p must be the very pointer allocate returned, since the start of the malloc block is found by
  // stepping back header_room bytes.
  std::free(static_cast<char*>(p) - header_room);
}

VM_block_header* Memory_manager::get_vm_block_header(void* block) noexcept {
  if (!block) return nullptr;
  return reinterpret_cast<VM_block_header*>(static_cast<char*>(block) - header_room);
}

long Memory_manager::live_blocks() noexcept { return g_live_blocks.load(); }

void* Memory_manager::vm_alloc_default(std::size_t size) { return allocate(size, 0); }
void Memory_manager::vm_free_default(void* p) noexcept { free_block(p); }

void* Memory_manager::alloc_indexed_block(std::size_t size) {
  return allocate(size, VM_block_header::given_back_by_array);
}
void Memory_manager::free_indexed_block(void* p) noexcept { free_block(p); }

void* Memory_manager::alloc_large_block(std::size_t size, std::size_t* granted) {
  void* p = allocate(size, 0);
  if (granted) *granted = size;
  return p;
}

void* Memory_manager::alloc_large_block_short_term(std::size_t size, int, std::size_t min_size, std::size_t max_size,
                                                   std::size_t* granted) {
  std::size_t want = std::max(size, min_size);
  // A maximum below size is ignored, so the grant is never smaller than the request. For size 100
  // and minimum 256, a maximum of 200 grants 200, but a maximum of 50 leaves 256.
  if (max_size != 0 && max_size >= size) want = std::min(want, max_size);
  void* p = allocate(want, 0);
  if (granted) *granted = want;
  return p;
}

void Memory_manager::free_large_block(void* p) noexcept { free_block(p); }

void* Memory_manager::alloc_large_block_by_strategy_default(std::size_t size, int) {
  // The strategy argument is not used; the flags alone mark the block.
  return allocate(size, VM_block_header::given_back_by_array | VM_block_header::large_by_strategy);
}

void* Memory_manager::alloc_large_block_by_strategy_short_term(std::size_t size, int, std::size_t min_size,
                                                               std::size_t max_size, std::size_t* granted) {
  std::size_t want = std::max(size, min_size);
  if (max_size != 0 && max_size >= size) want = std::min(want, max_size);
  void* p = allocate(want, VM_block_header::given_back_by_array | VM_block_header::large_by_strategy);
  if (granted) *granted = want;
  return p;
}

void Memory_manager::free_large_block_by_strategy(void* p) noexcept { free_block(p); }

Memory_manager& thread_memory_manager() { return thread_heap()->memory_manager(); }
