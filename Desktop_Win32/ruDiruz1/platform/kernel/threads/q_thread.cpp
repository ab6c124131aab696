/*
 * Finds or creates the calling thread's record and counts its shared holds per lock. A hold goes
 * into a free fixed slot or else into the overflow list. reserve_shared must come before
 * record_shared, which cannot allocate.
 */
#include "platform/kernel/threads/q_thread.h"

#include <algorithm>

qThread::qThread() {
  // The adapter points back into this object, so the record must stay at its address.
  adapter.event = &event;
  adapter.owner = this;
}

qThread* qThread::current() {
  Viz_thread_heap* heap = thread_heap();
  if (auto* t = static_cast<qThread*>(heap->part(Thread_heap_part_kind::q_thread))) return t;
  auto fresh = std::make_unique<qThread>();
  // Taken before the move below, which leaves fresh empty.
  qThread* t = fresh.get();
  heap->set_part(Thread_heap_part_kind::q_thread, std::move(fresh));
  return t;
}

int qThread::shared_count(const Rw_lock* lock) const noexcept {
  const Lock_hold* h = const_cast<qThread*>(this)->find_shared(lock);
  return h ? h->count : 0;
}

qThread::Lock_hold* qThread::find_shared(const Rw_lock* lock) noexcept {
  for (Lock_hold& h : shared_holds)
    if (h.lock == lock) return &h;
  for (Lock_hold& h : overflow_holds_)
    if (h.lock == lock) return &h;
  return nullptr;
}

// With all three slots taken, a fourth lock makes room for one more overflow entry; a lock already
// held needs none.
void qThread::reserve_shared(const Rw_lock* lock) {
  if (find_shared(lock)) return;
  for (const Lock_hold& h : shared_holds)
    if (!h.lock) return;
  overflow_holds_.reserve(overflow_holds_.size() + 1);
}

void qThread::record_shared(const Rw_lock* lock) noexcept {
  // A lock already held keeps its one entry, wherever it is: two entries for
  // one lock would hide part of the thread's own share.
  if (Lock_hold* h = find_shared(lock)) {
    ++h->count;
    return;
  }
  for (Lock_hold& h : shared_holds) {
    if (!h.lock) {
      h = Lock_hold{lock, 1};
      return;
    }
  }
  // Capacity was reserved by reserve_shared, so this does not allocate.
  if (overflow_holds_.size() < overflow_holds_.capacity()) overflow_holds_.push_back(Lock_hold{lock, 1});
}

void qThread::drop_shared(const Rw_lock* lock) noexcept {
  for (Lock_hold& h : shared_holds) {
    if (h.lock == lock) {
      // The last drop empties the slot for reuse by another lock; overflow entries do not move
      // into it.
      if (--h.count <= 0) h = Lock_hold{};
      return;
    }
  }
  auto it = std::find_if(overflow_holds_.begin(), overflow_holds_.end(),
                         [lock](const Lock_hold& h) { return h.lock == lock; });
  if (it != overflow_holds_.end() && --it->count <= 0) overflow_holds_.erase(it);
}
