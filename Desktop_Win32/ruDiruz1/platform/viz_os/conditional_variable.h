#pragma once
// Condition variable of the kernel's locks: a spin-lock word and a queue of
// waiting threads' adapters. The queue's counts live in its first waiter.
// Waking is one waiter at a time; a broadcast lets every woken waiter pass
// the wake-up on to the next while the broadcast count lasts.
//
// Every queue operation needs the spin lock held, except `wake`, which must
// be called after the spin lock is released.

#include "platform/viz_os/spin_lock.h"
#include "platform/viz_os/wake_event.h"

struct qConditional_variable_adapter {
  qConditional_variable_adapter* next = nullptr;
  qConditional_variable_adapter* last = nullptr;  // tail of the queue, valid in the first waiter
  qConditional_variable_adapter* previous = nullptr;
  Wake_event* event = nullptr;   // the waiting thread's wake-up event
  int in_queue = 0;              // cleared when the waiter leaves the queue
  unsigned queued_count = 0;     // waiters queued, valid in the first waiter
  unsigned broadcast_count = 0;  // waiters still to wake, valid in the first waiter
  void* owner = nullptr;         // the waiting thread's record
};

class qConditional_variable {
public:
  qConditional_variable() = default;
  qConditional_variable(const qConditional_variable&) = delete;
  qConditional_variable& operator=(const qConditional_variable&) = delete;

  void acquire() { spin_lock_acquire(lock_); }
  void release() noexcept { spin_lock_release(lock_); }

  // Removes the first waiter, releases the spin lock and sets its event.
  void signal();

  // Queues the adapter, releases the spin lock, wakes `pass_on` (when given),
  // blocks on the adapter's event, takes the spin lock again and leaves the
  // queue if still in it.
  void wait(qConditional_variable_adapter& adapter, qConditional_variable_adapter* pass_on = nullptr);

  void add_adapter(qConditional_variable_adapter& adapter) noexcept;
  // Takes the adapter out of the queue when it is queued here.
  void remove_adapter(qConditional_variable_adapter& adapter) noexcept;
  // Removes and returns the first waiter, null when none.
  qConditional_variable_adapter* get_adapter() noexcept;
  // Passes a broadcast on: removes and returns the first waiter when its
  // broadcast count is non-zero, else null. Wake the result after releasing.
  qConditional_variable_adapter* resignal() noexcept;
  // Starts a broadcast over every queued waiter and removes the first one.
  qConditional_variable_adapter* begin_broadcast() noexcept;

  static void wake(qConditional_variable_adapter* adapter) {
    if (adapter && adapter->event) adapter->event->set();
  }

  qConditional_variable_adapter* first_waiter() const noexcept { return first_; }
  bool has_waiters() const noexcept { return first_ != nullptr; }

  Spin_lock_word& lock_word() noexcept { return lock_; }

private:
  Spin_lock_word lock_{spin_lock_free};
  qConditional_variable_adapter* first_ = nullptr;
};
