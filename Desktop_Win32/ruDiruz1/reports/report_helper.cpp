/*
 * Takes one report from loading to drawn pages: the report is loaded or assigned, the reporter
 * lays it out into the attached paper, and single pages are then drawn from that paper. A paper
 * has to be attached before RunReport, and the paper is not owned here. Page state 1 is the test
 * for a page that can be shown or made current. ApplyUserLocale stands apart: it sets names and
 * formats through static functions of the date and number types, so it reaches beyond this one
 * helper.
 */
#include "reports/report_helper.h"

#include <cstdlib>

#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"

namespace {

// The Windows codes of the locale's texts.
enum : std::uint32_t {
  locale_sdecimal = 0x0E,
  locale_sthousand = 0x0F,
  locale_sgrouping = 0x10,
  locale_idigits = 0x11,
  locale_smondecimalsep = 0x16,
  locale_smonthousandsep = 0x17,
  locale_smongrouping = 0x18,
  locale_icurrdigits = 0x19,
  locale_s1159 = 0x28,
  locale_s2359 = 0x29,
  locale_sdayname1 = 0x2A,        // Monday; 7 is Sunday
  locale_sabbrevdayname1 = 0x31,
  locale_smonthname1 = 0x38,
  locale_sabbrevmonthname1 = 0x44,
};

char first_char(const std::string& text, char otherwise) { return text.empty() ? otherwise : text.front(); }

}  // namespace

// The reporter gets the address of m_report once. LoadReport and AssignReport change that same
// object in place, so neither has to call SetReport again.
CReportHelper::CReportHelper() { m_reporter.SetReport(&m_report); }

int CReportHelper::PrintPage(rp::Page_canvas& canvas, int page) {
  if (!m_paper || m_paper->GetPageState(page) != 1) return 0;
  return m_paper->output_page(page, canvas) ? 1 : 0;
}

void CReportHelper::AttachPaper(rp::CCustomPaper* paper) {
  if (paper != m_paper) {
    // Attaching the same paper again only renews its preview range; the changed flag stays as it
    // was.
    m_paper = paper;
    m_paper_changed = true;
  }
  if (m_paper) m_paper->SetPreviewRange(m_preview_first, m_preview_last);
}

int CReportHelper::LoadReport(const std::string& utf8_name, std::string& error) {
  // The result is kept for a failed load too, so report_loaded tells of the last attempt even when
  // an earlier report is still held.
  m_report_loaded = m_report.LoadReport(utf8_name, error);
  return m_report_loaded;
}

void CReportHelper::AssignReport(const rp::CReport& report) {
  m_report = report;
  m_report_loaded = 1;
}

bool CReportHelper::RunReport(std::string& error) {
  if (!m_paper) {
    error = "No paper is attached to the report.";
    return false;
  }
  if (!m_reporter.Run(*m_paper, error)) return false;
  // Starts at the first page of the preview range, else at page 0. With m_preview_first = 4 and
  // only three pages laid out, page 4 is not available and the current page becomes 0.
  m_current_page = m_preview_first > 0 ? m_preview_first : 0;
  if (m_paper->GetPageState(m_current_page) != 1) m_current_page = 0;
  return true;
}

void CReportHelper::GoToPage(int page) {
  if (!m_paper) return;
  if (page < 0) page = 0;
  if (m_paper->GetPageState(page) == 1) m_current_page = page;
}

int CReportHelper::ApplyUserLocale(const Locale_reader& read) {
  // day 0 is Sunday, the locale's seventh day
  for (int i = 0; i < 7; ++i) {
    // Sunday, i = 0, takes offset 6 and so code 0x2A + 6 = 0x30; Monday, i = 1, takes offset 0 and
    // code 0x2A.
    const std::uint32_t day = i == 0 ? 6 : static_cast<std::uint32_t>(i - 1);
    vq_date::SetDayName(i, vq_string(read(locale_sdayname1 + day).c_str()));
    vq_date::SetAbbrevDayName(i, vq_string(read(locale_sabbrevdayname1 + day).c_str()));
  }
  // Month codes follow one another from January: 0x38 to 0x43 for the full names, 0x44 to 0x4F for
  // the short ones.
  for (std::uint32_t m = 0; m < 12; ++m) {
    vq_date::SetMonthName(static_cast<int>(m), vq_string(read(locale_smonthname1 + m).c_str()));
    vq_date::SetAbbrevMonthName(static_cast<int>(m), vq_string(read(locale_sabbrevmonthname1 + m).c_str()));
  }
  const vq_string am(read(locale_s1159).c_str()), pm(read(locale_s2359).c_str());
  vq_date::SetAMPMSymbols(am, pm, am, pm);
  // Only the first character of a separator is used, and an empty one falls back to a comma or a
  // point. An empty digit count becomes 0 through atoi.
  vq_number::SetCurrencyFormatChars(first_char(read(locale_smonthousandsep), ','),
                                    first_char(read(locale_smondecimalsep), '.'),
                                    group_digits_from_locale(read(locale_smongrouping)), std::atoi(read(locale_icurrdigits).c_str()));
  vq_number::SetNumberFormatChars(first_char(read(locale_sthousand), ','), first_char(read(locale_sdecimal), '.'),
                                  group_digits_from_locale(read(locale_sgrouping)), std::atoi(read(locale_idigits).c_str()));
  return 1;
}
