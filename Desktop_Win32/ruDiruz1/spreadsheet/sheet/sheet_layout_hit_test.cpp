// Which part of a view lies under a device point.
#include <algorithm>
#include <cstdlib>

#include "spreadsheet/sheet/sheet_layout.h"

namespace {

// Each constant is a separate bit, because column bits and row bits are merged and compared as one
// number when a corner is tested. A new constant must not reuse a bit.
constexpr std::uint32_t near_end = 16;
constexpr std::uint32_t near_grip = 32;
constexpr std::uint32_t near_start = 256;
constexpr std::uint32_t near_data_end = 0x40;
constexpr std::uint32_t near_data_start = 0x80;
constexpr std::uint32_t at_band_start = 0x10000;
constexpr std::uint32_t near_row_end = 1;
constexpr std::uint32_t inside_row = 0x20000;

// The types whose current cell answers as a text cell. A date cell has a button as well, and where
// both could apply the button test comes first.
bool is_text_like(Cell_type type) noexcept {
  return type == Cell_type::text || type == Cell_type::tree || type == Cell_type::icon || type == Cell_type::ltree ||
         type == Cell_type::date;
}

// The button code of the current cell's type, or 0.
std::uint32_t button_code(Cell_type type) noexcept {
  // Callers in the data columns and the left band take 0 as no button and go on to their later
  // tests, so a real button code must not be 0.
  switch (type) {
    case Cell_type::combobox:
      return sheet_hit::combo_button;
    case Cell_type::date:
      return sheet_hit::date_button;
    case Cell_type::dictionary_box:
      return sheet_hit::dictionary_button;
    case Cell_type::color:
      return sheet_hit::color_button;
    case Cell_type::pattern:
      return sheet_hit::pattern_button;
    case Cell_type::sline:
      return sheet_hit::sline_button;
    case Cell_type::windows_line:
      return sheet_hit::windows_line_button;
    case Cell_type::bitmap:
      return sheet_hit::bitmap_button;
    case Cell_type::font:
      return sheet_hit::font_button;
    default:
      return 0;
  }
}

}  // namespace

// One column found by a finder: index, start and end (content coordinates)
// and the answer bits.
struct Sheet_hit_walk {
  // Lives for one hit test and refers to the layout without copying it. It keeps the point twice:
  // content coordinates choose the column, device pixels measure how near its edges are.
  const Sheet_layout& l;
  std::int32_t c;         // the point along the column axis, content coordinates
  std::int32_t device_c;  // the point along the column axis, device pixels

  struct Found {
    std::int32_t index = -1;
    std::int32_t start = 0;
    std::int32_t end = 0;
    std::uint32_t bits = 0;
  };

  // Adds up extents from position and stops at the first column whose end reaches the point. With
  // extents 50, 0 and 80 from position 0, point 50 gives column 0 and point 51 gives column 2,
  // from 50 to 130. Point 200 lies past them all and still gives column 2. The index stays -1 when
  // no column in the range has an extent.
  Found walk(std::int32_t from, std::int32_t to, std::int32_t position) const {
    Found f;
    std::int32_t p = position;
    for (std::int32_t i = std::max(from, 0); i <= to && i < l.column_count; ++i) {
      const std::int32_t e = p + l.column_extent(i, p);
      // A column without extent has no place to be hit and would hide the real neighbour at a
      // shared edge.
      if (e == p) continue;
      f = {i, p, e, 0};
      if (c <= e) break;
      p = e;
    }
    return f;
  }

  // Both operands are device pixels, so the limits of 10, 12 or 26 mean the same distance on
  // screen at any zoom.
  [[nodiscard]] std::int32_t d_to(std::int32_t content) const { return std::abs(device_c - l.column_device(content)); }

  [[nodiscard]] bool is_grip(std::int32_t column) const { return column == l.grip_column; }

