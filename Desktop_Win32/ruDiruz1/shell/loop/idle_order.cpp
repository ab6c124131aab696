/*
 * Runs the application's idle pass in a fixed order: run_on_idle takes the deferred document
 * requests out of their shared atomic slots and calls run_idle_core between the saves and the
 * reload. The work itself is done by the iIdle_steps object, and the return value asks for another
 * pass. Two small helpers encode hot keys and find the next wake-up time.
 */
#include "shell/loop/idle_order.h"

#include "platform/kernel/basic/basic_debug.h"

std::atomic<CVQSuperDoc*> g_pDocument2SaveAs{nullptr};
std::atomic<CVQSuperDoc*> g_pDocument2Save{nullptr};
std::atomic<CVQSuperDoc*> g_pDocument2Close{nullptr};
std::atomic<CVQSuperDoc*> g_pDocument2Reload{nullptr};
std::atomic<int> run_http_xml_import_export_after_modals_are_closed{0};
std::string g_pDocument2ReloadOverwritePath;
bool g_pDocument2ReloadOverwriteBackup = false;

std::atomic<long> exclusive_item_locking{0};
qConditional_variable http_commit_tras_lock;
std::atomic<int> http_commit_tras_lock_state{0};

bool g_bMessageBoxActive = false;
bool g_bDeferredSaveRunning = false;
bool g_bAboutBoxOpen = false;

bool run_on_idle(iIdle_steps& steps, long count) {
  // The Basic debugger's break loop runs its own message loop: no idle work meanwhile.
  if (debugger_break_loop_active.load()) return false;
  bool result = steps.assistance_on_idle();
  // Stands outside the message box test below, so an open message box does not hold back the
  // commit.
  if (run_http_xml_import_export_after_modals_are_closed.load() != 0 && steps.http_commit_due()) {
    run_http_xml_import_export_after_modals_are_closed.store(0);
    steps.run_http_commit();
  }
  if (!g_bMessageBoxActive) {
    if (CVQSuperDoc* doc = g_pDocument2SaveAs.exchange(nullptr)) {
      // If saving pumps messages and idle runs again inside it, this flag keeps that inner pass
      // from closing or reloading a document; those requests stay in their slots.
      g_bDeferredSaveRunning = true;
      steps.save_as(doc);
      g_bDeferredSaveRunning = false;
    }
    if (CVQSuperDoc* doc = g_pDocument2Save.exchange(nullptr)) {
      g_bDeferredSaveRunning = true;
      steps.save(doc);
      g_bDeferredSaveRunning = false;
    }
    if (!g_bDeferredSaveRunning) {
      if (CVQSuperDoc* doc = g_pDocument2Close.exchange(nullptr)) steps.close(doc);
    }
    if (steps.draw_areas_allowed()) steps.draw_areas_on_idle();
    try {
      // The core is called before the "or", so it runs even when result is already true.
      result = run_idle_core(steps, count) || result;
    } catch (...) {
      if (!steps.report_kernel_failure(std::current_exception())) throw;
      result = false;
    }
    if (!g_bDeferredSaveRunning) {
      if (CVQSuperDoc* doc = g_pDocument2Reload.exchange(nullptr)) steps.reload(doc);
    }
  }
  return result;
}

bool run_idle_core(iIdle_steps& steps, long count) {
  struct In_idle {
    // The destructor clears the in-idle mark even when a step throws.
    iIdle_steps& steps;
    explicit In_idle(iIdle_steps& s) : steps(s) { steps.set_in_idle(true); }
    ~In_idle() { steps.set_in_idle(false); }
  } in_idle(steps);

  bool result = true;
  steps.show_due_tooltips();
  if (!g_bAboutBoxOpen && steps.auto_save_due()) steps.auto_save();
  if (!steps.main_thread_bound()) {
    result = false;
  } else {
    if (steps.store_open()) steps.frame_idle_step();
    steps.activate_pending_focus();
    steps.documents_cursor_idle();
    if (steps.has_timer_manager()) result = steps.timer_manager_on_idle();
    steps.sensor_controller_on_idle();
    // Runs only when the timer manager reports no more work; without a timer manager result stays
    // true and this is skipped.
    if (!result) steps.documents_late_idle();
  }
  if (count == 0 || count == 1) steps.framework_on_idle(count);
  steps.process_documents_on_idle(count);
  // Count 0 always asks for another pass, so count 1 follows even when result is false.
  return result || count < 1;
}

Hot_key hot_key_of(unsigned virtual_key, bool control, bool shift) noexcept {
  // Ctrl+Shift+F gives 0x46 + 0x2000 + 0x4000 = 0x6046; with Ctrl alone it is 0x2046, which
  // matches no case.
  const unsigned code = virtual_key + (control ? 0x2000u : 0u) + (shift ? 0x4000u : 0u);
  switch (code) {
    case 0x6046:
      return Hot_key::find_in_basic_files;
    case 0x6073:
      return Hot_key::clear_dead_client_locks;
    case 0x6074:
      return Hot_key::clear_own_client_locks;
    case 0x6075:
      return Hot_key::clear_db_table_info_rows;
    default:
      return Hot_key::none;
  }
}

std::int64_t next_idle_wake(const Idle_waits& waits) noexcept {
  // Negative means no wait, while 0 counts as due now: waits of 500, -1, 200 and -1 give 200.
  std::int64_t next = -1;
  for (std::int64_t w : {waits.timers, waits.auto_save, waits.focus, waits.tooltips})
    if (w >= 0 && (next < 0 || w < next)) next = w;
  return next;
}
