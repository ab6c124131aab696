// The Gantt selector under Wine on the sample's Gantt column, driven by real
// messages to the table's window: Control+A in the chart selects every bar's
// row, Delete then deletes them in one undo step, a press on the empty
// background selects the chart's item only when nothing is selected, and the
// bars show their selection only while the window has the focus; a click of
// either button that clears a selection leaves no handle of it on the screen.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/shape_manager.h"
#include "platform/vudure/tools.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/sheet/update_commands.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"
#include "support/sample_control.h"
#include "support/served_gantt.h"
#include "support/window_pixels.h"

using namespace kernel;

namespace {

using win_test::pump;

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

// Holds a key down in the thread's key state while it lives.
class Held_key {
public:
  explicit Held_key(int vk) {
    ::GetKeyboardState(m_saved);
    BYTE state[256];
    ::GetKeyboardState(state);
    state[vk] |= 0x80;
    ::SetKeyboardState(state);
  }
  ~Held_key() { ::SetKeyboardState(m_saved); }
  Held_key(const Held_key&) = delete;
  Held_key& operator=(const Held_key&) = delete;

private:
  BYTE m_saved[256];
};

struct Other_container : iSelection_container {};

class Gantt_selector_control : public gantt_test::Served_gantt {
protected:
  void before_control() override { register_gantt_tools(); }
  void before_open() override { control->frame().set_multi_select_expression("1"); }
  void opened() override { settle(); }
  CDrawArea& area() { return container()->get_draw_area(); }
  Gantt_selector* selector() { return dynamic_cast<Gantt_selector*>(area().get_selector()); }
  // The activities drawn as bars of their own in rows of the window.
  std::vector<const qItem*> shown() {
    std::vector<const qItem*> out;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) {
      const Tree_data_item& row = table().presenter()->row(r).item;
      if (!row.is_group_entry() && bar_of(row.item)) out.push_back(row.item);
    }
    return out;
  }
  void click(POINT p, WPARAM keys = 0) {
    ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, keys, at(p));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at(p));
    settle();
  }
  // A click after which the window paints only what it invalidated; in the
  // same turn the table asks for a cell's rectangle to be painted (as a
  // changed cell does), before the window's queue is delivered. A right
  // click's release ends the tools' own loop and opens the column's menu,
  // which is closed again.
  void click_invalidated_with_a_cell(POINT p, const Vu_rect& cell, bool right = false) {
    std::optional<win_test::Popup_menu_watch> menu;
    if (right) {
      menu.emplace();
      ::PostMessageA(control->m_hWnd, WM_RBUTTONUP, 0, at(p));
      ::SendMessageA(control->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, at(p));
    } else {
      ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(p));
      ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(p));
    }
    User_assistance_interface* frame = &control->frame();
    thread_update_queue().post(
        std::make_unique<Update_content_commands>(std::make_unique<Invalidate_command>(cell, Paint_layer::all), frame));
    settle_invalidated();
  }
  void key(WPARAM vk) {
    ::SendMessageA(control->m_hWnd, WM_KEYDOWN, vk, 1);
    ::SendMessageA(control->m_hWnd, WM_KEYUP, vk, 1);
    settle();
  }
  void control_a() {
    Held_key held(VK_CONTROL);
    key('A');
  }
  POINT middle_of_bar(const qItem* a) {
    const Vu_rect r = device_rect(*bar_of(a));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // A point of the chart in the activity's row where no shape lies.
  POINT background_in_row_of(const qItem* a) {
    const Vu_rect bar = device_rect(*bar_of(a));
    const Vu_rect visible = area().GetPhysicalVisibleRect();
    const int y = (bar.top + bar.bottom) / 2;
    const auto on_scrollbar = [&](int x) {
      for (const auto& bar_of_frame : control->frame().get_scrollbars())
        if (bar_of_frame->is_shown() && contains(bar_of_frame->get_rect(), Vu_point{x, y})) return true;
      return false;
    };
    for (int x = visible.right - 40; x > visible.left + 20; x -= 6) {
      if ((x >= bar.left - 8 && x <= bar.right + 8) || on_scrollbar(x)) continue;
      const Vu_point logical = area().Medium2AreaLP(Vu_point{x, y});
      HitTestInfo info;
      area().HitTest(logical.x, logical.y, 0, hit_mode::with_trackers, info);
      if (!info.shape) return {x, y};
    }
    return {-1, -1};
  }
  bool in_selection(const qItem* a) {
    return focus_activator.pending_item() == a || table().selection_set()->is_selected(*a);
  }
  // The sizing handle at the bar's right end is painted (black) only on a selected bar.
  bool painted_selected(const qItem* a) {
    const Vu_rect r = device_rect(*bar_of(a));
    return ::GetPixel(control->back_buffer(), r.right + 2, (r.top + r.bottom) / 2) == RGB(0, 0, 0);
  }
  // Bars, rows, the program's selection and the pixels agree on exactly these.
  void expect_selected(const std::vector<const qItem*>& chosen, const std::vector<const qItem*>& all) {
    paint();
    for (const qItem* a : all) {
      const bool want = std::find(chosen.begin(), chosen.end(), a) != chosen.end();
      EXPECT_EQ(area().IsSelected(bar_of(a)), want) << "bar of " << a->GetDisplayText();
      EXPECT_EQ(row_selected(a), want) << "row of " << a->GetDisplayText();
      EXPECT_EQ(in_selection(a), want) << "set: " << a->GetDisplayText();
      EXPECT_EQ(painted_selected(a), want) << "pixels of " << a->GetDisplayText();
    }
    EXPECT_EQ(area().GetSelectionCount(), chosen.size());
  }

  // The squares a selected shape's handles cover on the screen, inside the chart.
  std::vector<Vu_rect> handle_squares(const CShape* s) {
    std::vector<Vu_rect> out;
    const CTracker* tracker = area().GetTracker(s);
    if (!tracker) return out;
    const std::int32_t h = CTracker::handle_size / 2;
    for (const Vu_point& p : tracker->handle_points(area())) {
      Vu_rect square;
      if (intersect(square, Vu_rect{p.x - h, p.y - h, p.x + h + 1, p.y + h + 1}, area().GetPhysicalVisibleRect()))
        out.push_back(square);
    }
    return out;
  }
  // Pixels of the squares where the screen differs from what a repaint of
  // the whole window gives.
  int stale_on_screen(const std::vector<Vu_rect>& squares) {
    const std::unique_ptr<Memory_dc> screen = pixel_test::screen_pixels(control->m_hWnd);
    paint();
    int n = 0;
    for (const Vu_rect& r : squares) n += pixel_test::count_differing(*screen, control->back_buffer(), r);
    return n;
  }
  int black_on_screen(const std::vector<Vu_rect>& squares) {
    const std::unique_ptr<Memory_dc> screen = pixel_test::screen_pixels(control->m_hWnd);
    int n = 0;
    for (const Vu_rect& r : squares) n += pixel_test::count(*screen, r, RGB(0, 0, 0));
    return n;
  }
};

