// Decoding the stored bytes of BITMAP cells.
#include "spreadsheet/paint/cell_bitmap.h"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#include <stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "spreadsheet/paint/cell_bitmap_fixtures.h"

namespace {

using namespace cell_bitmap_fixtures;

// Two rows of three pixels with no two alike, so a swapped row, column or colour channel shows up
// in the comparison.
const std::vector<std::uint32_t> four = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};  // 3 x 2

TEST(Cell_bitmap, PackedDibsOfEveryDepthReadTopDown) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  const std::vector<std::uint32_t> palette = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  const Case cases[] = {
      {"24 bits bottom-up", packed_dib(3, 2, 24, four)},
      {"24 bits top-down", packed_dib(3, -2, 24, four)},
      {"32 bits", packed_dib(3, 2, 32, four)},
      {"8 bits with a palette", packed_dib(3, 2, 8, {0, 1, 2, 3, 4, 5}, palette)},
  };
  // Every encoding holds the same picture, so one expected list serves them all, whichever way the
  // rows are stored.
  for (const Case& c : cases) {
    Cell_bitmap b;
    ASSERT_TRUE(decode_cell_bitmap(c.bytes, b)) << c.what;
    ASSERT_EQ(b.width, 3) << c.what;
    ASSERT_EQ(b.height, 2) << c.what;
    EXPECT_EQ(b.pixels, four) << c.what;
  }
  Cell_bitmap mono;
  // Nine pixels take a second byte of the row, and the last one is read from its top bit. Set bits
  // pick palette entry 1, white.
  ASSERT_TRUE(decode_cell_bitmap(packed_dib(9, 1, 1, {1, 0, 0, 0, 0, 0, 0, 0, 1}, {0x000000, 0xFFFFFF}), mono));
  EXPECT_EQ(mono.pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0, 0, 0, 0, 0, 0, 0, 0xFFFFFF}));
}

TEST(Cell_bitmap, PngFileReadsWithTransparencyOnWhite) {
  const unsigned char rgba[] = {255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 0, 0, 10, 20, 30, 255};  // 2 x 2
  int length = 0;
  // The 8 is the row stride: two pixels of four bytes.
  unsigned char* png = stbi_write_png_to_mem(rgba, 8, 2, 2, 4, &length);
  ASSERT_NE(png, nullptr);
  std::vector<std::uint8_t> bytes(png, png + length);
  STBIW_FREE(png);
  Cell_bitmap b;
  ASSERT_TRUE(decode_cell_bitmap(bytes, b));
  ASSERT_EQ(b.width, 2);
  ASSERT_EQ(b.height, 2);
  // The third pixel has alpha 0 and turns white although its colour bytes are black; the opaque
  // ones keep their colour, 10, 20, 30 being 0x0A141E.
  EXPECT_EQ(b.pixels, (std::vector<std::uint32_t>{0xFF0000, 0x0000FF, 0xFFFFFF, 0x0A141E}));
}

// Stored bytes come from the project file: nothing in them may make the
// decoder read past them or allocate without bound.
TEST(Cell_bitmap, DamagedOrOversizedBytesAreRefused) {
  // These bytes decode as they are, so each copy below is refused for its one change. They are 40
  // of header and two rows of 12, 64 in all.
  std::vector<std::uint8_t> good = packed_dib(3, 2, 24, four);
  std::vector<std::vector<std::uint8_t>> bad;
  bad.push_back({});
  bad.push_back({0x42, 0x4D, 0, 0});
  bad.emplace_back(good.begin(), good.end() - 1);  // one byte short of the last row
  {
    auto b = good;
    // A row of this width would need 196608 bytes, while 24 bytes of pixels are there.
    b[4] = 0xFF, b[5] = 0xFF, b[6] = 0, b[7] = 0;  // 65535 wide
    bad.push_back(b);
  }
  {
    auto b = good;
    // This height has no positive counterpart in 32 bits, so it cannot simply be negated to get
    // the row count.
    b[8] = 0, b[9] = 0, b[10] = 0, b[11] = 0x80;  // height INT32_MIN
    bad.push_back(b);
  }
  {
    auto b = good;
    b[16] = 1;  // run-length compressed
    bad.push_back(b);
  }
  {
    auto b = good;
    // The size reads 0x7FFFFFFF, and adding to it in signed 32-bit arithmetic would overflow.
    b[0] = 0xFF, b[1] = 0xFF, b[2] = 0xFF, b[3] = 0x7F;  // header longer than the bytes
    bad.push_back(b);
  }
  {
    std::vector<std::uint8_t> noise(300);
    // A formula instead of random numbers keeps the case the same in every run. Its first four
    // bytes, read as a header size, are far beyond the 300 present.
    for (std::size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<std::uint8_t>(i * 37 + 11);
    bad.push_back(noise);
  }
  for (std::size_t i = 0; i < bad.size(); ++i) {
    Cell_bitmap b;
    EXPECT_FALSE(decode_cell_bitmap(bad[i], b)) << "case " << i;
    // A refusal must also leave the result empty, so a caller that looks only at the bitmap finds
    // nothing to paint.
    EXPECT_TRUE(b.empty()) << "case " << i;
    EXPECT_TRUE(b.pixels.empty()) << "case " << i;
  }
  // a PNG wider than the cell limit
  std::vector<unsigned char> wide(static_cast<std::size_t>(cell_bitmap_max_side + 1) * 3, 200);
  int length = 0;
  // A stride of 0 tells the writer that the rows are packed without gaps.
  unsigned char* png = stbi_write_png_to_mem(wide.data(), 0, cell_bitmap_max_side + 1, 1, 3, &length);
  ASSERT_NE(png, nullptr);
  std::vector<std::uint8_t> bytes(png, png + length);
  STBIW_FREE(png);
  Cell_bitmap b;
  EXPECT_FALSE(decode_cell_bitmap(bytes, b));
}

}  // namespace
