// The delay timer and the message pump on a real user-interface thread: the
// delayed editor start and a column move's finish work with no assistance
// thread at all.
#include "spreadsheet/window/win/ui_delay_timer_win.h"

#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/window/column_animator.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/sheet/sheet_layout.h"

namespace {

// Stands in for the table: each start is recorded instead of opening an editor, so a test can
// check how many came, for which cell and with which options.
struct Counting_table final : Delayed_editor_target {
  void start_text_editor(int column, int row, const std::string&, int options, const Editor_start_extra&) override {
    starts.push_back({column, row});
    last_options = options;
  }
  std::vector<Sheet_cell_ref> starts;
  int last_options = 0;
};

// Pumps until `done` or `limit_ms` passed; answers the milliseconds taken.
template <typename Done>
std::uint32_t pump_until(Done done, std::uint32_t limit_ms) {
  // The difference of unsigned ticks stays right even when the counter wraps between the two
  // readings.
  const std::uint32_t begun = win_tick_count();
  while (!done() && win_tick_count() - begun < limit_ms) pump_ui_messages(10);
  // Running into the limit is not reported, so callers check the awaited state themselves.
  return win_tick_count() - begun;
}

// Ties the timer to the test's scope: a failed ASSERT returns early, and the destructor still
// removes the timer from the thread.
struct Timer_installed {
  Timer_installed() { install_ui_delay_timer(thread_delay_queue()); }
  ~Timer_installed() { remove_ui_delay_timer(); }
};

TEST(InteractionTimerWin, AClickStartsTheEditorFromTheThreadTimer) {
  Timer_installed timer;
  Counting_table table;
  Ascii_editor_delayed_runner runner;
  runner.schedule(50, &table, 3, 4, "", Ascii_editor_delayed_runner::click_options, {});
  // One pass without waiting: the 50 ms are not over, so a start seen here would mean that
  // schedule() opens the editor at once.
  pump_ui_messages(0);
  EXPECT_TRUE(table.starts.empty());
  const std::uint32_t took = pump_until([&] { return !table.starts.empty(); }, 3000);
  ASSERT_EQ(table.starts.size(), 1u);
  EXPECT_EQ(table.starts[0], (Sheet_cell_ref{3, 4}));
  EXPECT_EQ(table.last_options, 8);
  // A measured 30 ms still passes and 29 fails; the count begins only after schedule() and the
  // first pump, so it can fall short of the full delay.
  EXPECT_GE(took + 20, 50u);  // tick granularity
  EXPECT_EQ(thread_delay_queue().pending(), 0u);
}

TEST(InteractionTimerWin, AKeyPressDuringThePauseKeepsTheEditorClosed) {
  Timer_installed timer;
  Counting_table table;
  Ascii_editor_delayed_runner runner;
  runner.schedule(30, &table, 1, 1, "", 8, {});
  runner.cancel();
  pump_until([] { return thread_delay_queue().pending() == 0; }, 3000);
  // Pumps on past the 30 ms delay, so that a start slipping through after the cancel would be
  // recorded before the check.
  pump_ui_messages(50);
  EXPECT_TRUE(table.starts.empty());
  EXPECT_EQ(runner.pending(), nullptr);
}

struct Pumping_host final : Column_animator_host {
  Pumping_host() {
    for (int i = 0; i < 5; ++i) columns.columns.push_back({1000});
    columns.last_scrolling = 4;
    settings.header_extent = 500;
    settings.data_width = settings.view_width = 5000;
    settings.data_height = 3000;
    settings.view_height = 3500;
    // Comes last because setup() is handed the settings filled in above.
    layout.setup(settings, &columns, &rows, true);
  }
  void lift_column(const Vu_rect&, Vu_point p) override { popup = p; }
  void move_popup(Vu_point p) override { popup = p; }
  Vu_point popup_top_left() const override { return popup; }
  Vu_point client_to_screen(Vu_point p) const override { return p; }
  // Only counts: the columns stay in place, which leaves the layout valid as all five are equally
  // wide.
  void exchange_column_definitions(int, int) override { ++exchanges; }
  void set_loop_flags() override {}
  void hide_popup() override {}
  void check_message_queue() override { pump_ui_messages(10); }
  const Sheet_layout& working_layout() override { return layout; }

  Sheet_column_set columns;
  Sheet_row_list rows;
  Sheet_layout_settings settings;
  Sheet_layout layout{Screen_ratios{100000, 100000}};
  Vu_point popup;
  int exchanges = 0;
};

struct Null_target final : User_assistance_interface {
  void on_update_commands(std::unique_ptr<Update_content_commands>, std::int32_t) override { ++batches; }
  int batches = 0;
};

TEST(InteractionTimerWin, AColumnMoveFinishesOnTheCallingThread) {
  Pumping_host host;
  Null_target target;
  Calling_thread_job_runner runner(win_tick_count);
  Column_animator animator(host, runner, &target);
  animator.start({200, 0, 300, 50}, {250, 20}, {250, 20}, 2);
  // The pointer goes 210 to the right, from 250 to 460, taking column 2 past columns 3 and 4: two
  // exchanges.
  animator.on_drag({460, 20}, {460, 20}, true);
  ASSERT_EQ(host.exchanges, 2);
  const std::uint32_t begun = win_tick_count();
  animator.finish(win_tick_count);
  EXPECT_LT(win_tick_count() - begun, column_animation::longest_move_ms);
  for (const auto& j : animator.jobs()) EXPECT_TRUE(j->closed);
  // Columns are 100 wide on screen, so the last of the five places begins at 400, where the popup
  // must come to rest.
  EXPECT_EQ(host.popup, (Vu_point{400, 0}));
  EXPECT_GT(target.batches, 2);
}

}  // namespace
