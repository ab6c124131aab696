/*
 * Keeps waiting threads in a doubly linked queue whose tail pointer and counts sit in the first
 * waiter, so a change of head must carry them over. A thread enters through wait, which queues its
 * adapter, lets go of the spin lock and blocks on the adapter's event. signal takes one waiter
 * off, while begin_broadcast sets a count that each successful resignal lowers by one.
 */
#include "platform/viz_os/conditional_variable.h"

namespace {

void clear_links(qConditional_variable_adapter& a) noexcept {
  a.next = nullptr;
  a.last = nullptr;
  a.previous = nullptr;
  a.in_queue = 0;
  a.queued_count = 0;
  a.broadcast_count = 0;
}

}  // namespace

void qConditional_variable::add_adapter(qConditional_variable_adapter& a) noexcept {
  if (a.in_queue) return;
  a.next = nullptr;
  a.in_queue = 1;
  if (!first_) {
    a.previous = nullptr;
    a.last = &a;
    a.queued_count = 1;
    a.broadcast_count = 0;
    first_ = &a;
    return;
  }
  qConditional_variable_adapter* tail = first_->last;
  tail->next = &a;
  a.previous = tail;
  a.last = nullptr;
  a.queued_count = 0;
  a.broadcast_count = 0;
  first_->last = &a;
  ++first_->queued_count;
}

qConditional_variable_adapter* qConditional_variable::get_adapter() noexcept {
  qConditional_variable_adapter* a = first_;
  if (!a) return nullptr;
  qConditional_variable_adapter* second = a->next;
  // The new head takes over tail and counts before a's links are cleared. With three waiters and a
  // broadcast just begun, counts of 3 and 3 become 2 and 2.
  if (second) {
    second->last = a->last;
    second->previous = nullptr;
    second->queued_count = a->queued_count - 1;
    // A count already at zero stays there: no broadcast is running.
    second->broadcast_count = a->broadcast_count ? a->broadcast_count - 1 : 0;
  }
  first_ = second;
  clear_links(*a);
  return a;
}

void qConditional_variable::remove_adapter(qConditional_variable_adapter& a) noexcept {
  if (!a.in_queue) return;
  if (&a == first_) {
    get_adapter();
    return;
  }
  // Queued behind the first waiter.
  if (a.previous) a.previous->next = a.next;
  if (a.next)
    a.next->previous = a.previous;
  else if (first_)
    first_->last = a.previous;
  if (first_) {
    --first_->queued_count;
    // A broadcast must not outlast the queue, so its count is capped when a waiter leaves from
    // behind the head.
    if (first_->broadcast_count > first_->queued_count) first_->broadcast_count = first_->queued_count;
  }
  clear_links(a);
}

qConditional_variable_adapter* qConditional_variable::resignal() noexcept {
  if (first_ && first_->broadcast_count != 0) return get_adapter();
  return nullptr;
}

qConditional_variable_adapter* qConditional_variable::begin_broadcast() noexcept {
  if (!first_) return nullptr;
  first_->broadcast_count = first_->queued_count;
  return get_adapter();
}

void qConditional_variable::signal() {
  qConditional_variable_adapter* a = get_adapter();
  release();
  wake(a);
}

void qConditional_variable::wait(qConditional_variable_adapter& adapter, qConditional_variable_adapter* pass_on) {
  add_adapter(adapter);
  release();
  wake(pass_on);
  {
    Process_point_region region(Process_point::condition_wait);
    adapter.event->wait();
  }
  acquire();
  // A waiter taken off by signal or resignal has in_queue 0 by now, and this does nothing.
  remove_adapter(adapter);
}
