// dynamic_array: one pointer to a header followed by the elements, kept in the
// calling thread's heap.
//
// Capacity grows in steps of 2^(g+1) elements (g the growth exponent). An
// array without storage points at entry g of the shared empty headers
// realloc_factors and costs no allocation. Elements are moved, never copied,
// when the block is replaced or elements shift.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "platform/viz_os/checked.h"

struct dynamic_array_header {
  std::int32_t count;
  std::uint32_t spare;  // further elements that fit without reallocation
  std::uint8_t flags;   // owned_block: the block is the array's own
  std::uint8_t growth;  // growth exponent g

  static constexpr std::uint8_t owned_block = 0x80;
};

inline constexpr int dynamic_array_max_growth = 24;
extern const dynamic_array_header realloc_factors[dynamic_array_max_growth + 1];

namespace dynamic_array_detail {
inline constexpr std::size_t elements_offset = 16;
// Blocks for set_size: indexed blocks when small, else large by strategy.
void* alloc_sized_block(std::size_t bytes);
// Blocks for insert and the pointer-array reserve.
void* alloc_plain_block(std::size_t bytes);
// Gives a block back the way it was allocated.
void free_block(void* block) noexcept;
std::size_t block_bytes(std::size_t elements, std::size_t element_size);
}  // namespace dynamic_array_detail

template <class T>
class dynamic_array {
  static_assert(alignof(T) <= dynamic_array_detail::elements_offset);

public:
  explicit dynamic_array(unsigned growth_exponent = 3) noexcept
      : m_pHeader(
            empty_header(growth_exponent > dynamic_array_max_growth ? dynamic_array_max_growth : growth_exponent)) {}
  dynamic_array(const dynamic_array&) = delete;
  dynamic_array& operator=(const dynamic_array&) = delete;
  dynamic_array(dynamic_array&& other) noexcept : m_pHeader(other.m_pHeader) {
    other.m_pHeader = empty_header(m_pHeader->growth);
  }
  dynamic_array& operator=(dynamic_array&& other) noexcept {
    if (this != &other) {
      release();
      m_pHeader = other.m_pHeader;
      other.m_pHeader = empty_header(m_pHeader->growth);
    }
    return *this;
  }
  ~dynamic_array() { release(); }

  int count() const noexcept { return m_pHeader->count; }
  int size() const noexcept { return count(); }
  unsigned spare() const noexcept { return m_pHeader->spare; }
  unsigned growth_exponent() const noexcept { return m_pHeader->growth; }
  bool owns_block() const noexcept { return (m_pHeader->flags & dynamic_array_header::owned_block) != 0; }
  bool has_storage() const noexcept { return m_pHeader->count + m_pHeader->spare != 0; }
  const dynamic_array_header* header() const noexcept { return m_pHeader; }

  // First element, or null when the array has no element area.
  T* data() noexcept { return has_storage() ? elements(m_pHeader) : nullptr; }
  const T* data() const noexcept { return has_storage() ? elements(m_pHeader) : nullptr; }
  T& operator[](int i) noexcept {
    KAVRA_ASSERT(i >= 0 && i < count());
    return elements(m_pHeader)[i];
  }
  const T& operator[](int i) const noexcept {
    KAVRA_ASSERT(i >= 0 && i < count());
    return elements(m_pHeader)[i];
  }
  T* begin() noexcept { return data(); }
  T* end() noexcept { return data() + count(); }
  const T* begin() const noexcept { return data(); }
  const T* end() const noexcept { return data() + count(); }

  // Makes the array n elements long (new ones value-constructed) with room
  // for extra more when a block has to be allocated.
  void set_size(int n, int extra = 0) {
    if (n < 0 || extra < 0) throw std::length_error("dynamic_array: negative size");
    dynamic_array_header* h = m_pHeader;
    if (n == 0) {
      const unsigned g = h->growth;
      release();
      if (extra > 0) m_pHeader = allocate(0, static_cast<std::size_t>(extra), g, false);
      return;
    }
    if (!has_storage()) {
      dynamic_array_header* nh = allocate(n, static_cast<std::size_t>(extra), h->growth, false);
      construct_range(elements(nh), n);
      m_pHeader = nh;
      return;
    }
    if (n <= h->count) {
      destroy_range(elements(h) + n, h->count - n);
      h->spare += static_cast<std::uint32_t>(h->count - n);
      h->count = n;
      return;
    }
    if (static_cast<std::int64_t>(n) <= static_cast<std::int64_t>(h->count) + h->spare) {
      construct_range(elements(h) + h->count, n - h->count);
      h->spare -= static_cast<std::uint32_t>(n - h->count);
      h->count = n;
      return;
    }
    grow_to(n, false);
  }

