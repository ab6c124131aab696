/*
 * Lays a report out into a flat list of pages and draws any one of them on request. CReporter::Run
 * expands each report page into one or more Laid_page entries and hands them to the paper;
 * output_page later follows an entry back to its report page and sends the cells to a canvas. The
 * paper keeps a bare pointer to the report, so the report must stay alive and its pages unchanged
 * in number while the layout is in use. Graphic cells depend on two process-wide callbacks: the
 * counter during layout and the drawer during output.
 */
#include "platform/rp_engine/rp_paper.h"

#include <algorithm>
#include <atomic>

namespace rp {
namespace {

std::atomic<Custom_cell_drawer> g_drawer{nullptr};
std::atomic<Graphic_page_counter> g_counter{nullptr};

}  // namespace

void CCustomPaper::SetCustomCellDrawer(Custom_cell_drawer drawer, Graphic_page_counter counter) noexcept {
  g_drawer.store(drawer);
  g_counter.store(counter);
}
Custom_cell_drawer CCustomPaper::custom_cell_drawer() noexcept { return g_drawer.load(); }
Graphic_page_counter CCustomPaper::graphic_page_counter() noexcept { return g_counter.load(); }

// Page and range are zero-based and inclusive: with 10 pages and the range 2 to 4, pages 2, 3 and
// 4 answer 1. A negative m_last leaves the end open.
int CCustomPaper::GetPageState(int page) const noexcept {
  if (page < 0 || page >= GetPageCount()) return 0;
  if (page < m_first) return 0;
  if (m_last >= 0 && page > m_last) return 0;
  return 1;
}

void CCustomPaper::SetFilePrinting(std::string file, std::string end_line, std::string end_page) {
  m_file_printing = true;
  m_file = std::move(file);
  m_end_line = std::move(end_line);
  m_end_page = std::move(end_page);
}

void CCustomPaper::ResetFilePrinting() {
  m_file_printing = false;
  m_file.clear();
  m_end_line.clear();
  m_end_page.clear();
}

// The scales and printer name are ignored here; a report that laid out into zero pages also
// answers 0.
int CCustomPaper::BeginPrinting(double, double, const std::string&) { return m_report && !m_pages.empty() ? 1 : 0; }

void CCustomPaper::set_layout(const CReport* report, std::vector<Laid_page> pages) {
  m_report = report;
  m_pages = std::move(pages);
}

// Copies byte by byte and swaps the marks as they are met, so "{page}/{pages}" on page 3 of 12
// gives "3/12". The closing brace is part of each comparison, which keeps "{pages}" from matching
// as "{page}".
std::string page_text(std::string_view text, int page_number, int page_count) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text.substr(i, 6) == "{page}") {
      out += std::to_string(page_number);
      i += 6;
    } else if (text.substr(i, 7) == "{pages}") {
      out += std::to_string(page_count);
      i += 7;
    } else {
      out += text[i++];
    }
  }
  return out;
}

void draw_page_cells(const Page& source, Page_canvas& canvas, int page_number, int page_count, std::int32_t sub_page) {
  const Custom_cell_drawer drawer = CCustomPaper::custom_cell_drawer();
  for (const Cell& c : source.cells) {
    switch (c.kind) {
      case Report_cell_kind::text:
        canvas.text(c.rect, page_text(c.text, page_number, page_count), c.size, c.bold, c.align);
        break;
      case Report_cell_kind::frame:
        canvas.frame(c.rect, c.pen);
        break;
      case Report_cell_kind::line:
        // A line cell stores its end point as an offset: the rect's width and height are added to
        // its left and top.
        canvas.line(c.rect.left, c.rect.top, c.rect.left + c.rect.width, c.rect.top + c.rect.height, c.pen);
        break;
      case Report_cell_kind::graphic:
        // With no drawer installed the graphic is left out and the other cells are still drawn.
        if (drawer) drawer(canvas, c.rect, c.number, sub_page);
        break;
    }
  }
}

bool CCustomPaper::output_page(int page, Page_canvas& canvas) const {
  if (!m_report || page < 0 || page >= GetPageCount()) return false;
  const Laid_page& laid = m_pages[static_cast<std::size_t>(page)];
  const Page& source = m_report->pages[static_cast<std::size_t>(laid.page)];
  // Numbers count laid-out pages, not report pages: if report page 0 is repeated three times,
  // report page 1 is entry 3 and prints as page 4. Only a graphic repeat passes its sub_page on;
  // copies made by a count all draw with 0.
  draw_page_cells(source, canvas, page + 1, GetPageCount(), source.repeat == Repeat::graphic ? laid.sub_page : 0);
  return true;
}

bool CReporter::Run(CCustomPaper& paper, std::string& error) const {
  // Emptied first, so that every failure below leaves the paper without pages instead of with the
  // previous layout.
  paper.set_layout(nullptr, {});
  if (!m_report) {
    error = "No report is loaded.";
    return false;
  }
  const Graphic_page_counter counter = CCustomPaper::graphic_page_counter();
  std::vector<Laid_page> pages;
  for (std::size_t i = 0; i < m_report->pages.size(); ++i) {
    const Page& page = m_report->pages[i];
    std::int64_t times = 1;
    if (page.repeat == Repeat::count) {
      times = page.repeat_value;
    } else if (page.repeat == Repeat::graphic) {
      // the graphic's cell on the page gives the size its pages are cut to
      Rect cell{0, 0, m_report->paper_width, m_report->paper_height};
      // The first graphic cell with the wanted number decides; if there is none, the full paper
      // size stands.
      for (const Cell& c : page.cells)
        if (c.kind == Report_cell_kind::graphic && c.number == page.repeat_value) {
          cell = c.rect;
          break;
        }
      // At least one page results, even if the counter answers 0 or none is installed.
      times = counter ? std::max<std::int32_t>(1, counter(page.repeat_value, cell)) : 1;
    }
    // Tested in 64 bits before any entry is added, so a huge count neither overflows nor fills
    // memory. With 99,999 pages laid out, one more fits and two are refused.
    if (static_cast<std::int64_t>(pages.size()) + times > max_pages) {
      error = "The report would take more than " + std::to_string(max_pages) + " pages and is not laid out.";
      return false;
    }
    for (std::int64_t k = 0; k < times; ++k)
      pages.push_back({static_cast<std::int32_t>(i), static_cast<std::int32_t>(k)});
  }
  paper.set_layout(m_report, std::move(pages));
  return true;
}

}  // namespace rp
