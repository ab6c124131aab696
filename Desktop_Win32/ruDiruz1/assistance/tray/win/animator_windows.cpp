#include <windows.h>

#include "assistance/tray/win/animator_windows.h"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "assistance/asr_assistance_messages.h"
#include "assistance/asr_tray_message.h"
#include "assistance/tray/win/hint_windows.h"
#include "assistance/tray/win/tray_balloon_frame.h"

namespace {

constexpr UINT wm_kick_idle = 0x036A;
constexpr std::chrono::milliseconds idle_wait{1000};
constexpr std::chrono::milliseconds job_step{30};

std::mutex g_extension_mutex;
Animator_extension_factory& extension_factory() {
  static Animator_extension_factory factory;
  return factory;
}

}  // namespace

void set_animator_extension(Animator_extension_factory factory) {
  const std::lock_guard<std::mutex> lock(g_extension_mutex);
  extension_factory() = std::move(factory);
}

Animator_windows::Animator_windows(User_assistance::Asr_mailbox& queue, std::function<void(void*)> set_wake_window)
    : m_queue(queue), m_set_wake_window(std::move(set_wake_window)) {}

Animator_windows::~Animator_windows() {
  end_jobs();
  m_extension.reset();
  m_top = -1;
  main_window_changed();
  m_tray_notifier.reset();
  m_progress_frame.reset();
  m_hint_frame.reset();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

void Animator_windows::pump_window_messages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    const bool wake = msg.message == tray_balloon_callback && msg.lParam == 0;
    if (!wake && msg.message != wm_kick_idle) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
}

Asr_message_ptr Animator_windows::next_request(User_assistance::Asr_mailbox& queue, bool& quit) {
  if (Asr_message_ptr m = queue.poll()) return m;
  if (!m_jobs.empty()) {
    // Animating: the windows' messages, a short wait for a request, one step of the jobs.
    MSG peek;
    if (::PeekMessageW(&peek, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE)) {
      quit = true;
      return nullptr;
    }
    pump_window_messages();
    Asr_message_ptr m = queue.wait(job_step);
    step_jobs();
    return m;
  }
  if (!main_window()) return queue.wait(idle_wait);
  MSG msg;
  const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) {
    quit = true;
    return nullptr;
  }
  if (got < 0) return queue.poll();
  // The wake-up carries no mouse message; the icon's callback, the same
  // message number, does and goes to the balloon.
  const bool wake = msg.message == tray_balloon_callback && msg.lParam == 0;
  if (!wake && msg.message != wm_kick_idle) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return queue.poll();
}

void Animator_windows::carry_out(Asr_message& request) {
  if (is_tray_request(request.code)) {
    if (auto* tray = dynamic_cast<Asr_tray_notification_message*>(&request)) get_tray_notifier().handle(*tray);
    return;
  }
  switch (request.code) {
    case asr_code::start_job:
    case asr_code::browse_info: {
      auto* m = dynamic_cast<Asr_animation_job_message*>(&request);
      if (!m || !m->job) return;
      if (auto* hint = dynamic_cast<Lesson_hint_frame_job*>(m->job.get())) hint->attach(&get_hint_frame());
      if (std::find(m_jobs.begin(), m_jobs.end(), m->job) == m_jobs.end()) m_jobs.push_back(m->job);
      // a browse request may carry a list to show as well
      if (request.code == asr_code::start_job) return;
      break;
    }
    case asr_code::show_hint:
    case asr_code::show_hint_again: {
      auto* m = dynamic_cast<Asr_animation_job_message*>(&request);
      auto* hint = m ? dynamic_cast<Lesson_hint_frame_job*>(m->job.get()) : nullptr;
      if (!hint) return;  // the assistant's handshake carries no job
      hint->attach(&get_hint_frame());
      get_hint_frame().show(*hint);
      return;
    }
    case asr_code::close_hint: {
      auto* m = dynamic_cast<Asr_animation_job_message*>(&request);
      auto* hint = m ? dynamic_cast<Lesson_hint_frame_job*>(m->job.get()) : nullptr;
      if (!hint) return;
      get_hint_frame().hide(hint);
      hint->attach(nullptr);
      hint->close();
      return;
    }
    case asr_code::progress_start: {
      auto* m = dynamic_cast<Asr_progress_info_message*>(&request);
      if (!m) return;
      get_progress_frame().start(m->title, m->text, m->minimum, m->maximum, m->delay_ms, m->colour, m->x, m->y);
      return;
    }
    case asr_code::progress_step:
      // Steps and stops before a start find no popup and do nothing.
      if (auto* m = dynamic_cast<Asr_progress_info_message*>(&request); m && m_progress_frame)
        m_progress_frame->advance(m->step, m->text);
      return;
    case asr_code::progress_stop:
      if (m_progress_frame) m_progress_frame->finish();
      return;
    default:
      break;
  }
  if (!m_extension_made) {
    m_extension_made = true;
    Animator_extension_factory factory;
    {
      const std::lock_guard<std::mutex> lock(g_extension_mutex);
      factory = extension_factory();
    }
    if (factory) m_extension = factory();
  }
  if (m_extension) (void)m_extension->carry_out(*this, request);
}

