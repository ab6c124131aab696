/*
 * Measures, paginates and prints a spreadsheet in a page-grid cell by driving the host's layout
 * calls with one shared cursor. The grid's pixels become HIMETRIC for layout, and HIMETRIC becomes
 * view units for the frame. The measuring methods reset the cursor and walk it to the end, while
 * print() keeps it between calls so that each page continues where the last one stopped. A change
 * of job number starts the page counters over.
 */
#include "spreadsheet/window/print_pagination.h"

namespace {

std::int32_t to_view(std::int32_t v, std::int32_t zoom, std::int32_t ratio) noexcept {
  // Zoom and ratio both count in ten-thousandths: 2540 at zoom 10000 and ratio 26458 gives 960. A
  // zero ratio leaves the zoomed value, which avoids a division by zero.
  const std::int32_t zoomed = mul_div(v, zoom, 10000);
  if (ratio == 0) return zoomed;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(zoomed) * 10000 / ratio);
}

std::int32_t to_himetric(std::int32_t v, const Print_units& u) noexcept {
  if (u.dpi <= 0) return 0;
  // 96 pixels at 96 dpi and divider 1 make 2540, one inch. The product is formed in 64 bits
  // because 32 would overflow for large sheets.
  return static_cast<std::int32_t>(static_cast<std::int64_t>(v) * u.scale_divider * 2540 / u.dpi);
}

}  // namespace

Print_units make_print_units(bool has_factory, std::int32_t factory_zoom, std::int32_t scale_divider, bool print_layout,
                             std::int32_t system_dpi, Screen_ratios ratios) noexcept {
  Print_units u;
  u.scale_divider = has_factory ? scale_divider : 1;
  u.dpi = has_factory && print_layout ? 96 : system_dpi;
  u.zoom = has_factory ? factory_zoom * 100 : 10000;
  u.ratios = ratios;
  return u;
}

Vu_rect grid_to_himetric(const Vu_rect& p, const Print_units& u) noexcept {
  return {to_himetric(p.left, u), to_himetric(p.top, u), to_himetric(p.right, u), to_himetric(p.bottom, u)};
}

Vu_rect himetric_to_view(const Vu_rect& h, const Print_units& u) noexcept {
  return {to_view(h.left, u.zoom, u.ratios.x), to_view(h.top, u.zoom, u.ratios.y), to_view(h.right, u.zoom, u.ratios.x),
          to_view(h.bottom, u.zoom, u.ratios.y)};
}

std::int32_t print_required_width(const std::vector<Sheet_column>& columns,
                                  const std::vector<double>& container_sheet_widths) noexcept {
  std::int32_t width = 0;
  for (const Sheet_column& c : columns)
    if (c.is_visible() && c.cell_type != Cell_type::graphics) width += c.width;
  // Each width loses its fraction before it is added: 10.7 and 10.7 add 20, not 21.
  for (const double w : container_sheet_widths) width += static_cast<std::int32_t>(w);
  return width;
}

Vu_rect Xy_cell_print_state::grabbed_himetric() const {
  return grid_to_himetric(m_host->grabbed_rect(), m_host->units());
}

Vu_rect Xy_cell_print_state::view_of(const Vu_rect& himetric) const {
  return himetric_to_view(himetric, m_host->units());
}

// A print's first layout fits the graphics column to the cell as it lies now:
// the cell may have been opened for another rectangle (the room it was asked
// for, or an earlier print before the grid changed).
int Xy_cell_print_state::open_or_refresh(bool fit) {
  // The host's answer is handed on because page_layout() reads its lowest bit.
  const int result = m_host->presentation_opened() ? m_host->refresh_presentation() : m_host->open_presentation();
  if (fit && m_host->has_data_sheet()) m_host->fit_graphics_columns();
  return result;
}

std::int32_t Xy_cell_print_state::calculate_print_required_width() {
  // The presentation is opened or refreshed first, since the columns are read from it right after.
  open_or_refresh(false);
  return print_required_width(m_host->sheet_columns(), m_host->container_sheet_widths());
}

std::int32_t Xy_cell_print_state::calculate_print_required_height() {
  // A sheet turned by three quarters runs along x, so its strips advance from left to right
  // instead of downwards.
  const bool across = m_host->layout_kind() == sheet_kind::three_quarter_turn;
  Vu_rect strip = grabbed_himetric();
  if (across)
    strip.right = strip.left + print_strip_extent;
  else
    strip.bottom = strip.top + print_strip_extent;
  m_host->set_view_rect(view_of(strip));
  open_or_refresh(false);

  m_cursor = {};
  m_host->begin_page_layout(m_cursor);
  // The first strip is laid out by begin_page_layout(), so its extent counts before the loop; a
  // table that ends there never enters it.
  std::int32_t total = m_cursor.used_extent;
  // The bound ends the walk even if the host never reports the last page.
  for (int strips = 1; !m_cursor.at_end() && strips < longest_pagination; ++strips) {
    if (across) {
      strip.left = strip.right;
      strip.right = strip.left + print_strip_extent;
    } else {
      // Strips join without a gap: 0 to 20000 is followed by 20000 to 40000.
      strip.top = strip.bottom;
      strip.bottom = strip.top + print_strip_extent;
    }
    m_cursor.page = strip;
    m_host->lay_out_page(m_cursor);
    total += m_cursor.used_extent;
    m_host->place_view_rect(view_of(strip));
  }
  // The header is added once for the whole table: strips using 20000, 20000 and 5000 with a header
  // of 600 give 45600.
  return total + m_host->column_header_height();
}

