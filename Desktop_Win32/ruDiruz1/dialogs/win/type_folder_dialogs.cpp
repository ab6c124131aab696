/*
 * Provides the dialogs behind the type folders: a one-line text prompt, a type picker and a
 * modeless progress window. The modal ones build their template in DoModal, load their fields into
 * the controls in OnInitDialog and read them back in OnOK, so a cancelled dialog leaves its fields
 * as the caller set them. Dialog_prompts wraps the two modal dialogs and a message box behind the
 * iType_folder_prompts interface, turning Cancel into an empty optional or -1.
 */
#include <windows.h>

#include "dialogs/win/type_folder_dialogs.h"

#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"

// --- CAddModifyDlg ---

INT_PTR CAddModifyDlg::DoModal() {
  m_template =
      std::make_unique<Dialog_template>("", 200, 62, DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("STATIC", "Opis", IDC_ADD_MODIFY_LABEL, 7, 7, 186, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_ADD_MODIFY_VALUE, 7, 18, 186, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 84, 41, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 143, 41, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CAddModifyDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_ADD_MODIFY_LABEL), m_strLabel.c_str());
  AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_ADD_MODIFY_VALUE), m_strValue.c_str());
  return TRUE;
}

void CAddModifyDlg::OnOK() {
  // The edit's text replaces the value it was filled from, so one field serves as both input and
  // result.
  m_strValue = AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_ADD_MODIFY_VALUE));
  CDialog::OnOK();
}

// --- CUpgradeRepProgress ---

CUpgradeRepProgress::~CUpgradeRepProgress() {
  // The bar is released from its wrapper first, so that destroying the dialog, which destroys its
  // child windows too, no longer involves m_progress.
  if (m_progress.m_hWnd) m_progress.UnsubclassWindow();
  if (m_hWnd) DestroyWindow();
}

BOOL CUpgradeRepProgress::CreateModeless() {
  m_template = std::make_unique<Dialog_template>("Upgrading Repositories", 200, 50,
                                                 DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_VISIBLE);
  m_template->add("STATIC", "Copying velorWORK...", 0xFFFF, 7, 7, 186, 8, SS_LEFT);
  m_template->add("msctls_progress32", "", IDC_UPGRADE_PROGRESS, 7, 20, 186, 12, WS_BORDER);
  return CreateIndirect(m_template->get(), m_pParentWnd);
}

BOOL CUpgradeRepProgress::OnInitDialog() {
  CDialog::OnInitDialog();
  CenterWindow();
  m_progress.SubclassWindow(::GetDlgItem(m_hWnd, IDC_UPGRADE_PROGRESS));
  // m_nSteps has to be set before CreateModeless, as it is read here once. The message packs both
  // limits into 16-bit halves, the minimum low and the maximum high.
  m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, m_nSteps));
  m_progress.SetPos(0);
  return TRUE;
}

void CUpgradeRepProgress::Step() {
  // Without a window this does nothing, so a caller may count steps whether or not the progress is
  // shown.
  if (m_progress.m_hWnd) m_progress.SetPos(m_progress.GetPos() + 1);
}

int CUpgradeRepProgress::position() const { return m_progress.m_hWnd ? m_progress.GetPos() : 0; }

// --- CTypeSelectingDlg ---

BEGIN_MESSAGE_MAP(CTypeSelectingDlg, CVQDialog)
ON_CONTROL(LBN_DBLCLK, IDC_TYPE_LIST, OnListDoubleClick)
END_MESSAGE_MAP()

INT_PTR CTypeSelectingDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Select type ", 180, 190,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("LISTBOX", "", IDC_TYPE_LIST, 7, 7, 166, 130,
                  0x103 | WS_VSCROLL | WS_BORDER | WS_TABSTOP);  // sorted, notifying, no integral height
  m_template->add("STATIC", "&Optional path (defalult is 'this')", 0xFFFF, 7, 142, 166, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_TYPE_PATH, 7, 152, 166, 14, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("BUTTON", "OK", IDOK, 64, 171, 50, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 123, 171, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CTypeSelectingDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  HWND list = ::GetDlgItem(m_hWnd, IDC_TYPE_LIST);
  if (m_bExtendedSelection) {
    ::SetWindowLongA(list, GWL_STYLE, ::GetWindowLongA(list, GWL_STYLE) | LBS_EXTENDEDSEL);
    ::SetWindowPos(list, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE);
  }
  if (!m_bShowPath) {
    RECT rc;
    ::GetWindowRect(m_hWnd, &rc);
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top - 50, SWP_NOZORDER | SWP_NOMOVE);
  }
  // The list sorts itself, so a later name can push the wanted row down. If that row is 2 and the
  // next name goes in at 1, preselect becomes 3; a name added at 5 leaves it at 2.
  LRESULT preselect = -1;
  for (const User_entity_type& t : m_types) {
    const LRESULT at = AfxSendTextMessage(list, LB_ADDSTRING, 0, t.name);
    // A negative result means the list refused the string, so there is no row to attach an id to.
    if (at < 0) continue;
    ::SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(t.id));
    if (t.id == m_nSelectedTypeId)
      preselect = at;
    else if (preselect >= 0 && at <= preselect)
      ++preselect;
  }
  if (preselect >= 0) ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(preselect), 0);
  return TRUE;
}

void CTypeSelectingDlg::OnOK() {
  m_strPath = AfxGetWindowText(::GetDlgItem(m_hWnd, IDC_TYPE_PATH));
  HWND list = ::GetDlgItem(m_hWnd, IDC_TYPE_LIST);
  const LRESULT at = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
  // The id comes from the row's item data, because the row number in a sorted list says nothing
  // about the position in m_types. No selection gives -1.
  m_nSelectedTypeId = at == LB_ERR ? -1 : static_cast<std::int32_t>(::SendMessageA(list, LB_GETITEMDATA, at, 0));
  CDialog::OnOK();
}

void CTypeSelectingDlg::OnListDoubleClick() { OnOK(); }

// --- the prompts ---

namespace {
class Dialog_prompts final : public iType_folder_prompts {
public:
  std::optional<std::string> ask_text(const std::string& label, const std::string& value) override {
    CAddModifyDlg dialog(AfxGetMainWnd());
    dialog.m_strLabel = label;
    dialog.m_strValue = value;
    // An empty optional means cancelled, which keeps it apart from an empty text confirmed with
    // OK.
    if (dialog.DoModal() != IDOK) return std::nullopt;
    return dialog.m_strValue;
  }
  std::int32_t select_type(iStore_document& document) override {
    CTypeSelectingDlg dialog(nullptr);
    // A document without a store still gets the dialog, but no types are set for it.
    if (const kernel::qStore* store = document.document_store()) dialog.SetTypes(user_entity_types(*store));
    if (dialog.DoModal() != IDOK) return -1;
    // OK without a selected row also returns -1, so callers see the same answer as for Cancel.
    return dialog.GetSelectedTypeId();
  }
  void message(const std::string& text) override { AfxMessageBox(text.c_str(), MB_OK); }
};
}  // namespace

// The one object is made on the first call and lives until the program ends; callers share it and
// must not delete it.
iType_folder_prompts& type_folder_dialog_prompts() {
  static Dialog_prompts prompts;
  return prompts;
}
