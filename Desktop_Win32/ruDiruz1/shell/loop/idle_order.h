#pragma once
// The order of the application's idle pass, apart from the window: OnIdle with the
// deferred work of scripts and kernel threads, and the idle core. The window side
// implements the steps; tests record them as a call log.

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>

#include "platform/viz_os/conditional_variable.h"

class CVQSuperDoc;

// Deferred work that the kernel and scripts hand to the main thread; each is
// cleared before its operation runs, so a request made again runs in a later pass.
extern std::atomic<CVQSuperDoc*> g_pDocument2SaveAs;
extern std::atomic<CVQSuperDoc*> g_pDocument2Save;
extern std::atomic<CVQSuperDoc*> g_pDocument2Close;
extern std::atomic<CVQSuperDoc*> g_pDocument2Reload;
extern std::atomic<int> run_http_xml_import_export_after_modals_are_closed;
// A deferred reload puts this file in place of the document's (empty: none),
// backing the document's file up first when asked; set with g_pDocument2Reload.
extern std::string g_pDocument2ReloadOverwritePath;
extern bool g_pDocument2ReloadOverwriteBackup;

// The deferred HTTP/XML commit: the waiting thread sleeps on the lock's condition
// variable until the main thread has committed and set the state to 1.
extern std::atomic<long> exclusive_item_locking;
extern qConditional_variable http_commit_tras_lock;
extern std::atomic<int> http_commit_tras_lock_state;

extern bool g_bMessageBoxActive;
extern bool g_bDeferredSaveRunning;
extern bool g_bAboutBoxOpen;

class iIdle_steps {
public:
  virtual ~iIdle_steps() = default;

  // OnIdle
  virtual bool assistance_on_idle() = 0;
  virtual bool http_commit_due() = 0;  // flag set, a store thread with no modal window
  virtual void run_http_commit() = 0;
  virtual void save_as(CVQSuperDoc* document) = 0;
  virtual void save(CVQSuperDoc* document) = 0;
  virtual void close(CVQSuperDoc* document) = 0;
  virtual bool draw_areas_allowed() = 0;  // a project document whose interpreter is not debug-locked
  virtual void draw_areas_on_idle() = 0;
  virtual void reload(CVQSuperDoc* document) = 0;
  // A kernel failure out of the idle core; true when it was one and was reported.
  virtual bool report_kernel_failure(std::exception_ptr failure) = 0;

  // IdleCore
  virtual void show_due_tooltips() = 0;
  virtual bool auto_save_due() = 0;
  virtual void auto_save() = 0;
  virtual bool main_thread_bound() = 0;  // store_data's second word
  virtual bool store_open() = 0;
  virtual void frame_idle_step() = 0;  // RunFrameIdleStep
  virtual void activate_pending_focus() = 0;
  virtual void documents_cursor_idle() = 0;
  virtual bool has_timer_manager() = 0;
  virtual bool timer_manager_on_idle() = 0;
  virtual void sensor_controller_on_idle() = 0;
  virtual void documents_late_idle() = 0;
  virtual void framework_on_idle(long count) = 0;  // CWinThread::OnIdle
  virtual void process_documents_on_idle(long count) = 0;
  virtual void set_in_idle(bool in_idle) = 0;
};

// The message loop's process-point sections.
namespace loop_section {
inline constexpr int waiting = 0;       // GetMessage and the filter
inline constexpr int dispatching = 38;  // the filter's own keys, translate and dispatch
inline constexpr int on_idle = 39;      // the whole idle pass
inline constexpr int idle_core = 23;
inline constexpr int http_commit = 13;  // the commit lock's spin lock
}  // namespace loop_section

// The message filter's hot keys: the virtual-key code plus 0x2000 with Ctrl down
// and 0x4000 with Shift down.
enum class Hot_key {
  none,
  find_in_basic_files,      // Ctrl+Shift+F: command 33141, with or without a project
  clear_dead_client_locks,  // Ctrl+Shift+F4 (every client) and F5 (this client)
  clear_own_client_locks,
  clear_db_table_info_rows,  // Ctrl+Shift+F6
};
[[nodiscard]] Hot_key hot_key_of(unsigned virtual_key, bool control, bool shift) noexcept;

// When the message loop, having no message and no idle work, must wake by
// itself: the least of the waits (milliseconds, -1 for none) of the timer
// manager, the auto-save and the focus activation; -1 when nothing waits.
// Every other source of work wakes the loop with a message.
struct Idle_waits {
  std::int64_t timers = -1;
  std::int64_t auto_save = -1;
  std::int64_t focus = -1;
  std::int64_t tooltips = -1;
};
[[nodiscard]] std::int64_t next_idle_wake(const Idle_waits& waits) noexcept;

// CZeriVidApp::OnIdle: true when more idle calls are wanted.
bool run_on_idle(iIdle_steps& steps, long count);
// CZeriVidApp::IdleCore.
bool run_idle_core(iIdle_steps& steps, long count);
