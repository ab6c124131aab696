// The Basic debugger in the real kavra.exe: F9 in the sample's module
// SampleTools sets a breakpoint in CompleteActivity; the activity's
// "Mark as complete" button runs it, the debugger window stops there with
// the line marked in its source pane and listed in its breakpoints pane, F10
// steps to the next line and F5 runs on, so the activity is complete. On a
// display (KAVRA_SHOT_OUT names the file) the stopped debugger is kept as a
// picture. The time from F10 to the repainted next line is printed. In the
// same module Ctrl+F12 after a procedure's header lists what it reads,
// writes and calls, and Tab the other views of it; Ctrl+Space in a
// procedure offers its parameters.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

// Ids of the debugger window's panes.
constexpr int location_id = 33172, stack_id = 33301, breakpoints_id = 1294, source_id = 33308,
              call_stack_grid_id = 1202, output_id = 33304, immediate_id = 33306;

// A window of the debugger by its id, in its bars and pages too.
HWND descendant(HWND parent, int id) {
  struct Search {
    int id;
    HWND found = nullptr;
  } search{id};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        if (::GetDlgCtrlID(w) != s->id) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

HWND visible_descendant(HWND parent, const char* class_name) {
  struct Search {
    const char* name;
    HWND found = nullptr;
  } search{class_name};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        ::GetClassNameA(w, name, sizeof name);
        if (std::string(name) == s->name && ::IsWindowVisible(w)) {
          s->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// WM_GETTEXT: the text of another process's edit box too.
std::string text_of(HWND w) {
  char buf[512] = {};
  ::SendMessageA(w, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
  return buf;
}

std::vector<std::string> visible_captions(HWND toolbar) {
  std::vector<std::string> out;
  for (HWND b = ::GetWindow(toolbar, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT))
    if (::IsWindowVisible(b)) out.push_back(text_of(b));
  return out;
}

HWND visible_button(HWND toolbar, const std::string& caption) {
  for (HWND b = ::GetWindow(toolbar, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT))
    if (::IsWindowVisible(b) && text_of(b) == caption) return b;
  return nullptr;
}

POINT centre(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

class KavraDebugger : public Kavra_program {
protected:
  static HTREEITEM find(HWND tree, DWORD process, HTREEITEM under, const std::string& wanted, int depth = 0) {
    for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, process, under)) {
      if (text == wanted) return node;
      if (depth >= 2) continue;
      ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
      if (HTREEITEM deeper = find(tree, process, node, wanted, depth + 1)) return deeper;
    }
    return nullptr;
  }
  void settle() { ASSERT_TRUE(input && input->taken()) << trace_text(); }
  void keys(std::initializer_list<WORD> k) {
    press(k);
    settle();
  }
  std::vector<std::wstring> list_rows(HWND list) {
    std::vector<std::wstring> rows;
    const LRESULT n = ::SendMessageW(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i) {
      wchar_t text[256] = {};
      ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      rows.emplace_back(text);
    }
    return rows;
  }
  // The rows of the browse level that has the keys, read with them: from the
  // first row, Ctrl+C copies each row's name and Down goes on; one more
  // copy after the rows finds the last again (the list has no more).
  std::vector<std::string> browse_rows(std::size_t count) {
    kavra_test::Clipboard_turn turn;
    std::vector<std::string> rows;
    for (std::size_t i = 0; i < count + 1; ++i) keys({VK_UP});
    keys({VK_HOME});
    for (std::size_t i = 0; i < count + 1; ++i) {
      kavra_test::put_clipboard_text("-");
      keys({VK_CONTROL, 'C'});
      std::string text;
      if (!wait_until([&] { return (text = kavra_test::clipboard_text()) != "-"; })) break;
      rows.push_back(text);
      keys({VK_DOWN});
    }
    if (rows.size() == count + 1 && rows[count] == rows[count - 1]) rows.pop_back();
    return rows;
  }
  static HWND shown_browse_level(DWORD process) {
    return find_process_window(process, "BrowseInfoWndClass", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
  }
  // The sample's module in the explorer's editor, the caret on a line.
  void open_module_at(Kavra_process& p, HWND& main, HWND& frame, HWND& tree, HWND& editor, const wchar_t* line) {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    tree = tree_view_test::find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM module = find(tree, p.id(), nullptr, "SampleTools");
    ASSERT_NE(module, nullptr);
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(module));
    ASSERT_TRUE(wait_until([&] { return (editor = visible_descendant(frame, "VQEditTextCtrl")) != nullptr; }))
        << trace_text();
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
    input.emplace(main);
    ASSERT_TRUE(input->joined());
    POINT at{120, 6};
    ::ClientToScreen(editor, &at);
    click_screen(at);
    settle();
    ASSERT_TRUE(wait_until([&] { return ::GetFocus() == editor; })) << "the click gives the editor the focus";
    keys({VK_CONTROL, 'G'});
    ASSERT_TRUE(wait_until([&] {
      return find_process_window(p.id(), "#32770", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }) != nullptr;
    })) << trace_text();
    type_characters(line);
    settle();
    keys({VK_RETURN});
  }
  std::optional<Joined_input> input;
};

TEST_F(KavraDebugger, F9InTheSampleModuleStopsTheActivitysOperationThereF10StepsAndF5RunsOn) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr;

  // The module in the explorer's editor; F9 on line 11, "a.PercentComplete = 100".
  HWND editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_module_at(p, main, frame, tree, editor, L"11"));
  keys({VK_F9});

  // A11's links page; its "Mark as complete" button runs CompleteActivity.
  HTREEITEM a11 = find(tree, p.id(), nullptr, "A11");
  ASSERT_NE(a11, nullptr);
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a11));
  HWND tabs = nullptr;
  ASSERT_TRUE(wait_until([&] {
    tabs = tree_view_test::find_descendant(frame, "SysTabControl32");
    return tabs && ::IsWindowVisible(tabs) && ::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0) == 3;
  }, 20s)) << trace_text();
  ::SendMessageA(tabs, 0x1330 /* TCM_SETCURFOCUS */, 2, 0);
  HWND toolbar = nullptr, complete = nullptr;
  ASSERT_TRUE(wait_until([&] {
    toolbar = tree_view_test::find_descendant(frame, "ContextToolbarWnd");
    return toolbar && (complete = visible_button(toolbar, "Mark as complete")) != nullptr;
  }, 20s)) << trace_text();
  ::SetForegroundWindow(main);
  click_screen(centre(complete));

  // The debugger stops on the line.
  HWND debugger = nullptr;
  ASSERT_TRUE(wait_until([&] {
    debugger = find_process_window(p.id(), "KavraBasicDebugger", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    return debugger && text_of(descendant(debugger, location_id)) == " SampleTools, line 11";
  }, 20s)) << "no stop: " << (debugger ? text_of(descendant(debugger, location_id)) : "no window") << "\n"
           << trace_text();
  // the "CallStack" bar is docked on a side of the frame and holds the call-stack page's grid (its rows
  // are the kernel's sheet, read in-process by the debugger window's own tests)
  HWND stack = descendant(debugger, stack_id);
  ASSERT_NE(stack, nullptr);
  EXPECT_TRUE(::IsWindowVisible(stack));
  const int side = ::GetDlgCtrlID(::GetParent(stack));
  EXPECT_TRUE(side >= 59419 && side <= 59422) << "in a dock bar of the frame, not " << side;
  EXPECT_NE(descendant(stack, call_stack_grid_id), nullptr);
  // the "Breakpoints" bar holds the breakpoints grid control (its cells are read in-process by the
  // debugger window's own tests; the next test double-clicks its row)
  HWND breakpoints = descendant(debugger, breakpoints_id);
  ASSERT_NE(breakpoints, nullptr);
  char control_class[64] = {};
  ::GetClassNameA(breakpoints, control_class, sizeof control_class);
  EXPECT_STREQ(control_class, "GridCtrl");
  EXPECT_TRUE(::IsWindowVisible(::GetWindow(breakpoints, GW_CHILD))) << "its grid";
  HWND source = ::GetDlgItem(debugger, source_id);
  ASSERT_NE(source, nullptr);

  if (const char* out = std::getenv("KAVRA_SHOT_OUT"); out && *out) {
    ::Sleep(500);
    RECT shown{};
    ::GetWindowRect(debugger, &shown);
    const screen_shot::Shot shot = screen_shot::take(shown);
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    // the source pane's marked line: a yellow band
    RECT pane{};
    ::GetWindowRect(source, &pane);
    const RECT in_shot{pane.left - shown.left, pane.top - shown.top, pane.right - shown.left, pane.bottom - shown.top};
    EXPECT_GT(screen_shot::share(shot, in_shot,
                                 [](COLORREF c) { return GetRValue(c) > 240 && GetGValue(c) > 220 && GetBValue(c) < 160; }),
              1)
        << "the execution line is marked";
  }

  // F10: the next line, timed to its repaint
  input.reset();
  ::SetForegroundWindow(debugger);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == debugger; }));
  input.emplace(debugger);
  ASSERT_TRUE(input->joined());
  const auto pressed = std::chrono::steady_clock::now();
  press({VK_F10});
  ASSERT_TRUE(wait_until([&] {
    RECT dirty{};
    return text_of(descendant(debugger, location_id)) == " SampleTools, line 12" &&
           !::GetUpdateRect(source, &dirty, FALSE);
  }, 10s)) << text_of(descendant(debugger, location_id));
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - pressed).count();
  std::printf("step to its repaint: %.1f ms\n", ms);
  RecordProperty("step_to_repaint_ms", std::to_string(ms));
  settle();

  // a command line of the immediate pane runs in the stopped frame
  click_screen(centre(descendant(debugger, immediate_id)));
  keys({VK_CONTROL, VK_END});
  type_characters(L"2 * 21");
  keys({VK_RETURN});
  HWND output = descendant(debugger, output_id);
  const auto last_output = [&] {
    const LRESULT n = ::SendMessageW(output, LB_GETCOUNT, 0, 0);
    wchar_t text[256] = {};
    if (n > 0) ::SendMessageW(output, LB_GETTEXT, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(text));
    return std::wstring(text);
  };
  EXPECT_TRUE(wait_until([&] { return last_output() == L">42"; }, 10s))
      << "the immediate line's answer: " << ::SendMessageW(output, LB_GETCOUNT, 0, 0) << " rows, the last "
      << [&] {
           const std::wstring w = last_output();
           return std::string(w.begin(), w.end());
         }();

  // F5 runs on: nothing is stopped, the activity is complete, its button goes
  keys({VK_F5});
  EXPECT_TRUE(wait_until([&] { return text_of(descendant(debugger, location_id)).empty(); }, 10s))
      << text_of(descendant(debugger, location_id));
  EXPECT_TRUE(wait_until([&] { return visible_button(toolbar, "Mark as complete") == nullptr; }, 20s))
      << "buttons: " << visible_captions(toolbar).size() << "\n" << trace_text();
  input.reset();
  close_unsaved(p);
}

