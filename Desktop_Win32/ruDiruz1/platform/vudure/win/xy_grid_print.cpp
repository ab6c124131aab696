#include "platform/vudure/win/xy_grid_print.h"

#include <algorithm>
#include <exception>

namespace {

constexpr int grid_dpi = 96;
constexpr int most_pages = 4096;

int caps(HDC dc, int index) { return dc ? ::GetDeviceCaps(dc, index) : 0; }

// HIMETRIC of a print-layout grid's pixels, and back (rounding up).
std::int64_t himetric_of(std::int64_t pixels, int divider) { return pixels * divider * 2540 / grid_dpi; }
int pixels_of(std::int64_t himetric, int divider) {
  const std::int64_t d = std::int64_t{2540} * std::max(1, divider);
  return static_cast<int>((himetric * grid_dpi + d - 1) / d);
}

// The grid and its rows as they were, whatever the print did.
class Printing_scope {
public:
  explicit Printing_scope(CVQGrid& grid) : m_grid(&grid), m_rows(grid.row_heights()) { grid.set_printing(true); }
  ~Printing_scope() {
    m_grid->set_printing(false);
    m_grid->set_rows(m_rows);
  }
  Printing_scope(const Printing_scope&) = delete;
  Printing_scope& operator=(const Printing_scope&) = delete;

private:
  CVQGrid* m_grid;
  std::vector<int> m_rows;
};

}  // namespace

SIZE grid_page_size(HDC reference, const RECT& page) {
  const int dpi_x = std::max(1, caps(reference, LOGPIXELSX)), dpi_y = std::max(1, caps(reference, LOGPIXELSY));
  return {::MulDiv(std::max<LONG>(0, page.right - page.left), grid_dpi, dpi_x),
          ::MulDiv(std::max<LONG>(0, page.bottom - page.top), grid_dpi, dpi_y)};
}

std::vector<int> grown_print_rows(const CVQGrid& grid, const std::vector<iPrint_grid_cell*>& cells,
                                  const std::vector<std::int32_t>& needed) {
  std::vector<int> rows = grid.row_heights();
  const int divider = const_cast<CVQGrid&>(grid).factory().GetScaleDivider();
  for (std::size_t i = 0; i < cells.size() && i < needed.size(); ++i) {
    const CVQGridItem* item = cells[i]->print_item();
    if (!item || item->GetGrid() != &grid) continue;
    const int last = item->row() + item->row_span() - 1;
    if (last < 0 || last >= static_cast<int>(rows.size())) continue;
    const Vu_rect cell = grid.span_rect(item->column(), item->row(), item->column_span(), item->row_span());
    const int extra = pixels_of(needed[i], divider) - cell.height();
    // rows below the cell grew already for their own cells: the largest need wins
    int& height = rows[static_cast<std::size_t>(last)];
    height = std::max(height, grid.row_heights()[static_cast<std::size_t>(last)] + extra);
  }
  return rows;
}

