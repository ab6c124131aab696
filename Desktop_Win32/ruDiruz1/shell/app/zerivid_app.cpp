#include "shell/app/zerivid_app.h"

#include <objbase.h>
#include <shellapi.h>

#include "assistance/centre/user_assistance_center.h"
#include "platform/viz_os/file_names.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/settings_file_names.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/document/store_archive_instance.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/close_sequence.h"
#include "shell/frame/main_frame.h"
#include "shell/neighbours/close_queue.h"
#include "shell/neighbours/process_monitor.h"
#include "shell/app/recent_file_list.h"
#include "shell/settings/recent_file_labels.h"

IMPLEMENT_DYNAMIC(CZeriVidApp, CVQApp)

BEGIN_MESSAGE_MAP(CZeriVidApp, CVQApp)
ON_COMMAND(ID_HISTORY_BACK, OnHistoryBack)
ON_UPDATE_COMMAND_UI(ID_HISTORY_BACK, OnUpdateHistoryBack)
ON_COMMAND(ID_HISTORY_FORWARD, OnHistoryForward)
ON_UPDATE_COMMAND_UI(ID_HISTORY_FORWARD, OnUpdateHistoryForward)
ON_COMMAND(ID_CONNECT_TO_SERVER, OnConnectToServer)
ON_COMMAND(ID_PROCESS_MONITOR, OnProcessMonitor)
ON_UPDATE_COMMAND_UI(ID_PROCESS_MONITOR, OnUpdateProcessMonitor)
ON_COMMAND(ID_FILE_NEW_CMD, OnFileNewCommand)
ON_COMMAND(ID_FILE_OPEN_CMD, OnFileOpenProject)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_FIRST + 15, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, OnUpdateRecentFileMenu)
ON_COMMAND(ID_APP_ABOUT_CMD, OnAppAbout)
ON_COMMAND(ID_START_ONLINE_SUPPORT, OnStartOnlineSupport)
ON_COMMAND(ID_HELP_TOPICS, OnHelpCommand)
ON_COMMAND(ID_APP_EXIT_CMD, OnAppExit)
END_MESSAGE_MAP()

CZeriVidApp::CZeriVidApp() : CVQApp(kProductTitle), m_strDefaultPathsSection(kDefaultPathsSection) {
  m_nClipFormatStoreData = ::RegisterClipboardFormatA("Velor Store Data");
  m_nClipFormatStoreRootItem = ::RegisterClipboardFormatA("Velor Store Root Item");
}

CZeriVidApp::~CZeriVidApp() { delete_close_queue(); }

CZeriVidApp* GetZeriVidApp() { return dynamic_cast<CZeriVidApp*>(AfxGetApp()); }

CZeriVidDoc* CZeriVidApp::GetProjectDocument() const {
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return nullptr;
  CDocTemplate* pTemplate = GetNextDocTemplate(pos);
  POSITION docPos = pTemplate->GetFirstDocPosition();
  if (!docPos) return nullptr;
  return DYNAMIC_DOWNCAST(CZeriVidDoc, pTemplate->GetNextDoc(docPos));
}

CMainFrame* CZeriVidApp::GetMainFrame() const {
  return m_pMainWnd ? DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd) : nullptr;
}

void WriteStandardErrorLine(const std::string& line) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!error || error == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void CZeriVidApp::RecordFailure(int exitCode, const std::string& cause) {
  TraceLine("failure: " + cause);
  if (m_nExitCode != batch_exit::ok) return;
  m_nExitCode = exitCode;
  m_strExitCause = cause;
}

void CZeriVidApp::ReportStartFailure(const std::string& cause) {
  RecordFailure(batch_exit::start_failed, cause);
  if (m_bHeadless) {
    DoMessageBox(cause.c_str(), MB_OK | MB_ICONERROR, 0);  // to the log and standard error
    return;
  }
  WriteStandardErrorLine(std::string(kProductTitle) + ": " + MessageAsOneLine(cause));
  Activity_register(settings_names::kErrorLogChannel, settings_names::kErrorLogLevel) << MessageAsOneLine(cause);
  DoMessageBox(cause.c_str(), MB_OK | MB_ICONERROR, 0);
}

int CZeriVidApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  TraceLine(std::string("message: ") + (lpszPrompt ? lpszPrompt : ""));
  if (m_bHeadless) {
    // Nobody is there to answer: the message goes to the error log and standard error.
    const std::string line = MessageAsOneLine(lpszPrompt ? lpszPrompt : "");
    Activity_register(settings_names::kErrorLogChannel, settings_names::kErrorLogLevel) << line;
    WriteStandardErrorLine(std::string(kProductTitle) + ": " + line);
    return HeadlessMessageBoxAnswer(nType);
  }
  if (m_bSuppressMessageBoxes) return IDOK;
  HWND hOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (hOwner) {
    HWND hPopup = ::GetLastActivePopup(hOwner);
    if (hPopup && ::IsWindowEnabled(hPopup)) hOwner = hPopup;
  }
  const bool was_active = g_bMessageBoxActive;
  g_bMessageBoxActive = true;
  const int result = AfxMessageBoxUtf8(hOwner, lpszPrompt ? lpszPrompt : "", kProductTitle, nType);
  g_bMessageBoxActive = was_active;
  return result;
}

CDocument* CZeriVidApp::OpenDocumentFile(LPCSTR lpszFileName) {
  const std::string path = lpszFileName ? lpszFileName : "";
  auto& archive = GetStoreArchive();
  CZeriVidDoc* kept = GetProjectDocument();
  CDocument* pDoc = nullptr;
  if (archive.words.mode & kernel::archive_mode::stay_open) {
    if (kept && archive.has_document() && AfxComparePath(kept->GetPathName(), path.c_str())) {
      pDoc = CVQApp::OpenDocumentFile(lpszFileName);  // the open document itself
    } else if (archive.has_document() || (archive.words.mode & kReloadReopens)) {
      OpenInNewInstance(path, m_bOpenAsTemplate != FALSE);
      TraceLine("open: " + path + " in a new instance");
      return nullptr;
    } else if (kept) {
      // The one project document serves the whole run: the file goes into it.
      if (kept->OnOpenDocument(path.c_str())) {
        kept->SetPathName(path.c_str(), TRUE);
        kept->ReloadViews();
        if (CMainFrame* main = GetMainFrame()) main->OnDocumentOpened();
        pDoc = kept;
      }
    } else {
      pDoc = CVQApp::OpenDocumentFile(lpszFileName);
      if (m_pRecentFileList) m_pRecentFileList->WriteList();
    }
  } else if (!(kept && archive.has_document())) {
    pDoc = CVQApp::OpenDocumentFile(lpszFileName);
    if (m_pRecentFileList) m_pRecentFileList->WriteList();
  }
  TraceLine("open: " + path + (pDoc ? " ok" : " failed") + (pDoc && pDoc == kept ? " (same document)" : ""));
  // The views come back as the workspace file left them.
  if (auto* project = pDoc ? DYNAMIC_DOWNCAST(CZeriVidDoc, pDoc) : nullptr; project && !IsHeadless())
    (void)project->LoadWorkspace(project->GetWorkspacePath(path));
  return pDoc;
}

void CZeriVidApp::OpenInNewInstance(const std::string& path, bool asTemplate) {
  // A path with a quote would end its own argument early; Windows names have none.
  if (path.find('"') != std::string::npos) return;
  const std::string parameters = "\"" + path + "\"" + (asTemplate ? " -new" : "");
  ::ShellExecuteW(nullptr, L"open", viz_os::wide_text(m_strProgramPath).c_str(), viz_os::wide_text(parameters).c_str(),
                  nullptr, SW_SHOWNORMAL);
}