  // Distance of the point from the data area's end along the column axis.
  [[nodiscard]] std::int32_t data_extent() const { return l.column_axis_length(l.data_area); }

  Found data_columns() const {
    // Content 0 is the start of the first scrolling column, hence the start position of 0 in the
    // walk below.
    const std::int32_t last = l.last_scrolling_column >= 0 ? l.last_scrolling_column : l.column_count - 1;
    Found f = walk(l.first_scrolling_column, last, 0);
    if (f.index < 0) return f;
    // The end edge is tested before the start edge, so it wins in a narrow column: 15 pixels wide
    // with the point 7 from the start leaves 8 to the end and gives near_end. At 20 pixels from
    // the end, the grip column gives near_grip while another column goes on to the start test.
    const std::int32_t de = d_to(f.end), ds = d_to(f.start);
    if (de <= 10)
      f.bits = near_end;
    else if (de <= 12 || (is_grip(f.index) && de <= 26))
      f.bits = near_grip;
    else if (ds < 13)
      f.bits = near_start;
    // The edges of the data area are tested apart from the column's own, because a scrolled column
    // may cross them. Their bits are added, so near_end can come together with one of them and an
    // exact comparison with near_end then fails.
    const std::int32_t C = l.settings.column_offset;
    if (d_to(data_extent() - C) <= 10) f.bits |= near_data_end;
    if (d_to(-C) <= 10) f.bits |= near_data_start;
    return f;
  }

  // Gives at most one bit. Unlike in the data columns, a point within 10 pixels of the start is
  // decided before the grip strip, so the two cannot both be reported for a narrow column.
  std::uint32_t band_bits(const Found& f) const {
    const std::int32_t de = d_to(f.end), ds = d_to(f.start);
    if (de <= 10) return near_end;
    if (ds <= 10) return at_band_start;
    if (ds <= 12) return near_start;
    if (de <= 12 || (is_grip(f.index) && de <= 26)) return near_grip;
    return 0;
  }

  Found left_band() const {
    const std::int32_t C = l.settings.column_offset;
    // The band ends where the visible data begins. With an offset of -100 and a band 60 long it
    // runs from 40 to 100, so it follows the scrolling in content coordinates and stands still on
    // screen.
    Found f = walk(0, l.first_scrolling_column - 1, -C - l.settings.left_band_extent);
    if (f.index < 0) return f;
    f.bits = band_bits(f);
    if (d_to(data_extent() - 2 * l.settings.first_column_position - C) <= 10) f.bits |= near_data_end;
    return f;
  }

  Found right_band() const {
    // The walk raises a negative start to 0, so without this test a view that has no right band
    // would answer with the columns from 0 on.
    if (!(l.first_right_band_column > 0 && l.first_right_band_column < l.column_count)) return {};
    // The band starts at the end of the visible data: a data length of 400 and an offset of -100
    // put it at 500.
    Found f = walk(l.first_right_band_column, l.column_count - 1, data_extent() - l.settings.column_offset);
    if (f.index >= 0) f.bits = band_bits(f);
    return f;
  }

  Found summary_left() const {
    // Placed like the left band but without edge bits, since the summary answers no grips.
    return walk(0, l.first_scrolling_column - 1, -l.settings.column_offset - l.settings.left_band_extent);
  }
};

Cell_type Sheet_layout::cell_type_at(std::int32_t col, std::int32_t row) const {
  const Sheet_column* c = column(col);
  if (!c) return Cell_type::automatic;
  // The row is asked for a type when the column allows types per row and the row is stored and
  // present. Otherwise, as with row -1 when no row was found, the column's own type holds.
  if ((c->flags & column_flag_per_row_types) && row_window && row >= 0 && row < stored_row_count &&
      row_window->row_at(row)) {
    // Automatic from the row means that it has no type of its own, so the column decides.
    if (const Cell_type t = row_window->row_cell_type(row, col); t != Cell_type::automatic) return t;
  }
  return c->cell_type;
}

