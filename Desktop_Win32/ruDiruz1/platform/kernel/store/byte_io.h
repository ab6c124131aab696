// Little-endian byte writing and bounds-checked reading for store files.
#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace kernel::store {

[[nodiscard]] std::uint32_t crc32(const std::uint8_t* data, std::size_t size) noexcept;

class Byte_writer {
public:
  void u8(std::uint8_t v) { put(v, 1); }
  void u16(std::uint16_t v) { put(v, 2); }
  void u32(std::uint32_t v) { put(v, 4); }
  void u64(std::uint64_t v) { put(v, 8); }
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
    std::memcpy(room(n), p, n);
    m_size += n;
  }
  // Patches a 32-bit value written earlier at `at`.
  void patch_u32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void reserve(std::size_t n) {
    if (n > m_bytes.size()) m_bytes.resize(n);
  }
  [[nodiscard]] std::size_t size() const noexcept { return m_size; }
  [[nodiscard]] std::uint8_t* data() noexcept { return m_bytes.data(); }
  // The bytes written so far.
  [[nodiscard]] std::vector<std::uint8_t>& bytes() {
    m_bytes.resize(m_size);
    return m_bytes;
  }

private:
  // Room for n more bytes at the end; the buffer grows by doubling.
  std::uint8_t* room(std::size_t n) {
    if (m_size + n > m_bytes.size()) m_bytes.resize(std::max(m_size + n, 2 * m_bytes.size() + 256));
    return m_bytes.data() + m_size;
  }
  void put(std::uint64_t v, int n) {
    std::uint8_t* p = room(static_cast<std::size_t>(n));
    if constexpr (std::endian::native == std::endian::little) {
      std::memcpy(p, &v, static_cast<std::size_t>(n));
    } else {
      for (int i = 0; i < n; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
    }
    m_size += static_cast<std::size_t>(n);
  }
  std::vector<std::uint8_t> m_bytes;  // m_size bytes written, the rest is room
  std::size_t m_size = 0;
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
