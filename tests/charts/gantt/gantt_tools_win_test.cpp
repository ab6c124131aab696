// The Gantt tools under Wine on the sample's Gantt column, driven by real
// mouse messages to the table's window: a bar dragged along time changes the
// activity's dates by whole days and is painted there; a drag of its end
// stretches it; each gesture is one undo step that puts dates and pixels back;
// a press without a drag changes nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "charts/gantt/gantt_description_tool.h"
#include "charts/xy/position_indicator.h"
#include "charts/gantt/gantt_insert_tool.h"
#include "charts/gantt/gantt_link_tool.h"
#include "charts/gantt/gantt_tool_rules.h"
#include "charts/gantt/gantt_tools.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/multi_layer.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "support/activity_shapes.h"
#include "support/sample_control.h"
#include "support/served_gantt.h"
#include "support/window_pixels.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"

using namespace kernel;

namespace {

constexpr COLORREF bar_fill = RGB(0x30, 0x70, 0xC0);

using win_test::pump;

LPARAM at(POINT p) { return MAKELPARAM(p.x, p.y); }

// Asks a question on the window thread while a tool's edge scroll holds it:
// the scroll run peeks at the queue between its steps, and a message sent
// from another thread is handled there. Each step scrolls by the time the
// previous scroll call took, not by the time since the previous step, so on
// a loaded machine, where the run's waits stretch (steps a second apart
// were seen), it scrolls far slower: a hold ends when the scroll it waits
// for has happened, not after a fixed time.
class Window_thread_probe {
public:
  explicit Window_thread_probe(std::function<bool()> question) : m_question(std::move(question)) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Window_thread_probe::proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "KavraTestProbe";
    ::RegisterClassA(&wc);  // a second registration fails harmlessly
    m_window = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  Window_thread_probe(const Window_thread_probe&) = delete;
  Window_thread_probe& operator=(const Window_thread_probe&) = delete;
  ~Window_thread_probe() { ::DestroyWindow(m_window); }
  // From another thread: polls until the answer is yes or `timeout_ms` passed.
  bool wait(int timeout_ms) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (std::chrono::steady_clock::now() < until) {
      DWORD_PTR answer = 0;
      if (::SendMessageTimeoutA(m_window, ask, 0, 0, SMTO_NORMAL, 1000, &answer) && answer) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

private:
  static constexpr UINT ask = WM_APP + 17;
  static LRESULT CALLBACK proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == ask) {
      auto* self = reinterpret_cast<Window_thread_probe*>(::GetWindowLongPtrA(w, GWLP_USERDATA));
      return self && self->m_question() ? 1 : 0;
    }
    return ::DefWindowProcA(w, m, wp, lp);
  }
  std::function<bool()> m_question;
  HWND m_window = nullptr;
};

class Gantt_tools_control : public gantt_test::Served_gantt {
protected:
  void before_control() override { register_gantt_tools(); }
  // The repository's Gantt of the road under another name, its first level
  // told by the statement `subcollection`; empty when it cannot be added.
  std::string gantt_variant(const std::string& name, const std::string& subcollection) {
    const qItem* repository = store->GetQItem("ActivitiesGantt");
    if (!repository) return {};
    std::string text = repository->get_property_str("Text");
    const std::string own = "subcollection typed ActivityShape\n";
    const std::size_t at = text.find(own);
    if (at == std::string::npos) return {};
    text.replace(at, own.size(), subcollection + "\n");
    std::string error;
    if (!library.add_stored(name, text, error)) {
      ADD_FAILURE() << error;
      return {};
    }
    return name;
  }
  // The first and last column of bar colour on a pixel row.
  std::pair<int, int> bar_span(int y) { return pixel_test::span(control->back_buffer(), y, width, bar_fill); }
  // An activity drawn as a bar of its own in a row of the window.
  qItem* shown_activity(int n) {
    int seen = 0;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) {
      const Tree_data_item& row = table().presenter()->row(r).item;
      if (row.is_group_entry() || !bar_of(row.item)) continue;
      if (seen++ == n) return row.item;
    }
    return nullptr;
  }
  // A press at `from`, moves to the points, the release at the last one: the
  // moves and the release wait in the queue for the tool's own loop.
  void drag(POINT from, const std::vector<POINT>& moves) {
    for (const POINT& p : moves) ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(p));
    ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(moves.empty() ? from : moves.back()));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
    settle();
  }
  static double days(const qItem& a, const char* property) { return a.get_property_date(property).days; }
  // A press at `from`, a move to `first`, then into the zone at `edge` with a
  // move inside it; released there once `scrolled` answers yes (well past the
  // half-second dwell), or when it has not after a long while.
  void hold_until(POINT from, POINT first, POINT edge, std::function<bool()> scrolled_yet) {
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(first));
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(edge));
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({edge.x, edge.y + 2}));
    HWND window = control->m_hWnd;
    const Window_thread_probe scrolled(std::move(scrolled_yet));
    std::thread release([window, edge, &scrolled] {
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      (void)scrolled.wait(30000);
      ::PostMessageA(window, WM_LBUTTONUP, 0, at({edge.x, edge.y + 2}));
    });
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
    release.join();
    settle();
  }
  // The insert-activity tool made the chart's tool.
  Gantt_insert_activity_tool* choose_insert_tool() {
    container()->get_draw_area().set_default_tool(gantt_tool::insert_activity);
    return dynamic_cast<Gantt_insert_activity_tool*>(
        Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  }
};

// The arranger answers the platform's questions from the table: a bar's row
// is its shown row below the table's header, and the header and data window
// are the presenter's.
TEST_F(Gantt_tools_control, TheArrangerAnswersTheShownRowsOfABarAndTheTablesHeader) {
  CDrawArea& area = container()->get_draw_area();
  auto* arranger = dynamic_cast<Gantt_task_arranger*>(area.get_action_observer());
  ASSERT_NE(arranger, nullptr);
  Data_set_spreadsheet_presenter_with_sensors* presenter = table().presenter();
  CShapeManager* manager = container()->get_shape_manager();
  EXPECT_GT(arranger->get_header_height(manager), 0);
  EXPECT_EQ(arranger->get_header_height(manager), presenter->layout().row_header_band);
  EXPECT_EQ(arranger->get_data_window_pos_range(manager), presenter->layout().data_height);
  int checked = 0;
  std::int32_t row_top = 0;
  for (int r = 0; r < presenter->visible_rows(); ++r) {
    const Tree_data_item& row = presenter->row(r).item;
    CTimeLocBarShape* bar = row.is_group_entry() ? nullptr : bar_of(row.item);
    if (bar) {
      SCOPED_TRACE(r);
      std::int32_t top = -1, bottom = -1;
      ASSERT_TRUE(arranger->get_row_top_bottom(bar, top, bottom));
      const std::int32_t header = arranger->get_header_height(manager);
      EXPECT_EQ(top, header + row_top);
      EXPECT_EQ(bottom, header + row_top + presenter->row(r).height);
      // the bar is drawn within it, in the drawing whose rows begin at 0
      const Vu_rect drawn = normalized(bar->GetRect(&area, false));
      EXPECT_LE(top - header, drawn.top);
      EXPECT_GE(bottom - header, drawn.bottom);
      ++checked;
    }
    row_top += presenter->row(r).height;
  }
  EXPECT_GE(checked, 2);
  std::int32_t top = 0, bottom = 0;
  EXPECT_FALSE(arranger->get_row_top_bottom(nullptr, top, bottom));
  // the bar height event sets a bar's height
  CTimeLocBarShape* bar = bar_of(shown_activity(0));
  ASSERT_NE(bar, nullptr);
  bar->OnEvent(bar_event::set_height, 123, 0);
  EXPECT_EQ(bar->height(), 123);
}

TEST_F(Gantt_tools_control, DraggingABarAlongTimeMovesItsDatesByWholeDaysAndUndoPutsThemBack) {
  qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const Vu_rect r = device_rect(*bar_of(a));
  const int y = r.top + 2;
  const auto [first, last] = bar_span(y);
  ASSERT_GT(last, first);
  const std::size_t undo_before = thread->store_state->undo_count();
  // a day is about ten pixels: 31 pixels right and 3 down are three days
  const POINT grab{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  drag(grab, {{grab.x + 6, grab.y + 1}, {grab.x + 20, grab.y + 3}, {grab.x + 31, grab.y + 3}});
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start + 3);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish + 3);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  const Vu_rect moved = device_rect(*bar_of(a));
  EXPECT_EQ(moved.top, r.top);  // the bar stays in its row
  const auto [first2, last2] = bar_span(y);
  EXPECT_NEAR(first2 - first, 30, 3);
  EXPECT_NEAR(last2 - last, 30, 3);
  // one undo: dates and pixels as before
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish);
  EXPECT_EQ(device_rect(*bar_of(a)), r);
  // the row is selected now: its bar's frame may cover a pixel or two
  const auto [first3, last3] = bar_span(y);
  EXPECT_NEAR(first3, first, 3);
  EXPECT_NEAR(last3, last, 3);
}

// The mouse over the Gantt column tells the shared graphics manager's observers
// where it is: over a bar's first pixels the position text names the bar's start
// day; moving off the column onto a text column, or out of the window, ends the
// position with one empty text.
TEST_F(Gantt_tools_control, TheMouseOverTheColumnGivesTheDayUnderItAndLeavingItClearsIt) {
  std::vector<std::string> texts;
  CPositionIndicator indicator;
  indicator.SetPublisher([&](const std::string& text) { texts.push_back(text); });
  indicator.SetGraphMan(&Graph_resources::get_instance().GetGraphicsManager());
  qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  vq_date start(1900, 1, 1);  // serial day 2
  start.AddDay(static_cast<long>(std::floor(days(*a, "Start"))) - 2);
  const std::string day = start.GetFormattedDate("dd.mm.yy").c_str();
  const Vu_rect r = device_rect(*bar_of(a));
  const POINT over{r.left + 1, (r.top + r.bottom) / 2};

  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, 0, at(over));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].substr(0, day.size()), day) << texts[0];
  EXPECT_NE(texts[0].find(":"), std::string::npos) << "the time of day follows: " << texts[0];

  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, over.y));
  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(6, over.y));
  EXPECT_EQ(texts, (std::vector<std::string>{texts[0], ""}));

  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, 0, at(over));
  ::SendMessageA(control->m_hWnd, WM_MOUSELEAVE, 0, 0);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[2], texts[0]);
  EXPECT_EQ(texts[3], "");
}

TEST_F(Gantt_tools_control, DraggingABarsEndStretchesItAndAPressAloneChangesNothing) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  CTimeLocBarShape* b = bar_of(a);
  const Vu_rect r = device_rect(*b);
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const std::size_t undo_before = thread->store_state->undo_count();
  // a press and release in place: the bar and its row are selected, nothing written
  drag(middle, {});
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  ASSERT_TRUE(container()->get_draw_area().IsSelected(b));
  EXPECT_EQ(table().presenter()->row(table().current_row() - table().top_row()).item.item, a);
  paint();
  // the selected bar's right handle, dragged two days on
  const POINT handle{r.right, (r.top + r.bottom) / 2};
  drag(handle, {{handle.x + 8, handle.y}, {handle.x + 20, handle.y + 2}});
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish + 2);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  const auto [first, last] = bar_span(r.top + 2);
  EXPECT_NEAR(last - (r.right - 2), 20, 3);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish);
}

TEST_F(Gantt_tools_control, DraggingABarIntoTheBottomEdgeScrollsTheRowsUntilTheRelease) {
  // a short view, so that the rows can scroll
  ::MoveWindow(control->m_hWnd, 0, 0, width, 170, TRUE);
  pump();
  paint();
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  ASSERT_EQ(table().top_row(), 0);
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  const POINT grab{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ASSERT_LT(grab.y, client.bottom - 20);  // the bar lies above the zone
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const std::size_t undo_before = thread->store_state->undo_count();
  // along time first, then into the bottom zone of the column's cells
  hold_until(grab, {grab.x + 12, grab.y}, {grab.x + 12, client.bottom - 10}, [&] { return table().top_row() > 0; });
  EXPECT_GT(table().top_row(), 0);
  // the drag went along time: a day later, in the same row, one undo step
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start + 1);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish);
}

// The zones are the frame's, at the ends of its scrollbar: the one at the
// top lies over the time scale, above the column's rows.
TEST_F(Gantt_tools_control, ABarDraggedIntoTheZoneOverTheTimeScaleScrollsTheRowsBack) {
  ::MoveWindow(control->m_hWnd, 0, 0, width, 170, TRUE);
  pump();
  paint();
  ASSERT_TRUE(control->frame().scroll_rows(3));
  pump();
  paint();
  ASSERT_EQ(table().top_row(), 3);
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  const POINT grab{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const POINT edge{grab.x + 12, 6};
  ASSERT_EQ(control->frame().hit_test_scroll_zone(grab.x, grab.y), 0);
  ASSERT_EQ(control->frame().hit_test_scroll_zone(edge.x, edge.y), 5);
  ASSERT_LT(edge.y, r.top);
  hold_until(grab, {grab.x + 12, grab.y}, edge, [&] { return table().top_row() < 3; });
  EXPECT_LT(table().top_row(), 3);
}

TEST_F(Gantt_tools_control, AClickWithTheInsertToolAddsAnActivityOnTheClickedDayAfterTheRowAndUndoRemovesIt) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  int a_row = -1;
  for (int n = 0; n < table().presenter()->visible_rows(); ++n)
    if (table().presenter()->row(n).item.item == a) a_row = n;
  ASSERT_GE(a_row, 0);
  const int rows_before = table().presenter()->visible_rows();
  ASSERT_GT(rows_before, a_row + 1);
  const qItem* next_before = table().presenter()->row(a_row + 1).item.item;
  CDrawArea& area = container()->get_draw_area();
  area.set_default_tool(gantt_tool::insert_activity);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  // an empty place of the activity's row, some days after its bar
  const POINT click{r.right + 55, r.top + 2};
  const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
  ASSERT_NE(calc, nullptr);
  const double clicked = vq_date_to_serial(calc->logical_to_time(area.Medium2AreaLP(Vu_point{click.x, click.y}).x));
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(click, {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_EQ(made->GetType().GetName(), "Activity");
  EXPECT_DOUBLE_EQ(days(*made, "Start"), std::floor(clicked) + 8.0 / 24.0);
  EXPECT_DOUBLE_EQ(days(*made, "Finish"), std::floor(clicked) + 17.0 / 24.0);
  EXPECT_GT(days(*made, "Start"), days(*a, "Finish"));
  // in the clicked row's group, its row right after the clicked one
  EXPECT_EQ(made->get_property_item("Location"), a->get_property_item("Location"));
  ASSERT_GT(table().presenter()->visible_rows(), a_row + 1);
  EXPECT_EQ(table().presenter()->row(a_row + 1).item.item, made);
  EXPECT_NE(bar_of(made), nullptr);
  // the knob's bar of the new row is the insertion's: selected at its end
  EXPECT_EQ(tool->last_shape(), bar_of(made));
  EXPECT_TRUE(area.IsSelected(bar_of(made)));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  // one undo takes the activity and its row away
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(table().presenter()->visible_rows(), rows_before);
  EXPECT_EQ(table().presenter()->row(a_row).item.item, a);
  EXPECT_EQ(table().presenter()->row(a_row + 1).item.item, next_before);
}

TEST_F(Gantt_tools_control, ARedoneInsertionGivesTheNewRowTheHeightItsBarTookAndDrawsTheBarThere) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  const auto heights = [&] {
    std::vector<int> h;
    for (int n = 0; n < table().presenter()->visible_rows(); ++n) h.push_back(table().presenter()->row(n).height);
    return h;
  };
  const std::vector<int> before = heights();
  auto* tool = choose_insert_tool();
  ASSERT_NE(tool, nullptr);
  drag({r.right + 55, r.top + 2}, {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  const std::vector<int> inserted = heights();
  ASSERT_NE(bar_of(made), nullptr);
  const Vu_rect bar = device_rect(*bar_of(made));
  const int made_row = [&] {
    for (int n = 0; n < table().presenter()->visible_rows(); ++n)
      if (table().presenter()->row(n).item.item == made) return n;
    return -1;
  }();
  ASSERT_GE(made_row, 0);
  ASSERT_LT(made_row + 1, table().presenter()->visible_rows());
  const qItem* next = table().presenter()->row(made_row + 1).item.item;
  ASSERT_NE(bar_of(next), nullptr);
  const Vu_rect next_bar = device_rect(*bar_of(next));
  ASSERT_TRUE(thread->undo());
  settle();
  ASSERT_TRUE(made->is_deleted());
  EXPECT_EQ(heights(), before);
  ASSERT_TRUE(thread->redo());
  settle();
  ASSERT_FALSE(made->is_deleted());
  // the redone activity's row is shown again where it was, as tall as after the click
  EXPECT_EQ(table().top_row(), 0);
  ASSERT_EQ(table().presenter()->row(made_row).item.item, made);
  EXPECT_EQ(heights(), inserted);
  EXPECT_EQ(table().presenter()->row(made_row).height, table().presenter()->row(made_row - 1).height);
  ASSERT_NE(bar_of(made), nullptr);
  EXPECT_EQ(device_rect(*bar_of(made)), bar);
  // the row below begins where it began after the click: its bar too
  ASSERT_NE(bar_of(next), nullptr);
  EXPECT_EQ(device_rect(*bar_of(next)), next_bar);
  // it is current again, its bar selected: drawn under its tracker until that goes
  EXPECT_EQ(table().current_row(), table().top_row() + made_row);
  EXPECT_TRUE(container()->get_draw_area().IsSelected(bar_of(made)));
  container()->get_draw_area().UnselectAll(true);
  paint();
  EXPECT_GT(pixel_test::count(control->back_buffer(), {bar.left, bar.top, bar.right + 1, bar.bottom + 1}, bar_fill), 0);
  // and a second undo gives every row its height back
  ASSERT_TRUE(thread->undo());
  table().scroll_to(0);
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(heights(), before);
}

// The grouped Gantt's current row follows an insertion and its undo and redo
// where they happen: the window stays where it was scrolled.
TEST_F(Gantt_tools_control, AnUndoneInsertionLeavesTheCurrentRowBesideItsPlaceAndARedoOnTheActivityWithoutScrolling) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = table().presenter();
  // the window scrolled down a little, so that a jump either way shows
  table().scroll_to(2);
  settle();
  const long top = table().top_row();
  ASSERT_EQ(top, 2);
  qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  int a_row = -1;
  for (int n = 0; n < presenter->visible_rows(); ++n)
    if (presenter->row(n).item.item == a && !presenter->row(n).item.is_group_entry()) a_row = n;
  ASSERT_GE(a_row, 0);
  ASSERT_GT(presenter->visible_rows(), a_row + 2);
  qItem* next = presenter->row(a_row + 1).item.item;
  ASSERT_NE(bar_of(next), nullptr);
  const Vu_rect next_bar = device_rect(*bar_of(next));
  table().set_current_row(top + a_row);
  settle();
  const auto current_item = [&]() -> const qItem* {
    const long row = table().current_row() - table().top_row();
    if (row < 0 || row >= presenter->visible_rows()) return nullptr;
    const Tree_data_item& t = presenter->row(static_cast<int>(row)).item;
    return t.is_group_entry() ? nullptr : t.item;
  };
  ASSERT_EQ(current_item(), a);
  const qItem* first = presenter->row(0).item.item;
  const Vu_rect r = device_rect(*bar_of(a));
  auto* tool = choose_insert_tool();
  ASSERT_NE(tool, nullptr);
  drag({r.right + 55, r.top + 2}, {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  ASSERT_EQ(presenter->row(a_row + 1).item.item, made);
  // the new activity's row is current, the window where it was
  EXPECT_EQ(current_item(), made);
  EXPECT_EQ(table().top_row(), top);
  // the bar of the row below moved down with its row
  const Vu_rect next_bar_below = device_rect(*bar_of(next));
  EXPECT_GT(next_bar_below.top, next_bar.top);
  const struct {
    const char* step;
    bool (*run)(qThread&);
    const qItem* current;
    Vu_rect next_bar;
  } steps[] = {
      // its row went: the row that took its place is current
      {"undo", [](qThread& t) { return t.undo(); }, next, next_bar},
      // it came back: current again
      {"redo", [](qThread& t) { return t.redo(); }, made, next_bar_below},
      {"second undo", [](qThread& t) { return t.undo(); }, next, next_bar},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    ASSERT_TRUE(s.run(*thread));
    settle();
    EXPECT_EQ(current_item(), s.current);
    EXPECT_EQ(table().top_row(), top);
    EXPECT_EQ(presenter->row(0).item.item, first);
    EXPECT_EQ(presenter->row(a_row).item.item, a);
    // the bars follow their rows without a refresh
    ASSERT_NE(bar_of(next), nullptr);
    EXPECT_EQ(device_rect(*bar_of(next)), s.next_bar);
    std::string why;
    EXPECT_TRUE(presenter->check(&why)) << why;
  }
}

TEST_F(Gantt_tools_control, TheInsertToolRunsThePresentationsOwnOperationAndAFailedOneChangesNothing) {
  auto* settings = table().presenter()->general_settings();
  ASSERT_NE(settings, nullptr);
  // an operation that makes no item
  settings->expressions[Gantt_insert_activity_tool::add_task_definition] = "self.Activities.Count";
  container()->get_draw_area().set_default_tool(gantt_tool::insert_activity);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  const int rows_before = table().presenter()->visible_rows();
  const std::size_t undo_before = thread->store_state->undo_count();
  const auto activities = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
  drag({r.right + 55, r.top + 2}, {});
  EXPECT_EQ(tool->last_created(), nullptr);
  EXPECT_FALSE(tool->last_error().empty());
  EXPECT_EQ(table().presenter()->visible_rows(), rows_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  EXPECT_EQ(store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(), activities);
}

// The window row showing an item, -1 when none does.
int window_row_of(Spreadsheet_table& t, const qItem* item) {
  for (int n = 0; n < t.presenter()->visible_rows(); ++n)
    if (t.presenter()->row(n).item.item == item && !t.presenter()->row(n).item.is_group_entry()) return n;
  return -1;
}

TEST_F(Gantt_tools_control, AClickDeepInATallRowSplitsItWithTheNewActivitysRowAndAFailedOneChangesNoRow) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = table().presenter();
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const int a_row = window_row_of(table(), a);
  ASSERT_GE(a_row, 0);
  presenter->set_row_height_at(a_row, 2000);
  settle();
  ASSERT_EQ(presenter->row(a_row).height, 2000);
  // the room the row's bar takes: the bar and the band's margin and gap
  const auto* manager = dynamic_cast<const CTimeLocShapeManager*>(container()->get_shape_manager());
  ASSERT_NE(manager, nullptr);
  const auto& words = manager->bar_layout();
  const std::int32_t lane = words[0] + words[1] + words[2];
  Shape_value lower, upper;
  ASSERT_TRUE(bar_of(a)->getProperty(bar_property::reference, lower));
  ASSERT_TRUE(bar_of(a)->getProperty(bar_property::top, upper));
  const std::int32_t extent = static_cast<std::int32_t>(lower.as_long() - upper.as_long()) + words[0] + words[2];
  ASSERT_LT(extent, 2000);
  CDrawArea& area = container()->get_draw_area();
  area.set_default_tool(gantt_tool::insert_activity);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  const std::vector<Graphics_row_band>& bands = container()->get_holder()->row_bands();
  ASSERT_GT(bands.size(), static_cast<std::size_t>(a_row));
  const Vu_rect column = area.GetPhysicalVisibleRect();
  const Graphics_row_band band = bands[static_cast<std::size_t>(a_row)];
  std::int32_t row_top = 0;  // logical, from the first shown row's top
  for (int n = 0; n < a_row; ++n) row_top += presenter->row(n).height;
  const std::size_t undo_before = thread->store_state->undo_count();
  struct Case {
    const char* name;
    int pixel_depth;  // below the row's top
    bool fails;
  } cases[] = {{"a failed creation", (band.bottom - band.top) * 3 / 4, true},
               {"deep in the row", (band.bottom - band.top) * 3 / 4, false}};
  auto* settings = presenter->general_settings();
  ASSERT_NE(settings, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fails)
      settings->expressions[Gantt_insert_activity_tool::add_task_definition] = "self.Activities.Count";
    else
      settings->expressions.erase(Gantt_insert_activity_tool::add_task_definition);
    const POINT click{column.left + column.width() / 2, band.top + c.pixel_depth};
    const std::int32_t depth = area.Medium2AreaLP(Vu_point{click.x, click.y}).y - row_top;
    const int rows_before = presenter->visible_rows();
    drag(click, {});
    const Gantt_insert_plan& plan = tool->last_plan();
    EXPECT_EQ(plan.hit, gantt_insert::below_bars);
    EXPECT_EQ(plan.row, a_row);
    if (c.fails) {
      EXPECT_EQ(tool->last_created(), nullptr);
      EXPECT_EQ(presenter->visible_rows(), rows_before);
      EXPECT_EQ(presenter->row(a_row).height, 2000);
      EXPECT_EQ(thread->store_state->undo_count(), undo_before);
      continue;
    }
    qItem* made = tool->last_created();
    ASSERT_NE(made, nullptr) << tool->last_error();
    const std::int32_t kept = std::max(extent, depth);
    EXPECT_GT(kept, extent);
    const int row = window_row_of(table(), a), made_row = window_row_of(table(), made);
    ASSERT_GE(row, 0);
    ASSERT_EQ(made_row, row + 1);
    EXPECT_EQ(presenter->row(row).height, kept);
    EXPECT_EQ(presenter->row(made_row).height, std::max(lane, 2000 - kept) / 10 * 10);
    // the new bar is drawn in its own row, below the kept part
    const std::vector<Graphics_row_band>& now = container()->get_holder()->row_bands();
    ASSERT_GT(now.size(), static_cast<std::size_t>(made_row));
    ASSERT_NE(bar_of(made), nullptr);
    const Vu_rect shown = device_rect(*bar_of(made));
    EXPECT_GE(shown.top, now[static_cast<std::size_t>(made_row)].top);
    EXPECT_LE(shown.bottom, now[static_cast<std::size_t>(made_row)].bottom + 1);
    // a one-day bar: its outline fills most of it
    EXPECT_GT(
        pixel_test::count(control->back_buffer(), {shown.left, shown.top, shown.right, shown.bottom}, RGB(0, 0, 0)), 0);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(window_row_of(table(), made), -1);
    // the row has its height back
    EXPECT_EQ(presenter->row(window_row_of(table(), a)).height, 2000);
  }
}

TEST_F(Gantt_tools_control, AClickBelowTheLastRowAddsAfterItAndTheLastRowGrowsToTheClick) {
  Data_set_spreadsheet_presenter_with_sensors* presenter = table().presenter();
  // every group but the last closed: the rows end above the column's bottom
  ASSERT_TRUE(presenter->collapse_all());
  settle();
  ASSERT_TRUE(presenter->row(presenter->visible_rows() - 1).item.is_group_entry());
  Index_cursor last_group = presenter->row(presenter->visible_rows() - 1).cursor;
  ASSERT_TRUE(table().contract()->data_set->expand(last_group));
  settle();
  CDrawArea& area = container()->get_draw_area();
  const Vu_rect column = area.GetPhysicalVisibleRect();
  const std::vector<Graphics_row_band>& bands = container()->get_holder()->row_bands();
  ASSERT_FALSE(bands.empty());
  ASSERT_EQ(bands.size(), static_cast<std::size_t>(presenter->visible_rows()));
  const int last = presenter->visible_rows() - 1;
  ASSERT_LT(bands.back().bottom + 30, column.bottom) << "the rows fill the column";
  qItem* a = presenter->row(last).item.item;
  ASSERT_FALSE(presenter->row(last).item.is_group_entry());
  ASSERT_NE(a, nullptr);
  area.set_default_tool(gantt_tool::insert_activity);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  const auto& words = dynamic_cast<const CTimeLocShapeManager*>(container()->get_shape_manager())->bar_layout();
  std::int32_t row_top = 0;
  for (int n = 0; n < last; ++n) row_top += presenter->row(n).height;
  const POINT click{column.left + column.width() / 2, bands.back().bottom + 20};
  const std::int32_t position = area.Medium2AreaLP(Vu_point{click.x, click.y}).y;
  const int height_before = presenter->row(last).height;
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(click, {});
  EXPECT_EQ(tool->last_plan().hit, gantt_insert::past_last);
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_EQ(made->get_property_item("Location"), a->get_property_item("Location"));
  const int row = window_row_of(table(), a), made_row = window_row_of(table(), made);
  ASSERT_GE(row, 0);
  EXPECT_EQ(made_row, row + 1);
  EXPECT_EQ(presenter->row(row).height, position - words[0] - row_top);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  // the last row has its height back
  EXPECT_EQ(presenter->row(window_row_of(table(), a)).height, height_before);
}

// --- descriptions ---

class Gantt_description_control : public Gantt_tools_control {
protected:
  // The tools live as long as the program: a case's own insert expression
  // goes with the case.
  void TearDown() override {
    auto& tools = Graph_resources::get_instance().GetGraphicsManager();
    if (auto* t = dynamic_cast<Gantt_description_insert_tool*>(tools.GetTool(gantt_tool::insert_description)))
      t->insert_expression = Gantt_description_insert_tool::default_insert_expression;
    if (auto* t = dynamic_cast<Gantt_description_delayed_insert_tool*>(tools.GetTool(gantt_tool::insert_description_range)))
      t->insert_expression = Gantt_description_insert_tool::default_insert_expression;
    Gantt_tools_control::TearDown();
  }
  // Descriptions go into plain data sets only.
  std::string presentation() override { return gantt_variant("Activities Gantt plain", "subcollection plain 0"); }
  Gantt_description_insert_tool* use_tool() {
    container()->get_draw_area().set_default_tool(gantt_tool::insert_description);
    return dynamic_cast<Gantt_description_insert_tool*>(
        Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_description));
  }
  CDescriptionShape* shape_of(const qItem* d) {
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (auto* x = dynamic_cast<CDescriptionShape*>(s); x && x->GetQItem() == d) return x;
    return nullptr;
  }
  int row_of(const qItem* item) {
    for (int n = 0; n < table().presenter()->visible_rows(); ++n)
      if (table().presenter()->row(n).item.item == item) return n;
    return -1;
  }
  // The logical top of a window row along the row axis, from the first shown row.
  int row_top(int row) {
    int top = 0;
    for (int n = 0; n < row; ++n) top += table().presenter()->row(n).height;
    return top;
  }
  std::size_t descriptions() {
    std::size_t n = 0;
    const qCollection* all = store->GetEntityType("Description")->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all->GetItemsNo(); ++i)
      if (!all->GetItemAtPos(i)->is_deleted()) ++n;
    return n;
  }
  static constexpr COLORREF note_fill = RGB(0xFF, 0xE0, 0x80);
};

TEST_F(Gantt_description_control, AClickInARowHangsADescriptionAtTheClickedTimeCentredOnTheRowAndUndoRemovesIt) {
  Gantt_description_insert_tool* tool = use_tool();
  ASSERT_NE(tool, nullptr);
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const int a_row = row_of(a);
  ASSERT_GE(a_row, 0);
  const int height_before = table().presenter()->row(a_row).height;
  const int middle = row_top(a_row) + height_before / 2;
  const Vu_rect bar = device_rect(*bar_of(a));
  CDrawArea& area = container()->get_draw_area();
  const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
  ASSERT_NE(calc, nullptr);
  // near the row's top, then near its bottom: both land on the row's middle
  const POINT clicks[] = {{bar.right + 40, bar.top + 1}, {bar.right + 160, bar.bottom - 1}};
  std::vector<qItem*> made;
  for (const POINT& click : clicks) {
    const double clicked = vq_date_to_serial(calc->logical_to_time(area.Medium2AreaLP(Vu_point{click.x, click.y}).x));
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(click, {});
    qItem* d = tool->last_created();
    ASSERT_NE(d, nullptr) << tool->last_error();
    made.push_back(d);
    EXPECT_EQ(d->GetType().GetName(), "Description");
    EXPECT_EQ(d->get_property_item("Activity"), a);
    EXPECT_NEAR(days(*d, "Date"), clicked, 1.0 / 1440);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    CDescriptionShape* shape = shape_of(d);
    ASSERT_NE(shape, nullptr);
    const Vu_rect r = shape->GetRect(nullptr, false);
    EXPECT_NEAR((r.top + r.bottom) / 2, middle, 1);
    EXPECT_NEAR(r.left, calc->time_to_logical(shape->date()), 1);
    const Vu_rect drawn = device_rect(*shape);
    EXPECT_NEAR(drawn.left, click.x, 1);
    EXPECT_GT(pixel_test::count(control->back_buffer(), drawn, note_fill), 0);
    // a description takes no lane: the row keeps its height
    EXPECT_EQ(table().presenter()->row(a_row).height, height_before);
  }
  ASSERT_NE(shape_of(made[0]), nullptr) << "the first description stays when the second comes";
  // one undo takes the last description and its drawing away
  const Vu_rect last = device_rect(*shape_of(made[1]));
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made[1]->is_deleted());
  EXPECT_EQ(shape_of(made[1]), nullptr);
  EXPECT_NE(shape_of(made[0]), nullptr);
  EXPECT_EQ(pixel_test::count(control->back_buffer(), last, note_fill), 0);
}

