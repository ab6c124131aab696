#include "platform/afx/afx_app.h"

#include "platform/viz_os/file_names.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <commdlg.h>
#include <objbase.h>
#include <shlwapi.h>

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)
IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

namespace {
CWinApp* g_pApp = nullptr;
HINSTANCE g_hInstance = nullptr;
HINSTANCE g_hResource = nullptr;

bool IsIdleMessageKind(const MSG* pMsg, POINT& ptLast, UINT& msgLast) {
  // Repeated mouse moves at the same place, paints and caret blinks do not end idle time.
  if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
    if (msgLast == pMsg->message && ptLast.x == pMsg->pt.x && ptLast.y == pMsg->pt.y) return false;
    ptLast = pMsg->pt;
    msgLast = pMsg->message;
    return true;
  }
  return pMsg->message != WM_PAINT && pMsg->message != 0x0118;
}
}  // namespace

HINSTANCE AfxGetInstanceHandle() { return g_hInstance ? g_hInstance : ::GetModuleHandleA(nullptr); }
HINSTANCE AfxGetResourceHandle() { return g_hResource ? g_hResource : AfxGetInstanceHandle(); }
void AfxSetResourceHandle(HINSTANCE hInst) { g_hResource = hInst; }
CWinApp* AfxGetApp() { return g_pApp; }

CWinThread* AfxGetThread() {
  CWinThread* p = AfxGetThreadState()->m_pCurrentWinThread;
  return p ? p : g_pApp;
}

CWnd* AfxGetMainWnd() {
  CWinThread* p = AfxGetThread();
  return p ? p->GetMainWnd() : nullptr;
}

// ---- CWinThread ----

CWinThread::CWinThread() { m_nThreadID = ::GetCurrentThreadId(); }

CWinThread::~CWinThread() {
  AFX_THREAD_STATE* st = AfxGetThreadState();
  if (st->m_pCurrentWinThread == this) st->m_pCurrentWinThread = nullptr;
  if (m_hThread) ::CloseHandle(m_hThread);
}

int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

namespace {
DWORD WINAPI AfxThreadEntry(LPVOID parameter) {
  auto* thread = static_cast<CWinThread*>(parameter);
  AfxGetThreadState()->m_pCurrentWinThread = thread;
  int code = -1;
  try {
    code = thread->InitInstance() ? thread->Run() : thread->ExitInstance();
  } catch (CException* e) {
    e->Delete();
  } catch (...) {}
  AfxGetThreadState()->m_pCurrentWinThread = nullptr;
  if (thread->m_bAutoDelete) delete thread;
  AfxDeleteTempMaps();
  return static_cast<DWORD>(code);
}
}  // namespace

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize) {
  DWORD id = 0;
  HANDLE h = ::CreateThread(nullptr, nStackSize, AfxThreadEntry, this, dwCreateFlags | CREATE_SUSPENDED, &id);
  if (!h) return FALSE;
  m_hThread = h;
  m_nThreadID = id;
  if (!(dwCreateFlags & CREATE_SUSPENDED)) ::ResumeThread(h);
  return TRUE;
}

BOOL CWinThread::PumpMessage() {
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!AfxIsDroppedKickIdle(&m_msgCur) && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return IsIdleMessageKind(pMsg, m_ptCursorLast, m_nMsgLast); }

