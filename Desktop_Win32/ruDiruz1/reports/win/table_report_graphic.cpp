/*
 * Prints a table into metafile pages and plays the one asked for into a report cell. Both
 * page_count and draw go through count first, which fixes the page list for the cell's size; draw
 * then has record fill a page that is still null. The list of counted pages and the list of
 * metafiles run in parallel by page number. An error from either step stays until the cell's size
 * changes, and while it stands nothing more is recorded.
 */
#include "reports/win/table_report_graphic.h"

#include <algorithm>

#include "reports/win/recorded_cell.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/win/table_print.h"

namespace {

// Pages the size of a cell over the screen's pixels.
class Cell_pages_target final : public iPrint_target {
public:
  Cell_pages_target(std::int32_t width, std::int32_t height) : m_width(width), m_height(height) {
    m_reference = ::CreateICA("DISPLAY", nullptr, nullptr, nullptr);
    const int dx = m_reference ? std::max(1, ::GetDeviceCaps(m_reference, LOGPIXELSX)) : 96;
    const int dy = m_reference ? std::max(1, ::GetDeviceCaps(m_reference, LOGPIXELSY)) : 96;
    // Cell sizes are in hundredths of a millimetre, 2540 to the inch: a width of 5080 at 96 dots
    // per inch gives 192 pixels.
    m_page = {0, 0, ::MulDiv(width, dx, 2540), ::MulDiv(height, dy, 2540)};
  }
  ~Cell_pages_target() override {
    // An open recording has to be closed before its metafile can be deleted. The pages deleted
    // after it are those take_pages has not handed over.
    abort_document();
    for (HENHMETAFILE p : m_pages) ::DeleteEnhMetaFile(p);
    if (m_reference) ::DeleteDC(m_reference);
  }
  Cell_pages_target(const Cell_pages_target&) = delete;
  Cell_pages_target& operator=(const Cell_pages_target&) = delete;
  [[nodiscard]] HDC reference_dc() const override { return m_reference; }
  [[nodiscard]] RECT page_rect() const override { return m_page; }
  bool begin_document(const std::string&) override { return m_reference != nullptr; }
  HDC begin_page() override {
    if (m_recording || !m_reference) return nullptr;
    // A metafile frame is measured in hundredths of a millimetre too, so the cell's size goes in
    // unconverted.
    const RECT frame{0, 0, m_width, m_height};
    m_recording = ::CreateEnhMetaFileA(m_reference, nullptr, &frame, nullptr);
    return m_recording;
  }
  bool end_page() override {
    if (!m_recording) return false;
    HENHMETAFILE page = ::CloseEnhMetaFile(m_recording);
    // Closing ends the recording context whether or not it yields a metafile, so the handle is
    // dropped before the result is tested.
    m_recording = nullptr;
    if (!page) return false;
    m_pages.push_back(page);
    return true;
  }
  bool end_document() override { return m_recording == nullptr; }
  void abort_document() override {
    if (m_recording) ::DeleteEnhMetaFile(::CloseEnhMetaFile(m_recording));
    m_recording = nullptr;
  }
  std::vector<HENHMETAFILE> take_pages() { return std::exchange(m_pages, {}); }

private:
  std::int32_t m_width, m_height;
  HDC m_reference = nullptr;
  RECT m_page{};
  HDC m_recording = nullptr;
  std::vector<HENHMETAFILE> m_pages;
};

}  // namespace

Table_report_graphic::Table_report_graphic(Spreadsheet_control& table, std::string title)
    : m_table(table), m_title(std::move(title)) {}

Table_report_graphic::~Table_report_graphic() { drop(); }

void Table_report_graphic::drop() {
  m_listed.clear();
  m_run = 0;
  // No page number equals -1, so the next printer request starts again with first_run.
  m_run_end = -1;
  for (HENHMETAFILE p : m_pages)
    if (p) ::DeleteEnhMetaFile(p);
  m_pages.clear();
}

void Table_report_graphic::count(const rp::Rect& cell) {
  if (cell.width == m_width && cell.height == m_height) return;
  drop();
  // Stored before the walk, so a failed count is not repeated at each draw of the same size.
  m_width = cell.width;
  m_height = cell.height;
  const Cell_pages_target target(cell.width, cell.height);
  const Table_print_result walked = count_table_print(m_table, target);
  m_error = walked.ok ? std::string() : walked.error;
  if (walked.ok) {
    m_listed = walked.pages;
    m_pages.assign(walked.pages.size(), nullptr);
  }
}

