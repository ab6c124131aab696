// The informer's tray operations: each one request for the animator thread.
#include "assistance/asr_tray_message.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/user_informer.h"

namespace {

template <class... Args>
bool post_request(const char* failure_text, Args&&... args) {
  return User_assistance::assistance_center().post_to_animator(
      make_asr_message<Asr_tray_notification_message>(std::forward<Args>(args)...), failure_text);
}

}  // namespace

bool User_informer::show_tray_notifications(long seconds) {
  return post_request("show_tray_notifications FAILED", tray_request_code::show, std::string(), std::string(),
                      std::string(), -1, seconds);
}

bool User_informer::hide_tray_notifications() {
  return post_request("hide_tray_notifications FAILED", tray_request_code::hide);
}

bool User_informer::add_tray_notification(std::string& title, std::string& text, std::string& action, long icon,
                                          long seconds, long hue) {
  return post_request("add_tray_notification FAILED", tray_request_code::add, title, text, action, icon, seconds, hue);
}

bool User_informer::set_temporary_tray_notification(std::string& title, std::string& text, std::string& action,
                                                    long icon, long seconds, long hue) {
  return post_request("set_temporary_tray_notification FAILED", tray_request_code::set_temporary, title, text, action,
                      icon, seconds, hue);
}

bool User_informer::set_tray_close_action_expr(std::string& expression) {
  return post_request("set_tray_close_action_expr FAILED", tray_request_code::close_action, expression);
}

bool User_informer::set_tray_menu_action_expr(std::string& expression) {
  return post_request("set_tray_menu_action_expr FAILED", tray_request_code::menu_action, expression);
}

bool User_informer::remove_all_tray_notifications() {
  return post_request("remove_all_tray_messages FAILED", tray_request_code::remove_all);
}

bool User_informer::remove_tray_notification(long handle) {
  return post_request("remove_tray_notification FAILED", tray_request_code::remove, std::string(), std::string(),
                      std::string(), handle);
}

long User_informer::message_box(const std::string& text, long type) {
  return User_assistance::assistance_center().message_box(text, type);
}
