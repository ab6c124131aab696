#include "assistance/user_informer.h"

#include <algorithm>

User_informer informer;

void User_informer::report_error(std::string text) {
  std::lock_guard guard(m_lock);
  m_errors.push_back(std::move(text));
}

std::size_t User_informer::pending_errors() const {
  std::lock_guard guard(m_lock);
  return m_errors.size();
}

std::vector<std::string> User_informer::notifications() const {
  std::lock_guard guard(m_lock);
  return m_errors;
}

std::size_t User_informer::clear_pending_errors() {
  std::lock_guard guard(m_lock);
  const std::size_t n = m_errors.size();
  m_errors.clear();
  return n;
}

void User_informer::set_login_prompt(Login_prompt prompt) {
  std::lock_guard guard(m_lock);
  m_login_prompt = std::move(prompt);
}

long User_informer::show_login_msg_box(std::string& user, std::string& password) {
  constexpr long ok = 0, cancelled = 5;
  Login_prompt prompt;
  {
    std::lock_guard guard(m_lock);
    prompt = m_login_prompt;
  }
  if (!prompt) return cancelled;
  std::string asked_user = user, asked_password;
  bool answered = false;
  try {
    answered = prompt(asked_user, asked_password);
  } catch (...) {
    // a prompt that failed answers no login, never an empty one
    answered = false;
  }
  if (!answered) {
    std::fill(asked_password.begin(), asked_password.end(), '\0');
    return cancelled;
  }
  user = std::move(asked_user);
  password = std::move(asked_password);
  return ok;
}
