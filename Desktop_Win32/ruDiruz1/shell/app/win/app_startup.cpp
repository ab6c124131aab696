// CZeriVidApp::InitInstance: the start-up steps in their order.
#include "shell/app/win/zerivid_app.h"

#include "assistance/user_informer.h"
#include "dialogs/win/database_dialogs.h"

#include <objbase.h>
#include <shlobj.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <atomic>
#include <vector>

#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/win/hint_windows.h"
#include "assistance/tooltip_manager.h"
#include "script/system_objects/user_assistant.h"
#include "script/system_objects/win/ole_object.h"
#include "charts/gantt/gantt_tools.h"
#include "charts/histogram/histogram_text_export.h"
#include "charts/histogram/histogram_tool_ext.h"
#include "charts/histogram/win/histogram_band_shape.h"
#include "reports/win/mfc_printer_commander.h"
#include "reports/win/report_editor_ctrl.h"
#include "reports/win/report_preview_kind.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/store/store_config.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/profiler.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/viz_service.h"
#include "platform/zoZE010/date_time_span.h"
#include "platform/zoZE010/default_charset.h"
#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"
#include "common/controls/colour_manager.h"
#include "common/controls/ruler_raster_data.h"
#include "controls/pickers/calendar_view_rules.h"
#include "shell/loop/startup_sequence.h"
#include "shell/loop/trace_log.h"
#include "shell/settings/activity_register.h"
#include "shell/settings/crash_log.h"
#include "shell/settings/date_pattern.h"
#include "shell/settings/project_files.h"
#include "shell/settings/settings_file_names.h"
#include "shell/resources/resource.h"
#include "shell/settings/user_config.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/frame_title.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/page_layout_filler.h"
#include "platform/vqprp/win/user_dialog.h"
#include "shell/frame/win/zerivid_view.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "controls/pickers/close_queue.h"
#include "controls/pickers/win/basic_button.h"
#include "shell/neighbours/grid_menu_text.h"
#include "spreadsheet/presentation/update_queue.h"
#include "spreadsheet/window/win/update_queue_window.h"
#include "editor/text/browse_names_job.h"
#include "editor/window/browse_animator_lists.h"
#include "editor/window/sheet_cell_edit.h"
#include "controls/edit/win/edit_box_sensorless.h"
#include "controls/pickers/win/sheet_date_edit.h"
#include "spreadsheet/grid/data_grid_sensor.h"

