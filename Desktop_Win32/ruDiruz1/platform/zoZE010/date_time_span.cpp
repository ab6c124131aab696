#include "platform/zoZE010/date_time_span.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_language_lock;
vq_string& language_unlocked() {
  static vq_string language("English");
  return language;
}
}  // namespace

vq_string date_time_span::GetText() const {
  const long long total = m_nMinutes;
  const long long a = total < 0 ? -total : total;
  const long long days = a / 1440, hours = a / 60 % 24, minutes = a % 60;
  char buf[48];
  if (days)
    std::snprintf(buf, sizeof buf, "%s%lldd %02lld:%02lld", total < 0 ? "-" : "", days, hours, minutes);
  else
    std::snprintf(buf, sizeof buf, "%s%02lld:%02lld", total < 0 ? "-" : "", hours, minutes);
  return vq_string(buf);
}

void date_time_span::SetLanguage(const vq_string& language) {
  std::lock_guard lock(g_language_lock);
  language_unlocked() = language;
}

vq_string date_time_span::GetLanguage() {
  std::lock_guard lock(g_language_lock);
  return language_unlocked();
}