TEST_F(Gantt_description_control, AClickThatMakesNoDescriptionLeavesTheStoreAsItWas) {
  Gantt_description_insert_tool* tool = use_tool();
  ASSERT_NE(tool, nullptr);
  int group_row = -1;
  for (int n = 0; n < table().presenter()->visible_rows() && group_row < 0; ++n)
    if (table().presenter()->row(n).item.is_group_entry()) group_row = n;
  ASSERT_GE(group_row, 0);
  const Vu_rect bar = device_rect(*bar_of(shown_activity(0)));
  CDrawArea& area = container()->get_draw_area();
  const Vu_point group_at =
      area.AreaLP2Medium(Vu_point{area.Medium2AreaLP(Vu_point{bar.right + 40, 0}).x,
                                  row_top(group_row) + table().presenter()->row(group_row).height / 2});
  const POINT on_row{bar.right + 40, bar.top + 1};
  const struct {
    const char* what;
    POINT at;
    const char* expression;
  } cases[] = {
      {"a group row", {group_at.x, group_at.y}, Gantt_description_insert_tool::default_insert_expression},
      {"no insert expression", on_row, ""},
      {"an operation that makes no item", on_row, "self.Name"},
      {"an operation that fails after making one", on_row, "self.AddDescription().Text.Nothing()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool->insert_expression = c.expression;
    const std::size_t undo_before = thread->store_state->undo_count();
    const std::size_t before = descriptions();
    drag(c.at, {});
    EXPECT_EQ(tool->last_created(), nullptr);
    EXPECT_FALSE(tool->last_error().empty());
    EXPECT_EQ(descriptions(), before);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  }
}

TEST_F(Gantt_description_control, ARangeDraggedAlongARowHangsADescriptionSpanningItSelectedAndUndoRemovesIt) {
  container()->get_draw_area().set_default_tool(gantt_tool::insert_description_range);
  auto* tool = dynamic_cast<Gantt_description_delayed_insert_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_description_range));
  ASSERT_NE(tool, nullptr);
  qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  const int a_row = row_of(a);
  const int middle = row_top(a_row) + table().presenter()->row(a_row).height / 2;
  const Vu_rect bar = device_rect(*bar_of(a));
  CDrawArea& area = container()->get_draw_area();
  const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
  ASSERT_NE(calc, nullptr);
  auto* manager = container()->get_shape_manager();
  const auto time_at = [&](POINT p) {
    return vq_date_to_serial(calc->logical_to_time(area.Medium2AreaLP(Vu_point{p.x, p.y}).x));
  };
  // dragged leftwards: the range still runs from its earlier end
  const POINT from{bar.right + 260, bar.top + 1}, to{bar.right + 60, bar.top + 2};
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(from, {{from.x - 20, from.y}, to});
  qItem* d = tool->last_created();
  ASSERT_NE(d, nullptr) << tool->last_error();
  EXPECT_EQ(d->get_property_item("Activity"), a);
  EXPECT_NEAR(days(*d, "Date"), time_at(to), 1.0 / 1440);
  EXPECT_NEAR(days(*d, "Finish"), time_at(from), 1.0 / 1440);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  EXPECT_EQ(manager->GetMode() & shape_manager_mode::inserting, 0u);
  CDescriptionShape* shape = shape_of(d);
  ASSERT_NE(shape, nullptr);
  EXPECT_TRUE(area.IsSelected(shape));
  const Vu_rect drawn = device_rect(*shape);
  EXPECT_NEAR(drawn.left, to.x, 1);
  EXPECT_NEAR(drawn.right, from.x, 1);
  EXPECT_NEAR((shape->GetRect(nullptr, false).top + shape->GetRect(nullptr, false).bottom) / 2, middle, 1);
  EXPECT_GT(pixel_test::count(control->back_buffer(), drawn, note_fill), (drawn.right - drawn.left) * 4);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(d->is_deleted());
  EXPECT_EQ(shape_of(d), nullptr);
  EXPECT_EQ(pixel_test::count(control->back_buffer(), drawn, note_fill), 0);

  // a click, a group row or a failing operation makes none, and the manager's
  // insertion bits are clear again
  int group_row = -1;
  for (int n = 0; n < table().presenter()->visible_rows() && group_row < 0; ++n)
    if (table().presenter()->row(n).item.is_group_entry()) group_row = n;
  ASSERT_GE(group_row, 0);
  const Vu_point group_at = area.AreaLP2Medium(Vu_point{
      area.Medium2AreaLP(Vu_point{from.x, 0}).x, row_top(group_row) + table().presenter()->row(group_row).height / 2});
  const struct {
    const char* what;
    POINT from, to;
    const char* expression;
  } cases[] = {
      {"a click", from, from, Gantt_description_insert_tool::default_insert_expression},
      {"a group row",
       {group_at.x, group_at.y},
       {group_at.x - 100, group_at.y},
       Gantt_description_insert_tool::default_insert_expression},
      {"an operation that fails after making one", from, to, "self.AddDescription().Text.Nothing()"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    tool->insert_expression = c.expression;
    const std::size_t undo = thread->store_state->undo_count();
    const std::size_t before = descriptions();
    drag(c.from, {c.to});
    EXPECT_EQ(tool->last_created(), nullptr);
    EXPECT_EQ(descriptions(), before);
    EXPECT_EQ(thread->store_state->undo_count(), undo);
    EXPECT_EQ(manager->GetMode() & shape_manager_mode::inserting, 0u);
  }
}

TEST_F(Gantt_description_control, AnUndoneDescriptionComesBackWithARedoOnItsRowDrawnWhereItWas) {
  qItem* a = shown_activity(1);
  ASSERT_NE(a, nullptr);
  const Vu_rect bar = device_rect(*bar_of(a));
  const POINT from{bar.right + 60, bar.top + 1}, to{bar.right + 200, bar.top + 1};
  const struct Case {
    const char* what;
    std::int32_t tool;
    std::vector<POINT> moves;
  } cases[] = {
      {"a click", gantt_tool::insert_description, {}},
      {"a range", gantt_tool::insert_description_range, {{from.x + 20, from.y}, to}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    container()->get_draw_area().set_default_tool(c.tool);
    CTool* chosen = Graph_resources::get_instance().GetGraphicsManager().GetTool(c.tool);
    const std::size_t before = descriptions();
    drag(from, c.moves);
    qItem* d = nullptr;
    if (auto* t = dynamic_cast<Gantt_description_insert_tool*>(chosen)) d = t->last_created();
    if (auto* t = dynamic_cast<Gantt_description_delayed_insert_tool*>(chosen)) d = t->last_created();
    ASSERT_NE(d, nullptr);
    const double date = days(*d, "Date"), finish = days(*d, "Finish");
    ASSERT_NE(shape_of(d), nullptr);
    const Vu_rect drawn = device_rect(*shape_of(d));
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_EQ(descriptions(), before);
    EXPECT_EQ(shape_of(d), nullptr);
    ASSERT_TRUE(thread->redo());
    settle();
    EXPECT_FALSE(d->is_deleted());
    EXPECT_EQ(descriptions(), before + 1);
    EXPECT_EQ(d->get_property_item("Activity"), a);
    EXPECT_DOUBLE_EQ(days(*d, "Date"), date);
    EXPECT_DOUBLE_EQ(days(*d, "Finish"), finish);
    ASSERT_NE(shape_of(d), nullptr);
    EXPECT_EQ(device_rect(*shape_of(d)), drawn);
    EXPECT_GT(pixel_test::count(control->back_buffer(), drawn, note_fill), 0);
    // taken away again for the next case
    ASSERT_TRUE(thread->undo());
    settle();
  }
}

// A description dragged with the pointer: the press on it hands the drag to
// the description tool, which hangs it on the bar or row it is released on.
class Gantt_relink_description_control : public Gantt_description_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_description_control::SetUp());
    owner = shown_activity(0);
    other = shown_activity(2);
    ASSERT_TRUE(owner && other);
    ASSERT_NE(row_of(owner), row_of(other));
    Gantt_description_insert_tool* insert = use_tool();
    ASSERT_NE(insert, nullptr);
    const Vu_rect bar = device_rect(*bar_of(owner));
    drag({bar.right + 40, bar.top + 1}, {});
    description = insert->last_created();
    ASSERT_NE(description, nullptr) << insert->last_error();
    container()->get_draw_area().set_default_tool(knob_tool::gantt_pointer);
    tool = dynamic_cast<Gantt_description_link_tool*>(
        Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::relink_description));
    ASSERT_NE(tool, nullptr);
    saved_template = tool->link_template();
    calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
    ASSERT_NE(calc, nullptr);
  }
  // A case's own link template goes with the case, as its insert expression.
  void TearDown() override {
    if (tool) tool->set_link_template(saved_template);
    Gantt_description_control::TearDown();
  }
  // Pressed on the description's middle, released at `to`.
  void drag_description(POINT to) {
    CDescriptionShape* shape = shape_of(description);
    ASSERT_NE(shape, nullptr);
    const Vu_rect r = device_rect(*shape);
    const POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    drag(from, {{from.x + 6, from.y + 6}, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
  }
  POINT on_bar(const qItem* a, bool near_finish) {
    const Vu_rect r = device_rect(*bar_of(a));
    const int quarter = (r.right - r.left) / 4;
    return {near_finish ? r.right - quarter : r.left + quarter, (r.top + r.bottom) / 2};
  }
  int row_middle(const qItem* a) {
    const int row = row_of(a);
    return row_top(row) + table().presenter()->row(row).height / 2;
  }
  // Where the description is drawn: logical start along time and middle across.
  void expect_drawn_at(std::int32_t start, const qItem* row_item) {
    CDescriptionShape* shape = shape_of(description);
    ASSERT_NE(shape, nullptr);
    const Vu_rect r = shape->GetRect(nullptr, false);
    EXPECT_NEAR(r.left, start, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, row_middle(row_item), 1);
    EXPECT_GT(pixel_test::count(control->back_buffer(), device_rect(*shape), note_fill), 0);
  }
  // The Delete key pressed in the table's window.
  void press_delete() {
    ::SendMessageA(control->m_hWnd, WM_KEYDOWN, VK_DELETE, 1);
    ::SendMessageA(control->m_hWnd, WM_KEYUP, VK_DELETE, 1);
    settle();
  }
  qItem* owner = nullptr;
  qItem* other = nullptr;
  qItem* description = nullptr;
  Gantt_description_link_tool* tool = nullptr;
  Gantt_link_template saved_template;
  const CMultiLayerCalcManager* calc = nullptr;
};

TEST_F(Gantt_relink_description_control, DroppedOnABarItIsPinnedToTheEndItHitAndFollowsTheBar) {
  const std::vector<int> heights = [&] {
    std::vector<int> h;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) h.push_back(table().presenter()->row(r).height);
    return h;
  }();
  const std::int32_t hanging_at = shape_of(description)->GetRect(nullptr, false).left;
  const struct Case {
    bool near_finish;
    int pin;
    const char* date;
  } cases[] = {{true, 36, "Finish"}, {false, 33, "Start"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    const std::size_t undo_before = thread->store_state->undo_count();
    drag_description(on_bar(other, c.near_finish));
    ASSERT_EQ(tool->last_description(), description) << tool->last_error();
    EXPECT_EQ(description->get_property_item("Activity"), other);
    EXPECT_EQ(description->get_property_i32("Pin", -1), c.pin);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_NE(shape_of(description), nullptr);
    EXPECT_EQ(shape_of(description)->pin(), c.pin);
    // it starts at the bar end it is pinned to
    const Vu_rect bar = bar_of(other)->GetRect(nullptr, false);
    expect_drawn_at(c.pin == 36 ? bar.right : bar.left, other);
    // one undo hangs it on its first row again
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_EQ(description->get_property_item("Activity"), owner);
    EXPECT_EQ(description->get_property_i32("Pin", -1), 0);
    expect_drawn_at(hanging_at, owner);
  }
  // pinned to the finish, it follows the bar when the activity's finish moves
  drag_description(on_bar(other, true));
  ASSERT_EQ(tool->last_description(), description) << tool->last_error();
  const double finish = days(*other, "Finish");
  edit([&] { store->set_property(*other, "Finish", Property_value(q_date{finish + 2})); });
  settle();
  expect_drawn_at(bar_of(other)->GetRect(nullptr, false).right, other);
  EXPECT_NEAR(device_rect(*shape_of(description)).left, device_rect(*bar_of(other)).right, 1);
  std::vector<int> now;
  for (int r = 0; r < table().presenter()->visible_rows(); ++r) now.push_back(table().presenter()->row(r).height);
  EXPECT_EQ(now, heights);
}

TEST_F(Gantt_relink_description_control, DroppedInAnotherRowItHangsThereMovedAlongTimeByTheDrag) {
  const double date = days(*description, "Date");
  const std::int32_t start = shape_of(description)->GetRect(nullptr, false).left;
  CDrawArea& area = container()->get_draw_area();
  const Vu_rect bar = device_rect(*bar_of(other));
  const POINT to{bar.right + 120, bar.top + 1};  // an empty place of the other row
  const Vu_rect r = device_rect(*shape_of(description));
  const POINT from{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const std::int32_t moved =
      area.Medium2AreaLP(Vu_point{to.x, to.y}).x - area.Medium2AreaLP(Vu_point{from.x, from.y}).x;
  const std::size_t undo_before = thread->store_state->undo_count();
  drag_description(to);
  ASSERT_EQ(tool->last_description(), description) << tool->last_error();
  EXPECT_EQ(description->get_property_item("Activity"), other);
  EXPECT_EQ(description->get_property_i32("Pin", -1), 0);
  EXPECT_GT(days(*description, "Date"), date);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  expect_drawn_at(start + moved, other);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(description->get_property_item("Activity"), owner);
  EXPECT_NEAR(days(*description, "Date"), date, 1.0 / 1440);
  expect_drawn_at(start, owner);
}

TEST_F(Gantt_relink_description_control, ADropThatAttachesNothingLeavesTheStoreAsItWas) {
  int group_row = -1;
  for (int n = 0; n < table().presenter()->visible_rows() && group_row < 0; ++n)
    if (table().presenter()->row(n).item.is_group_entry()) group_row = n;
  ASSERT_GE(group_row, 0);
  CDrawArea& area = container()->get_draw_area();
  const Vu_rect bar = device_rect(*bar_of(other));
  const Vu_point group_at =
      area.AreaLP2Medium(Vu_point{area.Medium2AreaLP(Vu_point{bar.right + 40, 0}).x,
                                  row_top(group_row) + table().presenter()->row(group_row).height / 2});
  const double date = days(*description, "Date");
  const std::int32_t start = shape_of(description)->GetRect(nullptr, false).left;
  const struct Case {
    const char* what;
    POINT to;
    const char* end_action;
    const char* pin_target;
  } cases[] = {
      {"a group row", {group_at.x, group_at.y}, "self.AttachTo(choice)", ""},
      {"a bar, the end action failing", on_bar(other, true), "self.NoSuchAttach(choice)", ""},
      {"a row, the end action failing", {bar.right + 120, bar.top + 1}, "self.NoSuchAttach(choice)", ""},
      {"a bar, failing after attaching and pinning", on_bar(other, true), "self.AttachTo(choice)", "self.NoSuchPin"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Gantt_link_template t = tool->link_template();
    t.end = c.end_action;
    t.pin_target = c.pin_target;
    tool->set_link_template(t);
    const std::size_t undo_before = thread->store_state->undo_count();
    drag_description(c.to);
    EXPECT_EQ(tool->last_description(), nullptr);
    EXPECT_FALSE(tool->last_error().empty());
    EXPECT_EQ(description->get_property_item("Activity"), owner);
    EXPECT_EQ(description->get_property_i32("Pin", -1), 0);
    EXPECT_NEAR(days(*description, "Date"), date, 1.0 / 1440);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before);
    expect_drawn_at(start, owner);
  }
}

TEST_F(Gantt_relink_description_control, ARedonePinHoldsAgainAndThePinnedDescriptionFollowsItsBarDraggedAlongTime) {
  drag_description(on_bar(other, true));
  ASSERT_EQ(tool->last_description(), description) << tool->last_error();
  ASSERT_TRUE(thread->undo());
  settle();
  ASSERT_EQ(description->get_property_item("Activity"), owner);
  ASSERT_TRUE(thread->redo());
  settle();
  EXPECT_EQ(description->get_property_item("Activity"), other);
  EXPECT_EQ(description->get_property_i32("Pin", -1), 36);
  ASSERT_NE(shape_of(description), nullptr);
  EXPECT_EQ(shape_of(description)->pin(), 36);
  const std::int32_t end_before = bar_of(other)->GetRect(nullptr, false).right;
  expect_drawn_at(end_before, other);
  // the bar dragged three days later with the pointer: the description goes along
  const double finish = days(*other, "Finish");
  const Vu_rect r = device_rect(*bar_of(other));
  const POINT grab{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  drag(grab, {{grab.x + 6, grab.y + 1}, {grab.x + 20, grab.y + 2}, {grab.x + 31, grab.y + 2}});
  ASSERT_DOUBLE_EQ(days(*other, "Finish"), finish + 3);
  const std::int32_t end_moved = bar_of(other)->GetRect(nullptr, false).right;
  EXPECT_GT(end_moved, end_before);
  expect_drawn_at(end_moved, other);
  EXPECT_NEAR(device_rect(*shape_of(description)).left, device_rect(*bar_of(other)).right, 1);
  // and back with the bar's undo, forth with its redo
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*other, "Finish"), finish);
  expect_drawn_at(end_before, other);
  ASSERT_TRUE(thread->redo());
  settle();
  expect_drawn_at(end_moved, other);
  EXPECT_EQ(description->get_property_item("Activity"), other);
  EXPECT_EQ(description->get_property_i32("Pin", -1), 36);
}

TEST_F(Gantt_relink_description_control, AClickedDescriptionStaysWhereItHangsAndDeleteTakesItAwayInOneUndoStep) {
  const double date = days(*description, "Date");
  const std::int32_t start = shape_of(description)->GetRect(nullptr, false).left;
  const std::size_t undo_before = thread->store_state->undo_count();
  const Vu_rect r = device_rect(*shape_of(description));
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  drag(middle, {});
  EXPECT_EQ(description->get_property_item("Activity"), owner);
  EXPECT_EQ(description->get_property_i32("Pin", -1), 0);
  EXPECT_DOUBLE_EQ(days(*description, "Date"), date);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  expect_drawn_at(start, owner);
  // the click selected it, for the program too: Delete deletes it alone
  CDrawArea& area = container()->get_draw_area();
  ASSERT_TRUE(area.IsSelected(shape_of(description)));
  EXPECT_EQ(focus_activator.pending_item(), description);
  EXPECT_EQ(focus_activator.selection_count(), 1u);
  press_delete();
  EXPECT_TRUE(description->is_deleted());
  EXPECT_FALSE(owner->is_deleted());
  EXPECT_EQ(shape_of(description), nullptr);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_FALSE(description->is_deleted());
  EXPECT_EQ(description->get_property_item("Activity"), owner);
  expect_drawn_at(start, owner);
  // a bar clicked then takes the selection from it
  const Vu_rect bar = device_rect(*bar_of(other));
  drag({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2}, {});
  EXPECT_FALSE(area.IsSelected(shape_of(description)));
  EXPECT_EQ(focus_activator.pending_item(), other);
  EXPECT_FALSE(table().selection_set()->is_selected(*description));
}

TEST_F(Gantt_relink_description_control, APinnedDescriptionGoesWithItsActivitysDeletionAndComesBackPinnedWithTheUndo) {
  drag_description(on_bar(other, true));
  ASSERT_EQ(tool->last_description(), description) << tool->last_error();
  CDrawArea& area = container()->get_draw_area();
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(bar_of(other)));
  const std::size_t undo_before = thread->store_state->undo_count();
  press_delete();
  ASSERT_TRUE(other->is_deleted());
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  EXPECT_EQ(shape_of(description), nullptr);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_FALSE(other->is_deleted());
  EXPECT_FALSE(description->is_deleted());
  EXPECT_EQ(description->get_property_item("Activity"), other);
  EXPECT_EQ(description->get_property_i32("Pin", -1), 36);
  ASSERT_NE(bar_of(other), nullptr);
  expect_drawn_at(bar_of(other)->GetRect(nullptr, false).right, other);
}

