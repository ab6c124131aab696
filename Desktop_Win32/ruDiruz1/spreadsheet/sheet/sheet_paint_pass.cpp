/*
 * Turns a view's geometry into a list of pixel rectangles to draw. The columns are settled first:
 * those meeting the view become left and right pairs, which the captions and each stored row then
 * share. Rows are stacked downward from the first shown row, each adding its height to a running
 * position. Sideways scrolling is a pixel offset, while downward scrolling is a row index.
 */
#include "spreadsheet/sheet/sheet_paint_pass.h"

#include <algorithm>

std::int32_t sheet_columns_width(const Sheet_paint_geometry& g) {
  std::int32_t total = 0;
  // Converted column by column before summing, so the total carries the same rounding as the spans
  // of the paint list.
  for (std::int32_t w : g.column_widths) total += std::max(0, g.zoom.pixels_x(w));
  return total;
}

void build_sheet_paint_list(const iSheet_rows& rows, const Sheet_paint_geometry& g, Sheet_paint_list& out) {
  out.clear();
  if (g.view.width() <= 0 || g.view.height() <= 0) return;

  // columns: skip those scrolled out on the left, stop past the right edge
  std::vector<std::pair<std::int32_t, std::int32_t>> spans;  // left, right per visible column
  std::int32_t x = g.view.left - g.scroll_x;
  const auto count = static_cast<std::int32_t>(g.column_widths.size());
  std::int32_t c = 0;
  for (; c < count; ++c) {
    const std::int32_t w = std::max(0, g.zoom.pixels_x(g.column_widths[c]));
    // A column ending exactly on the view's left edge is skipped. With left 0, scroll 120 and
    // widths 50, 60 and 40 pixels, x goes -120, -70, -10 and the third column comes first,
    // starting at -10.
    if (x + w > g.view.left) break;
    x += w;
  }
  out.first_column = c;
  for (; c < count && x < g.view.right; ++c) {
    const std::int32_t w = std::max(0, g.zoom.pixels_x(g.column_widths[c]));
    // A column of width 0 still gets a span; captions and cells find their column as first_column
    // plus the span's index.
    spans.emplace_back(x, x + w);
    x += w;
  }
  out.end_column = c;
  // Rows end with the last column when the columns don't fill the view.
  const std::int32_t row_right = spans.empty() ? g.view.left : std::min(g.view.right, spans.back().second);

  const std::int32_t header = std::max(0, g.zoom.pixels_y(g.header_extent));
  for (std::size_t i = 0; i < spans.size(); ++i)
    out.captions.push_back({{spans[i].first, g.view.top, spans[i].second, g.view.top + header},
                            -1,
                            out.first_column + static_cast<std::int32_t>(i)});

  std::int32_t y = g.view.top + header;
  out.data_top = y;
  const std::int32_t row_count = rows.row_count();
  for (std::int32_t r = std::max(0, g.first_row); r < row_count && y < g.view.bottom; ++r) {
    const Sheet_row* row = rows.row_at(r);
    const std::int32_t extent = row && row->extent > 0 ? row->extent : g.default_row_extent;
    // At least one pixel, so y moves on with each row and the walk is bounded by the view's
    // height.
    const std::int32_t h = std::max(1, g.zoom.pixels_y(extent));
    if (row) {
      out.rows.push_back({{g.view.left, y, row_right, y + h}, r, row->marks, row->level, row->node_flags});
      for (std::size_t i = 0; i < spans.size(); ++i)
        out.cells.push_back(
            {{spans[i].first, y, spans[i].second, y + h}, r, out.first_column + static_cast<std::int32_t>(i)});
    }
    y += h;
  }
}