namespace {

// The main thread, whose windows a lesson's guide looks for its buttons in.
std::atomic<DWORD> g_lesson_thread{0};

// The visible data-bound button of the main thread with the control id: among
// its top-level windows and their descendants. Any thread (no message is sent).
HWND lesson_control(std::int32_t id) {
  struct Search {
    std::int32_t id;
    HWND found;
  } s{id, nullptr};
  ::EnumThreadWindows(
      g_lesson_thread.load(),
      [](HWND top, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        ::EnumChildWindows(
            top,
            [](HWND w, LPARAM lp) -> BOOL {
              auto* s = reinterpret_cast<Search*>(lp);
              if (::GetDlgCtrlID(w) == s->id && ::IsWindowVisible(w) && is_basic_button_window(w)) {
                s->found = w;
                return FALSE;
              }
              return TRUE;
            },
            lp);
        return s->found ? FALSE : TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

bool find_lesson_control(std::int32_t id, std::int32_t& x, std::int32_t& y) {
  HWND w = lesson_control(id);
  RECT r{};
  if (!w || !::GetWindowRect(w, &r)) return false;
  x = (r.left + r.right) / 2;
  y = (r.top + r.bottom) / 2;
  return true;
}

// In the main thread: the button pushes itself as a click on its body.
void press_lesson_control(std::int32_t id) { (void)push_basic_button_window(lesson_control(id)); }

std::string program_folder(const std::string& program) {
  const auto slash = program.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string locale_text(LCTYPE type) {
  wchar_t buffer[40] = {};
  const int n = ::GetLocaleInfoW(LOCALE_USER_DEFAULT, type, buffer, 40);
  if (n <= 0) return {};
  return viz_os::utf8_text(std::wstring_view(buffer, static_cast<std::size_t>(n - 1)));
}

// The kernel's list of projectors; each asks the installed registration object
// for the presenters of its item types.
projectors_controller& kernel_projectors() {
  static projectors_controller controller = [] {
    projectors_controller c;
    c.add(nullptr);  // the spreadsheet projector: its presenters come from the registration object
    return c;
  }();
  return controller;
}

// What the spreadsheet projector was told: the presenters of the program.
Projector_registry& spreadsheet_projector_registry() {
  static Projector_registry registry;
  return registry;
}

// A template of project documents: it makes them with the application's services.
class Project_doc_template final : public CMultiDocTemplate {
public:
  Project_doc_template(UINT resource_id, Shell_services& services)
      : CMultiDocTemplate(resource_id, RUNTIME_CLASS(CZeriVidDoc), RUNTIME_CLASS(CZeriVidChildFrame),
                          RUNTIME_CLASS(CZeriVidView)),
        m_services(services) {}

  CDocument* CreateNewDocument() override {
    auto* doc = new CZeriVidDoc(m_services);
    AddDocument(doc);
    return doc;
  }

private:
  Shell_services& m_services;
};

}  // namespace

std::string read_windows_date_format() {
  return choose_date_pattern(locale_text(LOCALE_SSHORTDATE), [] {
    SYSTEMTIME sample{};
    sample.wYear = sample_year;
    sample.wMonth = sample_month;
    sample.wDay = sample_day;
    wchar_t text[40] = {};
    const int n = ::GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &sample, nullptr, text, 40);
    return n > 0 ? viz_os::utf8_text(std::wstring_view(text, static_cast<std::size_t>(n - 1))) : std::string();
  });
}

LONG WINAPI exp_app_instance_callback(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD* record = pointers ? pointers->ExceptionRecord : nullptr;
  const std::uint32_t code = record ? record->ExceptionCode : 0;
  const std::uint32_t flags = record ? record->ExceptionFlags : 0;
  const auto address = record ? reinterpret_cast<std::uintptr_t>(record->ExceptionAddress) : 0;
  log_unhandled_exception(code, flags, address);
  // Not silently: whoever started the program learns why it ended.
  write_standard_error_line(std::string(product_title) +
                         ": failed: " + format_unhandled_exception_line(code, flags, address));
  trace_line("unhandled exception " + std::to_string(static_cast<std::int32_t>(code)));
  return EXCEPTION_EXECUTE_HANDLER;
}

void CZeriVidApp::SetExceptionPolicy() {
  using Get_policy = BOOL(WINAPI*)(LPDWORD);
  using Set_policy = BOOL(WINAPI*)(DWORD);
  HMODULE kernel = ::LoadLibraryW(L"kernel32.dll");
  if (!kernel) return;
  auto get = reinterpret_cast<Get_policy>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "GetProcessUserModeExceptionPolicy")));
  auto set = reinterpret_cast<Set_policy>(
      reinterpret_cast<void*>(::GetProcAddress(kernel, "SetProcessUserModeExceptionPolicy")));
  DWORD flags = 0;
  if (get && set && get(&flags)) set(exception_policy_for_filter(flags));
  ::FreeLibrary(kernel);
}

std::string CZeriVidApp::GetExeDirectory() const { return program_folder(m_strProgramPath); }

// The folder a script's "GetUserConfigFolder" names: the program asks the system
// object's own slot, so both always agree.
std::string CZeriVidApp::GetUserConfigFolder() const {
  const std::shared_ptr<iSystem> system = ::installed_system_object();
  basic_value folder;
  if (!system || !system->call_method("GetUserConfigFolder", {}, folder)) return std::string();
  return folder.to_string();
}

void CZeriVidApp::SetUpErrorLogging() {
  const std::string path = ::SetUpErrorLogging(&m_iniSettings, GetExeDirectory());
  if (!path.empty()) trace_line("error log: " + path);
}

