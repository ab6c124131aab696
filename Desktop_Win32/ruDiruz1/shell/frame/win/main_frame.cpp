/*
 * Runs the MDI main window: it creates the frame with its toolbar and status bar, switches between
 * documents, and passes closing, clipboard rendering and commands on to the objects that do the
 * work. SetActiveDocument takes down the old document's bars and desktop before it builds the new
 * one's. ResetForDocumentClose leaves the active child frame in an update that OnDocumentOpened
 * ends, so the two belong together. The status bar's pane count depends on whether the process
 * monitor runs, and code that rebuilds the panes has to set their widths again. Desktop work goes
 * through the shared desktop_manager.
 */
#include "shell/frame/win/main_frame.h"

#include <algorithm>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "assistance/process_monitor.h"
#include "charts/xy/win/drawing_control.h"
#include "column_editor/win/column_editor_window.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "dialogs/win/entity_property_sheet.h"
#include "editor/debugger/win/debugger_pages.h"
#include "dialogs/win/property_explorer.h"
#include "grids/entity/win/combo_grid_controls.h"
#include "platform/kernel/store/clipboard_renderer.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/viz_os/file_names.h"
#include "platform/kernel/transactions/store_services.h"
#include "platform/viz_os/global_app_state.h"
#include "platform/vudure/drag_tool.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/close_sequence.h"
#include "shell/frame/win/desktop_button.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/win/zerivid_view.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "reports/win/report_layout_ctrl.h"
#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/window/win/update_queue_window.h"

IMPLEMENT_DYNAMIC(CMainFrame, CVQMDIFrame)

BEGIN_MESSAGE_MAP(CMainFrame, CVQMDIFrame)
ON_MESSAGE(WM_HOTKEY, OnHotKey)
ON_COMMAND_EX(ID_VIEW_TOOLBAR, OnViewToolBar)
ON_WM_ENTERIDLE()
ON_MESSAGE(WM_KICKIDLE, OnKickIdle)
ON_MESSAGE(idle_wake_ack, OnIdleWakeAck)
ON_MESSAGE(tray_icon_message, OnTrayIconMessage)
ON_WM_COPYDATA()
ON_COMMAND(ID_CONTEXT_HELP, OnContextHelp)
ON_WM_PAINT()
ON_WM_CREATE()
ON_WM_CLOSE()
ON_COMMAND(ID_TOGGLE_DEVELOPER_PANEL, OnToggleDeveloperPanel)
ON_UPDATE_COMMAND_UI(ID_TOGGLE_DEVELOPER_PANEL, OnUpdateToggleDeveloperPanel)
ON_WM_INITMENU()
ON_COMMAND(ID_FRAME_NOTHING, OnNothing)
ON_UPDATE_COMMAND_UI(ID_FRAME_NOTHING, OnUpdateNothing)
ON_COMMAND(ID_ERROR_INDICATOR, OnErrorIndicator)
ON_UPDATE_COMMAND_UI(ID_ERROR_INDICATOR, OnUpdateErrorIndicator)
ON_COMMAND(ID_SHOW_SYMBOL_LINES, OnShowSymbolLines)
ON_UPDATE_COMMAND_UI(ID_SHOW_SYMBOL_LINES, OnUpdateShowSymbolLines)
ON_WM_TIMER()
ON_WM_SIZE()
ON_COMMAND_EX_RANGE(ID_USER_BAR_FIRST, ID_USER_BAR_LAST, OnUserBarCommand)
ON_UPDATE_COMMAND_UI_RANGE(1, 254, OnUpdateMenuAction)
ON_COMMAND_EX_RANGE(1, 254, OnMenuAction)
ON_WM_MENUSELECT()
ON_WM_ENTERMENULOOP()
ON_WM_EXITMENULOOP()
ON_COMMAND(ID_SHOW_TOOLTIPS, OnShowTooltips)
ON_UPDATE_COMMAND_UI(ID_SHOW_TOOLTIPS, OnUpdateShowTooltips)
ON_COMMAND_EX_RANGE(ID_WINDOW_MENU_FIRST, ID_WINDOW_MENU_LAST, OnWindowMenuEntry)
ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_MENU_FIRST, ID_WINDOW_MENU_LAST, OnUpdateWindowMenuEntry)
ON_UPDATE_COMMAND_UI(ID_ADD_USER_BAR, OnUpdateAddUserBar)
ON_COMMAND(ID_SWITCH_TXT_REPORTS, OnSwitchTxtReports)
ON_UPDATE_COMMAND_UI(ID_SWITCH_TXT_REPORTS, OnUpdateSwitchTxtReports)
ON_COMMAND(ID_CLOSE_ALL_WINDOWS, OnCloseAllWindows)
ON_WM_MEASUREITEM()
ON_WM_DRAWITEM()
ON_WM_MENUCHAR()
ON_WM_INITMENUPOPUP()
ON_WM_SYSCOLORCHANGE()
ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
ON_COMMAND(ID_HELP, OnFrameHelp)
ON_WM_RENDERFORMAT()
ON_WM_RENDERALLFORMATS()
ON_WM_DESTROYCLIPBOARD()
ON_MESSAGE(desktop_button_click, OnDesktopButtonClick)
ON_COMMAND(CDesktopManager::close_group_command, OnCloseDesktopGroup)
ON_COMMAND(CDesktopManager::close_item_command, OnCloseDesktopItem)
END_MESSAGE_MAP()

