/*
 * Asks for a report's text printing and its preview range. The caller fills the public fields
 * before DoModal, OnInitDialog copies them into the controls and OnOK copies them back and checks
 * the range. Clicks on the choices pass through on_rules to apply_rules, which enables the
 * controls that depend on them.
 */
#include "reports/win/report_properties_dialog.h"

#include <cstdlib>

namespace {

std::string item_text(HWND dialog, int id) {
  // The buffer starts as zeros, so a control that cannot be read gives an empty string; longer
  // text is cut to 63 characters.
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

}  // namespace

// Both radio buttons are routed, because only the one clicked sends a click, not the one that it
// clears.
BEGIN_MESSAGE_MAP(CSetPropertiesDlg, CVQDialog)
ON_BN_CLICKED(CSetPropertiesDlg::text_printing_id, on_rules)
ON_BN_CLICKED(CSetPropertiesDlg::end_of_report_id, on_rules)
ON_BN_CLICKED(CSetPropertiesDlg::to_page_choice_id, on_rules)
END_MESSAGE_MAP()

CSetPropertiesDlg::CSetPropertiesDlg(CWnd* parent) : CVQDialog(0u, parent) {}

INT_PTR CSetPropertiesDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Report properties", 186, 124,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                                                 "MS Sans Serif", 8);
  Dialog_template& t = *m_template;
  // Items that the code does not address by number share the id 0xFFFF.
  t.add("BUTTON", "Output:", 0xFFFF, 7, 4, 172, 36, BS_GROUPBOX);
  t.add("BUTTON", "Text printing", text_printing_id, 14, 15, 80, 10, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP);
  t.add("BUTTON", "Printing to file", printing_to_file_id, 14, 26, 80, 10, BS_AUTOCHECKBOX);  // hidden
  t.add("BUTTON", "Preview range (pages):", 0xFFFF, 7, 44, 172, 54, BS_GROUPBOX);
  t.add("STATIC", "From:", 0xFFFF, 14, 57, 30, 8, SS_LEFT);
  t.add("EDIT", "", from_id, 50, 55, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  t.add("STATIC", "To :", 0xFFFF, 14, 73, 30, 8, SS_LEFT);
  // WS_GROUP here and on the "to page" edit bounds the radio group, so that checking one button
  // clears just the other.
  t.add("BUTTON", "end of report", end_of_report_id, 50, 72, 60, 10, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP);
  t.add("BUTTON", "to page:", to_page_choice_id, 50, 84, 45, 10, BS_AUTORADIOBUTTON);
  t.add("EDIT", "", to_page_id, 98, 82, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP);
  t.add("BUTTON", "OK", IDOK, 74, 104, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP);
  t.add("BUTTON", "Cancel", IDCANCEL, 129, 104, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CSetPropertiesDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, text_printing_id, text_printing ? BST_CHECKED : BST_UNCHECKED);
  ::CheckDlgButton(m_hWnd, printing_to_file_id, printing_to_file ? BST_CHECKED : BST_UNCHECKED);
  ::ShowWindow(::GetDlgItem(m_hWnd, printing_to_file_id), SW_HIDE);
  ::SetDlgItemTextA(m_hWnd, from_id, from.c_str());
  ::CheckRadioButton(m_hWnd, end_of_report_id, to_page_choice_id, to_choice ? to_page_choice_id : end_of_report_id);
  ::SetDlgItemTextA(m_hWnd, to_page_id, to.c_str());
  // The rules read the check boxes themselves, so they must run after the boxes are set.
  apply_rules();
  return TRUE;
}

void CSetPropertiesDlg::apply_rules() {
  const bool text = ::IsDlgButtonChecked(m_hWnd, text_printing_id) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, printing_to_file_id), text);
  const bool to_page = ::IsDlgButtonChecked(m_hWnd, to_page_choice_id) == BST_CHECKED;
  ::EnableWindow(::GetDlgItem(m_hWnd, to_page_id), to_page);
}

void CSetPropertiesDlg::on_rules() { apply_rules(); }

void CSetPropertiesDlg::OnOK() {
  // The fields are filled before the checks and keep what was typed even if OK is refused, so they
  // count as accepted only once DoModal has answered IDOK.
  text_printing = ::IsDlgButtonChecked(m_hWnd, text_printing_id) == BST_CHECKED ? 1 : 0;
  from = item_text(m_hWnd, from_id);
  to_choice = ::IsDlgButtonChecked(m_hWnd, to_page_choice_id) == BST_CHECKED ? 1 : 0;
  to = item_text(m_hWnd, to_page_id);
  // atoi reads an empty or non-numeric text as 0, so an empty "From" is refused as below 1, while
  // "12abc" passes as 12.
  const int first = std::atoi(from.c_str()), last = std::atoi(to.c_str());
  if (first <= 0) {
    ::MessageBoxA(m_hWnd, "First preview page must be >= 1", "Report properties", MB_OK);
    return;
  }
  // With "to page", 5 to 3 is refused and 5 to 5 is a range of one page. With "end of report" the
  // last page is not looked at.
  if (to_choice == 1 && last < first) {
    ::MessageBoxA(m_hWnd, "Last preview page must be greater than or equal first", "Report properties", MB_OK);
    return;
  }
  CDialog::OnOK();
}
