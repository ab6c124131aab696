#pragma once
// What one report needs of the report engine, bundled: the report, the
// reporter that lays it out, the paper that holds the laid-out pages, the
// current page, the preview range and the printing choices, and the plain
// attributes kept for the report's scripts.
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/rp_engine/rp_paper.h"
#include "platform/rp_engine/rp_report.h"

class CReportHelper {
public:
  CReportHelper();
  virtual ~CReportHelper() = default;
  CReportHelper(const CReportHelper&) = delete;
  CReportHelper& operator=(const CReportHelper&) = delete;

  [[nodiscard]] virtual int GetStatusA() const { return m_status_a; }
  [[nodiscard]] virtual int GetStatusB() const { return m_status_b; }
  [[nodiscard]] virtual int GetCurrentPage() const { return m_current_page; }
  // Draws a page onto the canvas; 0 without a paper or when the page is not
  // available, else 1.
  virtual int PrintPage(rp::Page_canvas& canvas, int page);
  // The paper's page count; 0 without a paper.
  [[nodiscard]] virtual int GetPageCount() const { return m_paper ? m_paper->GetPageCount() : 0; }

  [[nodiscard]] rp::CReport& GetReport() noexcept { return m_report; }
  [[nodiscard]] const rp::CReporter& GetReporter() const noexcept { return m_reporter; }
  [[nodiscard]] rp::CCustomPaper* GetPaper() const noexcept { return m_paper; }

  // A different paper sets the changed flag; every call hands the paper the
  // preview range.
  void AttachPaper(rp::CCustomPaper* paper);
  [[nodiscard]] bool paper_changed() const noexcept { return m_paper_changed; }
  void clear_paper_changed() noexcept { m_paper_changed = false; }
  // Loads a report file; answers the engine's result (1 loaded) and keeps it.
  // A failed load leaves the report as it was.
  int LoadReport(const std::string& utf8_name, std::string& error);
  void AssignReport(const rp::CReport& report);
  [[nodiscard]] int report_loaded() const noexcept { return m_report_loaded; }
  // Lays the report out into the attached paper; the current page goes back
  // to the first available one.
  bool RunReport(std::string& error);

  // Without a paper nothing; a negative page counts as 0; the page is taken
  // only when the paper has it available.
  void GoToPage(int page);
  [[nodiscard]] int GetPageState(int page) const { return m_paper ? m_paper->GetPageState(page) : -1; }

  void SetTextMode(bool on) noexcept { m_text_mode = on; }
  [[nodiscard]] bool IsTextMode() const noexcept { return m_text_mode; }
  void SetFilePrinting(bool on) noexcept { m_file_printing = on; }
  [[nodiscard]] bool IsFilePrinting() const noexcept { return m_file_printing; }
  // Zero-based; last -1 is the end of the report. The paper learns them at
  // the next AttachPaper.
  void SetPreviewRangeBounds(int first, int last) noexcept {
    m_preview_first = first;
    m_preview_last = last;
  }
  void GetPreviewRangeBounds(int& first, int& last) const noexcept {
    first = m_preview_first;
    last = m_preview_last;
  }
  // Installs the user's day and month names, AM and PM, and the number and
  // currency separators, grouping and digits into the date and number types
  // so that reports print them in the user's language. `read` answers a
  // locale text by its Windows code (LOCALE_S... and LOCALE_I...). Answers 1.
  using Locale_reader = std::function<std::string(std::uint32_t code)>;
  virtual int ApplyUserLocale(const Locale_reader& read);

  // The plain attributes: stored and answered only.
  [[nodiscard]] const std::string& GetReportText(int n) const { return m_report_texts.at(static_cast<std::size_t>(n - 1)); }
  void SetReportText(int n, std::string text) { m_report_texts.at(static_cast<std::size_t>(n - 1)) = std::move(text); }
  int SetOption2(int value) noexcept {
    m_option_2 = value != 0;
    return value;
  }
  [[nodiscard]] bool option_2() const noexcept { return m_option_2; }

private:
  int m_current_page = 0;
  bool m_paper_changed = true;
  rp::CCustomPaper* m_paper = nullptr;
  rp::CReport m_report;
  rp::CReporter m_reporter;
  std::array<std::string, 10> m_report_texts;
  bool m_text_mode = false;
  bool m_file_printing = false;
  int m_preview_first = 0, m_preview_last = -1;
  bool m_option_2 = false;
  int m_status_a = 0, m_status_b = 0;
  int m_report_loaded = 0;
};
