// One undo step of a Gantt tool: what the step changes in the store is
// committed as one step when it succeeds and taken back when it fails.
//
// Each drag is one undo step and a drag that fails part-way is rolled back (the tools' one undo
// step, committed or rolled back: `gantt_one_undo_step` in `gantt_undo_step.h`); the description
// tool (60506): a click in an activity's row runs "self.AddDescription()" on the activity and dates
// the new description at the clicked time, one undo step, rolled back when it fails; the range tool
// (60509, on the platform's `CDelayedInsertTool`): a drag along a row makes a description spanning
// the dragged range (its `Finish`), selected afterwards; the relink tool (60507, the pointer's tool
// for a press on a description): released on a bar it runs "self.AttachTo(choice)" and the bar's
// pin statement (shape text property 20004, else "self.Figure.FigurePos.SetPinOptionByHitCode
// (hit)") so the description is pinned to the bar end hit (`Pin` 33 start, 36 finish) and follows
// it.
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
