/*
 * Works out the geometry, changes and scrolling of a pane grid as plain data. Panes sit in a map
 * whose keys sort row by row, and each holds the codes of its embedded bars; the row and column
 * counts and both splitter lists have to change in step with that map. end_drag() takes the
 * bounds, decides what becomes of each dragged entry and hands it to apply_change(), which edits a
 * splitter list and inserts or removes the matching row or column.
 */
#include "grids/entity/split_grid_layout.h"

#include <algorithm>
#include <cstdlib>

namespace split_grid {

// The product is formed in 64 bits, and half the divisor is added to the magnitude, so the sign
// does not affect rounding. 200 * 96 / 2540 becomes (19200 + 1270) / 2540 = 8, and -200 gives -8.
// A zero divisor answers -1.
long mul_div(long a, long b, long c) noexcept {
  if (c == 0) return -1;
  const long long product = static_cast<long long>(a) * b;
  const long long half = std::llabs(static_cast<long long>(c)) / 2;
  const bool negative = (product < 0) != (c < 0);
  const long long magnitude = (std::llabs(product) + half) / std::llabs(static_cast<long long>(c));
  return static_cast<long>(negative ? -magnitude : magnitude);
}

long relative_scroll_pixels(long amount) noexcept { return mul_div(amount, 96, 2540); }

long absolute_scroll_position(long extent, long amount, long visible_lo, long visible_hi) noexcept {
  long position = mul_div(extent, amount, 10000);
  // The floor of 0 is applied last, so an extent smaller than the visible part ends at 0. With
  // extent 1000 and 0..300 visible, an amount of 9000 gives 900, limited to 700.
  position = std::min(position, visible_lo + extent - visible_hi);
  return std::max(position, 0L);
}

std::optional<long> wheel_zoom(long zoom, std::uint32_t flags) noexcept {
  const long next = (flags & 1) ? zoom - 10 : zoom + 10;
  if (next <= 0) return std::nullopt;
  return next;
}

int follow_mode(std::optional<long> wheel_key, std::optional<long> other_key) noexcept {
  if (!wheel_key || !other_key) return 1;
  if (key_row(*wheel_key) == key_row(*other_key)) return 3;
  if (key_column(*wheel_key) == key_column(*other_key)) return 5;
  return 1;
}

}  // namespace split_grid

using namespace split_grid;

Split_grid_layout::Split_grid_layout() { reset_splitters(); }

const Split_grid_layout::Pane* Split_grid_layout::find(int column, int row) const {
  const auto it = m_panes.find(pane_key(column, row));
  return it == m_panes.end() ? nullptr : &it->second;
}

std::optional<long> Split_grid_layout::key_of(Pane_id id) const {
  for (const auto& [key, pane] : m_panes)
    if (pane.id == id) return key;
  return std::nullopt;
}

long Split_grid_layout::add_pane(int column, int row, Pane_id id, bool scroll_bars_off,
                                 std::optional<Pane_id>* displaced) {
  m_columns = std::max(m_columns, column + 1);
  m_rows = std::max(m_rows, row + 1);
  const long key = pane_key(column, row);
  const auto it = m_panes.find(key);
  if (displaced) *displaced = it != m_panes.end() ? std::optional(it->second.id) : std::nullopt;
  Pane& pane = m_panes[key];
  pane = Pane{id, {}};
  // The size is taken after the insertion, so replacing the sole pane gives it fresh bars too.
  if (m_panes.size() == 1 && !scroll_bars_off) {
    pane.scroll_bars.push_back(bar_code(true, 0, 0));
    pane.scroll_bars.push_back(bar_code(false, 0, 0));
  }
  return key;
}

// Touches the panes only; the counts and splitter lists keep their values until reset_splitters().
Split_grid_layout::Removed Split_grid_layout::clear() {
  Removed removed;
  for (const auto& [key, pane] : m_panes) removed.push_back(pane.id);
  m_panes.clear();
  return removed;
}

void Split_grid_layout::reset_splitters() {
  // Each list starts with its split box; scroll_bar_rect() reads front() and relies on the list
  // not being empty.
  m_horizontal.assign(1, Splitter_info{});
  m_vertical.assign(1, Splitter_info{});
  m_rows = 0;
  m_columns = 0;
}

void Split_grid_layout::give_bar(int column, int row, bool horizontal, int code_row, int code_column) {
  const auto it = m_panes.find(pane_key(column, row));
  if (it == m_panes.end()) return;
  const long code = bar_code(horizontal, code_row, code_column);
  auto& bars = it->second.scroll_bars;
  if (std::find(bars.begin(), bars.end(), code) == bars.end()) bars.push_back(code);
}

