// The project document's initialisation and user-interface refresh, in process,
// over a frame that records what the document asks of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "dialogs/win/app_settings_dialog.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/find_in_files_dialog.h"
#include "editor/text/ascii_editor.h"
#include "platform/kernel/basic/basic_switches.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store/source_search.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/kernel/store/byte_io.h"
#include "platform/kernel/store/file_system.h"
#include "platform/kernel/store/store_file.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/cursor_item.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/shape_manager.h"
#include "assistance/user_informer.h"
#include "shell/document/database_project.h"
#include "shell/document/developer_build.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/resources/resource.h"
#include "support/temp_folder.h"

namespace {

class Recording_frame : public CFrameWnd, public iDocument_frame {
public:
  explicit Recording_frame(const CZeriVidDoc& doc) : m_doc(doc) {}

  std::vector<std::string> calls;
  // The application name the document held when the status bar was reset.
  std::string name_at_reset = "(not reset)";
  std::vector<std::string> position_texts;
  std::vector<std::string> status_texts;
  std::uint32_t rebuild_flags_at_bars = 0;  // the rebuild flags while the user bars were rebuilt

  void OnDocumentDestroyed(const CZeriVidDoc*) override {}
  void SetStatusText(LPCSTR text) override { status_texts.emplace_back(text ? text : ""); }
  void SetPositionText(const std::string& text) override { position_texts.push_back(text); }
  void ResetForDocumentClose(unsigned int) override {}
  [[nodiscard]] int GetPendingHidePanel() const override { return 0; }
  void SetPendingHidePanel(int) override {}
  void HidePanel(int) override {}
  void ReloadUserBars() override {
    calls.emplace_back("user bars");
    rebuild_flags_at_bars = g_uiRebuildFlags;
  }
  void SetIdleWakeTimer(bool, int) override {}
  CVQPropertyExplorer* ShowActiveExplorer() override { return nullptr; }
  bool ResetStatusIndicators() override {
    calls.emplace_back("status indicators");
    name_at_reset = std::string(m_doc.GetAppName());
    return true;
  }
  void RefreshFrame() override { calls.emplace_back("frame"); }
  void RefreshDesktopList() override { calls.emplace_back("desktop list"); }
  void HideToolBar(bool) override { calls.emplace_back("toolbar hidden"); }
  void ReloadPropertySheetPages(const CZeriVidDoc& doc) override {
    calls.emplace_back(&doc == &m_doc ? "sheet pages" : "sheet pages of another document");
  }

private:
  const CZeriVidDoc& m_doc;
};

// A view that records the explorer refreshes it is asked for.
class Recording_view : public CView, public iProject_state_view {
public:
  std::vector<bool> explorer_refreshes;  // the first-time flag of each

  void OnDraw(CDC*) override {}
  void StoreViewState() override {}
  void ReleaseStore() override {}
  void ReloadStore() override {}
  [[nodiscard]] View_state GetViewState() const override { return {}; }
  void SetViewState(const View_state&) override {}
  void RefreshExplorer(bool first_time) override { explorer_refreshes.push_back(first_time); }
};

class Document_interface : public ::testing::Test {
protected:
  Document_interface() {
    app.m_pMainWnd = &frame;
    doc.m_bAutoDelete = FALSE;  // the fixture owns it
  }
  ~Document_interface() override {
    for (Recording_view& view : views) doc.RemoveView(&view);
    app.m_pMainWnd = nullptr;
  }

  CWinApp app{"DocumentInterfaceTest"};
  Shell_services services;
  CZeriVidDoc doc{services};
  Recording_frame frame{doc};
  Recording_view views[2];
};

// The status bar is reset after the project's name is read; the refresh rebuilds
// the user bars and reloads the sheets' pages; the frame and the desktop list
// are refreshed last, once the work is committed.
TEST_F(Document_interface, InitialisationRefreshesTheFrameInOrder) {
  for (const BOOL reinitialise : {FALSE, TRUE}) {
    frame.calls.clear();
    doc.m_strAppName = "Stale name";
    EXPECT_TRUE(doc.InitializeOpenedDocument(reinitialise));
    EXPECT_EQ(frame.name_at_reset, "") << "the name of the opened project, not the one before";
    const std::vector<std::string> expected{"status indicators", "user bars", "sheet pages", "frame", "desktop list"};
    EXPECT_EQ(frame.calls, expected) << "reinitialise " << reinitialise;
    EXPECT_EQ(doc.IsFlagSet(0x4000000), true);
  }
}

// While the refresh is suppressed nothing changes, not even the icon; after it,
// the icon follows the project (none here) and the bars are rebuilt.
TEST_F(Document_interface, SuppressedRefreshChangesNothing) {
  HICON stale = ::LoadIconA(nullptr, MAKEINTRESOURCEA(32512));
  ASSERT_NE(stale, nullptr);
  doc.m_hAppIcon = stale;
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(true);
  EXPECT_TRUE(frame.calls.empty());
  EXPECT_EQ(doc.GetAppIcon(), stale);

  doc.SetUIRefreshSuppressed(false);
  doc.RefreshUserInterface(true);
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"user bars", "sheet pages"}));
  EXPECT_EQ(doc.GetAppIcon(), nullptr);
}

// Activation hides the frame's toolbar; a deactivation leaves it alone.
TEST_F(Document_interface, ActivationHidesTheFramesToolbar) {
  doc.OnDocumentActivated(false);
  EXPECT_TRUE(frame.calls.empty());
  doc.OnDocumentActivated(true);
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"toolbar hidden"}));
}

// The document watches the mouse over every chart area of the shared graphics
// manager and shows its position in the frame's position pane; leaving the area
// empties the pane; a document that went no longer watches.
TEST_F(Document_interface, MouseOverAChartShowsItsPositionInTheFrame) {
  CTimeLocShapeManager manager;
  manager.set_time_axis(vq_date(2026, 3, 2), 1.0, true);  // a logical unit a minute
  CDrawArea area;
  area.SetShapeManager(&manager);
  auto text_at = [&](Vu_point p) {
    const Vu_point lp = area.Medium2AreaLP(p);
    vq_date at(2026, 3, 2);
    at.AddMinute(lp.x);
    return std::string(at.GetFormattedDate("dd.mm.yy hh:nn").c_str()) + ",    (" + std::to_string(lp.x) + "," +
           std::to_string(lp.y) + ")";
  };
  area.OnMouseMove(30, 4, 0);
  area.OnMouseLeave();
  EXPECT_EQ(frame.position_texts, (std::vector<std::string>{text_at({30, 4}), ""}));

  frame.position_texts.clear();
  {
    CZeriVidDoc other{services};
    other.m_bAutoDelete = FALSE;
  }
  area.OnMouseMove(1, 1, 0);
  EXPECT_EQ(frame.position_texts, (std::vector<std::string>{text_at({1, 1})}))
      << "one text, from the living document";
}

// Every view's explorer is refreshed with the first-time flag: true after an
// open, false when a new project is made into the document; a suppressed
// refresh asks no view.
TEST_F(Document_interface, RefreshReachesEveryViewsExplorer) {
  for (Recording_view& view : views) doc.AddView(&view);
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(false);
  for (const Recording_view& view : views) EXPECT_TRUE(view.explorer_refreshes.empty());
  doc.SetUIRefreshSuppressed(false);
  for (const BOOL reinitialise : {FALSE, TRUE}) {
    for (Recording_view& view : views) view.explorer_refreshes.clear();
    EXPECT_TRUE(doc.InitializeOpenedDocument(reinitialise));
    for (const Recording_view& view : views)
      EXPECT_EQ(view.explorer_refreshes, std::vector<bool>{!reinitialise}) << "reinitialise " << reinitialise;
  }
}

// The refresh commits what an edit box still holds: the box hears that it lost
// the focus (which is when it writes its text); a suppressed refresh leaves it be.
WNDPROC g_edit_proc = nullptr;
int g_kill_focus_count = 0;
LRESULT CALLBACK counting_edit_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_KILLFOCUS) ++g_kill_focus_count;
  return ::CallWindowProcA(g_edit_proc, window, message, wParam, lParam);
}

TEST_F(Document_interface, RefreshCommitsTheFocusedEditor) {
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 20, nullptr, nullptr,
                                ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(edit, nullptr);
  g_edit_proc = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrA(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&counting_edit_proc)));
  ::SetForegroundWindow(edit);
  ::SetFocus(edit);
  if (::GetFocus() != edit) {
    ::DestroyWindow(edit);
    GTEST_SKIP() << "the edit box could not take the focus";
  }
  g_kill_focus_count = 0;
  doc.SetUIRefreshSuppressed(true);
  doc.RefreshUserInterface(false);
  EXPECT_EQ(g_kill_focus_count, 0);
  doc.SetUIRefreshSuppressed(false);
  doc.RefreshUserInterface(false);
  EXPECT_EQ(g_kill_focus_count, 1);
  ::DestroyWindow(edit);
}

}  // namespace

