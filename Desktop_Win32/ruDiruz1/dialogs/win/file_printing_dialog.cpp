#include "dialogs/win/file_printing_dialog.h"

#include <vector>

#include "platform/afx/afx_dlg.h"

namespace {

std::string item_text(HWND dialog, int id) {
  const HWND item = ::GetDlgItem(dialog, id);
  const int length = item ? ::GetWindowTextLengthA(item) : 0;
  std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
  if (item) ::GetWindowTextA(item, text.data(), length + 1);
  return text.data();
}

std::optional<std::string> registry_text(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (::RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ) return {};
  std::vector<char> text(size + 1, '\0');
  if (::RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &size) != ERROR_SUCCESS)
    return {};
  return std::string(text.data());
}

bool set_registry_text(HKEY key, const char* name, const std::string& value) {
  return ::RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

}  // namespace

std::optional<Ending_strings> stored_ending_strings() {
  HKEY key = nullptr;
  if (::RegOpenKeyExA(HKEY_CURRENT_USER, ending_strings_key, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  const std::optional<std::string> line = registry_text(key, "EndLine");
  const std::optional<std::string> page = registry_text(key, "EndPage");
  ::RegCloseKey(key);
  if (!line || !page) return {};
  return Ending_strings{*line, *page};
}

bool store_ending_strings(const Ending_strings& strings) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (::RegCreateKeyExA(HKEY_CURRENT_USER, ending_strings_key, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                        nullptr, &key, &disposition) != ERROR_SUCCESS)
    return false;
  const bool line = set_registry_text(key, "EndLine", strings.end_line);
  const bool page = set_registry_text(key, "EndPage", strings.end_page);
  ::RegCloseKey(key);
  return line && page;
}

BEGIN_MESSAGE_MAP(CFilePrintingDlg, CVQDialog)
ON_BN_CLICKED(CFilePrintingDlg::browse_id, OnBrowse)
END_MESSAGE_MAP()

INT_PTR CFilePrintingDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Printing to file", 220, 86,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                 "MS Sans Serif", 8);
  Dialog_template& t = *m_template;
  t.add("STATIC", "File name:", 0xFFFF, 7, 9, 40, 8, SS_LEFT);
  t.add("EDIT", "", file_name_id, 50, 7, 110, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("BUTTON", "Browse ...", browse_id, 163, 6, 50, 14, WS_TABSTOP);
  t.add("STATIC", "End line chars", 0xFFFF, 7, 29, 60, 8, SS_LEFT);
  t.add("EDIT", "", end_line_id, 70, 27, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("STATIC", "End page chars", 0xFFFF, 7, 47, 60, 8, SS_LEFT);
  t.add("EDIT", "", end_page_id, 70, 45, 60, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("BUTTON", "OK", IDOK, 108, 66, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  t.add("BUTTON", "Cancel", IDCANCEL, 163, 66, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CFilePrintingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::SetDlgItemTextA(m_hWnd, file_name_id, m_strFileName.c_str());
  ::SetDlgItemTextA(m_hWnd, end_line_id, m_strEndLine.c_str());
  ::SetDlgItemTextA(m_hWnd, end_page_id, m_strEndPage.c_str());
  return TRUE;
}

void CFilePrintingDlg::read_controls() {
  m_strFileName = item_text(m_hWnd, file_name_id);
  m_strEndLine = item_text(m_hWnd, end_line_id);
  m_strEndPage = item_text(m_hWnd, end_page_id);
}

void CFilePrintingDlg::OnBrowse() {
  read_controls();
  CFileDialog picker(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, nullptr, this);
  if (picker.DoModal() != IDOK) return;
  m_strFileName = static_cast<LPCSTR>(picker.GetPathName());
  ::SetDlgItemTextA(m_hWnd, file_name_id, m_strFileName.c_str());
}

void CFilePrintingDlg::OnOK() {
  read_controls();
  // a key that cannot be written leaves the strings unstored; the print goes on
  (void)store_ending_strings({m_strEndLine, m_strEndPage});
  CDialog::OnOK();
}
