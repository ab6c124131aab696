#include <windows.h>

#include "dialogs/win/database_dialogs.h"

namespace {

CString text_of(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return CString(control ? AfxGetWindowText(control).c_str() : "");
}

// The entries are cleared from the edits once read, so no window keeps them.
void forget_edit(HWND dialog, int id) {
  if (HWND control = ::GetDlgItem(dialog, id)) ::SetWindowTextA(control, "");
}

constexpr DWORD dialog_style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr int entry_limit = 30;

}  // namespace

BEGIN_MESSAGE_MAP(CLoginDlg, CVQDialog)
ON_WM_SHOWWINDOW()
END_MESSAGE_MAP()

INT_PTR CLoginDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Kavra 10.1", 188, 87, dialog_style, "MS Sans Serif", 8);
  m_template->add("STATIC", "This program is password protected.  \nPlease enter your username and password to continue.",
                  0xFFFF, 7, 7, 174, 20, SS_LEFT);
  m_template->add("STATIC", "User", 0xFFFF, 7, 32, 40, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_LOGIN_USER, 50, 30, 131, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("STATIC", "Password", 0xFFFF, 7, 48, 40, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_LOGIN_PASSWORD, 50, 46, 131, 12,
                  ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 77, 66, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 131, 66, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CLoginDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText("Kavra 10.1");
  ::SendDlgItemMessageA(m_hWnd, IDC_LOGIN_USER, EM_LIMITTEXT, entry_limit, 0);
  ::SendDlgItemMessageA(m_hWnd, IDC_LOGIN_PASSWORD, EM_LIMITTEXT, entry_limit, 0);
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_LOGIN_USER), m_strUser);
  return TRUE;
}

void CLoginDlg::OnShowWindow(BOOL show, UINT status) {
  Default();
  if (show && !m_strUser.IsEmpty()) {
    ::SetDlgItemTextA(m_hWnd, IDC_LOGIN_PASSWORD, "");
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_LOGIN_PASSWORD));
  }
}

void CLoginDlg::OnOK() {
  m_strUser = text_of(m_hWnd, IDC_LOGIN_USER);
  m_strPassword = text_of(m_hWnd, IDC_LOGIN_PASSWORD);
  forget_edit(m_hWnd, IDC_LOGIN_PASSWORD);
  EndDialog(IDOK);
}

bool CLoginDlg::Ask(std::string& user, std::string& password) {
  m_strUser = user.c_str();
  m_strPassword.Empty();
  if (DoModal() != IDOK) return false;
  user = static_cast<LPCSTR>(m_strUser);
  password = static_cast<LPCSTR>(m_strPassword);
  m_strPassword.Empty();
  return true;
}

BEGIN_MESSAGE_MAP(CSSAskDialog, CVQDialog)
ON_BN_CLICKED(IDYES, OnYes)
ON_BN_CLICKED(IDNO, OnNo)
END_MESSAGE_MAP()

INT_PTR CSSAskDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>("Version control", 220, 90, dialog_style);
  m_template->add("STATIC", "", IDC_ASK_TEXT, 7, 7, 206, 40, SS_LEFT);
  m_template->add("BUTTON", "Apply to all items", IDC_ASK_APPLY_TO_ALL, 7, 52, 120, 10,
                  BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("BUTTON", "&Yes", IDYES, 109, 69, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "&No", IDNO, 163, 69, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CSSAskDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_ASK_TEXT), m_text.c_str());
  ::CheckDlgButton(m_hWnd, IDC_ASK_APPLY_TO_ALL, m_apply_to_all ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CSSAskDialog::finish(int result) {
  m_apply_to_all = ::IsDlgButtonChecked(m_hWnd, IDC_ASK_APPLY_TO_ALL) == BST_CHECKED;
  EndDialog(result);
}

void CSSAskDialog::OnYes() { finish(IDYES); }
void CSSAskDialog::OnNo() { finish(IDNO); }

int CSSAskDialog::Ask(const std::string& text, bool& apply_to_all) {
  m_text = text;
  m_apply_to_all = apply_to_all;
  const INT_PTR result = DoModal();
  if (result == IDYES || result == IDNO) {
    apply_to_all = m_apply_to_all;
    return static_cast<int>(result);
  }
  return IDCANCEL;
}

BEGIN_MESSAGE_MAP(CModifyPassDlg, CVQDialog)
END_MESSAGE_MAP()

INT_PTR CModifyPassDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Change password", 200, 86, dialog_style);
  const char* labels[] = {"Old password", "New password", "Retype new password"};
  const int ids[] = {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD};
  for (int i = 0; i < 3; ++i) {
    const short y = static_cast<short>(9 + 16 * i);
    m_template->add("STATIC", labels[i], 0xFFFF, 7, y, 80, 8, SS_LEFT);
    m_template->add("EDIT", "", static_cast<WORD>(ids[i]), 90, static_cast<short>(y - 2), 103, 12,
                    ES_PASSWORD | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  }
  m_template->add("BUTTON", "OK", IDOK, 89, 65, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 143, 65, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

void CModifyPassDlg::OnOK() {
  m_strOld = text_of(m_hWnd, IDC_OLD_PASSWORD);
  m_strNew = text_of(m_hWnd, IDC_NEW_PASSWORD);
  m_strRepeated = text_of(m_hWnd, IDC_REPEAT_PASSWORD);
  for (const int id : {IDC_OLD_PASSWORD, IDC_NEW_PASSWORD, IDC_REPEAT_PASSWORD}) forget_edit(m_hWnd, id);
  EndDialog(IDOK);
}
