/*
 * Drives a column drag from press to release against a fake window and a clock the tests advance
 * by hand. A press lifts the column into a popup, cursor moves exchange it with neighbours slot by
 * slot, and each exchange starts or turns round a job that slides the neighbour. The runner steps
 * the jobs, which post paint frames through the queue to a recording target, and finish() flies
 * the popup into its slot. The slot planning, fill band and mover arithmetic is also tested on its
 * own.
 */
#include "spreadsheet/window/column_animator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "spreadsheet/sheet/sheet_layout.h"

// The test library finds PrintTo through the argument's namespace, so these overloads stand
// outside the unnamed namespace. They make failed comparisons print coordinates.
void PrintTo(const Vu_rect& r, std::ostream* os) {
  *os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}
void PrintTo(const Vu_point& p, std::ostream* os) { *os << "(" << p.x << ", " << p.y << ")"; }

namespace {

constexpr Screen_ratios ten_per_pixel{100000, 100000};
constexpr Vu_point screen_offset{1000, 500};

// `count` scrolling columns of 100 pixels (1000 HIMETRIC at 10 per pixel), a
// 50-pixel header, no bands.
struct Strip_view {
  Sheet_column_set columns;
  Sheet_row_list rows;
  Sheet_layout_settings settings;
  Sheet_layout layout{ten_per_pixel};

  explicit Strip_view(int count, int last_scrolling = -1) {
    // The layout receives the addresses of the column and row lists, so this object must stay
    // where it was built.
    for (int i = 0; i < count; ++i) columns.columns.push_back({1000});
    columns.first_scrolling = 0;
    // A negative argument means that every column scrolls.
    columns.last_scrolling = last_scrolling < 0 ? count - 1 : last_scrolling;
    for (int i = 0; i < 5; ++i) rows.rows.push_back({sheet_row_mark::filled, 450});
    settings.header_extent = 500;
    settings.data_width = count * 1000;
    settings.view_width = count * 1000;
    settings.data_height = 3000;
    // In pixels the view is 350 high, 50 of header and 300 of data, which gives the bottom edge
    // 350 in the recorded frames.
    settings.view_height = 3500;
    build();
  }
  void build() { layout.setup(settings, &columns, &rows, true); }
};

// The table's window side, recorded.
struct Fake_host final : Column_animator_host {
  explicit Fake_host(Strip_view& v, std::uint32_t& clock) : view(&v), now(&clock) {}

  void lift_column(const Vu_rect& picture, Vu_point popup_screen) override {
    lifted = picture;
    popup = popup_screen;
  }
  void move_popup(Vu_point screen) override {
    popup = screen;
    ++popup_moves;
  }
  // Reports the last position set, so a flight on release starts from where the drag left the
  // popup.
  Vu_point popup_top_left() const override { return popup; }
  Vu_point client_to_screen(Vu_point p) const override { return {p.x + screen_offset.x, p.y + screen_offset.y}; }
  // The layout is rebuilt after the swap because the animator reads column places through
  // working_layout(). at() throws on an index outside the columns instead of swapping stray
  // memory.
  void exchange_column_definitions(int from, int to) override {
    exchanges.emplace_back(from, to);
    std::swap(view->columns.columns.at(from), view->columns.columns.at(to));
    view->build();
  }
  void set_loop_flags() override { ++loop_flags; }
  void hide_popup() override { ++hides; }
  // Stands for time passing while messages are handled. finish() waits in a loop around this call,
  // and without the 16 ms step its clock would stand still and no time limit could be reached.
  void check_message_queue() override { *now += 16; }
  const Sheet_layout& working_layout() override { return view->layout; }

