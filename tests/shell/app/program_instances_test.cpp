// The real kavra.exe and the other running instances: a second start with the
// same project hands it to the first, records that break their own sizes and
// texts are refused with the program alive and the project unchanged, and the
// start sheet answers while it waits for a choice.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/kavra_process.h"

namespace {

using namespace kavra_test;

using KavraInstances = Kavra_program;

// The window and its children, one a line, for a failure's message.
std::string describe_windows(HWND window, int depth = 0) {
  std::string out;
  for (HWND w = window; w; w = depth ? ::GetWindow(w, GW_HWNDNEXT) : nullptr) {
    char cls[64] = {}, text[64] = {};
    ::GetClassNameA(w, cls, sizeof cls);
    ::GetWindowTextA(w, text, sizeof text);
    RECT rc{};
    ::GetWindowRect(w, &rc);
    out += std::string(static_cast<std::size_t>(depth) * 2, ' ') + cls + " \"" + text + "\" " +
           (::GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE ? "visible " : "hidden ") + std::to_string(rc.left) + "," +
           std::to_string(rc.top) + " " + std::to_string(rc.right - rc.left) + "x" +
           std::to_string(rc.bottom - rc.top) + "\n";
    if (depth < 3) out += describe_windows(::GetWindow(w, GW_CHILD), depth + 1);
    if (!depth) break;
  }
  return out;
}

bool answers(HWND window) {
  DWORD_PTR result = 0;
  return ::SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) != 0;
}

// Sends a WM_COPYDATA record; the answer, or -1 when the window did not answer.
LRESULT send_record(HWND window, ULONG_PTR data_word, const std::vector<std::uint8_t>& bytes) {
  COPYDATASTRUCT data{};
  data.dwData = data_word;
  data.cbData = static_cast<DWORD>(bytes.size());
  data.lpData = bytes.empty() ? nullptr : const_cast<std::uint8_t*>(bytes.data());
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 10000, &answer))
    return -1;
  return static_cast<LRESULT>(answer);
}

void put_text(std::vector<std::uint8_t>& bytes, std::size_t at, const std::string& text) {
  std::memcpy(bytes.data() + at, text.data(), text.size());
}

void put_u32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

TEST_F(KavraInstances, ASecondStartWithTheSameProjectHandsItToTheFirst) {
  const std::string project = sample_copy("handed.vsp");
  Kavra_process first(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = first.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);

  const std::string second_trace = dir + "\\second.txt";
  Kavra_process second(exe, "\"" + project + "\"", second_trace);
  ASSERT_TRUE(second.started());
  EXPECT_EQ(second.wait_exit(30s), 0) << read_text(second_trace);
  const std::string told = read_text(second_trace);
  EXPECT_NE(told.find("handed over: " + project), std::string::npos) << told;
  EXPECT_EQ(told.find("open: " + project), std::string::npos) << "the second instance opened the project itself";
  EXPECT_TRUE(first.running());
  EXPECT_TRUE(answers(main));

  // another project is not the first one's: that start opens it itself
  const std::string other = sample_copy("other.vsp");
  const std::string third_trace = dir + "\\third.txt";
  Kavra_process third(exe, "\"" + other + "\"", third_trace);
  ASSERT_TRUE(third.started());
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (read_text(third_trace).find("started") == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  EXPECT_NE(read_text(third_trace).find("open: " + other + " ok"), std::string::npos) << read_text(third_trace);
  EXPECT_TRUE(third.running());
  if (HWND w = third.find_window("ruDiruzMainWndClass")) ::PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(third.wait_exit(15s), 0) << read_text(third_trace);
  close_and_wait(first);
}

// A UTF-8 name in the code page's bytes; empty when the code page lacks a letter.
std::string ansi_bytes(const std::string& utf8) {
  const std::wstring w = wide(utf8);
  BOOL lost = FALSE;
  char out[600] = {};
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, w.data(), static_cast<int>(w.size()), out,
                                      sizeof out, nullptr, &lost);
  return n > 0 && !lost ? std::string(out, static_cast<std::size_t>(n)) : std::string();
}

