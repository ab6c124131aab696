/*
 * Replaces the global operator new and delete with an allocator for small blocks. A request is
 * rounded up to a size class and served from that class's free list, then from the uncut rest of
 * its newest slab, then from a new slab, and falls back to malloc when none of these yields a
 * block. Delete tells the two sources apart by address and finds the class in a per-slab table.
 * Each class has its own lock; the region lock covers set-up and the handing out of slabs.
 */
#include "shell/app/win/small_block_heap.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace small_block_heap {
namespace {

constexpr std::size_t grain = 16;  // every block is aligned to it
constexpr std::size_t classes = largest / grain;
constexpr std::size_t slab_bytes = 64 * 1024;
constexpr std::size_t reserve_bytes = std::size_t{16} << 30;  // address range only
constexpr std::size_t commit_step = std::size_t{4} << 20;
constexpr std::size_t slabs = reserve_bytes / slab_bytes;

class Spin_lock {
public:
  void lock() noexcept {
    while (m_held.exchange(true, std::memory_order_acquire))
      while (m_held.load(std::memory_order_relaxed)) ::SwitchToThread();
  }
  void unlock() noexcept { m_held.store(false, std::memory_order_release); }

private:
  std::atomic<bool> m_held{false};
};

struct Guard {
  explicit Guard(Spin_lock& l) noexcept : lock(l) { lock.lock(); }
  ~Guard() { lock.unlock(); }
  Spin_lock& lock;
};

// Written over the first bytes of a freed block, so a block must be able to hold a pointer; the
// smallest has 16 bytes.
struct Free_block {
  Free_block* next;
};

struct Size_class {
  Spin_lock lock;
  Free_block* free = nullptr;
  char* next = nullptr;  // the untouched rest of the class's newest slab
  char* end = nullptr;
};

// Zero-initialised before any constructor runs: operator new may be called
// from the runtime's start-up before this file's statics are constructed.
constinit Size_class g_classes[classes];
constinit Spin_lock g_region_lock;
constinit std::atomic<int> g_state{0};  // 0 not tried, 1 ready, 2 no range
constinit char* g_base = nullptr;
constinit char* g_limit = nullptr;
constinit char* g_committed = nullptr;
constinit std::atomic<char*> g_used{nullptr};  // read by the range check without the lock
constinit std::uint8_t* g_slab_class = nullptr;  // per slab: its class + 1

bool ready() noexcept {
  // The acquire load pairs with the release stores below, so a thread that reads 1 also sees the
  // base, limit and table without taking the lock.
  const int state = g_state.load(std::memory_order_acquire);
  if (state != 0) return state == 1;
  Guard guard(g_region_lock);
  if (g_state.load(std::memory_order_relaxed) == 0) {
    void* range = ::VirtualAlloc(nullptr, reserve_bytes, MEM_RESERVE, PAGE_NOACCESS);
    void* table = range ? ::VirtualAlloc(nullptr, slabs, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE) : nullptr;
    if (range && table) {
      g_base = g_committed = static_cast<char*>(range);
      g_used.store(g_base, std::memory_order_relaxed);
      g_limit = g_base + reserve_bytes;
      g_slab_class = static_cast<std::uint8_t*>(table);
      g_state.store(1, std::memory_order_release);
    } else {
      if (range) ::VirtualFree(range, 0, MEM_RELEASE);
      g_state.store(2, std::memory_order_release);
    }
  }
  return g_state.load(std::memory_order_relaxed) == 1;
}

// A new slab for class c, or null when the range is used up.
char* new_slab(std::size_t c) noexcept {
  // Runs with a class lock held, so the order is class lock, then region lock; taking a class lock
  // in here could deadlock.
  Guard guard(g_region_lock);
  char* slab = g_used.load(std::memory_order_relaxed);
  if (slab + slab_bytes > g_limit) return nullptr;
  if (slab + slab_bytes > g_committed) {
    // A failed commit leaves g_used where it was, so a later request can try the same slab again.
    if (!::VirtualAlloc(g_committed, commit_step, MEM_COMMIT, PAGE_READWRITE)) return nullptr;
    g_committed += commit_step;
  }
  g_slab_class[static_cast<std::size_t>(slab - g_base) / slab_bytes] = static_cast<std::uint8_t>(c + 1);
  g_used.store(slab + slab_bytes, std::memory_order_release);
  return slab;
}

void* take(std::size_t size) noexcept {
  if (size > largest || !ready()) return nullptr;
  // Sizes 1 to 16 give class 0, 17 gives class 1 and 1024 gives class 63; a zero size takes a
  // 16-byte block.
  const std::size_t c = size == 0 ? 0 : (size - 1) / grain;
  const std::size_t bytes = (c + 1) * grain;
  Size_class& sc = g_classes[c];
  Guard guard(sc.lock);
  if (Free_block* block = sc.free) {
    sc.free = block->next;
    return block;
  }
  // A tail too short for a block stays unused: 48-byte blocks fit 1365 times in a slab and leave
  // 16 bytes.
  if (sc.next + bytes > sc.end || !sc.next) {
    char* slab = new_slab(c);
    if (!slab) return nullptr;
    sc.next = slab;
    sc.end = slab + slab_bytes;
  }
  void* block = sc.next;
  sc.next += bytes;
  return block;
}

bool in_range(const void* p) noexcept {
  const char* at = static_cast<const char*>(p);
  return g_state.load(std::memory_order_acquire) == 1 && at >= g_base && at < g_used.load(std::memory_order_acquire);
}

// Tries again after each call of the new handler, which may have freed memory; with no handler
// installed it throws. malloc is asked for at least 1 byte, so a null result means failure.
void* allocate(std::size_t size) {
  for (;;) {
    if (void* p = take(size)) return p;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void release(void* p) noexcept {
  if (!p) return;
  if (!in_range(p)) {
    std::free(p);
    return;
  }
  // The block rejoins the class that cut its slab; slabs are not handed back to the region.
  const std::size_t c = g_slab_class[static_cast<std::size_t>(static_cast<char*>(p) - g_base) / slab_bytes] - 1u;
  Size_class& sc = g_classes[c];
  Guard guard(sc.lock);
  auto* block = static_cast<Free_block*>(p);
  block->next = sc.free;
  sc.free = block;
}

}  // namespace

bool owns(const void* p) noexcept { return p && in_range(p); }

std::size_t block_size(const void* p) noexcept {
  if (!owns(p)) return 0;
  // The table holds the class + 1, so an entry of 3 gives 48 bytes.
  return g_slab_class[static_cast<std::size_t>(static_cast<const char*>(p) - g_base) / slab_bytes] * grain;
}

}  // namespace small_block_heap

void* operator new(std::size_t size) { return small_block_heap::allocate(size); }
void* operator new[](std::size_t size) { return small_block_heap::allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  // Catches whatever a new handler throws as well as bad_alloc, since this form reports failure by
  // null.
  try {
    return small_block_heap::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  try {
    return small_block_heap::allocate(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { small_block_heap::release(p); }
void operator delete[](void* p) noexcept { small_block_heap::release(p); }
// The size is ignored, as the slab table already gives the class.
void operator delete(void* p, std::size_t) noexcept { small_block_heap::release(p); }
void operator delete[](void* p, std::size_t) noexcept { small_block_heap::release(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { small_block_heap::release(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { small_block_heap::release(p); }