// Renumbers the panes at or after `from` together with the row or column in their bar codes. A new
// map is filled because a changed key could meet one not yet moved. shift(true, 1, +1) takes key
// 0x10000 to 0x20000 and code 0x200100 to 0x200200.
void Split_grid_layout::shift(bool rows, int from, int delta) {
  std::map<long, Pane> moved;
  for (auto& [key, pane] : m_panes) {
    int column = key_column(key), row = key_row(key);
    int& coordinate = rows ? row : column;
    if (coordinate >= from) {
      coordinate += delta;
      for (long& code : pane.scroll_bars) {
        const bool horizontal = code_is_horizontal(code);
        int code_r = code_row(code), code_c = code_column(code);
        (rows ? code_r : code_c) += delta;
        code = bar_code(horizontal, code_r, code_c);
      }
    }
    moved[pane_key(column, row)] = std::move(pane);
  }
  m_panes = std::move(moved);
}

void Split_grid_layout::insert_row(int index, const Clone& clone) {
  // The shift frees the index; the panes that were there are then found at index + 1 and serve as
  // sources.
  shift(true, index, +1);
  ++m_rows;
  std::optional<int> last;
  for (int c = 0; c < m_columns; ++c) {
    const Pane* source = find(c, index + 1);
    if (!source || !clone) continue;
    const Pane_id copy = clone(source->id);
    add_pane(c, index, copy, true);
    last = c;
  }
  // Clones are added without bars, so the last one made gets the new row's vertical bar.
  if (last) give_bar(*last, index, false, index, m_columns - 1);
}

void Split_grid_layout::insert_column(int index, const Clone& clone) {
  shift(false, index, +1);
  ++m_columns;
  std::optional<int> last;
  for (int r = 0; r < m_rows; ++r) {
    const Pane* source = find(index + 1, r);
    if (!source || !clone) continue;
    const Pane_id copy = clone(source->id);
    add_pane(index, r, copy, true);
    last = r;
  }
  // The lowest clone carries the new column's horizontal bar, since linked_scroll() looks for it
  // in the bottom row.
  if (last) give_bar(index, *last, true, m_rows - 1, index);
}

Split_grid_layout::Removed Split_grid_layout::remove_row(int index) {
  Removed removed;
  for (int c = 0; c < m_columns; ++c)
    if (const auto it = m_panes.find(pane_key(c, index)); it != m_panes.end()) {
      removed.push_back(it->second.id);
      m_panes.erase(it);
    }
  // The removed panes took their horizontal bars with them, so the row above, now the bottom one,
  // receives new ones. Removing row 1 of 2 gives the pane in column 0, row 0 the code 0x100000.
  if (m_rows == index + 1)
    for (int c = 0; c < m_columns; ++c) give_bar(c, index - 1, true, index - 1, c);
  // The row has to be emptied before this, or panes moving up would overwrite those still in it.
  shift(true, index + 1, -1);
  m_rows = std::max(0, m_rows - 1);
  return removed;
}

Split_grid_layout::Removed Split_grid_layout::remove_column(int index) {
  Removed removed;
  for (int r = 0; r < m_rows; ++r)
    if (const auto it = m_panes.find(pane_key(index, r)); it != m_panes.end()) {
      removed.push_back(it->second.id);
      m_panes.erase(it);
    }
  if (m_columns == index + 1)
    for (int r = 0; r < m_rows; ++r) give_bar(index - 1, r, false, r, index - 1);
  shift(false, index + 1, -1);
  m_columns = std::max(0, m_columns - 1);
  return removed;
}

// Counts active entries only, so n = 0 is the first bar after the split box; null for a negative n
// makes callers fall back to the client edge. The pointer leads into the list and may dangle once
// that list changes.
const Splitter_info* Split_grid_layout::active_splitter(bool horizontal, int n) const {
  if (n < 0) return nullptr;
  for (const Splitter_info& s : splitters(horizontal))
    if (s.active() && n-- == 0) return &s;
  return nullptr;
}

