/*
 * Lays out, scrolls, hit-tests and paints a grid whose sizes and cells come from a CVQItemFactory.
 * The grid keeps the data cells it had created for the rows in view and drops them as ScrollTo
 * moves past them. From top to bottom come the title row, extra header rows, data rows from m_top
 * and footer rows; from left to right the fixed columns, then the columns from m_left. Painting,
 * hit tests and focus share the rectangles of header_rect, cell_rect and fixed_rect. The parsers
 * for icon patterns and column presets are here too.
 */
#include "platform/vqgrd/vq_grid.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <system_error>

namespace vqgrd {

int GetIconDimension(int size_class) noexcept {
  switch (size_class) {
    case 1: return 24;
    case 2: return 32;
    case 3: return 48;
    default: return 16;
  }
}

namespace {
// A whole number of the text, all of it; false for anything else.
template <class T>
bool whole(std::string_view text, T& out) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty()) return false;
  // from_chars stops at the first character that is no digit, so the end test rejects "12x"; a
  // number too large for T comes back as an error.
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}
}  // namespace

// Reads entries such as "12:2;7@-4,10;9:1". The first gives the pattern's own icon 12 and size
// class 2; the others go to the list: icon 7 at (-4, 10), which inherits class 2, and icon 9 with
// class 1. `out` is written only when the whole text is valid.
bool PrepareIcons(std::string_view text, int size_class, Icon_pattern& out) {
  Icon_pattern made;
  made.size_class = size_class;
  bool first = true;
  // `first` forces one pass for an empty text, which then fails for want of an icon number. One
  // trailing ';' is accepted, since nothing is left to read after it.
  while (!text.empty() || first) {
    const std::size_t end = std::min(text.find(';'), text.size());
    std::string_view entry = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    SIconDescr d;
    d.size_class = made.size_class;
    // The offset is cut off before the size class is looked for, so the order within an entry is
    // icon:class@x,y.
    const std::size_t at = entry.find('@');
    if (at != std::string_view::npos) {
      const std::string_view place = entry.substr(at + 1);
      const std::size_t comma = place.find(',');
      if (comma == std::string_view::npos || !whole(place.substr(0, comma), d.x) ||
          !whole(place.substr(comma + 1), d.y) || std::abs(d.x) > 1000 || std::abs(d.y) > 1000)
        return false;
      entry = entry.substr(0, at);
    }
    const std::size_t colon = entry.find(':');
    if (colon != std::string_view::npos) {
      if (!whole(entry.substr(colon + 1), d.size_class) || d.size_class < 0 || d.size_class > 255) return false;
      entry = entry.substr(0, colon);
    }
    if (!whole(entry, d.icon_id)) return false;
    if (first) {
      made.icon_id = d.icon_id;
      made.size_class = d.size_class;
      first = false;
    } else {
      made.list.push_back(d);
    }
  }
  out = std::move(made);
  return true;
}

namespace {
constexpr int button_width = 19;
constexpr int text_margin = 3;
}  // namespace

void CVQGridItem::Draw(iGrid_canvas& canvas, const Vu_rect& r, bool focused) {
  draw_text_cell(canvas, r, focused, GetText());
}

void CVQGridItem::draw_text_cell(iGrid_canvas& canvas, const Vu_rect& r, bool focused, std::string_view text) {
  canvas.fill(r, focused ? grid_colour::focus : m_has_uniform_colour ? m_uniform_colour : grid_colour::window);
  Vu_rect t{r.left + text_margin, r.top, r.right - text_margin, r.bottom};
  // The text rectangle ends before the button only when the button is drawn; otherwise the text
  // has the full cell width less its margins.
  if (HasDropDown() && (focused || (m_grid && m_grid->buttons_always_shown()))) {
    const Vu_rect b = button_rect(r);
    t.right = b.left - 1;
    canvas.fill(b, grid_colour::header);
    canvas.frame(b, grid_colour::lines);
    // the arrow: a small down-pointing wedge of lines
    const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
    // The four lines span 7, 5, 3 and 1 and are centred on cx: the first runs from cx - 3 to cx +
    // 4, the last from cx to cx + 1.
    for (int i = 0; i < 4; ++i) canvas.line({cx - 3 + i, cy - 1 + i}, {cx + 4 - i, cy - 1 + i}, grid_colour::text);
  }
  const std::uint32_t ink = m_has_font_colour ? m_font_colour
                            : IsEditable()     ? grid_colour::text
                                               : grid_colour::disabled_text;
  canvas.text(t, text, ink, m_align);
}

