// The in-place text editor of kernel sheet grids on the Basic editor's
// engine. The grid makes it through its cell editor factory and talks to it
// as to an edit control (text, selection, modify flag, lines, EN_CHANGE);
// the editor asks the cell's and the sheet's handlers before the first
// change ("OnStartEdit") and hands them every key first ("OnEditKeyDown"),
// with the text typed so far in "UserInput".
#pragma once

#include <string>

#include "editor/text/basic_editor.h"
#include "editor/window/edit_text_window.h"

class CSpreadsheetGrid;
namespace kernel {
class iSpreadsheet;
}

class CSpreadsheetEditor : public CBasicEditor {
public:
  CSpreadsheetEditor() = default;
  ~CSpreadsheetEditor() override;

  void SetSpreadsheet(kernel::iSpreadsheet* sheet) noexcept { m_sheet = sheet; }
  void SetGrid(CSpreadsheetGrid* grid) noexcept { m_grid = grid; }
  [[nodiscard]] kernel::iSpreadsheet* spreadsheet() const noexcept { return m_sheet; }
  [[nodiscard]] CSpreadsheetGrid* grid() const noexcept { return m_grid; }
  // The grid window lives and shows a sheet.
  [[nodiscard]] bool attached() const;

  // A key to the cell's and then the sheet's key handler; true when one
  // handled it (the editor does nothing more with it). A handled key while
  // the sheet queued a row removal or a resumed edit ends the edit without
  // writing the text into the cell.
  bool HandleCellKey(int key);
  // The cell's "OnStartEdit", else the sheet's when it has one; true without either.
  bool may_modify() override;
  // The caret's line in sight: when it lies above or below the grid's
  // cells, the grid's rows scroll by the pixels missing and the editor
  // moves with them. Nothing while not attached.
  void KeepCaretLineInGrid();

private:
  kernel::iSpreadsheet* m_sheet = nullptr;
  CSpreadsheetGrid* m_grid = nullptr;
};

class CSheetCellEdit final : public Edit_text_window {
public:
  CSheetCellEdit();
  BOOL CreateCell(CSpreadsheetGrid& grid, DWORD style, const RECT& rect, UINT id);
  [[nodiscard]] CSpreadsheetEditor& cell_editor() noexcept { return static_cast<CSpreadsheetEditor&>(editor()); }
  [[nodiscard]] bool modified() const noexcept { return m_modified; }

protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override { delete this; }

private:
  // A new edit: the editor is bound again to the grid, its sheet and Basic.
  void start_edit(const char* text);
  void note_change();
  CSpreadsheetGrid* m_grid = nullptr;
  std::string m_shown;  // the text as it was after the last message
  bool m_modified = false;
};

// The factory the program gives the sheet grids at start-up.
HWND make_sheet_cell_edit(CSpreadsheetGrid& grid, DWORD style, const RECT& rect, UINT id);
void install_sheet_cell_editor();
