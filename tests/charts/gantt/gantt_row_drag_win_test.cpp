// A bar of the sample's Gantt column dragged across the rows, by real mouse
// messages to the table's window: its activity's row is dragged as a drag of
// the row's cells would drag it, and dropped it lands where that drag puts
// it, in one undo step, the bars drawn in their activities' rows after the
// drop, its undo and its redo. Escape cancels; a move too short to decide
// changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "charts/gantt/gantt_tools.h"
#include "support/popup_menu_watch.h"
#include "support/served_gantt.h"
#include "support/window_pixels.h"

using namespace kernel;

namespace {

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

constexpr COLORREF bar_fill = RGB(0x30, 0x70, 0xC0);

class Gantt_row_drag : public gantt_test::Served_gantt {
protected:
  void before_control() override { register_gantt_tools(); }
  qCollection& activities() { return *store->GetQItem("Road")->get_collection("Activities"); }
  std::vector<qItem*> order() {
    std::vector<qItem*> out;
    for (int i = 0; i < activities().GetItemsNo(); ++i) out.push_back(activities().GetItemAtPos(i));
    return out;
  }
  // Whether `a` stands right before `b` in the road's activities.
  bool right_before(const qItem* a, const qItem* b) {
    const std::vector<qItem*> now = order();
    const auto at = std::find(now.begin(), now.end(), a);
    return at != now.end() && at + 1 != now.end() && *(at + 1) == b;
  }
  Data_set_spreadsheet_presenter_with_sensors& rows() { return *table().presenter(); }
  // The window row of an activity's own row, -1 when it is not shown.
  int row_of(const qItem* a) {
    for (int r = 0; r < rows().visible_rows(); ++r)
      if (rows().row(r).item.item == a && !rows().row(r).item.is_group_entry()) return r;
    return -1;
  }
  // The activities of two window rows one after the other, each drawn as a
  // bar, starting the search at window row `from`.
  std::pair<qItem*, qItem*> neighbours(int from = 0) {
    for (int r = from; r + 1 < rows().visible_rows(); ++r) {
      const Tree_data_item& a = rows().row(r).item;
      const Tree_data_item& b = rows().row(r + 1).item;
      if (!a.is_group_entry() && !b.is_group_entry() && bar_of(a.item) && bar_of(b.item)) return {a.item, b.item};
    }
    return {nullptr, nullptr};
  }
  POINT middle_of_bar(const qItem* a) {
    const Vu_rect r = device_rect(*bar_of(a));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The middle of an activity's row at x.
  POINT on_row(const qItem* a, int x) {
    const Vu_rect r = control->frame().cell_client_rect(graphic_column(), row_of(a));
    return {x, (r.top + r.bottom) / 2};
  }
  int graphic_column() { return table().graphics().columns().front(); }
  // A column of text cells, left of the chart.
  int text_column() {
    const std::vector<int>& graphic = table().graphics().columns();
    for (int c = 0; c < graphic_column(); ++c) {
      const Vu_rect r = control->frame().cell_client_rect(c, 0);
      if (std::find(graphic.begin(), graphic.end(), c) == graphic.end() && r.right - r.left > 20) return c;
    }
    return -1;
  }
  // A press at `from`, the messages posted before it wait for the tools' loops.
  void press(UINT message, POINT from, const std::vector<POINT>& moves, UINT release, WPARAM held) {
    for (const POINT& p : moves) ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, held, at(p));
    ::PostMessageA(control->m_hWnd, release, 0, at(moves.empty() ? from : moves.back()));
    ::SendMessageA(control->m_hWnd, message, held, at(from));
    settle();
  }
  void drag(POINT from, const std::vector<POINT>& moves) { press(WM_LBUTTONDOWN, from, moves, WM_LBUTTONUP, MK_LBUTTON); }
  static double days(const qItem& a, const char* property) { return a.get_property_date(property).days; }
  // Where each activity's bar is along time (its dates do not change here).
  std::vector<std::pair<qItem*, Vu_rect>> bars_shown() {
    std::vector<std::pair<qItem*, Vu_rect>> out;
    for (int r = 0; r < rows().visible_rows(); ++r) {
      qItem* a = rows().row(r).item.is_group_entry() ? nullptr : rows().row(r).item.item;
      const CShape* bar = a ? bar_of(a) : nullptr;
      // rows the window's edge cuts are left out
      if (bar && device_rect(*bar).bottom <= control->frame().cell_client_rect(graphic_column(), r).bottom)
        out.emplace_back(a, device_rect(*bar));
    }
    return out;
  }
  // Each bar of `was` is drawn in its activity's row as it stands now, at
  // the same place along time, and painted there.
  void expect_bars_in_their_rows(const std::vector<std::pair<qItem*, Vu_rect>>& was, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_FALSE(was.empty());
    for (const auto& [a, rect] : was) {
      SCOPED_TRACE(a->GetDisplayText());
      const CShape* bar = bar_of(a);
      ASSERT_NE(bar, nullptr);
      ASSERT_GE(row_of(a), 0);
      const Vu_rect r = device_rect(*bar);
      const Vu_rect cell = control->frame().cell_client_rect(graphic_column(), row_of(a));
      EXPECT_GE(r.top, cell.top);
      EXPECT_LE(r.bottom, cell.bottom);
      EXPECT_EQ(r.left, rect.left);
      EXPECT_EQ(r.right, rect.right);
      EXPECT_NEAR(r.bottom - r.top, rect.bottom - rect.top, 1);  // rounded at another place
      // painted there, and no other bar on its middle line; the handles of
      // a selected bar cover its ends (and all of a short one)
      if (r.right - r.left < 10) continue;
      const auto [first, last] = pixel_test::span(control->back_buffer(), (r.top + r.bottom) / 2, width, bar_fill);
      EXPECT_GE(first, r.left - 1);
      EXPECT_LE(last, r.right + 1);
      EXPECT_GE(2 * (last - first), r.right - r.left);
    }
  }
};

// Dropped on the row above, the bar's activity goes before that row's in the
// road's activities, as a drop of the row's cells there puts it; it keeps its
// dates and its location; one undo puts the order back, a redo moves it
// again. Each time every bar is drawn in its activity's row at its dates.
TEST_F(Gantt_row_drag, ABarDraggedOntoTheRowAboveMovesItsActivityThereAsTheTablesDragDoesAndUndoPutsItBack) {
  const auto [upper, lower] = neighbours();
  ASSERT_NE(upper, nullptr);
  const std::vector<qItem*> before = order();
  const double start = days(*lower, "Start"), finish = days(*lower, "Finish");
  const qItem* location = lower->get_property_item("Location");
  const std::size_t undos = thread->store_state->undo_count();
  const auto bars = bars_shown();
  const POINT grab = middle_of_bar(lower);
  const POINT target = on_row(upper, grab.x);
  // straight up: across the rows from the first move on
  drag(grab, {{grab.x, grab.y - 8}, {grab.x, (grab.y + target.y) / 2}, target});
  const std::vector<qItem*> moved = order();
  ASSERT_EQ(moved.size(), before.size());
  EXPECT_TRUE(right_before(lower, upper));
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  EXPECT_DOUBLE_EQ(days(*lower, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*lower, "Finish"), finish);
  EXPECT_EQ(lower->get_property_item("Location"), location);
  // the rows show it: the dragged row above the other
  ASSERT_GE(row_of(lower), 0);
  EXPECT_EQ(row_of(lower) + 1, row_of(upper));
  // and the chart: the moved bar in its new row, the others in theirs
  expect_bars_in_their_rows(bars, "after the drop");
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);
  EXPECT_EQ(row_of(upper) + 1, row_of(lower));
  expect_bars_in_their_rows(bars, "after the undo");
  ASSERT_TRUE(thread->redo());
  settle();
  EXPECT_EQ(order(), moved);
  expect_bars_in_their_rows(bars, "after the redo");
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);

  // the table's own drag of the same row to the same place gives the same order
  const int column = text_column();
  ASSERT_GE(column, 0);
  const Vu_rect cell = control->frame().cell_client_rect(column, row_of(lower));
  const POINT from{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  const POINT to{from.x, on_row(upper, 0).y};
  ::PostMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({from.x, from.y - 8}));
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(to));
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(to));
  settle();
  EXPECT_EQ(order(), moved);
  expect_bars_in_their_rows(bars, "after the table's drop");
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);
  expect_bars_in_their_rows(bars, "after its undo");
}

