// CZeriVidApp::InitInstance: the start-up steps in their order.
#include "shell/app/zerivid_app.h"

#include <objbase.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "charts/gantt/gantt_tools.h"
#include "platform/viz_os/file_names.h"
#include "shell/loop/startup_sequence.h"
#include "shell/loop/trace_log.h"
#include "shell/settings/project_files.h"
#include "shell/resources/resource.h"
#include "shell/settings/user_config.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/child_frame.h"
#include "shell/frame/main_frame.h"
#include "shell/frame/zerivid_view.h"
#include "controls/pickers/close_queue.h"

namespace {

std::string program_folder(const std::string& program) {
  // The closing slash is kept so that a file name can be appended directly. A path without one
  // gives an empty folder, which makes such a file name relative.
  const auto slash = program.find_last_of("\\/");
  return slash == std::string::npos ? std::string() : program.substr(0, slash + 1);
}

std::string locale_text(LCTYPE type) {
  char buffer[40] = {};
  // The call returns 0 when the value is unknown or does not fit the 40 bytes; both give an empty
  // text.
  if (::GetLocaleInfoA(LOCALE_USER_DEFAULT, type, buffer, sizeof buffer) <= 0) return {};
  return buffer;
}

// A template of project documents: it makes them with the application's services.
class Project_doc_template final : public CMultiDocTemplate {
public:
  Project_doc_template(UINT resource_id, Shell_services& services)
      : CMultiDocTemplate(resource_id, RUNTIME_CLASS(CZeriVidDoc), RUNTIME_CLASS(CZeriVidChildFrame),
                          RUNTIME_CLASS(CZeriVidView)),
        m_services(services) {}

  // The framework's own version creates the document from its runtime class without arguments,
  // which could not hand over the services. AddDocument is what ties the document to this
  // template, so it must not be dropped.
  CDocument* CreateNewDocument() override {
    auto* doc = new CZeriVidDoc(m_services);
    AddDocument(doc);
    return doc;
  }

private:
  // Borrowed, so the services have to outlive the template and the documents it makes.
  Shell_services& m_services;
};

}  // namespace

// RunStartup calls run with one step at a time and goes by the Step_result. Data passes between
// steps through the members: m_cmd is filled by parse_command_line and read by the later steps,
// m_dump is open from locale_dump_open to locale_dump_close, and the rest goes into the
// application and its services.
class App_startup_steps final : public iStartup_steps {
public:
  explicit App_startup_steps(CZeriVidApp& app) : m_app(app), m_services(app.Services()) {}

  bool opens_default_repository() const override {
    const CString& file = m_cmd.m_strFileName;
    // Holds with no file on the command line or with a project or template; any other file opens
    // without the default repository. The answer means something only after the command line has
    // been parsed.
    return file.IsEmpty() || is_project_or_template_file(std::string(file));
  }
  // A project or template is open; the default repository alone does not count.
  bool store_open() const override { return m_services.archive.has_document(); }

