/*
 * Edits a report's cells through pointer gestures, selection, clipboard text and undo. press
 * chooses a gesture, drag applies the movement since the last point, and release ends it,
 * recording an undo step if cells changed. The grid variants turn a position among the laid-out
 * pages into one relative to a single page and pass it on. Cells are known by their index in the
 * page's vector, so code that adds or removes cells must also renew the selection and drop the
 * hover. Commands such as paste and undo are refused during a gesture.
 */
#include "reports/layout_editor.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>

namespace {

// A cell's box, normalised (a line's run may go left or up).
rp::Rect box_of(const rp::Cell& c) {
  // A line from left 100 with width -30 comes out as left 70, width 30, so callers can count on
  // sizes that are not negative.
  rp::Rect r = c.rect;
  if (r.width < 0) {
    r.left += r.width;
    r.width = -r.width;
  }
  if (r.height < 0) {
    r.top += r.height;
    r.height = -r.height;
  }
  return r;
}

// The edges count as inside on all four sides, and reach widens the box by that much each way.
bool inside(const rp::Rect& r, std::int32_t x, std::int32_t y, std::int32_t reach = 0) {
  return x >= r.left - reach && x <= r.left + r.width + reach && y >= r.top - reach && y <= r.top + r.height + reach;
}

bool contains(const rp::Rect& outer, const rp::Rect& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.left + inner.width <= outer.left + outer.width &&
         inner.top + inner.height <= outer.top + outer.height;
}

// How near (x, y) is to a line cell's segment, squared.
double distance2_to_line(const rp::Cell& c, double x, double y) {
  const double x1 = c.rect.left, y1 = c.rect.top, dx = c.rect.width, dy = c.rect.height;
  const double len2 = dx * dx + dy * dy;
  // t is the nearest point's place along the segment, 0 at its start and 1 at its end; a line of
  // no length uses its start and avoids dividing by zero. For a line from (0, 0) to (10, 0) and
  // the point (13, 4), t is 1.3, clamped to 1, and the result is 9 + 16 = 25.
  double t = len2 > 0 ? ((x - x1) * dx + (y - y1) * dy) / len2 : 0;
  t = std::clamp(t, 0.0, 1.0);
  const double px = x1 + t * dx - x, py = y1 + t * dy - y;
  return px * px + py * py;
}

}  // namespace

Report_layout_editor::Report_layout_editor(rp::CReport& report) : m_report(report) {}

bool Report_layout_editor::set_page(int page) {
  // The page may not change during a gesture, because the drag coordinates are relative to the
  // page that was pressed.
  if (page < 0 || page >= page_count() || dragging()) return false;
  m_page = page;
  m_hover = -1;
  return true;
}

void Report_layout_editor::set_columns(int columns) noexcept { m_columns = std::clamp(columns, 1, max_columns); }

Report_layout_editor::Point Report_layout_editor::page_origin(int page) const noexcept {
  // Pages fill the rows from left to right: with 2 columns, page 3 stands in column 1 of row 1.
  return {(page % m_columns) * (m_report.paper_width + page_gap), (page / m_columns) * (m_report.paper_height + page_gap)};
}

Report_layout_editor::Point Report_layout_editor::grid_size() const noexcept {
  const int across = std::min(m_columns, std::max(1, page_count()));
  // There is one gap fewer than there are pages in each direction, and a report without pages
  // still takes the room of one.
  return {across * m_report.paper_width + (across - 1) * page_gap,
          std::max(1, rows()) * m_report.paper_height + (std::max(1, rows()) - 1) * page_gap};
}

int Report_layout_editor::page_at(std::int32_t x, std::int32_t y) const noexcept {
  // Negative positions must go first: integer division truncates toward zero and would put x = -1
  // in column 0.
  if (x < 0 || y < 0) return -1;
  const std::int32_t step_x = m_report.paper_width + page_gap, step_y = m_report.paper_height + page_gap;
  const int column = x / step_x, row = y / step_y;
  // What is left after taking off the whole steps tells the page from the gap behind it; a point
  // in the gap belongs to no page.
  if (column >= m_columns || x - column * step_x > m_report.paper_width || y - row * step_y > m_report.paper_height)
    return -1;
  const int page = row * m_columns + column;
  return page < page_count() ? page : -1;
}

