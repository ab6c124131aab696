#include "dialogs/win/page_auto_hide.h"

#include <cstdlib>
#include <exception>
#include <string_view>

#include "dialogs/ext_tab_rules.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/store_document.h"

namespace {

constexpr DWORD page_style = WS_CHILD | DS_CONTROL;
constexpr DWORD dialog_style = DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU;

void draw_line(HDC dc, const std::string& text, RECT rc) {
  ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &rc, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// An integer entry as the data exchange reads it; false (with the standard
// message, the entry focused) when it is not one.
bool read_integer(HWND dialog, int id, int& value) {
  char text[64] = {};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  char* end = nullptr;
  const long number = std::strtol(text, &end, 10);
  const bool blank_tail = end && std::string_view(end).find_first_not_of(" ") == std::string_view::npos;
  if (text[0] == '\0' || end == text || !blank_tail) {
    AfxMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
    if (HWND control = ::GetDlgItem(dialog, id)) ::SetFocus(control);
    return false;
  }
  value = static_cast<int>(number);
  return true;
}

}  // namespace

// ---- the page list ----

BEGIN_MESSAGE_MAP(CAutoHideListBox, CListBox)
ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CAutoHideListBox::CAutoHideListBox(CPageAutoHidePp& page) : m_page(page) {}

void CAutoHideListBox::MeasureItem(LPMEASUREITEMSTRUCT measure) { measure->itemHeight = ext_tab::auto_hide_row_height; }

void CAutoHideListBox::DrawItem(LPDRAWITEMSTRUCT draw) {
  if (draw->itemID == static_cast<UINT>(-1)) return;
  const auto index = static_cast<std::size_t>(draw->itemData);
  const std::vector<SConfigInfo>& config = m_page.Config();
  HDC dc = draw->hDC;
  const RECT rc = draw->rcItem;
  const COLORREF text_before = ::GetTextColor(dc);
  const COLORREF back_before = ::GetBkColor(dc);
  const bool selected = (draw->itemState & ODS_SELECTED) != 0;
  if (selected) {
    ::SetTextColor(dc, ::GetSysColor(COLOR_HIGHLIGHTTEXT));
    ::SetBkColor(dc, ::GetSysColor(COLOR_HIGHLIGHT));
  }
  HBRUSH fill = ::CreateSolidBrush(::GetBkColor(dc));
  ::FillRect(dc, &rc, fill);
  ::DeleteObject(fill);
  if (index < config.size()) {
    const SConfigInfo& entry = config[index];
    const int height = static_cast<int>(rc.bottom - rc.top);
    if (entry.icon)
      ::DrawStateA(dc, nullptr, nullptr, reinterpret_cast<LPARAM>(entry.icon), 0, rc.left + 3, rc.top + (height - 16) / 2,
                   16, 16, DST_ICON);
    const int mode = ::SetBkMode(dc, TRANSPARENT);
    draw_line(dc, entry.caption, RECT{rc.left + 24, rc.top, rc.left + ext_tab::auto_hide_state_x, rc.bottom});
    std::string state;
    switch (ext_tab::auto_hide_caption(entry.state)) {
      case ext_tab::Auto_hide_caption::always_visible:
        state = m_page.StateCaption(0);
        break;
      case ext_tab::Auto_hide_caption::automatic:
        state = m_page.StateCaption(1);
        break;
      case ext_tab::Auto_hide_caption::always_hidden:
        state = m_page.StateCaption(2);
        break;
      case ext_tab::Auto_hide_caption::none:
        break;
    }
    draw_line(dc, state, RECT{rc.left + ext_tab::auto_hide_state_x, rc.top, rc.right, rc.bottom});
    ::SetBkMode(dc, mode);
  }
  ::SetTextColor(dc, text_before);
  ::SetBkColor(dc, back_before);
}

void CAutoHideListBox::OnLButtonDown(UINT, CPoint point) {
  Default();  // selects the row
  const int row = GetCurSel();
  if (row < 0 || m_pEdit) return;
  RECT client;
  GetClientRect(&client);
  const int first = static_cast<int>(SendMessage(LB_GETTOPINDEX));
  const ext_tab::Box box = ext_tab::auto_hide_edit_box(point.x, row, first, static_cast<int>(client.right));
  if (box == ext_tab::Box{}) return;
  const auto index = static_cast<std::size_t>(GetItemData(row));
  if (index >= m_page.Config().size()) return;
  auto* edit = new CGridComboBox(*this, row);
  m_pEdit = edit;
  if (!edit->Create(RECT{box.left, box.top, box.right, box.bottom}, 0)) {
    m_pEdit = nullptr;
    delete edit;
    return;
  }
  // the choices and the one of the row's state
  HWND combo = edit->m_hWnd;
  for (int i = 0; i < 3; ++i) {
    const std::uint32_t choice = ext_tab::auto_hide_choices[i];
    const std::string& caption = m_page.StateCaption(choice == 1 ? 0 : choice == 4 ? 1 : 2);
    const auto at = ::SendMessageA(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(caption.c_str()));
    ::SendMessageA(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(choice));
  }
  ::SendMessageA(combo, CB_SETCURSEL,
                 static_cast<WPARAM>(ext_tab::auto_hide_choice_index(m_page.Config()[index].state)), 0);
  ::SendMessageA(combo, CB_SHOWDROPDOWN, TRUE, 0);
}

// ---- the in-place list ----

BEGIN_MESSAGE_MAP(CGridComboBox, CWnd)
ON_WM_KILLFOCUS()
ON_WM_LBUTTONDOWN()
ON_MESSAGE(grid_combo_end_message, OnEnd)
END_MESSAGE_MAP()

BOOL CGridComboBox::Create(RECT rect, DWORD style) {
  rect.bottom += 100;  // room for the list
  style |= WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL | CBS_DROPDOWNLIST | CBS_AUTOHSCROLL;
  if (!CreateEx(0, "COMBOBOX", "", style, rect, &m_list, 0)) return FALSE;
  SendMessage(WM_SETFONT, m_list.SendMessage(WM_GETFONT), FALSE);
  ::SetFocus(m_hWnd);
  ::SetCapture(m_hWnd);
  return TRUE;
}

void CGridComboBox::End(bool commit) {
  if (m_bDone) return;
  m_bDone = true;
  if (commit) {
    const auto chosen = SendMessage(CB_GETCURSEL);
    const auto index = static_cast<std::size_t>(m_list.GetItemData(m_nRow));
    std::vector<SConfigInfo>& config = m_list.Page().Config();
    if (chosen >= 0 && index < config.size())
      config[index].state = static_cast<std::uint32_t>(SendMessage(CB_GETITEMDATA, static_cast<WPARAM>(chosen)));
  }
  if (::GetCapture() == m_hWnd) ::ReleaseCapture();
  m_list.Invalidate();
  ::SetFocus(m_list.m_hWnd);
  PostMessage(grid_combo_end_message);
}

void CGridComboBox::Commit() { End(true); }
void CGridComboBox::Cancel() { End(false); }

BOOL CGridComboBox::PreTranslateMessage(MSG* msg) {
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
    Cancel();
    return TRUE;
  }
  if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
    Commit();
    return TRUE;
  }
  return FALSE;
}

