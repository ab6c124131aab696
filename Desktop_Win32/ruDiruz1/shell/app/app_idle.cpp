// The message pump, the message filter and the idle work.
#include "shell/app/zerivid_app.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "platform/kernel/binding/timer_manager.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "platform/viz_os/process_point.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "shell/document/zerivid_doc.h"
#include "shell/frame/desktop_manager.h"
#include "shell/frame/main_frame.h"
#include "controls/pickers/close_queue.h"
#include "shell/neighbours/spreadsheet_win_interface.h"

namespace {

// InstallIdleWakes posts this message to end the wait in GetMessage; PumpMessage then neither
// filters nor dispatches it.
constexpr UINT kWmKickIdle = 0x036A;

// The first idle passes are written to the trace as the call log of the idle order.
int g_tracedIdlePasses = 0;
// A pass is counted when a tracing App_idle_steps is destroyed. OnIdle and IdleCore each make such
// an object, so either one uses up a pass.
constexpr int kTracedIdlePasses = 2;

// The thread timer that wakes the loop when timed idle work comes due.
UINT_PTR g_idleWakeTimer = 0;

// One of the two auto-save mode bits is enough, but the store must be open. auto_save_due and
// ArmIdleWake both ask here, so the wake timer is not set for a save that the idle pass would then
// refuse.
bool auto_save_allowed(const kernel::Store_archive& archive) {
  const auto& w = archive.words;
  return (w.mode & (kernel::archive_mode::auto_save | kernel::archive_mode::auto_save_also)) &&
         (w.state & kernel::archive_state::store_open);
}

}  // namespace

// Carries out the single steps of one idle pass, while RunOnIdle and RunIdleCore decide which are
// called and in what order. An object lives for one pass: when tracing, steps add their names to
// m_log and the destructor writes them as one line.
class App_idle_steps final : public iIdle_steps {
public:
  // Whether to trace is settled once here, so a pass is logged whole or not at all.
  explicit App_idle_steps(CZeriVidApp& app)
      : m_app(app), m_services(app.Services()), m_trace(TraceEnabled() && g_tracedIdlePasses < kTracedIdlePasses) {}
  ~App_idle_steps() override {
    if (m_trace) {
      ++g_tracedIdlePasses;
      std::string line = "idle:";
      for (auto* name : m_log) line += std::string(" ") + name;
      TraceLine(line);
    }
  }