// The records between instances hold their texts in the ANSI code page: a project
// whose name the code page holds is asked for in its bytes (the same name's UTF-8
// bytes name another file), and one whose name it lacks is still handed over by a
// second start.
TEST_F(KavraInstances, ProjectsNamedOutsideAsciiAreAskedForInTheCodePagesBytes) {
  const std::string cafe = sample_copy("caf\xC3\xA9 plan.vsp");
  Kavra_process first(exe, "\"" + cafe + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = first.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  const std::string text = trace_text(), mark = "default repository: ";
  const std::size_t at = text.find(mark);
  ASSERT_NE(at, std::string::npos) << text;
  const std::string repository = text.substr(at + mark.size(), text.find('\n', at) - at - mark.size());
  const std::string folder = repository.substr(0, repository.rfind('\\'));
  const std::string ansi = ansi_bytes(cafe);
  ASSERT_FALSE(ansi.empty()) << "the code page has no e acute";
  struct Case {
    const char* what;
    std::string path;
    LRESULT answer;
  };
  std::vector<Case> cases = {{"the code page's bytes", ansi, 1}};
  if (ansi != cafe) cases.push_back({"UTF-8 bytes name another file", cafe, 0});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::uint8_t> query(521, 0);
    query[0] = 1;
    put_text(query, 1, folder);
    put_text(query, 261, c.path);
    EXPECT_EQ(send_record(main, 0, query), c.answer);
  }
  close_and_wait(first);

  // a name the code page cannot hold: a second start still hands it over
  const std::string plan = sample_copy("\xE5\xB7\xA5\xE7\xA8\x8B\xE8\xA8\x88\xE7\x94\xBB.vsp");
  const std::string plan_trace = dir + "\\plan.txt";
  Kavra_process shown(exe, "\"" + plan + "\"", plan_trace);
  const auto until = std::chrono::steady_clock::now() + 30s;
  while (read_text(plan_trace).find("started") == std::string::npos && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(50ms);
  ASSERT_NE(read_text(plan_trace).find("open: " + plan + " ok"), std::string::npos) << read_text(plan_trace);
  const std::string second_trace = dir + "\\second.txt";
  Kavra_process second(exe, "\"" + plan + "\"", second_trace);
  EXPECT_EQ(second.wait_exit(30s), 0) << read_text(second_trace);
  EXPECT_NE(read_text(second_trace).find("handed over: " + plan), std::string::npos) << read_text(second_trace);
  if (HWND w = shown.find_window("ruDiruzMainWndClass")) ::PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(shown.wait_exit(15s), 0) << read_text(plan_trace);
}

TEST_F(KavraInstances, BrokenOrForeignRecordsAreRefusedAndChangeNothing) {
  const std::string project = sample_copy("target.vsp");
  const std::string before = read_bytes(project);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);

  std::vector<std::uint8_t> unended(521, 'A');  // kind 1 whose texts never end
  unended[0] = 1;
  std::vector<std::uint8_t> short_query(520, 0);
  short_query[0] = 1;
  std::vector<std::uint8_t> login(766, 0);  // a well-formed login query, from a process that is not the program
  login[0] = 2;
  put_text(login, 1, "user");
  put_text(login, 256, "secret");
  put_text(login, 511, "db");
  std::vector<std::uint8_t> overcount(12 + 8, 0);  // a drop query that claims more items than it carries
  put_u32(overcount, 0, 3);
  put_u32(overcount, 8, 1000);
  std::vector<std::uint8_t> long_drop(12 + 4, 0);  // dropped bytes longer than the record
  put_u32(long_drop, 0, 4);
  put_u32(long_drop, 8, 0xFFFFFFF0u);
  std::vector<std::uint8_t> foreign_window(12 + 4, 0);  // items for a window that is not the program's
  put_u32(foreign_window, 0, 4);
  put_u32(foreign_window, 4, static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(::GetDesktopWindow())));
  put_u32(foreign_window, 8, 4);
  std::vector<std::uint8_t> unknown(16, 0);
  unknown[0] = 9;
  std::vector<std::uint8_t> valid_kind_one(521, 0);

  struct Case {
    const char* what;
    ULONG_PTR data_word;
    std::vector<std::uint8_t> bytes;
    const char* traced;  // the refusal the program names, when it names one
  };
  const Case cases[] = {
      {"no data", 0, {}, "copy data refused: no data"},
      {"data word set", 7, valid_kind_one, "copy data refused: the data word is not 0"},
      {"unknown kind", 0, unknown, "copy data refused: unknown kind"},
      {"kind 1 a byte short", 0, short_query, "copy data refused: the size does not fit the kind"},
      {"kind 1 texts not ended", 0, unended, "copy data refused: a text runs past its field"},
      {"login asked by another program", 0, login, "copy data refused: a login query from another program"},
      {"drop query count beyond the record", 0, overcount, nullptr},
      {"dropped bytes beyond the record", 0, long_drop, nullptr},
      {"items for a window of another process", 0, foreign_window, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(send_record(main, c.data_word, c.bytes), 0);
    if (c.traced) {
      EXPECT_TRUE(wait_trace(c.traced, 5s)) << trace_text();
    }
    ASSERT_TRUE(p.running());
    ASSERT_TRUE(answers(main));
  }
  EXPECT_EQ(trace_text().find("secret"), std::string::npos) << "the login reached the trace";
  // nothing changed: the project closes without asking to be saved, and its file is as it was
  close_and_wait(p);
  EXPECT_EQ(read_bytes(project), before);
}

