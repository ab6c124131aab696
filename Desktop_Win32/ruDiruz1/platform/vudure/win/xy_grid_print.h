// A grid's print: the grid is cut into pages of the paper's printable area;
// the spreadsheet cells registered for printing say how much room they need
// (the rows they end grow to it) and print each page themselves, the other
// items draw the part of them a page shows.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "platform/vudure/grid_print.h"
#include "platform/vudure/win/xy_grid.h"

// Where the pages of a print go.
class Print_page_target {
public:
  virtual ~Print_page_target() = default;
  // The device whose pixels the pages are laid out in.
  [[nodiscard]] virtual HDC reference_dc() const = 0;
  // The part of a page that is drawn in (reference pixels).
  [[nodiscard]] virtual RECT page_rect() const = 0;
  virtual bool begin_document(const std::string& title) = 0;
  // The DC of a new page; null when the page could not start.
  virtual HDC begin_page() = 0;
  virtual bool end_page() = 0;
  virtual bool end_document() = 0;
  // After a failure: what was started is dropped.
  virtual void abort_document() = 0;
};

// A page of the print: the part of the grid it shows (grid pixels).
struct Grid_print_page {
  int column = 0;
  int row = 0;
  Vu_rect grid;
  int scene = 0;  // the scene page it belongs to (0 when printing pages)
};

// The grid pixels of a page: its printable area at 96 pixels per inch.
[[nodiscard]] SIZE grid_page_size(HDC reference, const RECT& page);
// The row heights the print gives the grid: each registered cell's last row
// grows so that the cell gets the height it needs (HIMETRIC), rows never shrink.
[[nodiscard]] std::vector<int> grown_print_rows(const CVQGrid& grid, const std::vector<iPrint_grid_cell*>& cells,
                                                const std::vector<std::int32_t>& needed_heights);

// How a grid prints. Pages: the registered cells' rows grow to the room
// their tables need, and the grid goes onto as many pages as it then takes.
// Scenes: the grid keeps its size and is printed once per scene page, each
// registered cell showing the next part of its table in its own rectangle,
// as many scenes as the longest table needs.
enum class Grid_print_mode { pages, scenes };

// A grid's pages, row by row (in scene mode scene after scene).
struct Grid_print_result {
  bool ok = false;
  std::vector<Grid_print_page> pages;
  int scenes = 0;     // scene pages printed (scene mode)
  std::string error;  // empty when ok
};

// Prints the grid onto the target, its pages row by row.
Grid_print_result print_xy_grid(CVQGrid& grid, Print_page_target& target, const std::string& title,
                                Grid_print_mode mode = Grid_print_mode::pages);
