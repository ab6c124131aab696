// A run-time property page becoming active or inactive in its tab control,
// the list of inactive pages, and its controls going with its window.
#include <algorithm>

#include "common/controls/win/fit_dlg_control_win.h"
#include "dialogs/win/dyn_property_page.h"
#include "grids/entity/win/grid_focus.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vqprp/pages_set.h"
#include "platform/vqprp/win/vq_app.h"

Inactive_dynamic_pages& inactive_dynamic_pages() {
  static Inactive_dynamic_pages list;
  return list;
}

void Inactive_dynamic_pages::remove(const CDynPropertyPage* page) {
  auto it = std::find(pages.begin(), pages.end(), page);
  if (it != pages.end()) pages.erase(it);
}

namespace {

// The controls take up the updates they missed.
void activate_controls(CDynPropertyPage* page) {
  activate_page_controls(page);
  process_page_timer_groups(page);
  if (page->HasSensorExpression()) arrange_page_controls(process_control_order_list(), page);
}

}  // namespace

bool CDynPropertyPage::GetServerMode() const noexcept {
  const CVQDlgTabCtrl* tab = GetTabCtrl();
  return tab && tab->GetServerMode() == 1;
}

CFitServer* CDynPropertyPage::GetSingleServer() const noexcept {
  return GetServerMode() ? GetTabCtrl()->GetPageServer() : nullptr;
}

int CDynPropertyPage::ActivateFocusItem(CWnd*) {
  if (!GetServerMode()) return 0;
  return kernel::focus_activator.activate_focus_item(GetSingleServer(), ::GetTickCount()) ? 1 : 0;
}

int CDynPropertyPage::GetContextItem(bool) {
  CFitServer* server = nullptr;
  if (m_hostServer) {
    server = m_hostServer();
  } else if (!GetServerMode()) {
    const CVQDlgTabCtrl* tab = GetTabCtrl();
    return (tab ? tab->GetServerMode() : 0) - 1;
  } else {
    server = GetSingleServer();
  }
  return kernel::focus_activator.activate_focus_item(server, ::GetTickCount()) ? 1 : 0;
}

namespace {

// A control of a run-time page took the focus: the page resolves the item
// the user works on.
void page_control_focused(HWND page, HWND control, bool from_outside) {
  auto* dynamic = dynamic_cast<CDynPropertyPage*>(CWnd::FromHandlePermanent(page));
  if (!dynamic) return;
  // the data entries of the page's host other than the control's go
  if (dynamic->GetColaborateWithUIServer())
    if (CVQApp* app = CVQApp::GetVQApp()) app->GetUIServer()->LogoutDataEntriesFromWnd(::GetParent(page), control, false);
  dynamic->GetContextItem(from_outside);
}

}  // namespace

void install_page_focus_context() { set_page_focus_context(&page_control_focused); }

int CDynPropertyPage::MaximizeWhenOnlyActive() const {
  return CVQPage::MaximizeWhenOnlyActive() != 0 || GetServerMode() ? 1 : 0;
}

BOOL CDynPropertyPage::OnSetActive() {
  inactive_dynamic_pages().remove(this);
  // a page of no page id of its type, active in its tab control, refreshes
  // the state of its controls
  const CVQDlgTabCtrl* tab = GetTabCtrl();
  if ((m_nIdentifier == 0 || PageIdentifier2PageId(m_nIdentifier) == -1) && tab && tab->GetLastActivatedPage() == this)
    m_server.Run(8, 0, 0, nullptr);
  // a control of one item makes it the item the user works on
  ActivateFocusItem(nullptr);
  const bool rebuilt = m_builder.HasNewControls();
  // the leaving unlinked the page: it takes the item its host gave it again
  m_bLeft = false;
  if (m_itemServer && m_server.GetServer(0) != m_itemServer.get()) m_server.link(m_itemServer.get(), 0, 0);
  // shown where the user works, the page's item is the focused one
  kernel::uiFocus_activator& activator = kernel::focus_activator;
  if (CFitServer* server = m_itemServer.get();
      server && GetColaborateWithUIServer() && IsOnTopView() && activator.recorded_server != server) {
    activator.SetFocusedServer(server, ::GetTickCount());
    activator.pending = false;
  }
  const BOOL result = CVQPage::OnSetActive();
  if (m_bSensorsReleased) {
    // bound again: each released sensor is evaluated at the next pass
    for (CFitDlgControl* c : m_builder.controls())
      if (c) c->sensor_controller().invalidate_all(*c);
    m_bSensorsReleased = false;
  }
  if (rebuilt) {
    m_builder.NotifyControlsCreated();
  } else {
    // valid again first (an update becomes pending), then the page mark is
    // cleared and each control runs its pending update once
    m_builder.NotifyPageActivated();
  }
  try {
    RunSetActiveCode();
  } catch (...) {
    // the failure goes to the caller; the controls are not left suspended
    try {
      activate_controls(this);
    } catch (...) {}
    throw;
  }
  activate_controls(this);
  RefreshBoundControls();
  return result;
}

BOOL CDynPropertyPage::OnKillActive(int flags) {
  // updates are suspended until the page comes back
  deactivate_page_controls(this);
  if (!m_bSensorsReleased) {
    for (CFitDlgControl* c : m_builder.controls())
      if (c) c->sensor_controller().run_forget_me_for_every_sensor(*c);
    m_bSensorsReleased = true;
  }
  if (HWND focus = ::GetFocus(); focus && m_hWnd && ::IsChild(m_hWnd, focus)) ::SetFocus(nullptr);
  m_builder.NotifyPageDeactivated(flags);
  // away, the page follows no item (it keeps the one it was given for its return)
  m_server.link(nullptr, 0, 0);
  m_bLeft = true;
  // the item the page made the cursor may go with the host: checked when idle
  if (GetServerMode() && m_pDocument) kernel::CursorItem::CheckFocusAndCursorOnIdle(m_pDocument->document_store());
  Inactive_dynamic_pages& list = inactive_dynamic_pages();
  if (std::find(list.pages.begin(), list.pages.end(), this) != list.pages.end()) return TRUE;
  list.pages.insert(list.pages.begin(), this);
  for (std::size_t i = list.limit; i < list.pages.size();) {
    CDynPropertyPage* page = list.pages[i];
    if (page->IsActualized()) {
      list.pages.erase(list.pages.begin() + static_cast<std::ptrdiff_t>(i));
      page->ResetPage();
    } else {
      ++i;
    }
  }
  return TRUE;
}

void CDynPropertyPage::ResetPage() {
  if (!IsActualized()) return;
  m_builder.DestroyControls();
  m_bSensorsReleased = false;
  m_pActualizedType = nullptr;
  m_nDefinitionId = -1;
  m_bGenerated = false;
  m_generatedRows.clear();
}

void CDynPropertyPage::PostNcDestroy() {
  m_builder.DestroyControls();
  CVQPage::PostNcDestroy();
}
