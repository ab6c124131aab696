// The sample's "Planning" property-sheet bar in the real kavra.exe: a right
// click on its caption opens its menu, whose "Properties..." opens the bar's
// setup; a title typed there and OK rename the docked bar. On a display the
// docked bar is kept as a picture. A location dragged with the mouse between
// two of the sample's location views is copied into the project.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "shell/resources/resource.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/tree_view.h"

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

// The number of the road's locations in a saved project, and how many of them
// have that name.
std::pair<int, int> locations_in(const std::string& project, const std::string& name) {
  kernel::Store_archive archive;
  if (archive.open(project, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return {-1, -1};
  const kernel::qCollection* locations = archive.store().GetQItem("Road")->get_collection("Locations");
  if (!locations) return {-1, -1};
  int named = 0;
  for (std::int32_t i = 0; i < locations->GetItemsNo(); ++i)
    named += locations->GetItemAtPos(i)->get_property_str("Name") == name ? 1 : 0;
  return {static_cast<int>(locations->GetItemsNo()), named};
}

std::string first_location(const std::string& project) {
  kernel::Store_archive archive;
  if (archive.open(project, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return {};
  const kernel::qCollection* locations = archive.store().GetQItem("Road")->get_collection("Locations");
  return locations && locations->GetItemsNo() > 0 ? locations->GetItemAtPos(0)->get_property_str("Name") : "";
}

// The sample's Ctrl+Shift+L, pressed twice in the explorer, opens two windows
// of the road's locations as icons; the first location dragged with the mouse
// from one onto the other is copied into the road's locations, which the
// saved project holds.
TEST_F(KavraPropertySheet, ALocationDraggedFromOneLocationsWindowOntoAnotherIsCopiedIntoTheProject) {
  const std::string name = first_location(sample);
  ASSERT_FALSE(name.empty());
  const auto [count, named] = locations_in(sample, name);
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND tree = tree_view_test::find_descendant(::GetWindow(client, GW_CHILD), "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  std::vector<HWND> views;
  const auto open_locations = [&](POINT place) {
    Joined_input input(main);
    ASSERT_TRUE(input.joined());
    RECT box{};
    ::GetWindowRect(tree, &box);
    click_screen(POINT{box.left + 10, box.bottom - 10});
    ASSERT_TRUE(input.taken());
    press({VK_CONTROL, VK_SHIFT, 'L'});
    ASSERT_TRUE(input.taken());
    HWND dialog = p.wait_window_if("#32770", [&](HWND w) {
      char caption[64] = {};
      ::GetWindowTextA(w, caption, sizeof caption);
      return ::IsWindowVisible(w) && std::string(caption) == "Locations" &&
             std::find(views.begin(), views.end(), tree_view_test::find_descendant(w, "CIconSetCtrl")) == views.end();
    });
    ASSERT_NE(dialog, nullptr) << trace_text();
    ::SetWindowPos(dialog, HWND_TOP, place.x, place.y, 0, 0, SWP_NOSIZE);
    HWND view = tree_view_test::find_descendant(dialog, "CIconSetCtrl");
    ASSERT_NE(view, nullptr);
    views.push_back(view);
  };
  ASSERT_NO_FATAL_FAILURE(open_locations(POINT{420, 380}));
  ASSERT_NO_FATAL_FAILURE(open_locations(POINT{40, 380}));
  HWND from_view = views[1], to_view = views[0];
  ASSERT_TRUE(wait_until([&] { return ::IsWindowVisible(from_view) && ::IsWindowVisible(to_view); }));
  // the first icon of a view of medium icons: 32 pixels, in the middle of a cell 96 wide
  POINT from{48, 16};
  ::ClientToScreen(from_view, &from);
  RECT target{};
  ::GetClientRect(to_view, &target);
  POINT to{target.right / 2, target.bottom - 20};
  ::ClientToScreen(to_view, &to);
  {
    Joined_input input(main);
    ASSERT_TRUE(input.joined());
    drag_screen(from, {POINT{from.x + 12, from.y + 12}, POINT{(from.x + to.x) / 2, to.y}}, to);
    ASSERT_TRUE(input.taken());
  }
  ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  ASSERT_TRUE(wait_trace("save: " + sample + " ok")) << trace_text();
  close_and_wait(p);
  EXPECT_EQ(locations_in(sample, name), std::make_pair(count + 1, named + 1));
}

}  // namespace
