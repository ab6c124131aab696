#pragma once
// The small dialogs of a database project: the login ("This program is password
// protected."), the check-out question ("Version control"), the password change
// and the two "Database options".
//
// The login dialog (`CLoginDlg`, template 327, edits 1245 user and 1246 password),
// the check-out question (`CSSAskDialog`, template 326), the change-password
// dialog (`CModifyPassDlg`) and the database options of the project
// (`CDbSettingDialog`, template 321) and of the user (`CUserDbSettingDialog`, 24588).

#include <memory>
#include <string>

#include "dialogs/database_options.h"
#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT login_template = 327;
inline constexpr int IDC_LOGIN_USER = 1245;
inline constexpr int IDC_LOGIN_PASSWORD = 1246;
inline constexpr UINT ask_template = 326;
inline constexpr int IDC_ASK_TEXT = 1240;
inline constexpr int IDC_ASK_APPLY_TO_ALL = 1241;
inline constexpr UINT modify_pass_template = 328;
inline constexpr int IDC_OLD_PASSWORD = 1247;
inline constexpr int IDC_NEW_PASSWORD = 1248;
inline constexpr int IDC_REPEAT_PASSWORD = 1249;
inline constexpr UINT db_setting_template = 321;
inline constexpr UINT user_db_setting_template = 24588;
inline constexpr int IDC_DB_STATUS = 1242;
inline constexpr int IDC_MODE_NO_LOCKING = 1004;
inline constexpr int IDC_MODE_LOCK_ON_EDIT = 1005;
inline constexpr int IDC_MODE_LOCAL = 1006;
inline constexpr int IDC_MODE_3 = 1007;
inline constexpr int IDC_CHECK_IN_DISABLED = 1259;
inline constexpr int IDC_LEAVE_MASTER = 1260;
inline constexpr int IDC_CACHE_SIZE = 1253;
inline constexpr int IDC_USE_CURRENT_NAMES = 1251;
inline constexpr int IDC_USER_LOGIN_NAME = 1252;
inline constexpr int IDC_COMPUTER_NAME = 1029;
inline constexpr int IDC_REFRESH_RATE = 1247;
inline constexpr int IDC_READ_BUFFER = 1254;

class CLoginDlg : public CVQDialog {
public:
  explicit CLoginDlg(CWnd* parent = nullptr) : CVQDialog(login_template, parent) {}
  INT_PTR DoModal() override;
  // Runs the dialog with `user` filled in; on OK both receive the entries (true).
  bool Ask(std::string& user, std::string& password);

  CString m_strUser;
  CString m_strPassword;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()

private:
  std::unique_ptr<Dialog_template> m_template;
};

class CSSAskDialog : public CVQDialog {
public:
  explicit CSSAskDialog(CWnd* parent = nullptr) : CVQDialog(ask_template, parent) {}
  INT_PTR DoModal() override;
  // Asks `text`; `apply_to_all` gives the box's first state and receives its last.
  // IDYES, IDNO, or IDCANCEL when the window was closed otherwise.
  int Ask(const std::string& text, bool& apply_to_all);

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnYes();
  afx_msg void OnNo();
  DECLARE_MESSAGE_MAP()

private:
  void finish(int result);
  std::unique_ptr<Dialog_template> m_template;
  std::string m_text;
  bool m_apply_to_all = true;
};

class CModifyPassDlg : public CVQDialog {
public:
  explicit CModifyPassDlg(CWnd* parent = nullptr) : CVQDialog(modify_pass_template, parent) {}
  INT_PTR DoModal() override;

  CString m_strOld, m_strNew, m_strRepeated;

protected:
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

private:
  std::unique_ptr<Dialog_template> m_template;
};

// "Database options" of the project: on OK, Result() holds what the user chose;
// the caller applies the names and the two flags.
class CDbSettingDialog : public CVQDialog {
public:
  CDbSettingDialog(const Db_options_source& source, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  [[nodiscard]] const Db_options& Result() const noexcept { return m_options; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  afx_msg void OnAccessMode();
  DECLARE_MESSAGE_MAP()

private:
  void to_controls();
  void read_mode();
  Db_options m_options;
  std::unique_ptr<Dialog_template> m_template;
};

// "Database options" of the user: the data refresh rate; the caller stores it
// and saves the project on OK.
class CUserDbSettingDialog : public CVQDialog {
public:
  CUserDbSettingDialog(const Db_options_source& source, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  [[nodiscard]] const User_db_options& Result() const noexcept { return m_options; }

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  DECLARE_MESSAGE_MAP()

private:
  User_db_options m_options;
  std::unique_ptr<Dialog_template> m_template;
};