namespace {

// The order here is the pane order: 0 is the message text, 1 the position, and the last entry is
// the process monitor's. Callers pass a count of 4 to leave that last pane out, or 5 to include
// it.
constexpr UINT indicators_value[] = {0, IDS_POSITION_INDICATOR, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, 0};
constexpr int process_monitor_pane = 4;
constexpr const char* bar_section = "Settings";
constexpr const char* toolbar_shown_entry = "Toolbar";

// Gives run_frame_close its access to the frame, the application, the kernel services and the
// process monitor. It only refers to the frame and lives on the stack of OnClose.
class Frame_close_host final : public iFrame_close_host {
public:
  explicit Frame_close_host(CMainFrame& frame) : m_frame(frame) {}

  void set_closing(bool closing) override { global_app_state.set_state(Global_app_state::closing, closing); }
  bool store_open() const override {
    return (m_frame.m_services.archive.words.state & kernel::archive_state::store_open) != 0;
  }
  bool save_all_modified() override { return AfxGetApp()->SaveAllModified() != FALSE; }
  void request_services_close() override {
    // This only asks the services to stop; wait_for_services does the waiting, with a time limit.
    kernel::store_services.request_stop_all();
    User_assistance::assistance_center().request_services_close();
    User_assistance::assistance_center().wake_receiver_window(3);
  }
  bool wait_for_services(std::chrono::milliseconds timeout) override {
    return kernel::store_services.wait_until_stopped(timeout);
  }
  void report_services_still_running() override {
    std::string names;
    // Each name brings its own leading space, so services a and b are traced as "services still
    // running at close: a b".
    for (const auto& name : kernel::store_services.names()) names += " " + name;
    trace_line("services still running at close:" + names);
  }
  void close_all_documents() override {
    // No exception leaves this step, so one failing document doesn't break off the close sequence.
    // MFC exceptions are caught by pointer and have to be released with Delete.
    try {
      AfxGetApp()->CloseAllDocuments(FALSE);
    } catch (CException* e) {
      e->Delete();
    } catch (...) {}
  }
  bool process_monitor_running() const override { return process_monitor().is_running(); }
  void stop_process_monitor(std::chrono::milliseconds wait) override {
    process_monitor().stop();
    // A thread that outlasts the wait is only traced; the close goes on.
    if (!process_monitor().wait_for_thread(wait)) trace_line("process monitor thread still running at close");
  }
  void kill_frame_timers() override {
    m_frame.KillTimer(frame_timer::t131);
    m_frame.KillTimer(frame_timer::t132);
  }
  bool can_exit_app() const override { return AfxOleCanExitApp() != FALSE; }
  void keep_for_locked_objects() override {
    trace_line("close: objects still locked, the application stays hidden");
    // With user control given up, MFC can end the hidden application once the last locked object
    // is released.
    AfxGetApp()->HideApplication();
    AfxOleSetUserCtrl(FALSE);
  }
  void destroy_window() override { m_frame.DestroyWindow(); }

private:
  CMainFrame& m_frame;
};

// Puts rendered bytes on the clipboard as a movable global block.
void put_on_clipboard(unsigned format, const kernel::Clipboard_renderer::Bytes& bytes) {
  // A movable block of size 0 is created as discarded and can't be locked, so empty data still
  // gets one byte.
  HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE, bytes.empty() ? 1 : bytes.size());
  if (!block) return;
  if (void* p = ::GlobalLock(block)) {
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    ::GlobalUnlock(block);
  }
  // After a successful call the system owns the block and it must not be freed here. Only a
  // refused block is still ours.
  if (!::SetClipboardData(format, block)) ::GlobalFree(block);
}

}  // namespace

// Null when there is no main window or it is of another class; the status functions below then do
// nothing.
CMainFrame* get_main_frame() {
  CWnd* main = AfxGetMainWnd();
  return main ? DYNAMIC_DOWNCAST(CMainFrame, main) : nullptr;
}

void status_progress_start(const CString& text, int lower, int upper, int step) {
  if (CMainFrame* f = get_main_frame()) f->StartStatusProgress(text, lower, upper, step);
}
void status_progress_step(int step, const std::string& text) {
  if (CMainFrame* f = get_main_frame()) f->StepStatusProgress(step, text);
}
void status_progress_end() {
  if (CMainFrame* f = get_main_frame()) f->EndStatusProgress();
}
void set_main_message_text(const CString& text) {
  if (CMainFrame* f = get_main_frame()) f->SetMessageText(text);
}

