#include "platform/vqprp/win/vq_dialogs.h"

#include <commctrl.h>

#include <algorithm>
#include <exception>

#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNAMIC(CVQDialog, CDialog)
IMPLEMENT_DYNAMIC(CVQPage, CVQDialog)

// ---- CVQDialog ----

CSize* CVQDialog::CalcOptimalSize(CSize* size) const {
  if (!size) return size;
  *size = CSize();
  if (!m_hWnd) return size;
  RECT client{};
  ::GetClientRect(m_hWnd, &client);
  bool any = false;
  RECT extent{};
  for (HWND child = ::GetWindow(m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    if (!(::GetWindowLongA(child, GWL_STYLE) & WS_VISIBLE)) continue;
    RECT rc{};
    ::GetWindowRect(child, &rc);
    ::MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rc), 2);
    if (!any) {
      extent = rc;
      any = true;
    } else {
      extent.left = std::min(extent.left, rc.left);
      extent.top = std::min(extent.top, rc.top);
      extent.right = std::max(extent.right, rc.right);
      extent.bottom = std::max(extent.bottom, rc.bottom);
    }
  }
  if (!any) {
    size->cx = client.right - client.left;
    size->cy = client.bottom - client.top;
    return size;
  }
  // the dialog's margin: the smaller gap before its children, on the far sides too
  const LONG margin = std::max<LONG>(std::min(extent.left, extent.top), 0);
  size->cx = extent.right + margin;
  size->cy = extent.bottom + margin;
  return size;
}

// ---- Dialog_template ----

Dialog_template::Dialog_template(const std::string& caption, short cx, short cy, DWORD style, const std::string& font,
                                 short point_size) {
  style |= DS_SETFONT;
  word(LOWORD(style));
  word(HIWORD(style));
  word(0);  // extended style
  word(0);
  m_count_at = static_cast<WORD>(m_words.size());
  word(0);  // control count
  word(0);  // x, y, cx, cy
  word(0);
  word(static_cast<WORD>(cx));
  word(static_cast<WORD>(cy));
  word(0);  // no menu
  word(0);  // default class
  text(caption);
  word(static_cast<WORD>(point_size));
  text(font);
}

void Dialog_template::text(const std::string& s) {
  for (unsigned char c : s) word(c);
  word(0);
}

void Dialog_template::align() {
  // items start on a DWORD boundary
  if (m_words.size() % 2) word(0);
}

void Dialog_template::add(const std::string& window_class, const std::string& caption, WORD id, short x, short y,
                          short cx, short cy, DWORD style) {
  align();
  style |= WS_CHILD | WS_VISIBLE;
  word(LOWORD(style));
  word(HIWORD(style));
  word(0);
  word(0);
  word(static_cast<WORD>(x));
  word(static_cast<WORD>(y));
  word(static_cast<WORD>(cx));
  word(static_cast<WORD>(cy));
  word(id);
  text(window_class);
  text(caption);
  word(0);  // no creation data
  ++m_words[m_count_at];
}

LPCDLGTEMPLATEA Dialog_template::get() const { return reinterpret_cast<LPCDLGTEMPLATEA>(m_words.data()); }

// ---- CVQDialog ----

