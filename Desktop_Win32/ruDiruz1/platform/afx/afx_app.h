// Threads and the application: message pump, idle loop, profile, recent files,
// document templates and the command line.
#ifndef KAVRA_AFX_APP_H
#define KAVRA_AFX_APP_H

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

#include "platform/afx/afx_doc.h"

class CRecentFileList;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)
public:
  CWinThread();
  ~CWinThread() override;

  virtual BOOL InitInstance() { return FALSE; }
  virtual int ExitInstance();
  // Starts a user-interface thread of its own: InitInstance, then Run until
  // WM_QUIT, then ExitInstance; an auto-delete thread object deletes itself.
  BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0);
  BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
  }
  // Pumps messages and calls OnIdle while the queue is empty, until WM_QUIT.
  virtual int Run();
  // Fetches and dispatches one message; FALSE when it was WM_QUIT.
  virtual BOOL PumpMessage();
  // lCount counts the idle calls since the last message; TRUE asks for more.
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  // Called with the exception (null for a non-framework one) stopped at the window-procedure
  // boundary; returns the result given back for the message.
  virtual LRESULT ProcessWndProcException(CException* e, const MSG* pMsg);
  virtual CWnd* GetMainWnd() { return m_pMainWnd; }

  CWnd* m_pMainWnd = nullptr;
  CWnd* m_pActiveWnd = nullptr;
  BOOL m_bAutoDelete = TRUE;
  HANDLE m_hThread = nullptr;
  DWORD m_nThreadID = 0;
  MSG m_msgCur{};

protected:
  POINT m_ptCursorLast{-1, -1};
  UINT m_nMsgLast = 0;
};

// What ParseCommandLine found.
class CCommandLineInfo : public CObject {
public:
  enum { FileNew, FileOpen, FilePrint, FilePrintTo, FileDDE, AppUnregister, FileNothing = -1 };

  // Called for each argument: bFlag when it started with '-' or '/' (then without it).
  virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);

  BOOL m_bShowSplash = TRUE;
  BOOL m_bRunEmbedded = FALSE;
  BOOL m_bRunAutomated = FALSE;
  int m_nShellCommand = FileNew;
  CString m_strFileName;
  CString m_strPrinterName;
  CString m_strDriverName;
  CString m_strPortName;

protected:
  void ParseParamFlag(const char* pszParam);
  void ParseParamNotFlag(const char* pszParam);
  void ParseLast(BOOL bLast);
};

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication() { return TRUE; }
  BOOL InitInstance() override { return TRUE; }
  int ExitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  virtual void AddToRecentFileList(LPCSTR lpszPathName);
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  virtual BOOL OnDDECommand(LPSTR lpszCommand) { return FALSE; }

  // Profile: HKCU\Software\<registry key>\<profile name>\<section>, or an .ini file
  // named by m_pszProfileName when no registry key is set.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  HKEY GetAppRegistryKey();  // caller closes the key
  HKEY GetSectionKey(LPCSTR lpszSection);
  UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  // A null entry deletes the section, a null value deletes the entry.
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  // The caller frees *ppData with delete[].
  BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);

  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void Enable3dControls() {}
  void Enable3dControlsStatic() {}
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const {
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
  }
  int GetOpenDocumentCount();
  void ParseCommandLine(CCommandLineInfo& rCmdInfo);
  static void ParseArguments(CCommandLineInfo& rCmdInfo, int argc, char** argv);
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  void RegisterShellFileTypes(BOOL bCompat = FALSE);
  void UnregisterShellFileTypes();
  BOOL GetPrinterDeviceDefaults(PRINTDLGA* pPrintDlg);
  void HideApplication();

  HINSTANCE m_hInstance = nullptr;
  LPSTR m_lpCmdLine = nullptr;
  int m_nCmdShow = SW_SHOWNORMAL;
  // Heap strings (malloc), freed by the destructor: assign copies made with _strdup.
  LPCSTR m_pszAppName = nullptr;
  LPCSTR m_pszRegistryKey = nullptr;
  LPCSTR m_pszProfileName = nullptr;
  LPCSTR m_pszExeName = nullptr;
  LPCSTR m_pszHelpFilePath = nullptr;
  CRecentFileList* m_pRecentFileList = nullptr;
  UINT m_nNumPreviewPages = 0;
  HGLOBAL m_hDevMode = nullptr;
  HGLOBAL m_hDevNames = nullptr;
  CPtrList m_templateList;

protected:
  afx_msg void OnFileNew();
  afx_msg void OnFileOpen();
  afx_msg void OnFilePrintSetup();
  afx_msg void OnAppExit();
  afx_msg void OnHelp();
  afx_msg void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  afx_msg BOOL OnOpenRecentFile(UINT nID);
  DECLARE_MESSAGE_MAP()
};

// The most recently used files, kept in the profile as <section>\<format with 1..n>.
class CRecentFileList {
public:
  CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen = 30);
  virtual ~CRecentFileList() = default;

  int GetSize() const { return static_cast<int>(m_arrNames.GetSize()); }
  CString& operator[](int nIndex) { return m_arrNames[nIndex]; }
  virtual void Add(LPCSTR lpszPathName);
  virtual void Remove(int nIndex);
  virtual BOOL GetDisplayName(CString& strName, int nIndex, LPCSTR lpszCurDir, int nCurDir,
                              BOOL bAtLeastName = TRUE) const;
  virtual void UpdateMenu(CCmdUI* pCmdUI);
  virtual void ReadList();
  virtual void WriteList();

  int m_nSize;
  CStringArray m_arrNames;  // always m_nSize entries, empty ones at the end
  CString m_strSectionName;
  CString m_strEntryFormat;
  UINT m_nStart;
  int m_nMaxDisplayLength;
  CString m_strOriginal;  // the menu text shown when the list is empty
};

CWinApp* AfxGetApp();
CWinThread* AfxGetThread();
CWnd* AfxGetMainWnd();
int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = 0);
BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// Pumps one message through the current thread object (or plainly when there is none).
BOOL AfxPumpMessage();
BOOL AfxOleInit();
// The application's OLE lock count: objects (documents) that keep it running.
// While any is held, closing the main window only hides the application.
void AfxOleLockApp();
// Releases one lock; the last one closes the main window when the user is not in
// control of the application (it was started for a client).
void AfxOleUnlockApp();
[[nodiscard]] BOOL AfxOleCanExitApp();
[[nodiscard]] LONG AfxOleLockCount();
void AfxOleSetUserCtrl(BOOL bUserCtrl);
[[nodiscard]] BOOL AfxOleGetUserCtrl();
// The full, canonical form of a path.
// Names are UTF-8 text; these go to the system with its wide calls.
CString AfxFullPathName(LPCSTR lpszFileIn);
// The process's command line, split as the system splits it, in UTF-8; arguments
// that are not valid text are left out and their positions given in `refused`.
std::vector<std::string> AfxCommandLineArguments(std::vector<int>* refused = nullptr);
BOOL AfxComparePath(LPCSTR lpszPath1, LPCSTR lpszPath2);
// A message box whose texts are UTF-8.
int AfxMessageBoxUtf8(HWND hOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);

#endif
