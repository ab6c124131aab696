// The real kavra.exe with the files it is given and the runs nobody watches: two
// instances saving one file at once, files of the user beside the project, names
// outside the ANSI code page, read-only files, save errors, headless runs and their
// exit status, settings files that cannot be read, and closing a project.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <tuple>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "support/kavra_process.h"

#include "shell/resources/resource.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

class KavraFiles : public Kavra_program {
protected:
  // A Basic statement on the command line, its quotes escaped for the program's parser.
  static std::string name_week(const std::string& name) { return "/e \"WorkWeek.Name = \\\"" + name + "\\\"\""; }

  // Opens `project` headless and checks that its week is named `name`: the check
  // names an unknown item (and fails the run) only when the name differs.
  int week_name_is(const std::string& project, const std::string& name) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\" /e \"If WorkWeek.Name <> \\\"" + name + "\\\" Then x = NotThat.Name\" /q",
                    trace, errors);
    return p.wait_exit(60s);
  }

  // The names in the test's folder that a save leaves only while it runs.
  std::vector<std::string> save_leftovers() {
    std::vector<std::string> found;
    WIN32_FIND_DATAW data;
    HANDLE h = ::FindFirstFileW(wide(dir + "\\*").c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return found;
    do {
      const std::wstring name = data.cFileName;
      if (name.find(L".~") != std::wstring::npos) found.emplace_back(name.begin(), name.end());
    } while (::FindNextFileW(h, &data));
    ::FindClose(h);
    return found;
  }

  std::string bin_folder() { return windows_path(build_folder() + "/bin"); }

  // The sample with 100,000 more activities: large enough that its saves take a while.
  std::string big_project() {
    const std::string big = dir + "\\big.vsp";
    kernel::Store_archive archive;
    if (archive.open(sample, bin_folder(), 0) != kernel::open_loaded) return {};
    kernel::qStore& store = archive.store();
    kernel::qType* activity = store.GetEntityType("Activity");
    if (!activity) return {};
    for (int i = 0; i < 100000; ++i) {
      kernel::qItem* a = store.create_item(*activity);
      store.set_property(*a, "Name", kernel::Property_value("Activity " + std::to_string(i)));
    }
    return archive.save(big, 0, kernel::archive_option::save_as) == kernel::save_done ? big : std::string();
  }
};

