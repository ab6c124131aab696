// A ring of fixed-size blocks addressed by a 0-based element number: the
// store of the visible-row window and of the sensors matrix. Blocks stay
// until the ring is destroyed; shrinking never frees memory. Elements move
// (they may own what they hold: an element that leaves the ring is reset
// to a default one, unless it is trivially copyable, which keeps its bytes
// in its position).
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/containers/block_ring_layout.h"
#include "platform/viz_os/checked.h"

template <class T>
class Block_ring {
  static constexpr bool keeps_left_elements = std::is_trivially_copyable_v<T>;

public:
  explicit Block_ring(int block_size = 32, std::uint8_t tag = 0, int capacity = 0)
      : m_tag(tag), m_block_size(block_size > 0 ? block_size : 32) {
    m_blocks.resize(capacity > 0 ? capacity : 4);
  }
  Block_ring(const Block_ring&) = delete;
  Block_ring& operator=(const Block_ring&) = delete;

  [[nodiscard]] int size() const noexcept { return m_count; }
  [[nodiscard]] bool empty() const noexcept { return m_count == 0; }
  [[nodiscard]] int block_size() const noexcept { return m_block_size; }
  [[nodiscard]] int first_offset() const noexcept { return m_first_offset; }
  [[nodiscard]] int first_block() const noexcept { return m_first_block; }
  [[nodiscard]] int capacity() const noexcept { return static_cast<int>(m_blocks.size()); }
  [[nodiscard]] int block_count() const noexcept { return m_block_count; }
  [[nodiscard]] const T* block(int index) const noexcept { return m_blocks[index].get(); }
  [[nodiscard]] std::uint8_t tag() const noexcept { return m_tag; }

  // Block index and offset of position n of the blocks (callers keep the ring
  // valid and n from 0).
  void locate(int n, int& b, int& o) const noexcept {
    b = o = 0;
    const bool found =
        block_ring_locate(Block_ring_layout{m_block_size, m_first_offset, m_first_block, m_block_count}, n, b, o);
    KAVRA_ASSERT(found);
  }
  // Element n; positions past size() up to the blocks' end keep what they last
  // held (the sensors matrix reads them), none lies beyond.
  [[nodiscard]] T& at(int n) noexcept {
    KAVRA_ASSERT(n >= 0 && n < m_block_count * m_block_size);
    int b, o;
    locate(n, b, o);
    return m_blocks[b][o];
  }
  [[nodiscard]] const T& at(int n) const noexcept {
    KAVRA_ASSERT(n >= 0 && n < m_block_count * m_block_size);
    int b, o;
    locate(n, b, o);
    return m_blocks[b][o];
  }
  // Elements that fit in the first block.
  [[nodiscard]] int first_block_count() const noexcept { return m_block_size - m_first_offset; }
  [[nodiscard]] int block_index(int k) const noexcept { return (k + m_first_block) % m_block_count; }

  // The last element lies in block first_block below first_offset.
  [[nodiscard]] bool is_wrapped() const noexcept {
    if (m_count == 0 || m_block_count == 0) return false;
    int b, o;
    locate(m_count - 1, b, o);
    return b == m_first_block && o < m_first_offset;
  }

  // Room for n more elements at the end.
  void reserve_back(int n) {
    const int excess = m_count + n - m_block_size * m_block_count;
    if (excess <= 0) return;
    const bool wrapped = is_wrapped();
    const int needed = excess / m_block_size + 1;
    const int spare = capacity() - m_block_count - (wrapped ? 1 : 0);
    if (needed <= spare) {
      if (wrapped) split_wrapped_block();
      if (m_block_count == 0) {
        for (int i = 0; i < needed; ++i) m_blocks[i] = new_block();
        m_block_count = static_cast<std::int16_t>(needed);
        m_first_block = 0;
        return;
      }
      // open needed slots at first_block: the new blocks come last in ring order
      std::move_backward(m_blocks.begin() + m_first_block, m_blocks.begin() + m_block_count,
                         m_blocks.begin() + m_block_count + needed);
      for (int i = 0; i < needed; ++i) m_blocks[m_first_block + i] = new_block();
      m_block_count = static_cast<std::int16_t>(m_block_count + needed);
      m_first_block += needed;
      return;
    }
    // a new pointer array, blocks carried over in ring order
    const int new_capacity = (capacity() - spare) + needed + 4;
    if (wrapped) split_wrapped_block_into_order();
    std::vector<std::unique_ptr<T[]>> carried(new_capacity);
    for (int i = 0; i < m_block_count; ++i)
      carried[i] = std::move(m_blocks[(i + std::max(m_first_block, 0)) % m_block_count]);
    int count = m_block_count;
    for (int i = 0; i < needed; ++i) carried[count++] = new_block();
    m_blocks = std::move(carried);
    m_block_count = static_cast<std::int16_t>(count);
    m_first_block = 0;
  }

  void push_back(T value) {
    reserve_back(1);
    ++m_count;
    at(m_count - 1) = std::move(value);
    KAVRA_ASSERT(check_change());
  }

