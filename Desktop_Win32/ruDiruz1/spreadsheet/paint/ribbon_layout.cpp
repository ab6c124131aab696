/*
 * Works out the geometry of ribbon cells as plain arithmetic on rectangles, option bits and row
 * records; nothing is drawn and no state is kept between calls. Rows come first: the range a group
 * covers in the given rows supplies the first and last that the neighbour search expects. Within a
 * cell, the picture position chosen from the options steers both layouts, and the label's clip
 * must exist before the picture is placed, because the picture starts or ends at that clip.
 * Separators, row heights and label wrapping are independent helpers.
 */
#include "spreadsheet/paint/ribbon_layout.h"

#include <algorithm>

// Bounds of the group outside the given rows fall back to the whole span. With no rows the result
// is first 0, last -1 and no bits, so a loop from first to last does nothing.
std::uint32_t ribbon_row_range(const Ribbon_group& group, std::span<const Ribbon_row> rows,
                               std::int32_t first_row_position, std::int32_t& first, std::int32_t& last) noexcept {
  const auto count = static_cast<std::int32_t>(rows.size());
  std::uint32_t bits = 0;
  first = 0;
  last = count - 1;
  if (group.first_row >= 0 && group.first_row < count) first = group.first_row;
  if (group.last_row >= 0 && group.last_row < count) last = group.last_row;
  // Starts on last itself, so another headline there also cuts the range. With label_count 2,
  // last_row 2 and a level 1 headline on row 3, last stays 2 and the end bit is set; a level 3
  // headline would be passed over as a subgroup.
  for (std::int32_t r = std::max(last, 0); r < count; ++r) {
    const Ribbon_row& row = rows[static_cast<std::size_t>(r)];
    if (row.group_row && r != group.first_row && row.group_level <= group.label_count) {
      last = r - 1;
      bits |= ribbon_continuation::ends_in_view;
      break;
    }
  }
  last = std::min(last, count - 1);
  for (std::int32_t r = std::min(first, count - 1); r >= 0; --r) {
    const Ribbon_row& row = rows[static_cast<std::size_t>(r)];
    if (row.group_row && row.group_level == group.label_count) {
      // A headline on row 0 counts only while first_row_position is below 1.
      if (r != 0 || first_row_position < 1) bits |= ribbon_continuation::starts_in_view;
      break;
    }
  }
  first = std::max(first, 0);
  return bits;
}

Ribbon_neighbours ribbon_neighbours(std::int32_t column, const Ribbon_group& group, std::span<const Ribbon_row> rows,
                                    std::int32_t first, std::int32_t last) {
  Ribbon_neighbours out;
  if (group.label_count <= 1) return out;
  const auto count = static_cast<std::int32_t>(rows.size());
  // headline rows of ever lower levels just above the group
  std::int32_t k = 0, level = INT32_MAX;
  // Levels must fall strictly on the way up: above a group of label_count 3, headlines of level 2
  // and then 1 give k = 2, so previous is column - 2. A data row ends the walk.
  for (std::int32_t r = first - 1; r >= 0 && r < count; --r) {
    const Ribbon_row& row = rows[static_cast<std::size_t>(r)];
    if (!row.group_row || row.group_level >= level) break;
    level = row.group_level;
    ++k;
  }
  if (k > 0 && column - k >= 0) out.previous = column - k;
  if (last + 1 >= 0 && last + 1 < count) {
    const Ribbon_row& row = rows[static_cast<std::size_t>(last + 1)];
    if (row.group_row && row.group_level < group.label_count) {
      // One column back per level climbed: column 2, label_count 3 and a following level 1
      // headline give 2 - (3 - 1) = 0.
      const std::int32_t c = column - (group.label_count - row.group_level);
      if (c >= 0) out.next = c;
    }
  }
  return out;
}