// An activity moved in the road's order while its location's group is
// closed: the group's row keeps drawing every member's bar, and opened the
// group shows the moved activity in its new row with its bar, the others in
// theirs; the undo puts the order and the bars back.
TEST_F(Gantt_row_drag, AnActivityMovedWithinAClosedGroupKeepsItsBarAndIsDrawnInItsNewRowWhenTheGroupOpens) {
  ASSERT_TRUE(rows().row(0).item.is_group_entry());
  std::vector<qItem*> members;
  for (int r = 1; r < rows().visible_rows() && !rows().row(r).item.is_group_entry(); ++r)
    members.push_back(rows().row(r).item.item);
  ASSERT_GE(members.size(), 3u);
  // the group's own bars (a closed group's row keeps the height its bars took)
  auto bars = bars_shown();
  std::erase_if(bars, [&](const auto& b) { return std::find(members.begin(), members.end(), b.first) == members.end(); });
  ASSERT_EQ(bars.size(), members.size());
  const std::vector<qItem*> before = order();
  Index_cursor group = rows().row(0).cursor;
  ASSERT_TRUE(table().contract()->data_set->collapse(group));
  settle();
  const auto expect_in_group_row = [&](const char* when) {
    SCOPED_TRACE(when);
    ASSERT_TRUE(rows().row(0).item.is_group_entry());
    const Vu_rect cell = control->frame().cell_client_rect(graphic_column(), 0);
    for (const qItem* m : members) {
      SCOPED_TRACE(m->GetDisplayText());
      ASSERT_EQ(row_of(m), -1);
      const CShape* bar = bar_of(m);
      ASSERT_NE(bar, nullptr);
      ASSERT_NE(bar->GetShapeManager(), nullptr);
      const Vu_rect r = device_rect(*bar);
      EXPECT_GE(r.top, cell.top);
      EXPECT_LE(r.bottom, cell.bottom);
      EXPECT_TRUE(pixel_test::count(control->back_buffer(), r, bar_fill) > 0);
    }
  };
  expect_in_group_row("closed");
  // the last member before the first, inside the group
  const auto at = [&](const qItem* a) {
    const std::vector<qItem*> now = order();
    return static_cast<std::int32_t>(std::find(now.begin(), now.end(), a) - now.begin());
  };
  const std::size_t undos = thread->store_state->undo_count();
  edit([&] { ASSERT_TRUE(activities().move(at(members.back()), at(members.front()))); });
  settle();
  ASSERT_TRUE(right_before(members.back(), members.front()));
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  expect_in_group_row("moved while closed");
  Index_cursor closed = rows().row(0).cursor;
  ASSERT_TRUE(table().contract()->data_set->expand(closed));
  settle();
  ASSERT_GE(row_of(members.back()), 0);
  EXPECT_EQ(row_of(members.back()) + 1, row_of(members.front()));
  expect_bars_in_their_rows(bars, "opened after the move");
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);
  EXPECT_EQ(row_of(members.front()) + static_cast<int>(members.size()) - 1, row_of(members.back()));
  expect_bars_in_their_rows(bars, "after the undo");
}

