#include <windows.h>

#include "dialogs/win/find_in_files_dialog.h"

namespace {

struct Switch {
  int id;
  int CFindInFilesDlg::*member;
};
constexpr Switch switches[] = {
    {IDC_FIND_WHOLE_WORD, &CFindInFilesDlg::m_bWholeWord},   {IDC_FIND_MATCH_CASE, &CFindInFilesDlg::m_bMatchCase},
    {IDC_FIND_LOCAL_ONLY, &CFindInFilesDlg::m_bLocalOnly},   {IDC_FIND_INVARIANTS, &CFindInFilesDlg::m_bInvariants},
    {IDC_FIND_MODULES, &CFindInFilesDlg::m_bModules},        {IDC_FIND_USER_INTERFACE, &CFindInFilesDlg::m_bUserInterface},
    {IDC_FIND_TEMPLATES, &CFindInFilesDlg::m_bTemplates}};

}  // namespace

INT_PTR CFindInFilesDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Find in project files", 262, 118,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                 "MS Sans Serif", 8);
  m_template->add("STATIC", "Search &for:", 0xFFFF, 7, 9, 46, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_FIND_TEXT, 56, 7, 199, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "Search options", 0xFFFF, 7, 26, 121, 62, BS_GROUPBOX);
  m_template->add("BUTTON", "Match &whole word only", IDC_FIND_WHOLE_WORD, 14, 39, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "Match &case", IDC_FIND_MATCH_CASE, 14, 54, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "Only local items", IDC_FIND_LOCAL_ONLY, 14, 69, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "Search in...", 0xFFFF, 134, 26, 121, 62, BS_GROUPBOX);
  m_template->add("BUTTON", "Type &invariants", IDC_FIND_INVARIANTS, 141, 37, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "&Basic modules", IDC_FIND_MODULES, 141, 49, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "&User interface", IDC_FIND_USER_INTERFACE, 141, 61, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "Class &templates", IDC_FIND_TEMPLATES, 141, 73, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 151, 97, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 205, 97, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CFindInFilesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (HWND edit = ::GetDlgItem(m_hWnd, IDC_FIND_TEXT)) AfxSetWindowText(edit, static_cast<LPCSTR>(m_strText));
  for (const Switch& s : switches) ::CheckDlgButton(m_hWnd, s.id, this->*s.member ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CFindInFilesDlg::OnOK() {
  HWND edit = ::GetDlgItem(m_hWnd, IDC_FIND_TEXT);
  m_strText = CString(edit ? AfxGetWindowText(edit).c_str() : "");
  for (const Switch& s : switches) this->*s.member = ::IsDlgButtonChecked(m_hWnd, s.id) == BST_CHECKED ? 1 : 0;
  CDialog::OnOK();
}
