#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "assistance/animation_threads.h"
#include "assistance/scroll_animator.h"

namespace {

// An owner whose content is `length` units long, seen from `position`.
struct Owner : IScrollbar_holder {
  std::int32_t get_scroll_position(std::int32_t) override { return 0; }
  std::int32_t get_scroll_page(std::int32_t) override { return 5000; }
  std::int32_t scroll(std::int32_t key, int mode, std::int32_t value) override {
    EXPECT_EQ(key, 101010);
    EXPECT_EQ(mode, scroll_mode::by_amount);
    const std::int32_t to = std::clamp(position + value, 0, length);
    const std::int32_t rest = position + value - to;
    position = to;
    return rest;
  }
  void redraw_scrollbar(std::int32_t, bool) override {}
  void get_scrollbar_rect(Vu_rect& out, std::int32_t) override { out = {0, 0, 100, 100}; }
  void scrollbar_changed(std::int32_t) override {}
  void end_scroll(std::int32_t key) override { ended.push_back(key); }
  Scrollbar* scrollbar_at_screen_point(Vu_point p) override { return p.x >= 90 ? &bar : nullptr; }
  void set_scrollbar_shade(std::uint8_t value, bool redraw) override { shades.push_back(value); }
  void redraw_all_scrollbars() override { ++redraws; }
  std::int32_t position = 0, length = 100000;
  std::vector<std::int32_t> ended;
  std::vector<std::uint8_t> shades;
  int redraws = 0;
  Scrollbar bar{this, 101010, Scrollbar::vertical};
};

// The animator with its jobs stepped here: the physics thread's 20 ms
// steps and the main thread's updates, one after the other.
struct Animator : ::testing::Test {
  Animator() {
    animator.set_owner_codes(202020, 101010);
    animator.tick = [this] { return now; };
    animator.cursor = [this] { return pointer; };
    animator.start_job = [this](Animation_job_ref job) { jobs.push_back(job); };
  }
  // One physics step and one update of every open job; true while any moves.
  bool cycle() {
    now += 20;
    bool moving = false;
    for (std::size_t i = 0; i < jobs.size(); ++i) {  // an update may start a job
      const Animation_job_ref j = jobs[i];
      if (j->is_closed()) continue;
      j->step(20);
      animator.on_actor_job(static_cast<User_assistance_actor_job&>(*j));
      moving = moving || !static_cast<User_assistance_actor_job&>(*j).mover().is_asleep();
    }
    return moving;
  }
  void run(int cycles) {
    for (int i = 0; i < cycles; ++i) cycle();
  }
  bool wheel(int delta, std::uintptr_t keys = 0) {
    Scroll_input_message m;
    m.message = scroll_input::mouse_wheel;
    m.wparam = (static_cast<std::uintptr_t>(static_cast<std::uint16_t>(delta)) << 16) | keys;
    return animator.on_input_message(m);
  }
  void move_mouse(Vu_point p) {
    pointer = p;
    Scroll_input_message m;
    m.message = scroll_input::mouse_move;
    m.point = p;
    m.time = now;
    animator.on_input_message(m);
  }
  Owner owner;
  Scroll_animator animator{&owner, nullptr, Scroll_animator::reverse_ends_scroll};
  std::vector<Animation_job_ref> jobs;
  std::uint32_t now = 100000;
  Vu_point pointer{10, 10};
};

TEST_F(Animator, AWheelTurnCoastsAndStops) {
  now += 1000;  // away from any earlier reversal
  ASSERT_TRUE(wheel(-120));
  EXPECT_TRUE(animator.mover_running());
  int steps = 0;
  std::int32_t last = 0;
  while (steps < 2000 && (cycle() || animator.mover_running())) {
    EXPECT_GE(owner.position, last);  // one way only
    last = owner.position;
    ++steps;
  }
  EXPECT_FALSE(animator.mover_running());
  EXPECT_GT(owner.position, 1000);
  EXPECT_EQ(owner.ended, (std::vector<std::int32_t>{101010}));
  // Control pushes ten times harder
  const std::int32_t one = owner.position;
  owner.position = 0;
  now += 1000;
  ASSERT_TRUE(wheel(-120, scroll_input::control));
  for (int i = 0; i < 3000 && (cycle() || animator.mover_running()); ++i) {}
  EXPECT_GT(owner.position, 5 * one);
  // Shift + wheel is the frame's
  EXPECT_FALSE(wheel(-120, scroll_input::shift));
}

TEST_F(Animator, AReversedTurnStopsAtOnceAndTheWheelRestsAwhile) {
  now += 1000;
  ASSERT_TRUE(wheel(-120));
  run(5);
  ASSERT_TRUE(animator.mover_running());
  const std::int32_t at = owner.position;
  ASSERT_GT(at, 0);
  EXPECT_TRUE(wheel(120));  // eaten, and the scroll ends
  EXPECT_FALSE(animator.mover_running());
  run(5);
  EXPECT_EQ(owner.position, at);
  now += 100;
  EXPECT_TRUE(wheel(120));  // within 300 ms: nothing
  EXPECT_FALSE(animator.mover_running());
  now += 300;
  EXPECT_TRUE(wheel(120));  // a new scroll the other way
  EXPECT_TRUE(animator.mover_running());
  run(3);
  EXPECT_LT(owner.position, at);
  // a push against the last one within a scroll ends it
  EXPECT_TRUE(wheel(-120));
  EXPECT_FALSE(animator.mover_running());
}

TEST_F(Animator, CoastingIntoTheEndSpringsBackToIt) {
  now += 1000;
  owner.length = 500;
  ASSERT_TRUE(wheel(-120));
  for (int i = 0; i < 3000 && (cycle() || animator.mover_running()); ++i) {}
  EXPECT_EQ(owner.position, 500);
  EXPECT_FALSE(animator.mover_running());
}

TEST_F(Animator, KeysAndPressesStopTheScrollButControlAloneDoesNot) {
  struct Case {
    unsigned message;
    std::uintptr_t wparam;
    bool stops;
  } cases[] = {
      {scroll_input::key_down, 0x28, true},
      {scroll_input::key_down, scroll_input::control_key, false},
      {scroll_input::l_button_down, 1, true},
      {scroll_input::r_button_down, 2, true},
  };
  for (const Case& c : cases) {
    now += 1000;
    ASSERT_TRUE(wheel(-120));
    run(2);
    ASSERT_TRUE(animator.mover_running());
    Scroll_input_message m;
    m.message = c.message;
    m.wparam = c.wparam;
    EXPECT_FALSE(animator.on_input_message(m));
    EXPECT_EQ(animator.mover_running(), !c.stops) << c.message << " " << c.wparam;
    for (int i = 0; i < 3000 && (cycle() || animator.mover_running()); ++i) {}
  }
}

TEST_F(Animator, AGlideAskedByTheFrameScrollsTheWholeAmount) {
  animator.scroll_by_wheel(false, 1, -2000);
  EXPECT_TRUE(animator.is_gliding());
  for (int i = 0; i < 3000 && (cycle() || animator.mover_running()); ++i) {}
  EXPECT_NEAR(owner.position, 2000, 100);
  animator.scroll_by_wheel(true, 1, -2000);  // the flag: nothing
  EXPECT_FALSE(animator.mover_running());
}

TEST_F(Animator, MouseMovesFadeTheScrollbarsInAndAPauseOffThemOut) {
  EXPECT_FALSE(animator.is_scrolling());
  move_mouse({10, 10});
  EXPECT_EQ(animator.highlight_state(), 1);
  EXPECT_TRUE(animator.is_scrolling());
  // while the mouse goes on moving they come in all the way
  for (int i = 0; i < 3000 && animator.highlight_state() == 1; ++i) {
    cycle();
    move_mouse({10 + i % 2, 10});
  }
  EXPECT_EQ(animator.highlight_state(), 2);
  ASSERT_FALSE(owner.shades.empty());
  EXPECT_GE(owner.shades.front(), 120);  // from faint
  EXPECT_LE(owner.shades.back(), 2);     // to full
  // over the scrollbar they stay, and it is hot
  move_mouse({95, 10});
  run(100);
  EXPECT_EQ(animator.highlight_state(), 2);
  EXPECT_EQ(animator.hot_scrollbar(), &owner.bar);
  EXPECT_TRUE(owner.bar.drawing_with_outline());
  EXPECT_GT(owner.redraws, 0);
  // off it, a second after the last move they fade out
  move_mouse({10, 10});
  run(10);
  EXPECT_FALSE(owner.bar.drawing_with_outline());
  EXPECT_EQ(animator.highlight_state(), 2);
  run(50);
  EXPECT_EQ(animator.highlight_state(), 3);
  for (int i = 0; i < 3000 && animator.highlight_state() != 4; ++i) cycle();
  EXPECT_EQ(animator.highlight_state(), 4);
  EXPECT_FALSE(animator.is_scrolling());
  EXPECT_GE(owner.shades.back(), 125);
  cycle();  // hidden: it asks for no more updates
  EXPECT_GE(jobs.back()->pending_updates(), Scroll_animator::highlight_hidden_updates);
  move_mouse({20, 20});  // a new move brings them in again
  EXPECT_EQ(animator.highlight_state(), 1);
}

// A job of the holder: started for its duration, its updates hand the value
// to the holder (without one, or without a value, the scroll along 101010
// ends); state bit 0 closes it at once, bit 1 after that step.
TEST_F(Animator, AHolderJobHandsItsValueToTheHolderUntilItsStateClosesIt) {
  struct Holder : Scroll_animator_holder {
    std::vector<std::int32_t> values;
    void holder_job_value(std::int32_t value, Holder_animation_job&) override { values.push_back(value); }
  } holder;
  Scroll_animator held{&owner, &holder, Scroll_animator::reverse_ends_scroll};
  held.set_owner_codes(202020, 101010);
  std::vector<Animation_job_ref> started;
  held.start_job = [&](Animation_job_ref job) { started.push_back(job); };
  const auto update = [&](Holder_animation_job& job) { held.on_actor_job(job); };

  auto job = std::make_shared<Holder_animation_job>(nullptr, nullptr);
  job->value = 7;
  held.run_holder_job(job, 2000);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], job);
  EXPECT_EQ(held.holder_job(), job);
  EXPECT_EQ(job->kind, 2);
  EXPECT_TRUE(job->started);
  EXPECT_EQ(job->duration_ms, 2000u);
  // its updates come back to the animator, whoever made it
  job->request_update();
  main_thread_updates().run_pending();
  EXPECT_EQ(holder.values, (std::vector<std::int32_t>{7}));
  EXPECT_FALSE(job->is_closed());
  job->state = Holder_animation_job::close_after_step;
  update(*job);
  EXPECT_EQ(holder.values, (std::vector<std::int32_t>{7, 7}));
  EXPECT_TRUE(job->is_closed());

  // bit 0: closed, nothing handed on; a job without a value ends the scroll
  auto quiet = std::make_shared<Holder_animation_job>(nullptr, nullptr);
  quiet->value = 9;
  quiet->state = Holder_animation_job::close_now;
  held.run_holder_job(quiet, 2000);
  update(*quiet);
  EXPECT_TRUE(quiet->is_closed());
  EXPECT_EQ(holder.values.size(), 2u);
  auto bare = std::make_shared<Holder_animation_job>(nullptr, nullptr);
  held.run_holder_job(bare, 2000);
  update(*bare);
  EXPECT_EQ(owner.ended, (std::vector<std::int32_t>{101010}));
  // an animator without a holder ends the scroll for a job with a value too
  auto valued = std::make_shared<Holder_animation_job>(nullptr, nullptr);
  valued->value = 3;
  animator.run_holder_job(valued, 2000);
  animator.on_actor_job(*valued);
  EXPECT_EQ(owner.ended, (std::vector<std::int32_t>{101010, 101010}));
  // the animator's end closes the job it runs
  held.run_holder_job(nullptr, 2000);  // nothing
  EXPECT_EQ(held.holder_job(), bare);
  {
    Scroll_animator gone{&owner, nullptr, 0};
    gone.start_job = [](Animation_job_ref) {};
    gone.run_holder_job(valued, 2000);
  }
  EXPECT_TRUE(valued->is_closed());
}

// The threads: a job's mover moves in the physics thread, its updates are
// asked by the animator thread and carried out here.
TEST(AnimationThreads, StepJobsAndAskForUpdatesUntilTheyClose) {
  Animation_threads threads;
  struct Counter {
    int updates = 0;
  } counter;
  auto job = std::make_shared<User_assistance_actor_job>(
      &counter, [](void* actor, User_assistance_actor_job& j) { ++static_cast<Counter*>(actor)->updates; });
  job->mover().set_target({0.0f, 300.0f});
  threads.post_job(job);
  EXPECT_TRUE(threads.running());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (counter.updates < 5 && std::chrono::steady_clock::now() < deadline) {
    main_thread_updates().run_pending();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_GE(counter.updates, 5);
  EXPECT_GT(job->mover().GetPosition().y, 0.0f);
  EXPECT_LE(job->pending_updates(), Animation_threads::max_pending_updates);
  job->close();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  main_thread_updates().run_pending();
  const int after = counter.updates;
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  main_thread_updates().run_pending();
  EXPECT_EQ(counter.updates, after);  // a closed job gets no updates
  threads.stop();
  EXPECT_FALSE(threads.running());
}

}  // namespace
