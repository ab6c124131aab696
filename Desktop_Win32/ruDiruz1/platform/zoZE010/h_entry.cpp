/*
 * Recycles entry memory through a free list kept inside the returned blocks themselves. Create
 * takes a block from Allocate, and Free ends the entry and links its block in for a later Create.
 * One mutex guards the list and its count.
 */
#include "platform/zoZE010/h_entry.h"

#include <new>

h_entry__MemoryCache* g_h_entry_Cache = nullptr;

h_entry* h_entry::delete_to_cache(unsigned flags) noexcept {
  m_pObject = nullptr;
  // After Free the entry no longer exists, so the pointer returned below is just an address.
  if ((flags & 1u) && g_h_entry_Cache) g_h_entry_Cache->Free(this);
  return this;
}

h_entry__MemoryCache::~h_entry__MemoryCache() {
  for (Free_block* b = m_pFree; b;) {
    Free_block* next = b->next;
    b->~Free_block();
    ::operator delete(static_cast<void*>(b), sizeof(h_entry));
    b = next;
  }
}

void* h_entry__MemoryCache::Allocate() {
  {
    std::lock_guard<std::mutex> guard(m_lock);
    if (Free_block* b = m_pFree) {
      m_pFree = b->next;
      --m_nKept;
      b->~Free_block();
      return b;
    }
  }
  // Reached with the lock already released, so other threads need not wait for the heap.
  return ::operator new(sizeof(h_entry));
}

h_entry* h_entry__MemoryCache::Create() { return ::new (Allocate()) h_entry{}; }

void h_entry__MemoryCache::Free(h_entry* entry) noexcept {
  if (!entry) return;
  entry->~h_entry();
  std::lock_guard<std::mutex> guard(m_lock);
  m_pFree = ::new (static_cast<void*>(entry)) Free_block{m_pFree};
  ++m_nKept;
}

std::size_t h_entry__MemoryCache::kept_blocks() const noexcept {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_nKept;
}