Ribbon_label_format ribbon_label_format(std::uint32_t options, std::uint32_t ribbon_flags, bool transposed) noexcept {
  Ribbon_label_format f;
  f.shown = (ribbon_flags & ribbon_flag::headlines_off) && (options & 0x100000);
  f.horizontal = (options & 0x200) || transposed;
  const bool h = f.horizontal;
  switch (options & 0x3000) {
    case 0x1000:
      f.format = h ? 1 : 4;
      break;
    case 0x2000:
      f.format = h ? 2 : 8;
      break;
    default:
      break;
  }
  // The two option fields swap axes when the label is turned, and their values never share a bit,
  // so adding works like or. Options 0x2000 give 2 + 0 = 2 horizontally but 8 + 2 = 10 turned.
  switch (options & 0xC000) {
    case 0x4000:
      f.format += h ? 4 : 1;
      break;
    case 0x8000:
      f.format += h ? 8 : 0;
      break;
    case 0:
      f.format += h ? 0 : 2;
      break;
    default:
      break;
  }
  f.angle = h ? 0 : -90;
  return f;
}

std::uint32_t ribbon_picture_position(std::uint32_t options, bool transposed) noexcept {
  const std::uint32_t m = options & 0x30000;
  if (!transposed) return m;
  // A quarter turn anticlockwise of the picture's side: right (0) becomes top (0x30000), top
  // becomes left (0x10000), left becomes bottom (0x20000) and bottom becomes right.
  switch (m) {
    case 0x30000:
      return 0x10000;
    case 0x20000:
      return 0;
    case 0:
      return 0x30000;
    default:
      return 0x20000;
  }
}

namespace {

Vu_rect within(const Vu_rect& a, const Vu_rect& b) noexcept {
  Vu_rect out;
  intersect(out, a, b);
  return out;
}

}  // namespace

Ribbon_label_rects ribbon_label_layout(std::uint32_t options, std::uint32_t position, const Vu_rect& a,
                                       const Vu_rect& e, Vu_point space, bool picture_shown) noexcept {
  Ribbon_label_rects out;
  // What the label gives up to the picture: with e 100 wide and space.x 70, ux is 30 and the label
  // keeps 70. A space larger than e gives up nothing.
  const std::int32_t ux = picture_shown ? std::max(0, e.width() - space.x) : 0;
  const std::int32_t uy = picture_shown ? std::max(0, e.height() - space.y) : 0;
  switch (position) {
    case 0:
      out.rect = {e.left, a.top, e.right - ux, a.bottom};
      break;
    case 0x10000:
      out.rect = {e.left + ux, a.top, e.right, a.bottom};
      break;
    case 0x20000:
      out.rect = {e.left, e.top, e.right, e.bottom - uy};
      break;
    default:
      out.rect = {e.left, e.top + uy, e.right, e.bottom};
      break;
  }
  // Taken before the shift below, which moves the text rectangle but must leave the clip alone.
  out.clip = within(out.rect, e);
  if (!(options & 0x200) && position != 0x20000 && position != 0x30000) {
    // Resizes the rectangle to e's height while keeping it at the top, middle or bottom of a. For
    // a from 0 to 300 and e 100 high, d is -200, and 0x4000 yields 100 to 200. Using d - d / 2 for
    // the bottom keeps the height exact when d is odd.
    const std::int32_t d = e.height() - out.rect.height();
    switch (options & 0xC000) {
      case 0x8000:
        out.rect.top -= d;
        break;
      case 0x4000:
        out.rect.top -= d / 2;
        out.rect.bottom += d - d / 2;
        break;
      case 0:
        out.rect.bottom += d;
        break;
      default:
        break;
    }
  }
  return out;
}