std::uint32_t Sheet_layout::cell_marks(std::int32_t col, std::int32_t row, std::int32_t& level,
                                       std::uint32_t options) const {
  const Sheet_column* c = column(col);
  Cell_type type = c ? c->cell_type : Cell_type::automatic;
  if (row_window && row >= 0 && row < stored_row_count)
    if (const Cell_type t = row_window->row_cell_type(row, col); t != Cell_type::automatic) type = t;
  // The type takes the low eight bits of the result and the marks are added to it.
  std::uint32_t marks = static_cast<std::uint32_t>(type) & 0xFF;
  // Returns before level is written and before any node mark is set, so a point without a stored
  // row can have no expand box.
  if (row < 0 || row >= stored_row_count) return marks | sheet_cell_mark::outside_rows;
  if (const Sheet_row* r = row_window ? row_window->row_at(row) : nullptr) {
    level = r->level;
    // Lets a group row show its box in a column that is not of a tree type, provided the caller
    // asks for it and the column displays the group name.
    const bool group_tree = (options & sheet_hit_option::group_name_tree) &&
                            (r->node_flags & sheet_node_flag::group_row) && c && c->is_group_name_displayed();
    if (group_tree || type == Cell_type::tree || type == Cell_type::ltree) {
      // A node without children gets neither mark, which is how the box test knows that there is
      // nothing to expand.
      if (r->node_flags & sheet_node_flag::has_children)
        marks |= (r->node_flags & sheet_node_flag::collapsed) ? sheet_cell_mark::collapsed_node
                                                              : sheet_cell_mark::expanded_node;
      if (col == tree_column && r->level > 1) marks |= sheet_cell_mark::tree_column_child;
    }
  }
  if (row > 0) marks |= sheet_cell_mark::not_first_row;
  if (row < stored_row_count) marks |= sheet_cell_mark::inside_rows;
  // With no tree column the index is -1 and this holds for column 0 and up; with no grip column
  // the next test fails for them.
  if (col > tree_column) marks |= sheet_cell_mark::after_tree_column;
  if (col < grip_column) marks |= sheet_cell_mark::before_grip_column;
  return marks;
}

