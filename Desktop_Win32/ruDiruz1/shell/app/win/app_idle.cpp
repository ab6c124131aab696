// The message pump, the message filter and the idle work.
#include "shell/app/win/zerivid_app.h"

#include <algorithm>
#include <string>
#include <vector>

#include "assistance/centre/user_assistance_center.h"
#include "assistance/tooltip_manager.h"
#include "script/system_objects/user_assistant.h"
#include "platform/kernel/binding/timer_manager.h"
#include "platform/kernel/tree_data/data_set.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/qserver_exception.h"
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/process_point.h"
#include "platform/vqprp/win/splash_wnd.h"
#include "platform/vudure/graphics_manager.h"
#include "shell/loop/reload_files.h"
#include "shell/loop/idle_order.h"
#include "shell/loop/trace_log.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"
#include "controls/pickers/close_queue.h"

namespace {

constexpr UINT wm_kick_idle = 0x036A;
constexpr UINT find_in_basic_files_command = 33141;
// A document asks to close the main window when a kernel failure reaches the loop.
constexpr std::uint32_t close_on_kernel_failure = 0x80000;

class Win_reload_files final : public iReload_files {
public:
  bool move(const std::string& from, const std::string& to) override {
    return ::MoveFileW(viz_os::wide_text(from).c_str(), viz_os::wide_text(to).c_str()) != FALSE;
  }
  bool move_replace(const std::string& from, const std::string& to) override {
    return ::MoveFileExW(viz_os::wide_text(from).c_str(), viz_os::wide_text(to).c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
  }
};

// The store thread the calling thread works in, when it has no modal window open.
qThread* store_thread_without_modal_window() {
  qThread* thread = kernel::current_calling_thread();
  if (!thread || !thread->store_state) return nullptr;
  return thread->store_state->modal_count.load() == 0 ? thread : nullptr;
}

// The first idle passes are written to the trace as the call log of the idle order.
int traced_idle_passes = 0;
constexpr int traced_idle_passes_value = 2;

// The thread timer that wakes the loop when timed idle work comes due.
UINT_PTR idle_wake_timer = 0;

bool auto_save_allowed(const kernel::Store_archive& archive) {
  const auto& w = archive.words;
  return (w.mode & (kernel::archive_mode::auto_save | kernel::archive_mode::auto_save_also)) &&
         (w.state & kernel::archive_state::store_open);
}

}  // namespace

class App_idle_steps final : public iIdle_steps {
public:
  explicit App_idle_steps(CZeriVidApp& app)
      : m_app(app), m_services(app.Services()), m_trace(trace_enabled() && traced_idle_passes < traced_idle_passes_value) {}
  ~App_idle_steps() override {
    if (m_trace) {
      ++traced_idle_passes;
      std::string line = "idle:";
      for (auto* name : m_log) line += std::string(" ") + name;
      trace_line(line);
    }
  }

