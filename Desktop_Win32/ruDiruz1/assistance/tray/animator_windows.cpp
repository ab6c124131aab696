#include <windows.h>

#include "assistance/tray/animator_windows.h"

#include <chrono>

#include "assistance/asr_tray_message.h"
#include "assistance/tray/tray_balloon_frame.h"

namespace {

constexpr UINT kWmKickIdle = 0x036A;
constexpr std::chrono::milliseconds kIdleWait{1000};

}  // namespace

Animator_windows::Animator_windows(User_assistance::Asr_mailbox& queue, std::function<void(void*)> set_wake_window)
    : m_queue(queue), m_set_wake_window(std::move(set_wake_window)) {}

Animator_windows::~Animator_windows() {
  m_top = -1;
  main_window_changed();
  m_tray_notifier.reset();
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {}
}

Asr_message* Animator_windows::next_request(User_assistance::Asr_mailbox& queue, bool& quit) {
  if (Asr_message* m = queue.poll()) return m;
  if (!main_window()) return queue.wait(kIdleWait);
  MSG msg;
  const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
  if (got == 0) {
    quit = true;
    return nullptr;
  }
  if (got < 0) return queue.poll();
  // The wake-up carries no mouse message; the icon's callback, the same
  // message number, does and goes to the balloon.
  const bool wake = msg.message == kTrayBalloonCallback && msg.lParam == 0;
  if (!wake && msg.message != kWmKickIdle) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  return queue.poll();
}

void Animator_windows::carry_out(Asr_message& request) {
  if (!is_tray_request(request.code)) return;
  if (auto* tray = dynamic_cast<Asr_tray_notification_message*>(&request)) get_tray_notifier().handle(*tray);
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

void Animator_windows::post_own_request(Asr_message* request) {
  m_queue.post(request);
  if (CWnd* w = main_window()) ::PostMessageA(w->m_hWnd, kTrayBalloonCallback, 0, 0);
}

void Animator_windows::main_window_changed() {
  if (m_set_wake_window) m_set_wake_window(main_window() ? main_window()->m_hWnd : nullptr);
}

std::unique_ptr<User_assistance::Animator_work> make_animator_windows(User_assistance::Asr_mailbox& queue,
                                                                      std::function<void(void*)> set_wake_window) {
  return std::make_unique<Animator_windows>(queue, std::move(set_wake_window));
}
