// The running store services (kernel and assistance threads) and the condition
// variable that shutting down waits on until they have stopped or answered.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace kernel {

class Store_services {
public:
  static constexpr std::uint32_t stop_bit = 0x1;

  struct Service {
    std::string name;
    std::uint32_t flags = 0;  // under the services' mutex
    bool responded = false;   // answered the last reset request
  };
  using Service_handle = std::list<Service>::iterator;

  // A service registers when its thread starts and unregisters when it ends.
  Service_handle register_service(std::string name);
  void unregister_service(Service_handle service);

  // Sets the stop bit of every registered service, under the lock.
  void request_stop_all();
  // Clears every service's answer; each answers with respond().
  void request_services_reset();
  void respond(Service_handle service);
  [[nodiscard]] bool should_stop(Service_handle service) const;
  [[nodiscard]] bool has_services_responded() const;
  [[nodiscard]] std::size_t count() const;
  [[nodiscard]] std::vector<std::string> names() const;

  // Waits until no service is registered, at most `timeout`; false when some
  // are still running then (their names are in names()).
  bool wait_until_stopped(std::chrono::milliseconds timeout);
  // Waits until every service has answered the last reset, at most `timeout`.
  bool wait_until_responded(std::chrono::milliseconds timeout);

private:
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::list<Service> m_services;
};

// Registers a service for the lifetime of the object (the service's thread).
class Store_service_registration {
public:
  Store_service_registration(Store_services& services, std::string name)
      : m_services(&services), m_handle(services.register_service(std::move(name))) {}
  Store_service_registration(const Store_service_registration&) = delete;
  Store_service_registration& operator=(const Store_service_registration&) = delete;
  ~Store_service_registration() { m_services->unregister_service(m_handle); }

  [[nodiscard]] bool should_stop() const { return m_services->should_stop(m_handle); }
  void respond() { m_services->respond(m_handle); }

private:
  Store_services* m_services;
  Store_services::Service_handle m_handle;
};

extern Store_services store_services;

}  // namespace kernel