CVQDialog* find_parent_vq_dialog(CWnd* window) {
  for (HWND h = window ? window->m_hWnd : nullptr; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (auto* dialog = w ? DYNAMIC_DOWNCAST(CVQDialog, w) : nullptr) return dialog;
    if (!(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return nullptr;
}

BOOL CVQPage::CreatePage(CWnd* parent) {
  if (m_lpDialogTemplate) return CreateIndirect(m_lpDialogTemplate, parent);
  return Create(static_cast<UINT>(reinterpret_cast<UINT_PTR>(m_lpszTemplateName)), parent);
}

// ---- CVQDlgTabCtrl ----

BOOL CVQDlgTabCtrl::Create(CWnd* parent, const RECT& rect, UINT id) {
  return CWnd::CreateEx(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS, rect, parent, id);
}

int CVQDlgTabCtrl::AddPage(const std::string& caption, int number, int, CVQPage* page, int, int) {
  m_pages.push_back({caption, number, page});
  if (page) page->SetTabCtrl(this);
  if (m_hWnd) RebuildTabs();
  return GetPageCount() - 1;
}

int CVQDlgTabCtrl::GetVisiblePageCount() const {
  return static_cast<int>(std::count_if(m_pages.begin(), m_pages.end(), [](const Entry& e) { return !e.hidden; }));
}

int CVQDlgTabCtrl::Page2Tab(int index) const {
  if (!IsPageShown(index)) return -1;
  int tab = 0;
  for (int i = 0; i < index; ++i)
    if (!m_pages[static_cast<std::size_t>(i)].hidden) ++tab;
  return tab;
}

int CVQDlgTabCtrl::Tab2Page(int tab) const {
  if (tab < 0) return -1;
  for (int i = 0; i < GetPageCount(); ++i)
    if (!m_pages[static_cast<std::size_t>(i)].hidden && tab-- == 0) return i;
  return -1;
}

int CVQDlgTabCtrl::GetExtraTab() const { return HasExtraTab() ? GetVisiblePageCount() : -1; }

void CVQDlgTabCtrl::SetExtraTab(const std::string& caption) {
  if (caption == m_strExtraTab) return;
  m_strExtraTab = caption;
  if (m_hWnd) RebuildTabs();
}

void CVQDlgTabCtrl::ShowPage(int index, bool show) {
  if (index < 0 || index >= GetPageCount() || m_pages[static_cast<std::size_t>(index)].hidden == !show) return;
  m_pages[static_cast<std::size_t>(index)].hidden = !show;
  CVQPage* page = GetPage(index);
  if (!show && page && page->m_hWnd) page->ShowWindow(SW_HIDE);
  if (m_hWnd) RebuildTabs();
}

void CVQDlgTabCtrl::RebuildTabs() {
  if (!m_hWnd) return;
  SendMessage(TCM_DELETEALLITEMS);
  int tab = 0;
  for (int i = 0; i < GetPageCount(); ++i) {
    const Entry& e = m_pages[static_cast<std::size_t>(i)];
    if (e.hidden) continue;
    std::string text = TabText(i);
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = text.data();
    item.iImage = e.image;
    SendMessage(TCM_INSERTITEMA, tab++, reinterpret_cast<LPARAM>(&item));
  }
  if (HasExtraTab()) {
    TCITEMA item{};
    item.mask = TCIF_TEXT | TCIF_IMAGE;
    item.pszText = const_cast<char*>(m_strExtraTab.c_str());
    item.iImage = -1;
    SendMessage(TCM_INSERTITEMA, tab, reinterpret_cast<LPARAM>(&item));
  }
  const int current = Page2Tab(m_nActive);
  SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(current));
  Invalidate();
}

std::string CVQDlgTabCtrl::TabText(int index) const {
  std::string text = m_pages[static_cast<std::size_t>(index)].caption;
  const int extra = ExtraTabWidth(index);
  if (extra <= 0 || !m_hWnd) return text;
  // spaces of the control's font make the room
  HDC dc = ::GetDC(m_hWnd);
  HGDIOBJ font = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_hWnd, WM_GETFONT, 0, 0)));
  SIZE space{};
  ::GetTextExtentPoint32A(dc, " ", 1, &space);
  ::SelectObject(dc, font);
  ::ReleaseDC(m_hWnd, dc);
  const int count = space.cx > 0 ? (extra + space.cx - 1) / space.cx : 0;
  return text.append(static_cast<std::size_t>(count), ' ');
}

void CVQDlgTabCtrl::UpdateTabText(int index) {
  const int tab = Page2Tab(index);
  if (!m_hWnd || tab < 0) return;
  std::string text = TabText(index);
  TCITEMA item{};
  item.mask = TCIF_TEXT;
  item.pszText = text.data();
  SendMessage(TCM_SETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
}

RECT CVQDlgTabCtrl::GetTabRect(int tab) const {
  RECT rc{};
  if (m_hWnd && tab >= 0) ::SendMessageA(m_hWnd, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&rc));
  return rc;
}

void CVQDlgTabCtrl::RemoveAllPages() {
  for (Entry& e : m_pages)
    if (e.page && e.page->m_hWnd) e.page->DestroyWindow();
  m_pages.clear();
  m_nActive = -1;
  m_bLeft = false;
  if (m_hWnd) SendMessage(TCM_DELETEALLITEMS);
}

void CVQDlgTabCtrl::CreatePages(CWnd* host) {
  m_pHost = host;
  for (Entry& e : m_pages)
    if (e.page && !e.page->m_hWnd) {
      e.page->CreatePage(host);
      if (e.page->m_hWnd) e.page->ShowWindow(SW_HIDE);
    }
  RebuildTabs();
  LayoutPages();
  const int first = Tab2Page(0);
  if (first >= 0) ActivateTab(first);
}

CSize CVQDlgTabCtrl::LargestPage() const {
  CSize size;
  for (const Entry& e : m_pages) {
    if (!e.page || !e.page->m_hWnd) continue;
    RECT rc;
    e.page->GetWindowRect(&rc);
    size.cx = std::max<LONG>(size.cx, rc.right - rc.left);
    size.cy = std::max<LONG>(size.cy, rc.bottom - rc.top);
  }
  return size;
}