// With one horizontal bar at 200, row 0 ends at 198 and row 1 starts at 202.
Split_rect Split_grid_layout::pane_rect(int column, int row) const {
  Split_rect r = m_client;
  if (const Splitter_info* s = active_splitter(false, column - 1)) r.left = s->position + bar_half;
  if (const Splitter_info* s = active_splitter(false, column)) r.right = s->position - bar_half;
  if (const Splitter_info* s = active_splitter(true, row - 1)) r.top = s->position + bar_half;
  if (const Splitter_info* s = active_splitter(true, row)) r.bottom = s->position - bar_half;
  return r;
}

Split_rect Split_grid_layout::entry_rect(bool horizontal, int index, bool whole_bar) const {
  const auto& list = splitters(horizontal);
  if (index < 0 || index >= static_cast<int>(list.size())) return {};
  const Splitter_info& s = list[static_cast<std::size_t>(index)];
  const Split_rect& c = m_client;
  if (s.active() || whole_bar) {
    if (horizontal) return {c.left, s.position - bar_half, c.right, s.position + bar_half};
    return {s.position - bar_half, c.top, s.position + bar_half, c.bottom};
  }
  // In a 400 by 300 client area at the origin, the horizontal list's box covers x 385..400, y 0..5
  // and the vertical list's x 0..5, y 285..300.
  if (horizontal) return {c.right - scroll_bar_width, c.top, c.right, c.top + box_depth};
  return {c.left, c.bottom - scroll_bar_height, c.left + box_depth, c.bottom};
}

// The lists are searched independently, so a point where two bars cross yields an entry from each
// and end_drag() handles both.
Split_hit Split_grid_layout::hit_test(Split_point p) const {
  Split_hit hit;
  for (int i = 0; i < static_cast<int>(m_horizontal.size()); ++i)
    if (entry_rect(true, i).holds(p.x, p.y)) {
      hit.horizontal = i;
      break;
    }
  for (int i = 0; i < static_cast<int>(m_vertical.size()); ++i)
    if (entry_rect(false, i).holds(p.x, p.y)) {
      hit.vertical = i;
      break;
    }
  return hit;
}

int Split_grid_layout::cursor_at(Split_point p) const {
  const Split_hit hit = hit_test(p);
  if (hit.horizontal >= 0 && hit.vertical >= 0) return cursor_crossing;
  if (hit.horizontal >= 0) return cursor_horizontal;
  if (hit.vertical >= 0) return cursor_vertical;
  return 0;
}

Split_point Split_grid_layout::clamp_drag_point(Split_point p) const {
  const Split_rect& c = m_client;
  // The inner max keeps the upper limit from falling under the lower one, as std::clamp requires;
  // an area narrower than 10 pixels puts the point at left + 5.
  p.x = std::clamp(p.x, c.left + drag_inset, std::max(c.left + drag_inset, c.right - drag_inset));
  p.y = std::clamp(p.y, c.top + drag_inset, std::max(c.top + drag_inset, c.bottom - drag_inset));
  return p;
}

void Split_grid_layout::apply_change(bool horizontal, int index, Splitter_info now, const Clone& clone,
                                     Removed& removed) {
  auto& list = horizontal ? m_horizontal : m_vertical;
  if (index < 0 || index >= static_cast<int>(list.size())) return;
  const Splitter_info before = list[static_cast<std::size_t>(index)];
  if (!now.active()) now.position = before.position;
  list[static_cast<std::size_t>(index)] = now;
  if (!before.active() && now.active()) {
    if (horizontal)
      insert_row(index, clone);
    else
      insert_column(index, clone);
    // The dragged box has become a bar; a fresh box in front makes it entry 1, between rows or
    // columns 0 and 1.
    list.insert(list.begin(), Splitter_info{});
  } else if (before.active() && !now.active()) {
    // State -1 closed the space before the bar, so row or column index - 1 goes; -2 closed the one
    // after it. Bar 1 dropped at the top removes row 0.
    const int gone = now.state == -1 ? index - 1 : index;
    Removed out = horizontal ? remove_row(gone) : remove_column(gone);
    removed.insert(removed.end(), out.begin(), out.end());
    list.erase(list.begin() + index);
  }
}