// The screen is painted from the back buffer only where the window was
// invalidated: the handles of a shape that a press of either button on the
// background unselected must lie there, also when the same update names a
// changed cell's rectangle.
TEST_F(Gantt_selector_control, AClickOnTheBackgroundTakesTheHandlesOfABarAndOfALinkOffTheScreen) {
  const auto all = shown();
  ASSERT_GE(all.size(), 3u);
  const POINT empty = background_in_row_of(all[2]);
  ASSERT_GE(empty.x, 0);
  // a link and a press 2 pixels beside the middle of one of its legs that
  // meets it rather than a bar
  CShapeManager* m = container()->get_shape_manager();
  CLinkShape* link = nullptr;
  POINT on_link{-1, -1};
  for (CShape* s = m->get_first(); s && !link; s = m->get_next(s)) {
    auto* l = s->GetTemplateKey() == knob_template::link ? dynamic_cast<CLinkShape*>(s) : nullptr;
    const std::vector<Vu_point> points = l ? l->points() : std::vector<Vu_point>{};
    for (std::size_t n = 1; n < points.size() && !link; ++n) {
      const Vu_point a = area().AreaLP2Medium(points[n - 1]), b = area().AreaLP2Medium(points[n]);
      if (std::abs(b.x - a.x) + std::abs(b.y - a.y) < 12) continue;
      const bool across = std::abs(b.x - a.x) >= std::abs(b.y - a.y);
      const POINT p{(a.x + b.x) / 2 + (across ? 0 : 2), (a.y + b.y) / 2 + (across ? 2 : 0)};
      const Vu_point logical = area().Medium2AreaLP(Vu_point{p.x, p.y});
      HitTestInfo info;
      area().HitTest(logical.x, logical.y, 0, hit_mode::with_trackers, info);
      if (info.shape == l && contains(area().GetPhysicalVisibleRect(), Vu_point{p.x, p.y})) {
        link = l;
        on_link = p;
      }
    }
  }
  ASSERT_NE(link, nullptr) << "no link to press beside";
  const struct {
    const char* name;
    CShape* shape;
    POINT press;
  } shapes[] = {{"bar", bar_of(all[0]), middle_of_bar(all[0])}, {"link", link, on_link}};
  for (const bool right : {false, true})
    for (const auto& c : shapes) {
      SCOPED_TRACE(std::string(c.name) + (right ? ", right press" : ", left press"));
      click(c.press);
      ASSERT_TRUE(area().IsSelected(c.shape));
      const std::vector<Vu_rect> squares = handle_squares(c.shape);
      ASSERT_FALSE(squares.empty());
      EXPECT_GT(black_on_screen(squares), 0);  // the screen shows them
      click_invalidated_with_a_cell(empty, {0, 0, 20, 20}, right);
      ASSERT_FALSE(area().IsSelected(c.shape));
      EXPECT_EQ(stale_on_screen(squares), 0);
    }
}