// Looks at direct children only, in z-order. The permanent handle map yields just windows that
// already have a lasting C++ object, so no temporary wrappers are made for the others.
CZeriVidView* find_property_explorer_view(CWnd* frame) {
  if (!frame || !frame->m_hWnd) return nullptr;
  for (HWND child = ::GetWindow(frame->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* w = CWnd::FromHandlePermanent(child);
    if (auto* view = w ? DYNAMIC_DOWNCAST(CZeriVidView, w) : nullptr) return view;
  }
  return nullptr;
}

CMainFrame::CMainFrame(Shell_services& services) : m_services(services) {}

CMainFrame::~CMainFrame() {
  if (m_hWnd) {
    KillTimer(frame_timer::t131);
    KillTimer(frame_timer::t132);
  }
  if (m_progress && m_progress->m_hWnd) m_progress->DestroyWindow();
}

// LoadFrame also calls this on a scratch structure to learn the window class, so it should do no
// more than edit cs.
BOOL CMainFrame::PreCreateWindow(CREATESTRUCTA& cs) {
  const BOOL result = CVQMDIFrame::PreCreateWindow(cs);
  cs.style &= ~WS_CLIPSIBLINGS;
  cs.dwExStyle |= WS_EX_CONTEXTHELP;
  return result;
}

// Does the whole loading itself without calling the base version, so the help id, title, default
// menu and accelerators all have to be set here. The title is the part of the resource string
// before its first line break: "App\nDoc" gives "App".
BOOL CMainFrame::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext) {
  m_nIDHelp = nIDResource;
  CString full;
  if (full.LoadString(nIDResource)) AfxExtractSubString(m_strTitle, full, 0);

  HINSTANCE hInst = AfxGetResourceHandle();
  HICON hIcon = ::LoadIconA(hInst, MAKEINTRESOURCEA(nIDResource));
  LPCSTR class_name = nullptr;
  if (hIcon) {
    CREATESTRUCTA cs{};
    cs.style = dwDefaultStyle;
    PreCreateWindow(cs);
    WNDCLASSA base{};
    // A class of our own is needed only when the default class carries a different icon. Otherwise
    // class_name stays null and Create uses the default class.
    if (cs.lpszClass && ::GetClassInfoA(AfxGetInstanceHandle(), cs.lpszClass, &base) && base.hIcon != hIcon) {
      WNDCLASSA mine{};
      // The class may already be registered by an earlier call, in which case it is used as it is.
      if (!::GetClassInfoA(AfxGetInstanceHandle(), main_window_class, &mine)) {
        mine = WNDCLASSA{};
        mine.style = base.style;
        // MFC puts its own window procedure in place while the window is being created, so the
        // class needs only the default one.
        mine.lpfnWndProc = ::DefWindowProcA;
        mine.hInstance = AfxGetInstanceHandle();
        mine.hIcon = hIcon;
        mine.hCursor = base.hCursor;
        mine.hbrBackground = base.hbrBackground;
        mine.lpszClassName = main_window_class;
        if (!AfxRegisterClass(mine)) AfxThrowResourceException();
      }
      class_name = main_window_class;
    }
  }
  ::SetLastError(ERROR_SUCCESS);
  if (!Create(class_name, m_strTitle, dwDefaultStyle, rectDefault, pParentWnd, MAKEINTRESOURCEA(nIDResource), 0,
              pContext)) {
    // The last error was cleared just before Create, so a nonzero value doesn't stem from an
    // earlier call. It is saved before tracing, which could overwrite it.
    m_dwCreateError = ::GetLastError();
    trace_line("main frame: the window could not be created " + CreationError());
    return FALSE;
  }
  // Kept so that InstallDefaultMenu can bring this menu back after a document's menu has replaced
  // it.
  m_hMenuDefault = ::GetMenu(m_hWnd);
  m_hAccelTable = ::LoadAcceleratorsA(hInst, MAKEINTRESOURCEA(nIDResource));
  // With a create context the initial update is left to the caller.
  if (!pContext) SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
  return TRUE;
}

// Setting the indicators rebuilds the panes, so the monitor pane's width is set again afterwards.
// ResetStatusIndicators does the same and also restores the position pane and informs the desktop.
void CMainFrame::ApplyIndicators() {
  const int panes = process_monitor().is_running() ? 5 : 4;
  m_wndStatusBar.SetIndicators(indicators_value, panes);
  if (panes == 5) m_wndStatusBar.SetPaneInfo(process_monitor_pane, 0, 0, process_monitor_pane_width());
}

std::string CMainFrame::CreationError() const {
  // Only an error the system can name is worth saying; a failed driver may leave none.
  if (m_dwCreateError == ERROR_SUCCESS || m_dwCreateError > 0xFFFF) return {};
  // The system allocates this buffer and writes its address here, hence the cast below and the
  // LocalFree.
  wchar_t* buffer = nullptr;
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, m_dwCreateError, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = n && buffer ? viz_os::utf8_text(std::wstring_view(buffer, n)) : std::string();
  if (buffer) ::LocalFree(buffer);
  // System messages end in a full stop and a line break. For error 5, "Access is denied.\r\n"
  // becomes "system error 5: Access is denied".
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
    message.pop_back();
  return "system error " + std::to_string(m_dwCreateError) + (message.empty() ? "" : ": " + message);
}

namespace {

// "Properties" of a combo's, a drawing's, a sheet grid's or the breakpoints grid's menu: the property-sheet bar of
// the desktop's current entry, shown and focused.
void show_combo_properties(HWND) {
  CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (!frame) return;
  // An id of 0 or less is taken as no sheet bar, and the menu command then does nothing.
  const long id = desktop_manager.GetBarSettings().sheet_bar_id;
  if (id > 0) frame->PanelShow(static_cast<int>(id));
}

// The report layout's "Properties": the property sheet shown and focused,
// on the page of the layout's selected cells, when the frame has one in
// panel mode; false leaves the cell's dialog to it.
bool show_report_properties(HWND window) {
  CMainFrame* frame = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
  if (!frame || (GetUIMode() & ui_mode::panels) == 0) return false;
  const long id = desktop_manager.GetBarSettings().sheet_bar_id;
  CEntityPropertySheet* sheet = id > 0 ? frame->FindPropertySheetBar(static_cast<int>(id)) : nullptr;
  if (!sheet) return false;
  frame->PanelShow(static_cast<int>(id));
  (void)CReportLayoutCtrl::show_cells_page(window, *sheet);
  // The sheet is already shown by now, so the answer is true whatever show_cells_page returned;
  // false would bring up the cell's dialog as well.
  return true;
}

}  // namespace

