// The sample's Basic module in the real kavra.exe: the explorer shows it in
// its editor; keys and the mouse edit it there; what is written back is
// saved with the project, compiled, and a compile error puts the caret on
// its line; a message line naming a module's line opens it there. Run on a
// display with KAVRA_SHOT_OUT set, the completion case keeps a picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/store/store_archive.h"
#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/screen_shot.h"
#include "support/status_bar_text.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

const std::string module_text =
    "' Small helpers of the sample project.\n"
    "Function SectionLength(fromKm, toKm)\n"
    "\tIf toKm > fromKm Then\n"
    "\t\tSectionLength = toKm - fromKm\n"
    "\tElse\n"
    "\t\tSectionLength = fromKm - toKm\n"
    "\tEnd If\n"
    "End Function\n"
    "' Marks an activity's work as all done.\n"
    "Function CompleteActivity(a)\n"
    "\ta.PercentComplete = 100\n"
    "\tCompleteActivity = a.PercentComplete\n"
    "End Function\n";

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

std::string static_texts(HWND box) {
  std::string texts;
  ::EnumChildWindows(
      box,
      [](HWND w, LPARAM data) -> BOOL {
        char name[16] = {}, text[512] = {};
        ::GetClassNameA(w, name, sizeof name);
        if (std::string(name) == "Static" && ::GetWindowTextA(w, text, sizeof text) > 0)
          *reinterpret_cast<std::string*>(data) += text;
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&texts));
  return texts;
}

