#include "shell/document/win/zerivid_doc.h"

#include <optional>

#include "controls/views/win/info_bar.h"
#include "common/controls/win/file_dialogs.h"
#include "charts/histogram/histogram_frame.h"
#include "assistance/tray/win/system_tray_notifier.h"

#include "platform/viz_os/file_names.h"
#include "platform/viz_os/global_app_state.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/store_vm.h"
#include "editor/text/basic_editor.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "dialogs/standard_graphics_tools.h"
#include "dialogs/win/app_settings_dialog.h"
#include "shell/settings/command_line.h"
#include "shell/loop/trace_log.h"
#include "shell/resources/resource.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/document_paths.h"
#include "shell/document/document_texts.h"
#include "spreadsheet/grid/spreadsheet_win_interface.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/command_line_actions.h"
#include "shell/settings/settings_file_names.h"
#include "platform/vudure/graphics_manager.h"

IMPLEMENT_DYNAMIC(CZeriVidDoc, COleDocument)

BEGIN_MESSAGE_MAP(CZeriVidDoc, COleDocument)
ON_COMMAND(ID_FILE_CLOSE, OnFileCloseCommand)
ON_COMMAND(ID_FILE_SAVE, OnFileSaveCommand)
ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAsCommand)
ON_COMMAND(ID_SAVE_AS_ALT, OnFileSaveAsCommand)
ON_COMMAND(ID_SAVE_AS_TEMPLATE, OnSaveAsTemplate)
ON_UPDATE_COMMAND_UI(ID_SAVE_AS_TEMPLATE, OnUpdateSaveAsTemplate)
ON_COMMAND(ID_ADD_REPOSITORY, OnAddRepository)
ON_COMMAND(ID_REMOVE_REPOSITORY, OnRemoveRepository)
ON_COMMAND(ID_UPDATE_ALL_REPOSITORIES, OnUpdateAllRepositories)
ON_COMMAND(ID_SAVE_AS_REPOSITORY, OnRepositoryWithoutAction)
ON_UPDATE_COMMAND_UI(ID_SAVE_AS_REPOSITORY, OnUpdateSaveAsTemplate)
ON_COMMAND(ID_BIND_REPOSITORY, OnRepositoryWithoutAction)
ON_UPDATE_COMMAND_UI(ID_BIND_REPOSITORY, OnUpdateSaveAsTemplate)
ON_COMMAND(ID_RELEASE_PROJECT, OnReleaseProject)
ON_COMMAND(ID_HANG_UP_AS_SERVER, OnHangUpAsServer)
ON_COMMAND(ID_PROJECT_SETTINGS, OnProjectSettings)
ON_UPDATE_COMMAND_UI(ID_HANG_UP_AS_SERVER, OnUpdateHangUpAsServer)
ON_COMMAND(ID_CREATE_DATA_DATABASE, OnCreateDataDatabase)
ON_COMMAND(ID_CREATE_DEVELOPER_DATABASE, OnCreateDeveloperDatabase)
ON_UPDATE_COMMAND_UI(ID_CREATE_DATA_DATABASE, OnUpdateCreateDatabase)
ON_UPDATE_COMMAND_UI(ID_CREATE_DEVELOPER_DATABASE, OnUpdateCreateDatabase)
ON_COMMAND(ID_CHECK_IN_ALL_DATA, OnCheckInAllData)
ON_COMMAND(ID_GET_LATEST_VERSION, OnGetLatestVersion)
ON_COMMAND(ID_UNDO_CHECK_OUT, OnUndoCheckOut)
ON_COMMAND(ID_CHANGE_PASSWORD, OnChangePasswordCommand)
ON_UPDATE_COMMAND_UI(ID_CHECK_IN_ALL_DATA, OnUpdateDataControl)
ON_UPDATE_COMMAND_UI(ID_GET_LATEST_VERSION, OnUpdateDataControl)
ON_UPDATE_COMMAND_UI(ID_UNDO_CHECK_OUT, OnUpdateDataControl)
ON_UPDATE_COMMAND_UI(ID_CHANGE_PASSWORD, OnUpdateDataControl)
ON_COMMAND(ID_REFRESH_STATUS, OnRefreshStatus)
ON_UPDATE_COMMAND_UI(ID_REFRESH_STATUS, OnUpdateDataControl)
ON_COMMAND(ID_WORK_OFFLINE, OnWorkOffline)
ON_UPDATE_COMMAND_UI(ID_WORK_OFFLINE, OnUpdateWorkOffline)
ON_COMMAND(ID_DISCONNECT_FROM_DB, OnDisconnectFromDB)
ON_UPDATE_COMMAND_UI(ID_DISCONNECT_FROM_DB, OnUpdateDisconnectFromDB)
ON_COMMAND(ID_DATABASE_SETTINGS, OnDatabaseSettings)
ON_UPDATE_COMMAND_UI(ID_DATABASE_SETTINGS, OnUpdateDatabaseSettings)
ON_COMMAND(ID_RELOGIN, OnRelogin)
ON_UPDATE_COMMAND_UI(ID_RELOGIN, OnUpdateRelogin)
ON_COMMAND(ID_SHOW_OLD_TYPE_PAGES, OnShowOldTypePages)
ON_COMMAND(ID_DEBUGGER_WINDOW, OnDebuggerWindow)
ON_UPDATE_COMMAND_UI(ID_SHOW_OLD_TYPE_PAGES, OnUpdateShowOldTypePages)
ON_COMMAND(ID_ADD_TOOLBAR, OnAddToolbar)
ON_COMMAND(ID_EXPORT_TOOLBAR_PRESET, OnExportToolbarPreset)
ON_COMMAND(ID_EDIT_UNDO, OnEditUndo)
ON_COMMAND(ID_EDIT_REDO, OnEditRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_UNDO, OnUpdateEditUndoRedo)
ON_UPDATE_COMMAND_UI(ID_EDIT_REDO, OnUpdateEditUndoRedo)
ON_COMMAND(ID_SHOW_INVARIANT_NOTIFICATIONS, OnShowInvariantNotifications)
ON_COMMAND(ID_SHOW_LINKING_ERRORS, OnShowLinkingErrors)
ON_UPDATE_COMMAND_UI(ID_SHOW_LINKING_ERRORS, OnUpdateShowLinkingErrors)
ON_COMMAND(ID_SHOW_ALL_NOTIFICATIONS, OnShowAllNotifications)
ON_COMMAND(ID_FIND_IN_BASIC_FILES, OnFindInBasicFiles)
ON_COMMAND(ID_APPLY_PROJECT_CHANGES, OnApplyProjectChanges)
ON_COMMAND(ID_SWITCH_DEBUG_MODE, OnSwitchDebugMode)
ON_UPDATE_COMMAND_UI(ID_SWITCH_DEBUG_MODE, OnUpdateSwitchDebugMode)
ON_COMMAND(ID_CONTEXT_WATCH, OnContextWatch)
ON_UPDATE_COMMAND_UI(ID_CONTEXT_WATCH, OnUpdateContextWatch)
ON_COMMAND(ID_SHOW_HIDDEN_PROPS, OnShowHiddenProps)
ON_UPDATE_COMMAND_UI(ID_SHOW_HIDDEN_PROPS, OnUpdateShowHiddenProps)
ON_COMMAND(ID_ENABLE_OLD_INTERFACE, OnEnableOldInterface)
ON_UPDATE_COMMAND_UI(ID_ENABLE_OLD_INTERFACE, OnUpdateEnableOldInterface)
ON_COMMAND(ID_TOGGLE_FULL_BUILD, OnToggleFullBuild)
ON_UPDATE_COMMAND_UI(ID_TOGGLE_FULL_BUILD, OnUpdateToggleFullBuild)
ON_COMMAND_EX(ID_CREATE_DEBUG_INFO, OnBuildSettingCommand)
ON_COMMAND_EX(ID_CREATE_SYNTAX_TREE, OnBuildSettingCommand)
ON_COMMAND_EX(ID_TRACE_UNKNOWN_CALLS, OnBuildSettingCommand)
ON_UPDATE_COMMAND_UI(ID_CREATE_DEBUG_INFO, OnUpdateBuildSetting)
ON_UPDATE_COMMAND_UI(ID_CREATE_SYNTAX_TREE, OnUpdateBuildSetting)
ON_UPDATE_COMMAND_UI(ID_TRACE_UNKNOWN_CALLS, OnUpdateBuildSetting)
ON_COMMAND(ID_SHOW_ACCESS_DENIED_MESSAGES, OnToggleAccessDeniedMessages)
ON_UPDATE_COMMAND_UI(ID_SHOW_ACCESS_DENIED_MESSAGES, OnUpdateAccessDeniedMessages)
ON_UPDATE_COMMAND_UI(ID_DEVELOPER_FLAG_MARK, OnUpdateDeveloperFlagMark)
ON_UPDATE_COMMAND_UI(ID_DEVELOPER_FLAG_CLEAR, OnUpdateNothingBehind)
END_MESSAGE_MAP()

