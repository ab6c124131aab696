// The rows of a table cut into printed pages of whole rows. While a walk is
// alive the frame's presenter fills the rows of one page's data area, page
// after page; when it ends the view gets back its own rows, top row and
// current row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "spreadsheet/window/spreadsheet_frame.h"

// A printed page: the data-set rows it shows, and which of the pages
// across (the parts of the columns) it is, from 0.
struct Table_print_page {
  long first_row = 0;
  int rows = 0;
  int across = 0;
  friend bool operator==(const Table_print_page&, const Table_print_page&) = default;
};

class Table_page_walk {
public:
  // `data_height`: the rows' room on a page, layout units at the frame's zoom;
  // `first_row`: where the first page starts (a page listed by an earlier walk).
  Table_page_walk(Spreadsheet_frame& frame, int data_height, long first_row = 0);
  ~Table_page_walk();
  Table_page_walk(const Table_page_walk&) = delete;
  Table_page_walk& operator=(const Table_page_walk&) = delete;

  // The rows of the page the presenter holds now (an empty table: one page
  // without rows).
  [[nodiscard]] Table_print_page page() const;
  // Moves to the next page; false when the last one was reached.
  bool next();

private:
  Spreadsheet_frame* m_frame;
  long m_top_row = 0;
  long m_current_row = -1;
  bool m_last = false;
};

// The pages of rows a walk from the first row lists, found from the rows'
// heights without laying any page out; at most `limit` pages. The chart's
// graphics are left as a walk leaves them, and the view gets its rows, top
// row and current row back. An empty table, or a frame without a
// presentation: one page without rows.
std::vector<Table_print_page> count_table_pages(Spreadsheet_frame& frame, int data_height, std::size_t limit);