Split_grid_layout::Removed Split_grid_layout::end_drag(const Split_hit& hit, Split_point at, const Clone& clone) {
  Removed removed;
  at = clamp_drag_point(at);
  struct Bounds {
    long lower = 0, upper = 0;
  };
  // Entry k is active bar k - 1, so its neighbours are bars k - 2 and k. For the box, k = 0, the
  // lower limit is the client edge and the upper one the first bar, if there is one.
  const auto bounds = [&](bool horizontal, int k) {
    Bounds b;
    const Splitter_info* before = active_splitter(horizontal, k - 2);
    const Splitter_info* after = active_splitter(horizontal, k);
    b.lower = before ? before->position : (horizontal ? m_client.top : m_client.left);
    b.upper = after ? after->position : (horizontal ? m_client.bottom : m_client.right);
    return b;
  };
  const auto decide = [](long p, Bounds b) {
    // With bounds 0..400, a drop at 14 collapses low, 15 to 385 gives a bar and 386 collapses
    // high. The lower bound wins when both are near.
    if (p - b.lower <= collapse_distance) return Splitter_info{-1, -1};
    if (b.upper - p > collapse_distance) return Splitter_info{p, 0};
    return Splitter_info{-1, -2};
  };
  // both axes' bounds before anything changes
  const std::optional<Bounds> h = hit.horizontal >= 0 ? std::optional(bounds(true, hit.horizontal)) : std::nullopt;
  const std::optional<Bounds> v = hit.vertical >= 0 ? std::optional(bounds(false, hit.vertical)) : std::nullopt;
  if (h) apply_change(true, hit.horizontal, decide(at.y, *h), clone, removed);
  // Works on the rows the first change left: dropping the crossing of a 2 by 2 grid in the top
  // left corner removes two panes by row, then one by column.
  if (v) apply_change(false, hit.vertical, decide(at.x, *v), clone, removed);
  return removed;
}

std::optional<Split_rect> Split_grid_layout::scroll_bar_rect(long code) const {
  const int column = code_column(code), row = code_row(code);
  const Pane* pane = find(column, row);
  if (!pane || std::find(pane->scroll_bars.begin(), pane->scroll_bars.end(), code) == pane->scroll_bars.end())
    return std::nullopt;
  const Split_rect p = pane_rect(column, row);
  Split_rect r;
  if (code_is_horizontal(code)) {
    r = {p.left, m_client.top, p.right, m_client.bottom};
    if (column == 0 && !m_vertical.front().active()) r.left += box_depth;
  } else {
    r = {m_client.left, p.top, m_client.right, p.bottom};
    if (row == 0 && !m_horizontal.front().active()) r.top += box_depth;
  }
  // From client to pane coordinates, so the side across the axis may start below zero. In a 400 by
  // 300 area with one column and a horizontal splitter at 200, row 1's horizontal scroll bar is
  // {5, -202, 400, 98}.
  r.left -= p.left;
  r.right -= p.left;
  r.top -= p.top;
  r.bottom -= p.top;
  return r;
}

std::vector<Split_grid_layout::Pane_id> Split_grid_layout::scroll_targets(long code) const {
  std::vector<Pane_id> ids;
  const bool horizontal = code_is_horizontal(code);
  for (const auto& [key, pane] : m_panes)
    if (horizontal ? key_column(key) == code_column(code) : key_row(key) == code_row(code)) ids.push_back(pane.id);
  return ids;
}

std::optional<Split_grid_layout::Linked_scroll> Split_grid_layout::linked_scroll(Pane_id id, std::uint32_t flags,
                                                                                 bool page) const {
  const std::optional<long> key = key_of(id);
  if (!key) return std::nullopt;
  const bool horizontal = (flags & 2) != 0;
  // Inserting and removing keep a column's bar on its bottom pane and a row's on its rightmost, so
  // the search goes there and not to the pane asked about. Flags 3 with a page step give the
  // horizontal bar and +700.
  const int column = horizontal ? key_column(*key) : m_columns - 1;
  const int row = horizontal ? m_rows - 1 : key_row(*key);
  const Pane* carrier = find(column, row);
  if (!carrier) return std::nullopt;
  const auto bar = std::find_if(carrier->scroll_bars.begin(), carrier->scroll_bars.end(),
                                [&](long code) { return code_is_horizontal(code) == horizontal; });
  if (bar == carrier->scroll_bars.end()) return std::nullopt;
  const long amount = page ? page_amount : line_amount;
  return Linked_scroll{*bar, (flags & 1) ? amount : -amount};
}

std::vector<long> Split_grid_layout::update_all_codes() const {
  std::vector<long> codes;
  for (int i = 0; i < m_rows; ++i)
    for (int j = 0; j < m_columns; ++j) {
      // Made from the counts, whether or not a pane or bar is at the place. Two rows and one
      // column give 0x100000, 0x200000, 0x100100, 0x200100.
      codes.push_back(horizontal_code | (i << 8) | j);
      codes.push_back(vertical_code | (i << 8) | j);
    }
  return codes;
}
