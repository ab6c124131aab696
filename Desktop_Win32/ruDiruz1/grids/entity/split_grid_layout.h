// The split grid's panes and splitters, without windows: where each pane,
// bar and split box lies, what a point hits, what a splitter drag ends in
// (a new row or column of cloned panes, a collapsed one taken out, a bar
// moved), which pane carries the scroll bar of its row or column, and the
// arithmetic of scrolling and zooming the panes together.
//
// Panes are keyed row << 16 | column; the bars of the horizontal list
// separate pane rows (their positions are y coordinates), those of the
// vertical list pane columns (x coordinates). Entry 0 of each list is the
// split box (inactive); entries 1 and up are the active bars in order, entry
// k between pane row (column) k - 1 and k. An embedded scroll bar's code
// names the row and column it serves: 0x100000 (horizontal) or 0x200000
// (vertical) | row << 8 | column.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <vector>

namespace split_grid {

inline constexpr long horizontal_code = 0x100000;
inline constexpr long vertical_code = 0x200000;
// The split-box area at the right edge (the vertical scroll bar's width) and
// at the bottom edge (the horizontal one's height).
inline constexpr int scroll_bar_width = 15;
inline constexpr int scroll_bar_height = 15;
inline constexpr int box_depth = 5;         // how far a split box reaches into the area
inline constexpr int bar_half = 2;          // a bar is 4 pixels wide
inline constexpr int collapse_distance = 14;  // a drop this close to a neighbour collapses
inline constexpr int drag_inset = 5;        // a drag point stays this far inside the area
inline constexpr int cursor_horizontal = 30985;
inline constexpr int cursor_vertical = 30986;
inline constexpr int cursor_crossing = 30979;
inline constexpr long line_amount = 200;  // hundredths of a millimetre
inline constexpr long page_amount = 700;
inline constexpr long extent_margin = 80;  // pixels past the grid a pane may scroll

[[nodiscard]] constexpr long pane_key(int column, int row) noexcept {
  return static_cast<long>((static_cast<unsigned long>(row) << 16) | (static_cast<unsigned long>(column) & 0xFFFF));
}
[[nodiscard]] constexpr int key_column(long key) noexcept { return static_cast<int>(key & 0xFFFF); }
[[nodiscard]] constexpr int key_row(long key) noexcept { return static_cast<int>(key >> 16); }
[[nodiscard]] constexpr long bar_code(bool horizontal, int row, int column) noexcept {
  return (horizontal ? horizontal_code : vertical_code) | ((row & 0xFF) << 8) | (column & 0xFF);
}
[[nodiscard]] constexpr bool code_is_horizontal(long code) noexcept { return ((code >> 20) & 0xF) == 1; }
[[nodiscard]] constexpr int code_column(long code) noexcept { return static_cast<int>(code & 0xFF); }
[[nodiscard]] constexpr int code_row(long code) noexcept { return static_cast<int>((code >> 8) & 0xFF); }

// MulDiv's rounding: the product over the divisor, halves away from zero.
[[nodiscard]] long mul_div(long a, long b, long c) noexcept;
// A relative scroll of `amount` hundredths of a millimetre, in pixels at 96 dots per inch.
[[nodiscard]] long relative_scroll_pixels(long amount) noexcept;
// An absolute scroll to `amount` hundredths of a percent of the extent,
// kept so that the visible part (lo..hi) stays inside the extent, never below 0.
[[nodiscard]] long absolute_scroll_position(long extent, long amount, long visible_lo, long visible_hi) noexcept;

// The zoom after a wheel step: 10 less with bit 0 of the flags, else 10 more;
// none when that would be 0 or less.
[[nodiscard]] std::optional<long> wheel_zoom(long zoom, std::uint32_t flags) noexcept;
// How another pane follows the wheel pane's zoom: 3 in the same pane row, 5
// in the same pane column (the wheel pane's anchor point given), else 1.
[[nodiscard]] int follow_mode(std::optional<long> wheel_key, std::optional<long> other_key) noexcept;

}  // namespace split_grid

struct Split_rect {
  long left = 0, top = 0, right = 0, bottom = 0;
  friend bool operator==(const Split_rect&, const Split_rect&) = default;
  [[nodiscard]] bool holds(long x, long y) const noexcept { return x >= left && x < right && y >= top && y < bottom; }
};

struct Split_point {
  long x = 0, y = 0;
};

// One bar of a splitter list: 0 or more is an active bar at the position;
// -1 collapsed onto the lower bound, -2 onto the upper one (shown as the box).
struct Splitter_info {
  long position = -1;
  long state = -1;
  [[nodiscard]] bool active() const noexcept { return state >= 0; }
  friend bool operator==(const Splitter_info&, const Splitter_info&) = default;
};

