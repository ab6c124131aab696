#pragma once
// The date editor of the sheet grids' date cells: the drop-down calendar as
// a child window under the cell. A day chosen, Enter, or the focus going
// elsewhere ends the grid's edit with the date shown; Escape and a press
// outside cancel it. The grid makes one through the factory that
// `install_sheet_date_editor` sets at start-up.

#include "controls/pickers/win/calendar_view.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"

class CSheetDateEdit : public CCalendarViewContainer, public Sheet_date_editor {
public:
  static constexpr UINT window_id = 2;

  CSheetDateEdit() = default;
  ~CSheetDateEdit() override;

  void SetGrid(CSpreadsheetGrid* grid) noexcept { m_pGrid = grid; }
  [[nodiscard]] CSpreadsheetGrid* GetGrid() const noexcept { return m_pGrid; }
  // Stores the code, lets the mouse go and ends the grid's edit.
  LRESULT CloseWithResult(int code) override;

  // --- the grid's date editor
  bool create(HWND parent, const RECT& rect, const vq_date& date) override;
  [[nodiscard]] HWND window() const override { return m_hWnd; }
  [[nodiscard]] vq_date date() const override { return GetDate(); }
  [[nodiscard]] int result() const override { return GetResult(); }

  // Enter, Escape and Tab are the calendar's, before a dialog takes them.
  BOOL PreTranslateMessage(MSG* msg) override;

protected:
  void OnFocusLost() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void end_grid_edit();
  CSpreadsheetGrid* m_pGrid = nullptr;
  bool m_bEnding = false;
};

// The sheet grids open their date cells in a CSheetDateEdit from now on.
void install_sheet_date_editor();
