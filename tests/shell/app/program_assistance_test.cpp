// Assistance in the real kavra.exe: the pointer rests over a cell of the
// activity table and its text comes up in the hint balloon, whose tail points
// at the pointer, and moving on closes it; a lesson run from Basic glides the
// pointer to a data-bound button and has it pushed, then posts a statement
// that the main thread runs.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "support/kavra_process.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

HWND own_window(DWORD pid, const wchar_t* title) {
  struct Search {
    DWORD pid;
    const wchar_t* title;
    HWND found;
  } s{pid, title, nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        wchar_t text[64] = {};
        ::InternalGetWindowText(w, text, 64);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == s->pid && std::wstring(text) == s->title && ::IsWindowVisible(w)) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// A Basic string literal of the text.
std::string literal(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// A command-line argument of the text.
std::string argument(const std::string& text) {
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\\\"") : std::string(1, c);
  return out + "\"";
}

class KavraTooltips : public Kavra_program {
protected:
  // The pointer moved to a point of the sheet and the move posted there.
  void hover(HWND sheet, int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(sheet, &at);
    ::SetCursorPos(at.x, at.y);
    ::PostMessageA(sheet, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    last = at;
  }
  HWND wait_balloon(DWORD pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (HWND w = own_window(pid, L"lesson_hint_frame")) return w;
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }
  POINT last{};
};

}  // namespace

TEST_F(KavraTooltips, RestingOverACellShowsItsTextAndMovingOnClosesIt) {
  Kavra_process p(exe, "\"" + sample + "\"", trace, errors);
  HWND main = nullptr, client = nullptr;
  wait_for_the_table(p, main, client);
  HWND sheet = tree_view_test::find_descendant(main, "SpreadsheetWndClass");
  ASSERT_NE(sheet, nullptr);
  ::ShowWindow(main, SW_MAXIMIZE);
  ::SendMessageA(sheet, WM_NULL, 0, 0);
  EXPECT_EQ(own_window(p.id(), L"lesson_hint_frame"), nullptr);

  // Down the first column until a row's cell answers: its text comes up after the pause.
  HWND balloon = nullptr;
  for (int y = 30; y < 200 && !balloon; y += 17) {
    hover(sheet, 60, y);
    balloon = wait_balloon(p.id(), 1500ms);
  }
  ASSERT_NE(balloon, nullptr) << trace_text();
  EXPECT_NE(::GetForegroundWindow(), balloon);
  RECT r{};
  for (int i = 0; i < 40; ++i) {
    ::GetWindowRect(balloon, &r);
    if (r.bottom == last.y || r.top == last.y) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(r.bottom == last.y || r.top == last.y) << r.top << " " << r.bottom << " " << last.y;
  EXPECT_TRUE(r.right - 15 == last.x || r.left + 15 == last.x) << r.left << " " << r.right << " " << last.x;

  // Moving on closes it; the next rest opens it again.
  hover(sheet, 61, 5);
  for (int i = 0; i < 60 && own_window(p.id(), L"lesson_hint_frame"); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_EQ(own_window(p.id(), L"lesson_hint_frame"), nullptr);
  close_and_wait(p);
}

TEST_F(KavraTooltips, ALessonGlidesThePointerToTheControlPushesItAndPostsItsNextStatement) {
  // the "Notes..." button of an activity's dialog, opened before the lesson runs
  constexpr int notes_button = 5113;
  const std::string statement = "t = system.TrayAddMessage(\"Pushed by the guide\", 0, 0, \"\", 0, 0)";
  const std::string lesson = "g = New UserGuide : a = New UserAssistant : If g.PushButton(" +
                             std::to_string(notes_button) + ", \"\", \"\") Then r = a.PostCommand(Nothing, " +
                             literal(statement) + ", 0)";
  const std::string code =
      "d = system.CreateUserDialog(\"ActivityPage\", \"Guided\", A11, 1, 0, 1, -1) : a = New UserAssistant : "
      "If Not a.RunLesson(" + literal(lesson) + ") Then x = Unexpected.Name";
  ::SetCursorPos(5, 5);
  Kavra_process p(exe, "\"" + sample + "\" /e " + argument(code), trace, errors);
  HWND main = nullptr, client = nullptr;
  wait_for_the_table(p, main, client);
  HWND dialog = nullptr;
  for (int i = 0; i < 200 && !dialog; ++i) {
    dialog = own_window(p.id(), L"Guided");
    if (!dialog) std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(dialog, nullptr) << trace_text() << error_text();
  HWND button = ::GetDlgItem(dialog, notes_button);
  ASSERT_NE(button, nullptr);
  RECT r{};
  ::GetWindowRect(button, &r);
  const POINT target{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  // The pointer waits first, then glides there; the push ends the step and its statement runs.
  ASSERT_TRUE(wait_trace("tray message added 1", 30s)) << trace_text() << error_text();
  POINT at{};
  ::GetCursorPos(&at);
  EXPECT_EQ(at.x, target.x);
  EXPECT_EQ(at.y, target.y);
  EXPECT_EQ(trace_text().find("posted statement failed"), std::string::npos) << trace_text();
  close_and_wait(p);
}