// Dropped on a row of another location, the activity moves in the road's
// order before that row's activity as the table's drop does, and keeps its
// own location: the drop changes no group. Every bar stays with its row.
TEST_F(Gantt_row_drag, ABarDroppedInAnotherLocationsGroupMovesInTheOrderAndKeepsItsLocation) {
  const auto [upper, lower] = neighbours();
  ASSERT_NE(upper, nullptr);
  const qItem* location = upper->get_property_item("Location");
  ASSERT_NE(location, nullptr);
  // the first activity row further down of another location
  qItem* other = nullptr;
  for (int r = row_of(lower) + 1; r < rows().visible_rows() && !other; ++r) {
    qItem* a = rows().row(r).item.is_group_entry() ? nullptr : rows().row(r).item.item;
    if (a && bar_of(a) && a->get_property_item("Location") != location) other = a;
  }
  if (!other) GTEST_SKIP() << "the window shows one location only";
  const std::vector<qItem*> before = order();
  const auto bars = bars_shown();
  const POINT grab = middle_of_bar(upper);
  const POINT target = on_row(other, grab.x);
  drag(grab, {{grab.x, grab.y + 8}, target});
  EXPECT_TRUE(right_before(upper, other));
  EXPECT_EQ(upper->get_property_item("Location"), location);
  // down across rows: those between move up a row, the bar goes with its row
  expect_bars_in_their_rows(bars, "after the drop");
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);
  expect_bars_in_their_rows(bars, "after the undo");
}