void CZeriVidApp::CreateUserConfigFiles() {
  User_config_services services;
  services.create_directory = [](const std::string& folder) {
    std::string path = folder;
    while (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    ::SHCreateDirectoryExW(nullptr, viz_os::wide_text(path).c_str(), nullptr);
  };
  services.show_message = [this](const std::string& text) { DoMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, 0); };
  const std::string user_folder = GetUserConfigFolder();
  // the system object reports the folder to scripts and to the text export
  if (const auto system = std::dynamic_pointer_cast<kernel::iSystem_ext>(::installed_system_object()))
    system->set_user_config_folder(user_folder);
  if (user_folder.empty()) return;
  ::CreateUserConfigFiles(&m_iniSettings, GetExeDirectory(), user_folder, services);
}

BOOL CZeriVidApp::ReadUserConfigPaths(CString& projects, CString& templates) {
  const User_config_location location{GetUserConfigFolder(), GetExeDirectory(), make_absolute_path_default};
  std::string p(projects), t(templates);
  if (!::ReadUserConfigPaths(location, p, t)) return FALSE;
  projects = p.c_str();
  templates = t.c_str();
  return TRUE;
}

void CZeriVidApp::ReadSettings() {
  const User_config_location location{GetUserConfigFolder(), GetExeDirectory(), make_absolute_path_default};
  ::ReadSettings(m_iniSettings, location, m_appSettings);
  if (!m_iniSettings.IsParsed()) return;
  SetDefaultRepositoryPath(m_appSettings.repositories.c_str());
  kernel::store_config().set_repositories_path(m_appSettings.repositories);
  SetBasicModulesPath(m_appSettings.basic_modules.c_str());
  if (!m_appSettings.projects.empty()) SetDefaultProjectPath(m_appSettings.projects.c_str());
  if (!m_appSettings.templates.empty()) SetDefaultTemplatePath(m_appSettings.templates.c_str());
  SetUpgradeRepositoryPath(m_appSettings.upgrade_repositories.c_str());
  SetUpdateExePath(m_appSettings.update_exe.c_str());
}

void CZeriVidApp::ReadWindowsMode() {
  ::ReadWindowsMode(m_iniSettings, m_appSettings);
  m_bWindowsMode = m_appSettings.windows_mode;
}

void CZeriVidApp::ReadCharset() {
  ::ReadCharset(m_iniSettings, m_appSettings);
  if (m_appSettings.charset) vqSetDefaultCharSet(*m_appSettings.charset);
}

void CZeriVidApp::ReadShowTopicId() {
  ::ReadShowTopicId(m_iniSettings, m_appSettings);
  m_bShowTopicId = m_appSettings.show_topic_id;
  ::read_generate_pages(m_iniSettings, m_appSettings);
  SetGenerateControls(m_appSettings.generate_pages);
}

class App_startup_steps final : public iStartup_steps {
public:
  explicit App_startup_steps(CZeriVidApp& app) : m_app(app), m_services(app.Services()) {}

  bool opens_default_repository() const override {
    const CString& file = m_cmd.m_strFileName;
    return file.IsEmpty() || is_project_or_template_file(std::string(file));
  }
  // A project or template is open; the default repository alone does not count.
  bool store_open() const override { return m_services.archive.has_document(); }