Vu_rect CVQGridItem::button_rect(const Vu_rect& cell) noexcept {
  // In a cell narrower than the button, the button shrinks to the cell and does not reach into the
  // column on its left.
  return {std::max(cell.left, cell.right - button_width), cell.top, cell.right, cell.bottom};
}

void CVQGridItem::InvalidateItem() {
  // GetFixedItem stores the row negated, so the sign tells the two kinds apart: m_row -2 repaints
  // fixed row 2, while 0 and above are data rows.
  if (m_grid) m_grid->Invalidate(m_row < 0 ? m_grid->fixed_rect(m_col, -m_row) : m_grid->cell_rect(m_col, m_row));
}

void CVQGrid::SetFactory(CVQItemFactory* factory) {
  m_items.clear();
  m_fixed_items.clear();
  m_factory = factory;
  if (m_factory) m_factory->SetGrid(this);
  m_top = m_left = 0;
  m_focus_col = m_focus_row = m_focus_fixed = 0;
  UpdateLayout();
}

void CVQGrid::SetClientSize(int width, int height) {
  m_width = std::max(0, width);
  m_height = std::max(0, height);
  // A higher view lowers the last allowed top row, so the current one is clamped again: with 100
  // rows, growing from 10 to 20 rows a page moves top 90 to 80.
  ScrollTo(m_top);
}

// Reads all sizes anew from the factory and drops every cell the grid keeps, since a column number
// may now mean another column. It asks for a repaint only if the clamp in ScrollTo moves the view;
// ReadPreset therefore follows it with RefreshContents.
void CVQGrid::UpdateLayout() {
  m_widths.clear();
  if (!m_factory) {
    m_fixed_cols = m_left = 0;
    return;
  }
  const int n = std::max(0, m_factory->GetColNumber());
  for (int c = 0; c < n; ++c) m_widths.push_back(std::max(4, m_factory->GetColumnSize(c)));
  // The lower limit keeps the row height usable as a divisor in page_rows and HitTest.
  m_row_height = std::clamp(m_factory->GetGridRowSize(), 8, 400);
  m_fixed_cols = std::clamp(m_factory->GetFixedColNumber(), 0, n);
  // The inner max keeps the upper bound from falling below the lower one when every column is
  // fixed, as std::clamp requires.
  m_left = std::clamp(m_left, m_fixed_cols, std::max(m_fixed_cols, n - 1));
  m_items.clear();
  m_fixed_items.clear();
  ScrollTo(m_top);
}

int CVQGrid::GetRowNumber() const { return m_factory ? std::max(0, m_factory->GetRowNumber()) : 0; }

int CVQGrid::column_width(int col) const {
  return col >= 0 && col < GetColNumber() ? m_widths[static_cast<std::size_t>(col)] : 0;
}

void CVQGrid::set_column_width(int col, int width) {
  if (col < 0 || col >= GetColNumber()) return;
  m_widths[static_cast<std::size_t>(col)] = std::max(4, width);
  InvalidateAll();
}

// Finds the column whose right edge lies within 3 pixels of the point. Where two edges are that
// close, the later column wins: with edges at 100 and 104, x = 102 gives the column ending at 104.
int CVQGrid::column_edge_at(Vu_point p) const {
  if (p.y < 0 || p.y >= header_height()) return -1;
  int found = -1;
  for (int c = 0; c < GetColNumber(); ++c) {
    const Vu_rect h = header_rect(c);
    if (h.right <= h.left) continue;
    // Right edges only grow from here on, so no later column can match.
    if (h.right > m_width + 3) break;
    if (p.x >= h.right - 3 && p.x <= h.right + 3) found = c;
  }
  return found;
}