  Strip_view* view;
  std::uint32_t* now;
  Vu_rect lifted;
  Vu_point popup;
  int popup_moves = 0;
  std::vector<std::pair<int, int>> exchanges;
  int loop_flags = 0;
  int hides = 0;
};

struct Move_record {
  Vu_rect first_fill, second_fill, source;
  Vu_point destination;
  std::uint8_t fill = 0;
};

struct Frame {
  std::vector<std::uint32_t> codes;
  Move_record move;  // the move command's fields, when there was one
  bool has_move = false;
};

struct Recording_target final : User_assistance_interface {
  // The batch is destroyed when this returns, so the codes and the move fields are copied out. A
  // batch without a move command leaves has_move false.
  void on_update_commands(std::unique_ptr<Update_content_commands> batch, std::int32_t) override {
    Frame f;
    f.codes = update_command_codes(*batch);
    for (const Update_content_command* c = batch->chain.first(); c; c = c->next) {
      if (c->kind != update_command_kind::column_move_frame) continue;
      const auto& m = static_cast<const Column_move_frame_command&>(*c);
      f.has_move = true;
      f.move.first_fill = m.first_fill;
      f.move.second_fill = m.second_fill;
      f.move.source = m.source;
      f.move.destination = m.destination;
      f.move.fill = m.fill;
    }
    frames.push_back(std::move(f));
  }
  std::vector<Frame> frames;
};

// Member order matters: the host refers to the view and clock, and the animator to the host,
// runner, target and queue. Being declared last, the animator is built last and destroyed first.
struct Drag {
  std::uint32_t now = 0;
  Strip_view view;
  Fake_host host{view, now};
  Recording_target target;
  Thread_update_queue queue;
  Calling_thread_job_runner runner{[this] { return now; }};
  Column_animator animator{host, runner, &target, &queue};

  explicit Drag(int count, int last_scrolling = -1) : view(count, last_scrolling) {}

  // Presses column `column` 50 pixels into it, in the header.
  void press(int column) {
    const Vu_rect r{column * 100, 0, column * 100 + 100, 50};
    // The press is at the middle of the 100-pixel column, so from here on the cursor's x is also
    // the centre of the dragged picture. move_centre_to() relies on this.
    animator.start(r, {r.left + 50, 20}, {r.left + 50 + screen_offset.x, 20 + screen_offset.y}, column);
  }
  // Moves the cursor so that the dragged picture's centre is at `centre_x`.
  void move_centre_to(int centre_x) {
    const Vu_point client{centre_x, 20};
    animator.on_drag(client, {client.x + screen_offset.x, client.y + screen_offset.y}, true);
  }
  void run_for(std::uint32_t ms) {
    const std::uint32_t end = now + ms;
    // Time moves in whole 15 ms steps and may pass the end: 2000 ms takes 134 steps, 2010 ms.
    while (now < end) {
      now += 15;
      animator.mid_msg_loop_handler();
    }
  }
};

// The popup position is in screen pixels: client (200, 0) plus the offset (1000, 500) gives (1200,
// 500).
TEST(ColumnAnimator, StartLiftsThePressedColumnAndRecordsEveryColumnsPlace) {
  Drag d(5);
  d.press(2);
  EXPECT_EQ(d.host.lifted, (Vu_rect{200, 0, 301, 50}));  // one pixel wider
  EXPECT_EQ(d.host.popup, (Vu_point{200 + screen_offset.x, screen_offset.y}));
  EXPECT_EQ(d.animator.current_slot(), 2);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(d.animator.column_rect(i).left, i * 100) << i;
    EXPECT_EQ(d.animator.column_rect(i).right, i * 100 + 100) << i;
  }
}

// Drag moves of column 2 of 5: where the centre goes, the exchanges, the
// slot it ends in and the permutation.
struct Drag_case {
  const char* name;
  std::vector<int> centres;
  std::vector<std::pair<int, int>> exchanges;
  int slot;
  std::vector<int> permutation;  // first five slots
};

// A step right needs the centre at or beyond the neighbour's middle, a step left needs it below.
// Column 3 spans 300..400, so 349 does nothing and 350 exchanges. A jump to 460 passes 350 and 450
// and yields two single exchanges, not one from 2 to 4. At 900 there is no column, and the slot is
// kept.
const Drag_case drag_cases[] = {
    {"short of the neighbour's middle", {349}, {}, 2, {0, 1, 2, 3, 4}},
    {"past one middle", {350}, {{2, 3}}, 3, {0, 1, 3, 2, 4}},
    {"past two middles in one move", {460}, {{2, 3}, {3, 4}}, 4, {0, 1, 3, 4, 2}},
    {"past two middles in two moves", {360, 460}, {{2, 3}, {3, 4}}, 4, {0, 1, 3, 4, 2}},
    {"left past two middles", {40}, {{2, 1}, {1, 0}}, 0, {2, 0, 1, 3, 4}},
    {"right and back", {360, 240}, {{2, 3}, {3, 2}}, 2, {0, 1, 2, 3, 4}},
    {"off the left edge: first", {-500}, {{2, 1}, {1, 0}}, 0, {2, 0, 1, 3, 4}},
    {"off the left edge and back", {-500, 150}, {{2, 1}, {1, 0}, {0, 1}}, 1, {0, 2, 1, 3, 4}},
    {"past the last column", {900}, {}, 2, {0, 1, 2, 3, 4}},
};