TEST_F(Gantt_selector_control, ControlAInTheChartSelectsEveryBarsRowAndDeleteDeletesThemInOneUndoStep) {
  const auto all = shown();
  ASSERT_GE(all.size(), 3u);
  click(middle_of_bar(all[1]));
  expect_selected({all[1]}, all);
  control_a();
  {
    SCOPED_TRACE("all selected");
    expect_selected(all, all);
    // group rows carry no bar of their own: never selected by the chart
    for (int n = 0; n < table().presenter()->visible_rows(); ++n) {
      if (!table().presenter()->row(n).item.is_group_entry()) continue;
      EXPECT_FALSE(table().presenter()->is_row_selected(table().top_row() + n)) << "group row " << n;
    }
  }
  const std::size_t steps = thread->store_state->undo_count();
  key(VK_DELETE);
  EXPECT_EQ(selector()->last_error(), "");
  for (const qItem* a : all) EXPECT_TRUE(a->is_deleted()) << a->GetDisplayText();
  EXPECT_EQ(thread->store_state->undo_count(), steps + 1);
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(area().GetSelectionCount(), 0u);
  EXPECT_EQ(focus_activator.selection_count(), 0u);
  // one undo brings every activity back with its bar
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(shown().size(), all.size());
  for (const qItem* a : all) {
    EXPECT_FALSE(a->is_deleted()) << a->GetDisplayText();
    EXPECT_NE(bar_of(a), nullptr) << a->GetDisplayText();
  }
}

TEST_F(Gantt_selector_control, DeleteLeavesASelectionThatAnotherContainerHolds) {
  const auto all = shown();
  ASSERT_GE(all.size(), 2u);
  click(middle_of_bar(all[0]));
  click(middle_of_bar(all[1]), MK_CONTROL);
  Other_container other;
  table().selection_set()->set_active_container(&other);
  const std::size_t steps = thread->store_state->undo_count();
  key(VK_DELETE);
  EXPECT_FALSE(selector()->last_error().empty());
  EXPECT_FALSE(all[0]->is_deleted());
  EXPECT_FALSE(all[1]->is_deleted());
  EXPECT_EQ(thread->store_state->undo_count(), steps);
  table().selection_set()->forget_container(&other);
}

