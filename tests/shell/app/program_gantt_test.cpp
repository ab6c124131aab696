// The real kavra.exe's Gantt column used with the mouse as a user uses it: a
// right click in the chart opens the column's menu, whose tools then insert an
// activity at a click and link two bars by a drag; Ctrl+Z and Ctrl+Y take them
// back and bring them again, and the saved project holds them when it is
// opened again.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <source_location>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/status_bar_text.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;
using status_bar_test::remote_pane_text;

constexpr int copy_table_command = 1037;  // "Copy data to clipboard"

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
    at = end + 1;
  }
  return out;
}

std::string first_field(const std::string& line) { return line.substr(0, line.find('\t')); }

// Days since 1.1.2000 of a date.
double days_from_civil(int y, int m, int d) {
  y -= m <= 2;
  const int era = (y >= 0 ? y : y - 399) / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468 - 10957;  // 10957: 1.1.2000 from 1.1.1970
}

class KavraGantt : public Kavra_program {
protected:
  void open(Kavra_process& p) {
    ASSERT_TRUE(p.started());
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    process = &p;
    main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    sheet = tree_view_test::find_descendant(main, "SpreadsheetWndClass");
    status = tree_view_test::find_descendant(main, "msctls_statusbar32");
    ASSERT_NE(sheet, nullptr);
    ASSERT_NE(status, nullptr);
    // the whole screen: the chart shows beside the text columns
    ::ShowWindow(main, SW_MAXIMIZE);
    HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
    HWND frame = ::GetWindow(client, GW_CHILD);
    ASSERT_NE(frame, nullptr);
    ::SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(frame), 0);
    ::SetForegroundWindow(main);
    ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
    // the waits on the program go through its keyboard input
    if (!timed_work) {
      input.emplace(main);
      ASSERT_TRUE(input->joined());
    }
    settle();
  }
  // The program has taken the input sent with SendInput and what was posted
  // to its windows. With `timed_work` a pause stands for it: a key that the
  // wait lets go would reach the tools, and the pause also covers what the
  // program's timers do on the way.
  void settle(std::source_location from = std::source_location::current()) {
    if (timed_work) {
      std::this_thread::sleep_for(400ms);
      ::SendMessageA(sheet, WM_NULL, 0, 0);
      return;
    }
    ASSERT_TRUE(input && input->taken()) << "from line " << from.line() << "\n" << trace_text();
  }
  POINT screen(int x, int y) const {
    POINT p{x, y};
    ::ClientToScreen(sheet, &p);
    return p;
  }
  // What the status bar shows of the position under the mouse at a point of
  // the table: the day (with its time) and the logical point; nothing
  // outside the chart.
  struct Position {
    double day = 0;  // days since 1.1.2000
    int lx = 0, ly = 0;
  };
  std::optional<Position> position_at_pane() {
    const std::string text = remote_pane_text(status, process->id(), 1);
    static const std::regex shown(
        R"(([0-9]{2})\.([0-9]{2})\.([0-9]{2}) ([0-9]{2}):([0-9]{2}),    \((-?[0-9]+),(-?[0-9]+)\))");
    std::smatch m;
    if (!std::regex_match(text, m, shown)) return std::nullopt;
    Position out;
    out.day = days_from_civil(2000 + std::stoi(m[3]), std::stoi(m[2]), std::stoi(m[1])) +
              (std::stoi(m[4]) * 60 + std::stoi(m[5])) / 1440.0;
    out.lx = std::stoi(m[6]);
    out.ly = std::stoi(m[7]);
    return out;
  }
  std::string table_text() {
    ::SendMessageA(sheet, WM_COMMAND, copy_table_command, 0);
    settle();
    return clipboard_text();
  }
  std::string copied_row() {
    if (::OpenClipboard(nullptr)) {
      ::EmptyClipboard();
      ::CloseClipboard();
    }
    press({VK_CONTROL, 'C'});
    settle();
    const std::vector<std::string> l = lines_of(clipboard_text());
    return l.size() >= 2 ? l[1] : std::string();
  }

  // The day under the mouse moved to a point of the table, as the status bar
  // shows it once the program took the move.
  std::optional<double> day_under_mouse(int x, int y) {
    INPUT in = mouse_input(screen(x, y), MOUSEEVENTF_MOVE);
    ::SendInput(1, &in, sizeof(INPUT));
    if (timed_work) {
      std::this_thread::sleep_for(80ms);
      ::SendMessageA(sheet, WM_NULL, 0, 0);
    } else {
      EXPECT_TRUE(input->taken());
    }
    const auto at = position_at_pane();
    return at ? std::optional<double>(at->day) : std::nullopt;
  }
  // Where the chart lies along the table's rows and which day each of its
  // pixel columns shows: read once the program is open, from its right end
  // leftwards.
  void measure_chart() {
    RECT client{};
    ::GetClientRect(sheet, &client);
    int left = -1, right = -1;
    for (int x = client.right - 3; x >= 0; x -= 6) {
      const bool in = day_under_mouse(x, chart_y).has_value();
      if (in && right < 0) right = x;
      if (!in && right >= 0) break;
      if (in) left = x;
    }
    ASSERT_GT(right - left, 60) << left << ".." << right;
    const auto a = day_under_mouse(left + 2, chart_y), b = day_under_mouse(right - 2, chart_y);
    ASSERT_TRUE(a && b && *b > *a);
    chart_left = left + 2;
    chart_right = right - 2;
    left_day = *a;
    days_per_pixel = (*b - *a) / (chart_right - chart_left);
  }
  // The table's pixel column that shows `day` (days since 1.1.2000, a time
  // of day as its fraction).
  [[nodiscard]] int x_of_day(double day) const {
    const int x = chart_left + static_cast<int>(std::lround((day - left_day) / days_per_pixel));
    return x >= chart_left && x <= chart_right ? x : -1;
  }
  // The line Ctrl+C copies of the row under a click at a point of the table.
  std::string row_clicked(int x, int y) {
    click_screen(screen(x, y));
    settle();
    const std::string row = copied_row();
    press({VK_ESCAPE});  // no editor opens for a second click on the row
    return row;
  }
  // The rows' tops, found by clicks down the Name column: each row's first
  // field and the first pixel row found on it.
  std::vector<std::pair<std::string, int>> row_tops(int from, int to) {
    std::vector<std::pair<std::string, int>> out;
    for (int y = from; y < to; y += 3) {
      const std::string name = first_field(row_clicked(name_x, y));
      if (!name.empty() && (out.empty() || out.back().first != name)) out.emplace_back(name, y);
    }
    return out;
  }
  int top_of(const std::string& name) {
    for (const auto& [n, y] : tops)
      if (n == name) return y;
    return -1;
  }
  // A point on the bar of the activity named `name` at `day`: a click there
  // selects the activity's row (after a click on the first row).
  std::optional<POINT> bar_point(const std::string& name, double day) {
    const int x = x_of_day(day), top = top_of(name);
    if (x < 0 || top < 0) return std::nullopt;
    for (int y = top; y < top + 16; y += 3) {
      row_clicked(name_x, tops.front().second + 6);
      if (first_field(row_clicked(x, y)) == name) return POINT{x, y + 2};
    }
    return std::nullopt;
  }
  // Opens the chart's menu with a right click at a point of the table and
  // chooses the item `from_end` places before its last one (the column's
  // tools end the menu: pointer, insert activity, link, description,
  // description over a range).
  bool choose_tool(POINT at, int from_end) {
    right_click_screen(screen(at.x, at.y));
    HWND menu = process->wait_window_if("#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }, 10s);
    if (!menu) return false;
    // the menu's loop takes the keys
    if (timed_work)
      std::this_thread::sleep_for(200ms);
    else if (!input->taken())
      return false;
    press({VK_END});
    for (int k = 0; k < from_end; ++k) press({VK_UP});
    press({VK_RETURN});
    for (int i = 0; i < 100 && ::IsWindowVisible(menu); ++i) std::this_thread::sleep_for(50ms);
    settle();
    return !::IsWindowVisible(menu);
  }
  // How many lines of the whole table start with `name` and a tab.
  std::size_t rows_named(const std::string& name) {
    std::size_t n = 0;
    for (const std::string& line : lines_of(table_text()))
      if (line.rfind(name + "\t", 0) == 0) ++n;
    return n;
  }
  void save(const std::string& project) {
    ::DeleteFileA(trace.c_str());
    press({VK_CONTROL, 'S'});
    ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
  }
  // The saved project opened again with `code` run by /e: the code names an
  // unknown item, and so fails the run, when a check of it fails.
  bool reopened_passes(const std::string& project, const std::string& code) {
    Kavra_process check(exe, "\"" + project + "\" /e \"" + code + "\" /q", dir + "\\check.txt", errors);
    return check.wait_exit(60s) == 0;
  }

  // The whole table's line of the activity named `name`, empty when none.
  std::string line_of(const std::string& name) {
    for (const std::string& line : lines_of(table_text()))
      if (line.rfind(name + "\t", 0) == 0) return line;
    return {};
  }
  // Ctrl+Z gives the activity's line back as it was before the change, Ctrl+Y
  // as the change left it.
  void expect_undo_and_redo(const std::string& name, const std::string& before, const std::string& after) {
    press({VK_CONTROL, 'Z'});
    settle();
    EXPECT_EQ(line_of(name), before);
    press({VK_CONTROL, 'Y'});
    settle();
    EXPECT_EQ(line_of(name), after);
  }
  // The first and last pixel rows on which a click at `day` hits the bar of
  // the activity named `name`; the bar is left selected.
  std::optional<std::pair<int, int>> bar_rows(const std::string& name, double day) {
    const int x = x_of_day(day), top = top_of(name);
    if (x < 0 || top < 0) return std::nullopt;
    int first = -1, last = -1;
    for (int y = top; y < top + 20; y += 2) {
      row_clicked(name_x, tops.front().second + 6);
      if (first_field(row_clicked(x, y)) != name) {
        if (first >= 0) break;
        continue;
      }
      if (first < 0) first = y;
      last = y;
    }
    if (first < 0) return std::nullopt;
    row_clicked(name_x, tops.front().second + 6);
    row_clicked(x, (first + last) / 2);
    return std::pair<int, int>{first, last};
  }
  // Whether a click at a point of the table hits the bar of the activity
  // named `name` (its row was not selected before).
  bool hits_bar(const std::string& name, int x, int y) {
    row_clicked(name_x, tops.front().second + 6);
    return first_field(row_clicked(x, y)) == name;
  }
  // The first and last pixel columns of the bar of `name` on the pixel row
  // `y`, from a column `inside` it, found by halving.
  std::pair<int, int> bar_columns(const std::string& name, int inside, int y) {
    int hit = inside, miss = inside + 60;
    while (miss - hit > 1) {
      const int mid = (hit + miss) / 2;
      (hits_bar(name, mid, y) ? hit : miss) = mid;
    }
    const int last = hit;
    hit = inside;
    miss = inside - 60;
    while (hit - miss > 1) {
      const int mid = (hit + miss) / 2;
      (hits_bar(name, mid, y) ? hit : miss) = mid;
    }
    return {hit, last};
  }
  // A left-button drag through the points of the table, with the button held
  // at the last one for `hold` while the mouse trembles there, as a hand does.
  void drag_table(std::initializer_list<POINT> path, std::chrono::milliseconds hold = 0ms) {
    std::vector<POINT> at;
    for (POINT p : path) at.push_back(screen(p.x, p.y));
    const auto send = [](INPUT in) {
      ::SendInput(1, &in, sizeof(INPUT));
      std::this_thread::sleep_for(120ms);
    };
    send(mouse_input(at.front(), MOUSEEVENTF_MOVE));
    send(mouse_input(at.front(), MOUSEEVENTF_LEFTDOWN));
    for (POINT p : at) send(mouse_input(p, MOUSEEVENTF_MOVE));
    for (auto waited = 0ms; waited < hold; waited += 120ms) {
      const int odd = (waited.count() / 120) % 2;
      send(mouse_input(POINT{at.back().x - odd, at.back().y}, MOUSEEVENTF_MOVE));
    }
    send(mouse_input(at.back(), MOUSEEVENTF_MOVE));
    send(mouse_input(at.back(), MOUSEEVENTF_LEFTUP));
    settle();
  }
  std::vector<std::string> names_in_order() {
    std::vector<std::string> out;
    for (const std::string& line : lines_of(table_text())) out.push_back(first_field(line));
    return out;
  }

  static constexpr int name_x = 60;
  int chart_y = 150;
  int chart_left = 0, chart_right = 0;
  double left_day = 0, days_per_pixel = 1;
  std::vector<std::pair<std::string, int>> tops;
  Kavra_process* process = nullptr;
  HWND main = nullptr, sheet = nullptr, status = nullptr;
  std::optional<Joined_input> input;
  // the view scrolls on its own while a bar is held at its edge
  bool timed_work = false;
};

