/*
 * Pages a spreadsheet table onto a printer or into enhanced metafiles, and counts those pages
 * without drawing them. A print measures the room for rows on the target's page, begins the
 * document, then goes through the column strips inside a walk over pages of rows. Both targets
 * expect the same order: begin_document, begin_page and end_page in pairs, then end_document, or
 * abort_document after a failure. Page rectangles are in device pixels from the corner of the
 * printable area, so the paper's physical offsets are subtracted.
 */
#include "spreadsheet/window/win/table_print.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "spreadsheet/window/win/spreadsheet_control.h"

namespace {

constexpr int a4_width_mm = 210, a4_height_mm = 297;
constexpr int most_pages = 65536;

// A null DC reads as 0 for each capability, so its page rectangle comes out empty and
// page_rows_height turns it down.
int caps(HDC dc, int index) { return dc ? ::GetDeviceCaps(dc, index) : 0; }

}  // namespace

RECT printable_page_rect(HDC dc, int margin) {
  const int width = caps(dc, HORZRES), height = caps(dc, VERTRES);
  int paper_w = caps(dc, PHYSICALWIDTH), paper_h = caps(dc, PHYSICALHEIGHT);
  int off_x = caps(dc, PHYSICALOFFSETX), off_y = caps(dc, PHYSICALOFFSETY);
  if (paper_w <= 0 || paper_h <= 0) {  // not a printer: its whole surface
    paper_w = width;
    paper_h = height;
    off_x = off_y = 0;
  }
  const int mx = ::MulDiv(std::max(0, caps(dc, LOGPIXELSX)), margin, 100);
  const int my = ::MulDiv(std::max(0, caps(dc, LOGPIXELSY)), margin, 100);
  // Margins are measured from the paper's edge, but the DC's origin is the printable corner. At
  // 600 dpi a margin of 50 gives 300 pixels; with a physical offset of 100 the left edge is 200.
  RECT r{std::max(0, mx - off_x), std::max(0, my - off_y), std::min(width, paper_w - mx - off_x),
         std::min(height, paper_h - my - off_y)};
  // Margins wider than the paper collapse to an empty rectangle instead of an inverted one.
  if (r.right < r.left) r.right = r.left;
  if (r.bottom < r.top) r.bottom = r.top;
  return r;
}

// --- printer ---

Printer_target::Printer_target(HDC printer, std::string output_file)
    : m_dc(printer), m_output(std::move(output_file)), m_page(printable_page_rect(printer)) {}

bool Printer_target::begin_document(const std::string& title) {
  if (!m_dc) return false;
  DOCINFOA info{};
  info.cbSize = sizeof info;
  info.lpszDocName = title.c_str();
  info.lpszOutput = m_output.empty() ? nullptr : m_output.c_str();
  // StartDoc returns a job number above zero on success. The flag gates begin_page, end_document
  // and abort_document.
  m_started = ::StartDocA(m_dc, &info) > 0;
  return m_started;
}

HDC Printer_target::begin_page() { return m_started && ::StartPage(m_dc) > 0 ? m_dc : nullptr; }

bool Printer_target::end_page() { return ::EndPage(m_dc) > 0; }

bool Printer_target::end_document() {
  if (!m_started) return false;
  // Cleared before EndDoc, so an abort that follows a failed end does not touch the job again.
  m_started = false;
  return ::EndDoc(m_dc) > 0;
}

void Printer_target::abort_document() {
  if (m_started) ::AbortDoc(m_dc);
  m_started = false;
}

// --- metafile pages ---