TEST(ColumnAnimator, DragStepsExchangeColumnsSlotBySlot) {
  for (const auto& c : drag_cases) {
    Drag d(5);
    d.press(2);
    for (int x : c.centres) d.move_centre_to(x);
    EXPECT_EQ(d.host.exchanges, c.exchanges) << c.name;
    EXPECT_EQ(d.animator.current_slot(), c.slot) << c.name;
    const auto& p = d.animator.permutation();
    // Entry i is the original number of the column now in slot i, so {0, 1, 3, 4, 2} puts the
    // dragged column 2 last. The array has more slots than the view has columns, hence the cut to
    // five.
    EXPECT_EQ(std::vector<int>(p.begin(), p.begin() + 5), c.permutation) << c.name;
  }
}

TEST(ColumnAnimator, EachSlotStepSlidesOneNeighbourByTheDraggedWidth) {
  Drag d(5);
  d.press(2);
  d.move_centre_to(460);
  const auto& jobs = d.animator.jobs();
  ASSERT_EQ(jobs.size(), 2u);
  // Column 3 leaves slot 3 for slot 2, column 4 slot 4 for slot 3.
  for (int k = 0; k < 2; ++k) {
    const auto& j = *jobs[k];
    EXPECT_EQ(j.from_slot, 3 + k);
    EXPECT_EQ(j.to_slot, 2 + k);
    EXPECT_EQ(j.distance, -1);
    EXPECT_EQ(j.start_x, 300.0f + 100 * k);
    EXPECT_EQ(j.end_x, 200.0f + 100 * k);
    EXPECT_EQ(j.picture, d.animator.column_rect(3 + k));
    // Jobs are looked up by the slot they are heading for, not the one they left.
    EXPECT_EQ(d.animator.slot_job(2 + k), jobs[k]);
  }
  EXPECT_EQ(d.animator.current_job(), jobs[1]);
}

// The first move sends column 3 from 300 towards 200. Going back below 250 undoes the exchange
// while it is still sliding, so the same job swaps its slots, flips its direction and aims at 300
// again. A second job would have two movers painting one column.
TEST(ColumnAnimator, DraggingBackTurnsASlidingNeighbourAround) {
  Drag d(5);
  d.press(2);
  d.move_centre_to(360);
  d.run_for(30);  // column 3 is under way to slot 2
  const auto job = d.animator.current_job();
  ASSERT_TRUE(job && !job->arrived);
  d.move_centre_to(240);
  ASSERT_EQ(d.animator.jobs().size(), 1u);  // no new job
  EXPECT_EQ(d.animator.current_job(), job);
  EXPECT_TRUE(job->reversed);
  EXPECT_EQ(job->from_slot, 2);
  EXPECT_EQ(job->to_slot, 3);
  EXPECT_EQ(job->distance, 1);
  EXPECT_EQ(job->end_x, 300.0f);
  EXPECT_EQ(job->mover.target_x(), 300.0f);
  EXPECT_EQ(d.animator.slot_job(3), job);
  // The job's entry moves with its new destination; slot 2 must be freed, since no neighbour is
  // coming there any more.
  EXPECT_EQ(d.animator.slot_job(2), nullptr);

  d.run_for(2000);
  EXPECT_TRUE(job->arrived);
  EXPECT_TRUE(job->closed);
  // Arrival clears the reversed state and the slot entry, so a finished job no longer counts as a
  // moving neighbour.
  EXPECT_FALSE(job->reversed);
  EXPECT_EQ(job->x, 300.0f);
  EXPECT_EQ(d.animator.slot_job(3), nullptr);
}