// The handlers and hooks are installed before the base creates anything, so they are in place for
// each window made from here on. A return of -1 makes the window creation fail, which LoadFrame
// then reports.
int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
  // The controls, pages, explorer and desktop of the program work over these.
  install_control_window_ops();
  install_dynamic_page_lookup();
  CGrid4EntityCombo::SetPropertiesHandler(&show_combo_properties);
  CEntityDrawingCtrl::SetPropertiesHandler(&show_combo_properties);
  CSpreadsheetGrid::SetPropertiesHandler(&show_combo_properties);
  CBreakpointsGrid::SetPropertiesHandler(&show_combo_properties);
  CReportLayoutCtrl::SetPropertiesHandler(&show_report_properties);
  (void)CReportTrackTool::instance();  // the report layouts' one track tool, made at start-up
  install_explorer_pages();
  install_column_editor_window();
  set_history_desktop(&desktop_manager);
  set_info_bar_desktop(&info_bar_desktop_actions);
  set_explorer_observer(&desktop_manager);
  install_remote_drop_finder(&remote_instance_target_at);
  if (CVQMDIFrame::OnCreate(lpcs) == -1) return -1;
  // The toolbar is created without WS_VISIBLE and stays hidden unless the stored setting shows it
  // further down.
  if (!m_wndToolBar.Create(this, WS_CHILD | CBRS_TOP, AFX_IDW_TOOLBAR) || !m_wndToolBar.LoadToolBar(IDR_MAINFRAME)) {
    trace_line("main frame: the toolbar could not be created");
    return -1;
  }
  if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR)) {
    trace_line("main frame: the status bar could not be created");
    return -1;
  }
  const int panes = process_monitor().is_running() ? 5 : 4;
  const bool indicators = m_wndStatusBar.SetIndicators(indicators_value, panes) != FALSE;
  if (indicators && panes == 5) m_wndStatusBar.SetPaneInfo(process_monitor_pane, 0, 0, process_monitor_pane_width());
  const int position_width = User_interface_settings::instance().width_of_position_indicator_at_status_bar();
  if (indicators) {
    m_wndStatusBar.SetPaneInfo(1, m_wndStatusBar.GetItemID(1), 0, position_width);
    m_wndStatusBar.SetPaneText(1, "");
  }
  desktop_manager.OnFrameResized();
  if (!indicators) {
    trace_line("main frame: the status bar's panes could not be set");
    return -1;
  }
  m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | (g_bButtonToolTips ? CBRS_TOOLTIPS : 0) | CBRS_FLYBY |
                           CBRS_SIZE_DYNAMIC | CBRS_FLOAT_MULTI);
  // Docking has to be enabled on the bar and on the frame before DockControlBar can place the bar.
  m_wndToolBar.EnableDocking(CBRS_ALIGN_ANY | CBRS_FLOAT_MULTI);
  EnableDocking(CBRS_ALIGN_ANY);
  DockControlBar(&m_wndToolBar, 0, nullptr);
  m_wndStatusBar.SetPaneInfo(1, m_wndStatusBar.GetItemID(1), 0, position_width);
  m_wndStatusBar.SetPaneText(1, "");
  // The toolbar shows as View > Toolbar left it at the last close.
  m_bToolBarChosen = AfxGetApp()->GetProfileInt(bar_section, toolbar_shown_entry, 0) != 0;
  // With no stored value the default of 0 leaves the toolbar hidden.
  if (m_bToolBarChosen) ShowControlBar(&m_wndToolBar, TRUE, FALSE);
  if (m_hWndMDIClient) {
    // Windows sends double-click messages only to windows whose class has CS_DBLCLKS. It is a
    // class style, so the change reaches every window of that class in this process, and the old
    // style bits have to be kept.
    const auto style = ::GetClassLongPtrA(m_hWndMDIClient, GCL_STYLE);
    ::SetClassLongPtrA(m_hWndMDIClient, GCL_STYLE, style | CS_DBLCLKS);
  }
  // Set only once every part has been created; the failing paths above return before this. Render
  // requests go to the window that owns the clipboard, and this frame handles them.
  kernel::iClipboard::main_wnd_handle = m_hWnd;
  return 0;
}

// Gathers the facts about document, child and desktop, lets compose_frame_title build the text,
// and then sets both captions and the icons. Without FWS_ADDTOTITLE nothing is touched.
void CMainFrame::OnUpdateFrameTitle(BOOL bAddToTitle) {
  if (!(GetStyle() & FWS_ADDTOTITLE)) return;
  Frame_title_input in;
  BOOL maximized = FALSE;
  CMDIChildWnd* active = MDIGetActive(&maximized);
  auto* child = active ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, active) : nullptr;
  in.add_to_title = bAddToTitle != FALSE;
  in.has_document = m_pActiveDoc != nullptr;
  if (m_pActiveDoc) in.application_name = std::string(m_pActiveDoc->GetAppName());
  in.desktop_manager_enabled = desktop_manager.IsEnabled();
  in.has_active_child = child != nullptr;
  in.child_maximized = maximized != FALSE;
  if (child) {
    in.child_title = std::string(child->m_strTitle);
    in.child_title_text = std::string(child->GetTitleText());
  }
  const std::string title = compose_frame_title(in);
  AfxSetCaptionText(m_hWnd, title.c_str());
  CZeriVidChildFrame* frame = GetActiveChildFrame();
  // Remembers which modified state the captions show, so RefreshModifiedMark can tell whether they
  // are out of date.
  m_bShownModified = m_pActiveDoc && m_pActiveDoc->IsModified();
  if (frame && m_pActiveDoc)
    AfxSetCaptionText(frame->m_hWnd, document_caption(std::string(m_pActiveDoc->GetTitle()), m_bShownModified).c_str());
  // The document's icon comes first. With a null instance LoadIcon searches the system's
  // predefined icons, and if that gives nothing the frame's own icon is used.
  HICON hIcon = m_pActiveDoc && m_pActiveDoc->GetAppIcon() ? m_pActiveDoc->GetAppIcon()
                                                           : ::LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_NO_DOCUMENT));
  if (!hIcon) hIcon = ::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDR_MAINFRAME));
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(hIcon));
  trace_line("title: " + title);
}

