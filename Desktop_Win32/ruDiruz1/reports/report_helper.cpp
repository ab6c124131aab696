#include "reports/report_helper.h"

CReportHelper::CReportHelper() { m_reporter.SetReport(&m_report); }

int CReportHelper::PrintPage(rp::Page_canvas& canvas, int page) {
  if (!m_paper || m_paper->GetPageState(page) != 1) return 0;
  return m_paper->output_page(page, canvas) ? 1 : 0;
}

void CReportHelper::AttachPaper(rp::CCustomPaper* paper) {
  if (paper != m_paper) {
    m_paper = paper;
    m_paper_changed = true;
  }
  if (m_paper) m_paper->SetPreviewRange(m_preview_first, m_preview_last);
}

int CReportHelper::LoadReport(const std::string& utf8_name, std::string& error) {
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
  m_current_page = m_preview_first > 0 ? m_preview_first : 0;
  if (m_paper->GetPageState(m_current_page) != 1) m_current_page = 0;
  return true;
}

void CReportHelper::GoToPage(int page) {
  if (!m_paper) return;
  if (page < 0) page = 0;
  if (m_paper->GetPageState(page) == 1) m_current_page = page;
}
