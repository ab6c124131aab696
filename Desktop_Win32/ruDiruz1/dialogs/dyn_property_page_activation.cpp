// A run-time property page becoming active or inactive in its tab control,
// and its controls going with its window.
#include "common/controls/fit_dlg_control_win.h"
#include "dialogs/dyn_property_page.h"

BOOL CDynPropertyPage::OnSetActive() {
  const BOOL result = CVQPage::OnSetActive();
  // valid again first (an update becomes pending), then the page mark is
  // cleared and each control runs its pending update once
  m_builder.NotifyPageActivated();
  activate_page_controls(this);
  process_page_timer_groups(this);
  if (HasSensorExpression()) arrange_page_controls(process_control_order_list(), this);
  return result;
}

BOOL CDynPropertyPage::OnKillActive(int flags) {
  // updates are suspended until the page comes back
  deactivate_page_controls(this);
  if (HWND focus = ::GetFocus(); focus && m_hWnd && ::IsChild(m_hWnd, focus)) ::SetFocus(nullptr);
  m_builder.NotifyPageDeactivated(flags);
  return TRUE;
}

void CDynPropertyPage::PostNcDestroy() {
  m_builder.DestroyControls();
  CVQPage::PostNcDestroy();
}