  // The position just before element 0 becomes element 0.
  void push_front(T value) {
    reserve_back(1);
    int b, o;
    locate(m_block_count * m_block_size - 1, b, o);
    m_first_block = b;
    m_first_offset = o;
    ++m_count;
    at(0) = std::move(value);
    KAVRA_ASSERT(check_change());
  }

  // Inserts value at p (0 <= p <= size).
  void insert(int p, T value) {
    reserve_back(1);
    ++m_count;
    for (int i = m_count - 1; i > p; --i) at(i) = std::move(at(i - 1));
    at(p) = std::move(value);
    KAVRA_ASSERT(check_change());
  }

  // Removes [p, p + n).
  void erase(int p, int n) {
    if (n <= 0 || p < 0 || p >= m_count) return;
    n = std::min(n, m_count - p);
    for (int i = p; i + n < m_count; ++i) at(i) = std::move(at(i + n));
    reset_elements(m_count - n, m_count);
    m_count -= n;
    KAVRA_ASSERT(check_change());
  }

  void pop_front(int n) {
    if (n <= 0) return;
    if (n >= m_count) {
      clear();
      return;
    }
    reset_elements(0, n);
    int b, o;
    locate(n, b, o);
    m_first_block = b;
    m_first_offset = o;
    m_count -= n;
    KAVRA_ASSERT(check_change());
  }

  void pop_back(int n) {
    if (n <= 0) return;
    if (n >= m_count) {
      clear();
    } else {
      reset_elements(m_count - n, m_count);
      m_count -= n;
    }
    KAVRA_ASSERT(check_change());
  }

  void clear() noexcept {
    reset_elements(0, m_count);
    m_count = 0;
    m_first_offset = 0;
    m_first_block = 0;
  }

  // Counts and offsets within their bounds, every block there (all of them,
  // or only those of the first and the last element).
  bool check(std::string* why = nullptr, bool every_block = true) const {
    auto fail = [&](const char* text) {
      if (why) *why = text;
      return false;
    };
    if (m_block_count > capacity()) return fail("more blocks than slots");
    if (m_count > m_block_count * m_block_size) return fail("more elements than positions");
    if (m_count < 0) return fail("negative count");
    if (m_block_count > 0) {
      if (m_first_block < 0 || m_first_block >= m_block_count) return fail("first block out of range");
      if (m_first_offset < 0 || m_first_offset >= m_block_size) return fail("first offset out of range");
      if (every_block) {
        for (int i = 0; i < m_block_count; ++i)
          if (!m_blocks[i]) return fail("missing block");
      } else if (m_count > 0) {
        int b, o;
        const Block_ring_layout ring{m_block_size, m_first_offset, m_first_block, m_block_count};
        if (!block_ring_locate(ring, 0, b, o) || !m_blocks[b] || !block_ring_locate(ring, m_count - 1, b, o) ||
            !m_blocks[b])
          return fail("missing block");
      }
    } else if (m_count != 0) {
      return fail("elements without blocks");
    }
    return true;
  }

private:
  // What each change keeps, checked in checked builds: the bounds and the
  // blocks at both ends, so that a change stays O(1) on top of its own cost.
  bool check_change() const { return check(nullptr, false); }

  std::unique_ptr<T[]> new_block() { return std::make_unique<T[]>(m_block_size); }
  // Elements [from, to) leave: what they own goes now.
  void reset_elements(int from, int to) noexcept {
    if constexpr (!keeps_left_elements)
      for (int i = from; i < to; ++i) at(i) = T{};
  }

  // Splits the block that holds both the head (from first_offset) and the
  // tail; the smaller part is copied into a new block.
  void split_wrapped_block() {
    const int b = m_first_block;
    int lb, e;
    locate(m_count - 1, lb, e);
    auto fresh = new_block();
    std::move_backward(m_blocks.begin() + b, m_blocks.begin() + m_block_count, m_blocks.begin() + m_block_count + 1);
    if (m_block_size - m_first_offset < e + 1) {
      std::move(m_blocks[b + 1].get() + m_first_offset, m_blocks[b + 1].get() + m_block_size,
                fresh.get() + m_first_offset);
      // slot b keeps the old block (the tail), b + 1 the head
      m_blocks[b] = std::move(m_blocks[b + 1]);
      m_blocks[b + 1] = std::move(fresh);
    } else {
      std::move(m_blocks[b + 1].get(), m_blocks[b + 1].get() + e + 1, fresh.get());
      m_blocks[b] = std::move(fresh);  // tail
      // slot b + 1 keeps the old block (the head)
    }
    m_first_block = b + 1;
    ++m_block_count;
  }
  // The same, for a pointer array that has no spare slot: grows it by one first.
  void split_wrapped_block_into_order() {
    m_blocks.emplace_back();
    split_wrapped_block();
  }

  std::uint8_t m_tag;
  int m_block_size;
  int m_count = 0;
  int m_first_offset = 0;
  int m_first_block = -1;
  std::int16_t m_block_count = 0;
  std::vector<std::unique_ptr<T[]>> m_blocks;
};