namespace {

// The application stays for as long as a document lives: each holds one OLE lock.
TEST_F(Document_interface, EachLivingDocumentHoldsTheApplication) {
  const LONG with_fixture = AfxOleLockCount();
  EXPECT_GE(with_fixture, 1);
  {
    CZeriVidDoc second{services};
    second.m_bAutoDelete = FALSE;
    EXPECT_EQ(AfxOleLockCount(), with_fixture + 1);
    EXPECT_FALSE(AfxOleCanExitApp());
  }
  EXPECT_EQ(AfxOleLockCount(), with_fixture);
}

// The document's file reporters are bound to the error file; the debug one also
// knows the document's interpreter and the document.
TEST_F(Document_interface, TheErrorReportersKnowTheirFileInterpreterAndDocument) {
  CZeriVidDoc doc{services};
  doc.m_bAutoDelete = FALSE;
  ASSERT_NE(doc.ProjectBasic().interpreter(), nullptr);
  EXPECT_EQ(doc.DebugReporter().m_pOwner, doc.ProjectBasic().interpreter());
  EXPECT_EQ(doc.DebugReporter().document(), &doc);
  EXPECT_EQ(doc.DebugReporter().file_name(), std::optional<std::string>(error_report_file));
  EXPECT_EQ(doc.FileReporter().file_name(), std::optional<std::string>(error_report_file));
  EXPECT_EQ(doc.FileReporter().m_pOwner, nullptr);
  EXPECT_EQ(doc.FileReporter().append(), 1);
  // The kernel tells the document of an error that ends a run of its Basic; the
  // document reports nothing itself, so the error still reaches the caller.
  for (const bool reported : {false, true}) EXPECT_EQ(doc.ReportError(basic_error::unknown_name, reported), reported);
  EXPECT_EQ(doc.ProjectBasic().interpreter()->document_services(), &doc);
  doc.ForgetBasic();
  EXPECT_EQ(doc.ProjectBasic().interpreter()->document_services(), &doc) << "a new interpreter forgets its document";
  EXPECT_EQ(doc.DebugReporter().m_pOwner, doc.ProjectBasic().interpreter()) << "the owner is an interpreter gone";
  const Basic_run_result run = doc.RunBasicCode("x = NoSuchName.Name");
  EXPECT_FALSE(run.ok);
  EXPECT_NE(run.error.find("NoSuchName"), std::string::npos) << run.error;
}

}  // namespace

// The store's message for a project written by a newer program is the document's:
// it names the system files, with what the file said.
TEST_F(Document_interface, ANewerFileIsReportedInTheDocumentsWords) {
  namespace store = kernel::store;
  Temp_folder folder{"newer"};
  // A header of a newer format: its own checksum right, so the version is what is refused.
  store::Byte_writer header;
  const std::uint8_t magic[8] = {'K', 'A', 'V', 'S', 'T', 'O', 'R', 0x1A};
  header.raw(magic, 8);
  header.u16(store::store_format_version + 1);
  header.u16(1);  // a project
  header.u32(0);
  header.u64(0);
  header.u32(0);
  header.u32(store::crc32(header.bytes().data(), 28));
  const std::string path = folder.file("newer.vsp");
  write_file(path, std::string(header.bytes().begin(), header.bytes().end()));

  EXPECT_EQ(services.archive.open(path, folder.folder(), 0), kernel::open_failed);
  const std::string format = std::to_string(store::store_format_version + 1);
  EXPECT_EQ(services.archive.last_error(),
            "\"" + path +
                "\": Your system files are older than those used to open and edit the file last time. Please update "
                "your system.  (format " +
                format + ")");
  EXPECT_FALSE(services.archive.has_document());
}

namespace {

// Each dialog that shows (a visible "#32770" window of this thread not seen
// before) gets the next step of the script, from a thread timer.
struct Dialog_steps {
  std::vector<std::function<void(HWND)>> steps;
  std::size_t next = 0;
  std::set<HWND> seen;
  int idle_ticks = 0;
};
Dialog_steps* g_steps = nullptr;

BOOL CALLBACK find_new_dialog(HWND hwnd, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd) || g_steps->seen.count(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK on_dialog_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_steps || g_steps->next >= g_steps->steps.size()) return;
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_new_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    // a dialog that never shows: end what waits, so the test fails rather than hangs
    if (++g_steps->idle_ticks > 500) g_steps->next = g_steps->steps.size();
    return;
  }
  g_steps->seen.insert(dialog);
  g_steps->steps[g_steps->next++](dialog);
}

template <class Run>
auto with_dialogs(Dialog_steps& steps, Run run) {
  g_steps = &steps;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_dialog_tick);
  auto result = run();
  ::KillTimer(nullptr, timer);
  g_steps = nullptr;
  return result;
}

std::string window_text(HWND window) {
  char buffer[512]{};
  ::GetWindowTextA(window, buffer, sizeof buffer);
  return buffer;
}

std::vector<std::string> combo_texts(HWND combo) {
  std::vector<std::string> out;
  const auto n = ::SendMessageA(combo, CB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < n; ++i) {
    char buffer[256]{};
    ::SendMessageA(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.emplace_back(buffer);
  }
  return out;
}

// The text of a message box: its static control.
std::string message_text(HWND box) {
  std::string text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16]{};
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "Static" && !window_text(child).empty()) text = window_text(child);
  }
  return text;
}

}  // namespace