constexpr const char* first_activity = "Site clearing, section 1";  // 4.3.2024 to 6.3.2024
constexpr const char* third_activity = "Sub-base, section 1";       // 14.3.2024 to 19.3.2024
const double march_4 = days_from_civil(2024, 3, 4);

// The menu's tools, counted back from its last item.
constexpr int pointer_item = 4, insert_activity_item = 3, link_item = 2, description_item = 1, description_range_item = 0;

// The saved project as the next run reads it: the activity named `name` of the
// road, its start and finish less the first activity's start (4.3.2024 8:00).
struct Saved_activity {
  bool found = false;
  double start = 0, finish = 0;
  double start_day = 0, finish_day = 0;  // the store's own day numbers
  std::int32_t place = -1;               // its place in the road's activities
  double duration = 0;
  std::string location;
  int descriptions = 0;
};
Saved_activity saved_activity(const std::string& project, const std::string& name) {
  Saved_activity out;
  kernel::Store_archive archive;
  if (archive.open(project, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return out;
  kernel::qStore& store = archive.store();
  const kernel::qItem* first = store.GetQItem("A11");
  const kernel::qCollection* all = store.GetQItem("Road")->get_collection("Activities");
  for (std::int32_t i = 0; first && i < all->GetItemsNo(); ++i) {
    const kernel::qItem* a = all->GetItemAtPos(i);
    if (!a || a->is_deleted() || a->get_property_str("Name") != name) continue;
    out.found = true;
    out.start = a->get_property_date("Start").days - first->get_property_date("Start").days;
    out.finish = a->get_property_date("Finish").days - first->get_property_date("Start").days;
    out.start_day = a->get_property_date("Start").days;
    out.finish_day = a->get_property_date("Finish").days;
    out.place = i;
    out.duration = a->get_property_num("Duration");
    const kernel::qItem* at = a->get_property_item("Location");
    out.location = at ? at->get_property_str("Name") : std::string();
    if (const kernel::qCollection* d = a->get_collection("Descriptions")) out.descriptions = d->GetItemsNo();
  }
  return out;
}

// The road's links in the saved project: predecessor and successor codes.
std::vector<std::pair<std::string, std::string>> saved_links(const std::string& project) {
  std::vector<std::pair<std::string, std::string>> out;
  kernel::Store_archive archive;
  if (archive.open(project, windows_path(build_folder() + "/bin"), 0) != kernel::open_loaded) return out;
  const kernel::qCollection* links = archive.store().GetQItem("Road")->get_collection("Links");
  for (std::int32_t i = 0; i < links->GetItemsNo(); ++i) {
    const kernel::qItem* k = links->GetItemAtPos(i);
    if (!k || k->is_deleted()) continue;
    const kernel::qItem* from = k->get_property_item("Predecessor");
    const kernel::qItem* to = k->get_property_item("Successor");
    out.emplace_back(from ? from->get_property_str("Name") : "", to ? to->get_property_str("Name") : "");
  }
  return out;
}

// The chart's menu, opened by a right click in an empty place of the first
// activity's row, chooses the insert tool; a click there makes a new activity
// on the clicked day, in the row after the clicked one. Ctrl+Z takes it away,
// Ctrl+Y brings it back, and the saved project holds it when it is opened
// again.
TEST_F(KavraGantt, TheMenusInsertToolMakesAnActivityOnTheClickedDayThatUndoRedoAndSaveKeep) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const std::string project = sample_copy("insert.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  ASSERT_GE(top_of(first_activity), 0) << trace_text();
  // 12.3.2024 at noon, a week after the first activity's bar ends
  const POINT click{x_of_day(march_4 + 8.5), top_of(first_activity) + 4};
  ASSERT_GT(click.x, 0);
  const std::vector<std::string> before = lines_of(table_text());
  ASSERT_EQ(rows_named("New activity"), 0u);

  ASSERT_TRUE(choose_tool(click, insert_activity_item)) << "no menu";
  click_screen(screen(click.x, click.y));
  settle();
  std::vector<std::string> now = lines_of(table_text());
  ASSERT_EQ(now.size(), before.size() + 1);
  // one insertion ends the tool: a click adds nothing more
  click_screen(screen(click.x + 40, click.y));
  settle();
  EXPECT_EQ(lines_of(table_text()), now);
  // a click that closes the menu is the menu's: the tool chosen again still waits
  ASSERT_TRUE(choose_tool(click, insert_activity_item)) << "no menu";
  right_click_screen(screen(click.x + 40, click.y));
  HWND menu = process->wait_window_if("#32768", [](HWND w) { return ::IsWindowVisible(w) != FALSE; }, 10s);
  ASSERT_NE(menu, nullptr);
  std::this_thread::sleep_for(200ms);
  click_screen(screen(click.x - 30, click.y));  // beside the menu, which opens rightwards
  for (int i = 0; i < 100 && ::IsWindowVisible(menu); ++i) std::this_thread::sleep_for(50ms);
  settle();
  EXPECT_FALSE(::IsWindowVisible(menu));
  EXPECT_EQ(lines_of(table_text()), now);
  ASSERT_TRUE(choose_tool(click, pointer_item)) << "no menu";
  const auto row = std::find_if(now.begin(), now.end(), [](const std::string& l) { return l.rfind("New activity\t", 0) == 0; });
  ASSERT_NE(row, now.end());
  EXPECT_EQ(*row, "New activity\t3/12/2024\t3/12/2024\t");
  ASSERT_NE(row, now.begin());
  EXPECT_EQ(first_field(*(row - 1)), first_activity);
  // the section's dates still run from its first start to its last finish
  EXPECT_EQ(now.at(1), before.at(1));
  // its bar lies on the clicked day in its own row, found with the pointer
  ASSERT_TRUE(choose_tool(click, pointer_item)) << "no menu";
  tops = row_tops(36, 100);
  EXPECT_TRUE(bar_point("New activity", march_4 + 8.5).has_value());

  // one Ctrl+Z takes the activity away, Ctrl+Y brings it back
  press({VK_CONTROL, 'Z'});
  settle();
  EXPECT_EQ(lines_of(table_text()), before);
  press({VK_CONTROL, 'Y'});
  settle();
  EXPECT_EQ(lines_of(table_text()), now);
  EXPECT_TRUE(bar_point("New activity", march_4 + 8.5).has_value());

  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity made = saved_activity(project, "New activity");
  ASSERT_TRUE(made.found);
  EXPECT_DOUBLE_EQ(made.start, 8.0);  // 12.3. 8:00
  EXPECT_DOUBLE_EQ(made.finish, 8.0 + 9.0 / 24);
  EXPECT_EQ(made.location, "Section 1");
  EXPECT_TRUE(reopened_passes(project,
                              "If Road.Activities.Item(Road.Activities.Count).Name <> \\\"New activity\\\" Or "
                              "Road.Activities.Item(Road.Activities.Count).Location.Name <> \\\"Section 1\\\" Then "
                              "x = NotInserted.Name"))
      << error_text();
}

// A right click on an activity's row offers, after the table's own entries,
// the operations the sample defines for activities and, through the
// activity's section, for sections: "Mark as complete", "Shift one day
// later", the "Colour" sub-menu, then "Lengthen section by 100 m". Choosing
// "Shift one day later" moves the activity by a day as one undo step, and
// the saved project holds it.
TEST_F(KavraGantt, ARowsUserOperationRunsFromItsMenuAsOneUndoStep) {
  const std::string project = sample_copy("operation.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  tops = row_tops(36, 80);
  ASSERT_GE(top_of(first_activity), 0) << trace_text();
  const std::string before = line_of(first_activity);
  ASSERT_FALSE(before.empty());

  constexpr int shift_item = 2;  // before "Colour" and the section's operation
  ASSERT_TRUE(choose_tool({name_x, top_of(first_activity) + 4}, shift_item)) << "no menu";
  const std::string after = line_of(first_activity);
  EXPECT_NE(after, before);
  EXPECT_NO_FATAL_FAILURE(expect_undo_and_redo(first_activity, before, after));

  ASSERT_NO_FATAL_FAILURE(save(project));
  const Saved_activity saved = saved_activity(project, first_activity);
  ASSERT_TRUE(saved.found);
  const double day_zero = 36526;  // 1.1.2000 as the store counts days
  EXPECT_NEAR(saved.start_day, day_zero + march_4 + 1 + 8.0 / 24, 1e-6);
  EXPECT_NEAR(saved.finish_day - saved.start_day, (6 - 4) + 9.0 / 24, 1e-6);
}

// The menu's link tool: a drag from near the end of one bar to near the start
// of another links the two activities, finish to start; Ctrl+Z takes the
// link away, Ctrl+Y brings it back, and the saved project keeps its ends.
TEST_F(KavraGantt, TheMenusLinkToolLinksTwoBarsByADragThatUndoRedoAndSaveKeep) {
  const std::string project = sample_copy("link.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 110);
  const auto from = bar_point(first_activity, march_4 + 2.2);  // 6.3. early
  const auto to = bar_point(third_activity, march_4 + 10.5);   // 14.3. at noon
  ASSERT_TRUE(from && to) << trace_text();
  const auto links_before = saved_links(project);
  ASSERT_FALSE(links_before.empty());
  const std::pair<std::string, std::string> made{first_activity, third_activity};
  ASSERT_EQ(std::count(links_before.begin(), links_before.end(), made), 0);

  // the menu opens at a right click on the bar, which stays where it was
  ASSERT_TRUE(choose_tool(*from, link_item)) << "no menu";
  drag_screen(screen(from->x, from->y), {screen(from->x + 6, from->y + 6), screen((from->x + to->x) / 2, (from->y + to->y) / 2)},
              screen(to->x, to->y));
  settle();
  ASSERT_NO_FATAL_FAILURE(save(project));
  auto links = saved_links(project);
  EXPECT_EQ(links.size(), links_before.size() + 1);
  EXPECT_EQ(std::count(links.begin(), links.end(), made), 1);
  EXPECT_EQ(saved_activity(project, first_activity).start, 0.0);  // no bar moved

  press({VK_CONTROL, 'Z'});
  settle();
  ASSERT_NO_FATAL_FAILURE(save(project));
  EXPECT_EQ(saved_links(project), links_before);
  press({VK_CONTROL, 'Y'});
  settle();
  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  links = saved_links(project);
  EXPECT_EQ(links.size(), links_before.size() + 1);
  EXPECT_EQ(std::count(links.begin(), links.end(), made), 1);
  EXPECT_TRUE(reopened_passes(project,
                              "If Road.Links.Item(Road.Links.Count).Predecessor.Name <> \\\"" +
                                  std::string(first_activity) + "\\\" Or Road.Links.Item(Road.Links.Count).Successor.Name <> \\\"" +
                                  third_activity + "\\\" Or Road.Links.Item(Road.Links.Count).LinkType <> 0 Then x = NotLinked.Name"))
      << error_text();
}

// The sample's Gantt lists activities grouped by their location, which takes
// no descriptions: both description tools of the menu leave the project as
// it was, and the program goes on.
TEST_F(KavraGantt, TheDescriptionToolsMakeNoDescriptionInTheSamplesGroupedList) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const std::string project = sample_copy("describe.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  ASSERT_GE(top_of(first_activity), 0);
  const POINT at{x_of_day(march_4 + 4.5), top_of(first_activity) + 4};
  ASSERT_GT(at.x, 0);
  const std::vector<std::string> before = lines_of(table_text());
  ASSERT_TRUE(choose_tool(at, description_item)) << "no menu";
  click_screen(screen(at.x, at.y));
  settle();
  EXPECT_EQ(lines_of(table_text()), before);
  ASSERT_TRUE(choose_tool(at, description_range_item)) << "no menu";
  drag_screen(screen(at.x, at.y), {screen(at.x + 10, at.y)}, screen(at.x + 30, at.y));
  settle();
  EXPECT_EQ(lines_of(table_text()), before);
  EXPECT_TRUE(p.running());
  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  EXPECT_EQ(saved_activity(project, first_activity).descriptions, 0);
}

}  // namespace

namespace {

// The saved activity's dates checked by a Basic run of the reopened project:
// whole days of its start and finish.
std::string dates_check(const std::string& code, const Saved_activity& a) {
  return "If Int(" + code + ".Start) <> " + std::to_string(static_cast<long>(std::floor(a.start_day))) + " Or Int(" + code +
         ".Finish) <> " + std::to_string(static_cast<long>(std::floor(a.finish_day))) + " Then x = DatesDiffer.Name";
}

bool starts_with(const std::string& line, const std::string& head) { return line.rfind(head, 0) == 0; }

// A bar dragged along time by three days and a third: its activity moves by
// three whole days, start and finish; the table and the row Ctrl+C copies
// show it; Ctrl+Z and Ctrl+Y take it back and bring it again, and the saved
// project holds it.
TEST_F(KavraGantt, ABarDraggedAlongTimeMovesItsActivityByWholeDaysThatUndoRedoAndSaveKeep) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const std::string project = sample_copy("move.vsp");
  const Saved_activity was = saved_activity(project, first_activity);
  ASSERT_TRUE(was.found);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  const auto bar = bar_point(first_activity, march_4 + 1.0);
  ASSERT_TRUE(bar) << trace_text();
  const std::string before = line_of(first_activity);
  ASSERT_TRUE(starts_with(before, std::string(first_activity) + "\t3/4/2024\t3/6/2024\t")) << before;

  const int to = x_of_day(march_4 + 1.0 + 3.3);
  ASSERT_GT(to, 0);
  drag_table({*bar, {bar->x + 6, bar->y}, {to, bar->y}});
  const std::string moved = line_of(first_activity);
  EXPECT_TRUE(starts_with(moved, std::string(first_activity) + "\t3/7/2024\t3/9/2024\t")) << moved;
  EXPECT_EQ(copied_row(), moved);

  expect_undo_and_redo(first_activity, before, moved);

  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity now = saved_activity(project, first_activity);
  EXPECT_NEAR(now.start_day, was.start_day + 3, 1e-6);
  EXPECT_NEAR(now.finish_day, was.finish_day + 3, 1e-6);
  EXPECT_EQ(now.location, was.location);
  EXPECT_TRUE(reopened_passes(project, dates_check("A11", now))) << error_text();
}

// A selected bar's right end dragged two days later moves its finish and
// keeps its start; then its left end dragged two days earlier moves its
// start and keeps the new finish. Each step goes with Ctrl+Z and comes
// again with Ctrl+Y, and the saved project holds both.
TEST_F(KavraGantt, ASelectedBarsEndsStretchItsActivityThatUndoRedoAndSaveKeep) {
  const std::string project = sample_copy("size.vsp");
  const Saved_activity was = saved_activity(project, first_activity);
  ASSERT_TRUE(was.found);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  const std::string name = first_activity;
  const std::string before = line_of(name);
  ASSERT_TRUE(starts_with(before, name + "\t3/4/2024\t3/6/2024\t")) << before;

  const struct {
    bool right;         // which end is pressed
    double by;          // how far it is dragged, in days
    const char* dates;  // the table's start and finish after the drop
  } steps[] = {
      {true, 2.2, "\t3/4/2024\t3/8/2024\t"},
      {false, -2.2, "\t3/2/2024\t3/8/2024\t"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.dates);
    const int inside = x_of_day(march_4 + 1.5);
    const auto rows = bar_rows(name, march_4 + 1.5);
    ASSERT_TRUE(rows) << trace_text();
    const int y = (rows->first + rows->second) / 2;
    const auto [left, right] = bar_columns(name, inside, y);
    // the bar selected, its end's handle pressed
    ASSERT_TRUE(hits_bar(name, inside, y));
    click_screen(screen(inside, y));
    settle();
    const int from = step.right ? right : left;
    const int to = from + static_cast<int>(std::lround(step.by / days_per_pixel));
    const std::string was_line = line_of(name);
    drag_table({{from, y}, {from + (step.by > 0 ? 4 : -4), y}, {to, y}});
    const std::string sized = line_of(name);
    EXPECT_TRUE(starts_with(sized, name + step.dates)) << sized << " " << left << ".." << right;
    expect_undo_and_redo(name, was_line, sized);
  }

  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity now = saved_activity(project, first_activity);
  EXPECT_NEAR(now.start_day, was.start_day - 2, 1e-6);
  EXPECT_NEAR(now.finish_day, was.finish_day + 2, 1e-6);
  EXPECT_TRUE(reopened_passes(project, dates_check("A11", now))) << error_text();
}

// A bar dragged straight down onto another activity's row picks up its row
// and drops it there: the table's order and the store's after the drop,
// Ctrl+Z and Ctrl+Y, and the saved project.
TEST_F(KavraGantt, ABarDraggedAcrossTheRowsMovesItsActivitysRowThatUndoRedoAndSaveKeep) {
  const std::string project = sample_copy("rows.vsp");
  const Saved_activity was = saved_activity(project, first_activity);
  ASSERT_TRUE(was.found);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 110);
  const auto bar = bar_point(first_activity, march_4 + 1.0);
  ASSERT_TRUE(bar && top_of(third_activity) > 0) << trace_text();
  const std::vector<std::string> before = names_in_order();
  const std::string line_before = line_of(first_activity);

  const int down = top_of(third_activity) + 5;
  drag_table({*bar, {bar->x, bar->y + 8}, {bar->x, (bar->y + down) / 2}, {bar->x, down}});
  // it goes before the row it was dropped on, as a drop of its cells there puts it
  std::vector<std::string> expected = before;
  expected.erase(std::find(expected.begin(), expected.end(), first_activity));
  expected.insert(std::find(expected.begin(), expected.end(), third_activity), first_activity);
  const std::vector<std::string> after = names_in_order();
  EXPECT_EQ(after, expected);
  EXPECT_EQ(line_of(first_activity), line_before);  // its dates stay

  press({VK_CONTROL, 'Z'});
  settle();
  EXPECT_EQ(names_in_order(), before);
  press({VK_CONTROL, 'Y'});
  settle();
  EXPECT_EQ(names_in_order(), after);

  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity now = saved_activity(project, first_activity);
  EXPECT_EQ(now.place, was.place + 1);  // after the second activity
  EXPECT_EQ(now.location, was.location);
  EXPECT_NEAR(now.start_day, was.start_day, 1e-6);
  EXPECT_NEAR(now.finish_day, was.finish_day, 1e-6);
  EXPECT_TRUE(reopened_passes(project, "If Road.Activities.Item(2).Name <> \\\"" + std::string(first_activity) +
                                           "\\\" Or Road.Activities.Item(3).Name <> \\\"" + third_activity +
                                           "\\\" Then x = NotMoved.Name"))
      << error_text();
}

// A bar dragged with the button held at the chart's right edge: the view
// scrolls on, and the bar is dropped where the mouse let it go, at the later
// date the view then shows there; the table, the store and the reopened
// project agree.
TEST_F(KavraGantt, ABarHeldAtTheChartsRightEdgeScrollsTheViewAndDropsAtTheLaterDate) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const std::string project = sample_copy("edge.vsp");
  const Saved_activity was = saved_activity(project, first_activity);
  ASSERT_TRUE(was.found);
  timed_work = true;
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  const auto bar = bar_point(first_activity, march_4 + 1.0);
  ASSERT_TRUE(bar) << trace_text();
  const std::string before = line_of(first_activity);
  const auto press_day = day_under_mouse(bar->x, bar->y);
  ASSERT_TRUE(press_day);
  RECT client{};
  ::GetClientRect(sheet, &client);
  const int edge = client.right - 8;
  const auto right_day = day_under_mouse(chart_right, chart_y);
  ASSERT_TRUE(right_day);

  drag_table({*bar, {bar->x + 6, bar->y}, {(bar->x + edge) / 2, bar->y}, {edge, bar->y}}, 2500ms);
  const std::string moved = line_of(first_activity);
  const auto drop_day = day_under_mouse(edge, bar->y);
  EXPECT_NE(moved, before);
  EXPECT_EQ(copied_row(), moved);
  // the view went on to later days, and the bar lies at its new dates in it
  const auto right_day_now = day_under_mouse(chart_right, chart_y);
  ASSERT_TRUE(right_day_now && drop_day);
  EXPECT_GT(*right_day_now, *right_day + 1);
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  const double moved_by = std::round(*drop_day - *press_day);
  EXPECT_TRUE(bar_point(first_activity, march_4 + 1.0 + moved_by).has_value());

  expect_undo_and_redo(first_activity, before, moved);
  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity now = saved_activity(project, first_activity);
  EXPECT_NEAR(now.start_day - was.start_day, *drop_day - *press_day, 1.0);
  EXPECT_DOUBLE_EQ(now.start_day - was.start_day, std::round(now.start_day - was.start_day));
  EXPECT_NEAR(now.finish_day - now.start_day, was.finish_day - was.start_day, 1e-6);
  EXPECT_TRUE(reopened_passes(project, dates_check("A11", now))) << error_text();
}

// A finish typed into the table's cell moves the bar's end at once, and the
// activity's Duration follows; Ctrl+Z takes both back, and the saved project
// holds the new Duration.
TEST_F(KavraGantt, AFinishTypedIntoItsCellMovesTheBarAndTheDurationFollows) {
  const std::string project = sample_copy("typed.vsp");
  const Saved_activity was = saved_activity(project, first_activity);
  ASSERT_TRUE(was.found);
  ASSERT_DOUBLE_EQ(was.duration, 3);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 80);
  const auto rows = bar_rows(first_activity, march_4 + 1.5);
  ASSERT_TRUE(rows) << trace_text();
  const int y = (rows->first + rows->second) / 2;
  const int thursday = x_of_day(march_4 + 3.5);  // 7.3. at noon, after the bar's end
  ASSERT_GT(thursday, 0);
  ASSERT_FALSE(hits_bar(first_activity, thursday, y));
  const std::string before = line_of(first_activity);

  // the Finish cell lies just left of the chart
  click_screen(screen(chart_left - 30, y));
  settle();
  press({VK_F2});
  settle();
  for (const char c : std::string("3/8/2024")) ::PostMessageA(sheet, WM_CHAR, static_cast<unsigned char>(c), 1);
  press({VK_RETURN});
  settle();
  const std::string typed = line_of(first_activity);
  ASSERT_TRUE(starts_with(typed, std::string(first_activity) + "\t3/4/2024\t3/8/2024\t")) << typed;
  EXPECT_TRUE(hits_bar(first_activity, thursday, y));

  press({VK_CONTROL, 'Z'});
  settle();
  EXPECT_EQ(line_of(first_activity), before);
  EXPECT_FALSE(hits_bar(first_activity, thursday, y));
  press({VK_CONTROL, 'Y'});
  settle();
  EXPECT_EQ(line_of(first_activity), typed);
  EXPECT_TRUE(hits_bar(first_activity, thursday, y));

  ASSERT_NO_FATAL_FAILURE(save(project));
  close_and_wait(p);
  const Saved_activity now = saved_activity(project, first_activity);
  EXPECT_NEAR(now.finish_day, std::floor(was.finish_day) + 2, 1e-6);
  EXPECT_DOUBLE_EQ(now.duration, 5);  // Monday to Friday
}