// View > Debugger window opens the debugger without a stop: a double click
// on the first row of its breakpoints grid, the breakpoint set with F9,
// shows the module's page again in the explorer.
TEST_F(KavraDebugger, TheDebuggerWindowCommandListsTheBreakpointsAndADoubleClickShowsTheModule) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr, editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_module_at(p, main, frame, tree, editor, L"4"));
  keys({VK_F9});
  HTREEITEM a11 = find(tree, p.id(), nullptr, "A11");
  ASSERT_NE(a11, nullptr);
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a11));
  ASSERT_TRUE(wait_until([&] { return visible_descendant(frame, "VQEditTextCtrl") == nullptr; }, 20s));
  ::PostMessageA(main, WM_COMMAND, 33090 /* Debugger window */, 0);
  HWND debugger = nullptr;
  ASSERT_TRUE(wait_until([&] {
    debugger = find_process_window(p.id(), "KavraBasicDebugger", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    return debugger != nullptr;
  }, 20s)) << trace_text();
  HWND list = descendant(debugger, breakpoints_id);
  ASSERT_NE(list, nullptr);
  // the first row's middle: inside the control's frame, below the title row
  // (rows of 18 pixels under a title of 20)
  RECT client{};
  ::GetWindowRect(list, &client);
  const POINT at{client.left + 40, client.top + 1 + 20 + 9};
  input.reset();
  ::SetForegroundWindow(debugger);
  input.emplace(debugger);
  wait_out_double_click(at);
  INPUT in[5] = {mouse_input(at, MOUSEEVENTF_MOVE), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                 mouse_input(at, MOUSEEVENTF_LEFTUP), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                 mouse_input(at, MOUSEEVENTF_LEFTUP)};
  ::SendInput(5, in, sizeof(INPUT));
  settle();
  EXPECT_TRUE(wait_until([&] { return visible_descendant(frame, "VQEditTextCtrl") != nullptr; }, 20s))
      << "the module's page is shown again\n" << trace_text();
  input.reset();
  close_unsaved(p);
}