// Project "Settings...": the dialog offers the project's types and shows its
// repositories; a new choice becomes the document's data type, a database type
// loses that flag with a word to the user, and cancel or the same choice change nothing.
TEST_F(Document_interface, SettingsDialogSetsTheDocumentsDataType) {
  namespace store = kernel::store;
  Temp_folder folder{"settings"};
  {
    kernel::qStore repo;
    repo.layer(0).name = "things.vsr";
    repo.resources().add_type(1, "Site", "", 0)->SetTypeFlags(kernel::type_flag::database_type);
    repo.resources().add_type(2, "Plan", "", 0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(store::write_store_layer(repo, 0, store::Store_file_kind::repository, bytes, error)) << error;
    write_file(folder.file("things.vsr"), std::string(bytes.begin(), bytes.end()));
  }
  ASSERT_TRUE(services.archive.create_new("things.vsr", folder.folder())) << services.archive.last_error();
  kernel::qType* site = services.archive.store().resources().find_type(1);
  ASSERT_NE(site, nullptr);

  struct Seen {
    std::string caption, selected, message = "(none)";
    std::vector<std::string> types, repositories;
  };
  // Chooses `type` (null: leaves the choice) and ends with `button`; then
  // answers a message box, if one comes, with OK.
  auto settings = [&](const char* type, int button, Seen& seen) {
    Dialog_steps steps;
    steps.steps.push_back([&seen, type, button](HWND dialog) {
      seen.caption = window_text(dialog);
      HWND combo = ::GetDlgItem(dialog, IDC_APP_DATA_TYPE);
      seen.types = combo_texts(combo);
      seen.selected = window_text(combo);
      HWND list = ::GetDlgItem(dialog, IDC_APP_ARCHIVES);
      for (LRESULT i = 0; i < ::SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
        char buffer[256]{};
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
        seen.repositories.emplace_back(buffer);
      }
      if (type) ::SendMessageA(combo, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(type));
      ::PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
    });
    steps.steps.push_back([&seen](HWND box) {
      seen.message = message_text(box);
      ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    });
    return with_dialogs(steps, [&] { return doc.EditApplicationSettings(); });
  };

  struct Case {
    const char* what;
    const char* choose;
    int button;
    bool changed;
    std::int32_t type_after;
    const char* selected_before;
    std::string message;
  };
  const Case cases[] = {
      {"cancel", "Plan", IDCANCEL, false, 0, "(none)", "(none)"},
      {"a database type", "Site", IDOK, true, 1, "(none)",
       "Document type cannot be a database type.\n'Database Type' flag is set off."},
      {"the same type", nullptr, IDOK, false, 1, "Site", "(none)"},
      {"another type", "Plan", IDOK, true, 2, "Site", "(none)"},
      {"none", "(none)", IDOK, true, 0, "Plan", "(none)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::uint64_t changes = services.archive.store().change_count();
    Seen seen;
    EXPECT_EQ(settings(c.choose, c.button, seen), c.changed);
    EXPECT_EQ(seen.caption, "Application settings");
    EXPECT_EQ(seen.types, (std::vector<std::string>{"(none)", "Plan", "Site"}));
    EXPECT_EQ(seen.repositories, std::vector<std::string>{"things.vsr"});
    EXPECT_EQ(seen.selected, c.selected_before);
    EXPECT_EQ(seen.message, c.message);
    EXPECT_EQ(services.archive.document_data_type(), c.type_after);
    // a new data type is a change of the project, to be saved
    EXPECT_EQ(services.archive.store().change_count() != changes, c.changed);
    if (c.changed) {
      EXPECT_TRUE(doc.IsModified());
    }
  }
  EXPECT_EQ(site->GetTypeFlags() & kernel::type_flag::database_type, 0u);
}

namespace {

// An application whose file prompt and message boxes are answered by the test.
class Answering_app : public CWinApp {
public:
  Answering_app() : CWinApp("DocumentSaveTest") {}

  struct Prompt {
    std::string name;
    UINT title;
    DWORD flags;
    BOOL open;
    CDocTemplate* doc_template;
  };
  std::vector<Prompt> prompts;
  std::optional<std::string> answer;  // none: the prompt is cancelled
  std::vector<std::string> messages;

  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate) override {
    prompts.push_back({std::string(fileName), nIDSTitle, lFlags, bOpenFileDialog, pTemplate});
    if (!answer) return FALSE;
    fileName = answer->c_str();
    return TRUE;
  }
  int DoMessageBox(LPCSTR lpszPrompt, UINT, UINT) override {
    messages.emplace_back(lpszPrompt);
    return IDOK;
  }
};

class Document_save : public ::testing::Test {
protected:
  Document_save() {
    app.m_pMainWnd = &frame;
    doc.m_bAutoDelete = FALSE;
    kernel::qStore repo;
    repo.layer(0).name = "base.vsr";
    repo.resources().add_type(1, "Plan", "", 0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(kernel::store::write_store_layer(repo, 0, kernel::store::Store_file_kind::repository, bytes, error));
    write_file(folder.file("base.vsr"), std::string(bytes.begin(), bytes.end()));
    EXPECT_TRUE(services.archive.create_new("base.vsr", folder.folder())) << services.archive.last_error();
  }
  ~Document_save() override {
    services.archive.files().fail_step = nullptr;
    app.m_pMainWnd = nullptr;
  }

  static std::string read_text(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  void fail_writes() {
    services.archive.files().fail_step = [](kernel::store::Write_step s, const std::string&) {
      return s == kernel::store::Write_step::replace;
    };
  }

  Temp_folder folder{"do_save"};
  Answering_app app;
  Shell_services services;
  CZeriVidDoc doc{services};
  Recording_frame frame{doc};
};

// An untitled project proposes its title up to the first space, with the project
// extension, in the framework's save prompt; a copy is asked for under its own title.
TEST_F(Document_save, AnUntitledProjectProposesItsTitleUpToTheFirstSpace) {
  doc.SetTitle("Bridge plan");
  app.answer = folder.file("bridge.vsp");
  EXPECT_TRUE(doc.DoSave(nullptr, TRUE));
  ASSERT_EQ(app.prompts.size(), 1u);
  EXPECT_EQ(app.prompts[0].name, "Bridge.vsp");
  EXPECT_EQ(app.prompts[0].title, 61441u);
  EXPECT_EQ(app.prompts[0].flags, 0x804u);
  EXPECT_FALSE(app.prompts[0].open);
  EXPECT_EQ(app.prompts[0].doc_template, nullptr);
  EXPECT_EQ(std::string(doc.GetPathName()), folder.file("bridge.vsp"));
  EXPECT_FALSE(read_text(folder.file("bridge.vsp")).empty());
  EXPECT_TRUE(app.messages.empty());

  // A copy: asked for under the project's name, and the project keeps it.
  app.answer = folder.file("copy.vsp");
  EXPECT_TRUE(doc.DoSave(nullptr, FALSE));
  ASSERT_EQ(app.prompts.size(), 2u);
  EXPECT_EQ(app.prompts[1].name, folder.file("bridge.vsp"));
  EXPECT_EQ(app.prompts[1].title, 61444u);
  EXPECT_EQ(std::string(doc.GetPathName()), folder.file("bridge.vsp"));
  EXPECT_FALSE(read_text(folder.file("copy.vsp")).empty());

  // Cancelled: nothing written, nothing said.
  app.answer.reset();
  EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
  EXPECT_TRUE(app.messages.empty());
}

// A failed save says so; the file under a given path, or under an asked-for name
// that was there before, keeps what it held; the document keeps its name.
TEST_F(Document_save, AFailedSaveKeepsTheFileThatWasThere) {
  struct Case {
    const char* what;
    bool asked;
  };
  for (const Case c : {Case{"given path", false}, Case{"asked-for name", true}}) {
    SCOPED_TRACE(c.what);
    app.messages.clear();
    const std::string target = folder.file(c.asked ? "asked.vsp" : "given.vsp");
    write_file(target, "what was there");
    app.answer = target;
    fail_writes();
    EXPECT_FALSE(doc.DoSave(c.asked ? nullptr : target.c_str(), TRUE));
    services.archive.files().fail_step = nullptr;
    ASSERT_EQ(app.messages.size(), 1u);
    EXPECT_EQ(app.messages[0].rfind("Save document failed!\n", 0), 0u) << app.messages[0];
    EXPECT_EQ(read_text(target), "what was there");
    EXPECT_EQ(std::string(doc.GetPathName()), "");
  }
  // An asked-for new name that fails leaves no file behind.
  app.messages.clear();
  app.answer = folder.file("new.vsp");
  fail_writes();
  EXPECT_FALSE(doc.DoSave(nullptr, TRUE));
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0].rfind("Save document failed!\n", 0), 0u) << app.messages[0];
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder.file("new.vsp"))));
}

// The Edit menu's Undo and Redo over a store whose main thread is the calling
// thread, as in the program.
class Document_edit : public Document_save {
protected:
  Document_edit() {
    services.store.start();
    services.store.start_main_thread();
    services.store.bind(services.archive.store());
  }
  ~Document_edit() override {
    kernel::set_current_calling_thread(nullptr);
    services.store.release();
  }
  bool command(UINT id) { return doc.OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, nullptr) != FALSE; }
  // Whether the document answers the item's update, and what it leaves the item.
  struct Item_state : CCmdUI {
    bool enabled = true;
    int checked = -1;  // -1: not set
    void Enable(BOOL on) override { enabled = on != FALSE; }
    void SetCheck(int check) override { checked = check; }
  };
  // The item's state as a menu shows it: an item nobody answers is disabled.
  Item_state menu_state(UINT id) {
    Item_state state;
    state.m_nID = id;
    const bool answered = doc.OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr) != FALSE;
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    if (!answered && !doc.OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, &info)) state.enabled = false;
    return state;
  }
  bool updated_enabled(UINT id, bool& answered) {
    Item_state state;
    state.m_nID = id;
    answered = doc.OnCmdMsg(id, static_cast<int>(CN_UPDATE_COMMAND_UI), &state, nullptr) != FALSE;
    return state.enabled;
  }
};

// Edit > Undo takes back the last change in the store and Edit > Redo makes it
// again; both stay enabled, with or without a step to take.
TEST_F(Document_edit, EditMenuUndoAndRedoTakeBackAndRepeatTheLastChange) {
  kernel::qStore& store = services.archive.store();
  qThread* thread = services.store.main_thread();
  ASSERT_NE(thread, nullptr);
  const kernel::qType* plan = store.GetEntityType("Plan");
  ASSERT_NE(plan, nullptr);
  {
    kernel::Store_write_scope scope(*thread);
    ASSERT_NE(store.create_item(*plan, "Bridge"), nullptr);
  }
  thread->commit_transaction(true, false);
  ASSERT_NE(store.GetQItem("Bridge"), nullptr);

  for (UINT id : {UINT{ID_EDIT_UNDO}, UINT{ID_EDIT_REDO}}) {
    bool answered = false;
    EXPECT_TRUE(updated_enabled(id, answered)) << id;
    EXPECT_TRUE(answered) << id;
  }
  EXPECT_TRUE(command(ID_EDIT_UNDO));
  EXPECT_EQ(store.GetQItem("Bridge"), nullptr);
  EXPECT_TRUE(command(ID_EDIT_REDO));
  EXPECT_NE(store.GetQItem("Bridge"), nullptr);
  EXPECT_TRUE(command(ID_EDIT_REDO));  // nothing left to redo
  EXPECT_NE(store.GetQItem("Bridge"), nullptr);
}

