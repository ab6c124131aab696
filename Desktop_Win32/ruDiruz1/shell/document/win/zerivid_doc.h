#pragma once
// The project document: opens, saves and closes projects through the store archive.
//
// Split by concern:
//   zerivid_doc.cpp   construction, message map, the host face of the rules
//   doc_open.cpp      OnOpenDocument, initialisation, the workspace read
//   doc_save.cpp      Save, Save As, DoSave, OnSaveDocument, SaveModified, the workspace write
//   doc_close.cpp     OnCloseDocument, the Close command and the idle step
//   doc_statistics.cpp  the user-operation statistics as a saved block, the system object's slots
//
// `CZeriVidDoc` with its open; its type-folder server (made with the document, loaded with each
// opened project, told by the store of renamed and destroyed types; `FindTypeFolder` finds a folder
// by id); the pages of a type or type member (`GetTypePages`: built-in definition pages by number,
// "Show old definition pages" adding the old ones, then `BuildTypePages` for the type's item; the
// rule in `type_pages`, portable); the members of the Basic `system` object that reach the document
// of the calling store thread (`add_document_system_slots`: the usage statistics of user operations,
// saved into and loaded from a memory property of an item, a damaged block refused with an error; a
// script's picture, a packed DIB, as the splash screen); its tray notifier, made with the document,
// its icon and popup removed before it goes, and the tray members of `system`
// (`add_tray_system_slots`: "TrayAddMessage", "TrayRemoveMessage", "TrayRemoveDocumentMessages",
// "TraySetMessageText", "TraySetMenuText", "TraySetCloseAction"); the main frame routes the icon's
// callback (WM_APP + 100) to the document whose icon id it carries and brings that document's child
// frame forward.

#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <string>

#include "platform/afx/afxwin.h"
#include "assistance/tray/tray_document.h"
#include "charts/xy/position_indicator.h"
#include "common/controls/colour_manager.h"
#include "dialogs/win/entity_property_sheet.h"
#include "editor/debugger/win/debugger_wnd.h"
#include "dialogs/pages_set_builder.h"
#include "dialogs/type_folders.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/vudure/super_lines_archive.h"
#include "platform/vudure/histogram_manager.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/binding/sensor_class.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/zoZE010/vq_memory.h"
#include "script/system_objects/operation_statistics.h"
#include "script/system_objects/store_operation_source.h"
#include "dialogs/database_options.h"
#include "shell/document/developer_build.h"
#include "shell/document/database_project.h"
#include "shell/document/document_host.h"
#include "shell/document/event_handlers.h"
#include "shell/document/document_store.h"
#include "shell/document/error_reporters.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "shell/document/project_basic.h"
#include "shell/document/project_document_rules.h"
#include "shell/document/project_presentations.h"
#include "shell/document/repository_commands.h"
#include "platform/kernel/presentation/toolbars_preset.h"
#include "platform/kernel/basic/store/shortcut_map.h"
#include "shell/document/shell_services.h"
#include "shell/document/workspace_file.h"
#include "shell/loop/idle_order.h"

class CZeriVidDoc;

// A view that keeps part of the project's state outside the store (the
// activity table's scroll path) writes it in before the project is saved.
class iProject_state_view {
public:
  virtual ~iProject_state_view() = default;
  virtual void StoreViewState() = 0;
  // The project closes: what the view shows of the store (its table, presenter and
  // sensors) goes before the store is unloaded.
  virtual void ReleaseStore() = 0;
  // A project was opened into the document: the view shows the new store.
  virtual void ReloadStore() = 0;
  // What the workspace file keeps of the view (its zoom, its frame's place).
  [[nodiscard]] virtual View_state GetViewState() const = 0;
  virtual void SetViewState(const View_state& state) = 0;
  // The document's user interface was refreshed: the view's explorer lists the
  // project's items again. first_time: the project was just opened.
  virtual void RefreshExplorer(bool first_time) = 0;
};

// The document's face as a data-binding server: what the kernel's clients ask of
// the document by data id.
class Document_fit_server final : public CFitServer {
public:
  // The extension object (always null here) and the document itself.
  static constexpr std::int32_t extension_object_id = 125071;
  static constexpr std::int32_t document_id = 142200;

  explicit Document_fit_server(CZeriVidDoc& doc) noexcept : m_doc(&doc) {}
  [[nodiscard]] CZeriVidDoc* document() const noexcept { return m_doc; }
  // Part of the document: no reference count ends it.
  void last_reference_removed() override {}

protected:
  bool OnLongData(std::int32_t id, Fit_long_data& out) override;

private:
  CZeriVidDoc* m_doc;
};

// The document a server answer names, when it is one; never taken from a number.
[[nodiscard]] CZeriVidDoc* document_of_server(CFitServer* server) noexcept;

class CVQMDIFrame;
class CVQBar;
class CSystemTrayNotifier;