int CWinThread::Run() {
  bool bIdle = true;
  LONG lIdleCount = 0;
  for (;;) {
    while (bIdle && !::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
      bool more = false;
      try {
        more = OnIdle(lIdleCount++) != FALSE;
      } catch (CException* e) {
        AfxTraceCaughtException("idle work");
        e->Delete();
        ++AfxGetThreadState()->m_nExceptionsCaught;
      } catch (...) {
        AfxTraceCaughtException("idle work");
        ++AfxGetThreadState()->m_nExceptionsCaught;
      }
      if (!more) bIdle = false;
    }
    do {
      BOOL alive = TRUE;
      try {
        alive = PumpMessage();
      } catch (CException* e) {
        AfxTraceCaughtException("message pump");
        e->Delete();
        ++AfxGetThreadState()->m_nExceptionsCaught;
      } catch (...) {
        AfxTraceCaughtException("message pump");
        ++AfxGetThreadState()->m_nExceptionsCaught;
      }
      if (!alive) return ExitInstance();
      if (IsIdleMessage(&m_msgCur)) {
        bIdle = true;
        lIdleCount = 0;
      }
    } while (::PeekMessageW(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
  }
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWnd* pMainWnd = m_pMainWnd;
    if (pMainWnd && pMainWnd->m_hWnd && pMainWnd->IsWindowVisible()) {
      pMainWnd->SendMessage(WM_IDLEUPDATECMDUI, TRUE);
      pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    }
  } else if (lCount == 1) {
    AfxDeleteTempMaps();
  }
  return lCount < 0;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg) {
  CWnd* pMainWnd = GetMainWnd();
  if (CWnd::WalkPreTranslateTree(AfxGetSafeHwnd(pMainWnd), pMsg)) return TRUE;
  // A message of another top-level window (a modeless dialog) still gets the main window's filter.
  if (pMainWnd && pMainWnd->m_hWnd && pMsg->hwnd) {
    HWND hTop = pMsg->hwnd;
    while (::GetParent(hTop) && (::GetWindowLongPtrA(hTop, GWL_STYLE) & WS_CHILD)) hTop = ::GetParent(hTop);
    if (hTop != pMainWnd->m_hWnd) return pMainWnd->PreTranslateMessage(pMsg);
  }
  return FALSE;
}

LRESULT CWinThread::ProcessWndProcException(CException* e, const MSG* pMsg) {
  if (e && !e->IsKindOf(RUNTIME_CLASS(CUserException))) {
    char text[512];
    if (e->GetErrorMessage(text, sizeof text)) ::OutputDebugStringA(text);
  }
  switch (pMsg->message) {
    case WM_NCCREATE:
      return FALSE;
    case WM_CREATE:
      return -1;
    case WM_PAINT:
      ::ValidateRect(pMsg->hwnd, nullptr);
      return 0;
    default:
      return 0;
  }
}

// ---- CWinApp ----

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, OnOpenRecentFile)
END_MESSAGE_MAP()

CWinApp::CWinApp(LPCSTR lpszAppName) {
  if (lpszAppName) m_pszAppName = _strdup(lpszAppName);
  g_pApp = this;
  m_hInstance = AfxGetInstanceHandle();
}

