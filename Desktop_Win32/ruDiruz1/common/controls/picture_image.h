#pragma once
// Pictures of picture controls and of the system object: the bytes of a
// memory blob (a packed DIB, a metafile or an image file) decoded into
// pixels or measured, and the area a picture takes inside its control.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/zoZE010/vq_memory.h"

// Memory-blob kinds that hold pictures.
namespace picture_blob {
inline constexpr std::uint32_t ole_object = 1;
inline constexpr std::uint32_t dib = 3;
inline constexpr std::uint32_t no_size = 5;
inline constexpr std::uint32_t placeable_metafile = 6;
inline constexpr std::uint32_t enhanced_metafile = 7;
}  // namespace picture_blob

// Pictures with a larger side are refused, not decoded.
inline constexpr int picture_max_side = 8192;

// Top-down pixels as 0x00RRGGBB words; transparent parts blended onto
// `background` (0x00BBGGRR) when decoded.
struct Picture_pixels {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  [[nodiscard]] bool empty() const noexcept { return width <= 0 || height <= 0; }
};

// A packed DIB (kind 3) or an image file (PNG, JPEG, BMP, GIF) of any other
// kind. False, with a message for the user in `error`, for bytes that hold
// no picture, a damaged one or one too large.
bool decode_picture(const vq_memory& blob, Picture_pixels& out, std::string& error,
                    std::uint32_t background = 0x00FFFFFF);

// The picture's height or width the way Basic measures it: a DIB in HIMETRIC
// at 96 pixels per inch, metafiles by their headers, other kinds decoded as
// image files when `format` is above 2; 0 for anything else.
[[nodiscard]] std::int32_t picture_blob_height(const vq_memory& blob, std::int32_t format);
[[nodiscard]] std::int32_t picture_blob_width(const vq_memory& blob, std::int32_t format);

// A bitmap file read as a packed DIB (kind 3): the bytes after its file
// header. Empty when the file does not open or holds no bitmap.
[[nodiscard]] vq_memory load_bitmap_file(const std::string& path);

struct Picture_box {
  long left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Picture_box&, const Picture_box&) = default;
};

// Where a picture of the given size is painted in a control whose client
// rectangle is `client`: 3 pixels in for a picture frame and 3 more for a
// control frame, then, keeping proportions, narrowed or lowered to the
// picture's ratio and centred.
[[nodiscard]] Picture_box picture_area(const Picture_box& client, bool keep_proportions, int control_frame,
                                       int picture_frame, int picture_width, int picture_height);