void CZeriVidApp::ShowStartSheet(int mode) {
  TraceLine("start_sheet: " + std::to_string(mode));
  // The start sheet is not part of this program yet. File New goes straight to
  // what its first page offers: a new project.
  if (mode != 1) return;
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return;
  CZeriVidDoc* kept = GetProjectDocument();
  if (kept && GetStoreArchive().has_document()) {
    if (!kept->SaveModified()) return;
    kept->OnCloseDocument();
  }
  if (kept) {
    if (kept->OnNewDocument()) {
      kept->ReloadViews();
      if (CMainFrame* main = GetMainFrame()) main->OnDocumentOpened();
    }
    return;
  }
  GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

void CZeriVidApp::LoadStdProfileSettings(UINT nMaxMRU) {
  if (nMaxMRU != 0) {
    delete m_pRecentFileList;
    m_pRecentFileList = new Vq_recent_file_list(0, kRecentFileSection, kRecentFileEntryFormat,
                                                static_cast<int>(nMaxMRU), kRecentFileDisplayLength);
    m_pRecentFileList->ReadList();
  }
  m_nNumPreviewPages = GetProfileInt(kPreviewPagesSection, kPreviewPagesKey, 0);
}

// The property explorer keeps the navigation history; without one there is
// nothing to go back or forward to.
void CZeriVidApp::OnHistoryBack() {}
void CZeriVidApp::OnUpdateHistoryBack(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
void CZeriVidApp::OnHistoryForward() {}
void CZeriVidApp::OnUpdateHistoryForward(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }

void CZeriVidApp::OnProcessMonitor() {
  if (process_monitor().is_running()) {
    process_monitor().stop();
    (void)process_monitor().wait_for_thread(kProcessMonitorWait);
  } else if (CMainFrame* frame = GetMainFrame()) {
    frame->StartProcessMonitor();
  }
}

void CZeriVidApp::OnUpdateProcessMonitor(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(process_monitor().is_running() ? 1 : 0);
}

void CZeriVidApp::OnFileOpenProject() {
  const CString filter = get_project_file_filter();
  CString folder = GetDefaultProjectPath();
  CFileDialog dialog(TRUE, "vsp", nullptr, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, m_pMainWnd);
  const std::wstring initial = viz_os::wide_text(std::string(folder));
  dialog.m_ofn.lpstrInitialDir = initial.empty() ? nullptr : initial.c_str();
  if (dialog.DoModal() != IDOK) return;
  OpenDocumentFile(dialog.GetPathName());
}

void CZeriVidApp::OnAppAbout() {
  g_bAboutBoxOpen = true;
  const std::string text = std::string(kProductTitle) + "\nVersion " + std::string(GetProductVersion());
  DoMessageBox(text.c_str(), MB_OK | MB_ICONINFORMATION, 0);
  g_bAboutBoxOpen = false;
}

void CZeriVidApp::OnHelpCommand() { CWinApp::OnHelp(); }

void CZeriVidApp::StartOnlineSupport() {
  // Only the program folder's own copy is started, never one found on the search path.
  const std::string program = GetExeDirectory() + "OnlineSupport.exe";
  std::wstring command = L"\"" + viz_os::wide_text(program) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!::CreateProcessW(viz_os::wide_text(program).c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        nullptr, &si, &pi)) {
    const std::string text = "The support program " + program + " could not be started.";
    DoMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, 0);
    return;
  }
  ::CloseHandle(pi.hThread);
  ::CloseHandle(pi.hProcess);
}

int CZeriVidApp::ExitInstance() {
  // The frame's close asked the threads to stop; a start-up that failed did not.
  if (!User_assistance::assistance_center().stop_threads(kServicesCloseWait))
    TraceLine("assistance threads still running at exit");
  if (process_monitor().is_running()) {
    process_monitor().stop();
    process_monitor().wait_for_thread(kProcessMonitorWait);
  }
  RemoveIdleWakes();
  ::CoUninitialize();
  viz_os_stop();
  const int framework = CVQApp::ExitInstance();
  TraceLine("exit " + std::to_string(m_nExitCode));
  if (m_nExitCode != batch_exit::ok) {
    // The last line a batch run leaves names why it failed.
    WriteStandardErrorLine(std::string(kProductTitle) + ": failed: " + MessageAsOneLine(m_strExitCause));
    return m_nExitCode;
  }
  return framework;
}

// The one application object.
CZeriVidApp g_theApp;
