#pragma once
// Shared/exclusive lock of a data collection and its guards.
//
// Waiting: the acquirer tests its condition under the condition variable's
// spin lock and otherwise queues its thread's adapter and blocks on its event.
// Waking: a release that frees the lock starts a pass-on wake over the queue
// (each woken waiter re-tests and wakes the next while the wake lasts), so
// every waiter that can proceed gets to test again. A shared release that
// leaves only an upgrading thread's own holds wakes that thread.

#include <atomic>
#include <cstdint>

#include "platform/kernel/threads/q_thread.h"
#include "platform/viz_os/conditional_variable.h"

struct Rw_lock {
  std::atomic<qThread*> owner{nullptr};  // exclusive owner; written under the spin lock
  std::int32_t readers = 0;              // shared holds, the owner's own included
  int recursion = 0;                     // the owner's exclusive recursion
  qConditional_variable cv;

  bool is_free() const noexcept { return owner == nullptr && readers == 0; }
};

class Rw_lock_guard {
public:
  enum Mode : int { none = 0, shared = 1, exclusive = 2 };

  // Mode 1 takes the lock shared, mode 2 exclusive, any other mode nothing.
  // A null thread stands for the calling thread.
  Rw_lock_guard(qThread* thread, Rw_lock* lock, int mode);
  ~Rw_lock_guard() { unlock(); }
  Rw_lock_guard(const Rw_lock_guard&) = delete;
  Rw_lock_guard& operator=(const Rw_lock_guard&) = delete;

  void acquire_shared();
  // Returns the thread's new recursion count.
  int acquire_exclusive();
  void release_shared();
  void release_exclusive();

  // Gives the guard's hold back; afterwards the mode is 0.
  void unlock();
  // The same release through the condition variable's own calls.
  void release_legacy();

  Rw_lock* lock() const noexcept { return lock_; }
  qThread* thread() const noexcept { return thread_; }
  int mode() const noexcept { return mode_; }

protected:
  Rw_lock* lock_;
  qThread* thread_;
  int mode_;
};

// Shared-only form.
class Tree_data_read_lock : public Rw_lock_guard {
public:
  Tree_data_read_lock(qThread* thread, Rw_lock* lock) : Rw_lock_guard(thread, lock, shared) {}
};