// Escape during the row's drag, and moves too short to decide a direction
// (under 3 units along time and 5 across: less than a pixel on this screen),
// leave order, dates and the undo steps as they were; the short one is a
// click that selects the bar's row.
TEST_F(Gantt_row_drag, EscapeAndAMoveTooShortToDecideChangeNothing) {
  const auto [upper, lower] = neighbours();
  ASSERT_NE(upper, nullptr);
  const std::vector<qItem*> before = order();
  const double start = days(*lower, "Start"), finish = days(*lower, "Finish");
  const POINT grab = middle_of_bar(lower);
  const POINT target = on_row(upper, grab.x);
  const std::size_t undos = thread->store_state->undo_count();

  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({grab.x, grab.y - 8}));
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(target));
  ::PostMessageA(control->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(target));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
  settle();
  EXPECT_EQ(order(), before);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  EXPECT_EQ(::GetCapture(), nullptr);

  drag(grab, {grab, grab});
  EXPECT_EQ(order(), before);
  EXPECT_DOUBLE_EQ(days(*lower, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*lower, "Finish"), finish);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  EXPECT_TRUE(container()->get_draw_area().IsSelected(bar_of(lower)));
  EXPECT_TRUE(row_selected(lower));
}

// With the right button the row's drag copies: the release of the right
// button over another row pastes a copy of the activity there, the original
// stays, and one undo takes the copy away.
TEST_F(Gantt_row_drag, ABarDraggedWithTheRightButtonDropsACopyOfItsActivity) {
  const auto [upper, lower] = neighbours();
  ASSERT_NE(upper, nullptr);
  const std::vector<qItem*> before = order();
  const std::string name = lower->get_property_str("Name");
  const std::size_t undos = thread->store_state->undo_count();
  const POINT grab = middle_of_bar(lower);
  const POINT target = on_row(upper, grab.x);
  {
    // the drag is the button's whole gesture: no context menu follows it
    const win_test::Popup_menu_watch menu;
    press(WM_RBUTTONDOWN, grab, {{grab.x, grab.y - 8}, target}, WM_RBUTTONUP, MK_RBUTTON);
    EXPECT_EQ(menu.opened(), 0);
  }
  const std::vector<qItem*> now = order();
  ASSERT_EQ(now.size(), before.size() + 1);
  EXPECT_EQ(std::count_if(now.begin(), now.end(), [&](qItem* a) { return a->get_property_str("Name") == name; }), 2);
  EXPECT_NE(std::find(now.begin(), now.end(), lower), now.end());
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(order(), before);
}

}  // namespace
