#pragma once
// The application object: start-up, message pump, idle work, command-line actions.
//
// Split by concern:
//   zerivid_app.cpp        construction, message map, message boxes, document access
//   app_startup.cpp        InitInstance and its steps
//   app_command_line.cpp   ApplyCommandLine and AfterShellCommand
//   app_idle.cpp           PumpMessage, PreTranslateMessage, OnIdle and the idle core
//
// `kavra.exe` runs `CZeriVidApp::InitInstance`'s steps in order, creates `CMainFrame` (window class
// "ruDiruzMainWndClass") and opens the default repository or the project named on the command line
// through the store archive. The application owns one `Shell_services` (the store archive and the
// store service bound to its store) and hands it on: to the main frame when it creates it, to each
// document through its document template, and each view takes it from its document; the view hands
// the table the service's store server and sensor controller. The message pump runs the idle work
// in the fixed order; closing asks to save and waits a bounded time for the store services.
// Command-line actions run headless.
//
// The loop runs idle work only while there is some and otherwise waits in `GetMessage`: the idle
// core's answer is the timer manager's (`g_pTimerManager`: a timer due now), and every source of
// work wakes the loop with a message: input and posted messages, the assistance threads
// (`WM_KICKIDLE` to the main window), the sensor controller when a change on any thread queues its
// first sensor (`WM_KICKIDLE` to the thread), and a thread timer armed at the end of each idle pass
// for the nearest timed work (a timer of the timer manager, the auto-save, the focus activation).

#include <memory>
#include <string>
#include <utility>

#include "platform/vqprp/win/vq_app.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/shell_services.h"
#include "shell/frame/win/main_frame.h"
#include "shell/settings/app_ini_settings.h"
#include "shell/settings/app_settings.h"
#include "shell/settings/command_line_actions.h"
#include "shell/app/win/vq_command_line_info.h"

class CZeriVidDoc;
class CMainFrame;
namespace kernel {
class qserver_exception;
}

class CZeriVidApp : public CVQApp, public iDocument_application, public iHelp_application {
  DECLARE_DYNAMIC(CZeriVidApp)
public:
  CZeriVidApp();
  ~CZeriVidApp() override;

  BOOL InitInstance() override;
  BOOL PreTranslateMessage(MSG* pMsg) override;
  BOOL PumpMessage() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  CDocument* OpenDocumentFile(LPCSTR lpszFileName) override;
  int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override;
  void RunFrameIdleStep() override;

  BOOL ApplyCommandLine(const CVQCommandLineInfo& cmdInfo);
  BOOL AfterShellCommand(const CVQCommandLineInfo& cmdInfo);
  BOOL IdleCore(LONG lCount);
  // A kernel failure that reached the loop: the store server reports it, and a
  // document that asked for it closes the main window.
  void ReportKernelFailure(const kernel::qserver_exception& failure);
  void ShowStartSheet(int mode);
  // The loop's wakes for idle work: the timer manager, the sensor controller's
  // wake message, and the timer armed for the next timed work.
  void InstallIdleWakes();
  void RemoveIdleWakes();
  void ArmIdleWake();

  // Start-up duties driven by the settings file: the error log, the user's copies
  // of the configuration files, and the folders and switches the settings give.
  void SetUpErrorLogging();
  void CreateUserConfigFiles();
  void ReadSettings();
  void ReadWindowsMode();
  void ReadCharset();
  void ReadShowTopicId();
  // The user configuration file's "Projects" and "Templates"; FALSE when there is none.
  BOOL ReadUserConfigPaths(CString& projects, CString& templates);
  // The recent-file list of n entries (the File menu's) and the preview pages.
  void LoadStdProfileSettings(UINT nMaxMRU) override;
  // Lets exceptions in window callbacks reach the unhandled-exception filter.
  static void SetExceptionPolicy();
  // The folder of the program, ending with a separator.
  [[nodiscard]] std::string GetExeDirectory() const;
  // The folder of the user's own configuration copies, ending with a separator.
  [[nodiscard]] std::string GetUserConfigFolder() const;

