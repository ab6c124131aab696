#include "spreadsheet/grid/grid_geometry.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace sheet_grid {

using kernel::iSpreadsheet;
using kernel::iSpreadsheet_attr_data;

namespace {

int clamp_size(long size) { return static_cast<int>(std::clamp<long>(size, 0, max_cell_pixels)); }

int to_int(long long v) { return static_cast<int>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30)); }

// One direction of the grid: across (columns) or down (rows).
struct Axis {
  std::function<int(int)> size;  // size of place i (1-based), clamped
  int frozen = 0;                // F: places 1..F-1 stay
  int first_visible = 1;
  int pixel_offset = 0;
  int header = 0;
  int active_first = 1, active_last = INT_MAX;
  int client = 0;

  // Place shown at visual position p (frozen rule).
  [[nodiscard]] long long place_at(int p) const {
    if (frozen > 0 && p < frozen) return p;
    return static_cast<long long>(p) + first_visible - 1;
  }
};

Axis columns_of(const iSpreadsheet& model, const View& view) {
  Axis a;
  a.size = [&model](int x) { return column_width(model, x); };
  a.frozen = model.GetFrozenAreaX();
  a.first_visible = std::max(view.first_visible_column, 1);
  a.pixel_offset = view.column_pixel_offset;
  a.header = row_header_width(&model);
  a.active_first = model.GetActiveRangeLeft();
  a.active_last = model.GetActiveRangeRight();
  a.client = view.client_width;
  return a;
}

Axis rows_of(iSpreadsheet& model, const View& view, bool validate) {
  Axis a;
  a.size = [&model, validate](int y) { return row_height(model, y, validate); };
  a.frozen = model.GetFrozenAreaY();
  a.first_visible = std::max(view.first_visible_row, 1);
  a.pixel_offset = view.row_pixel_offset;
  a.header = column_header_height(&model);
  a.active_first = model.GetActiveRangeTop();
  a.active_last = model.GetActiveRangeBottom();
  a.client = view.client_height;
  return a;
}

// Start (before the pixel offset) and end of place i.
std::pair<long long, long long> span_of(const Axis& a, int i) {
  long long edge = a.header;
  int walked = 0;
  auto add = [&](long long from, long long to) {  // places from..to-1
    for (long long k = from; k < to && walked < max_walk; ++k, ++walked) edge += a.size(static_cast<int>(k));
  };
  if (a.frozen > 0) {
    add(1, std::min(a.frozen, i));
    add(static_cast<long long>(a.frozen) + a.first_visible - 1, i);
  } else {
    add(a.first_visible, i);
  }
  return {edge, edge + a.size(i)};
}

// The place under coordinate v, per the hit-test rule.
int place_from(const Axis& a, int v) {
  const int start = a.frozen > 0 ? 0 : a.first_visible - 1;
  int result = start;
  if (v < a.header - a.pixel_offset || static_cast<long long>(a.first_visible) - 1 >= a.active_last) return result;
  long long edge = a.header - a.pixel_offset;
  for (int p = 1; p <= max_walk; ++p) {
    const long long place = a.place_at(p);
    if (place > a.active_last || place > INT_MAX) break;
    const int s = a.size(static_cast<int>(place));
    edge += s;
    if (s > 0) result = static_cast<int>(place);
    if (v < edge) break;
  }
  return result;
}

// The place whose far border lies under v (0 for none).
int border_from(const Axis& a, int v) {
  long long edge = a.header - a.pixel_offset;
  for (int p = 1; p <= max_walk; ++p) {
    const long long place = a.place_at(p);
    if (place > a.active_last || place > INT_MAX) break;
    const int s = a.size(static_cast<int>(place));
    if (s == 0) continue;
    edge += s;
    if (edge - 4 < v && v < edge + 2) return static_cast<int>(place);
    if (edge > v) break;
  }
  return 0;
}

// Whole places that fit the available length.
int visible_count(const Axis& a, long long available) {
  long long sum = 0;
  int count = 0;
  int walked = 0;
  if (a.frozen > 0) {
    for (int i = 1; i < a.frozen && walked < max_walk; ++i, ++walked) {
      if (sum >= available) break;
      sum += a.size(i);
      ++count;
    }
    if (sum >= available) return sum == available ? count : std::max(count - 1, 0);
  } else if (available <= 0) {
    return 0;
  }
  for (long long i = static_cast<long long>(a.first_visible) + std::max(a.frozen, 1) - 1;
       sum < available && i <= INT_MAX && walked < max_walk; ++i, ++walked) {
    sum += a.size(static_cast<int>(i));
    ++count;
  }
  return sum == available ? count : std::max(count - 1, 0);
}

