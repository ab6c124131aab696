// Decoding and measuring picture blobs, and the area a picture takes in its control.
#include "common/controls/picture_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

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

namespace {

// Writes the low byte first whatever the host's byte order, as DIB and metafile headers need: 54
// becomes 36 00 00 00 in hex.
void put32(std::vector<std::uint8_t>& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void put16(std::vector<std::uint8_t>& b, std::uint16_t v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A packed 24-bit or 8-bit DIB, bottom-up; `rgb` top-down 0x00RRGGBB (for 8
// bits each word is a palette index).
std::vector<std::uint8_t> packed_dib(int width, int height, int bits, const std::vector<std::uint32_t>& rgb,
                                     const std::vector<std::uint32_t>& palette = {}) {
  std::vector<std::uint8_t> b;
  // The header is 40 bytes: its own size, width, height, one plane and the bit depth, then
  // compression, image size and the two resolutions, all left at zero. A positive height means the
  // rows are stored bottom-up.
  put32(b, 40);
  put32(b, static_cast<std::uint32_t>(width));
  put32(b, static_cast<std::uint32_t>(height));
  put16(b, 1);
  put16(b, static_cast<std::uint16_t>(bits));
  for (int i = 0; i < 4; ++i) put32(b, 0);
  // The number of palette entries must match what is written next, because the pixel data begins
  // right after them.
  put32(b, static_cast<std::uint32_t>(palette.size()));
  put32(b, 0);
  // Written low byte first, 0x00RRGGBB comes out as blue, green, red, zero, which is the order of
  // a DIB palette entry.
  for (std::uint32_t c : palette) put32(b, c);
  // Rows are padded to a multiple of four bytes. Three pixels at 24 bits are 72 bits, so (72 + 31)
  // / 32 = 3 words, or 12 bytes for 9 bytes of colour.
  const std::size_t stride = ((static_cast<std::size_t>(width) * bits + 31) / 32) * 4;
  // The input is top-down, so the last row is written first.
  for (int y = height - 1; y >= 0; --y) {
    std::vector<std::uint8_t> row(stride, 0);
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = rgb[static_cast<std::size_t>(y) * width + x];
      if (bits == 24) {
        // DIB pixels store blue first, and the low byte of 0x00RRGGBB is blue.
        row[3 * x] = static_cast<std::uint8_t>(c);
        row[3 * x + 1] = static_cast<std::uint8_t>(c >> 8);
        row[3 * x + 2] = static_cast<std::uint8_t>(c >> 16);
      } else {
        row[x] = static_cast<std::uint8_t>(c);
      }
    }
    b.insert(b.end(), row.begin(), row.end());
  }
  return b;
}

// The image writer may deliver its output in several pieces, so each call adds to the end of the
// vector passed as context.
void append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

// `rgba` top-down, 4 bytes a pixel.
std::vector<std::uint8_t> png_of(int width, int height, const std::vector<std::uint8_t>& rgba) {
  // The input must hold width x height x 4 bytes, as the writer reads it by stride without knowing
  // the vector's size.
  std::vector<std::uint8_t> out;
  stbi_write_png_to_func(append, &out, width, height, 4, rgba.data(), width * 4);
  return out;
}

// A single flat colour at high quality keeps compression loss small, so a narrow tolerance is
// enough when the pixels are compared.
std::vector<std::uint8_t> jpeg_of(int width, int height, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width * height; ++i) rgb.insert(rgb.end(), {r, g, b});
  std::vector<std::uint8_t> out;
  stbi_write_jpg_to_func(append, &out, width, height, 3, rgb.data(), 95);
  return out;
}

vq_memory blob(const std::vector<std::uint8_t>& bytes, std::uint32_t kind) {
  return vq_memory(bytes.data(), bytes.size(), kind);
}

// The largest difference in any of the three colour bytes; the top byte is ignored. Each byte is
// converted to int before subtracting, so a negative difference does not wrap. For 0x2080E0 and
// 0x2182DE the gaps are 1, 2 and 2, so the result is 2.
int channel_gap(std::uint32_t a, std::uint32_t b) {
  int gap = 0;
  for (int shift = 0; shift < 24; shift += 8) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    gap = std::max(gap, d < 0 ? -d : d);
  }
  return gap;
}

TEST(Picture_image, DecodesDibsPngsAndJpegsTopDown) {
  // 3 x 2: red green blue / grey white black
  const std::vector<std::uint32_t> six = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF, 0x000000};
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t c : six)
    rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                             static_cast<std::uint8_t>(c), 255});
  // The order differs from the picture's, so the indices 1, 2, 3, 4, 5, 0 give the same six
  // colours only if the palette is really looked up.
  const std::vector<std::uint32_t> palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0xFFFFFF};
  struct Case {
    const char* what;
    vq_memory picture;
    int width, height;
    std::vector<std::uint32_t> expected;
    int tolerance;
  };
  // Asymmetric pixels reveal swapped rows, columns or colour channels. Kind 0 carries no hint, so
  // the format has to be found from the bytes. Only the JPEG row needs a tolerance, since its
  // compression loses detail.
  const Case cases[] = {
      {"24-bit DIB", blob(packed_dib(3, 2, 24, six), picture_blob::dib), 3, 2, six, 0},
      {"8-bit DIB with a palette", blob(packed_dib(3, 2, 8, {1, 2, 3, 4, 5, 0}, palette), picture_blob::dib), 3, 2,
       six, 0},
      {"PNG of a file kind", blob(png_of(3, 2, rgba), 4), 3, 2, six, 0},
      {"PNG of no kind", blob(png_of(3, 2, rgba), 0), 3, 2, six, 0},
      {"DIB of no kind (a binary property)", blob(packed_dib(3, 2, 24, six), 0), 3, 2, six, 0},
      {"JPEG", blob(jpeg_of(16, 8, 0x20, 0x80, 0xE0), 4), 16, 8, std::vector<std::uint32_t>(128, 0x2080E0), 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture_pixels out;
    std::string error;
    ASSERT_TRUE(decode_picture(c.picture, out, error)) << error;
    EXPECT_TRUE(error.empty());
    ASSERT_EQ(out.width, c.width);
    ASSERT_EQ(out.height, c.height);
    // This stops the test on a wrong count, before the loop below indexes the decoded pixels.
    ASSERT_EQ(out.pixels.size(), c.expected.size());
    for (std::size_t i = 0; i < c.expected.size(); ++i)
      EXPECT_LE(channel_gap(out.pixels[i], c.expected[i]), c.tolerance) << "pixel " << i;
  }
}