  // --- opening documents and other instances (app_open.cpp) ---
  CDocument* OpenWithRepositoryUpgrade(LPCSTR lpszFileName);
  bool SendToRunningInstance(const std::string& first, const std::string& second, const std::string& third);
  bool ActivateInstanceWithProject(const std::string& path);
  // Before opening the file named on the command line: an instance that shows
  // it already comes to the front and this one ends (true).
  bool HandOverToRunningInstance(const CVQCommandLineInfo& cmdInfo);
  [[nodiscard]] std::string GetProgramPath() const { return m_strProgramPath; }
  [[nodiscard]] bool IsPlainStart() const override { return m_cmdInfo.values().IsPlainStart(); }
  // The start sheet's actions (start_sheet.cpp).
  CDocument* NewProjectFromTemplate(const std::string& path);
  // An empty project over the system repository (the empty-template choice).
  void NewEmptyProject();
  CDocument* BrowseAndOpenProject(const std::string& path);
  CDocument* BrowseAndOpenRepository(const std::string& path);
  void MakeUntitledProject(CDocument* pDoc);

  // --- help and message boxes (app_help.cpp) ---
  void SetSuppressMessageBoxes(bool on);
  void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT) override;
  void FindHelpTopicOfFocus(const HELPINFO* info);
  bool ShowHelpTopic(int topic, int x, int y, const std::string& text_file) override;
  int GetHelpTopicOfWindow(CWnd* window, std::string& text_file) override;
  bool LaunchHelpViewer(const std::string& help_file, bool keep_rect, const RECT* rect, int topic);
  bool CloseHelpViewer(RECT* rect);
  // The help file in the viewer; a missing file or a viewer that does not come
  // up is reported to the user. False when nothing is shown.
  bool OpenHelpFile(const std::string& help_file, int topic);
  [[nodiscard]] CZeriVidDoc* GetFirstProjectDocument() const { return GetProjectDocument(); }
  [[nodiscard]] static bool UseContextHelpButton() { return false; }
  [[nodiscard]] std::string DefaultHelpFile() const override;
  // The viewer program, by its full path.
  [[nodiscard]] static std::string HelpViewerPath();
  void StartOnlineSupport() override;

  // The project document: the first document of the first template.
  [[nodiscard]] CZeriVidDoc* GetProjectDocument() const;
  [[nodiscard]] CMainFrame* GetMainFrame() const;
  // The services the application shares with its document, frame and views;
  // made when start-up begins.
  [[nodiscard]] Shell_services& Services() noexcept { return *m_services; }

  [[nodiscard]] bool GetMakeBackup() const override { return m_appSettings.make_backup; }
  [[nodiscard]] bool IsWindowsMode() const override { return m_bWindowsMode != FALSE; }
  [[nodiscard]] bool IsUpgradeMode() const noexcept { return m_bUpgrade; }
  [[nodiscard]] bool IsReviveMode() const noexcept { return m_bRevive; }
  BOOL TakeChangeDbFlag() { return std::exchange(m_bChangeDatabase, FALSE); }
  BOOL TakeChangeRepositoryFlag() { return std::exchange(m_bReplaceRepository, FALSE); }
  void GetChangeRepository(std::string& toReplace, std::string& replacement) const {
    toReplace = m_strRepositoryToReplace;
    replacement = m_strReplacementRepository;
  }
  [[nodiscard]] const std::string& GetProgramPathName() const noexcept { return m_strProgramPath; }
  [[nodiscard]] const CVQCommandLineInfo& GetCommandLine() const noexcept { return m_cmdInfo; }
  [[nodiscard]] bool HoldsLoginSecret() const noexcept { return !m_strLoginPassword.empty(); }
  bool CommandLineLogin(std::string& user, std::string& password) const override {
    if (m_strLoginUser.empty()) return false;
    user = m_strLoginUser;
    password = m_strLoginPassword.reveal();
    return true;
  }

  // A batch run (any batch switch) waits for no one: message boxes go to the error
  // log and standard error. It ends when the start-up ends without "q".
  [[nodiscard]] bool IsHeadless() const noexcept override { return m_bHeadless; }
  // The About box, as Help > About runs it; a batch nobody watches shows none.
  void ShowAboutBox();
  void SetHeadless(bool headless) noexcept { m_bHeadless = headless; }
  // The first failure of the run decides its exit status (batch_exit) and cause.
  void RecordFailure(int exitCode, const std::string& cause);
  [[nodiscard]] int ExitCode() const noexcept { return m_nExitCode; }
  // A start-up that cannot go on: said on standard error and in the error log, and
  // in a message box when someone can see it.
  void ReportStartFailure(const std::string& cause);

  CAppIniSettings m_iniSettings;
  CVQCommandLineInfo m_cmdInfo;
  App_settings m_appSettings;
  BOOL m_bNoLog = FALSE;
  BOOL m_bRevive = FALSE;
  BOOL m_bWindowsMode = TRUE;
  int m_nStartupValue = 0;
  UINT m_nClipFormatStoreData = 0;
  UINT m_nClipFormatStoreRootItem = 0;
  CString m_strDefaultPathsSection;
  BOOL m_bChangeDatabase = FALSE;
  BOOL m_bReplaceRepository = FALSE;
  std::string m_strRepositoryToReplace, m_strReplacementRepository;
  BOOL m_bUpgrade = FALSE;
  std::string m_strLoginUser;
  Secret_text m_strLoginPassword;
  std::string m_strProgramPath;
  BOOL m_bSuppressMessageBoxes = FALSE;
  BOOL m_bOpenAsTemplate = FALSE;
  BOOL m_bShowTopicId = FALSE;
  HANDLE m_hHelpProcess = nullptr;