TEST_F(Gantt_relink_description_control, ABarAndADescriptionCtrlClickedAreDeletedTogetherInOneUndoStep) {
  const Vu_rect bar = device_rect(*bar_of(other));
  drag({(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2}, {});
  const Vu_rect r = device_rect(*shape_of(description));
  const POINT middle{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, MK_CONTROL, at(middle));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, at(middle));
  settle();
  CDrawArea& area = container()->get_draw_area();
  EXPECT_TRUE(area.IsSelected(bar_of(other)));
  EXPECT_TRUE(area.IsSelected(shape_of(description)));
  const std::size_t undo_before = thread->store_state->undo_count();
  press_delete();
  EXPECT_TRUE(other->is_deleted());
  EXPECT_TRUE(description->is_deleted());
  EXPECT_FALSE(owner->is_deleted());
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_FALSE(other->is_deleted());
  EXPECT_FALSE(description->is_deleted());
  EXPECT_EQ(description->get_property_item("Activity"), owner);
}

// Control+A and Delete over activities with their own descriptions: a table
// that takes several rows, a second description hanging on another row.
class Gantt_description_selection_control : public Gantt_relink_description_control {
protected:
  void before_open() override { control->frame().set_multi_select_expression("1"); }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_relink_description_control::SetUp());
    Gantt_description_insert_tool* insert = use_tool();
    ASSERT_NE(insert, nullptr);
    const Vu_rect bar = device_rect(*bar_of(other));
    drag({bar.right + 40, bar.top + 1}, {});
    second = insert->last_created();
    ASSERT_NE(second, nullptr) << insert->last_error();
    container()->get_draw_area().set_default_tool(knob_tool::gantt_pointer);
    settle();
    for (int n = 0; shown_activity(n); ++n) activities.push_back(shown_activity(n));
    ASSERT_GE(activities.size(), 3u);
  }
  void click(POINT p, WPARAM keys = 0) {
    ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, keys, at(p));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at(p));
    settle();
  }
  POINT middle_of(const CShape& s) {
    const Vu_rect r = device_rect(s);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void control_a() {
    BYTE saved[256], state[256];
    ::GetKeyboardState(saved);
    ::GetKeyboardState(state);
    state[VK_CONTROL] |= 0x80;
    ::SetKeyboardState(state);
    ::SendMessageA(control->m_hWnd, WM_KEYDOWN, 'A', 1);
    ::SendMessageA(control->m_hWnd, WM_KEYUP, 'A', 1);
    ::SetKeyboardState(saved);
    settle();
  }
  bool in_selection(const qItem* item) {
    return focus_activator.pending_item() == item || table().selection_set()->is_selected(*item);
  }
  // A selected shape is painted with black handles at its corners.
  bool painted_selected(const CShape& s) {
    paint();
    const Vu_rect r = device_rect(s);
    return ::GetPixel(control->back_buffer(), r.left - 1, r.top - 1) == RGB(0, 0, 0);
  }
  // Both descriptions and every activity shown, drawn, and in the program's selection or not.
  void expect_everything(bool selected) {
    CDrawArea& area = container()->get_draw_area();
    for (const qItem* d : {description, second}) {
      SCOPED_TRACE(d == description ? "description of the first row" : "description of the other row");
      CDescriptionShape* shape = shape_of(d);
      ASSERT_NE(shape, nullptr);
      EXPECT_EQ(area.IsSelected(shape), selected);
      EXPECT_EQ(in_selection(d), selected);
      EXPECT_EQ(painted_selected(*shape), selected);
    }
    for (const qItem* a : activities) {
      SCOPED_TRACE(a->GetDisplayText());
      ASSERT_NE(bar_of(a), nullptr);
      EXPECT_EQ(area.IsSelected(bar_of(a)), selected);
      EXPECT_EQ(in_selection(a), selected);
    }
  }
  void expect_deleted(bool deleted) {
    for (const qItem* item : {description, second}) EXPECT_EQ(item->is_deleted(), deleted) << item->GetDisplayText();
    for (const qItem* a : activities) EXPECT_EQ(a->is_deleted(), deleted) << a->GetDisplayText();
    if (deleted) {
      EXPECT_EQ(shape_of(description), nullptr);
      EXPECT_EQ(shape_of(second), nullptr);
    }
  }
  qItem* second = nullptr;
  std::vector<const qItem*> activities;
};

TEST_F(Gantt_description_selection_control, ControlASelectsTheDescriptionsWithTheBarsDrawnSelectedWhileTheWindowHasTheFocus) {
  click(middle_of(*bar_of(owner)));
  control_a();
  expect_everything(true);
  // the selection stays while the window is away, the marks come back with it
  ::SetFocus(parent.hwnd);
  settle();
  EXPECT_FALSE(painted_selected(*shape_of(description)));
  EXPECT_TRUE(in_selection(description));
  ::SetFocus(control->m_hWnd);
  settle();
  expect_everything(true);
  // a Ctrl+click takes one description away, the rest stays
  click(middle_of(*shape_of(second)), MK_CONTROL);
  EXPECT_FALSE(container()->get_draw_area().IsSelected(shape_of(second)));
  EXPECT_FALSE(in_selection(second));
  EXPECT_TRUE(in_selection(description));
  EXPECT_TRUE(in_selection(owner));
  // a plain click on a bar not selected starts again without it
  click(middle_of(*bar_of(other)), MK_CONTROL);
  ASSERT_FALSE(in_selection(other));
  click(middle_of(*bar_of(other)));
  EXPECT_TRUE(in_selection(other));
  EXPECT_FALSE(in_selection(description));
  EXPECT_FALSE(container()->get_draw_area().IsSelected(shape_of(description)));
  EXPECT_FALSE(painted_selected(*shape_of(description)));
  // the table's rows hold the bar's row alone
  for (const qItem* i = table().selection_set()->first_selected(); i; i = table().selection_set()->next_selected(*i))
    EXPECT_EQ(i, other) << i->GetDisplayText();
}

TEST_F(Gantt_description_selection_control, ControlAThenDeleteDeletesTheActivitiesAndTheirDescriptionsInOneUndoStep) {
  click(middle_of(*bar_of(owner)));
  control_a();
  expect_everything(true);
  const std::size_t steps = thread->store_state->undo_count();
  press_delete();
  EXPECT_EQ(dynamic_cast<Gantt_selector*>(container()->get_draw_area().get_selector())->last_error(), "");
  expect_deleted(true);
  EXPECT_EQ(thread->store_state->undo_count(), steps + 1);
  EXPECT_EQ(container()->get_draw_area().GetSelectionCount(), 0u);
  EXPECT_EQ(focus_activator.selection_count(), 0u);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_deleted(false);
  EXPECT_EQ(description->get_property_item("Activity"), owner);
  EXPECT_EQ(second->get_property_item("Activity"), other);
  expect_drawn_at(shape_of(description)->GetRect(nullptr, false).left, owner);
  for (const qItem* a : activities) EXPECT_NE(bar_of(a), nullptr) << a->GetDisplayText();
  ASSERT_TRUE(thread->redo());
  settle();
  expect_deleted(true);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_deleted(false);
  EXPECT_EQ(second->get_property_item("Activity"), other);
  EXPECT_NE(shape_of(second), nullptr);
}

// An activity and its own description Ctrl+clicked, in either order: each is
// deleted once, and the undo brings the description back on its activity.
TEST_F(Gantt_description_selection_control, AnActivityAndItsOwnDescriptionCtrlClickedAreDeletedOnceInOneUndoStep) {
  for (const bool bar_first : {true, false}) {
    SCOPED_TRACE(bar_first ? "bar first" : "description first");
    const std::int32_t start = shape_of(description)->GetRect(nullptr, false).left;
    CShape* first = bar_first ? static_cast<CShape*>(bar_of(owner)) : shape_of(description);
    CShape* then = bar_first ? static_cast<CShape*>(shape_of(description)) : bar_of(owner);
    click(middle_of(*first));
    click(middle_of(*then), MK_CONTROL);
    ASSERT_TRUE(in_selection(owner));
    ASSERT_TRUE(in_selection(description));
    const std::size_t steps = thread->store_state->undo_count();
    const std::size_t notes = descriptions();
    press_delete();
    EXPECT_TRUE(owner->is_deleted());
    EXPECT_TRUE(description->is_deleted());
    EXPECT_FALSE(other->is_deleted());
    EXPECT_FALSE(second->is_deleted());
    EXPECT_EQ(descriptions(), notes - 1);
    EXPECT_EQ(shape_of(description), nullptr);
    EXPECT_EQ(bar_of(owner), nullptr);
    EXPECT_EQ(thread->store_state->undo_count(), steps + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_FALSE(owner->is_deleted());
    EXPECT_FALSE(description->is_deleted());
    EXPECT_EQ(description->get_property_item("Activity"), owner);
    expect_drawn_at(start, owner);
    ASSERT_TRUE(thread->redo());
    settle();
    EXPECT_TRUE(owner->is_deleted());
    EXPECT_TRUE(description->is_deleted());
    EXPECT_EQ(shape_of(description), nullptr);
    ASSERT_TRUE(thread->undo());
    settle();
    ASSERT_FALSE(description->is_deleted());
    expect_drawn_at(start, owner);
  }
}

// Selection both ways, and the tool the user chooses for the column.
class Gantt_selection_control : public Gantt_tools_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_tools_control::SetUp());
    // a table that takes several rows (a window with the multi-select expression)
    control->frame().close_presentation();
    control->frame().set_multi_select_expression("1");
    ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
    settle();
  }
  void TearDown() override {
    Gantt_tool_choice::instance().reset();
    Gantt_tools_control::TearDown();
  }
  void click(POINT p, WPARAM keys = 0) {
    ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, keys, at(p));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | keys, at(p));
    settle();
  }
  POINT middle_of_bar(const qItem* a) {
    const Vu_rect r = device_rect(*bar_of(a));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The middle of the activity's cell in the first column.
  POINT name_cell(const qItem* a) {
    for (int n = 0; n < table().presenter()->visible_rows(); ++n)
      if (table().presenter()->row(n).item.item == a) {
        const Vu_rect r = control->frame().cell_client_rect(0, n);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
      }
    return {-1, -1};
  }
  // The sizing handle at the bar's right end is painted (black) only on a
  // selected bar: it lies just right of the bar.
  bool painted_selected(const qItem* a) {
    const Vu_rect r = device_rect(*bar_of(a));
    return ::GetPixel(control->back_buffer(), r.right + 2, (r.top + r.bottom) / 2) == RGB(0, 0, 0);
  }
  // Bars, rows, the program's selection and the pixels agree on exactly these.
  void expect_selected(const std::vector<const qItem*>& chosen, const std::vector<const qItem*>& all) {
    paint();
    CDrawArea& area = container()->get_draw_area();
    for (const qItem* a : all) {
      const bool want = std::find(chosen.begin(), chosen.end(), a) != chosen.end();
      EXPECT_EQ(area.IsSelected(bar_of(a)), want) << "bar of " << a->GetDisplayText();
      EXPECT_EQ(row_selected(a), want) << "row of " << a->GetDisplayText();
      EXPECT_EQ(table().selection_set()->is_selected(*a), want) << "set: " << a->GetDisplayText();
      EXPECT_EQ(painted_selected(a), want) << "pixels of " << a->GetDisplayText();
    }
    EXPECT_EQ(area.GetSelectionCount(), chosen.size());
  }
  std::vector<const qItem*> shown(int n) {
    std::vector<const qItem*> out;
    for (int i = 0; i < n; ++i)
      if (const qItem* a = shown_activity(i)) out.push_back(a);
    return out;
  }
};

TEST_F(Gantt_selection_control, CtrlAndShiftClicksOnBarsSelectTheirRowsAndAnotherCtrlClickTakesOneAway) {
  const auto all = shown(4);
  ASSERT_EQ(all.size(), 4u);
  click(middle_of_bar(all[0]));
  expect_selected({all[0]}, all);
  EXPECT_EQ(table().presenter()->row(table().current_row() - table().top_row()).item.item, all[0]);
  click(middle_of_bar(all[2]), MK_CONTROL);
  click(middle_of_bar(all[3]), MK_SHIFT);
  expect_selected({all[0], all[2], all[3]}, all);
  // the program's selection is the table's: the focus activator sees it
  EXPECT_EQ(kernel::focus_activator.selection, table().selection_set());
  EXPECT_EQ(kernel::focus_activator.selected_item, all[3]->GetId());
  click(middle_of_bar(all[2]), MK_CONTROL);
  expect_selected({all[0], all[3]}, all);
  // a plain click starts again
  click(middle_of_bar(all[1]));
  expect_selected({all[1]}, all);
}

TEST_F(Gantt_selection_control, ABarInACollapsedGroupsRowSelectsItsOwnHiddenRow) {
  const auto* p = table().presenter();
  ASSERT_TRUE(p->row(0).item.is_group_entry());
  std::vector<const qItem*> members;
  for (int r = 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
    members.push_back(p->row(r).item.item);
  ASSERT_GE(members.size(), 2u);
  Index_cursor group = p->row(0).cursor;
  ASSERT_TRUE(table().contract()->data_set->collapse(group));
  settle();
  // the members' bars are drawn in the group's row now; their rows are hidden
  for (const qItem* m : members) {
    ASSERT_NE(bar_of(m), nullptr);
    ASSERT_EQ(row_selected(m), false);
    for (int r = 0; r < p->visible_rows(); ++r) ASSERT_NE(p->row(r).item.item, m);
  }
  const qItem* outside = nullptr;
  for (int n = 0; !outside && shown_activity(n); ++n)
    if (std::find(members.begin(), members.end(), shown_activity(n)) == members.end()) outside = shown_activity(n);
  ASSERT_NE(outside, nullptr);
  CDrawArea& area = container()->get_draw_area();
  const auto in_program_selection = [&](const qItem* a) {
    return focus_activator.pending_item() == a || table().selection_set()->is_selected(*a);
  };
  // a visible row first, then a plain click on a member's bar replaces it
  click(middle_of_bar(outside));
  ASSERT_TRUE(row_selected(outside));
  click(middle_of_bar(members[0]));
  EXPECT_TRUE(area.IsSelected(bar_of(members[0])));
  EXPECT_TRUE(in_program_selection(members[0]));
  EXPECT_FALSE(row_selected(outside));
  EXPECT_FALSE(area.IsSelected(bar_of(outside)));
  EXPECT_FALSE(in_program_selection(outside));
  // Ctrl adds the second member's, Ctrl again on the first takes it away
  click(middle_of_bar(members[1]), MK_CONTROL);
  EXPECT_TRUE(area.IsSelected(bar_of(members[0])));
  EXPECT_TRUE(area.IsSelected(bar_of(members[1])));
  EXPECT_TRUE(in_program_selection(members[0]));
  EXPECT_TRUE(in_program_selection(members[1]));
  click(middle_of_bar(members[0]), MK_CONTROL);
  EXPECT_FALSE(area.IsSelected(bar_of(members[0])));
  EXPECT_FALSE(in_program_selection(members[0]));
  EXPECT_TRUE(area.IsSelected(bar_of(members[1])));
  EXPECT_TRUE(in_program_selection(members[1]));
}

TEST_F(Gantt_selection_control, RowsClickedInTheTableMarkTheirBarsAndARefreshKeepsThemAll) {
  const auto all = shown(4);
  ASSERT_EQ(all.size(), 4u);
  click(name_cell(all[1]));
  click(name_cell(all[3]), MK_CONTROL);
  click(name_cell(all[0]), MK_CONTROL);
  {
    SCOPED_TRACE("clicked");
    expect_selected({all[0], all[1], all[3]}, all);
  }
  table().refresh();
  settle();
  {
    SCOPED_TRACE("refreshed");
    expect_selected({all[0], all[1], all[3]}, all);
  }
  // a change of the store rebuilds the changed row: still all three
  qItem* moved = const_cast<qItem*>(all[1]);
  const double finish = days(*moved, "Finish");
  edit([&] { store->set_property(*moved, "Finish", Property_value(q_date{finish + 1})); });
  settle();
  expect_selected({all[0], all[1], all[3]}, all);
}

// A right click on empty chart space ends with the button's release: the
// pointer's gesture does not hold the mouse after it (it once waited for a
// left release, which the next left click on a bar then only gave it).
TEST_F(Gantt_selection_control, ARightClickBesideTheBarsEndsAtTheReleaseAndTheNextClickSelectsABar) {
  const auto all = shown(2);
  ASSERT_EQ(all.size(), 2u);
  const Vu_rect r = device_rect(*bar_of(all[1]));
  const POINT empty{r.left - 20, (r.top + r.bottom) / 2};
  HWND window = control->m_hWnd;
  // should the gesture go on, Escape ends it after a while
  std::thread escape([window] {
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ::PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
  });
  ::PostMessageA(window, WM_RBUTTONUP, 0, at(empty));
  const auto start = std::chrono::steady_clock::now();
  {
    // the release opens the column's menu, closed again with Escape
    const win_test::Popup_menu_watch menu;
    ::SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, at(empty));
    EXPECT_EQ(menu.opened(), 1);
  }
  const auto took = std::chrono::steady_clock::now() - start;
  escape.join();
  win_test::pump();  // the Escape, when the gesture had ended at once
  EXPECT_LT(took, std::chrono::milliseconds(2000));
  EXPECT_EQ(::GetCapture(), nullptr);
  settle();
  click(middle_of_bar(all[0]));
  expect_selected({all[0]}, all);
}