int Report_layout_editor::page_in_adjacent_row(int page, bool down) const noexcept {
  // Moving by m_columns keeps the column: with 3 columns, down from page 1 is page 4. A short last
  // row can have no page there, which gives -1.
  const int next = down ? page + m_columns : page - m_columns;
  return page >= 0 && next >= 0 && next < page_count() ? next : -1;
}

void Report_layout_editor::press_in_grid(std::int32_t x, std::int32_t y, bool toggle) {
  if (dragging()) return;
  // A press in a gap keeps the current page and passes on coordinates that lie outside it, so a
  // band can start between pages.
  if (const int under = page_at(x, y); under >= 0) (void)set_page(under);
  const Point o = page_origin(m_page);
  press(x - o.x, y - o.y, toggle);
}

void Report_layout_editor::drag_in_grid(std::int32_t x, std::int32_t y) {
  // The origin stays that of the pressed page even when the pointer is over another one, so
  // successive differences remain true distances.
  const Point o = page_origin(m_page);
  drag(x - o.x, y - o.y);
}

void Report_layout_editor::release_in_grid(std::int32_t x, std::int32_t y) {
  const Point o = page_origin(m_page);
  release(x - o.x, y - o.y);
}

const std::vector<int>& Report_layout_editor::selection_on(int page) const noexcept {
  // m_selection may be shorter than the page list until selection_of grows it, so a page without
  // an entry answers with this shared empty list.
  static const std::vector<int> none;
  return page >= 0 && page < static_cast<int>(m_selection.size()) ? m_selection[static_cast<std::size_t>(page)] : none;
}

std::vector<int>& Report_layout_editor::selection_of(int page) {
  // Grows to the full page count at once, so a reference handed out earlier is not moved by a
  // later call for another page while the number of pages stays the same. The page must exist.
  if (m_selection.size() < m_report.pages.size()) m_selection.resize(m_report.pages.size());
  return m_selection[static_cast<std::size_t>(page)];
}

bool Report_layout_editor::is_selected_on(int page, int cell) const {
  const std::vector<int>& s = selection_on(page);
  return std::find(s.begin(), s.end(), cell) != s.end();
}

int Report_layout_editor::selected_count() const noexcept {
  int n = 0;
  for (const auto& s : m_selection) n += static_cast<int>(s.size());
  return n;
}

int Report_layout_editor::pages_with_selection() const noexcept {
  return static_cast<int>(std::count_if(m_selection.begin(), m_selection.end(), [](const auto& s) { return !s.empty(); }));
}

int Report_layout_editor::single_selection_page() const noexcept {
  int found = -1;
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p) {
    if (m_selection[static_cast<std::size_t>(p)].empty()) continue;
    // A second page with a selection gives -1, the same answer as no selection at all.
    if (found >= 0) return -1;
    found = p;
  }
  return found;
}

void Report_layout_editor::clear_selection() noexcept {
  for (auto& s : m_selection) s.clear();
}

void Report_layout_editor::select_only(int page, std::vector<int> cells) {
  // Clearing first is harmless to the new list, because cells was passed by value and is the
  // method's own.
  clear_selection();
  if (page >= 0 && page < page_count()) selection_of(page) = std::move(cells);
}

std::vector<std::vector<rp::Cell>> Report_layout_editor::all_cells() const {
  std::vector<std::vector<rp::Cell>> all;
  all.reserve(m_report.pages.size());
  for (const rp::Page& p : m_report.pages) all.push_back(p.cells);
  return all;
}