CWinApp::~CWinApp() {
  while (!m_templateList.IsEmpty()) delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (m_hDevMode) ::GlobalFree(m_hDevMode);
  if (m_hDevNames) ::GlobalFree(m_hDevNames);
  std::free(const_cast<char*>(m_pszAppName));
  std::free(const_cast<char*>(m_pszRegistryKey));
  std::free(const_cast<char*>(m_pszProfileName));
  std::free(const_cast<char*>(m_pszExeName));
  std::free(const_cast<char*>(m_pszHelpFilePath));
  if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::ExitInstance() {
  if (m_pRecentFileList) m_pRecentFileList->WriteList();
  return CWinThread::ExitInstance();
}

int CWinApp::Run() {
  if (!m_pMainWnd) ::PostQuitMessage(0);  // nothing would ever end the loop
  return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->OnIdle();
  } else if (lCount == 1) {
    CWinThread::OnIdle(lCount);
  }
  return lCount < 1;
}

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT) {
  HWND hOwner = nullptr;
  if (CWnd* pMain = AfxGetMainWnd()) hOwner = pMain->m_hWnd;
  if (hOwner) {
    HWND hPopup = ::GetLastActivePopup(hOwner);
    if (hPopup && ::IsWindowEnabled(hPopup)) hOwner = hPopup;
  }
  if (!(nType & MB_ICONMASK)) {
    UINT button = nType & MB_TYPEMASK;
    if (button == MB_OK || button == MB_OKCANCEL)
      nType |= MB_ICONEXCLAMATION;
    else if (button == MB_YESNO || button == MB_YESNOCANCEL)
      nType |= MB_ICONQUESTION;
  }
  return AfxMessageBoxUtf8(hOwner, lpszPrompt, m_pszAppName ? m_pszAppName : "", nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  if (CWinApp* pApp = AfxGetApp()) return pApp->DoMessageBox(lpszText, nType, nIDHelp);
  return AfxMessageBoxUtf8(nullptr, lpszText, "", nType);
}

int AfxMessageBoxUtf8(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType) {
  return ::MessageBoxW(hOwner, viz_os::wide_text(lpszText ? lpszText : "").c_str(),
                       viz_os::wide_text(lpszCaption ? lpszCaption : "").c_str(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString s;
  s.LoadString(nIDPrompt);
  return AfxMessageBox(s, nType, nIDHelp == static_cast<UINT>(-1) ? nIDPrompt : nIDHelp);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd) {
  HWND hWnd = AfxGetSafeHwnd(AfxGetMainWnd());
  if (m_pszHelpFilePath) ::WinHelpA(hWnd, m_pszHelpFilePath, nCmd, dwData);
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  pTemplate->LoadTemplate();
  m_templateList.AddTail(pTemplate);
}

int CWinApp::GetOpenDocumentCount() {
  int n = 0;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    for (POSITION d = t->GetFirstDocPosition(); d; t->GetNextDoc(d)) ++n;
  }
  return n;
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  if (!lpszFileName || !*lpszFileName) return nullptr;
  const CString path = AfxFullPathName(lpszFileName);
  CDocTemplate* pBest = nullptr;
  CDocTemplate::Confidence best = CDocTemplate::noAttempt;
  CDocument* pOpen = nullptr;
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* pTemplate = GetNextDocTemplate(pos);
    CDocument* pMatch = nullptr;
    CDocTemplate::Confidence c = pTemplate->MatchDocType(path, pMatch);
    if (c > best) {
      best = c;
      pBest = pTemplate;
      if (c == CDocTemplate::yesAlreadyOpen) pOpen = pMatch;
    }
    if (c == CDocTemplate::yesAlreadyOpen) break;
  }
  if (pOpen) {
    // Already open: bring its first frame forward.
    POSITION pos = pOpen->GetFirstViewPosition();
    if (pos) {
      CView* pView = pOpen->GetNextView(pos);
      if (CFrameWnd* pFrame = pView->GetParentFrame()) pFrame->ActivateFrame();
    }
    return pOpen;
  }
  if (!pBest) {
    AfxMessageBox("Failed to open document: no document type fits.", MB_ICONEXCLAMATION);
    return nullptr;
  }
  return pBest->OpenDocumentFile(path);
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList) m_pRecentFileList->Add(lpszPathName);
}

BOOL CWinApp::SaveAllModified() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;)
    if (!GetNextDocTemplate(pos)->SaveAllModified()) return FALSE;
  return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) GetNextDocTemplate(pos)->CloseAllDocuments(bEndSession);
}

void CWinApp::HideApplication() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->ShowWindow(SW_HIDE);
}

