// The docking panels' arithmetic, the menus' path shortening and key routes,
// and the Window menu's list.
#include <gtest/gtest.h>

#include "shell/frame/menu_rules.h"
#include "shell/frame/panel_layout.h"

namespace {

// share_side splits one docking side between the bar being docked and the bar already there. Along
// a vertical side the heights are divided, along a horizontal one the widths.
TEST(Panels, SharingASide) {
  // the first half takes what it asks
  Side_share s = share_side({.horizontal = false, .area = 1, .wanted = {200, 300}, .has_neighbour = true});
  // In area 1 the bar gets its wanted size unchanged, and the result carries no size for the
  // neighbour.
  EXPECT_EQ(s.bar, (Panel_size{200, 300}));
  EXPECT_FALSE(s.neighbour);
  // the second half beside a neighbour that keeps its size gets the rest of the side
  s = share_side({.horizontal = false,
                  .area = 2,
                  .wanted = {200, 300},
                  .has_neighbour = true,
                  .side = {210, 800},
                  .neighbour_keeps_size = true,
                  .neighbour_docked = {200, 500}});
  // The neighbour's docked height of 500 is taken from the side's 800, which leaves 300. The width
  // is the wanted 200, not the side's 210.
  EXPECT_EQ(s.bar, (Panel_size{200, 300}));
  EXPECT_EQ(s.neighbour, (Panel_size{200, 500}));
  // ... unless bars are loading: the neighbour gets the rest
  s = share_side({.horizontal = false,
                  .area = 2,
                  .wanted = {200, 300},
                  .has_neighbour = true,
                  .side = {210, 800},
                  .neighbour_keeps_size = true,
                  .bars_loading = true,
                  .neighbour_docked = {200, 500}});
  // While bars load the sum runs the other way: the bar's wanted 300 is taken first and 800 - 300
  // = 500 goes to the neighbour.
  EXPECT_EQ(s.neighbour, (Panel_size{200, 500}));
  EXPECT_EQ(s.bar, (Panel_size{200, 300}));
  // horizontal sides share widths
  s = share_side({.horizontal = true, .area = 2, .wanted = {300, 120}, .has_neighbour = true, .side = {1000, 130}});
  // 1000 - 300 = 700 for the neighbour. Its height is the wanted 120, not the side's 130.
  EXPECT_EQ(s.neighbour, (Panel_size{700, 120}));
  // alone in the second half
  s = share_side({.horizontal = true, .area = 2, .wanted = {300, 120}});
  // With nobody to share with, the extent along the side comes back as 0 and only the depth of 120
  // is kept.
  EXPECT_EQ(s.bar, (Panel_size{0, 120}));
}

TEST(Panels, KeepSizeNeighbourLeavesTheRest) {
  const Side_share s = share_side({.horizontal = false,
                                   .area = 2,
                                   .wanted = {180, 100},
                                   .has_neighbour = true,
                                   .side = {200, 700},
                                   .neighbour_keeps_size = true,
                                   .neighbour_docked = {180, 400}});
  // The bar asks for a height of 100 but gets 700 - 400 = 300, so the remainder wins over the wish
  // when the neighbour keeps its size.
  EXPECT_EQ(s.bar.cy, 300);
}

TEST(Panels, DockExtents) {
  // beside a neighbour: the stored extent when docked so before
  EXPECT_EQ(dock_extent_beside({true, 250, 800, 0.5}), 250);
  // otherwise too small or too large extents become the percentage, at most side - 200
  EXPECT_EQ(dock_extent_beside({false, 30, 800, 0.5}), 400);
  // The limit is 800 - 200 = 600, so 790 is too large and is replaced by half the side, 0.5 * 800
  // = 400.
  EXPECT_EQ(dock_extent_beside({false, 790, 800, 0.5}), 400);
  // 700 is over the limit of 600 as well. The percentage gives 0.9 * 800 = 720, which is itself
  // cut to 600.
  EXPECT_EQ(dock_extent_beside({false, 700, 800, 0.9}), 600);
  // alone: a stored width of 20 or less gives 20 when docked before
  EXPECT_EQ(dock_extent_alone({true, 10, 1000, 180}), 20);
  // A stored width above 20 is used as it is when the panel was docked before.
  EXPECT_EQ(dock_extent_alone({true, 300, 1000, 180}), 300);
  // never docked: out-of-range stored widths give the default
  EXPECT_EQ(dock_extent_alone({false, 10, 1000, 180}), 180);
  // 700 on a side of 1000 counts as too wide and falls back to 180, while the 500 below is still
  // accepted.
  EXPECT_EQ(dock_extent_alone({false, 700, 1000, 180}), 180);
  EXPECT_EQ(dock_extent_alone({false, 500, 1000, 180}), 500);
}

TEST(Panels, FloatSizes) {
  // A square panel last seen at 10 x 10 is raised to 200 in both directions.
  EXPECT_EQ(choose_float_size({.last_floating = {10, 10}, .square = true, .virtual_screen = {1920, 1080}}),
            (Panel_size{200, 200}));
  // The width is limited to 1920 - 4 = 1916. The height of 300 fits and stays, so each direction
  // is limited separately.
  EXPECT_EQ(choose_float_size({.last_floating = {3000, 300}, .virtual_screen = {1920, 1080}}), (Panel_size{1916, 300}));
  EXPECT_EQ(choose_float_size(
                {.last_floating = {0, 0}, .virtual_screen = {1920, 1080}, .default_width = 333, .default_height = 150}),
            (Panel_size{333, 150}));
  // The extent is the distance between two opposite edges: 900 - 100 = 800 here and 700 - 50 = 650
  // in the next call. The trailing 180 and 150 are not used in either result.
  EXPECT_EQ(default_float_extent(false, 0, 100, 50, 900, 700, 180, 150), 800);
  EXPECT_EQ(default_float_extent(true, 1, 100, 50, 900, 700, 180, 150), 650);
  // too low: moved up when there is room above, else shortened
  Float_fit f = fit_float_to_frame({10, 600}, {100, 200}, 700, 0, 25);
  // The lowest permitted bottom edge is 700 - 25 = 675, so a panel 200 high moves up to 675 - 200
  // = 475.
  EXPECT_EQ(f.position.y, 475);
  f = fit_float_to_frame({10, 20}, {100, 900}, 700, 0, 25);
  EXPECT_EQ(f.position.y, 20);
  // A height of 900 cannot fit above 675 at any position, so y stays at 20 and the height shrinks
  // to 675 - 20 = 655.
  EXPECT_EQ(f.size.cy, 655);
}

// A 300 x 200 panel at (1900, 700) reaches (2200, 900), past the right monitor, so it goes back to
// 2000 - 300 = 1700 and 800 - 200 = 600. Without a lookup the 1024 x 768 screen is the limit: y
// becomes 768 - 200 = 568 and x rises from -5 to 0.
TEST(Panels, FloatingPanelsStayOnAMonitor) {
  Monitor_lookup two;
  const Panel_rect left{0, 0, 1000, 800}, right{1000, 0, 2000, 800};
  // The return type must be spelled out, because the branches return a rectangle and nullopt. An
  // empty result means that the point lies on neither monitor.
  two.on_monitor = [&](Panel_point p) -> std::optional<Panel_rect> {
    if (left.contains(p)) return left;
    if (right.contains(p)) return right;
    return std::nullopt;
  };
  // Unlike on_monitor this gives a rectangle for every point, choosing by x alone.
  two.nearest = [&](Panel_point p) { return p.x < 1000 ? left : right; };
  // the bottom-right corner outside every monitor moves into the nearest work area
  EXPECT_EQ(keep_on_monitor({1900, 700}, {300, 200}, &two, {}), (Panel_point{1700, 600}));
  // the top-left corner outside moves too
  EXPECT_EQ(keep_on_monitor({-50, -40}, {300, 200}, &two, {}), (Panel_point{0, 0}));
  // a panel on the monitors stays
  EXPECT_EQ(keep_on_monitor({500, 300}, {300, 200}, &two, {}), (Panel_point{500, 300}));
  // without monitor functions: the screen
  EXPECT_EQ(keep_on_monitor({-5, 900}, {300, 200}, nullptr, {1024, 768}), (Panel_point{0, 568}));
}

TEST(Panels, AreasAndSides) {
  EXPECT_EQ(other_dock_area(1), 2);
  EXPECT_EQ(other_dock_area(2), 1);
  // Only 1 and 2 are partners; 0 comes back unchanged.
  EXPECT_EQ(other_dock_area(0), 0);
  EXPECT_EQ(docking_area_size({300, 600}, false), (Panel_size{298, 598}));
  // A horizontal area loses 4 in height, where the vertical one above loses 2 in each direction.
  EXPECT_EQ(docking_area_size({800, 100}, true), (Panel_size{798, 96}));
}

TEST(Menus, AbbreviatedPaths) {
  struct Case {
    const char* path;
    std::size_t max;
    // Decides whether the bare file name is returned even when it is longer than max.
    bool at_least_name;
    const char* out;
  };
  // The second path keeps as many trailing folders as fit: the result has 24 characters, and
  // adding Region would make 31, over the limit of 30. For a network path the server and share are
  // kept, giving 27 of the 28 permitted characters.
  const Case cases[] = {
      {"C:\\Plans\\a.vsp", 79, true, "C:\\Plans\\a.vsp"},
      {"C:\\Projects\\Kavra\\Samples\\Region\\North\\bridges.vsp", 30, true, "C:\\...\\North\\bridges.vsp"},
      {"C:\\Projects\\Kavra\\Samples\\Region\\North\\bridges.vsp", 5, true, "bridges.vsp"},
      {"C:\\Projects\\Kavra\\Samples\\Region\\North\\bridges.vsp", 5, false, ""},
      {"\\\\server\\share\\folder\\deep\\plan.vsp", 28, true, "\\\\server\\share\\...\\plan.vsp"},
  };
  for (const Case& c : cases) EXPECT_EQ(abbreviate_path(c.path, c.max, c.at_least_name), c.out) << c.path;
  // The first line alone has 107 characters, so it must be shortened, and the text after the line
  // break must not reach the tip.
  const std::string long_entry = "C:\\" + std::string(90, 'd') + "\\more\\plan.vsp\nsecond line";
  const std::string tip = recent_file_tip(long_entry);
  EXPECT_LE(tip.size(), 79u);
  EXPECT_NE(tip.find("\\..."), std::string::npos);
  EXPECT_EQ(tip.substr(tip.size() - 9), "\\plan.vsp");
}

TEST(Menus, KeyRoutes) {
  const int ctrl = key_modifier::ctrl, shift = key_modifier::shift, alt = key_modifier::alt;
  struct Case {
    Key_press key;
    Key_route route;
  };
  // The order of precedence shows in the Ctrl+Z rows: a text edit that handles the key itself
  // comes first, then the document's undo, and with no document the key is left to the
  // accelerators. Fields that a row does not name keep their defaults.
  const Case cases[] = {
      {{.virtual_key = 'Z', .modifiers = ctrl, .has_document = true}, Key_route::undo},
      {{.virtual_key = 'Z', .modifiers = ctrl | shift, .has_document = true}, Key_route::redo},
      {{.virtual_key = 'Y', .modifiers = ctrl, .has_document = true}, Key_route::redo},
      {{.virtual_key = 'Z',
        .modifiers = ctrl,
        .has_document = true,
        .target_is_text_edit = true,
        .edit_handles_key = true},
       Key_route::to_edit_control},
      {{.virtual_key = 'Z', .modifiers = ctrl, .has_document = true, .target_is_text_edit = true}, Key_route::undo},
      {{.virtual_key = 'Z', .modifiers = ctrl}, Key_route::accelerator},
      {{.virtual_key = 'K', .modifiers = ctrl, .has_document = true, .document_shortcut = true},
       Key_route::document_shortcut},
      {{.virtual_key = 'K', .modifiers = ctrl, .has_document = true, .menu_manager_wants = true},
       Key_route::menu_manager},
      {{.virtual_key = 0x0D, .modifiers = ctrl}, Key_route::pass},
      {{.virtual_key = 0x08, .modifiers = alt, .target_is_edit = true}, Key_route::pass},
      {{.virtual_key = 0x08, .modifiers = alt}, Key_route::accelerator},
      {{.virtual_key = 'O', .modifiers = ctrl, .frame_enabled = false}, Key_route::pass},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(route_key(cases[i].key), cases[i].route) << "case " << i;
}

TEST(Menus, WindowMenuListsSixtyFourByHandle) {
  std::vector<std::uintptr_t> children;
  // Adds 70 handles, 200 down to 131, which is six more than the list takes.
  for (std::uintptr_t h = 200; h > 130; --h) children.push_back(h);
  const Window_menu_list list = window_menu_list(children);
  ASSERT_EQ(list.windows.size(), 64u);
  EXPECT_TRUE(list.more);
  // 137 to 200 are 64 handles, now in ascending order although the children came in descending
  // order. The last six children, 131 to 136, are left out.
  EXPECT_EQ(list.windows.front(), 137u);
  EXPECT_EQ(list.windows.back(), 200u);
  EXPECT_FALSE(window_menu_list({3, 1, 2}).more);
}

}  // namespace
