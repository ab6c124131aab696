/*
 * Shows a modal list of rows and turns the row picked into a setting string through a callback.
 * Select runs DoModal, which builds the template in memory; OnInitDialog then fills the list.
 * OnDestroy copies the selected text into m_strChosen, because Select reads it only after the
 * window is gone.
 */
#include <windows.h>

#include "dialogs/win/db_select_dialog.h"

BEGIN_MESSAGE_MAP(CDbSelectDialog, CVQDialog)
ON_LBN_DBLCLK(IDC_DB_ENGINES, OnDblclkEngines)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CDbSelectDialog::CDbSelectDialog(std::vector<std::string> rows, Setting_of setting_of, CWnd* parent)
    : CVQDialog(db_select_template, parent), m_rows(std::move(rows)), m_setting_of(std::move(setting_of)) {}

INT_PTR CDbSelectDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>("Select database engine", 186, 96,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("LISTBOX", "", IDC_DB_ENGINES, 7, 7, 115, 82,
                  LBS_SORT | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 129, 7, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 129, 24, 50, 14, WS_TABSTOP);
  // The template stays in a member because DoModal still reads it after this call.
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CDbSelectDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_DB_ENGINES);
  ::SendMessageA(list, LB_RESETCONTENT, 0, 0);
  for (const std::string& row : m_rows) AfxSendTextMessage(list, LB_ADDSTRING, 0, row);
  // the list is sorted: the first row after sorting
  if (::SendMessageA(list, LB_GETCOUNT, 0, 0) > 0) ::SendMessageA(list, LB_SETCURSEL, 0, 0);
  return TRUE;
}

void CDbSelectDialog::OnDblclkEngines() { EndDialog(IDOK); }

void CDbSelectDialog::OnDestroy() {
  // WM_DESTROY reaches the dialog before its children are destroyed, so the list can still be
  // asked. This also runs after Cancel, which is why Select checks for IDOK itself.
  HWND list = ::GetDlgItem(m_hWnd, IDC_DB_ENGINES);
  const LRESULT at = list ? ::SendMessageA(list, LB_GETCURSEL, 0, 0) : LB_ERR;
  m_strChosen.Empty();
  if (at != LB_ERR) {
    m_strChosen = AfxGetListBoxText(list, static_cast<WPARAM>(at)).c_str();
  }
  Default();
}

CString CDbSelectDialog::Select() {
  // Cancel, no selected row and a missing callback give the same empty string.
  if (DoModal() != IDOK || m_strChosen.IsEmpty() || !m_setting_of) return CString();
  return CString(m_setting_of(std::string(static_cast<LPCSTR>(m_strChosen))).c_str());
}
