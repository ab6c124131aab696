// The expand-to-level dialog under Wine: its template, its focus on showing,
// its answers, and the table's expand-to-level commands asking through it.
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>

#include "spreadsheet/window/win/expand_level_dialog.h"
#include "spreadsheet/window/expand_level_dialog_res.h"
#include "support/sample_control.h"

namespace {

// What a thread timer does with the dialog once it shows: it looks at it,
// types and presses a button.
struct Dialog_script {
  std::function<void(HWND)> act;
  HWND seen = nullptr;
  int ticks = 0;
};
Dialog_script* g_script = nullptr;

BOOL CALLBACK find_dialog(HWND hwnd, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK on_tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!g_script || !dialog) {
    if (g_script && ++g_script->ticks > 200) ::KillTimer(nullptr, id);  // never shown: DoModal answers
    return;
  }
  ::KillTimer(nullptr, id);
  g_script->seen = dialog;
  g_script->act(dialog);
}

// Runs `ask` with the script acting on the dialog it shows.
template <class Ask>
auto with_dialog(Dialog_script& script, Ask ask) {
  g_script = &script;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_tick);
  auto result = ask();
  ::KillTimer(nullptr, timer);
  g_script = nullptr;
  return result;
}

void type_and_press(HWND dialog, const char* text, int button) {
  ::SetDlgItemTextA(dialog, IDC_EXPAND_LEVEL, text);
  ::PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
}

TEST(ExpandToLevelDialog, ShowsTheLevelSelectedInItsFocusedFieldAndAnswersTheTypedText) {
  control_test::Parent parent;
  ASSERT_NE(parent.hwnd, nullptr);
  Expand_to_level_prompt prompt(CWnd::FromHandle(parent.hwnd));
  struct Seen {
    std::string caption = "?", text, label;
    bool focused = false;
    DWORD sel_start = 99, sel_end = 99;
    LRESULT limit = 0;
    RECT client{}, template_size{0, 0, 132, 56};
  } seen;
  Dialog_script script;
  script.act = [&](HWND dialog) {
    HWND edit = ::GetDlgItem(dialog, IDC_EXPAND_LEVEL);
    char buffer[64]{};
    ::GetWindowTextA(dialog, buffer, sizeof buffer);
    seen.caption = buffer;
    ::GetWindowTextA(edit, buffer, sizeof buffer);
    seen.text = buffer;
    seen.focused = ::GetFocus() == edit;
    ::SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&seen.sel_start), reinterpret_cast<LPARAM>(&seen.sel_end));
    seen.limit = ::SendMessageA(edit, EM_GETLIMITTEXT, 0, 0);
    ::GetClientRect(dialog, &seen.client);
    ::MapDialogRect(dialog, &seen.template_size);
    type_and_press(dialog, "3", IDOK);
  };
  std::string text = "unchanged";
  EXPECT_TRUE(with_dialog(script, [&] { return prompt.ask_level(text); }));
  ASSERT_NE(script.seen, nullptr);
  EXPECT_EQ(text, "3");
  EXPECT_EQ(seen.caption, "");
  EXPECT_EQ(seen.text, "1");
  EXPECT_TRUE(seen.focused);
  EXPECT_EQ(seen.sel_start, 0u);  // the whole text selected
  EXPECT_EQ(seen.sel_end, 1u);
  EXPECT_EQ(seen.limit, 2);  // two characters at most
  // the client area is the template's 132 x 56 dialog units
  EXPECT_EQ(seen.client.right, seen.template_size.right);
  EXPECT_EQ(seen.client.bottom, seen.template_size.bottom);
  EXPECT_FALSE(::IsWindow(script.seen));
  // the parent is enabled again once the dialog ends
  EXPECT_TRUE(::IsWindowEnabled(parent.hwnd));
}

TEST(ExpandToLevelDialog, CancelAnswersNothingAndOkTheTypedText) {
  control_test::Parent parent;
  Expand_to_level_prompt prompt(CWnd::FromHandle(parent.hwnd));
  struct Case {
    const char* typed;
    int button;
    bool answer;
    const char* text;
  } cases[] = {{"5", IDCANCEL, false, "unchanged"}, {"12", IDOK, true, "12"}, {"", IDOK, true, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Dialog_script script;
    script.act = [&](HWND dialog) { type_and_press(dialog, c.typed, c.button); };
    std::string text = "unchanged";
    EXPECT_EQ(with_dialog(script, [&] { return prompt.ask_level(text); }), c.answer);
    EXPECT_NE(script.seen, nullptr);
    EXPECT_EQ(text, c.text);
  }
}

// The sample's activity table in a control: its expand-to-level commands ask
// through the control's dialog.
class Expand_control : public control_test::Sample_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Sample_control::SetUp());
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  }
  int answer_with(const char* typed, int button) {
    Dialog_script script;
    script.act = [&](HWND dialog) { type_and_press(dialog, typed, button); };
    const int answer = with_dialog(script, [&] { return control->frame().table().presenter()->expand_to_level(); });
    EXPECT_NE(script.seen, nullptr);
    return answer;
  }
};

TEST_F(Expand_control, ExpandToLevelAsksTheLevelInTheControlsDialog) {
  Spreadsheet_table& table = control->frame().table();
  ASSERT_NE(table.presenter(), nullptr);
  const long all = table.total_rows();
  ASSERT_TRUE(table.presenter()->collapse_all());
  const long top_groups = table.total_rows();
  ASSERT_GT(top_groups, 0);
  ASSERT_LT(top_groups, all);
  EXPECT_EQ(answer_with("9", IDOK), 1);
  EXPECT_EQ(table.total_rows(), all);
  EXPECT_EQ(answer_with("1", IDCANCEL), 0);  // cancelled: nothing changes
  EXPECT_EQ(table.total_rows(), all);
  EXPECT_EQ(answer_with("1", IDOK), 1);
  EXPECT_EQ(table.total_rows(), top_groups);
  // a new presentation asks through the same dialog
  control->frame().close_presentation();
  ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  EXPECT_EQ(answer_with("1", IDCANCEL), 0);
}

}  // namespace