void CVQGrid::ResizeColumn(int col, int width, bool final) {
  if (col < 0 || col >= GetColNumber()) return;
  set_column_width(col, width);
  // The factory is told the width the grid really took: a request for 2 is reported as 4.
  if (m_factory) m_factory->OnColSizeChanging(col, column_width(col), final);
}

// Answers -1 outside the client area or without columns. A point to the right of the last column
// still counts as that column.
int CVQGrid::column_drop_at(Vu_point p) const {
  if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height || GetColNumber() == 0) return -1;
  for (int c = 0; c < GetColNumber(); ++c)
    if (const Vu_rect h = header_rect(c); h.right > h.left && p.x < h.right) return c;
  return GetColNumber() - 1;
}

void CVQGrid::DropColumn(int from, Vu_point p) {
  if (!m_factory || from < 0 || from >= GetColNumber()) return;
  const int to = column_drop_at(p);
  if (to < 0) {
    // A drop outside the grid takes the column away, but the last remaining column stays.
    if (GetColNumber() > 1) m_factory->ColumnDragOut(from);
  } else if (to != from) {
    m_factory->MoveColToPosition(from, to);
  }
  InvalidateAll();
}

// Counts the whole rows that fit between headers and footer: 205 pixels at 20 a row give 10. It is
// at least 1, even where no row fits. The partly visible row after them is handled by Paint and
// GetItem.
int CVQGrid::page_rows() const { return std::max(1, (footer_top() - data_top()) / m_row_height); }

// `rows` counts the title row, the extra header rows and the footer rows together: 4 rows with a
// footer of 1 leave 2 extra header rows. Too small a count is raised to the title row plus the
// footer.
void CVQGrid::SetFixedRows(int rows, int footer) {
  footer = std::max(0, footer);
  rows = std::max(1 + footer, rows);
  if (rows - 1 - footer == m_extra_header && footer == m_footer) return;
  m_extra_header = rows - 1 - footer;
  m_footer = footer;
  // The focused fixed row may no longer exist; the focus then falls back to the data cell.
  if (m_focus_fixed > m_extra_header + m_footer) m_focus_fixed = 0;
  m_fixed_items.clear();
  m_items.clear();
  ScrollTo(m_top);
  InvalidateAll();
}

// In a low window the footer starts right below the headers and runs out at the bottom, never over
// the headers.
int CVQGrid::footer_top() const noexcept { return std::max(data_top(), m_height - m_footer * m_row_height); }

// Fixed rows are numbered from 1, headers first: with 2 extra header rows and 1 footer row, row 3
// is the footer. A number out of range gives a rectangle of no height, which repaints nothing.
Vu_rect CVQGrid::fixed_rect(int col, int fixed_row) const {
  const Vu_rect h = header_rect(col);
  if (fixed_row < 1 || fixed_row > m_extra_header + m_footer) return {h.left, 0, h.right, 0};
  const int y = fixed_row <= m_extra_header ? header_height() + (fixed_row - 1) * m_row_height
                                            : footer_top() + (fixed_row - m_extra_header - 1) * m_row_height;
  return {h.left, y, h.right, y + m_row_height};
}

int CVQGrid::max_top_row() const { return std::max(0, GetRowNumber() - page_rows()); }

// Other methods call this with the current top just to clamp it after a change of size or row
// count; if the top stays, there are no callbacks and no repaint. On a move the factory hears of
// it before m_top changes, and ScrollVTo and on_scrolled come after the cells out of view are
// gone, so no cell pointer should be kept across a scroll.
void CVQGrid::ScrollTo(int top) {
  top = std::clamp(top, 0, max_top_row());
  if (top == m_top) return;
  if (m_factory) m_factory->OnBeginScroll();
  m_top = top;
  drop_rows_out_of_view();
  if (m_factory) m_factory->ScrollVTo(m_top);
  if (on_scrolled) on_scrolled();
  InvalidateAll();
}

void CVQGrid::EnsureVisible(int row) {
  if (row < m_top)
    ScrollTo(row);
  else if (row >= m_top + page_rows())
    ScrollTo(row - page_rows() + 1);
}

