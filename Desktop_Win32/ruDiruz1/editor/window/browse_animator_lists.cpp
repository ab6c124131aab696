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
        if (auto* m = dynamic_cast<Asr_browse_names_message*>(&request)) {
          show(windows, *m);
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
    if (!m_names)
      m_names = std::make_unique<Browse_names_window>([this](std::size_t row) { answer(static_cast<int>(row)); },
                                                      [this] { answer(-1); });
    m_job = m.job;
    m_serial = m.serial;
    m_on_result = m.on_result;
    attach_input(m.text);
    if (!m_names->show(m.names, m.at, nullptr, m.text)) return;
    g_list.store(m_names->window().m_hWnd, std::memory_order_release);
    (void)windows.open_window(m_names->window());
  }

  // The list's end, from its keys or its focus: hidden here, told to the editor.
  void answer(int row) {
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
    if (m_windows) hide(*m_windows);
    m_names.reset();
    g_list.store(nullptr, std::memory_order_release);
  }

  // The editor's thread and this one share their input while the list shows,
  // so that the focus can pass to the list and back.
  void attach_input(HWND text) {
    const DWORD other = text ? ::GetWindowThreadProcessId(text, nullptr) : 0;
    if (other == m_attached) return;
    detach_input();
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

void install_browse_lists_on_animator() {
  set_animator_extension([] { return std::make_unique<Browse_animator_lists>(); });
  g_installed.store(true, std::memory_order_release);
}

bool browse_lists_on_animator() { return g_installed.load(std::memory_order_acquire); }

bool post_browse_names(std::unique_ptr<Asr_browse_names_message> message) {
  if (!browse_lists_on_animator() || !message) return false;
  return User_assistance::assistance_center().post_to_running_animator(std::move(message));
}

void post_browse_close() {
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
  return list && ::IsWindowVisible(list) ? list : nullptr;
}