// File > Repository: every command reaches the document; Save As and Bind do
// nothing and, like Save As Template, are offered for a project kept in a file.
TEST_F(Document_edit, RepositoryCommandsReachTheDocumentAndSaveAsAndBindChangeNothing) {
  for (UINT id : {UINT{ID_ADD_REPOSITORY}, UINT{ID_REMOVE_REPOSITORY}, UINT{ID_UPDATE_ALL_REPOSITORIES},
                  UINT{ID_SAVE_AS_REPOSITORY}, UINT{ID_BIND_REPOSITORY}, UINT{ID_SAVE_AS_TEMPLATE}}) {
    bool answered = false;
    const bool enabled = updated_enabled(id, answered);
    const bool has_update = id == ID_SAVE_AS_REPOSITORY || id == ID_BIND_REPOSITORY || id == ID_SAVE_AS_TEMPLATE;
    EXPECT_EQ(answered, has_update) << id;
    EXPECT_TRUE(enabled) << id;
  }
  const std::uint64_t changes = services.archive.store().change_count();
  const std::size_t layers = services.archive.store().layer_count();
  for (UINT id : {UINT{ID_SAVE_AS_REPOSITORY}, UINT{ID_BIND_REPOSITORY}}) EXPECT_TRUE(command(id)) << id;
  EXPECT_EQ(services.archive.store().change_count(), changes);
  EXPECT_EQ(services.archive.store().layer_count(), layers);
  EXPECT_FALSE(doc.IsModified());

  // a project kept in a database offers none of the three
  Db_binding binding;
  binding.database = "plans";
  binding.project = "bridge";
  ASSERT_TRUE(bind_to_database(services.archive.store(), binding));
  for (UINT id : {UINT{ID_SAVE_AS_REPOSITORY}, UINT{ID_BIND_REPOSITORY}, UINT{ID_SAVE_AS_TEMPLATE}}) {
    bool answered = false;
    EXPECT_FALSE(updated_enabled(id, answered)) << id;
    EXPECT_TRUE(answered) << id;
  }
}

// The project's build lists what does not compile; Project > Build (vm)
// output... puts the list on the store's settings and "Generate Meta Model"
// adds the notifications waiting. In the RealTypes state the build is refused
// with its message and the last output stays.
TEST_F(Document_edit, TheBuildListsTheModulesThatDoNotCompileAndTheOutputCommandsShowThem) {
  using kernel::Property_kind;
  using kernel::Property_value;
  kernel::qStore& store = services.archive.store();
  kernel::qType* module = store.resources().add_type(2, "sysModule", "", 0);
  module->add_property({"Source", Property_kind::string, {}, "", 0});
  kernel::qType* settings_type = store.resources().add_type(34, "sysSettings", "", 0);
  settings_type->add_property({"InvScanOutput", Property_kind::string, {}, "", 0});
  kernel::qItem* good = store.create_item(*module, "Good");
  kernel::qItem* broken = store.create_item(*module, "Broken");
  kernel::qItem* settings = store.create_item(*settings_type, "Settings");
  ASSERT_TRUE(good && broken && settings);
  ASSERT_TRUE(store.set_property(*good, "Source", Property_value("Function One()\n  One = 1\nEnd Function\n")));
  ASSERT_TRUE(store.set_property(*broken, "Source", Property_value("Function Two(\nEnd Function\n")));

  doc.BuildProject();
  const std::string output = doc.InvariantOutput().text();
  EXPECT_EQ(output.rfind("Module Broken: ", 0), 0u) << output;
  EXPECT_EQ(output.find("Good"), std::string::npos) << output;
  EXPECT_EQ(doc.BuildState(), 0);

  bool answered = false;
  EXPECT_TRUE(updated_enabled(ID_SHOW_INVARIANT_NOTIFICATIONS, answered));
  EXPECT_TRUE(command(ID_SHOW_INVARIANT_NOTIFICATIONS));
  EXPECT_EQ(settings->get_property_str("InvScanOutput"), output);

  informer.clear_pending_errors();
  informer.report_error("Plan: a link points nowhere");
  EXPECT_TRUE(command(ID_SHOW_ALL_NOTIFICATIONS));
  EXPECT_EQ(settings->get_property_str("InvScanOutput"), output + "Plan: a link points nowhere\n");
  informer.clear_pending_errors();

  // mended, but refused: the output is the last build's
  ASSERT_TRUE(store.set_property(*broken, "Source", Property_value("Function Two()\nEnd Function\n")));
  doc.SetDeveloperState(developer_build::real_types_state, true);
  app.messages.clear();
  doc.BuildProject();
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0], "Build impossible in RealTypes mode!");
  EXPECT_EQ(doc.InvariantOutput().text(), output);
  doc.SetDeveloperState(developer_build::real_types_state, false);
  doc.BuildProject();
  EXPECT_EQ(doc.InvariantOutput().text(), "");

  // Apply project changes forgets what the build said
  ASSERT_TRUE(store.set_property(*good, "Source", Property_value("Sub Three(\n")));
  doc.BuildProject();
  EXPECT_EQ(doc.InvariantOutput().text().rfind("Module Good: ", 0), 0u);
  EXPECT_TRUE(command(ID_APPLY_PROJECT_CHANGES));
  EXPECT_EQ(doc.InvariantOutput().text(), "");
}

// "Find in project files" answered as it shows: what it showed first is kept,
// then the text and the switches given are put in and OK is pressed (or Cancel).
class Find_dialog_answer {
public:
  Find_dialog_answer(std::string text, std::map<int, bool> checks, int button = IDOK)
      : m_text(std::move(text)), m_checks(std::move(checks)), m_button(button) {
    current() = this;
    m_hook = ::SetWindowsHookExA(WH_CBT, &Find_dialog_answer::on_cbt, nullptr, ::GetCurrentThreadId());
  }
  ~Find_dialog_answer() {
    ::UnhookWindowsHookEx(m_hook);
    current() = nullptr;
  }
  Find_dialog_answer(const Find_dialog_answer&) = delete;
  Find_dialog_answer& operator=(const Find_dialog_answer&) = delete;

  int shown = 0;
  std::string shown_text;
  std::map<int, bool> shown_checks;

private:
  static Find_dialog_answer*& current() {
    static thread_local Find_dialog_answer* answer = nullptr;
    return answer;
  }
  static LRESULT CALLBACK on_cbt(int code, WPARAM w, LPARAM l) {
    Find_dialog_answer* self = current();
    if (code == HCBT_ACTIVATE && self) {
      HWND box = reinterpret_cast<HWND>(w);
      char caption[64]{};
      ::GetWindowTextA(box, caption, sizeof caption);
      if (std::string(caption) == "Find in project files") {
        ++self->shown;
        self->shown_text = AfxGetWindowText(::GetDlgItem(box, IDC_FIND_TEXT));
        for (int id : {IDC_FIND_WHOLE_WORD, IDC_FIND_MATCH_CASE, IDC_FIND_LOCAL_ONLY, IDC_FIND_INVARIANTS,
                       IDC_FIND_MODULES, IDC_FIND_USER_INTERFACE, IDC_FIND_TEMPLATES})
          self->shown_checks[id] = ::IsDlgButtonChecked(box, id) == BST_CHECKED;
        AfxSetWindowText(::GetDlgItem(box, IDC_FIND_TEXT), self->m_text.c_str());
        for (const auto& [id, on] : self->m_checks) ::CheckDlgButton(box, id, on ? BST_CHECKED : BST_UNCHECKED);
        ::PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(self->m_button), 0);
      }
    }
    return ::CallNextHookEx(nullptr, code, w, l);
  }
  std::string m_text;
  std::map<int, bool> m_checks;
  int m_button;
  HHOOK m_hook = nullptr;
};