CSize CVQDlgTabCtrl::GetPagesWantedSize() const {
  CSize size;
  for (const Entry& e : m_pages) {
    if (!e.page) continue;
    int w = 0, h = 0;
    if (!e.page->WantSpecialSize(&w, &h)) {
      CSize optimal;
      e.page->CalcOptimalSize(&optimal);
      w = optimal.cx;
      h = optimal.cy;
    }
    CSize least;
    if (e.page->GetMinimalDialogSize(&least)) {
      w = std::max<int>(w, least.cx);
      h = std::max<int>(h, least.cy);
    }
    size.cx = std::max<LONG>(size.cx, w);
    size.cy = std::max<LONG>(size.cy, h);
  }
  return size;
}

void CVQDlgTabCtrl::LayoutPages() {
  if (!m_hWnd || !m_pHost) return;
  RECT whole;
  GetWindowRect(&whole);
  RECT rc = whole;
  SendMessage(TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&rc));
  m_pHost->ScreenToClient(&rc);
  m_pHost->ScreenToClient(&whole);
  for (const Entry& e : m_pages)
    if (e.page && e.page->m_hWnd) {
      const RECT& at = ShouldPageMaximize(e.page) ? whole : rc;
      ::SetWindowPos(e.page->m_hWnd, HWND_TOP, at.left, at.top, at.right - at.left, at.bottom - at.top, SWP_NOACTIVATE);
    }
}

bool CVQPage::IsOnTopView() const {
  if (!m_hWnd || !::IsWindowVisible(m_hWnd)) return false;
  HWND active = ::GetActiveWindow();
  return active && ::GetAncestor(m_hWnd, GA_ROOT) == active;
}

bool CVQDlgTabCtrl::ActivateTab(int index, int, int, void*) {
  if (index < 0 || index >= GetPageCount() || !IsPageShown(index)) return false;
  CVQPage* left = index != m_nActive && !m_bLeft ? GetPage(m_nActive) : nullptr;
  if (left && left->m_hWnd && !left->OnKillActive(0)) {
    // the page stays: so does its tab
    if (m_hWnd && m_nActive >= 0 && SendMessage(TCM_GETCURSEL) != Page2Tab(m_nActive))
      SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(Page2Tab(m_nActive)));
    return false;
  }
  // the leaving may have changed the pages
  if (index >= GetPageCount()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CVQPage* page = m_pages[static_cast<std::size_t>(i)].page;
    if (page && page->m_hWnd) page->ShowWindow(i == index ? SW_SHOW : SW_HIDE);
  }
  const bool changed = index != m_nActive || m_bLeft;
  const int before = m_nActive;
  m_nActive = index;
  m_bLeft = false;
  if (before != index) {
    UpdateTabText(before);
    UpdateTabText(index);
  }
  if (m_hWnd && SendMessage(TCM_GETCURSEL) != Page2Tab(index))
    SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(Page2Tab(index)));
  CVQPage* shown = GetPage(index);
  if (changed && shown && shown->m_hWnd) shown->OnSetActive();
  return true;
}

void CVQDlgTabCtrl::LeaveActivePage(int flags) {
  CVQPage* page = m_bLeft ? nullptr : GetPage(m_nActive);
  if (!page) return;
  m_bLeft = true;
  if (page->m_hWnd) page->OnKillActive(flags);
}

void CVQDlgTabCtrl::SetFocus2ActivePage() {
  CVQPage* page = GetLastActivatedPage();
  if (page && page->m_hWnd) ::SetFocus(::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE));
}

BOOL CVQDlgTabCtrl::OnChildNotify(UINT message, WPARAM, LPARAM lParam, LRESULT* pResult) {
  if (message != WM_NOTIFY) return FALSE;
  const auto* header = reinterpret_cast<const NMHDR*>(lParam);
  if (header->code != TCN_SELCHANGE) return FALSE;
  // a page's activation code that fails stops here, not in the window procedure
  try {
    m_strLastError.clear();
    const int tab = static_cast<int>(SendMessage(TCM_GETCURSEL));
    const int page = Tab2Page(tab);
    if (page >= 0) {
      ActivateTab(page, 1, 1);
    } else if (tab >= 0 && tab == GetExtraTab()) {
      SendMessage(TCM_SETCURSEL, static_cast<WPARAM>(Page2Tab(m_nActive)));
      OnExtraTab(tab);
    }
  } catch (const std::exception& e) {
    m_strLastError = e.what();
    ::OutputDebugStringA(("page activation failed: " + m_strLastError + "\n").c_str());
  }
  if (pResult) *pResult = 0;
  return TRUE;
}

