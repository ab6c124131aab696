// The real kavra.exe's shell as a user meets it: File Save As through the common
// dialog, its failures and its message boxes, the Help menu, keys pressed as a
// user presses them (save, undo, the desktop's Ctrl+Tab and History Back and
// Forward) and Edit > Redo.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/tree_view.h"

#include "shell/resources/resource.h"

namespace {

using namespace kavra_test;

class KavraShell : public Kavra_program {
protected:
  // Started on `project` (a copy of the sample with a desktop), the road's table
  // painted, then the page layout chosen in the explorer: the main window, the
  // project's frame and its explorer tree.
  void open_desktop_page_layout(Kavra_process& p, HWND& main, HWND& frame, HWND& tree) {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    tree = tree_view_test::find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM page = nullptr;
    for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, p.id(), nullptr))
      if (text == "RoadPlanPage") page = node;
    ASSERT_NE(page, nullptr) << "not listed in the explorer";
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(page));
    ASSERT_TRUE(wait_trace("page layout opened: 3 cells, 1 tables")) << trace_text();
  }
  // The checks of the desktop's window buttons as last renewed, one digit a
  // button from the left ("10": the first checked), once they are `expected`
  // or after a while.
  std::string button_checks(const std::string& expected) {
    constexpr std::string_view mark = "desktop buttons: ";
    std::string checks;
    for (int i = 0; i < 100; ++i) {
      const std::string text = trace_text();
      const std::size_t at = text.rfind(mark);
      checks = at == std::string::npos
                   ? std::string()
                   : text.substr(at + mark.size(), text.find_first_of("\r\n", at) - at - mark.size());
      if (checks == expected) break;
      std::this_thread::sleep_for(50ms);
    }
    return checks;
  }
  // Sends `command` to the main window, chooses `target` in the file dialog it
  // opens and waits for the trace's `done`: the target is written, the project
  // file keeps its bytes `before`, and the document's window is named after
  // `named`. Gives the main window and the document's window.
  void save_through_the_menu(Kavra_process& p, UINT command, const std::string& project, const std::string& before,
                             const std::string& target, const std::string& done, const std::string& named,
                             HWND& main, HWND& child);
};

constexpr int file_name_edit = 0x480;   // edt1
constexpr int file_name_combo = 0x47c;  // cmb13

std::string window_text(HWND w) {
  char text[512] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

// The texts of a dialog's children, one a line, for a failure's message.
std::string dialog_texts(HWND dialog) {
  std::string out;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    const std::string t = window_text(c);
    if (!t.empty()) out += t + "\n";
  }
  return out;
}

bool is_file_dialog(HWND w) {
  return ::GetDlgItem(w, file_name_edit) != nullptr || ::GetDlgItem(w, file_name_combo) != nullptr;
}

// The shown common save dialog of the process.
HWND wait_file_dialog(const Kavra_process& p) {
  return p.wait_window_if("#32770", [](HWND w) { return ::IsWindowVisible(w) && is_file_dialog(w); });
}

// A shown message box of the process (not the file dialog): its static text holds `text`.
HWND wait_message_box(const Kavra_process& p, const std::string& text, std::chrono::milliseconds timeout = 20s) {
  return p.wait_window_if(
      "#32770",
      [&text](HWND w) { return ::IsWindowVisible(w) && !is_file_dialog(w) && dialog_texts(w).find(text) != std::string::npos; },
      timeout);
}

// Types `name` into the save dialog and confirms it.
void choose_file(HWND dialog, const std::string& name) {
  HWND field = ::GetDlgItem(dialog, file_name_edit);
  if (!field) field = ::GetDlgItem(dialog, file_name_combo);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(name).c_str()));
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
}

// The shown dialogs of the process with their texts, for a failure's message.
std::string shown_dialogs(const Kavra_process& p) {
  std::string out;
  find_process_window(p.id(), "#32770", [&out](HWND w) {
    if (::IsWindowVisible(w)) out += "[" + window_text(w) + "]\n" + dialog_texts(w);
    return false;
  });
  return out;
}