  Step_result run(Startup_step step) override {
    // Traced before the step runs, so after a crash the last line names the step that was under
    // way.
    TraceLine(std::string("step ") + std::to_string(static_cast<int>(step)) + " " + StartupStepName(step));
    switch (step) {
      case Startup_step::locale_and_com:
        // Only text comparison changes to the system's ANSI code page; number and time formatting
        // of the C library stay as they were.
        std::setlocale(LC_COLLATE, ".ACP");
        ::CoInitialize(nullptr);
        return Step_result::next;
      case Startup_step::locate_settings:
        // Set first because the search for the settings file starts from it, and later steps
        // derive the program's folder from it.
        m_app.m_strProgramPath = program_name();
        m_app.m_iniSettings.LocateConfigFile(m_app.m_strProgramPath);
        return Step_result::next;
      case Startup_step::registry_key:
        // Has to come before profile_settings: with a registry key set, the framework's profile
        // calls read from the registry and not from an ini file.
        m_app.SetRegistryKey("Kavra Software");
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
        // The argument is the number of recent files the framework keeps.
        m_app.LoadStdProfileSettings(10);
        m_app.m_nStartupValue = 0;
        return Step_result::next;
      case Startup_step::vq_app_init:
        // Named through the base class, since a plain InitInstance call would start this whole
        // sequence again.
        if (m_app.CVQApp::InitInstance()) return Step_result::next;
        m_app.RecordFailure(batch_exit::start_failed, "the platform's application could not start");
        return Step_result::fail;
      case Startup_step::document_templates:
        // The application takes over the templates and deletes them itself, so nothing is freed
        // here.
        m_app.AddDocTemplate(new Project_doc_template(IDR_PROJECT_TYPE, m_services));
        m_app.AddDocTemplate(new Project_doc_template(IDR_TEMPLATE_TYPE, m_services));
        return Step_result::next;
      case Startup_step::main_frame: {
        auto* frame = new CMainFrame(m_services);
        // Before the command line is parsed its switches decide whether a person is there.
        m_app.SetHeadless(IsBatchMode(early_switches()));
        if (!frame->LoadFrame(IDR_MAINFRAME, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, nullptr)) {
          const std::string why = frame->CreationError();
          m_app.ReportStartFailure("The main window could not be created" + (why.empty() ? "" : " (" + why + ")") +
                                   ". Kavra 10.1 cannot start; a display or Wine's graphics driver may be missing.");
          return Step_result::fail;
        }
        // Set only once the window exists. The next step uses the pointer without a test, so the
        // main frame has to come before it.
        m_app.m_pMainWnd = frame;
        return Step_result::next;
      }
      case Startup_step::main_window_handles: {
        auto& centre = User_assistance::assistance_center();
        centre.set_main_window(m_app.m_pMainWnd->m_hWnd);
        // Messages are posted, so a calling thread does not wait for the window to handle them.
        centre.set_window_poster(
            [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
        centre.set_informer([this](const std::string& text) { m_app.DoMessageBox(text.c_str(), MB_OK, 0); });
        return Step_result::next;
      }
      case Startup_step::window_placement:
        show_main_window();
        return Step_result::next;
      case Startup_step::process_monitor:
        if (CMainFrame* frame = m_app.GetMainFrame()) frame->StartProcessMonitor();
        return Step_result::next;
      case Startup_step::unregister_file_types:
        return Step_result::next;
      case Startup_step::parse_command_line: {
        m_app.ParseCommandLine(m_cmd);
        // Replaces the answer made from the early switches, now that the command line has been
        // parsed in full.
        m_app.SetHeadless(IsBatchMode(m_cmd.values()));
        std::vector<int> refused;
        (void)AfxCommandLineArguments(&refused);
        for (int position : refused) {
          // Left out rather than changed into a name of something else.
          const std::string text =
              "Argument " + std::to_string(position) + " of the command line is not valid text; it is ignored.";
          // In a headless run the refusal is recorded as well as put in a message.
          if (m_app.IsHeadless()) m_app.RecordFailure(batch_exit::open_failed, text);
          m_app.DoMessageBox(text.c_str(), MB_OK | MB_ICONWARNING, 0);
        }
        // The framework starts from FileNew when no file is given, and ProcessShellCommand would
        // then create an empty document. FileNothing leaves the program without one.
        if (m_cmd.m_nShellCommand == CCommandLineInfo::FileNew) m_cmd.m_nShellCommand = CCommandLineInfo::FileNothing;
        TraceLine("command line: " + m_cmd.values().Describe() + " file=" + std::string(m_cmd.m_strFileName));
        return Step_result::next;
      }
      case Startup_step::apply_command_line:
        return m_app.ApplyCommandLine(m_cmd) ? Step_result::next : Step_result::fail;
      case Startup_step::logging_and_settings:
        read_settings();
        return Step_result::next;
      case Startup_step::keep_command_line:
        // The application keeps this copy for later, so the password is wiped from it. m_cmd still
        // has the password, because the steps that open the file are handed m_cmd.
        m_app.m_cmdInfo = m_cmd;
        m_app.m_cmdInfo.values().password.clear();
        return Step_result::next;
      case Startup_step::locale_dump_open:
        // Without the switch m_dump stays null and the dump functions do nothing, so the steps in
        // between need no test of their own.
        if (m_cmd.values().writesettings)
          m_dump = viz_os::open_file(program_folder(m_app.m_strProgramPath) + "os_settings.txt", "w");
        return Step_result::next;
      case Startup_step::date_format:
        dump("windows date format = \"%s\"\n", locale_text(LOCALE_SSHORTDATE));
        return Step_result::next;
      case Startup_step::language:
        dump("full english name of the language = \"%s\"\n", locale_text(LOCALE_SENGLANGUAGE));
        return Step_result::next;
      case Startup_step::separators:
        dump_char("monetary decimal separator = \"%c\"\n", locale_text(LOCALE_SMONDECIMALSEP));
        dump_char("monetary thousand separator = \"%c\"\n", locale_text(LOCALE_SMONTHOUSANDSEP));
        return Step_result::next;
      case Startup_step::grouping:
        dump_int("group digits no = \"%d\"\n", GroupDigitsFromLocale(locale_text(LOCALE_SMONGROUPING)));
        return Step_result::next;
      case Startup_step::digits:
        dump_int("currency fraction digits no = \"%d\"\n", std::atoi(locale_text(LOCALE_ICURRDIGITS).c_str()));
        dump_int("number fraction digits no = \"%d\"\n", std::atoi(locale_text(LOCALE_IDIGITS).c_str()));
        return Step_result::next;
      case Startup_step::locale_dump_close:
        if (m_dump) {
          std::fclose(m_dump);
          // Reset so that a later dump call writes nothing instead of using a closed file.
          m_dump = nullptr;
        }
        return Step_result::next;
      case Startup_step::close_queue:
        new CCloseQueue;
        return Step_result::next;
      case Startup_step::refresh_frame_title:
        if (CMainFrame* frame = m_app.GetMainFrame()) frame->OnUpdateFrameTitle(FALSE);
        m_services.archive.refresh();
        return Step_result::next;
      case Startup_step::single_store_mode:
        // The shell_command step reads this bit when a file cannot be opened, to decide whether
        // the program goes on without a project.
        m_services.archive.words.mode |= kernel::archive_mode::stay_open;
        m_services.archive.refresh();
        return Step_result::next;
      case Startup_step::data_service:
        // The store is started and bound to the archive before the idle wakes are installed,
        // because these attach to the store's controller.
        m_services.store.start();
        m_services.store.bind(m_services.archive.store());
        m_app.InstallIdleWakes();
        return Step_result::next;
      case Startup_step::main_store_thread:
        m_services.store.start_main_thread();
        return Step_result::next;
      case Startup_step::assistance_threads:
        // Without its threads the program cannot run: the start-up fails.
        if (!User_assistance::start_assistance_threads(User_assistance::assistance_center())) {
          m_app.RecordFailure(batch_exit::start_failed, "the assistance threads could not be started");
          m_app.DoMessageBox(" FAILED", MB_OK | MB_ICONERROR, 0);
          return Step_result::fail;
        }
        return Step_result::next;
      case Startup_step::default_repository: {
        const std::string folder(m_app.GetDefaultRepositoryPath());
        // A separator is added only where one is missing: "C:\Rep" gives "C:\Rep\Kavra20.vsr", and
        // an empty folder gives the bare file name.
        const std::string path = folder + (folder.empty() || folder.back() == '\\' ? "" : "\\") + "Kavra20.vsr";
        // The guard covers the open call and lasts until the case is left.
        Store_replacement replacing(m_services.store, m_services.archive);
        const int result = m_services.archive.open(path, folder, kernel::archive_mode::open_repository);
        // The result is traced and nothing more: a repository that does not open does not stop the
        // start-up.
        TraceLine("default repository: " + path + " result " + std::to_string(result));
        return Step_result::next;
      }
      case Startup_step::shell_command:
        // An instance that shows this project already comes to the front; this one ends.
        if (m_app.HandOverToRunningInstance(m_cmd)) {
          // The window of this instance already exists by now, so it is asked to close through the
          // message queue.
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
          // Going on takes all three: a failed FileOpen, the stay_open mode and a main window. Any
          // other failed shell command ends the start-up.
          if (!(m_cmd.m_nShellCommand == CCommandLineInfo::FileOpen && stay_open && m_app.m_pMainWnd))
            return Step_result::fail;
        }
        return Step_result::next;
      case Startup_step::after_shell_command:
        return m_app.AfterShellCommand(m_cmd) ? Step_result::next : Step_result::fail;
      case Startup_step::start_sheet:
        m_app.ShowStartSheet(0);
        return Step_result::next;
      case Startup_step::activate_plugins:
        register_gantt_tools();
        return Step_result::next;
      default:
        // Platform services that this program does not carry yet.
        return Step_result::next;
    }
  }

private:
  static std::string program_name() {
    const std::vector<std::string> arguments = AfxCommandLineArguments();
    // The first argument is the program as it was called; Windows is asked only when that is
    // missing or empty.
    if (!arguments.empty() && !arguments.front().empty()) return arguments.front();
    std::wstring path(32768, L'\0');
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    // A result equal to the buffer's size means the path was cut off, and 0 means failure. Both
    // leave an empty path in place of a wrong one.
    path.resize(n < path.size() ? n : 0);
    return viz_os::utf8_text(path);
  }

  // The switches as far as they are known before the command line is parsed.
  static Command_line_values early_switches() {
    // The parser works on a base of its own, so m_cmd stays untouched until its own step. The main
    // frame needs the switches earlier, to know whether a message may wait for a person.
    Plain_command_line_base base;
    Command_line_parser parser(base);
    std::vector<std::string> arguments = AfxCommandLineArguments();
    // The first argument names the program and must not be parsed as a file to open.
    if (!arguments.empty()) arguments.erase(arguments.begin());
    ::ParseCommandLine(arguments, parser);
    return parser.values();
  }

  void show_main_window() {
    CWnd* frame = m_app.m_pMainWnd;
    // The saved placement applies only to a normal start; a start requested as minimised or
    // maximised keeps that wish.
    if (m_app.m_nCmdShow == SW_SHOWNORMAL) {
      LPBYTE data = nullptr;
      UINT size = 0;
      // A stored block of another size is not a WINDOWPLACEMENT and is ignored.
      if (m_app.GetProfileBinary("Settings", "Application state", &data, &size) && size == sizeof(WINDOWPLACEMENT)) {
        WINDOWPLACEMENT placement;
        std::memcpy(&placement, data, sizeof placement);
        // The copied bytes overwrote this field, and SetWindowPlacement checks it.
        placement.length = sizeof placement;
        ::SetWindowPlacement(frame->m_hWnd, &placement);
      }
      // GetProfileBinary allocates the block with new[] and leaves it to the caller. It is freed
      // even when its size was wrong, and deleting null does nothing.
      delete[] data;
    }
    // SW_SHOWNORMAL would restore a window that the saved placement has just maximised; SW_SHOW
    // leaves its state alone.
    frame->ShowWindow(m_app.m_nCmdShow == SW_SHOWNORMAL ? SW_SHOW : m_app.m_nCmdShow);
    frame->UpdateWindow();
    if (CMainFrame* main = m_app.GetMainFrame()) main->OnUpdateFrameTitle(FALSE);
    RECT placed{};
    ::GetWindowRect(frame->m_hWnd, &placed);
    TraceLine("main window: " + std::to_string(placed.left) + " " + std::to_string(placed.top) + " " +
              std::to_string(placed.right) + " " + std::to_string(placed.bottom));
  }

  void read_settings() {
    const std::string folder = program_folder(m_app.m_strProgramPath);
    User_config_location location{folder, folder, MakeAbsolutePathDefault};
    // Fills m_appSettings, from which the lines below copy, so it has to run first.
    ReadStartUpSettings(m_app.m_iniSettings, location, m_app.m_appSettings);
    // A settings file that cannot be read is said once; the defaults apply and the file stays.
    if (const std::string error = m_app.m_iniSettings.LoadError(); !error.empty())
      m_app.DoMessageBox(error.c_str(), MB_OK | MB_ICONWARNING, 0);
    m_app.m_bWindowsMode = m_app.m_appSettings.windows_mode;
    m_app.m_bShowTopicId = m_app.m_appSettings.show_topic_id;
    // An empty entry leaves the path the application already has; the same holds for projects and
    // templates.
    if (!m_app.m_appSettings.repositories.empty())
      m_app.SetDefaultRepositoryPath(m_app.m_appSettings.repositories.c_str());
    if (!m_app.m_appSettings.projects.empty()) m_app.SetDefaultProjectPath(m_app.m_appSettings.projects.c_str());
    if (!m_app.m_appSettings.templates.empty()) m_app.SetDefaultTemplatePath(m_app.m_appSettings.templates.c_str());
    m_app.m_hHelpProcess = nullptr;
  }

  // The format must hold exactly one %s, as the value is passed as text; dump_char needs one %c
  // and dump_int one %d in the same way.
  void dump(const char* format, const std::string& value) {
    if (m_dump) std::fprintf(m_dump, format, value.c_str());
  }
  void dump_char(const char* format, const std::string& value) {
    // An empty value prints a space, because its first character would be a NUL written into the
    // file.
    if (m_dump) std::fprintf(m_dump, format, value.empty() ? ' ' : value[0]);
  }
  void dump_int(const char* format, int value) {
    if (m_dump) std::fprintf(m_dump, format, value);
  }

  CZeriVidApp& m_app;
  Shell_services& m_services;
  // Holds only defaults until parse_command_line has run, so earlier steps must not decide by it.
  CVQCommandLineInfo m_cmd;
  FILE* m_dump = nullptr;
};

BOOL CZeriVidApp::InitInstance() {
  // Comes before the steps object, whose constructor takes a reference to the services.
  m_services = std::make_unique<Shell_services>();
  App_startup_steps steps(*this);
  const bool ok = RunStartup(steps);
  TraceLine(ok ? "started" : "start-up ended");
  // On FALSE the framework skips the message loop and lets the program end.
  return ok ? TRUE : FALSE;
}
