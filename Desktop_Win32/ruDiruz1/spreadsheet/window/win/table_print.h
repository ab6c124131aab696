// Printing a spreadsheet control's table: its rows in pages of whole rows,
// the column headers on every page, onto a printer through the print spooler
// (StartDoc, StartPage, EndPage, EndDoc) or into one enhanced metafile per
// page for the preview.
//
// Printing and preview (`spreadsheet/window/table_print*`; the preview window with its toolbar is
// the framework's, `platform/afx/afx_preview.h`): `Table_page_walk` (portable) has the frame's
// presenter fill one page's data area at a time through its print page operations, so every page
// holds whole rows, and gives the view its rows, top row and current row back afterwards.
// `print_table` draws each page (header, rows, graphic columns; no current row or focus on paper)
// onto an `iPrint_target`: a printer DC through the spooler, or one enhanced metafile per page for
// the preview window. The project view's File > Print (the print dialog), Print Preview (laid out
// for the application's printer, A4 on the screen without one) and the application's Print Setup
// reach them. With a page layout in the explorer they print its grid instead:
// `Page_layout_page::print` builds a print-layout copy of the grid (its tables open for the paper
// only; the screen's keep their rows) and `print_xy_grid` prints it onto the same targets. The
// presentation's tab-separated text goes to Basic (`Presentation.ExportToString` of the script
// tools' object) and to the clipboard (the control's command 1037).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/vudure/win/xy_grid_print.h"
#include "spreadsheet/window/table_print_pages.h"

class Spreadsheet_control;

// Where the pages of a print go (a table's or a page grid's).
using iPrint_target = Print_page_target;

// The printable area of a device inside margins of `margin_inch` / 100 inch.
[[nodiscard]] RECT printable_page_rect(HDC dc, int margin_inch_hundredths = 50);

// A printer's DC (from the print dialog or CreateDC) through the spooler; with
// an output file the spooler writes the job there. The DC stays the caller's.
class Printer_target final : public iPrint_target {
public:
  explicit Printer_target(HDC printer, std::string output_file = {});
  [[nodiscard]] HDC reference_dc() const override { return m_dc; }
  [[nodiscard]] RECT page_rect() const override { return m_page; }
  bool begin_document(const std::string& title) override;
  HDC begin_page() override;
  bool end_page() override;
  bool end_document() override;
  void abort_document() override;

private:
  HDC m_dc;
  std::string m_output;
  RECT m_page{};
  bool m_started = false;
};

// One enhanced metafile per page, recorded over a reference device (a
// printer's information DC, or the screen when there is no printer).
class Metafile_pages_target final : public iPrint_target {
public:
  // Null: the screen; the page is then A4 at the screen's resolution.
  explicit Metafile_pages_target(HDC reference = nullptr);
  ~Metafile_pages_target() override;
  Metafile_pages_target(const Metafile_pages_target&) = delete;
  Metafile_pages_target& operator=(const Metafile_pages_target&) = delete;

  [[nodiscard]] HDC reference_dc() const override { return m_reference; }
  [[nodiscard]] RECT page_rect() const override { return m_page; }
  // The whole page (reference pixels).
  [[nodiscard]] SIZE paper_size() const noexcept { return m_paper; }
  bool begin_document(const std::string& title) override;
  HDC begin_page() override;
  bool end_page() override;
  bool end_document() override { return m_recording == nullptr; }
  void abort_document() override;

  // The recorded pages; the target keeps them.
  [[nodiscard]] const std::vector<HENHMETAFILE>& pages() const noexcept { return m_pages; }
  // Hands the pages over; the caller deletes them.
  std::vector<HENHMETAFILE> take_pages();

private:
  HDC m_reference = nullptr;
  bool m_own_reference = false;
  SIZE m_paper{};
  POINT m_origin{};  // where the page's pixels start on the paper
  RECT m_page{};
  std::string m_title;
  HDC m_recording = nullptr;
  std::vector<HENHMETAFILE> m_pages;
};

struct Table_print_result {
  bool ok = false;
  std::vector<Table_print_page> pages;
  std::string error;  // empty when ok
};

// Which pages a print draws, asked for each page by its number from 0: a
// skipped page is walked and listed but not drawn, and the walk ends at the
// first page that stops it (the print then holds the pages before it).
enum class Page_choice { draw, skip, stop };
using Page_chooser = std::function<Page_choice(int page)>;

// Where a print starts: at the rows of a page an earlier walk listed, that
// page's number the first the chooser is asked for (its pages across all
// follow). The result lists the pages from there.
struct Table_print_start {
  long first_row = 0;
  int first_page = 0;
};

// Prints the control's table onto the target, one page per page of rows
// (without a chooser, every page). The screen's rows, top row and current
// row are as before afterwards.
Table_print_result print_table(Spreadsheet_control& control, iPrint_target& target, const std::string& title,
                               const Page_chooser& choose = {}, Table_print_start start = {});

// The pages a print of the whole table onto pages of the target's size lists
// (as `print_table` with every page skipped), counted from the rows' heights:
// no page is laid out or drawn and no document is begun on the target.
Table_print_result count_table_print(Spreadsheet_control& control, const iPrint_target& target);