POINT centre(HWND w) {
  RECT rc{};
  ::GetWindowRect(w, &rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void KavraShell::save_through_the_menu(Kavra_process& p, UINT command, const std::string& project,
                                       const std::string& before, const std::string& target, const std::string& done,
                                       const std::string& named, HWND& main, HWND& child) {
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, command, 0);
  HWND dialog = wait_file_dialog(p);
  ASSERT_NE(dialog, nullptr) << trace_text();
  choose_file(dialog, target);
  ASSERT_TRUE(wait_trace(done + target + " ok", 30s)) << shown_dialogs(p) << trace_text();
  EXPECT_TRUE(file_exists(target));
  EXPECT_EQ(read_bytes(project), before);
  HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
  ASSERT_NE(client, nullptr);
  child = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(child, nullptr);
  EXPECT_NE(window_text(child).find(named), std::string::npos) << window_text(child);
}

// File > Save As under a new name writes it and the window goes on with it: its
// title names it, the next Save writes it, the old project stays as it was, and
// the first recent file opens it again.
TEST_F(KavraShell, SaveAsFromTheMenuWritesTheNewNameAndGoesOnWithIt) {
  const std::string project = sample_copy("first.vsp");
  const std::string before = read_bytes(project);
  const std::string target = dir + "\\second.vsp";
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, child = nullptr;
  ASSERT_NO_FATAL_FAILURE(
      save_through_the_menu(p, ID_FILE_SAVE_AS, project, before, target, "save as: ", "second", main, child));

  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  EXPECT_TRUE(wait_trace("save: " + target + " ok")) << shown_dialogs(p) << trace_text();
  EXPECT_EQ(read_bytes(project), before);

  ::PostMessageA(child, WM_CLOSE, 0, 0);
  ASSERT_TRUE(wait_trace("document closed: no frame left")) << shown_dialogs(p) << trace_text();
  ::DeleteFileA(trace.c_str());
  ::PostMessageA(main, WM_COMMAND, ID_FILE_MRU_FILE1, 0);
  EXPECT_TRUE(wait_trace("open: " + target + " ok")) << shown_dialogs(p) << trace_text();
  close_and_wait(p);
}

// File > Save As Template writes the project as a template under the name chosen
// and the document goes on under it; the project file stays as it was.
TEST_F(KavraShell, SaveAsTemplateFromTheMenuWritesTheTemplate) {
  const std::string project = sample_copy("first.vsp");
  const std::string before = read_bytes(project);
  const std::string target = dir + "\\plan.vst";
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, child = nullptr;
  ASSERT_NO_FATAL_FAILURE(save_through_the_menu(p, ID_SAVE_AS_TEMPLATE, project, before, target,
                                                "save as template: ", "plan", main, child));
  close_and_wait(p);
}

// The text of a window as it holds it: wide, whatever the code page.
std::wstring wide_window_text(HWND w) {
  wchar_t text[512] = {};
  ::GetWindowTextW(w, text, static_cast<int>(std::size(text)));
  return text;
}

// File > Open of a project whose name lies outside the ANSI code page, its name
// typed into the dialog as a keyboard gives it: the project opens, the
// document's caption shows its name whole, and so does the next start sheet.
TEST_F(KavraShell, FileOpenTakesANameOutsideTheAnsiCodePageAndTheCaptionShowsItWhole) {
  struct Case {
    const char* file;
    const wchar_t* shown;
  };
  const Case cases[] = {
      {"\xC5\x81\xC3\xB3" "d\xC5\xBA-\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87.vsp", L"\u0141\u00F3d\u017A-\u017C\u00F3\u0142\u0107"},
      {"\xE5\xB7\xA5\xE7\xA8\x8B\xE8\xA8\x88\xE7\x94\xBB.vsp", L"\u5DE5\u7A0B\u8A08\u753B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string project = sample_copy(c.file);
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "", trace);
    ASSERT_NO_FATAL_FAILURE(cancel_start_sheet(p));
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_FILE_OPEN, 0);
    HWND dialog = wait_file_dialog(p);
    ASSERT_NE(dialog, nullptr) << trace_text();
    ::SetForegroundWindow(dialog);
    type_characters(wide(project));
    press({VK_RETURN});
    ASSERT_TRUE(wait_trace("open: " + project + " ok", 30s)) << shown_dialogs(p) << trace_text();
    HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
    HWND child = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(child, nullptr);
    EXPECT_NE(wide_window_text(child).find(c.shown), std::wstring::npos);
    close_and_wait(p);

    // the next start's sheet offers it among the recent projects, whole
    ::DeleteFileA(trace.c_str());
    Kavra_process next(exe, "", trace);
    ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
    HWND sheet = next.wait_sheet();
    ASSERT_NE(sheet, nullptr);
    std::vector<std::wstring> offered;
    for (HWND page = ::GetWindow(sheet, GW_CHILD); page; page = ::GetWindow(page, GW_HWNDNEXT))
      for (HWND list = ::FindWindowExA(page, nullptr, "ListBox", nullptr); list;
           list = ::FindWindowExA(page, list, "ListBox", nullptr))
        for (int i = 0; i < static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0)); ++i) {
          wchar_t item[512] = {};
          if (::SendMessageW(list, LB_GETTEXTLEN, i, 0) < 511) ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(item));
          offered.emplace_back(item);
        }
    EXPECT_TRUE(std::any_of(offered.begin(), offered.end(),
                            [&c](const std::wstring& o) { return o.find(c.shown) != std::wstring::npos; }))
        << offered.size() << " entries";
    ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    close_and_wait(next);
  }
}

