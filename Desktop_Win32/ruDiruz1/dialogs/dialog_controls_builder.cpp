// The builder's list of controls: filing, the page notifications and the
// teardown.
#include "dialogs/dyn_property_page.h"

void Dialog_controls_builder::File(std::unique_ptr<CWnd> window, CFitDlgControl* control) {
  m_windows.push_back(window.get());
  m_controls.push_back(control);
  m_uninitialised.push_back(control);
  m_owned.push_back(std::move(window));
}

void Dialog_controls_builder::NotifyControlsCreated() {
  const std::vector<CFitDlgControl*> controls = std::move(m_uninitialised);
  m_uninitialised.clear();
  for (CFitDlgControl* c : controls) {
    if (!c->OnSensorChanged()) c->OnStateEvaluated();
    c->UpdateState(true);
  }
}

void Dialog_controls_builder::NotifyPageActivated() {
  // a copy: a control may rebuild the page while it is told
  const std::vector<CFitDlgControl*> controls = m_controls;
  for (CFitDlgControl* c : controls)
    if (c) c->OnSensorValid(0);
}

void Dialog_controls_builder::NotifyPageDeactivated(int flags) {
  const std::vector<CFitDlgControl*> controls = m_controls;
  for (CFitDlgControl* c : controls)
    if (c) c->OnSensorInvalid(flags);
}

void Dialog_controls_builder::DestroyControls() {
  // the list is taken first: nothing reaches a control that is going
  std::vector<CWnd*> windows = std::move(m_windows);
  std::vector<std::unique_ptr<CWnd>> owned = std::move(m_owned);
  m_windows.clear();
  m_owned.clear();
  m_controls.clear();
  m_uninitialised.clear();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    CWnd* w = windows[i];
    if (w && w->m_hWnd) {
      if (::GetFocus() == w->m_hWnd) ::SetFocus(nullptr);
      w->DestroyWindow();
    }
    owned[i].reset();
  }
}