BOOL CGridComboBox::OnChildNotify(UINT message, WPARAM wParam, LPARAM, LRESULT*) {
  if (message == WM_COMMAND && HIWORD(wParam) == CBN_CLOSEUP) {
    Commit();
    return TRUE;
  }
  return FALSE;
}

void CGridComboBox::OnKillFocus(CWnd* next) {
  Default();
  // the list dropped down is a child of the combo box too
  if (!m_bDone && (!next || (next->m_hWnd != m_hWnd && !::IsChild(m_hWnd, next->m_hWnd)))) Commit();
}

void CGridComboBox::OnLButtonDown(UINT, CPoint point) {
  RECT client;
  GetClientRect(&client);
  if (!::PtInRect(&client, point)) {
    Commit();
    return;
  }
  Default();
}

LRESULT CGridComboBox::OnEnd(WPARAM, LPARAM) {
  DestroyWindow();
  return 0;
}

void CGridComboBox::PostNcDestroy() {
  m_list.EditEnded(this);
  delete this;
}

// ---- the page ----

BEGIN_MESSAGE_MAP(CPageAutoHidePp, CVQPage)
ON_LBN_DBLCLK(IDC_AUTO_HIDE_LIST, OnListDblClk)
ON_BN_CLICKED(IDC_AUTO_HIDE_OPTIONS, OnOptions)
ON_BN_CLICKED(IDC_AUTO_HIDE_RESET, OnResetToDefault)
ON_BN_CLICKED(IDC_AUTO_HIDE_SAVE, OnSaveAsDefault)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