// The entries a point hits in each list, -1 for none.
struct Split_hit {
  int horizontal = -1;
  int vertical = -1;
  [[nodiscard]] bool any() const noexcept { return horizontal >= 0 || vertical >= 0; }
};

class Split_grid_layout {
public:
  using Pane_id = std::uint32_t;
  struct Pane {
    Pane_id id = 0;
    std::vector<long> scroll_bars;  // the codes of the pane's embedded scroll bars
  };
  // Makes the copy of a pane for a new row or column: the copy's id.
  using Clone = std::function<Pane_id(Pane_id source)>;
  // What a change took out: the ids of the panes gone.
  using Removed = std::vector<Pane_id>;

  Split_grid_layout();

  void set_client(const Split_rect& client) noexcept { m_client = client; }
  [[nodiscard]] const Split_rect& client() const noexcept { return m_client; }
  [[nodiscard]] int rows() const noexcept { return m_rows; }
  [[nodiscard]] int columns() const noexcept { return m_columns; }
  [[nodiscard]] const std::map<long, Pane>& panes() const noexcept { return m_panes; }
  [[nodiscard]] const Pane* find(int column, int row) const;
  [[nodiscard]] std::optional<long> key_of(Pane_id id) const;
  [[nodiscard]] const std::vector<Splitter_info>& splitters(bool horizontal) const noexcept {
    return horizontal ? m_horizontal : m_vertical;
  }

  // Puts a pane at (column, row) and answers its key; the counts grow to
  // hold it. The first pane, unless the scroll bars are off, gets the
  // horizontal and vertical bar of row 0, column 0. A pane that was there is
  // displaced (its id in `displaced`).
  long add_pane(int column, int row, Pane_id id, bool scroll_bars_off, std::optional<Pane_id>* displaced = nullptr);
  // Every pane out (their ids), and both splitter lists back to the box with no rows or columns.
  Removed clear();
  void reset_splitters();

  // A new top row (left column) at the index, its panes clones of those now there.
  void insert_row(int index, const Clone& clone);
  void insert_column(int index, const Clone& clone);
  // The row (column) at the index out; the last row's removal hands the
  // columns' horizontal bars to the new last row.
  Removed remove_row(int index);
  Removed remove_column(int index);

  // --- geometry (client pixels) ---
  [[nodiscard]] Split_rect pane_rect(int column, int row) const;
  // A bar's rectangle, or the split box of an inactive entry unless the whole bar is asked for.
  [[nodiscard]] Split_rect entry_rect(bool horizontal, int index, bool whole_bar = false) const;
  [[nodiscard]] Split_hit hit_test(Split_point p) const;
  // The splitter cursor of a point; 0 for none (the arrow).
  [[nodiscard]] int cursor_at(Split_point p) const;
  // A drag point kept inside the client area shrunk by the drag inset.
  [[nodiscard]] Split_point clamp_drag_point(Split_point p) const;
  // The end of a drag of the hit entries at a point: each axis's bounds are
  // taken first, then each dragged entry collapses, moves or opens a new row
  // or column. Answers the panes a collapse took out.
  Removed end_drag(const Split_hit& hit, Split_point at, const Clone& clone);

  // --- scroll bars and scrolling ---
  // The rectangle of an embedded scroll bar in its pane's coordinates: along
  // its axis the pane (less the split box), across it the whole client area;
  // none for a code without a pane or bar.
  [[nodiscard]] std::optional<Split_rect> scroll_bar_rect(long code) const;
  // The panes a scroll of the code moves: a horizontal code's column, a vertical code's row.
  [[nodiscard]] std::vector<Pane_id> scroll_targets(long code) const;
  // A line (page) step of a pane: the bar of its column (flags bit 1) or row,
  // on the column's bottom pane or the row's rightmost, and the signed amount
  // (forwards with flags bit 0); none for a pane that is no pane or a missing bar.
  struct Linked_scroll {
    long code = 0;
    long amount = 0;
  };
  [[nodiscard]] std::optional<Linked_scroll> linked_scroll(Pane_id pane, std::uint32_t flags, bool page) const;
  // The codes a full update scrolls back to 0, row by row: horizontal then vertical of each pane place.
  [[nodiscard]] std::vector<long> update_all_codes() const;

private:
  [[nodiscard]] const Splitter_info* active_splitter(bool horizontal, int n) const;
  void shift(bool rows, int from, int delta);
  void give_bar(int column, int row, bool horizontal, int code_row, int code_column);
  void apply_change(bool horizontal, int index, Splitter_info now, const Clone& clone, Removed& removed);

  Split_rect m_client;
  std::map<long, Pane> m_panes;
  int m_rows = 0;
  int m_columns = 0;
  std::vector<Splitter_info> m_horizontal;
  std::vector<Splitter_info> m_vertical;
};
