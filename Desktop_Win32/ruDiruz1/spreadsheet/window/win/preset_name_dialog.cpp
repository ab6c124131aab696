/*
 * Carries the preset name between a member and the dialog's field: a name set before opening waits
 * in the member until the window exists, and OK reads the field back before closing.
 */
#include "spreadsheet/window/win/preset_name_dialog.h"

#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/preset_name_dialog_res.h"

Preset_editor__name::Preset_editor__name(CWnd* parent) : CDialog(IDD_PRESET_NAME, parent) {}

void Preset_editor__name::set_name(const std::string& name) {
  m_name = name;
  if (m_hWnd) AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_NAME_EDIT), m_name.c_str());
}

BOOL Preset_editor__name::OnInitDialog() {
  CDialog::OnInitDialog();
  // The default also lands in the member, so get_name returns it even after Escape.
  set_name(m_name.empty() ? std::string(column_editor_names::initial_preset_name) : m_name);
  HWND edit = ::GetDlgItem(m_hWnd, IDC_PRESET_NAME_EDIT);
  const int length = ::GetWindowTextLengthA(edit);
  ::SendMessageA(edit, EM_SETSEL, 0, length);
  ::SendMessageA(edit, EM_SCROLLCARET, 0, 0);
  ::SetFocus(edit);
  return FALSE;  // the field keeps the focus
}

void Preset_editor__name::OnOK() {
  m_name = AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_PRESET_NAME_EDIT));
  EndDialog(IDOK);
}
