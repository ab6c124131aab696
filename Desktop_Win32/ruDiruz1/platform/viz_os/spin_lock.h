#pragma once
// Busy-wait spin lock over one signed word: -1 free, 0 held. Other values
// occur only while a competing thread undoes its increment. Not recursive,
// no queue, no fairness; held only for a few pointer writes.

#include <atomic>
#include <cstdint>
#include <thread>

#include "platform/viz_os/process_point.h"

using Spin_lock_word = std::atomic<std::int32_t>;

inline constexpr std::int32_t spin_lock_free = -1;

inline Spin_lock_word* spin_lock_acquire_raw(Spin_lock_word& word) {
  for (;;) {
    if (word.fetch_add(1) + 1 == 0) return &word;
    word.fetch_sub(1);
    std::this_thread::yield();
  }
}

// Takes the lock inside the calling thread's spin region.
inline Spin_lock_word* spin_lock_acquire(Spin_lock_word& word) {
  Process_point_region region(Process_point::spin);
  return spin_lock_acquire_raw(word);
}

inline Spin_lock_word* spin_lock_release(Spin_lock_word& word) noexcept {
  word.fetch_sub(1);
  return &word;
}

// Holds a spin-lock word from construction until `release` or destruction.
class Spin_lock_guard {
public:
  explicit Spin_lock_guard(Spin_lock_word& word) : word_(&word) {
    spin_lock_acquire(word);
    held_ = true;
  }
  ~Spin_lock_guard() { release(); }
  Spin_lock_guard(const Spin_lock_guard&) = delete;
  Spin_lock_guard& operator=(const Spin_lock_guard&) = delete;

  void release() noexcept {
    if (held_) {
      held_ = false;
      spin_lock_release(*word_);
    }
  }
  bool holds() const noexcept { return held_; }

private:
  Spin_lock_word* word_;
  bool held_ = false;
};