// Scrolls by whole columns, never into the fixed ones. Cells are kept, because they are dropped by
// row only.
void CVQGrid::ScrollHTo(int col) {
  col = std::clamp(col, m_fixed_cols, std::max(m_fixed_cols, GetColNumber() - 1));
  if (col == m_left) return;
  m_left = col;
  if (on_scrolled) on_scrolled();
  InvalidateAll();
}

// Fixed columns need no scrolling. For the others, take a view of 300, a fixed width of 50,
// columns of 100 and m_left 1: reaching column 4 needs 450, so columns 1 and 2 scroll away and
// m_left becomes 3. The loop stops at the column itself, so one wider than the view shows its left
// part.
void CVQGrid::EnsureColumnVisible(int col) {
  if (col < m_fixed_cols || col >= GetColNumber()) return;
  if (col < m_left) {
    ScrollHTo(col);
    return;
  }
  int fixed_width = 0;
  for (int c = 0; c < m_fixed_cols; ++c) fixed_width += m_widths[static_cast<std::size_t>(c)];
  int width = 0;
  for (int c = m_left; c <= col; ++c) width += m_widths[static_cast<std::size_t>(c)];
  int left = m_left;
  // the first columns scroll away until the column's right edge is inside
  while (left < col && fixed_width + width > m_width) width -= m_widths[static_cast<std::size_t>(left++)];
  ScrollHTo(left);
}

// Fixed columns stand first, then those from m_left. A column scrolled away gets a rectangle of no
// width, which the callers test to skip it: with one fixed column of 50 and m_left 3, column 1 is
// empty at x = 50 and column 3 starts there.
Vu_rect CVQGrid::header_rect(int col) const {
  const int n = GetColNumber();
  int x = 0;
  for (int c = 0; c < col && c < m_fixed_cols && c < n; ++c) x += m_widths[static_cast<std::size_t>(c)];
  if (col >= m_fixed_cols) {
    if (col < m_left) return {x, 0, x, header_height()};
    for (int c = m_left; c < col && c < n; ++c) x += m_widths[static_cast<std::size_t>(c)];
  }
  return {x, 0, x + column_width(col), header_height()};
}

// The result is not clipped: a row above m_top lies above data_top, and rows far down lie below
// the window.
Vu_rect CVQGrid::cell_rect(int col, int row) const {
  const Vu_rect h = header_rect(col);
  const int y = data_top() + (row - m_top) * m_row_height;
  return {h.left, y, h.right, y + m_row_height};
}

// `row` counts within the part that was hit, `grid_row` over the whole grid. With 1 extra header
// row, 10 data rows and 1 footer row, the title is grid row 0, the header 1, the data rows 2 to 11
// and the footer 12. A point on nothing leaves the hit as constructed.
Grid_hit CVQGrid::HitTest(Vu_point p) const {
  Grid_hit hit;
  if (p.x < 0 || p.y < 0 || p.x >= m_width || p.y >= m_height) return hit;
  int col = -1;
  for (int c = 0; c < GetColNumber(); ++c) {
    const Vu_rect h = header_rect(c);
    if (p.x >= h.left && p.x < h.right) {
      col = c;
      break;
    }
  }
  if (col < 0) return hit;
  if (p.y < header_height()) {
    hit.part = Grid_part::header;
    hit.col = col;
    hit.grid_row = 0;
    hit.cell = header_rect(col);
  } else if (p.y < data_top() || (m_footer > 0 && p.y >= footer_top())) {
    // Footer rows cover the data rows behind them, so they are tested before the data rows.
    const int fixed = p.y < data_top() ? 1 + (p.y - header_height()) / m_row_height
                                       : m_extra_header + 1 + (p.y - footer_top()) / m_row_height;
    if (fixed > m_extra_header + m_footer) return hit;
    hit.part = Grid_part::fixed;
    hit.col = col;
    hit.row = fixed;
    hit.grid_row = fixed <= m_extra_header ? fixed : fixed + GetRowNumber();
    hit.cell = fixed_rect(col, fixed);
  } else {
    const int row = m_top + (p.y - data_top()) / m_row_height;
    if (row >= GetRowNumber()) return hit;
    hit.part = Grid_part::cell;
    hit.col = col;
    hit.row = row;
    hit.grid_row = 1 + m_extra_header + row;
    hit.cell = cell_rect(col, row);
  }
  hit.in_cell = {p.x - hit.cell.left, p.y - hit.cell.top};
  return hit;
}