  Step_result run(Startup_step step) override {
    trace_line(std::string("step ") + std::to_string(static_cast<int>(step)) + " " + startup_step_name(step));
    switch (step) {
      case Startup_step::locale_and_com:
        std::setlocale(LC_COLLATE, ".ACP");
        ::CoInitialize(nullptr);
        return Step_result::next;
      case Startup_step::activate_plugins: {
        // the Gantt column's tools and the histograms live in libraries nothing else here names
        viz_service().register_plugin("Gantt tools", register_gantt_tools);
        viz_service().register_plugin("Histograms", install_histogram_text_export);
        viz_service().register_plugin("Histogram tool", install_histogram_tool);
        viz_service().register_plugin("Histogram band", install_histogram_band);
        viz_service().register_plugin("Printer commander", install_printer_commander);
        viz_service().register_plugin("Report preview", register_report_preview_kind);
        viz_service().register_plugin("Report layout editor", register_report_editor_kind);
        viz_service().register_plugin("Page grids", install_page_layout_filler);
        const int activated = viz_service().activate_plugins(0);
        trace_line("plug-ins activated: " + std::to_string(activated));
        return Step_result::next;
      }
      case Startup_step::register_projectors: {
        Register_store_projectors registration;
        kernel_projectors().register_all(spreadsheet_projector_registry(), 1);
        trace_line("presenters registered: " + std::to_string(spreadsheet_projector_registry().infos.size()));
        return Step_result::next;
      }
      case Startup_step::locate_settings:
        m_app.m_strProgramPath = program_name();
        m_app.m_iniSettings.LocateConfigFile(m_app.m_strProgramPath);
        return Step_result::next;
      case Startup_step::registry_key:
        m_app.SetRegistryKey("Kavra Software");
        return Step_result::next;
      case Startup_step::gdi_objects:
        (void)gdi().Init();
        return Step_result::next;
      case Startup_step::ole_init:
        if (!AfxOleInit()) {
          m_app.RecordFailure(batch_exit::start_failed, "OLE could not be initialised");
          AfxMessageBox("OLE Itialization Error !", MB_OK);
          return Step_result::fail;
        }
        return Step_result::next;
      case Startup_step::profile_settings:
        m_app.Enable3dControls();
        m_app.LoadStdProfileSettings(10);
        m_app.m_nStartupValue = 0;
        return Step_result::next;
      case Startup_step::vq_app_init:
        if (m_app.CVQApp::InitInstance()) return Step_result::next;
        m_app.RecordFailure(batch_exit::start_failed, "the platform's application could not start");
        return Step_result::fail;
      case Startup_step::document_templates:
        m_app.AddDocTemplate(new Project_doc_template(IDR_PROJECT_TYPE, m_services));
        m_app.AddDocTemplate(new Project_doc_template(IDR_TEMPLATE_TYPE, m_services));
        return Step_result::next;
      case Startup_step::main_frame: {
        auto* frame = new CMainFrame(m_services);
        // Before the command line is parsed its switches decide whether a person is there.
        m_app.SetHeadless(is_batch_mode(early_switches()));
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
          const std::string why = frame->CreationError();
          m_app.ReportStartFailure("The main window could not be created" + (why.empty() ? "" : " (" + why + ")") +
                                   ". Kavra 10.1 cannot start; a display or Wine's graphics driver may be missing.");
          return Step_result::fail;
        }
        m_app.m_pMainWnd = frame;
        return Step_result::next;
      }
      case Startup_step::main_window_handles: {
        auto& centre = User_assistance::assistance_center();
        centre.set_main_window(m_app.m_pMainWnd->m_hWnd);
        // the main thread's update commands are flushed by the main window
        hand_update_queue_to_window(m_app.m_pMainWnd->m_hWnd);
        centre.set_window_poster(
            [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
        centre.set_informer([this](const std::string& text) { m_app.DoMessageBox(text.c_str(), MB_OK, 0); });
        // the animator thread owns the informer's tray balloon, the hint balloon and the progress popup
        centre.set_animator_work(make_animator_windows);
        // the Basic editor's names are asked of the animator thread, and their list shows there
        install_browse_lists_on_animator();
        set_browse_job_starter([](const Animation_job_ref& job) {
          return User_assistance::assistance_center().post_to_animator(
              make_asr_message<Asr_animation_job_message>(asr_code::browse_info, job), "OnBrowse FAILED");
        });
        tooltip_manager().set_opener(open_tooltip_balloon);
        // the sheet grids edit their text cells in the Basic editor's cell editor
        install_sheet_cell_editor();
        // the colour pickers' red, green and blue boxes are sensorless edit boxes
        install_colour_component_boxes();
        // and their date cells in the drop-down calendar
        install_sheet_date_editor();
        // the data grid sensors' pool, reported in the cache register
        (void)init_Data_grid_sensor_cache();
        // lessons and scripts in the assistant thread; what they post runs here
        register_assistance_script_types();
        // OLE automation from Basic; a failed member is shown before it raises
        register_ole_script_type();
        set_ole_message_box([](const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); });
        centre.set_assistant_work(make_assistant_work);
        // the application outlives the start-up steps
        centre.set_main_handler(make_main_assistance_handler([&app = m_app](const std::string& statement,
                                                                            const basic_value& self) {
          CZeriVidDoc* doc = app.GetProjectDocument();
          if (!doc) return;
          const Basic_run_result run = doc->RunBasicCode(statement, self);
          if (!run.ok) trace_line("posted statement failed: " + run.error);
        }));
        g_lesson_thread = ::GetCurrentThreadId();
        set_lesson_controls({find_lesson_control, press_lesson_control, make_pointer_job});
        // the data-set worker's results wake the main thread's idle work
        kernel::main_thread_queue().set_waker(
            [] { User_assistance::assistance_center().wake_receiver_window(User_assistance::receiver_main); });
        return Step_result::next;
      }
      case Startup_step::window_placement:
        show_main_window();
        return Step_result::next;
      case Startup_step::process_monitor:
        if (CMainFrame* frame = m_app.GetMainFrame()) frame->StartProcessMonitor();
        return Step_result::next;
      case Startup_step::unregister_file_types:
        m_app.UnregisterShellFileTypes();
        return Step_result::next;
      case Startup_step::warning_level:
        CBugInfo::m_nSystemWarningLevel = static_cast<int>(m_app.GetProfileInt("Settings", "WarningLevel", 1));
        return Step_result::next;
      case Startup_step::parse_command_line: {
        m_app.ParseCommandLine(m_cmd);
        m_app.SetHeadless(is_batch_mode(m_cmd.values()));
        std::vector<int> refused;
        (void)AfxCommandLineArguments(&refused);
        for (int position : refused) {
          // Left out rather than changed into a name of something else.
          const std::string text =
              "Argument " + std::to_string(position) + " of the command line is not valid text; it is ignored.";
          if (m_app.IsHeadless()) m_app.RecordFailure(batch_exit::open_failed, text);
          m_app.DoMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, 0);
        }
        if (m_cmd.m_nShellCommand == CCommandLineInfo::FileNew) m_cmd.m_nShellCommand = CCommandLineInfo::FileNothing;
        trace_line("command line: " + m_cmd.values().Describe() + " file=" + std::string(m_cmd.m_strFileName));
        return Step_result::next;
      }
      case Startup_step::apply_command_line:
        return m_app.ApplyCommandLine(m_cmd) ? Step_result::next : Step_result::fail;
      case Startup_step::logging_and_settings:
        m_app.SetUpErrorLogging();
        m_app.CreateUserConfigFiles();
        read_settings();
        return Step_result::next;
      case Startup_step::profiling:
        start_profiling();
        return Step_result::next;
      case Startup_step::consistency_info: {
        std::string mask;
        if (m_app.m_iniSettings.GetString("", "InfoMask", mask)) {
          auto& flags = kernel::store_data_consistency_info.flags;
          flags = apply_info_mask(flags.load(), mask);
        }
        return Step_result::next;
      }
      case Startup_step::keep_command_line:
        m_app.m_cmdInfo = m_cmd;
        m_app.m_cmdInfo.values().password.clear();
        return Step_result::next;
      case Startup_step::locale_dump_open:
        if (m_cmd.values().writesettings)
          m_dump = viz_os::open_file(program_folder(m_app.m_strProgramPath) + "os_settings.txt", "w");
        return Step_result::next;
      case Startup_step::date_format: {
        const std::string pattern = read_windows_date_format();
        if (!pattern.empty()) vq_date::SetCurrentFormat(vq_string(pattern), 9);
        // the calendars' weeks start on the locale's day (0 there is Monday)
        if (const std::string first = locale_text(LOCALE_IFIRSTDAYOFWEEK); !first.empty() && first[0] >= '0' &&
            first[0] <= '6')
          calendar_view::set_first_day_of_week((first[0] - '0' + 1) % 7);
        dump("windows date format = \"%s\"\n", pattern);
        return Step_result::next;
      }
      case Startup_step::language: {
        const std::string language = locale_text(LOCALE_SENGLANGUAGE);
        date_time_span::SetLanguage(vq_string(language));
        dump("full english name of the language = \"%s\"\n", language);
        return Step_result::next;
      }
      case Startup_step::separators: {
        const std::string decimal = locale_text(LOCALE_SMONDECIMALSEP);
        const std::string thousands = locale_text(LOCALE_SMONTHOUSANDSEP);
        m_decimal = decimal.empty() ? '.' : decimal[0];
        m_thousands = thousands.empty() ? ',' : thousands[0];
        dump_char("monetary decimal separator = \"%c\"\n", m_decimal);
        dump_char("monetary thousand separator = \"%c\"\n", m_thousands);
        return Step_result::next;
      }
      case Startup_step::grouping:
        m_grouping = group_digits_from_locale(locale_text(LOCALE_SMONGROUPING));
        dump_int("group digits no = \"%d\"\n", m_grouping);
        return Step_result::next;
      case Startup_step::digits:
        m_currency_digits = std::atoi(locale_text(LOCALE_ICURRDIGITS).c_str());
        m_number_digits = std::atoi(locale_text(LOCALE_IDIGITS).c_str());
        dump_int("currency fraction digits no = \"%d\"\n", m_currency_digits);
        dump_int("number fraction digits no = \"%d\"\n", m_number_digits);
        return Step_result::next;
      case Startup_step::number_formats:
        vq_number::SetNumberFormatChars(m_thousands, m_decimal, m_grouping, m_number_digits);
        vq_number::SetCurrencyFormatChars(m_thousands, m_decimal, m_grouping, m_currency_digits);
        vq_number::PrepareDefaultFormatStr();
        vq_number::SetFormatMode(-1);
        return Step_result::next;
      case Startup_step::locale_dump_close:
        if (m_dump) {
          const vq_number_formats formats = vq_number::get_number_formats();
          dump("default format string = \"%s\"\n", formats.default_format.str());
          dump("default number format string = \"%s\"\n", formats.default_number_format.str());
          dump("default currency format string = \"%s\"\n", formats.default_currency_format.str());
          std::fclose(m_dump);
          m_dump = nullptr;
        }
        return Step_result::next;
      case Startup_step::object_model_constants:
        // The reference-list offsets of the original's object model have no counterpart:
        // items here are counted objects (h_target) and go with their last reference.
        return Step_result::next;
      case Startup_step::close_queue:
        create_close_queue();
        return Step_result::next;
      case Startup_step::refresh_frame_title: {
        if (CMainFrame* frame = m_app.GetMainFrame()) frame->OnUpdateFrameTitle(FALSE);
        CString edit;
        edit.LoadString(IDS_MENU_EDIT);
        CVQGrid::SetMenuEditStr(std::string(edit));
        m_services.archive.refresh();
        return Step_result::next;
      }
      case Startup_step::single_store_mode:
        m_services.archive.words.mode |= kernel::archive_mode::stay_open;
        m_services.archive.refresh();
        return Step_result::next;
      case Startup_step::data_service:
        m_services.store.start();
        m_services.store.bind(m_services.archive.store());
        m_app.InstallIdleWakes();
        return Step_result::next;
      case Startup_step::main_store_thread:
        m_services.store.start_main_thread();
        return Step_result::next;
      case Startup_step::assistance_threads:
        // Without its threads the informer says so; the main window stays and
        // the rest of the start is left out. A batch run has nobody to close
        // that window: it ends with the failure.
        if (!User_assistance::start_assistance_threads_or_inform(User_assistance::assistance_center())) {
          if (!m_app.IsHeadless()) return Step_result::finish;
          m_app.RecordFailure(batch_exit::start_failed, "the assistance threads could not be started");
          return Step_result::fail;
        }
        return Step_result::next;
      case Startup_step::default_repository:
        open_default_repository();
        return Step_result::next;
      case Startup_step::shell_command:
        // An instance that shows this project already comes to the front; this one ends.
        if (m_app.HandOverToRunningInstance(m_cmd)) {
          if (m_app.m_pMainWnd) m_app.m_pMainWnd->PostMessage(WM_CLOSE);
          return Step_result::finish;
        }
        if (!m_app.ProcessShellCommand(m_cmd)) {
          if (m_cmd.m_nShellCommand == CCommandLineInfo::FileOpen && m_app.IsHeadless())
            m_app.RecordFailure(batch_exit::open_failed,
                                "the file " + std::string(m_cmd.m_strFileName) + " could not be opened");
          // A project that cannot be opened leaves the program running when it
          // stays open without a project; the message has been shown.
          const bool stay_open = m_services.archive.words.mode & kernel::archive_mode::stay_open;
          if (!(m_cmd.m_nShellCommand == CCommandLineInfo::FileOpen && stay_open && m_app.m_pMainWnd))
            return Step_result::fail;
        }
        return Step_result::next;
      case Startup_step::after_shell_command:
        return m_app.AfterShellCommand(m_cmd) ? Step_result::next : Step_result::fail;
      case Startup_step::start_sheet:
        m_app.ShowStartSheet(0);
        return Step_result::next;
      case Startup_step::exception_filter:
        CZeriVidApp::SetExceptionPolicy();
        ::SetUnhandledExceptionFilter(exp_app_instance_callback);
        return Step_result::next;
    }
    return Step_result::next;
  }