class CZeriVidDoc : public COleDocument,
                    public iStore_document,
                    private iDocument_host,
                    private iEvent_handler_host,
                    private kernel::iType_listener,
                    private iTray_document {
  DECLARE_DYNAMIC(CZeriVidDoc)
public:
  // The application's services: its store archive and store service.
  explicit CZeriVidDoc(Shell_services& services);
  ~CZeriVidDoc() override;

  BOOL IsModified() override;
  void SetModifiedFlag(BOOL bModified = TRUE) override { m_bModified = bModified; }
  BOOL OnNewDocument() override;
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;
  BOOL OnSaveDocument(LPCSTR lpszPathName) override;
  void OnCloseDocument() override;
  BOOL SaveModified() override;
  // A project the archive holds only until it closes loses its modified flag first.
  BOOL CanCloseFrame(CFrameWnd* pFrame) override;
  BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE) override;
  BOOL DoFileSave() override;
  void OnIdle() override;

  // File commands, also called by the idle work for scripts.
  BOOL Save();
  BOOL SaveAs();

  // The close of one of the document's frames (its close button, Ctrl+F4): when it
  // is the last one, the project closes with it, after the save question.
  void CloseFrame(CFrameWnd* pFrame);
  // Every view shows the store that was just opened into the document, or lets go
  // of the store that is about to be unloaded.
  void ReloadViews();
  void ReleaseViews();
  // Saves refuse while the document closes.
  void SetClosing(bool closing) noexcept { m_rules.set_closing(closing); }
  [[nodiscard]] bool IsClosing() const noexcept { return m_rules.closing(); }
  void ForgetPathName() { m_strPathName.Empty(); }

  [[nodiscard]] CString GetAppName() const { return m_strAppName; }
  [[nodiscard]] HICON GetAppIcon() const { return m_hAppIcon; }
  [[nodiscard]] static std::string TitleFromPath(const std::string& path);
  // The wording of the store's message for a failed document check.
  [[nodiscard]] virtual std::string GetCheckDocumentFailedMessage(int code, const std::string& detail);
  // The application settings dialog; true when the document's data type changed.
  virtual bool EditApplicationSettings();
  BOOL InitializeOpenedDocument(BOOL bReinitialise);
  // The document's super-line parts: those its file carried, saved with it.
  [[nodiscard]] CSuperLineManager& get_superline_manager() noexcept { return m_superlines; }
  // Takes the parts the document's file carried when its store is new to the
  // document, and makes them the ones the sheets draw.
  void load_superline_parts();
  // Re-creates the views from the workspace file and gives each its state; true
  // when the file was read.
  bool LoadWorkspace(const std::string& path);
  void SaveWorkspace(const std::string& path);
  // Shows, from the last view to the first, the frames whose activation was held
  // back while the views were restored; the first view's frame ends active.
  void ApplyDeferredActivation();
  [[nodiscard]] std::string GetWorkspacePath(const std::string& path) const;
  // True when the project was released (never: releasing needs a database connection).
  bool ReleaseProject(BOOL bConfirm, const std::string& value);
  // The full build a shell command asks for: the developer state and the full-build flag, then the build.
  void RequestFullBuild(const std::string& value);
  // --- developer build (doc_developer.cpp) ---
  // Compiles the project's modules into the build output; refused in the RealTypes state.
  virtual void BuildProject();
  // Every compiled module of the project made again from its text (the "b" switches);
  // what does not compile goes to the build output. Answers how many failed.
  std::size_t RebuildAllBasic();
  // The user interface made again from the project's definitions: bars, pages, explorers.
  virtual void RebuildUserInterface();
  // The build output in its repository window; false when there is no item to show it on.
  virtual bool ShowInvariantOutput(std::string& title);
  [[nodiscard]] const Invariant_output& InvariantOutput() const noexcept { return m_invariantOutput; }
  // What "Linking errors" shows: the last build's missing symbols and the debug information's state.
  [[nodiscard]] Linking_state GetLinkingState() const;
  // "Find in project files": the text and the switches asked for, then every line of the
  // project's sources that holds the text, in the build output window.
  void FindInBasicFiles();
  [[nodiscard]] int BuildState() const noexcept { return m_nBuildState; }
  // A repository dialog run modally for Basic as a developer dialog: its changes
  // commit as one step when it closes, and go back when it is cancelled (2).
  int RunDeveloperDialog(const std::string& name, const std::string& caption, CFitServer* item, bool resizable,
                         bool maximized, int options);
  void RefreshUserInterface(bool firstTime = false);

  // The data-binding face: the sensor class "CZeriVidDoc" and the data ids it answers.
  [[nodiscard]] static const iSensor_class& SensorClass();
  [[nodiscard]] CFitServer& FitServer() noexcept { return m_fit; }
  bool GetLongData(std::int32_t id, Fit_long_data& out) { return m_fit.GetLongData(id, out); }

  // The store document's flag word (0x80000 close the main window on a kernel
  // failure, 0x20000 a script replaced the splash picture, 0x200000 reading,
  // 0x4000000 initialised, 0x8000000 closed unsaved).
  static constexpr std::uint32_t splash_replaced = 0x20000;
  // Also set by the repository commands: the program closes at the next late idle.
  static constexpr std::uint32_t close_at_next_late_idle = 0x80000;
  // The open and save progress: shown after a second, a bar that runs by itself.
  static constexpr const char* opening_progress_title = "Opening";
  static constexpr const char* saving_progress_title = "Saving";
  static constexpr long work_progress_delay = 1000;
  static constexpr std::uint32_t work_progress_colour = 0xD9904A;  // RGB(74, 144, 217)
  [[nodiscard]] bool IsFlagSet(std::uint32_t flag) const noexcept { return (m_nStoreFlags & flag) == flag; }
  void SetFlag(std::uint32_t flag, bool on) noexcept {
    m_nStoreFlags = on ? (m_nStoreFlags | flag) : (m_nStoreFlags & ~flag);
  }
  [[nodiscard]] bool IsHangingAsServer() const noexcept { return m_bHangingAsServer; }
  [[nodiscard]] bool IsDebugModeLocked() const noexcept { return m_basic.debug_mode_locked(); }
  // The on-open and on-close programs of the project's store.
  [[nodiscard]] std::vector<std::string> GetOnOpenDocPrograms();
  [[nodiscard]] std::string GetOnCloseDocProgram();
  // The cursor-item and late idle steps of the application's idle core.
  void ProcessCursorOnIdle();
  void OnLateIdle();
  // The developer hot keys of the message filter (Ctrl+Shift+F4 to F6).
  void RunLockHotKey(Hot_key key);
  // Whether the document initialisation runs the project's on-open programs; the
  // reinitialisation of a new project does not.
  [[nodiscard]] int DeveloperState() const noexcept { return m_nDeveloperState; }
  void SetDeveloperState(int bit, bool on) noexcept { m_nDeveloperState = on ? (m_nDeveloperState | bit) : (m_nDeveloperState & ~bit); }
  [[nodiscard]] bool FullBuildRequested() const noexcept { return m_bFullBuild; }
  [[nodiscard]] bool IsDeveloperStateSet(int bit) const noexcept { return (m_nDeveloperState & bit) == bit; }
  // The developer flag the Tests menu's unnamed items look at.
  static constexpr int developer_flag_mark = 4;
  // The full build the next build makes; not while the build is locked, and the
  // developer state moves from 2 to 1.
  void ToggleFullBuild();
  void SetBuildLocked(bool locked) noexcept { m_bBuildLocked = locked; }
  // The kinds of error messages the user hid: 4 the refused check-outs ("Access denied").
  static constexpr std::uint32_t access_denied_messages = 4;
  [[nodiscard]] bool IsErrMsgHidden(std::uint32_t bit) const noexcept { return (m_nErrMsgMask & bit) != 0; }
  [[nodiscard]] bool IsShowHiddenProps() const noexcept { return m_bShowHiddenProps != FALSE; }
  [[nodiscard]] bool IsOldInterfaceEnabled() const noexcept { return m_bOldInterface != FALSE; }

  // The document's Basic over the open store; an error ends only the code given.
  Basic_run_result RunBasicCode(const std::string& statements);
  // The same on an item (self), as a statement a script posted to the main thread.
  Basic_run_result RunBasicCode(const std::string& statements, const basic_value& self);
  void ForgetBasic() { m_basic.reset(); }
  [[nodiscard]] Project_basic& ProjectBasic() noexcept { return m_basic; }
  [[nodiscard]] const CDebugErrReporter& DebugReporter() const noexcept { return m_debugReporter; }
  [[nodiscard]] CDebuggerWnd* Debugger() const noexcept { return m_debugger.get(); }
  [[nodiscard]] const CToFileReporter& FileReporter() const noexcept { return m_fileReporter; }
  // The kernel's report of an error in the document's work: the file reporter
  // starts (it writes nothing) and the kernel's own guess stands.
  bool ReportError(std::int32_t code, bool reported) override;
  [[nodiscard]] bool IsEvalStackEmpty() const noexcept { return m_basic.eval_stack_empty(); }
  [[nodiscard]] Shell_services& Services() const noexcept { return m_services; }
  // The presentations of the open project, shared by every window that shows
  // one; null when the project holds none.
  [[nodiscard]] kernel::Presentation_library* PresentationLibrary() {
    return m_presentations.library_for(m_services.archive.store());
  }
  [[nodiscard]] kernel::Presentation_library* presentation_library() override { return PresentationLibrary(); }
  // The script request for this document (set_current_exp_doc); 0 when none.
  int TakeScriptRequestMode(bool clear) const;

  // --- the store and Basic as the data-bound objects see them (doc_services.cpp) ---
  Viz_interpreter* basic_interpreter() override;
  kernel::qStore* document_store() override;

  // --- the pages of types (doc_type_pages.cpp) ---
  // The built-in definition pages of a type or member, then the repository's
  // pages of the item that stands for it (BuildTypePages).
  void GetTypePages(const kernel::qType& type, CPagesSet& requests, std::string_view member) override;
  // Goes to the item (queued for the idle work, as a go-to request).
  bool ShowItem(kernel::qItem& item) override {
    if (!document_store()) return false;
    GotoStoreItem(item);
    return true;
  }
  // The module's page in the explorer, its text control's caret on the line.
  bool OpenModuleSource(std::string_view module, int line) override;
  [[nodiscard]] std::string document_folder() const override;
  CEditWorkspace* edit_workspace() override { return &m_editWorkspace; }
  // The repository-defined pages of an item; `flag`, `name` and `extra` are the
  // build's nesting level, caption prefix and caption map.
  virtual void BuildTypePages(kernel::qItem* item, CPagesSet& requests, kernel::qItem* type_item, int flag,
                              const std::string& name, Page_captions* extra);

  // --- the document's managers ---
  [[nodiscard]] CColorManager* GetColorManager() noexcept { return m_pColorManager.get(); }
  [[nodiscard]] CColorManager* colour_manager() override { return m_pColorManager.get(); }
  [[nodiscard]] CEventHandlerStore& GetEventHandlers() noexcept { return *m_pEventHandlers; }
  void FireEventHandlers() { m_pEventHandlers->OnIdle(); }

  // --- the type folders (doc_type_folders.cpp) ---
  [[nodiscard]] CTypeFolderServer* GetTypeFolderServer() noexcept { return m_pTypeFolderServer.get(); }
  // The folder of that id; null when none.
  [[nodiscard]] CTypeFolder* FindTypeFolder(std::uint32_t id) const;
  // The store's types changed: the folders follow.
  virtual void OnDestroyType(kernel::qType& type);
  virtual void OnTypeNameChange(const std::string& old_name, const std::string& new_name);
  // --- the tray messages (doc_tray.cpp) ---
  [[nodiscard]] CSystemTrayNotifier* GetTrayNotifier() const noexcept { return m_pTrayNotifier.get(); }

  // --- the histograms scripts feed and refresh (doc_statistics.cpp) ---
  [[nodiscard]] CHistogramManager& GetHistogramManager() noexcept { return m_histograms; }

  // --- the user-operation statistics (doc_statistics.cpp) ---
  [[nodiscard]] COperationStatistics& GetOperationStatistics() noexcept { return *m_pOperationStatistics; }
  // The user operations of the project's types, made on first use; each run
  // from a menu is counted in the statistics.
  [[nodiscard]] kernel::UOKernel& GetUserOperations();
  // The statistics as a saved block: version 1, then the statistics.
  void SaveOperationStatistics(vq_memory& block) const;
  // An empty block changes nothing; a damaged one is refused and changes nothing.
  Operation_statistics_load LoadOperationStatistics(const vq_memory& block);

  // Shows a packed device-independent bitmap as the splash picture over the main
  // window (a document without user interface shows nothing); false when the
  // bytes hold no such picture. The second value is not used.
  virtual bool ShowSplashBitmap(const vq_memory& dib, std::int32_t value);

  // --- the user interface of the active document ---
  [[nodiscard]] bool IsUIRefreshSuppressed() const noexcept { return m_bUIRefreshSuppressed; }
  void SetUIRefreshSuppressed(bool on) noexcept { m_bUIRefreshSuppressed = on; }
  [[nodiscard]] bool IsDeveloperPanelEnabled() const noexcept { return m_bDeveloperPanel; }
  [[nodiscard]] bool IsInitialisingViews() const noexcept { return m_bInitialisingViews; }
  void OnDocumentActivated(bool activated);
  [[nodiscard]] bool IsPlainStart() const;
  [[nodiscard]] std::string GetDesktopSource() const;
  [[nodiscard]] std::string GetDesktopPresentation() const;
  [[nodiscard]] std::string GetHelpFilePath() const;
  void SetHelpFilePath(std::string path) { m_strHelpFile = std::move(path); }
  // A second help text Basic keeps with the document; nothing reads it.
  void SetDocumentHelpText(std::string text) { m_strDocumentHelpText = std::move(text); }
  // The Basic statement run on the document when its file is opened as a new project.
  void SetNewProjectStatement(std::string statement) { m_strNewProjectStatement = std::move(statement); }
  [[nodiscard]] const std::string& GetNewProjectStatement() const noexcept { return m_strNewProjectStatement; }
  // Basic's name for the document: its title, and its path in the default project folder.
  void SetDocumentName(const std::string& name);
  void ExecuteMenuAction(UINT id);
  // The keys of the project and its repositories ("sysShortcut" items): a key's
  // statement runs as one step, after the open editors wrote back what they hold.
  [[nodiscard]] bool ShortcutIsDefined(unsigned virtual_key, int modifiers) const;
  void RunShortcut(unsigned virtual_key, int modifiers);

  // --- user bars (doc_services.cpp): the toolbar table is the user's
  // toolbars preset of the project's "#UserSettings" presentation ---
  [[nodiscard]] std::vector<Toolbar_record>& GetToolbarTable();
  // The table from the store's "s_Toolbar" items, refreshed in place.
  void LoadToolbars();
  void UpdateToolbarInfo(const Toolbar_record& record);
  bool find_toolbar_record(Toolbar_record& record) const override;
  bool update_toolbar_record(const Toolbar_record& record) override;
  // Creates or refreshes one bar per record: found by key, else taken by id or made.
  void RestoreToolbarBars(CVQMDIFrame& frame);
  // One hidden user bar of a record.
  CEntityPropertySheet* CreateToolbarBar(CVQMDIFrame& frame, const Toolbar_record& record, UINT barId);
  [[nodiscard]] bool IsDocumentUserBar(const CControlBar* bar) const;
  void ResetUserBar(CEntityPropertySheet* sheet);
  // With `remove`, the record of a deleted user bar leaves the table.
  void RemoveToolbarRecord(CVQBar* bar, int remove);
  // Usage statistics per bar, saved with the project as one block.
  kernel::SToolbarStatistics* GetToolbarStatistics(std::int32_t toolbarId, bool create);
  void SaveToolbarStatistics(vq_memory& block) const;
  void LoadToolbarStatistics(const vq_memory& block);
  // The table from the user's preset (fitted to the screen); with refresh the bars follow.
  void LoadToolbarPreset(bool refresh);
  // The bars' state into the table, then the table stored as the user's preset.
  void SaveToolbarPreset();
  [[nodiscard]] kernel::Presentation_header* GetUserSettingsPresentation();
  // The statistics block into the project's options, saved with it.
  void store_toolbar_statistics();
  afx_msg void OnAddToolbar();
  afx_msg void OnExportToolbarPreset();

  // --- database (doc_database.cpp) ---
  // The frame's database timers: the connection still answers (a lost one is
  // reported once), and old check-outs are cleared.
  void OnDatabasePing();
  void OnEraseOldLocks();
  // A new database for the open project: a data database, or a developer one
  // when the project's type asks for it.
  virtual void CreateDatabase();
  void CreateNewDatabase(bool developer);
  // The library of a database engine; an empty name lets the user choose the
  // engine and receives the choice. Null when none was chosen or it does not load.
  HMODULE LoadDBLibrary(std::string& name);
  // A database can be attached only to an open project.
  [[nodiscard]] bool CanConnectToDB(bool) const;
  [[nodiscard]] HMODULE GetDBLibrary() const noexcept { return m_hDbLibrary; }
  // A project file bound to a database: logs in (the command line's login, else
  // the login dialog) and opens the database's project in its place.
  void attach_database(const std::string& path) override;
  [[nodiscard]] bool IsDatabaseProject() const noexcept { return m_database.connected(); }
  [[nodiscard]] Database_project& GetDatabaseProject() noexcept { return m_database; }
  // The check-out question for an item another session may hold.
  Check_out_guard::Answer AskCheckOut(const kernel::qItem& item);
  // The change-password dialog; true when the password was changed.
  bool ChangePassword();
  [[nodiscard]] static bool CheckNewPassword(const std::string& password, const std::string& repeated);
  void CloseDatabaseProject();
  // The open project into a new database project on a server (a data source's
  // setting): named, logged in, made in the database, then saved as its file.
  void CreateDatabaseProject(Db_binding binding);
  // A new database made for the project, told to the application: the global
  // "tcAppInterface"'s third operation with the database's name and location,
  // the open transaction committed, its fourth operation with the third's answer,
  // then the project's access rights saved into the database.
  void RegisterDatabaseWithApplication(const std::string& name, const std::string& location);
  // The project's access rights (every user group's list), read from its
  // database when it opens; saved back by the system object. False, with the
  // reason shown, when there is no database or it refused them.
  bool SaveRightsToDatabase();
  [[nodiscard]] Store_access_rights_function_matrix& AccessRights() noexcept { return m_access_rights; }
  void InstallCheckOutGuard();
  // A check-out another session holds: traced, and shown unless the user hid
  // "Access denied" messages.
  void ReportRefusedCheckOut(const std::string& text);
  // The login dialog; false when cancelled or nobody watches the run.
  bool AskDatabaseLogin(std::string& user, std::string& password);
  // The project keeps the binding to a database (online or offline).
  [[nodiscard]] bool IsBoundToDatabase() const;
  [[nodiscard]] bool IsWorkingOffline() const;
  // Cache size and lock time-out from the registry and the ini file, applied to
  // the connection; the item refresh rate raised to 20 s when it is 5 s or less.
  bool LoadDBSettings();
  // "DB buffer size" and "DB cache size" into the registry; false without a registry key.
  bool SaveDBSettings();
  // The user's "Database options": the refresh rate, then the project is saved.
  void ShowUserDBSettings();
  [[nodiscard]] Db_options_source GetDbOptionsSource() const;
  [[nodiscard]] long GetItemRefreshRate() const noexcept { return m_nItemRefreshRate; }
  [[nodiscard]] const std::string& GetCurrentUserName() const noexcept { return m_strCurrentUserName; }
  [[nodiscard]] const std::string& GetCurrentComputerName() const noexcept { return m_strCurrentComputerName; }
  [[nodiscard]] std::uint32_t GetDbBufferSize() const noexcept { return m_nDbBufferSize; }
  // Document flags of the database commands.
  static constexpr std::uint32_t save_requested = 0x1;
  static constexpr std::uint32_t build_outstanding = 0x800;
  static constexpr std::uint32_t back_online_clears = 0x4000;
  static constexpr std::uint32_t lock_report_requested = 0x10000000;
  // The lock report (each check-out asked, written to the file): the next
  // late idle with no Basic running starts it with this file, or stops it
  // when it runs.
  void RequestLockReport(std::string file) {
    m_strLockReportFile = std::move(file);
    SetFlag(lock_report_requested, true);
  }
  [[nodiscard]] bool IsLockReportRunning() noexcept { return m_database.store().lock_report_running(); }

  // --- going to items ---
  // Queues the item to be shown at the next idle pass, unless its type's
  // "sys_OnGotoItem" (not asked with skip_hook) answers no item; with
  // activate_first_tab the explorer shows the item's first page.
  bool GotoItem(CFitServer* item, bool activate_first_tab, bool keep_queued, bool skip_hook = false);
  void GotoStoreItem(kernel::qItem& item);
  // Evaluates `expression` on `item` (self; none when null) in the main
  // transaction, as a number: 0 when it fails.
  long EvaluateItemExpression(kernel::qItem* item, const std::string& expression);
  // The item's icon number: its type's icon expression evaluated on it.
  long GetDisplayIcon(kernel::qItem& item);
  void QueueGotoItem(CFitServer* item, bool keep_queued);
  void ProcessGotoQueue();
  int FocusItem(kernel::qItem* item);
  [[nodiscard]] kernel::qItem* GetFocusedItem() const;
  [[nodiscard]] std::size_t PendingGotoCount() const noexcept { return m_gotoQueue.size(); }

  CMsgBoxReporter m_msgBoxReporter;
  CToFileReporter m_fileReporter;
  CDebugErrReporter m_debugReporter;
  BOOL m_bShowHiddenProps = FALSE;
  BOOL m_bOldInterface = FALSE;
  UINT m_nNextBarId = 60000;
  CEditWorkspace m_editWorkspace;
  int m_nPendingGotoLine = -1;
  int m_nPendingGotoPage = 0;
  bool m_bPendingFirstTab = false;  // the item shown next opens at its first page
  CString m_strAppName;
  HICON m_hAppIcon = nullptr;
  // Never made by this program; data id 125071 answers it.
  CObject* m_pExtension = nullptr;
  // The stored item "AppType" the document's data-binding client is linked to.
  kernel::qItem_ptr m_pAppTypeItem;