// A Save As onto another project that cannot be written says so in a box centred on
// the program's window; the chosen file and the open project are both kept, and the
// window goes on with the project it had.
TEST_F(KavraShell, AFailedSaveAsKeepsTheChosenFileAndTheOpenProject) {
  const std::string project = sample_copy("mine.vsp");
  const std::string other = sample_copy("theirs.vsp");
  const std::string mine_before = read_bytes(project);
  const std::string theirs_before = read_bytes(other);
  // another program is saving it
  HANDLE lock = ::CreateFileW(wide(other + ".~lock").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  const std::string title = window_text(main);
  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE_AS, 0);
  HWND dialog = wait_file_dialog(p);
  ASSERT_NE(dialog, nullptr) << trace_text();
  choose_file(dialog, other);
  // the dialog asks whether to replace the file
  HWND ask = wait_message_box(p, "already exists");
  ASSERT_NE(ask, nullptr) << shown_dialogs(p);
  ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
  HWND box = wait_message_box(p, "another program", 30s);
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  const POINT at = centre(box), frame = centre(main);
  EXPECT_LE(std::abs(at.x - frame.x), 2) << at.x << " against " << frame.x;
  EXPECT_LE(std::abs(at.y - frame.y), 2) << at.y << " against " << frame.y;
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("save as: " + project + " failed")) << trace_text();
  ::CloseHandle(lock);
  EXPECT_EQ(read_bytes(other), theirs_before);
  EXPECT_EQ(read_bytes(project), mine_before);
  EXPECT_EQ(window_text(main), title);
  close_and_wait(p);
}

// Help > About names the product and closes with OK; the program goes on.
TEST_F(KavraShell, HelpAboutNamesTheProductAndCloses) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_APP_ABOUT, 0);
  HWND about = p.wait_dialog(IDC_ABOUT_PRODUCT);
  ASSERT_NE(about, nullptr) << trace_text();
  EXPECT_NE(window_text(::GetDlgItem(about, IDC_ABOUT_PRODUCT)).find("Kavra 10.1"), std::string::npos)
      << dialog_texts(about);
  EXPECT_FALSE(::IsWindowEnabled(main));
  ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(about); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(about));
  EXPECT_TRUE(::IsWindowEnabled(main));
  close_and_wait(p);
}

// The program that ends writes what each memory cache of its pooled classes
// holds to its trace, before its exit line; the caches are in balance.
TEST_F(KavraShell, TheEndingProgramTracesWhatItsMemoryCachesHold) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  close_and_wait(p);
  const std::string text = trace_text();
  const std::size_t exit_line = text.find("\nexit 0");
  ASSERT_NE(exit_line, std::string::npos) << text;
  std::vector<std::string> caches;
  for (std::size_t at = text.find("memory cache "); at != std::string::npos; at = text.find("memory cache ", at + 1)) {
    EXPECT_LT(at, exit_line) << "the report comes before the exit line";
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(line.find("more returned"), std::string::npos) << line;
    caches.push_back(line);
  }
  EXPECT_FALSE(caches.empty()) << text;
}

// Help > Help without the product's help file in the repositories folder says
// which file is missing, in a box of the product; the program goes on.
TEST_F(KavraShell, HelpWithoutItsHelpFileSaysWhichFileIsMissing) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_HELP_TOPICS, 0);
  HWND box = wait_message_box(p, "Kavra.chm");
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  EXPECT_EQ(window_text(box), "Kavra 10.1");
  EXPECT_NE(dialog_texts(box).find("was not found"), std::string::npos) << dialog_texts(box);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// "Check for latest version" with no browser to take the page says so and names
