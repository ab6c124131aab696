// Cell sensors over the binding: the kernel side of the presenter's sensors
// matrix, whose containers are binding clients evaluating Basic.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/binding/fit_client.h"
#include "spreadsheet/presentation/matrix_sensors.h"

// The kernel side of a Sensors_matrix over the binding: each row's container
// is a client with one sensor per column, evaluating the column's source
// expression (the Cell_source_expressions it is bound with) with "self" the
// row's item. A store change invalidates the sensors whose evaluation read
// it; the controller's idle pass re-evaluates them, and each changed value
// goes to the matrix's handler of its column, which reports the cell.
// A forgotten or deactivated container stops listening until bound again;
// a detached one is freed. The kernel outlives the matrices it serves.
class Binding_matrix_kernel final : public iMatrix_container_kernel {
public:
  explicit Binding_matrix_kernel(Viz_sensor_controller& controller, iSensor_evaluator* evaluator = nullptr);
  Binding_matrix_kernel(const Binding_matrix_kernel&) = delete;
  Binding_matrix_kernel& operator=(const Binding_matrix_kernel&) = delete;
  ~Binding_matrix_kernel() override;

  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                     Sensors_matrix& matrix) override;

  // Containers built and not yet freed.
  [[nodiscard]] std::size_t live_containers() const noexcept { return m_containers.size(); }
  // The binding sensor of a container's column, null when none.
  [[nodiscard]] static const iSensor* binding_sensor(const iMatrix_sensors_container& container, int column);

  class Container;

private:
  friend class Container;
  const iSensor_class& binding_class(int sensors);
  void release(Container& container);
  void free_released();

  Viz_sensor_controller* m_controller;
  iSensor_evaluator* m_evaluator;
  std::vector<std::unique_ptr<iSensor_class>> m_classes;  // by sensor count
  std::vector<std::unique_ptr<Container>> m_containers;
  std::vector<std::unique_ptr<Container>> m_released;  // freed once no handler of theirs runs
  int m_dispatching = 0;
};