private:
  static std::string program_name() {
    const std::vector<std::string> arguments = AfxCommandLineArguments();
    if (!arguments.empty() && !arguments.front().empty()) return arguments.front();
    std::wstring path(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    path.resize(n < path.size() ? n : 0);
    return viz_os::utf8_text(path);
  }

  // The switches as far as they are known before the command line is parsed.
  static Command_line_values early_switches() {
    Plain_command_line_base base;
    Command_line_parser parser(base);
    std::vector<std::string> arguments = AfxCommandLineArguments();
    if (!arguments.empty()) arguments.erase(arguments.begin());
    ::ParseCommandLine(arguments, parser);
    return parser.values();
  }

  void show_main_window() {
    CWnd* frame = m_app.m_pMainWnd;
    if (m_app.m_nCmdShow == SW_SHOWNORMAL) {
      // The placement the frame stored at its last close, a value of the application's key.
      if (HKEY key = m_app.GetAppRegistryKey()) {
        WINDOWPLACEMENT placement{};
        DWORD size = sizeof placement, type = 0;
        if (::RegQueryValueExW(key, L"Application state", nullptr, &type, reinterpret_cast<LPBYTE>(&placement),
                               &size) == ERROR_SUCCESS &&
            type == REG_BINARY && size == sizeof placement) {
          placement.length = sizeof placement;
          ::SetWindowPlacement(frame->m_hWnd, &placement);
        }
        ::RegCloseKey(key);
      }
    }
    frame->ShowWindow(m_app.m_nCmdShow == SW_SHOWNORMAL ? SW_SHOW : m_app.m_nCmdShow);
    frame->UpdateWindow();
    if (CMainFrame* main = m_app.GetMainFrame()) main->OnUpdateFrameTitle(FALSE);
    RECT placed{};
    ::GetWindowRect(frame->m_hWnd, &placed);
    trace_line("main window: " + std::to_string(placed.left) + " " + std::to_string(placed.top) + " " +
              std::to_string(placed.right) + " " + std::to_string(placed.bottom));
  }

  void read_settings() {
    m_app.ReadSettings();
    m_app.ReadWindowsMode();
    m_app.ReadCharset();
    m_app.ReadShowTopicId();
    // A settings file that cannot be read is said once; the defaults apply and the file stays.
    if (const std::string error = m_app.m_iniSettings.LoadError(); !error.empty())
      m_app.DoMessageBox(error.c_str(), MB_OK | MB_ICONWARNING, 0);
    if (const std::string& error = m_app.m_appSettings.user_config_error; !error.empty())
      m_app.DoMessageBox(error.c_str(), MB_OK | MB_ICONWARNING, 0);
    m_app.m_hHelpProcess = nullptr;
  }

  void start_profiling() {
    std::string profile;
    if (!m_app.m_iniSettings.GetString("", "Profile", profile) || profile.empty()) return;
    std::string mask_text;
    m_app.m_iniSettings.GetString("", "ProfileMask", mask_text);
    const std::uint32_t mask = hex_to_int(mask_text);
    // A relative name is kept beside the program.
    const bool absolute = profile.size() > 1 && (profile[1] == ':' || profile[0] == '\\' || profile[0] == '/');
    const std::string path = absolute ? profile : m_app.GetExeDirectory() + profile;
    if (viz_start_profiling(path, mask)) trace_line("profiling: " + path);
  }

  void open_default_repository() {
    const std::string folder(m_app.GetDefaultRepositoryPath());
    const std::string path = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + "Kavra20.vsr";
    Store_replacement replacing(m_services.store, m_services.archive);
    const int result = m_services.archive.open(path, folder, kernel::archive_mode::open_repository);
    trace_line("default repository: " + path + " result " + std::to_string(result));
    if (result == kernel::open_loaded) return;
    // Without it there are no presentations to show a project with; the program goes on.
    const std::string reason = m_services.archive.last_error();
    const std::string text = "The default repository " + path + " could not be opened" +
                             (reason.empty() ? std::string(".") : ": " + reason) +
                             "\nProjects open without its presentations.";
    Activity_register(settings_names::error_log_channel, settings_names::error_log_level) << message_as_one_line(text);
    m_app.DoMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, 0);
  }

  void dump(const char* format, const std::string& value) {
    if (m_dump) std::fprintf(m_dump, format, value.c_str());
  }
  void dump_char(const char* format, char value) {
    if (m_dump) std::fprintf(m_dump, format, value);
  }
  void dump_int(const char* format, int value) {
    if (m_dump) std::fprintf(m_dump, format, value);
  }

  CZeriVidApp& m_app;
  Shell_services& m_services;
  CVQCommandLineInfo m_cmd;
  FILE* m_dump = nullptr;
  char m_decimal = '.';
  char m_thousands = ',';
  int m_grouping = 3;
  int m_currency_digits = 2;
  int m_number_digits = 2;
};

