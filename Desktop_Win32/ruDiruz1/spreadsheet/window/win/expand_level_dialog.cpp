/*
 * Asks for a level in a modal dialog built anew for each call, so the field starts at "1", and
 * hands the text back as typed, with no check that it is a number.
 */
#include "spreadsheet/window/win/expand_level_dialog.h"

#include "spreadsheet/window/expand_level_dialog_res.h"

Expand_to_level_dialog::Expand_to_level_dialog(CWnd* parent) : CDialog(IDD_EXPAND_TO_LEVEL, parent) {}

BEGIN_MESSAGE_MAP(Expand_to_level_dialog, CDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

void Expand_to_level_dialog::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_EXPAND_LEVEL, m_level);
  DDV_MaxChars(pDX, m_level, 2);
}

void Expand_to_level_dialog::OnShowWindow(BOOL show, UINT status) {
  CWnd::OnShowWindow(show, status);
  HWND edit = ::GetDlgItem(m_hWnd, IDC_EXPAND_LEVEL);
  if (!edit) return;
  ::SetFocus(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
}

bool Expand_to_level_prompt::ask_level(std::string& text) {
  Expand_to_level_dialog dialog(m_parent);
  // Any ending but OK leaves the caller's text as it was.
  if (dialog.DoModal() != IDOK) return false;
  text = dialog.m_level.GetString();
  return true;
}
