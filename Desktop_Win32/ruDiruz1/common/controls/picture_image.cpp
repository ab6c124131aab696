/*
 * Turns stored picture bytes into opaque pixels, reports the sides of a picture by its kind, and
 * works out where a picture is drawn inside a control. Bitmaps are held as packed DIBs, without
 * the 14-byte file header: loading a file strips that header, and decoding builds a new one
 * because stb_image reads whole files. Decoding checks the claimed size first, then the decoder's
 * own reading of the header, and only then unpacks the pixels and blends them over a background
 * colour.
 */
#include "common/controls/picture_image.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

std::uint32_t read_u32(const std::uint8_t* p) {
  // Built byte by byte, so the result depends neither on the alignment of the pointer nor on the
  // byte order of the machine.
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::int32_t read_i32(const std::uint8_t* p) { return static_cast<std::int32_t>(read_u32(p)); }
std::int16_t read_i16(const std::uint8_t* p) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
}

// The size of a packed DIB from its header; false when the header is not one.
bool dib_size(const vq_memory& blob, std::int32_t& width, std::int32_t& height) {
  const std::uint8_t* p = blob.data();
  if (blob.size() < 12) return false;
  const std::uint32_t header = read_u32(p);
  if (header == 12) {  // the old core header: 16-bit sides
    width = static_cast<std::uint16_t>(p[4] | (p[5] << 8));
    height = static_cast<std::uint16_t>(p[6] | (p[7] << 8));
    return true;
  }
  if (header < 40 || blob.size() < 40) return false;
  width = read_i32(p + 4);
  // The height keeps its sign, which is negative for a bitmap stored top row first;
  // picture_blob_side takes the absolute value.
  height = read_i32(p + 8);
  return true;
}

// A packed DIB with the file header a bitmap file has in front of it, so that
// the image decoder reads it.
std::vector<std::uint8_t> dib_as_file(const vq_memory& blob) {
  std::vector<std::uint8_t> file;
  const std::uint8_t* p = blob.data();
  // The upper limit keeps the blob plus 14 header bytes within the 32-bit size field. Every
  // refusal returns an empty vector, which decode_picture then reports as a damaged picture.
  if (blob.size() < 12 || blob.size() > std::numeric_limits<std::uint32_t>::max() - 14) return file;
  const std::uint32_t header = read_u32(p);
  std::uint64_t palette = 0;
  if (header == 12) {
    const unsigned bits = static_cast<unsigned>(p[10] | (p[11] << 8));
    // Core header palettes have three bytes a colour: 8 bits give 3 << 8, or 768 bytes.
    if (bits <= 8) palette = 3ull << bits;
  } else {
    if (header < 40 || blob.size() < 40 || header > blob.size()) return file;
    const unsigned bits = static_cast<unsigned>(p[14] | (p[15] << 8));
    const std::uint32_t compression = read_u32(p + 16);
    const std::uint32_t used = read_u32(p + 32);
    // A colour count in the header overrides the full palette of four bytes a colour, also above 8
    // bits, where the palette is optional.
    if (used != 0) palette = 4ull * used;
    else if (bits <= 8) palette = 4ull << bits;
    // Only the 40-byte header has its masks behind it; the longer headers include them.
    if (header == 40 && compression == 3) palette += 12;  // the three masks
  }
  // The pixels start after the file header, the DIB header and the palette. An 8-bit picture with
  // a 40-byte header and a full palette gives 14 + 40 + 1024 = 1078.
  const std::uint64_t offset = 14 + static_cast<std::uint64_t>(header) + palette;
  if (offset > 14 + blob.size()) return file;
  const std::uint32_t total = static_cast<std::uint32_t>(14 + blob.size());
  file.reserve(total);
  const std::uint8_t head[14] = {'B',
                                 'M',
                                 static_cast<std::uint8_t>(total),
                                 static_cast<std::uint8_t>(total >> 8),
                                 static_cast<std::uint8_t>(total >> 16),
                                 static_cast<std::uint8_t>(total >> 24),
                                 0,
                                 0,
                                 0,
                                 0,
                                 static_cast<std::uint8_t>(offset),
                                 static_cast<std::uint8_t>(offset >> 8),
                                 static_cast<std::uint8_t>(offset >> 16),
                                 static_cast<std::uint8_t>(offset >> 24)};
  file.insert(file.end(), std::begin(head), std::end(head));
  file.insert(file.end(), p, p + blob.size());
  return file;
}

std::uint32_t read_be32(const std::uint8_t* p) {
  return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
         (static_cast<std::uint32_t>(p[2]) << 8) | p[3];
}

