// The sample's "Planning" property-sheet bar in the real kavra.exe: a right
// click on its caption opens its menu, whose "Properties..." opens the bar's
// setup; a title typed there and OK rename the docked bar. On a display the
// docked bar is kept as a picture.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"

namespace {

using namespace std::chrono_literals;
using namespace kavra_test;

constexpr int bar_title_edit = 1301;  // the setup's " Bar " page

// Asked of the window itself: an edit's typed text is not its caption.
std::string text_of(HWND window) {
  char text[128] = {};
  DWORD_PTR got = 0;
  ::SendMessageTimeoutA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 2000, &got);
  return text;
}

// The docked bar of that title: a child of one of the main window's dock bars.
HWND docked_bar(HWND main, const char* title) {
  for (HWND dock = ::FindWindowExA(main, nullptr, nullptr, nullptr); dock;
       dock = ::FindWindowExA(main, dock, nullptr, nullptr))
    if (HWND bar = ::FindWindowExA(dock, nullptr, nullptr, title)) return bar;
  return nullptr;
}

HWND child_with_text(HWND parent, const char* class_name, const std::string& text) {
  for (HWND w = ::FindWindowExA(parent, nullptr, class_name, nullptr); w;
       w = ::FindWindowExA(parent, w, class_name, nullptr))
    if (text_of(w) == text) return w;
  return nullptr;
}

POINT centre_of(HWND window) {
  RECT r{};
  ::GetWindowRect(window, &r);
  return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

screen_shot::Shot settled_shot(HWND window) {
  RECT shown{};
  ::GetWindowRect(window, &shown);
  screen_shot::Shot shot = screen_shot::take(shown);
  for (int i = 0; i < 20; ++i) {
    ::Sleep(200);
    screen_shot::Shot next = screen_shot::take(shown);
    const bool same = next.rgb == shot.rgb;
    shot = std::move(next);
    if (same) break;
  }
  return shot;
}

class KavraPropertySheet : public Kavra_program {};

// The bar's menu ends with a separator and "Properties...": from nothing
// chosen the up arrow takes the last item. The setup of a bar of key 1 has
// only the " Bar " page, its title in the edit; the typed title renames the
// bar, which stays docked, and the project's activity stays on its page.
TEST_F(KavraPropertySheet, TheDockedPlanningBarIsRenamedThroughItsSetupFromItsMenu) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND bar = nullptr;
  ASSERT_TRUE(wait_until([&] { return (bar = docked_bar(main, "Planning")) && ::IsWindowVisible(bar); }))
      << trace_text();
  HWND dock = ::GetParent(bar);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  const Joined_input input(main);
  ASSERT_TRUE(input.joined());

  POINT caption{40, 9};  // on the bar's caption strip
  ::ClientToScreen(bar, &caption);
  right_click_screen(caption);
  HWND menu = p.wait_window_if("#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }, 10s);
  ASSERT_NE(menu, nullptr) << "no menu opened\n" << trace_text();
  ASSERT_TRUE(input.taken());
  press({VK_UP});
  press({VK_RETURN});

  HWND setup = p.wait_sheet();
  ASSERT_NE(setup, nullptr) << "the setup did not open\n" << trace_text();
  HWND edit = nullptr;
  for (HWND page = ::GetWindow(setup, GW_CHILD); page && !edit; page = ::GetWindow(page, GW_HWNDNEXT))
    edit = ::GetDlgItem(page, bar_title_edit);
  ASSERT_NE(edit, nullptr) << "no title on the setup's page";
  ASSERT_TRUE(wait_until([&] { return ::IsWindowVisible(edit) != FALSE; }));
  EXPECT_EQ(text_of(edit), "Planning");
  click_screen(centre_of(edit));
  ASSERT_TRUE(input.taken());
  press({VK_END});
  type_characters(L" bar");
  ASSERT_TRUE(input.taken());
  ASSERT_TRUE(wait_until([&] { return text_of(edit) == "Planning bar"; })) << text_of(edit);
  HWND ok = child_with_text(setup, "Button", "OK");
  ASSERT_NE(ok, nullptr);
  click_screen(centre_of(ok));

  ASSERT_TRUE(wait_until([&] { return !::IsWindow(setup) || !::IsWindowVisible(setup); })) << "the setup stays";
  ASSERT_TRUE(wait_until([&] { return text_of(bar) == "Planning bar"; })) << text_of(bar);
  EXPECT_EQ(::GetParent(bar), dock) << "the bar left its dock";
  EXPECT_TRUE(::IsWindowVisible(bar));
  EXPECT_EQ(docked_bar(main, "Planning bar"), bar);

  const char* out = std::getenv("KAVRA_SHOT_OUT");
  if (out && *out) {
    ::RedrawWindow(bar, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    const screen_shot::Shot shot = settled_shot(bar);
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    // the caption strip in the active caption's colour
    const COLORREF caption_colour = ::GetSysColor(COLOR_ACTIVECAPTION);
    int caption_pixels = 0;
    for (int x = 0; x < shot.w; ++x) caption_pixels += shot.at(x, 4) == caption_colour ? 1 : 0;
    EXPECT_GT(caption_pixels, shot.w / 2) << "the bar's caption does not show";
  }
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

}  // namespace