Report_layout_editor::Hit Report_layout_editor::hit_on(int page, std::int32_t x, std::int32_t y) const {
  if (page < 0 || page >= page_count()) return {};
  const auto& all = m_report.pages[static_cast<std::size_t>(page)].cells;
  // The size handles are tried before any body, so a selected cell's handle can be caught even
  // under another cell. Both passes run backwards, so the cell later in the page's order wins.
  // Lines have no size handle.
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    if (!is_selected_on(page, i) || all[static_cast<std::size_t>(i)].kind == rp::Report_cell_kind::line) continue;
    const rp::Rect r = box_of(all[static_cast<std::size_t>(i)]);
    // The handle is centred on the bottom right corner, so half of it reaches beyond the cell.
    const rp::Rect handle{r.left + r.width - handle_size / 2, r.top + r.height - handle_size / 2, handle_size,
                          handle_size};
    if (inside(handle, x, y)) return {i, Handle::size};
  }
  for (int i = static_cast<int>(all.size()) - 1; i >= 0; --i) {
    const rp::Cell& c = all[static_cast<std::size_t>(i)];
    // Both sides are squared distances, which saves a square root; a line is hit near its stroke
    // and not anywhere in its box.
    const bool hit_it = c.kind == rp::Report_cell_kind::line
                            ? distance2_to_line(c, x, y) <= double(line_reach) * line_reach
                            : inside(box_of(c), x, y);
    if (hit_it) return {i, Handle::body};
  }
  return {};
}

Report_layout_editor::Pointer Report_layout_editor::pointer_on(int page, std::int32_t x, std::int32_t y) const {
  const Hit h = hit_on(page, x, y);
  if (h.handle == Handle::size) return Pointer::size;
  if (h.handle == Handle::body) return is_selected_on(page, h.cell) ? Pointer::move : Pointer::cross;
  return Pointer::arrow;
}

Report_layout_editor::Pointer Report_layout_editor::pointer_in_grid(std::int32_t x, std::int32_t y) const {
  const int page = page_at(x, y);
  if (page < 0) return Pointer::arrow;
  const Point o = page_origin(page);
  return pointer_on(page, x - o.x, y - o.y);
}

bool Report_layout_editor::hover(std::int32_t x, std::int32_t y) {
  const int now = dragging() ? -1 : hit(x, y).cell;
  if (now == m_hover && m_hover_page == m_page) return false;
  m_hover = now;
  m_hover_page = m_page;
  return true;
}

bool Report_layout_editor::hover_in_grid(std::int32_t x, std::int32_t y) {
  const int page = page_at(x, y);
  int now = -1;
  if (page >= 0 && !dragging()) {
    const Point o = page_origin(page);
    now = hit_on(page, x - o.x, y - o.y).cell;
  }
  // The page matters only while a cell is hovered: going from cell 2 of one page to cell 2 of
  // another is a change, going from nothing to nothing is none.
  if (now == m_hover && (now < 0 || page == m_hover_page)) return false;
  m_hover = now;
  m_hover_page = page;
  return true;
}

bool Report_layout_editor::hover_on(int page, std::int32_t x, std::int32_t y) {
  const int now = page >= 0 && page < page_count() && !dragging() ? hit_on(page, x, y).cell : -1;
  if (now == m_hover && (now < 0 || page == m_hover_page)) return false;
  m_hover = now;
  m_hover_page = page;
  return true;
}

std::vector<int> Report_layout_editor::cells_inside(int page, const rp::Rect& rect) const {
  std::vector<int> inside;
  if (page < 0 || page >= page_count()) return inside;
  // The rectangle is put into a cell only so that box_of can normalise it, which lets a band drawn
  // up or to the left work too.
  rp::Cell as_cell;
  as_cell.rect = rect;
  const rp::Rect band = box_of(as_cell);
  const auto& all = m_report.pages[static_cast<std::size_t>(page)].cells;
  for (int i = 0; i < static_cast<int>(all.size()); ++i)
    if (contains(band, box_of(all[static_cast<std::size_t>(i)]))) inside.push_back(i);
  return inside;
}

bool Report_layout_editor::select_inside(int page, const rp::Rect& rect) {
  bool added = false;
  for (const int i : cells_inside(page, rect))
    if (!is_selected_on(page, i)) {
      selection_of(page).push_back(i);
      added = true;
    }
  return added;
}

void Report_layout_editor::set_selection_before(std::vector<std::vector<int>> before) {
  // Replaces the selection that undoing the current gesture will bring back. It has to follow
  // press, which sets this value itself, and does nothing without a gesture.
  if (dragging()) m_selection_before = std::move(before);
}

void Report_layout_editor::set_selection(int page, const std::vector<int>& cells) {
  if (page < 0 || page >= page_count()) return;
  std::vector<int>& selected = selection_of(page);
  selected.clear();
  const int count = static_cast<int>(page_cells(page).size());
  for (const int i : cells)
    if (i >= 0 && i < count && std::find(selected.begin(), selected.end(), i) == selected.end()) selected.push_back(i);
}

