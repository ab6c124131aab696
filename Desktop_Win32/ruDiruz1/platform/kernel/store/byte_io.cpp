/*
 * Computes the CRC-32 of a byte range, 16 bytes at a time while that many are left and then one by
 * one. The tables are built at compile time, so a call has nothing to set up and shares no
 * changing state.
 */
#include "platform/kernel/store/byte_io.h"

#include <array>

namespace kernel::store {

namespace {
// CRC-32 (IEEE, reflected) sliced by 16: table k advances a byte by k more bytes.
constexpr std::array<std::array<std::uint32_t, 256>, 16> make_tables() {
  std::array<std::array<std::uint32_t, 256>, 16> t{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // One division step for each bit, lowest first: 0x80 shifts down to 1 in seven steps, and the
    // eighth makes it 0xEDB88320.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[0][i] = c;
  }
  for (std::size_t k = 1; k < 16; ++k)
    for (std::uint32_t i = 0; i < 256; ++i) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  return t;
}
constexpr auto tables = make_tables();

constexpr std::uint32_t load_le32(const std::uint8_t* p) noexcept {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
}  // namespace

std::uint32_t crc32(const std::uint8_t* data, std::size_t size) noexcept {
  const auto& t = tables;
  std::uint32_t c = 0xFFFFFFFFu;
  for (; size >= 16; size -= 16, data += 16) {
    // The running value is 32 bits wide, so it enters the first word alone. The block's first byte
    // has 15 bytes after it and takes t[15], the last takes t[0].
    const std::uint32_t a = load_le32(data) ^ c;
    const std::uint32_t b = load_le32(data + 4);
    const std::uint32_t d = load_le32(data + 8);
    const std::uint32_t e = load_le32(data + 12);
    c = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^ t[11][b & 0xFF] ^
        t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^ t[7][d & 0xFF] ^ t[6][(d >> 8) & 0xFF] ^
        t[5][(d >> 16) & 0xFF] ^ t[4][d >> 24] ^ t[3][e & 0xFF] ^ t[2][(e >> 8) & 0xFF] ^ t[1][(e >> 16) & 0xFF] ^
        t[0][e >> 24];
  }
  for (; size > 0; --size) c = t[0][(c ^ *data++) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

}  // namespace kernel::store