// Ctrl+F12 after CompleteActivity's header: its data impact, nothing
// reached from the running object (it works on its parameter); Tab four times
// back to the first view, now what its code touches; Escape closes the list
// (shown by the animator thread) and the editor has the keys again. F12 lists its calls, and Tab its callers.
TEST_F(KavraDebugger, CtrlF12InTheSampleModuleListsWhatTheProcedureReadsAndWritesAndTabTheOtherViews) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr, editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_module_at(p, main, frame, tree, editor, L"10"));
  keys({VK_END});
  press({VK_CONTROL, VK_F12});
  HWND list = nullptr;
  ASSERT_TRUE(wait_until([&] { return (list = shown_browse_level(p.id())) != nullptr; }))
      << "no browse list\n" << trace_text();
  EXPECT_NE(::GetWindowThreadProcessId(list, nullptr), ::GetWindowThreadProcessId(main, nullptr))
      << "the levels are the animator thread's";
  EXPECT_EQ(text_of(list), "browse_info_frame");
  const std::vector<std::string> bare{"Data Impact for: SampleTools::CompleteActivity", "READ:", "WRITE:", "CALLS:"};
  EXPECT_EQ(browse_rows(bare.size()), bare);
  keys({VK_TAB});
  EXPECT_EQ(browse_rows(bare.size()), bare) << "its dependencies";
  keys({VK_TAB});
  keys({VK_TAB});
  keys({VK_TAB});
  const std::vector<std::string> touched{"Data Impact for: SampleTools::CompleteActivity", "READ:", "PercentComplete",
                                         "WRITE:", "PercentComplete", "CALLS:"};
  EXPECT_EQ(browse_rows(touched.size()), touched);
  // Right on a datum opens nothing: one level stays
  keys({VK_RIGHT});
  EXPECT_EQ(shown_browse_level(p.id()), list);
  keys({VK_ESCAPE});
  EXPECT_TRUE(wait_until([&] { return !::IsWindow(list) || !::IsWindowVisible(list); }));
  EXPECT_TRUE(wait_until([&] { return ::GetFocus() == editor; }));
  // F12 there: what it calls; Tab: who calls it in Basic (the operation's
  // expression is no module)
  press({VK_F12});
  ASSERT_TRUE(wait_until([&] { return (list = shown_browse_level(p.id())) != nullptr; }))
      << "no browse list\n" << trace_text();
  EXPECT_EQ(browse_rows(1), (std::vector<std::string>{"CALLS of SampleTools::CompleteActivity"}));
  keys({VK_TAB});
  EXPECT_EQ(browse_rows(1), (std::vector<std::string>{"CALLERS of SampleTools::CompleteActivity"}));
  keys({VK_ESCAPE});
  EXPECT_TRUE(wait_until([&] { return !::IsWindow(list) || !::IsWindowVisible(list); }));
  EXPECT_TRUE(wait_until([&] { return ::GetFocus() == editor; }));
  input.reset();
  close_unsaved(p);
}

