/*
 * Takes one hold on an item for the life of a guard and gives it back at the end. The three
 * acquire methods share one wait loop, differing in the test for going ahead and in the count they
 * change; each release undoes its count and starts a wake. Counts change under the spin lock of
 * the item's condition variable, and threads are woken after it is let go. The kind bits of the
 * mode word record the hold in force, and the destructor chooses the release by them.
 */
#include "platform/kernel/threads/item_lock_guard.h"

#include "platform/zoZE010/interlocked.h"
#include "platform/viz_os/process_point.h"

namespace {

constexpr const char* released_label = "~qItem_lock_guard";

// Spin lock held: starts a pass-on wake over the queue; wake the result after
// the release.
qConditional_variable_adapter* wake_waiters(qItem_lock& l) noexcept { return l.cv.begin_broadcast(); }

}  // namespace

// The kind bits are left out until the hold is really taken: mode 0x1000005 starts as 0x5 and
// becomes 0x1000005 after acquire_read. With a null item the mode is kept whole but nothing is
// held.
qItem_lock_guard::qItem_lock_guard(qThread* thread, qItem_lockable* item, std::uint32_t mode)
    : item_(item), thread_(thread ? thread : qThread::current()), mode_(mode & ~hold_kind_mask) {
  if (!item_) {
    mode_ = mode;
    return;
  }
  interlocked_increment(item_->reference_count);
  try {
    switch (mode & hold_kind_mask) {
      case read_hold:
        acquire_read();
        break;
      case write_hold:
        acquire_write();
        break;
      case third_hold:
        acquire_third();
        break;
      default:
        break;
    }
  } catch (...) {
    // The destructor does not run when a constructor throws, so the reference is returned here.
    item_->reference_count.fetch_sub(1);
    throw;
  }
}

template <class Proceeds, class Take>
void qItem_lock_guard::acquire(Proceeds proceeds, Take take, bool pass_on, const char* label) {
  Process_point_region region(Process_point::lock_hold_change);
  qThread& t = *thread_;
  qItem_lock& l = item_->item_lock;
  t.mark_acquiring();
  t.item_being_locked = item_;
  t.lock_label = label;
  l.cv.acquire();
  bool waited = false;
  // Being woken is no promise that the hold is free, so the test runs again after each wait.
  while (!proceeds(l, t)) {
    t.waiting_on = &l.cv;
    // A thread that was woken and still cannot go ahead passes the wake on as it waits again.
    l.cv.wait(t.adapter, waited ? l.cv.resignal() : nullptr);
    t.waiting_on = nullptr;
    waited = true;
  }
  take(l, t);
  // After a wait, a reader passes the wake on because further readers may go ahead beside it.
  qConditional_variable_adapter* next = (pass_on && waited) ? l.cv.resignal() : nullptr;
  l.cv.release();
  qConditional_variable::wake(next);
  t.item_being_locked = nullptr;
}

void qItem_lock_guard::acquire_read() {
  // The owner reads even while a writer holds the item, and its read is left out of the count.
  acquire([](const qItem_lock& l, const qThread& t) { return l.writer == 0 || l.owned_by(&t); },
          [](qItem_lock& l, const qThread& t) {
            if (!l.owned_by(&t)) ++l.readers;
          },
          true, "qItem_lock_guard::acquire_read");
  set_hold(read_hold);
}

void qItem_lock_guard::acquire_write() {
  // There is no exception for the calling thread: one that already has a counted read or the write
  // hold on this item would wait for itself.
  acquire([](const qItem_lock& l, const qThread&) { return l.readers == 0 && l.writer == 0; },
          [](qItem_lock& l, const qThread&) { l.writer = 1; }, false, "qItem_lock_guard::acquire_write");
  set_hold(write_hold);
}

void qItem_lock_guard::acquire_third() {
  // The owner does not wait for others, so the count can go above 1.
  acquire([](const qItem_lock& l, const qThread& t) { return l.third == 0 || l.owned_by(&t); },
          [](qItem_lock& l, const qThread&) { ++l.third; }, false, "qItem_lock_guard::acquire_third");
  set_hold(third_hold);
}

void qItem_lock_guard::release_read() {
  Process_point_region region(Process_point::lock_hold_change);
  qItem_lock& l = item_->item_lock;
  l.cv.acquire();
  qConditional_variable_adapter* w = nullptr;
  if (!l.owned_by(thread_) && l.readers > 0) {
    // Going from 2 readers to 1 wakes nobody, since a writer needs the count at 0.
    if (--l.readers == 0) w = wake_waiters(l);
  }
  l.cv.release();
  qConditional_variable::wake(w);
  thread_->mark_gave_back();
  // With the kind cleared, a later give_back does nothing, so the hold is not returned twice.
  set_hold(0);
}

void qItem_lock_guard::release_write() {
  Process_point_region region(Process_point::lock_hold_change);
  qItem_lock& l = item_->item_lock;
  l.cv.acquire();
  l.writer = 0;
  qConditional_variable_adapter* w = wake_waiters(l);
  l.cv.release();
  qConditional_variable::wake(w);
  thread_->mark_gave_back();
  set_hold(0);
}

void qItem_lock_guard::release_third() {
  Process_point_region region(Process_point::lock_hold_change);
  qItem_lock& l = item_->item_lock;
  l.cv.acquire();
  if (l.third > 0) --l.third;
  // Wakes a waiter whatever the count is now; the waiter tests again.
  qConditional_variable_adapter* w = wake_waiters(l);
  l.cv.release();
  qConditional_variable::wake(w);
  thread_->mark_gave_back();
  set_hold(0);
}

void qItem_lock_guard::give_back() {
  switch (hold_kind()) {
    case read_hold:
      release_read();
      break;
    case write_hold:
      release_write();
      break;
    case third_hold:
      release_third();
      break;
    default:
      break;
  }
}

// Returns the hold early but keeps the reference, which the destructor drops. The null test is
// needed because a guard without an item may still carry kind bits.
qThread* qItem_lock_guard::release() {
  if (item_) give_back();
  thread_->item_being_locked = nullptr;
  thread_->lock_label = released_label;
  return thread_;
}

qItem_lock_guard::~qItem_lock_guard() {
  if (!item_) return;
  // The hold is given back before the reference is dropped: the item must
  // not be touched once this guard no longer keeps it.
  give_back();
  thread_->item_being_locked = nullptr;
  thread_->lock_label = released_label;
  item_->reference_count.fetch_sub(1);
}

// Only fills in the record; no reference or hold is taken.
qItem_lock_guard_state* qItem_lock_guard_state_init(qItem_lock_guard_state* record, qThread* thread,
                                                    std::uint32_t mode) noexcept {
  record->item = nullptr;
  record->thread = thread;
  record->mode = mode;
  record->reserved = 0;
  return record;
}
