#include "spreadsheet/grid/win/data_grid.h"

namespace {

std::unique_ptr<kernel::iSpreadsheet> new_sheet() {
  auto sheet = std::make_unique<kernel::iSpreadsheet>();
  sheet->sheet_attribs.SetHeadersVisible(true);
  sheet->sheet_attribs.SetInterfaceMode(false);
  sheet->SetActiveRange(1, 1, 10, 10);
  return sheet;
}

}  // namespace

Data_grid::Data_grid() : m_sheet(new_sheet()) {
  SetSpreadsheet(m_sheet.get());
  m_cells.set_size(10, 10);
}

Data_grid::~Data_grid() {
  // The window goes before the sheet it shows.
  CommitTextEdit();
  SetSpreadsheet(nullptr);
  if (m_hWnd) DestroyWindow();
}

void Data_grid::recreate_sheet() {
  std::unique_ptr<kernel::iSpreadsheet> fresh = new_sheet();
  SetSpreadsheet(fresh.get());
  m_sheet = std::move(fresh);
}

LRESULT Data_grid::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // Message 1026: the editor's navigation keys move the current cell.
  if (message == WM_USER + 2) {
    int column = 0, row = 0;
    const UINT key = static_cast<UINT>(wParam & 0xFF);
    if (key == VK_RETURN || key == VK_LEFT || key == VK_UP || key == VK_RIGHT || key == VK_DOWN) {
      IsEditingCell(column, row);
      EndCellEdit(false);
      if (column > 0 && row > 0) m_cells.set_current_cell(column - 1, row - 1, false);
      switch (key) {
        case VK_LEFT: m_cells.move_previous(); break;
        case VK_UP: m_cells.move_up(); break;
        case VK_DOWN: m_cells.move_down(); break;
        default: m_cells.move_next(); break;
      }
    }
    return 1;
  }
  return CSpreadsheetGrid::WindowProc(message, wParam, lParam);
}