Grid_print_result print_xy_grid(CVQGrid& grid, Print_page_target& target, const std::string& title,
                                Grid_print_mode mode) {
  Grid_print_result result;
  HDC reference = target.reference_dc();
  const RECT paper = target.page_rect();
  const SIZE page = grid_page_size(reference, paper);
  if (!reference || page.cx <= 0 || page.cy <= 0) {
    result.error = "The printer gives no room for a page.";
    return result;
  }
  if (grid.GetColNumber() == 0 || grid.GetRowNumber() == 0) {
    result.error = "The page layout has no cells to print.";
    return result;
  }
  const bool scenes = mode == Grid_print_mode::scenes;
  const int divider = grid.factory().GetScaleDivider();
  const std::uint64_t job = Printer_info::instance().next_job();
  const auto fail = [&](const std::string& error) {
    target.abort_document();
    result.error = error;
    result.pages.clear();
    result.scenes = 0;
    return result;
  };
  try {
    const Printing_scope scope(grid);
    // the cells of this grid that print themselves
    std::vector<iPrint_grid_cell*> cells;
    for (iPrint_grid_cell* cell : Printer_info::instance().print_grid().spreadsheet_cells())
      if (CVQGridItem* item = cell->print_item(); item && item->GetGrid() == &grid) cells.push_back(cell);
    int scene_count = 1;
    if (scenes) {
      // each cell pages its table through its own rectangle
      for (iPrint_grid_cell* cell : cells) {
        const CVQGridItem* item = cell->print_item();
        const Vu_rect at = grid.span_rect(item->column(), item->row(), item->column_span(), item->row_span());
        const std::int64_t width = himetric_of(at.width(), divider), height = himetric_of(at.height(), divider);
        const std::int32_t needed = cell->calculate_paginated_scene_pages_no(static_cast<std::int32_t>(width),
                                                                             static_cast<std::int32_t>(height));
        scene_count = std::max(scene_count, std::min(needed, most_pages + 1));
      }
    } else {
      // the room the cells need: their last rows grow to it
      std::vector<std::int32_t> needed;
      for (iPrint_grid_cell* cell : cells) needed.push_back(cell->calculate_print_required_height());
      grid.set_rows(grown_print_rows(grid, cells, needed));
    }

    const Vu_rect extent = grid.extent();
    const int columns = std::max<int>(1, (extent.width() + page.cx - 1) / page.cx);
    const int rows = std::max<int>(1, (extent.height() + page.cy - 1) / page.cy);
    if (static_cast<std::int64_t>(columns) * rows * scene_count > most_pages) {
      result.error = "The page layout needs more pages than can be printed.";
      return result;
    }
    if (!target.begin_document(title)) {
      result.error = "The print could not be started.";
      return result;
    }
    const int dpi_x = std::max(1, caps(reference, LOGPIXELSX)), dpi_y = std::max(1, caps(reference, LOGPIXELSY));
    int number = 0;
    for (int s = 0; s < scene_count; ++s)
      for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
          HDC dc = target.begin_page();
          if (!dc) return fail("A page could not be started.");
          const Vu_rect shown{c * page.cx, r * page.cy, (c + 1) * page.cx, (r + 1) * page.cy};
          // the page's logical units are the grid's pixels, its corner the printable area's
          const int saved = ::SaveDC(dc);
          POINT origin{};
          ::GetViewportOrgEx(dc, &origin);
          ::SetMapMode(dc, MM_ANISOTROPIC);
          ::SetWindowExtEx(dc, grid_dpi, grid_dpi, nullptr);
          ::SetViewportExtEx(dc, dpi_x, dpi_y, nullptr);
          ::SetViewportOrgEx(dc, origin.x + paper.left, origin.y + paper.top, nullptr);
          ::SetWindowOrgEx(dc, shown.left, shown.top, nullptr);
          ::IntersectClipRect(dc, shown.left, shown.top, shown.right, shown.bottom);
          Grid_print_request request;
          request.job = job;
          request.page_number = ++number;
          request.page_column = c;
          request.page_row = r;
          request.page_rect = {static_cast<std::int32_t>(himetric_of(shown.left, divider) / divider),
                               static_cast<std::int32_t>(himetric_of(shown.top, divider) / divider),
                               static_cast<std::int32_t>(himetric_of(shown.right, divider) / divider),
                               static_cast<std::int32_t>(himetric_of(shown.bottom, divider) / divider)};
          request.scene_mode = scenes;
          request.scene_page = scenes ? s : 0;
          request.dc = dc;
          for (const auto& item : grid.items()) {
            auto* placed = dynamic_cast<CVQGridItem*>(item.get());
            if (!placed) continue;
            const auto own = std::find_if(cells.begin(), cells.end(),
                                          [&](iPrint_grid_cell* cell) { return cell->print_item() == placed; });
            if (own != cells.end()) {
              (*own)->Print(request);
              continue;
            }
            Vu_rect part;
            const Vu_rect at =
                grid.span_rect(placed->column(), placed->row(), placed->column_span(), placed->row_span());
            if (!intersect(part, at, shown)) continue;
            const int item_saved = ::SaveDC(dc);
            item->Draw(dc);
            ::RestoreDC(dc, item_saved);
          }
          ::RestoreDC(dc, saved);
          result.pages.push_back({c, r, shown, scenes ? s : 0});
          if (!target.end_page()) return fail("A page could not be finished.");
        }
    result.scenes = scenes ? scene_count : 0;
  } catch (const std::exception& e) {
    return fail(std::string("The print failed: ") + e.what());
  }
  if (!target.end_document()) {
    result.error = "The print could not be finished.";
    result.pages.clear();
    result.scenes = 0;
    return result;
  }
  result.ok = true;
  return result;
}