// Two instances save as onto one target, the second started just after the first,
// round after round for a bounded time. The target is always a whole project that
// opens; each instance either says it saved or is told another one was saving; one
// that said it saved is never lost to a torn file.
TEST_F(KavraFiles, TwoInstancesSavingAsOntoOneTargetNeverTearIt) {
  const std::string big = big_project();
  ASSERT_FALSE(big.empty());
  const std::string target = dir + "\\target.vsp";
  const auto until = std::chrono::steady_clock::now() + 120s;
  int rounds = 0, contested = 0;
  // How much later the second instance starts; it follows the rounds so that the two
  // saves begin together (negative: the second starts first).
  std::chrono::milliseconds offset{0};
  while (rounds < 8 && std::chrono::steady_clock::now() < until) {
    ++rounds;
    const std::string trace_a = dir + "\\a.txt", trace_b = dir + "\\b.txt";
    const std::string err_a = dir + "\\a.err", err_b = dir + "\\b.err";
    ::DeleteFileA(trace_a.c_str());
    ::DeleteFileA(trace_b.c_str());
    const std::string args_a = "\"" + big + "\" " + name_week("A") + " /sa \"" + target + "\" /q";
    const std::string args_b = "\"" + big + "\" " + name_week("B") + " /sa \"" + target + "\" /q";
    int code_a, code_b;
    {
      std::unique_ptr<Kavra_process> a, b;
      if (offset.count() >= 0) {
        a = std::make_unique<Kavra_process>(exe, args_a, trace_a, err_a);
        std::this_thread::sleep_for(offset);
        b = std::make_unique<Kavra_process>(exe, args_b, trace_b, err_b);
      } else {
        b = std::make_unique<Kavra_process>(exe, args_b, trace_b, err_b);
        std::this_thread::sleep_for(-offset);
        a = std::make_unique<Kavra_process>(exe, args_a, trace_a, err_a);
      }
      const auto launched = std::chrono::steady_clock::now();
      std::chrono::steady_clock::time_point save_a{}, save_b{};
      const decltype(save_a) none{};
      while ((a->running() || b->running()) && std::chrono::steady_clock::now() < launched + 120s) {
        const auto now = std::chrono::steady_clock::now();
        const std::string ta = read_text(trace_a), tb = read_text(trace_b);
        if (save_a == none && ta.find("batch: save as") != std::string::npos) save_a = now;
        if (save_b == none && tb.find("batch: save as") != std::string::npos) save_b = now;
        std::this_thread::sleep_for(2ms);
      }

      // Half a step towards saves that begin together: the start-up times vary.
      if (save_a != none && save_b != none)
        offset += std::chrono::duration_cast<std::chrono::milliseconds>(save_a - save_b) / 2;
      code_a = a->wait_exit(10s);
      code_b = b->wait_exit(10s);
    }
    ASSERT_NE(code_a, -1) << "the first instance did not end";
    ASSERT_NE(code_b, -1) << "the second instance did not end";
    const bool ok_a = code_a == 0, ok_b = code_b == 0;
    for (const auto& [ok, code, t, e] :
         {std::tuple{ok_a, code_a, trace_a, err_a}, std::tuple{ok_b, code_b, trace_b, err_b}}) {
      if (ok) {
        EXPECT_NE(read_text(t).find("save as: " + target + " ok"), std::string::npos) << read_text(t);
      } else {
        EXPECT_EQ(code, 3) << read_text(t);
        EXPECT_NE(read_text(e).find("another program was saving the same file"), std::string::npos) << read_text(e);
        EXPECT_EQ(read_text(t).find("save as: " + target + " ok"), std::string::npos) << "a false success";
      }
    }
    ASSERT_TRUE(ok_a || ok_b) << "round " << rounds;
    if (!ok_a || !ok_b) ++contested;
    // The target is whole, and it is the work of an instance that said it saved.
    const bool is_a = week_name_is(target, "A") == 0;
    const bool is_b = !is_a && week_name_is(target, "B") == 0;
    ASSERT_TRUE(is_a || is_b) << "round " << rounds << ": the target does not open as either save\n" << trace_text();
    EXPECT_TRUE(is_a ? ok_a : ok_b) << "round " << rounds << ": the file holds the save that failed";
    EXPECT_TRUE(save_leftovers().empty()) << save_leftovers().front();
  }
  std::printf("%d rounds, %d with one instance refused, last offset %lld ms\n", rounds, contested,
              static_cast<long long>(offset.count()));
}

// A save killed while it runs loses nothing (the target is the old file, whole) and
// holds nothing: the next save goes through and leaves nothing behind.
TEST_F(KavraFiles, ASaveKilledWhileItRunsLosesAndHoldsNothing) {
  const std::string big = big_project();
  ASSERT_FALSE(big.empty());
  const std::string target = sample_copy("killed.vsp");
  const std::string before = read_bytes(target);
  {
    Kavra_process p(exe, "\"" + big + "\" /sa \"" + target + "\" /q", trace, errors);
    ASSERT_TRUE(wait_trace("batch: save as", 60s)) << trace_text();
    std::this_thread::sleep_for(40ms);
  }  // killed here, unless it was quicker
  const std::string after = read_bytes(target);
  EXPECT_TRUE(after == before || week_name_is(target, "Five-day week") == 0) << "the target is torn";
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + sample + "\" " + name_week("Again") + " /sa \"" + target + "\" /q", trace, errors);
  EXPECT_EQ(again.wait_exit(60s), 0) << trace_text() << error_text();
  EXPECT_EQ(week_name_is(target, "Again"), 0) << trace_text();
  EXPECT_TRUE(save_leftovers().empty()) << save_leftovers().front();
}