// Find in Basic files (Ctrl+Shift+F): the dialog starts from the editor's
// search text, else the last text searched, and from the switches of the last
// search; OK lists every line that holds the text in the build output, a
// cancel changes nothing.
TEST_F(Document_edit, FindInBasicFilesListsTheLinesThatHoldTheTextInTheBuildOutput) {
  using kernel::Property_kind;
  using kernel::Property_value;
  kernel::qStore& store = services.archive.store();
  kernel::qType* module = store.resources().add_type(2, "sysModule", "", 0);
  module->add_property({"Source", Property_kind::string, {}, "", 0});
  kernel::qType* settings_type = store.resources().add_type(34, "sysSettings", "", 0);
  settings_type->add_property({"InvScanOutput", Property_kind::string, {}, "", 0});
  kernel::qItem* tools = store.create_item(*module, "Tools");
  kernel::qItem* settings = store.create_item(*settings_type, "Settings");
  ASSERT_TRUE(tools && settings);
  ASSERT_TRUE(store.set_property(*tools, "Source", Property_value("Function Total(a)\n  Total = a\nEnd Function\n' subtotal\n")));
  kernel::CDialogDef page;
  page.id = 6100;
  page.name = "ToolsPage";
  kernel::CControlDef sum;
  sum.id = 6101;
  sum.name = "Sum";
  sum.value_expression = "Total(self.Days)";
  page.controls.push_back(sum);
  ASSERT_TRUE(store.ui_storage().put(page));
  using Tool = kernel::Source_search_tool;
  Tool::options() = {};
  Tool::options()[Tool::basic_modules] = true;
  struct Reset {
    ~Reset() {
      Ascii_editor::set_search_text(vq_string(""));
      Tool::options() = {};
      Tool::options()[Tool::basic_modules] = true;
    }
  } reset;

  Ascii_editor::set_search_text(vq_string("Total"));
  {
    Find_dialog_answer answer("Total", {{IDC_FIND_WHOLE_WORD, true}, {IDC_FIND_USER_INTERFACE, true}});
    EXPECT_TRUE(command(ID_FIND_IN_BASIC_FILES));
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.shown_text, "Total");
    EXPECT_TRUE(answer.shown_checks[IDC_FIND_MODULES]);
    EXPECT_FALSE(answer.shown_checks[IDC_FIND_WHOLE_WORD]);
    EXPECT_FALSE(answer.shown_checks[IDC_FIND_USER_INTERFACE]);
  }
  EXPECT_EQ(settings->get_property_str("InvScanOutput"),
            "Find \"Total\": 3 found\n"
            "Module Tools(1): Function Total(a)\n"
            "Module Tools(2): Total = a\n"
            "Dialog ToolsPage, control Sum, value(1): Total(self.Days)\n");

  // without a text of the editor's, the last text searched; the switches as left
  Ascii_editor::set_search_text(vq_string(""));
  {
    Find_dialog_answer answer("subtotal", {{IDC_FIND_WHOLE_WORD, false}}, IDCANCEL);
    EXPECT_TRUE(command(ID_FIND_IN_BASIC_FILES));
    ASSERT_EQ(answer.shown, 1);
    EXPECT_EQ(answer.shown_text, "Total");
    EXPECT_TRUE(answer.shown_checks[IDC_FIND_WHOLE_WORD]);
    EXPECT_TRUE(answer.shown_checks[IDC_FIND_USER_INTERFACE]);
  }
  EXPECT_EQ(settings->get_property_str("InvScanOutput").rfind("Find \"Total\": 3 found\n", 0), 0u);
  EXPECT_TRUE(Tool::options()[Tool::whole_word]);
  {
    Find_dialog_answer answer("nowhere", {});
    EXPECT_TRUE(command(ID_FIND_IN_BASIC_FILES));
  }
  EXPECT_EQ(settings->get_property_str("InvScanOutput"), "Find \"nowhere\": nothing found\n");
  EXPECT_EQ(Tool::GetLastSearchStr(), "nowhere");
}

// A key the project gives a statement (a "sysShortcut" item) is the
// document's: the statement runs in the store and can be undone; a key of no
// item is not; a statement that fails says why.
TEST_F(Document_edit, AShortcutKeyRunsItsStatementAndAFailingOneSaysWhy) {
  using kernel::Property_kind;
  using kernel::Property_value;
  kernel::qStore& store = services.archive.store();
  kernel::qType* shortcut = store.resources().add_type(78, "sysShortcut", "", 0);
  shortcut->add_property({"VirtualKey", Property_kind::i32, {}, "", 0});
  shortcut->add_property({"Modifiers", Property_kind::i32, {}, "", 0});
  shortcut->add_property({"Statement", Property_kind::string, {}, "", 0});
  kernel::qType* note = store.resources().add_type(79, "Note", "", 0);
  note->add_property({"Text", Property_kind::string, {}, "", 0});
  qThread* thread = services.store.main_thread();
  ASSERT_NE(thread, nullptr);
  {
    kernel::Store_write_scope scope(*thread);
    ASSERT_NE(store.create_item(*note, "Memo"), nullptr);
    kernel::qItem* key = store.create_item(*shortcut, "RenameKey");
    ASSERT_NE(key, nullptr);
    ASSERT_TRUE(store.set_property(*key, "VirtualKey", Property_value(std::int32_t{'R'})));
    ASSERT_TRUE(store.set_property(*key, "Modifiers", Property_value(std::int32_t{6})));
    ASSERT_TRUE(store.set_property(*key, "Statement", Property_value(std::string("Memo.Text = \"done\""))));
    kernel::qItem* broken = store.create_item(*shortcut, "BrokenKey");
    ASSERT_NE(broken, nullptr);
    ASSERT_TRUE(store.set_property(*broken, "VirtualKey", Property_value(std::int32_t{'B'})));
    ASSERT_TRUE(store.set_property(*broken, "Modifiers", Property_value(std::int32_t{2})));
    ASSERT_TRUE(store.set_property(*broken, "Statement", Property_value(std::string("Nowhere.Name = 1"))));
  }
  thread->commit_transaction(true, false);

  EXPECT_TRUE(doc.ShortcutIsDefined('R', 6));
  EXPECT_FALSE(doc.ShortcutIsDefined('R', 2));
  EXPECT_FALSE(doc.ShortcutIsDefined('T', 6));
  app.messages.clear();
  doc.RunShortcut('R', 6);
  kernel::qItem* memo = store.GetQItem("Memo");
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->get_property_str("Text"), "done");
  EXPECT_TRUE(app.messages.empty());
  EXPECT_TRUE(command(ID_EDIT_UNDO));
  EXPECT_EQ(memo->get_property_str("Text"), "");

  doc.RunShortcut('B', 2);
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_NE(app.messages[0].find("Nowhere"), std::string::npos) << app.messages[0];
  EXPECT_EQ(memo->get_property_str("Text"), "");
  app.messages.clear();
  doc.RunShortcut('T', 6);  // no key: nothing
  EXPECT_TRUE(app.messages.empty());
}

// The build commands with nothing behind them are disabled; the output
// commands are offered.
TEST_F(Document_edit, BuildCommandsWithNothingBehindThemAreDisabled) {
  for (UINT id : {UINT{ID_BUILD_TYPES_AND_CODE}, UINT{ID_COMPILE_CODE}, UINT{ID_BUILD_USER_INTERFACE},
                  UINT{ID_REBUILD_ALL}, UINT{ID_BUILD_ACCESS_RIGHTS}, UINT{ID_BUILD_USER_GROUPS}}) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_FALSE(doc.OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, &info)) << id;
  }
  for (UINT id : {UINT{ID_SHOW_INVARIANT_NOTIFICATIONS}, UINT{ID_SHOW_ALL_NOTIFICATIONS}}) {
    AFX_CMDHANDLERINFO info{nullptr, nullptr};
    EXPECT_TRUE(doc.OnCmdMsg(id, static_cast<int>(CN_COMMAND), nullptr, &info)) << id;
  }
}

// The build output goes to a visible user bar that has a page of the output's
// window: the page comes forward with the new text and no window opens; a
// hidden bar is passed over and the output opens in a window of its own.
TEST_F(Document_edit, TheBuildOutputShowsOnAVisibleUserBarsPageInPlace) {
  using kernel::Property_kind;
  using kernel::Property_value;
  kernel::qStore& store = services.archive.store();
  kernel::qType* settings_type = store.resources().add_type(34, "sysSettings", "", 0);
  settings_type->add_property({"InvScanOutput", Property_kind::string, {}, "", 0});
  kernel::SUserPageInfo output_page;
  output_page.page_id = 1;
  output_page.definition_id = 7100;
  output_page.sheet = true;
  ASSERT_TRUE(settings_type->add_page(output_page));
  kernel::qItem* settings = nullptr;
  {
    kernel::Store_write_scope scope(*services.store.main_thread());
    settings = store.create_item(*settings_type, "Settings");
  }
  services.store.main_thread()->commit_transaction(true, false);
  ASSERT_NE(settings, nullptr);
  kernel::CDialogDef definition;
  definition.id = 7100;
  definition.name = "InvariantsScanOutput";
  definition.width = 200;
  definition.height = 100;
  std::string why;
  ASSERT_TRUE(store.ui_storage().put(std::move(definition), &why)) << why;

  auto* bars = new CFrameWnd;  // deletes itself when it goes
  ASSERT_TRUE(bars->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 600, 400}));
  app.m_pMainWnd = bars;
  Multi_tab_ctrl_info info;
  auto* sheet = new CEntityPropertySheet(info, &doc, 0xE903);
  ASSERT_TRUE(sheet->Create(bars, 0xE903, "Output"));
  sheet->SetWindowPos(nullptr, 0, 0, 300, 300, SWP_NOZORDER);
  const std::vector<Toolbar_page_record> records{{"Output", "Target"}};
  sheet->PutPages(&records, 0);
  sheet->ShowWindow(SW_SHOW);
  const kernel::Item_id target = kernel::focus_activator.activated_item;
  kernel::focus_activator.activated_item = settings->GetId();
  sheet->RefreshDynamicPages();
  kernel::focus_activator.activated_item = target;
  CVQDlgTabCtrl& tabs = sheet->GetTabCtrl();
  ASSERT_EQ(tabs.GetPageCount(), 1);
  auto* page = dynamic_cast<CDynPropertyPage*>(tabs.GetPage(0));
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->GetDefinitionId(), 7100);
  const std::size_t before = CUserDialog::modeless_dialogs().size();

  doc.BuildProject();
  ASSERT_TRUE(command(ID_SHOW_INVARIANT_NOTIFICATIONS));
  EXPECT_EQ(tabs.GetActiveIndex(), 0) << "the output's page is the one shown";
  EXPECT_TRUE(::GetFocus() == page->m_hWnd || ::IsChild(page->m_hWnd, ::GetFocus())) << "it takes the focus";
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before) << "no window of its own";
  EXPECT_EQ(settings->get_property_str("InvScanOutput"), doc.InvariantOutput().text());

  sheet->ShowWindow(SW_HIDE);
  ASSERT_TRUE(command(ID_SHOW_INVARIANT_NOTIFICATIONS));
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before + 1) << "a hidden bar is passed over";
  close_user_dialogs_of_document(&doc);
  app.m_pMainWnd = &frame;
  bars->DestroyWindow();
}

