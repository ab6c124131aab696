/*
 * Checks the wait between a click in a table and the start of its text editor, first on the delay
 * queue alone and then with the runner on top. In most tests the clock is a variable set by hand
 * and nothing fires until run_due is called, so a 500 ms pause takes no real time. A click goes
 * through the runner into the queue; once the entry is due, the runner calls the target table,
 * which writes the arguments to a log that the test reads.
 */
#include "spreadsheet/window/delayed_editor_start.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Start {
  int column, row;
  std::string text;
  int options;
  Editor_start_extra extra;
};

class Recording_table final : public Delayed_editor_target {
public:
  // The log belongs to the caller, so it can still be read after the table is destroyed.
  explicit Recording_table(std::vector<Start>& log) : m_log(&log) {}
  void start_text_editor(int column, int row, const std::string& text, int options,
                         const Editor_start_extra& extra) override {
    m_log->push_back({column, row, text, options, extra});
  }

private:
  std::vector<Start>* m_log;
};

struct Clocked {
  std::uint32_t now = 0;
  // Both initialisers hold addresses inside this object: the clock reads now through this, and the
  // runner points at queue. Keep the member order, and don't copy or move a Clocked.
  Ui_delay_queue queue{[this] { return now; }};
  Ascii_editor_delayed_runner runner{&queue};
  std::vector<Start> starts;

  void click(Delayed_editor_target& table, int column, int row) {
    runner.schedule(Ascii_editor_delayed_runner::click_delay_ms, &table, column, row, "",
                    Ascii_editor_delayed_runner::click_options, {column * 10, row * 10});
  }
  void advance_to(std::uint32_t t) {
    now = t;
    queue.run_due();
  }
};

TEST(UiDelayQueue, RunsDueEntriesOldestFirstAcrossTheTickWrap) {
  // 256 ticks before the counter wraps to 0. The first entry is due at +300, which reads as 44,
  // the second at +150, still before the wrap; comparing raw due times would run them the wrong
  // way round.
  std::uint32_t now = 0xFFFFFF00u;
  Ui_delay_queue q([&] { return now; });
  std::vector<int> ran;
  q.post(300, [&] { ran.push_back(1); });
  now += 50;
  q.post(100, [&] { ran.push_back(2); });  // due at +150, before the first (+300)
  const auto third = q.post(10, [&] { ran.push_back(3); });
  EXPECT_TRUE(q.cancel(third));
  EXPECT_FALSE(q.cancel(third));

  // The cancelled third entry was due at +60, so a count of 0 here also shows that it is gone.
  now = 0xFFFFFF00u + 149;
  EXPECT_EQ(q.run_due(), 0u);
  EXPECT_EQ(q.next_due_in(), 1);
  now = 0xFFFFFF00u + 400;  // past the wrap: both due
  EXPECT_EQ(q.run_due(), 2u);
  EXPECT_EQ(ran, (std::vector<int>{2, 1}));
  EXPECT_EQ(q.next_due_in(), -1);
}

TEST(UiDelayQueue, AsksTheWakerForTheEarliestEntryAndLetsNewPostsWait) {
  std::uint32_t now = 0;
  Ui_delay_queue q([&] { return now; });
  std::vector<std::uint32_t> wakes;
  q.set_waker([&](std::uint32_t in) { wakes.push_back(in); });
  q.post(500, [] {});
  q.post(20, [&] { q.post(0, [] {}); });  // posted while running: waits for the next run
  EXPECT_EQ(wakes, (std::vector<std::uint32_t>{500, 20}));
  now = 20;
  EXPECT_EQ(q.run_due(), 1u);
  EXPECT_EQ(q.pending(), 2u);
  EXPECT_EQ(wakes.back(), 0u);  // the new one is due at once
  EXPECT_EQ(q.run_due(), 1u);
  // The remaining entry was posted at 0 for 500 and the clock stands at 20, which leaves 480.
  EXPECT_EQ(wakes.back(), 480u);
}

