// The informer's tray operations: each one request for the animator thread.
#include "assistance/asr_tray_message.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/user_informer.h"

namespace {

bool post(Asr_tray_notification_message* request, const char* failure_text) {
  return User_assistance::assistance_center().post_to_animator(request, failure_text);
}

}  // namespace

bool User_informer::show_tray_notifications(long seconds) {
  return post(new Asr_tray_notification_message(tray_request_code::show, {}, {}, {}, -1, seconds),
              "show_tray_notifications FAILED");
}

bool User_informer::hide_tray_notifications() {
  return post(new Asr_tray_notification_message(tray_request_code::hide), "hide_tray_notifications FAILED");
}

bool User_informer::add_tray_notification(std::string& title, std::string& text, std::string& action, long icon,
                                          long seconds, long hue) {
  return post(new Asr_tray_notification_message(tray_request_code::add, title, text, action, icon, seconds, hue),
              "add_tray_notification FAILED");
}

bool User_informer::set_temporary_tray_notification(std::string& title, std::string& text, std::string& action,
                                                    long icon, long seconds, long hue) {
  return post(
      new Asr_tray_notification_message(tray_request_code::set_temporary, title, text, action, icon, seconds, hue),
      "set_temporary_tray_notification FAILED");
}

bool User_informer::set_tray_close_action_expr(std::string& expression) {
  return post(new Asr_tray_notification_message(tray_request_code::close_action, expression),
              "set_tray_close_action_expr FAILED");
}

bool User_informer::set_tray_menu_action_expr(std::string& expression) {
  return post(new Asr_tray_notification_message(tray_request_code::menu_action, expression),
              "set_tray_menu_action_expr FAILED");
}

bool User_informer::remove_all_tray_notifications() {
  return post(new Asr_tray_notification_message(tray_request_code::remove_all), "remove_all_tray_messages FAILED");
}

bool User_informer::remove_tray_notification(long handle) {
  return post(new Asr_tray_notification_message(tray_request_code::remove, {}, {}, {}, handle),
              "remove_tray_notification FAILED");
}

long User_informer::message_box(const std::string& text, long type) {
  return User_assistance::assistance_center().message_box(text, type);
}