Lesson_hint_frame& Animator_windows::get_hint_frame() {
  if (!m_hint_frame) {
    m_hint_frame = std::make_unique<Lesson_hint_frame>(*this);
    m_hint_frame->CreateFrame();
  }
  return *m_hint_frame;
}

Progress_bar_frame& Animator_windows::get_progress_frame() {
  if (!m_progress_frame) {
    m_progress_frame = std::make_unique<Progress_bar_frame>(*this);
    m_progress_frame->CreateFrame();
  }
  return *m_progress_frame;
}

void Animator_windows::step_jobs() {
  for (auto it = m_jobs.begin(); it != m_jobs.end();) {
    Animation_job& job = **it;
    if (job.is_closed()) {
      if (!job.closed_handled) {
        job.closed_handled = true;
        job.job_closed();
      }
      it = m_jobs.erase(it);
      continue;
    }
    if (job.pending_updates() < 2 && job.is_animation_reasonable()) job.request_update();
    ++it;
  }
}

void Animator_windows::end_jobs() {
  for (Animation_job_ref& job : m_jobs) {
    if (job->closed_handled) continue;
    job->closed_handled = true;
    job->job_closed();
  }
  m_jobs.clear();
}

int Animator_windows::open_window(CWnd& window) {
  if (has_window(window)) return m_top + 1;
  if (m_top + 1 >= stack_size) return -1;
  m_stack[++m_top] = &window;
  main_window_changed();
  return m_top + 1;
}

int Animator_windows::close_window(const CWnd& window) {
  const int i = window_index(window);
  if (i < 0) return m_top + 1;
  for (int k = i; k < m_top; ++k) m_stack[k] = m_stack[k + 1];
  m_stack[m_top--] = nullptr;
  main_window_changed();
  return m_top + 1;
}

int Animator_windows::window_index(const CWnd& window) const {
  for (int i = 0; i <= m_top; ++i)
    if (m_stack[i] == &window) return i;
  return -1;
}

System_tray_notifier& Animator_windows::get_tray_notifier() {
  if (!m_tray_notifier) m_tray_notifier = std::make_unique<System_tray_notifier>(*this);
  return *m_tray_notifier;
}

void Animator_windows::post_own_request(Asr_message_ptr request) {
  m_queue.post(std::move(request));
  if (CWnd* w = main_window()) ::PostMessageA(w->m_hWnd, tray_balloon_callback, 0, 0);
}

void Animator_windows::main_window_changed() {
  if (m_set_wake_window) m_set_wake_window(main_window() ? main_window()->m_hWnd : nullptr);
}

std::unique_ptr<User_assistance::Animator_work> make_animator_windows(User_assistance::Asr_mailbox& queue,
                                                                      std::function<void(void*)> set_wake_window) {
  return std::make_unique<Animator_windows>(queue, std::move(set_wake_window));
}