// A row's lower edge dragged down in the Name column makes it taller: the
// bars of the rows below go down with their rows, and clicks find them there.
TEST_F(KavraGantt, ARowMadeTallerMovesTheBarsOfTheRowsBelowWithThem) {
  const std::string project = sample_copy("taller.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_NO_FATAL_FAILURE(open(p));
  ASSERT_NO_FATAL_FAILURE(measure_chart());
  tops = row_tops(36, 110);
  const auto it = std::find_if(tops.begin(), tops.end(), [](const auto& t) { return t.first == first_activity; });
  ASSERT_TRUE(it != tops.end() && it + 1 != tops.end()) << trace_text();
  const int end = (it + 1)->second;  // the first pixel row below the first activity's row
  const double day = march_4 + 10.5;  // 14.3. at noon
  const auto before = bar_rows(third_activity, day);
  ASSERT_TRUE(before) << trace_text();

  // 4200 HIMETRIC at 96 pixels an inch: the Name column ends at 158
  drag_table({{157, end - 1}, {157, end + 8}, {157, end + 24}});
  // the rows below begin 25 pixels lower: their bars are looked for there
  for (auto& [name, top] : tops)
    if (top >= end) top += 25;
  const auto after = bar_rows(third_activity, day);
  ASSERT_TRUE(after);
  EXPECT_NEAR(after->first, before->first + 25, 3);
  EXPECT_NEAR(after->second, before->second + 25, 3);
  EXPECT_FALSE(hits_bar(third_activity, x_of_day(day), before->first));
  // a height kept with the project may ask to be saved: not this time
  close_unsaved(p);
}

}  // namespace