// Gives a cell only for rows from m_top to the partly visible one after the page, the same rows
// that drop_rows_out_of_view keeps. The grid owns a created cell, and the pointer lasts until the
// row leaves the view or the contents are refreshed.
CVQGridItem* CVQGrid::GetItem(int col, int row) {
  if (!m_factory || col < 0 || col >= GetColNumber() || row < m_top || row >= GetRowNumber() ||
      row >= m_top + page_rows() + 1)
    return nullptr;
  // A cell held by the factory comes first and never enters m_items; its grid and position are set
  // on every call.
  if (CVQGridItem* held = m_factory->HeldCellItem(col, row)) {
    held->SetGrid(this, col, row);
    return held;
  }
  // operator[] inserts an empty entry before the factory is asked, so a null answer has to be
  // erased again.
  auto& slot = m_items[key(col, row)];
  if (!slot) {
    slot = m_factory->CreateCellItem(col, row);
    if (!slot) {
      m_items.erase(key(col, row));
      return nullptr;
    }
    slot->SetGrid(this, col, row);
  }
  return slot.get();
}

// Works as GetItem does, but fixed cells do not scroll, so they stay until a refresh, a new layout
// or a change of the fixed rows.
CVQGridItem* CVQGrid::GetFixedItem(int col, int fixed_row) {
  if (!m_factory || col < 0 || col >= GetColNumber() || fixed_row < 1 || fixed_row > m_extra_header + m_footer)
    return nullptr;
  auto& slot = m_fixed_items[key(col, fixed_row)];
  if (!slot) {
    slot = m_factory->CreateFixedCellItem(col, fixed_row);
    if (!slot) {
      m_fixed_items.erase(key(col, fixed_row));
      return nullptr;
    }
    // a fixed cell repaints its own rectangle: no data row is behind it
    slot->SetGrid(this, col, -fixed_row);
  }
  return slot.get();
}

// For changed contents or row counts: cells are made anew when next needed, and scroll position
// and focus row are brought back into range. With no rows left the focus row is 0.
void CVQGrid::RefreshContents() {
  m_items.clear();
  m_fixed_items.clear();
  ScrollTo(m_top);
  m_focus_row = std::clamp(m_focus_row, 0, std::max(0, GetRowNumber() - 1));
  InvalidateAll();
}

// Only this row's cells in m_items are dropped and made again at the next paint; a cell held by
// the factory stays and is just repainted.
void CVQGrid::RefreshRow(int row) {
  for (int c = 0; c < GetColNumber(); ++c) m_items.erase(key(c, row));
  Invalidate({0, cell_rect(0, row).top, m_width, cell_rect(0, row).bottom});
}

void CVQGrid::drop_rows_out_of_view() {
  // The row after the last whole one may be partly visible, so it is kept as well. The row number
  // sits in the upper 32 bits of the key.
  const int last = m_top + page_rows();
  for (auto it = m_items.begin(); it != m_items.end();) {
    const int row = static_cast<int>(it->first >> 32);
    if (row < m_top || row > last)
      it = m_items.erase(it);
    else
      ++it;
  }
}

