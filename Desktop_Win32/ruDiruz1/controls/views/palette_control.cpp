#include "controls/views/palette_control.h"

BEGIN_MESSAGE_MAP(CPaletteControl, CWnd)
ON_WM_PAINT()
END_MESSAGE_MAP()

CPaletteControl::CPaletteControl(CColorManager* manager) { SetOwnerList(manager); }

CPaletteControl::~CPaletteControl() {
  if (m_pManager) m_pManager->RemovePaletteControl(this);
}

void CPaletteControl::SetOwnerList(CColorManager* manager) {
  if (m_pManager) m_pManager->RemovePaletteControl(this);
  m_pManager = manager;
  if (m_pManager) m_pManager->AddPaletteControl(this);
}

void CPaletteControl::InvalidatePalette() {
  ++m_nRepaints;
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CPaletteControl::OnPaint() {
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNFACE));
  if (m_pManager) {
    const int list = m_pManager->GetPaletteMode();
    const int count = m_pManager->GetColorCount(list);
    const int columns = std::max<int>(rc.right / cell_value, 1);
    for (int i = 0; i < count; ++i) {
      RECT cell{(i % columns) * cell_value, (i / columns) * cell_value, 0, 0};
      cell.right = cell.left + cell_value - 1;
      cell.bottom = cell.top + cell_value - 1;
      HBRUSH brush = ::CreateSolidBrush(m_pManager->GetColor(i, list));
      ::FillRect(dc, &cell, brush);
      ::DeleteObject(brush);
    }
  }
  ::EndPaint(m_hWnd, &ps);
}