// While another program holds the save of a file, a save of it is refused and says
// so; once that save is over the same save goes through.
TEST_F(KavraFiles, ASaveHeldByAnotherProgramIsRefusedUntilItEnds) {
  const std::string target = dir + "\\held.vsp";
  ASSERT_TRUE(write_bytes(target, "the other program's file"));
  HANDLE lock = ::CreateFileW(wide(target + ".~lock").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  ASSERT_NE(lock, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  ::WriteFile(lock, "kavra save lock\n", 16, &written, nullptr);
  {
    Kavra_process p(exe, "\"" + sample + "\" /sa \"" + target + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 3) << trace_text();
    EXPECT_NE(error_text().find("another program was saving the same file"), std::string::npos) << error_text();
    EXPECT_EQ(read_bytes(target), "the other program's file");
  }
  ::CloseHandle(lock);
  ::DeleteFileA(trace.c_str());
  Kavra_process p(exe, "\"" + sample + "\" /sa \"" + target + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  EXPECT_EQ(week_name_is(target, "Five-day week"), 0) << trace_text();
}

// A user's own file named like the old fixed temporary file is never touched; what
// an interrupted save left beside the project goes at the next save.
TEST_F(KavraFiles, TheUsersFilesBesideTheProjectSurviveAndLeftoversGo) {
  const std::string own = sample_copy("own.vsp");
  ASSERT_TRUE(write_bytes(own + ".tmp", "the user's own notes"));
  ASSERT_TRUE(write_bytes(own + ".~0badf00d.tmp", std::string(4 << 20, 'x')));
  Kavra_process p(exe, "\"" + own + "\" " + name_week("Saved") + " /s /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  EXPECT_EQ(read_bytes(own + ".tmp"), "the user's own notes");
  EXPECT_FALSE(file_exists(own + ".~0badf00d.tmp"));
  EXPECT_TRUE(save_leftovers().empty());
  EXPECT_EQ(week_name_is(own, "Saved"), 0) << trace_text();
}

// Names outside the ANSI code page reach the file system as they are; a look-alike
// of the code page is never opened or written instead.
TEST_F(KavraFiles, NamesOutsideTheAnsiCodePageAreKeptExactly) {
  struct Case {
    const char* what;
    std::string open;        // the project opened
    std::string look_alike;  // a different file the code page would map it to
    std::string save_as;     // saved under this name
  };
  const Case cases[] = {
      {"Polish", "\xC5\xBB\xC3\xB3\xC5\x82w.vsp", "Z\xC3\xB3lw.vsp", "kopia \xC4\x85\xC4\x99 \xCE\xA9.vsp"},
      {"Japanese", "\xE6\x97\xA5\xE6\x9C\xAC plan.vsp", "?? plan.vsp", "\xE6\x97\xA5\xE6\x9C\xAC copy.vsp"},
  };
  for (const Case& c : cases) {
    const std::string project = dir + "\\" + c.open;
    ASSERT_TRUE(copy_file(sample, project)) << c.what;
    const std::string look_alike = dir + "\\" + c.look_alike;
    const bool has_look_alike = c.look_alike.find('?') == std::string::npos;
    if (has_look_alike) {
      ASSERT_TRUE(write_bytes(look_alike, "a different file"));
    }
    const std::string out = dir + "\\" + c.save_as;
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\" " + name_week(c.what) + " /sa \"" + out + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 0) << c.what << "\n" << trace_text() << error_text();
    EXPECT_NE(trace_text().find("save as: " + out + " ok"), std::string::npos) << c.what << "\n" << trace_text();
    EXPECT_TRUE(file_exists(out)) << c.what;
    if (has_look_alike) {
      EXPECT_EQ(read_bytes(look_alike), "a different file") << c.what;
    }
    EXPECT_EQ(week_name_is(out, c.what), 0) << c.what << "\n" << trace_text();
  }
}

// A name that is not valid text (a lone surrogate) is refused with a message, not
// changed into another name; the batch fails.
TEST_F(KavraFiles, ACommandLineNameThatIsNotTextIsRefused) {
  const std::wstring bad = L"\"" + wide(dir) + L"\\bad\xD800.vsp\" /s /q";
  Kavra_process p(exe, bad, trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 2) << trace_text();
  EXPECT_NE(error_text().find("of the command line is not valid text"), std::string::npos) << error_text();
}

// A read-only project is neither replaced by a batch Save As nor made writable by a
// save in place; both runs fail and say why.
TEST_F(KavraFiles, ReadOnlyProjectsAreNotReplaced) {
  const std::string locked = sample_copy("locked.vsp");
  const std::string before = read_bytes(locked);
  ASSERT_TRUE(::SetFileAttributesW(wide(locked).c_str(), FILE_ATTRIBUTE_READONLY));
  struct Case {
    const char* what;
    std::string arguments;
    const char* said;
  };
  const Case cases[] = {
      {"save in place", "\"" + locked + "\" " + name_week("Changed") + " /s /q", "because it is read-only"},
      {"save as onto it", "\"" + sample + "\" " + name_week("Changed") + " /sa \"" + locked + "\" /q",
       "is read-only; it was not replaced"},
  };
  for (const Case& c : cases) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, c.arguments, trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 3) << c.what << "\n" << trace_text();
    EXPECT_NE(error_text().find(c.said), std::string::npos) << c.what << ": " << error_text();
    EXPECT_EQ(read_bytes(locked), before) << c.what;
    EXPECT_TRUE(::GetFileAttributesW(wide(locked).c_str()) & FILE_ATTRIBUTE_READONLY) << c.what;
  }
  ::SetFileAttributesW(wide(locked).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Save errors name the cause the system gave.
TEST_F(KavraFiles, SaveErrorsNameTheirCause) {
  ASSERT_TRUE(::CreateDirectoryA((dir + "\\taken.vsp").c_str(), nullptr));
  struct Case {
    const char* what;
    std::string target;
    const char* said;
  };
  const Case cases[] = {
      {"missing folder", dir + "\\no such folder\\plan.vsp", "because its folder does not exist"},
      {"a folder in the way", dir + "\\taken.vsp", "because a folder of that name is in the way"},
  };
  for (const Case& c : cases) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + sample + "\" /sa \"" + c.target + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 3) << c.what << "\n" << trace_text();
    const std::string e = error_text();
    EXPECT_NE(e.find(c.said), std::string::npos) << c.what << ": " << e;
    EXPECT_EQ(e.find("write protected or it is already opened"), std::string::npos) << c.what << ": " << e;
  }
}

// Runs with batch switches never wait for a person: each ends by itself, its
// messages on standard error, its exit status telling how it went.
TEST_F(KavraFiles, HeadlessRunsEndByThemselvesWithTheirStatus) {
  const std::string broken = dir + "\\broken.vsp";
  ASSERT_TRUE(write_bytes(broken, "this is not a store file at all"));
  struct Case {
    const char* what;
    std::string arguments;
    int status;
    const char* said;  // on standard error; empty for nothing
  };
  const Case cases[] = {
      {"quit alone", "/q", 0, ""},
      {"damaged project", "\"" + broken + "\" /q", 2, "broken.vsp could not be opened"},
      {"missing project", "\"" + dir + "\\absent.vsp\" /s /q", 2, "absent.vsp"},
      {"failing code", "\"" + sample + "\" /e \"x = Nothing.Here\" /q", 3, "the Basic code stopped"},
      {"failing save", "\"" + sample + "\" /sa \"" + dir + "\\none\\x.vsp\" /q", 3,
       "the project could not be saved as"},
      {"save as without a name", "\"" + sample + "\" /sa /q", 3, "no file name was given"},
  };
  for (const Case& c : cases) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, c.arguments, trace, errors);
    ASSERT_TRUE(p.started());
    EXPECT_EQ(p.wait_exit(60s), c.status) << c.what << "\n" << trace_text();
    const std::string e = error_text();
    if (*c.said) {
      EXPECT_NE(e.find(c.said), std::string::npos) << c.what << ": " << e;
      // the last line names the cause
      EXPECT_NE(e.find("failed: "), std::string::npos) << c.what << ": " << e;
    } else {
      EXPECT_EQ(e, "") << c.what;
    }
    EXPECT_EQ(p.find_window("#32770"), nullptr) << c.what << ": a message box waits";
  }
}