std::optional<Ribbon_picture_rects> ribbon_picture_layout(std::uint32_t position, const Vu_rect& area, const Vu_rect& e,
                                                          const Vu_rect& label_clip, std::int32_t fixed_height,
                                                          std::int32_t picture_w, std::int32_t picture_h,
                                                          const Vu_rect& margins) noexcept {
  const bool fill = fixed_height == 0;
  std::int32_t b = 0, c = 0;
  if (!fill) {
    if (picture_w <= 0 || picture_h <= 0) return std::nullopt;
    c = fixed_height;
    // Keeps the picture's proportions: a fixed height of 60 for a 200 x 100 picture gives a width
    // of 120.
    b = mul_div(c, picture_w, picture_h);
    if (b < 0) return std::nullopt;
  }
  // An empty label clip means there is no label to border on, so the picture uses the full edge
  // instead.
  const bool clip = !label_clip.is_empty();
  Vu_rect r;
  switch (position) {
    case 0:
      r.left = clip ? label_clip.right : e.left;
      r.right = fill ? e.right : r.left + b;
      break;
    case 0x10000:
      r.left = e.left;
      r.right = fill ? (clip ? label_clip.left : e.right) : r.left + b;
      break;
    case 0x20000:
      r.top = clip ? label_clip.bottom : area.top;
      r.bottom = fill ? area.bottom : r.top + c;
      break;
    default:
      r.top = area.top;
      r.bottom = fill ? (clip ? label_clip.top : area.bottom) : r.top + c;
      break;
  }
  if (position == 0 || position == 0x10000) {
    r.top = area.top;
    r.bottom = fill ? area.bottom : area.top + c;
  } else {
    r.left = area.left;
    r.right = fill ? area.right : area.left + b;
  }
  Ribbon_picture_rects out;
  out.frame = r;
  out.rect = {r.left + margins.left, r.top + margins.top, r.right - margins.right, r.bottom - margins.bottom};
  // A fixed-size picture may reach past the cell, since only this clip is limited to e.
  out.clip = within(out.rect, e);
  return out;
}

std::optional<Ribbon_line> ribbon_separator(const Vu_rect& l, const Vu_rect& f, const Vu_rect& e) noexcept {
  if (l.is_empty()) return std::nullopt;
  // INT32_MIN stands for "edges do not touch". The comparisons with e are strict, so no line falls
  // on the cell's own border; a shared vertical edge is tried before a horizontal one.
  for (const std::int32_t x : {l.right == f.left ? l.right : INT32_MIN, l.left == f.right ? l.left : INT32_MIN})
    if (x != INT32_MIN && x > e.left && x < e.right) return Ribbon_line{{x, l.top}, {x, l.bottom}};
  for (const std::int32_t y : {l.bottom == f.top ? l.bottom : INT32_MIN, l.top == f.bottom ? l.top : INT32_MIN})
    if (y != INT32_MIN && y > e.top && y < e.bottom) return Ribbon_line{{l.left, y}, {l.right, y}};
  return std::nullopt;
}

// The first rule that applies wins: a custom height beats height10, which beats the average. A
// total of 9000 over 20 rows gives 450 each.
std::int32_t ribbon_row_height(bool unnumbered, std::int32_t custom_height, std::int32_t height10,
                               std::int32_t total_extent, std::int32_t row_count) noexcept {
  if (unnumbered) return 0;
  if (custom_height > 0) return custom_height;
  if (height10 != 0) return height10 * 10;
  return row_count > 0 ? total_extent / row_count : 450;
}

// Greedy wrapping at spaces. If measure counted characters, width 8 would split "red blue sky"
// into "red blue" and "sky". A single word wider than the width is kept whole on its own line.
std::vector<std::string> wrap_label(const std::string& text, std::int32_t width,
                                    const std::function<std::int32_t(const std::string&)>& measure) {
  std::vector<std::string> lines;
  std::string line;
  std::size_t i = 0;
  // The bound includes text.size() so that empty text still makes one pass; after the last word i
  // becomes size + 1 and the loop ends.
  while (i <= text.size()) {
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    const std::string joined = line.empty() ? word : line + " " + word;
    if (!line.empty() && measure(joined) > width) {
      lines.push_back(line);
      line = word;
    } else {
      line = joined;
    }
    i = end + 1;
  }
  // Empty text still returns one empty line, so the result always has an entry.
  if (!line.empty() || lines.empty()) lines.push_back(line);
  return lines;
}
