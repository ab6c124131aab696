#include "assistance/tooltip_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

class Fake_job final : public Animation_job {
public:
  Fake_job() : Animation_job(false) {}
  void request_update() override {}
  void step(float) override {}
};

struct Opened {
  std::int32_t x, y;
  std::string text;
  std::shared_ptr<Fake_job> job;
};

class Tooltips : public ::testing::Test {
protected:
  void SetUp() override {
    manager.set_clock([this] { return tick; });
    manager.set_opener([this](std::int32_t x, std::int32_t y, const std::string& text) {
      auto job = std::make_shared<Fake_job>();
      opened.push_back({x, y, text, job});
      return job;
    });
  }
  std::uint32_t tick = 1000;
  Tooltip_manager manager;
  std::vector<Opened> opened;
};

TEST_F(Tooltips, OpensOnlyWhenDueAndOnlyOnce) {
  EXPECT_EQ(manager.show_tooltip(9102, 500, 10, 20, "Start: 3 Jan"), 1500u);
  manager.show_due_tooltips();
  EXPECT_TRUE(opened.empty());
  tick = 1500;
  manager.show_due_tooltips();
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].text, "Start: 3 Jan");
  EXPECT_EQ(opened[0].x, 10);
  EXPECT_EQ(opened[0].y, 20);
  // asked again while it is shown: only the due time moves, nothing opens again
  manager.show_tooltip(9102, 0, 99, 99, "other");
  manager.show_due_tooltips();
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(manager.is_shown(9102));
}

TEST_F(Tooltips, TwoDueTogetherOpenLaterFirst) {
  manager.show_tooltip(1, 0, 0, 0, "first");
  manager.show_tooltip(2, 0, 0, 0, "second");
  manager.show_due_tooltips();
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0].text, "second");
  EXPECT_EQ(opened[1].text, "first");
}

TEST_F(Tooltips, ClosingClosesTheJobAndForgetsTheEntry) {
  manager.show_tooltip(7, 0, 0, 0, "a");
  manager.show_tooltip(8, 0, 0, 0, "b");
  manager.show_due_tooltips();
  manager.close_tooltip(42);  // unknown: nothing
  EXPECT_EQ(manager.count(), 2u);
  manager.close_tooltip(7);
  EXPECT_EQ(manager.count(), 1u);
  EXPECT_TRUE(opened[1].job->is_closed());   // 7 opened second
  EXPECT_FALSE(opened[0].job->is_closed());
  manager.show_tooltip(9, 1000, 0, 0, "not yet");
  manager.close_all_tooltips();  // a mouse move: the ones not shown go too
  EXPECT_EQ(manager.count(), 0u);
  EXPECT_TRUE(opened[0].job->is_closed());
  tick += 2000;
  manager.show_due_tooltips();
  EXPECT_EQ(opened.size(), 2u);
}

TEST_F(Tooltips, DueTicksWrap) {
  tick = 0xFFFFFF00u;
  manager.show_tooltip(1, 0x200, 0, 0, "wraps");
  manager.show_due_tooltips();
  EXPECT_TRUE(opened.empty());
  tick = 0x100;
  manager.show_due_tooltips();
  EXPECT_EQ(opened.size(), 1u);
}

// Asked and closed from other threads while the main thread opens them.
TEST(TooltipsThreads, OtherThreadsAskAndCloseWhileTheMainThreadOpens) {
  Tooltip_manager manager;
  std::atomic<int> opened{0};
  manager.set_opener([&](std::int32_t, std::int32_t, const std::string&) {
    ++opened;
    return std::make_shared<Fake_job>();
  });
  std::atomic<bool> stop{false};
  std::vector<std::thread> askers;
  for (int t = 0; t < 3; ++t)
    askers.emplace_back([&, t] {
      for (int i = 0; i < 500; ++i) {
        manager.show_tooltip(t * 1000 + i % 7, 0, i, i, "tip");
        if (i % 5 == 0) manager.close_tooltip(t * 1000 + i % 7);
        if (i % 97 == 0) manager.close_all_tooltips();
      }
    });
  std::thread main([&] {
    while (!stop) manager.show_due_tooltips();
  });
  for (auto& a : askers) a.join();
  stop = true;
  main.join();
  manager.show_due_tooltips();
  EXPECT_GT(opened.load(), 0);
  EXPECT_LE(manager.count(), 21u);
}

}  // namespace