// the page, over the About box, which stays up.
TEST_F(KavraShell, LatestVersionWithoutABrowserNamesThePage) {
  // Wine's browser launcher is given only a browser that does not exist
  HKEY key = nullptr;
  ASSERT_EQ(::RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\Wine\\WineBrowser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &key, nullptr),
            ERROR_SUCCESS);
  char kept[512] = {};
  DWORD kept_size = sizeof kept;
  const bool had = ::RegQueryValueExA(key, "Browsers", nullptr, nullptr, reinterpret_cast<BYTE*>(kept), &kept_size) ==
                   ERROR_SUCCESS;
  const char none[] = "kavra-test-no-such-browser";
  ::RegSetValueExA(key, "Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(none), sizeof none);
  struct Restore {
    HKEY key;
    bool had;
    const char* value;
    DWORD size;
    ~Restore() {
      if (had)
        ::RegSetValueExA(key, "Browsers", 0, REG_SZ, reinterpret_cast<const BYTE*>(value), size);
      else
        ::RegDeleteValueA(key, "Browsers");
      ::RegCloseKey(key);
    }
  } restore{key, had, kept, kept_size};

  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_APP_ABOUT, 0);
  HWND about = p.wait_dialog(IDC_ABOUT_LATEST);
  ASSERT_NE(about, nullptr) << trace_text();
  ::PostMessageA(about, WM_COMMAND, IDC_ABOUT_LATEST, 0);
  HWND box = wait_message_box(p, "could not be opened");
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  EXPECT_NE(dialog_texts(box).find("https://"), std::string::npos) << dialog_texts(box);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(::IsWindow(about));
  ::PostMessageA(about, WM_COMMAND, IDOK, 0);
  close_and_wait(p);
}

// Help > Start Online Support without the support program beside kavra.exe says so
// in a box centred on the program's window; OK closes it and the program goes on.
TEST_F(KavraShell, OnlineSupportWithoutItsProgramSaysSoCentredOnTheWindow) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_START_ONLINE_SUPPORT, 0);
  HWND box = wait_message_box(p, "Could not find online support file");
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  EXPECT_EQ(window_text(box), "Kavra 10.1");
  const POINT at = centre(box), frame = centre(main);
  EXPECT_LE(std::abs(at.x - frame.x), 2) << at.x << " against " << frame.x;
  EXPECT_LE(std::abs(at.y - frame.y), 2) << at.y << " against " << frame.y;
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  for (int i = 0; i < 100 && ::IsWindow(box); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(box));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

}  // namespace

namespace {

using namespace kavra_test;

TEST_F(KavraShell, ControlSSavesFromTheKeyboard) {
  const std::string project = sample_copy("keys.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("table painted")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  press({VK_CONTROL, 'S'});
  EXPECT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
  close_and_wait(p);
}

// A change undone with Ctrl+Z is not in the saved project; Edit > Redo makes it
// again and the next save holds it.
TEST_F(KavraShell, UndoFromTheKeyboardAndRedoFromTheEditMenu) {
  const std::string project = sample_copy("undo.vsp");
  // the week's name once the project is opened headless: the check names an
  // unknown item (and fails the run) only when the name differs
  const auto week_is = [&](const std::string& name) {
    Kavra_process check(exe,
                        "\"" + project + "\" /e \"If WorkWeek.Name <> \\\"" + name + "\\\" Then x = NotThat.Name\" /q",
                        dir + "\\check.txt");
    return check.wait_exit(60s) == 0;
  };
  Kavra_process p(exe, "\"" + project + "\" /e \"WorkWeek.Name = \\\"Changed\\\"\"", trace);
  ASSERT_TRUE(wait_trace("table painted")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());
  press({VK_CONTROL, 'Z'});
  ASSERT_TRUE(input.taken());
  press({VK_CONTROL, 'S'});
  ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
  EXPECT_TRUE(week_is("Five-day week"));

  ::DeleteFileA(trace.c_str());
  ::PostMessageA(main, WM_COMMAND, ID_EDIT_REDO, 0);
  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
  EXPECT_TRUE(week_is("Changed"));
  close_and_wait(p);
}

// A copy of the sample whose "Desktop" item lists the road's activities: the
// main window works as a desktop of window entries. Empty when it could not be made.
std::string with_desktop(const std::string& sample, const std::string& path) {
  kernel::Store_archive archive;
  const std::string bin = windows_path(build_folder() + "/bin");
  if (archive.open(sample, bin, 0) != kernel::open_loaded) return {};
  kernel::qStore& store = archive.store();
  kernel::qType* type = store.resources().add_type(902, "DesktopSettings", "", 0);
  if (!type || !type->add_property({"Source", kernel::Property_kind::string, kernel::Property_value(std::string()), ""}))
    return {};
  kernel::qItem* desktop = store.create_item(*type, "Desktop");
  if (!desktop || !store.set_property(*desktop, "Source", kernel::Property_value(std::string("Road.Activities"))))
    return {};
  return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
}

// A left click a few pixels above the bottom left corner of a window's client area.
void click_near_bottom(HWND w) {
  RECT rc{};
  ::GetClientRect(w, &rc);
  POINT at{rc.left + 10, rc.bottom - 6};
  ::ClientToScreen(w, &at);
  click_screen(at);
}

HWND find_below(HWND parent, const char* class_name) { return tree_view_test::find_descendant(parent, class_name); }

bool shown_below(HWND parent, const char* class_name) {
  const HWND w = find_below(parent, class_name);
  return w && ::IsWindowVisible(w);
}

// Once a window of the class shows below the frame, or after a while.
bool wait_shown(HWND frame, const char* class_name) {
  for (int i = 0; i < 200 && !shown_below(frame, class_name); ++i) std::this_thread::sleep_for(50ms);
  return shown_below(frame, class_name);
}

// The page layout holds a table of its own: only its grid tells the two apart.
bool page_shown(HWND frame) { return wait_shown(frame, "VQXYGridView"); }

bool table_shown(HWND frame) {
  for (int i = 0; i < 200 && shown_below(frame, "VQXYGridView"); ++i) std::this_thread::sleep_for(50ms);
  return !shown_below(frame, "VQXYGridView") && shown_below(frame, "SpreadsheetWndClass");
}

// On a desktop, Ctrl+Tab goes back to the entry visited before: from the page
// layout to the road's table, and again to the page layout.
TEST_F(KavraShell, ControlTabSwitchesBetweenTheLastTwoEntriesOfTheDesktop) {
  const std::string project = with_desktop(sample, dir + "\\desktop.vsp");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_desktop_page_layout(p, main, frame, tree));
  ASSERT_TRUE(wait_shown(frame, "VQXYGridView"));
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());
  // the user's click into the explorer's blank space below its items gives it the focus
  click_near_bottom(tree);
  ASSERT_TRUE(input.taken());
  press({VK_CONTROL, VK_TAB});
  EXPECT_TRUE(wait_shown(frame, "SpreadsheetWndClass")) << window_text(main) << "\n" << trace_text();
  EXPECT_FALSE(shown_below(frame, "VQXYGridView"));
  press({VK_CONTROL, VK_TAB});
  EXPECT_TRUE(wait_shown(frame, "VQXYGridView")) << trace_text();
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}


