// Geometry of a ribbon group: the rows it covers in view, where its label
// and picture go, and which neighbouring ribbon columns lend their pens.
// Rectangles are device pixels, normalised.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/paint/group_rows.h"
#include "spreadsheet/paint/paint_codes.h"

// A visible row as the ribbon painter reads it.
struct Ribbon_row {
  bool group_row = false;        // a group headline row
  std::int32_t group_level = 0;  // row_group_level of the row
};

// The visible rows the group covers (indices into rows) and its continuation
// bits. first_row_position: the layout's first row position (below 1 when
// nothing is scrolled away above row 0).
std::uint32_t ribbon_row_range(const Ribbon_group& group, std::span<const Ribbon_row> rows,
                               std::int32_t first_row_position, std::int32_t& first, std::int32_t& last) noexcept;

// Previous and next neighbour columns of a ribbon column whose pens draw the
// group's borders; nullopt when none (or when it would lie left of column 0).
struct Ribbon_neighbours {
  std::optional<std::int32_t> previous;
  std::optional<std::int32_t> next;
};
[[nodiscard]] Ribbon_neighbours ribbon_neighbours(std::int32_t column, const Ribbon_group& group,
                                                  std::span<const Ribbon_row> rows, std::int32_t first,
                                                  std::int32_t last);

// Label direction and DrawText format.
struct Ribbon_label_format {
  bool shown = false;
  bool horizontal = false;
  std::uint32_t format = 0;  // 1 centre, 2 right, 4 vertical centre, 8 bottom
  std::int32_t angle = 0;    // degrees: 0 or -90
};
[[nodiscard]] Ribbon_label_format ribbon_label_format(std::uint32_t options, std::uint32_t ribbon_flags,
                                                      bool transposed) noexcept;

// The picture position of the options, turned for a transposed layout.
[[nodiscard]] std::uint32_t ribbon_picture_position(std::uint32_t options, bool transposed) noexcept;

struct Ribbon_label_rects {
  Vu_rect rect;
  Vu_rect clip;  // rect within the group extent
};
// area: the band or the group extent; space: "Ribbon label space" in pixels.
[[nodiscard]] Ribbon_label_rects ribbon_label_layout(std::uint32_t options, std::uint32_t position, const Vu_rect& area,
                                                     const Vu_rect& extent, Vu_point space,
                                                     bool picture_shown) noexcept;

struct Ribbon_picture_rects {
  Vu_rect rect;   // where the picture is drawn (margins taken off)
  Vu_rect frame;  // before the margins
  Vu_rect clip;   // rect within the group extent
};
// fixed_height: the picture's fixed height in pixels, 0 to fill the area;
// picture_w/h: its size as the picture tool tells it.
[[nodiscard]] std::optional<Ribbon_picture_rects> ribbon_picture_layout(
    std::uint32_t position, const Vu_rect& area, const Vu_rect& extent, const Vu_rect& label_clip,
    std::int32_t fixed_height, std::int32_t picture_w, std::int32_t picture_h, const Vu_rect& margins) noexcept;

// The separator between the label clip and the picture frame, where they
// touch inside the group extent.
struct Ribbon_line {
  Vu_point from, to;
};
[[nodiscard]] std::optional<Ribbon_line> ribbon_separator(const Vu_rect& label_clip, const Vu_rect& frame,
                                                          const Vu_rect& extent) noexcept;

// Height of a row outside the view for the group extent (layout units):
// 0 for an unnumbered row, else the custom row height, the row's own
// height, or the average.
[[nodiscard]] std::int32_t ribbon_row_height(bool unnumbered, std::int32_t custom_height, std::int32_t height10,
                                             std::int32_t total_extent, std::int32_t row_count) noexcept;

// The label broken into lines at spaces so that each fits the width where it
// can (a word longer than the width keeps a line of its own); measure gives
// a text's length along the line.
[[nodiscard]] std::vector<std::string> wrap_label(const std::string& text, std::int32_t width,
                                                  const std::function<std::int32_t(const std::string&)>& measure);