TEST(ColumnAnimator, ShiftStepsPaintThroughTheFrameUntilArrival) {
  Drag d(5);
  d.press(2);
  d.move_centre_to(360);
  d.run_for(2000);
  auto& frames = d.target.frames;
  ASSERT_GE(frames.size(), 2u);
  for (const Frame& f : frames) {
    EXPECT_EQ(f.codes,
              (std::vector<std::uint32_t>{update_command_kind::column_move_frame, update_command_kind::repaint_now}));
    // The source stays at the column's original place, 300..400, for the whole slide; only the
    // destination changes. It is 350 high although the pressed header rectangle was 50.
    EXPECT_EQ(f.move.source, (Vu_rect{300, 0, 400, 350}));  // the whole column
  }
  for (std::size_t i = 0; i + 1 < frames.size(); ++i) EXPECT_EQ(frames[i].move.fill, 1) << i;
  // The frame that reaches the slot is the only one with fill 0.
  EXPECT_EQ(frames.back().move.fill, 0);
  EXPECT_EQ(frames.back().move.destination, (Vu_point{200, 0}));
  EXPECT_GE(d.host.loop_flags, 1);
  EXPECT_TRUE(d.runner.idle());
  EXPECT_TRUE(d.queue.pending().empty());
}

// Fill bands of one step of a picture 100 wide.
struct Band_case {
  const char* name;
  int distance;
  float x, start_x, end_x;
  Shift_neighbour ahead, behind;
  Shift_fill_bands bands;
};

const Band_case band_cases[] = {
    {"left, alone", -1, 250.5f, 300, 200, {}, {}, {200, 250, 350, 400}},
    {"left, a neighbour ahead", -1, 250, 300, 200, {true, 120, 100}, {}, {220, 250, 350, 400}},
    {"left, a neighbour behind", -1, 250, 300, 200, {}, {true, 380, 100}, {200, 250, 350, 380}},
    {"right, alone", 1, 250, 200, 300, {}, {}, {350, 400, 200, 250}},
    {"right, both neighbours", 1, 250, 200, 300, {true, 370, 100}, {true, 120, 100}, {350, 370, 220, 250}},
};

// The first band lies between the picture and its end position, the second between the picture and
// its start. Moving left at 250.5, they are 200..250 and 350..400, the fraction being cut off. A
// neighbour ahead at 120, 100 wide, reaches 220, so the first band starts there; one behind at 380
// ends the second band at 380.
TEST(ColumnAnimator, FillBandsStopAtTheNeighbours) {
  for (const auto& c : band_cases) {
    Column_animator_job j(Column_animator_job::Kind::shift);
    j.distance = c.distance;
    j.x = c.x;
    j.start_x = c.start_x;
    j.end_x = c.end_x;
    j.picture = {0, 0, 100, 50};
    const auto b = shift_fill_bands(j, c.ahead, c.behind);
    EXPECT_EQ(b.first_left, c.bands.first_left) << c.name;
    EXPECT_EQ(b.first_right, c.bands.first_right) << c.name;
    EXPECT_EQ(b.second_left, c.bands.second_left) << c.name;
    EXPECT_EQ(b.second_right, c.bands.second_right) << c.name;
  }
}

struct Plan_case {
  const char* name;
  int current, hit, centre, left, right;
  std::vector<std::pair<int, int>> steps;
  int result;
};

// The hit column's edges give the middle the centre is compared with: 300..400 gives 350. With 120
// slots the last is 119, so a hit on column 129 still stops there. Hit -1 with a centre left of
// the view leads down to slot 0, and current -1 is returned unchanged.
const Plan_case plan_cases[] = {
    {"right, at the middle", 2, 3, 350, 300, 400, {{2, 3}}, 3},
    {"left, at the middle is not past it", 3, 2, 250, 200, 300, {}, 3},
    {"left, below the middle", 3, 1, 149, 100, 200, {{3, 2}, {2, 1}}, 1},
    {"stops at the last slot", 117, 129, 12950, 12900, 13000, {{117, 118}, {118, 119}}, 119},
    {"a column beyond the slots stays", 125, 127, 12750, 12700, 12800, {}, 125},
    {"no column hit left of the view: down to slot 0", 2, -1, -10, 0, 0, {{2, 1}, {1, 0}}, 0},
    {"already first", 0, -1, -10, 0, 0, {}, 0},
    {"no current slot", -1, 2, 250, 200, 300, {}, -1},
};