// Clamps the cell into the grid and does nothing in a grid without rows or columns. The old cell
// is invalidated before scrolling and the new one after it, because cell_rect depends on the
// scroll position.
void CVQGrid::SetFocusCell(int col, int row) {
  const int rows = GetRowNumber(), cols = GetColNumber();
  if (rows == 0 || cols == 0) return;
  col = std::clamp(col, 0, cols - 1);
  row = std::clamp(row, 0, rows - 1);
  const bool from_fixed = m_focus_fixed > 0;
  if (from_fixed) {
    // focus_rect follows m_focus_fixed, so the fixed cell has to be invalidated before that is
    // cleared.
    Invalidate(focus_rect());
    m_focus_fixed = 0;
    Invalidate(cell_rect(m_focus_col, m_focus_row));
  }
  if (col == m_focus_col && row == m_focus_row) {
    // back from a header or footer row: the row shows again
    if (from_fixed) EnsureVisible(row);
    return;
  }
  Invalidate(cell_rect(m_focus_col, m_focus_row));
  const int previous_row = m_focus_row;
  m_focus_col = col;
  m_focus_row = row;
  EnsureVisible(row);
  EnsureColumnVisible(col);
  Invalidate(cell_rect(col, row));
  // The factory hears only of a changed row, not of a move within it, and only once the new focus
  // is in place.
  if (row != previous_row && m_factory) m_factory->OnNewItemFocused(row, previous_row);
}

// m_focus_row is left alone, so the data row is still known when the focus returns; the column is
// shared by both kinds of focus.
bool CVQGrid::SetFocusFixedCell(int col, int fixed_row) {
  const int cols = GetColNumber();
  if (cols == 0 || fixed_row < 1 || fixed_row > m_extra_header + m_footer) return false;
  col = std::clamp(col, 0, cols - 1);
  Invalidate(focus_rect());
  m_focus_col = col;
  m_focus_fixed = fixed_row;
  EnsureColumnVisible(col);
  Invalidate(focus_rect());
  return true;
}

// Uses the same numbering as grid_row in HitTest, so the two can be compared.
int CVQGrid::focus_grid_row() const {
  if (m_focus_fixed == 0) return 1 + m_extra_header + m_focus_row;
  return m_focus_fixed <= m_extra_header ? m_focus_fixed : m_focus_fixed + GetRowNumber();
}

Vu_rect CVQGrid::focus_rect() const {
  return m_focus_fixed > 0 ? fixed_rect(m_focus_col, m_focus_fixed) : cell_rect(m_focus_col, m_focus_row);
}

void CVQGrid::SetTitleRow(bool shown) {
  if (shown == m_title_row) return;
  m_title_row = shown;
  ScrollTo(m_top);
  InvalidateAll();
}

// The order matters: data rows may run below the footer's top edge, and the fixed rows painted
// last cover them. In each row, columns without width are skipped, and the first column starting
// beyond the right edge ends the row.
void CVQGrid::Paint(iGrid_canvas& canvas) {
  canvas.fill({0, 0, m_width, m_height}, grid_colour::window);
  for (int c = 0; m_title_row && c < GetColNumber(); ++c) {
    const Vu_rect h = header_rect(c);
    if (h.right <= h.left) continue;
    if (h.left >= m_width) break;
    canvas.fill(h, grid_colour::header);
    canvas.frame(h, grid_colour::lines);
    canvas.text({h.left + text_margin, h.top, h.right - text_margin, h.bottom},
                m_factory ? m_factory->GetColumnTitle(c) : std::string(), grid_colour::text, 0);
  }
  const int rows = GetRowNumber();
  // One row more than a page is painted, for the partly visible row at the bottom.
  for (int r = m_top; r < rows && r <= m_top + page_rows(); ++r) {
    for (int c = 0; c < GetColNumber(); ++c) {
      const Vu_rect cell = cell_rect(c, r);
      if (cell.right <= cell.left) continue;
      if (cell.left >= m_width) break;
      if (CVQGridItem* item = GetItem(c, r)) {
        canvas.select_font(item->font());
        item->Draw(canvas, cell, m_focus_fixed == 0 && c == m_focus_col && r == m_focus_row);
        canvas.select_font(nullptr);
      }
      canvas.line({cell.left, cell.bottom - 1}, {cell.right, cell.bottom - 1}, grid_colour::lines);
      canvas.line({cell.right - 1, cell.top}, {cell.right - 1, cell.bottom}, grid_colour::lines);
    }
  }
  // the extra header rows below the title and the footer rows over the last rows
  for (int f = 1; f <= m_extra_header + m_footer; ++f) {
    for (int c = 0; c < GetColNumber(); ++c) {
      const Vu_rect cell = fixed_rect(c, f);
      if (cell.right <= cell.left) continue;
      if (cell.left >= m_width) break;
      const bool focused = f == m_focus_fixed && c == m_focus_col;
      canvas.fill(cell, focused ? grid_colour::focus : grid_colour::header);
      if (CVQGridItem* item = GetFixedItem(c, f)) item->Draw(canvas, cell, focused);
      canvas.frame(cell, grid_colour::lines);
    }
  }
}