namespace {
void AppendFilter(std::string& filter, const CString& name, const CString& pattern) {
  filter += name.str();
  filter += '\0';
  filter += pattern.str();
  filter += '\0';
}
}  // namespace

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  std::string filter;
  CString defExt;
  auto addTemplate = [&](CDocTemplate* t) {
    CString name, ext;
    if (t->GetDocString(name, CDocTemplate::filterName) && !name.IsEmpty() &&
        t->GetDocString(ext, CDocTemplate::filterExt) && !ext.IsEmpty()) {
      CString pattern;
      int start = 0;
      for (;;) {
        int semi = ext.Find(';', start);
        CString one = semi < 0 ? ext.Mid(start) : ext.Mid(start, semi - start);
        if (!pattern.IsEmpty()) pattern += ';';
        pattern += "*" + one;
        if (defExt.IsEmpty()) defExt = one.Mid(one.Find('.') + 1);
        if (semi < 0) break;
        start = semi + 1;
      }
      AppendFilter(filter, name, pattern);
    }
  };
  if (pTemplate) {
    addTemplate(pTemplate);
  } else {
    for (POSITION pos = GetFirstDocTemplatePosition(); pos;) addTemplate(GetNextDocTemplate(pos));
  }
  AppendFilter(filter, "All Files (*.*)", "*.*");
  filter += '\0';
  CString title;
  if (!title.LoadString(nIDSTitle)) title = bOpenFileDialog ? "Open" : "Save As";
  // The wide dialog: names outside the ANSI code page come back whole.
  std::wstring file = viz_os::wide_text(static_cast<LPCSTR>(fileName));
  file.resize(std::max<std::size_t>(file.size() + 1, 32768), L'\0');
  const std::wstring wideFilter = viz_os::wide_text(filter), wideTitle = viz_os::wide_text(static_cast<LPCSTR>(title));
  const std::wstring wideExt = viz_os::wide_text(static_cast<LPCSTR>(defExt));
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = AfxGetSafeHwnd(AfxGetMainWnd());
  ofn.lpstrFilter = wideFilter.c_str();
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size());
  ofn.lpstrTitle = wideTitle.c_str();
  ofn.lpstrDefExt = wideExt.empty() ? nullptr : wideExt.c_str();
  // A save dialog must not demand an existing file.
  ofn.Flags = (bOpenFileDialog ? lFlags : (lFlags & ~OFN_FILEMUSTEXIST)) | OFN_EXPLORER;
  BOOL ok = bOpenFileDialog ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn);
  if (ok) fileName = viz_os::utf8_text(file.c_str()).c_str();
  return ok;
}

void CWinApp::OnFileNew() {
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return;
  // With several templates the first is used; the program overrides this command.
  GetNextDocTemplate(pos)->OpenDocumentFile(nullptr);
}

void CWinApp::OnFileOpen() {
  CString name;
  if (!DoPromptFileName(name, AFX_IDS_OPENFILE, OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, TRUE, nullptr)) return;
  OpenDocumentFile(name);
}

BOOL CWinApp::GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg) {
  if (!m_hDevNames) {
    PRINTDLGA pd{};
    pd.lStructSize = sizeof pd;
    pd.Flags = PD_RETURNDEFAULT;
    if (!::PrintDlgA(&pd)) return FALSE;
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
  }
  pPrintDlg->hDevMode = m_hDevMode;
  pPrintDlg->hDevNames = m_hDevNames;
  return TRUE;
}

void CWinApp::OnFilePrintSetup() {
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hwndOwner = AfxGetSafeHwnd(AfxGetMainWnd());
  pd.Flags = PD_PRINTSETUP;
  pd.hDevMode = m_hDevMode;
  pd.hDevNames = m_hDevNames;
  if (::PrintDlgA(&pd)) {
    m_hDevMode = pd.hDevMode;
    m_hDevNames = pd.hDevNames;
  }
}

void CWinApp::OnAppExit() {
  if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->SendMessage(WM_CLOSE);
}

void CWinApp::OnHelp() { WinHelp(0, HELP_CONTENTS); }

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (!m_pRecentFileList) {
    pCmdUI->Enable(FALSE);
    return;
  }
  m_pRecentFileList->UpdateMenu(pCmdUI);
}

BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (!m_pRecentFileList) return FALSE;
  int n = static_cast<int>(nID - ID_FILE_MRU_FILE1);
  if (n < 0 || n >= m_pRecentFileList->GetSize() || (*m_pRecentFileList)[n].IsEmpty()) return FALSE;
  CString path = (*m_pRecentFileList)[n];
  if (!OpenDocumentFile(path)) {
    // The entry may have moved meanwhile: remove the one naming that path, if still there.
    for (int i = 0; i < m_pRecentFileList->GetSize(); ++i)
      if ((*m_pRecentFileList)[i] == path) {
        m_pRecentFileList->Remove(i);
        break;
      }
  }
  return TRUE;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  delete m_pRecentFileList;
  m_pRecentFileList = nullptr;
  if (nMaxMRU > 0) {
    m_pRecentFileList = new CRecentFileList(0, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
  }
  m_nNumPreviewPages = GetProfileInt("Settings", "PreviewPages", 0);
}

BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      if (!OnCmdMsg(ID_FILE_NEW, CN_COMMAND, nullptr, nullptr)) OnFileNew();
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrintTo:
    case CCommandLineInfo::FilePrint:
      if (OpenDocumentFile(rCmdInfo.m_strFileName) && m_pMainWnd)
        m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      return FALSE;  // printing from the command line ends the program
    case CCommandLineInfo::FileDDE:
      m_nCmdShow = SW_HIDE;
      return TRUE;
    case CCommandLineInfo::AppUnregister:
      UnregisterShellFileTypes();
      return FALSE;
    default:
      return TRUE;
  }
}

void CWinApp::RegisterShellFileTypes(BOOL) {
  char exe[MAX_PATH];
  ::GetModuleFileNameA(nullptr, exe, MAX_PATH);
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CString id, name, ext;
    if (!t->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty()) continue;
    t->GetDocString(name, CDocTemplate::regFileTypeName);
    t->GetDocString(ext, CDocTemplate::filterExt);
    ::RegSetValueA(HKEY_CLASSES_ROOT, id, REG_SZ, name, static_cast<DWORD>(name.GetLength()));
    CString open;
    open.Format("\"%s\" \"%%1\"", exe);
    ::RegSetValueA(HKEY_CLASSES_ROOT, id + "\\shell\\open\\command", REG_SZ, open,
                   static_cast<DWORD>(open.GetLength()));
    if (!ext.IsEmpty())
      ::RegSetValueA(HKEY_CLASSES_ROOT, ext.SpanExcluding(";"), REG_SZ, id, static_cast<DWORD>(id.GetLength()));
  }
}

void CWinApp::UnregisterShellFileTypes() {
  for (POSITION pos = GetFirstDocTemplatePosition(); pos;) {
    CDocTemplate* t = GetNextDocTemplate(pos);
    CString id, ext;
    if (!t->GetDocString(id, CDocTemplate::regFileTypeId) || id.IsEmpty()) continue;
    t->GetDocString(ext, CDocTemplate::filterExt);
    ::SHDeleteKeyA(HKEY_CLASSES_ROOT, id);
    ext = ext.SpanExcluding(";");
    if (!ext.IsEmpty()) {
      // Only an association that still names this type is removed.
      char value[256];
      LONG cb = sizeof value;
      if (::RegQueryValueA(HKEY_CLASSES_ROOT, ext, value, &cb) == ERROR_SUCCESS && id.CompareNoCase(value) == 0)
        ::SHDeleteKeyA(HKEY_CLASSES_ROOT, ext);
    }
  }
}

// ---- start-up ----

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE, LPSTR lpCmdLine, int nCmdShow) {
  g_hInstance = hInstance;
  CWinApp* pApp = AfxGetApp();
  if (!pApp) return FALSE;
  pApp->m_hInstance = hInstance;
  pApp->m_lpCmdLine = lpCmdLine;
  pApp->m_nCmdShow = nCmdShow;
  char exe[MAX_PATH];
  ::GetModuleFileNameA(hInstance, exe, MAX_PATH);
  if (!pApp->m_pszExeName) {
    CString name(exe);
    name = name.Mid(name.ReverseFind('\\') + 1);
    if (int dot = name.ReverseFind('.'); dot > 0) name = name.Left(dot);
    pApp->m_pszExeName = _strdup(name);
  }
  if (!pApp->m_pszAppName) {
    CString title;
    pApp->m_pszAppName = _strdup(title.LoadString(AFX_IDS_APP_TITLE) ? static_cast<LPCSTR>(title) : pApp->m_pszExeName);
  }
  if (!pApp->m_pszProfileName) {
    CString ini(exe);
    if (int dot = ini.ReverseFind('.'); dot > 0) ini = ini.Left(dot);
    pApp->m_pszProfileName = _strdup(ini + ".INI");
  }
  if (!pApp->m_pszHelpFilePath) {
    CString help(exe);
    if (int dot = help.ReverseFind('.'); dot > 0) help = help.Left(dot);
    pApp->m_pszHelpFilePath = _strdup(help + ".HLP");
  }
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_WIN95_CLASSES | ICC_BAR_CLASSES | ICC_PROGRESS_CLASS};
  ::InitCommonControlsEx(&icc);
  AfxEnsureWndClasses();
  return TRUE;
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow) {
  int code = -1;
  CWinApp* pApp = AfxGetApp();
  try {
    if (!pApp || !AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow)) return -1;
    if (!pApp->InitApplication()) return -1;
    if (!pApp->InitInstance()) {
      if (pApp->m_pMainWnd && pApp->m_pMainWnd->m_hWnd) pApp->m_pMainWnd->DestroyWindow();
      code = pApp->ExitInstance();
    } else {
      code = pApp->Run();
    }
  } catch (CException* e) {
    e->ReportError();
    e->Delete();
  } catch (...) {
    // Through the application, which knows whether anybody is there to see it.
    if (pApp)
      pApp->DoMessageBox("An unexpected error ended the program.", MB_ICONSTOP, 0);
    else
      ::MessageBoxA(nullptr, "An unexpected error ended the program.", "", MB_ICONSTOP);
  }
  AfxDeleteTempMaps();
  return code;
}

