// Help and message boxes: the product caption, message boxes centred on the
// main window, help topics of the focused window, the help viewer (started by
// its full path and replaced at the same place), text popups, the About box
// and the support program.
#include "shell/app/win/zerivid_app.h"

#include <shellapi.h>

#include "common/controls/win/fit_dlg_control_win.h"
#include "platform/viz_os/file_names.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/win/menu_manager.h"
#include "shell/app/app_rules.h"
#include "shell/app/win/zerivid_app.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/win/main_frame.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"

namespace {

thread_local HHOOK t_centre_hook = nullptr;
thread_local HWND t_centre_owner = nullptr;

// Puts a message box in the middle of the window it belongs to.
LRESULT CALLBACK centre_on_owner(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HCBT_ACTIVATE && t_centre_owner) {
    HWND box = reinterpret_cast<HWND>(wParam);
    char name[16] = {};
    ::GetClassNameA(box, name, sizeof name);
    if (std::string(name) == "#32770") {
      RECT owner, self;
      ::GetWindowRect(t_centre_owner, &owner);
      ::GetWindowRect(box, &self);
      const int w = self.right - self.left, h = self.bottom - self.top;
      const int x = owner.left + (owner.right - owner.left - w) / 2;
      const int y = owner.top + (owner.bottom - owner.top - h) / 2;
      ::SetWindowPos(box, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      ::UnhookWindowsHookEx(t_centre_hook);
      t_centre_hook = nullptr;
    }
  }
  return ::CallNextHookEx(t_centre_hook, code, wParam, lParam);
}

// The first top-level window without parent of a process.
HWND find_process_main_window(DWORD pid) {
  for (HWND w = ::FindWindowA(nullptr, nullptr); w; w = ::GetWindow(w, GW_HWNDNEXT)) {
    if (::GetParent(w)) continue;
    DWORD owner = 0;
    ::GetWindowThreadProcessId(w, &owner);
    if (owner == pid) return w;
  }
  return nullptr;
}

bool help_file_present(const std::string& path) {
  if (path.empty()) return false;
  const DWORD attributes = ::GetFileAttributesW(viz_os::wide_text(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int menu_help_topic(UINT id) { return menu_manager.GetMenuCommandHelpTopicId(id); }

// HTML Help's text popup at a point; false when HTML Help is not there or refuses.
bool show_text_popup(const std::string& file, int topic, int x, int y) {
  struct Popup {
    int cbStruct;
    HINSTANCE hinst;
    UINT idString;
    LPCWSTR pszText;
    POINT pt;
    COLORREF clrForeground;
    COLORREF clrBackground;
    RECT rcMargins;
    LPCWSTR pszFont;
  };
  using Html_help = HWND(WINAPI*)(HWND, LPCWSTR, UINT, DWORD_PTR);
  // From the system folder only, never from the folder of a project.
  static HMODULE module = ::LoadLibraryExW(L"hhctrl.ocx", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  static auto help =
      module ? reinterpret_cast<Html_help>(reinterpret_cast<void (*)()>(::GetProcAddress(module, "HtmlHelpW")))
             : nullptr;
  if (!help) return false;
  Popup popup{};
  popup.cbStruct = static_cast<int>(sizeof popup);
  popup.idString = static_cast<UINT>(topic);
  popup.pt = {x, y};
  popup.clrForeground = 0;
  popup.clrBackground = 0x00C8FAFA;
  popup.rcMargins = {2, 2, 2, 2};
  popup.pszFont = L"Arial 9";
  constexpr UINT display_text_popup = 14;
  return help(::GetDesktopWindow(), viz_os::wide_text(file).c_str(), display_text_popup,
              reinterpret_cast<DWORD_PTR>(&popup)) != nullptr;
}

class CAboutDlg final : public CDialog {
public:
  CAboutDlg() : CDialog(IDD_ABOUTBOX) {}
  BOOL OnInitDialog() override {
    CDialog::OnInitDialog();
    m_strProduct = about_product_line().c_str();
    m_strCopyright = get_product_info(6).c_str();
    m_strPublisher = get_product_info(4).c_str();
    m_strMaker = get_product_info(5).c_str();
    UpdateData(FALSE);
    return TRUE;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    DDX_Text(pDX, IDC_ABOUT_PRODUCT, m_strProduct);
    DDX_Text(pDX, IDC_ABOUT_PUBLISHER, m_strPublisher);
    DDX_Text(pDX, IDC_ABOUT_COPYRIGHT, m_strCopyright);
    DDX_Text(pDX, IDC_ABOUT_MAKER, m_strMaker);
  }
  CString m_strProduct, m_strPublisher, m_strCopyright, m_strMaker;

protected:
  // The page goes to the default browser; when no browser takes it (the start
  // fails, or the program that was started ends with a failure while the box is
  // up) the user is told so.
  afx_msg void OnLatestVersion() {
    StopWatchingBrowser();
    CString page;
    if (!page.LoadString(IDS_UPDATE_PAGE) || page.IsEmpty()) {
      ReportPageNotOpened("");
      return;
    }
    m_strPage = page;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.hwnd = m_hWnd;
    info.lpVerb = L"open";
    const std::wstring file = viz_os::wide_text(std::string(page));
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!::ShellExecuteExW(&info)) {
      ReportPageNotOpened(std::string(page));
      return;
    }
    trace_line("update page: " + std::string(page));
    if (!info.hProcess) return;  // handed to a program that was running already
    m_hBrowser = info.hProcess;
    m_nBrowserTicks = 0;
    SetTimer(browser_timer, browser_poll, nullptr);
  }
  afx_msg void OnTimer(UINT_PTR id) {
    if (id != browser_timer || !m_hBrowser) return;
    DWORD code = STILL_ACTIVE;
    if (::WaitForSingleObject(m_hBrowser, 0) == WAIT_OBJECT_0 && ::GetExitCodeProcess(m_hBrowser, &code)) {
      StopWatchingBrowser();
      if (code != 0) ReportPageNotOpened(std::string(m_strPage));
    } else if (++m_nBrowserTicks * browser_poll >= browser_watch) {
      StopWatchingBrowser();  // still running: the browser has the page
    }
  }
  afx_msg void OnDestroy() {
    StopWatchingBrowser();
    CDialog::OnDestroy();
  }
  DECLARE_MESSAGE_MAP()

private:
  static constexpr UINT_PTR browser_timer = 1;
  static constexpr UINT browser_poll = 100;
  static constexpr UINT browser_watch = 15000;
  void StopWatchingBrowser() {
    if (!m_hBrowser) return;
    if (m_hWnd) KillTimer(browser_timer);
    ::CloseHandle(m_hBrowser);
    m_hBrowser = nullptr;
  }
  void ReportPageNotOpened(const std::string& page) {
    trace_line("update page not opened: " + page);
    show_centred_message_box(update_page_not_opened_message(page).c_str(), MB_OK | MB_ICONINFORMATION);
  }
  HANDLE m_hBrowser = nullptr;
  UINT m_nBrowserTicks = 0;
  CString m_strPage;
};

BEGIN_MESSAGE_MAP(CAboutDlg, CDialog)
ON_COMMAND(IDC_ABOUT_LATEST, OnLatestVersion)
ON_WM_TIMER()
ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

int show_centred_message_box(const char* text, UINT type) {
  CWinApp* app = AfxGetApp();
  CWnd* main = app ? app->m_pMainWnd : nullptr;
  HWND owner = main && main->m_hWnd && ::IsWindowVisible(main->m_hWnd) ? main->m_hWnd : nullptr;
  if (owner) {
    HWND popup = ::GetLastActivePopup(owner);
    if (popup && ::IsWindowEnabled(popup)) owner = popup;
  }
  t_centre_owner = owner;
  if (owner && !t_centre_hook)
    t_centre_hook = ::SetWindowsHookExA(WH_CBT, &centre_on_owner, nullptr, ::GetCurrentThreadId());
  const int result = AfxMessageBoxUtf8(owner, text, product_title, type);
  if (t_centre_hook) {
    ::UnhookWindowsHookEx(t_centre_hook);
    t_centre_hook = nullptr;
  }
  t_centre_owner = nullptr;
  return result;
}

void CZeriVidApp::SetSuppressMessageBoxes(bool on) {
  if (!m_bSuppressMessageBoxes && on && m_pMainWnd) m_pMainWnd->PostMessage(WM_COMMAND, ID_OPEN_DATABASE, 0);
  m_bSuppressMessageBoxes = on ? TRUE : FALSE;
}

std::string CZeriVidApp::HelpViewerPath() {
  wchar_t windows[MAX_PATH] = {};
  const UINT n = ::GetWindowsDirectoryW(windows, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return {};
  return viz_os::utf8_text(std::wstring_view(windows, n)) + "\\hh.exe";
}

std::string CZeriVidApp::DefaultHelpFile() const {
  return viz_os::folder_with_backslash(std::string(GetDefaultRepositoryPath())) + "Kavra.chm";
}

bool CZeriVidApp::CloseHelpViewer(RECT* rect) {
  if (!m_hHelpProcess) return false;
  bool got = false;
  if (HWND window = find_process_main_window(::GetProcessId(m_hHelpProcess))) {
    if (rect) ::GetWindowRect(window, rect);
    got = true;
  }
  ::TerminateProcess(m_hHelpProcess, 1);
  ::CloseHandle(m_hHelpProcess);
  m_hHelpProcess = nullptr;
  return got;
}

bool CZeriVidApp::LaunchHelpViewer(const std::string& help_file, bool keep_rect, const RECT* rect, int topic) {
  const std::string viewer = HelpViewerPath();
  if (viewer.empty()) return false;
  const std::string parameters = help_viewer_parameters(help_file, topic);
  const std::wstring wide_viewer = viz_os::wide_text(viewer);
  const std::wstring wide_parameters = viz_os::wide_text(parameters);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS;
  info.lpVerb = L"open";
  info.lpFile = wide_viewer.c_str();
  info.lpParameters = wide_parameters.c_str();
  info.nShow = SW_SHOW;
  if (!::ShellExecuteExW(&info) || !info.hProcess) {
    trace_line("help viewer could not be started: " + viewer);
    return false;
  }
  ::WaitForInputIdle(info.hProcess, 10000);
  if (m_hHelpProcess) ::CloseHandle(m_hHelpProcess);
  m_hHelpProcess = info.hProcess;
  trace_line("help viewer: " + viewer + " " + parameters);
  HWND window = find_process_main_window(::GetProcessId(info.hProcess));
  if (window && keep_rect && rect && rect->right > rect->left)
    ::SetWindowPos(window, nullptr, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                   SWP_NOZORDER);
  return window != nullptr;
}

bool CZeriVidApp::OpenHelpFile(const std::string& help_file, int topic) {
  if (!help_file_present(help_file)) {
    trace_line("help file missing: " + help_file);
    DoMessageBox(help_file_missing_message(help_file).c_str(), MB_OK | MB_ICONINFORMATION, 0);
    return false;
  }
  RECT rect{};
  const bool kept = CloseHelpViewer(&rect);
  if (LaunchHelpViewer(help_file, kept, &rect, topic)) return true;
  DoMessageBox(help_viewer_failed_message(help_file).c_str(), MB_OK | MB_ICONINFORMATION, 0);
  return false;
}

void CZeriVidApp::OnHelpCommand() { OpenHelpFile(DefaultHelpFile(), -1); }

void CZeriVidApp::WinHelp(DWORD_PTR dwData, UINT) {
  if (!GetProjectDocument()) return;
  const int topic = menu_help_topic(static_cast<UINT>(LOWORD(dwData)));
  if (topic >= 1) ShowHelpTopic(topic, 0, 0, std::string());
}

int CZeriVidApp::GetHelpTopicOfWindow(CWnd* window, std::string& text_file) {
  HWND h = window ? window->m_hWnd : ::GetFocus();
  for (; h; h = ::GetParent(h)) {
    CWnd* w = CWnd::FromHandlePermanent(h);
    if (CFitDlgControl* control = as_fit_dlg_control(w)) {
      if (const long topic = control->GetHelpTopic(text_file)) return static_cast<int>(topic);
    }
    if (auto* dialog = w ? DYNAMIC_DOWNCAST(CVQDialog, w) : nullptr) return static_cast<int>(dialog->getHelpTopicId());
    if (!(::GetWindowLongPtrA(h, GWL_STYLE) & WS_CHILD)) break;
  }
  return 0;
}

void CZeriVidApp::FindHelpTopicOfFocus(const HELPINFO* info) {
  if (::GetKeyState(VK_SHIFT) < 0) return;
  std::string file;
  POINT at{0, 0};
  int topic = 0;
  if (info) {
    CWnd* start = CWnd::FromHandle(static_cast<HWND>(info->hItemHandle));
    topic = GetHelpTopicOfWindow(start, file);
    at = info->MousePos;
  } else {
    HWND focus = ::GetFocus();
    topic = GetHelpTopicOfWindow(nullptr, file);
    if (focus) {
      RECT rc;
      ::GetWindowRect(focus, &rc);
      at = {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
    }
  }
  if (topic < 1) {
    CZeriVidDoc* doc = GetProjectDocument();
    OpenHelpFile(doc && !doc->GetHelpFilePath().empty() ? doc->GetHelpFilePath() : DefaultHelpFile(), -1);
    return;
  }
  ShowHelpTopic(topic, at.x, at.y, file);
}

bool CZeriVidApp::ShowHelpTopic(int topic, int x, int y, const std::string& text_file) {
  if (m_bShowTopicId) DoMessageBox(("Help topic id: " + std::to_string(topic)).c_str(), MB_OK, 0);
  CZeriVidDoc* doc = GetProjectDocument();
  const std::string help = doc ? doc->GetHelpFilePath() : std::string();
  if (help.empty()) return false;
  RECT rect{};
  const bool kept = CloseHelpViewer(&rect);
  bool shown = false;
  if (text_file.empty()) {
    shown = LaunchHelpViewer(help, kept, &rect, topic);
  } else {
    shown = show_text_popup(help + "::/" + text_file, topic, x, y);
  }
  if (!shown) shown = LaunchHelpViewer(help, kept, &rect, -1);
  return shown;
}

void CZeriVidApp::OnAppAbout() {
  g_bAboutBoxOpen = true;
  CAboutDlg about;
  about.DoModal();
  g_bAboutBoxOpen = false;
}

void CZeriVidApp::ShowAboutBox() {
  if (IsHeadless()) {
    trace_line("about box: not shown in a batch");
    return;
  }
  OnAppAbout();
}

void CZeriVidApp::StartOnlineSupport() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return;
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    path.resize(path.size() * 2);
  }
  path = path.substr(0, path.find_last_of(L"\\/") + 1) + L"OnlineSupport.exe";
  const DWORD attributes = ::GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    CString text;
    if (!text.LoadString(IDS_NO_ONLINE_SUPPORT)) text = "Could not find online support file";
    DoMessageBox(text, MB_OK, 0);
    return;
  }
  ::ShellExecuteW(nullptr, L"open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}