// ---- CModalSheet ----

CModalSheet::CModalSheet(Multi_tab_ctrl_info&, const std::string& caption, const std::string& ok,
                         const std::string& cancel, const std::string&)
    : m_caption(caption), m_ok(ok.empty() ? "OK" : ok), m_cancel(cancel.empty() ? "Cancel" : cancel) {}

INT_PTR CModalSheet::DoModal() {
  m_template = std::make_unique<Dialog_template>(m_caption, 270, 170,
                                                 DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU);
  m_template->add("BUTTON", m_ok, IDOK, 150, 150, 55, 14, WS_TABSTOP | BS_DEFPUSHBUTTON);
  m_template->add("BUTTON", m_cancel, IDCANCEL, 210, 150, 55, 14, WS_TABSTOP);
  InitModalIndirect(m_template->get());
  return CDialog::DoModal();
}

BOOL CModalSheet::OnInitDialog() {
  CDialog::OnInitDialog();
  RECT client;
  GetClientRect(&client);
  RECT ok{};
  ::GetWindowRect(::GetDlgItem(m_hWnd, IDOK), &ok);
  ScreenToClient(&ok);
  RECT area{6, 6, client.right - 6, ok.top - 6};
  if (m_tab.Create(this, area, 0x3020)) {
    m_tab.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(GetFontHandle()), FALSE);
    m_tab.CreatePages(this);
  }
  if (CVQPage* page = m_tab.GetLastActivatedPage())
    if (HWND first = ::GetNextDlgTabItem(page->m_hWnd, nullptr, FALSE)) {
      ::SetFocus(first);
      return FALSE;
    }
  return TRUE;
}

void CModalSheet::OnOK() {
  if (CVQPage* page = m_tab.GetLastActivatedPage()) page->OnOK();
  EndDialog(IDOK);
}

// ---- focus of the main views ----

namespace {
HWND g_main_view_focus = nullptr;
}

void StoreMainViewFocusState(HWND window) { g_main_view_focus = window; }

void RestoreMainViewFocusState() {
  if (g_main_view_focus && ::IsWindow(g_main_view_focus) && ::IsWindowVisible(g_main_view_focus))
    ::SetFocus(g_main_view_focus);
}

// ---- files of a folder ----

void VQFilesList(const std::string& pattern, const std::string& folder, std::vector<CVQFileEntryInfo>& entries, int) {
  const std::string base = viz_os::folder_with_backslash(folder);
  WIN32_FIND_DATAA data;
  HANDLE find = ::FindFirstFileA((base + pattern).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return;
  std::vector<CVQFileEntryInfo> found;
  do {
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) found.push_back({data.cFileName, base});
  } while (::FindNextFileA(find, &data));
  ::FindClose(find);
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  entries.insert(entries.end(), found.begin(), found.end());
}

std::string VQFullNameFromPatchAndName(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  const char last = folder.back();
  return folder + (last == '\\' || last == '/' ? "" : "\\") + name;
}

CVQDlgTabCtrl::~CVQDlgTabCtrl() {
  if (m_hImages) ::ImageList_Destroy(m_hImages);
}

bool CVQDlgTabCtrl::SetExtraPageIcon(CVQPage* page, HICON icon) {
  int index = -1;
  for (std::size_t k = 0; k < m_pages.size(); ++k)
    if (m_pages[k].page == page) index = static_cast<int>(k);
  if (index < 0 || !icon || !m_hWnd) return false;
  if (!m_hImages) {
    m_hImages = ::ImageList_Create(16, 16, ILC_COLOR32 | ILC_MASK, 4, 4);
    if (!m_hImages) return false;
    SendMessage(TCM_SETIMAGELIST, 0, reinterpret_cast<LPARAM>(m_hImages));
  }
  // a page with a picture already gets it replaced: the list does not grow
  const int had = m_pages[static_cast<std::size_t>(index)].image;
  const int image = ::ImageList_ReplaceIcon(m_hImages, had, icon);
  if (image < 0) return false;
  m_pages[static_cast<std::size_t>(index)].image = image;
  const int tab = Page2Tab(index);
  if (tab < 0) return true;
  TCITEMA item{};
  item.mask = TCIF_IMAGE;
  item.iImage = image;
  return SendMessage(TCM_SETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item)) != 0;
}

int CVQDlgTabCtrl::GetPageImage(const CVQPage* page) const {
  for (std::size_t k = 0; k < m_pages.size(); ++k)
    if (m_pages[k].page == page && m_hWnd) return m_pages[k].image;
  return -1;
}
