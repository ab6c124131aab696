/*
 * Computes where each report page lies in a grid of cells and which page or border a point hits.
 * set_shape sizes the two vectors, fit derives one common width and height, and positions are
 * summed on demand through column_left and row_top, so a changed size needs no further update. In
 * the vectors 0 means fitted; given sizes are clamped to at least min_cell and so cannot be
 * mistaken for it. set_shape has to come before sizes are set or read back, because sizes for
 * columns or rows the grid lacks are dropped.
 */
#include "reports/report_page_grid.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

int clamp_cell(int size) { return std::clamp(size, Report_page_grid::min_cell, Report_page_grid::max_cell); }

}  // namespace

void Report_page_grid::set_shape(int pages, int columns, std::int32_t paper_width, std::int32_t paper_height) {
  m_pages = std::max(0, pages);
  // rows() divides by m_columns, so this is at least 1 and is set before rows() is called below.
  m_columns = std::max(1, columns);
  m_paper_width = std::max<std::int32_t>(1, paper_width);
  m_paper_height = std::max<std::int32_t>(1, paper_height);
  // Sizes already given survive the resize and new entries start as fitted. Shrinking loses the
  // sizes past the end; growing again brings those columns back as fitted.
  m_widths.resize(static_cast<std::size_t>(m_columns), 0);
  m_heights.resize(static_cast<std::size_t>(rows()), 0);
}

void Report_page_grid::fit(int view_width, int view_height) {
  // one scale for every fitted page: a row across the view, a page's height in it
  const double sx = (view_width - 2.0 * margin * m_columns) / (static_cast<double>(m_paper_width) * m_columns);
  const double sy = (view_height - 2.0 * margin) / static_cast<double>(m_paper_height);
  // A view smaller than the margins would give a negative scale. With 0 the sum below is 24
  // pixels, which clamp_cell raises to 36.
  const double s = std::max(0.0, std::min(sx, sy));
  // The 1e-6 keeps a product just short of a whole number from losing a pixel. With one column,
  // paper 21000 wide and a view 864 wide that sets the limit, s is 840 / 21000 = 0.04 and the cell
  // is 840 + 24 = 864.
  m_fitted_width = clamp_cell(static_cast<int>(std::floor(m_paper_width * s + 1e-6)) + 2 * margin);
  m_fitted_height = clamp_cell(static_cast<int>(std::floor(m_paper_height * s + 1e-6)) + 2 * margin);
}

int Report_page_grid::column_width(int column) const noexcept {
  if (column < 0 || column >= m_columns) return 0;
  const int given = m_widths[static_cast<std::size_t>(column)];
  return given > 0 ? given : m_fitted_width;
}

int Report_page_grid::row_height(int row) const noexcept {
  if (row < 0 || row >= rows()) return 0;
  const int given = m_heights[static_cast<std::size_t>(row)];
  return given > 0 ? given : m_fitted_height;
}

void Report_page_grid::set_column_width(int column, int width) noexcept {
  if (column >= 0 && column < m_columns) m_widths[static_cast<std::size_t>(column)] = clamp_cell(width);
}

void Report_page_grid::set_row_height(int row, int height) noexcept {
  if (row >= 0 && row < rows()) m_heights[static_cast<std::size_t>(row)] = clamp_cell(height);
}

void Report_page_grid::reset_sizes() noexcept {
  std::fill(m_widths.begin(), m_widths.end(), 0);
  std::fill(m_heights.begin(), m_heights.end(), 0);
}

namespace {

// "name n n n": the numbers after the name; false when the part is not that.
bool read_list(std::string_view part, std::string_view name, std::vector<int>& out) {
  while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
  if (part.substr(0, name.size()) != name) return false;
  part.remove_prefix(name.size());
  out.clear();
  while (true) {
    while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
    if (part.empty()) return true;
    int value = 0;
    const auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    // A number has to end at a space or at the end of the part, so "120px" is refused, as are
    // negative values and those too large for an int.
    if (error != std::errc() || value < 0 || (end != part.data() + part.size() && *end != ' ')) return false;
    out.push_back(value);
    part.remove_prefix(static_cast<std::size_t>(end - part.data()));
  }
}

std::string list_text(std::string_view name, const std::vector<int>& sizes) {
  // Only trailing zeros go, since a size's position tells its column: 300 0 250 0 0 is written as
  // "columns 300 0 250".
  std::size_t used = sizes.size();
  while (used > 0 && sizes[used - 1] == 0) --used;
  std::string text(name);
  for (std::size_t i = 0; i < used; ++i) text += ' ' + std::to_string(sizes[i]);
  return text;
}

}  // namespace

std::string Report_page_grid::sizes_text() const {
  return list_text("columns", m_widths) + "; " + list_text("rows", m_heights);
}

bool Report_page_grid::read_sizes(std::string_view text) {
  const std::size_t semicolon = text.find(';');
  if (semicolon == std::string_view::npos) return false;
  // Both lists are read into local vectors first, so an error in the rows leaves the columns
  // untouched as well.
  std::vector<int> widths, heights;
  if (!read_list(text.substr(0, semicolon), "columns", widths) ||
      !read_list(text.substr(semicolon + 1), "rows", heights))
    return false;
  // The text replaces earlier sizes rather than adding to them. Zeros are skipped below because
  // clamping would turn a fitted size into a given one of min_cell.
  reset_sizes();
  for (std::size_t c = 0; c < widths.size() && c < m_widths.size(); ++c)
    if (widths[c] > 0) m_widths[c] = clamp_cell(widths[c]);
  for (std::size_t r = 0; r < heights.size() && r < m_heights.size(); ++r)
    if (heights[r] > 0) m_heights[r] = clamp_cell(heights[r]);
  return true;
}