  // Stores value at index (index < 0 or index == count: at the end; past the
  // end: the gap is filled with new elements). Returns the new count - 1.
  int insert_at(const T& value, int index) {
    dynamic_array_header* h = m_pHeader;
    const int old = h->count;
    if (index < 0 || index == old) {
      if (!has_storage()) {
        m_pHeader = allocate(1, 0, h->growth, true);
      } else if (h->spare == 0) {
        grow_to(old + 1, true);
        elements(m_pHeader)[old] = value;
        return m_pHeader->count - 1;
      } else {
        h->spare -= 1;
        h->count += 1;
      }
      ::new (static_cast<void*>(elements(m_pHeader) + old)) T();
      elements(m_pHeader)[old] = value;
      return m_pHeader->count - 1;
    }
    if (index < old) {
      set_size(old + 1);
      T* e = elements(m_pHeader);
      if constexpr (std::is_trivially_copyable_v<T>) {
        std::memmove(static_cast<void*>(e + index + 1), static_cast<const void*>(e + index),
                     sizeof(T) * static_cast<std::size_t>(old - index));
        e[index] = T();
      } else {
        for (int i = old; i > index; --i) e[i] = std::move(e[i - 1]);
      }
      e[index] = value;
      return m_pHeader->count - 1;
    }
    set_size(index + 1);
    elements(m_pHeader)[index] = value;
    return m_pHeader->count - 1;
  }

  // Removes up to k elements from index on; an index outside the array removes nothing.
  void remove_at(int index, int k = 1) {
    const int n = count();
    if (index < 0 || index >= n) return;
    if (k > n - index) k = n - index;
    if (k < 1) return;
    T* e = elements(m_pHeader);
    destroy_range(e + index, k);
    relocate(e + index, e + index + k, n - index - k);
    m_pHeader->count -= k;
    m_pHeader->spare += static_cast<std::uint32_t>(k);
  }

  // Gives the block back without destroying elements (trivially destructible
  // elements only).
  void free_storage() noexcept {
    static_assert(std::is_trivially_destructible_v<T>);
    if (!has_storage()) return;
    const unsigned g = m_pHeader->growth;
    if (owns_block()) dynamic_array_detail::free_block(m_pHeader);
    m_pHeader = empty_header(g);
  }

  // Value-constructs count elements from first; null first writes nothing.
  static void construct_range(T* first, int count) {
    if (!first) return;
    for (int i = 0; i < count; ++i) ::new (static_cast<void*>(first + i)) T();
  }

private:
  static dynamic_array_header* empty_header(unsigned g) noexcept {
    return const_cast<dynamic_array_header*>(&realloc_factors[g]);
  }
  static T* elements(dynamic_array_header* h) noexcept {
    return std::launder(
        reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(h) + dynamic_array_detail::elements_offset));
  }

  static dynamic_array_header* allocate(int n, std::size_t spare, unsigned g, bool plain) {
    const std::size_t total = static_cast<std::size_t>(n) + spare;
    if (total > 0xFFFFFFFFu || spare > 0xFFFFFFFFu) throw std::bad_alloc();
    const std::size_t bytes = dynamic_array_detail::block_bytes(total, sizeof(T));
    void* p = plain ? dynamic_array_detail::alloc_plain_block(bytes) : dynamic_array_detail::alloc_sized_block(bytes);
    auto* h = ::new (p) dynamic_array_header{n, static_cast<std::uint32_t>(spare), dynamic_array_header::owned_block,
                                             static_cast<std::uint8_t>(g)};
    return h;
  }

  static void destroy_range(T* first, int count) noexcept {
    if constexpr (!std::is_trivially_destructible_v<T>)
      for (int i = 0; i < count; ++i) first[i].~T();
  }

  // Moves count elements from src to dst (overlapping ranges with dst < src
  // or separate blocks); the source elements end up destroyed.
  static void relocate(T* dst, T* src, int count) noexcept {
    if (count <= 0) return;
    if constexpr (std::is_trivially_copyable_v<T>) {
      std::memmove(static_cast<void*>(dst), static_cast<const void*>(src), sizeof(T) * static_cast<std::size_t>(count));
    } else {
      for (int i = 0; i < count; ++i) {
        ::new (static_cast<void*>(dst + i)) T(std::move(src[i]));
        src[i].~T();
      }
    }
  }

  // Step growth: C = (n / B + 1) * B with B = 2^(g+1).
  void grow_to(int n, bool plain) {
    dynamic_array_header* h = m_pHeader;
    const unsigned g = h->growth;
    const std::size_t step = std::size_t{1} << (g + 1);
    const std::size_t capacity = (static_cast<std::size_t>(n) / step + 1) * step;
    dynamic_array_header* nh = allocate(n, capacity - static_cast<std::size_t>(n), g, plain);
    const int old = h->count;
    relocate(elements(nh), elements(h), old);
    construct_range(elements(nh) + old, n - old);
    if (h->flags & dynamic_array_header::owned_block) dynamic_array_detail::free_block(h);
    m_pHeader = nh;
  }

  // Destroys the elements and gives the block back.
  void release() noexcept {
    dynamic_array_header* h = m_pHeader;
    if (h->count + h->spare == 0) return;
    destroy_range(elements(h), h->count);
    const unsigned g = h->growth;
    if (h->flags & dynamic_array_header::owned_block) dynamic_array_detail::free_block(h);
    m_pHeader = empty_header(g);
  }

  dynamic_array_header* m_pHeader;
};
