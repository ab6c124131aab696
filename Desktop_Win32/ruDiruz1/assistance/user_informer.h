#pragma once
// The platform's user informer as far as the shell uses it: errors reported
// to the user wait as system notifications until the user looks at them; the
// tray operations are defined with the assistance centre, which carries them.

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

private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_errors;
};

extern User_informer informer;