// Rebuilds the captions only when the modified state differs from the one last shown, so repeated
// calls cost little and don't flicker.
void CMainFrame::RefreshModifiedMark() {
  const bool modified = m_pActiveDoc && m_pActiveDoc->IsModified();
  if (modified != m_bShownModified) OnUpdateFrameTitle(TRUE);
}

// When MDI reports no active child of the right class, the topmost child of the client window
// stands in. Callers can therefore get a frame that isn't active, or null when there is none of
// this class.
CZeriVidChildFrame* CMainFrame::GetActiveChildFrame() const {
  if (CMDIChildWnd* active = MDIGetActive())
    if (auto* child = DYNAMIC_DOWNCAST(CZeriVidChildFrame, active)) return child;
  if (!m_hWndMDIClient) return nullptr;
  CWnd* first = CWnd::FromHandlePermanent(::GetWindow(m_hWndMDIClient, GW_CHILD));
  return first ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, first) : nullptr;
}

CZeriVidView* CMainFrame::GetActiveExplorerView() const {
  CZeriVidChildFrame* frame = GetActiveChildFrame();
  return frame ? find_property_explorer_view(frame) : nullptr;
}

// A different document goes through the whole exchange; the same one again only updates the
// developer panel and the title. A null document takes the old bars and desktop down but keeps the
// menu, because InstallDocumentMenu returns early on null.
void CMainFrame::SetActiveDocument(CZeriVidDoc* pDoc, bool) {
  // (the error descriptions of the kernel come from its own dictionary here)
  if (pDoc != m_pActiveDoc) {
    // The desktop goes and the user bars are saved while m_pActiveDoc still names the old
    // document. Saving has to come before DeleteAllUserBars, or there would be nothing left to
    // save.
    desktop_manager.DestroyDesktop();
    if (m_pActiveDoc) SaveUserBars(m_pActiveDoc);
    DeleteAllUserBars();
    m_pActiveDoc = pDoc;
    if (pDoc && !pDoc->IsUIRefreshSuppressed()) {
      // the new document's own bars are loaded inside the bracket
      CVQBar::SetBarsLoading(true);
      LockRecalcBarsLayout(true);
      pDoc->RestoreToolbarBars(*this);
      LockRecalcBarsLayout(false);
      CVQBar::SetBarsLoading(false);
    }
    if (pDoc) pDoc->OnDocumentActivated(true);
    Invalidate();
    RecalcLayout(TRUE);
    InstallDocumentMenu(pDoc);
    // Comes after the bars, the activation and the menu, so the desktop is built on a document
    // that is fully in place.
    desktop_manager.CreateDesktop();
  }
  if (m_pActiveDoc && !m_pActiveDoc->IsDeveloperPanelEnabled() && m_pDeveloperPanel && m_pDeveloperPanel->m_hWnd)
    m_pDeveloperPanel->ShowWindow(SW_HIDE);
  OnUpdateFrameTitle(TRUE);
}

// Empties the frame for a closing document but keeps the active child frame for the next one.
// Focus and selection go first, then the other child frames, the desktop, the property sheets and
// the menu.
void CMainFrame::ResetForDocumentClose(unsigned int closeFlags) {
  auto& activator = kernel::focus_activator;
  const std::uint32_t now = ::GetTickCount();
  // The target, current and focused servers and the selection are cleared before any window goes,
  // so the activator holds on to none of them while the rest is torn down.
  if (activator.target_server) {
    activator.target_server = nullptr;
    activator.current_server = nullptr;
    activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;
    activator.multi_selection = false;
  }
  activator.SetFocusedServer(nullptr, now);
  CVQPropertyExplorer::ClearSelection(nullptr);
  activator.select_none(now);
  activator.current_server = nullptr;
  activator.due_tick = now + kernel::uiFocus_activator::focus_delay_ms;

  CZeriVidChildFrame* active = GetActiveChildFrame();
  // Stays open on return; the matching EndUpdate is the last step of OnDocumentOpened.
  if (active) active->BeginUpdate();
  if (!desktop_manager.IsEnabled() && m_pActiveDoc) {
    // The frames are collected first because destroying one removes its views from the document's
    // list, which would upset the walk. Several views can share a frame, so each frame is listed
    // once and destroyed once.
    std::vector<CFrameWnd*> others;
    for (POSITION pos = m_pActiveDoc->GetFirstViewPosition(); pos;) {
      CView* view = m_pActiveDoc->GetNextView(pos);
      CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
      if (frame && frame != active && std::find(others.begin(), others.end(), frame) == others.end())
        others.push_back(frame);
    }
    for (CFrameWnd* frame : others) frame->DestroyWindow();
  }
  desktop_manager.ResetHistory(static_cast<long>(closeFlags));
  desktop_manager.DestroyDesktop();
  for (CEntityPropertySheet* sheet : PropertySheetBars()) {
    sheet->LeaveActivePage(0x10000);
    // the statistics go with the document
    sheet->SetStatistics(nullptr);
    PanelHide(sheet);
  }
  InstallDefaultMenu();
  if (active) active->SetCaptionText("");
  trace_line("frame reset for document close");
}

