// Cell sensors over property paths: the kernel a table's sensors matrix uses
// when no Basic sensor controller serves it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/matrix_sensors.h"

// What a cell shows for its expression on the item; a failed evaluation
// shows nothing.
[[nodiscard]] std::string property_cell_text(kernel::iRow_evaluator& evaluator, kernel::qItem& item,
                                             const std::string& expression);

// A stored date (days from 1899-12-30, time as the fraction) in the current
// date pattern; a day outside the platform's dates as its number.
[[nodiscard]] std::string date_text(double days);

// The kernel side of a sensors matrix over property paths: each container's
// sensors evaluate the column's source expression on the row's item through
// the evaluator and hold the text it shows. Woken by the store's change path:
// a sensor whose path reads the changed item is evaluated again at once, and
// a value that changed goes to the matrix's handler of its column. A
// forgotten or deactivated container stops listening until bound again; a
// detached one is freed. The kernel outlives the matrices it serves.
class Property_cell_sensors final : public iMatrix_container_kernel, public kernel::iStore_change_listener {
public:
  explicit Property_cell_sensors(kernel::iRow_evaluator& evaluator);
  Property_cell_sensors(const Property_cell_sensors&) = delete;
  Property_cell_sensors& operator=(const Property_cell_sensors&) = delete;
  ~Property_cell_sensors() override;

  iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                     Sensors_matrix& matrix) override;
  void on_property_changed(kernel::qItem& item, std::size_t property, const kernel::Property_value& old_value,
                           const kernel::Property_value& new_value) override;
  void on_item_renamed(kernel::qItem& item, const std::string&) override;

  // Containers built and not yet freed.
  [[nodiscard]] std::size_t live_containers() const noexcept { return m_containers.size(); }
  // Sensors of bound containers that listen to the store.
  [[nodiscard]] std::size_t live_sensors() const noexcept;

  class Container;

private:
  friend class Container;
  void wake(const kernel::qItem& item);
  void release(Container& container);

  kernel::iRow_evaluator* m_evaluator;
  std::vector<std::unique_ptr<Container>> m_containers;
  std::vector<std::unique_ptr<Container>> m_released;  // freed once no handler of theirs runs
  int m_dispatching = 0;
};