CPageAutoHidePp::CPageAutoHidePp()
    : CVQPage(363), m_list(*this), m_captions{"Always visible", "Auto", "Always hidden"} {}

CPageAutoHidePp::~CPageAutoHidePp() = default;

BOOL CPageAutoHidePp::CreatePage(CWnd* parent) {
  m_template = std::make_unique<Dialog_template>("", 290, 187, page_style, "MS Sans Serif", 8);
  m_template->add("BUTTON", "Personalize pages visibility", IDC_AUTO_HIDE_PERSONALIZE, 4, 7, 140, 8,
                  BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("LISTBOX", "", IDC_AUTO_HIDE_LIST, 3, 21, 279, 147,
                  LBS_OWNERDRAWVARIABLE | LBS_USETABSTOPS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_BORDER |
                      WS_VSCROLL | WS_TABSTOP);
  m_template->add("BUTTON", "Options...", IDC_AUTO_HIDE_OPTIONS, 207, 7, 76, 11, WS_TABSTOP);
  m_template->add("BUTTON", "Reset to default", IDC_AUTO_HIDE_RESET, 3, 172, 101, 11, WS_TABSTOP);
  m_template->add("BUTTON", "Save as default", IDC_AUTO_HIDE_SAVE, 114, 172, 101, 11, WS_TABSTOP);
  return CreateIndirect(m_template->get(), parent);
}

void CPageAutoHidePp::FillList(int selection) {
  if (m_pTabCtrl)
    m_pTabCtrl->GetPagesConfig(m_config);
  else
    m_config.clear();
  if (!m_list.m_hWnd) return;
  m_list.ResetContent();
  // the list keeps no strings: a row's data is its entry's index
  for (std::size_t i = 0; i < m_config.size(); ++i)
    m_list.SendMessage(LB_ADDSTRING, 0, static_cast<LPARAM>(i));
  m_list.SetCurSel(selection);
}

BOOL CPageAutoHidePp::OnInitDialog() {
  CVQPage::OnInitDialog();
  m_list.SubclassDlgItem(IDC_AUTO_HIDE_LIST, this);
  FillList(0);
  const int stop = 100;
  m_list.SendMessage(LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  kernel::SToolbarStatistics* stats = m_pTabCtrl ? m_pTabCtrl->GetStatistics() : nullptr;
  if (stats) m_bPersonalize = stats->personalisation != 0;
  m_strSaveAction.clear();
  m_strResetAction.clear();
  if (m_pDocument) m_pDocument->GetPagesVisibilityPresetActions(m_strSaveAction, m_strResetAction);
  const BOOL presets = !m_strSaveAction.empty() && !m_strResetAction.empty();
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUTO_HIDE_RESET), presets);
  ::EnableWindow(::GetDlgItem(m_hWnd, IDC_AUTO_HIDE_SAVE), presets);
  ::CheckDlgButton(m_hWnd, IDC_AUTO_HIDE_PERSONALIZE, m_bPersonalize ? BST_CHECKED : BST_UNCHECKED);
  return TRUE;
}

void CPageAutoHidePp::OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure) {
  if (id == IDC_AUTO_HIDE_LIST)
    m_list.MeasureItem(measure);
  else
    Default();
}

void CPageAutoHidePp::OnDrawItem(int id, LPDRAWITEMSTRUCT draw) {
  if (id == IDC_AUTO_HIDE_LIST && m_list.m_hWnd)
    m_list.DrawItem(draw);
  else
    Default();
}

void CPageAutoHidePp::OnListDblClk() {
  const int row = m_list.GetCurSel();
  if (row < 0) return;
  const auto index = static_cast<std::size_t>(m_list.GetItemData(row));
  if (index >= m_config.size()) return;
  m_config[index].state = ext_tab::auto_hide_next_state(m_config[index].state);
  m_list.Invalidate();
}

void CPageAutoHidePp::OnOK() {
  m_bPersonalize = ::IsDlgButtonChecked(m_hWnd, IDC_AUTO_HIDE_PERSONALIZE) == BST_CHECKED;
  if (!m_pTabCtrl) return;
  m_pTabCtrl->SetPagesConfig(m_config);
  if (kernel::SToolbarStatistics* stats = m_pTabCtrl->GetStatistics()) stats->personalisation = m_bPersonalize ? 1 : 0;
}

