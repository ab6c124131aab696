#pragma once
// Bounded waits for the lock tests: a lost wake-up fails the test instead of
// hanging it.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/kernel/threads/q_thread.h"

namespace lock_test {

inline constexpr auto patience = std::chrono::seconds(10);

template <class Pred>
bool eventually(Pred pred,
                std::chrono::milliseconds limit = std::chrono::duration_cast<std::chrono::milliseconds>(patience)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// True once the thread is blocked (or about to block) on the variable.
inline bool blocked_on(const qThread* t, const qConditional_variable& cv) { return t && t->waiting_on.load() == &cv; }

// A thread that can no longer be woken leaves the process stuck; end it with
// a clear message rather than wait for the test time-out.
[[noreturn]] inline void abandon(const char* what) {
  std::fprintf(stderr, "stuck: %s\n", what);
  std::fflush(stderr);
  std::_Exit(3);
}

}  // namespace lock_test