// The Tests and database items with nothing behind them are disabled; the one
// marked by the developer flag shows it even so.
TEST_F(Document_edit, TestsMenuItemsWithNothingBehindThemAreDisabled) {
  for (UINT id : {UINT{ID_OPEN_DATABASE}, UINT{ID_DEVELOPER_UNUSED}, UINT{ID_DEBUG_MODE}, UINT{ID_LOG_SETTINGS},
                  UINT{ID_DEVELOPER_FLAG_CLEAR}, UINT{ID_BREAK_ON_READ_ACCESS_DENIED}, UINT{ID_DEVELOPER_FLAG_MARK}}) {
    EXPECT_FALSE(menu_state(id).enabled) << id;
    EXPECT_FALSE(command(id)) << id;
  }
  // the linking errors have a handler, but nothing to report in the sample
  EXPECT_FALSE(menu_state(ID_SHOW_LINKING_ERRORS).enabled);
  EXPECT_EQ(menu_state(ID_DEVELOPER_FLAG_MARK).checked, 0);
  doc.SetDeveloperState(CZeriVidDoc::developer_flag_mark, true);
  EXPECT_EQ(menu_state(ID_DEVELOPER_FLAG_MARK).checked, 1);
  EXPECT_FALSE(menu_state(ID_DEVELOPER_FLAG_MARK).enabled);
  doc.SetDeveloperState(CZeriVidDoc::developer_flag_mark, false);
}

// Each toggle of the Tests menu is offered, turns its switch and shows it with
// its mark; a second time puts the switch back.
TEST_F(Document_edit, TestsMenuTogglesTurnTheirSwitchesAndShowThem) {
  struct Toggle {
    UINT id;
    std::function<bool()> on;
  };
  const Toggle toggles[] = {
      {ID_SWITCH_DEBUG_MODE, [] { return viz_get_debug_mode(); }},
      {ID_CONTEXT_WATCH, [] { return is_exception_debugging_switched_on(); }},
      {ID_SHOW_HIDDEN_PROPS, [this] { return doc.IsShowHiddenProps(); }},
      {ID_ENABLE_OLD_INTERFACE, [this] { return doc.IsOldInterfaceEnabled(); }},
      {ID_CREATE_DEBUG_INFO, [] { return viz_build_settings[build_setting::debug_info] != 0; }},
      {ID_CREATE_SYNTAX_TREE, [] { return viz_build_settings[build_setting::syntax_tree] != 0; }},
      {ID_TRACE_UNKNOWN_CALLS, [] { return viz_build_settings[build_setting::trace_unknown_calls] != 0; }},
      {ID_TOGGLE_FULL_BUILD, [this] { return doc.FullBuildRequested(); }},
      {ID_SHOW_ACCESS_DENIED_MESSAGES, [this] { return !doc.IsErrMsgHidden(CZeriVidDoc::access_denied_messages); }},
  };
  for (const Toggle& t : toggles) {
    const bool before = t.on();
    EXPECT_TRUE(menu_state(t.id).enabled) << t.id;
    EXPECT_EQ(menu_state(t.id).checked, before ? 1 : 0) << t.id;
    ASSERT_TRUE(command(t.id)) << t.id;
    EXPECT_EQ(t.on(), !before) << t.id;
    EXPECT_EQ(menu_state(t.id).checked, before ? 0 : 1) << t.id;
    ASSERT_TRUE(command(t.id)) << t.id;
    EXPECT_EQ(t.on(), before) << t.id;
  }
  // only the build settings' own bytes moved, and back
  EXPECT_EQ(viz_build_settings[2], 0);
}

// "Show "Access denied" messages" decides whether a refused check-out is
// shown in a box; it is traced either way.
TEST_F(Document_edit, AccessDeniedMessagesShowTheRefusedCheckOutOrNot) {
  app.messages.clear();
  doc.ReportRefusedCheckOut("Plan is checked out by alice");
  ASSERT_EQ(app.messages.size(), 1u);
  EXPECT_EQ(app.messages[0], "Plan is checked out by alice");
  ASSERT_TRUE(command(ID_SHOW_ACCESS_DENIED_MESSAGES));
  EXPECT_EQ(menu_state(ID_SHOW_ACCESS_DENIED_MESSAGES).checked, 0);
  doc.ReportRefusedCheckOut("Plan is checked out by alice");
  EXPECT_EQ(app.messages.size(), 1u) << "hidden";
  ASSERT_TRUE(command(ID_SHOW_ACCESS_DENIED_MESSAGES));
  doc.ReportRefusedCheckOut("Plan is checked out by alice");
  EXPECT_EQ(app.messages.size(), 2u) << "shown again";
}

// The full build switch leaves the RealTypes state for the developer state
// and stays as it is while the build is locked.
TEST_F(Document_edit, TheFullBuildSwitchLeavesTheRealTypesStateAndRespectsTheBuildLock) {
  doc.SetDeveloperState(developer_build::real_types_state, true);
  const bool before = doc.FullBuildRequested();
  doc.SetBuildLocked(true);
  ASSERT_TRUE(command(ID_TOGGLE_FULL_BUILD));
  EXPECT_EQ(doc.FullBuildRequested(), before);
  EXPECT_FALSE(doc.IsDeveloperStateSet(developer_build::real_types_state));
  EXPECT_TRUE(doc.IsDeveloperStateSet(1));
  doc.SetBuildLocked(false);
  ASSERT_TRUE(command(ID_TOGGLE_FULL_BUILD));
  EXPECT_EQ(doc.FullBuildRequested(), !before);
}

}  // namespace

// The rebuild of the user interface says so in the status bar, rebuilds the
// bars and pages and reaches every explorer while the rebuild flag is set,
// then puts back the flags it found and "Ready".
TEST_F(Document_interface, RebuildingTheUserInterfaceRefreshesEverythingUnderTheRebuildFlag) {
  for (Recording_view& view : views) doc.AddView(&view);
  g_uiRebuildFlags = ui_rebuild::preset;
  doc.RebuildUserInterface();
  EXPECT_EQ(frame.status_texts, (std::vector<std::string>{"Rebuilding user interface...", "Ready"}));
  EXPECT_EQ(frame.calls, (std::vector<std::string>{"user bars", "sheet pages"}));
  EXPECT_EQ(frame.rebuild_flags_at_bars, ui_rebuild::preset | ui_rebuild::user_interface);
  EXPECT_EQ(g_uiRebuildFlags, ui_rebuild::preset);
  for (const Recording_view& view : views) EXPECT_EQ(view.explorer_refreshes, std::vector<bool>{false});
  g_uiRebuildFlags = 0;
}