// Ctrl+Space after "fr" typed in SectionLength: its parameter fromKm is
// offered (no procedure or variable of the project starts so) in a list of
// the animator thread that leaves the keys to the editor and follows the typing; Down gives it the
// keys and Enter there writes the name over the word; after an operator
// nothing is offered; after "system." the system object's members are.
TEST_F(KavraDebugger, CtrlSpaceInTheSampleModuleOffersTheProceduresParameters) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr, tree = nullptr, editor = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_module_at(p, main, frame, tree, editor, L"4"));
  keys({VK_END});
  type_characters(L" * fr");
  settle();
  press({VK_CONTROL, VK_SPACE});
  const auto names_list = [&] { return shown_browse_level(p.id()); };
  HWND list = nullptr;
  ASSERT_TRUE(wait_until([&] { return (list = names_list()) != nullptr; })) << "no names list\n" << trace_text();
  EXPECT_NE(::GetWindowThreadProcessId(list, nullptr), ::GetWindowThreadProcessId(main, nullptr))
      << "the list is the animator thread's";
  // the keys stay the editor's: a letter typed goes into the word, the list follows in place
  EXPECT_EQ(::GetFocus(), editor);
  RECT shown_at{};
  ::GetWindowRect(list, &shown_at);
  keys({'O'});
  EXPECT_EQ(names_list(), list);
  RECT still_at{};
  ::GetWindowRect(list, &still_at);
  EXPECT_EQ(still_at.left, shown_at.left);
  EXPECT_EQ(still_at.top, shown_at.top);
  // Down gives the list the keys; there it offers fromKm alone, and Enter chooses
  keys({VK_DOWN});
  EXPECT_TRUE(wait_until([&] { return ::GetFocus() != editor && ::IsChild(list, ::GetFocus()); }));
  EXPECT_EQ(names_list(), list);
  EXPECT_EQ(browse_rows(1), (std::vector<std::string>{"fromKm"}));
  keys({VK_RETURN});
  EXPECT_TRUE(wait_until([&] { return !::IsWindowVisible(list); }));
  EXPECT_TRUE(wait_until([&] { return ::GetFocus() == editor; }));
  // the word is complete now: " *" and Ctrl+Space offer nothing
  type_characters(L" *");
  settle();
  press({VK_CONTROL, VK_SPACE});
  settle();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(names_list(), nullptr);
  EXPECT_EQ(::GetFocus(), editor);
  // the line is a statement again before the program closes
  type_characters(L" 2");
  settle();
  // after "system." the system object's members
  type_characters(L" + system.newsh");
  settle();
  ASSERT_TRUE(wait_until([&] { return (list = names_list()) != nullptr; })) << "no system members\n" << trace_text();
  keys({VK_DOWN});
  EXPECT_TRUE(wait_until([&] { return ::IsChild(list, ::GetFocus()); }));
  EXPECT_EQ(browse_rows(1), (std::vector<std::string>{"NewSheet"}));
  keys({VK_RETURN});
  EXPECT_TRUE(wait_until([&] { return ::GetFocus() == editor; }));
  settle();
  input.reset();
  close_unsaved(p);
}

}  // namespace