  bool assistance_on_idle() override {
    note("assistance");
    return User_assistance::assistance_center().on_idle();
  }
  bool http_commit_due() override { return false; }
  void run_http_commit() override { note("http_commit"); }
  // The argument is not used: the application's project document is looked up at the time of the
  // call, and nothing is saved when there is none.
  void save_as(CVQSuperDoc*) override {
    note("save_as");
    if (CZeriVidDoc* doc = m_app.GetProjectDocument()) doc->SaveAs();
  }
  void save(CVQSuperDoc*) override {
    note("save");
    if (CZeriVidDoc* doc = m_app.GetProjectDocument()) doc->Save();
  }
  void close(CVQSuperDoc*) override {
    note("close");
    // Posted, not sent, so the window closes from the message loop and not in the middle of the
    // idle pass that is still using the application.
    if (m_app.m_pMainWnd) m_app.m_pMainWnd->PostMessage(WM_CLOSE);
  }
  bool draw_areas_allowed() override { return m_app.GetProjectDocument() != nullptr; }
  void draw_areas_on_idle() override { note("draw_areas"); }
  void reload(CVQSuperDoc*) override {
    note("reload");
    CZeriVidDoc* doc = m_app.GetProjectDocument();
    if (!doc) return;
    // The path is copied first because closing a document can destroy it, and the path is needed
    // again to reopen the file.
    const CString path = doc->GetPathName();
    if (m_app.m_pMainWnd) m_app.m_pMainWnd->PostMessage(WM_CLOSE);
    doc->OnCloseDocument();
    m_services.archive.words.mode |= kernel::archive_mode::stay_open | kernel::archive_mode::reload_reopens;
    {
      // The inner block ends the replacement guard right after the reset, so it is gone before
      // OpenDocumentFile starts.
      Store_replacement replacing(m_services.store, m_services.archive);
      m_services.archive.reset();
    }
    m_app.OpenDocumentFile(path);
  }
  bool report_kernel_failure(std::exception_ptr failure) override {
    // Rethrowing is how the type behind an exception_ptr is found. A kernel exception is traced
    // and reported as handled; for anything else false leaves the decision to the caller.
    try {
      std::rethrow_exception(failure);
    } catch (const kernel::qserver_exception& e) {
      TraceLine(std::string("kernel failure: ") + e.what());
      return true;
    } catch (...) {
      return false;
    }
  }
  void show_due_tooltips() override { note("tooltips"); }
  bool auto_save_due() override {
    return auto_save_allowed(m_services.archive) && m_services.archive.auto_save_timer.is_due(::GetTickCount());
  }
  void auto_save() override {
    note("auto_save");
    auto& archive = m_services.archive;
    // A failed auto-save keeps the project as it was; it is tried again when next due.
    if (const int result = archive.save(archive.path(), 2, 0); result != kernel::save_done)
      TraceLine("auto-save of " + archive.path() + " failed (" + std::to_string(result) + "): " + archive.last_error());
    // Restarted after success and failure alike; otherwise a failing save would still be due on
    // the next pass and run again at once.
    archive.auto_save_timer.restart(::GetTickCount());
  }
  bool main_thread_bound() override { return m_app.GetProjectDocument() != nullptr; }
  bool store_open() override { return (m_services.archive.words.state & kernel::archive_state::store_open) != 0; }
  void frame_idle_step() override {
    note("frame_idle");
    m_app.RunFrameIdleStep();
  }
  void activate_pending_focus() override {
    note("focus");
    kernel::focus_activator.activate_pending(::GetTickCount());
  }
  void documents_cursor_idle() override { note("doc_idle"); }
  // Has to be asked before timer_manager_on_idle, which uses the pointer without a test. It is
  // null before InstallIdleWakes and again after RemoveIdleWakes.
  bool has_timer_manager() override { return g_pTimerManager != nullptr; }
  bool timer_manager_on_idle() override {
    note("timers");
    return g_pTimerManager->OnIdle(::GetTickCount());
  }
  void sensor_controller_on_idle() override {
    note("sensors");
    m_services.store.on_idle();
  }
  void documents_late_idle() override {
    note("late_idle");
    if (m_app.GetProjectDocument()) spreadsheet_interface.repaint_dirty_ranges_and_reset();
  }
  void framework_on_idle(long count) override {
    note("mfc_idle");
    // The base class is named on purpose: a plain m_app.OnIdle would reach CZeriVidApp::OnIdle,
    // which starts another pass from inside this one.
    m_app.CWinThread::OnIdle(count);
  }
  void process_documents_on_idle(long count) override {
    note("platform_doc_idle");
    m_app.ProcessDocumentsOnIdle(count);
  }
  void set_in_idle(bool in_idle) override { m_app.m_bInIdle = in_idle ? TRUE : FALSE; }

private:
  // Only the pointer is kept until the destructor runs, so names have to be string literals or
  // live as long.
  void note(const char* name) {
    if (m_trace) m_log.push_back(name);
  }

  CZeriVidApp& m_app;
  Shell_services& m_services;
  bool m_trace;
  std::vector<const char*> m_log;
};

BOOL CZeriVidApp::PumpMessage() {
  // GetMessage returns 0 for WM_QUIT, and FALSE tells the caller to leave the loop.
  if (!::GetMessageA(&m_msgCur, nullptr, 0, 0)) return FALSE;
  // A kick message has done its work once GetMessage returns, because the loop can then reach its
  // idle work.
  if (m_msgCur.message != kWmKickIdle && !PreTranslateMessage(&m_msgCur)) {
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageA(&m_msgCur);
  }
  return TRUE;
}

