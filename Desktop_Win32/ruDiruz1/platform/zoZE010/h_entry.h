// Entries of the platform's hashed lists and the cache their memory comes
// from and goes back to.
#pragma once

#include <cstddef>
#include <mutex>

class h_entry__MemoryCache;

struct h_entry {
  void* m_pObject = nullptr;  // first word: the object the entry stands for
  h_entry* m_pNext = nullptr;

  // Deleting destructor: clears the first word; with flag bit 0 gives the
  // entry back to g_h_entry_Cache when that cache exists (otherwise the
  // memory stays where it is). Returns the entry's address.
  h_entry* delete_to_cache(unsigned flags) noexcept;
};

// Fixed-size blocks for entries: given-back blocks are kept and handed out
// again before new memory is taken.
class h_entry__MemoryCache {
public:
  h_entry__MemoryCache() = default;
  h_entry__MemoryCache(const h_entry__MemoryCache&) = delete;
  h_entry__MemoryCache& operator=(const h_entry__MemoryCache&) = delete;
  // Frees the kept blocks; blocks still handed out are their owners'.
  ~h_entry__MemoryCache();

  // Memory for one h_entry (not constructed).
  void* Allocate();
  // A new value-initialised entry.
  h_entry* Create();
  // Keeps the entry's block for reuse; null is ignored.
  void Free(h_entry* entry) noexcept;

  std::size_t kept_blocks() const noexcept;

private:
  struct Free_block {
    Free_block* next;
  };
  static_assert(sizeof(Free_block) <= sizeof(h_entry));

  mutable std::mutex m_lock;
  Free_block* m_pFree = nullptr;
  std::size_t m_nKept = 0;
};

// The platform's entry cache; null until the platform makes one.
extern h_entry__MemoryCache* g_h_entry_Cache;
