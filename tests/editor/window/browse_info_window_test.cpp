// The browse info's windows under Wine: a level's table and the columns
// its kind of list shows, a grid without a navigator that takes no key,
// and the popup's levels beside each other, driven by keys sent to the
// focused grid while the popup runs its loop.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/held_keys.h"
#include "support/window_pixels.h"
#include "editor/window/browse_info_window.h"
#include "spreadsheet/grid/grid_geometry.h"

namespace {

using kavra_test::Held_keys;

// Header texts get datum_row as their kind too, so in these tests a header stands out only by
// being row 0.
Browse_list::Row row_of(std::string text, std::string owner = {}, std::string called_in = {}) {
  Browse_list::Row r;
  r.text = std::move(text);
  r.owner = std::move(owner);
  r.called_in = std::move(called_in);
  r.kind = Browse_list::datum_row;
  return r;
}

// A list whose levels are made up from their rows: Right on a row opens
// "in <row>" with three rows, Shift+Left the callers of the row to the
// left, Tab steps a data view 4 -> 6 -> 5 -> 7 -> 4; every action is noted.
class Fake_list final : public Browse_list {
public:
  // left is what opens_left reports: the popup puts such a level on the left of its parent instead
  // of on the right.
  struct Level {
    int kind;
    std::vector<Row> rows;
    bool left = false;
  };
  // The last entry is the level being browsed. A test has to push at least one before running the
  // popup, since rows and act use back(), which is undefined on an empty vector.
  std::vector<Level> levels;
  std::vector<std::pair<int, std::size_t>> actions;

  // The reference points into levels, so it can dangle once act or close_below adds or removes a
  // level.
  [[nodiscard]] const std::vector<Row>& rows() const override { return levels.back().rows; }
  [[nodiscard]] std::size_t depth() const override { return levels.size(); }
  [[nodiscard]] const std::vector<Row>& level_rows(std::size_t level) const override { return levels.at(level).rows; }
  [[nodiscard]] int level_kind(std::size_t level) const override { return levels.at(level).kind; }
  [[nodiscard]] bool opens_left(std::size_t level) const override { return levels.at(level).left; }
  // Keeps the given level and those above it: with three levels, close_below(0) leaves one. The
  // check keeps resize from ever adding levels when nothing lies below.
  void close_below(std::size_t level) override {
    if (level + 1 < levels.size()) levels.resize(level + 1);
  }
  // The result says whether the browse goes on. It is false after choose and close_all, and after
  // close_level when that took away the last level.
  bool act(int action, std::size_t row) override {
    actions.emplace_back(action, row);
    Level& level = levels.back();
    // A copy, taken before the levels change; a row past the end gives an empty name.
    const std::string name = row < level.rows.size() ? level.rows[row].text : "";
    switch (action) {
      case deeper:
      case callers_of: {
        // The new level is complete before push_back, which may move the levels and leave the
        // reference level dangling; nothing reads it afterwards. A deeper level keeps its parent's
        // kind, while callers get kind 2.
        Level next{action == deeper ? level.kind : 2, {row_of("in " + name), row_of("a"), row_of("b")}};
        next.left = action == callers_of;
        levels.push_back(std::move(next));
        return true;
      }
      case close_level: levels.pop_back(); return !levels.empty();
      case next_view:
        // A kind outside the cycle, such as 1, stays as it is.
        level.kind = level.kind == 4 ? 6 : level.kind == 6 ? 5 : level.kind == 5 ? 7 : level.kind == 7 ? 4 : level.kind;
        return true;
      // Falls through to close_all: choosing a row ends the browse as well.
      case choose:
      case close_all: levels.clear(); return false;
      default: return true;
    }
  }
};

// Runs the popup over the list; each step runs on a timer tick inside the
// popup's loop. When the steps are done and the levels still show, Escape
// ends them (and the run notes that it had to).
class BrowseInfo : public ::testing::Test {
protected:
  Fake_list list;
  Browse_info_popup popup;
  // Filled before run. The steps capture locals of the test by reference, which works because run
  // returns only after the popup's loop has ended.
  std::vector<std::function<void()>> steps;
  bool escaped_at_end = false;
  HWND owner = nullptr;

