#pragma once
// Block allocator of a thread heap. Every block carries a small header in
// front of it, so a block can be given back without knowing where it came from.

#include <atomic>
#include <cstddef>

struct VM_block_header {
  unsigned flags;    // VM_block_header::given_back_by_array, ::large_by_strategy
  std::size_t size;  // usable size granted

  static constexpr unsigned given_back_by_array = 1;
  static constexpr unsigned large_by_strategy = 2;
};

class Memory_manager {
public:
  static constexpr int plain_large_blocks = 8;

  explicit Memory_manager(int strategy = plain_large_blocks) noexcept : strategy_(strategy) {}
  Memory_manager(const Memory_manager&) = delete;
  Memory_manager& operator=(const Memory_manager&) = delete;

  int strategy() const noexcept { return strategy_; }

  // Plain blocks (flags 0).
  void* vm_alloc_default(std::size_t size);
  void vm_free_default(void* p) noexcept;

  // Small blocks an array gives back itself (flag 1).
  void* alloc_indexed_block(std::size_t size);
  void free_indexed_block(void* p) noexcept;

  // Large blocks (flags 0); `granted` receives the usable size.
  void* alloc_large_block(std::size_t size, std::size_t* granted);
  void* alloc_large_block_short_term(std::size_t size, int flags, std::size_t min_size, std::size_t max_size,
                                     std::size_t* granted);
  void free_large_block(void* p) noexcept;

  // Large blocks chosen by strategy (flags 1 | 2).
  void* alloc_large_block_by_strategy_default(std::size_t size, int strategy);
  void* alloc_large_block_by_strategy_short_term(std::size_t size, int strategy, std::size_t min_size,
                                                 std::size_t max_size, std::size_t* granted);
  void free_large_block_by_strategy(void* p) noexcept;

  // Gives back any block of any manager, whatever its kind.
  static void free_block(void* p) noexcept;

  static VM_block_header* get_vm_block_header(void* block) noexcept;

  // Blocks allocated and not yet given back, over all managers.
  static long live_blocks() noexcept;

private:
  static void* allocate(std::size_t size, unsigned flags);

  int strategy_;
};

struct Free_memory_blocks_buffer {
  // Blocks up to this size are served as indexed blocks.
  static constexpr std::size_t max_stored_size = 16 * 1024;
  static bool can_be_stored(std::size_t size) noexcept { return size != 0 && size <= max_stored_size; }
};

// The calling thread's heap's manager.
Memory_manager& thread_memory_manager();
