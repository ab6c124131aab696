/*
 * Shows the editor's name list and browse levels on the animator thread and returns the outcome to
 * the main thread. The post functions hand requests to the animator, whose extension carries them
 * out on its own windows; answers travel back as updates of the browse job. While a list is up,
 * the two threads' input queues are attached so that focus can cross between them. Two atomics are
 * shared across threads: whether the extension is installed and which list window is showing.
 */
#include "editor/window/browse_animator_lists.h"

#include <utility>

#include "assistance/centre/user_assistance_center.h"
#include "assistance/tray/win/animator_windows.h"
#include "editor/window/browse_info_window.h"

namespace {

std::atomic<bool> g_installed{false};
std::atomic<HWND> g_list{nullptr};

// The animator thread's names list: one window, refilled in place.
class Browse_animator_lists final : public Animator_extension {
public:
  ~Browse_animator_lists() override { end(); }

  bool carry_out(Animator_windows& windows, Asr_message& request) override {
    switch (request.code) {
      case asr_code::browse_info:
        // Names and levels arrive under the same code, so the message's type decides between them.
        if (auto* m = dynamic_cast<Asr_browse_names_message*>(&request)) {
          show(windows, *m);
          return true;
        }
        if (auto* m = dynamic_cast<Asr_browse_levels_message*>(&request)) {
          run_levels(windows, *m);
          return true;
        }
        return false;
      case asr_code::browse_close:
        hide(windows);
        return true;
      case asr_code::browse_show:
        if (m_names && m_names->shown()) m_names->focus();
        return true;
      default: return false;
    }
  }

private:
  void show(Animator_windows& windows, Asr_browse_names_message& m) {
    if (m.names.empty() || !m.job || m.job->is_closed()) return;
    m_windows = &windows;
    // The window is made on the first request and reused; its two callbacks report a row, or -1
    // for closing without a choice.
    if (!m_names)
      m_names = std::make_unique<Browse_names_window>([this](std::size_t row) { answer(static_cast<int>(row)); },
                                                      [this] { answer(-1); });
    // Stored before the window shows, since its callbacks answer with these values.
    m_job = m.job;
    m_serial = m.serial;
    m_on_result = m.on_result;
    attach_input(m.text);
    if (!m_names->show(m.names, m.at, nullptr, m.text)) return;
    // Published only after the list has shown, so other threads do not pick up a window that
    // failed to.
    g_list.store(m_names->window().m_hWnd, std::memory_order_release);
    (void)windows.open_window(m_names->window());
  }

  // The levels until they close, the names list hidden meanwhile; the keys
  // then go back to the text and the editor is told.
  void run_levels(Animator_windows& windows, Asr_browse_levels_message& m) {
    // the editor's thread waits for this whatever happens here
    const struct Give {
      std::shared_ptr<Browse_keys_handoff> keys;
      // Runs on the early returns as well, so a missing list or closed job does not keep the
      // editor's thread waiting. In the usual course the popup's callback has given the keys
      // already, and the second time changes nothing.
      ~Give() {
        if (keys) keys->give();
      }
    } give{m.keys};
    if (!m.list || !m.job || m.job->is_closed()) return;
    // The names list goes first, which also drops its job: it sends no answer for having made way.
    hide(windows);
    attach_input(m.text);
    {
      // its own loop runs the thread's windows meanwhile; requests wait
      Browse_info_popup popup;
      popup.run(*m.list, m.at, nullptr, [&give] {
        if (give.keys) give.keys->give();
      });
    }
    // The focus goes back before detaching, because SetFocus reaches another thread's window only
    // while the input queues are attached.
    if (m.text && ::IsWindow(m.text)) ::SetFocus(m.text);
    detach_input();
    // The callback is copied into the update, which may run after the message is gone.
    if (m.on_closed) main_thread_updates().post(m.job, [call = m.on_closed](Animation_job&) { call(); });
  }

  // The list's end, from its keys or its focus: hidden here, told to the editor.
  void answer(int row) {
    // Copies are taken first because hide() clears the job and the callback. Row 2 of the list
    // with serial 7 thus arrives as call(7, 2), and an answer after the hiding finds no job and
    // posts nothing.
    const Animation_job_ref job = m_job;
    const auto call = m_on_result;
    const std::uint32_t serial = m_serial;
    if (m_windows) hide(*m_windows);
    if (!job || !call) return;
    main_thread_updates().post(job, [call, serial, row](Animation_job&) { call(serial, row); });
  }