TEST(Picture_image, TransparentPartsTakeTheBackground) {
  // one opaque red pixel, one transparent, one half-covered blue
  const std::vector<std::uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 0, 0, 0, 255, 128};
  Picture_pixels out;
  std::string error;
  // The half-covered blue pixel mixes 128/255 of itself with 127/255 of the background. Red is 200
  // x 127 / 255, about 100; green is about 104; blue is 128 + 105.6, about 234. That is 0x6468EA,
  // and a gap of 1 leaves room for rounding.
  ASSERT_TRUE(decode_picture(blob(png_of(3, 1, rgba), 4), out, error, 0x00D4D0C8)) << error;
  ASSERT_EQ(out.pixels.size(), 3u);
  EXPECT_EQ(out.pixels[0], 0xFF0000u);
  EXPECT_EQ(out.pixels[1], 0xC8D0D4u) << "the background 0x00BBGGRR as 0x00RRGGBB";
  EXPECT_LE(channel_gap(out.pixels[2], 0x6468EAu), 1);
}

TEST(Picture_image, BadBytesAreRefusedWithAMessage) {
  std::vector<std::uint8_t> png = png_of(4, 4, std::vector<std::uint8_t>(64, 200));
  std::vector<std::uint8_t> cut(png.begin(), png.begin() + static_cast<std::ptrdiff_t>(png.size() / 2));
  std::vector<std::uint8_t> damaged = png;
  // The signature and header chunk fill the first 33 bytes and the end chunk the last 12. Both
  // stay intact, so the header still reads well and the failure comes from the part between them.
  for (std::size_t i = 40; i < damaged.size() - 12; ++i) damaged[i] ^= 0x5A;
  // a PNG header that claims 20,000 x 20,000 pixels
  std::vector<std::uint8_t> huge = png;
  // In a PNG the width starts at byte 16 and the height at byte 20, high byte first: 0x4E20 is
  // 20,000.
  for (int at : {16, 20}) {
    huge[at] = 0;
    huge[at + 1] = 0;
    huge[at + 2] = 0x4E;
    huge[at + 3] = 0x20;
  }
  // 8193 x 4: within the decoder's own limit, past ours
  std::vector<std::uint8_t> wide = png;
  // Only the width changes, to 0x2001 = 8193, one past the limit; the height stays 4, so one side
  // alone must be enough to refuse.
  wide[16] = 0;
  wide[17] = 0;
  wide[18] = 0x20;
  wide[19] = 0x01;
  std::vector<std::uint8_t> dib = packed_dib(2, 2, 24, {1, 2, 3, 4});
  std::vector<std::uint8_t> huge_jpeg = jpeg_of(8, 8, 1, 2, 3);
  // Walks the JPEG segments after the two-byte start marker. A segment's length is stored high
  // byte first and counts itself but not its marker, hence the extra 2. The bound keeps every read
  // and write of the frame header inside the vector.
  for (std::size_t at = 2; at + 9 < huge_jpeg.size(); at += 2 + (huge_jpeg[at + 2] << 8 | huge_jpeg[at + 3]))
    if (huge_jpeg[at + 1] == 0xC0) {
      // Marker C0 opens the frame header, with height at offset 5 and width at offset 7. Both get
      // 0x4E20.
      huge_jpeg[at + 5] = huge_jpeg[at + 7] = 0x4E;
      huge_jpeg[at + 6] = huge_jpeg[at + 8] = 0x20;
      break;
    }
  std::vector<std::uint8_t> huge_dib = dib;
  // A DIB keeps its width at byte 4 and its height at byte 8, low byte first, so the two bytes are
  // in the opposite order to the PNG's.
  for (int at : {4, 8}) {
    huge_dib[at] = 0x20;
    huge_dib[at + 1] = 0x4E;
  }
  // Thirty bytes end inside the 40-byte header.
  std::vector<std::uint8_t> short_dib(dib.begin(), dib.begin() + 30);
  std::vector<std::uint8_t> bad_header = dib;
  bad_header[0] = 200;  // header longer than the blob
  const std::string text = "not a picture at all";
  struct Case {
    const char* what;
    vq_memory picture;
    const char* message;
  };
  // The oversized pictures carry data for only a few pixels, yet must report their size and not
  // damage. The dimensions are therefore judged before the pixel data. The last row shows that a
  // blob marked as a DIB is not tried as a PNG.
  const Case cases[] = {
      {"empty", vq_memory(), "There is no picture."},
      {"text", vq_memory(text.data(), text.size(), 4), "The picture is damaged or is not a picture."},
      {"cut PNG", blob(cut, 4), "The picture is damaged or is not a picture."},
      {"damaged PNG data", blob(damaged, 4), "The picture is damaged or is not a picture."},
      {"huge PNG", blob(huge, 4), "The picture is too large (more than 8192 pixels a side)."},
      {"PNG past the side limit", blob(wide, 4), "The picture is too large (more than 8192 pixels a side)."},
      {"JPEG of 20,000 x 20,000", blob(huge_jpeg, 4), "The picture is too large (more than 8192 pixels a side)."},
      {"DIB of 20,000 x 20,000", blob(huge_dib, picture_blob::dib),
       "The picture is too large (more than 8192 pixels a side)."},
      {"short DIB", blob(short_dib, picture_blob::dib), "The picture is damaged or is not a picture."},
      {"DIB header past its end", blob(bad_header, picture_blob::dib), "The picture is damaged or is not a picture."},
      {"PNG as a DIB", blob(png, picture_blob::dib), "The picture is damaged or is not a picture."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Picture_pixels out;
    // A leftover width shows that a failed decode clears the result instead of leaving old values
    // in it.
    out.width = 7;
    std::string error;
    EXPECT_FALSE(decode_picture(c.picture, out, error));
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(out.empty());
    EXPECT_TRUE(out.pixels.empty());
  }
}

std::vector<std::uint8_t> placeable_metafile(std::int16_t left, std::int16_t top, std::int16_t right,
                                             std::int16_t bottom) {
  std::vector<std::uint8_t> b;
  put32(b, 0x9AC6CDD7);
  put16(b, 0);
  // The box is signed, and the cast keeps the bit pattern, so -10 survives the trip through
  // unsigned 16-bit words.
  for (std::int16_t v : {left, top, right, bottom}) put16(b, static_cast<std::uint16_t>(v));
  put16(b, 1440);
  put32(b, 0);
  put16(b, 0);
  return b;
}

std::vector<std::uint8_t> enhanced_metafile(std::int32_t left, std::int32_t top, std::int32_t right,
                                            std::int32_t bottom, std::int32_t device_cx, std::int32_t device_cy,
                                            std::int32_t mm_cx, std::int32_t mm_cy) {
  std::vector<std::uint8_t> b;
  put32(b, 1);
  put32(b, 88);
  for (std::int32_t v : {left, top, right, bottom}) put32(b, static_cast<std::uint32_t>(v));
  while (b.size() < 72) b.push_back(0);
  // The zero bytes before this fill the header up to offset 72, where the device size in pixels
  // belongs, followed by its size in millimetres at 80. The header then ends at 88, the size
  // written at its start.
  for (std::int32_t v : {device_cx, device_cy, mm_cx, mm_cy}) put32(b, static_cast<std::uint32_t>(v));
  return b;
}

TEST(Picture_image, BlobsMeasureByTheirKind) {
  const std::vector<std::uint8_t> png = png_of(30, 20, std::vector<std::uint8_t>(30 * 20 * 4, 90));
  struct Case {
    const char* what;
    vq_memory picture;
    std::int32_t format;
    std::int32_t width, height;
  };
  // A DIB converts at 96 pixels to 2540 units and truncates: 7 x 2540 / 96 = 185. The placeable
  // box gives 1430 - (-10) = 1440. The enhanced one cuts to whole millimetres first: 1023 x 320 /
  // 1024 = 319, then times 100. Kind 4 gives its pixel size only for format 3. Unmeasurable input
  // gives 0, including a device size of zero, which would otherwise be a divisor.
  const Case cases[] = {
      {"96 x 48 DIB in HIMETRIC", blob(packed_dib(96, 48, 24, std::vector<std::uint32_t>(96 * 48)), 3), -1, 2540,
       1270},
      {"7 x 5 DIB truncates", blob(packed_dib(7, 5, 24, std::vector<std::uint32_t>(35)), 3), 0, 185, 132},
      {"short DIB", blob(std::vector<std::uint8_t>(8, 1), 3), 0, 0, 0},
      {"kind 5", blob(png, 5), 9, 0, 0},
      {"OLE object", blob(png, 1), 9, 0, 0},
      {"placeable metafile", blob(placeable_metafile(-10, 20, 1430, 740), 6), 0, 1440, 720},
      {"short placeable metafile", blob(std::vector<std::uint8_t>(13, 0), 6), 0, 0, 0},
      {"enhanced metafile", blob(enhanced_metafile(0, 10, 1023, 777, 1024, 768, 320, 240), 7), 0, 31900, 23900},
      {"enhanced metafile without a device", blob(enhanced_metafile(0, 0, 10, 10, 0, 0, 1, 1), 7), 0, 0, 0},
      {"enhanced metafile cut before its sizes",
       [] {
         std::vector<std::uint8_t> cut = enhanced_metafile(0, 10, 1023, 777, 1024, 768, 320, 240);
         // One byte short of the 88-byte header, so the last millimetre value is incomplete.
         cut.resize(87);
         return blob(cut, 7);
       }(),
       0, 0, 0},
      {"PNG of kind 4, format 3", blob(png, 4), 3, 30, 20},
      {"PNG of kind 4, format 2", blob(png, 4), 2, 0, 0},
      {"PNG of kind 4, format -1", blob(png, 4), -1, 0, 0},
      {"text of kind 4", blob(std::vector<std::uint8_t>(40, 'a'), 4), 5, 0, 0},
      {"empty", vq_memory(), 5, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(picture_blob_width(c.picture, c.format), c.width);
    EXPECT_EQ(picture_blob_height(c.picture, c.format), c.height);
  }
}

TEST(Picture_image, BitmapFilesLoadAsDibs) {
  const std::filesystem::path folder = std::filesystem::temp_directory_path();
  const std::vector<std::uint8_t> dib = packed_dib(2, 3, 24, {1, 2, 3, 4, 5, 6});
  std::vector<std::uint8_t> file = {'B', 'M'};
  // The 14-byte file header holds the mark, the file size, a reserved word and the offset of the
  // pixels: 14 + 40 = 54, as there is no palette.
  put32(file, static_cast<std::uint32_t>(14 + dib.size()));
  put32(file, 0);
  put32(file, 54);
  file.insert(file.end(), dib.begin(), dib.end());
  const auto write = [&](const char* name, const std::vector<std::uint8_t>& bytes) {
    const std::filesystem::path path = folder / name;
    // The temporary stream is closed at the end of this statement, so the file is complete on disk
    // before anything loads it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return path.string();
  };
  const std::string good = write("kavra_picture_test.bmp", file);
  const std::string png = write("kavra_picture_test.png", png_of(1, 1, {1, 2, 3, 4}));
  const vq_memory loaded = load_bitmap_file(good);
  EXPECT_EQ(loaded.GetMemType(), picture_blob::dib);
  // The sizes must match before the comparison below, which reads dib.size() bytes from the loaded
  // blob. Equal content shows that the file header was removed and nothing else changed.
  ASSERT_EQ(loaded.size(), dib.size());
  EXPECT_TRUE(std::equal(dib.begin(), dib.end(), loaded.data()));
  // 5080 / 96 truncates to 52.
  EXPECT_EQ(picture_blob_width(loaded, 0), 2 * 2540 / 96);
  Picture_pixels pixels;
  std::string error;
  EXPECT_TRUE(decode_picture(loaded, pixels, error)) << error;
  EXPECT_EQ(pixels.pixels, (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_TRUE(load_bitmap_file(png).empty()) << "a file that is no bitmap";
  EXPECT_TRUE(load_bitmap_file((folder / "kavra_no_such_picture.bmp").string()).empty());
  std::filesystem::remove(good);
  std::filesystem::remove(png);
}

TEST(Picture_image, ThePictureAreaFollowsFramesAndProportions) {
  const Picture_box square{0, 0, 100, 100};
  struct Case {
    const char* what;
    Picture_box client;
    bool keep;
    int control_frame, picture_frame, width, height;
    Picture_box expected;
  };
  // Each frame takes 3 from every side; 2, 34 and 38 count as a frame and 0 as none. Keeping
  // proportions then fits the picture and centres it. In the case inside both frames, 112 x 62
  // shrinks to 100 x 50, the square becomes 50 x 50, and half of the spare 50 moves left to 6 + 25
  // = 31. A zero height skips the fitting, which would divide by it. An area too small for its
  // frames comes back inverted, so callers must expect right below left.
  const Case cases[] = {
      {"no frames, no picture", square, true, 0, 0, 0, 0, square},
      {"both frames: 6 in on every side", square, false, 2, 34, 50, 50, {6, 6, 94, 94}},
      {"picture frame only", square, false, 0, 2, 50, 50, {3, 3, 97, 97}},
      {"control frame only", square, false, 38, 0, 50, 50, {3, 3, 97, 97}},
      {"twice as wide, kept: full width, half height, centred", square, true, 0, 0, 200, 100, {0, 25, 100, 75}},
      {"twice as wide, stretched", square, false, 0, 0, 200, 100, square},
      {"twice as high, kept: centred across", square, true, 0, 0, 100, 200, {25, 0, 75, 100}},
      {"same ratio stays", {10, 20, 210, 120}, true, 0, 0, 40, 20, {10, 20, 210, 120}},
      {"odd leftovers truncate", {0, 0, 101, 100}, true, 0, 0, 3, 1, {0, 33, 101, 66}},
      {"kept inside both frames", {0, 0, 112, 62}, true, 2, 2, 1, 1, {31, 6, 81, 56}},
      {"no picture height", square, true, 0, 0, 10, 0, square},
      {"an area with no room", {0, 0, 4, 4}, true, 2, 2, 10, 5, {6, 6, -2, -2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Picture_box got = picture_area(c.client, c.keep, c.control_frame, c.picture_frame, c.width, c.height);
    EXPECT_EQ(got, c.expected) << got.left << "," << got.top << "," << got.right << "," << got.bottom;
  }
}

}  // namespace
