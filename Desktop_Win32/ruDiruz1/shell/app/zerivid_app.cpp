#include "shell/app/zerivid_app.h"

#include <objbase.h>
#include <shellapi.h>

#include "assistance/centre/user_assistance_center.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/document/store_archive_instance.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/close_sequence.h"
#include "shell/frame/main_frame.h"
#include "controls/pickers/close_queue.h"
#include "assistance/process_monitor.h"

IMPLEMENT_DYNAMIC(CZeriVidApp, CVQApp)

BEGIN_MESSAGE_MAP(CZeriVidApp, CVQApp)
ON_COMMAND(ID_CONNECT_TO_SERVER, OnConnectToServer)
ON_COMMAND(ID_FILE_NEW_CMD, OnFileNewCommand)
ON_COMMAND(ID_FILE_OPEN_CMD, OnFileOpen)
ON_COMMAND(ID_APP_EXIT_CMD, OnAppExit)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_FIRST + 15, OnOpenRecentFile)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, OnUpdateRecentFileMenu)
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

int CZeriVidApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  TraceLine(std::string("message: ") + (lpszPrompt ? lpszPrompt : ""));
  if (m_bSuppressMessageBoxes) return IDOK;
  HWND hOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  if (hOwner) {
    HWND hPopup = ::GetLastActivePopup(hOwner);
    if (hPopup && ::IsWindowEnabled(hPopup)) hOwner = hPopup;
  }
  const bool was_active = g_bMessageBoxActive;
  g_bMessageBoxActive = true;
  const int result = ::MessageBoxA(hOwner, lpszPrompt ? lpszPrompt : "", kProductTitle, nType);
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
  return pDoc;
}

void CZeriVidApp::OpenInNewInstance(const std::string& path, bool asTemplate) {
  // A path with a quote would end its own argument early; Windows names have none.
  if (path.find('"') != std::string::npos) return;
  const std::string parameters = "\"" + path + "\"" + (asTemplate ? " -new" : "");
  ::ShellExecuteA(nullptr, "open", m_strProgramPath.c_str(), parameters.c_str(), nullptr, SW_SHOWNORMAL);
}

void CZeriVidApp::ShowStartSheet(int mode) {
  // The start sheet itself is not part of this program yet.
  TraceLine("start_sheet: " + std::to_string(mode));
}

int CZeriVidApp::ExitInstance() {
  // The frame's close asked the threads to stop; a start-up that failed did not.
  if (!User_assistance::assistance_center().stop_threads(kServicesCloseWait))
    TraceLine("assistance threads still running at exit");
  if (process_monitor().is_running()) {
    process_monitor().stop();
    process_monitor().wait_for_thread(kProcessMonitorWait);
  }
  ::CoUninitialize();
  viz_os_stop();
  TraceLine("exit");
  return CVQApp::ExitInstance();
}

// The one application object.
CZeriVidApp g_theApp;
