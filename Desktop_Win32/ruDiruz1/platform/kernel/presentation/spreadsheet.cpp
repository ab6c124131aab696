/*
 * Holds a sparse sheet in maps keyed by place: only cells, rows and columns that were given
 * something have an entry, and reads of the rest fall back to a default, an empty value or null.
 * Values, cells, sizes and column names are keyed from 1, attributes and row data from 0, and the
 * code converts between the two at the edges. Inserting or deleting rows or columns rekeys every
 * map that depends on that axis, while ShiftCells moves values alone. Selections, cursor, active
 * range and frozen area stay where they are in all of these edits.
 */
#include "platform/kernel/presentation/spreadsheet.h"

#include <algorithm>

namespace kernel {

Spreadsheet_interface* spreadsheet_interface = nullptr;

namespace {

template <typename T>
void take(std::optional<T>& to, const std::optional<T>& from) {
  // The test is whether a value is present, not what it is: a stored zero or false counts as set
  // and is kept.
  if (!to && from) to = from;
}

// Moves the keys of one axis of a map at and after `at` by `by`; keys of
// removed places (at .. at-by-1 when by < 0) are dropped.
template <typename Map, typename Axis>
void move_keys(Map& map, int at, int by, Axis&& axis) {
  // A new map is filled because rekeying in place could run into a neighbour not yet moved, such
  // as 3 becoming 4 while 4 is still there. With at 3 and by 2, key 3 becomes 5; with by -2, keys
  // 3 and 4 are dropped and 5 becomes 3. Every entry, shifted or not, becomes a new element, so
  // attribute pointers taken earlier do not survive.
  Map moved;
  for (auto& [key, value] : map) {
    auto k = key;
    int& a = axis(k);
    if (a >= at) {
      // by is negative here, so at - by is the first place after the removed ones: 3 - (-2) = 5.
      if (by < 0 && a < at - by) continue;
      a += by;
    }
    moved.emplace(k, std::move(value));
  }
  map = std::move(moved);
}

}  // namespace

// Fills the gaps of this record from another and never overwrites, so in a chain of calls the
// first source to set an attribute wins; call it with the most specific source first. A null
// source changes nothing. An attribute without a line here is not inherited.
void iSpreadsheet_attr_data::Prepare(const iSpreadsheet_attr_data* from) {
  if (!from) return;
  take(m_kind, from->m_kind);
  take(m_blending, from->m_blending);
  take(m_hatch, from->m_hatch);
  take(m_bitmap, from->m_bitmap);
  take(m_alignment, from->m_alignment);
  take(m_dyn_height, from->m_dyn_height);
  take(m_h_scroll_interval, from->m_h_scroll_interval);
  take(m_flags, from->m_flags);
  take(m_font_height, from->m_font_height);
  take(m_read_only, from->m_read_only);
  take(m_collapsed, from->m_collapsed);
  take(m_interface_mode, from->m_interface_mode);
  take(m_auto_start_edit, from->m_auto_start_edit);
  take(m_auto_stop_edit, from->m_auto_stop_edit);
  take(m_multiline, from->m_multiline);
  take(m_headers, from->m_headers);
  take(m_grid_lines, from->m_grid_lines);
  take(m_vert_bar, from->m_vert_bar);
  take(m_horz_bar, from->m_horz_bar);
  take(m_modified, from->m_modified);
  take(m_back_color, from->m_back_color);
  take(m_font_color, from->m_font_color);
  take(m_hatch_color, from->m_hatch_color);
  take(m_left_border, from->m_left_border);
  take(m_top_border, from->m_top_border);
  take(m_format, from->m_format);
  take(m_font_name, from->m_font_name);
}

// A new sheet starts with one selection covering cell (1, 1), so selection 0 exists from the
// beginning.
iSpreadsheet::iSpreadsheet() {
  CCalcSpreadsheetSelectionData first;
  first.area = {1, 1, 1, 1};
  selections.push_back(first);
}

void iSpreadsheet::GetActiveRange(int& l, int& t, int& r, int& b) const {
  l = m_active.left;
  t = m_active.top;
  r = m_active.right;
  b = m_active.bottom;
}

// A range that starts below 1 or is reversed is refused, and the old range stays. A single cell,
// with l equal to r and t equal to b, is accepted.
bool iSpreadsheet::SetActiveRange(int l, int t, int r, int b) {
  if (l < 1 || t < 1 || r < l || b < t) return false;
  m_active = {l, t, r, b};
  return true;
}

// The bounds count stored values only; a cell that has just attributes or a cell object does not
// widen them. INT_MAX marks "none seen", and a sheet without values gives 0, which is no valid
// column.
int iSpreadsheet::GetMinCellX() const {
  int least = INT_MAX;
  for (const auto& [key, value] : m_values) least = std::min(least, key.first);
  return least == INT_MAX ? 0 : least;
}

int iSpreadsheet::GetMinCellY() const {
  int least = INT_MAX;
  for (const auto& [key, value] : m_values) least = std::min(least, key.second);
  return least == INT_MAX ? 0 : least;
}

// Values are only stored at places from 1 up, so starting at 0 is enough and 0 again means no
// values.
int iSpreadsheet::GetMaxCellX() const {
  int most = 0;
  for (const auto& [key, value] : m_values) most = std::max(most, key.first);
  return most;
}

int iSpreadsheet::GetMaxCellY() const {
  int most = 0;
  for (const auto& [key, value] : m_values) most = std::max(most, key.second);
  return most;
}

int iSpreadsheet::GetColumnWidth(int x) const {
  auto it = m_widths.find(x);
  return it == m_widths.end() ? m_default_width : it->second;
}

// A width of 0 is stored like any other and is not the same as having no entry: a column without
// one follows later changes of the default width, this one does not. Negative widths become 0.
void iSpreadsheet::SetColumnWidth(int x, int width) { m_widths[x] = std::max(width, 0); }

int iSpreadsheet::GetRowHeight(int y) const {
  auto it = m_heights.find(y);
  return it == m_heights.end() ? m_default_height : it->second;
}

void iSpreadsheet::SetRowHeight(int y, int height) { m_heights[y] = std::max(height, 0); }

// A negative height means "no dynamic height": it is cleared only where the row already has a
// record, so clearing never creates one. The direct lookup uses y - 1 because attribute keys start
// at 0.
void iSpreadsheet::SetDynRowHeight(int y, int height) {
  if (height < 0) {
    if (auto it = m_row_attribs.find(y - 1); it != m_row_attribs.end()) it->second.ClearDynHeight();
    return;
  }
  GetRowAttribs(y, true)->SetDynHeight(height);
}

void iSpreadsheet::SetDefaultSizes(int column_width, int row_height) {
  m_default_width = std::max(column_width, 0);
  m_default_height = std::max(row_height, 0);
}

void iSpreadsheet::SetFrozenAreaPos(int x, int y) {
  m_frozen_x = std::max(x, 0);
  m_frozen_y = std::max(y, 0);
}

// A name that was set wins, even an empty one. Otherwise letters are built from the right in a
// base 26 without a zero, which is why 1 is taken off at each step: 26 gives Z; 28 gives B, then
// (28 - 1) / 26 = 1 gives A, so AB. Columns below 1 get an empty name.
std::string iSpreadsheet::GetColumnName(int x) const {
  if (auto it = m_column_names.find(x); it != m_column_names.end()) return it->second;
  std::string name;
  for (long n = x; n > 0; n = (n - 1) / 26) name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

std::string iSpreadsheet::GetRowName(int y) const { return std::to_string(y); }

void iSpreadsheet::SetColumnName(int x, std::string name) { m_column_names[x] = std::move(name); }

// The sheet keeps ownership; the pointer is good until the cell is replaced or removed. Row and
// column edits that keep the cell move only its holder, so its address stays the same.
iSpreadsheet_cell* iSpreadsheet::get_cell(int x, int y) const {
  auto it = m_cells.find({x, y});
  return it == m_cells.end() ? nullptr : it->second.get();
}

void iSpreadsheet::set_cell(int x, int y, std::unique_ptr<iSpreadsheet_cell> cell) {
  if (cell)
    m_cells[{x, y}] = std::move(cell);
  else
    m_cells.erase({x, y});
}

variant iSpreadsheet::GetCellValue(int x, int y) const {
  auto it = m_values.find({x, y});
  return it == m_values.end() ? variant{} : it->second;
}

// An empty value removes the entry instead of storing it, so the four bounds above shrink when the
// outermost value is cleared. Places below 1 are refused.
bool iSpreadsheet::SetCellValue(int x, int y, const variant& value) {
  if (x < 1 || y < 1) return false;
  if (value.IsEmpty())
    m_values.erase({x, y});
  else
    m_values[{x, y}] = value;
  return true;
}

// Takes places from 1 and looks up keys from 0, so cell (1, 1) is stored under {0, 0}. A missing
// record is made only on request and only for a valid place; otherwise the result is null.
iSpreadsheet_attr_data* iSpreadsheet::GetCellAttribs(int x, int y, bool create) {
  if (auto it = m_cell_attribs.find({x - 1, y - 1}); it != m_cell_attribs.end()) return &it->second;
  return create && x >= 1 && y >= 1 ? &m_cell_attribs[{x - 1, y - 1}] : nullptr;
}

iSpreadsheet_attr_data* iSpreadsheet::GetColumnAttribs(int x, bool create) {
  if (auto it = m_col_attribs.find(x - 1); it != m_col_attribs.end()) return &it->second;
  return create && x >= 1 ? &m_col_attribs[x - 1] : nullptr;
}

iSpreadsheet_attr_data* iSpreadsheet::GetRowAttribs(int y, bool create) {
  if (auto it = m_row_attribs.find(y - 1); it != m_row_attribs.end()) return &it->second;
  return create && y >= 1 ? &m_row_attribs[y - 1] : nullptr;
}

// Unlike the Get functions, the Access ones take the stored places from 0 and never create:
// GetCellAttribs(3, 2) and AccessCellAttribs(2, 1) reach the same record.
const iSpreadsheet_attr_data* iSpreadsheet::AccessCellAttribs(int x, int y) const {
  auto it = m_cell_attribs.find({x, y});
  return it == m_cell_attribs.end() ? nullptr : &it->second;
}

const iSpreadsheet_attr_data* iSpreadsheet::AccessColAttribs(int x) const {
  auto it = m_col_attribs.find(x);
  return it == m_col_attribs.end() ? nullptr : &it->second;
}

const iSpreadsheet_attr_data* iSpreadsheet::AccessRowAttribs(int y) const {
  auto it = m_row_attribs.find(y);
  return it == m_row_attribs.end() ? nullptr : &it->second;
}

const CCalcSpreadsheetRowData* iSpreadsheet::AccessRowData(int y) const {
  auto it = m_row_data.find(y);
  return it == m_row_data.end() ? nullptr : &it->second;
}

// Makes the row's record when there is none, even to mark it invalid. The row counts from 0, as in
// AccessRowData.
void iSpreadsheet::SetRowDataValid(int y, bool valid) { m_row_data[y].valid = valid; }

void iSpreadsheet::SetCursorPos(int x, int y) {
  m_cursor_x = std::max(x, 0);
  m_cursor_y = std::max(y, 0);
}

int iSpreadsheet::GetSelectionFocusedX(int n) const {
  const auto* s = get_selection(n);
  return s ? s->focused_x : 0;
}

int iSpreadsheet::GetSelectionFocusedY(int n) const {
  const auto* s = get_selection(n);
  return s ? s->focused_y : 0;
}

// A number past the end extends the list, and the selections in between are default ones: setting
// number 3 on a list of one also adds 1 and 2.
void iSpreadsheet::SetSelectionFocusedPoint(int x, int y, int n) {
  if (n < 0) return;
  if (static_cast<std::size_t>(n) >= selections.size()) selections.resize(static_cast<std::size_t>(n) + 1);
  auto& s = selections[static_cast<std::size_t>(n)];
  s.focused_x = x;
  s.focused_y = y;
}

Sheet_area iSpreadsheet::GetSelectedArea(int n) const {
  const auto* s = get_selection(n);
  return s ? s->area : Sheet_area{};
}

void iSpreadsheet::SetSelectedArea(int l, int t, int r, int b, int n) {
  if (n < 0) return;
  if (static_cast<std::size_t>(n) >= selections.size()) selections.resize(static_cast<std::size_t>(n) + 1);
  selections[static_cast<std::size_t>(n)].area = {l, t, r, b};
}

bool iSpreadsheet::IsSelectedAreaEmpty(int n) const { return GetSelectedArea(n).empty(); }

// The last remaining selection is emptied rather than erased, so selection 0 stays available.
// Removing any other moves the later ones down by one number.
void iSpreadsheet::RemoveSelection(int n) {
  if (n < 0 || static_cast<std::size_t>(n) >= selections.size()) return;
  if (n == 0 && selections.size() == 1) {
    selections[0].area = {};
    return;
  }
  selections.erase(selections.begin() + n);
}

// Null for a number outside the list, which the readers above turn into 0 or an empty area. The
// pointer goes straight into the list and can go stale when selections are added or removed.
const CCalcSpreadsheetSelectionData* iSpreadsheet::get_selection(int n) const {
  return n >= 0 && static_cast<std::size_t>(n) < selections.size() ? &selections[static_cast<std::size_t>(n)] : nullptr;
}

// Row `at` and those below move down, leaving `count` rows without entries. Maps keyed from 0 get
// at - 1 for the same row: inserting 2 rows at 3 takes value row 3 to 5 and attribute key 2 to 4.
// A new map kept by row needs a line both here and in DeleteRows, or its entries stay behind.
void iSpreadsheet::InsertRows(int at, int count) {
  if (count <= 0 || at < 1) return;
  auto y1 = [](Key& k) -> int& { return k.second; };
  move_keys(m_values, at, count, y1);
  move_keys(m_cells, at, count, y1);
  move_keys(m_cell_attribs, at - 1, count, y1);
  move_keys(m_heights, at, count, [](int& k) -> int& { return k; });
  move_keys(m_row_attribs, at - 1, count, [](int& k) -> int& { return k; });
  move_keys(m_row_data, at - 1, count, [](int& k) -> int& { return k; });
}

// Removes rows at to at + count - 1 with all they hold, cell objects included, and closes the gap:
// deleting 2 rows at 3 drops 3 and 4, and row 5 becomes 3.
void iSpreadsheet::DeleteRows(int at, int count) {
  if (count <= 0 || at < 1) return;
  auto y1 = [](Key& k) -> int& { return k.second; };
  move_keys(m_values, at, -count, y1);
  move_keys(m_cells, at, -count, y1);
  move_keys(m_cell_attribs, at - 1, -count, y1);
  move_keys(m_heights, at, -count, [](int& k) -> int& { return k; });
  move_keys(m_row_attribs, at - 1, -count, [](int& k) -> int& { return k; });
  move_keys(m_row_data, at - 1, -count, [](int& k) -> int& { return k; });
}

void iSpreadsheet::InsertColumns(int at, int count) {
  if (count <= 0 || at < 1) return;
  auto x1 = [](Key& k) -> int& { return k.first; };
  move_keys(m_values, at, count, x1);
  move_keys(m_cells, at, count, x1);
  move_keys(m_cell_attribs, at - 1, count, x1);
  move_keys(m_widths, at, count, [](int& k) -> int& { return k; });
  // Names that were set travel with their columns, while lettered names are worked out from the
  // place and so stay in sequence.
  move_keys(m_column_names, at, count, [](int& k) -> int& { return k; });
  move_keys(m_col_attribs, at - 1, count, [](int& k) -> int& { return k; });
}

void iSpreadsheet::DeleteColumns(int at, int count) {
  if (count <= 0 || at < 1) return;
  auto x1 = [](Key& k) -> int& { return k.first; };
  move_keys(m_values, at, -count, x1);
  move_keys(m_cells, at, -count, x1);
  move_keys(m_cell_attribs, at - 1, -count, x1);
  move_keys(m_widths, at, -count, [](int& k) -> int& { return k; });
  move_keys(m_column_names, at, -count, [](int& k) -> int& { return k; });
  move_keys(m_col_attribs, at - 1, -count, [](int& k) -> int& { return k; });
}

// The values are lifted out first and written afterwards, so an area may overlap its own target:
// moving rows 1 and 2 down by one does not overwrite row 2 before it is read. Places without a
// value move nothing, so a value already at their target stays.
void iSpreadsheet::ShiftCells(const Sheet_area& area, int dx, int dy) {
  if (area.empty() || (dx == 0 && dy == 0)) return;
  std::vector<std::pair<Key, variant>> moving;
  for (auto it = m_values.begin(); it != m_values.end();) {
    if (area.contains(it->first.first, it->first.second)) {
      moving.emplace_back(it->first, std::move(it->second));
      it = m_values.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& [key, value] : moving) {
    const long x = static_cast<long>(key.first) + dx, y = static_cast<long>(key.second) + dy;
    if (x >= 1 && y >= 1 && x <= INT_MAX && y <= INT_MAX)
      m_values[{static_cast<int>(x), static_cast<int>(y)}] = std::move(value);
  }
}

// Even modes work along columns, odd ones along rows; 0 and 1 open a gap, 2 and 3 close one. The
// far edge is where the near one lands, so the step is r - l and not one more. With l 2 and r 4,
// mode 0 takes column 2 to 4, and mode 2 drops columns 2 and 3 and takes 4 to 2. Everything beyond
// moves too, but only within the band t to b, both included.
bool iSpreadsheet::ShiftCells(int l, int t, int r, int b, int mode) {
  const bool columns = mode == 0 || mode == 2;
  // Along the moving axis the edges must differ, as equal ones would give a step of 0; across it a
  // band of one row or column is enough.
  if (mode < 0 || mode > 3 || (columns ? r <= l || b < t : b <= t || r < l)) return false;
  const bool opening = mode == 0 || mode == 1;
  const long step = columns ? static_cast<long>(r) - l : static_cast<long>(b) - t;
  std::vector<std::pair<Key, variant>> moving;
  for (auto it = m_values.begin(); it != m_values.end();) {
    const int x = it->first.first, y = it->first.second;
    const bool in_band = columns ? y >= t && y <= b : x >= l && x <= r;
    const int along = columns ? x : y, from = columns ? l : t, to = columns ? r : b;
    if (!in_band || along < from) {
      ++it;
      continue;
    }
    // Closing: the cells of the closed part go.
    if (!opening && along < to) {
      it = m_values.erase(it);
      continue;
    }
    // As in the other ShiftCells, moving values leave the map before any is written back, so none
    // lands on one still waiting.
    moving.emplace_back(it->first, std::move(it->second));
    it = m_values.erase(it);
  }
  for (auto& [key, value] : moving) {
    const long moved = (columns ? key.first : key.second) + (opening ? step : -step);
    if (moved < 1 || moved > INT_MAX) continue;
    const Key to_key = columns ? Key{static_cast<int>(moved), key.second} : Key{key.first, static_cast<int>(moved)};
    m_values[to_key] = std::move(value);
  }
  return true;
}

}  // namespace kernel