TEST_F(Gantt_selection_control, TheColumnsMenuChoosesTheInsertToolAndAClickThenInsertsAnActivity) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  const POINT empty{r.right + 55, r.top + 2};
  // the Gantt column's context menu offers the tools, the pointer chosen
  const std::vector<Sheet_menu_entry> menu = control->frame().context_menu_at({empty.x, empty.y});
  const auto entry = [&](int id) {
    return std::find_if(menu.begin(), menu.end(), [&](auto& e) { return e.id == id; });
  };
  ASSERT_NE(entry(gantt_tool_id::insert_activity), menu.end());
  ASSERT_NE(entry(gantt_tool_id::pointer), menu.end());
  EXPECT_TRUE(entry(gantt_tool_id::pointer)->checked);
  EXPECT_FALSE(entry(gantt_tool_id::insert_activity)->checked);
  // the name column's menu does not
  const POINT name = name_cell(a);
  const auto other = control->frame().context_menu_at({name.x, name.y});
  EXPECT_TRUE(std::none_of(other.begin(), other.end(),
                           [](const Sheet_menu_entry& e) { return e.id == gantt_tool_id::insert_activity; }));
  // with the pointer, a click in an empty place inserts nothing
  const int activities = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
  click(empty);
  EXPECT_EQ(store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(), activities);
  // the menu's command puts the insert tool in place
  ::SendMessageA(control->m_hWnd, WM_COMMAND, gantt_tool_id::insert_activity, 0);
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::insert_activity);
  click(empty);
  EXPECT_EQ(store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(), activities + 1);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  ASSERT_NE(tool->last_created(), nullptr);
  EXPECT_NE(bar_of(tool->last_created()), nullptr);
  // the insertion ended the tool: the pointer's click selects again
  click(middle_of_bar(a));
  EXPECT_EQ(store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(), activities + 1);
  EXPECT_TRUE(container()->get_draw_area().IsSelected(bar_of(a)));
  // a tool that is not there is not chosen
  EXPECT_FALSE(Gantt_tool_choice::instance().choose(4711));
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::pointer);
}

// A right click as the user makes it: the release waits in the queue for
// the tools' own loop; the menu it opens picks `pick` (0: closed with
// Escape). Answers what the menu held and where it showed.
std::unique_ptr<win_test::Popup_menu_watch> right_click(HWND window, POINT p, UINT pick) {
  auto menu = std::make_unique<win_test::Popup_menu_watch>(pick);
  ::PostMessageA(window, WM_RBUTTONUP, 0, at(p));
  ::SendMessageA(window, WM_RBUTTONDOWN, MK_RBUTTON, at(p));
  win_test::pump();  // the chosen command
  return menu;
}

// The menu shows with a corner at the point (it may open leftwards or
// upwards where the screen ends).
void expect_menu_at(const win_test::Popup_menu_watch& menu, HWND window, POINT client) {
  POINT screen = client;
  ::ClientToScreen(window, &screen);
  const RECT& r = menu.shown_at();
  EXPECT_TRUE(std::abs(r.left - screen.x) <= 1 || std::abs(r.right - screen.x) <= 1)
      << r.left << ".." << r.right << " for " << screen.x;
  EXPECT_TRUE(std::abs(r.top - screen.y) <= 1 || std::abs(r.bottom - screen.y) <= 1)
      << r.top << ".." << r.bottom << " for " << screen.y;
}

TEST_F(Gantt_selection_control, ARightClickInTheChartOpensTheColumnsMenuThereAndItsInsertToolThenInsertsInOneUndoStep) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const Vu_rect r = device_rect(*bar_of(a));
  const POINT empty{r.right + 55, r.top + 2};
  const auto count = [&] { return store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(); };
  const int activities = count();
  const std::size_t undos = thread->store_state->undo_count();
  {
    const auto menu = right_click(control->m_hWnd, empty, gantt_tool_id::insert_activity);
    settle();
    ASSERT_EQ(menu->opened(), 1);
    ASSERT_NE(menu->find(gantt_tool_id::insert_activity), nullptr);
    ASSERT_NE(menu->find(gantt_tool_id::pointer), nullptr);
    EXPECT_TRUE(menu->find(gantt_tool_id::pointer)->checked);
    EXPECT_NE(menu->find(sheet_command::incremental_search), nullptr);
    expect_menu_at(*menu, control->m_hWnd, empty);
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::insert_activity);
  // the right click itself wrote nothing
  EXPECT_EQ(count(), activities);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  // the menu shows the tool in use checked, the cross over the chart
  {
    const auto menu = right_click(control->m_hWnd, empty, 0);
    settle();
    ASSERT_EQ(menu->opened(), 1);
    ASSERT_NE(menu->find(gantt_tool_id::insert_activity), nullptr);
    EXPECT_TRUE(menu->find(gantt_tool_id::insert_activity)->checked);
    EXPECT_FALSE(menu->find(gantt_tool_id::pointer)->checked);
  }
  EXPECT_EQ(control->frame().cursor_at({empty.x, empty.y}), frame_cursor::insert);
  EXPECT_EQ(count(), activities);
  // the chosen tool has the left button: a click inserts, one undo takes it back
  click(empty);
  EXPECT_EQ(count(), activities + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  // one insertion ends the tool: the pointer is checked again, a second click
  // inserts nothing more, and the arrow is back
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::pointer);
  EXPECT_EQ(control->frame().cursor_at({empty.x, empty.y}), frame_cursor::arrow);
  {
    const auto menu = right_click(control->m_hWnd, empty, 0);
    settle();
    ASSERT_EQ(menu->opened(), 1);
    EXPECT_TRUE(menu->find(gantt_tool_id::pointer)->checked);
    EXPECT_FALSE(menu->find(gantt_tool_id::insert_activity)->checked);
  }
  click(empty);
  EXPECT_EQ(count(), activities + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_EQ(count(), activities);
  // every tool the menu offers is chosen by its command
  for (const std::int32_t id : {gantt_tool_id::insert_description, gantt_tool_id::insert_description_range,
                                gantt_tool_id::link_from_start, gantt_tool_id::insert_activity}) {
    SCOPED_TRACE(id);
    ::SendMessageA(control->m_hWnd, WM_COMMAND, static_cast<WPARAM>(id), 0);
    EXPECT_EQ(Gantt_tool_choice::instance().chosen(), id);
  }
}

// --- links ---

class Gantt_link_control : public Gantt_tools_control {
protected:
  Gantt_link_tool* use_tool(std::int32_t id) {
    container()->get_draw_area().set_default_tool(id);
    return dynamic_cast<Gantt_link_tool*>(Graph_resources::get_instance().GetGraphicsManager().GetTool(id));
  }
  CLinkShape* link_shape_of(const qItem* link) {
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (auto* l = dynamic_cast<CLinkShape*>(s); l && l->GetQItem() == link) return l;
    return nullptr;
  }
  // The links of the store that are not deleted.
  std::vector<qItem*> links() {
    std::vector<qItem*> out;
    const qCollection* all = store->GetEntityType("Link")->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all->GetItemsNo(); ++i)
      if (qItem* k = all->GetItemAtPos(i); k && !k->is_deleted()) out.push_back(k);
    return out;
  }
  std::vector<int> row_heights() {
    std::vector<int> h;
    for (int r = 0; r < table().presenter()->visible_rows(); ++r) h.push_back(table().presenter()->row(r).height);
    return h;
  }
  // A point on a bar, a quarter of its length from its start or its finish.
  POINT on_bar(const qItem* a, bool near_finish) {
    const Vu_rect r = device_rect(*bar_of(a));
    const int quarter = (r.right - r.left) / 4;
    return {near_finish ? r.right - quarter : r.left + quarter, (r.top + r.bottom) / 2};
  }
  // A second view of the project's Gantt, to the right of the first; both
  // painted.
  static constexpr int half = 620;  // the width of each view
  void open_second_view(std::unique_ptr<Spreadsheet_control>& other) {
    ::MoveWindow(control->m_hWnd, 0, 0, half, height, TRUE);
    other = control_test::make_control(parent, half, height);
    ASSERT_NE(other, nullptr);
    ::MoveWindow(other->m_hWnd, half, 0, half, height, TRUE);
    other->frame().table().set_store_server(&server, &viz_sensor_controller);
    other->frame().table().set_interpreter(&basic->interpreter());
    ASSERT_TRUE(other->frame().open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
    pump();
    paint();
    control_test::paint_now(other->m_hWnd);
  }
  void TearDown() override {
    if (other) other->frame().close_presentation();
    other.reset();
    Gantt_tools_control::TearDown();
  }
  // The second view opened, with its Gantt container and both views' columns.
  void open_views() {
    ASSERT_NO_FATAL_FAILURE(open_second_view(other));
    auto* knob = dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(other->frame().table().knob());
    there = knob ? knob->current_graphics_container() : nullptr;
    ASSERT_NE(there, nullptr);
    here_column = container()->get_draw_area().GetPhysicalVisibleRect();
    there_column = there->get_draw_area().GetPhysicalVisibleRect();
  }
  // The item's bar in the second view, null when it draws none.
  CShape* bar_there(const qItem* item) {
    CShapeManager* m = there->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s))
      if (s->GetTemplateKey() == knob_template::bar && s->GetQItem() == item) return s;
    return nullptr;
  }
  // A rectangle wider than 8 pixels wholly inside a column.
  static bool inside(const Vu_rect& r, const Vu_rect& column) {
    return r.left >= column.left && r.right <= column.right && r.top >= column.top && r.bottom <= column.bottom &&
           r.width() > 8;
  }
  // The item's bar drawn wholly inside the second view's column.
  bool shown_there(const qItem* item) {
    CShape* bar = bar_there(item);
    return bar && inside(there->get_draw_area().AreaLP2Medium(bar->GetRect(nullptr, false)), there_column);
  }
  // A point of the item's bar in the second view, a quarter of its length
  // from its start or finish, in the first view's client pixels.
  POINT on_bar_there(const qItem* item, bool near_finish) {
    const Vu_rect r = there->get_draw_area().AreaLP2Medium(bar_there(item)->GetRect(nullptr, false));
    const int quarter = (r.right - r.left) / 4;
    POINT p{near_finish ? r.right - quarter : r.left + quarter, (r.top + r.bottom) / 2};
    ::MapWindowPoints(other->m_hWnd, control->m_hWnd, &p, 1);
    return p;
  }
  std::unique_ptr<Spreadsheet_control> other;
  Graphics_container* there = nullptr;
  Vu_rect here_column, there_column;
  static constexpr COLORREF link_ink = RGB(0x80, 0, 0);
};

TEST_F(Gantt_link_control, ADragFromBarToBarMakesALinkOfTheTypeItsEndsGiveDrawnAndOneUndoRemovesIt) {
  qItem* a = shown_activity(0);
  qItem* b = shown_activity(3);
  ASSERT_TRUE(a && b);
  ASSERT_NE(device_rect(*bar_of(a)).top, device_rect(*bar_of(b)).top);
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_start);
  ASSERT_NE(tool, nullptr);
  struct Case {
    bool from_finish, to_finish;
    int link_type;  // as the store keeps it
  } cases[] = {{true, false, 0}, {false, false, 1}, {true, true, 2}, {false, true, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.link_type);
    const std::size_t links_before = links().size();
    const std::size_t undo_before = thread->store_state->undo_count();
    const std::vector<int> heights = row_heights();
    const POINT from = on_bar(a, c.from_finish), to = on_bar(b, c.to_finish);
    drag(from, {{from.x + 5, from.y + 5}, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
    qItem* k = tool->last_link();
    ASSERT_NE(k, nullptr) << tool->last_error();
    EXPECT_EQ(links().size(), links_before + 1);
    EXPECT_EQ(k->GetType().GetName(), "Link");
    EXPECT_EQ(k->get_property_item("Predecessor"), a);
    EXPECT_EQ(k->get_property_item("Successor"), b);
    EXPECT_EQ(k->get_property_i32("LinkType", -1), c.link_type);
    const qCollection* road = store->GetQItem("Road")->get_collection("Links");
    EXPECT_EQ(road->GetItemAtPos(road->GetItemsNo() - 1), k);  // one of the project's links
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    EXPECT_EQ(row_heights(), heights);
    // the column draws it between the two bars
    CLinkShape* shown = link_shape_of(k);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->from(), bar_of(a));
    EXPECT_EQ(shown->to(), bar_of(b));
    const Vu_rect drawn = device_rect(*shown);
    EXPECT_GT(pixel_test::count(control->back_buffer(), {drawn.left - 1, drawn.top, drawn.right + 2, drawn.bottom + 1},
                                link_ink),
              (drawn.bottom - drawn.top) / 2);
    // one undo takes it away, with its line
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(k->is_deleted());
    EXPECT_EQ(links().size(), links_before);
    EXPECT_EQ(link_shape_of(k), nullptr);
  }
}

// A right click on a bar, not dragged, opens the column's menu and moves
// nothing; the link tool chosen there links two bars by a drag.
TEST_F(Gantt_link_control, ARightClickOnABarOpensTheMenuWhoseLinkToolThenLinksBarsInOneUndoStep) {
  struct Reset_choice {
    ~Reset_choice() { Gantt_tool_choice::instance().reset(); }
  } reset_choice;
  qItem* a = shown_activity(0);
  qItem* b = shown_activity(3);
  ASSERT_TRUE(a && b);
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const std::size_t links_before = links().size();
  const std::size_t undos = thread->store_state->undo_count();
  const std::vector<int> heights = row_heights();
  const Vu_rect bar = device_rect(*bar_of(a));
  const POINT on_a{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  {
    const auto menu = right_click(control->m_hWnd, on_a, gantt_tool_id::link_from_start);
    settle();
    ASSERT_EQ(menu->opened(), 1);
    EXPECT_NE(menu->find(gantt_tool_id::link_from_start), nullptr);
    expect_menu_at(*menu, control->m_hWnd, on_a);
  }
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::link_from_start);
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  EXPECT_EQ(row_heights(), heights);
  // from near the first bar's start to near the second's
  auto* tool = dynamic_cast<Gantt_link_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::link_from_start));
  ASSERT_NE(tool, nullptr);
  const POINT from = on_bar(a, false), to = on_bar(b, false);
  drag(from, {{from.x + 5, from.y + 5}, {(from.x + to.x) / 2, (from.y + to.y) / 2}, to});
  qItem* k = tool->last_link();
  ASSERT_NE(k, nullptr) << tool->last_error();
  EXPECT_EQ(links().size(), links_before + 1);
  EXPECT_EQ(k->get_property_item("Predecessor"), a);
  EXPECT_EQ(k->get_property_item("Successor"), b);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  EXPECT_NE(link_shape_of(k), nullptr);
  // the link made, the pointer has the button again
  EXPECT_EQ(Gantt_tool_choice::instance().chosen(), gantt_tool_id::pointer);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(k->is_deleted());
  EXPECT_EQ(links().size(), links_before);
}

TEST_F(Gantt_link_control, ADragThatMakesNoLinkLeavesTheStoreAndTheRowsAsTheyWere) {
  qItem* a = shown_activity(0);
  qItem* b = shown_activity(2);
  ASSERT_TRUE(a && b);
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_end);
  ASSERT_NE(tool, nullptr);
  const std::size_t links_before = links().size();
  const auto road_links = store->GetQItem("Road")->get_collection("Links")->GetItemsNo();
  const std::size_t undo_before = thread->store_state->undo_count();
  const std::vector<int> heights = row_heights();
  const auto unchanged = [&](const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(tool->last_link(), nullptr);
    EXPECT_FALSE(tool->last_error().empty());
    EXPECT_TRUE(tool->GetFailEndLink() || !tool->is_tracking());
    EXPECT_EQ(links().size(), links_before);
    EXPECT_EQ(store->GetQItem("Road")->get_collection("Links")->GetItemsNo(), road_links);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before);
    EXPECT_EQ(row_heights(), heights);
  };
  // released on an empty place of the column
  const POINT from = on_bar(a, true);
  const Vu_rect rb = device_rect(*bar_of(b));
  drag(from, {{from.x + 10, from.y}, {rb.right + 60, rb.top + 2}});
  unchanged("released on empty space");
  EXPECT_TRUE(tool->GetFailEndLink());
  // released on the bar it started from
  drag(from, {{from.x - 10, from.y}, {from.x - 2, from.y}});
  unchanged("released on its own bar");
  // a press beside every bar starts nothing
  drag({rb.right + 60, rb.top + 2}, {on_bar(b, false)});
  unchanged("pressed on empty space");
  // the link was made, then ending it failed in Basic: the half-made link goes too
  Gantt_link_template broken = tool->link_template();
  broken.end = "self.NoSuchEnd(choice)";
  tool->set_link_template(broken);
  drag(from, {{from.x + 10, from.y + 4}, on_bar(b, false)});
  unchanged("the end action failed");
  tool->set_link_template(gantt_link_template(Gantt_link_tool::end_link_template));
  // "choice" holds after the tool what it held before
  Store_vm vm(basic->interpreter());
  *Store_vm_access::get_variable_ptr(vm, "choice") = basic_value::from_int(7);
  drag(from, {on_bar(b, false)});
  ASSERT_NE(tool->last_link(), nullptr) << tool->last_error();
  EXPECT_EQ(Store_vm_access::get_variable_ptr(vm, "choice")->to_long(), 7);
}

TEST_F(Gantt_link_control, DraggingALinksEndOntoAnotherBarRelinksItAndRetypesIt) {
  // a drawn link of the sample and a bar of a third activity
  CLinkShape* shown = nullptr;
  CShapeManager* m = container()->get_shape_manager();
  for (CShape* s = m->get_first(); s && !shown; s = m->get_next(s))
    if (auto* l = dynamic_cast<CLinkShape*>(s);
        l && l->from() && l->to() && l->GetQItem() && l->GetQItem()->get_property_i32("LinkType", -1) == 0)
      shown = l;
  ASSERT_NE(shown, nullptr);
  qItem* k = shown->GetQItem();
  qItem* predecessor = k->get_property_item("Predecessor");
  qItem* successor = k->get_property_item("Successor");
  qItem* c = nullptr;
  for (int n = 0; !c && shown_activity(n); ++n)
    if (qItem* x = shown_activity(n); x != predecessor && x != successor) c = x;
  ASSERT_NE(c, nullptr);
  CDrawArea& area = container()->get_draw_area();
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(shown));
  Gantt_link_tool* tool = use_tool(gantt_tool::relink_end);
  ASSERT_NE(tool, nullptr);
  const std::size_t undo_before = thread->store_state->undo_count();
  const std::vector<int> heights = row_heights();
  // the link ends on `end`'s bar, of the store's type `type`
  const auto expect_end = [&](const qItem* end, int type) {
    EXPECT_EQ(k->get_property_item("Successor"), end);
    EXPECT_EQ(k->get_property_i32("LinkType", -1), type);
    ASSERT_NE(link_shape_of(k), nullptr);
    EXPECT_EQ(link_shape_of(k)->to(), bar_of(end));
  };
  // released where it was pressed: back on its own bar, nothing changes
  const POINT press = on_bar(successor, false);
  drag(press, {});
  EXPECT_EQ(k->get_property_item("Successor"), successor);
  EXPECT_EQ(k->get_property_i32("LinkType", -1), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  // onto the finish of the third bar: a finish-start link becomes finish-finish
  ASSERT_TRUE(area.SelectShape(link_shape_of(k)));
  drag(press, {{press.x + 4, press.y + 4}, on_bar(c, true)});
  ASSERT_EQ(tool->last_link(), k) << tool->last_error();
  EXPECT_EQ(k->get_property_item("Predecessor"), predecessor);
  expect_end(c, 2);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_end(successor, 0);
  // a redo moves the end onto the third bar again, an undo back
  ASSERT_TRUE(thread->redo());
  settle();
  expect_end(c, 2);
  EXPECT_EQ(row_heights(), heights);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_end(successor, 0);
  // the start end, onto the third bar's start: start-start
  ASSERT_TRUE(area.SelectShape(link_shape_of(k)));
  tool = use_tool(gantt_tool::relink_start);
  ASSERT_NE(tool, nullptr);
  drag(on_bar(predecessor, true), {on_bar(c, false)});
  ASSERT_EQ(tool->last_link(), k) << tool->last_error();
  EXPECT_EQ(k->get_property_item("Predecessor"), c);
  EXPECT_EQ(k->get_property_item("Successor"), successor);
  EXPECT_EQ(k->get_property_i32("LinkType", -1), 1);
}

