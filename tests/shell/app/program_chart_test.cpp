// The sample's time-location chart in the real kavra.exe: chosen in the
// explorer's tree under its project's charts with the real mouse and keys, it
// shows its page with the chart control,
// and a line dragged with the real mouse is followed from the store's
// change stream (the project is then changed and asks to be saved on closing);
// Ctrl+C copies the line's row with its picture.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <thread>

#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/screen_shot.h"
#include "support/tree_view.h"
#include "support/clipboard_text.h"

namespace {

using namespace kavra_test;

// The chart's layout: 16 pixels of margin around a plot whose width holds
// the project's dates with a day more on either side, and whose height holds
// the chart's locations.
constexpr int margin = 16;
// The sample chart page's chart control.
constexpr int chart_control_id = 5401;

// The sample chart's histogram band under its locations, in pixels.
constexpr int band = 120;

// Where the sample road's site clearing (4 March 8:00 at 0 m to 6 March 17:00
// at 600 m) runs half-way, in a chart of that client size; the plot runs from
// 3 March to 1 May (59 days) across and 0 to 3600 m down, over the band.
POINT middle_of_clearing(const RECT& client) {
  const double width = client.right - 2 * margin, height = client.bottom - 2 * margin - band;
  const double minutes = (1920.0 + 5340.0) / 2, metres = 300.0;
  return {margin + static_cast<LONG>(minutes * width / (59.0 * 1440)), margin + static_cast<LONG>(metres * height / 3600)};
}

// Where the road's base course (7 March 8:00 at 0 m to 13 March 17:00 at
// 600 m) runs half-way, as middle_of_clearing.
POINT middle_of_base_course(const RECT& client) {
  const double width = client.right - 2 * margin, height = client.bottom - 2 * margin - band;
  const double minutes = (6240.0 + 15420.0) / 2, metres = 300.0;
  return {margin + static_cast<LONG>(minutes * width / (59.0 * 1440)), margin + static_cast<LONG>(metres * height / 3600)};
}

// A left click with Shift held, as the user makes it.
void shift_click_screen(POINT at) {
  wait_out_double_click(at);
  INPUT in[5] = {};
  in[0].type = in[4].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[4].ki.wVk = VK_SHIFT;
  in[4].ki.dwFlags = KEYEVENTF_KEYUP;
  in[1] = mouse_input(at, MOUSEEVENTF_MOVE);
  in[2] = mouse_input(at, MOUSEEVENTF_LEFTDOWN);
  in[3] = mouse_input(at, MOUSEEVENTF_LEFTUP);
  ::SendInput(5, in, sizeof(INPUT));
}

class KavraChart : public Kavra_program {
protected:
  // The road's charts chosen in the explorer's tree with a click, opened with
  // Right and the chart taken with Down: its page shows the chart control.
  void open_road_chart(Kavra_process& p, HWND& main, HWND& chart, RECT& area) {
    HWND client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    HWND frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    HWND tree = tree_view_test::find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    const auto node_named = [&](HTREEITEM under, const std::string& name) {
      HTREEITEM found = nullptr;
      for (const auto& [text, node] : tree_view_test::remote_nodes_below(tree, p.id(), under))
        if (text == name) found = node;
      return found;
    };
    HTREEITEM road = node_named(nullptr, "Road");
    ASSERT_NE(road, nullptr) << "the project is not listed in the explorer";
    HTREEITEM charts = node_named(road, "TimeLocationCharts");
    ASSERT_NE(charts, nullptr) << "the project's charts are not listed in the explorer";
    ASSERT_NE(node_named(charts, "RoadChart"), nullptr);
    ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(charts));
    const RECT at = tree_view_test::remote_item_screen_rect(tree, p.id(), charts);
    ASSERT_LT(at.left, at.right);
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
    ASSERT_TRUE(wait_trace("idle:"));
    click_screen({(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    ASSERT_TRUE(wait_until([&] {
      return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) == charts;
    }));
    press({VK_RIGHT});
    press({VK_DOWN});
    ASSERT_TRUE(wait_trace("time-location chart shown: RoadChart, 37 rows")) << trace_text();
    // the chart, not the time axis over it (both drawing controls); the
    // largest shown, when a panel shows the chart's page too
    const auto find_chart = [frame] {
      struct Search {
        HWND found = nullptr;
        LONG area = -1;
      } search;
      ::EnumChildWindows(
          frame,
          [](HWND w, LPARAM l) -> BOOL {
            char name[64] = {};
            ::GetClassNameA(w, name, sizeof name);
            if (std::string_view(name) != "VQDrawingControl" || ::GetDlgCtrlID(w) != chart_control_id) return TRUE;
            auto* s = reinterpret_cast<Search*>(l);
            RECT r{};
            ::GetClientRect(w, &r);
            const LONG area = ::IsWindowVisible(w) ? r.right * r.bottom : 0;
            if (area > s->area) {
              s->found = w;
              s->area = area;
            }
            return TRUE;
          },
          reinterpret_cast<LPARAM>(&search));
      return search.found;
    };
    for (int i = 0; i < 200 && !(chart = find_chart()); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_NE(chart, nullptr);
    ASSERT_TRUE(wait_until([&] { return ::IsWindowVisible(chart) != FALSE; }));
    ::GetClientRect(chart, &area);
    ASSERT_GT(area.right, 4 * margin);
    ASSERT_GT(area.bottom, 4 * margin);
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
    ASSERT_TRUE(wait_trace("idle:"));
    if (HWND largest = find_chart()) chart = largest;
    ::GetClientRect(chart, &area);
  }
};

// The road's charts chosen in the explorer's tree with a click, opened with
// Right and the chart taken with Down: its page holds the chart control with
// a line per activity; the clearing's line dragged with the real mouse writes
// its activity, and the chart follows the store's change.
TEST_F(KavraChart, TheRoadsChartOpensFromTheExplorerAndFollowsALineDraggedWithTheMouse) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, chart = nullptr;
  RECT area{};
  ASSERT_NO_FATAL_FAILURE(open_road_chart(p, main, chart, area));

  POINT from = middle_of_clearing(area), to{from.x + 40, from.y + 30};
  ::ClientToScreen(chart, &from);
  ::ClientToScreen(chart, &to);
  drag_screen(from, {{from.x + 10, from.y + 8}, {from.x + 25, from.y + 18}}, to);
  EXPECT_TRUE(wait_trace("time-location chart followed: 1 rows")) << trace_text();
  EXPECT_TRUE(p.running());

  // Ctrl+C puts the picture of the drawing (the dragged line selected) on the
  // clipboard, and beside it the line's row in the store's format
  if (::OpenClipboard(nullptr)) {
    ::EmptyClipboard();
    ::CloseClipboard();
    press({VK_CONTROL, 'C'});
    EXPECT_TRUE(wait_until([] { return ::IsClipboardFormatAvailable(CF_ENHMETAFILE) != FALSE; }))
        << "no picture on the clipboard";
    const UINT items = ::RegisterClipboardFormatA("Velor Store Data");
    EXPECT_TRUE(wait_until([items] { return ::IsClipboardFormatAvailable(items) != FALSE; }))
        << "no row on the clipboard";
  }

  // the moved activity is a change of the project
  close_unsaved(p);
}

// Two lines selected with the real mouse (a click, then a click with Shift
// held) and a right click on one of them: the menu offers the operations of
// both lines first, and its first one, "Move one day later", moves both
// activities; the chart follows the store's change.
TEST_F(KavraChart, TwoSelectedLinesMoveTogetherByTheirMenusFirstOperation) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, chart = nullptr;
  RECT area{};
  ASSERT_NO_FATAL_FAILURE(open_road_chart(p, main, chart, area));
  POINT first = middle_of_clearing(area), second = middle_of_base_course(area);
  ::ClientToScreen(chart, &first);
  ::ClientToScreen(chart, &second);
  click_screen(first);
  shift_click_screen(second);
  ASSERT_TRUE(wait_trace("idle:"));
  right_click_screen(second);
  HWND menu = p.wait_window_if("#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }, 10s);
  RECT now{};
  ::GetClientRect(chart, &now);
  RECT w{};
  ::GetWindowRect(chart, &w);
  ASSERT_NE(menu, nullptr) << "no menu " << now.right << "x" << now.bottom << " at " << w.left << "," << w.top
                           << " visible " << ::IsWindowVisible(chart) << " first " << first.x << "," << first.y
                           << " second " << second.x << "," << second.y;
  std::this_thread::sleep_for(200ms);  // the menu's loop takes the keys
  press({VK_HOME});
  press({VK_RETURN});
  for (int i = 0; i < 100 && ::IsWindowVisible(menu); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindowVisible(menu));
  EXPECT_TRUE(wait_trace("time-location chart followed: 2 rows")) << trace_text();
  EXPECT_TRUE(p.running());
  // the moved activities are a change of the project
  close_unsaved(p);
}

// The chart's page as it opens, with a line per activity; on a display
// (KAVRA_SHOT_OUT names the file) it is kept as a picture.
TEST_F(KavraChart, TheRoadsChartPageShowsItsLines) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, chart = nullptr;
  RECT area{};
  ASSERT_NO_FATAL_FAILURE(open_road_chart(p, main, chart, area));
  // the crews' histogram under the locations
  EXPECT_TRUE(wait_trace("histogram band shown: Crews by week")) << trace_text();
  const char* out = std::getenv("KAVRA_SHOT_OUT");
  RECT shown{};
  ::GetWindowRect(::GetParent(chart), &shown);
  screen_shot::Shot shot = screen_shot::take(shown);
  // what was drawn may still be on its way to the display
  for (int i = 0; i < 20; ++i) {
    ::Sleep(200);
    screen_shot::Shot next = screen_shot::take(shown);
    const bool same = next.rgb == shot.rgb;
    shot = std::move(next);
    if (same) break;
  }
  if (out && *out) {
    ASSERT_TRUE(screen_shot::save(shot, out)) << out;
    const COLORREF line = RGB(0x20, 0x50, 0xA0);
    int drawn = 0;
    for (int y = 0; y < shot.h; ++y)
      for (int x = 0; x < shot.w; ++x) drawn += shot.at(x, y) == line ? 1 : 0;
    EXPECT_GT(drawn, 200) << "the chart's lines show";
  }
  close_and_wait(p);
}

}  // namespace
