// The binding over the real Basic evaluator, evaluating through the store adapter.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "binding_fixture.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"

struct Basic_binding_fixture : Bound_store<Basic_sensor_evaluator> {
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
};
