#include "shell/frame/main_frame.h"

#include <algorithm>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "platform/viz_os/file_names.h"
#include "platform/kernel/transactions/store_services.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/document/store_archive_instance.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/child_frame.h"
#include "shell/frame/close_sequence.h"
#include "shell/frame/frame_title.h"
#include "shell/neighbours/process_monitor.h"
#include "shell/neighbours/selection_sync.h"

IMPLEMENT_DYNCREATE(CMainFrame, CVQMDIFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CVQMDIFrame)
ON_WM_CREATE()
ON_WM_CLOSE()
END_MESSAGE_MAP()

namespace {

// Pane 4 carries the process monitor.
constexpr UINT kIndicators[] = {0, IDS_POSITION_INDICATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, 0};
constexpr int kProcessMonitorPane = 4;
constexpr UINT_PTR kFrameTimerA = 131;
constexpr UINT_PTR kFrameTimerB = 132;
constexpr const char* kBarSection = "Settings";
constexpr const char* kToolbarShownEntry = "Toolbar";

class Frame_close_host final : public iFrame_close_host {
public:
  explicit Frame_close_host(CMainFrame& frame) : m_frame(frame) {}

  void set_closing(bool closing) override { global_app_state.set_state(Global_app_state::closing, closing); }
  bool store_open() const override { return (GetStoreArchive().words.state & kernel::archive_state::store_open) != 0; }
  bool save_all_modified() override { return AfxGetApp()->SaveAllModified() != FALSE; }
  void request_services_close() override {
    kernel::store_services.request_stop_all();
    User_assistance::assistance_center().request_services_close();
  }
  bool wait_for_services(std::chrono::milliseconds timeout) override {
    return kernel::store_services.wait_until_stopped(timeout);
  }
  void report_services_still_running() override {
    std::string names;
    for (const auto& name : kernel::store_services.names()) names += " " + name;
    TraceLine("services still running at close:" + names);
  }
  void close_all_documents() override {
    try {
      AfxGetApp()->CloseAllDocuments(FALSE);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {}
  }
  bool process_monitor_running() const override { return process_monitor().is_running(); }
  void stop_process_monitor(std::chrono::milliseconds wait) override {
    process_monitor().stop();
    if (!process_monitor().wait_for_thread(wait)) TraceLine("process monitor thread still running at close");
  }
  void kill_frame_timers() override {
    m_frame.KillTimer(kFrameTimerA);
    m_frame.KillTimer(kFrameTimerB);
  }
  void destroy_window() override { m_frame.DestroyWindow(); }

private:
  CMainFrame& m_frame;
};

}  // namespace

CMainFrame* get_main_frame() {
  CWnd* main = AfxGetMainWnd();
  return main ? DYNAMIC_DOWNCAST(CMainFrame, main) : nullptr;
}

CMainFrame::CMainFrame() = default;

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  const BOOL result = CVQMDIFrame::PreCreateWindow(cs);
  cs.style &= ~WS_CLIPSIBLINGS;
  cs.dwExStyle |= WS_EX_CONTEXTHELP;
  return result;
}

BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  if (full.LoadString(nIDResource)) AfxExtractSubString(m_strTitle, full, 0);

  HINSTANCE hInst = AfxGetResourceHandle();
  HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
  LPCSTR className = nullptr;
  if (hIcon) {
    CREATESTRUCTA cs{};
    cs.style = dwDefaultStyle;
    PreCreateWindow(cs);
    WNDCLASSA base{};
    if (cs.lpszClass && ::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &base) && base.hIcon != hIcon) {
      WNDCLASSA mine{};
      if (!::GetClassInfoA(AfxGetInstanceHandle(), kMainWindowClass, &mine)) {
        mine = WNDCLASSA{};
        mine.style = base.style;
        mine.lpfnWndProc = ::DefWindowProcA;
        mine.hInstance = AfxGetInstanceHandle();
        mine.hIcon = hIcon;
        mine.hCursor = base.hCursor;
        mine.hbrBackground = base.hbrBackground;
        mine.lpszClassName = kMainWindowClass;
        if (!::RegisterClassA(&mine)) AfxThrowResourceException();
      }
      className = kMainWindowClass;
    }
  }
  ::SetLastError(ERROR_SUCCESS);
  if (!Create(className, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0,
              pContext)) {
    m_dwCreateError = ::GetLastError();
    TraceLine("main frame: the window could not be created " + CreationError());
    return FALSE;
  }
  m_hMenuDefault = ::GetMenu(m_hWnd);
  m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