TEST_F(Gantt_link_control, ASelectedLinksEndHandlesDragItsEndsOntoAnotherBarWithThePointer) {
  CDrawArea& area = container()->get_draw_area();
  // the link's corners, client pixels
  const auto link_points = [&](const CLinkShape* l) {
    std::vector<POINT> out;
    if (l)
      for (const Vu_point& p : l->points()) {
        const Vu_point d = area.AreaLP2Medium(p);
        out.push_back({d.x, d.y});
      }
    return out;
  };
  // a point of the line where no other shape lies over it
  const auto on_line = [&](const CLinkShape* l) -> std::optional<POINT> {
    const std::vector<POINT> p = link_points(l);
    for (std::size_t i = 1; i < p.size(); ++i)
      for (int step = 1; step < 8; ++step) {
        const POINT q{p[i - 1].x + (p[i].x - p[i - 1].x) * step / 8, p[i - 1].y + (p[i].y - p[i - 1].y) * step / 8};
        const Vu_point at = area.Medium2AreaLP(Vu_point{q.x, q.y});
        HitTestInfo info;
        if (area.HitTest(at.x, at.y, 0, hit_mode::shapes_only, info) != hit_code::none && info.shape == l) return q;
      }
    return std::nullopt;
  };
  // a drawn finish-start link of the sample that a click can reach, and a bar of a third activity
  CLinkShape* shown = nullptr;
  CShapeManager* m = container()->get_shape_manager();
  for (CShape* s = m->get_first(); s && !shown; s = m->get_next(s))
    if (auto* l = dynamic_cast<CLinkShape*>(s); l && l->from() && l->to() && l->GetQItem() &&
                                                l->GetQItem()->get_property_i32("LinkType", -1) == 0 && on_line(l))
      shown = l;
  ASSERT_NE(shown, nullptr);
  qItem* k = shown->GetQItem();
  qItem* predecessor = k->get_property_item("Predecessor");
  qItem* successor = k->get_property_item("Successor");
  qItem* c = nullptr;
  for (int n = 0; !c && shown_activity(n); ++n)
    if (qItem* x = shown_activity(n); x != predecessor && x != successor) c = x;
  ASSERT_NE(c, nullptr);
  const auto end_handle = [&](bool start) {
    const std::vector<POINT> p = link_points(link_shape_of(k));
    return p.empty() ? POINT{-1, -1} : (start ? p.front() : p.back());
  };
  // a click on the line selects the link alone
  const auto select_link = [&] {
    const std::optional<POINT> at = on_line(link_shape_of(k));
    ASSERT_TRUE(at);
    drag(*at, {});
    ASSERT_EQ(area.GetSelectionCount(), 1u);
    ASSERT_EQ(area.GetSelectedAt(0), link_shape_of(k));
  };
  const std::size_t undo_before = thread->store_state->undo_count();
  const std::vector<int> heights = row_heights();
  // the link runs from `from`'s bar to `to`'s, of the store's type `type`
  const auto expect_link = [&](const qItem* from, const qItem* to, int type) {
    EXPECT_EQ(k->get_property_item("Predecessor"), from);
    EXPECT_EQ(k->get_property_item("Successor"), to);
    EXPECT_EQ(k->get_property_i32("LinkType", -1), type);
    CLinkShape* l = link_shape_of(k);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->from(), bar_of(from));
    EXPECT_EQ(l->to(), bar_of(to));
  };
  area.UnselectAll(false);
  ASSERT_NO_FATAL_FAILURE(select_link());
  // the selected link shows a handle on each end
  paint();
  for (const bool start : {true, false}) {
    const POINT h = end_handle(start);
    EXPECT_EQ(::GetPixel(control->back_buffer(), h.x, h.y), RGB(0, 0, 0)) << (start ? "start" : "end");
  }
  // its end dragged onto empty space: nothing changes
  {
    const Vu_rect rb = device_rect(*bar_of(successor));
    const POINT end = end_handle(false);
    drag(end, {{end.x + 4, end.y + 4}, {rb.right + 60, rb.top + 2}});
    expect_link(predecessor, successor, 0);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  }
  // its end onto the third bar's finish: finish-finish, one undo step
  ASSERT_NO_FATAL_FAILURE(select_link());
  {
    const POINT end = end_handle(false);
    drag(end, {{end.x + 4, end.y + 4}, on_bar(c, true)});
  }
  expect_link(predecessor, c, 2);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_link(predecessor, successor, 0);
  ASSERT_TRUE(thread->redo());
  settle();
  expect_link(predecessor, c, 2);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_link(predecessor, successor, 0);
  // its start onto the third bar's start: start-start
  ASSERT_NO_FATAL_FAILURE(select_link());
  {
    const POINT start = end_handle(true);
    drag(start, {{start.x + 4, start.y + 4}, on_bar(c, false)});
  }
  expect_link(c, successor, 1);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  expect_link(predecessor, successor, 0);
  ASSERT_TRUE(thread->redo());
  settle();
  expect_link(c, successor, 1);
  EXPECT_EQ(row_heights(), heights);
}

TEST_F(Gantt_link_control, ALinkDrawnIntoAnotherViewOfTheProjectEndsOnTheBarThereAndBothViewsShowIt) {
  // two views of the project side by side
  ASSERT_NO_FATAL_FAILURE(open_views());
  // a bar shown in each view's column, of two activities
  qItem* a = nullptr;
  qItem* b = nullptr;
  for (int n = 0; qItem* x = shown_activity(n); ++n) {
    if (!a && inside(device_rect(*bar_of(x)), here_column)) {
      a = x;
    } else if (a && !b && shown_there(x)) {
      b = x;
    }
  }
  ASSERT_TRUE(a && b);
  const Vu_rect rb = there->get_draw_area().AreaLP2Medium(bar_there(b)->GetRect(nullptr, false));
  const POINT drop = on_bar_there(b, false);
  ASSERT_GE(drop.x, half);
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_start);
  ASSERT_NE(tool, nullptr);
  const std::size_t undo_before = thread->store_state->undo_count();
  const POINT from = on_bar(a, true);
  drag(from, {{from.x + 10, from.y}, drop});
  qItem* k = tool->last_link();
  ASSERT_NE(k, nullptr) << tool->last_error();
  EXPECT_EQ(k->get_property_item("Predecessor"), a);
  EXPECT_EQ(k->get_property_item("Successor"), b);
  EXPECT_EQ(k->get_property_i32("LinkType", -1), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  // the drag leaves no link shape of its own in the view it started in: each
  // view draws the store's link once, and no line is left half drawn
  const auto link_shapes = [](Graphics_container& c, const qItem* link) {
    std::pair<int, int> n{0, 0};  // of the link, of no item
    for (CShape* s = c.get_shape_manager()->get_first(); s; s = c.get_shape_manager()->get_next(s))
      if (dynamic_cast<CLinkShape*>(s)) {
        if (s->GetQItem() == link) ++n.first;
        if (!s->GetQItem()) ++n.second;
      }
    return n;
  };
  control_test::paint_now(other->m_hWnd);
  EXPECT_EQ(link_shapes(*container(), k), std::make_pair(1, 0));
  EXPECT_EQ(link_shapes(*there, k), std::make_pair(1, 0));
  // its end moved onto a third bar in the other view: the end action there
  // alone, the type left as it was
  qItem* c = nullptr;
  for (int n = 0; !c && shown_activity(n); ++n)
    if (qItem* x = shown_activity(n); x != a && x != b && shown_there(x))
      c = x;
  ASSERT_NE(c, nullptr);
  const POINT onto_c = on_bar_there(c, true);
  CDrawArea& area = container()->get_draw_area();
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(link_shape_of(k)));
  Gantt_link_tool* relink = use_tool(gantt_tool::relink_end);
  ASSERT_NE(relink, nullptr);
  drag(from, {{from.x + 10, from.y}, onto_c});
  ASSERT_EQ(relink->last_link(), k) << relink->last_error();
  EXPECT_EQ(k->get_property_item("Predecessor"), a);
  EXPECT_EQ(k->get_property_item("Successor"), c);
  EXPECT_EQ(k->get_property_i32("LinkType", -1), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);
  control_test::paint_now(other->m_hWnd);
  EXPECT_EQ(link_shapes(*container(), k), std::make_pair(1, 0));
  tool = use_tool(gantt_tool::link_from_start);
  // released on empty time in the other view: no link, nothing to undo
  const std::size_t links_before = links().size();
  const std::size_t undo_after = thread->store_state->undo_count();
  const auto on_some_shape = [&](POINT p) {
    for (CShape* s = there->get_shape_manager()->get_first(); s; s = there->get_shape_manager()->get_next(s)) {
      if (s->GetTemplateKey() != knob_template::bar) continue;  // what a link can end on
      const Vu_rect r = there->get_draw_area().AreaLP2Medium(s->GetRect(nullptr, false));
      if (p.x >= r.left - 4 && p.x <= r.right + 4 && p.y >= r.top - 4 && p.y <= r.bottom + 4) return true;
    }
    return false;
  };
  POINT empty{there_column.left + 4, rb.top - 2};
  while (empty.x < there_column.right - 4 && on_some_shape(empty)) empty.x += 6;
  ASSERT_FALSE(on_some_shape(empty));
  ::MapWindowPoints(other->m_hWnd, control->m_hWnd, &empty, 1);
  drag(from, {{from.x + 10, from.y}, empty});
  EXPECT_EQ(tool->last_link(), nullptr);
  EXPECT_EQ(links().size(), links_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_after);
  control_test::paint_now(other->m_hWnd);
  EXPECT_EQ(link_shapes(*container(), nullptr).second, 0);
  other->frame().close_presentation();
}

// Runs a function from a posted message, in order with the mouse messages
// posted before it: a look inside a tool's loop.
class Posted_look {
public:
  Posted_look() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Posted_look::proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "gantt_posted_look";
    ::RegisterClassA(&wc);
    m_hwnd = ::CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Posted_look() { ::DestroyWindow(m_hwnd); }
  Posted_look(const Posted_look&) = delete;
  Posted_look& operator=(const Posted_look&) = delete;
  void post(std::function<void()> look) {
    m_looks.push_back(std::move(look));
    ::PostMessageA(m_hwnd, WM_APP, m_looks.size() - 1, 0);
  }

private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Posted_look*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_APP && self && w < self->m_looks.size()) {
      self->m_looks[w]();
      return 0;
    }
    return ::DefWindowProcA(hwnd, message, w, l);
  }
  HWND m_hwnd = nullptr;
  std::deque<std::function<void()>> m_looks;
};

TEST_F(Gantt_link_control, ALinkOrALinksEndDroppedOnTheFixedActivitysBarInAnotherViewLinksNothing) {
  ASSERT_NO_FATAL_FAILURE(open_views());
  // an activity whose bar both views show, and a second one here
  qItem* a = nullptr;
  qItem* b = nullptr;
  for (int n = 0; qItem* x = shown_activity(n); ++n) {
    if (!inside(device_rect(*bar_of(x)), here_column)) continue;
    if (!a && shown_there(x))
      a = x;
    else if (!b)
      b = x;
  }
  ASSERT_TRUE(a && b);
  const POINT onto_a = on_bar_there(a, false);
  ASSERT_GE(onto_a.x, half);
  const auto self_links = [&] {
    std::size_t n = 0;
    for (const qItem* k : links())
      if (k->get_property_item("Predecessor") == k->get_property_item("Successor")) ++n;
    return n;
  };
  // a new link from a's bar here onto a's bar there
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_start);
  ASSERT_NE(tool, nullptr);
  const std::size_t links_before = links().size();
  const std::size_t undo_before = thread->store_state->undo_count();
  const POINT from = on_bar(a, true);
  drag(from, {{from.x + 10, from.y}, onto_a});
  EXPECT_EQ(tool->last_link(), nullptr);
  EXPECT_EQ(links().size(), links_before);
  EXPECT_EQ(self_links(), 0u);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  // a link from a to b, its end moved onto a's bar there
  drag(from, {{from.x + 10, from.y}, on_bar(b, false)});
  qItem* k = tool->last_link();
  ASSERT_NE(k, nullptr) << tool->last_error();
  CDrawArea& area = container()->get_draw_area();
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(link_shape_of(k)));
  Gantt_link_tool* relink = use_tool(gantt_tool::relink_end);
  ASSERT_NE(relink, nullptr);
  const std::size_t undo_linked = thread->store_state->undo_count();
  const POINT press = on_bar(b, false);
  drag(press, {{press.x + 10, press.y}, onto_a});
  EXPECT_EQ(relink->last_link(), nullptr);
  EXPECT_EQ(k->get_property_item("Predecessor"), a);
  EXPECT_EQ(k->get_property_item("Successor"), b);
  EXPECT_EQ(self_links(), 0u);
  EXPECT_EQ(thread->store_state->undo_count(), undo_linked);
}

TEST_F(Gantt_link_control, ALinkDraggedIntoTheBottomEdgeScrollsTheRowsAndEndsOnTheBarUnderTheRelease) {
  ::MoveWindow(control->m_hWnd, 0, 0, width, 170, TRUE);
  pump();
  paint();
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(table().top_row(), 0);
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_end);
  ASSERT_NE(tool, nullptr);
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  const POINT from = on_bar(a, true);
  ASSERT_LT(from.y, client.bottom - 20);
  const POINT edge{from.x + 40, client.bottom - 10};
  const std::size_t links_before = links().size();
  hold_until(from, {from.x + 10, from.y + 4}, edge, [&] { return table().top_row() > 0; });
  EXPECT_GT(table().top_row(), 0);
  // the bar now shown under the release, if any, is the link's successor
  const POINT dropped{edge.x, edge.y + 2};
  qItem* under = nullptr;
  for (int n = 0; qItem* x = shown_activity(n); ++n) {
    const Vu_rect r = device_rect(*bar_of(x));
    if (x != a && dropped.x >= r.left && dropped.x <= r.right && dropped.y >= r.top && dropped.y <= r.bottom) under = x;
  }
  if (!under) {
    EXPECT_EQ(tool->last_link(), nullptr);
    EXPECT_EQ(links().size(), links_before);
  } else {
    qItem* k = tool->last_link();
    ASSERT_NE(k, nullptr) << tool->last_error();
    EXPECT_EQ(k->get_property_item("Predecessor"), a);
    EXPECT_EQ(k->get_property_item("Successor"), under);
  }
  // no half-drawn link is left behind
  for (CShape* s = container()->get_shape_manager()->get_first(); s; s = container()->get_shape_manager()->get_next(s)) {
    if (dynamic_cast<CLinkShape*>(s)) {
      EXPECT_NE(s->GetQItem(), nullptr);
    }
  }
}

// While a new link is dragged over another view, that view draws the line's
// part that lies in it, from where the line enters it to the pointer, as a
// continuation of the first view's part; the release takes it away again.
TEST_F(Gantt_link_control, ALinkDraggedOverAnotherViewIsDrawnOnInThatViewUntilTheRelease) {
  std::unique_ptr<Spreadsheet_control> other;
  ASSERT_NO_FATAL_FAILURE(open_second_view(other));
  Graphics_container* there =
      dynamic_cast<Data_spreadsheet_kavra_gantt_knob*>(other->frame().table().knob())->current_graphics_container();
  ASSERT_NE(there, nullptr);
  CDrawArea& there_area = there->get_draw_area();
  const Vu_rect here_column = container()->get_draw_area().GetPhysicalVisibleRect();
  const Vu_rect there_column = there_area.GetPhysicalVisibleRect();
  qItem* a = nullptr;
  for (int n = 0; !a && shown_activity(n); ++n)
    if (const Vu_rect r = device_rect(*bar_of(shown_activity(n)));
        r.left >= here_column.left && r.right <= here_column.right && r.width() > 8 && r.top > here_column.top + 40)
      a = shown_activity(n);
  ASSERT_NE(a, nullptr);
  // the pointer: over empty time of the other view's column, well inside it
  const POINT from = on_bar(a, true);
  const auto on_some_shape = [&](POINT p) {
    for (CShape* s = there->get_shape_manager()->get_first(); s; s = there->get_shape_manager()->get_next(s)) {
      if (s->GetTemplateKey() != knob_template::bar) continue;  // what a link can end on
      const Vu_rect r = there_area.AreaLP2Medium(s->GetRect(nullptr, false));
      if (p.x >= r.left - 4 && p.x <= r.right + 4 && p.y >= r.top - 4 && p.y <= r.bottom + 4) return true;
    }
    return false;
  };
  RECT there_client{};
  ::GetClientRect(other->m_hWnd, &there_client);
  const int shown_right = std::min<int>(there_column.right, there_client.right);
  const int shown_bottom = std::min<int>(there_column.bottom, there_client.bottom);
  POINT pointer_there{(there_column.left + shown_right) / 2, (std::max<int>(there_column.top, 0) + shown_bottom) / 2};
  while (pointer_there.x < shown_right - 8 && on_some_shape(pointer_there)) pointer_there.x += 6;
  ASSERT_FALSE(on_some_shape(pointer_there));
  POINT pointer = pointer_there;
  ::MapWindowPoints(other->m_hWnd, control->m_hWnd, &pointer, 1);
  // dark pixels along the segment from the other column's left edge to the
  // pointer, on the straight line from the first view's start point
  const auto dark_on_line = [&](Vu_point start) {
    int n = 0;
    HDC dc = other->back_buffer();
    for (int x = std::max<int>(there_column.left + 3, start.x); x < pointer_there.x - 3; x += 2) {
      const double t = double(x - start.x) / double(pointer_there.x - start.x);
      const int y = static_cast<int>(start.y + t * (pointer_there.y - start.y) + 0.5);
      bool seen = false;
      for (int dx = 0; dx <= 1 && !seen; ++dx)
        for (int dy = -1; dy <= 1 && !seen; ++dy) seen = pixel_test::dark(::GetPixel(dc, x + dx, y + dy));
      n += seen ? 1 : 0;
    }
    return n;
  };
  Gantt_link_tool* tool = use_tool(gantt_tool::link_from_start);
  ASSERT_NE(tool, nullptr);
  const std::size_t links_before = links().size();
  const std::size_t undo_before = thread->store_state->undo_count();
  struct Seen {
    CDrawArea* other = nullptr;
    std::vector<Vu_point> line;
    std::vector<Vu_point> own;
  } seen;
  Posted_look looks;
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({from.x + 10, from.y}));
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(pointer));
  looks.post([&] {
    seen.other = tool->windows_drawer().other_area();
    seen.line = there_area.tracking_line();
    seen.own = container()->get_draw_area().tracking_line();
  });
  int before = -1, during = -1;
  Vu_point start_there;
  looks.post([&] {
    // the other view as it is now painted, without and then with the line
    std::vector<Vu_point> line = there_area.tracking_line();
    if (line.size() != 2) return;
    start_there = there_area.AreaLP2Medium(line.front());
    there_area.set_tracking_line({});
    control_test::paint_now(other->m_hWnd);
    before = dark_on_line(start_there);
    there_area.set_tracking_line(line);
    control_test::paint_now(other->m_hWnd);
    during = dark_on_line(start_there);
  });
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(pointer));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
  settle();
  ASSERT_EQ(seen.other, &there_area);
  ASSERT_EQ(seen.line.size(), 2u);
  ASSERT_GE(seen.own.size(), 2u);
  // the other view's part ends at the pointer and starts where the first
  // view's line starts, both on the screen
  const Vu_point end_there = there_area.AreaLP2Medium(seen.line.back());
  EXPECT_NEAR(end_there.x, pointer_there.x, 1);
  EXPECT_NEAR(end_there.y, pointer_there.y, 1);
  POINT start_here{container()->get_draw_area().AreaLP2Medium(seen.own.front()).x,
                   container()->get_draw_area().AreaLP2Medium(seen.own.front()).y};
  ::MapWindowPoints(control->m_hWnd, other->m_hWnd, &start_here, 1);
  const Vu_point start_mapped = there_area.AreaLP2Medium(seen.line.front());
  EXPECT_NEAR(start_mapped.x, start_here.x, 1);
  EXPECT_NEAR(start_mapped.y, start_here.y, 1);
  EXPECT_LT(start_mapped.x, there_column.left);  // it enters from the first view's side
  // the pixels: a dotted line along the segment
  const int samples = (pointer_there.x - 3 - (there_column.left + 3)) / 2;
  ASSERT_GT(samples, 20);
  EXPECT_GE(during - before, samples / 3) << "before " << before << ", during " << during;
  // released on empty time: no link, and no line left in either view
  EXPECT_EQ(tool->last_link(), nullptr);
  EXPECT_EQ(links().size(), links_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  EXPECT_EQ(tool->windows_drawer().other_area(), nullptr);
  EXPECT_TRUE(there_area.tracking_line().empty());
  EXPECT_TRUE(container()->get_draw_area().tracking_line().empty());
  control_test::paint_now(other->m_hWnd);
  EXPECT_LE(dark_on_line(start_there), before);
  // the same drag ended by Escape: no link, and no line left in either view
  std::size_t line_seen = 0;
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({from.x + 10, from.y}));
  ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(pointer));
  looks.post([&] { line_seen = there_area.tracking_line().size(); });
  ::PostMessageA(control->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(pointer));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(from));
  settle();
  EXPECT_EQ(line_seen, 2u);
  EXPECT_EQ(links().size(), links_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  EXPECT_TRUE(there_area.tracking_line().empty());
  EXPECT_TRUE(container()->get_draw_area().tracking_line().empty());
  other->frame().close_presentation();
}

// --- row bands ---

TEST_F(Gantt_tools_control, TheColumnDrawsTheRowsBandsAndTheirSeparatorLinesAcrossTheChart) {
  auto* separator = dynamic_cast<Between_rows_shape*>(knob()->gantt_shape());
  ASSERT_NE(separator, nullptr);
  // a look of our own, so that the lines can only come from the shape
  Row_separator_line look;
  look.flags = 1;
  look.color = RGB(0x00, 0xC8, 0x40);
  separator->OnEvent(gantt_shape_event::separator_line, reinterpret_cast<std::intptr_t>(&look), 0);
  container()->get_draw_area().UpdateArea(false, 0, nullptr);
  paint();
  const std::vector<Graphics_row_band>& bands = container()->get_holder()->row_bands();
  ASSERT_GT(bands.size(), 3u);
  const Vu_rect column = container()->get_draw_area().GetPhysicalVisibleRect();
  ASSERT_GT(column.width(), 100);
  const HDC shown = control->back_buffer();
  const auto line_at = [&](int y, int left, int right) {
    return pixel_test::count(shown, {left, y, right, y + 1}, look.color);
  };
  int lines = 0;
  for (std::size_t i = 0; i < bands.size() && bands[i].top < column.bottom; ++i) {
    const Graphics_row_band& b = bands[i];
    SCOPED_TRACE(i);
    if (!b.line) {
      // the line above the row spans the column, links and bars aside
      EXPECT_GT(line_at(b.top, column.left, column.right), column.width() * 3 / 4);
      ++lines;
    }
    // a row in colour: its band in the column, also where no bar is
    if (!IsTransparent(b.color) && b.bottom - b.top > 4) {
      EXPECT_GT(pixel_test::count(shown, {column.right - 6, b.top + 2, column.right - 2, b.bottom - 1}, b.color), 0);
    }
  }
  EXPECT_GT(lines, 2);
  // the cells left of the column keep the table's own lines
  EXPECT_EQ(line_at(bands[1].top, 0, column.left - 2), 0);
}

// --- the header follows the column's ruler ---

TEST_F(Gantt_tools_control, DraggingTheRulersLowerEdgeGivesTheTableItsHeightShiftingTheRowsAndDroppingOrFillingThem) {
  Data_set_spreadsheet_presenter_with_sensors* p = table().presenter();
  const Vu_rect column = container()->get_draw_area().GetPhysicalVisibleRect();
  const int x = (column.left + column.right) / 2;
  const int rows_before = p->visible_rows();
  const std::int32_t header_before = control->frame().header_height();
  ASSERT_EQ(header_before, container()->ruler().GetHeight());
  ASSERT_EQ(table().data_set_sheet().layout.row_header_band, header_before);
  qItem* first = shown_activity(0);
  ASSERT_NE(first, nullptr);
  const int bar_top = device_rect(*bar_of(first)).top;
  // the press on the header's lower edge, the release 120 pixels lower
  const auto drag_edge = [&](int from_y, int to_y) {
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, from_y));
    ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, (from_y + to_y) / 2));
    ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, to_y));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, to_y));
    settle();
  };
  drag_edge(column.top - 2, column.top + 120);
  const std::int32_t grown = container()->ruler().GetHeight();
  // 120 pixels more at 96 pixels an inch, give or take the pixel of the grip
  EXPECT_NEAR(grown - header_before, 120 * 2540 / 96, 2 * 2540 / 96 + 1);
  EXPECT_EQ(control->frame().header_height(), grown);
  EXPECT_EQ(table().data_set_sheet().layout.row_header_band, grown);
  // rows that no longer fit went; the rows and their bars lie lower by the difference
  const int dropped = rows_before - p->visible_rows();
  EXPECT_GE(dropped, 3);
  const Vu_rect lower = container()->get_draw_area().GetPhysicalVisibleRect();
  EXPECT_NEAR(lower.top - column.top, 120, 2);
  // no more went than had to: the rows left still reach the bottom of the view
  const std::vector<Graphics_row_band>& bands = container()->get_holder()->row_bands();
  ASSERT_FALSE(bands.empty());
  EXPECT_GE(bands.back().bottom, lower.bottom);
  EXPECT_LT(bands.back().top, lower.bottom);
  EXPECT_EQ(shown_activity(0), first);
  EXPECT_NEAR(device_rect(*bar_of(first)).top - bar_top, lower.top - column.top, 1);
  // the header paints the time scale over the taller band: nothing of the bars above the rows
  EXPECT_EQ(
      pixel_test::count(control->back_buffer(), {lower.left, column.top + 2, lower.right, lower.top - 2}, bar_fill), 0);
  const int undo_before = static_cast<int>(thread->store_state->undo_count());
  // back up, smaller than at the start: rows are filled in below
  drag_edge(lower.top - 1, column.top - 10);
  const std::int32_t shrunk = container()->ruler().GetHeight();
  EXPECT_LT(shrunk, header_before);
  EXPECT_EQ(table().data_set_sheet().layout.row_header_band, shrunk);
  EXPECT_GT(p->visible_rows(), rows_before);
  EXPECT_EQ(shown_activity(0), first);
  EXPECT_NEAR(container()->get_draw_area().GetPhysicalVisibleRect().top - column.top, -10, 2);
  // the ruler is no store change
  EXPECT_EQ(static_cast<int>(thread->store_state->undo_count()), undo_before);
  // a refresh keeps the ruler's height
  table().refresh();
  settle();
  EXPECT_EQ(table().data_set_sheet().layout.row_header_band, shrunk);
  EXPECT_GT(p->visible_rows(), rows_before);
}

