#include <windows.h>

#include "dialogs/win/database_dialogs.h"

#include <cstdlib>
#include <string_view>

namespace {

CString text_of(HWND dialog, int id) {
  HWND control = ::GetDlgItem(dialog, id);
  return CString(control ? AfxGetWindowText(control).c_str() : "");
}

// The entries are cleared from the edits once read, so no window keeps them.
void forget_edit(HWND dialog, int id) {
  if (HWND control = ::GetDlgItem(dialog, id)) ::SetWindowTextA(control, "");
}

// A number entry as the dialog's data exchange reads it; false (with the
// standard message, the entry focused) when it is not one.
bool read_number(HWND dialog, int id, long& value) {
  const std::string text = static_cast<LPCSTR>(text_of(dialog, id));
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  const bool blank_tail = end && std::string_view(end).find_first_not_of(" ") == std::string_view::npos;
  if (text.empty() || end == text.c_str() || !blank_tail) {
    AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
    if (HWND control = ::GetDlgItem(dialog, id)) ::SetFocus(control);
    return false;
  }
  value = number;
  return true;
}

void set_number(HWND dialog, int id, long value) {
  ::SetDlgItemTextA(dialog, id, std::to_string(value).c_str());
}

void set_check(HWND dialog, int id, bool on) { ::CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
bool checked(HWND dialog, int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void enable(HWND dialog, int id, bool on) {
  if (HWND control = ::GetDlgItem(dialog, id)) ::EnableWindow(control, on ? TRUE : FALSE);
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

BEGIN_MESSAGE_MAP(CDbSettingDialog, CVQDialog)
ON_BN_CLICKED(IDC_MODE_NO_LOCKING, OnAccessMode)
ON_BN_CLICKED(IDC_MODE_LOCK_ON_EDIT, OnAccessMode)
ON_BN_CLICKED(IDC_MODE_LOCAL, OnAccessMode)
END_MESSAGE_MAP()

CDbSettingDialog::CDbSettingDialog(const Db_options_source& source, CWnd* parent)
    : CVQDialog(db_setting_template, parent), m_options(db_options_of(source)) {}

INT_PTR CDbSettingDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>("Database options", 267, 242, dialog_style);
  m_template->add("STATIC", "", IDC_DB_STATUS, 12, 7, 242, 32, SS_LEFT);
  m_template->add("BUTTON", "Database access mode", 0xFFFF, 7, 44, 253, 64, BS_GROUPBOX);
  m_template->add("BUTTON", "Always connected, no locking", IDC_MODE_NO_LOCKING, 16, 57, 200, 10,
                  BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
  m_template->add("BUTTON", "Always connected, lock on edit", IDC_MODE_LOCK_ON_EDIT, 16, 71, 200, 10,
                  BS_AUTORADIOBUTTON);
  m_template->add("BUTTON", "Local file, synchronize on demand", IDC_MODE_LOCAL, 16, 85, 200, 10, BS_AUTORADIOBUTTON);
  // a fourth mode of the group, never shown
  m_template->add("BUTTON", "mode 3", IDC_MODE_3, 220, 85, 30, 10, BS_AUTORADIOBUTTON);
  m_template->add("BUTTON", "Check In disabled", IDC_CHECK_IN_DISABLED, 16, 114, 120, 10,
                  BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP);
  m_template->add("BUTTON", "Leave Master Version", IDC_LEAVE_MASTER, 140, 114, 120, 10, BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("STATIC", "Cache size (in items)", 0xFFFF, 16, 132, 100, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_CACHE_SIZE, 120, 130, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "Use current computer/user name", IDC_USE_CURRENT_NAMES, 16, 152, 200, 10,
                  BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("STATIC", "User login name", 0xFFFF, 16, 170, 100, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_USER_LOGIN_NAME, 120, 168, 130, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("STATIC", "Computer name", 0xFFFF, 16, 188, 100, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_COMPUTER_NAME, 120, 186, 130, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 156, 221, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 210, 221, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

void CDbSettingDialog::to_controls() {
  for (const int id : {IDC_MODE_NO_LOCKING, IDC_MODE_LOCK_ON_EDIT, IDC_MODE_LOCAL, IDC_MODE_3})
    set_check(m_hWnd, id, id - IDC_MODE_NO_LOCKING == m_options.access_mode);
  set_check(m_hWnd, IDC_CHECK_IN_DISABLED, m_options.check_in_disabled);
  set_check(m_hWnd, IDC_LEAVE_MASTER, m_options.leave_master_version);
  enable(m_hWnd, IDC_CHECK_IN_DISABLED, m_options.check_in_disabled_enabled);
  enable(m_hWnd, IDC_LEAVE_MASTER, m_options.leave_master_version_enabled);
}

void CDbSettingDialog::read_mode() {
  m_options.access_mode = -1;
  for (const int id : {IDC_MODE_NO_LOCKING, IDC_MODE_LOCK_ON_EDIT, IDC_MODE_LOCAL, IDC_MODE_3})
    if (checked(m_hWnd, id)) m_options.access_mode = id - IDC_MODE_NO_LOCKING;
  m_options.check_in_disabled = checked(m_hWnd, IDC_CHECK_IN_DISABLED);
  m_options.leave_master_version = checked(m_hWnd, IDC_LEAVE_MASTER);
}

BOOL CDbSettingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_DB_STATUS), m_options.status.c_str());
  if (HWND hidden = ::GetDlgItem(m_hWnd, IDC_MODE_3)) ::ShowWindow(hidden, SW_HIDE);
  enable(m_hWnd, IDC_MODE_NO_LOCKING, m_options.always_connected_enabled);
  enable(m_hWnd, IDC_MODE_LOCK_ON_EDIT, m_options.always_connected_enabled);
  set_number(m_hWnd, IDC_CACHE_SIZE, m_options.cache_size);
  set_check(m_hWnd, IDC_USE_CURRENT_NAMES, m_options.use_current_names);
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_USER_LOGIN_NAME), m_options.user_name.c_str());
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_COMPUTER_NAME), m_options.computer_name.c_str());
  to_controls();
  const int mode = m_options.access_mode;
  apply_access_mode(m_options, mode);
  to_controls();
  return TRUE;
}

void CDbSettingDialog::OnAccessMode() {
  const int previous = m_options.access_mode;
  read_mode();
  apply_access_mode(m_options, previous);
  to_controls();
}

void CDbSettingDialog::OnOK() {
  long cache = 0;
  if (!read_number(m_hWnd, IDC_CACHE_SIZE, cache)) return;
  read_mode();
  m_options.cache_size = bounded_cache_size(static_cast<int>(cache));
  m_options.use_current_names = checked(m_hWnd, IDC_USE_CURRENT_NAMES);
  m_options.user_name = static_cast<LPCSTR>(text_of(m_hWnd, IDC_USER_LOGIN_NAME));
  m_options.computer_name = static_cast<LPCSTR>(text_of(m_hWnd, IDC_COMPUTER_NAME));
  EndDialog(IDOK);
}

BEGIN_MESSAGE_MAP(CUserDbSettingDialog, CVQDialog)
END_MESSAGE_MAP()

CUserDbSettingDialog::CUserDbSettingDialog(const Db_options_source& source, CWnd* parent)
    : CVQDialog(user_db_setting_template, parent), m_options(user_db_options_of(source)) {}

INT_PTR CUserDbSettingDialog::DoModal() {
  m_template = std::make_unique<Dialog_template>("Database options", 226, 119, dialog_style);
  m_template->add("STATIC", "", IDC_DB_STATUS, 7, 7, 212, 32, SS_LEFT);
  const char* labels[] = {"Data refresh rate (in sec.)", "Cache size (in items)", "DB read buffer"};
  const int ids[] = {IDC_REFRESH_RATE, IDC_CACHE_SIZE, IDC_READ_BUFFER};
  for (int i = 0; i < 3; ++i) {
    const short y = static_cast<short>(46 + 16 * i);
    m_template->add("STATIC", labels[i], 0xFFFF, 7, y, 110, 8, SS_LEFT);
    m_template->add("EDIT", "", static_cast<WORD>(ids[i]), 120, static_cast<short>(y - 2), 60, 12,
                    ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  }
  m_template->add("BUTTON", "OK", IDOK, 115, 98, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 169, 98, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CUserDbSettingDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_DB_STATUS), m_options.status.c_str());
  set_number(m_hWnd, IDC_REFRESH_RATE, m_options.refresh_rate_s);
  set_number(m_hWnd, IDC_CACHE_SIZE, m_options.cache_size);
  set_number(m_hWnd, IDC_READ_BUFFER, m_options.read_buffer);
  return TRUE;
}

void CUserDbSettingDialog::OnOK() {
  long rate = 0, cache = 0, buffer = 0;
  if (!read_number(m_hWnd, IDC_REFRESH_RATE, rate) || !read_number(m_hWnd, IDC_CACHE_SIZE, cache) ||
      !read_number(m_hWnd, IDC_READ_BUFFER, buffer))
    return;
  m_options.refresh_rate_s = rate;
  m_options.cache_size = static_cast<int>(cache);
  m_options.read_buffer = static_cast<int>(buffer);
  EndDialog(IDOK);
}