// The shown window buttons in the message bar, left to right.
std::vector<HWND> window_buttons(HWND main) {
  std::vector<std::pair<int, HWND>> found;
  HWND bar = ::FindWindowExA(main, nullptr, "msctls_statusbar32", nullptr);
  for (HWND c = bar ? ::GetWindow(bar, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT rc{};
    ::GetWindowRect(c, &rc);
    POINT left{rc.left, rc.top};
    ::ScreenToClient(bar, &left);
    char name[32] = {};
    ::GetClassNameA(c, name, sizeof name);
    if (::IsWindowVisible(c) && left.x >= 150 && std::string(name) == "VQPushButton") found.push_back({rc.left, c});
  }
  std::sort(found.begin(), found.end());
  std::vector<HWND> out;
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

// The desktop's window buttons and Alt+arrows as the user uses them: a click on
// an entry's button brings it back, a click on the current entry's button goes
// to the entry visited before, Alt+Left / Alt+Right walk the buttons and a
// button's context menu closes its entry.
TEST_F(KavraShell, WindowButtonsAndAltArrowsSwitchAndCloseTheDesktopsEntries) {
  const std::string project = with_desktop(sample, dir + "\\buttons.vsp");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_desktop_page_layout(p, main, frame, tree));
  ASSERT_TRUE(page_shown(frame));
  std::vector<HWND> buttons;
  for (int i = 0; i < 100 && (buttons = window_buttons(main)).size() < 2; ++i) std::this_thread::sleep_for(50ms);
  const auto described = [&] {
    std::string out;
    for (HWND b : window_buttons(main)) {
      char name[64] = {};
      ::GetClassNameA(b, name, sizeof name);
      RECT rc{};
      ::GetWindowRect(b, &rc);
      out += std::string(name) + " " + std::to_string(rc.left) + ".." + std::to_string(rc.right) + "\n";
    }
    return out;
  };
  // the table's entry first, the page layout's after it
  ASSERT_EQ(buttons.size(), 2u) << described();
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());

  click_screen(centre(buttons[0]));
  EXPECT_TRUE(table_shown(frame)) << trace_text();
  // the table is the current entry now: its button goes back to the page layout
  buttons = window_buttons(main);
  ASSERT_EQ(buttons.size(), 2u);
  click_screen(centre(buttons[0]));
  EXPECT_TRUE(page_shown(frame)) << trace_text();
  EXPECT_TRUE(p.running());

  buttons = window_buttons(main);
  ASSERT_EQ(buttons.size(), 2u);
  // going back did not count as a visit of the page layout and left the table
  // unvisited: the page layout's own button finds no earlier entry and shows the desktop
  click_screen(centre(buttons[1]));
  for (int i = 0; i < 200 && ::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(frame)) << trace_text();
  EXPECT_EQ(window_buttons(main).size(), 2u);
  buttons = window_buttons(main);
  ASSERT_EQ(buttons.size(), 2u);
  click_screen(centre(buttons[0]));
  for (int i = 0; i < 200 && !::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(::IsWindowVisible(frame));
  EXPECT_TRUE(table_shown(frame)) << trace_text();

  click_near_bottom(tree);
  ASSERT_TRUE(input.taken());
  press({VK_MENU, VK_RIGHT});
  EXPECT_TRUE(page_shown(frame)) << trace_text();
  press({VK_MENU, VK_LEFT});
  EXPECT_TRUE(table_shown(frame)) << trace_text();

  // a button's context menu: "Close item" of the page layout, which has no entry
  // visited before it, shows the desktop; closing the table, the last entry, too
  const auto close_item = [&](HWND button) {
    right_click_screen(centre(button));
    HWND menu = nullptr;
    for (int i = 0; i < 100 && !(menu = p.find_window("#32768")); ++i) std::this_thread::sleep_for(50ms);
    if (!menu) return false;
    // the menu's loop takes the keys
    if (!input.taken()) return false;
    press({VK_DOWN});
    press({VK_RETURN});
    return true;
  };
  buttons = window_buttons(main);
  ASSERT_EQ(buttons.size(), 2u);
  ASSERT_TRUE(close_item(buttons[1])) << "no context menu";
  for (int i = 0; i < 100 && window_buttons(main).size() != 1; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(window_buttons(main).size(), 1u) << described();
  // the page layout had no entry visited before it: the desktop shows
  for (int i = 0; i < 200 && ::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(frame)) << trace_text();
  ASSERT_TRUE(close_item(window_buttons(main).front())) << "no context menu";
  for (int i = 0; i < 100 && !window_buttons(main).empty(); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(window_buttons(main).empty()) << described();
  for (int i = 0; i < 200 && ::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(frame));
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// The caption buttons of the explorer's info bar on a desktop, clicked with the
// mouse: close ends the current entry (the page layout; the table it was
// opened after comes back), minimise puts the table away and the desktop shows.
TEST_F(KavraShell, TheInfoBarsCloseAndMinimiseButtonsActOnTheCurrentEntry) {
  const std::string project = with_desktop(sample, dir + "\\info_bar.vsp");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_desktop_page_layout(p, main, frame, tree));
  ASSERT_TRUE(page_shown(frame));
  for (int i = 0; i < 100 && window_buttons(main).size() < 2; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(window_buttons(main).size(), 2u);
  const HWND bar = find_below(frame, "VQInfoBarCtrl");
  ASSERT_NE(bar, nullptr);
  EXPECT_TRUE(::IsWindowVisible(bar));
  // close, minimise and dot, right to left
  std::vector<std::pair<LONG, HWND>> found;
  for (HWND c = ::GetWindow(bar, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
    RECT rc{};
    ::GetWindowRect(c, &rc);
    if (::IsWindowVisible(c)) found.emplace_back(-rc.left, c);
  }
  std::sort(found.begin(), found.end());
  ASSERT_EQ(found.size(), 3u);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));

  click_screen(centre(found[0].second));
  for (int i = 0; i < 100 && window_buttons(main).size() != 1; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(window_buttons(main).size(), 1u) << trace_text();
  EXPECT_TRUE(table_shown(frame)) << trace_text();

  click_screen(centre(found[1].second));
  for (int i = 0; i < 200 && ::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(frame)) << "the desktop shows\n" << trace_text();
  EXPECT_EQ(window_buttons(main).size(), 1u) << "minimised, not closed";
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// Basic registers the sample's info bar template for the project
// (system.RegisterInfoBar): its visibility sensor hides the bar while the
// explorer shows an activity whose name is empty, and shows it for a location.
TEST_F(KavraShell, TheInfoBarTemplateRegisteredFromBasicHidesTheBarForAnUnnamedItem) {
  const std::string project = sample_copy("info_bar_template.vsp");
  const std::string code = R"(r = system.RegisterInfoBar(7001) : A11.Name = \"\")";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\"", trace, errors);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  ASSERT_TRUE(wait_trace("info bar template 7001: ")) << trace_text() << error_text();
  HWND frame = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  HWND tree = find_below(frame, "SysTreeView32");
  HWND bar = find_below(frame, "VQInfoBarCtrl");
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(bar, nullptr);
  const auto select = [&](const std::string& name) {
    std::vector<std::pair<std::string, HTREEITEM>> nodes = tree_view_test::remote_nodes_below(tree, p.id(), nullptr);
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      if (nodes[i].first == name) {
        ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(nodes[i].second));
        return true;
      }
      ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(nodes[i].second));
      for (const auto& below : tree_view_test::remote_nodes_below(tree, p.id(), nodes[i].second)) {
        ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(below.second));
        for (const auto& deeper : tree_view_test::remote_nodes_below(tree, p.id(), below.second))
          if (deeper.first == name) {
            ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(deeper.second));
            return true;
          }
      }
    }
    return false;
  };
  ASSERT_TRUE(select("A11")) << "A11 is not listed";
  for (int i = 0; i < 200 && ::IsWindowVisible(bar); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(bar)) << trace_text();
  ASSERT_TRUE(select("L1")) << "L1 is not listed";
  for (int i = 0; i < 200 && !::IsWindowVisible(bar); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(::IsWindowVisible(bar)) << trace_text();
  EXPECT_TRUE(p.running());
  close_unsaved(p);
}