  void SetUp() override {
    owner = ::CreateWindowExA(0, "STATIC", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr,
                              nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(owner, nullptr);
  }
  void TearDown() override { ::DestroyWindow(owner); }

  // A timer callback gets no pointer of ours, so tick finds the fixture here. It is set only while
  // run is active, and a tick outside that time does nothing.
  static BrowseInfo*& running() {
    static BrowseInfo* self = nullptr;
    return self;
  }
  static void CALLBACK tick(HWND, UINT, UINT_PTR, DWORD) {
    BrowseInfo* self = running();
    if (!self) return;
    if (self->m_next < self->steps.size()) {
      // The index moves on before the step is called, so a tick arriving while a step is still at
      // work starts the next one and does not repeat this one.
      self->steps[self->m_next++]();
      return;
    }
    // With the steps used up, a popup still showing would keep run from returning, so Escape
    // closes it and the flag lets the test fail.
    if (self->popup.shown_level(0)) {
      self->escaped_at_end = true;
      key(VK_ESCAPE);
    }
  }
  void run(POINT anchor = {100, 100}) {
    running() = this;
    // Reset so that one test can run the popup twice with new steps.
    m_next = 0;
    // Without a window the timer's messages go to this thread's queue, and tick is called when the
    // popup's loop dispatches them. Each step thus sees what the keys of the step before it led
    // to.
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &BrowseInfo::tick);
    popup.run(list, anchor, owner);
    ::KillTimer(nullptr, timer);
    running() = nullptr;
  }
  // The messages are sent, so the key has been handled when this returns. The handle is read once:
  // the key up goes to the same window even if the key down moved the focus. Bits 30 and 31 mark a
  // key that was down and is now released.
  static void key(int vk) {
    HWND focus = ::GetFocus();
    ::SendMessageA(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
    ::SendMessageA(focus, WM_KEYUP, static_cast<WPARAM>(vk), 1 | (1u << 30) | (1u << 31));
  }
  // A missing level gives an empty rectangle, so the test fails on its comparisons instead of
  // crashing.
  static RECT rect_of(Browse_info_window* w) {
    RECT r{};
    if (w) ::GetWindowRect(w->m_hWnd, &r);
    return r;
  }
  std::vector<std::string> texts(Browse_info_window& w) {
    std::vector<std::string> out;
    for (int r = 0; r < w.row_count(); ++r) out.push_back(w.cell_text(0, r));
    return out;
  }

private:
  std::size_t m_next = 0;
};

TEST(BrowseInfoWindow, TheTableHasItsThreeColumnsAndTheKindShowsOwnerTypeAndCalledInOnlyInTheDependencies) {
  Browse_info_window window(nullptr);
  ASSERT_TRUE(window.create(nullptr));
  char class_name[64] = {};
  ::GetClassNameA(window.m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, browse_info_class);
  EXPECT_NE(::GetClassLongA(window.m_hWnd, GCL_STYLE) & CS_DROPSHADOW, 0u);
  const kernel::iTable_spreadsheet& table = window.table();
  ASSERT_EQ(table.column_count(), 3);
  EXPECT_EQ(table.columns()[0].caption, "Name");
  EXPECT_EQ(table.columns()[1].caption, "Owner type");
  EXPECT_EQ(table.columns()[2].caption, "Called in");
  EXPECT_EQ(table.columns()[0].width, 8000);
  EXPECT_EQ(table.columns()[1].width, 4000);

  window.add_row(row_of("self.Flag", "Activity", "Activity::Mark"));
  struct Case {
    int mode;
    bool owner, called_in;
  };
  // Only mode 7 shows all three columns, and 6 adds just the owner type. Mode 5 comes last and
  // hides both extra columns, which the value checks after the loop rely on.
  for (const Case c : {Case{7, true, true}, Case{4, false, false}, Case{6, true, false}, Case{1, false, false},
                       Case{5, false, false}}) {
    window.set_mode(c.mode);
    EXPECT_EQ(window.column_shown(0), true) << c.mode;
    EXPECT_EQ(window.column_shown(1), c.owner) << c.mode;
    EXPECT_EQ(window.column_shown(2), c.called_in) << c.mode;
  }
  // a hidden column keeps its value
  EXPECT_EQ(window.cell_text(1, 0), "Activity");
  EXPECT_EQ(window.cell_text(2, 0), "Activity::Mark");
}

TEST(BrowseInfoWindow, AGridWithoutANavigatorTakesNoKey) {
  Browse_info_window window(nullptr);
  ASSERT_TRUE(window.create(nullptr));
  for (const char* t : {"one", "two", "three"}) window.add_row(row_of(t));
  window.refresh_rows();
  // Starts on the first row, so a grid that moved by itself would be on row 1 after Down.
  window.set_current_row(0);
  ::SendMessageA(window.grid().m_hWnd, WM_KEYDOWN, VK_DOWN, 1);
  EXPECT_EQ(window.current_row(), 0);
}

TEST_F(BrowseInfo, TheFirstLevelShowsAtTheAnchorOnItsSecondRowAndRightOpensADeeperLevelBesideIt) {
  list.levels.push_back({1, {row_of("CALLS of Main::Run"), row_of("Tools::Twice"), row_of("Tools::Leaf")}});
  RECT top{}, child{};
  std::vector<std::string> child_rows;
  int child_row = -1;
  bool child_focused = false;
  steps = {[&] {
             Browse_info_window* w = popup.shown_level(0);
             // A failed ASSERT leaves only this lambda, not the test, so the later steps still
             // run.
             ASSERT_NE(w, nullptr);
             // Row 0 is the header, so the browse starts on the first real entry.
             EXPECT_EQ(w->current_row(), 1);
             EXPECT_EQ(texts(*w), (std::vector<std::string>{"CALLS of Main::Run", "Tools::Twice", "Tools::Leaf"}));
             EXPECT_EQ(::GetFocus(), w->grid().m_hWnd);
             // Moves from row 1 to row 2, so Right opens the level of Tools::Leaf and its first
             // row must read "in Tools::Leaf".
             key(VK_DOWN);  // the grid's own key: Leaf
             key(VK_RIGHT);
           },
           [&] {
             top = rect_of(popup.shown_level(0));
             Browse_info_window* w = popup.shown_level(1);
             ASSERT_NE(w, nullptr);
             child = rect_of(w);
             child_rows = texts(*w);
             child_row = w->current_row();
             child_focused = ::GetFocus() == w->grid().m_hWnd;
             key(VK_ESCAPE);
           }};
  run(POINT{100, 120});
  // False shows that the test's own Escape ended the popup, not the one tick sends when the steps
  // run out.
  EXPECT_FALSE(escaped_at_end);
  EXPECT_EQ(top.left, 100);
  EXPECT_EQ(top.top, 120);
  EXPECT_EQ(top.right - top.left, browse_info_width);
  EXPECT_EQ(top.bottom - top.top, browse_info_height);
  // to the right of its parent, at its top; its first row current, with the keys
  EXPECT_EQ(child.left, top.right);
  EXPECT_EQ(child.top, top.top);
  EXPECT_EQ(child_rows, (std::vector<std::string>{"in Tools::Leaf", "a", "b"}));
  EXPECT_EQ(child_row, 0);
  EXPECT_TRUE(child_focused);
  // Escape closed every level and ended the browse
  EXPECT_EQ(list.actions.back(), (std::pair<int, std::size_t>{Browse_list::close_all, 0}));
  EXPECT_FALSE(browse_active);
  EXPECT_EQ(popup.shown_level(0), nullptr);
}

TEST_F(BrowseInfo, ShiftLeftOpensTheCallersToTheLeftAndGoingBackToAnUpperLevelClosesTheOnesBelowIt) {
  list.levels.push_back({1, {row_of("CALLS of Main::Run"), row_of("Tools::Twice"), row_of("Tools::Leaf")}});
  RECT top{}, callers{};
  bool two_below = false, one_left = false, deeper_hidden = false;
  steps = {[&] {
             // Held until the end of this step, since a sent key message doesn't carry the state
             // of Shift.
             Held_keys shift{VK_SHIFT};
             key(VK_LEFT);
           },
           [&] {
             top = rect_of(popup.shown_level(0));
             callers = rect_of(popup.shown_level(1));
             key(VK_RIGHT);
           },
           [&] {
             two_below = popup.shown_level(2) != nullptr;
             // a click on the first level gives it the focus
             ::SetFocus(popup.top().grid().m_hWnd);
           },
           [&] {
             // The list and the windows have to agree: the focus on the first level cuts the list
             // from three levels to one, and the two windows below it are hidden.
             one_left = popup.shown_level(0) != nullptr && list.depth() == 1;
             deeper_hidden = popup.shown_level(1) == nullptr && popup.shown_level(2) == nullptr;
             key(VK_ESCAPE);
           }};
  // Further right than in the other tests, which leaves room for a level on the left.
  run(POINT{600, 100});
  EXPECT_FALSE(escaped_at_end);
  EXPECT_EQ(callers.right, top.left) << "the callers open to the left";
  EXPECT_EQ(callers.top, top.top);
  EXPECT_TRUE(two_below);
  EXPECT_TRUE(one_left);
  EXPECT_TRUE(deeper_hidden);
  ASSERT_GE(list.actions.size(), 2u);
  // Row 1 is where the first level starts. The Right that follows acts on the callers' level,
  // whose current row is 0.
  EXPECT_EQ(list.actions[0], (std::pair<int, std::size_t>{Browse_list::callers_of, 1}));
  EXPECT_EQ(list.actions[1], (std::pair<int, std::size_t>{Browse_list::deeper, 0}));
}

TEST_F(BrowseInfo, InADataViewLeftClosesTheLevelFromItsHeaderRowOnlyAndTabShowsTheNextView) {
  list.levels.push_back({1, {row_of("CALLS of Main::Run"), row_of("Tools::Twice")}});
  // Pushed before the run, so the popup has two levels to show from the start and the first step
  // can already look at level 1.
  list.levels.push_back({4, {row_of("Data Impact for: Tools::Twice"), row_of("READ:"), row_of("x")}});
  std::vector<int> kinds;
  bool owner_column = false, stays = false, closed = false;
  steps = {[&] {
             Browse_info_window* w = popup.shown_level(1);
             ASSERT_NE(w, nullptr);
             w->set_current_row(2);
             key(VK_LEFT);  // on a datum: the grid's own key
           },
           [&] {
             stays = popup.shown_level(1) != nullptr;
             key(VK_TAB);
           },
           [&] {
             Browse_info_window* w = popup.shown_level(1);
             ASSERT_NE(w, nullptr);
             // Tab takes the list from kind 4 to 6, and the window has to take over the new kind
             // together with its owner column.
             kinds.push_back(w->mode());
             owner_column = w->column_shown(1);
             w->set_current_row(0);
             key(VK_LEFT);  // on the header row: closes the level
           },
           [&] {
             closed = popup.shown_level(1) == nullptr && popup.shown_level(0) != nullptr;
             key(VK_ESCAPE);
           }};
  run();
  EXPECT_FALSE(escaped_at_end);
  EXPECT_TRUE(stays);
  EXPECT_EQ(kinds, std::vector<int>{6});
  EXPECT_TRUE(owner_column);
  EXPECT_TRUE(closed);
  // Exactly one: the first Left, on row 2, never reached the list as a close.
  EXPECT_EQ(std::count_if(list.actions.begin(), list.actions.end(),
                          [](const auto& a) { return a.first == Browse_list::close_level; }),
            1);
}

TEST_F(BrowseInfo, EnterChoosesTheRowAndAClickOutsideTheLevelsClosesThem) {
  list.levels.push_back({1, {row_of("CALLS of Main::Run"), row_of("Tools::Twice")}});
  // One step is enough, because choose makes act return false and the loop ends.
  steps = {[&] { key(VK_RETURN); }};
  run();
  EXPECT_FALSE(escaped_at_end);
  ASSERT_EQ(list.actions.size(), 1u);
  EXPECT_EQ(list.actions[0], (std::pair<int, std::size_t>{Browse_list::choose, 1}));

  // choose emptied the list, so the second run needs a level of its own.
  list.levels.push_back({1, {row_of("CALLS of Main::Run"), row_of("Tools::Twice")}});
  list.actions.clear();
  // Posted, not sent: the click then passes through the popup's loop, while a sent one would go
  // straight to the owner's window procedure.
  steps = {[&] { ::PostMessageA(owner, WM_LBUTTONDOWN, 0, MAKELPARAM(5, 5)); }};
  run();
  EXPECT_FALSE(escaped_at_end);
  // Closing by a click reports row 0, although row 1 was current.
  EXPECT_EQ(list.actions, (std::vector<std::pair<int, std::size_t>>{{Browse_list::close_all, 0}}));
  EXPECT_EQ(popup.shown_level(0), nullptr);
}

}  // namespace

namespace {

// The names list beside a text window: shown without the keys, refilled in
// place, and once it has the keys Enter chooses, Escape, Tab and Left close.
class BrowseNames : public ::testing::Test {
protected:
  HWND text = nullptr;
  // Declared before names, so both the list of choices and the counter outlive the window whose
  // callbacks write to them.
  std::vector<std::size_t> chosen;
  int closes = 0;
  // The callbacks use names while it is still being built, which works because they run only
  // later, when the list is ended. Hiding the list is part of their work.
  Browse_names_window names{[this](std::size_t row) {
                              chosen.push_back(row);
                              names.hide();
                            },
                            [this] {
                              ++closes;
                              names.hide();
                            }};

