#include "grids/entity/win/entity_grid_control.h"

#include <utility>

CEntityGridControl::CEntityGridControl(std::unique_ptr<CEntityItemFactory> factory)
    : m_grid(std::make_unique<CFitEntityGrid>(std::move(factory))) {
  // the grid keeps its scroll bar; the frame is the host's
  SetGridStyle(WS_VSCROLL);
  SetDialogCode(0x85);
  m_pGrid = m_grid.get();
}

CEntityGridControl::~CEntityGridControl() {
  // the grid before the host
  m_pGrid = nullptr;
  m_grid.reset();
}

void CEntityGridControl::set_read_only(bool on) {
  CEntityItemFactory& factory = m_grid->factory();
  if (factory.IsDisabled() == on) return;
  // a value being typed goes in before the cells lose their editing
  if (on && m_grid->m_hWnd) (void)m_grid->EndEdit(true);
  factory.SetDisabled(on);
  // the cells are made again, editable or not
  m_grid->grid().RefreshContents();
  if (m_grid->m_hWnd) ::InvalidateRect(m_grid->m_hWnd, nullptr, FALSE);
}

bool CEntityGridControl::UpdateState(bool force) {
  if ((GetFlags() & control_flags::evaluated) && !force) return false;
  if (GetPageMark() == 2) return false;
  const int next = EvaluateState();
  if (next == GetState()) return false;
  if (next != control_state::disabled) {
    if (CFitDlgControl::UpdateState(true)) set_read_only(false);
    return false;
  }
  set_read_only(true);
  // the window stays enabled: the user still scrolls and selects
  if (GetState() == control_state::hidden && m_hWnd) {
    ShowWindow(SW_SHOWNA);
    OnPageActivated();
  }
  return SetState(control_state::disabled);
}

void CEntityGridControl::ReleaseMouse() {
  if (m_grid->m_hWnd && ::GetCapture() == m_grid->m_hWnd) ::ReleaseCapture();
  CFitDlgControl::ReleaseMouse();
  LogoutDataEntry();
}

void CEntityGridControl::SetHidden(bool hidden) {
  CFitDlgControl::SetHidden(hidden);
  m_grid->factory().SetActive(false);
  if (m_grid->m_hWnd) ::InvalidateRect(m_grid->m_hWnd, nullptr, FALSE);
}

void CEntityGridControl::OnPageActivated() {
  CFitDlgControl::OnPageActivated();
  m_grid->factory().SetFullResync(true);
}

CFitEntityGrid* entity_grid_of(CWnd* window) {
  if (auto* grid = dynamic_cast<CFitEntityGrid*>(window)) return grid;
  if (auto* control = dynamic_cast<CEntityGridControl*>(window)) return &control->GetEntityGrid();
  return nullptr;
}
