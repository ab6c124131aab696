// The context toolbar of the sample's activity links page in the real
// kavra.exe: an activity chosen in the explorer and its Links tab shown, the
// toolbar holds a button for each of the activity's operations that has an
// icon; "Mark as complete" clicked with the mouse runs on the activity (its
// button hides once the work is complete) and Ctrl+Z takes it back. On a
// display the explorer with its toolbar is kept as a picture.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

class KavraContextToolbar : public Kavra_program {
protected:
  // The node of a text below `under`, found in depth.
  static HTREEITEM find(HWND tree, DWORD process, HTREEITEM under, const std::string& wanted, int depth = 0) {
    for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, process, under)) {
      if (text == wanted) return node;
      if (depth >= 2) continue;
      ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
      if (HTREEITEM deeper = find(tree, process, node, wanted, depth + 1)) return deeper;
    }
    return nullptr;
  }
  // The visible buttons of the toolbar, left to right.
  static std::vector<HWND> visible_buttons(HWND toolbar) {
    std::vector<HWND> out;
    for (HWND b = ::GetWindow(toolbar, GW_CHILD); b; b = ::GetWindow(b, GW_HWNDNEXT))
      if (::IsWindowVisible(b)) out.push_back(b);
    return out;
  }
  static std::vector<std::string> captions(HWND toolbar) {
    std::vector<std::string> out;
    for (HWND b : visible_buttons(toolbar)) {
      char text[128] = {};
      ::GetWindowTextA(b, text, sizeof text);
      out.emplace_back(text);
    }
    return out;
  }
  static bool shows(HWND toolbar, const std::string& caption) {
    for (const std::string& c : captions(toolbar))
      if (c == caption) return true;
    return false;
  }
  // The texts of a message box the program shows, if any.
  static std::string box_text(const Kavra_process& p) {
    HWND box = find_process_window(p.id(), "#32770", [](HWND w) { return ::IsWindowVisible(w) != FALSE; });
    std::string out;
    for (HWND c = box ? ::GetWindow(box, GW_CHILD) : nullptr; c; c = ::GetWindow(c, GW_HWNDNEXT)) {
      char text[512] = {};
      ::GetWindowTextA(c, text, sizeof text);
      out += std::string(text) + "\n";
    }
    return out;
  }
  static POINT centre(HWND w) {
    RECT r{};
    ::GetWindowRect(w, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
};

TEST_F(KavraContextToolbar, TheLinksPagesToolbarRunsTheActivitysOperationWithTheMouseAndUndoTakesItBack) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND frame = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  HWND tree = tree_view_test::find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  HTREEITEM a11 = find(tree, p.id(), nullptr, "A11");
  ASSERT_NE(a11, nullptr) << "A11 is not listed in the explorer";
  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(a11));
  // the activity's pages are tabs: the third is its links
  HWND tabs = nullptr;
  ASSERT_TRUE(wait_until([&] {
    tabs = tree_view_test::find_descendant(frame, "SysTabControl32");
    return tabs && ::IsWindowVisible(tabs) && ::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0) == 3;
  }, std::chrono::seconds(20))) << trace_text();
  ::SendMessageA(tabs, 0x1330 /* TCM_SETCURFOCUS */, 2, 0);
  HWND toolbar = nullptr;
  ASSERT_TRUE(wait_until([&] {
    toolbar = tree_view_test::find_descendant(frame, "ContextToolbarWnd");
    return toolbar && ::IsWindowVisible(toolbar) && visible_buttons(toolbar).size() == 2;
  }, std::chrono::seconds(20))) << "no toolbar with two buttons\n" << trace_text();

  const char* out = std::getenv("KAVRA_SHOT_OUT");
  if (out && *out) {
    ::Sleep(500);
    RECT shown{};
    ::GetWindowRect(frame, &shown);
    ASSERT_TRUE(screen_shot::save(screen_shot::take(shown), out)) << out;
  }

  EXPECT_EQ(captions(toolbar), (std::vector<std::string>{"Mark as complete", "Shift one day later"}));

  // "Mark as complete", the first button, hides once A11 is complete
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const POINT at = centre(visible_buttons(toolbar)[0]);
  {
    char cls[64] = {};
    HWND hit = ::WindowFromPoint(at);
    ::GetClassNameA(hit, cls, sizeof cls);
    RECT bar{};
    ::GetWindowRect(toolbar, &bar);
    EXPECT_EQ(hit, visible_buttons(toolbar)[0]) << cls << ": the toolbar is " << bar.right - bar.left << " x "
                                                << bar.bottom - bar.top;
  }
  click_screen(at);
  EXPECT_TRUE(wait_until([&] { return !shows(toolbar, "Mark as complete"); }, std::chrono::seconds(20)))
      << box_text(p);
  EXPECT_TRUE(shows(toolbar, "Shift one day later"));
  // the run is one undo step: Ctrl+Z brings the button back
  ::SetForegroundWindow(main);
  {
    const Joined_input input(main);
    ASSERT_TRUE(input.joined());
    press({VK_CONTROL, 'Z'});
    ASSERT_TRUE(input.taken());
  }
  EXPECT_TRUE(wait_until([&] { return shows(toolbar, "Mark as complete"); }, std::chrono::seconds(20)))
      << trace_text();
  EXPECT_TRUE(p.running());
  close_unsaved(p);
}

}  // namespace