void CMainFrame::OnDocumentDestroyed(const CZeriVidDoc* pDoc) {
  // The pointer is only compared and never followed, so the document may already be partly
  // destroyed.
  if (m_pActiveDoc == pDoc) m_pActiveDoc = nullptr;
}

void CMainFrame::OnDocumentOpened() {
  desktop_manager.CreateDesktop();
  for (CEntityPropertySheet* sheet : PropertySheetBars()) {
    // Despite its name, this starts as a copy of the sheet's current record.
    Toolbar_record empty = sheet->m_record;
    (void)sheet->LoadToolbarInfo(empty);
    sheet->ApplyDockingInfo(empty, nullptr, true);
    sheet->PutPages(nullptr, 0);
  }
  if (CZeriVidView* view = GetActiveExplorerView()) {
    view->ShowProjectRoot();
    if (CVQPropertyExplorer* explorer = view->GetExplorer()) explorer->UpdateFromSensor(0);
  }
  InstallStoreDocumentMenu();
  OnUpdateFrameTitle(TRUE);
  // Ends the update begun in ResetForDocumentClose, after the explorer, menu and title have been
  // set.
  if (CZeriVidChildFrame* active = GetActiveChildFrame()) active->EndUpdate();
}

// A document without a menu leaves the present one in place. The last argument of 0 in
// WM_MDISETMENU keeps the window menu unchanged, and DrawMenuBar is needed because changing a menu
// doesn't redraw the bar.
void CMainFrame::InstallDocumentMenu(CDocument* pDoc) {
  if (!pDoc || !m_hWndMDIClient) return;
  HMENU menu = pDoc->GetDefaultMenu();
  if (!menu) return;
  ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(menu), 0);
  ::SendMessageA(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  DrawMenuBar();
}

void CMainFrame::InstallStoreDocumentMenu() {
  CZeriVidDoc* doc = m_pActiveDoc ? m_pActiveDoc : nullptr;
  if (doc) InstallDocumentMenu(doc);
}

void CMainFrame::InstallDefaultMenu() {
  if (!m_hWndMDIClient) return;
  ::SendMessageA(m_hWndMDIClient, WM_MDISETMENU, reinterpret_cast<WPARAM>(m_hMenuDefault), 0);
  ::SendMessageA(m_hWndMDIClient, WM_MDIREFRESHMENU, 0, 0);
  DrawMenuBar();
}

void CMainFrame::RefreshFrame() {
  Invalidate(TRUE);
  RecalcLayout(TRUE);
  InstallDocumentMenu(m_pActiveDoc);
}

void CMainFrame::RefreshDesktopList() { desktop_manager.RefreshList(); }

// A project coming to the front keeps the toolbar as View > Toolbar left it.
void CMainFrame::HideToolBar(bool /*viewTreeAvailable*/) {
  // Despite the method's name this shows the bar as well as hiding it, following the user's last
  // choice.
  ShowControlBar(&m_wndToolBar, m_bToolBarChosen ? TRUE : FALSE, FALSE);
}

BOOL CMainFrame::OnViewToolBar(UINT) {
  // Toggles from the bar's real state rather than the stored flag, so the two agree again if they
  // had drifted apart. The style bit is read because IsWindowVisible would also be false whenever
  // the frame itself is hidden.
  m_bToolBarChosen = (m_wndToolBar.GetStyle() & WS_VISIBLE) == 0;
  ShowControlBar(&m_wndToolBar, m_bToolBarChosen ? TRUE : FALSE, FALSE);
  return TRUE;
}

// Acts on the first child frame with this key and ignores the rest; an unknown key changes
// nothing. The null handle in SetWindowPos means HWND_TOP, and as SWP_NOZORDER is not given, the
// child is raised above its siblings.
void CMainFrame::ActivateChildFrameByKey(long key) {
  if (!m_hWndMDIClient) return;
  for (HWND child = ::GetWindow(m_hWndMDIClient, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    CWnd* w = CWnd::FromHandlePermanent(child);
    auto* frame = w ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, w) : nullptr;
    if (!frame || frame->m_nKey != key) continue;
    ::SetWindowPos(child, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE);
    if (CZeriVidView* view = find_property_explorer_view(frame)) view->UpdateActiveState();
    return;
  }
}

void CMainFrame::RunDocumentGotoRequests() {
  if (m_pActiveDoc) m_pActiveDoc->ProcessGotoQueue();
}

void CMainFrame::SetStatusText(LPCSTR text) {
  if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, text);
}