// The document's type folders: loaded with the opened project, found by id,
// and following the store's renamed and destroyed types.
TEST_F(Document_interface, TypeFoldersFollowTheProjectsTypes) {
  namespace store = kernel::store;
  using kernel::Property_kind;
  using kernel::Property_value;
  Temp_folder folder{"folders"};
  {
    kernel::qStore repo;
    repo.layer(0).name = "folders.vsr";
    auto& r = repo.resources();
    r.add_type(44, "s_FolderTypeItem", "", 0)->add_property({"TypeId", Property_kind::i32, Property_value(0), ""});
    kernel::qType* f = r.add_type(45, "s_TypeFolder", "", 0);
    f->add_property({"Name", Property_kind::string, Property_value(std::string()), ""});
    f->add_property({"TypeItems", Property_kind::collection, Property_value(kernel::q_elements{}), "s_FolderTypeItem"});
    r.add_type(100, "Plan", "", 0);
    r.add_type(101, "Crew", "", 0);
    r.add_type(102, "Spare", "", 0);
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(store::write_store_layer(repo, 0, store::Store_file_kind::repository, bytes, error)) << error;
    write_file(folder.file("folders.vsr"), std::string(bytes.begin(), bytes.end()));
  }
  ASSERT_NE(doc.GetTypeFolderServer(), nullptr);
  ASSERT_TRUE(services.archive.create_new("folders.vsr", folder.folder())) << services.archive.last_error();
  kernel::qStore& s = services.archive.store();
  kernel::qItem* item = s.GetEntityType("s_TypeFolder")->GetQAllItemCollection()->CreateNewElement();
  ASSERT_NE(item, nullptr);
  s.set_property(*item, "Name", Property_value("Site"));
  for (std::int32_t id : {101, 100, 102})
    s.set_property(*item->get_collection("TypeItems")->CreateNewElement(), "TypeId", Property_value(id));

  EXPECT_EQ(doc.FindTypeFolder(item->GetId().number), nullptr) << "not loaded before the project is initialised";
  ASSERT_TRUE(doc.InitializeOpenedDocument(TRUE));
  EXPECT_NE(s.resources().type_listener(), nullptr);
  CTypeFolder* found = doc.FindTypeFolder(item->GetId().number);
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->name(), "Site");
  EXPECT_EQ(doc.FindTypeFolder(item->GetId().number + 1000), nullptr);
  auto names = [&] {
    std::string out;
    for (const kernel::qType* t : found->types()) out += t->GetName() + ";";
    return out;
  };
  EXPECT_EQ(names(), "Crew;Plan;Spare;");

  // Renamed through the kernel: the folder reloads in name order when told to.
  ASSERT_TRUE(s.resources().rename_type(*s.GetEntityType("Crew"), "Team"));
  EXPECT_TRUE(found->reload_pending());
  found->OnShuttingDown(type_folder_code::reload_code);
  EXPECT_EQ(names(), "Plan;Spare;Team;");
  // Destroyed through the kernel: it leaves the folder.
  ASSERT_TRUE(s.resources().destroy_type(*s.GetEntityType("Spare")));
  EXPECT_EQ(names(), "Plan;Team;");
  const kernel::qCollection* elements = item->get_collection("TypeItems");
  ASSERT_EQ(elements->GetItemsNo(), 2);
  for (std::int32_t i = 0; i < 2; ++i) EXPECT_NE(elements->GetItemAtPos(i)->get_property_i32("TypeId"), 102);
}

// The document's own sensors come from the repository's "DefaultKavraAppSettings"
// template when it is initialised: an expression over the "AppType" item follows
// that item's changes; a bad template or none sets nothing and the document opens.
TEST_F(Document_interface, TemplateSensorsReachTheDocument) {
  namespace store = kernel::store;
  using kernel::Property_kind;
  using kernel::Property_value;
  Temp_folder folder{"template"};
  {
    kernel::qStore repo;
    repo.layer(0).name = "apps.vsr";
    auto& r = repo.resources();
    r.add_type(20, "AppKind", "", 0)->add_property({"Value", Property_kind::i32, Property_value(0), ""});
    kernel::qType* t = r.add_type(46, "sysTemplate", "", 0);
    t->add_property({"Key", Property_kind::i32, Property_value(0), ""});
    t->add_property({"Sensors", Property_kind::string, Property_value(std::string()), ""});
    std::vector<std::uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(store::write_store_layer(repo, 0, store::Store_file_kind::repository, bytes, error)) << error;
    write_file(folder.file("apps.vsr"), std::string(bytes.begin(), bytes.end()));
  }
  ASSERT_TRUE(services.archive.create_new("apps.vsr", folder.folder())) << services.archive.last_error();
  kernel::qStore& s = services.archive.store();
  services.store.start();
  services.store.bind(s);
  kernel::qItem* app = s.create_item(*s.GetEntityType("AppKind"), "AppType");
  ASSERT_NE(app, nullptr);
  ASSERT_TRUE(s.set_property(*app, "Value", Property_value(3)));
  constexpr std::int32_t sensor = 1096;

  // Without the template nothing is bound.
  ASSERT_TRUE(doc.InitializeOpenedDocument(TRUE));
  EXPECT_EQ(doc.FitServer().SensorGetExpression(sensor), "");

  kernel::qItem* settings = s.create_item(*s.GetEntityType("sysTemplate"), "DefaultKavraAppSettings");
  ASSERT_NE(settings, nullptr);
  // A bad line sets none of the lines; the document is initialised all the same.
  ASSERT_TRUE(s.set_property(*settings, "Sensors", Property_value(std::string("1096=self.Value\n2 self.Value"))));
  ASSERT_TRUE(doc.InitializeOpenedDocument(FALSE));
  EXPECT_EQ(doc.FitServer().SensorGetExpression(sensor), "");
  EXPECT_TRUE(doc.IsFlagSet(0x4000000));

  ASSERT_TRUE(s.set_property(*settings, "Sensors", Property_value(std::string("1096=self.Value * 2"))));
  ASSERT_TRUE(doc.InitializeOpenedDocument(TRUE));
  EXPECT_EQ(doc.FitServer().SensorGetExpression(sensor), "self.Value * 2");
  EXPECT_EQ(doc.FitServer().SensorGetValue(sensor).to_long(), 6);
  const std::int32_t index = doc.FitServer().SensorIdToIdx(sensor);
  ASSERT_GE(index, 0);
  ASSERT_TRUE(s.set_property(*app, "Value", Property_value(5)));
  EXPECT_FALSE(doc.FitServer().SensorIsValid_Idx(index)) << "the change reaches the document's sensor";
  services.store.on_idle();
  EXPECT_EQ(doc.FitServer().SensorGetValue(sensor).to_long(), 10);
}

namespace {

// A document and a docking frame for its user bars (the frame deletes itself
// when it goes); the application is named after the test.
class Document_user_bars : public ::testing::Test {
protected:
  void SetUp() override {
    doc.m_bAutoDelete = FALSE;
    made = new CVQMDIFrame;
    ASSERT_TRUE(made->Create(nullptr, "bars", WS_OVERLAPPEDWINDOW));
    made->EnableDocking(CBRS_ALIGN_ANY);
    app.m_pMainWnd = made;
  }
  void TearDown() override {
    clear_toolbar_visibility_flags();
    app.m_pMainWnd = nullptr;
    if (made && made->m_hWnd) made->DestroyWindow();
  }
  // Which of the frame's entity-sheet bars show, by their server type.
  [[nodiscard]] std::map<std::int32_t, bool> shown_bars() const {
    std::map<std::int32_t, bool> shown;
    for (POSITION pos = made->m_listControlBars.GetHeadPosition(); pos;) {
      auto* bar = static_cast<CControlBar*>(made->m_listControlBars.GetNext(pos));
      if (auto* sheet = bar && bar->m_hWnd ? DYNAMIC_DOWNCAST(CEntityPropertySheet, bar) : nullptr)
        shown[sheet->GetServerType()] = (sheet->GetStyle() & WS_VISIBLE) != 0;
    }
    return shown;
  }

