// Under Wine one process runs a program's cases one after another on one
// thread. What a case leaves in that thread's message queue (the wake-ups a
// closed table posted, a WM_QUIT nobody took) is dropped once it ends, so the
// next case starts with the empty queue a process of its own would have:
// posted messages come before paints and timers, and a flood of them would
// hold those back.
#include <gtest/gtest.h>

#include <windows.h>

namespace {

class Queue_reset : public testing::EmptyTestEventListener {
  void OnTestEnd(const testing::TestInfo&) override {
    MSG msg;
    for (int n = 0; n < 1000000 && ::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++n) {
    }
  }
};

const bool installed = [] {
  testing::UnitTest::GetInstance()->listeners().Append(new Queue_reset);
  return true;
}();

}  // namespace