std::string document_name_for_save_as;

bool report_not_server_build() {
  AfxMessageBox(text_not_server_build, MB_ICONERROR);
  return false;
}

void stop_serving() {}

void server_on_idle() {}

void CZeriVidDoc::OnHangUpAsServer() {
  if (m_bHangingAsServer) {
    stop_serving();
    m_bHangingAsServer = false;
    return;
  }
  // Only a server build can serve; this one says so and stays as it is.
  m_bHangingAsServer = report_not_server_build();
}

void CZeriVidDoc::OnEditUndo() {
  if (qThread* thread = m_services.store.edit_thread()) thread->undo();
}

void CZeriVidDoc::OnEditRedo() {
  if (qThread* thread = m_services.store.edit_thread()) thread->redo();
}

// Undo and Redo stay enabled: the store thread decides whether there is a step.
void CZeriVidDoc::OnUpdateEditUndoRedo(CCmdUI*) {}

bool CZeriVidDoc::EditApplicationSettings() {
  kernel::Store_archive& archive = m_services.archive;
  const std::int32_t current = archive.document_data_type();
  CAppSettingsDlg dialog(archive.store(), current, app_repository_archives(archive.store()), AfxGetMainWnd());
  if (dialog.DoModal() != IDOK || dialog.GetDataType() == current) return false;
  const std::int32_t chosen = dialog.GetDataType();
  if (!archive.set_document_data_type(chosen)) {
    AfxMessageBox(text_no_project_for_settings, MB_OK);
    return false;
  }
  SetModifiedFlag(TRUE);
  if (kernel::qType* type = chosen > 0 ? archive.store().resources().find_type(chosen) : nullptr;
      type && (type->GetTypeFlags() & kernel::type_flag::database_type)) {
    AfxMessageBox(text_document_type_not_database, MB_OK);
    type->SetTypeFlag(kernel::type_flag::database_type, false);
  }
  return true;
}