void Report_layout_editor::press(std::int32_t x, std::int32_t y, bool toggle) {
  if (page_count() == 0 || dragging()) return;
  m_hover = -1;
  m_start_x = m_last_x = x;
  m_start_y = m_last_y = y;
  // Cells and selection are saved before the press changes anything, so undo also restores what
  // was selected before the click.
  m_before = all_cells();
  m_selection_before = m_selection;
  const Hit h = hit(x, y);
  if (h.handle == Handle::size && !toggle) {
    m_gesture = Gesture::size;
    m_sized = h.cell;
    return;
  }
  if (h.handle == Handle::body) {
    std::vector<int>& selected = selection_of(m_page);
    if (toggle) {
      if (is_selected(h.cell))
        selected.erase(std::find(selected.begin(), selected.end(), h.cell));
      else
        selected.push_back(h.cell);
      return;  // a toggle moves nothing
    }
    // Pressing a cell that is already selected keeps the whole selection, so that a group can be
    // dragged by any of its cells.
    if (!is_selected(h.cell)) select_only(m_page, {h.cell});
    m_gesture = Gesture::move;
    return;
  }
  // With toggle the old selection stays and the band adds to it on release.
  if (!toggle) clear_selection();
  m_gesture = Gesture::band;
}

void Report_layout_editor::drag(std::int32_t x, std::int32_t y) {
  if (m_gesture == Gesture::move) {
    // Only the distance since the last point is applied, so the last point has to be updated after
    // each call, for a band as well.
    move_selection(x - m_last_x, y - m_last_y);
  } else if (m_gesture == Gesture::size) {
    size_cell(m_sized, x - m_last_x, y - m_last_y);
  }
  m_last_x = x;
  m_last_y = y;
}

std::optional<rp::Rect> Report_layout_editor::band() const {
  if (m_gesture != Gesture::band) return std::nullopt;
  return rp::Rect{std::min(m_start_x, m_last_x), std::min(m_start_y, m_last_y), std::abs(m_last_x - m_start_x),
                  std::abs(m_last_y - m_start_y)};
}

void Report_layout_editor::release(std::int32_t x, std::int32_t y) {
  if (!dragging()) return;
  // The final point is applied before the cells are compared, so the last stretch of movement
  // belongs to the same undo step.
  drag(x, y);
  if (m_gesture == Gesture::band) {
    // every page the band covers selects the cells wholly inside it
    const rp::Rect b = *band();
    const Point here = page_origin(m_page);
    for (int p = 0; p < page_count(); ++p) {
      const Point there = page_origin(p);
      // The band is relative to the pressed page and is shifted into each other page's
      // coordinates: from page 0 at x 0, a band at left 1100 lies at left 100 on a page whose
      // origin is x 1000.
      const rp::Rect on_page{b.left + here.x - there.x, b.top + here.y - there.y, b.width, b.height};
      const auto& all = page_cells(p);
      for (int i = 0; i < static_cast<int>(all.size()); ++i)
        if (contains(on_page, box_of(all[static_cast<std::size_t>(i)])) && !is_selected_on(p, i))
          selection_of(p).push_back(i);
    }
  } else if (all_cells() != m_before) {
    // one undo step for the whole gesture
    m_undo.push_back({m_page, std::move(m_before), m_selection_before});
    // The redo steps hold states that no longer follow from the present one. A gesture that leaves
    // the cells as they were gets here neither, so it keeps the redo list.
    m_redo.clear();
    ++m_changes;
  }
  m_before.clear();
  m_gesture = Gesture::none;
  m_sized = -1;
}

void Report_layout_editor::move_selection(std::int32_t dx, std::int32_t dy) {
  // the whole selection moves as far as its first blocked cell lets it
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p)
    for (const int i : m_selection[static_cast<std::size_t>(p)]) {
      const rp::Rect b = box_of(page_cells(p)[static_cast<std::size_t>(i)]);
      // Each cell narrows the shift further: with cells at left 10 and 40, a dx of -25 becomes -10
      // for both. The limits are gathered in a full pass before anything moves, which keeps the
      // distances between the cells.
      dx = std::clamp(dx, -b.left, m_report.paper_width - (b.left + b.width));
      dy = std::clamp(dy, -b.top, m_report.paper_height - (b.top + b.height));
    }
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p)
    for (const int i : m_selection[static_cast<std::size_t>(p)]) {
      page_cells(p)[static_cast<std::size_t>(i)].rect.left += dx;
      page_cells(p)[static_cast<std::size_t>(i)].rect.top += dy;
    }
}

