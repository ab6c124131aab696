// Printing a spreadsheet that sits in a cell of an XY page grid: how much
// room it needs, how many pages it spans, and which rows are laid out for
// each printed page. The cell, its frame and the presenter's page layout come
// in through Print_cell_host; the counters that keep a page from printing
// twice start over with every print job.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/grid_print.h"
#include "platform/vudure/vudure_geometry.h"
#include "spreadsheet/sheet/sheet_layout.h"
#include "spreadsheet/sheet/sheet_zoom.h"

inline constexpr std::int32_t print_strip_extent = 20000;  // HIMETRIC along the table
inline constexpr std::int32_t longest_pagination = 65536;  // pages or strips asked at most

// Exchanged with the presenter's page operations; zero-filled before use.
struct Page_cursor {
  std::int32_t first = 0;
  Vu_rect page;  // HIMETRIC
  std::int32_t used_extent = 0;
  std::int32_t spare = 0;
  std::uint8_t last_page = 0;
  std::uint8_t no_rows = 0;
  [[nodiscard]] bool at_end() const noexcept { return last_page || no_rows; }
};

// One page asked of the cell by the grid's print.
using Print_request = Grid_print_request;

// Grid pixels to HIMETRIC and HIMETRIC to the frame's view.
struct Print_units {
  std::int32_t scale_divider = 1;
  std::int32_t dpi = 96;
  std::int32_t zoom = 10000;
  Screen_ratios ratios;
};
// dpi 96 for the print layout, else the system's; zoom the factory's x 100,
// 10000 without a factory.
[[nodiscard]] Print_units make_print_units(bool has_factory, std::int32_t factory_zoom, std::int32_t scale_divider,
                                           bool print_layout, std::int32_t system_dpi, Screen_ratios ratios) noexcept;
[[nodiscard]] Vu_rect grid_to_himetric(const Vu_rect& pixels, const Print_units& u) noexcept;
[[nodiscard]] Vu_rect himetric_to_view(const Vu_rect& himetric, const Print_units& u) noexcept;

// HIMETRIC width of the visible non-graphics columns and of the containers' sheets.
[[nodiscard]] std::int32_t print_required_width(const std::vector<Sheet_column>& columns,
                                                const std::vector<double>& container_sheet_widths) noexcept;

class Print_cell_host {
public:
  virtual ~Print_cell_host() = default;
  [[nodiscard]] virtual Vu_rect grabbed_rect() const = 0;  // grid pixels
  [[nodiscard]] virtual Print_units units() const = 0;
  [[nodiscard]] virtual std::int16_t layout_kind() const = 0;  // 2 or 5

  // The frame.
  virtual void set_view_rect(const Vu_rect& view) = 0;
  virtual void place_view_rect(const Vu_rect& view) = 0;
  [[nodiscard]] virtual bool presentation_opened() const = 0;
  virtual int refresh_presentation() = 0;  // kind 11
  virtual int open_presentation() = 0;     // marks the cell opened
  [[nodiscard]] virtual bool has_data_sheet() const = 0;
  virtual void fit_graphics_columns() = 0;
  [[nodiscard]] virtual std::int32_t column_header_height() const = 0;
  [[nodiscard]] virtual std::vector<Sheet_column> sheet_columns() const = 0;
  [[nodiscard]] virtual std::vector<double> container_sheet_widths() const = 0;

  // The presenter's page layout.
  virtual int begin_page_layout(Page_cursor& cursor) = 0;
  virtual int lay_out_page(Page_cursor& cursor) = 0;
  virtual int begin_scene_pagination(Page_cursor& cursor) = 0;
  virtual int next_scene_page(Page_cursor& cursor) = 0;

  // One printed page: the DC is saved and set up for the printer, the
  // containers get the request, the cell paints, everything is restored.
  virtual void begin_page_print(const Print_request& request) = 0;
  virtual void set_containers_print_request(const Print_request* request) = 0;
  virtual void paint_page(const Print_request& request) = 0;
  virtual void end_page_print(const Print_request& request) = 0;
};

class Xy_cell_print_state {
public:
  explicit Xy_cell_print_state(Print_cell_host& host) : m_host(&host) {}

  [[nodiscard]] std::int32_t calculate_print_required_width();
  [[nodiscard]] std::int32_t calculate_print_required_height();
  [[nodiscard]] std::int32_t calculate_paginated_scene_pages_no(std::int32_t page_width, std::int32_t page_height);
  // Prints one page; true when the cell painted on it.
  bool print(const Print_request& request);
  // A new print or preview: every page may print again.
  void begin_print_job() noexcept;

  [[nodiscard]] std::int32_t last_printed_page() const noexcept { return m_last_printed_page; }
  [[nodiscard]] std::int32_t laid_out_page() const noexcept { return m_laid_out_page; }
  [[nodiscard]] std::int32_t laid_out_cross_page() const noexcept { return m_laid_out_cross_page; }
  [[nodiscard]] std::int32_t scene_page() const noexcept { return m_scene_page; }
  [[nodiscard]] bool continued() const noexcept { return m_continued; }

private:
  int page_layout(const Print_request& request);
  int scene_layout(const Print_request& request);
  int open_or_refresh(bool fit);
  [[nodiscard]] Vu_rect grabbed_himetric() const;
  [[nodiscard]] Vu_rect view_of(const Vu_rect& himetric) const;

  Print_cell_host* m_host;
  Page_cursor m_cursor;
  std::uint64_t m_job = 0;
  std::int32_t m_last_printed_page = -1;
  std::int32_t m_laid_out_page = -1;
  std::int32_t m_laid_out_cross_page = -1;
  std::int32_t m_scene_page = -1;
  bool m_continued = false;
};
