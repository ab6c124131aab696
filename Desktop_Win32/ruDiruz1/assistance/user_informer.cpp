#include "assistance/user_informer.h"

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