// The size an image file's header claims, read without decoding (the decoder
// refuses very large pictures without saying their size); false when the
// header is not one of a PNG, GIF, BMP or JPEG file.
bool claimed_size(std::span<const std::uint8_t> b, std::int64_t& width, std::int64_t& height) {
  static constexpr std::uint8_t png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  if (b.size() >= 24 && std::memcmp(b.data(), png, 8) == 0) {
    // The sides follow the 8-byte signature and the length and type of the first chunk, four bytes
    // each, and are stored high byte first.
    width = read_be32(b.data() + 16);
    height = read_be32(b.data() + 20);
    return true;
  }
  if (b.size() >= 10 && std::memcmp(b.data(), "GIF8", 4) == 0) {
    width = b[6] | (b[7] << 8);
    height = b[8] | (b[9] << 8);
    return true;
  }
  if (b.size() >= 26 && b[0] == 'B' && b[1] == 'M' && read_u32(b.data() + 14) >= 40) {
    width = read_i32(b.data() + 18);
    height = std::llabs(static_cast<std::int64_t>(read_i32(b.data() + 22)));
    return true;
  }
  if (b.size() >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
    std::size_t at = 2;
    // Walks the JPEG segments until one holds the frame size. Nine bytes must remain, as the width
    // ends at offset 8 of the segment.
    while (at + 9 <= b.size() && b[at] == 0xFF) {
      const std::uint8_t marker = b[at + 1];
      const std::size_t length = static_cast<std::size_t>(b[at + 2] << 8 | b[at + 3]);
      // C4, C8 and CC lie in the range of the frame markers but do not start a frame, so their
      // bytes are not a size.
      if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC) {
        height = b[at + 5] << 8 | b[at + 6];
        width = b[at + 7] << 8 | b[at + 8];
        return true;
      }
      // The length counts its own two bytes, so a smaller one is malformed.
      if (length < 2) return false;
      // The two marker bytes are not in the length: a segment at 2 with length 16 is followed by
      // one at 20.
      at += 2 + length;
    }
  }
  return false;
}

bool image_info(std::span<const std::uint8_t> bytes, int& width, int& height) {
  // The decoder takes the length as an int, so a longer buffer is refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return false;
  int channels = 0;
  return stbi_info_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels) != 0;
}

std::int32_t picture_blob_side(const vq_memory& blob, std::int32_t format, bool height) {
  if (blob.empty()) return 0;
  const std::uint8_t* p = blob.data();
  switch (blob.GetMemType()) {
    case picture_blob::ole_object:
    case picture_blob::no_size:
      return 0;
    case picture_blob::dib: {
      std::int32_t w = 0, h = 0;
      if (!dib_size(blob, w, h)) return 0;
      const std::int64_t pixels = height ? std::llabs(static_cast<std::int64_t>(h)) : w;
      // Pixels become hundredths of a millimetre at 96 to the inch, so 96 pixels give 2540. The
      // product is 64-bit, so a large side does not overflow before the division.
      return static_cast<std::int32_t>(pixels * 2540 / 96);
    }
    case picture_blob::placeable_metafile:
      if (blob.size() < 14) return 0;
      // The sides are the differences of the 16-bit box edges in the placeable header, in that
      // header's own units.
      return height ? read_i16(p + 12) - read_i16(p + 8) : read_i16(p + 10) - read_i16(p + 6);
    case picture_blob::enhanced_metafile: {
      if (blob.size() < 88) return 0;
      const std::int64_t extent = height ? static_cast<std::int64_t>(read_i32(p + 20)) - read_i32(p + 12)
                                         : static_cast<std::int64_t>(read_i32(p + 16)) - read_i32(p + 8);
      const std::int64_t device = read_i32(p + (height ? 76 : 72));
      const std::int64_t millimetres = read_i32(p + (height ? 84 : 80));
      if (device == 0) return 0;
      // Device units are scaled by the reference device's millimetres per pixel. The division
      // truncates to whole millimetres before the factor 100: 1000 units on a device of 1280
      // pixels and 320 mm give 250, then 25000.
      return static_cast<std::int32_t>(extent * millimetres / device * 100);
    }
    default: {
      if (format <= 2) return 0;
      int w = 0, h = 0;
      if (!image_info({p, blob.size()}, w, h)) return 0;
      // Unlike the bitmap and enhanced metafile cases, this is a plain pixel count.
      return height ? h : w;
    }
  }
}

}  // namespace