  bool assistance_on_idle() override {
    note("assistance");
    // what the data-set worker finished: collected rows, counted row numbers
    const bool worker_results = kernel::main_thread_queue().pump() > 0;
    return User_assistance::assistance_center().on_idle() || worker_results;
  }
  bool http_commit_due() override { return store_thread_without_modal_window() != nullptr; }
  void run_http_commit() override {
    note("http_commit");
    qThread* thread = store_thread_without_modal_window();
    if (!thread) return;
    exclusive_item_locking = 1;
    thread->commit_transaction(false, false);
    qConditional_variable_adapter* waiter = nullptr;
    {
      Process_point_region spin(loop_section::http_commit);
      http_commit_tras_lock.acquire();
    }
    http_commit_tras_lock_state = 1;
    waiter = http_commit_tras_lock.get_adapter();
    http_commit_tras_lock.release();
    qConditional_variable::wake(waiter);
    auto& flags = thread->store_state->state_flags;
    flags = (flags.load() & ~0x3u) | 0x8u;
  }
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
    if (m_app.m_pMainWnd) m_app.m_pMainWnd->PostMessage(WM_CLOSE);
  }
  bool draw_areas_allowed() override {
    CZeriVidDoc* doc = m_app.GetProjectDocument();
    return doc && !doc->IsDebugModeLocked();
  }
  void draw_areas_on_idle() override {
    note("draw_areas");
    (void)DispatchOnIdle2DrawAreas();
  }
  void reload(CVQSuperDoc*) override {
    note("reload");
    CZeriVidDoc* doc = m_app.GetProjectDocument();
    if (!doc) return;
    const std::string path(doc->GetPathName());
    // The project closes and opens again; the program stays (no close of the main window).
    doc->OnCloseDocument();
    const std::string replacement = std::exchange(g_pDocument2ReloadOverwritePath, std::string());
    if (!replacement.empty() && !path.empty()) {
      Win_reload_files files;
      if (!replace_for_reload(files, path, replacement, g_pDocument2ReloadOverwriteBackup))
        trace_line("reload: the replacement " + replacement + " was not put in place of " + path);
    }
    m_services.archive.words.mode |= kernel::archive_mode::stay_open | kernel::archive_mode::reload_reopens;
    {
      Store_replacement replacing(m_services.store, m_services.archive);
      m_services.archive.reset();
    }
    if (!path.empty()) m_app.OpenDocumentFile(path.c_str());
  }
  bool report_kernel_failure(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const kernel::qserver_exception& e) {
      m_app.ReportKernelFailure(e);
      return true;
    } catch (...) {
      return false;
    }
  }
  void show_due_tooltips() override {
    note("tooltips");
    User_assistance::assistance_center().show_due_tooltips();
  }
  bool auto_save_due() override {
    // Not while a modal window of the store thread is open.
    qThread* thread = kernel::current_calling_thread();
    if (thread && thread->store_state && thread->store_state->modal_count.load() != 0) return false;
    return auto_save_allowed(m_services.archive) && m_services.archive.auto_save_timer.is_due(::GetTickCount());
  }
  void auto_save() override {
    note("auto_save");
    auto& archive = m_services.archive;
    // A failed auto-save keeps the project as it was; it is tried again when next due.
    if (const int result = archive.save(archive.path(), 2, 0); result != kernel::save_done)
      trace_line("auto-save of " + archive.path() + " failed (" + std::to_string(result) + "): " + archive.last_error());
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
  void documents_cursor_idle() override {
    note("doc_idle");
    if (CZeriVidDoc* doc = m_app.GetProjectDocument()) doc->ProcessCursorOnIdle();
  }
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
    if (CZeriVidDoc* doc = m_app.GetProjectDocument()) doc->OnLateIdle();
  }
  void framework_on_idle(long count) override {
    note("mfc_idle");
    m_app.CWinThread::OnIdle(count);
  }
  void process_documents_on_idle(long count) override {
    note("platform_doc_idle");
    m_app.ProcessDocumentsOnIdle(count);
  }
  // The idle core runs in its own process-point section.
  void set_in_idle(bool in_idle) override {
    m_app.m_bInIdle = in_idle ? TRUE : FALSE;
    if (in_idle)
      m_core.enter(thread_heap()->slot(), loop_section::idle_core);
    else
      m_core.leave();
  }

private:
  void note(const char* name) {
    if (m_trace) m_log.push_back(name);
  }

  CZeriVidApp& m_app;
  Shell_services& m_services;
  Process_point_scope m_core;
  bool m_trace;
  std::vector<const char*> m_log;
};

BOOL CZeriVidApp::PumpMessage() {
  Process_point_region waiting(loop_section::waiting);
  if (!::GetMessageW(&m_msgCur, nullptr, 0, 0)) return FALSE;
  if (!AfxIsDroppedKickIdle(&m_msgCur) && !PreTranslateMessage(&m_msgCur)) {
    Process_point_region dispatching(loop_section::dispatching);
    ::TranslateMessage(&m_msgCur);
    ::DispatchMessageW(&m_msgCur);
  }
  return TRUE;
}

void CZeriVidApp::ReportKernelFailure(const kernel::qserver_exception& failure) {
  trace_line(std::string("kernel failure: ") + failure.what());
  Services().store.server().handle_qserver_exception(kernel::system_main_thread.load(), failure, 0);
  CZeriVidDoc* doc = GetProjectDocument();
  if (doc && doc->IsFlagSet(close_on_kernel_failure)) {
    doc->SetFlag(close_on_kernel_failure, false);
    if (m_pMainWnd) m_pMainWnd->PostMessage(WM_CLOSE);
  }
}