Bar_setting bar_of(const Axis& a, int max_cell, int visible, int focus, bool bar_shown) {
  Bar_setting bar;
  const unsigned last = static_cast<unsigned>(std::min<long long>(max_cell, static_cast<long long>(a.active_last) - 1));
  const unsigned top = static_cast<unsigned>(a.active_first);
  const unsigned first = static_cast<unsigned>(std::max(a.first_visible, a.active_first));
  const unsigned vis = static_cast<unsigned>(visible);
  const bool fits = vis >= last && first == top && static_cast<unsigned>(focus - 1) < vis + first - 1;
  if (fits || !bar_shown) {
    bar.page_only = true;
    bar.page = 20000;
    return bar;
  }
  const unsigned denominator = last != 0 ? last : vis != 0 ? vis : 1000;
  bar.position = std::min(static_cast<unsigned>((static_cast<unsigned long long>(first - top) * 100) / denominator),
                          100u);
  if (vis >= last && static_cast<unsigned>(focus) == top) {
    bar.page = 20000;
  } else {
    const double m = std::min(vis, last), total = static_cast<double>(vis) + last;
    const double page = total == 0 ? 1 : m / total * 100;
    bar.page = page <= 1 ? 1 : static_cast<unsigned>(page);
  }
  return bar;
}

}  // namespace

int row_header_width(const iSpreadsheet* model) {
  return !model || model->GetSheetAttribs()->AreHeadersVisible() ? row_header_pixels : 0;
}

int column_header_height(const iSpreadsheet* model) {
  return !model || model->GetSheetAttribs()->AreHeadersVisible() ? column_header_pixels : 0;
}

int column_width(const iSpreadsheet& model, int x) {
  if (x == 0) return row_header_width(&model);
  if (x < 0) return 0;
  if (const auto* r = model.AccessColAttribs(x - 1); r && r->IsCollapsed()) return 0;
  return clamp_size(model.GetColumnWidth(x));
}

int row_height(iSpreadsheet& model, int y, bool validate) {
  if (y == 0) return column_header_height(&model);
  if (y < 0) return 0;
  const auto* r = model.AccessRowAttribs(y - 1);
  if (r && r->IsCollapsed()) return 0;
  int stored = clamp_size(model.GetRowHeight(y));
  if (const auto* data = model.AccessRowData(y - 1); data && !data->IsValid()) {
    if (!(validate && model.run_on_validate_row(y))) stored = unsettled_row_pixels;
  }
  return std::max(stored, r ? clamp_size(r->GetDynHeight()) : 0);
}

void merge_cell_attributes(const iSpreadsheet& model, iSpreadsheet_attr_data& record, int x, int y) {
  const iSpreadsheet_attr_data& row_default = y % 2 == 0 ? model.even_row_attribs : model.odd_row_attribs;
  record.Prepare(model.AccessCellAttribs(x, y));
  const auto* column = model.AccessColAttribs(x);
  record.Prepare(column ? column : (x % 2 == 0 ? &model.even_col_attribs : &model.odd_col_attribs));
  record.Prepare(&row_default);
  const auto* row = model.AccessRowAttribs(y);
  record.Prepare(row ? row : &row_default);
  record.Prepare(model.GetSheetAttribs());
}

int column_at_position(const iSpreadsheet& model, const View& view, int p) {
  return to_int(columns_of(model, view).place_at(p));
}

int row_at_position(const iSpreadsheet& model, const View& view, int p) {
  const int frozen = model.GetFrozenAreaY();
  if (frozen > 0 && p < frozen) return p;
  return to_int(static_cast<long long>(p) + std::max(view.first_visible_row, 1) - 1);
}

Rect cell_rect(iSpreadsheet& model, const View& view, int x, int y) {
  const auto [left, right] = span_of(columns_of(model, view), x);
  const auto [top, bottom] = span_of(rows_of(model, view, true), y);
  return {to_int(left - view.column_pixel_offset), to_int(top - view.row_pixel_offset),
          to_int(right - view.column_pixel_offset), to_int(bottom - view.row_pixel_offset)};
}

Cell cell_from_point(iSpreadsheet* model, const View& view, int x, int y) {
  if (!model) return {};
  return {place_from(columns_of(*model, view), x), place_from(rows_of(*model, view, true), y)};
}

Cell hit_test_resize_border(iSpreadsheet& model, const View& view, int x, int y) {
  const bool headers = model.GetSheetAttribs()->AreHeadersVisible();
  Cell hit;
  if (headers ? y < column_header_height(&model) : y <= 10) hit.x = border_from(columns_of(model, view), x);
  if (headers ? x < row_header_width(&model) : x <= 10) hit.y = border_from(rows_of(model, view, true), y);
  return hit;
}