void Report_layout_editor::size_cell(int cell, std::int32_t dx, std::int32_t dy) {
  if (cell < 0) return;
  rp::Rect& r = page_cells()[static_cast<std::size_t>(cell)].rect;
  // The upper limit is the room to the right of the cell: on paper 800 wide, a cell at left 700
  // and width 50 pulled by 80 ends at width 100.
  r.width = std::clamp(r.width + dx, min_size, m_report.paper_width - r.left);
  r.height = std::clamp(r.height + dy, min_size, m_report.paper_height - r.top);
}

void Report_layout_editor::remember() {
  m_hover = -1;  // the cells may change in number
  // Saves the present state, so it must be called before the change and after the checks that may
  // refuse it; it adds a step even if nothing changes afterwards.
  m_undo.push_back({m_page, all_cells(), m_selection});
  m_redo.clear();
  ++m_changes;
}

void Report_layout_editor::select_all() {
  for (int p = 0; p < page_count(); ++p) {
    std::vector<int>& s = selection_of(p);
    s.clear();
    for (int i = 0; i < static_cast<int>(page_cells(p).size()); ++i) s.push_back(i);
  }
}

bool Report_layout_editor::step(bool forward) {
  if (page_count() == 0 || dragging()) return false;
  int page = single_selection_page();
  // With selections on several pages, the current page's own one is the starting point.
  if (page < 0 && !selection().empty()) page = m_page;
  int cell = -1;
  if (page < 0) {
    // nothing selected: the current page's first (or last) cell
    const int n = static_cast<int>(cells().size());
    if (n == 0) return false;
    select_only(m_page, {forward ? 0 : n - 1});
    return true;
  }
  // Only the first selected cell counts as the start, so stepping from a group ends with a single
  // cell.
  const int start_page = page, start_cell = selection_on(page).front();
  cell = forward ? start_cell + 1 : start_cell - 1;
  // A loop is needed because the next page may be empty. It stays in the same column of the grid:
  // with 2 columns, the search goes from page 1 to 3 to 5. Going forward enters a page at its
  // first cell, going back at its last.
  while (cell < 0 || cell >= static_cast<int>(page_cells(page).size())) {
    page = page_in_adjacent_row(page, forward);
    if (page < 0) return false;  // past the grid: the selection stays
    cell = forward ? 0 : static_cast<int>(page_cells(page).size()) - 1;
  }
  if (page == start_page && cell == start_cell) return false;
  select_only(page, {cell});
  m_page = page;
  m_hover = -1;
  return true;
}

bool Report_layout_editor::nudge(std::int32_t dx, std::int32_t dy) {
  if (selected_count() == 0 || dragging()) return false;
  // The copy is kept aside instead of calling remember, because a selection already at the paper's
  // edge may not move, and then no step is wanted.
  auto before = all_cells();
  move_selection(dx, dy);
  if (all_cells() == before) return false;
  m_undo.push_back({m_page, std::move(before), m_selection});
  m_redo.clear();
  ++m_changes;
  return true;
}

bool Report_layout_editor::delete_selection() {
  if (selected_count() == 0 || dragging()) return false;
  remember();
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p) {
    std::vector<int> order = m_selection[static_cast<std::size_t>(p)];
    // Erasing from the highest index down keeps the remaining ones valid: after 5 is erased, 2
    // still names the same cell, while the other order would shift 5 to 4.
    std::sort(order.rbegin(), order.rend());
    for (const int i : order) page_cells(p).erase(page_cells(p).begin() + i);
  }
  // The old indices now name other cells or none.
  clear_selection();
  return true;
}