TEST(ColumnAnimator, SlotStepsOfAMoveStayWithinTheSlots) {
  for (const auto& c : plan_cases) {
    std::vector<std::pair<int, int>> steps;
    const int n = plan_slot_steps(c.current, c.hit, c.centre, c.left, c.right,
                                  [&](int from, int to) { steps.emplace_back(from, to); });
    EXPECT_EQ(steps, c.steps) << c.name;
    EXPECT_EQ(n, c.result) << c.name;
  }
}

TEST(ColumnAnimator, ManyScrollingColumnsStayWithinTheSlotArrays) {
  // 130 scrolling columns: places are kept for the first 120 only.
  Drag d(130);
  // Column 118 steps only to slot 119, although the cursor is over column 129.
  d.press(118);
  EXPECT_EQ(d.animator.column_rect(119).left, 11900);
  d.move_centre_to(12950);  // over column 129
  EXPECT_EQ(d.host.exchanges, (std::vector<std::pair<int, int>>{{118, 119}}));
  EXPECT_EQ(d.animator.current_slot(), 119);
  // Column 119 slides from slot 119 to 118: the neighbour behind it would be
  // slot 120.
  d.run_for(2000);
  ASSERT_FALSE(d.target.frames.empty());
  const auto& first = d.target.frames.front().move;
  EXPECT_EQ(first.second_fill.right, 11900 + 100);  // start x + width: no neighbour behind
  EXPECT_TRUE(d.animator.current_job()->arrived);
}

TEST(ColumnAnimator, AMoveFromTheLastSlotLeftLooksNoFurtherThanIt) {
  Drag d(130);
  d.press(119);
  // 11840 is below 11850, the middle of column 118, so column 118 slides right into slot 119, from
  // 11800 to 11900. Looking for a neighbour ahead must stop at the end of the arrays, and the band
  // then reaches 11900 + 100 = 12000.
  d.move_centre_to(11840);  // below the middle of column 118
  EXPECT_EQ(d.host.exchanges, (std::vector<std::pair<int, int>>{{119, 118}}));
  const auto job = d.animator.current_job();
  ASSERT_TRUE(job);
  EXPECT_EQ(job->to_slot, 119);
  EXPECT_EQ(job->distance, 1);  // the neighbour ahead would be slot 120
  d.run_for(2000);
  ASSERT_FALSE(d.target.frames.empty());
  EXPECT_EQ(d.target.frames.front().move.first_fill.right, 11900 + 100);  // end x + width: no neighbour ahead
  EXPECT_TRUE(job->arrived);
}

TEST(ColumnAnimator, AColumnBeyondTheSlotsDoesNotMove) {
  Drag d(130);
  d.press(125);
  d.move_centre_to(12250);
  EXPECT_TRUE(d.host.exchanges.empty());
  EXPECT_TRUE(d.animator.jobs().empty());
  // Releasing a column that never moved still has to bring the popup home, here to its own left
  // edge at 12500.
  d.animator.finish([&] { return d.now; });
  EXPECT_EQ(d.host.popup, (Vu_point{12500 + screen_offset.x, screen_offset.y}));
}

// 330 is short of the middle at 350, so the column returns to 200, while 460 leads to slot 4 at
// 400. Column 5 lies beyond the last scrolling column 3 and has no slot to fly to, so the popup
// goes to (0, 50).
TEST(ColumnAnimator, ReleaseFliesThePopupIntoTheFinalSlotAndRepaints) {
  struct Case {
    const char* name;
    std::vector<int> centres;
    int last_scrolling;
    int pressed;
    Vu_point home;  // client pixels
  };
  const Case cases[] = {
      {"without crossing a middle: back home", {330}, -1, 2, {200, 0}},
      {"two slots to the right", {460}, -1, 2, {400, 0}},
      {"beyond the last scrolling column: layout origin", {}, 3, 5, {0, 50}},
  };
  for (const auto& c : cases) {
    Drag d(6, c.last_scrolling);
    d.press(c.pressed);
    for (int x : c.centres) d.move_centre_to(x);
    // Slide frames from the drag are dropped here, so the last frame checked below comes from
    // finish().
    d.target.frames.clear();
    const std::uint32_t began = d.now;
    d.animator.finish([&] { return d.now; });
    EXPECT_LT(d.now - began, column_animation::longest_move_ms) << c.name;
    EXPECT_EQ(d.host.popup, (Vu_point{c.home.x + screen_offset.x, c.home.y + screen_offset.y})) << c.name;
    for (const auto& j : d.animator.jobs()) EXPECT_TRUE(j->closed) << c.name;
    ASSERT_FALSE(d.target.frames.empty()) << c.name;
    EXPECT_EQ(d.target.frames.back().codes, (std::vector<std::uint32_t>{update_command_kind::repaint_now})) << c.name;
    EXPECT_EQ(d.host.hides, 1) << c.name;
    EXPECT_EQ(d.animator.jobs().front()->kind, Column_animator_job::Kind::flight) << c.name;
  }
}