int Report_page_grid::column_left(int column) const noexcept {
  int x = 0;
  for (int c = 0; c < std::min(column, m_columns); ++c) x += column_width(c);
  return x;
}

int Report_page_grid::row_top(int row) const noexcept {
  // rows of fitted height are counted at once: a report may have many
  const int n = std::min(row, rows());
  // Starts as if all n rows were fitted, then adds each given row's difference. With a fitted
  // height of 400 and three rows, the middle one given 600, the sum is 1200 + 200 = 1400.
  long long y = static_cast<long long>(m_fitted_height) * n;
  for (int r = 0; r < n; ++r)
    if (m_heights[static_cast<std::size_t>(r)] > 0) y += m_heights[static_cast<std::size_t>(r)] - m_fitted_height;
  // The cap is about half the int range, so a caller can still add a row height or the resize
  // reach without overflow.
  return static_cast<int>(std::min<long long>(y, 0x3FFFFFFF));
}

int Report_page_grid::width() const noexcept { return column_left(m_columns); }

int Report_page_grid::height() const noexcept { return row_top(rows()); }

Report_page_grid::Box Report_page_grid::cell(int page) const noexcept {
  if (page < 0 || page >= m_pages) return {};
  const int column = page % m_columns, row = page / m_columns;
  const int left = column_left(column), top = row_top(row);
  return {left, top, left + column_width(column), top + row_height(row)};
}

int Report_page_grid::page_at(int x, int y) const noexcept {
  // Without pages the height is 0 and every point is turned away here, so the clamp further down
  // never gets an upper bound of -1.
  if (x < 0 || y < 0 || x >= width() || y >= height()) return -1;
  int column = 0;
  for (int left = 0; column < m_columns; ++column) {
    left += column_width(column);
    // A column owns its left edge but not its right: with columns 100 wide, x = 99 is column 0 and
    // x = 100 is column 1.
    if (x < left) break;
  }
  // the row: a first guess from the fitted height, then walked to it
  int row = std::clamp(y / std::max(1, m_fitted_height), 0, rows() - 1);
  while (row > 0 && row_top(row) > y) --row;
  while (row + 1 < rows() && row_top(row + 1) <= y) ++row;
  // The last row may be partly empty: with 5 pages in 3 columns, row 1 and column 2 give 5, which
  // is no page.
  const int page = row * m_columns + column;
  return page < m_pages ? page : -1;
}

Report_page_grid::Zone Report_page_grid::resize_zone(int x, int y) const noexcept {
  Zone zone;
  // The limits are widened by resize_reach so that the outermost right and bottom borders can also
  // be caught from just outside the grid.
  if (m_pages == 0 || x < 0 || y < 0 || x > width() + resize_reach || y > height() + resize_reach) return zone;
  for (int c = 0, right = 0; c < m_columns; ++c) {
    right += column_width(c);
    // Borders are at least min_cell, 36 pixels, apart, so with a reach of 3 either side only one
    // column can match.
    if (std::abs(x - right) <= resize_reach) {
      zone.column = c;
      break;
    }
  }
  int row = std::clamp(y / std::max(1, m_fitted_height), 0, rows() - 1);
  while (row > 0 && row_top(row) > y + resize_reach) --row;
  for (int r = std::max(0, row - 1); r < std::min(rows(), row + 2); ++r)
    if (std::abs(y - (row_top(r) + row_height(r))) <= resize_reach) {
      zone.row = r;
      break;
    }
  return zone;
}

Report_page_grid::Area Report_page_grid::area(int page) const noexcept {
  const Box b = cell(page);
  // The lower limits on room and scale keep the scale positive even for the empty box of a missing
  // page; page_x and page_y divide by it.
  const double room_x = std::max(1, b.right - b.left - 2 * margin), room_y = std::max(1, b.bottom - b.top - 2 * margin);
  const double s = std::max(1e-6, std::min(room_x / m_paper_width, room_y / m_paper_height));
  // Half of the space left over goes to each side. An 864 by 700 cell with paper 21000 by 29700
  // gets the scale 676 / 29700, about 0.0228; the page is then about 478 wide and starts 193
  // pixels into the cell.
  return {b.left + (b.right - b.left - m_paper_width * s) / 2, b.top + (b.bottom - b.top - m_paper_height * s) / 2, s};
}

std::int32_t Report_page_grid::Area::page_x(double x) const noexcept {
  // Reverses x_of, rounded to the nearest unit. With left 12 and scale 0.04, x = 52 gives 1000,
  // while x = 10, in the margin, gives -50: the result is not limited to the paper.
  return static_cast<std::int32_t>(std::lround((x - left) / scale));
}

std::int32_t Report_page_grid::Area::page_y(double y) const noexcept {
  return static_cast<std::int32_t>(std::lround((y - top) / scale));
}