std::string Report_layout_editor::copy_selection() const {
  const int page = single_selection_page();
  // An empty text answers both no selection and a selection spread over several pages, because the
  // copied report has just one page.
  if (page < 0) return {};
  rp::CReport copied;
  copied.paper_width = m_report.paper_width;
  copied.paper_height = m_report.paper_height;
  copied.pages.emplace_back();
  std::vector<int> order = selection_on(page);
  std::sort(order.begin(), order.end());  // the page's drawing order
  for (const int i : order)
    copied.pages.back().cells.push_back(m_report.pages[static_cast<std::size_t>(page)].cells[static_cast<std::size_t>(i)]);
  return rp::format_report(copied);
}

bool Report_layout_editor::paste(std::string_view text, std::string& error) {
  error.clear();
  if (page_count() == 0 || dragging()) {
    error = "There is no page to paste onto.";
    return false;
  }
  // The text is parsed into a separate report, so a refused paste leaves the pages and the undo
  // list as they were. The parser's own reason is dropped for a general message.
  rp::CReport copied;
  std::string why;
  if (!rp::parse_report(text, copied, why) || copied.pages.size() != 1 || copied.pages[0].cells.empty()) {
    error = "The clipboard holds no report cells that can be pasted.";
    return false;
  }
  remember();
  std::vector<rp::Cell>& all = page_cells();
  std::vector<int> pasted;
  for (rp::Cell c : copied.pages[0].cells) {
    fit_on_paper(c);
    // The size before push_back is the index the new cell gets. The pasted cells go to the end of
    // the page and become the selection.
    pasted.push_back(static_cast<int>(all.size()));
    all.push_back(std::move(c));
  }
  select_only(m_page, std::move(pasted));
  return true;
}

void Report_layout_editor::fit_on_paper(rp::Cell& c) const {
  // shrunk to the paper, then moved inside
  const rp::Rect b = box_of(c);
  const std::int32_t w = std::min(b.width, m_report.paper_width), h = std::min(b.height, m_report.paper_height);
  if (c.kind != rp::Report_cell_kind::line) {
    c.rect.width = w;
    c.rect.height = h;
  } else {
    // A line's direction lives in the sign of its size, so shrinking keeps the sign: width -900 on
    // paper 800 wide becomes -800.
    if (w != b.width) c.rect.width = c.rect.width < 0 ? -w : w;
    if (h != b.height) c.rect.height = c.rect.height < 0 ? -h : h;
  }
  const rp::Rect fitted = box_of(c);
  // The cell is shifted by the difference and not set to the clamped place, because a line's left
  // may be its right end: left 20 with width -50 has its box at -30, so left moves by 30 to 50.
  c.rect.left += std::clamp(fitted.left, 0, m_report.paper_width - fitted.width) - fitted.left;
  c.rect.top += std::clamp(fitted.top, 0, m_report.paper_height - fitted.height) - fitted.top;
}

void Report_layout_editor::keep_in_bounds(rp::Cell& c) const {
  // Lines are left out, since a horizontal one has height 0. Raising the sizes comes before
  // fit_on_paper, as a cell that grows may reach beyond the edge.
  if (c.kind != rp::Report_cell_kind::line) {
    c.rect.width = std::max(c.rect.width, min_size);
    c.rect.height = std::max(c.rect.height, min_size);
  }
  c.size = std::clamp(c.size, min_text_size, max_text_size);
  c.pen = std::clamp(c.pen, 0, max_pen);
  fit_on_paper(c);
}

bool Report_layout_editor::set_cell(int cell, rp::Cell changed) {
  if (page_count() == 0 || dragging() || cell < 0 || cell >= static_cast<int>(cells().size())) return false;
  const rp::Cell& now = cells()[static_cast<std::size_t>(cell)];
  // The kind stays that of the existing cell, whatever the caller passes in.
  changed.kind = now.kind;
  keep_in_bounds(changed);
  // Compared after the limits are applied, so a value that is only clamped back to the present one
  // makes no undo step.
  if (changed == now) return false;
  remember();
  page_cells()[static_cast<std::size_t>(cell)] = std::move(changed);
  select_only(m_page, {cell});
  return true;
}