TEST(DelayedEditorStart, AClickStartsTheEditorAfterThePauseOnly) {
  Clocked c;
  Recording_table table(c.starts);
  c.click(table, 3, 7);
  ASSERT_NE(c.runner.pending(), nullptr);
  EXPECT_EQ(c.runner.pending()->code, 64u);
  EXPECT_EQ(c.runner.pending()->armed, 1u);
  EXPECT_EQ(c.runner.pending()->delay, 500u);
  c.advance_to(499);
  EXPECT_TRUE(c.starts.empty());
  c.advance_to(500);
  ASSERT_EQ(c.starts.size(), 1u);
  EXPECT_EQ(c.starts[0].column, 3);
  EXPECT_EQ(c.starts[0].row, 7);
  EXPECT_EQ(c.starts[0].text, "");
  EXPECT_EQ(c.starts[0].options, 8);
  EXPECT_EQ(c.starts[0].extra, (Editor_start_extra{30, 70}));
  EXPECT_EQ(c.runner.pending(), nullptr);
  // A later run must not start the editor a second time.
  c.advance_to(5000);
  EXPECT_EQ(c.starts.size(), 1u);
}

TEST(DelayedEditorStart, InputBeforeThePauseEndsTakesOver) {
  Clocked c;
  Recording_table table(c.starts);
  c.click(table, 1, 1);
  c.advance_to(200);
  c.runner.cancel();  // a key press
  c.advance_to(600);
  EXPECT_TRUE(c.starts.empty());
  // The disarmed message came back; the runner is idle again.
  EXPECT_EQ(c.runner.pending(), nullptr);
}

TEST(DelayedEditorStart, OnlyTheLatestOfTwoClicksCanStart) {
  Clocked c;
  Recording_table table(c.starts);
  c.click(table, 1, 1);
  c.advance_to(200);
  c.click(table, 2, 5);
  EXPECT_EQ(c.runner.ticket_counter(), 2u);
  // The clicks at 0 and 200 fall due at 500 and 700.
  c.advance_to(500);  // the first comes back disarmed
  EXPECT_TRUE(c.starts.empty());
  EXPECT_NE(c.runner.pending(), nullptr);  // still waiting for the second
  c.advance_to(700);
  ASSERT_EQ(c.starts.size(), 1u);
  EXPECT_EQ(c.starts[0].column, 2);
  EXPECT_EQ(c.starts[0].row, 5);
}

TEST(DelayedEditorStart, ATableDestroyedDuringThePauseIsNotCalled) {
  Clocked c;
  // A log of its own keeps the survivor's start apart from those of the destroyed table.
  std::vector<Start> other_starts;
  Recording_table survivor(other_starts);
  {
    auto table = std::make_unique<Recording_table>(c.starts);
    c.click(*table, 1, 1);
    c.advance_to(100);
  }  // the table goes away: under the sanitizers a call would be a use after free
  c.advance_to(600);
  EXPECT_TRUE(c.starts.empty());

  // Another table going away leaves a pending start alone.
  c.click(survivor, 4, 4);
  { Recording_table passer_by(c.starts); }
  // The click was made at 600, so it is due at 1100.
  c.advance_to(1200);
  EXPECT_EQ(other_starts.size(), 1u);
}

TEST(DelayedEditorStart, ARunnerGoneBeforeItsMessageComesBackIsLeftAlone) {
  std::uint32_t now = 0;
  Ui_delay_queue queue([&] { return now; });
  std::vector<Start> starts;
  Recording_table table(starts);
  {
    Ascii_editor_delayed_runner runner(&queue);
    runner.schedule(500, &table, 0, 0, "x", 8, {});
  }
  now = 500;
  // The message outlives the runner and still counts as run, but it starts nothing.
  EXPECT_EQ(queue.run_due(), 1u);
  EXPECT_TRUE(starts.empty());
}

TEST(DelayedEditorStart, TheThreadsOwnQueueDeliversWithoutAnyAssistanceThread) {
  std::vector<Start> starts;
  Recording_table table(starts);
  Ascii_editor_delayed_runner runner;  // the scheduling thread's queue
  // With a delay of 0 the entry is due at the next run_due, whatever the real clock says.
  runner.schedule(0, &table, 2, 3, "abc", 8, {});
  thread_delay_queue().run_due();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].text, "abc");
}

}  // namespace
