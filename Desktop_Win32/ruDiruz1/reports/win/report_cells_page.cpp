/*
 * Shows the layout's selection on a property page: OnInitDialog makes the panel's fields over the
 * shared selection server and fills them, and WM_SIZE lays them out again.
 */
#include "reports/win/report_cells_page.h"

#include <algorithm>

CReportCellsPage::~CReportCellsPage() {
  // Destroyed here, while the panel still exists and messages still reach this class's WindowProc.
  if (m_hWnd) DestroyWindow();
  m_panel.reset();
}

BOOL CReportCellsPage::CreatePage(CWnd* parent) {
  m_template = std::make_unique<Dialog_template>("", 150, 200, WS_CHILD | DS_CONTROL);
  return CreateIndirect(m_template->get(), parent);
}

BOOL CReportCellsPage::OnInitDialog() {
  CVQPage::OnInitDialog();
  m_panel = std::make_unique<Layout_selection_panel>();
  m_panel->create(*this, m_server, first_field_id);
  place();
  // the new fields show the selection
  m_server.RunLinkedClients(fit_command::state);
  m_server.RunLinkedClients(fit_command::value);
  return TRUE;
}

void CReportCellsPage::place() const {
  if (!m_hWnd || !m_panel) return;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  const int gap = Layout_selection_panel::gap;
  // However narrow the page, the fields keep a width of 10 pixels.
  m_panel->place(gap, gap, std::max<int>(10, client.right - 2 * gap));
}

LRESULT CReportCellsPage::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = CVQPage::WindowProc(message, wParam, lParam);
  if (message == WM_SIZE) place();
  return result;
}
