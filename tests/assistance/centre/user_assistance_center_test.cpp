#include "assistance/centre/user_assistance_center.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/transactions/store_services.h"

using namespace std::chrono_literals;
using namespace User_assistance;

namespace {

bool has_service(const char* name) {
  const auto names = kernel::store_services.names();
  return std::find(names.begin(), names.end(), name) != names.end();
}

class Centre : public ::testing::Test {
protected:
  void TearDown() override {
    g_bAssistanceThreadsEnabled = true;
    EXPECT_TRUE(kernel::store_services.wait_until_stopped(5s));
  }
};

}  // namespace

TEST_F(Centre, StartsBothThreadsAsStoreServices) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  EXPECT_TRUE(centre.has_assistant_thread());
  EXPECT_TRUE(centre.has_animator_thread());
  EXPECT_TRUE(has_service(kAssistantServiceName));
  EXPECT_TRUE(has_service(kAnimatorServiceName));
  // A second start finds them running and starts nothing.
  ASSERT_TRUE(start_assistance_threads(centre));
  EXPECT_EQ(kernel::store_services.count(), 2u);
  EXPECT_TRUE(centre.stop_threads(5s));
  EXPECT_EQ(kernel::store_services.count(), 0u);
}

TEST_F(Centre, CloseMessageEndsThreadsWithinTheBound) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  centre.request_services_close();
  EXPECT_TRUE(kernel::store_services.wait_until_stopped(5s));
  // Their end messages reach the main thread's idle work.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while ((centre.has_assistant_thread() || centre.has_animator_thread()) && std::chrono::steady_clock::now() < deadline)
    centre.on_idle();
  EXPECT_FALSE(centre.has_assistant_thread());
  EXPECT_FALSE(centre.has_animator_thread());
}

TEST_F(Centre, ThreadsAnswerAResetAndKeepRunning) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  // A project closes while the program runs: stop bits, then the reset.
  kernel::store_services.request_stop_all();
  kernel::store_services.request_services_reset();
  EXPECT_FALSE(kernel::store_services.has_services_responded());
  centre.request_services_reset();
  EXPECT_TRUE(kernel::store_services.wait_until_responded(5s));
  EXPECT_EQ(kernel::store_services.count(), 2u);
  EXPECT_TRUE(centre.has_assistant_thread());
  EXPECT_TRUE(centre.has_animator_thread());
  EXPECT_TRUE(centre.stop_threads(5s));
}

TEST_F(Centre, ThreadsStartAgainAfterAStop) {
  User_assistance_center centre;
  ASSERT_TRUE(start_assistance_threads(centre));
  ASSERT_TRUE(centre.stop_threads(5s));
  EXPECT_FALSE(centre.has_assistant_thread());
  ASSERT_TRUE(start_assistance_threads(centre));
  EXPECT_EQ(kernel::store_services.count(), 2u);
}

TEST_F(Centre, DestructionStopsRunningThreads) {
  {
    User_assistance_center centre;
    ASSERT_TRUE(start_assistance_threads(centre));
  }
  EXPECT_EQ(kernel::store_services.count(), 0u);
}

TEST_F(Centre, StartFailures) {
  struct Case {
    const char* name;
    bool enabled;
    int failing_launch;  // 1: the first thread cannot be made, 2: the second, 0: none
    bool started;
    int launches;
    bool assistant_runs;
  };
  const Case cases[] = {
      {"disabled", false, 0, false, 0, false},
      {"assistant fails", true, 1, false, 1, false},
      {"animator fails", true, 2, false, 2, true},
      {"both start", true, 0, true, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_bAssistanceThreadsEnabled = c.enabled;
    User_assistance_center centre;
    int launches = 0;
    centre.set_thread_launcher([&](std::function<void()> body, std::thread& thread) {
      if (++launches == c.failing_launch) return false;
      thread = std::thread(std::move(body));
      return true;
    });
    EXPECT_EQ(start_assistance_threads(centre), c.started);
    EXPECT_EQ(launches, c.launches);
    EXPECT_EQ(centre.has_assistant_thread(), c.assistant_runs);
    EXPECT_FALSE(has_service(kAnimatorServiceName) && c.failing_launch == 2);
    EXPECT_TRUE(centre.stop_threads(5s));
  }
}

TEST_F(Centre, StartMessageThatNeverComesEndsTheWait) {
  User_assistance_center centre;
  centre.set_start_timeout(100ms);
  centre.set_thread_launcher([&](std::function<void()>, std::thread& thread) {
    thread = std::thread([] {});
    return true;
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(centre.start_assistant_thread());
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST_F(Centre, WakeReceiverWindow) {
  struct Case {
    int receiver;
    bool tray;
    std::vector<std::pair<void*, unsigned>> posted;
  };
  int main_window = 0, tray_window = 0;
  const Case cases[] = {
      {receiver_main, false, {{&main_window, kWmKickIdle}}},
      {receiver_assistant, true, {}},
      {receiver_animator, false, {}},
      {receiver_animator, true, {{&tray_window, kWmTrayWake}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.receiver);
    User_assistance_center centre;
    std::vector<std::pair<void*, unsigned>> posted;
    centre.set_window_poster([&](void* w, unsigned m) { posted.emplace_back(w, m); });
    centre.set_main_window(&main_window);
    if (c.tray) centre.set_tray_window(&tray_window);
    centre.wake_receiver_window(c.receiver);
    EXPECT_EQ(posted, c.posted);
  }
}

TEST_F(Centre, StartedThreadWakesTheMainWindow) {
  User_assistance_center centre;
  int main_window = 0;
  std::atomic<int> kicks{0};
  centre.set_window_poster([&](void* w, unsigned m) {
    if (w == &main_window && m == kWmKickIdle) ++kicks;
  });
  centre.set_main_window(&main_window);
  ASSERT_TRUE(centre.start_assistant_thread());
  // The thread wakes the window after it has posted its start message.
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  while (kicks.load() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(1ms);
  EXPECT_GE(kicks.load(), 1);
  EXPECT_TRUE(centre.stop_threads(5s));
}