TEST_F(KavraInstances, TheStartSheetOffersItsPagesAndAnswersWhileItWaits) {
  Kavra_process p(exe, "", trace);
  ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
  HWND sheet = p.wait_sheet();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(answers(sheet));
  HWND tabs = ::FindWindowExA(sheet, nullptr, WC_TABCONTROLA, nullptr);
  ASSERT_NE(tabs, nullptr);
  // new project, open project, open repository
  const int count = static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
  EXPECT_GE(count, 3);
  // every page has its list, and the first one is filled
  HWND page = ::GetWindow(sheet, GW_CHILD);
  HWND list = nullptr;
  for (; page && !list; page = ::GetWindow(page, GW_HWNDNEXT))
    list = ::FindWindowExA(page, nullptr, "ListBox", nullptr);
  ASSERT_NE(list, nullptr);
  EXPECT_GE(::SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
  RECT rc{};
  ::GetWindowRect(sheet, &rc);
  EXPECT_GT(rc.right - rc.left, 200);
  // shown once its modal loop first finds nothing to do
  for (int i = 0; i < 100 && !::IsWindowVisible(sheet); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(::IsWindowVisible(sheet)) << describe_windows(sheet);

  // cancelled, it opens nothing and the program stays
  ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  EXPECT_TRUE(p.running());
  EXPECT_EQ(trace_text().find("open: "), std::string::npos) << trace_text();
  close_and_wait(p);
}

}  // namespace

namespace {

using namespace kavra_test;

// A window below `root` (or one of the process's mini frames) with that text.
HWND find_descendant(HWND root, const char* text) {
  struct Search {
    const char* text;
    HWND found;
  } search{text, nullptr};
  ::EnumChildWindows(
      root,
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        char t[64] = {};
        ::GetWindowTextA(w, t, sizeof t);
        if (std::strcmp(t, s->text) != 0) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

TEST_F(KavraInstances, TheProjectsPanelDocksBesideTheViewsAndFloatsWhenToggled) {
  // a copy of its own: a plain start with the shared sample would be handed to another test's instance
  const std::string project = sample_copy("panels.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND panel = find_descendant(main, "Planning");
  ASSERT_NE(panel, nullptr) << "the project's panel was not made";
  EXPECT_TRUE(::IsWindowVisible(panel));
  // docked on the right of the frame's client area
  RECT client{}, bar{};
  ::GetClientRect(main, &client);
  ::MapWindowPoints(main, nullptr, reinterpret_cast<POINT*>(&client), 2);
  ::GetWindowRect(panel, &bar);
  EXPECT_GE(bar.left, (client.left + client.right) / 2);
  EXPECT_LE(bar.right, client.right + 1);
  // its one page has one tab
  HWND tabs = ::FindWindowExA(panel, nullptr, WC_TABCONTROLA, nullptr);
  ASSERT_NE(tabs, nullptr);
  EXPECT_EQ(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 1);

  // its command hides it, and the next one shows it floating
  const int id = ::GetDlgCtrlID(panel);
  ::SendMessageA(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
  EXPECT_FALSE(::IsWindowVisible(panel));
  ::SendMessageA(main, WM_COMMAND, static_cast<WPARAM>(id), 0);
  EXPECT_TRUE(::IsWindowVisible(panel)) << describe_windows(::GetAncestor(panel, GA_ROOT));
  EXPECT_NE(::GetAncestor(panel, GA_ROOT), main) << "the panel did not float";
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

}  // namespace