int visible_column_count(const iSpreadsheet& model, const View& view) {
  return visible_count(columns_of(model, view), static_cast<long long>(view.client_width) - row_header_width(&model));
}

int visible_row_count(iSpreadsheet& model, const View& view) {
  return visible_count(rows_of(model, view, true),
                       static_cast<long long>(view.client_height) - column_header_height(&model));
}

Bar_setting vertical_bar(iSpreadsheet& model, const View& view) {
  Bar_setting bar = bar_of(rows_of(model, view, true), model.GetMaxCellY(), visible_row_count(model, view),
                           model.GetSelectionFocusedY(0), model.GetSheetAttribs()->IsVertScrollbarVisible());
  if (bar.page_only) bar.redraw = false;
  return bar;
}

Bar_setting horizontal_bar(iSpreadsheet& model, const View& view) {
  return bar_of(columns_of(model, view), model.GetMaxCellX(), visible_column_count(model, view),
                model.GetSelectionFocusedX(0), model.GetSheetAttribs()->IsHorzScrollbarVisible());
}

namespace {

// Brings place v of one axis into view by moving `first`; `count` gives the
// whole places shown from a first place.
bool ensure_visible(int v, int frozen, int& first, const std::function<int(int)>& count) {
  if (v < 1 || (frozen > 0 && v < frozen)) return false;
  const int before = first;
  if (v < first) {
    first = v;
  } else {
    int shown = std::max(count(first), 1);
    if (v >= first + 2 * shown + 2) {  // far below: leap near it first
      first = std::max(first, v - shown);
      shown = std::max(count(first), 1);
    }
    for (int walked = 0; v >= first + shown && walked < max_walk; ++walked) {
      ++first;
      shown = std::max(count(first), 1);
    }
  }
  if (frozen > 0 && v < frozen + first - 1) first = std::max(1, v - frozen + 1);
  return first != before;
}

}  // namespace

bool ensure_cell_visible(iSpreadsheet& model, View& view, int x, int y) {
  const bool across = ensure_visible(x, model.GetFrozenAreaX(), view.first_visible_column, [&](int first) {
    View v = view;
    v.first_visible_column = first;
    return visible_column_count(model, v);
  });
  const bool down = ensure_visible(y, model.GetFrozenAreaY(), view.first_visible_row, [&](int first) {
    View v = view;
    v.first_visible_row = first;
    return visible_row_count(model, v);
  });
  return across || down;
}

namespace {

// The place shown first in the scrolling part, which the pixel offset cuts.
int first_scrolled(int first, int frozen) { return frozen > 0 ? first + frozen - 1 : first; }

void scroll_by_pixels(int d, int& first, int& offset, int frozen, int active_first, int active_last,
                      const std::function<int(int)>& size) {
  if (d > 0) {
    offset = static_cast<int>(std::min<long long>(static_cast<long long>(offset) + d, INT_MAX));
    for (int walked = 0; walked < max_walk; ++walked) {
      const int place = first_scrolled(first, frozen);
      const int s = size(place);
      if (s >= offset || place >= active_last || first == INT_MAX) break;
      offset -= s;
      ++first;
    }
    return;
  }
  long long remaining = -static_cast<long long>(d);
  for (int walked = 0; remaining > 0 && walked < max_walk; ++walked) {
    if (remaining <= offset) {
      offset -= static_cast<int>(remaining);
      return;
    }
    remaining -= offset;
    if (first <= active_first || first <= 1) {
      offset = 0;
      return;
    }
    --first;
    offset = size(first_scrolled(first, frozen));
  }
}

}  // namespace

void scroll_by_pixels_vert(iSpreadsheet& model, View& view, int pixels, bool validate) {
  scroll_by_pixels(pixels, view.first_visible_row, view.row_pixel_offset, model.GetFrozenAreaY(),
                   model.GetActiveRangeTop(), model.GetActiveRangeBottom(),
                   [&](int y) { return row_height(model, y, validate); });
}

void scroll_by_pixels_horz(iSpreadsheet& model, View& view, int pixels) {
  scroll_by_pixels(pixels, view.first_visible_column, view.column_pixel_offset, model.GetFrozenAreaX(),
                   model.GetActiveRangeLeft(), model.GetActiveRangeRight(),
                   [&](int x) { return column_width(model, x); });
}

kernel::Sheet_area ordered_in_range(const iSpreadsheet& model, int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  int l, t, r, b;
  model.GetActiveRange(l, t, r, b);
  return {std::clamp(left, l, r), std::clamp(top, t, b), std::clamp(right, l, r), std::clamp(bottom, t, b)};
}

}  // namespace sheet_grid
