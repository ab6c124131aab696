/*
 * Turns the stored bytes of a bitmap cell into top-down pixel words and rotates such pictures by
 * quarter turns. The bytes are first tried as a packed DIB, and only when that check fails are
 * they given to stb_image. Both paths refuse sides above the same limit. The image path also fills
 * a premultiplied copy when some pixel is not fully opaque, and rotation carries that copy along.
 */
#include "spreadsheet/paint/cell_bitmap.h"

#include <cstring>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_HDR
#define STBI_NO_LINEAR
#define STBI_NO_PSD
#define STBI_NO_PIC
#define STBI_NO_PNM
#define STBI_NO_TGA
#define STBI_MAX_DIMENSIONS 4096
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

// Built byte by byte, so neither the alignment of the pointer nor the host's byte order matters.
std::uint32_t le32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }

constexpr std::uint32_t bi_rgb = 0, bi_bitfields = 3;

// A packed DIB: BITMAPINFOHEADER (or a later header), colour table, bits.
bool decode_packed_dib(std::span<const std::uint8_t> b, Cell_bitmap& out) {
  if (b.size() < 40) return false;
  const std::uint32_t header = le32(b.data());
  // This check also turns image files away: the first bytes of a PNG or BMP signature, read as a
  // header size, come out far above 124.
  if (header < 40 || header > 124 || header > b.size()) return false;
  const auto width = static_cast<std::int32_t>(le32(b.data() + 4));
  const auto raw_height = static_cast<std::int32_t>(le32(b.data() + 8));
  const std::uint16_t planes = le16(b.data() + 12), bits = le16(b.data() + 14);
  const std::uint32_t compression = le32(b.data() + 16);
  std::uint32_t colours = le32(b.data() + 32);
  // INT32_MIN is refused because the negation below would overflow.
  if (planes != 1 || width <= 0 || raw_height == 0 || raw_height == INT32_MIN) return false;
  const bool top_down = raw_height < 0;
  const std::int32_t height = top_down ? -raw_height : raw_height;
  if (width > cell_bitmap_max_side || height > cell_bitmap_max_side) return false;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) return false;
  if (compression != bi_rgb && !(compression == bi_bitfields && bits == 32)) return false;
  std::size_t at = header;
  // Longer headers hold the masks inside themselves, so only the 40-byte one pushes the colour
  // table and bits back.
  if (compression == bi_bitfields && header == 40) at += 12;  // the three masks follow the header
  if (bits <= 8) {
    const std::uint32_t most = 1u << bits;
    // Zero stands for a full table, for example 256 entries at 8 bits.
    if (colours == 0 || colours > most) colours = most;
  } else {
    colours = 0;
  }
  const std::size_t table = at;
  at += std::size_t{colours} * 4;
  // Rows are padded to four bytes: 5 pixels at 24 bits are 120 bits, which gives a stride of 16.
  const std::size_t stride = ((std::size_t(width) * bits + 31) / 32) * 4;
  // Testing the offset first keeps the subtraction from wrapping, and dividing by the stride
  // avoids a product that could overflow. Every row read below relies on this check.
  if (at > b.size() || (b.size() - at) / stride < std::size_t(height)) return false;
  out.width = width;
  out.height = height;
  out.pixels.assign(std::size_t(width) * height, 0);
  for (std::int32_t y = 0; y < height; ++y) {
    // A positive stored height means bottom-up rows, so output row 0 then comes from the last
    // stored row.
    const std::uint8_t* row = b.data() + at + stride * std::size_t(top_down ? y : height - 1 - y);
    std::uint32_t* dst = out.pixels.data() + std::size_t(y) * width;
    for (std::int32_t x = 0; x < width; ++x) {
      std::uint32_t px = 0;
      if (bits == 32) {
        px = le32(row + 4 * x) & 0xFFFFFF;
      } else if (bits == 24) {
        const std::uint8_t* p = row + 3 * x;
        px = std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
      } else {
        const std::size_t bit = std::size_t(x) * bits;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 2 gives byte 1 with shift 4,
        // and x = 3 the same byte with shift 0.
        const unsigned shift = 8 - bits - bit % 8;
        const std::uint32_t index = (row[bit / 8] >> shift) & ((1u << bits) - 1);
        // An index beyond a shortened table leaves the pixel black instead of reading outside the
        // table.
        if (index < colours) px = le32(b.data() + table + 4 * index) & 0xFFFFFF;
      }
      dst[x] = px;
    }
  }
  return true;
}

}  // namespace