BOOL CZeriVidApp::PreTranslateMessage(MSG* pMsg) {
  // A guided lesson or the step recorder may take the input.
  auto& centre = User_assistance::assistance_center();
  if (centre.lesson_watches_input() && centre.watch_lesson_input(pMsg)) return TRUE;
  // a guided push: the user's own press of the button ends the glide
  if (centre.guided_button && pMsg->hwnd) lesson_watch().input(pMsg->message, ::GetDlgCtrlID(pMsg->hwnd));
  if (centre.recording_steps && centre.record_lesson_step(pMsg)) return TRUE;
  CZeriVidDoc* doc = GetProjectDocument();
  // A press hides a splash picture; the message goes on.
  CSplashWnd::PreTranslateAppMessage(pMsg);
  Process_point_region own_keys(loop_section::dispatching);
  try {
    // Ctrl+Tab and Alt+Left/Right switch the desktop's window entries.
    if (desktop_manager.PreTranslateKey(*pMsg)) return TRUE;
    if (pMsg->message == WM_MOUSEMOVE) {
      const POINT pt{static_cast<short>(LOWORD(pMsg->lParam)), static_cast<short>(HIWORD(pMsg->lParam))};
      if (pt.x != m_ptLastMouseMove.x || pt.y != m_ptLastMouseMove.y) centre.close_all_tooltips();
      m_ptLastMouseMove = pt;
    } else if (pMsg->message == WM_KEYDOWN) {
      if (centre.has_keyboard_filter() && centre.process_key_down(static_cast<unsigned>(pMsg->wParam), 0)) return TRUE;
      const Hot_key key =
          hot_key_of(static_cast<unsigned>(pMsg->wParam), ::GetKeyState(VK_CONTROL) < 0, ::GetKeyState(VK_SHIFT) < 0);
      if (key == Hot_key::find_in_basic_files) {
        if (m_pMainWnd) m_pMainWnd->SendMessage(WM_COMMAND, find_in_basic_files_command);
        return TRUE;
      }
      if (key != Hot_key::none && doc) {
        doc->RunLockHotKey(key);
        return TRUE;
      }
    }
    return CVQApp::PreTranslateMessage(pMsg);
  } catch (const kernel::qserver_exception& e) {
    ReportKernelFailure(e);
    return TRUE;
  }
}

BOOL CZeriVidApp::OnIdle(LONG lCount) {
  Process_point_region idle(loop_section::on_idle);
  bool more;
  {
    App_idle_steps steps(*this);
    more = run_on_idle(steps, lCount);
  }
  // Out of work: the loop waits in GetMessage until a message comes, or the
  // wake timer when timed work comes due.
  if (!more) ArmIdleWake();
  return more ? TRUE : FALSE;
}

void CZeriVidApp::InstallIdleWakes() {
  static CTimerManager timers(Services().store.controller());
  g_pTimerManager = &timers;
  // Sensors queued on any thread wake this one to evaluate them at idle.
  Services().store.controller().set_wake(
      [thread = ::GetCurrentThreadId()] { ::PostThreadMessageA(thread, wm_kick_idle, 0, 0); });
}

void CZeriVidApp::RemoveIdleWakes() {
  if (m_services) m_services->store.controller().set_wake({});
  g_pTimerManager = nullptr;
  if (idle_wake_timer) ::KillTimer(nullptr, idle_wake_timer);
  idle_wake_timer = 0;
}

void CZeriVidApp::ArmIdleWake() {
  const DWORD now = ::GetTickCount();
  Idle_waits waits;
  if (g_pTimerManager) waits.timers = g_pTimerManager->next_due(now);
  if (auto_save_allowed(Services().archive)) waits.auto_save = Services().archive.auto_save_timer.wait(now);
  waits.focus = kernel::focus_activator.wait(now);
  waits.tooltips = tooltip_manager().next_due();
  const std::int64_t next = next_idle_wake(waits);
  if (next < 0) {
    if (idle_wake_timer) ::KillTimer(nullptr, idle_wake_timer);
    idle_wake_timer = 0;
    return;
  }
  // A thread timer: its WM_TIMER goes to no window and only ends the wait.
  const UINT elapse = static_cast<UINT>(std::clamp<std::int64_t>(next, USER_TIMER_MINIMUM, 0x7FFFFFFF));
  idle_wake_timer = ::SetTimer(nullptr, idle_wake_timer, elapse, nullptr);
}

BOOL CZeriVidApp::IdleCore(LONG lCount) {
  App_idle_steps steps(*this);
  return run_idle_core(steps, lCount) ? TRUE : FALSE;
}

void CZeriVidApp::RunFrameIdleStep() {
  if (the_close_queue) the_close_queue->Flush();
  if (CMainFrame* frame = GetMainFrame()) {
    frame->RunDocumentGotoRequests();
    frame->RefreshModifiedMark();
  }
}

void activate_pending_focus(BOOL force) {
  kernel::focus_activator.activate_pending(::GetTickCount(), (force & 1) != 0);
}
