/*
 * Asks the user to pick one repository from a list box and hands the choice back as a row number.
 * DoModal builds the template in memory and runs the dialog, OnInitDialog fills the list from
 * m_names in order, and OnOK stores the row in m_nSelected.
 */
#include <windows.h>

#include "dialogs/win/select_repository_dialog.h"

INT_PTR CSelectRepositoryDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>("Remove Repository", 186, 150,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                 "MS Sans Serif", 8);
  // unsorted: a row is the repository's place in the document
  m_template->add("LISTBOX", "", IDC_REPOSITORY_LIST, 7, 7, 172, 115,
                  LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 70, 129, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 129, 129, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CSelectRepositoryDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_REPOSITORY_LIST);
  for (const std::string& name : m_names) AfxSendTextMessage(list, LB_ADDSTRING, 0, name);
  return TRUE;
}

void CSelectRepositoryDialog::OnOK() {
  const LRESULT at = ::SendMessageA(::GetDlgItem(m_hWnd, IDC_REPOSITORY_LIST), LB_GETCURSEL, 0, 0);
  // OK closes the dialog even with no row selected, so the caller has to check for -1 besides the
  // result of DoModal.
  m_nSelected = at == LB_ERR ? -1 : static_cast<int>(at);
  CDialog::OnOK();
}