protected:
  afx_msg void OnFileSaveCommand();
  afx_msg void OnFileSaveAsCommand();
  afx_msg void OnFileCloseCommand();
  afx_msg void OnReleaseProject();
  afx_msg void OnHangUpAsServer();
  afx_msg void OnProjectSettings();
  afx_msg void OnUpdateHangUpAsServer(CCmdUI* pCmdUI);
  afx_msg void OnCreateDataDatabase() { CreateDatabase(); }
  afx_msg void OnCreateDeveloperDatabase();
  afx_msg void OnUpdateCreateDatabase(CCmdUI* pCmdUI);
  afx_msg void OnCheckInAllData();
  afx_msg void OnGetLatestVersion();
  afx_msg void OnUndoCheckOut();
  afx_msg void OnChangePasswordCommand() { ChangePassword(); }
  afx_msg void OnUpdateDataControl(CCmdUI* pCmdUI);
  afx_msg void OnWorkOffline();
  afx_msg void OnUpdateWorkOffline(CCmdUI* pCmdUI);
  afx_msg void OnDisconnectFromDB();
  afx_msg void OnUpdateDisconnectFromDB(CCmdUI* pCmdUI);
  afx_msg void OnDatabaseSettings();
  afx_msg void OnUpdateDatabaseSettings(CCmdUI* pCmdUI);
  afx_msg void OnRelogin();
  afx_msg void OnUpdateRelogin(CCmdUI* pCmdUI);
  afx_msg void OnRefreshStatus() {}
  afx_msg void OnShowOldTypePages();
  // View > Debugger window: the debugger without a stop (its breakpoints pane).
  afx_msg void OnDebuggerWindow();
  afx_msg void OnSaveAsTemplate();
  afx_msg void OnUpdateSaveAsTemplate(CCmdUI* pCmdUI);
  // File > Repository
  afx_msg void OnAddRepository();
  afx_msg void OnRemoveRepository();
  afx_msg void OnUpdateAllRepositories();
  // Save As and Bind have nothing behind them; they are offered as Save As Template is.
  afx_msg void OnRepositoryWithoutAction() {}
  afx_msg void OnEditUndo();
  afx_msg void OnEditRedo();
  // The build notifications, and every notification waiting, in the build output window.
  afx_msg void OnShowInvariantNotifications();
  afx_msg void OnShowLinkingErrors();
  afx_msg void OnUpdateShowLinkingErrors(CCmdUI* pCmdUI);
  afx_msg void OnShowAllNotifications();
  afx_msg void OnFindInBasicFiles() { FindInBasicFiles(); }
  // The changes are taken in: what the last build said is forgotten.
  afx_msg void OnApplyProjectChanges() { m_invariantOutput.clear(); }
  afx_msg void OnUpdateEditUndoRedo(CCmdUI* pCmdUI);
  afx_msg void OnUpdateShowOldTypePages(CCmdUI* pCmdUI);
  // Tests menu: the kernel's switches and the document's toggles (doc_developer.cpp).
  afx_msg void OnSwitchDebugMode();
  afx_msg void OnUpdateSwitchDebugMode(CCmdUI* pCmdUI);
  afx_msg void OnContextWatch();
  afx_msg void OnUpdateContextWatch(CCmdUI* pCmdUI);
  afx_msg void OnShowHiddenProps() { m_bShowHiddenProps = !m_bShowHiddenProps; }
  afx_msg void OnUpdateShowHiddenProps(CCmdUI* pCmdUI);
  afx_msg void OnEnableOldInterface() { m_bOldInterface = !m_bOldInterface; }
  afx_msg void OnUpdateEnableOldInterface(CCmdUI* pCmdUI);
  afx_msg void OnToggleFullBuild() { ToggleFullBuild(); }
  afx_msg void OnUpdateToggleFullBuild(CCmdUI* pCmdUI);
  afx_msg BOOL OnBuildSettingCommand(UINT id);
  afx_msg void OnUpdateBuildSetting(CCmdUI* pCmdUI);
  afx_msg void OnToggleAccessDeniedMessages() { m_nErrMsgMask ^= access_denied_messages; }
  afx_msg void OnUpdateAccessDeniedMessages(CCmdUI* pCmdUI);
  // Items with nothing behind them: disabled, the mark one showing the developer flag.
  afx_msg void OnUpdateDeveloperFlagMark(CCmdUI* pCmdUI);
  afx_msg void OnUpdateNothingBehind(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

private:
  // iDocument_host
  std::string path_name() const override;
  void set_path_name(const std::string& path, bool add_to_recent_files) override;
  void set_title(const std::string& title) override;
  std::string document_title() const override { return std::string(GetTitle()); }
  bool modified_flag() const override { return m_bModified != FALSE; }
  void set_modified_flag(bool modified) override { SetModifiedFlag(modified ? TRUE : FALSE); }
  std::optional<std::string> ask_save_name(const std::string& default_extension, const std::string& filter,
                                           const std::string& initial_name) override;
  std::optional<std::string> ask_open_name(const std::string& default_extension, const std::string& filter,
                                           const std::string& initial_name) override;
  int choose_repository(const std::vector<std::string>& names) override;
  void commit_open_main_transaction() override;
  void progress_start(const std::string& text, int low, int high, int step) override;
  void progress_step() override;
  void progress_end() override;
  void close_at_late_idle() override;
  bool prompt_save_name(std::string& name, bool replace) override;
  void show_message(const std::string& text) override;
  bool ask_yes_no(const std::string& text) override;
  void status_text(const std::string& text) override;
  bool copy_file(const std::string& from, const std::string& to) override;
  [[nodiscard]] bool file_exists(const std::string& path) const override;
  void remove_file(const std::string& path) override;
  void wait_cursor(bool on) override;
  void save_workspace(const std::string& workspace_path) override { SaveWorkspace(workspace_path); }
  void set_application_closing() override;
  void post_close_main_window() override;
  void refresh_frame_title() override;
  void write_recent_file_list() override;
  void initialize_opened_document(bool reinitialise) override { InitializeOpenedDocument(reinitialise); }
  // Views write what they keep of the project (a table's scroll path) into the store.
  void commit_pending_edits() override;
  bool make_backup() const override;
  int data_file_part_count() const override { return 0; }
  bool is_data_file_loaded(int) const override { return false; }
  bool has_user_interface() const override { return true; }
  bool keeps_workspace() const override { return true; }
  std::string default_project_path() const override;
  std::string default_repository_path() const override;
  std::string default_template_path() const override;
  std::string take_name_for_save_as() override;
  bool close_instead_of_conversion() const override;
  std::uint32_t tick_count() const override { return ::GetTickCount(); }
  bool headless() const override;
  // The progress popup of a long open or save (none in a run nobody watches),
  // stopped when the scope ends.
  class Work_progress {
  public:
    Work_progress(const CZeriVidDoc& doc, const char* title, const std::string& path);
    ~Work_progress();
    Work_progress(const Work_progress&) = delete;
    Work_progress& operator=(const Work_progress&) = delete;

  private:
    bool m_shown = false;
  };

  // Runs `work` inside the main store thread's write scope and commits it for the
  // listeners when that thread is bound to the project's store; else alone.
  void RunInMainTransaction(const std::function<void()>& work);
  // Runs one program of the project on the main store thread, committed; a Basic
  // error ends only that program and is logged.
  void RunDocumentProgram(const std::string& program, const char* what);
  // Sets the document's sensors from the repository's application-settings
  // template; answers how many were set (-1: the template is bad, reported).
  int BindTemplateSensors();

  // kernel::iType_listener
  void on_type_renamed(kernel::qType& type, const std::string& old_name, const std::string& new_name) override;
  void on_type_destroyed(kernel::qType& type) override;
  // The folders of the opened store, which tells the document of its types' changes.
  void LoadTypeFolders();
  // iTray_document
  long evaluate_tray_expression(kernel::qItem* item, const std::string& expression) override;
  void activate_tray_document_frame() override;
  void trace_tray(const std::string& line) override;
  // The notifier's two shut-down steps, then the notifier goes.
  void DeleteTrayNotifier();

  // iEvent_handler_host
  std::int64_t now_seconds() const override;
  bool eval_stack_empty() const override { return m_basic.eval_stack_empty(); }
  void run_document_code(const std::string& code) override;
  bool run_item_code(kernel::Item_id item, const std::string& code) override;
  bool main_window_exists() const override;
  void start_wake_timer(int period_ms) override;

  Shell_services& m_services;
  Kernel_document_store m_store;
  Project_document_rules m_rules;
  Repository_commands m_repositories;
  Project_basic m_basic;
  // The debugger of the document's interpreter: breakpoints set in the module
  // editors stop there. Goes before the interpreter does.
  std::unique_ptr<CDebuggerWnd> m_debugger;
  void attach_debugger(Viz_interpreter& basic);
  // A command line of the debugger's immediate pane without a stop.
  void run_command_line(const Immediate_line& line, Immediate_result& result);
  Project_presentations m_presentations;
  CHistogramManager m_histograms;
  std::unique_ptr<CColorManager> m_pColorManager = std::make_unique<CColorManager>();
  std::unique_ptr<CEventHandlerStore> m_pEventHandlers =
      std::make_unique<CEventHandlerStore>(static_cast<iEvent_handler_host&>(*this));
  std::unique_ptr<Store_operation_source> m_pOperationSource =
      std::make_unique<Store_operation_source>(static_cast<iStore_document&>(*this));
  std::unique_ptr<COperationStatistics> m_pOperationStatistics =
      std::make_unique<COperationStatistics>(*m_pOperationSource);
  std::unique_ptr<kernel::UOKernel> m_pUserOperations;
  std::unique_ptr<CTypeFolderServer> m_pTypeFolderServer =
      std::make_unique<CTypeFolderServer>(static_cast<iStore_document*>(this));
  std::unique_ptr<CSystemTrayNotifier> m_pTrayNotifier;
  // The mouse position over the charts, shown in the main frame's position pane.
  std::unique_ptr<CPositionIndicator> m_pPositionIndicator;
  CSuperLineManager m_superlines;
  const kernel::qStore* m_pSuperlinesStore = nullptr;
  bool m_bUIRefreshSuppressed = false;
  bool m_bDeveloperPanel = false;
  bool m_bInitialisingViews = false;
  std::string m_strHelpFile;
  std::string m_strDocumentHelpText;
  std::string m_strNewProjectStatement;
  // The database engine's library, once one was attached, and the connection text.
  HMODULE m_hDbLibrary = nullptr;
  Database_project m_database;
  Store_access_rights_function_matrix m_access_rights;
  // Under these names the project is edited; set in "Database options" when not
  // the current ones.
  std::string m_strCurrentUserName, m_strCurrentComputerName;
  long m_nItemRefreshRate = 60000;
  bool m_bDbConnectionLostShown = false;
  std::uint32_t m_nDbBufferSize = 500;
  // The cache size and read buffer chosen in "Database options" this session.
  std::optional<std::uint32_t> m_nChosenCacheSize, m_nChosenReadBuffer;
  std::unique_ptr<Check_out_guard> m_check_out_guard;
  std::string m_strLockReportFile;
  std::string m_strDbConnection;
  std::vector<Toolbar_record> m_toolbars;  // the table while the project has no presentations
  bool m_bToolbarsLoaded = false;          // the preset and the store's bars read for this project
  kernel::Toolbar_statistics_map m_toolbarStatistics;
  std::vector<counted_ptr<CFitServer>> m_gotoQueue;
  Document_fit_server m_fit{*this};
  std::uint32_t m_nStoreFlags = 0;
  int m_nDeveloperState = 0;
  int m_nBuildState = 0;
  Invariant_output m_invariantOutput;
  std::string m_missingSymbols;  // the last build's report of names nothing defines
  std::optional<bool> m_bDebugInfoBuilt;  // "Create debug info" as the last build found it
  // The item the output window shows: the store's settings, else one of the
  // window's own (`made` deletes it).
  kernel::qItem* build_output_item(const std::string& text, std::shared_ptr<void>& made);
  bool ShowOutputText(const std::string& text, bool empty_may_stay_hidden);
  // A visible user bar with a page of that definition shows the output in place:
  // the page comes forward and takes the focus. False when there is none.
  bool ShowOutputOnUserBar(std::int32_t definition_id);
  bool m_bFullBuild = false;
  bool m_bBuildLocked = false;
  std::uint32_t m_nErrMsgMask = 0;
  bool m_bHangingAsServer = false;
  mutable kernel::Shortcut_map m_shortcuts;
};

// The document the calling thread's store thread works for; null when none.
[[nodiscard]] CZeriVidDoc* current_thread_document() noexcept;

// A failure of the document's own work: the line goes to the trace and, as one
// line, to the error log.
void log_document_error(const std::string& line);

namespace kernel {
class iSystem_ext;
}
// The system object's members that reach the calling thread's document.
void add_document_system_slots(kernel::iSystem_ext& system);
// Its tray members: the messages of the calling thread's document (doc_tray.cpp).
void add_tray_system_slots(kernel::iSystem_ext& system);

// A script's request for a document: 1 refreshes the property sheets, 2 the user interface.
void set_current_exp_doc(CZeriVidDoc* doc, int mode);

// The web-server commands of a server build: this desktop build shows that it
// is none and fails; stopping and the server's idle step do nothing.
bool report_not_server_build();
void stop_serving();
void server_on_idle();

// The name a script gave for the next Save As; taken once.
extern std::string document_name_for_save_as;