// The Window menu of a desktop lists its entries by their items' display texts
// with their icons; closing an entry that is not current but has none
// visited before it shows the desktop.
TEST_F(KavraShell, TheDesktopsWindowMenuShowsItsEntriesAndClosingTheFirstVisitedShowsTheDesktop) {
  const std::string project = with_desktop(sample, dir + "\\menu.vsp");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_desktop_page_layout(p, main, frame, tree));
  std::vector<HWND> buttons;
  for (int i = 0; i < 100 && (buttons = window_buttons(main)).size() < 2; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(buttons.size(), 2u);
  ::SetForegroundWindow(main);
  press({VK_MENU, 'W'});
  ASSERT_TRUE(wait_trace("desktop window menu: ")) << trace_text();
  const std::string text = trace_text();
  const std::string listed = text.substr(text.rfind("desktop window menu: "));
  EXPECT_NE(listed.find("Road (icon "), std::string::npos) << listed;
  EXPECT_NE(listed.find("RoadPlanPage (icon "), std::string::npos) << listed;
  press({VK_ESCAPE});
  press({VK_ESCAPE});

  // the table's entry, visited first, is not the current one
  right_click_screen(centre(buttons[0]));
  HWND menu = nullptr;
  for (int i = 0; i < 100 && !(menu = p.find_window("#32768")); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_NE(menu, nullptr) << "no context menu";
  std::this_thread::sleep_for(200ms);
  press({VK_DOWN});
  press({VK_RETURN});
  for (int i = 0; i < 100 && window_buttons(main).size() != 1; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(window_buttons(main).size(), 1u);
  for (int i = 0; i < 200 && ::IsWindowVisible(frame); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(frame)) << trace_text();
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// On a desktop, History Back and Forward follow the visits: after Alt+Left made
// the road's table current again, Back (Ctrl+B) brings the page layout back
// although its entry lies after the table's, Forward (Ctrl+Shift+T) the table
// again, the window buttons' checks following; Back from the page layout finds
// no earlier visit and leaves it shown.
TEST_F(KavraShell, HistoryBackAndForwardOnADesktopFollowTheVisits) {
  const std::string project = with_desktop(sample, dir + "\\history.vsp");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_desktop_page_layout(p, main, frame, tree));
  ASSERT_TRUE(page_shown(frame));
  for (int i = 0; i < 100 && window_buttons(main).size() < 2; ++i) std::this_thread::sleep_for(50ms);
  // the table's entry first, the page layout's after it
  ASSERT_EQ(window_buttons(main).size(), 2u);
  EXPECT_EQ(button_checks("01"), "01");
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());
  click_near_bottom(tree);
  ASSERT_TRUE(input.taken());
  press({VK_MENU, VK_LEFT});
  ASSERT_TRUE(table_shown(frame)) << trace_text();
  EXPECT_EQ(button_checks("10"), "10");

  press({VK_CONTROL, 'B'});
  EXPECT_TRUE(page_shown(frame)) << trace_text();
  EXPECT_EQ(button_checks("01"), "01");

  press({VK_CONTROL, VK_SHIFT, 'T'});
  EXPECT_TRUE(table_shown(frame)) << trace_text();
  EXPECT_EQ(button_checks("10"), "10");

  press({VK_CONTROL, 'B'});
  ASSERT_TRUE(page_shown(frame)) << trace_text();
  EXPECT_EQ(button_checks("01"), "01");
  // going back was no visit: the table's last visit is later than the page
  // layout's, and nothing was visited before it
  press({VK_CONTROL, 'B'});
  ASSERT_TRUE(input.taken());
  EXPECT_TRUE(page_shown(frame)) << trace_text();
  EXPECT_TRUE(::IsWindowVisible(frame));
  EXPECT_EQ(button_checks("01"), "01");
  EXPECT_EQ(window_buttons(main).size(), 2u);
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// The view's commands in the project's Basic, run headless on the opened road:
// each case's code runs through (exit 0) or stops the run with an error.
TEST_F(KavraShell, TheViewsBasicCommandsAnswerItsExplorersPagesAndRefuseUnusableArguments) {
  const std::string project = sample_copy("commands.vsp");
  struct Case {
    const char* code;
    bool runs;
  };
  const Case cases[] = {
      {"If CZeriVidView.GetActivePage().Name <> \"Activities Gantt\" Then x = NotThat.Name", true},
      {"If CZeriVidView.GetPage(\"Activities Gantt\").Name <> \"Activities Gantt\" Then x = NotThat.Name", true},
      {"If CZeriVidView.GetExplorerTree().GetActivePage().Name <> \"Activities Gantt\" Then x = NotThat.Name", true},
      {"CZeriVidView.SetActive()", true},
      {"x = CZeriVidView.GetPage(3)", false},
      {"x = CZeriVidView.GetPage()", false},
      {"x = CZeriVidView.GetPage(\"Activities Gantt\", 1)", false},
      {"x = CZeriVidView.GetPage(\"Properties\")", false},
      {"x = CZeriVidView.GetActivePage(1)", false},
      // the table's page is no run-time page: it has no controls to answer
      {"x = CZeriVidView.GetActivePage().GetControl(\"NameEdit\")", false},
      // the tree of the whole store: its path is the prefix "http:\" alone
      {"If Len(CZeriVidView.GetRootPath()) <> 6 Then x = NotThat.Name", true},
      {"CZeriVidView.SetRootPath(L2)", true},
      {"CZeriVidView.SetRootPath(Nothing)", true},
      {"x = CZeriVidView.GetRootPath(1)", false},
      {"CZeriVidView.SetRootPath(3)", false},
      {"CZeriVidView.SetRootPath()", false},
      {"CZeriVidView.SetRootPath(L2, L3)", false},
  };
  for (const Case& c : cases) {
    std::string code = c.code;
    std::string quoted;
    for (char ch : code) quoted += ch == '"' ? std::string("\\\"") : std::string(1, ch);
    Kavra_process run(exe, "\"" + project + "\" /e \"" + quoted + "\" /q", trace);
    const int exit = run.wait_exit(60s);
    EXPECT_EQ(exit == 0, c.runs) << c.code << "\n" << trace_text();
    ::DeleteFileA(trace.c_str());
  }
}

}  // namespace

namespace {

// View > Add toolbar makes a bar and its store item; Export toolbar preset
// asks first and a "No" keeps nothing; the project saved and opened again
// brings both bars back.
TEST_F(KavraShell, AnAddedToolbarIsExportedAndComesBackWithTheProject) {
  const std::string project = sample_copy("bars.vsp");
  {
    Kavra_process p(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    ASSERT_TRUE(wait_trace("user bars restored: 1 records, 1 placed")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_ADD_TOOLBAR, 0);
    ASSERT_TRUE(wait_trace("toolbar added: 2 records")) << trace_text();
    const auto export_answered = [&](int answer) {
      ::PostMessageA(main, WM_COMMAND, ID_EXPORT_TOOLBAR_PRESET, 0);
      HWND ask = wait_message_box(p, "Are you sure to overwrite toolbars in database ?");
      ASSERT_NE(ask, nullptr) << shown_dialogs(p);
      ::PostMessageA(ask, WM_COMMAND, answer, 0);
      for (int i = 0; i < 200 && ::IsWindow(ask); ++i) std::this_thread::sleep_for(50ms);
      ASSERT_FALSE(::IsWindow(ask));
    };
    ASSERT_NO_FATAL_FAILURE(export_answered(IDNO));
    ASSERT_NO_FATAL_FAILURE(export_answered(IDYES));
    ASSERT_TRUE(wait_trace("toolbar preset saved: 2 records")) << trace_text();
    const std::string t = trace_text();
    EXPECT_EQ(t.find("toolbar preset saved"), t.rfind("toolbar preset saved")) << "the declined export saved";
    ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
    ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
    close_and_wait(p);
  }
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  EXPECT_TRUE(wait_trace("user bars restored: 2 records, 2 placed")) << trace_text();
  close_and_wait(again);
}

}  // namespace