BOOL AfxPumpMessage() {
  if (CWinThread* pThread = AfxGetThread()) return pThread->PumpMessage();
  MSG msg;
  if (!::GetMessageW(&msg, nullptr, 0, 0)) return FALSE;
  ::TranslateMessage(&msg);
  ::DispatchMessageW(&msg);
  return TRUE;
}

BOOL AfxOleInit() {
  HRESULT hr = ::OleInitialize(nullptr);
  return SUCCEEDED(hr);
}

namespace {
// Both are the main thread's: documents are made and freed there.
LONG g_oleLockCount = 0;
BOOL g_oleUserCtrl = TRUE;
}  // namespace

void AfxOleLockApp() { ++g_oleLockCount; }

void AfxOleUnlockApp() {
  if (g_oleLockCount == 0) return;  // an unlock without its lock changes nothing
  if (--g_oleLockCount != 0 || g_oleUserCtrl) return;
  if (CWnd* main = AfxGetMainWnd(); main && main->m_hWnd) main->PostMessage(WM_CLOSE);
}

BOOL AfxOleCanExitApp() { return g_oleLockCount == 0 ? TRUE : FALSE; }

LONG AfxOleLockCount() { return g_oleLockCount; }

void AfxOleSetUserCtrl(BOOL bUserCtrl) { g_oleUserCtrl = bUserCtrl; }

BOOL AfxOleGetUserCtrl() { return g_oleUserCtrl; }

CString AfxFullPathName(LPCSTR lpszFileIn) {
  if (!lpszFileIn || !*lpszFileIn) return CString();
  const std::wstring in = viz_os::wide_text(lpszFileIn);
  const DWORD need = ::GetFullPathNameW(in.c_str(), 0, nullptr, nullptr);
  if (need == 0) return CString(lpszFileIn);
  std::wstring out(need, L'\0');
  const DWORD n = ::GetFullPathNameW(in.c_str(), need, out.data(), nullptr);
  if (n == 0 || n >= need) return CString(lpszFileIn);
  out.resize(n);
  return CString(viz_os::utf8_text(out).c_str());
}

BOOL AfxComparePath(LPCSTR lpszPath1, LPCSTR lpszPath2) {
  if (!lpszPath1 || !lpszPath2 || !*lpszPath1 || !*lpszPath2) return FALSE;
  const std::wstring a = viz_os::wide_text(static_cast<LPCSTR>(AfxFullPathName(lpszPath1)));
  const std::wstring b = viz_os::wide_text(static_cast<LPCSTR>(AfxFullPathName(lpszPath2)));
  return ::CompareStringOrdinal(a.c_str(), static_cast<int>(a.size()), b.c_str(), static_cast<int>(b.size()), TRUE) ==
         CSTR_EQUAL;
}
