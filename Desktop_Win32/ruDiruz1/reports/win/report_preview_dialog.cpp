/*
 * Runs a modal window around a report preview control. The report has to be opened before DoModal,
 * because the caption takes its title and the first labels take its page count. Buttons arrive in
 * OnCommand, which passes them to the preview control, the print routine or the layout dialog. The
 * control reports back through its on_change callback, which refreshes the labels and the enabled
 * buttons, and each WM_SIZE fits the control under the button bar.
 */
#include "reports/win/report_preview_dialog.h"

#include "reports/win/report_layout_dialog.h"
#include "reports/win/report_print.h"

namespace {

constexpr int bar_height = 34;  // pixels

}  // namespace

CReportPreviewDialog::CReportPreviewDialog(CWnd* parent) : CVQDialog(0u, parent) {}

bool CReportPreviewDialog::OpenReport(const std::string& utf8_name, std::string& error) {
  return m_preview.OpenReport(utf8_name, error);
}

INT_PTR CReportPreviewDialog::DoModal() {
  // Only a report that has a title adds to the caption: a title of "Sales" gives "Report Preview -
  // Sales", an empty one leaves "Report Preview" with no dash.
  const std::string& title = m_preview.GetReportHelper().GetReport().title;
  m_template = std::make_unique<Dialog_template>(
      "Report Preview" + (title.empty() ? std::string() : " - " + title), 470, 330,
      DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MAXIMIZEBOX);
  m_template->add("BUTTON", "&Print...", print_id, 4, 4, 44, 14, WS_TABSTOP);
  m_template->add("BUTTON", "< P&revious", previous_id, 52, 4, 44, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Next >", next_id, 100, 4, 44, 14, WS_TABSTOP);
  m_template->add("BUTTON", "Zoom &In", zoom_in_id, 148, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "Zoom &Out", zoom_out_id, 192, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Layout...", layout_id, 236, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Go to...", go_to_id, 280, 4, 40, 14, WS_TABSTOP);
  m_template->add("BUTTON", "&Close", IDCANCEL, 324, 4, 40, 14, WS_TABSTOP);
  m_template->add("STATIC", "", page_label_id, 370, 7, 62, 10, SS_LEFT);
  m_template->add("STATIC", "", zoom_label_id, 434, 7, 32, 10, SS_LEFT);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CReportPreviewDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The 100 by 100 size is a placeholder; layout() gives the control its real size as soon as its
  // window exists.
  const RECT rect{0, bar_height, 100, bar_height + 100};
  if (m_preview.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, rect, this, preview_id)) {
    // The callback holds a bare `this`. The control is a member of the dialog, so the callback
    // goes when the dialog goes.
    m_preview.on_change = [this] { update_labels(); };
    layout();
    ::SetFocus(m_preview.m_hWnd);
  }
  update_labels();
  return FALSE;  // the focus is set
}

std::string CReportPreviewDialog::page_text() const {
  // The control offers its helper only through a non-const call, hence the cast; the helper is
  // just read here. Its current page counts from 0, so page 1 of 12 reads "Page 2 of 12".
  const CReportHelper& helper = const_cast<CRaportPreviewCtrl&>(m_preview).GetReportHelper();
  const int count = helper.GetPageCount();
  if (count == 0) return "No pages";
  return "Page " + std::to_string(helper.GetCurrentPage() + 1) + " of " + std::to_string(count);
}

void CReportPreviewDialog::update_labels() {
  if (!m_hWnd) return;
  ::SetDlgItemTextA(m_hWnd, page_label_id, page_text().c_str());
  ::SetDlgItemTextA(m_hWnd, zoom_label_id, (std::to_string(m_preview.zoom()) + "%").c_str());
  // The ends of the report grey the buttons: with 3 pages and current page 2, 2 + 1 < 3 fails and
  // Next is disabled.
  const CReportHelper& helper = m_preview.GetReportHelper();
  ::EnableWindow(::GetDlgItem(m_hWnd, previous_id), helper.GetCurrentPage() > 0);
  ::EnableWindow(::GetDlgItem(m_hWnd, next_id), helper.GetCurrentPage() + 1 < helper.GetPageCount());
  ::EnableWindow(::GetDlgItem(m_hWnd, print_id), helper.GetPageCount() > 0);
}

void CReportPreviewDialog::layout() {
  // WM_SIZE can come while the dialog is being created, before the preview has a window to move.
  if (!m_hWnd || !m_preview.m_hWnd) return;
  // A client area lower than the bar would give a negative height: 20 - 34 = -14 becomes 0.
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  ::MoveWindow(m_preview.m_hWnd, 0, bar_height, client.right, std::max<LONG>(0, client.bottom - bar_height), TRUE);
}

BOOL CReportPreviewDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  switch (LOWORD(wParam)) {
    case print_id: {
      std::string error;
      // A false answer with an empty error means the user cancelled, so nothing is shown.
      if (!print_report_with_dialog(m_preview.GetReportHelper(), m_hWnd, error) && !error.empty())
        ::MessageBoxA(m_hWnd, error.c_str(), "Print", MB_OK | MB_ICONEXCLAMATION);
      return TRUE;
    }
    case layout_id: {
      // the layout edited in its own dialog; a saved one is shown anew
      CReportLayoutDialog layout(this);
      std::string error;
      if (!layout.OpenReport(m_preview.GetReportName(), error)) {
        ::MessageBoxA(m_hWnd, error.c_str(), "Report Layout", MB_OK | MB_ICONEXCLAMATION);
        return TRUE;
      }
      layout.DoModal();
      if (layout.saved()) {
        // The page is read before the file is opened again and restored after it, so the user
        // stays at the same place.
        const int page = m_preview.GetReportHelper().GetCurrentPage();
        if (!m_preview.OpenReport(m_preview.GetReportName(), error))
          ::MessageBoxA(m_hWnd, error.c_str(), "Report Preview", MB_OK | MB_ICONEXCLAMATION);
        m_preview.GetReportHelper().GoToPage(page);
        ::InvalidateRect(m_preview.m_hWnd, nullptr, TRUE);
        update_labels();
      }
      return TRUE;
    }
    case go_to_id:
      m_preview.SelectPage();
      return TRUE;
    case previous_id:
      m_preview.PreviousPage();
      return TRUE;
    case next_id:
      m_preview.NextPage();
      return TRUE;
    case zoom_in_id:
      m_preview.zoom_in();
      return TRUE;
    case zoom_out_id:
      m_preview.zoom_out();
      return TRUE;
    default:
      return CVQDialog::OnCommand(wParam, lParam);
  }
}

LRESULT CReportPreviewDialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // The base class handles the message first, and its result is returned whatever layout() does.
  const LRESULT result = CVQDialog::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) layout();
  return result;
}

void run_report_preview(const std::string& utf8_name, CWnd* parent) {
  CReportPreviewDialog dialog(parent);
  std::string error;
  if (!dialog.OpenReport(utf8_name, error)) {
    AfxMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  dialog.DoModal();
}