void CMainFrame::StartStatusProgress(const CString& text, int lower, int upper, int step) {
  if (!m_wndStatusBar.m_hWnd) return;
  // Only one progress bar exists at a time, so a running one is removed first. That also clears
  // pane 0, so the new text has to be set afterwards.
  EndStatusProgress();
  m_wndStatusBar.SetPaneText(0, text);
  SIZE extent{};
  HDC dc = ::GetDC(m_wndStatusBar.m_hWnd);
  // The text is measured in the status bar's own font; the fresh device context would otherwise
  // use the system font and give a wrong width.
  HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HGDIOBJ>(::SendMessageA(m_wndStatusBar.m_hWnd, WM_GETFONT, 0, 0)));
  ::GetTextExtentPoint32A(dc, text, text.GetLength(), &extent);
  ::SelectObject(dc, old);
  ::ReleaseDC(m_wndStatusBar.m_hWnd, dc);
  RECT client;
  m_wndStatusBar.GetClientRect(&client);
  auto progress = std::make_unique<CProgressCtrl>();
  // The bar starts where the text ends. With a text 120 pixels wide and a client area 22 high, it
  // runs from x = 120 and from y = 4 to 20.
  RECT rc{extent.cx, 4, status_control_extent, client.bottom - 2};
  // If the control can't be made, m_progress stays null and later step and end calls do nothing.
  if (!progress->Create(WS_CHILD | WS_VISIBLE, rc, &m_wndStatusBar, 1)) return;
  m_progress = std::move(progress);
  // PBM_SETRANGE packs both limits into 16 bits each, so they have to lie between 0 and 65535.
  m_progress->SendMessage(PBM_SETRANGE, 0, MAKELPARAM(lower, upper));
  m_progress->SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0);
}

void CMainFrame::StepStatusProgress(int step, const std::string& text) {
  if (!m_progress || !m_progress->m_hWnd) return;
  // A step of -1 keeps the present increment, and any other value stays in force for later calls.
  // After a start with 5, a call with -1 advances by 5; a call with 10 advances by 10, and so does
  // a following -1.
  if (step != -1) m_progress->SendMessage(PBM_SETSTEP, static_cast<WPARAM>(step), 0);
  if (!text.empty()) m_wndStatusBar.SetPaneText(0, text.c_str());
  m_progress->SendMessage(PBM_STEPIT);
}

void CMainFrame::EndStatusProgress() {
  if (!m_progress) return;
  if (m_progress->m_hWnd) m_progress->DestroyWindow();
  m_progress.reset();
  if (m_wndStatusBar.m_hWnd) m_wndStatusBar.SetPaneText(0, "");
}

void CMainFrame::SetPositionText(const std::string& text) {
  if (!m_wndStatusBar.m_hWnd || m_wndStatusBar.GetCount() < 2) return;
  UINT id = 0, style = 0;
  int width = 0;
  // Reads id and style back so that only the width changes. The width comes from the settings on
  // each call, so a new setting takes effect with the next position text.
  m_wndStatusBar.GetPaneInfo(1, id, style, width);
  m_wndStatusBar.SetPaneInfo(1, id, style,
                             User_interface_settings::instance().width_of_position_indicator_at_status_bar());
  m_wndStatusBar.SetPaneText(1, text.c_str());
}

// Needed whenever the monitor's running state changes, since that decides between 4 and 5 panes.
// Rebuilding loses the position pane's width and text, so both are set again. The desktop is told
// even if the rebuild failed.
bool CMainFrame::ResetStatusIndicators() {
  const int panes = process_monitor().is_running() ? 5 : 4;
  const bool ok = m_wndStatusBar.SetIndicators(indicators_value, panes) != FALSE;
  if (ok && panes == 5) m_wndStatusBar.SetPaneInfo(process_monitor_pane, 0, 0, process_monitor_pane_width());
  if (ok) {
    m_wndStatusBar.SetPaneInfo(1, m_wndStatusBar.GetItemID(1), 0,
                               User_interface_settings::instance().width_of_position_indicator_at_status_bar());
    m_wndStatusBar.SetPaneText(1, "");
  }
  desktop_manager.OnFrameResized();
  return ok;
}

void CMainFrame::OnStatusControlResized(int) { desktop_manager.OnFrameResized(); }

void CMainFrame::SetPaintEmpty(bool empty) {
  m_bPaintEmpty = empty;
  Invalidate(TRUE);
}

void CMainFrame::OnPaint() {
  if (!m_bPaintEmpty) {
    Default();
    return;
  }
  // BeginPaint marks the area as painted; without it Windows would go on sending WM_PAINT.
  PAINTSTRUCT ps;
  HDC dc = ::BeginPaint(m_hWnd, &ps);
  RECT rc;
  GetClientRect(&rc);
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_BTNSHADOW));
  ::EndPaint(m_hWnd, &ps);
}

void CMainFrame::OnSize(UINT nType, int cx, int cy) {
  CVQMDIFrame::OnSize(nType, cx, cy);
  // WM_SIZE can arrive during creation, before the application has a main window, and the desktop
  // manager is left out until then.
  if (AfxGetMainWnd()) desktop_manager.OnFrameResized();
  FitProcessMonitor();
}

void CMainFrame::OnSysColorChange() {
  if (!(GetUIMode() & ui_mode::flat)) return;
  Default();
  // Cleared before the repaint, so drawing doesn't pick up what gdi() held under the old colours.
  gdi().clear();
  Invalidate(TRUE);
}

void CMainFrame::OnRenderFormat(UINT nFormat) {
  // The program asking for the data already has the clipboard open, so it must not be opened or
  // closed here, unlike in OnRenderAllFormats.
  kernel::clipboard_renderer.render_clipboard_data(nFormat, &put_on_clipboard);
}

void CMainFrame::OnRenderAllFormats() {
  // Also while the program closes: that is when it is asked, and the data would be lost.
  if (!::OpenClipboard(m_hWnd)) return;
  // Another program may have taken the clipboard between the message and OpenClipboard; writing
  // then would put our data into its contents.
  if (::GetClipboardOwner() == m_hWnd) kernel::clipboard_renderer.render_all_clipboard_data(&put_on_clipboard);
  ::CloseClipboard();
}