class KavraBasicEditor : public Kavra_program {
protected:
  // The sample open, its module's page shown from the explorer's tree and
  // the editor clicked into on its first line.
  void open_module(Kavra_process& p, const std::string& module = "SampleTools") {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    HWND frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    explorer_frame = frame;
    tree = tree_view_test::find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM node = nullptr;
    for (const auto& [text, item] : tree_view_test::remote_nodes_below(tree, p.id(), nullptr))
      if (text == module) node = item;
    ASSERT_NE(node, nullptr) << module << " is listed in the explorer";
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    ASSERT_TRUE(wait_until([&] { return (editor = visible_descendant(frame, "VQEditTextCtrl")) != nullptr; }))
        << trace_text();
    bar = tree_view_test::find_descendant(main, "msctls_statusbar32");
    ASSERT_NE(bar, nullptr);
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
    input.emplace(main);
    ASSERT_TRUE(input->joined());
    click_at(120, 6);
    ASSERT_TRUE(wait_until([&] { return ::GetFocus() == editor; })) << "the click gives the editor the focus";
  }
  void click_at(int x, int y) {
    POINT at{x, y};
    ::ClientToScreen(editor, &at);
    click_screen(at);
    settle();
  }
  void settle() { ASSERT_TRUE(input && input->taken()) << trace_text(); }
  void keys(std::initializer_list<WORD> k) {
    press(k);
    settle();
  }
  void text(std::wstring_view t) {
    type_characters(t);
    settle();
  }
  bool position_becomes(const std::string& expected) {
    return wait_until([&] { return status_bar_test::remote_pane_text(bar, pid, 1) == expected; }, 5s);
  }
  // A picture of the main window with `list` open, saved as `path`: the
  // list's place shows its entry in a framed cell, the editor's text has colours.
  void keep_picture(const char* path, HWND list) {
    RECT window{}, list_at{}, editor_at{};
    ::GetWindowRect(main, &window);
    ::GetWindowRect(list, &list_at);
    ::GetWindowRect(editor, &editor_at);
    // what was drawn may still be on its way to the display
    screen_shot::Shot shot = screen_shot::take(window);
    for (int i = 0; i < 20; ++i) {
      ::Sleep(200);
      screen_shot::Shot next = screen_shot::take(window);
      const bool same = next.rgb == shot.rgb;
      shot = std::move(next);
      if (same) break;
    }
    ASSERT_TRUE(screen_shot::save(shot, path)) << path;
    const auto in_shot = [&](RECT r) {
      return RECT{r.left - window.left, r.top - window.top, r.right - window.left, r.bottom - window.top};
    };
    // the entry: dark text on the list's white
    const RECT entry = in_shot(list_at);
    int ink = 0, paper = 0;
    for (int y = std::max<LONG>(entry.top, 0); y < std::min<LONG>(entry.bottom, shot.h); ++y)
      for (int x = std::max<LONG>(entry.left, 0); x < std::min<LONG>(entry.right, shot.w); ++x) {
        const COLORREF c = shot.at(x, y);
        const int sum = GetRValue(c) + GetGValue(c) + GetBValue(c);
        ink += sum < 200 ? 1 : 0;
        paper += sum > 750 ? 1 : 0;
      }
    EXPECT_GT(ink, 20) << "the entry's text shows";
    EXPECT_GT(paper, (entry.right - entry.left) * (entry.bottom - entry.top) / 2) << "the list shows";
    // keywords and the comment in colours of their own, beside the list
    const RECT text = in_shot(editor_at);
    int coloured = 0;
    for (int y = std::max<LONG>(text.top, 0); y < std::min<LONG>(text.bottom, shot.h); ++y)
      for (int x = std::max<LONG>(text.left, 0); x < std::min<LONG>(text.right, shot.w); ++x) {
        if (x >= entry.left && x < entry.right && y >= entry.top && y < entry.bottom) continue;
        const COLORREF c = shot.at(x, y);
        const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
        coloured += std::max({r, g, b}) - std::min({r, g, b}) > 100 ? 1 : 0;
      }
    EXPECT_GT(coloured, 100) << "the text is coloured";
  }
  // The module's text in a saved project.
  std::string saved_source(const std::string& path) {
    kernel::Store_archive archive;
    if (archive.open(path, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return "<not opened>";
    const kernel::qItem* item = archive.store().GetQItem("SampleTools");
    return item ? item->get_property_str("Source") : "<no module>";
  }

  HWND main = nullptr, tree = nullptr, editor = nullptr, bar = nullptr, explorer_frame = nullptr;
  DWORD pid = 0;
  std::optional<Joined_input> input;
};

TEST_F(KavraBasicEditor, TheModuleIsEditedWithKeysAndSavedWithTheProject) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  // the click put the caret into the first line, the pane shows where
  EXPECT_TRUE(wait_until([&] { return status_bar_test::remote_pane_text(bar, pid, 1).starts_with("Ln 1, Col "); }, 5s))
      << status_bar_test::remote_pane_text(bar, pid, 1);

  // Ctrl+G asks for a line and goes there.
  press({VK_CONTROL, 'G'});
  HWND go_to = nullptr;
  ASSERT_TRUE(wait_until([&] {
    go_to = find_process_window(p.id(), "#32770", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    return go_to != nullptr;
  })) << trace_text();
  char caption[64] = {};
  ::GetWindowTextA(go_to, caption, sizeof caption);
  EXPECT_STREQ(caption, "Go to line...");
  text(L"3");
  keys({VK_RETURN});
  EXPECT_TRUE(position_becomes("Ln 3, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);

  // The end of the text: a new function, Enter keeping the indentation.
  keys({VK_CONTROL, VK_END});
  EXPECT_TRUE(position_becomes("Ln 14, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  text(L"Function Twice(x)");
  keys({VK_RETURN});
  keys({VK_TAB});
  text(L"Twice = x * 2");
  keys({VK_RETURN});
  EXPECT_TRUE(position_becomes("Ln 16, Col 2")) << "Enter keeps the tab";
  keys({VK_BACK});
  text(L"End Function");
  keys({VK_RETURN});
  EXPECT_TRUE(position_becomes("Ln 17, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  // Typing undone by Ctrl+Z, and done again by Ctrl+Shift+Z
  text(L"zz");
  EXPECT_TRUE(position_becomes("Ln 17, Col 3")) << status_bar_test::remote_pane_text(bar, pid, 1);
  keys({VK_CONTROL, 'Z'});
  EXPECT_TRUE(position_becomes("Ln 17, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  keys({VK_CONTROL, VK_SHIFT, 'Z'});
  EXPECT_TRUE(position_becomes("Ln 17, Col 3")) << status_bar_test::remote_pane_text(bar, pid, 1);
  keys({VK_CONTROL, 'Z'});
  EXPECT_TRUE(position_becomes("Ln 17, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);

  // Saved: the text is written back to the module first.
  press({VK_CONTROL, 'S'});
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  close_and_wait(p);
  EXPECT_EQ(saved_source(sample), module_text + "Function Twice(x)\n\tTwice = x * 2\nEnd Function\n");
}

// Another module shown in the page starts at its top; the first module
// shown again comes back to the line its caret was left on.
TEST_F(KavraBasicEditor, AModuleShownAgainComesBackToTheLineItWasLeftOn) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_HOME});
  keys({VK_DOWN});
  keys({VK_DOWN});
  keys({VK_DOWN});
  ASSERT_TRUE(position_becomes("Ln 4, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  HTREEITEM tools = nullptr, sheets = nullptr;
  for (const auto& [name, item] : tree_view_test::remote_nodes_below(tree, p.id(), nullptr)) {
    if (name == "SampleTools") tools = item;
    if (name == "SampleSheets") sheets = item;
  }
  ASSERT_TRUE(tools && sheets) << "both modules are listed";
  const auto show = [&](HTREEITEM node) {
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    settle();
    // the input is joined: the editor may be given the focus from here
    ::SetFocus(editor);
    settle();
  };
  show(sheets);
  EXPECT_TRUE(position_becomes("Ln 1, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  keys({VK_DOWN});
  EXPECT_TRUE(position_becomes("Ln 2, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  show(tools);
  EXPECT_TRUE(position_becomes("Ln 4, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  show(sheets);
  EXPECT_TRUE(position_becomes("Ln 2, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  close_and_wait(p);
}

TEST_F(KavraBasicEditor, CtrlSpaceListsTheProceduresForTheWordAndEnterInsertsTheChoice) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_CONTROL, VK_END});
  text(L"x = sec");
  press({VK_CONTROL, VK_SPACE});
  HWND list = nullptr;
  ASSERT_TRUE(wait_until([&] {
    list = find_process_window(p.id(), "BrowseInfoWndClass", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    return list != nullptr;
  })) << trace_text();
  if (const char* out = std::getenv("KAVRA_SHOT_OUT"); out && *out) {
    ASSERT_NO_FATAL_FAILURE(keep_picture(out, list));
  }
  // the sample's module has the one procedure beginning so: Down gives the
  // list the keys, and Ctrl+C copies its current row's name, the same on
  // the row above and below
  keys({VK_DOWN});
  {
    kavra_test::Clipboard_turn turn;
    const auto copied = [&] {
      kavra_test::put_clipboard_text("-");
      keys({VK_CONTROL, 'C'});
      std::string text;
      wait_until([&] { return (text = kavra_test::clipboard_text()) != "-"; });
      return text;
    };
    EXPECT_EQ(copied(), "SectionLength");
    keys({VK_UP});
    EXPECT_EQ(copied(), "SectionLength");
    keys({VK_DOWN});
    EXPECT_EQ(copied(), "SectionLength");
  }
  keys({VK_RETURN});
  EXPECT_TRUE(wait_until([&] { return !::IsWindowVisible(list); }));
  text(L"(1, 2)");
  EXPECT_TRUE(position_becomes("Ln 14, Col 24")) << status_bar_test::remote_pane_text(bar, pid, 1);
  press({VK_CONTROL, 'S'});
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  close_and_wait(p);
  EXPECT_EQ(saved_source(sample), module_text + "x = SectionLength(1, 2)");
}

TEST_F(KavraBasicEditor, IncrementalSearchFindsTheTextInAnyCaseAndF3FindsItAgain) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_CONTROL, VK_HOME});
  keys({VK_CONTROL, 'I'});
  text(L"FROMKM -");
  // Esc ends the search on the match; End then shows its line: the first
  // match in any case, line 6's "fromKm - toKm"
  keys({VK_ESCAPE});
  keys({VK_END});
  EXPECT_TRUE(wait_until([&] { return status_bar_test::remote_pane_text(bar, pid, 1).starts_with("Ln 6, "); }, 5s))
      << status_bar_test::remote_pane_text(bar, pid, 1);
  // F3 searches again for the same text, from the top
  keys({VK_CONTROL, VK_HOME});
  keys({VK_F3});
  keys({VK_ESCAPE});
  keys({VK_END});
  EXPECT_TRUE(wait_until([&] { return status_bar_test::remote_pane_text(bar, pid, 1).starts_with("Ln 6, "); }, 5s))
      << status_bar_test::remote_pane_text(bar, pid, 1);
  close_unsaved(p);
}

// A type's invariants module opens on its invariants page, tracked under the
// type: shown again after another module it comes back to its line.
TEST_F(KavraBasicEditor, TheActivitiesInvariantsComeBackToTheLineTheyWereLeftOn) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p, "ActivityInvariants"));
  keys({VK_CONTROL, VK_HOME});
  keys({VK_DOWN});
  keys({VK_DOWN});
  ASSERT_TRUE(position_becomes("Ln 3, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  HTREEITEM invariants = nullptr, tools = nullptr;
  for (const auto& [name, item] : tree_view_test::remote_nodes_below(tree, p.id(), nullptr)) {
    if (name == "ActivityInvariants") invariants = item;
    if (name == "SampleTools") tools = item;
  }
  ASSERT_TRUE(invariants && tools);
  const auto show = [&](HTREEITEM node) {
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    settle();
    // the module's page, or the invariants page, shows its text
    ASSERT_TRUE(wait_until([&] { return (editor = visible_descendant(explorer_frame, "VQEditTextCtrl")) != nullptr; }));
    ::SetFocus(editor);
    settle();
  };
  show(tools);
  EXPECT_TRUE(position_becomes("Ln 1, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  show(invariants);
  EXPECT_TRUE(position_becomes("Ln 3, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  close_unsaved(p);
}

// Ctrl+F opens the find box in the status bar; each change of its text
// searches the module, and Enter gives the focus back to the editor on the match.
TEST_F(KavraBasicEditor, CtrlFOpensTheFindBoxInTheStatusBarAndSearchesAsItsTextChanges) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_CONTROL, VK_HOME});
  keys({VK_CONTROL, 'F'});
  HWND box = nullptr;
  ASSERT_TRUE(wait_until([&] { return (box = visible_descendant(bar, "Edit")) != nullptr; }, 5s)) << trace_text();
  ASSERT_TRUE(wait_until([&] { return ::GetFocus() == box; }, 5s)) << "the box takes the focus";
  // the box starts with the word at the caret: cleared first
  for (int i = 0; i < 12; ++i) keys({VK_BACK});
  text(L"TOKM >");
  keys({VK_RETURN});
  ASSERT_TRUE(wait_until([&] { return ::GetFocus() == editor; }, 5s)) << "Enter gives the focus back";
  EXPECT_FALSE(::IsWindowVisible(box));
  // the match is line 3's "toKm >"
  keys({VK_END});
  EXPECT_TRUE(wait_until([&] { return status_bar_test::remote_pane_text(bar, pid, 1).starts_with("Ln 3, "); }, 5s))
      << status_bar_test::remote_pane_text(bar, pid, 1);
  close_unsaved(p);
}

// Escape closes the find box as Enter does, but the caret goes back where
// Ctrl+F found it: the match the box's text found is not kept.
TEST_F(KavraBasicEditor, EscapeInTheFindBoxPutsTheCaretBackWhereItWas) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_CONTROL, VK_HOME});
  keys({VK_DOWN});
  EXPECT_TRUE(position_becomes("Ln 2, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  keys({VK_CONTROL, 'F'});
  HWND box = nullptr;
  ASSERT_TRUE(wait_until([&] { return (box = visible_descendant(bar, "Edit")) != nullptr; }, 5s)) << trace_text();
  ASSERT_TRUE(wait_until([&] { return ::GetFocus() == box; }, 5s)) << "the box takes the focus";
  for (int i = 0; i < 12; ++i) keys({VK_BACK});
  text(L"TOKM >");
  keys({VK_ESCAPE});
  ASSERT_TRUE(wait_until([&] { return ::GetFocus() == editor; }, 5s)) << "Escape gives the focus back";
  EXPECT_FALSE(::IsWindowVisible(box));
  // Home shows the caret's line: line 2, not the match on line 3
  keys({VK_HOME});
  EXPECT_TRUE(position_becomes("Ln 2, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  close_unsaved(p);
}

TEST_F(KavraBasicEditor, ACompileErrorOfTheTextWrittenBackShowsItsLine) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  // Line 4 loses its closing statement's partner: "End If" on line 7 is left alone.
  keys({VK_CONTROL, VK_HOME});
  keys({VK_DOWN});
  keys({VK_DOWN});
  text(L"x = (");
  // Leaving the editor writes the text back; it does not compile.
  RECT r{};
  ::GetClientRect(tree, &r);
  POINT at{r.right - 10, r.bottom - 10};
  ::ClientToScreen(tree, &at);
  click_screen(at);
  HWND box = nullptr;
  ASSERT_TRUE(wait_until([&] {
    box = find_process_window(p.id(), "#32770", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    return box != nullptr;
  })) << trace_text();
  const std::string why = static_texts(box);
  EXPECT_NE(why.find("SampleTools, line 3"), std::string::npos) << why;
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(position_becomes("Ln 3, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1);
  close_unsaved(p);
}

TEST_F(KavraBasicEditor, ADoubleClickOnAMessageLineGoesToTheLineItNames) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  pid = p.id();
  ASSERT_NO_FATAL_FAILURE(open_module(p));
  keys({VK_CONTROL, VK_HOME});
  keys({VK_RETURN});
  keys({VK_UP});
  text(L"' SampleTools, line 6: look here");
  EXPECT_TRUE(position_becomes("Ln 1, Col 33")) << status_bar_test::remote_pane_text(bar, pid, 1);
  // a double click on the first line
  POINT at{60, 6};
  ::ClientToScreen(editor, &at);
  wait_out_double_click(at);
  INPUT in[5] = {mouse_input(at, MOUSEEVENTF_MOVE), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                 mouse_input(at, MOUSEEVENTF_LEFTUP), mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                 mouse_input(at, MOUSEEVENTF_LEFTUP)};
  ::SendInput(5, in, sizeof(INPUT));
  settle();
  EXPECT_TRUE(position_becomes("Ln 6, Col 1")) << status_bar_test::remote_pane_text(bar, pid, 1) << trace_text();
  close_unsaved(p);
}

}  // namespace
