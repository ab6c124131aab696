#include "platform/kernel/threads/rw_lock_guard.h"

#include "platform/viz_os/process_point.h"

namespace {

// A queued thread that asks for the lock exclusively and whose own shared
// holds are all the readers left; null when none.
qConditional_variable_adapter* take_upgrader(Rw_lock& lock) noexcept {
  for (qConditional_variable_adapter* a = lock.cv.first_waiter(); a; a = a->next) {
    auto* t = static_cast<qThread*>(a->owner);
    if (t && t->exclusive_request == t && t->shared_count(&lock) == lock.readers) {
      lock.cv.remove_adapter(*a);
      return a;
    }
  }
  return nullptr;
}

// Wakes whoever can now proceed. Called with the spin lock held; the result
// is woken after the release.
qConditional_variable_adapter* waiter_to_wake(Rw_lock& lock) noexcept {
  if (lock.owner || !lock.cv.has_waiters()) return nullptr;
  if (lock.readers == 0) return lock.cv.begin_broadcast();
  return take_upgrader(lock);
}

bool may_take_exclusive(const Rw_lock& lock, const qThread* thread) noexcept {
  if (lock.owner == thread) return true;
  if (lock.owner) return false;
  return lock.readers == 0 || thread->shared_count(&lock) == lock.readers;
}

}  // namespace

Rw_lock_guard::Rw_lock_guard(qThread* thread, Rw_lock* lock, int mode)
    : lock_(lock), thread_(thread ? thread : qThread::current()), mode_(mode) {
  Process_point_region region(Process_point::rw_lock_guard_construction);
  if (!lock_) {
    mode_ = none;
    return;
  }
  if (mode == shared) {
    mode_ = none;
    acquire_shared();
    mode_ = shared;
  } else if (mode == exclusive) {
    mode_ = none;
    acquire_exclusive();
    mode_ = exclusive;
  }
}

void Rw_lock_guard::acquire_shared() {
  Process_point_region region(Process_point::lock_hold_change);
  qThread& t = *thread_;
  Rw_lock& l = *lock_;
  t.mark_acquiring();
  t.lock_label = "Rw_lock_guard::acquire_shared";
  t.reserve_shared(&l);
  l.cv.acquire();
  bool waited = false;
  while (l.owner && l.owner != &t) {
    t.waiting_on = &l.cv;
    l.cv.wait(t.adapter, waited ? l.cv.resignal() : nullptr);
    t.waiting_on = nullptr;
    waited = true;
  }
  ++l.readers;
  t.record_shared(&l);
  qConditional_variable_adapter* next = waited ? l.cv.resignal() : nullptr;
  l.cv.release();
  qConditional_variable::wake(next);
}

int Rw_lock_guard::acquire_exclusive() {
  Process_point_region region(Process_point::lock_hold_change);
  qThread& t = *thread_;
  Rw_lock& l = *lock_;
  t.mark_acquiring();
  t.lock_label = "Rw_lock_guard::acquire_exclusive";
  t.exclusive_request = &t;
  l.cv.acquire();
  bool waited = false;
  while (!may_take_exclusive(l, &t)) {
    t.waiting_on = &l.cv;
    l.cv.wait(t.adapter, waited ? l.cv.resignal() : nullptr);
    t.waiting_on = nullptr;
    waited = true;
  }
  l.owner = &t;
  const int count = ++l.recursion;
  t.exclusive_request = nullptr;
  l.cv.release();
  t.exclusive_hold = qThread::Lock_hold{&l, count};
  return count;
}

void Rw_lock_guard::release_shared() {
  Process_point_region region(Process_point::lock_hold_change);
  qThread& t = *thread_;
  Rw_lock& l = *lock_;
  l.cv.acquire();
  --l.readers;
  t.drop_shared(&l);
  qConditional_variable_adapter* w = waiter_to_wake(l);
  l.cv.release();
  qConditional_variable::wake(w);
  t.mark_gave_back();
}

void Rw_lock_guard::release_exclusive() {
  Process_point_region region(Process_point::lock_hold_change);
  qThread& t = *thread_;
  Rw_lock& l = *lock_;
  // Only the owner touches the recursion count.
  if (l.owner != &t || l.recursion <= 0) return;
  const int count = --l.recursion;
  if (t.exclusive_hold.lock == &l) t.exclusive_hold.count = count;
  if (count == 0) {
    l.cv.acquire();
    l.owner = nullptr;
    qConditional_variable_adapter* w = waiter_to_wake(l);
    l.cv.release();
    qConditional_variable::wake(w);
    if (t.exclusive_hold.lock == &l) t.exclusive_hold = qThread::Lock_hold{};
  }
  t.mark_gave_back();
}

void Rw_lock_guard::unlock() {
  if (mode_ == shared)
    release_shared();
  else if (mode_ == exclusive)
    release_exclusive();
  mode_ = none;
}

void Rw_lock_guard::release_legacy() { unlock(); }