  void hide(Animator_windows& windows) {
    if (m_names) {
      m_names->hide();
      (void)windows.close_window(m_names->window());
    }
    g_list.store(nullptr, std::memory_order_release);
    detach_input();
    m_job.reset();
    m_on_result = nullptr;
  }

  void end() {
    // m_windows is null until a names request has been accepted; before that there is no list to
    // hide.
    if (m_windows) hide(*m_windows);
    m_names.reset();
    g_list.store(nullptr, std::memory_order_release);
  }

  // The editor's thread and this one share their input while the list shows,
  // so that the focus can pass to the list and back.
  void attach_input(HWND text) {
    const DWORD other = text ? ::GetWindowThreadProcessId(text, nullptr) : 0;
    // Already attached to that thread, or no text and nothing attached.
    if (other == m_attached) return;
    detach_input();
    // A thread cannot attach to itself. m_attached is set only on success, so detach_input()
    // undoes just what was done here; 0 means not attached.
    if (other && other != ::GetCurrentThreadId() && ::AttachThreadInput(::GetCurrentThreadId(), other, TRUE))
      m_attached = other;
  }
  void detach_input() {
    if (!m_attached) return;
    ::AttachThreadInput(::GetCurrentThreadId(), m_attached, FALSE);
    m_attached = 0;
  }

  Animator_windows* m_windows = nullptr;
  std::unique_ptr<Browse_names_window> m_names;
  Animation_job_ref m_job;
  std::uint32_t m_serial = 0;
  std::function<void(std::uint32_t, int)> m_on_result;
  DWORD m_attached = 0;
};

}  // namespace

// A manual-reset event, unset at first: once given it stays given, so a wait that starts later
// returns at once.
Browse_keys_handoff::Browse_keys_handoff() : m_event(::CreateEventW(nullptr, TRUE, FALSE, nullptr)) {}

Browse_keys_handoff::~Browse_keys_handoff() {
  if (m_event) ::CloseHandle(m_event);
}

void Browse_keys_handoff::give() {
  if (m_event) ::SetEvent(m_event);
}

bool Browse_keys_handoff::wait(std::chrono::milliseconds limit) {
  if (!m_event) return false;
  // A fixed end keeps the limit for the whole wait: with 500 ms, a sent message answered at 200 ms
  // leaves 300 for the next round.
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    // Time is up; a last look without waiting catches a signal that came just now.
    if (left.count() <= 0) return ::WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0;
    // the focus moving to the levels sends to this thread's windows: answered
    // here, while the input stays queued
    const DWORD woke = ::MsgWaitForMultipleObjects(1, &m_event, FALSE, static_cast<DWORD>(left.count()), QS_SENDMESSAGE);
    if (woke == WAIT_OBJECT_0) return true;
    // Neither the event nor a sent message woke the wait, so it ends with the event's present
    // state.
    if (woke != WAIT_OBJECT_0 + 1) return ::WaitForSingleObject(m_event, 0) == WAIT_OBJECT_0;
    // Peeking is what delivers the sent messages; PM_NOREMOVE leaves the posted ones in the queue.
    MSG msg;
    (void)::PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
}

void install_browse_lists_on_animator() {
  set_animator_extension([] { return std::make_unique<Browse_animator_lists>(); });
  // Set after the extension is registered, so a thread that reads true can count on the
  // registration.
  g_installed.store(true, std::memory_order_release);
}

bool browse_lists_on_animator() { return g_installed.load(std::memory_order_acquire); }

bool post_browse_names(std::unique_ptr<Asr_browse_names_message> message) {
  // False also comes back for a null message or before installation.
  if (!browse_lists_on_animator() || !message) return false;
  return User_assistance::assistance_center().post_to_running_animator(std::move(message));
}

bool post_browse_levels(std::unique_ptr<Asr_browse_levels_message> message) {
  if (!browse_lists_on_animator() || !message) return false;
  return User_assistance::assistance_center().post_to_running_animator(std::move(message));
}

void post_browse_close() {
  // The post's result is dropped: without a running animator there is no list there to close.
  if (!browse_lists_on_animator()) return;
  (void)User_assistance::assistance_center().post_to_running_animator(
      make_asr_message<Asr_message>(asr_code::browse_close, 0xFFFF));
}

void post_browse_show() {
  if (!browse_lists_on_animator()) return;
  (void)User_assistance::assistance_center().post_to_running_animator(
      make_asr_message<Asr_message>(asr_code::browse_show, 0xFFFF));
}

HWND animator_names_list() {
  const HWND list = g_list.load(std::memory_order_acquire);
  // The stored handle alone is not enough, as the window may have been hidden or destroyed since;
  // both give null.
  return list && ::IsWindowVisible(list) ? list : nullptr;
}
