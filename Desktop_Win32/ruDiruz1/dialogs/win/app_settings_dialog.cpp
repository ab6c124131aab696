/*
 * Lets the user pick the document's data type from the store's types and shows the repositories
 * beside it as a plain list. The constructor copies the choices out of the store, so the dialog
 * does not go back to it later. DoModal builds the template in memory, OnInitDialog fills the
 * controls from the members, and OnOK writes the selection back to m_nDataType. The caller reads
 * the result through GetDataType after DoModal returns.
 */
#include <windows.h>

#include "dialogs/win/app_settings_dialog.h"

#include <algorithm>

#include "platform/kernel/object_model/q_store.h"

std::vector<App_data_type_choice> app_data_type_choices(const kernel::qStore& store) {
  std::vector<App_data_type_choice> choices;
  // Types with an id of 0 or below are left out, which keeps 0 free to mean "(none)".
  for (const kernel::qType* type : store.resources().types())
    if (type && type->GetId() > 0) choices.push_back({type->GetId(), type->GetName()});
  std::sort(choices.begin(), choices.end(), [](const App_data_type_choice& a, const App_data_type_choice& b) {
    // The id breaks ties, so types of the same name keep a stable order.
    return a.name != b.name ? a.name < b.name : a.id < b.id;
  });
  // Inserted after the sort; added earlier, it would be sorted in among the type names.
  choices.insert(choices.begin(), App_data_type_choice{0, "(none)"});
  return choices;
}

std::vector<std::string> app_repository_archives(const kernel::qStore& store) {
  std::vector<std::string> names;
  // Starts at 1 because layer 0 is not one of the base repositories. A store with a single layer
  // gives an empty list.
  for (std::size_t l = 1; l < store.layer_count(); ++l) names.push_back(store.layer(l).name);
  return names;
}

CAppSettingsDlg::CAppSettingsDlg(const kernel::qStore& store, std::int32_t data_type, std::vector<std::string> archives,
                                 CWnd* parent)
    : CVQDialog(app_settings_template, parent),
      m_choices(app_data_type_choices(store)),
      m_archives(std::move(archives)),
      m_nDataType(data_type > 0 ? data_type : 0) {}

INT_PTR CAppSettingsDlg::DoModal() {
  // The template is held in a member because InitModalIndirect keeps a pointer to it, which must
  // stay valid until the modal loop ends.
  m_template = std::make_unique<Dialog_template>("Application settings", 220, 150,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("STATIC", "Document &data type:", 0xFFFF, 7, 9, 80, 8, SS_LEFT);
  // The height of 120 includes the dropped list, not just the closed field.
  m_template->add("COMBOBOX", "", IDC_APP_DATA_TYPE, 90, 7, 123, 120, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
  m_template->add("STATIC", "&Repositories:", 0xFFFF, 7, 28, 80, 8, SS_LEFT);
  m_template->add("LISTBOX", "", IDC_APP_ARCHIVES, 7, 39, 206, 82, LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER);
  m_template->add("BUTTON", "OK", IDOK, 104, 129, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 163, 129, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CAppSettingsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND combo = ::GetDlgItem(m_hWnd, IDC_APP_DATA_TYPE);
  // Entry 0 is "(none)", so a data type that is not among the choices shows as "(none)", and OK
  // then stores 0.
  int selected = 0;
  for (std::size_t i = 0; i < m_choices.size(); ++i) {
    // The combo has no sort style, so its positions match those in m_choices and i can serve as
    // the selection index. The id travels as item data for OnOK to read back.
    const auto at = AfxSendTextMessage(combo, CB_ADDSTRING, 0, m_choices[i].name);
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(m_choices[i].id));
    if (m_choices[i].id == m_nDataType) selected = static_cast<int>(i);
  }
  ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(selected), 0);
  HWND list = ::GetDlgItem(m_hWnd, IDC_APP_ARCHIVES);
  for (const std::string& name : m_archives)
    AfxSendTextMessage(list, LB_ADDSTRING, 0, name);
  return TRUE;
}

void CAppSettingsDlg::OnOK() {
  HWND combo = ::GetDlgItem(m_hWnd, IDC_APP_DATA_TYPE);
  const auto at = ::SendMessageA(combo, CB_GETCURSEL, 0, 0);
  // Without a selection the earlier data type stays.
  if (at != CB_ERR) m_nDataType = static_cast<std::int32_t>(::SendMessageA(combo, CB_GETITEMDATA, at, 0));
  CDialog::OnOK();
}
