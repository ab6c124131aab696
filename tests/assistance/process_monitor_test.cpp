#include "assistance/process_monitor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace std::chrono_literals;

TEST(ProcessMonitor, PaneWidth) { EXPECT_EQ(process_monitor_pane_width(), 146); }

TEST(ProcessMonitor, StartsWithItsWindowAndStopsWithinTheBound) {
  Process_monitor monitor;
  int window = 0;
  int closed = 0;
  EXPECT_FALSE(monitor.is_running());
  ASSERT_TRUE(monitor.start(
      &window, [&](void* w) { closed += w == &window; }, 1ms));
  EXPECT_TRUE(monitor.is_running());
  EXPECT_EQ(monitor.window(), &window);
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (monitor.scans() < 2 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_GE(monitor.scans(), 2u);
  // A second start while it runs makes nothing.
  EXPECT_FALSE(monitor.start(&window, nullptr));

  monitor.stop();
  EXPECT_EQ(closed, 1);
  EXPECT_FALSE(monitor.is_running());
  EXPECT_EQ(monitor.window(), nullptr);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(monitor.wait_for_thread(100ms));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  monitor.stop();
  EXPECT_EQ(closed, 1);  // the window is closed once
}

TEST(ProcessMonitor, NoWindowNoMonitor) {
  Process_monitor monitor;
  EXPECT_FALSE(monitor.start(nullptr, nullptr));
  EXPECT_FALSE(monitor.is_running());
  EXPECT_TRUE(monitor.wait_for_thread(0ms));
}

TEST(ProcessMonitor, StartsAgainAfterAStop) {
  Process_monitor monitor;
  int window = 0;
  ASSERT_TRUE(monitor.start(&window, nullptr));
  monitor.stop();
  ASSERT_TRUE(monitor.wait_for_thread(1s));
  EXPECT_TRUE(monitor.start(&window, nullptr));
  EXPECT_TRUE(monitor.is_running());
}

TEST(ProcessMonitor, SharesCountTheSectionsOfTheLastScans) {
  Process_sampler sampler;
  EXPECT_EQ(sampler.share(5, 2), 0);
  const int before = Process_point::in_section[2].load();
  Process_point::in_section[2] = 5;
  for (int i = 0; i < 30; ++i) sampler.scan();
  Process_point::in_section[2] = 7;
  for (int i = 0; i < 10; ++i) sampler.scan();
  EXPECT_EQ(sampler.share(5, 2), 750);
  EXPECT_EQ(sampler.share(7, 2), 250);
  // Older scans leave the window.
  for (int i = 0; i < Process_sampler::window_scans; ++i) sampler.scan();
  EXPECT_EQ(sampler.share(5, 2), 0);
  EXPECT_EQ(sampler.share(7, 2), 1000);
  Process_point::in_section[2] = 99;  // outside the row: counted as section 0
  sampler.scan();
  EXPECT_EQ(sampler.share(0, 2), 25);
  EXPECT_EQ(sampler.share(-1, 2), 0);
  EXPECT_EQ(sampler.share(7, Process_sampler::meter_threads), 0);
  Process_point::in_section[2] = before;
}

TEST(ProcessMonitor, TheRunningMonitorSamplesWhileItScans) {
  Process_monitor monitor;
  int window = 0;
  const int before = Process_point::in_section[3].load();
  Process_point::in_section[3] = 12;
  ASSERT_TRUE(monitor.start(&window, nullptr, 1ms));
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (monitor.sampler().scans() < Process_sampler::window_scans && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(1ms);
  monitor.stop();
  EXPECT_TRUE(monitor.wait_for_thread(1s));
  EXPECT_EQ(monitor.sampler().share(12, 3), 1000);
  Process_point::in_section[3] = before;
}

TEST(ProcessMonitor, MessageLineKeepsEachKindForItsTime) {
  struct Case {
    Process_monitor_message message;
    std::string shown;
    std::uint32_t lasts;
  } const cases[] = {
      {{0, 0, 5, "Saved"}, "Saved:5", 5000},
      {{10, 10, 122, "Read"}, "R:Read:7a", 0xFFFFFFF},
      {{20, 0, 123, "Locked"}, "Locked", 20000},
      {{50, 0, -1, "Busy"}, "Busy", 5000},
      {{100, 0, 0, "Fault"}, "Fault:0", 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message.kind);
    Process_message_line line;
    EXPECT_EQ(line.text(1000), "");
    line.post(c.message);
    EXPECT_EQ(line.text(1000), c.shown);
    EXPECT_EQ(line.text(1000 + c.lasts - 1), c.shown);
    EXPECT_EQ(line.text(1000 + c.lasts), "");
    EXPECT_FALSE(line.shown_kind().has_value());
  }
  Process_message_line line;
  line.post({10, 0, -1, "first"});
  EXPECT_EQ(line.text(0), "first");
  line.post({0, 0, -1, "second"});
  EXPECT_EQ(line.text(1), "second");
}