// The old item is destroyed here, and the refresh then makes the grid ask for its cells again.
void CVQOneItemFactory::SetItem(std::unique_ptr<CVQGridItem> item) {
  m_item = std::move(item);
  if (CVQGrid* grid = GetGrid()) {
    if (m_item) m_item->SetGrid(grid, 0, 0);
    grid->RefreshContents();
  }
}

// Without an item, or once the item has lost its server, a read-only placeholder is shown. It is
// made at first need and kept. The factory owns whichever cell it returns.
CVQGridItem* CVQOneItemFactory::GetShownItem() {
  // a cell whose server went is deleted before it is shown again
  if (m_item && m_item->HasLostServer()) m_item.reset();
  if (m_item) return m_item.get();
  if (!m_default) {
    m_default = std::make_unique<CVQGridItem>();
    m_default->SetUniformColor(grid_colour::header);
    m_default->SetEditable(false);
  }
  if (CVQGrid* grid = GetGrid()) m_default->SetGrid(grid, 0, 0);
  return m_default.get();
}

// The single column fills the client area; 100 serves while the grid has no width. The grid reads
// this in UpdateLayout, not on each change of size.
int CVQOneItemFactory::GetColumnSize(int /*col*/) {
  const CVQGrid* grid = GetGrid();
  return grid && grid->client_width() > 0 ? grid->client_width() : 100;
}

int CVQOneItemFactory::GetGridRowSize() {
  const CVQGrid* grid = GetGrid();
  return grid && grid->client_height() > 0 ? grid->client_height() : 18;
}

bool CVQGridItem::BuildContextMenu(std::vector<Grid_menu_entry>& menu, const Grid_hit& where, bool by_mouse) {
  CVQItemFactory* factory = m_grid ? m_grid->GetFactory() : nullptr;
  return factory && factory->BuildContextMenu(menu, where, by_mouse);
}

