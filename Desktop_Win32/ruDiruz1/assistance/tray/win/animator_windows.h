#pragma once
// The animator thread's windows: a stack of up to 16 popups whose newest is
// the thread's main window (where receiver 3's wake-up goes), the window loop
// it runs while it has one, its tray requests, which go to the one
// program-wide tray notifier, the progress popup, the hint balloon, and the
// animation jobs it steps about every 30 ms while any runs.
//
// `tray/`: the animator thread's windows (`Animator_windows`: a stack of 16 popups whose newest is
// where receiver 3's wake-up goes, the window loop while it has one, the tray requests), the
// informer's program-wide tray balloon (`System_tray_notifier` with the notifications, at most ten
// and a temporary one, and `Tray_message_frame`, a balloon placed with its tail on the icon's point
// from `CTrayIconPosition`, painted with a tinted gradient, hidden by its timer, close button, a
// click or the icon; its list, layout, outline, hit test and colour portable in
// `tray_balloon_rules`).

#include <windows.h>

#include <array>
#include <functional>
#include <list>
#include <memory>

#include "assistance/animation_jobs.h"
#include "assistance/centre/user_assistance_center.h"
#include "platform/afx/afxwin.h"

class System_tray_notifier;
class Lesson_hint_frame;
class Progress_bar_frame;

class Animator_windows;

// Requests of the layers above carried out by the animator thread's windows
// (the editor's browse lists). Made in the thread on the first request no
// window here takes, and deleted there before the thread's own windows.
class Animator_extension {
public:
  virtual ~Animator_extension() = default;
  // True when the request was this extension's.
  virtual bool carry_out(Animator_windows& windows, Asr_message& request) = 0;
};
using Animator_extension_factory = std::function<std::unique_ptr<Animator_extension>()>;
// The program's extension, for the animator runs that start after this call.
void set_animator_extension(Animator_extension_factory factory);

class Animator_windows : public User_assistance::Animator_work {
public:
  static constexpr int stack_size = 16;

  Animator_windows(User_assistance::Asr_mailbox& queue, std::function<void(void*)> set_wake_window);
  // The notifier and its windows go, then the thread's pending window messages.
  ~Animator_windows() override;

  Asr_message_ptr next_request(User_assistance::Asr_mailbox& queue, bool& quit) override;
  void carry_out(Asr_message& request) override;
  void on_services_reset() override { end_jobs(); }

  // The new count, or -1 when all 16 entries are in use (not pushed).
  int open_window(CWnd& window);
  // Removes the window, the entries above it moving down; the new count.
  int close_window(const CWnd& window);
  [[nodiscard]] int window_index(const CWnd& window) const;
  [[nodiscard]] bool has_window(const CWnd& window) const { return window_index(window) >= 0; }
  [[nodiscard]] CWnd* main_window() const { return m_top >= 0 ? m_stack[m_top] : nullptr; }

  System_tray_notifier& get_tray_notifier();
  // The hint balloon shared by tooltips and lessons, and the progress popup;
  // made on first use.
  Lesson_hint_frame& get_hint_frame();
  Progress_bar_frame& get_progress_frame();
  [[nodiscard]] std::size_t job_count() const noexcept { return m_jobs.size(); }
  // Asks each running job for an update (at most two pending), and drops the
  // closed ones after their job_closed.
  void step_jobs();
  // Every job ends (a services reset).
  void end_jobs();
  // A request of the thread for itself: queued behind those waiting, then the thread woken.
  void post_own_request(Asr_message_ptr request);

private:
  void main_window_changed();
  void pump_window_messages();

  User_assistance::Asr_mailbox& m_queue;
  std::function<void(void*)> m_set_wake_window;
  std::array<CWnd*, stack_size> m_stack{};
  int m_top = -1;
  std::unique_ptr<System_tray_notifier> m_tray_notifier;
  std::unique_ptr<Lesson_hint_frame> m_hint_frame;
  std::unique_ptr<Progress_bar_frame> m_progress_frame;
  std::list<Animation_job_ref> m_jobs;
  std::unique_ptr<Animator_extension> m_extension;
  bool m_extension_made = false;
};

// The factory the program gives the assistance centre.
std::unique_ptr<User_assistance::Animator_work> make_animator_windows(User_assistance::Asr_mailbox& queue,
                                                                      std::function<void(void*)> set_wake_window);