Metafile_pages_target::Metafile_pages_target(HDC reference) {
  if (reference) {
    m_reference = reference;
    const int paper_w = caps(reference, PHYSICALWIDTH), paper_h = caps(reference, PHYSICALHEIGHT);
    m_paper =
        paper_w > 0 && paper_h > 0 ? SIZE{paper_w, paper_h} : SIZE{caps(reference, HORZRES), caps(reference, VERTRES)};
    // a printer draws from the corner of its printable area, not of the paper
    if (paper_w > 0 && paper_h > 0) m_origin = {caps(reference, PHYSICALOFFSETX), caps(reference, PHYSICALOFFSETY)};
    m_page = printable_page_rect(reference);
  } else {
    // An information context cannot be drawn on but answers the capability queries and serves as
    // the metafile's reference. It belongs to this object, unlike a DC passed in.
    m_reference = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    m_own_reference = m_reference != nullptr;
    const int dpi_x = std::max(1, caps(m_reference, LOGPIXELSX)), dpi_y = std::max(1, caps(m_reference, LOGPIXELSY));
    // Millimetres times 100 over 2540 gives inches: at 96 dpi the paper is 794 by 1123 pixels,
    // with margins of 48, half an inch.
    m_paper = {::MulDiv(a4_width_mm * 100, dpi_x, 2540), ::MulDiv(a4_height_mm * 100, dpi_y, 2540)};
    const int mx = dpi_x / 2, my = dpi_y / 2;
    m_page = {mx, my, m_paper.cx - mx, m_paper.cy - my};
  }
}

Metafile_pages_target::~Metafile_pages_target() {
  // A page still being recorded is closed first; the finished ones that were not taken are deleted
  // next.
  abort_document();
  for (HENHMETAFILE page : m_pages) ::DeleteEnhMetaFile(page);
  if (m_own_reference) ::DeleteDC(m_reference);
}

bool Metafile_pages_target::begin_document(const std::string& title) {
  m_title = title;
  return m_reference != nullptr && m_paper.cx > 0 && m_paper.cy > 0;
}

HDC Metafile_pages_target::begin_page() {
  if (m_recording || !m_reference) return nullptr;
  // the frame in 0.01 mm: the whole paper
  const int dpi_x = std::max(1, caps(m_reference, LOGPIXELSX)), dpi_y = std::max(1, caps(m_reference, LOGPIXELSY));
  // Pixels go back to hundredths of a millimetre: 794 pixels at 96 dpi make 21008.
  const RECT frame{0, 0, ::MulDiv(m_paper.cx, 2540, dpi_x), ::MulDiv(m_paper.cy, 2540, dpi_y)};
  // The description is two strings, each ended by a null, with one more null closing the pair;
  // c_str supplies that last one.
  std::string description = "Kavra";
  description.push_back('\0');
  description += m_title;
  description.push_back('\0');
  // The white fill has to precede the origin shift, since it covers the paper from its very
  // corner.
  m_recording = ::CreateEnhMetaFileA(m_reference, nullptr, &frame, description.c_str());
  if (!m_recording) return nullptr;
  // paper is white where nothing is drawn
  const RECT all{0, 0, m_paper.cx, m_paper.cy};
  ::FillRect(m_recording, &all, static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
  ::SetViewportOrgEx(m_recording, m_origin.x, m_origin.y, nullptr);
  return m_recording;
}

bool Metafile_pages_target::end_page() {
  if (!m_recording) return false;
  // Closing uses up the recording DC, so the member is reset whether or not a metafile comes back.
  HENHMETAFILE page = ::CloseEnhMetaFile(m_recording);
  m_recording = nullptr;
  if (!page) return false;
  m_pages.push_back(page);
  return true;
}

void Metafile_pages_target::abort_document() {
  // Closing yields a metafile handle that must be deleted too. Pages already finished stay in
  // m_pages.
  if (m_recording) ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_recording));
  m_recording = nullptr;
}

// Leaves the list empty, so the destructor does not delete handles the caller now owns.
std::vector<HENHMETAFILE> Metafile_pages_target::take_pages() { return std::exchange(m_pages, {}); }

// --- the print ---

namespace {
// The height a page gives the table's rows under its header; 0, with the
// error set, when the target gives no room for one.
int page_rows_height(Spreadsheet_control& control, const iPrint_target& target, Table_print_result& result) {
  const RECT page = target.page_rect();
  HDC reference = target.reference_dc();
  if (!reference || page.right <= page.left || page.bottom <= page.top) {
    result.error = "The printer gives no room for a page.";
    return 0;
  }
  const int data_height = control.page_data_height(reference, page);
  if (data_height <= 0) result.error = "The page is too small for the table's header.";
  return std::max(data_height, 0);
}
}  // namespace