std::int32_t Xy_cell_print_state::calculate_paginated_scene_pages_no(std::int32_t page_width,
                                                                     std::int32_t page_height) {
  const Vu_rect g = grabbed_himetric();
  const Vu_rect page{g.left, g.top, g.left + page_width, g.top + page_height};
  m_host->set_view_rect(view_of(page));
  open_or_refresh(false);
  m_cursor = {};
  m_host->begin_scene_pagination(m_cursor);
  // The opening call already stands on the first page, so a scene that ends at once still counts
  // as one page.
  std::int32_t pages = 1;
  while (!m_cursor.at_end() && pages < longest_pagination) {
    m_host->next_scene_page(m_cursor);
    ++pages;
  }
  return pages;
}

void Xy_cell_print_state::begin_print_job() noexcept {
  m_cursor = {};
  // -1 stands for no page yet, so page 0 passes the comparisons in print() and the layouts.
  m_last_printed_page = -1;
  m_laid_out_page = -1;
  m_laid_out_cross_page = -1;
  m_scene_page = -1;
  m_continued = false;
}

bool Xy_cell_print_state::print(const Print_request& request) {
  if (request.job != m_job) {
    m_job = request.job;
    begin_print_job();
  }
  // Page numbers must rise within a job. The number is stored before the layout, so a page that
  // turns out to have nothing to paint is not tried again either.
  if (request.page_number <= m_last_printed_page) return false;
  m_last_printed_page = request.page_number;

  // Whatever the layout answers, also when it throws, the DC, the density
  // and the containers' request are restored.
  struct Restore {
    Print_cell_host* host;
    const Print_request* request;
    ~Restore() {
      host->end_page_print(*request);
      host->set_containers_print_request(nullptr);
    }
  };
  m_host->begin_page_print(request);
  const Restore restore{m_host, &request};
  const int result = request.scene_mode ? scene_layout(request) : page_layout(request);
  // The containers get the request only after the layout and just before painting; Restore takes
  // it away again.
  m_host->set_containers_print_request(&request);
  // Layout answers 1 and 2 both paint; 0 means the page and the cell do not overlap.
  if (result != 1 && result != 2) return false;
  m_host->paint_page(request);
  return true;
}

int Xy_cell_print_state::page_layout(const Print_request& request) {
  const Print_units u = m_host->units();
  const Vu_rect g = grabbed_himetric();
  const Vu_rect& pr = request.page_rect;
  const Vu_rect p{pr.left * u.scale_divider, pr.top * u.scale_divider, pr.right * u.scale_divider,
                  pr.bottom * u.scale_divider};
  Vu_rect x;
  if (!intersect(x, normalized(p), normalized(g))) return 0;

  std::int32_t along = 0, across = 0;
  if (m_host->layout_kind() == sheet_kind::three_quarter_turn) {
    // Across the table the cell's full span is kept, so a layout made for one page also serves its
    // neighbours in that direction.
    x.top = g.top;
    x.bottom = g.bottom;
    along = request.page_column;
    across = request.page_row;
  } else {
    x.left = g.left;
    x.right = g.right;
    along = request.page_row;
    across = request.page_column;
  }

  int result = 1;
  if (m_laid_out_page < 0) {
    m_host->set_view_rect(view_of(x));
    // The first page of a job opens or refreshes the presentation and fits the graphics columns;
    // later pages only move the cursor on.
    result = (open_or_refresh(true) & 1) ? 2 : 1;
  } else if (m_laid_out_page >= along) {
    // Pages side by side share one layout: after row 0, column 0, the page at row 0, column 1
    // paints without advancing the cursor.
    result = 1;
  } else {
    x.top -= m_host->column_header_height();
    m_cursor.page = x;
    result = (m_host->lay_out_page(m_cursor) & 1) ? 2 : 1;
    m_host->place_view_rect(view_of(x));
  }
  m_laid_out_page = along;
  m_laid_out_cross_page = across;
  m_continued = false;
  return result;
}

int Xy_cell_print_state::scene_layout(const Print_request& request) {
  // A scene page spread over several printed pages is laid out once, and the further pages just
  // paint it.
  if (m_scene_page >= request.scene_page) return 1;
  m_scene_page = request.scene_page;
  if (m_laid_out_page < 0) {
    // A scene is laid out over the whole cell, not over the part that falls on the printed page.
    m_host->set_view_rect(view_of(grabbed_himetric()));
    open_or_refresh(true);
    m_cursor = {};
    m_host->begin_scene_pagination(m_cursor);
    m_laid_out_page = request.scene_page;
  } else if (m_laid_out_page < request.scene_page) {
    // The cursor moves one scene page per call, so it keeps step with requests that ask for scene
    // pages one after another.
    m_host->next_scene_page(m_cursor);
    m_laid_out_page = request.scene_page;
  }
  return 1;
}