  std::string name = std::string("DocumentUserBars") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
  CWinApp app{name.c_str()};
  Shell_services services;
  CZeriVidDoc doc{services};
  CVQMDIFrame* made = nullptr;
};

// The visibility a script asked for before a user bar was made wins over the
// bar's record when the document makes the bar; a bar nobody asked about
// follows its record.
TEST_F(Document_user_bars, AVisibilityAskedForBeforeTheBarIsMadeWins) {
  CVQMDIFrame& frame = *made;
  doc.RestoreToolbarBars(frame);  // the store's own bars (none) first
  const auto record = [](std::int32_t key) {
    Toolbar_record r;
    r.title = "Bar " + std::to_string(key);
    r.key = key;
    r.visible = 1;
    return r;
  };
  doc.GetToolbarTable() = {record(71), record(72)};
  set_toolbar_visibility_flag(71, false);
  doc.RestoreToolbarBars(frame);
  const std::map<std::int32_t, bool> shown = shown_bars();
  clear_toolbar_visibility_flags();
  EXPECT_EQ(shown, (std::map<std::int32_t, bool>{{71, false}, {72, true}}));
}

// The project's first layout is the start-up: a record that does not keep
// its visibility starts its bar hidden, even when a script asked for it to
// show; one that keeps it shows or hides as saved.
TEST_F(Document_user_bars, AtStartUpABarWhoseRecordDoesNotKeepItsVisibilityStartsHidden) {
  CVQMDIFrame& frame = *made;
  const auto record = [](std::int32_t key, std::int32_t options, std::uint8_t visible) {
    Toolbar_record r;
    r.title = "Bar " + std::to_string(key);
    r.key = key;
    r.id = kernel::Item_id{0, static_cast<std::uint32_t>(key)};
    r.visible = visible;
    r.first[Toolbar_record::toolbar_options] = options;
    return r;
  };
  constexpr std::int32_t keeps = Toolbar_record::keeps_visibility_at_start;
  doc.GetToolbarTable() = {record(81, 1, 1), record(82, 1 | keeps, 1), record(83, 1 | keeps, 0), record(84, 1, 1)};
  set_toolbar_visibility_flag(84, true);
  doc.RestoreToolbarBars(frame);
  const std::map<std::int32_t, bool> shown = shown_bars();
  clear_toolbar_visibility_flags();
  EXPECT_EQ(shown, (std::map<std::int32_t, bool>{{81, false}, {82, true}, {83, false}, {84, false}}));
}

// A restore takes the control-bar class's background brush and class style
// (through a window of the class it lets go again); the bars then paint their
// own ground in the button face. What a script asked of a bar before it was
// made is spent by the pass: a later pass follows the bar's record.
TEST_F(Document_user_bars, TheBarsPaintTheirOwnGroundAndAskedVisibilityIsSpent) {
  CVQMDIFrame& frame = *made;
  Toolbar_record r;
  r.title = "Ground";
  r.key = 81;
  r.visible = 1;
  doc.GetToolbarTable() = {r};
  set_toolbar_visibility_flag(81, false);
  doc.RestoreToolbarBars(frame);
  WNDCLASSA info{};
  ASSERT_TRUE(::GetClassInfoA(AfxGetInstanceHandle(), AFX_CONTROLBAR_CLASS, &info));
  EXPECT_EQ(info.hbrBackground, nullptr);
  EXPECT_EQ(info.style, 0u);
  EXPECT_EQ(::FindWindowA(AFX_CONTROLBAR_CLASS, "Sample"), nullptr) << "the class's sample window is let go";
  CEntityPropertySheet* sheet = nullptr;
  for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos && !sheet;) {
    auto* bar = static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos));
    if (bar && bar->m_hWnd && doc.IsDocumentUserBar(bar)) sheet = static_cast<CEntityPropertySheet*>(bar);
  }
  ASSERT_NE(sheet, nullptr);
  EXPECT_FALSE(sheet->GetStyle() & WS_VISIBLE) << "asked hidden before it was made";
  // its ground: a bitmap of another colour erased by the bar
  HDC screen = ::GetDC(nullptr);
  HDC dc = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, 8, 8);
  ::ReleaseDC(nullptr, screen);
  HGDIOBJ old = ::SelectObject(dc, bitmap);
  RECT all{0, 0, 8, 8};
  HBRUSH red = ::CreateSolidBrush(RGB(255, 0, 0));
  ::FillRect(dc, &all, red);
  ::DeleteObject(red);
  EXPECT_TRUE(::SendMessageA(sheet->m_hWnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0));
  const COLORREF face = ::GetNearestColor(dc, ::GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(::GetPixel(dc, 2, 2), face);
  ::SelectObject(dc, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(dc);
  // the flag was spent: a bar made again follows its record
  frame.ShowControlBar(sheet, FALSE, FALSE);
  sheet->DestroyWindow();
  doc.RestoreToolbarBars(frame);
  bool visible = false;
  for (POSITION pos = frame.m_listControlBars.GetHeadPosition(); pos;) {
    auto* bar = static_cast<CControlBar*>(frame.m_listControlBars.GetNext(pos));
    if (bar && bar->m_hWnd && doc.IsDocumentUserBar(bar)) visible = (bar->GetStyle() & WS_VISIBLE) != 0;
  }
  EXPECT_TRUE(visible);
}

}  // namespace

// The cursor item's change statements run at the document's idle step on the
// items the cursor leaves and enters (not on one that is gone), not while
// the kernel is busy, and a full refresh runs the enter statement again.
TEST_F(Document_edit, TheCursorChangeStatementsRunOnTheItemsTheCursorLeavesAndEnters) {
  kernel::qStore& store = services.archive.store();
  qThread* thread = services.store.main_thread();
  ASSERT_NE(thread, nullptr);
  const kernel::qType* plan = store.GetEntityType("Plan");
  ASSERT_NE(plan, nullptr);
  kernel::qItem* north = nullptr;
  kernel::qItem* south = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    north = store.create_item(*plan, "North");
    south = store.create_item(*plan, "South");
  }
  thread->commit_transaction(true, false);
  ASSERT_TRUE(north && south);
  counted_ptr<CEntityDocItem> on_north = CEntityDocItem::CreateItemCommunicator(store, *north);
  counted_ptr<CEntityDocItem> on_south = CEntityDocItem::CreateItemCommunicator(store, *south);
  const kernel::uiFocus_activator saved = kernel::focus_activator;
  Viz_interpreter* basic = doc.basic_interpreter();
  ASSERT_NE(basic, nullptr);
  const auto trail = [&] { return basic->GetValue("Trail").to_string(); };
  basic->SetValue("Trail", basic_value::from_string(""));

  kernel::focus_activator.current_server = on_north.get();
  kernel::cursor_item::SetCursorChangeExpr(&doc, "Trail = Trail & \"-\"", "Trail = Trail & \"+\"");
  doc.ProcessCursorOnIdle();
  EXPECT_EQ(trail(), "");  // the cursor stays where it was
  kernel::focus_activator.current_server = on_south.get();
  services.store.server().set_busy(true);
  doc.ProcessCursorOnIdle();
  EXPECT_EQ(trail(), "");  // the kernel's work comes first
  services.store.server().set_busy(false);
  doc.ProcessCursorOnIdle();
  EXPECT_EQ(trail(), "-+");
  kernel::cursor_item::InvalidateUI(&doc, true, 0, ::GetTickCount());
  doc.ProcessCursorOnIdle();
  EXPECT_EQ(trail(), "-++");
  // the item left is gone: only the new one runs
  {
    kernel::Store_write_scope scope(*thread);
    store.delete_item(*south);
  }
  thread->commit_transaction(true, false);
  kernel::focus_activator.current_server = on_north.get();
  doc.ProcessCursorOnIdle();
  EXPECT_EQ(trail(), "-+++");

  kernel::cursor_item::ResetCursorChangeExpr(&doc);
  kernel::focus_activator = saved;
}

// A lock report request starts the report with its file at the next late
// idle and a second one stops it; a file that cannot be made is reported and
// leaves the report stopped, and a request without a file does nothing.
TEST_F(Document_save, LockReportRequestsStartAndStopTheReportAtTheLateIdle) {
  struct Step {
    std::string file;
    bool running;
    bool reported;  // the message about the file
  };
  const Step steps[] = {
      {"", false, false},
      {folder.file("missing\\locks.txt"), false, true},
      {folder.file("locks.txt"), true, false},
      {folder.file("other.txt"), false, false},  // running: stops, whatever the file
      {folder.file("locks.txt"), true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.file);
    app.messages.clear();
    doc.RequestLockReport(s.file);
    doc.OnLateIdle();
    EXPECT_EQ(doc.IsLockReportRunning(), s.running);
    EXPECT_FALSE(doc.IsFlagSet(CZeriVidDoc::lock_report_requested));
    ASSERT_EQ(app.messages.size(), s.reported ? 1u : 0u);
    if (s.reported) {
      EXPECT_EQ(app.messages[0], "Can't create file for locking report: '" + s.file +
                                     "'.\nRun system.StartReportLocks again with valid file name.");
    }
  }
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(folder.file("locks.txt"))));
  doc.OnLateIdle();  // no request: it keeps running
  EXPECT_TRUE(doc.IsLockReportRunning());
}

// A save asked for by going offline waits while Basic runs: a late idle that
// comes inside a script's call saves nothing, the next one after it saves.
TEST_F(Document_save, ASaveRequestWaitsUntilNoBasicRuns) {
  const std::string path = folder.file("waits.vsp");
  ASSERT_TRUE(doc.DoSave(path.c_str(), TRUE));
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  ASSERT_TRUE(system);
  bool asked_inside = false, still_asked_inside = false;
  system->add_slot("LateIdleNow", [&](kernel::Slot_arguments&) {
    asked_inside = doc.IsFlagSet(CZeriVidDoc::save_requested);
    doc.OnLateIdle();
    still_asked_inside = doc.IsFlagSet(CZeriVidDoc::save_requested);
    return basic_value();
  });
  doc.SetFlag(CZeriVidDoc::save_requested, true);
  const Basic_run_result run = doc.RunBasicCode("r = system.LateIdleNow()");
  install_system_object(nullptr);
  EXPECT_TRUE(run.ok) << run.error;
  EXPECT_TRUE(asked_inside);
  EXPECT_TRUE(still_asked_inside) << "saved while the script ran";
  doc.OnLateIdle();
  EXPECT_FALSE(doc.IsFlagSet(CZeriVidDoc::save_requested));
  EXPECT_TRUE(app.messages.empty());
}