TEST_F(Gantt_selector_control, ThePressOnTheBackgroundSelectsTheChartsItemOnlyWhenNothingIsSelected) {
  const auto all = shown();
  ASSERT_GE(all.size(), 1u);
  qItem* own = container()->get_item();
  ASSERT_NE(own, nullptr);
  const POINT empty = background_in_row_of(all[0]);
  ASSERT_GE(empty.x, 0);
  click(middle_of_bar(all[0]));
  ASSERT_TRUE(in_selection(all[0]));
  // a bar selected: the press only clears
  click(empty);
  EXPECT_FALSE(in_selection(all[0]));
  EXPECT_EQ(focus_activator.pending_item(), nullptr);
  EXPECT_EQ(focus_activator.selection_count(), 0u);
  // nothing selected: the chart's item
  click(empty);
  EXPECT_EQ(focus_activator.pending_item(), own);
  EXPECT_EQ(area().GetSelectionCount(), 0u);
  // the chart's item pending: the next press clears it
  click(empty);
  EXPECT_EQ(focus_activator.pending_item(), nullptr);
}

TEST_F(Gantt_selector_control, TheBarsShowTheirSelectionOnlyWhileTheWindowHasTheFocus) {
  const auto all = shown();
  ASSERT_GE(all.size(), 2u);
  click(middle_of_bar(all[0]));
  click(middle_of_bar(all[1]), MK_CONTROL);
  expect_selected({all[0], all[1]}, all);
  ::SetFocus(parent.hwnd);
  settle();
  for (const qItem* a : {all[0], all[1]}) {
    EXPECT_FALSE(painted_selected(a)) << a->GetDisplayText();
    EXPECT_FALSE(area().IsSelected(bar_of(a))) << a->GetDisplayText();
    // the selection itself stays
    EXPECT_TRUE(row_selected(a)) << a->GetDisplayText();
    EXPECT_TRUE(in_selection(a)) << a->GetDisplayText();
  }
  ::SetFocus(control->m_hWnd);
  settle();
  expect_selected({all[0], all[1]}, all);
}

TEST_F(Gantt_selector_control, AfterControlAOneBarDraggedAlongTimeMovesEverySelectedBarInOneUndoStep) {
  const auto all = shown();
  ASSERT_GE(all.size(), 3u);
  click(middle_of_bar(all[1]));
  control_a();
  expect_selected(all, all);
  struct Dates {
    double start, finish;
  };
  std::vector<Dates> before;
  std::vector<Vu_rect> rects;
  for (const qItem* a : all) {
    before.push_back({a->get_property_date("Start").days, a->get_property_date("Finish").days});
    rects.push_back(device_rect(*bar_of(a)));
  }
  const std::size_t steps = thread->store_state->undo_count();
  // a day is about ten pixels: 31 pixels right are three days
  const POINT grab = middle_of_bar(all[1]);
  for (const POINT p : {POINT{grab.x + 6, grab.y + 1}, POINT{grab.x + 20, grab.y + 2}, POINT{grab.x + 31, grab.y + 2}})
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(p));
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at({grab.x + 31, grab.y + 2}));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
  settle();
  for (std::size_t n = 0; n < all.size(); ++n) {
    SCOPED_TRACE(all[n]->GetDisplayText());
    EXPECT_DOUBLE_EQ(all[n]->get_property_date("Start").days, before[n].start + 3);
    EXPECT_DOUBLE_EQ(all[n]->get_property_date("Finish").days, before[n].finish + 3);
    const Vu_rect moved = device_rect(*bar_of(all[n]));
    EXPECT_EQ(moved.top, rects[n].top);
    EXPECT_NEAR(moved.left - rects[n].left, 30, 3);
  }
  EXPECT_EQ(thread->store_state->undo_count(), steps + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  for (std::size_t n = 0; n < all.size(); ++n) {
    SCOPED_TRACE(all[n]->GetDisplayText());
    EXPECT_DOUBLE_EQ(all[n]->get_property_date("Start").days, before[n].start);
    EXPECT_DOUBLE_EQ(all[n]->get_property_date("Finish").days, before[n].finish);
    EXPECT_EQ(device_rect(*bar_of(all[n])), rects[n]);
  }
  ASSERT_TRUE(thread->redo());
  settle();
  for (std::size_t n = 0; n < all.size(); ++n) {
    SCOPED_TRACE(all[n]->GetDisplayText());
    EXPECT_DOUBLE_EQ(all[n]->get_property_date("Start").days, before[n].start + 3);
    EXPECT_NEAR(device_rect(*bar_of(all[n])).left - rects[n].left, 30, 3);
  }
}

}  // namespace
