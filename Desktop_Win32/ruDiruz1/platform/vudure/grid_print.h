// Printing of XY page grids: the request a grid hands each cell for one
// printed page, and the printer information's list of the spreadsheet cells
// of print-layout grids, which the grid asks for their size and prints.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/vudure/vudure_geometry.h"

class CVQGridItem;

// One page of a grid's print, read only for the cells.
struct Grid_print_request {
  std::uint64_t job = 0;  // the print or preview this page belongs to; a new one starts over
  std::int32_t page_number = 0;
  std::int32_t page_column = 0;
  std::int32_t page_row = 0;
  Vu_rect page_rect;  // grid units; x scale divider is HIMETRIC
  bool scene_mode = false;
  std::int32_t scene_page = 0;
  void* dc = nullptr;  // the printer's device context (an HDC)
};

// A cell that prints itself page by page.
class iPrint_grid_cell {
public:
  virtual ~iPrint_grid_cell() = default;
  [[nodiscard]] virtual CVQGridItem* print_item() = 0;
  // HIMETRIC the cell needs across and down, and its scene pages (at least 1).
  virtual std::int32_t calculate_print_required_width() = 0;
  virtual std::int32_t calculate_print_required_height() = 0;
  virtual std::int32_t calculate_paginated_scene_pages_no(std::int32_t page_width, std::int32_t page_height) = 0;
  virtual void Print(const Grid_print_request& request) = 0;
};

class Print_grid_info {
public:
  // Registering twice keeps one entry.
  void register_spreadsheet_cell(iPrint_grid_cell* cell);
  // The first entry of the cell goes; the rest move down.
  void unregister_spreadsheet_cell(const iPrint_grid_cell* cell) noexcept;
  [[nodiscard]] const std::vector<iPrint_grid_cell*>& spreadsheet_cells() const noexcept { return m_cells; }

private:
  std::vector<iPrint_grid_cell*> m_cells;
};

class Printer_info {
public:
  // The process's printer information (user-interface thread).
  static Printer_info& instance();
  [[nodiscard]] Print_grid_info& print_grid() noexcept { return m_grid; }
  // A number for each new print or preview.
  [[nodiscard]] std::uint64_t next_job() noexcept { return ++m_jobs; }

private:
  Print_grid_info m_grid;
  std::uint64_t m_jobs = 0;
};
