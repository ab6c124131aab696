/*
 * Hosts the drop-down calendar as a grid's cell editor and brings the ways an edit can end to one
 * call of the grid's EndCellEdit. The factory hands out an editor that already knows its grid;
 * create then resets the result, sets the date and makes the window. Enter and Escape reach
 * WindowProc, which stores a result code before the edit ends, while a lost focus ends the edit
 * with the code left as it was.
 */
#include "controls/pickers/win/sheet_date_edit.h"

#include <memory>

namespace {

std::unique_ptr<Sheet_date_editor> make_sheet_date_edit(CSpreadsheetGrid& grid) {
  auto editor = std::make_unique<CSheetDateEdit>();
  editor->SetGrid(&grid);
  return editor;
}

}  // namespace

CSheetDateEdit::~CSheetDateEdit() {
  m_pGrid = nullptr;
  if (m_hWnd) DestroyWindow();
}

bool CSheetDateEdit::create(HWND parent, const RECT& rect, const vq_date& date) {
  register_calendar_view_classes();
  m_nResult = calendar_view::result_none;
  // A null cell date opens the calendar at the current date.
  SetDate(date.IsNull() ? vq_date::Now() : date);
  if (!CWnd::CreateEx(WS_EX_DLGMODALFRAME, calendar_container_class, "",
                      WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_TABSTOP | 0x100, rect, CWnd::FromHandle(parent),
                      window_id))
    return false;
  return LayoutViews();
}

void CSheetDateEdit::end_grid_edit() {
  if (m_hWnd && ::GetCapture() == m_hWnd) ::ReleaseCapture();
  if (!m_pGrid || m_bEnding) return;
  // The flag stops a call that arrives while EndCellEdit runs, such as one from OnFocusLost, from
  // ending the same edit twice.
  m_bEnding = true;
  m_pGrid->EndCellEdit(false);
  m_bEnding = false;
}

LRESULT CSheetDateEdit::CloseWithResult(int code) {
  m_nResult = code;
  end_grid_edit();
  return 0;
}

void CSheetDateEdit::OnFocusLost() { end_grid_edit(); }

BOOL CSheetDateEdit::PreTranslateMessage(MSG* msg) {
  if (msg && msg->hwnd == m_hWnd && msg->message == WM_KEYDOWN &&
      (msg->wParam == VK_ESCAPE || msg->wParam == VK_RETURN || msg->wParam == VK_TAB)) {
    ::TranslateMessage(msg);
    ::DispatchMessageA(msg);
    // TRUE marks the message as done, since it was dispatched here already.
    return TRUE;
  }
  return CCalendarViewContainer::PreTranslateMessage(msg);
}

LRESULT CSheetDateEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETDLGCODE:
      // Enter and Escape are the calendar's, not its dialog's
      return DLGC_WANTALLKEYS | DLGC_WANTARROWS | DLGC_WANTTAB | DLGC_WANTCHARS;
    case WM_KEYDOWN:
      if (wParam == VK_RETURN) {
        CloseWithResult(calendar_view::result_chosen);
        return 0;
      }
      if (wParam == VK_ESCAPE) {
        CloseWithResult(calendar_view::result_cancelled);
        return 0;
      }
      break;
    default:
      break;
  }
  return CCalendarViewContainer::WindowProc(message, wParam, lParam);
}

void install_sheet_date_editor() { CSpreadsheetGrid::SetDateEditorFactory(&make_sheet_date_edit); }
