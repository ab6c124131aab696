// A store with a server, a store thread and a sensor controller, and a bound
// client class with three sensors that logs its handler calls.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/test_store.h"
#include "path_evaluator.h"
#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/transactions/store_server.h"

// Builds a small store in which a test can bind client sensors to expressions and see what their
// handlers receive. Bound_store wires store, server, thread, controller and evaluator together and
// commits a chain of three items; Binding_fixture adds clients and writes to it. A sensor's
// handler call lands in the log of its client. Teardown runs in the reverse order of the wiring,
// clients first.
struct Handler_call {
  std::int32_t index;
  std::int32_t id;
  std::uint32_t mask;
  friend bool operator==(const Handler_call&, const Handler_call&) = default;
};

class Bound_client : public CFitServer {
public:
  static iSensor_class& sensor_class();
  static iSensor_id caption, value, state;

  Bound_client() { sensor_set_sensor_class(&sensor_class()); }
  void OnSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t) {
    calls.push_back({index, id, mask});
    // The call is already logged here, so the hook finds it as the last entry.
    if (on_call) on_call();
  }
  std::vector<Handler_call> calls;
  std::function<void()> on_call;
};

inline iSensor_id Bound_client::caption{10};
inline iSensor_id Bound_client::value{20};
inline iSensor_id Bound_client::state{1000};

inline iSensor_class& Bound_client::sensor_class() {
  // The last argument is the room for sensors: a fourth register_sensor would return -1, so raise
  // it along with a new sensor.
  static iSensor_class c("Bound_client", nullptr, 1, 3);
  // Runs on the first call, which a client's constructor makes. Registration order gives the
  // indexes: caption 0, value 1, state 2.
  static bool registered = [] {
    auto h = &sensor_member_handler<Bound_client, &Bound_client::OnSensor>;
    c.register_sensor(caption, 0, h);
    c.register_sensor(value, 0, h);
    c.register_sensor(state, 1098, h);
    return true;
  }();
  (void)registered;
  return c;
}

// A store, its server with a main store thread, and a sensor controller that
// evaluates through `Evaluator`. A.Next is B, B.Next is C; durations 5, 7 and 9.
template <class Evaluator>
struct Bound_store {
  kernel_test::Test_store t;
  kernel::Store_server server;
  Viz_sensor_controller controller;
  Evaluator evaluator{t.store};
  qThread* thread = nullptr;
  kernel::qItem *a = nullptr, *b = nullptr, *c = nullptr;
  std::vector<std::unique_ptr<Bound_client>> clients;

  Bound_store() {
    server.attach(&t.store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    controller.attach(&server);
    controller.set_evaluator(&evaluator);
    a = t.make("A", 5);
    b = t.make("B", 7);
    c = t.make("C", 9);
    // Links hold ids, not pointers, so B and C must be made before they are linked.
    t.store.set_property(*a, t.next, kernel::Property_value(b->GetId()));
    t.store.set_property(*b, t.next, kernel::Property_value(c->GetId()));
    thread->commit_transaction(false, true);
  }
  ~Bound_store() {
    clients.clear();
    controller.attach(nullptr);
    server.attach(nullptr);
  }
  Bound_store(const Bound_store&) = delete;
  Bound_store& operator=(const Bound_store&) = delete;
};

struct Binding_fixture : Bound_store<Path_evaluator> {
  Bound_client& client(const std::string& expression, std::int32_t id = Bound_client::value.id) {
    clients.push_back(std::make_unique<Bound_client>());
    // The vector holds pointers, so this reference outlives later growth of it.
    Bound_client& k = *clients.back();
    k.SetSensorController(&controller);
    k.SensorSetExpression(id, expression, true);
    return k;
  }
  void set(kernel::qItem& item, std::size_t property, kernel::Property_value v) {
    kernel::Store_write_scope scope(*thread);
    t.store.set_property(item, property, std::move(v));
  }
};