bool decode_cell_bitmap(std::span<const std::uint8_t> bytes, Cell_bitmap& out) {
  out = Cell_bitmap{};
  // The upper bound keeps the size within the int that stb_image takes.
  if (bytes.empty() || bytes.size() > 0x7FFFFFFF) return false;
  if (decode_packed_dib(bytes, out)) return true;
  out = Cell_bitmap{};
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels yields RGBA bytes whatever the file holds, so the loops below can step
  // by 4.
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!data) return false;
  if (w <= 0 || h <= 0 || w > cell_bitmap_max_side || h > cell_bitmap_max_side) {
    stbi_image_free(data);
    return false;
  }
  out.width = w;
  out.height = h;
  out.pixels.resize(std::size_t(w) * h);
  bool transparent = false;
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const stbi_uc* p = data + 4 * i;
    // transparent parts show white, as a DIB painted on the cell's white would
    const unsigned a = p[3];
    transparent = transparent || a != 255;
    // Adding 127 rounds to nearest: black at alpha 128 becomes (0 + 255 * 127 + 127) / 255 = 127.
    auto mix = [a](unsigned c) { return (c * a + 255 * (255 - a) + 127) / 255; };
    out.pixels[i] = std::uint32_t(mix(p[0])) << 16 | std::uint32_t(mix(p[1])) << 8 | std::uint32_t(mix(p[2]));
  }
  if (transparent) {
    out.premultiplied.resize(out.pixels.size());
    for (std::size_t i = 0; i < out.pixels.size(); ++i) {
      const stbi_uc* p = data + 4 * i;
      const unsigned a = p[3];
      auto pre = [a](unsigned c) { return (c * a + 127) / 255; };
      out.premultiplied[i] = std::uint32_t{a} << 24 | std::uint32_t(pre(p[0])) << 16 | std::uint32_t(pre(p[1])) << 8 |
                             std::uint32_t(pre(p[2]));
    }
  }
  stbi_image_free(data);
  return true;
}

Cell_bitmap rotated_picture(const Cell_bitmap& in, int quarter_turns) {
  // Brings negative and large counts into 0 to 3, so -1 becomes 3.
  quarter_turns = ((quarter_turns % 4) + 4) % 4;
  if (quarter_turns == 0 || in.empty()) return in;
  Cell_bitmap out;
  const bool swap = quarter_turns % 2 == 1;
  out.width = swap ? in.height : in.width;
  out.height = swap ? in.width : in.height;
  const auto turn = [&](const std::vector<std::uint32_t>& from, std::vector<std::uint32_t>& to) {
    // An opaque picture has no premultiplied words, and its turned copy must stay without them
    // too.
    if (from.empty()) return;
    to.assign(from.size(), 0);
    for (std::int32_t y = 0; y < in.height; ++y)
      for (std::int32_t x = 0; x < in.width; ++x) {
        std::int32_t nx = x, ny = y;
        // For a picture 3 wide and 2 high, one turn gives 2 by 3, and the top left pixel moves to
        // x = 1, y = 0, the top right.
        if (quarter_turns == 1)
          nx = in.height - 1 - y, ny = x;
        else if (quarter_turns == 2)
          nx = in.width - 1 - x, ny = in.height - 1 - y;
        else
          nx = y, ny = in.width - 1 - x;
        to[std::size_t(ny) * out.width + nx] = from[std::size_t(y) * in.width + x];
      }
  };
  turn(in.pixels, out.pixels);
  turn(in.premultiplied, out.premultiplied);
  return out;
}