// --- the chart's own horizontal scrollbar ---

class Gantt_scroll_control : public Gantt_tools_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_tools_control::SetUp());
    // one activity ends long after the others: the drawing is wider than its column
    long_one = shown_activity(0);
    ASSERT_NE(long_one, nullptr);
    edit([&] { store->set_property(*long_one, "Finish", Property_value(q_date{days(*long_one, "Finish") + 200})); });
    settle();
    ASSERT_NE(own(), nullptr);
  }
  Scrollbar* own() { return control->frame().find_scrollbar(container()->get_id()); }
  std::int32_t origin() { return container()->get_draw_origin().x; }
  Vu_rect cells() { return container()->get_draw_area().GetPhysicalVisibleRect(); }
  void click(POINT p) {
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(p));
    ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at(p));
    settle();
  }
  // The colours of a pixel row of the back buffer.
  std::vector<COLORREF> pixel_row(int y, int from, int to) {
    std::vector<COLORREF> out;
    for (int x = from; x < to; ++x) out.push_back(::GetPixel(control->back_buffer(), x, y));
    return out;
  }
  // A bar of a shown activity whose whole bar lies inside the column, above the scrollbar.
  // A bar inside the chart, `room` pixels short of its right side, whose
  // middle lies clear of the scroll zones (a press there starts no scroll).
  qItem* bar_in_view(int room) {
    const Vu_rect c = cells();
    for (int n = 0; qItem* a = shown_activity(n); ++n) {
      if (a == long_one) continue;
      const Vu_rect r = device_rect(*bar_of(a));
      if (r.left > c.left + 5 && r.right + room < c.right && r.width() > 12 && r.bottom < own()->get_rect().top &&
          control->frame().hit_test_scroll_zone((r.left + r.right) / 2, (r.top + r.bottom) / 2) == 0)
        return a;
    }
    return nullptr;
  }
  qItem* long_one = nullptr;
};

