// Typed stack pools and the marks that rewind them.
//
// A pool hands out records from a chain of blocks, each block filled from its
// first slot on. A mark remembers the current block, its next free slot and
// the pool's record count; rewinding destroys, in address order, exactly the
// records made after the mark and keeps the blocks linked for reuse.
#pragma once

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

struct Plain_pool_slot {
  alignas(std::max_align_t) unsigned char bytes[64];
};

template <class T>
class Stack_pool {
public:
  struct Block {
    T* next_free;
    T* slots_end;
    Block* next;
    T* first() noexcept { return std::launder(reinterpret_cast<T*>(storage)); }
    alignas(T) unsigned char storage[1];
  };

  explicit Stack_pool(std::size_t slots_per_block = 64) noexcept
      : m_nSlotsPerBlock(slots_per_block ? slots_per_block : 1) {}
  Stack_pool(const Stack_pool&) = delete;
  Stack_pool& operator=(const Stack_pool&) = delete;
  ~Stack_pool() {
    for (Block* b = m_pFirst; b;) {
      destroy(b->first(), b->next_free);
      Block* next = b->next;
      ::operator delete(static_cast<void*>(b));
      b = next;
    }
  }

  template <class... A>
  T* create(A&&... args) {
    if (!m_pCurrent) {
      if (!m_pFirst) m_pFirst = new_block();
      m_pCurrent = m_pFirst;
    }
    while (m_pCurrent->next_free == m_pCurrent->slots_end) {
      if (!m_pCurrent->next) m_pCurrent->next = new_block();
      m_pCurrent = m_pCurrent->next;
    }
    T* slot = m_pCurrent->next_free;
    ::new (static_cast<void*>(slot)) T(std::forward<A>(args)...);
    ++m_pCurrent->next_free;
    ++m_nRecords;
    return slot;
  }

  Block* current_block() const noexcept { return m_pCurrent; }
  Block* first_block() const noexcept { return m_pFirst; }
  std::size_t record_count() const noexcept { return m_nRecords; }

  // Rewind support: the pool's bookkeeping.
  void restore(Block* current, std::size_t records) noexcept {
    m_pCurrent = current;
    m_nRecords = records;
  }
  static void destroy(T* first, T* end) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (T* p = first; p < end; ++p) p->~T();
  }

private:
  Block* new_block() {
    const std::size_t bytes = offsetof(Block, storage) + sizeof(T) * m_nSlotsPerBlock;
    void* raw = ::operator new(bytes < sizeof(Block) ? sizeof(Block) : bytes);
    Block* b = ::new (raw) Block{nullptr, nullptr, nullptr, {}};
    b->next_free = b->first();
    b->slots_end = b->first() + m_nSlotsPerBlock;
    return b;
  }

  std::size_t m_nSlotsPerBlock;
  Block* m_pFirst = nullptr;
  Block* m_pCurrent = nullptr;
  std::size_t m_nRecords = 0;
};

template <class T>
struct Pool_mark {
  using Block = typename Stack_pool<T>::Block;

  explicit Pool_mark(Stack_pool<T>& p) noexcept
      : pool(&p), block(p.current_block()), free_slot(block ? block->next_free : nullptr), records(p.record_count()) {}

  Stack_pool<T>* pool;
  Block* block;
  T* free_slot;
  std::size_t records;
};

// Destroys the records made after the mark and gives their slots back.
template <class T>
void rewind_pool(const Pool_mark<T>& mark) noexcept {
  Stack_pool<T>& pool = *mark.pool;
  pool.restore(mark.block, mark.records);
  typename Stack_pool<T>::Block* after = pool.first_block();
  if (mark.block) {
    Stack_pool<T>::destroy(mark.free_slot, mark.block->next_free);
    mark.block->next_free = mark.free_slot;
    after = mark.block->next;
  }
  for (auto* b = after; b; b = b->next) {
    Stack_pool<T>::destroy(b->first(), b->next_free);
    b->next_free = b->first();
  }
}

// The pool of plain blocks: its records have no destructor.
using Plain_stack_pool = Stack_pool<Plain_pool_slot>;
inline void rewind_plain_pool(const Pool_mark<Plain_pool_slot>& mark) noexcept { rewind_pool(mark); }
