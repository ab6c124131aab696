/*
 * Checks that an idle pass does nothing while a Debugger_loop_scope is alive and works again once
 * the last one has gone, also after an exception. The scopes and RunOnIdle are linked through the
 * global g_bDebuggerLoopActive. The fake steps count calls, so a count of zero means that the pass
 * was skipped.
 */
#include "shell/neighbours/debugger_loop.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Counts the steps the idle pass reached.
struct Steps : iIdle_steps {
  int calls = 0;
  // The comma operator counts the call and then returns false, so no more idle time is requested.
  bool assistance_on_idle() override { return ++calls, false; }
  bool http_commit_due() override { return false; }
  void run_http_commit() override {}
  void save_as(CVQSuperDoc*) override {}
  void save(CVQSuperDoc*) override {}
  void close(CVQSuperDoc*) override {}
  bool draw_areas_allowed() override { return false; }
  void draw_areas_on_idle() override {}
  void reload(CVQSuperDoc*) override {}
  bool report_kernel_failure(std::exception_ptr) override { return false; }
  // Counted as well, since this step is reached even though main_thread_bound and store_open
  // answer false.
  void show_due_tooltips() override { ++calls; }
  bool auto_save_due() override { return false; }
  void auto_save() override {}
  bool main_thread_bound() override { return false; }
  bool store_open() override { return false; }
  void frame_idle_step() override {}
  void activate_pending_focus() override {}
  void documents_cursor_idle() override {}
  bool has_timer_manager() override { return false; }
  bool timer_manager_on_idle() override { return false; }
  void sensor_controller_on_idle() override {}
  void documents_late_idle() override {}
  void framework_on_idle(long) override {}
  void process_documents_on_idle(long) override {}
  void set_in_idle(bool) override {}
};

// Uses new steps for each pass, so the count covers that pass alone.
int idle_steps_run() {
  Steps steps;
  RunOnIdle(steps, 0);
  return steps.calls;
}

}  // namespace

TEST(DebuggerLoop, IdleSkipsWhileTheBreakLoopRunsOnEveryWayOut) {
  g_bDebuggerLoopActive = 0;
  // Without this baseline the zeros below could also come from a pass that never reaches a counted
  // step.
  ASSERT_GT(idle_steps_run(), 0);
  {
    Debugger_loop_scope loop;
    EXPECT_EQ(idle_steps_run(), 0);
    {
      Debugger_loop_scope nested;
      EXPECT_EQ(idle_steps_run(), 0);
    }
    // Leaving the inner scope must not clear the flag for the outer one.
    EXPECT_EQ(idle_steps_run(), 0);  // the outer loop still runs
  }
  EXPECT_GT(idle_steps_run(), 0);
  // A stop command that leaves by an exception clears the flag too.
  try {
    Debugger_loop_scope loop;
    throw std::runtime_error("stop");
  } catch (const std::runtime_error&) {}
  EXPECT_EQ(g_bDebuggerLoopActive.load(), 0);
  EXPECT_GT(idle_steps_run(), 0);
}