// Searches from from_row to the end and on from the top: with 5 rows and start 3 the order is 3,
// 4, 0, 1, 2, so the starting row itself can match. Only A to Z are compared without case; other
// bytes must be equal. -1 for an empty text or no match.
int CVQItemFactory::FindTypedRow(int col, int from_row, std::string_view text) {
  const int rows = GetRowNumber();
  if (rows <= 0 || col < 0 || col >= GetColNumber() || text.empty()) return -1;
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  const auto begins = [&](std::string_view shown) {
    if (shown.size() < text.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
      if (lower(shown[i]) != lower(text[i])) return false;
    return true;
  };
  from_row = std::clamp(from_row, 0, rows - 1);
  for (int i = 0; i < rows; ++i) {
    const int r = (from_row + i) % rows;
    if (CVQGridItem* held = HeldCellItem(col, r)) {
      if (begins(held->GetText())) return r;
      continue;
    }
    // The cell is made only to read its text and is destroyed after the test; it gets no grid and
    // is not kept.
    if (const std::unique_ptr<CVQGridItem> cell = CreateCellItem(col, r); cell && begins(cell->GetText())) return r;
  }
  return -1;
}

bool CVQItemFactory::BuildContextMenu(std::vector<Grid_menu_entry>& menu, const Grid_hit& /*where*/,
                                      bool /*by_mouse*/) {
  menu.push_back({grid_menu_command::new_column, "Insert column"});
  menu.push_back({grid_menu_command::new_text_column, "Insert text column"});
  menu.push_back({0, {}});
  menu.push_back({grid_menu_command::insert_header_row, "Insert header row"});
  menu.push_back({grid_menu_command::remove_header_row, "Remove header row"});
  return true;
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r' || s.front() == '\n'))
    s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

}  // namespace

// Reads "Short: name=120, value" as the preset Short with a column `name` 120 wide and a column
// `value` whose width is left as Grid_preset_column sets it. On failure `error` holds the reason
// and `preset` may be partly filled, so use it only after true.
bool parse_grid_preset(std::string_view text, Grid_preset& preset, std::string& error) {
  preset = {};
  const std::size_t colon = text.find(':');
  if (colon == std::string_view::npos) {
    error = "the preset \"" + std::string(trimmed(text)) + "\" has no \":\" after its name";
    return false;
  }
  preset.name = std::string(trimmed(text.substr(0, colon)));
  if (preset.name.empty()) {
    error = "a preset has no name";
    return false;
  }
  std::string_view rest = text.substr(colon + 1);
  // One trailing comma ends the list quietly, while "a,,b" fails on its empty column.
  while (!trimmed(rest).empty()) {
    const std::size_t comma = rest.find(',');
    std::string_view entry = trimmed(rest.substr(0, comma));
    rest = comma == std::string_view::npos ? std::string_view{} : rest.substr(comma + 1);
    Grid_preset_column column;
    if (const std::size_t eq = entry.find('='); eq != std::string_view::npos) {
      const std::string_view width = trimmed(entry.substr(eq + 1));
      int value = 0;
      const auto [end, ec] = std::from_chars(width.data(), width.data() + width.size(), value);
      // The end test rejects "120px", and an empty width fails in from_chars. The lower limit 4 is
      // the grid's own least column width.
      if (ec != std::errc{} || end != width.data() + width.size() || value < 4 || value > 4000) {
        error = "the preset \"" + preset.name + "\" gives the width \"" + std::string(width) + "\", not 4 to 4000";
        return false;
      }
      column.width = value;
      entry = trimmed(entry.substr(0, eq));
    }
    if (entry.empty()) {
      error = "the preset \"" + preset.name + "\" has an empty column";
      return false;
    }
    column.key = std::string(entry);
    preset.columns.push_back(std::move(column));
  }
  if (preset.columns.empty()) {
    error = "the preset \"" + preset.name + "\" names no column";
    return false;
  }
  return true;
}

void CVQItemFactory::RemoveAllPresets() noexcept {
  m_presets.clear();
  m_preset_name.clear();
}

bool CVQItemFactory::SetPresetString(std::string_view text, std::int32_t type, std::string& error) {
  // Parsing into a local leaves the list as it was when the text is bad. A known name is replaced
  // in place, so the indices of the other presets hold.
  Grid_preset preset;
  if (!parse_grid_preset(text, preset, error)) return false;
  preset.type = type;
  if (const int i = FindPreset(preset.name); i >= 0)
    m_presets[static_cast<std::size_t>(i)] = std::move(preset);
  else
    m_presets.push_back(std::move(preset));
  return true;
}

int CVQItemFactory::FindPreset(std::string_view name) const {
  for (std::size_t i = 0; i < m_presets.size(); ++i)
    if (m_presets[i].name == name) return static_cast<int>(i);
  return -1;
}

bool CVQItemFactory::ReadPreset(int index) {
  if (index < 0 || index >= static_cast<int>(m_presets.size())) return false;
  // The copy stays valid even if ApplyPreset changes m_presets.
  const Grid_preset preset = m_presets[static_cast<std::size_t>(index)];
  ApplyPreset(preset);
  m_preset_name = preset.name;
  m_preset_changed = true;
  if (m_grid) {
    // The layout comes first, as the columns may have changed; RefreshContents then clamps the
    // focus row and repaints.
    m_grid->UpdateLayout();
    m_grid->RefreshContents();
  }
  return true;
}

// With `reset` the change is reported once: the next call answers false until the flag is raised
// again, as ReadPreset does.
bool CVQItemFactory::isPresetChanged(bool reset) noexcept {
  const bool changed = m_preset_changed;
  if (reset) m_preset_changed = false;
  return changed;
}

}  // namespace vqgrd
