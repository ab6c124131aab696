// What the sensors matrix shares with the kernels that build its containers
// and with the owner told of changed cells: the containers, the sensor class
// and the kernel's and owner's interfaces.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/variant.h"

// Container head flags the matrix uses.
namespace matrix_container_flag {
inline constexpr std::uint16_t bound = 0x0002;
inline constexpr std::uint16_t values_set = 0x0008;  // set directly: never forgotten, deactivated or detached
inline constexpr std::uint16_t unbound_mark = 0x0010;
inline constexpr std::uint16_t forgotten = 0x8000;
}  // namespace matrix_container_flag

struct Matrix_sensor {
  std::uint16_t flags = 0;  // bit 0: the value is valid
  std::int16_t index = 0;   // its column
  variant value;
};

class Sensors_matrix;

// The kernel's part of a row's container.
class iMatrix_sensors_container {
public:
  virtual ~iMatrix_sensors_container() = default;
  virtual void run_forget_me_for_every_sensor() = 0;
  virtual void deactivate_sensors() = 0;
  // The container is no longer the matrix's.
  virtual void detach_container() = 0;
  [[nodiscard]] virtual bool is_valid(int column) const { return (sensors[column].flags & 1) != 0; }
  virtual void invalidate(int column) { sensors[column].flags &= static_cast<std::uint16_t>(~1u); }
  // Told at the end of bind_row_container and rebind_row_container, with the
  // target bound before; the kernel's containers start watching here.
  virtual void on_bound(kernel::qItem* previous_target) { (void)previous_target; }

  [[nodiscard]] bool is_flag_set(std::uint16_t f) const noexcept { return (flags & f) != 0; }
  std::uint16_t flags = 0;
  kernel::qItem_ptr target;
  const void* data = nullptr;
  std::vector<Matrix_sensor> sensors;
};

// Handler flags of the matrix's sensor class.
namespace matrix_handler_flag {
[[nodiscard]] std::uint32_t compute(std::uint32_t base, std::uint32_t options, std::uint32_t extra) noexcept;
inline constexpr std::uint32_t no_callback = 0x1;
}  // namespace matrix_handler_flag

class Matrix_sensor_class {
public:
  using Callback = void (*)(Sensors_matrix& matrix, iMatrix_sensors_container& container, int column);
  struct Handler {
    std::uint32_t word = 0;
    std::uint16_t class_word = 0;
    std::uint16_t flags = 0;
    Callback callback = nullptr;
  };
  Matrix_sensor_class(std::string name, std::int32_t number, int capacity);
  [[nodiscard]] const std::string& name() const noexcept { return m_name; }
  [[nodiscard]] std::int32_t number() const noexcept { return m_number; }
  [[nodiscard]] int capacity() const noexcept { return m_capacity; }
  [[nodiscard]] int handler_count() const noexcept { return static_cast<int>(m_handlers.size()); }
  [[nodiscard]] const Handler& handler(int n) const { return m_handlers.at(static_cast<std::size_t>(n)); }
  [[nodiscard]] std::uint32_t flags() const noexcept { return m_flags; }
  [[nodiscard]] bool is_active() const noexcept { return m_active; }
  void set_max_sensors_no(int n) { m_capacity = n; }
  void reset_handlers() { m_handlers.clear(); }
  bool append(const Handler& h);
  void activate() noexcept { m_active = true; }

private:
  std::string m_name;
  std::int32_t m_number;
  int m_capacity;
  std::uint32_t m_flags = 0x0c;
  bool m_active = false;
  std::vector<Handler> m_handlers;
};

[[nodiscard]] std::unique_ptr<Matrix_sensor_class> create_matrix_sensor_class(const std::string& name,
                                                                              std::int32_t number, int n);

// Builds or resizes a class; a class never taken is destroyed with the builder.
class Sensor_class_builder {
public:
  // Starts from the current class (moved in) or a new one of n handlers.
  void start(std::unique_ptr<Matrix_sensor_class> current, int n);
  void add_handler(Matrix_sensor_class::Callback callback, std::uint32_t base, std::uint32_t options,
                   std::uint32_t extra);
  [[nodiscard]] std::unique_ptr<Matrix_sensor_class> finish();
  [[nodiscard]] int added() const noexcept { return m_added; }

private:
  std::unique_ptr<Matrix_sensor_class> m_class;
  int m_added = 0;
};

// The text a cell shows for a sensor value: an item by its display text,
// no value and a value that has no text as nothing.
[[nodiscard]] std::string cell_value_text(const variant& value);

// The data a row's container is bound with (bind_row_container): the source
// expressions of the row's tree level, one per column.
using Cell_source_expressions = std::vector<std::string>;

class iMatrix_container_kernel {
public:
  virtual ~iMatrix_container_kernel() = default;
  // A container with one sensor per handler of the class; null when none.
  virtual iMatrix_sensors_container* build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                             Sensors_matrix& matrix) = 0;
};

class iCell_sensor_owner {
public:
  virtual ~iCell_sensor_owner() = default;
  virtual void on_cell_sensor_changed(int column, int row) = 0;
};