TEST_F(Gantt_scroll_control, TheChartsScrollbarLiesInItsColumnAndItsArrowPageAndThumbMoveTheTimeWindow) {
  Scrollbar* bar = own();
  ASSERT_TRUE(bar->is_shown());
  const Vu_rect c = cells();
  const Vu_rect r = bar->get_rect();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  // along the bottom of the chart's column
  EXPECT_GE(r.left, c.left);
  EXPECT_LE(r.right, c.right);
  EXPECT_EQ(r.bottom, client.bottom);
  EXPECT_EQ(r.height(), Scrollbar::thickness);
  const std::int32_t page = control->frame().get_scroll_page(bar->key());
  EXPECT_GT(page, 0);
  EXPECT_LT(page, 10000);
  // the forward arrow: a line later in time; bars and ruler move left with it
  qItem* a = bar_in_view(40);
  ASSERT_NE(a, nullptr);
  const Vu_rect before = device_rect(*bar_of(a));
  const auto [first, last] = bar_span(before.top + 2);
  ASSERT_GT(last, first);
  const int ruler_y = c.top - 4;  // the days of the time scale
  const std::vector<COLORREF> ruler = pixel_row(ruler_y, c.left, c.right);
  const std::int32_t o0 = origin();
  click({r.right - 3, (r.top + r.bottom) / 2});
  const std::int32_t line = origin() - o0;
  EXPECT_NEAR(line, 500, 30);  // a line is 500 layout units
  const int shift = container()->get_draw_area().logical_to_pixels(line);
  const Vu_rect after = device_rect(*bar_of(a));
  EXPECT_NEAR(after.left, before.left - shift, 1);
  EXPECT_EQ(after.top, before.top);
  const auto [first2, last2] = bar_span(before.top + 2);
  EXPECT_NEAR(first2, first - shift, 1);
  EXPECT_NEAR(last2, last - shift, 1);
  // the time scale shows the same days a line to the left
  const std::vector<COLORREF> moved = pixel_row(ruler_y, c.left, c.right);
  int same = 0, compared = 0;
  for (std::size_t x = static_cast<std::size_t>(shift) + 2; x + 2 < ruler.size(); ++x, ++compared)
    same += moved[x - static_cast<std::size_t>(shift)] == ruler[x] ? 1 : 0;
  EXPECT_GT(same, compared * 9 / 10);
  EXPECT_NE(moved, ruler);
  EXPECT_GT(control->frame().get_scroll_position(bar->key()), 0);
  // the back arrow puts it back
  click({r.left + 3, (r.top + r.bottom) / 2});
  EXPECT_EQ(origin(), o0);
  EXPECT_EQ(device_rect(*bar_of(a)), before);
  // a page forward: the visible width of the drawing
  const Vu_rect thumb = bar->thumb_rect();
  click({thumb.right + 2, (r.top + r.bottom) / 2});
  EXPECT_NEAR(origin() - o0, container()->get_draw_area().pixels_to_logical(c.width()), 2);
  // the thumb dragged past the end: the drawing's end shows at the column's right
  const Vu_rect t = bar->thumb_rect();
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at({(t.left + t.right) / 2, (t.top + t.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({client.right + 300, (t.top + t.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at({client.right + 300, (t.top + t.bottom) / 2}));
  settle();
  EXPECT_EQ(control->frame().get_scroll_position(bar->key()), 10000);
  const Vu_rect drawing = container()->get_draw_area().GetLogDrawingRect();
  EXPECT_EQ(origin(), drawing.right - container()->get_draw_area().pixels_to_logical(c.width()));
  const Vu_rect long_bar = device_rect(*bar_of(long_one));
  EXPECT_LT(long_bar.right, c.right);
  EXPECT_GT(long_bar.right, c.left);
  const auto [first3, last3] = bar_span(long_bar.top + 2);
  EXPECT_NEAR(last3, long_bar.right, 3);
  // the start again: at its start the scrollbar reads 0
  const Vu_rect t2 = bar->thumb_rect();
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at({(t2.left + t2.right) / 2, (t2.top + t2.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({client.left - 300, (t2.top + t2.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at({client.left - 300, (t2.top + t2.bottom) / 2}));
  settle();
  EXPECT_EQ(control->frame().get_scroll_position(bar->key()), 0);
  EXPECT_EQ(origin(), drawing.left);
}

TEST_F(Gantt_scroll_control, AfterAScrollClicksAndDragsMeetTheBarsWhereTheyAreShown) {
  // ten lines on, then a bar in view is dragged three days along time
  const Vu_rect r = own()->get_rect();
  for (int i = 0; i < 10; ++i) click({r.right - 3, (r.top + r.bottom) / 2});
  ASSERT_GT(origin(), 4000);
  qItem* a = bar_in_view(70);
  ASSERT_NE(a, nullptr) << "no bar in view after the scroll";
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const Vu_rect b = device_rect(*bar_of(a));
  const POINT grab{(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  drag(grab, {{grab.x + 6, grab.y + 1}, {grab.x + 20, grab.y + 3}, {grab.x + 31, grab.y + 3}});
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start + 3);
  EXPECT_DOUBLE_EQ(days(*a, "Finish"), finish + 3);
  EXPECT_NEAR(device_rect(*bar_of(a)).left - b.left, 30, 3);
  ASSERT_TRUE(thread->undo());
  settle();
  // the insert tool takes the day shown under the click
  CDrawArea& area = container()->get_draw_area();
  area.set_default_tool(gantt_tool::insert_activity);
  auto* tool = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(tool, nullptr);
  const Vu_rect b2 = device_rect(*bar_of(a));
  const POINT at_day{b2.right + 55, b2.top + 2};
  ASSERT_LT(at_day.x, cells().right);
  const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
  // the day under the click counts from the drawing's origin at the column's left
  const std::int32_t logical = origin() + area.pixels_to_logical(at_day.x - cells().left);
  const double clicked = vq_date_to_serial(calc->logical_to_time(logical));
  ASSERT_GT(clicked, vq_date_to_serial(calc->logical_to_time(logical - origin())) + 1);
  drag(at_day, {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_DOUBLE_EQ(days(*made, "Start"), std::floor(clicked) + 8.0 / 24.0);
  ASSERT_TRUE(thread->undo());
  settle();
}

TEST_F(Gantt_scroll_control, ARefreshKeepsTheChartWhereItWasScrolledAndTheColumnsScrollbarScrollsTheColumns) {
  const Vu_rect r = own()->get_rect();
  click({own()->thumb_rect().right + 2, (r.top + r.bottom) / 2});
  const std::int32_t kept = origin();
  ASSERT_GT(kept, 0);
  control->frame().refresh();
  settle();
  ASSERT_NE(own(), nullptr);
  EXPECT_EQ(origin(), kept);
  // a window narrower than the columns: the columns' own scrollbar shows,
  // the chart's lies above it, and each scrolls its own way
  ::MoveWindow(control->m_hWnd, 0, 0, 700, height, TRUE);
  pump();
  paint();
  Scrollbar* columns = control->frame().find_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key);
  ASSERT_NE(columns, nullptr);
  ASSERT_TRUE(columns->is_shown());
  ASSERT_TRUE(own()->is_shown());
  EXPECT_LE(own()->get_rect().bottom, columns->get_rect().top);
  const Vu_rect cr = columns->get_rect();
  const int cells_left = cells().left;
  click({cr.right - 3, (cr.top + cr.bottom) / 2});
  EXPECT_GT(control->frame().scroll_x(), 0);
  EXPECT_EQ(origin(), kept);
  EXPECT_LT(cells().left, cells_left);  // the chart's column moved with the columns
  const Vu_rect o = own()->get_rect();
  click({o.left + 3, (o.top + o.bottom) / 2});
  EXPECT_LT(origin(), kept);
  // a new opening shows the chart from its start
  control->frame().close_presentation();
  ASSERT_TRUE(control->frame().open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
  settle();
  EXPECT_EQ(origin(), 0);
}

// Shift + wheel over the chart moves its time window by its own scrollbar,
// 700 layout units a message, to the start for a forward turn; elsewhere it
// scrolls the columns, and the plain wheel never moves the chart.
TEST_F(Gantt_scroll_control, ShiftWheelOverTheChartMovesItsTimeWindowAndElsewhereTheColumns) {
  ASSERT_EQ(control->frame().zoom(), 100);
  const auto wheel = [&](POINT client_point, int delta, WPARAM keys) {
    POINT screen = client_point;
    ::ClientToScreen(control->m_hWnd, &screen);
    ::SendMessageA(control->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<WORD>(delta)), at(screen));
    settle();
  };
  qItem* a = bar_in_view(60);
  ASSERT_NE(a, nullptr);
  const Vu_rect c = cells();
  const POINT over_chart{(c.left + c.right) / 2, device_rect(*bar_of(a)).top + 2};
  // a forward turn at the chart's start: nothing before it
  wheel(over_chart, WHEEL_DELTA, MK_SHIFT);
  EXPECT_EQ(control->frame().get_scroll_position(own()->key()), 0);
  EXPECT_EQ(origin(), container()->get_draw_area().GetLogDrawingRect().left);
  const Vu_rect before = device_rect(*bar_of(a));
  const auto [first, last] = bar_span(before.top + 2);
  ASSERT_GT(last, first);
  const std::vector<COLORREF> ruler = pixel_row(c.top - 4, c.left, c.right);
  const std::int32_t o0 = origin();
  const std::int32_t page0 = control->frame().get_scroll_position(own()->key());
  // towards the user: later in time, bars and time scale move left
  wheel(over_chart, -WHEEL_DELTA, MK_SHIFT);
  const int shift = container()->get_draw_area().logical_to_pixels(origin() - o0);
  EXPECT_NEAR(shift, 26, 1);  // 700 HIMETRIC at 96 dots an inch
  EXPECT_EQ(control->frame().scroll_x(), 0);
  EXPECT_GT(control->frame().get_scroll_position(own()->key()), page0);
  EXPECT_NEAR(device_rect(*bar_of(a)).left, before.left - shift, 1);
  const auto [first2, last2] = bar_span(before.top + 2);
  EXPECT_NEAR(first2, first - shift, 1);
  EXPECT_NEAR(last2, last - shift, 1);
  const std::vector<COLORREF> moved = pixel_row(c.top - 4, c.left, c.right);
  int same = 0, compared = 0;
  for (std::size_t x = static_cast<std::size_t>(shift) + 2; x + 2 < ruler.size(); ++x, ++compared)
    same += moved[x - static_cast<std::size_t>(shift)] == ruler[x] ? 1 : 0;
  EXPECT_GT(same, compared * 9 / 10);
  // one message, one step, whatever the turn; over the time scale too
  wheel({over_chart.x, c.top - 4}, -3 * WHEEL_DELTA, MK_SHIFT);
  EXPECT_NEAR(container()->get_draw_area().logical_to_pixels(origin() - o0), 2 * shift, 1);
  wheel(over_chart, WHEEL_DELTA, MK_SHIFT);
  wheel(over_chart, WHEEL_DELTA, MK_SHIFT);
  // back at the start (which the drawing's rounding may place a unit or two off)
  EXPECT_EQ(control->frame().get_scroll_position(own()->key()), 0);
  const std::int32_t start = origin();
  EXPECT_EQ(container()->get_draw_area().logical_to_pixels(start - o0), 0);
  EXPECT_EQ(device_rect(*bar_of(a)), before);
  EXPECT_EQ(bar_span(before.top + 2), std::make_pair(first, last));
  // the plain wheel scrolls rows, never the chart's time
  wheel(over_chart, -WHEEL_DELTA, 0);
  EXPECT_EQ(origin(), start);
  // in a window narrower than the columns: Shift + wheel left of the chart
  // moves the columns, and the chart keeps its time window
  ::MoveWindow(control->m_hWnd, 0, 0, 700, height, TRUE);
  pump();
  paint();
  const POINT over_cells{cells().left / 2, before.top + 2};
  ASSERT_GT(cells().left, 20);
  ASSERT_EQ(control->frame().scroll_x(), 0);
  wheel(over_cells, -WHEEL_DELTA, MK_SHIFT);
  EXPECT_GT(control->frame().scroll_x(), 0);
  EXPECT_EQ(origin(), start);
}

// The chart's column kept at the right side: the columns' scrollbar runs
// under the scrolling columns only and leaves the bottom of the chart's
// column to the chart's own scrollbar; each scrolls its own way.
TEST_F(Gantt_scroll_control, AChartKeptAtTheRightLeavesTheColumnsScrollbarToTheScrollingColumns) {
  const int column = table().graphics().columns().front();
  const int scrolling_width = cells().left;  // the columns before the chart's
  ASSERT_GT(scrolling_width, 100);
  (void)control->frame().context_menu_at({cells().left + 10, cells().top - 10});
  ASSERT_TRUE(control->frame().lock_columns(column_lock_mode::lock_right));
  settle();
  ASSERT_EQ(control->frame().column_bands().first_right_band, column);
  const int chart_width = cells().width();
  ASSERT_GT(chart_width, 100);
  // narrower than the columns: half of the scrolling ones show beside the chart
  const int narrow = chart_width + scrolling_width / 2;
  ::MoveWindow(control->m_hWnd, 0, 0, narrow, height, TRUE);
  pump();
  paint();
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  Scrollbar* columns = control->frame().find_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key);
  ASSERT_NE(columns, nullptr);
  ASSERT_TRUE(columns->is_shown());
  ASSERT_TRUE(own()->is_shown());
  const Vu_rect c = cells();
  EXPECT_NEAR(c.right, client.right, 1);
  const Vu_rect cr = columns->get_rect();
  const Vu_rect o = own()->get_rect();
  EXPECT_EQ(cr.left, client.left);
  EXPECT_LE(cr.right, c.left);
  EXPECT_GT(cr.width(), 3 * Scrollbar::thickness);
  // the chart's own lies at the bottom, not lifted over the columns' one
  EXPECT_EQ(o.bottom, client.bottom);
  EXPECT_EQ(o.top, cr.top);
  EXPECT_GE(o.left, c.left);
  const int mid = (cr.top + cr.bottom) / 2;
  // the columns' forward arrow scrolls the columns; the chart stays at the
  // right and its bars where they were painted
  qItem* a = bar_in_view(10);
  ASSERT_NE(a, nullptr);
  const Vu_rect bar = device_rect(*bar_of(a));
  const auto span = bar_span(bar.top + 2);
  ASSERT_GT(span.second, span.first);
  const std::int32_t o0 = origin();
  click({cr.right - 3, mid});
  EXPECT_GT(control->frame().scroll_x(), 0);
  EXPECT_EQ(cells(), c);
  EXPECT_EQ(origin(), o0);
  EXPECT_EQ(device_rect(*bar_of(a)), bar);
  EXPECT_EQ(bar_span(bar.top + 2), span);
  // the chart's forward arrow moves its time window, the columns stay
  const std::int32_t x = control->frame().scroll_x();
  click({o.right - 3, mid});
  EXPECT_GT(origin(), o0);
  EXPECT_EQ(control->frame().scroll_x(), x);
  // its zones: the columns' one ends where the chart begins
  EXPECT_EQ(control->frame().hit_test_scroll_zone(c.left - 5, (c.top + c.bottom) / 2), 8);
  EXPECT_EQ(control->frame().hit_test_scroll_zone(c.left + 5, (c.top + c.bottom) / 2), 7);
}

// With the chart among the scrolling columns the columns' scrollbar shows
// only while the window is narrower than the columns, under the chart's own.
TEST_F(Gantt_scroll_control, TheColumnsScrollbarShowsOnlyWhileTheColumnsDoNotFit) {
  Scrollbar* columns = control->frame().find_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key);
  ASSERT_NE(columns, nullptr);
  EXPECT_FALSE(columns->is_shown());
  EXPECT_EQ(control->frame().get_scroll_page(columns->key()), 10000);
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  EXPECT_EQ(own()->get_rect().bottom, client.bottom);
  ::MoveWindow(control->m_hWnd, 0, 0, 700, height, TRUE);
  pump();
  paint();
  ASSERT_TRUE(columns->is_shown());
  EXPECT_LE(own()->get_rect().bottom, columns->get_rect().top);
  ::MoveWindow(control->m_hWnd, 0, 0, width, height, TRUE);
  pump();
  paint();
  EXPECT_FALSE(columns->is_shown());
  EXPECT_EQ(own()->get_rect().bottom, client.bottom);
}

// A bar dragged to an edge of the chart's column and held there: the zones at
// the ends of the chart's own scrollbar move its time window, those at the ends
// of the columns' scrollbar move the columns.
class Gantt_edge_scroll_control : public Gantt_scroll_control {
protected:
  // Along time first, then into the zone at `edge` with a move inside it; the
  // release comes from another thread after `hold_ms`, which reads the ruler's
  // pixels into `during` 300 ms before it.
  // With `until`, the release comes once it answers yes on the window's
  // thread (at least `hold_ms` after the press, at most half a minute).
  // With `repaint_all` false the window then paints only what it invalidated.
  void hold_at(POINT grab, POINT edge, int hold_ms, std::vector<COLORREF>* during = nullptr,
               std::function<bool()> until = {}, bool repaint_all = true) {
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({grab.x + 12, grab.y}));
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at(edge));
    ::PostMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({edge.x, edge.y + 1}));
    HWND window = control->m_hWnd;
    HDC buffer = control->back_buffer();
    const Vu_rect c = cells();
    std::optional<Window_thread_probe> probe;
    if (until) probe.emplace(std::move(until));
    const Window_thread_probe* done = probe ? &*probe : nullptr;
    std::thread release([window, edge, hold_ms, during, buffer, c, done] {
      std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms - 300));
      if (during)
        for (int x = c.left; x < c.right; ++x) during->push_back(::GetPixel(buffer, x, c.top - 4));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      if (done) (void)done->wait(30000);
      ::PostMessageA(window, WM_LBUTTONUP, 0, at({edge.x, edge.y + 1}));
    });
    ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at(grab));
    release.join();
    if (repaint_all)
      settle();
    else
      settle_invalidated();
  }
  // Every bar wholly inside the column, but the one dragged, is painted where its shape lies.
  void expect_bars_painted_where_they_lie(const qItem* dragged) {
    const Vu_rect c = cells();
    int checked = 0;
    for (int n = 0; qItem* a = shown_activity(n); ++n) {
      if (a == dragged) continue;
      const Vu_rect r = device_rect(*bar_of(a));
      if (r.left <= c.left + 2 || r.right >= c.right - 2 || r.width() < 6 || r.bottom >= own()->get_rect().top) continue;
      const auto [first, last] = bar_span(r.top + 2);
      EXPECT_NEAR(first, r.left, 2) << "bar " << n;
      EXPECT_NEAR(last, r.right - 1, 2) << "bar " << n;
      ++checked;
    }
    EXPECT_GT(checked, 0);
  }
  std::vector<COLORREF> ruler_row() { return pixel_row(cells().top - 4, cells().left, cells().right); }
  // In a window too narrow for its columns: a bar wholly in view (not the long
  // one), the point at its middle, and the point beside it in the zone at the
  // view's right edge, which scrolls the columns.
  void bar_in_narrow_window(qItem*& a, POINT& grab, POINT& edge) {
    ::MoveWindow(control->m_hWnd, 0, 0, 700, height, TRUE);
    pump();
    paint();
    a = nullptr;
    for (int n = 0; qItem* b = shown_activity(n); ++n) {
      const Vu_rect r = device_rect(*bar_of(b));
      if (b != long_one && r.left > cells().left + 5 && r.right < cells().right - 30 && r.width() > 12) {
        a = b;
        break;
      }
    }
    ASSERT_NE(a, nullptr) << "no bar in view";
    const Vu_rect r = device_rect(*bar_of(a));
    grab = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    RECT client{};
    ::GetClientRect(control->m_hWnd, &client);
    edge = {client.right - 6, grab.y};
    ASSERT_EQ(control->frame().hit_test_scroll_zone(edge.x, edge.y), 8);
  }
};

TEST_F(Gantt_edge_scroll_control, ABarHeldAtTheChartsRightEdgeScrollsItLaterAndAtItsLeftEdgeBack) {
  qItem* a = bar_in_view(40);
  ASSERT_NE(a, nullptr);
  const double start = days(*a, "Start"), finish = days(*a, "Finish");
  const Vu_rect r = device_rect(*bar_of(a));
  const POINT grab{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  const POINT right_edge{client.right - 6, grab.y};  // where the columns' zone lies too
  ASSERT_EQ(control->frame().hit_test_scroll_zone(grab.x, grab.y), 0);
  ASSERT_EQ(control->frame().hit_test_scroll_zone(right_edge.x, right_edge.y), 8);
  const std::int32_t o0 = origin();
  const std::vector<COLORREF> ruler = ruler_row();
  std::vector<COLORREF> during;
  hold_at(grab, right_edge, 1800, &during);
  const std::int32_t later = origin();
  EXPECT_GT(later, o0);
  EXPECT_NE(during, ruler) << "the time scale is not painted again while the bar is held";
  EXPECT_EQ(control->frame().scroll_x(), 0);  // the columns stay
  EXPECT_GT(control->frame().get_scroll_position(own()->key()), 0);
  // the time scale shows the same days moved left by the scroll
  const int shift = container()->get_draw_area().logical_to_pixels(later - o0);
  const std::vector<COLORREF> moved = ruler_row();
  EXPECT_NE(moved, ruler);
  if (shift + 40 < static_cast<int>(ruler.size())) {
    int same = 0, compared = 0;
    for (std::size_t x = static_cast<std::size_t>(shift) + 2; x + 2 < ruler.size(); ++x, ++compared)
      same += moved[x - static_cast<std::size_t>(shift)] == ruler[x] ? 1 : 0;
    EXPECT_GT(same, compared * 9 / 10) << "shift " << shift;
  }
  expect_bars_painted_where_they_lie(a);
  // the dropped bar went later in time with the chart, lying under the
  // release as it lay under the press (whole days: a day is about ten pixels)
  EXPECT_GT(days(*a, "Start"), start);
  EXPECT_DOUBLE_EQ(days(*a, "Finish") - days(*a, "Start"), finish - start);
  EXPECT_NEAR(device_rect(*bar_of(a)).left - right_edge.x, r.left - grab.x, 11);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
  EXPECT_EQ(origin(), later);  // the undo leaves the time window
  // back again at the left edge, with a bar the scroll brought into view
  qItem* b = bar_in_view(40);
  ASSERT_NE(b, nullptr) << "no bar in view after the scroll";
  const double start_b = days(*b, "Start");
  const Vu_rect r2 = device_rect(*bar_of(b));
  const POINT grab2{(r2.left + r2.right) / 2, (r2.top + r2.bottom) / 2};
  const POINT left_edge{own()->get_rect().left + 8, grab2.y};
  ASSERT_EQ(control->frame().hit_test_scroll_zone(grab2.x, grab2.y), 0);
  ASSERT_EQ(control->frame().hit_test_scroll_zone(left_edge.x, left_edge.y), 7);
  hold_at(grab2, left_edge, 1800);
  EXPECT_LT(origin(), later);
  EXPECT_GE(origin(), container()->get_draw_area().GetLogDrawingRect().left);
  EXPECT_EQ(control->frame().scroll_x(), 0);
  expect_bars_painted_where_they_lie(b);
  EXPECT_LT(days(*b, "Start"), start_b);
  EXPECT_NEAR(device_rect(*bar_of(b)).left - left_edge.x, r2.left - grab2.x, 11);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_DOUBLE_EQ(days(*b, "Start"), start_b);
}

TEST_F(Gantt_edge_scroll_control, InANarrowWindowTheZoneAtTheViewsRightEdgeScrollsTheColumnsAndLeavesTheChart) {
  qItem* a = nullptr;
  POINT grab{}, edge{};
  ASSERT_NO_FATAL_FAILURE(bar_in_narrow_window(a, grab, edge));
  Scrollbar* columns = control->frame().find_scrollbar(Spreadsheet_frame::horizontal_scrollbar_key);
  ASSERT_NE(columns, nullptr);
  ASSERT_TRUE(columns->is_shown());
  ASSERT_EQ(control->frame().scroll_x(), 0);
  const std::int32_t o0 = origin();
  const double start = days(*a, "Start");
  hold_at(grab, edge, 1000, nullptr, [&] { return control->frame().scroll_x() > 0; });
  EXPECT_GT(control->frame().scroll_x(), 0);
  EXPECT_EQ(origin(), o0);
  if (days(*a, "Start") != start) {
    ASSERT_TRUE(thread->undo());
    settle();
  }
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
}

// The window paints only where it was invalidated: after a drop that
// followed a scroll of the columns, the dropped bar's old and new places and
// the tracking outline at the edge must have been among them, so the screen
// shows what a repaint of the whole window shows.
TEST_F(Gantt_edge_scroll_control, ABarDroppedAfterTheColumnsScrolledIsShownOnTheScreenAsAFullRepaintShowsIt) {
  qItem* a = nullptr;
  POINT grab{}, edge{};
  ASSERT_NO_FATAL_FAILURE(bar_in_narrow_window(a, grab, edge));
  const double start = days(*a, "Start");
  hold_at(grab, edge, 1000, nullptr, [&] { return control->frame().scroll_x() > 0; }, false);
  ASSERT_GT(control->frame().scroll_x(), 0);
  // the scrollbars are drawn over the table on the screen only
  std::vector<Vu_rect> scrollbars;
  for (const auto& s : control->frame().get_scrollbars())
    if (s->is_shown()) scrollbars.push_back(s->get_rect());
  RECT client{};
  ::GetClientRect(control->m_hWnd, &client);
  // what the screen shows against what a repaint of the whole window gives
  const std::unique_ptr<Memory_dc> screen = pixel_test::screen_pixels(control->m_hWnd);
  paint();
  EXPECT_EQ(pixel_test::count_differing(*screen, control->back_buffer(), cells(), scrollbars), 0);
  EXPECT_EQ(pixel_test::count_differing(*screen, control->back_buffer(), {0, 0, client.right, client.bottom},
                                        scrollbars),
            0);
  if (days(*a, "Start") != start) {
    ASSERT_TRUE(thread->undo());
    settle();
  }
  EXPECT_DOUBLE_EQ(days(*a, "Start"), start);
}

// "Jump to Task" on a row whose activity starts before the part of the chart
// shown: the chart's own scrollbar brings the start into its column.
TEST_F(Gantt_tools_control, JumpToTaskScrollsTheChartBackToAStartItDoesNotShow) {
  ASSERT_NE(sample_test::add_activity_shape_type(*store), nullptr);
  std::string error;
  ASSERT_TRUE(sample_test::add_activity_shape_presentations(library, error)) << error;
  const double road_start = days(*store->GetQItem("Road"), "Start");
  qItem* early = nullptr;
  edit([&] {
    early = sample_test::add_activity_shape(*store, "Early survey", road_start + 2);
    (void)sample_test::add_activity_shape(*store, "Late inspection", road_start + 200);
  });
  ASSERT_NE(early, nullptr);
  ASSERT_TRUE(
      control->frame().open_presentation(library, *store, sample_test::activity_shape_gantt, store->GetQItem("Road")));
  settle();
  Scrollbar* own = control->frame().find_scrollbar(container()->get_id());
  ASSERT_NE(own, nullptr);
  ASSERT_TRUE(own->is_shown());
  // the chart at its end
  const Vu_rect r = own->get_rect();
  const Vu_rect t = own->thumb_rect();
  ::SendMessageA(control->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at({(t.left + t.right) / 2, (t.top + t.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, at({r.right + 300, (t.top + t.bottom) / 2}));
  ::SendMessageA(control->m_hWnd, WM_LBUTTONUP, 0, at({r.right + 300, (t.top + t.bottom) / 2}));
  settle();
  const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(container()->get_shape_manager());
  vq_date start;
  ASSERT_TRUE(vq_date_from_serial(road_start + 2, start));
  const std::int32_t at_start = calc->time_to_logical(start);
  ASSERT_LT(at_start, container()->get_draw_origin().x) << "the start shows already";
  const int row = window_row_of(table(), early);
  ASSERT_GE(row, 0);
  table().set_current_row(table().top_row() + row);
  pump();
  ::SendMessageA(control->m_hWnd, WM_COMMAND, sheet_command::jump_to_task, 0);
  settle();
  EXPECT_LE(container()->get_draw_origin().x, at_start);
  const Vu_rect cells = container()->get_draw_area().GetPhysicalVisibleRect();
  const std::int32_t x = container()->get_draw_area().AreaLP2Medium(Vu_point{at_start, 0}).x;
  EXPECT_GE(x, cells.left);
  EXPECT_LT(x, cells.right);
  EXPECT_EQ(control->frame().scroll_x(), 0);  // the columns stay
}

// --- insertion by what the data set is ---

// The operations of a project tree, as a repository gives them: methods of
// the road and its activities whose procedures name what they made after the
// item they ran on.
constexpr const char* tree_operations = R"(
Function CreateFirstAPGAndTask()
  Dim a
  Set a = self.Add4TaskInsertTool()
  a.Name = "first of " & self.Name
  Set CreateFirstAPGAndTask = a
End Function

Function CreateAPGAndTaskAfterMe()
  Dim a
  Set a = Road.Add4TaskInsertTool()
  a.Name = "after " & self.Name
  Set CreateAPGAndTaskAfterMe = a
End Function

Function CreateSubAPGAndTaskAfterMe()
  Dim a
  Set a = Road.Add4TaskInsertTool()
  a.Name = "under " & self.Name
  Set CreateSubAPGAndTaskAfterMe = a
End Function

Function IsSummary()
  IsSummary = 0
  If self.Kind = 2 Then
    IsSummary = 1
  End If
End Function
)";

class Gantt_class_insert_control : public Gantt_tools_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_tools_control::SetUp());
    // the module, an item of the store as a repository's are
    const qType* module_type = store->GetEntityType(Basic_store::module_type);
    ASSERT_NE(module_type, nullptr);
    edit([&] {
      qItem* module = store->create_item(*module_type, "TreeOperations");
      ASSERT_NE(module, nullptr);
      store->set_property(*module, std::string(Basic_store::module_source), Property_value(tree_operations));
    });
    const struct {
      const char* type;
      const char* method;
    } methods[] = {{"Project", "CreateFirstAPGAndTask"},
                   {"Activity", "CreateAPGAndTaskAfterMe"},
                   {"Activity", "CreateSubAPGAndTaskAfterMe"},
                   {"Activity", "IsSummary"}};
    for (const auto& m : methods) {
      qType* type = store->GetEntityType(m.type);
      ASSERT_NE(type, nullptr) << m.type;
      ASSERT_TRUE(type->add_method({m.method, m.method, "TreeOperations"})) << m.method;
    }
    area().set_default_tool(gantt_tool::insert_activity);
    tool = dynamic_cast<Gantt_insert_activity_tool*>(
        Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
    ASSERT_NE(tool, nullptr);
    const auto* manager = dynamic_cast<const CTimeLocShapeManager*>(container()->get_shape_manager());
    ASSERT_NE(manager, nullptr);
    const auto& words = manager->bar_layout();
    band = {words[0], words[1], words[2]};
  }
  CDrawArea& area() { return container()->get_draw_area(); }
  Data_set_spreadsheet_presenter_with_sensors* presenter() { return table().presenter(); }
  // The logical top of a window row along the row axis, from the first shown row.
  std::int32_t top_of(int row) {
    std::int32_t top = 0;
    for (int n = 0; n < row; ++n) top += presenter()->row(n).height;
    return top;
  }
  // The device point `depth` below a window row's top, in the middle of the column.
  POINT in_row(int row, std::int32_t depth) {
    const Vu_rect column = area().GetPhysicalVisibleRect();
    const std::int32_t x = area().Medium2AreaLP(Vu_point{column.left + column.width() / 2, 0}).x;
    const Vu_point p = area().AreaLP2Medium(Vu_point{x, top_of(row) + depth});
    return {p.x, p.y};
  }
  // The logical row-axis position of a device point.
  std::int32_t position_of(POINT p) { return area().Medium2AreaLP(Vu_point{p.x, p.y}).y; }
  // The window row of the group row carrying the item; -1 when none is shown.
  int group_row_of(const qItem* item) {
    for (int n = 0; n < presenter()->visible_rows(); ++n)
      if (presenter()->row(n).item.is_group_entry() && presenter()->row(n).item.item == item) return n;
    return -1;
  }
  // The group row above a window row, -1 when none.
  int group_row_above(int row) {
    for (int n = row; n >= 0; --n)
      if (presenter()->row(n).item.is_group_entry()) return n;
    return -1;
  }
  [[nodiscard]] std::int32_t lane() const { return band.margin + band.height + band.gap; }
  // Every group closed but the last: the rows end above the column's bottom.
  void only_the_last_group_open() {
    ASSERT_TRUE(presenter()->collapse_all());
    settle();
    ASSERT_TRUE(presenter()->row(presenter()->visible_rows() - 1).item.is_group_entry());
    Index_cursor last_group = presenter()->row(presenter()->visible_rows() - 1).cursor;
    ASSERT_TRUE(table().contract()->data_set->expand(last_group));
    settle();
  }

  Gantt_insert_activity_tool* tool = nullptr;
  Gantt_band_layout band;
};

class Gantt_tree_insert_control : public Gantt_class_insert_control {
protected:
  // A project tree whose first level (the locations) is of kind 6.
  std::string presentation() override { return gantt_variant("Activities tree Gantt", "subcollection plain 6"); }
};

TEST_F(Gantt_tree_insert_control, AClickRunsTheTreesOperationOnTheClickedRowsItemAndOneUndoTakesItsRowAway) {
  qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  // the rows end above the column's bottom: the new rows show without a scroll
  ASSERT_NO_FATAL_FAILURE(only_the_last_group_open());
  const int last_group = group_row_above(presenter()->visible_rows() - 1);
  ASSERT_GE(last_group, 0);
  ASSERT_LT(last_group + 1, presenter()->visible_rows());
  qItem* a = presenter()->row(last_group + 1).item.item;
  ASSERT_NE(a, nullptr);
  const struct Case {
    const char* name;
    bool on_group;
    std::string expression;
    qItem* self;
    std::string made_name;
  } cases[] = {
      {"a row of kind 6: the first group and task under it", true, Gantt_insert_activity_tool::default_first,
       nullptr, "first of " + road->get_property_str("Name")},
      {"an activity's bars: a group and task after it", false, Gantt_insert_activity_tool::default_after, a,
       "after " + a->get_property_str("Name")},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    struct {
      int row;
      const std::string& expression;
      qItem* self;
      const std::string& made_name;
    } c{k.on_group ? group_row_above(window_row_of(table(), a)) : window_row_of(table(), a), k.expression, k.self,
        k.made_name};
    ASSERT_GE(c.row, 0);
    const int rows_before = presenter()->visible_rows();
    const int height_before = presenter()->row(c.row).height;
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(in_row(c.row, lane() / 4), {});
    EXPECT_EQ(tool->last_class(), gantt_data_class::plain);
    EXPECT_EQ(tool->last_plan().hit, gantt_insert::on_bars);
    qItem* made = tool->last_created();
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(tool->last_expression(), c.expression);
    EXPECT_EQ(tool->last_self(), c.self);
    EXPECT_EQ(made->get_property_str("Name"), c.made_name);
    // in the clicked row's location: under the group row, right after the activity's row
    EXPECT_EQ(made->get_property_item("Location"), a->get_property_item("Location"));
    const int made_row = window_row_of(table(), made);
    if (c.self)
      EXPECT_EQ(made_row, c.row + 1);
    else
      EXPECT_EQ(group_row_above(made_row), c.row);
    EXPECT_EQ(presenter()->row(c.row).height, height_before);
    EXPECT_NE(bar_of(made), nullptr);
    // the tool's bar, kept as the new row's, in that row's first lane (the click lies above it)
    EXPECT_EQ(tool->last_shape(), bar_of(made));
    EXPECT_EQ(tool->last_place(), (Gantt_shape_place{top_of(made_row) + band.margin, band.height}));
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(presenter()->visible_rows(), rows_before);
  }
}

TEST_F(Gantt_tree_insert_control, AClickDeepInATallRowSplitsItAndAFailedOperationChangesNoRow) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const int a_row = window_row_of(table(), a);
  presenter()->set_row_height_at(a_row, 2000);
  settle();
  ASSERT_EQ(presenter()->row(a_row).height, 2000);
  auto* settings = presenter()->general_settings();
  ASSERT_NE(settings, nullptr);
  const qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  const struct Case {
    const char* name;
    const char* operation;  // null: the tree's own
  } cases[] = {{"an operation that makes no item", "self.Name"},
               {"an operation that fails after making one", "Road.Add4TaskInsertTool().Name.Nothing()"},
               {"the tree's operation", nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    const bool fails = k.operation != nullptr;
    if (fails)
      settings->expressions[Gantt_insert_activity_tool::after_definition] = k.operation;
    else
      settings->expressions.erase(Gantt_insert_activity_tool::after_definition);
    const auto count_before = activities->GetItemsNo();
    const POINT click = in_row(a_row, 1500);
    const std::int32_t depth = position_of(click) - top_of(a_row);
    const int rows_before = presenter()->visible_rows();
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(click, {});
    EXPECT_EQ(tool->last_plan().hit, gantt_insert::below_bars);
    EXPECT_EQ(tool->last_plan().row, a_row);
    EXPECT_EQ(tool->last_self(), a);
    qItem* made = tool->last_created();
    if (fails) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(tool->last_shape(), nullptr);
      EXPECT_EQ(tool->last_expression(), k.operation);
      EXPECT_EQ(activities->GetItemsNo(), count_before);
      EXPECT_EQ(presenter()->visible_rows(), rows_before);
      EXPECT_EQ(presenter()->row(a_row).height, 2000);
      EXPECT_EQ(thread->store_state->undo_count(), undo_before);
      continue;
    }
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(made->get_property_str("Name"), "after " + a->get_property_str("Name"));
    const int row = window_row_of(table(), a), made_row = window_row_of(table(), made);
    ASSERT_EQ(made_row, row + 1);
    EXPECT_EQ(presenter()->row(row).height, depth);
    EXPECT_EQ(presenter()->row(made_row).height, std::max(lane(), 2000 - depth) / 10 * 10);
    // the click is where the clicked row now ends: the new row's first lane
    ASSERT_NE(tool->last_shape(), nullptr);
    EXPECT_EQ(tool->last_shape(), bar_of(made));
    EXPECT_EQ(tool->last_place(), (Gantt_shape_place{top_of(made_row) + band.margin, band.height}));
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(window_row_of(table(), made), -1);
    EXPECT_EQ(presenter()->visible_rows(), rows_before);
    EXPECT_EQ(presenter()->row(window_row_of(table(), a)).height, 2000);
  }
}

TEST_F(Gantt_tree_insert_control, BelowTheLastRowASummaryGetsASubItemAnyOtherRowOneAfterItAndTheRowEndsAtTheClick) {
  ASSERT_NO_FATAL_FAILURE(only_the_last_group_open());
  const int last = presenter()->visible_rows() - 1;
  qItem* x = presenter()->row(last).item.item;
  ASSERT_FALSE(presenter()->row(last).item.is_group_entry());
  ASSERT_NE(x, nullptr);
  for (const bool summary : {false, true}) {
    SCOPED_TRACE(summary ? "a summary" : "an activity");
    if (summary) {
      edit([&] { store->set_property(*x, "Kind", Property_value(std::int32_t{2})); });
      settle();
    }
    const int rows_before = presenter()->visible_rows();
    ASSERT_EQ(window_row_of(table(), x), last);
    const int last_height = presenter()->row(last).height;
    const POINT click = in_row(last, presenter()->row(last).height + 100);
    const std::int32_t offset = position_of(click) - band.margin - top_of(last);
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(click, {});
    EXPECT_EQ(tool->last_plan().hit, gantt_insert::past_last);
    qItem* made = tool->last_created();
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(tool->last_self(), x);
    EXPECT_EQ(tool->last_expression(), summary ? Gantt_insert_activity_tool::default_child_after
                                               : Gantt_insert_activity_tool::default_after);
    EXPECT_EQ(made->get_property_str("Name"), (summary ? "under " : "after ") + x->get_property_str("Name"));
    EXPECT_EQ(made->get_property_item("Location"), x->get_property_item("Location"));
    const int made_row = window_row_of(table(), made);
    ASSERT_EQ(made_row, last + 1);
    EXPECT_EQ(presenter()->row(last).height, offset);
    EXPECT_NEAR(presenter()->row(made_row).height, lane(), 9);
    // the click now lies in the new row, less than a lane deep: its first lane
    ASSERT_NE(tool->last_shape(), nullptr);
    EXPECT_EQ(tool->last_shape(), bar_of(made));
    EXPECT_EQ(tool->last_place(), (Gantt_shape_place{top_of(made_row) + band.margin, band.height}));
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(presenter()->visible_rows(), rows_before);
    EXPECT_EQ(presenter()->row(last).height, last_height);
  }
}

TEST_F(Gantt_tree_insert_control, TheDescriptionToolHangsOneOnAnActivityRowAndNoneOnAFirstLevelRow) {
  ASSERT_NO_FATAL_FAILURE(only_the_last_group_open());
  const int group = group_row_above(presenter()->visible_rows() - 1);
  ASSERT_GE(group, 0);
  ASSERT_LT(group + 1, presenter()->visible_rows());
  qItem* a = presenter()->row(group + 1).item.item;
  ASSERT_NE(a, nullptr);
  area().set_default_tool(gantt_tool::insert_description);
  auto* describe = dynamic_cast<Gantt_description_insert_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_description));
  ASSERT_NE(describe, nullptr);
  const auto descriptions = [&] {
    std::size_t n = 0;
    const qCollection* all = store->GetEntityType("Description")->GetQAllItemCollection();
    for (std::int32_t i = 0; i < all->GetItemsNo(); ++i)
      if (!all->GetItemAtPos(i)->is_deleted()) ++n;
    return n;
  };
  const std::vector<int> heights = [&] {
    std::vector<int> h;
    for (int r = 0; r < presenter()->visible_rows(); ++r) h.push_back(presenter()->row(r).height);
    return h;
  }();
  // on the first-level row: nothing
  const std::size_t before = descriptions();
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(in_row(group, presenter()->row(group).height / 2), {});
  EXPECT_EQ(describe->last_created(), nullptr);
  EXPECT_EQ(descriptions(), before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  // on the activity's row: one, on that activity, undone and redone
  drag(in_row(group + 1, presenter()->row(group + 1).height / 2), {});
  qItem* d = describe->last_created();
  ASSERT_NE(d, nullptr) << describe->last_error();
  EXPECT_EQ(d->get_property_item("Activity"), a);
  EXPECT_EQ(descriptions(), before + 1);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  std::vector<int> now;
  for (int r = 0; r < presenter()->visible_rows(); ++r) now.push_back(presenter()->row(r).height);
  EXPECT_EQ(now, heights);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(d->is_deleted());
  ASSERT_TRUE(thread->redo());
  settle();
  EXPECT_FALSE(d->is_deleted());
  EXPECT_EQ(d->get_property_item("Activity"), a);
}

TEST_F(Gantt_tree_insert_control, AClickIntoATreeWithoutRowsMakesItsFirstGroupAndTaskFromTheRoot) {
  qItem* road = store->GetQItem("Road");
  ASSERT_NE(road, nullptr);
  edit([&] {
    const qCollection* all = road->get_collection("Activities");
    std::vector<qItem*> items;
    for (std::int32_t i = 0; i < all->GetItemsNo(); ++i) items.push_back(all->GetItemAtPos(i));
    for (qItem* item : items) store->delete_item(*item);
  });
  settle();
  ASSERT_EQ(presenter()->visible_rows(), 0);
  const Vu_rect column = area().GetPhysicalVisibleRect();
  const std::size_t undo_before = thread->store_state->undo_count();
  drag({column.left + column.width() / 2, column.top + 40}, {});
  EXPECT_EQ(tool->last_plan().hit, gantt_insert::no_rows);
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_EQ(tool->last_expression(), Gantt_insert_activity_tool::default_first);
  EXPECT_EQ(tool->last_self(), nullptr);
  EXPECT_EQ(made->get_property_str("Name"), "first of " + road->get_property_str("Name"));
  EXPECT_GE(window_row_of(table(), made), 0);
  EXPECT_NE(bar_of(made), nullptr);
  // no row was hit, the click lies past the new row's end: its first lane
  EXPECT_EQ(tool->last_shape(), bar_of(made));
  ASSERT_GT(position_of({column.left + column.width() / 2, column.top + 40}), top_of(presenter()->visible_rows()));
  EXPECT_EQ(tool->last_place(), (Gantt_shape_place{top_of(window_row_of(table(), made)) + band.margin, band.height}));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(presenter()->visible_rows(), 0);
}

class Gantt_grouped_insert_control : public Gantt_class_insert_control {
protected:
  std::string presentation() override { return gantt_variant("Activities grouped Gantt", "subcollection grouped 0"); }
};

TEST_F(Gantt_grouped_insert_control, AClickAddsAfterTheRowUnderItWhichThenEndsABarBelowTheClickAndTakesNoDescription) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const int a_row = window_row_of(table(), a);
  const struct Case {
    const char* name;
    std::int32_t depth;
    int hit;
  } cases[] = {{"on the row's bars: the row shrinks to the click's bar", lane() / 4, gantt_insert::on_bars},
               {"deep in the row: it ends a bar below the click", 1500, gantt_insert::below_bars}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    presenter()->set_row_height_at(a_row, 2000);
    settle();
    ASSERT_EQ(presenter()->row(a_row).height, 2000);
    const POINT click = in_row(a_row, c.depth);
    const std::int32_t depth = position_of(click) - top_of(a_row);
    const int rows_before = presenter()->visible_rows();
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(click, {});
    EXPECT_EQ(tool->last_class(), gantt_data_class::grouped);
    EXPECT_EQ(tool->last_plan().hit, c.hit);
    qItem* made = tool->last_created();
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(tool->last_expression(), Gantt_insert_activity_tool::default_add_task);
    EXPECT_EQ(made->get_property_item("Location"), a->get_property_item("Location"));
    EXPECT_EQ(window_row_of(table(), made), a_row + 1);
    EXPECT_EQ(presenter()->row(a_row).height, depth + band.height + band.gap);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(presenter()->visible_rows(), rows_before);
    EXPECT_EQ(presenter()->row(a_row).height, 2000);
  }
  // a grouped data set takes no description
  area().set_default_tool(gantt_tool::insert_description);
  auto* describe = dynamic_cast<Gantt_description_insert_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_description));
  ASSERT_NE(describe, nullptr);
  const std::size_t undo_before = thread->store_state->undo_count();
  const Vu_rect bar = device_rect(*bar_of(a));
  drag({bar.right + 40, bar.top + 1}, {});
  EXPECT_EQ(describe->last_created(), nullptr);
  EXPECT_EQ(describe->last_error(), "the data set is grouped or typed");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
}

