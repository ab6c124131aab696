// Picture bytes for BITMAP cell tests: packed DIBs and PNG files.
#pragma once

#include <cstdint>
#include <vector>

namespace cell_bitmap_fixtures {

// DIB fields are little-endian, so the low byte goes first whatever the byte order of the host.
inline void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
inline void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A packed DIB; `rgb` is top-down, 0x00RRGGBB; negative height stores top-down.
inline std::vector<std::uint8_t> packed_dib(int width, int height, int bits, const std::vector<std::uint32_t>& rgb,
                                            const std::vector<std::uint32_t>& palette = {}) {
  std::vector<std::uint8_t> b;
  const int rows = height < 0 ? -height : height;
  // The 40-byte BITMAPINFOHEADER starts here. Width lies at byte 4, height at 8 and compression at
  // 16, and the damage tests patch these offsets, so the order of the fields must stay.
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(width));
  put32(b, static_cast<std::uint32_t>(height));
  put16(b, 1);
  put16(b, static_cast<std::uint16_t>(bits));
  put32(b, 0);  // BI_RGB
  put32(b, 0);
  put32(b, 0);
  put32(b, 0);
  // A count of zero means a full table at 8 bits or fewer, so callers with such depths have to
  // pass their palette.
  put32(b, static_cast<std::uint32_t>(palette.size()));
  put32(b, 0);
  for (std::uint32_t c : palette) put32(b, c);
  // Rows are padded to four bytes: 3 pixels of 24 bits are 9 bytes, stored as 12.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  for (int i = 0; i < rows; ++i) {
    const int y = height < 0 ? i : rows - 1 - i;  // stored row i holds picture row y
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = rgb[static_cast<std::size_t>(y) * width + x];
      if (bits == 24) {
        // Blue is stored first, then green and red.
        row[3 * x] = static_cast<std::uint8_t>(c);
        row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
      } else if (bits == 32) {
        for (int k = 0; k < 4; ++k) row[4 * x + k] = static_cast<std::uint8_t>(c >> (8 * k));
      } else if (bits == 8) {
        row[x] = static_cast<std::uint8_t>(c);  // an index into the palette
      } else if (bits == 1) {
        // The leftmost pixel is the highest bit; pixel 8 opens the next byte at 0x80 again.
        if (c) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

}  // namespace cell_bitmap_fixtures