void CZeriVidDoc::OnProjectSettings() {
  if (EditApplicationSettings()) AfxMessageBox(text_apply_settings_changes, MB_OK);
}

void CZeriVidDoc::OnUpdateHangUpAsServer(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TRUE);
  pCmdUI->SetCheck(m_bHangingAsServer ? 1 : 0);
}

namespace {

// The document's one notification: the kernel tells it, and it has nothing to do.
constexpr std::int32_t document_notification = 1096;

void on_document_notification(CFitClient&, std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {}

}  // namespace

const iSensor_class& CZeriVidDoc::SensorClass() {
  static iSensor_class* cls = [] {
    static iSensor_class c("CZeriVidDoc", nullptr, 0, 1);
    static iSensor_id notification(document_notification);
    c.register_sensor(notification, 0, on_document_notification);
    return &c;
  }();
  return *cls;
}

// Registered with the other sensor classes when the program starts.
const iSensor_class& document_sensor_class = CZeriVidDoc::SensorClass();

bool Document_fit_server::OnLongData(std::int32_t id, Fit_long_data& out) {
  if (id == extension_object_id) {
    out = {};  // the extension object is never made
    return true;
  }
  if (id == document_id) {
    out = {};
    out.server = this;
    return true;
  }
  return false;
}

CZeriVidDoc* document_of_server(CFitServer* server) noexcept {
  auto* face = dynamic_cast<Document_fit_server*>(server);
  return face ? face->document() : nullptr;
}

CZeriVidDoc::CZeriVidDoc(Shell_services& services)
    : m_services(services), m_store(services.archive, services.store), m_rules(*this, m_store),
      m_repositories(*this, services.archive, m_rules) {
  m_msgBoxReporter.show = [](const std::string& text) { AfxMessageBox(text.c_str(), MB_ICONERROR); };
  m_fit.sensor_set_sensor_class(&SensorClass());
  m_histograms.set_refresh_handler([] { refresh_thread_histograms(); });
  // The graphics framework's tools work for this document.
  Graph_resources::get_instance().GetGraphicsManager().SetOwner(this);
  // The standard tools, given to the shared manager once for every document.
  create_standard_graphics_tools(Graph_resources::get_instance().GetGraphicsManager());
  // The super-line parts content is read from the first file the document opens.
  (void)superlines_archive();
  m_debugReporter.SetReportFile(error_report_file, 1);
  m_debugReporter.m_pOwner = m_basic.interpreter();
  m_debugReporter.SetDocument(this);
  m_fileReporter.SetReportFile(error_report_file, 1);
  m_basic.set_document_services(this);
  // The debug reporter's owner is the interpreter of the moment, never one gone.
  m_basic.set_interpreter_watch([this](Viz_interpreter& basic) {
    m_debugReporter.m_pOwner = &basic;
    attach_debugger(basic);
  });
  if (Viz_interpreter* basic = m_basic.interpreter()) attach_debugger(*basic);
  // The application stays while the document lives.
  AfxOleLockApp();
  // The calling thread's store thread works for this document: the kernel's main store thread.
  Store_service& service = m_services.store;
  service.start_main_thread();
  if (qThread* thread = service.main_thread(); thread && thread->store_state) thread->store_state->document = this;
  m_nNextBarId = 60000;
  m_services.archive.check_failed_message = [this](int code, const std::string& detail) {
    return GetCheckDocumentFailedMessage(code, detail);
  };
  m_pTrayNotifier = std::make_unique<CSystemTrayNotifier>();
  m_pTrayNotifier->SetDocument(static_cast<iTray_document*>(this), this);
  m_pPositionIndicator = std::make_unique<CPositionIndicator>();
  m_pPositionIndicator->SetPublisher([](const std::string& text) {
    if (iDocument_frame* frame = get_document_frame()) frame->SetPositionText(text);
  });
  m_pPositionIndicator->SetGraphMan(&Graph_resources::get_instance().GetGraphicsManager());
}

iDocument_frame* get_document_frame() { return dynamic_cast<iDocument_frame*>(AfxGetMainWnd()); }

CFrameWnd* get_document_main_frame_wnd() {
  CWnd* main = AfxGetMainWnd();
  return main ? DYNAMIC_DOWNCAST(CFrameWnd, main) : nullptr;
}

const iDocument_application* get_document_application() {
  return dynamic_cast<const iDocument_application*>(AfxGetApp());
}

CZeriVidDoc::~CZeriVidDoc() {
  forget_info_bar_for_document(this);
  CloseDatabaseProject();
  m_services.archive.check_failed_message = nullptr;
  if (auto& types = m_services.archive.store().resources(); types.type_listener() == this)
    types.set_type_listener(nullptr);
  m_pTypeFolderServer.reset();
  m_pPositionIndicator.reset();
  if (m_pSuperlinesStore) superlines_archive().detach(*m_pSuperlinesStore);
  superlines_archive().clear_superlines();
  if (qThread* thread = m_services.store.main_thread(); thread && thread->store_state) {
    thread->store_state->mode = 2;
    if (thread->store_state->document == this) thread->store_state->document = nullptr;
  }
  if (m_hDbLibrary) ::FreeLibrary(m_hDbLibrary);
  DeleteTrayNotifier();
  AfxOleUnlockApp();
  if (Graph_resources::get_instance().GetGraphicsManager().GetOwner() == this)
    Graph_resources::get_instance().GetGraphicsManager().SetOwner(nullptr);
  iDocument_frame* frame = get_document_frame();
  if (!frame) return;
  frame->OnDocumentDestroyed(this);
  CWnd* main = AfxGetMainWnd();
  if (!(m_services.archive.words.mode & kernel::archive_mode::stay_open) && main->m_hWnd) main->PostMessage(WM_CLOSE);
}

std::string CZeriVidDoc::TitleFromPath(const std::string& path) { return ::TitleFromPath(path); }

std::string CZeriVidDoc::GetCheckDocumentFailedMessage(int code, const std::string& detail) {
  return check_document_failed_message(code, detail);
}

BOOL CZeriVidDoc::IsModified() {
  // A change the kernel made counts as well as one the framework was told about.
  return m_bModified || m_services.archive.is_modified();
}

// --- host face of the open and save rules

std::string CZeriVidDoc::path_name() const { return std::string(m_strPathName); }

void CZeriVidDoc::set_path_name(const std::string& path, bool add_to_recent_files) {
  if (path.empty()) {
    m_strPathName.Empty();
    return;
  }
  SetPathName(path.c_str(), add_to_recent_files ? TRUE : FALSE);
}

void CZeriVidDoc::set_title(const std::string& title) { SetTitle(title.c_str()); }

std::optional<std::string> CZeriVidDoc::ask_save_name(const std::string& default_extension, const std::string& filter,
                                                      const std::string& initial_name) {
  // Overwrite prompt, no read-only box; a new name needs only its folder to exist
  // (OFN_FILEMUSTEXIST would refuse every file not there yet).
  constexpr DWORD flags = (0x1006 & ~static_cast<DWORD>(OFN_FILEMUSTEXIST)) | OFN_PATHMUSTEXIST;
  Save_file_dialog dialog(default_extension.empty() ? nullptr : default_extension.c_str(), filter.c_str(),
                          initial_name.c_str(), nullptr, AfxGetMainWnd(), flags);
  if (dialog.Choose() != File_dialog::confirmed) return std::nullopt;
  return dialog.GetFileName();
}

bool CZeriVidDoc::prompt_save_name(std::string& name, bool replace) {
  CWinApp* app = AfxGetApp();
  if (!app) return false;
  CString chosen(name.c_str());
  if (!app->DoPromptFileName(chosen, replace ? AFX_IDS_SAVEFILE : AFX_IDS_SAVEFILECOPY,
                             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST, FALSE, nullptr))
    return false;
  name = std::string(chosen);
  return true;
}

void CZeriVidDoc::show_message(const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); }

