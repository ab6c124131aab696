#pragma once
// Auto-reset event: `set` lets exactly one `wait` through (now or later).

#include <condition_variable>
#include <mutex>

class Wake_event {
public:
  void set() {
    std::lock_guard<std::mutex> hold(mutex_);
    signaled_ = true;
    // Notify under the mutex: the waiter may destroy the event once it returns.
    cv_.notify_one();
  }

  void wait() {
    std::unique_lock<std::mutex> hold(mutex_);
    cv_.wait(hold, [this] { return signaled_; });
    signaled_ = false;
  }

  bool is_set() const {
    std::lock_guard<std::mutex> hold(mutex_);
    return signaled_;
  }

private:
  mutable std::mutex mutex_;
  std::condition_variable cv_;
  bool signaled_ = false;
};
