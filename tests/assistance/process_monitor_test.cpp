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
