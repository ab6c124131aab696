#pragma once
// The platform's user informer as far as the shell uses it: errors reported
// to the user wait as system notifications until the user looks at them.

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

private:
  mutable std::mutex m_lock;
  std::vector<std::string> m_errors;
};

extern User_informer informer;