// Works in steps: convert the point, name the zone from a row band and a column band, find the
// stored row, then let the finder of that zone choose the column and test special places before
// the plain cell. A later step relies on the earlier ones, so zone and k must be settled before
// the lambdas are used.
std::uint32_t Sheet_layout::hit_test(Vu_point device, std::uint32_t& zone, Sheet_cell_ref& cell, Vu_rect& rect,
                                     std::uint32_t options, std::uint32_t* flags) const {
  cell = {};
  zone = 0;
  // Without columns the bands are found all the same; no finder finds a
  // column, so a point on the rows is a plain cell (1) and one on the header
  // the header (2).
  Vu_point p = device;
  // Converts the copy in place. The device point is kept as it came, because the edge distances
  // are measured with it.
  device_to_logical_point(p);
  const std::int32_t r = row_axis_of(p), c = column_axis_of(p);
  const std::int32_t R = settings.row_offset, C = settings.column_offset, H = settings.header_extent,
                     S = settings.summary_extent, L = settings.left_band_extent, Rb = settings.right_band_extent;
  const std::int32_t D = row_axis_length(data_area), DC = column_axis_length(data_area);

  std::uint32_t rows = 0;
  // Each band leaves out its start and includes its end, so a shared edge belongs to one band.
  // With R -40, H 20, D 200 and S 30, the header is above 20 up to 40, the rows up to 240 and the
  // summary up to 270; elsewhere rows stays 0.
  if (-R - H < r && r <= -R)
    rows = sheet_zone::header;
  else if (-R < r && r <= D - R)
    rows = sheet_zone::data_rows;
  else if (D - R < r && r <= D - R + S)
    rows = sheet_zone::summary;
  std::uint32_t cols = 0;
  // Tested from the far end backwards, so each branch needs just its lower bound. With C -100, DC
  // 400, L 60 and Rb 50, the left band ends at 100, the data columns at 500 and the right band at
  // 550.
  if (c > DC - C + Rb)
    cols = 0;
  else if (c > DC - C)
    cols = sheet_zone::right;
  else if (c > -C)
    cols = sheet_zone::data_columns;
  else if (c > -C - L)
    cols = sheet_zone::left;
  zone = rows | cols;

  const Sheet_hit_walk w{*this, c, column_axis_of(device)};
  const std::int32_t device_r = row_axis_of(device);

  // Row finder.
  struct {
    std::int32_t index = -1, start = 0, end = 0;
    std::uint32_t bits = 0;
  } k;
  if (zone & sheet_zone::data_rows) {
    // With the origin at 40 and two rows of 20, point 75 gives row 1, from 60 to 80. Point 95 lies
    // past both: the index stays at the last row and beyond_last_row tells the caller that the
    // point is not really on it.
    std::int32_t pos = row_axis_of(row_origin);
    for (std::int32_t i = 0; i < stored_row_count; ++i) {
      const Sheet_row* row = row_window ? row_window->row_at(i) : nullptr;
      // A missing row counts as extent 0, so the rows after it keep their indexes.
      const std::int32_t e = pos + (row ? row->extent : 0);
      k.index = i;
      k.start = pos;
      k.end = e;
      if (r <= e) break;
      if (i == stored_row_count - 1 && flags) *flags |= sheet_hit_flag::beyond_last_row;
      pos = e;
    }
    // With no stored rows the loop never runs, so the flag has to be set here.
    if (k.index < 0 && flags) *flags |= sheet_hit_flag::beyond_last_row;
    if (k.index >= 0) {
      const std::int32_t ds = std::abs(device_r - row_device(k.start)), de = std::abs(device_r - row_device(k.end));
      if (de <= 10) k.bits |= near_row_end;
      if (ds >= row_start_tolerance && de >= row_end_tolerance) k.bits |= inside_row;
    }
  }

  auto locked = [&](std::int32_t col) { return column(col) && column(col)->is_resizing_locked(); };
  // Without a found row the rectangle has no length along the row axis: it lies at the point
  // itself, and its column span is the part that means something.
  auto set_rect = [&](std::int32_t cs, std::int32_t ce) {
    if (k.index >= 0 && (rows & sheet_zone::data_rows))
      set_oriented_rect(rect, cs, k.start, ce, k.end);
    else
      set_oriented_rect(rect, cs, r, ce, r);
  };
  // The test for an index of 0 or more keeps a missing row, -1, from matching a current row that
  // is also -1.
  const bool current_row_hit = [&] { return k.index >= 0 && k.index == settings.current_row; }();
  auto is_current = [&](std::int32_t col) { return current_row_hit && col == settings.current_column; };

  // Expand box of a tree node at the found cell.
  // The distance is taken from the cell's start edge, where the column
  // begins along the signed column direction, in every kind.
  auto box_code = [&](std::int32_t col, std::int32_t column_start) -> std::uint32_t {
    // Level 1 stands if cell_marks finds no stored row and leaves it unwritten.
    std::int32_t level = 1;
    const std::uint32_t marks = cell_marks(col, k.index, level, options);
    if (!(marks & (sheet_cell_mark::collapsed_node | sheet_cell_mark::expanded_node))) return 0;
    // Places the box as for a level 1 node, whatever the depth of the row.
    if (options & sheet_hit_option::level_one_boxes) level = 1;
    const std::int32_t d = w.d_to(column_start);
    const std::int32_t indent = scaled_width(), size = box_size_pixels();
    // The box starts a fifth of an indent into its level. With an indent of 20, level 2 gives 40 -
    // 16 = 24; a box of 9 then ends at 33, and the 6 pixels of slack accept distances from 18 to
    // 39.
    const auto box_start = static_cast<std::int32_t>(level * indent - indent * 0.8);
    if (d + 6 >= box_start && box_start + size >= d - 6)
      return (marks & sheet_cell_mark::collapsed_node) ? sheet_hit::collapsed_box : sheet_hit::expanded_box;
    return 0;
  };
  auto final_step = [&](std::int32_t col) -> std::uint32_t {
    const Cell_type type = cell_type_at(col, k.index);
    if (type == Cell_type::numbering && settings.numbering_cells_active) return sheet_hit::numbering;
    if (is_text_like(type) && is_current(col)) return sheet_hit::text_cell;
    return sheet_hit::cell;
  };

  using Found = Sheet_hit_walk::Found;
  // Each case needs both a row band and a column band. If either is 0 the default answers 0, while
  // zone still reports the band that was found.
  switch (zone) {
    case sheet_zone::summary | sheet_zone::right:
      if (flags) *flags |= sheet_hit_flag::summary;
      return 0;
    // The answer is 0 as for a miss, so the caller must look at the summary flag to know that the
    // column and the rectangle were filled.
    case sheet_zone::summary | sheet_zone::data_columns: {
      const Found b = w.data_columns();
      cell.column = b.index;
      set_rect(b.start, b.end);
      if (flags) *flags |= sheet_hit_flag::summary;
      return 0;
    }
    case sheet_zone::summary | sheet_zone::left: {
      const Found b = w.summary_left();
      cell.column = b.index;
      set_rect(b.start, b.end);
      if (flags) *flags |= sheet_hit_flag::summary;
      return 0;
    }
    case sheet_zone::header | sheet_zone::right: {
      const Found b = w.right_band();
      cell = {b.index, 0};
      set_rect(b.start, b.end);
      if (b.index < 0) return 0;
      // A column of the right band is gripped at its start edge, so a point away from the end can
      // grip the found column itself.
      if (b.bits != near_end) {
        return (w.d_to(b.start) <= 10 && !locked(b.index)) ? sheet_hit::band_column_grip : sheet_hit::header;
      }
      // The end edge of this column is the start edge of the next one, so the next is reported
      // with its own rectangle: near the end of column 5 the answer is column 6. After the last
      // column there is nothing to grip.
      const std::int32_t next = b.index + 1;
      if (next >= column_count) return 0;
      cell.column = next;
      set_rect(b.end, b.end + column_extent(next, b.end));
      return locked(next) ? sheet_hit::header : sheet_hit::band_column_grip;
    }
    case sheet_zone::header | sheet_zone::data_columns: {
      const Found b = w.data_columns();
      cell = {b.index, 0};
      set_rect(b.start, b.end);
      if (b.index < 0) return sheet_hit::header;
      const std::int32_t frb = first_right_band_column;
      if (b.bits & near_end) {
        // The end of the last scrolling column meets the right band, so the grip goes to the first
        // column of that band.
        if (b.index == last_scrolling_column && has_right_band()) {
          cell.column = frb;
          set_rect(b.end, b.end + column_extent(frb, b.end));
          return locked(frb) ? sheet_hit::header : sheet_hit::band_column_grip;
        }
        return locked(b.index) ? sheet_hit::header : sheet_hit::column_grip;
      }
      // The data area can end in the middle of a scrolled column. The edge seen there is the start
      // of the right band, so cell and rectangle change from the column under the point to that
      // band's first column.
      if (b.bits & near_data_end) {
        if (frb >= 0 && frb < column_count) {
          cell.column = frb;
          const std::int32_t e = w.data_extent() - C;
          set_rect(e, e + column_extent(frb, e));
          return locked(frb) ? sheet_hit::header : sheet_hit::band_column_grip;
        }
      }
      if (!(b.bits & near_data_start)) return sheet_hit::header;
      // The start of the data area is the end edge of the last column of the left band, so that
      // column is reported and its rectangle ends at -C. Without a left band the index is -1 and
      // the point is plain header.
      const std::int32_t frozen = first_scrolling_column - 1;
      if (frozen < 0 || frozen >= column_count) return sheet_hit::header;
      cell.column = frozen;
      set_rect(-C - column_extent(frozen, -C), -C);
      return locked(frozen) ? sheet_hit::header : sheet_hit::column_grip;
    }
    case sheet_zone::header | sheet_zone::left: {
      const Found b = w.left_band();
      cell = {b.index, 0};
      set_rect(b.start, b.end);
      if (b.index < 0) return sheet_hit::header;
      // A locked column does not return here; it goes on to the test for the data area's end.
      if ((b.bits & near_end) && !locked(b.index)) return sheet_hit::column_grip;
      if (!(b.bits & near_data_end)) return sheet_hit::header;
      const std::int32_t frb = first_right_band_column;
      if (frb >= 0 && frb < column_count) {
        cell.column = frb;
        const std::int32_t e = w.data_extent() - C;
        set_rect(e, e + column_extent(frb, e));
        return locked(frb) ? sheet_hit::header : sheet_hit::band_column_grip;
      }
      return sheet_hit::header;
    }
    case sheet_zone::data_rows | sheet_zone::data_columns: {
      const Found b = w.data_columns();
      cell = {b.index, k.index};
      set_rect(b.start, b.end);
      if (b.index < 0) return sheet_hit::cell;
      // Both comparisons are exact, so a point that is also inside the row or at an edge of the
      // data area is no corner.
      if (b.bits == near_end && k.bits == near_row_end) return sheet_hit::corner_grip;
      if (is_current(b.index))
        if (const std::uint32_t code = button_code(cell_type_at(b.index, k.index))) return code;
      if (k.bits & inside_row)
        if (const std::uint32_t code = box_code(b.index, b.start)) return code;
      return final_step(b.index);
    }
    case sheet_zone::data_rows | sheet_zone::left: {
      const Found b = w.left_band();
      cell = {b.index, k.index};
      set_rect(b.start, b.end);
      if (b.index < 0) return sheet_hit::cell;
      // Merging the bits makes one comparison: the end of the column and the end of the row, and
      // nothing else.
      if ((b.bits | k.bits) == (near_end | near_row_end)) return sheet_hit::corner_grip;
      // The button answers in the grip strip before the end edge, 11 to 12 pixels from it, or 11
      // to 26 in the grip column.
      if ((b.bits & near_grip) && is_current(b.index))
        if (const std::uint32_t code = button_code(cell_type_at(b.index, k.index))) return code;
      if (k.bits & inside_row)
        if (const std::uint32_t code = box_code(b.index, b.start)) return code;
      // At the start of a column the lower corner sizes the row in the tree column and acts as a
      // corner elsewhere.
      if ((k.bits & near_row_end) && (b.bits & at_band_start))
        return b.index == tree_column ? sheet_hit::row_grip : sheet_hit::corner_grip;
      return final_step(b.index);
    }
    case sheet_zone::data_rows | sheet_zone::right: {
      const Found b = w.right_band();
      cell = {b.index, k.index};
      set_rect(b.start, b.end);
      if (b.index < 0) return sheet_hit::cell;
      // Here the grip column, not the tree column, turns the corner into a row grip.
      if ((b.bits | k.bits) == (near_end | near_row_end))
        return b.index == grip_column ? sheet_hit::row_grip : sheet_hit::corner_grip;
      if ((b.bits & near_grip) && is_current(b.index)) return button_code(cell_type_at(b.index, k.index));
      if (k.bits & inside_row) {
        const std::uint32_t code = box_code(b.index, b.start);
        return code ? code : sheet_hit::cell;
      }
      if (is_text_like(cell_type_at(b.index, k.index)) && is_current(b.index)) return sheet_hit::text_cell;
      return sheet_hit::cell;
    }
    default:
      return 0;
  }
}