// A project that does not open is said in a box; no window of it shows, neither
// while the box is up nor after, where the start sheet offers what to do.
TEST_F(KavraFiles, AProjectThatDoesNotOpenShowsNoWindow) {
  const std::string broken = dir + "\\broken.vsp";
  ASSERT_TRUE(write_bytes(broken, "this is not a store file at all"));
  Kavra_process p(exe, "\"" + broken + "\"", trace);
  HWND box = p.wait_window_if("#32770", [](HWND w) {
    for (HWND c = ::GetWindow(w, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[512] = {};
      ::GetWindowTextA(c, text, sizeof text);
      if (std::string(text).find("could not be opened") != std::string::npos) return true;
    }
    return false;
  });
  ASSERT_NE(box, nullptr) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
  ASSERT_NE(client, nullptr);
  const auto shown_children = [client] {
    std::vector<std::string> shown;
    for (HWND c = ::GetWindow(client, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[256] = {};
      ::GetWindowTextA(c, text, sizeof text);
      if (::IsWindowVisible(c)) shown.push_back(text);
    }
    return shown;
  };
  EXPECT_EQ(shown_children(), std::vector<std::string>{}) << "while the box is up";
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
  EXPECT_EQ(shown_children(), std::vector<std::string>{}) << "after the box";
  cancel_start_sheet(p);
  close_and_wait(p);
}

// A settings file that cannot be read is said once, the run goes on with the
// defaults, and the file stays as it was. The program reads the settings beside
// itself, so it runs from a copy in the test's folder.
TEST_F(KavraFiles, UnreadableSettingsAreReportedAndKept) {
  const std::string program = dir + "\\kavra.exe";
  ASSERT_TRUE(copy_file(exe, program));
  std::string deep = "<RUDiruzEnvironment>";
  for (int i = 0; i < 5000; ++i) deep += "<section name=\"s\">";
  struct Case {
    const char* what;
    std::string content;
    const char* said;
  };
  const Case cases[] = {
      {"nested 5000 levels", deep, "nested more than 64 levels"},
      {"NUL bytes", std::string("<RUDiruzEnvironment>\0</RUDiruzEnvironment>", 42), "NUL bytes"},
      {"UTF-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10), "UTF-16"},
      {"not XML", "Projects=C:\\work", "not XML"},
  };
  const std::string settings = dir + "\\store_config.xml";
  for (const Case& c : cases) {
    ASSERT_TRUE(write_bytes(settings, c.content));
    ::DeleteFileA(trace.c_str());
    Kavra_process p(program, "/q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 0) << c.what << "\n" << trace_text();
    const std::string e = error_text();
    EXPECT_NE(e.find(c.said), std::string::npos) << c.what << ": " << e;
    EXPECT_NE(e.find("default settings are used"), std::string::npos) << c.what << ": " << e;
    EXPECT_EQ(read_bytes(settings), c.content) << c.what;
  }
  // Someone at the screen sees the message in a box, once.
  ASSERT_TRUE(write_bytes(settings, deep));
  ::DeleteFileA(trace.c_str());
  Kavra_process p(program, "", trace);
  HWND box = p.wait_window("#32770");
  ASSERT_NE(box, nullptr) << trace_text();
  EXPECT_NE(trace_text().find("message: The settings file"), std::string::npos) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  // The copy has no default repository beside it: that is said next, in its own box.
  ASSERT_TRUE(wait_trace("message: The default repository")) << trace_text();
  HWND second = nullptr;
  for (int tries = 0; tries < 200 && !(second = p.find_window("#32770")); ++tries) std::this_thread::sleep_for(50ms);
  ASSERT_NE(second, nullptr) << trace_text();
  ::PostMessageA(second, WM_COMMAND, IDOK, 0);
  cancel_start_sheet(p);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  close_and_wait(p);
  const std::string t = trace_text();
  EXPECT_EQ(t.find("message: The settings file"), t.rfind("message: The settings file")) << "said more than once";
  EXPECT_EQ(read_bytes(settings), deep);
}

// The project's window: its close button closes the project. Nothing of it stays on
// screen, scrolling it no longer reads its store, and Save has nothing to write.
TEST_F(KavraFiles, ClosingTheDocumentWindowClosesTheProjectWhole) {
  const std::string project = sample_copy("window.vsp");
  const std::string before = read_bytes(project);
  for (const char* how : {"close button", "Ctrl+F4"}) {
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
    HWND child = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(child, nullptr);
    if (std::string(how) == "Ctrl+F4")
      ::PostMessageA(child, WM_SYSCOMMAND, SC_CLOSE, 0);
    else
      ::PostMessageA(child, WM_CLOSE, 0, 0);
    ASSERT_TRUE(wait_trace("document window closed: the project closes")) << how << "\n" << trace_text();
    ASSERT_TRUE(wait_trace("document closed: no frame left")) << how << "\n" << trace_text();
    EXPECT_FALSE(::IsWindow(child)) << how;
    EXPECT_EQ(::GetWindow(client, GW_CHILD), nullptr) << how << ": a window of the closed project stays";
    // The wheel over what was the table, and File > Save, with the project closed.
    ::SendMessageA(main, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA * 3)), MAKELPARAM(200, 200));
    ::SendMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_TRUE(p.running()) << how;
    close_and_wait(p);
    EXPECT_EQ(read_bytes(project), before) << how << ": the closed project was written";
  }
  // And it opens as it was.
  EXPECT_EQ(week_name_is(project, "Five-day week"), 0) << trace_text();
}

// A changed project is offered for saving before it closes, whether its window or
// the main window is closed; the answer decides what is kept.
TEST_F(KavraFiles, AChangedProjectIsOfferedForSavingBeforeItCloses) {
  struct Case {
    const char* what;
    bool main_window;
    int answer;
    const char* week;  // the project's week name afterwards
  };
  const Case cases[] = {
      {"main window, yes", true, IDYES, "Changed"},
      {"main window, no", true, IDNO, "Five-day week"},
      {"document window, yes", false, IDYES, "Changed"},
  };
  for (const Case& c : cases) {
    const std::string project = sample_copy("changed.vsp");
    ::DeleteFileA(trace.c_str());
    // The change comes from the command line; without "q" the program then waits for a person.
    Kavra_process p(exe, "\"" + project + "\" " + name_week("Changed"), trace);
    ASSERT_TRUE(wait_trace("started")) << c.what << "\n" << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    if (c.main_window) {
      ::PostMessageA(main, WM_CLOSE, 0, 0);
    } else {
      HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
      ASSERT_NE(client, nullptr);
      ::PostMessageA(::GetWindow(client, GW_CHILD), WM_CLOSE, 0, 0);
    }
    HWND box = p.wait_window("#32770");
    ASSERT_NE(box, nullptr) << c.what << ": no question\n" << trace_text();
    EXPECT_NE(trace_text().find("message: Save changes to"), std::string::npos) << trace_text();
    ::PostMessageA(box, WM_COMMAND, c.answer, 0);
    if (c.main_window) {
      EXPECT_EQ(p.wait_exit(30s), 0) << c.what << "\n" << trace_text();
    } else {
      ASSERT_TRUE(wait_trace("document closed: no frame left")) << c.what << "\n" << trace_text();
      close_and_wait(p);
    }
    EXPECT_EQ(week_name_is(project, c.week), 0) << c.what << "\n" << trace_text();
  }
}

}  // namespace
