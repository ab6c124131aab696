#include "shell/app/win/zerivid_app.h"

#include <objbase.h>
#include <cstdlib>
#include <optional>
#include <shellapi.h>

#include "assistance/centre/user_assistance_center.h"
#include "common/controls/colour_manager.h"
#include "platform/viz_os/file_names.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/settings_file_names.h"
#include "platform/viz_os/global_app_state.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "platform/zoZE010/cache_report.h"
#include "shell/resources/resource.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/close_sequence.h"
#include "shell/app/app_rules.h"
#include "shell/frame/win/main_frame.h"
#include "shell/app/win/recent_file_list.h"
#include "shell/settings/recent_file_labels.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "controls/pickers/close_queue.h"
#include "assistance/process_monitor.h"
#include "platform/kernel/basic/store/system_object.h"
#include "dialogs/history.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/object_model/q_item.h"
#include "script/system_objects/folder_slots.h"
#include "shell/frame/win/zerivid_view.h"
#include "script/system_objects/panel_slots.h"
#include "script/system_objects/win/folder_picker.h"
#include "script/system_objects/win/ole_item_slots.h"
#include "script/system_objects/win/ole_object.h"
#include "shell/settings/abstract_ini_settings.h"

IMPLEMENT_DYNAMIC(CZeriVidApp, CVQApp)

BEGIN_MESSAGE_MAP(CZeriVidApp, CVQApp)
ON_COMMAND(ID_CONNECT_TO_SERVER, OnConnectToServer)
ON_COMMAND(ID_FILE_NEW, OnFileNewCommand)
ON_COMMAND(ID_FILE_OPEN, OnFileOpenCommand)
ON_COMMAND(ID_APP_EXIT, OnAppExit)
ON_COMMAND(ID_FILE_PRINT_SETUP, OnFilePrintSetup)
ON_COMMAND_EX_RANGE(ID_FILE_MRU_FIRST, ID_FILE_MRU_FIRST + 15, OnOpenRecentFileCommand)
ON_COMMAND(ID_HISTORY_BACK, OnHistoryBack)
ON_UPDATE_COMMAND_UI(ID_HISTORY_BACK, OnUpdateHistoryBack)
ON_COMMAND(ID_HISTORY_FORWARD, OnHistoryForward)
ON_UPDATE_COMMAND_UI(ID_HISTORY_FORWARD, OnUpdateHistoryForward)
ON_COMMAND(ID_PROCESS_MONITOR, OnProcessMonitor)
ON_UPDATE_COMMAND_UI(ID_PROCESS_MONITOR, OnUpdateProcessMonitor)
ON_COMMAND(ID_HELP_TOPICS, OnHelpCommand)
ON_COMMAND(ID_APP_ABOUT, OnAppAbout)
ON_COMMAND(ID_START_ONLINE_SUPPORT, OnStartOnlineSupport)
ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FIRST, OnUpdateRecentFileMenu)
END_MESSAGE_MAP()

CZeriVidApp::CZeriVidApp() : CVQApp(product_title), m_strDefaultPathsSection(default_paths_section_value) {
  m_nClipFormatStoreData = ::RegisterClipboardFormatA("Velor Store Data");
  m_nClipFormatStoreRootItem = ::RegisterClipboardFormatA("Velor Store Root Item");
}

CZeriVidApp::~CZeriVidApp() { delete_close_queue(); }

CZeriVidApp* get_zerivid_app() { return dynamic_cast<CZeriVidApp*>(AfxGetApp()); }

CZeriVidDoc* CZeriVidApp::GetProjectDocument() const {
  POSITION pos = GetFirstDocTemplatePosition();
  if (!pos) return nullptr;
  CDocTemplate* pTemplate = GetNextDocTemplate(pos);
  POSITION doc_pos = pTemplate->GetFirstDocPosition();
  if (!doc_pos) return nullptr;
  return DYNAMIC_DOWNCAST(CZeriVidDoc, pTemplate->GetNextDoc(doc_pos));
}

