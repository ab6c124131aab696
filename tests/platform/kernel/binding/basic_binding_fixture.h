// The binding over the real Basic evaluator: a store with a server, a main
// store thread and a sensor controller evaluating Basic through the store
// adapter. A.Next is B, B.Next is C; durations 5, 7 and 9.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binding_fixture.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"

struct Basic_binding_fixture {
  kernel_test::Test_store t;
  kernel::Store_server server;
  Viz_sensor_controller controller;
  Basic_sensor_evaluator evaluator{t.store};
  qThread* thread = nullptr;
  kernel::qItem *a = nullptr, *b = nullptr, *c = nullptr;

  Basic_binding_fixture() {
    server.attach(&t.store);
    thread = server.allocate_qthread("0", 2, nullptr);
    server.set_main_thread(thread);
    controller.attach(&server);
    controller.set_evaluator(&evaluator);
    a = t.make("A", 5);
    b = t.make("B", 7);
    c = t.make("C", 9);
    t.store.set_property(*a, t.next, kernel::Property_value(b->GetId()));
    t.store.set_property(*b, t.next, kernel::Property_value(c->GetId()));
    thread->commit_transaction(false, true);
  }
  ~Basic_binding_fixture() {
    clients.clear();
    controller.attach(nullptr);
    server.attach(nullptr);
  }
  Basic_binding_fixture(const Basic_binding_fixture&) = delete;
  Basic_binding_fixture& operator=(const Basic_binding_fixture&) = delete;

  Bound_client& client(const std::string& expression, kernel::qItem* data = nullptr,
                       std::int32_t id = Bound_client::value.id) {
    clients.push_back(std::make_unique<Bound_client>());
    Bound_client& k = *clients.back();
    k.SetSensorController(&controller);
    if (data) k.SetDataItem(data);
    k.SensorSetExpression(id, expression, true);
    return k;
  }
  // One change in its own committed transaction of the main store thread.
  template <class Edit>
  void change(Edit&& edit) {
    {
      kernel::Store_write_scope scope(*thread);
      edit();
    }
    thread->commit_transaction(true, false);
  }
  void set(kernel::qItem& item, std::size_t property, kernel::Property_value v) {
    change([&] { t.store.set_property(item, property, std::move(v)); });
  }
  [[nodiscard]] Sensor_dependency property_key(const kernel::qItem& item, std::size_t property) const {
    return {Sensor_dependency::property, item.GetId(), static_cast<std::uint32_t>(property)};
  }

  std::vector<std::unique_ptr<Bound_client>> clients;
};
