#include "controls/pickers/close_queue.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Dialog : iClose_queue_dialog {
  std::string name;
  std::vector<std::string>* ended;
  bool exists = true;
  bool stack_empty = true;
  std::function<void()> on_end;
  Dialog(std::string n, std::vector<std::string>* e) : name(std::move(n)), ended(e) {}
  bool window_exists() const override { return exists; }
  bool eval_stack_empty() const override { return stack_empty; }
  void end_dialog(bool accept) override {
    ended->push_back(name + (accept ? "+" : ""));
    if (on_end) on_end();
  }
};

}  // namespace

TEST(CloseQueue, TheGlobalPointerFollowsTheQueue) {
  CCloseQueue& first = create_close_queue();
  EXPECT_EQ(the_close_queue, &first);
  CCloseQueue& second = create_close_queue();  // the first goes, the pointer stays on the new one
  EXPECT_EQ(the_close_queue, &second);
  delete_close_queue();
  EXPECT_EQ(the_close_queue, nullptr);
  delete_close_queue();  // none: nothing happens
}

TEST(CloseQueue, FlushEndsInOrderAndKeepsBusyDialogs) {
  std::vector<std::string> ended;
  Dialog a("a", &ended), busy("busy", &ended), gone("gone", &ended), c("c", &ended);
  busy.stack_empty = false;
  gone.exists = false;
  CCloseQueue queue;
  for (Dialog* d : {&a, &busy, &gone}) EXPECT_TRUE(queue.Add(d));
  EXPECT_TRUE(queue.Add(&c, true));   // ends confirmed
  EXPECT_FALSE(queue.Add(&a, true));  // once only, as first queued
  queue.Flush();
  EXPECT_EQ(ended, (std::vector<std::string>{"a", "c+"}));
  EXPECT_EQ(queue.GetCount(), 1u);
  busy.stack_empty = true;
  queue.Flush();
  EXPECT_EQ(ended, (std::vector<std::string>{"a", "c+", "busy"}));
  EXPECT_EQ(queue.GetCount(), 0u);
}

TEST(CloseQueue, DialogsQueuedDuringTheFlushWaitForTheNext) {
  std::vector<std::string> ended;
  Dialog a("a", &ended), busy("busy", &ended), late("late", &ended), removed("removed", &ended);
  busy.stack_empty = false;
  CCloseQueue queue;
  a.on_end = [&] {
    queue.Add(&late);
    queue.Remove(&removed);
  };
  queue.Add(&a);
  queue.Add(&busy);
  queue.Add(&removed);
  queue.Flush();
  EXPECT_EQ(ended, (std::vector<std::string>{"a"}));
  ASSERT_EQ(queue.GetCount(), 2u);  // busy, then late
  busy.stack_empty = false;
  queue.Flush();
  EXPECT_EQ(ended, (std::vector<std::string>{"a", "late"}));
}

// A drop-down closed beneath the top leaves the stack too; the top stays.
TEST(DropDownStack, UnlinkingAnyDialogLeavesNoDeadEntry) {
  int first = 0, second = 0, third = 0;
  Drop_down_stack open;
  for (int* d : {&first, &second, &third}) open.push(d);
  open.push(&second);  // once
  EXPECT_EQ(open.size(), 3u);
  EXPECT_EQ(open.unlink(&second), &third);  // not the top: taken off, the top kept
  EXPECT_FALSE(open.contains(&second));
  EXPECT_EQ(open.unlink(&third), &first);  // the top: the one beneath is the top again
  EXPECT_EQ(open.unlink(&third), &first);  // gone already: nothing changes
  EXPECT_EQ(open.unlink(&first), nullptr);
  EXPECT_EQ(open.size(), 0u);
}
