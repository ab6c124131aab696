// One undo step of a Gantt tool: what the step changes in the store is
// committed as one step when it succeeds and taken back when it fails.
#pragma once

#include <cstddef>
#include <utility>

#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"

// Runs `step` (answering whether it succeeded) in an undo section of the
// thread; without a thread the step runs alone. Answers what the step answered.
template <class Step>
bool gantt_one_undo_step(qThread* thread, Step&& step) {
  kernel::Undo_section undo(thread);
  const std::size_t mark = thread ? thread->open_change_count() : 0;
  const bool done = std::forward<Step>(step)();
  if (thread) {
    if (done)
      thread->commit_transaction(true, false);
    else
      thread->rollback_transaction(mark);
  }
  return done;
}
