// The informer's tray, progress and tooltip operations: each one request for
// the animator thread (tooltips: for the tooltip manager).
#include <memory>
#include <utility>

#include "assistance/asr_assistance_messages.h"
#include "assistance/asr_tray_message.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/tooltip_manager.h"
#include "assistance/user_informer.h"

namespace {

bool post(Asr_message_ptr request, const char* failure_text) {
  return User_assistance::assistance_center().post_to_animator(std::move(request), failure_text);
}

}  // namespace

bool User_informer::show_tray_notifications(long seconds) {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::show, std::string(), std::string(),
                                                              std::string(), -1, seconds),
              "show_tray_notifications FAILED");
}

bool User_informer::hide_tray_notifications() {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::hide),
              "hide_tray_notifications FAILED");
}

bool User_informer::add_tray_notification(std::string& title, std::string& text, std::string& action, long icon,
                                          long seconds, long hue) {
  return post(
      make_asr_message<Asr_tray_notification_message>(tray_request_code::add, title, text, action, icon, seconds, hue),
      "add_tray_notification FAILED");
}

bool User_informer::set_temporary_tray_notification(std::string& title, std::string& text, std::string& action,
                                                    long icon, long seconds, long hue) {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::set_temporary, title, text, action,
                                                              icon, seconds, hue),
              "set_temporary_tray_notification FAILED");
}

bool User_informer::set_tray_close_action_expr(std::string& expression) {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::close_action, expression),
              "set_tray_close_action_expr FAILED");
}

bool User_informer::set_tray_menu_action_expr(std::string& expression) {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::menu_action, expression),
              "set_tray_menu_action_expr FAILED");
}

bool User_informer::remove_all_tray_notifications() {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::remove_all),
              "remove_all_tray_messages FAILED");
}

bool User_informer::remove_tray_notification(long handle) {
  return post(make_asr_message<Asr_tray_notification_message>(tray_request_code::remove, std::string(), std::string(),
                                                              std::string(), handle),
              "remove_tray_notification FAILED");
}

long User_informer::message_box(const std::string& text, long type) {
  return User_assistance::assistance_center().message_box(text, type);
}

void User_informer::StartProgress(const std::string& title, const std::string& text, int minimum, int maximum,
                                  long delay_ms, long colour, long x, long y) {
  if (!m_progress_enabled.load()) return;
  bool idle = false;
  if (!m_progress_running.compare_exchange_strong(idle, true)) return;
  auto m = std::make_unique<Asr_progress_info_message>(asr_code::progress_start);
  m->title = title;
  m->text = text;
  m->minimum = minimum;
  m->maximum = maximum;
  m->delay_ms = static_cast<std::int32_t>(delay_ms);
  m->colour = static_cast<std::uint32_t>(colour);
  m->x = static_cast<std::int32_t>(x);
  m->y = static_cast<std::int32_t>(y);
  m->window = User_assistance::assistance_center().main_window();
  if (!post(Asr_message_ptr(m.release()), "StartProgress FAILED")) m_progress_running.store(false);
}

void User_informer::StepProgress(int step, const std::string& text) {
  if (!m_progress_enabled.load()) return;
  auto m = std::make_unique<Asr_progress_info_message>(asr_code::progress_step);
  m->step = step;
  m->text = text;
  User_assistance::assistance_center().post_to_running_animator(std::move(m));
}

void User_informer::StopProgress() {
  if (!m_progress_enabled.load()) return;
  if (!m_progress_running.exchange(false)) return;
  User_assistance::assistance_center().post_to_running_animator(
      make_asr_message<Asr_progress_info_message>(asr_code::progress_stop));
}

void User_informer::activate_progress() { m_progress_enabled.store(true); }

void User_informer::deactivate_progress() {
  StopProgress();
  m_progress_enabled.store(false);
}

void User_informer::show_tooltip(int id, int delay_ms, int x, int y, const std::string& text) {
  (void)tooltip_manager().show_tooltip(id, delay_ms, x, y, text);
}

void User_informer::close_tooltip(int id) { tooltip_manager().close_tooltip(id); }