// The first taker wins: lesson, step recorder, desktop keys, then the framework. TRUE keeps the
// message from being dispatched, and a kernel exception thrown on the way is traced and ends the
// message in the same manner.
BOOL CZeriVidApp::PreTranslateMessage(MSG* pMsg) {
  try {
    // A guided lesson or the step recorder may take the input.
    auto& centre = User_assistance::assistance_center();
    if (centre.lesson_watches_input() && centre.watch_lesson_input(pMsg)) return TRUE;
    if (centre.recording_steps && centre.record_lesson_step(pMsg)) return TRUE;
    // Ctrl+Tab and Alt+Left/Right switch the desktop's window entries.
    if (desktop_manager.PreTranslateKey(*pMsg)) return TRUE;
    if (pMsg->message == WM_MOUSEMOVE) {
      // Mouse coordinates are signed 16-bit values and can be negative while the mouse is
      // captured. Without the cast to short, 0xFFFF would be read as 65535 and not as -1.
      const POINT pt{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
      m_ptLastMouseMove = pt;
    }
    return CVQApp::PreTranslateMessage(pMsg);
  } catch (const kernel::qserver_exception& e) {
    TraceLine(std::string("kernel failure: ") + e.what());
    return TRUE;
  }
}

BOOL CZeriVidApp::OnIdle(LONG lCount) {
  bool more;
  {
    // The block destroys the steps before the wake timer is armed, so a traced pass writes its
    // line first.
    App_idle_steps steps(*this);
    more = RunOnIdle(steps, lCount);
  }
  // Out of work: the loop waits in GetMessage until a message comes, or the
  // wake timer when timed work comes due.
  if (!more) ArmIdleWake();
  return more ? TRUE : FALSE;
}

void CZeriVidApp::InstallIdleWakes() {
  // Built on the first call with the store controller of that moment and kept until the process
  // ends; g_pTimerManager only points to it.
  static CTimerManager timers(Services().store.controller());
  g_pTimerManager = &timers;
  // Sensors queued on any thread wake this one to evaluate them at idle.
  Services().store.controller().set_wake(
      [thread = ::GetCurrentThreadId()] { ::PostThreadMessageA(thread, kWmKickIdle, 0, 0); });
}

void CZeriVidApp::RemoveIdleWakes() {
  // The services may not exist if start-up never created them. Clearing the wake function stops
  // further kick messages to this thread.
  if (m_services) m_services->store.controller().set_wake({});
  g_pTimerManager = nullptr;
  if (g_idleWakeTimer) ::KillTimer(nullptr, g_idleWakeTimer);
  g_idleWakeTimer = 0;
}

void CZeriVidApp::ArmIdleWake() {
  const DWORD now = ::GetTickCount();
  // A source that is switched off leaves its default in place, and NextIdleWake picks the next
  // wake from the three waits.
  Idle_waits waits;
  if (g_pTimerManager) waits.timers = g_pTimerManager->next_due(now);
  if (auto_save_allowed(Services().archive)) waits.auto_save = Services().archive.auto_save_timer.wait(now);
  waits.focus = kernel::focus_activator.wait(now);
  const std::int64_t next = NextIdleWake(waits);
  // A negative value means no timed work is waiting: the timer is removed and only a message ends
  // the wait.
  if (next < 0) {
    if (g_idleWakeTimer) ::KillTimer(nullptr, g_idleWakeTimer);
    g_idleWakeTimer = 0;
    return;
  }
  // A thread timer: its WM_TIMER goes to no window and only ends the wait.
  const UINT elapse = static_cast<UINT>(std::clamp<std::int64_t>(next, USER_TIMER_MINIMUM, 0x7FFFFFFF));
  // Passing the previous id replaces that timer, so at most one is running; an id of 0 creates a
  // new one.
  g_idleWakeTimer = ::SetTimer(nullptr, g_idleWakeTimer, elapse, nullptr);
}

BOOL CZeriVidApp::IdleCore(LONG lCount) {
  // A separate steps object, because this entry runs the core alone and its steps are logged as a
  // pass of their own.
  App_idle_steps steps(*this);
  return RunIdleCore(steps, lCount) ? TRUE : FALSE;
}

void CZeriVidApp::RunFrameIdleStep() {
  // Queued closes are flushed before the frame handles its goto requests. Either object may be
  // missing, early or late in the program's life.
  if (g_pCloseQueue) g_pCloseQueue->Flush();
  if (CMainFrame* frame = GetMainFrame()) frame->RunDocumentGotoRequests();
}
