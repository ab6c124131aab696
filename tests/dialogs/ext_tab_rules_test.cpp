/*
 * Checks the ext_tab rules, which are called here with plain numbers, lists and rectangles, so no
 * window is needed. The page rules read and write the state words kept in a SToolbarStatistics,
 * while the activation and geometry rules return a page id, a box or points from their arguments
 * alone. A page id of 0 stands for no page, -1 for no command index, and an empty Box for nothing
 * to show. The auto-hide rules work on the same kind of state word, whose low three bits hold the
 * user's choice.
 */
#include "dialogs/ext_tab_rules.h"

#include <gtest/gtest.h>

using kernel::SPageStat;
using kernel::SToolbarStatistics;

namespace {

// The visibility rule reads the recorded state word only when personalisation is set; without it
// the hidden page 7 in the first test still counts as visible.
SToolbarStatistics personalised_stats() {
  SToolbarStatistics s;
  s.personalisation = 1;
  return s;
}

}  // namespace

TEST(Ext_tab_visibility, TheStateWordDecidesOnlyWithPersonalisationOn) {
  SToolbarStatistics off;
  off.SetPageInfo(7, 0, SPageStat{SPageStat::always_hidden, 0, 0});
  // Null statistics behave like personalisation switched off: the page is visible.
  EXPECT_TRUE(ext_tab::page_visible(nullptr, 7, true));
  EXPECT_TRUE(ext_tab::page_visible(&off, 7, true));

  const struct {
    const char* name;
    bool recorded;
    std::uint32_t state;
    bool has_item;
    bool visible;
  } cases[] = {
      {"no record: automatic, not shown", false, 0, true, false},
      {"always visible", true, SPageStat::always_visible, true, true},
      {"always hidden", true, SPageStat::always_hidden, true, false},
      {"automatic and shown", true, SPageStat::automatic | SPageStat::auto_shown, true, true},
      {"automatic, not shown", true, SPageStat::automatic, true, false},
      {"automatically hidden", true, SPageStat::automatic | SPageStat::auto_hidden, true, false},
      {"shown without automatic", true, SPageStat::auto_shown, true, false},
      {"no item: the record does not count", true, SPageStat::always_visible, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SToolbarStatistics s = personalised_stats();
    // An unrecorded page leaves the statistics empty, so the rule has to fall back by itself: it
    // treats the page as automatic without the shown bit, which is not visible.
    if (c.recorded) s.SetPageInfo(7, 0, SPageStat{c.state, 0, 0});
    EXPECT_EQ(ext_tab::page_visible(&s, 7, c.has_item), c.visible);
  }
}

// The index is the command minus 9000, accepted only from 0 up to one less than the number of
// allowed pages. With 3 pages, 9002 gives 2 and 9003 gives -1; with 0 pages even 9000 is refused.
TEST(Ext_tab_commands, PageCommandsCoverTheAllowedPagesOnly) {
  EXPECT_EQ(ext_tab::page_command_index(8999, 3), -1);
  EXPECT_EQ(ext_tab::page_command_index(9000, 3), 0);
  EXPECT_EQ(ext_tab::page_command_index(9002, 3), 2);
  EXPECT_EQ(ext_tab::page_command_index(9003, 3), -1);
  EXPECT_EQ(ext_tab::page_command_index(9000, 0), -1);
  EXPECT_EQ(ext_tab::page_command_index(1000, 3), -1);
}

TEST(Ext_tab_commands, ShowingOrHidingAPageKeepsItsCounts) {
  SToolbarStatistics s = personalised_stats();
  s.SetPageInfo(5, 0, SPageStat{SPageStat::automatic | SPageStat::auto_shown, 3, 4});
  // The whole state word is replaced, so automatic and auto_shown both go, while the two counts 3
  // and 4 stay in the record.
  ext_tab::set_page_shown(s, 5, false);
  SPageStat got;
  ASSERT_TRUE(s.GetPageInfo(5, 0, got));
  EXPECT_EQ(got, (SPageStat{SPageStat::always_hidden, 3, 4}));
  ext_tab::set_page_shown(s, 6, true);  // no record before
  ASSERT_TRUE(s.GetPageInfo(6, 0, got));
  EXPECT_EQ(got, (SPageStat{SPageStat::always_visible, 0, 0}));
  EXPECT_TRUE(ext_tab::page_visible(&s, 6, true));
  EXPECT_FALSE(ext_tab::page_visible(&s, 5, true));
}

// The second argument is the position of the active tab and the third the id of the page being
// hidden. If the active tab shows another page, that page stays: position 1 holds 12, so hiding 13
// answers 12. Otherwise the tab before it is taken, or the next one when the active tab is the
// first.
TEST(Ext_tab_activation, ThePageToActivateAfterAHide) {
  const std::vector<std::int32_t> tabs{11, 12, 13};
  EXPECT_EQ(ext_tab::page_after_hide(tabs, 2, 13), 12);  // the third tab: the second's page
  EXPECT_EQ(ext_tab::page_after_hide(tabs, 1, 12), 11);
  EXPECT_EQ(ext_tab::page_after_hide(tabs, 1, 13), 12);  // another page hidden: the active one stays
  EXPECT_EQ(ext_tab::page_after_hide(tabs, 0, 11), 12);  // the first tab: the next one
  EXPECT_EQ(ext_tab::page_after_hide({11}, 0, 11), 0);
  EXPECT_EQ(ext_tab::page_after_hide({0, 12}, 1, 12), 0);  // the tab before shows no page
  EXPECT_EQ(ext_tab::page_after_hide(tabs, -1, 11), 0);
}

// A kept page wins at once. Otherwise the first tab whose page is not in the earlier list is
// chosen, passing over tabs with page 0: with {11, 12} noted, 11, 0 and 12 are skipped and 13 is
// the answer. When no page is new, the remembered one is used again.
TEST(Ext_tab_activation, ThePageToActivateAfterAPut) {
  const std::vector<std::int32_t> tabs{11, 0, 12, 13};
  EXPECT_EQ(ext_tab::page_after_put(12, true, {11}, tabs), 12);       // kept: the remembered one
  EXPECT_EQ(ext_tab::page_after_put(12, false, {11, 12}, tabs), 13);  // the page that has just appeared
  EXPECT_EQ(ext_tab::page_after_put(12, false, {}, tabs), 11);        // nothing noted: the first page
  EXPECT_EQ(ext_tab::page_after_put(12, false, {11, 12, 13}, tabs), 12);
  EXPECT_EQ(ext_tab::page_after_put(0, false, {}, {}), 0);
}

// The return value tells whether the choice changed. Bits above the low three survive the merge,
// so auto_shown is still set after the choice becomes always_hidden.
TEST(Ext_tab_config, OnlyTheLowThreeBitsAreTheUsersChoice) {
  std::uint32_t state = SPageStat::automatic | SPageStat::auto_shown;
  EXPECT_FALSE(ext_tab::merge_config_state(state, SPageStat::automatic));
  EXPECT_TRUE(ext_tab::merge_config_state(state, SPageStat::always_hidden));
  EXPECT_EQ(state, SPageStat::always_hidden | SPageStat::auto_shown);
}

TEST(Ext_tab_geometry, CloseButtonAndGlyphFromTheTabRectangle) {
  const ext_tab::Box tab{10, 4, 80, 24};
  // The 12 by 10 button sticks out of the tab by 3 on the right and 2 at the top: 80 + 3 = 83 and
  // 4 - 2 = 2. The flat and docking pane modes move it 2 left and 2 down.
  EXPECT_EQ(ext_tab::close_button_box(tab, 0), (ext_tab::Box{71, 2, 83, 12}));
  EXPECT_EQ(ext_tab::close_button_box(tab, ext_tab::ui_mode_flat), (ext_tab::Box{69, 4, 81, 14}));
  EXPECT_EQ(ext_tab::close_button_box(tab, ext_tab::ui_mode_docking_panes), (ext_tab::Box{69, 4, 81, 14}));
  EXPECT_EQ(ext_tab::close_glyph_box({71, 2, 83, 12}), (ext_tab::Box{74, 4, 81, 9}));
  EXPECT_TRUE(ext_tab::Box({71, 2, 83, 12}).contains(71, 2));
  // The right edge is outside the box, although the left and top edges are inside.
  EXPECT_FALSE(ext_tab::Box({71, 2, 83, 12}).contains(83, 5));
}

TEST(Ext_tab_geometry, TheMenuTabIsAThirdOfItsHeightWiderAndHasItsChevron) {
  const ext_tab::Box tab{100, 0, 130, 30};
  EXPECT_EQ(ext_tab::menu_tab_box(tab), (ext_tab::Box{100, 0, 140, 30}));
  const ext_tab::Box wide = ext_tab::menu_tab_box(tab);
  // The tip lies on the right edge at half height, and the other two points half the height
  // further left: 140 - 30 / 2 = 125.
  EXPECT_EQ(ext_tab::menu_chevron(wide), (std::vector<ext_tab::Point>{{125, 30}, {140, 15}, {125, 0}}));
  // odd sizes round toward zero
  EXPECT_EQ(ext_tab::menu_chevron({0, 1, 20, 8}), (std::vector<ext_tab::Point>{{17, 8}, {20, 4}, {17, 1}}));
}

TEST(Auto_hide_rules, ADoubleClickStepsVisibleHiddenAutomaticAndRound) {
  using ext_tab::auto_hide_next_state;
  for (const std::uint32_t start : {1u, 2u, 4u}) {
    std::uint32_t state = start;
    for (int i = 0; i < 3; ++i) state = auto_hide_next_state(state);
    EXPECT_EQ(state, start) << start;
  }
  EXPECT_EQ(auto_hide_next_state(1), 2u);
  EXPECT_EQ(auto_hide_next_state(2), 4u);
  EXPECT_EQ(auto_hide_next_state(4), 1u);
  // automatic and shown: its low bits are clear
  EXPECT_EQ(auto_hide_next_state(SPageStat::automatic | SPageStat::auto_shown), 1u);
  EXPECT_EQ(auto_hide_next_state(0), 1u);
}

// States with several low bits set are settled differently by the two rules. The caption prefers
// 4, then 2, then 1, while the choice index looks for 1 first, then 4, and otherwise answers 2.
// State 5 is therefore captioned automatic but selects choice 0.
TEST(Auto_hide_rules, TheCaptionAndTheInPlaceChoiceOfAState) {
  using C = ext_tab::Auto_hide_caption;
  const struct {
    std::uint32_t state;
    C caption;
    int choice;
  } cases[] = {{0, C::none, 2},           {1, C::always_visible, 0}, {2, C::always_hidden, 2},
               {4, C::automatic, 1},      {0x14, C::automatic, 1},   {3, C::always_hidden, 0},
               {5, C::automatic, 0},      {6, C::automatic, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(ext_tab::auto_hide_caption(c.state), c.caption) << c.state;
    EXPECT_EQ(ext_tab::auto_hide_choice_index(c.state), c.choice) << c.state;
  }
  EXPECT_EQ(ext_tab::auto_hide_choices[ext_tab::auto_hide_choice_index(4)], 4u);
}

TEST(Auto_hide_rules, OnlyAClickInTheStateColumnOpensTheListOverItsRow) {
  EXPECT_EQ(ext_tab::auto_hide_edit_box(199, 3, 0, 400), ext_tab::Box{});
  EXPECT_EQ(ext_tab::auto_hide_edit_box(200, 3, 0, 400), (ext_tab::Box{200, 66, 400, 86}));
  // Row 5 with 2 rows scrolled off lands where row 3 does unscrolled, hence the same top of 66.
  EXPECT_EQ(ext_tab::auto_hide_edit_box(350, 5, 2, 300), (ext_tab::Box{200, 66, 300, 86}));
  EXPECT_EQ(ext_tab::auto_hide_edit_box(300, -1, 0, 400), ext_tab::Box{});
}