bool CZeriVidDoc::ask_yes_no(const std::string& text) { return AfxMessageBox(text.c_str(), MB_YESNO) == IDYES; }

void CZeriVidDoc::status_text(const std::string& text) {
  if (iDocument_frame* frame = get_document_frame()) frame->SetStatusText(text.c_str());
}

bool CZeriVidDoc::copy_file(const std::string& from, const std::string& to) {
  return ::CopyFileW(viz_os::wide_text(from).c_str(), viz_os::wide_text(to).c_str(), FALSE) != FALSE;
}

bool CZeriVidDoc::file_exists(const std::string& path) const {
  return ::GetFileAttributesW(viz_os::wide_text(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

void CZeriVidDoc::remove_file(const std::string& path) { (void)::DeleteFileW(viz_os::wide_text(path).c_str()); }

void CZeriVidDoc::wait_cursor(bool on) {
  if (on)
    BeginWaitCursor();
  else
    EndWaitCursor();
}

bool CZeriVidDoc::headless() const {
  const iDocument_application* app = get_document_application();
  return app && app->IsHeadless();
}

void CZeriVidDoc::CloseFrame(CFrameWnd* pFrame) {
  if (!CanCloseFrame(pFrame)) return;  // asks to save when this is its last frame
  bool other = false;
  for (POSITION pos = GetFirstViewPosition(); pos && !other;) {
    CView* view = GetNextView(pos);
    other = view && view->GetParentFrame() != pFrame;
  }
  if (other) {
    pFrame->DestroyWindow();
    return;
  }
  trace_line("document window closed: the project closes");
  // The project goes first (views release the store, it is unloaded), then the window;
  // with its last view gone the document itself goes, and this object with it.
  OnCloseDocument();
  if (::IsWindow(pFrame->m_hWnd)) pFrame->DestroyWindow();
}

void CZeriVidDoc::ReleaseViews() {
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->ReleaseStore();
  m_presentations.release();  // read again from the next store a window shows
  m_bToolbarsLoaded = false;
}

void CZeriVidDoc::ReloadViews() {
  for (POSITION pos = GetFirstViewPosition(); pos;)
    if (auto* view = dynamic_cast<iProject_state_view*>(GetNextView(pos))) view->ReloadStore();
}

void CZeriVidDoc::set_application_closing() { global_app_state.set_state(Global_app_state::closing, true); }

void CZeriVidDoc::post_close_main_window() {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
}

void CZeriVidDoc::refresh_frame_title() {
  if (CFrameWnd* main = get_document_main_frame_wnd()) main->OnUpdateFrameTitle(TRUE);
}

void CZeriVidDoc::write_recent_file_list() {
  if (CWinApp* app = AfxGetApp(); app && app->m_pRecentFileList) app->m_pRecentFileList->WriteList();
}

bool CZeriVidDoc::make_backup() const {
  const iDocument_application* app = get_document_application();
  return app && app->GetMakeBackup();
}

namespace {

const CVQApp* vq_app() { return dynamic_cast<const CVQApp*>(AfxGetApp()); }

}  // namespace

std::string CZeriVidDoc::default_project_path() const {
  const CVQApp* app = vq_app();
  return viz_os::folder_with_backslash(app ? std::string(app->GetDefaultProjectPath()) : std::string());
}

std::string CZeriVidDoc::default_repository_path() const {
  const CVQApp* app = vq_app();
  return app ? std::string(app->GetDefaultRepositoryPath()) : std::string();
}

std::string CZeriVidDoc::default_template_path() const {
  const CVQApp* app = vq_app();
  return viz_os::folder_with_backslash(app ? std::string(app->GetDefaultTemplatePath()) : std::string());
}

std::string CZeriVidDoc::take_name_for_save_as() { return std::exchange(document_name_for_save_as, {}); }

bool CZeriVidDoc::close_instead_of_conversion() const { return g_bCloseInsteadOfConversion; }

bool CZeriVidDoc::ReleaseProject(BOOL bConfirm, const std::string&) {
  if (bConfirm && AfxMessageBox("Do you want release this project?", MB_ICONWARNING | MB_YESNO) != IDYES) return false;
  // Releasing hands the project to its database; this program connects to none, so
  // it says so instead of looking as if it had released something.
  show_message(text_nothing_released);
  return false;
}

void CZeriVidDoc::RequestFullBuild(const std::string&) {
  m_nDeveloperState = 1;
  m_bFullBuild = true;
  BuildProject();
}

void CZeriVidDoc::RunLockHotKey(Hot_key key) {
  // Client locks and table information rows live in a project database; without a
  // connection there is nothing to clear, and nothing is cleared without asking.
  switch (key) {
    case Hot_key::clear_dead_client_locks:
    case Hot_key::clear_own_client_locks:
      show_message(text_no_client_locks);
      break;
    case Hot_key::clear_db_table_info_rows:
      show_message(text_no_table_info_rows);
      break;
    default:
      break;
  }
}

void CZeriVidDoc::ProcessCursorOnIdle() {
  // kernel work the user interface waits for comes first
  if (m_services.store.server().is_busy()) return;
  kernel::qStore& store = m_services.archive.store();
  // a cursor left on an item the store lost is dropped before its statements run
  kernel::CursorItem::ProcessOnIdle(document_store(), ::GetTickCount());
  kernel::cursor_item::ProcessOnIdle(
      this, ::GetTickCount(), [this, &store](const kernel::Item_id& id, const std::string& statement) {
        kernel::qItem* item = store.find_item(id);
        Basic_object_binder* binder = m_basic.interpreter_for(store).object_binder();
        if (!item || item->is_deleted() || !binder) return;
        const Basic_run_result run = RunBasicCode(statement, basic_value::from_object(binder->bind(*item)));
        if (!run.ok) trace_line("cursor change statement failed: " + run.error);
      });
}

void CZeriVidDoc::OnLateIdle() {
  // a command asked for the program to close (a repository was added)
  if (m_basic.eval_stack_empty() && !IsDebugModeLocked() && IsFlagSet(close_at_next_late_idle)) {
    SetFlag(close_at_next_late_idle, false);
    if (CWnd* main = AfxGetMainWnd()) main->PostMessage(WM_CLOSE);
  }
  // a save asked for by going offline, once no Basic runs (a script's
  // changes are saved whole)
  if (m_basic.eval_stack_empty() && !IsDebugModeLocked() && IsFlagSet(save_requested)) {
    SetFlag(save_requested, false);
    const bool build = IsFlagSet(build_outstanding);
    SetFlag(build_outstanding, false);
    DoFileSave();
    SetFlag(build_outstanding, build);
  }
  // a check-out answer given for all items ends here
  if (m_check_out_guard) m_check_out_guard->forget_answer();
  sheet_grid::Spreadsheet_win_interface::instance().repaint_dirty_ranges_and_reset();
  // the lock report starts or stops
  if (m_basic.eval_stack_empty() && IsFlagSet(lock_report_requested)) {
    SetFlag(lock_report_requested, false);
    kernel::database::Database_store& store = m_database.store();
    if (store.lock_report_running()) {
      store.stop_lock_report();
      trace_line("lock report stopped");
    } else if (!m_strLockReportFile.empty()) {
      if (store.start_lock_report(m_strLockReportFile))
        trace_line("lock report started: " + m_strLockReportFile);
      else
        AfxMessageBox(("Can't create file for locking report: '" + m_strLockReportFile +
                       "'.\nRun system.StartReportLocks again with valid file name.")
                          .c_str(),
                      MB_ICONERROR);
    }
  }
}

std::vector<std::string> CZeriVidDoc::GetOnOpenDocPrograms() {
  return document_programs(m_services.archive.store(), document_program::opened);
}

std::string CZeriVidDoc::GetOnCloseDocProgram() {
  std::string program;
  for (const std::string& part : document_programs(m_services.archive.store(), document_program::closed))
    program += (program.empty() ? "" : "\n") + part;
  return program;
}

void log_document_error(const std::string& line) {
  trace_line(line);
  Activity_register(settings_names::error_log_channel, settings_names::error_log_level) << message_as_one_line(line);
}

void CZeriVidDoc::RunDocumentProgram(const std::string& program, const char* what) {
  qThread* thread = m_services.store.main_thread();
  kernel::qThread_store_state* state = thread ? thread->store_state : nullptr;
  const std::uint16_t mode = state ? state->mode.load() : 0;
  if (state) state->mode = 2;
  const Basic_run_result result = RunBasicCode(program);
  if (state) state->mode = mode;
  if (result.ok) return;
  const std::string line = std::string("the ") + what + " program stopped: " + result.error;
  log_document_error(line);
}

void CZeriVidDoc::OnReleaseProject() { (void)ReleaseProject(TRUE, {}); }

void CZeriVidDoc::OnDebuggerWindow() {
  if (m_debugger) m_debugger->ShowDebugger();
}

void CZeriVidDoc::attach_debugger(Viz_interpreter& basic) {
  m_debugger = std::make_unique<CDebuggerWnd>(basic);
  // Stopping the run at a stop takes back what it changed in the open transaction.
  m_debugger->set_rollback([this] {
    if (qThread* thread = m_services.store.main_thread()) thread->rollback_transaction(0);
  });
  // the source pane shows a module's text as the store holds it
  m_debugger->module_source = [this](const std::string& module) {
    kernel::qStore* store = document_store();
    const kernel::qItem* item = store ? store->GetQItem(module) : nullptr;
    if (!item || item->GetType().GetName() != kernel::Basic_store::module_type) return std::string();
    return item->get_property_str("Source");
  };
  m_debugger->open_source = [this](const std::string& module, int line) { return OpenModuleSource(module, line); };
  // a command line of the debugger's immediate pane without a stop: over the
  // focused item, what it changes committed at once (a later "?^" undoes it)
  m_debugger->run_command = [this](const Immediate_line& line) {
    Immediate_result result;
    result.start = result.commit = result.end = CBasicEditor::immediate_ticks();
    try {
      run_command_line(line, result);
    } catch (const std::exception& e) {
      result.value = e.what();
    }
    result.end = CBasicEditor::immediate_ticks();
    return result;
  };
}

void CZeriVidDoc::run_command_line(const Immediate_line& line, Immediate_result& result) {
  Viz_interpreter* interpreter = basic_interpreter();
  if (!interpreter) return;
  Viz_interpreter& basic = *interpreter;
  {
    Basic_object_binder* binder = basic.object_binder();
    kernel::qItem* focused = kernel::focus_activator.current_item();
    const basic_object_ref self = focused && binder ? binder->bind(*focused) : nullptr;
    qThread* thread = m_services.store.main_thread();
    const bool own_store = thread && m_services.store.bound_store() == &m_services.archive.store();
    for (int i = 0; i < line.count; ++i) {
      Store_vm vm(basic);
      Store_vm_commander commander(vm);
      basic_value value;
      bool done = false;
      {
        std::optional<kernel::Store_write_scope> scope;
        if (own_store) scope.emplace(*thread);
        Basic_loop_bound bound(basic.runtime(), Basic_debug_session::evaluation_turns);
        done = commander.evaluate_ui(value, line.statement, self, 0);
      }
      if (own_store && thread->open_change_count() > 0) {
        result.commit = CBasicEditor::immediate_ticks();
        thread->commit_transaction(true, false);
      }
      result.value = done ? debug_value_text(value) : commander.last_error();
      if (!done) break;
    }
    if (own_store) {
      for (int i = 0; i < line.undo; ++i) thread->undo();
      for (int i = 0; i < line.redo; ++i) thread->redo();
    }
  }
}
