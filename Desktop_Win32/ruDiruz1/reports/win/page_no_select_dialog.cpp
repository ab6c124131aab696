/*
 * Builds the dialog in memory, shows the page it was given and replaces that number when OK finds
 * a valid one, so after Cancel the getter still answers the starting page.
 */
#include "reports/win/page_no_select_dialog.h"

#include <cstdlib>
#include <string>

CPageNoSelectDlg::CPageNoSelectDlg(int page_number, int page_count, CWnd* parent)
    : CVQDialog(0u, parent), m_page(page_number), m_count(page_count) {}

INT_PTR CPageNoSelectDlg::DoModal() {
  // Held in a member because the template must outlive this statement: the dialog is created from
  // it inside CDialog::DoModal.
  m_template = std::make_unique<Dialog_template>("Go to Page", 150, 52,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("STATIC", ("&Page (1 to " + std::to_string(m_count) + "):").c_str(), 0xFFFF, 7, 9, 70, 10, SS_LEFT);
  m_template->add("EDIT", "", number_id, 80, 7, 62, 13, ES_NUMBER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 38, 30, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 92, 30, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CPageNoSelectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND edit = ::GetDlgItem(m_hWnd, number_id);
  ::SetWindowTextA(edit, std::to_string(m_page).c_str());
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  ::SetFocus(edit);
  // FALSE keeps the focus set above; TRUE would let the dialog manager choose.
  return FALSE;
}

void CPageNoSelectDlg::OnOK() {
  char text[16] = {};
  ::GetDlgItemTextA(m_hWnd, number_id, text, sizeof text);
  char* end = nullptr;
  const long n = std::strtol(text, &end, 10);
  // An empty field leaves end at text, and "12a" stops at the a; both are refused, as is 8 of 7
  // pages.
  if (end == text || *end != '\0' || n < 1 || n > m_count) {
    const std::string note = "Enter a page number from 1 to " + std::to_string(m_count) + ".";
    ::MessageBoxA(m_hWnd, note.c_str(), "Go to Page", MB_OK | MB_ICONEXCLAMATION);
    ::SetFocus(::GetDlgItem(m_hWnd, number_id));
    return;
  }
  m_page = static_cast<int>(n);
  CDialog::OnOK();
}
