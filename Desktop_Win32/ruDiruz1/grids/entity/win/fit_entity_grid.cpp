#include "grids/entity/win/fit_entity_grid.h"

CFitEntityGrid::CFitEntityGrid(std::unique_ptr<CEntityItemFactory> factory) : m_factory(std::move(factory)) {
  grid().SetFactory(m_factory.get());
}

CFitEntityGrid::~CFitEntityGrid() {
  grid().SetFactory(nullptr);
  if (m_hWnd) DestroyWindow();
}

void CFitEntityGrid::Open() {
  m_factory->LoadState();
  m_factory->ReloadRows();
  grid().UpdateLayout();
  update_scroll_bar();
  // a grid opened on the page in view runs its row-select action from now on
  if (m_hWnd) m_factory->SetActive(::IsWindowVisible(m_hWnd) != FALSE);
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}
