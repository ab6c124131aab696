#pragma once
// The main window and the application as the project document sees them. The
// main frame and the application object implement these faces; the document
// finds them through the framework's main window and application object, so
// it needs neither class.
//
// `iDocument_frame` and `iDocument_child_frame`, the main window and a view's frame as the document
// sees them.

#include <string>

#include "platform/afx/afxwin.h"

class CZeriVidDoc;
class CVQPropertyExplorer;

class iDocument_frame {
public:
  virtual ~iDocument_frame() = default;

  // The document goes: the frame no longer shows it as active.
  virtual void OnDocumentDestroyed(const CZeriVidDoc* pDoc) = 0;
  virtual void SetStatusText(LPCSTR text) = 0;
  // The mouse position over a chart, in the status bar's position pane.
  virtual void SetPositionText(const std::string& text) = 0;
  // A project closes while the application runs: the document's other frames go,
  // the active child frame stays for the next open.
  virtual void ResetForDocumentClose(unsigned int closeFlags) = 0;
  // A panel that a script asked to hide at the next idle step; 0 when none.
  [[nodiscard]] virtual int GetPendingHidePanel() const = 0;
  virtual void SetPendingHidePanel(int panel) = 0;
  // Hides the docking panel of a server type.
  virtual void HidePanel(int serverType) = 0;
  // The user bars the document's layout keeps, made again from its toolbar table.
  virtual void ReloadUserBars() = 0;
  // The one-second wake-up of the idle work (timer 130).
  virtual void SetIdleWakeTimer(bool on, int period_ms) = 0;
  // The explorer of the active child frame, brought up when its frame is hidden; null when none.
  virtual CVQPropertyExplorer* ShowActiveExplorer() = 0;
  // The status bar's panes as the frame sets them up; false when the bar refused them.
  virtual bool ResetStatusIndicators() = 0;
  // Repaints and lays out the frame and puts the active document's menu back.
  virtual void RefreshFrame() = 0;
  // The buttons of the desktop list, when it is on.
  virtual void RefreshDesktopList() = 0;
  // A document became active: the frame's standard toolbar goes.
  virtual void HideToolBar(bool viewTreeAvailable) = 0;
  // Every property-sheet bar reloads its pages, except the document's own user bars.
  virtual void ReloadPropertySheetPages(const CZeriVidDoc& doc) = 0;
  // The store goes: the pages of the property-sheet bars let go of the items
  // they show, and the controls their definitions made go with them.
  virtual void ReleasePropertySheetPages() {}
  // Brings the document's child frame to the top and makes the document active.
  virtual void ActivateDocumentFrame(const CZeriVidDoc& doc) {}
  // The desktop list shows and hides the document's frames itself.
  [[nodiscard]] virtual bool DesktopRestoresWindows() const { return false; }
  // The database timers (131, 133, 134), each killed when its value is positive.
  virtual void KillDatabaseTimers(int a, int b, int c) {}
  // Starts the database project's ping (133) and lock sweep (134) timers; a
  // period of 0 leaves its timer stopped.
  virtual void StartDatabaseTimers(int ping_ms, int erase_locks_ms) {}
  // The status line's progress bar: started, stepped once, ended.
  virtual void StartDocumentProgress(const std::string& text, int low, int high, int step) {}
  virtual void StepDocumentProgress() {}
  virtual void EndDocumentProgress() {}
};

// A project view's child frame as the document restores it from the workspace
// file: made hidden, shown once every view has its state.
class iDocument_child_frame {
public:
  virtual ~iDocument_child_frame() = default;
  // While deferred, activating the frame only records how it is to be shown.
  virtual void SetDeferActivation(bool defer) = 0;
  [[nodiscard]] virtual bool IsActivationDeferred() const = 0;
  // Shows and activates the frame as last recorded.
  virtual void ApplyDeferredActivation() = 0;
};

class iDocument_application {
public:
  virtual ~iDocument_application() = default;

  // "MakeBackup" of the settings read at start-up.
  [[nodiscard]] virtual bool GetMakeBackup() const = 0;
  // Started without any batch or maintenance switch.
  [[nodiscard]] virtual bool IsPlainStart() const { return true; }
  // The project's help file (the repositories' "Kavra.chm" when the project names none).
  [[nodiscard]] virtual std::string DefaultHelpFile() const { return {}; }
  // A batch run that nobody watches: nothing that needs consent is done.
  [[nodiscard]] virtual bool IsHeadless() const = 0;
  // The database login the command line gave ("user", "password"), for the
  // project it opens; false when it gave none.
  virtual bool CommandLineLogin(std::string& user, std::string& password) const { return false; }
  // "WindowsMode": the Windows login is the project's; nobody logs in again.
  [[nodiscard]] virtual bool IsWindowsMode() const { return true; }
};

// The main window as the document's frame; null before it exists or when it is not one.
[[nodiscard]] iDocument_frame* get_document_frame();
// The main window as a frame, for the framework's title and layout calls.
[[nodiscard]] CFrameWnd* get_document_main_frame_wnd();
// The running application as the document's; null when it is not one.
[[nodiscard]] const iDocument_application* get_document_application();