// An add-task operation of the locations that names what it made after the
// location (self); the tool puts it into the location's group.
constexpr const char* location_operations = R"(
Function TaskAtLocation()
  Dim a
  Set a = Road.Add4TaskInsertTool()
  a.Name = "at " & self.Name
  Set TaskAtLocation = a
End Function
)";

// A grouped list whose group rows carry their location.
class Gantt_located_insert_control : public Gantt_class_insert_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_class_insert_control::SetUp());
    const qType* module_type = store->GetEntityType(Basic_store::module_type);
    ASSERT_NE(module_type, nullptr);
    edit([&] {
      qItem* module = store->create_item(*module_type, "LocationOperations");
      ASSERT_NE(module, nullptr);
      store->set_property(*module, std::string(Basic_store::module_source), Property_value(location_operations));
    });
    qType* location = store->GetEntityType("Location");
    ASSERT_NE(location, nullptr);
    ASSERT_TRUE(location->add_method({"TaskAtLocation", "TaskAtLocation", "LocationOperations"}));
  }
  static constexpr const char* located_task = "self.TaskAtLocation()";
  std::string presentation() override {
    // the repository's Gantt, grouped; its group rows carry their location
    const qItem* repository = store->GetQItem("ActivitiesGantt");
    if (!repository ||
        repository->get_property_str("Text").find("group \"self.Location.Name\" item \"self.Location\"\n") ==
            std::string::npos)
      return {};
    return gantt_variant("Activities located Gantt", "subcollection grouped 0");
  }
};

TEST_F(Gantt_located_insert_control, AClickOnAGroupRowMakesAnActivityOfItsItemAfterItsFirstRowInOneUndoStep) {
  qItem* l2 = store->GetQItem("L2");
  ASSERT_NE(l2, nullptr);
  int g = group_row_of(l2);
  ASSERT_GE(g, 0);
  ASSERT_FALSE(presenter()->row(g + 1).item.is_group_entry());
  qItem* first = presenter()->row(g + 1).item.item;
  const qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  auto* settings = presenter()->general_settings();
  ASSERT_NE(settings, nullptr);
  const struct Case {
    const char* name;
    const char* operation;  // null: the location's own
  } cases[] = {{"an operation that makes no item", "self.Name"},
               {"an operation that fails after making one", "Road.Add4TaskInsertTool().Name.Nothing()"},
               {"the location's operation", nullptr}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    settings->expressions[Gantt_insert_activity_tool::add_task_definition] = k.operation ? k.operation : located_task;
    g = group_row_of(l2);
    ASSERT_GE(g, 0);
    const int height_before = presenter()->row(g).height;
    const auto count_before = activities->GetItemsNo();
    const int rows_before = presenter()->visible_rows();
    const std::size_t undo_before = thread->store_state->undo_count();
    const POINT click = in_row(g, lane() / 4);
    const std::int32_t depth = position_of(click) - top_of(g);
    drag(click, {});
    EXPECT_EQ(tool->last_class(), gantt_data_class::grouped);
    EXPECT_EQ(tool->last_plan().row, g);
    EXPECT_EQ(tool->last_self(), l2);  // the row's own item, not its first row's
    qItem* made = tool->last_created();
    if (k.operation) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(tool->last_shape(), nullptr);
      EXPECT_EQ(activities->GetItemsNo(), count_before);
      EXPECT_EQ(presenter()->visible_rows(), rows_before);
      EXPECT_EQ(presenter()->row(g).height, height_before);
      EXPECT_EQ(thread->store_state->undo_count(), undo_before);
      continue;
    }
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(tool->last_levels(), std::vector<qItem*>{made});
    EXPECT_EQ(made->get_property_str("Name"), "at " + l2->get_property_str("Name"));
    EXPECT_EQ(made->get_property_item("Location"), l2);
    EXPECT_EQ(activities->GetItemsNo(), count_before + 1);
    // after the group's first row, in the group
    EXPECT_EQ(window_row_of(table(), first), g + 1);
    EXPECT_EQ(window_row_of(table(), made), g + 2);
    EXPECT_EQ(group_row_of(l2), g);
    EXPECT_EQ(presenter()->row(g).height, depth + band.height + band.gap);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(activities->GetItemsNo(), count_before);
    EXPECT_EQ(presenter()->visible_rows(), rows_before);
    ASSERT_GE(group_row_of(l2), 0);
    EXPECT_EQ(presenter()->row(group_row_of(l2)).height, height_before);
  }
}

TEST_F(Gantt_located_insert_control, TheActivityMadeOnAGroupRowGetsTheToolsBarInTheLaneUnderTheClickUntilUndone) {
  qItem* l2 = store->GetQItem("L2");
  ASSERT_NE(l2, nullptr);
  const int g = group_row_of(l2);
  ASSERT_GE(g, 0);
  const std::size_t undo_before = thread->store_state->undo_count();
  const POINT click = in_row(g, lane() / 4);
  drag(click, {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  CShape* shape = tool->last_shape();
  ASSERT_NE(shape, nullptr);
  // draw object 8000 of the activity, the knob's record of its row found through the shape
  auto* bar = dynamic_cast<CTimeLocBarShape*>(shape);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(shape->GetTemplateKey(), knob_template::bar);
  EXPECT_EQ(shape->GetQItem(), made);
  EXPECT_FALSE(shape->GetShapeFlags() & shape_flag::created);
  EXPECT_EQ(shape->GetShapeManager(), container()->get_shape_manager());
  const int made_row = window_row_of(table(), made);
  ASSERT_GE(made_row, 0);
  Index_cursor row = presenter()->row(made_row).cursor;
  const Tree_activity_graphics_info* record = knob()->get_row_graphics(row);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->shape.get(), shape);
  EXPECT_EQ(knob_shape_record<Tree_activity_graphics_info>(shape), record);
  EXPECT_EQ(bar_of(made), bar);  // kept: the knob built no bar of its own for the row
  int bars_of_made = 0;
  for (CShape* s = container()->get_shape_manager()->get_first(); s; s = container()->get_shape_manager()->get_next(s))
    bars_of_made += s->GetTemplateKey() == knob_template::bar && s->GetQItem() == made;
  EXPECT_EQ(bars_of_made, 1);
  // the place event: the click lies above the bar's own row, so its first lane, the band's height
  ASSERT_LT(position_of(click), top_of(made_row));
  EXPECT_EQ(tool->last_place(), (Gantt_shape_place{top_of(made_row) + band.margin, band.height}));
  EXPECT_EQ(bar->y(), tool->last_place().position);
  EXPECT_EQ(bar->height(), band.height);
  // the end of the insertion: selected, the store's dates, painted
  EXPECT_TRUE(area().IsSelected(shape));
  EXPECT_NEAR(vq_date_to_serial(bar->start_date()), days(*made, "Start"), 1e-6);
  EXPECT_NEAR(vq_date_to_serial(bar->end_date()), days(*made, "Finish"), 1e-6);
  // painted where it lies (its selection marks taken away first: the bar is a few pixels long)
  area().UnselectAll(true);
  settle();
  const Vu_rect drawn = device_rect(*bar);
  ASSERT_GE(drawn.width(), 3);
  EXPECT_GT(pixel_test::count(control->back_buffer(), drawn, bar_fill), 0);
  // in its own row
  const int row_made = window_row_of(table(), made);
  EXPECT_GE(drawn.top, area().AreaLP2Medium(Vu_point{0, top_of(row_made)}).y);
  EXPECT_LE(drawn.bottom, area().AreaLP2Medium(Vu_point{0, top_of(row_made + 1)}).y);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  // undo takes the activity, its row and the bar away
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(window_row_of(table(), made), -1);
  CShapeManager* m = container()->get_shape_manager();
  for (CShape* s = m->get_first(); s; s = m->get_next(s)) EXPECT_NE(s, shape);
}

TEST_F(Gantt_located_insert_control, TheReachedRowGrowsUnderTheClickAndTheNewBarStaysInItsOwnRow) {
  qItem* l2 = store->GetQItem("L2");
  ASSERT_NE(l2, nullptr);
  enum class At { group_row, activity_row, below_the_last_row };
  const struct Case {
    const char* name;
    At at;
    int quarters;  // the click's depth in the row, in quarter lanes (below the last row: past its end)
  } cases[] = {{"deep in a tall group row", At::group_row, 6},
               {"deep in a tall activity row", At::activity_row, 10},
               {"below the last row", At::below_the_last_row, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int r = -1;
    if (c.at == At::below_the_last_row) {
      // the rows end above the column's bottom
      ASSERT_NO_FATAL_FAILURE(only_the_last_group_open());
      r = presenter()->visible_rows() - 1;
    } else {
      r = c.at == At::group_row ? group_row_of(l2) : window_row_of(table(), shown_activity(0));
      ASSERT_GE(r, 0);
      presenter()->set_row_height_at(r, 2000);
      settle();
    }
    const bool past = c.at == At::below_the_last_row;
    const std::int32_t row_height = presenter()->row(r).height;
    const POINT click = in_row(r, (past ? row_height : 0) + lane() * c.quarters / 4);
    const std::int32_t depth = position_of(click) - top_of(r);
    std::vector<int> heights;
    for (int n = 0; n < presenter()->visible_rows(); ++n) heights.push_back(presenter()->row(n).height);
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(click, {});
    EXPECT_EQ(tool->last_class(), gantt_data_class::grouped);
    EXPECT_EQ(tool->last_plan().row, r);
    qItem* made = tool->last_created();
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_GT(window_row_of(table(), made), r);
    // the reached row ends a bar below the click (below the last row: a lane below it less the top margin)
    EXPECT_EQ(presenter()->row(r).height,
              past ? depth - band.margin + lane() : depth + band.height + band.gap);
    // the click now lies in that row, above the new activity's own row: its
    // bar is not sent there but lies in its own row
    ASSERT_GE(position_of(click), top_of(r));
    ASSERT_LT(position_of(click), top_of(r + 1));
    CShape* shape = tool->last_shape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetQItem(), made);
    settle();
    const int own = window_row_of(table(), made);
    CTimeLocBarShape* bar = bar_of(made);
    ASSERT_NE(bar, nullptr);
    EXPECT_GE(bar->y(), top_of(own));
    EXPECT_LE(bar->y() + bar->height(), top_of(own + 1));
    // one undo step gives back the rows, their heights and the bars
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    std::vector<int> now;
    for (int n = 0; n < presenter()->visible_rows(); ++n) now.push_back(presenter()->row(n).height);
    EXPECT_EQ(now, heights);
    EXPECT_EQ(bar_of(made), nullptr);
    CShapeManager* m = container()->get_shape_manager();
    for (CShape* s = m->get_first(); s; s = m->get_next(s)) EXPECT_NE(s, shape);
  }
}

TEST_F(Gantt_located_insert_control, AClosedGroupRowOpensAndGetsTheActivityAsASubItemOfItsItem) {
  presenter()->general_settings()->expressions[Gantt_insert_activity_tool::add_task_definition] = located_task;
  ASSERT_TRUE(presenter()->collapse_all());
  settle();
  qItem* l1 = store->GetQItem("L1");
  ASSERT_NE(l1, nullptr);
  const int g = group_row_of(l1);
  ASSERT_GE(g, 0);
  ASSERT_TRUE(presenter()->row(g).item.flags & tree_flags::collapsed);
  const int height_before = presenter()->row(g).height;
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(in_row(g, lane() / 4), {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_EQ(tool->last_self(), l1);
  EXPECT_EQ(made->get_property_item("Location"), l1);
  ASSERT_GE(group_row_of(l1), 0);
  EXPECT_FALSE(presenter()->row(group_row_of(l1)).item.flags & tree_flags::collapsed);
  // among the group's rows
  const int made_row = window_row_of(table(), made);
  EXPECT_GT(made_row, group_row_of(l1));
  EXPECT_EQ(group_row_above(made_row), group_row_of(l1));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(window_row_of(table(), made), -1);
  ASSERT_GE(group_row_of(l1), 0);
  EXPECT_EQ(presenter()->row(group_row_of(l1)).height, height_before);
}

TEST_F(Gantt_located_insert_control, AClickOnAnActivityRowStillAddsAfterItAndTheGroupRowsShowTheirGroups) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  const int a_row = window_row_of(table(), a);
  const int g = group_row_above(a_row);
  ASSERT_GE(g, 0);
  EXPECT_EQ(presenter()->row(g).item.item, a->get_property_item("Location"));
  EXPECT_EQ(bar_of(a->get_property_item("Location")), nullptr);  // a group row's item draws no bar
  drag(in_row(a_row, lane() / 4), {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_TRUE(tool->last_levels().empty());
  EXPECT_EQ(tool->last_self(), nullptr);
  EXPECT_EQ(window_row_of(table(), made), a_row + 1);
  EXPECT_EQ(made->get_property_item("Location"), a->get_property_item("Location"));
}

// The sample's own Gantt, an activity list whose group rows carry their
// locations: a click on a group row runs the location's add-task operation.
using Gantt_sample_group_insert_control = Gantt_class_insert_control;

TEST_F(Gantt_sample_group_insert_control, AClickOnAGroupRowMakesTheActivityByTheGroupsLocationInItsGroup) {
  qItem* l2 = store->GetQItem("L2");
  ASSERT_NE(l2, nullptr);
  qItem* road = store->GetQItem("Road");
  ASSERT_EQ(l2->get_property_item("Project"), road);
  int g = group_row_of(l2);
  ASSERT_GE(g, 0);
  ASSERT_FALSE(presenter()->row(g + 1).item.is_group_entry());
  qItem* first = presenter()->row(g + 1).item.item;
  const qCollection* activities = road->get_collection("Activities");
  auto* settings = presenter()->general_settings();
  ASSERT_NE(settings, nullptr);
  const struct Case {
    const char* name;
    const char* operation;  // null: the location's own
    bool without_project;
  } cases[] = {{"a location that names no project", nullptr, true},
               {"an operation that fails after making one", "self.Project.Add4TaskInsertTool().Name.Nothing()", false},
               {"the location's operation", nullptr, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    if (k.operation)
      settings->expressions[Gantt_insert_activity_tool::add_task_definition] = k.operation;
    else
      settings->expressions.erase(Gantt_insert_activity_tool::add_task_definition);
    if (k.without_project) {
      edit([&] { store->set_property(*l2, std::string("Project"), Property_value(Item_id{})); });
      settle();
    }
    g = group_row_of(l2);
    ASSERT_GE(g, 0);
    std::vector<int> heights;
    for (int n = 0; n < presenter()->visible_rows(); ++n) heights.push_back(presenter()->row(n).height);
    const auto count_before = activities->GetItemsNo();
    const std::size_t undo_before = thread->store_state->undo_count();
    drag(in_row(g, lane() / 4), {});
    EXPECT_EQ(tool->last_class(), gantt_data_class::activity_list);
    EXPECT_EQ(tool->last_plan().make, gantt_insert::into_group);
    EXPECT_EQ(tool->last_plan().row, g);
    EXPECT_EQ(tool->last_self(), l2);  // the group's location, not the project
    qItem* made = tool->last_created();
    if (k.operation || k.without_project) {
      EXPECT_EQ(made, nullptr);
      EXPECT_EQ(activities->GetItemsNo(), count_before);
      std::vector<int> now;
      for (int n = 0; n < presenter()->visible_rows(); ++n) now.push_back(presenter()->row(n).height);
      EXPECT_EQ(now, heights);  // no row, no height changed
      EXPECT_EQ(thread->store_state->undo_count(), undo_before);
      if (k.without_project) {
        edit([&] { store->set_property(*l2, std::string("Project"), Property_value(road->GetId())); });
        settle();
      }
      continue;
    }
    ASSERT_NE(made, nullptr) << tool->last_error();
    EXPECT_EQ(tool->last_levels(), std::vector<qItem*>{made});
    EXPECT_EQ(made->get_property_str("Name"), "New activity");
    EXPECT_EQ(made->get_property_item("Location"), l2);
    EXPECT_EQ(activities->GetItemsNo(), count_before + 1);
    // after the group's first row, in the group, with a bar of its own
    EXPECT_EQ(window_row_of(table(), first), g + 1);
    EXPECT_EQ(window_row_of(table(), made), g + 2);
    EXPECT_EQ(group_row_of(l2), g);
    EXPECT_NE(bar_of(made), nullptr);
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
    ASSERT_TRUE(thread->undo());
    settle();
    EXPECT_TRUE(made->is_deleted());
    EXPECT_EQ(activities->GetItemsNo(), count_before);
    std::vector<int> now;
    for (int n = 0; n < presenter()->visible_rows(); ++n) now.push_back(presenter()->row(n).height);
    EXPECT_EQ(now, heights);
    EXPECT_EQ(window_row_of(table(), first), g + 1);
  }
}

TEST_F(Gantt_sample_group_insert_control, AClosedGroupRowOfTheSampleOpensAndTakesTheLocationsActivity) {
  ASSERT_TRUE(presenter()->collapse_all());
  settle();
  qItem* l3 = store->GetQItem("L3");
  ASSERT_NE(l3, nullptr);
  const int g = group_row_of(l3);
  ASSERT_GE(g, 0);
  ASSERT_TRUE(presenter()->row(g).item.flags & tree_flags::collapsed);
  const int height_before = presenter()->row(g).height;
  const auto count_before = store->GetQItem("Road")->get_collection("Activities")->GetItemsNo();
  const std::size_t undo_before = thread->store_state->undo_count();
  drag(in_row(g, lane() / 4), {});
  qItem* made = tool->last_created();
  ASSERT_NE(made, nullptr) << tool->last_error();
  EXPECT_EQ(tool->last_self(), l3);
  EXPECT_EQ(made->get_property_item("Location"), l3);
  ASSERT_GE(group_row_of(l3), 0);
  EXPECT_FALSE(presenter()->row(group_row_of(l3)).item.flags & tree_flags::collapsed);
  const int made_row = window_row_of(table(), made);
  EXPECT_GT(made_row, group_row_of(l3));
  EXPECT_EQ(group_row_above(made_row), group_row_of(l3));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  ASSERT_TRUE(thread->undo());
  settle();
  EXPECT_TRUE(made->is_deleted());
  EXPECT_EQ(window_row_of(table(), made), -1);
  EXPECT_EQ(store->GetQItem("Road")->get_collection("Activities")->GetItemsNo(), count_before);
  ASSERT_GE(group_row_of(l3), 0);
  EXPECT_EQ(presenter()->row(group_row_of(l3)).height, height_before);
}

TEST_F(Gantt_tools_control, TheSamplesActivityListTakesActivitiesButNoDescriptions) {
  qItem* a = shown_activity(0);
  ASSERT_NE(a, nullptr);
  CDrawArea& area = container()->get_draw_area();
  area.set_default_tool(gantt_tool::insert_description);
  auto* describe = dynamic_cast<Gantt_description_insert_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_description));
  ASSERT_NE(describe, nullptr);
  const Vu_rect bar = device_rect(*bar_of(a));
  const std::size_t undo_before = thread->store_state->undo_count();
  drag({bar.right + 40, bar.top + 1}, {});
  EXPECT_EQ(describe->last_created(), nullptr);
  EXPECT_EQ(describe->last_error(), "the data set is grouped or typed");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  area.set_default_tool(gantt_tool::insert_activity);
  auto* insert = dynamic_cast<Gantt_insert_activity_tool*>(
      Graph_resources::get_instance().GetGraphicsManager().GetTool(gantt_tool::insert_activity));
  ASSERT_NE(insert, nullptr);
  drag({bar.right + 40, bar.top + 1}, {});
  EXPECT_EQ(insert->last_class(), gantt_data_class::activity_list);
  ASSERT_NE(insert->last_created(), nullptr) << insert->last_error();
  EXPECT_EQ(insert->last_expression(), Gantt_insert_activity_tool::default_add_task);
}

}  // namespace
