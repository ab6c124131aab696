// Little-endian byte writing and bounds-checked reading for store files.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kernel::store {

[[nodiscard]] std::uint32_t crc32(const std::uint8_t* data, std::size_t size) noexcept;

// Room for bytes written in turn. Growing leaves the new room as it is (nothing
// clears it), and a buffer kept from one write to the next keeps its room.
class Byte_buffer {
public:
  [[nodiscard]] std::size_t size() const noexcept { return m_size; }
  [[nodiscard]] std::uint8_t* data() noexcept { return m_data.get(); }
  [[nodiscard]] const std::uint8_t* data() const noexcept { return m_data.get(); }
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return {m_data.get(), m_size}; }
  // Forgets the bytes, keeps the room.
  void clear() noexcept { m_size = 0; }
  // Drops what was written after the first n bytes.
  void truncate(std::size_t n) noexcept {
    if (n < m_size) m_size = n;
  }
  // Gives the room back.
  void release() noexcept {
    m_data.reset();
    m_size = m_capacity = 0;
  }
  void reserve(std::size_t n) {
    if (n <= m_capacity) return;
    auto bigger = std::make_unique_for_overwrite<std::uint8_t[]>(n);
    if (m_size) std::memcpy(bigger.get(), m_data.get(), m_size);
    m_data = std::move(bigger);
    m_capacity = n;
  }
  // Room for n more bytes at the end, which the caller fills; the room grows by doubling.
  std::uint8_t* append(std::size_t n) {
    if (m_size + n > m_capacity) reserve(std::max(m_size + n, 2 * m_capacity + 256));
    std::uint8_t* p = m_data.get() + m_size;
    m_size += n;
    return p;
  }

private:
  std::unique_ptr<std::uint8_t[]> m_data;
  std::size_t m_size = 0;
  std::size_t m_capacity = 0;
};

class Byte_writer {
public:
  Byte_writer() = default;
  // Writes into `into` from its start, in the room it already has.
  explicit Byte_writer(Byte_buffer& into) : m_buffer(&into) { into.clear(); }
  Byte_writer(const Byte_writer&) = delete;
  Byte_writer& operator=(const Byte_writer&) = delete;

  void u8(std::uint8_t v) { put<1>(v); }
  void u16(std::uint16_t v) { put<2>(v); }
  void u32(std::uint32_t v) { put<4>(v); }
  void u64(std::uint64_t v) { put<8>(v); }
  void i32(std::int32_t v) { u32(static_cast<std::uint32_t>(v)); }
  void f64(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, 8);
    u64(bits);
  }
  void str(std::string_view s) {
    u32(static_cast<std::uint32_t>(s.size()));
    raw(s.data(), s.size());
  }
  void raw(const void* p, std::size_t n) {
    if (n == 0) return;
    std::memcpy(m_buffer->append(n), p, n);
  }
  // Patches a 32-bit value written earlier at `at`.
  void patch_u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
      m_buffer->data()[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void reserve(std::size_t n) { m_buffer->reserve(n); }
  [[nodiscard]] std::size_t size() const noexcept { return m_buffer->size(); }
  void truncate(std::size_t n) noexcept { m_buffer->truncate(n); }
  [[nodiscard]] std::uint8_t* data() noexcept { return m_buffer->data(); }
  // The bytes written so far.
  [[nodiscard]] std::span<const std::uint8_t> bytes() const noexcept { return m_buffer->bytes(); }
  [[nodiscard]] std::vector<std::uint8_t> copy() const { return {bytes().begin(), bytes().end()}; }

private:
  // n fixed at compile time: the copy is a store, not a call
  template <std::size_t n>
  void put(std::uint64_t v) {
    std::uint8_t* p = m_buffer->append(n);
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &v, n);
    } else {
      for (std::size_t i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
  }
  Byte_buffer m_own;
  Byte_buffer* m_buffer = &m_own;
};

// Every read checks the remaining length; after the first failure all reads fail
// and return zeros, so callers test ok() once per record.
class Byte_reader {
public:
  Byte_reader(const std::uint8_t* data, std::size_t size) : m_p(data), m_end(data + size) {}

  [[nodiscard]] bool ok() const noexcept { return m_ok; }
  [[nodiscard]] std::size_t remaining() const noexcept { return static_cast<std::size_t>(m_end - m_p); }
  [[nodiscard]] bool at_end() const noexcept { return m_p == m_end; }

  std::uint8_t u8() { return static_cast<std::uint8_t>(get(1)); }
  std::uint16_t u16() { return static_cast<std::uint16_t>(get(2)); }
  std::uint32_t u32() { return static_cast<std::uint32_t>(get(4)); }
  std::uint64_t u64() { return get(8); }
  std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
  double f64() {
    std::uint64_t bits = u64();
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
  }
  std::string str() {
    std::uint32_t n = u32();
    if (!need(n)) return {};
    std::string s(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return s;
  }
  // The same bytes as str() reads, left where they are.
  std::string_view str_view() {
    std::uint32_t n = u32();
    if (!need(n)) return {};
    std::string_view s(reinterpret_cast<const char*>(m_p), n);
    m_p += n;
    return s;
  }
  // n bytes copied out.
  void raw_into(void* p, std::size_t n) {
    if (!need(n)) return;
    std::memcpy(p, m_p, n);
    m_p += n;
  }
  std::vector<std::uint8_t> blob() {
    std::uint32_t n = u32();
    if (!need(n)) return {};
    std::vector<std::uint8_t> v(m_p, m_p + n);
    m_p += n;
    return v;
  }
  // A count of records of at least `min_record` bytes each: fails when the rest of
  // the data cannot hold them, so that a corrupt count cannot make us allocate.
  std::uint32_t count(std::size_t min_record) {
    std::uint32_t n = u32();
    if (m_ok && min_record > 0 && n > remaining() / min_record) m_ok = false;
    return m_ok ? n : 0;
  }
  Byte_reader sub(std::size_t n) {
    if (!need(n)) return Byte_reader(m_p, 0).failed();
    Byte_reader r(m_p, n);
    m_p += n;
    return r;
  }
  void fail() noexcept { m_ok = false; }

private:
  Byte_reader failed() && {
    m_ok = false;
    return *this;
  }
  bool need(std::size_t n) {
    if (!m_ok || n > remaining()) {
      m_ok = false;
      return false;
    }
    return true;
  }
  std::uint64_t get(int n) {
    if (!need(static_cast<std::size_t>(n))) return 0;
    std::uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(&v, m_p, static_cast<std::size_t>(n));
    } else {
      for (int i = 0; i < n; ++i) v |= std::uint64_t{m_p[i]} << (8 * i);
    }
    m_p += n;
    return v;
  }
  const std::uint8_t* m_p;
  const std::uint8_t* m_end;
  bool m_ok = true;
};

}  // namespace kernel::store