void CPageAutoHidePp::OnOptions() {
  kernel::SToolbarStatistics* stats = m_pTabCtrl ? m_pTabCtrl->GetStatistics() : nullptr;
  if (!stats) return;
  CPageAutohideOptionsDlg dialog(this);
  dialog.m_bAutodetection = stats->autodetection != 0;
  dialog.m_nHideUnused = stats->hide_after_visits;
  dialog.m_nSwitchToVisible = stats->show_after_uses;
  if (dialog.DoModal() != IDOK) return;
  stats->autodetection = dialog.m_bAutodetection ? 1 : 0;
  stats->hide_after_visits = dialog.m_nHideUnused;
  stats->show_after_uses = dialog.m_nSwitchToVisible;
}

void CPageAutoHidePp::RunPresetAction(const std::string& statement) {
  Viz_interpreter* basic = m_pDocument ? m_pDocument->basic_interpreter() : nullptr;
  if (!basic || statement.empty()) return;
  try {
    basic->EvaluateCode(statement);
  } catch (const std::exception& e) {
    AfxMessageBox(e.what(), MB_ICONERROR);
  }
}

void CPageAutoHidePp::OnResetToDefault() {
  const int selection = m_list.GetCurSel();
  RunPresetAction(m_strResetAction);
  FillList(selection);
}

void CPageAutoHidePp::OnSaveAsDefault() {
  if (m_pTabCtrl) m_pTabCtrl->SetPagesConfig(m_config);
  RunPresetAction(m_strSaveAction);
}

// ---- the automatic mode's options ----

INT_PTR CPageAutohideOptionsDlg::DoModal() {
  m_template = std::make_unique<Dialog_template>("Options", 262, 126, dialog_style, "MS Sans Serif", 8);
  m_template->add("BUTTON", "Enable autodetection of visited pages", IDC_AUTOHIDE_DETECTION, 10, 12, 240, 10,
                  BS_AUTOCHECKBOX | WS_TABSTOP);
  m_template->add("STATIC", "Hide unused pages every", 0xFFFF, 10, 34, 110, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_AUTOHIDE_HIDE_EVERY, 124, 32, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("STATIC", "visits.", 0xFFFF, 170, 34, 60, 8, SS_LEFT);
  m_template->add("STATIC", "Switch to visible after", 0xFFFF, 10, 54, 110, 8, SS_LEFT);
  m_template->add("EDIT", "", IDC_AUTOHIDE_SHOW_AFTER, 124, 52, 40, 12, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP);
  m_template->add("STATIC", "uses.", 0xFFFF, 170, 54, 60, 8, SS_LEFT);
  m_template->add("STATIC", "", 0xFFFF, 7, 92, 248, 1, SS_ETCHEDHORZ);
  m_template->add("BUTTON", "OK", IDOK, 151, 102, 50, 14, BS_DEFPUSHBUTTON | WS_TABSTOP);
  m_template->add("BUTTON", "Cancel", IDCANCEL, 205, 102, 50, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get(), m_pParentWnd);
  return CDialog::DoModal();
}

BOOL CPageAutohideOptionsDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ::CheckDlgButton(m_hWnd, IDC_AUTOHIDE_DETECTION, m_bAutodetection ? BST_CHECKED : BST_UNCHECKED);
  ::SetDlgItemTextA(m_hWnd, IDC_AUTOHIDE_HIDE_EVERY, std::to_string(m_nHideUnused).c_str());
  ::SetDlgItemTextA(m_hWnd, IDC_AUTOHIDE_SHOW_AFTER, std::to_string(m_nSwitchToVisible).c_str());
  return TRUE;
}

void CPageAutohideOptionsDlg::OnOK() {
  int hide = 0, show = 0;
  if (!read_integer(m_hWnd, IDC_AUTOHIDE_HIDE_EVERY, hide) || !read_integer(m_hWnd, IDC_AUTOHIDE_SHOW_AFTER, show))
    return;
  m_bAutodetection = ::IsDlgButtonChecked(m_hWnd, IDC_AUTOHIDE_DETECTION) == BST_CHECKED;
  m_nHideUnused = hide;
  m_nSwitchToVisible = show;
  EndDialog(IDOK);
}