CMainFrame* CZeriVidApp::GetMainFrame() const {
  return m_pMainWnd ? DYNAMIC_DOWNCAST(CMainFrame, m_pMainWnd) : nullptr;
}

void write_standard_error_line(const std::string& line) {
  HANDLE error = ::GetStdHandle(STD_ERROR_HANDLE);
  if (!error || error == INVALID_HANDLE_VALUE) return;
  const std::string text = line + "\n";
  DWORD written = 0;
  ::WriteFile(error, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

void CZeriVidApp::RecordFailure(int exitCode, const std::string& cause) {
  trace_line("failure: " + cause);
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
  write_standard_error_line(std::string(product_title) + ": " + message_as_one_line(cause));
  Activity_register(settings_names::error_log_channel, settings_names::error_log_level) << message_as_one_line(cause);
  DoMessageBox(cause.c_str(), MB_OK | MB_ICONERROR, 0);
}

int CZeriVidApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  trace_line(std::string("message: ") + (lpszPrompt ? lpszPrompt : ""));
  if (m_bHeadless) {
    // Nobody is there to answer: the message goes to the error log and standard error.
    const std::string line = message_as_one_line(lpszPrompt ? lpszPrompt : "");
    Activity_register(settings_names::error_log_channel, settings_names::error_log_level) << line;
    write_standard_error_line(std::string(product_title) + ": " + line);
    return headless_message_box_answer(nType);
  }
  if (m_bSuppressMessageBoxes) return 0;
  CFocusState focus(true);
  const bool was_active = g_bMessageBoxActive;
  g_bMessageBoxActive = true;
  const int result = show_centred_message_box(lpszPrompt ? lpszPrompt : "", nType);
  g_bMessageBoxActive = was_active;
  return result;
}

CDocument* CZeriVidApp::OpenDocumentFile(LPCSTR lpszFileName) {
  const std::string path = lpszFileName ? lpszFileName : "";
  auto& archive = Services().archive;
  CZeriVidDoc* kept = GetProjectDocument();
  // The project that is open here already: it is shown, not opened again.
  if (kept && archive.has_document() && !path.empty() && AfxComparePath(kept->GetPathName(), path.c_str())) {
    if (m_pMainWnd) {
      ::SetForegroundWindow(m_pMainWnd->m_hWnd);
      if (CMainFrame* main = GetMainFrame())
        main->SetStatusText((CZeriVidDoc::TitleFromPath(path) + " is open already").c_str());
    }
    trace_line("open: " + path + " is the open project");
    return kept;
  }
  Open_state state;
  state.shift = ::GetKeyState(VK_SHIFT) < 0;
  state.single_store = (archive.words.mode & kernel::archive_mode::stay_open) != 0;
  state.store_open = archive.has_document();
  state.reload_reopens = (archive.words.mode & kernel::archive_mode::reload_reopens) != 0;
  state.document_open = (archive.words.state & kernel::archive_state::document_loaded) != 0 && archive.has_document();
  state.has_current_document = kept != nullptr;
  CDocument* pDoc = nullptr;
  switch (route_open(state)) {
    case Open_route::upgrade_first:
      return OpenWithRepositoryUpgrade(lpszFileName);
    case Open_route::new_instance:
      OpenInNewInstance(path, m_bOpenAsTemplate != FALSE);
      trace_line("open: " + path + " in a new instance");
      return nullptr;
    case Open_route::into_document:
    case Open_route::framework:
      if (kept) {
        // The one project document serves the whole run: the file goes into it.
        if (kept->OnOpenDocument(path.c_str())) {
          kept->SetPathName(path.c_str(), TRUE);
          kept->ReloadViews();
          if (CMainFrame* main = GetMainFrame()) main->OnDocumentOpened();
          pDoc = kept;
        }
      } else {
        pDoc = CVQApp::OpenDocumentFile(lpszFileName);
      }
      if (m_pRecentFileList) m_pRecentFileList->WriteList();
      if (pDoc && m_cmdInfo.values().new_instance) MakeUntitledProject(pDoc);
      break;
    case Open_route::refused:
      break;
  }
  trace_line("open: " + path + (pDoc ? " ok" : " failed") + (pDoc && pDoc == kept ? " (same document)" : ""));
  // The views come back as the workspace file left them.
  if (auto* project = pDoc ? DYNAMIC_DOWNCAST(CZeriVidDoc, pDoc) : nullptr; project && !IsHeadless())
    (void)project->LoadWorkspace(project->GetWorkspacePath(path));
  return pDoc;
}

void CZeriVidApp::LoadStdProfileSettings(UINT nMaxMRU) {
  if (nMaxMRU != 0) {
    delete m_pRecentFileList;
    m_pRecentFileList = new Vq_recent_file_list(0, recent_file_section, recent_file_entry_format,
                                                static_cast<int>(nMaxMRU), recent_file_display_length);
    m_pRecentFileList->ReadList();
  }
  m_nNumPreviewPages = GetProfileInt(preview_pages_section, preview_pages_key, 0);
}

int CZeriVidApp::ExitInstance() {
  // The frame's close asked the threads to stop; a start-up that failed did not.
  if (!User_assistance::assistance_center().stop_threads(services_close_wait))
    trace_line("assistance threads still running at exit");
  if (process_monitor().is_running()) {
    process_monitor().stop();
    process_monitor().wait_for_thread(process_monitor_wait);
  }
  RemoveIdleWakes();
  // the automation sessions scripts opened end while COM is still up
  ole_sessions_manager().close_all_sessions();
  ::CoUninitialize();
  viz_os_stop();
  set_application_data_server(nullptr);
  const int framework = CVQApp::ExitInstance();
  // what the pooled classes' caches hold as the program ends
  if (trace_enabled())
    for (const std::string& line : cache_report_lines(*CreateCacheManager())) trace_line(line);
  trace_line("exit " + std::to_string(m_nExitCode));
  if (m_nExitCode != batch_exit::ok) {
    // The last line a batch run leaves names why it failed.
    write_standard_error_line(std::string(product_title) + ": failed: " + message_as_one_line(m_strExitCause));
    return m_nExitCode;
  }
  return framework;
}

// The main frame's panels for the system object (app_panel_slots.cpp).
Panel_slot_host program_panels();
// The document's and the desktop's slots (app_document_slots.cpp).
void add_desktop_system_slots(kernel::iSystem_ext& system);

namespace {

CZeriVidApp* program_app() { return dynamic_cast<CZeriVidApp*>(AfxGetApp()); }

// A shell folder through Shell32's own lookup, found once for the whole run;
// empty when the library, the function or the folder is missing.
std::string shell_special_folder(int folder) {
  using Get_folder = BOOL(WINAPI*)(HWND, LPSTR, int, BOOL);
  static const Get_folder get = [] {
    HMODULE shell = ::LoadLibraryA("Shell32.dll");
    return shell ? reinterpret_cast<Get_folder>(reinterpret_cast<void*>(::GetProcAddress(shell, "SHGetSpecialFolderPathA")))
                 : nullptr;
  }();
  char path[MAX_PATH + 1] = {};
  if (!get || !get(nullptr, path, folder, FALSE)) return std::string();
  return path;
}

// What the system object's folder slots ask of the running program.
Folder_slot_host program_folders() {
  Folder_slot_host host;
  host.program_application = [] { return program_app() != nullptr; };
  host.program_path = [] { return program_app()->GetProgramPathName(); };
  host.repository_folder = [] { return std::string(program_app()->GetDefaultRepositoryPath()); };
  host.template_folder = [] { return std::string(program_app()->GetDefaultTemplatePath()); };
  host.project_folder = [] { return std::string(program_app()->GetDefaultProjectPath()); };
  host.document_path = [] {
    CZeriVidDoc* doc = current_thread_document();
    return doc ? std::string(doc->GetPathName()) : std::string();
  };
  host.shell_folder = shell_special_folder;
  host.temp_folder = [] {
    char path[260] = {};
    const DWORD n = ::GetTempPathA(sizeof path, path);
    return n > 0 && n < sizeof path ? std::string(path, n) : std::string();
  };
  host.user_environment_setting = []() -> std::optional<std::string> {
    CAbstractIniSettings* settings = GetIniSettings();
    if (!settings || !IsIniFileParsed()) return std::nullopt;
    std::string value;
    settings->GetString("", "UserEnvironment", value);
    return value;
  };
  host.environment = [](const std::string& name) {
    const char* value = std::getenv(name.c_str());
    return value ? std::string(value) : std::string();
  };
  host.page_width = [] { return static_cast<std::int32_t>(program_app()->GetPageSize().cx); };
  host.page_height = [] { return static_cast<std::int32_t>(program_app()->GetPageSize().cy); };
  return host;
}

// The history of the property explorer that holds the current document's
// first view; null without one.
CHistory* document_view_history() {
  CZeriVidDoc* doc = current_thread_document();
  if (!doc) return nullptr;
  POSITION pos = doc->GetFirstViewPosition();
  auto* view = pos ? dynamic_cast<CZeriVidView*>(doc->GetNextView(pos)) : nullptr;
  CVQPropertyExplorer* explorer = view ? view->GetExplorer() : nullptr;
  return explorer ? &explorer->GetHistory() : nullptr;
}

void add_history_system_slots(kernel::iSystem_ext& system) {
  // Help of the focused window: its topic, the help itself (not in a batch
  // nobody watches), and the context-help mode of the main window.
  system.add_slot("GetFocusedHelpId", [](kernel::Slot_arguments&) {
    CZeriVidApp* app = program_app();
    std::string text_file;
    return basic_value::from_int(app ? app->GetHelpTopicOfWindow(nullptr, text_file) : 0);
  });
  system.add_slot("ShowFocusedHelp", [](kernel::Slot_arguments&) {
    if (CZeriVidApp* app = program_app(); app && !app->IsHeadless()) app->FindHelpTopicOfFocus(nullptr);
    return basic_value();
  });
  system.add_slot("EnterContextHelp", [](kernel::Slot_arguments&) {
    CWnd* main = AfxGetMainWnd();
    const BOOL posted = main && main->m_hWnd ? ::PostMessageA(main->m_hWnd, WM_COMMAND, ID_CONTEXT_HELP, 0) : FALSE;
    return basic_value::from_int(posted ? 1 : 0);
  });
  system.add_slot("ShowAboutBox", [](kernel::Slot_arguments&) {
    if (CZeriVidApp* app = program_app()) app->ShowAboutBox();
    return basic_value();
  });
  system.add_slot("HistoryCount", [](kernel::Slot_arguments&) {
    const CHistory* history = document_view_history();
    return basic_value::from_int(history ? history->GetCount() : 0);
  });
  system.add_slot("HistoryGetItem", [](kernel::Slot_arguments& a) {
    const CHistory* history = document_view_history();
    if (!history) return basic_value::nothing();
    const std::int32_t index = a.number(0);
    if (index < 0 || index >= history->GetCount())
      throw basic_exeption(0, "HistoryGetItem - index out of range.");
    kernel::qItem* item = history->GetItemAtIndex(index);
    Viz_interpreter* basic = thread_interpreter();
    if (!item || !basic || !basic->object_binder()) return basic_value::nothing();
    return basic_value::from_object(basic->object_binder()->bind(*item));
  });
}

// The desktop's Basic "system" object, made before the application object
// starts and kept for the whole run.
bool create_desktop_system_object() {
  const std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  if (!system) return true;
  system->set_message_box([](std::string_view text) { AfxMessageBox(std::string(text).c_str(), MB_OK); });
  add_document_system_slots(*system);
  add_folder_system_slots(*system, program_folders());
  add_panel_system_slots(*system, program_panels());
  add_ole_item_system_slots(*system);
  add_history_system_slots(*system);
  add_desktop_system_slots(*system);
  add_folder_picker_system_slot(*system, [] {
    const CZeriVidApp* app = program_app();
    return app ? app->GetExeDirectory() : std::string();
  });
  return true;
}

[[maybe_unused]] const bool system_object_created = create_desktop_system_object();

}  // namespace

// The one application object.
CZeriVidApp g_theApp;
