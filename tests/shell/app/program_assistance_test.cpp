// Tooltips in the real kavra.exe: the pointer rests over a cell of the
// activity table and its text comes up in the hint balloon, whose tail points
// at the pointer; moving on closes it.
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