// A runner that never steps, as when nothing serves the movers.
struct Silent_runner final : Animation_job_runner {
  // The job is kept but never advanced, so it neither arrives nor closes.
  void start(Column_job_ptr job, Column_animator*) override { started.push_back(std::move(job)); }
  void poll() override {}
  bool idle() const override { return started.empty(); }
  std::vector<Column_job_ptr> started;
};

// Two jobs are started, the neighbour's slide and the popup's flight, and neither ends. finish()
// must stop waiting at its time limit, detach both so that a late step cannot reach the animator,
// and still post the closing repaint. The 100 ms margin allows for the 16 ms steps of the clock.
TEST(ColumnAnimator, FinishGivesUpOnJobsThatNeverCloseInsteadOfHanging) {
  std::uint32_t now = 0;
  Strip_view view(5);
  Fake_host host(view, now);
  Recording_target target;
  Thread_update_queue queue;
  Silent_runner runner;
  Column_animator animator(host, runner, &target, &queue);
  animator.start({200, 0, 300, 50}, {250, 20}, {250, 20}, 2);
  animator.on_drag({360, 20}, {360, 20}, true);
  animator.finish([&] { return now; });
  EXPECT_GE(now, column_animation::longest_finish_ms);
  EXPECT_LT(now, column_animation::longest_finish_ms + 100);
  ASSERT_EQ(runner.started.size(), 2u);
  for (const auto& j : runner.started) EXPECT_TRUE(j->detached);
  ASSERT_FALSE(target.frames.empty());
  EXPECT_EQ(target.frames.back().codes, (std::vector<std::uint32_t>{update_command_kind::repaint_now}));
}

// The runner and this test share ownership of the job, so it survives the animator. The destructor
// must mark it detached, and the next poll then drops it without a callback or a frame.
TEST(ColumnAnimator, JobsOutlivingTheAnimatorNoLongerCallBack) {
  std::uint32_t now = 0;
  Strip_view view(5);
  Fake_host host(view, now);
  Recording_target target;
  Thread_update_queue queue;
  Calling_thread_job_runner runner([&] { return now; });
  Column_job_ptr job;
  {
    Column_animator animator(host, runner, &target, &queue);
    animator.start({200, 0, 300, 50}, {250, 20}, {250, 20}, 2);
    animator.on_drag({360, 20}, {360, 20}, true);
    job = animator.current_job();
  }
  ASSERT_TRUE(job);
  EXPECT_TRUE(job->detached);
  now += 100;
  runner.poll();  // under the sanitizers a call back would touch the freed animator
  EXPECT_TRUE(runner.idle());
  EXPECT_TRUE(target.frames.empty());
}

TEST(ColumnMover, SlowsDownAndStopsExactlyOnTheTarget) {
  Column_mover m;
  m.set_position(0, 10);
  m.set_target(100, 10);
  EXPECT_FALSE(m.stopped());
  float last = 0, last_step = 1000;
  int steps = 0;
  // The step limit ends the test if the mover never stops. Steps must stay positive and not grow,
  // except the last, which may be longer because it jumps to the exact target. That jump is what
  // lets the position be compared without a tolerance.
  while (!m.stopped() && steps < 1000) {
    m.advance(15);
    const float step = m.x() - last;
    EXPECT_GT(step, 0.0f);
    if (!m.stopped()) {
      EXPECT_LE(step, last_step + 0.001f);  // the last step snaps
    }
    last_step = step;
    last = m.x();
    ++steps;
  }
  EXPECT_TRUE(m.stopped());
  EXPECT_EQ(m.x(), 100.0f);
  EXPECT_EQ(m.y(), 10.0f);
  EXPECT_LT(steps * 15, static_cast<int>(column_animation::longest_move_ms));
}

}  // namespace