BOOL CZeriVidApp::InitInstance() {
  m_services = std::make_unique<Shell_services>();
  CRullerRasterData::show_message = [](const std::string& text) { AfxMessageBox(text.c_str(), MB_OK); };
  // The informer's login prompt is the store login dialog over the main window.
  informer.set_login_prompt([](std::string& user, std::string& password) {
    CLoginDlg dialog(AfxGetMainWnd());
    return dialog.Ask(user, password);
  });
  // The active view's document becomes the application's data server.
  set_application_data_server(&GetApplicationServer());
  // Basic's "gui" measures the active explorer page
  set_main_page_measure(&measure_active_explorer_page);
  set_split_grid_reset(&reset_active_page_split_grid);
  // Repository dialogs nest in the main window, take its shortcut keys and its help.
  User_dialog_frame_services dialog_services;
  dialog_services.enter_nesting = [] {
    if (CMainFrame* frame = get_main_frame()) frame->IncModalCounter();
  };
  dialog_services.leave_nesting = [] {
    if (CMainFrame* frame = get_main_frame()) frame->DecModalCounter();
  };
  dialog_services.translate_shortcut = [](MSG* msg) {
    CMainFrame* frame = get_main_frame();
    return frame && frame->m_hWnd && frame->WantKeyMessage(msg) != FALSE;
  };
  dialog_services.help_of_focus = [](const HELPINFO* info) {
    if (auto* app = dynamic_cast<CZeriVidApp*>(AfxGetApp())) app->FindHelpTopicOfFocus(info);
  };
  set_user_dialog_frame_services(dialog_services);
  App_startup_steps steps(*this);
  const bool ok = run_startup(steps);
  trace_line(ok ? "started" : "start-up ended");
  return ok ? TRUE : FALSE;
}
