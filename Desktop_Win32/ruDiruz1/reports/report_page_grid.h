#pragma once
// The layout editor's window as a grid of cells in pixels, one report page to
// a cell, the pages row by row. Each cell is a draw area of its page: the
// page's paper fitted into the cell inside a margin and centred, in its own
// scale, so that a wider column or a taller row shows its pages larger. The
// columns and rows take a size fitted to the view (a row of pages across it,
// a page's height within it) until the user drags a border between them:
// such a column or row keeps the size it was given, the others follow the
// view. Points are the grid's pixels from its top-left corner.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class Report_page_grid {
public:
  static constexpr int margin = 12;        // pixels round a page inside its cell
  static constexpr int resize_reach = 3;   // pixels either side of a border that resize
  static constexpr int min_cell = 3 * margin;
  static constexpr int max_cell = 20000;

  // The pages, how many to a row and their paper (HIMETRIC); sizes the user
  // gave are kept while the columns and rows stay.
  void set_shape(int pages, int columns, std::int32_t paper_width, std::int32_t paper_height);
  // The fitted sizes for a view of this many pixels.
  void fit(int view_width, int view_height);

  [[nodiscard]] int pages() const noexcept { return m_pages; }
  [[nodiscard]] int columns() const noexcept { return m_columns; }
  [[nodiscard]] int rows() const noexcept { return (m_pages + m_columns - 1) / m_columns; }
  [[nodiscard]] int column_width(int column) const noexcept;
  [[nodiscard]] int row_height(int row) const noexcept;
  // A size the user gives: kept from then on, within min_cell and max_cell.
  void set_column_width(int column, int width) noexcept;
  void set_row_height(int row, int height) noexcept;
  // Back to the fitted sizes.
  void reset_sizes() noexcept;
  // The sizes the user gave as text, "columns w0 w1 ...; rows h0 h1 ..." (0
  // for a fitted one; trailing fitted ones left out), and read back: a
  // column or row the grid has not is left out, a size is kept within
  // min_cell and max_cell. False, changing nothing, for a text that is not
  // such a list.
  [[nodiscard]] std::string sizes_text() const;
  bool read_sizes(std::string_view text);
  [[nodiscard]] int width() const noexcept;
  [[nodiscard]] int height() const noexcept;

  struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Box&, const Box&) = default;
  };
  // A page's cell; empty for no such page.
  [[nodiscard]] Box cell(int page) const noexcept;
  [[nodiscard]] int column_left(int column) const noexcept;
  [[nodiscard]] int row_top(int row) const noexcept;
  // The page whose cell holds a point; -1 outside every cell.
  [[nodiscard]] int page_at(int x, int y) const noexcept;

  // The border a press would drag: a column's right edge, a row's bottom
  // edge (-1: none); both near a corner.
  struct Zone {
    int column = -1, row = -1;
    [[nodiscard]] bool any() const noexcept { return column >= 0 || row >= 0; }
    friend bool operator==(const Zone&, const Zone&) = default;
  };
  [[nodiscard]] Zone resize_zone(int x, int y) const noexcept;

  // A page's draw area: a page point (HIMETRIC) is at left + x * scale,
  // top + y * scale in the grid's pixels.
  struct Area {
    double left = 0, top = 0, scale = 1;
    [[nodiscard]] double x_of(std::int32_t x) const noexcept { return left + x * scale; }
    [[nodiscard]] double y_of(std::int32_t y) const noexcept { return top + y * scale; }
    [[nodiscard]] std::int32_t page_x(double x) const noexcept;
    [[nodiscard]] std::int32_t page_y(double y) const noexcept;
  };
  [[nodiscard]] Area area(int page) const noexcept;

private:
  int m_pages = 0;
  int m_columns = 1;
  std::int32_t m_paper_width = 21000, m_paper_height = 29700;
  int m_fitted_width = min_cell, m_fitted_height = min_cell;
  std::vector<int> m_widths, m_heights;  // 0: fitted
};
