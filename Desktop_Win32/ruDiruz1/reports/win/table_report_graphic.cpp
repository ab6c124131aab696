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
    m_page = {0, 0, ::MulDiv(width, dx, 2540), ::MulDiv(height, dy, 2540)};
  }
  ~Cell_pages_target() override {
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
    const RECT frame{0, 0, m_width, m_height};
    m_recording = ::CreateEnhMetaFileA(m_reference, nullptr, &frame, nullptr);
    return m_recording;
  }
  bool end_page() override {
    if (!m_recording) return false;
    HENHMETAFILE page = ::CloseEnhMetaFile(m_recording);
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
  m_run = 0;
  m_run_end = -1;
  for (HENHMETAFILE p : m_pages)
    if (p) ::DeleteEnhMetaFile(p);
  m_pages.clear();
}

void Table_report_graphic::count(const rp::Rect& cell) {
  if (cell.width == m_width && cell.height == m_height) return;
  drop();
  m_width = cell.width;
  m_height = cell.height;
  Cell_pages_target target(cell.width, cell.height);
  const Table_print_result walked =
      print_table(m_table, target, m_title, [](int) { return Page_choice::skip; });
  m_error = walked.ok ? std::string() : walked.error;
  if (walked.ok) m_pages.assign(walked.pages.size(), nullptr);
}

void Table_report_graphic::record(std::int32_t page) {
  // the run from the page on, to the next page already recorded
  m_run = page == m_run_end ? std::min(pages_per_walk, m_run * 2) : first_run;
  std::int32_t end = page;
  const auto count = static_cast<std::int32_t>(m_pages.size());
  while (end < count && end - page < m_run && !m_pages[static_cast<std::size_t>(end)]) ++end;
  m_run_end = end;
  Cell_pages_target target(m_width, m_height);
  const Table_print_result printed = print_table(m_table, target, m_title, [page, end](int at) {
    return at < page ? Page_choice::skip : at < end ? Page_choice::draw : Page_choice::stop;
  });
  if (!printed.ok) {
    m_error = printed.error;
    return;
  }
  std::vector<HENHMETAFILE> recorded = target.take_pages();
  for (std::size_t i = 0; i < recorded.size(); ++i) {
    const std::size_t at = static_cast<std::size_t>(page) + i;
    if (at < m_pages.size() && !m_pages[at])
      m_pages[at] = recorded[i];
    else
      ::DeleteEnhMetaFile(recorded[i]);  // the table changed its pages since it was counted
  }
}

std::int32_t Table_report_graphic::page_count(const rp::Rect& cell) {
  count(cell);
  return std::max<std::int32_t>(1, static_cast<std::int32_t>(m_pages.size()));
}

void Table_report_graphic::draw(rp::Page_canvas& canvas, const rp::Rect& cell, std::int32_t page) {
  count(cell);
  const bool listed = page >= 0 && page < static_cast<std::int32_t>(m_pages.size());
  if (listed && !m_pages[static_cast<std::size_t>(page)] && m_error.empty()) record(page);
  play_recorded_cell(canvas, cell, listed ? m_pages[static_cast<std::size_t>(page)] : nullptr, m_error,
                     "The table has no rows to show.");
}
