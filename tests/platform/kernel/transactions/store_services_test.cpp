/*
 * Runs Store_services through its two waits: one for services that have been asked to stop, one
 * for answers after a reset. Services stay in the registry until they unregister, and each wait is
 * tried both where it must succeed and where its time must run out.
 */
#include <atomic>
#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include "platform/kernel/transactions/store_services.h"

using namespace kernel;
using namespace std::chrono_literals;

TEST(Store_services, ShutdownWaitsUntilEveryServiceHasStopped) {
  Store_services services;
  std::atomic<int> started{0};
  auto service = [&](const char* name) {
    Store_service_registration reg(services, name);
    // Raised after the registration is made, so once it reaches 2 the registry must count 2.
    ++started;
    while (!reg.should_stop()) std::this_thread::sleep_for(1ms);
  };
  std::thread t1(service, "assistance"), t2(service, "data-set worker");
  while (started < 2) std::this_thread::yield();
  EXPECT_EQ(services.count(), 2u);
  // Nobody has been asked to stop yet, so both loops still run.
  EXPECT_FALSE(services.wait_until_stopped(10ms));
  services.request_stop_all();
  EXPECT_TRUE(services.wait_until_stopped(5s));
  t1.join();
  t2.join();
  EXPECT_EQ(services.count(), 0u);
}

TEST(Store_services, BoundedWaitNamesTheServiceThatHangs) {
  Store_services services;
  auto handle = services.register_service("stuck");
  services.request_stop_all();
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(services.wait_until_stopped(50ms));
  EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
  ASSERT_EQ(services.names(), std::vector<std::string>{"stuck"});
  EXPECT_TRUE(services.should_stop(handle));
  // Being asked to stop is not enough: the handle counts until it is given back, and then even a
  // wait of 0 ms succeeds.
  services.unregister_service(handle);
  EXPECT_TRUE(services.wait_until_stopped(0ms));
}

TEST(Store_services, ResetWaitsForEveryAnswer) {
  Store_services services;
  auto a = services.register_service("a");
  auto b = services.register_service("b");
  services.respond(a);
  services.respond(b);
  EXPECT_TRUE(services.has_services_responded());
  services.request_services_reset();
  EXPECT_FALSE(services.has_services_responded());
  std::thread answer([&] {
    std::this_thread::sleep_for(5ms);
    services.respond(a);
    services.respond(b);
  });
  EXPECT_TRUE(services.wait_until_responded(5s));
  answer.join();
  services.request_services_reset();
  services.respond(a);
  // Only a has answered since the reset.
  EXPECT_FALSE(services.wait_until_responded(10ms));
  services.unregister_service(a);
  services.unregister_service(b);
}