Table_print_result print_table(Spreadsheet_control& control, iPrint_target& target, const std::string& title,
                               const Page_chooser& choose, Table_print_start start) {
  Table_print_result result;
  // Measured before begin_document, so a page without room starts no job.
  const int data_height = page_rows_height(control, target, result);
  if (!data_height) return result;
  const RECT page = target.page_rect();
  HDC reference = target.reference_dc();
  if (!target.begin_document(title)) {
    result.error = "The print could not be started.";
    return result;
  }
  // Does not leave the loop by itself: callers inside it also clear `going`.
  const auto fail = [&](const std::string& error) {
    target.abort_document();
    result.error = error;
    result.pages.clear();
  };
  try {
    {
      // rows down; each page of rows goes across the columns, left to right
      const std::vector<Column_strip> strips = control.page_column_strips(reference, page);
      // The enclosing block destroys the walk before print_finished runs; on an exception,
      // unwinding does so before the handler.
      Table_page_walk walk(control.frame(), data_height, start.first_row);
      // Drawn and skipped pages are both listed, so numbers have no gaps. With first_page 4 and
      // two strips, the first rows are pages 4 and 5, the next 6 and 7.
      const auto number = [&] { return start.first_page + static_cast<int>(result.pages.size()); };
      bool going = true;
      do {
        for (std::size_t across = 0; going && across < strips.size(); ++across) {
          const Page_choice choice = choose ? choose(number()) : Page_choice::draw;
          // Stopping is not an error: the document is still ended normally and the result is ok
          // with the pages listed so far.
          if (choice == Page_choice::stop) {
            going = false;
            break;
          }
          if (choice == Page_choice::skip) {
            Table_print_page listed = walk.page();
            listed.across = static_cast<int>(across);
            result.pages.push_back(listed);
            continue;
          }
          HDC dc = target.begin_page();
          if (!dc) {
            fail("A page could not be started.");
            going = false;
            break;
          }
          control.print(dc, page, &strips[across]);
          Table_print_page printed = walk.page();
          printed.across = static_cast<int>(across);
          result.pages.push_back(printed);
          if (!target.end_page()) {
            fail("A page could not be finished.");
            going = false;
          }
        }
      } while (going && number() < most_pages && walk.next());
    }
    control.print_finished();
    // The failure has already aborted the document, so end_document must not follow.
    if (!result.error.empty()) return result;
  } catch (const std::exception& e) {
    control.print_finished();
    fail(std::string("The print failed: ") + e.what());
    return result;
  }
  if (!target.end_document()) {
    result.error = "The print could not be finished.";
    result.pages.clear();
    return result;
  }
  result.ok = true;
  return result;
}

Table_print_result count_table_print(Spreadsheet_control& control, const iPrint_target& target) {
  Table_print_result result;
  const int data_height = page_rows_height(control, target, result);
  if (!data_height) return result;
  const RECT page = target.page_rect();
  HDC reference = target.reference_dc();
  try {
    const std::vector<Column_strip> strips = control.page_column_strips(reference, page);
    const std::size_t across = strips.size();
    // the print ends its pages of rows once it has listed most_pages pages
    const auto most = static_cast<std::size_t>(most_pages);
    // Rounded up because the print tests the limit only after a whole row of strips: three strips
    // give 21846 pages of rows, 65538 pages. Without strips the division is avoided.
    const std::size_t limit = across ? (most + across - 1) / across : most;
    // Strips run inside rows, as in the print, so an index here is the page number a chooser gets
    // when starting from 0: with two strips, index 5 is the third page of rows, second strip.
    for (const Table_print_page& rows : count_table_pages(control.frame(), data_height, limit))
      for (std::size_t a = 0; a < across; ++a) result.pages.push_back({rows.first_row, rows.rows, static_cast<int>(a)});
  } catch (const std::exception& e) {
    result.pages.clear();
    result.error = std::string("The print failed: ") + e.what();
    return result;
  }
  result.ok = true;
  return result;
}
