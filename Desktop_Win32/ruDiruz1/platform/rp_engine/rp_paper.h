#pragma once
// The report engine's papers: a report laid out into pages (the reporter's
// run), each drawn on demand onto a canvas. A canvas takes the report's
// HIMETRIC coordinates; the GDI canvas (win/gdi_canvas.h) maps them to a
// device. Graphic cells are drawn by the custom cell drawer the program
// installs, which also says how many pages a graphic runs over.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rp_engine/rp_report.h"

namespace rp {

class Page_canvas {
public:
  virtual ~Page_canvas() = default;
  virtual void text(const Rect& r, std::string_view text, std::int32_t size, bool bold, Align align) = 0;
  virtual void frame(const Rect& r, std::int32_t pen) = 0;
  virtual void line(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2, std::int32_t pen) = 0;
  virtual void ellipse(const Rect& r) = 0;
  // A line of a character page from (left, top): `pitch` wide characters
  // `height` high in a fixed-pitch font; the base draws it as a text cell.
  virtual void fixed_text(std::int32_t left, std::int32_t top, std::string_view text, std::int32_t pitch,
                          std::int32_t height, const std::string& font, bool bold) {
    (void)font;
    text_line_as_cell(left, top, text, pitch, height, bold);
  }
  // The device's drawing context (an HDC under Windows); null without one.
  [[nodiscard]] virtual void* native_context() { return nullptr; }
  // A rectangle of the page in device units.
  [[nodiscard]] virtual Rect to_device(const Rect& r) const { return r; }

private:
  void text_line_as_cell(std::int32_t left, std::int32_t top, std::string_view line, std::int32_t pitch,
                         std::int32_t height, bool bold) {
    text({left, top, pitch * static_cast<std::int32_t>(line.size()), height}, line, height, bold, Align::left);
  }
};

// Draws one graphic cell (the page's `sub_page`-th share of the graphic).
using Custom_cell_drawer = void (*)(Page_canvas& canvas, const Rect& cell, std::int32_t number, std::int32_t sub_page);
// The pages a graphic needs in a cell of that size; at least 1.
using Graphic_page_counter = std::int32_t (*)(std::int32_t number, const Rect& cell);

// A report is refused when it lays out into more pages than this.
inline constexpr std::int32_t max_pages = 100'000;

struct Laid_page {
  std::int32_t page = 0;      // index into the report's pages
  std::int32_t sub_page = 0;  // which repetition
};

class CCustomPaper {
public:
  CCustomPaper() = default;
  virtual ~CCustomPaper() = default;
  CCustomPaper(const CCustomPaper&) = delete;
  CCustomPaper& operator=(const CCustomPaper&) = delete;

  // The page size, HIMETRIC; (0, 0) before a report is laid out.
  [[nodiscard]] std::int32_t page_width() const noexcept { return m_report ? m_report->paper_width : 0; }
  [[nodiscard]] std::int32_t page_height() const noexcept { return m_report ? m_report->paper_height : 0; }
  [[nodiscard]] int GetPageCount() const noexcept { return static_cast<int>(m_pages.size()); }
  // 1: the page is laid out and inside the preview range; 0 otherwise.
  [[nodiscard]] int GetPageState(int page) const noexcept;
  // Zero-based; last -1 means to the end.
  void SetPreviewRange(int first, int last) noexcept {
    m_first = first;
    m_last = last;
  }
  // Printing to a file: the characters ending each line and each page.
  void SetFilePrinting(std::string file, std::string end_line, std::string end_page);
  void ResetFilePrinting();
  [[nodiscard]] bool file_printing() const noexcept { return m_file_printing; }
  [[nodiscard]] const std::string& print_file() const noexcept { return m_file; }
  [[nodiscard]] const std::string& end_line_text() const noexcept { return m_end_line; }
  [[nodiscard]] const std::string& end_page_text() const noexcept { return m_end_page; }
  // Answers 0 when the paper cannot print (no report laid out).
  virtual int BeginPrinting(double x_scale, double y_scale, const std::string& printer);
  virtual void EndPrinting() {}

  // Draws a page; false when the page is not laid out.
  virtual bool output_page(int page, Page_canvas& canvas) const;
  // What a laid-out page holds, and the report it was laid out from.
  [[nodiscard]] const std::vector<Laid_page>& laid_pages() const noexcept { return m_pages; }
  [[nodiscard]] const CReport* laid_report() const noexcept { return m_report; }

  // Set by the reporter's run.
  void set_layout(const CReport* report, std::vector<Laid_page> pages);

  static void SetCustomCellDrawer(Custom_cell_drawer drawer, Graphic_page_counter counter) noexcept;
  [[nodiscard]] static Custom_cell_drawer custom_cell_drawer() noexcept;
  [[nodiscard]] static Graphic_page_counter graphic_page_counter() noexcept;

private:
  const CReport* m_report = nullptr;
  std::vector<Laid_page> m_pages;
  int m_first = 0, m_last = -1;
  bool m_file_printing = false;
  std::string m_file, m_end_line, m_end_page;
};

// The paper the preview and the printer draw through.
class CWmfPaper final : public CCustomPaper {};

// The cells of a page drawn onto a canvas, texts numbered as page
// `page_number` of `page_count`; graphic cells show their `sub_page`.
void draw_page_cells(const Page& page, Page_canvas& canvas, int page_number, int page_count, std::int32_t sub_page);

// "{page}" and "{pages}" of a text replaced.
[[nodiscard]] std::string page_text(std::string_view text, int page_number, int page_count);

// Runs a report into a paper.
class CReporter {
public:
  void SetReport(const CReport* report) noexcept { m_report = report; }
  [[nodiscard]] const CReport* GetReport() const noexcept { return m_report; }
  // Lays the report out; false (and the paper emptied) when there is no
  // report or it would take more than max_pages.
  bool Run(CCustomPaper& paper, std::string& error) const;

private:
  const CReport* m_report = nullptr;
};

}  // namespace rp