std::string CMainFrame::CreationError() const {
  // Only an error the system can name is worth saying; a failed driver may leave none.
  if (m_dwCreateError == ERROR_SUCCESS || m_dwCreateError > 0xFFFF) return {};
  wchar_t* buffer = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, m_dwCreateError, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = n && buffer ? viz_os::utf8_text(std::wstring_view(buffer, n)) : std::string();
  if (buffer) ::LocalFree(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return "system error " + std::to_string(m_dwCreateError) + (message.empty() ? "" : ": " + message);
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  if (CVQMDIFrame::OnCreate(lpcs) == -1) return -1;
  if (!m_wndToolBar.Create(this, WS_CHILD | CBRS_TOP, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
    TraceLine("main frame: the toolbar could not be created");
    return -1;
  }
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !m_wndStatusBar.SetIndicators(kIndicators, static_cast<int>(std::size(kIndicators)))) {
    TraceLine("main frame: the status bar could not be created");
    return -1;
  }
  m_wndStatusBar.SetPaneText(1, "");
  m_wndStatusBar.SetPaneInfo(kProcessMonitorPane, 0, SBPS_NORMAL, process_monitor_pane_width());
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC |
                           CBRS_FLOAT_MULTI);
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar, 0, nullptr);
  // The toolbar shows as View > Toolbar left it at the last close.
  if (AfxGetApp()->GetProfileInt(kBarSection, kToolbarShownEntry, 0) != 0) ShowControlBar(&m_wndToolBar, TRUE, FALSE);
  if (m_hWndMDIClient) {
    const auto style = ::GetClassLongPtrA(m_hWndMDIClient, GCL_STYLE);
    ::SetClassLongPtrA(m_hWndMDIClient, GCL_STYLE, style | CS_DBLCLKS);
  }
  return 0;
}

void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  Frame_title_input in;
  BOOL maximized = FALSE;
  CMDIChildWnd* active = MDIGetActive(&maximized);
  auto* child = active ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, active) : nullptr;
  in.add_to_title = bAddToTitle != FALSE;
  in.has_document = m_pActiveDoc != nullptr;
  if (m_pActiveDoc) in.application_name = std::string(m_pActiveDoc->GetAppName());
  in.has_active_child = child != nullptr;
  in.child_maximized = maximized != FALSE;
  if (child) in.child_title = std::string(child->m_strTitle);
  const std::string title = ComposeFrameTitle(in);
  AfxSetCaptionText(m_hWnd, title.c_str());
  if (child && m_pActiveDoc) AfxSetCaptionText(child->m_hWnd, m_pActiveDoc->GetTitle());
  HICON hIcon = m_pActiveDoc && m_pActiveDoc->GetAppIcon()
                    ? m_pActiveDoc->GetAppIcon()
                    : ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
  TraceLine("title: " + title);
}

void CMainFrame::SetActiveDocument(CZeriVidDoc* pDoc, bool) {
  if (pDoc == m_pActiveDoc) return;
  m_pActiveDoc = pDoc;
  Invalidate();
  RecalcLayout(TRUE);
  OnUpdateFrameTitle(TRUE);
}

void CMainFrame::ResetForDocumentClose(unsigned int) {
  Selection_sync::select_item(nullptr, nullptr, Selection_sync::select_activate, ::GetTickCount());
  CMDIChildWnd* active = MDIGetActive();
  if (m_pActiveDoc) {
    std::vector<CFrameWnd*> others;
    for (POSITION pos = m_pActiveDoc->GetFirstViewPosition(); pos;) {
      CView* view = m_pActiveDoc->GetNextView(pos);
      CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
      if (frame && frame != active && std::find(others.begin(), others.end(), frame) == others.end())
        others.push_back(frame);
    }
    for (CFrameWnd* frame : others) frame->DestroyWindow();
  }
  if (active) active->SetCaptionText("");
  TraceLine("frame reset for document close");
}

void CMainFrame::OnDocumentDestroyed(const CZeriVidDoc* pDoc) {
  if (m_pActiveDoc == pDoc) m_pActiveDoc = nullptr;
}

void CMainFrame::OnDocumentOpened() { OnUpdateFrameTitle(TRUE); }

void CMainFrame::RunDocumentGotoRequests() {
  if (m_pActiveDoc) m_pActiveDoc->ProcessGotoQueue();
}

void CMainFrame::SetStatusText(LPCSTR text) {
  if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::OnClose() {
  if (m_wndToolBar.m_hWnd)
    AfxGetApp()->WriteProfileInt(kBarSection, kToolbarShownEntry, (m_wndToolBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
  Frame_close_host host(*this);
  RunFrameClose(host);
}

void CMainFrame::StartProcessMonitor() {
  if (process_monitor().is_running() || !m_wndStatusBar.m_hWnd) return;
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_SUNKEN, 0, 0, 0, 0, m_wndStatusBar.m_hWnd,
                                  nullptr, AfxGetInstanceHandle(), nullptr);
  if (!window) {
    TraceLine("process monitor: the window could not be created");
    return;
  }
  const bool started = process_monitor().start(window, [](void* w) {
    if (::IsWindow(static_cast<HWND>(w))) ::SendMessageA(static_cast<HWND>(w), WM_CLOSE, 0, 0);
  });
  TraceLine(started ? "process monitor: on" : "process monitor: the thread could not be made");
  FitProcessMonitor();
}

void CMainFrame::FitProcessMonitor() {
  HWND window = static_cast<HWND>(process_monitor().window());
  if (!window || !m_wndStatusBar.m_hWnd) return;
  RECT pane{};
  m_wndStatusBar.GetItemRect(kProcessMonitorPane, &pane);
  ::InflateRect(&pane, -1, -1);
  ::MoveWindow(window, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  CVQMDIFrame::RecalcLayout(bNotify);
  FitProcessMonitor();
}