protected:
  afx_msg void OnConnectToServer() {}
  afx_msg void OnFileNewCommand() { ShowStartSheet(1); }
  afx_msg void OnFileOpenCommand();
  afx_msg BOOL OnOpenRecentFileCommand(UINT nID);
  afx_msg void OnHistoryBack();
  afx_msg void OnUpdateHistoryBack(CCmdUI* pCmdUI);
  afx_msg void OnHistoryForward();
  afx_msg void OnUpdateHistoryForward(CCmdUI* pCmdUI);
  afx_msg void OnProcessMonitor();
  afx_msg void OnUpdateProcessMonitor(CCmdUI* pCmdUI);
  afx_msg void OnHelpCommand();
  afx_msg void OnAppAbout();
  DECLARE_MESSAGE_MAP()

private:
  void OpenInNewInstance(const std::string& path, bool asTemplate);

  friend class App_startup_steps;
  friend class App_idle_steps;
  POINT m_ptLastMouseMove{0, 0};
  std::unique_ptr<Shell_services> m_services;
  bool m_bHeadless = false;
  int m_nExitCode = 0;
  std::string m_strExitCause;
};

[[nodiscard]] CZeriVidApp* get_zerivid_app();
// A message box with the product caption, in the middle of the main window.
int show_centred_message_box(const char* text, UINT type);

// The focus activation of the idle core, for windows that need it at once: the due
// tick is ignored when bit 0 of `force` is set.
void activate_pending_focus(BOOL force);

// The unhandled-exception filter installed at the end of start-up: one line in the
// error log and on standard error, then the process ends with the exception's code.
LONG WINAPI exp_app_instance_callback(EXCEPTION_POINTERS* pointers);

// The short date pattern of the user's locale (LOCALE_SSHORTDATE), else the pattern
// read off the sample date as the locale formats it.
[[nodiscard]] std::string read_windows_date_format();

// One line on the process's standard error (UTF-8), when it has one.
void write_standard_error_line(const std::string& line);