void CMainFrame::OnDestroyClipboard() { kernel::clipboard_renderer.destroy_clipboard(); }

// The child frame gets each command first, even one that is merely topmost and not active. The
// call then goes to CFrameWnd and passes over the direct base, as the child has already had its
// turn.
BOOL CMainFrame::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CZeriVidChildFrame* child = GetActiveChildFrame()) {
    // Makes this frame the routing frame while the child handles the command; the former one is
    // restored at the end of the block.
    CPushRoutingFrame push(this);
    if (child->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  }
  return CFrameWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CMainFrame::OnClose() {
  // Stored before the close sequence, which may destroy the toolbar. OnCreate reads the value at
  // the next start.
  if (m_wndToolBar.m_hWnd)
    AfxGetApp()->WriteProfileInt(bar_section, toolbar_shown_entry, (m_wndToolBar.GetStyle() & WS_VISIBLE) ? 1 : 0);
  Frame_close_host host(*this);
  run_frame_close(host);
}

void CMainFrame::StartProcessMonitor() {
  if (process_monitor().is_running() || !m_wndStatusBar.m_hWnd) return;
  // Created with no size; FitProcessMonitor moves it into its pane once that pane exists.
  HWND window = ::CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE | SS_SUNKEN, 0, 0, 0, 0, m_wndStatusBar.m_hWnd,
                                  nullptr, AfxGetInstanceHandle(), nullptr);
  if (!window) {
    trace_line("process monitor: the window could not be created");
    return;
  }
  // The callback may run when the window has already gone with the status bar, hence the check.
  // SendMessage has the close handled on the thread that created the window, which is the only one
  // allowed to destroy it.
  const bool started = process_monitor().start(window, [](void* w) {
    if (::IsWindow(static_cast<HWND>(w))) ::SendMessageA(static_cast<HWND>(w), WM_CLOSE, 0, 0);
  });
  trace_line(started ? "process monitor: on" : "process monitor: the thread could not be made");
  // Has to follow start, because the fifth pane is made only while the monitor runs, and
  // FitProcessMonitor returns early without that pane.
  ResetStatusIndicators();
  FitProcessMonitor();
}

void CMainFrame::FitProcessMonitor() {
  HWND window = static_cast<HWND>(process_monitor().window());
  // The pane index is 4, so a status bar with 4 panes has no place for the monitor and the window
  // is left alone.
  if (!window || !m_wndStatusBar.m_hWnd || m_wndStatusBar.GetCount() <= process_monitor_pane) return;
  RECT pane{};
  // The rectangle is in the status bar's client coordinates, which suit its child window directly.
  // Shrinking by 1 on each side keeps the pane's border visible: a pane from 500 to 600 gives a
  // window at 501 that is 98 wide.
  m_wndStatusBar.GetItemRect(process_monitor_pane, &pane);
  ::InflateRect(&pane, -1, -1);
  ::MoveWindow(window, pane.left, pane.top, pane.right - pane.left, pane.bottom - pane.top, TRUE);
}

void CMainFrame::RecalcLayout(BOOL bNotify) {
  CVQMDIFrame::RecalcLayout(bNotify);
  // A new layout can move or resize the panes, and the monitor window doesn't follow them by
  // itself.
  FitProcessMonitor();
}

// Both checks come before the message map, so the switcher's messages reach no handler. They are
// matched as a range, so any message numbered between the two constants is swallowed too.
LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  // the desktop's keyboard switcher sends these to the main window
  if (message >= CDesktopManager::previous_button && message <= CDesktopManager::choose_entry) return 0;
  // a main window that goes gives the thread's update queue back to its own window
  if (message == WM_DESTROY && thread_update_queue().window() == m_hWnd) hand_update_queue_to_window(nullptr);
  return CVQMDIFrame::WindowProc(message, wParam, lParam);
}

// Shows a hidden child frame only after an explorer has been found, so a null result leaves the
// windows as they were.
CVQPropertyExplorer* CMainFrame::ShowActiveExplorer() {
  CZeriVidView* view = GetActiveExplorerView();
  CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr;
  if (!explorer) return nullptr;
  if (CZeriVidChildFrame* frame = GetActiveChildFrame(); frame && !frame->IsWindowVisible()) {
    frame->SetDeferActivation(false);
    frame->ActivateFrame(-1);
  }
  return explorer;
}

// An lParam of 1 acts on the current item and ignores wParam; any other value activates the item
// that wParam names.
LRESULT CMainFrame::OnDesktopButtonClick(WPARAM wParam, LPARAM lParam) {
  if (lParam == 1)
    desktop_manager.ToggleCurrentItem();
  else
    desktop_manager.ActivateItem(static_cast<long>(wParam), true);
  return 0;
}

void CMainFrame::OnCloseDesktopGroup() {
  // The handle was stored earlier and the button may have gone since. The lookup then gives null
  // and the command does nothing.
  CWnd* w = CWnd::FromHandlePermanent(desktop_manager.m_hContextButton);
  if (auto* button = w ? dynamic_cast<CDesktopButton*>(w) : nullptr) desktop_manager.CloseGroup(button);
}

void CMainFrame::OnCloseDesktopItem() {
  CWnd* w = CWnd::FromHandlePermanent(desktop_manager.m_hContextButton);
  // Closes the button's first entry, so the button must hold at least one.
  if (auto* button = w ? dynamic_cast<CDesktopButton*>(w) : nullptr)
    desktop_manager.CloseEntry(button->entries().front());
}

bool CMainFrame::DesktopRestoresWindows() const { return desktop_manager.IsEnabled(); }