namespace {

bool cell_has(const rp::Cell& c, Report_layout_editor::Property p) {
  using P = Report_layout_editor::Property;
  if (p == P::text) return c.kind == rp::Report_cell_kind::text;
  if (p == P::number) return c.kind == rp::Report_cell_kind::graphic;
  return true;
}

std::int32_t& field_of(rp::Cell& c, Report_layout_editor::Property p) {
  using P = Report_layout_editor::Property;
  switch (p) {
    case P::left:
      return c.rect.left;
    case P::top:
      return c.rect.top;
    case P::width:
      return c.rect.width;
    case P::height:
      return c.rect.height;
    default:
      // number is the fallback, so text must not be asked for here; value_of and set_property
      // handle it before calling.
      return c.number;
  }
}

// Takes the cell by value because field_of needs one it may change; the report's own cell is not
// touched.
std::string value_of(rp::Cell c, Report_layout_editor::Property p) {
  if (p == Report_layout_editor::Property::text) return c.text;
  return std::to_string(field_of(c, p));
}

}  // namespace

bool Report_layout_editor::has_property(Property property) const {
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p)
    for (const int i : m_selection[static_cast<std::size_t>(p)])
      if (cell_has(m_report.pages[static_cast<std::size_t>(p)].cells[static_cast<std::size_t>(i)], property)) return true;
  return false;
}

std::string Report_layout_editor::property_text(Property property) const {
  std::optional<std::string> shared;
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p)
    for (const int i : m_selection[static_cast<std::size_t>(p)]) {
      const rp::Cell& c = m_report.pages[static_cast<std::size_t>(p)].cells[static_cast<std::size_t>(i)];
      if (!cell_has(c, property)) continue;
      std::string v = value_of(c, property);
      // Differing values give an empty text, so widths of 100 and 120 read the same as no cell
      // with this property.
      if (shared && *shared != v) return {};
      shared = std::move(v);
    }
  return shared.value_or(std::string());
}

bool Report_layout_editor::set_property(Property property, std::string_view text, std::string& error) {
  error.clear();
  if (dragging() || !has_property(property)) {
    error = "No selected cell has this property.";
    return false;
  }
  std::int32_t number = 0;
  if (property != Property::text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The end check refuses trailing characters, so "12a" fails instead of reading as 12. The
    // whole input is checked before any cell is changed.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || number < 0 ||
        number > rp::max_coordinate) {
      error = "Enter a whole number from 0 to " + std::to_string(rp::max_coordinate) + ".";
      return false;
    }
  }
  std::vector<std::vector<rp::Cell>> before = all_cells();
  for (int p = 0; p < static_cast<int>(m_selection.size()); ++p)
    for (const int i : m_selection[static_cast<std::size_t>(p)]) {
      rp::Cell& c = page_cells(p)[static_cast<std::size_t>(i)];
      if (!cell_has(c, property)) continue;
      if (property == Property::text)
        c.text = std::string(text);
      else
        field_of(c, property) = number;
      // A cell may end up with another value than the one entered, as a width beyond the paper is
      // cut to the paper's width.
      keep_in_bounds(c);
    }
  if (all_cells() == before) return true;  // nothing to change is no step
  m_hover = -1;
  m_undo.push_back({m_page, std::move(before), m_selection});
  m_redo.clear();
  ++m_changes;
  return true;
}

bool Report_layout_editor::swap(std::vector<Step>& from, std::vector<Step>& to) {
  if (from.empty() || dragging()) return false;
  Step step = std::move(from.back());
  from.pop_back();
  m_hover = -1;
  m_page = step.page;
  // The present state goes onto the other list before the saved one overwrites it, which is what
  // lets undo and redo share this method. m_page is set first, so the opposite step returns to the
  // same page.
  to.push_back({m_page, all_cells(), m_selection});
  for (std::size_t p = 0; p < step.cells.size() && p < m_report.pages.size(); ++p)
    m_report.pages[p].cells = std::move(step.cells[p]);
  m_selection = std::move(step.selection);
  return true;
}

bool Report_layout_editor::undo() {
  if (!swap(m_undo, m_redo)) return false;
  // Undo takes back the count that the edit added and redo adds it again, so undoing an edit
  // returns the counter to its value before that edit.
  --m_changes;
  return true;
}

bool Report_layout_editor::redo() {
  if (!swap(m_redo, m_undo)) return false;
  ++m_changes;
  return true;
}