void Table_report_graphic::record(std::int32_t page, bool on_printer) {
  const auto count = static_cast<std::int32_t>(m_pages.size());
  std::int32_t run = pages_per_walk;
  if (on_printer) {
    // Pages asked for in turn at 0, 4, 12 and 28 get runs of 4, 8, 16 and 32. A jump to some other
    // page falls back to 4.
    m_run = page == m_run_end ? std::min(pages_per_walk, m_run * 2) : first_run;
    run = m_run;
    m_run_end = std::min(count, page + run);
  }
  // The walk starts at the rows the count found for the page of rows before
  // this one (at the first of its pages across), so that the page is drawn
  // as a walk in turn draws it (links from the rows above). Where the view
  // does not start at those rows (near the table's end it fills its page
  // from further up) the walk starts a page earlier, and after a few tries
  // at the table's start.
  const std::int32_t row_page = page - m_listed[static_cast<std::size_t>(page)].across;
  for (std::int32_t back = 1;; ++back) {
    // With one page across, page 7 is tried from pages 6, 5 and 4, then from 0. For page 0 the
    // clamp makes the first try start at 0 already.
    const std::int32_t from = back < 4 ? std::max(0, row_page - back) : 0;
    const Table_print_page& listed = m_listed[static_cast<std::size_t>(from)];
    const Table_print_start start{from == 0 ? 0 : listed.first_row, from - listed.across};
    const auto began = std::chrono::steady_clock::now();
    Cell_pages_target target(m_width, m_height);
    const Table_print_result printed = print_table(
        m_table, target, m_title,
        [&](int at) {
          // The page asked for is drawn whatever the time taken. Later ones stop at the end of the
          // run, at the last counted page or at the first one already recorded, so the recorded
          // pages are consecutive from `page`.
          if (at < page) return Page_choice::skip;
          if (at == page) return Page_choice::draw;
          const bool more = at < count && at - page < run && !m_pages[static_cast<std::size_t>(at)] &&
                            (on_printer || std::chrono::steady_clock::now() - began < run_time);
          return more ? Page_choice::draw : Page_choice::stop;
        },
        start);
    if (!printed.ok) {
      m_error = printed.error;
      return;
    }
    // The walk's own list begins at start.first_page, so with first_page 6 page 7 is entry 1. It
    // must equal the counted entry, or the recording would show other rows than the page list
    // promises.
    const std::size_t own = static_cast<std::size_t>(page - start.first_page);
    const bool as_counted = own < printed.pages.size() && printed.pages[own] == m_listed[static_cast<std::size_t>(page)];
    std::vector<HENHMETAFILE> recorded = target.take_pages();
    // A walk from the table's first row is accepted even when it differs, and that is what ends
    // the loop: from the fourth try on, the start is always row 0.
    if (!as_counted && start.first_row != 0) {
      for (HENHMETAFILE p : recorded) ::DeleteEnhMetaFile(p);
      continue;
    }
    for (std::size_t i = 0; i < recorded.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(page) + i;  // the pages skipped drew nothing
      // Ownership passes to m_pages only for an empty slot; a recording without one is deleted
      // here.
      if (at < m_pages.size() && !m_pages[at])
        m_pages[at] = recorded[i];
      else
        ::DeleteEnhMetaFile(recorded[i]);  // the table changed its pages since it was counted
    }
    return;
  }
}

std::int32_t Table_report_graphic::page_count(const rp::Rect& cell) {
  count(cell);
  // At least one page, so that a table without rows or with an error still has a page to show its
  // message on.
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(m_pages.size()));
}

void Table_report_graphic::draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) {
  count(cell);
  const bool listed = page >= 0 && page < static_cast<std::int32_t>(m_pages.size());
  if (listed && !m_pages[static_cast<std::size_t>(page)] && m_error.empty()) {
    HDC dc = static_cast<HDC>(canvas.native_context());
    // Without a device context the page is recorded as for the screen, under the time limit.
    record(page, dc && ::GetDeviceCaps(dc, TECHNOLOGY) == DT_RASPRINTER);
  }
  play_recorded_cell(canvas, cell, listed ? m_pages[static_cast<std::size_t>(page)] : nullptr, m_error,
                     "The table has no rows to show.");
}
