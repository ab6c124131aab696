/*
 * Keeps a list of running services and lets a controller ask them to stop or to respond, then wait
 * for it. Requests only set flags under the mutex: a service has to poll should_stop, call
 * respond, and unregister when it ends. Those last two calls wake the waiters, which check the
 * list again.
 */
#include "platform/kernel/transactions/store_services.h"

#include <algorithm>

namespace kernel {

Store_services store_services;

Store_services::Service_handle Store_services::register_service(std::string name) {
  std::lock_guard lock(m_mutex);
  m_services.push_back(Service{std::move(name)});
  return std::prev(m_services.end());
}

void Store_services::unregister_service(Service_handle service) {
  {
    std::lock_guard lock(m_mutex);
    m_services.erase(service);
  }
  // Notifying after the mutex is released lets a woken waiter take it at once. Leaving can also
  // complete a wait for responses, if this service was the last without one.
  m_changed.notify_all();
}

void Store_services::request_stop_all() {
  {
    std::lock_guard lock(m_mutex);
    for (auto& s : m_services) s.flags |= stop_bit;
  }
  m_changed.notify_all();
}

void Store_services::request_services_reset() {
  std::lock_guard lock(m_mutex);
  // No waiter is woken, because clearing responses cannot fulfil a wait.
  for (auto& s : m_services) s.responded = false;
}

void Store_services::respond(Service_handle service) {
  {
    std::lock_guard lock(m_mutex);
    service->responded = true;
  }
  m_changed.notify_all();
}

bool Store_services::should_stop(Service_handle service) const {
  std::lock_guard lock(m_mutex);
  return (service->flags & stop_bit) != 0;
}

bool Store_services::has_services_responded() const {
  std::lock_guard lock(m_mutex);
  // With no services registered this is true.
  return std::all_of(m_services.begin(), m_services.end(), [](const Service& s) { return s.responded; });
}

std::size_t Store_services::count() const {
  std::lock_guard lock(m_mutex);
  return m_services.size();
}

std::vector<std::string> Store_services::names() const {
  std::lock_guard lock(m_mutex);
  std::vector<std::string> out;
  for (auto& s : m_services) out.push_back(s.name);
  return out;
}

bool Store_services::wait_until_stopped(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  // Waits for the list to become empty, not for stop flags; on timeout the result is the
  // condition's value at that moment.
  return m_changed.wait_for(lock, timeout, [this] { return m_services.empty(); });
}

bool Store_services::wait_until_responded(std::chrono::milliseconds timeout) {
  std::unique_lock lock(m_mutex);
  return m_changed.wait_for(lock, timeout, [this] {
    return std::all_of(m_services.begin(), m_services.end(), [](const Service& s) { return s.responded; });
  });
}

}  // namespace kernel
