#pragma once
// The platform's user informer as far as the shell uses it: errors reported
// to the user wait as system notifications until the user looks at them; the
// tray operations are defined with the assistance centre, which carries them.

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

class User_informer {
public:
  void report_error(std::string text);
  [[nodiscard]] std::size_t pending_errors() const;
  // The notifications waiting (the kind and mask select; the shell asks for all errors).
  [[nodiscard]] std::vector<std::string> notifications() const;
  // Forgets the pending errors; answers how many there were.
  std::size_t clear_pending_errors();

  // A message box from any thread, shown by the main thread while the caller
  // waits for the button (headless: the error log and standard error); carried
  // by the assistance centre.
  long message_box(const std::string& text, long type);

  // The login prompt: the shell installs the dialog that asks (true after OK,
  // with both texts filled in). show_login_msg_box answers 0 after OK, the
  // texts then taken from the prompt, and 5 when it was cancelled, failed or
  // nobody can be asked; the caller's texts stay as they were then.
  using Login_prompt = std::function<bool(std::string& user, std::string& password)>;
  void set_login_prompt(Login_prompt prompt);
  long show_login_msg_box(std::string& user, std::string& password);

  // The program-wide tray balloon, carried out by the animator thread (which
  // is started when it does not run); false when the request could not be
  // posted, after the failure text was shown.
  bool show_tray_notifications(long seconds);
  bool hide_tray_notifications();
  bool add_tray_notification(std::string& title, std::string& text, std::string& action, long icon, long seconds,
                             long hue);
  bool set_temporary_tray_notification(std::string& title, std::string& text, std::string& action, long icon,
                                       long seconds, long hue);
  bool set_tray_close_action_expr(std::string& expression);
  bool set_tray_menu_action_expr(std::string& expression);
  bool remove_all_tray_notifications();
  bool remove_tray_notification(long handle);

  // Progress of long work, shown by the animator thread's popup (started
  // when it does not run). A start while one runs, or while progress is off,
  // does nothing; -1, -1 for the range give a bar that runs by itself, a
  // delay shows the popup only when the work lasts that long.
  void StartProgress(const std::string& title, const std::string& text, int minimum, int maximum, long delay_ms,
                     long colour, long x, long y);
  void StepProgress(int step, const std::string& text);
  void StopProgress();
  void activate_progress();
  // Progress off: a progress that runs is stopped first, so a later start is not refused.
  void deactivate_progress();
  [[nodiscard]] bool progress_running() const noexcept { return m_progress_running.load(); }
  [[nodiscard]] bool progress_enabled() const noexcept { return m_progress_enabled.load(); }

  // Delayed tooltips at a screen point, carried by the program's tooltip manager.
  void show_tooltip(int id, int delay_ms, int x, int y, const std::string& text);
  void close_tooltip(int id);

private:
  std::atomic<bool> m_progress_enabled{true};
  std::atomic<bool> m_progress_running{false};
  mutable std::mutex m_lock;
  std::vector<std::string> m_errors;
  Login_prompt m_login_prompt;
};

extern User_informer informer;