  void SetUp() override {
    text = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                             ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(text, nullptr);
    ::SetForegroundWindow(text);
    ::SetFocus(text);
  }
  void TearDown() override {
    // An ASSERT may have left the list open; it is hidden while the text window it was shown for
    // still exists.
    names.hide();
    ::DestroyWindow(text);
  }
  static void key(int vk) {
    HWND focus = ::GetFocus();
    ::SendMessageA(focus, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (int r = 0; r < names.window().row_count(); ++r) out.push_back(names.window().cell_text(0, r));
    return out;
  }
};

TEST_F(BrowseNames, TheListShowsWithoutTheKeysAndIsRefilledInPlace) {
  ASSERT_TRUE(names.show({"fromKm", "fromPlace"}, POINT{100, 100}, text, text));
  EXPECT_TRUE(names.shown());
  EXPECT_EQ(::GetFocus(), text);
  EXPECT_EQ(rows(), (std::vector<std::string>{"fromKm", "fromPlace"}));
  EXPECT_EQ(names.window().mode(), 0);
  EXPECT_FALSE(names.window().column_shown(1));
  RECT first{};
  ::GetWindowRect(names.window().m_hWnd, &first);
  const HWND window = names.window().m_hWnd;
  // The anchor differs from the first one, so a list that moved on being refilled would be
  // noticed.
  ASSERT_TRUE(names.show({"fromKm"}, POINT{300, 300}, text, text));
  RECT again{};
  ::GetWindowRect(names.window().m_hWnd, &again);
  EXPECT_EQ(names.window().m_hWnd, window);
  EXPECT_EQ(again.left, first.left) << "it stays where it stood";
  EXPECT_EQ(again.top, first.top);
  EXPECT_EQ(rows(), (std::vector<std::string>{"fromKm"}));
  EXPECT_EQ(::GetFocus(), text);
}

TEST_F(BrowseNames, WithTheKeysEnterChoosesTheCurrentRowAndEscapeTabAndLeftCloseWithoutChoosing) {
  for (const int close_key : {VK_ESCAPE, VK_TAB, VK_LEFT}) {
    ASSERT_TRUE(names.show({"a", "b", "c"}, POINT{100, 100}, text, text));
    names.focus();
    ASSERT_EQ(::GetFocus(), names.window().grid().m_hWnd);
    EXPECT_EQ(names.window().current_row(), 1) << "the second row";
    key(close_key);
    EXPECT_FALSE(names.shown()) << close_key;
    EXPECT_EQ(::GetFocus(), text) << "the keys back to the text";
  }
  // One close for each of the three keys: the focus going back to the text on hiding isn't counted
  // as another.
  EXPECT_EQ(closes, 3);
  EXPECT_TRUE(chosen.empty());

  ASSERT_TRUE(names.show({"a", "b", "c"}, POINT{100, 100}, text, text));
  names.focus();
  key(VK_DOWN);  // the grid's own key
  key(VK_RETURN);
  // The list starts on row 1 and Down moves it to 2, the row of "c".
  EXPECT_EQ(chosen, std::vector<std::size_t>{2});
  EXPECT_FALSE(names.shown());

  // the keys going elsewhere than the text close it
  ASSERT_TRUE(names.show({"a", "b"}, POINT{100, 100}, text, text));
  names.focus();
  HWND other = ::CreateWindowExA(0, "EDIT", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 100, 100, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
  ::SetFocus(other);
  // SetFocus delivers its focus messages before it returns, so the list is already closed here
  // without a message loop.
  EXPECT_FALSE(names.shown());
  EXPECT_EQ(closes, 4);
  ::DestroyWindow(other);
}

}  // namespace

namespace {

// Each row's icon is drawn before its name: a procedure in its complexity's
// colour, the arrow of a section; a row without an icon starts with its text.
TEST(BrowseInfoWindow, RowsShowTheirIconsBeforeTheirNames) {
  Browse_info_window window(nullptr);
  ASSERT_TRUE(window.create(nullptr));
  // Row 3 has no icon, so none of the three colours may show in its strip.
  const int icons[] = {135, 132, 137, 0};
  for (const int icon : icons) {
    Browse_list::Row row = row_of("Tools::Step");
    row.icon = icon;
    window.add_row(row);
  }
  window.refresh_rows();
  ::SetWindowPos(window.m_hWnd, HWND_TOPMOST, 50, 50, browse_info_width, browse_info_height,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
  ::UpdateWindow(window.grid().m_hWnd);
  // Taken from the screen, so the window has to be topmost and painted by now, or other pixels
  // would be counted.
  const auto pixels = pixel_test::screen_pixels(window.grid().m_hWnd);
  const int width = pixels->width();
  // the strip at the left of the name column, row by row
  const auto row_rect = [&](int row) {
    CSpreadsheetGrid& grid = window.grid();
    // Table rows start at 0 but lie one further down in the grid, so table row 0 is grid row 1;
    // the name column is grid column 1.
    const sheet_grid::Rect r = sheet_grid::cell_rect(*grid.GetSpreadsheet(), grid.view(), 1, row + 1);
    return std::pair<int, int>{r.left, r.top};
  };
  const auto [left, top0] = row_rect(0);
  const int top1 = row_rect(1).second;
  // The distance between two row tops gives the height of a row, from which the other tops follow:
  // row 3 starts at top0 + 3 * pitch.
  const int pitch = top1 - top0;
  ASSERT_GT(pitch, 8);
  for (int row = 0; row < 4; ++row) {
    SCOPED_TRACE(row);
    const int top = top0 + row * pitch;
    for (const int icon : {135, 132, 137}) {
      const COLORREF colour = browse_icon(icon).colour;
      // The icon has to lie within the first 22 pixels of the cell. Its own colour needs more than
      // 12 pixels there, and the other icons' colours none.
      const int in_strip = pixel_test::count(*pixels, {left, top, left + 22, top + pitch}, colour);
      if (icon == icons[row]) EXPECT_GT(in_strip, 12) << icon;
      else EXPECT_EQ(in_strip, 0) << icon;
      EXPECT_EQ(pixel_test::count(*pixels, {left + 22, top, width, top + pitch}, colour), 0) << icon;
    }
  }
  // the name follows the icon; without one it starts at the cell's edge
  EXPECT_EQ(pixel_test::count_dark(*pixels, {left + 2, top1 + 2, left + 18, top1 + pitch - 2}), 0);
  // In row 3 the text's dark pixels lie in the same 16 pixel wide strip that has none in row 1,
  // where the icon stands.
  EXPECT_GT(pixel_test::count_dark(*pixels, {left + 2, top0 + 3 * pitch + 2, left + 18, top0 + 4 * pitch - 2}), 0);
  ::ShowWindow(window.m_hWnd, SW_HIDE);
}

}  // namespace