bool decode_picture(const vq_memory& blob, Picture_pixels& out, std::string& error, std::uint32_t background) {
  // Cleared first, so a failed call leaves an empty picture and not the previous one.
  out = {};
  error.clear();
  if (blob.empty()) {
    error = "There is no picture.";
    return false;
  }
  std::vector<std::uint8_t> dib_file;
  std::span<const std::uint8_t> bytes{blob.data(), blob.size()};
  // binary properties carry no kind: a packed DIB is known by its header
  const bool dib_header = blob.size() >= 40 && (read_u32(blob.data()) == 40 || read_u32(blob.data()) == 108 ||
                                                read_u32(blob.data()) == 124);
  if (blob.GetMemType() == picture_blob::dib || (blob.GetMemType() == 0 && dib_header)) {
    dib_file = dib_as_file(blob);
    // The span points into dib_file, which is declared outside this block so that it outlives the
    // decoding.
    bytes = dib_file;
  }
  const std::string too_large =
      "The picture is too large (more than " + std::to_string(picture_max_side) + " pixels a side).";
  if (std::int64_t claimed_width = 0, claimed_height = 0;
      claimed_size(bytes, claimed_width, claimed_height) &&
      (claimed_width > picture_max_side || claimed_height > picture_max_side)) {
    error = too_large;
    return false;
  }
  int width = 0, height = 0;
  if (!image_info(bytes, width, height) || width <= 0 || height <= 0) {
    error = "The picture is damaged or is not a picture.";
    return false;
  }
  // Catches the formats the decoder reads but claimed_size does not recognise.
  if (width > picture_max_side || height > picture_max_side) {
    error = too_large;
    return false;
  }
  int channels = 0;
  // Asking for four channels gives every pixel an alpha byte, whatever the file holds. The cast
  // keeps the value because image_info has already refused longer buffers.
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
  if (!rgba) {
    error = "The picture is damaged or is not a picture.";
    return false;
  }
  // The background has red in its low byte, while the pixels written below have blue there.
  const std::uint32_t back_r = background & 0xFF, back_g = (background >> 8) & 0xFF,
                      back_b = (background >> 16) & 0xFF;
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  for (std::size_t i = 0; i < out.pixels.size(); ++i) {
    const stbi_uc* s = rgba + i * 4;
    const std::uint32_t a = s[3];
    // Adding 127 rounds the division to nearest. Alpha 255 gives the picture's colour exactly and
    // alpha 0 the background; 200 over 100 at alpha 128 gives 38427 / 255 = 150.
    const auto blend = [a](std::uint32_t c, std::uint32_t b) { return (c * a + b * (255 - a) + 127) / 255; };
    out.pixels[i] = (blend(s[0], back_r) << 16) | (blend(s[1], back_g) << 8) | blend(s[2], back_b);
  }
  stbi_image_free(rgba);
  return true;
}

std::int32_t picture_blob_height(const vq_memory& blob, std::int32_t format) {
  return picture_blob_side(blob, format, true);
}

std::int32_t picture_blob_width(const vq_memory& blob, std::int32_t format) {
  return picture_blob_side(blob, format, false);
}

vq_memory load_bitmap_file(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return {};
  const std::vector<char> bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  // The least length is the file header plus the smallest DIB header, 12 bytes.
  if (bytes.size() < 14 + 12 || bytes[0] != 'B' || bytes[1] != 'M') return {};
  // The pixel offset goes with the dropped header, so dib_as_file works it out again from the DIB
  // header.
  return vq_memory(bytes.data() + 14, bytes.size() - 14, picture_blob::dib);
}

Picture_box picture_area(const Picture_box& client, bool keep_proportions, int control_frame, int picture_frame,
                         int picture_width, int picture_height) {
  Picture_box p = client;
  int inset = 0;
  // Each frame takes 3 from every side, so both together take 6.
  if (picture_frame != 0) inset += 3;
  if (control_frame != 0) inset += 3;
  p.left += inset;
  p.top += inset;
  p.right -= inset;
  p.bottom -= inset;
  if (!keep_proportions || picture_width <= 0 || picture_height <= 0) return p;
  const long w = p.right - p.left;
  const long h = p.bottom - p.top;
  if (w <= 0 || h <= 0) return p;
  const float tall = static_cast<float>(picture_height) / static_cast<float>(picture_width);
  const float wide = static_cast<float>(picture_width) / static_cast<float>(picture_height);
  const float area = static_cast<float>(h) / static_cast<float>(w);
  // The area is taller than the picture, so the width stays and the height shrinks around the
  // middle. A 200 by 100 picture in 100 by 100 gets height 50, from 25 to 75. The other branch
  // does the same sideways, and equal proportions fill the area.
  if (area > tall) {
    const auto new_height = static_cast<long>(static_cast<float>(w) * tall);
    p.top += static_cast<long>(static_cast<float>(h - new_height) * 0.5f);
    p.bottom = p.top + new_height;
  } else if (area < tall) {
    const auto new_width = static_cast<long>(static_cast<float>(h) * wide);
    p.left += static_cast<long>(static_cast<float>(w - new_width) * 0.5f);
    p.right = p.left + new_width;
  }
  return p;
}
