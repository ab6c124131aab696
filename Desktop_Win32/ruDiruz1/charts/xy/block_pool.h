// A chunked stack of fixed-size slots: blocks of `growth` slots, taken from
// the front, freed only from the end; every block before the current one is
// full. A slot freed in the middle is filled by
// moving the last slot into it (the owner fixes what pointed at the moved
// slot). Blocks are kept until the pool is reset or destroyed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>

template <class T>
class Block_pool {
  static_assert(std::is_trivially_copyable_v<T>, "slots move by copying their bytes");

  struct Block {
    T* next_free;
    T* last;  // the block's last slot
    Block* next;
    T* slots() noexcept { return reinterpret_cast<T*>(this + 1); }
  };
  static_assert(sizeof(Block) % alignof(T) == 0);

public:
  explicit Block_pool(std::uint32_t growth) noexcept : m_growth(growth ? growth : 1) {}
  ~Block_pool() { release(); }
  Block_pool(const Block_pool&) = delete;
  Block_pool& operator=(const Block_pool&) = delete;

  // A new slot, value-initialised.
  T* push() {
    if (!m_current) m_current = m_first = allocate();
    if (m_current->next_free > m_current->last) {
      if (!m_current->next) m_current->next = allocate();
      m_current = m_current->next;
    }
    T* slot = m_current->next_free++;
    ++m_count;
    return new (slot) T{};
  }

  // Removes the last slot and answers its address (its contents stay until reused).
  T* pop_last() noexcept {
    if (m_count == 0) return nullptr;
    if (m_current->next_free == m_current->slots()) m_current = previous(m_current);
    --m_count;
    return --m_current->next_free;
  }

  [[nodiscard]] T* last() const noexcept {
    if (m_count == 0) return nullptr;
    if (m_current->next_free == m_current->slots()) return previous(m_current)->next_free - 1;
    return m_current->next_free - 1;
  }

  // The slot at a position from 0, walking the blocks from the first.
  [[nodiscard]] T* at(std::size_t n) const noexcept {
    if (n >= m_count) return nullptr;
    for (Block* b = m_first; b; b = b->next) {
      if (n < m_growth) return b->slots() + n;
      n -= m_growth;
    }
    return nullptr;
  }

  template <class F>
  void for_each(F&& f) const {
    std::size_t left = m_count;
    for (Block* b = m_first; b && left; b = b->next) {
      for (T* s = b->slots(); s < b->next_free && left; ++s, --left) f(*s);
      if (b == m_current) break;
    }
  }

  // Empties the pool and keeps its blocks.
  void reset() noexcept {
    for (Block* b = m_first; b; b = b->next) b->next_free = b->slots();
    m_current = m_first;
    m_count = 0;
  }

  // Frees every block.
  void release() noexcept {
    for (Block* b = m_first; b;) {
      Block* n = b->next;
      ::operator delete (b, std::align_val_t{alignof(Block) > alignof(T) ? alignof(Block) : alignof(T)});
      b = n;
    }
    m_first = m_current = nullptr;
    m_count = 0;
  }

  // Allocates the first block now.
  void reserve_first() {
    if (!m_first) m_current = m_first = allocate();
  }

  [[nodiscard]] std::size_t count() const noexcept { return m_count; }
  [[nodiscard]] std::uint32_t growth() const noexcept { return m_growth; }
  [[nodiscard]] std::size_t block_count() const noexcept {
    std::size_t n = 0;
    for (Block* b = m_first; b; b = b->next) ++n;
    return n;
  }
  // Whether a pointer is a slot in use.
  [[nodiscard]] bool holds(const T* p) const noexcept {
    for (Block* b = m_first; b; b = b->next) {
      if (p >= b->slots() && p < b->next_free) return true;
      if (b == m_current) break;
    }
    return false;
  }

private:
  Block* allocate() {
    constexpr std::size_t align = alignof(Block) > alignof(T) ? alignof(Block) : alignof(T);
    void* p = ::operator new (sizeof(Block) + sizeof(T) * m_growth, std::align_val_t{align});
    Block* b = static_cast<Block*>(p);
    b->next_free = b->slots();
    b->last = b->slots() + (m_growth - 1);
    b->next = nullptr;
    return b;
  }
  Block* previous(Block* of) const noexcept {
    Block* b = m_first;
    while (b && b->next != of) b = b->next;
    return b;
  }

  Block* m_first = nullptr;
  Block* m_current = nullptr;
  std::size_t m_count = 0;
  std::uint32_t m_growth;
};
