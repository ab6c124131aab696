// The cell sensors of the visible rows: one record per window row, in window
// order, each holding the row's sensors container (one sensor per column).
// Rows removed at either end keep their containers in their ring positions,
// forgotten; a row appended there later takes the container into use again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/object_model/q_item.h"
#include "platform/zoZE010/variant.h"
#include "spreadsheet/presentation/matrix_sensors.h"

template <class T>
class Block_ring;

struct Sensor_row_record {
  std::uint32_t flags = 0;  // bit 0: container set, bit 1: extra set
  iMatrix_sensors_container* container = nullptr;
  std::uint32_t extra = 0;

  void forget() noexcept;
  void deactivate() noexcept;
  void detach() noexcept;
};

class Sensors_matrix {
public:
  Sensors_matrix(iMatrix_container_kernel& kernel, iCell_sensor_owner* owner);
  Sensors_matrix(const Sensors_matrix&) = delete;
  Sensors_matrix& operator=(const Sensors_matrix&) = delete;
  ~Sensors_matrix();

  [[nodiscard]] int count() const noexcept;
  [[nodiscard]] const Matrix_sensor_class* sensor_class() const noexcept { return m_class.get(); }
  [[nodiscard]] Sensor_row_record& sensor_store_row_cells(int row);
  // The record at a ring position, also past count() up to positions().
  [[nodiscard]] const Sensor_row_record& record(int position) const;
  // Positions the ring's blocks hold, the blocks, and whether the rows run
  // on past the last block into the first.
  [[nodiscard]] int positions() const noexcept;
  [[nodiscard]] int block_count() const noexcept;
  [[nodiscard]] bool is_wrapped() const noexcept;

  // Rebuilds the class for n columns: every container is detached for good.
  void rebuild_class(int n);

  iMatrix_sensors_container* get_row_container(int row);
  void store_cell(int column, int row, const variant& value);
  [[nodiscard]] variant get_cell_value(int column, int row) const;
  void reset_row(int row);
  // options 1: only `count` values; 4: the rest become empty.
  void set_row_values(int row, const std::vector<variant>& values, std::uint32_t options, int count);

  static void bind_row_container(iMatrix_sensors_container& container, kernel::qItem* target, const void* data,
                                 bool forget_first);
  static void rebind_row_container(iMatrix_sensors_container& container, kernel::qItem* target, bool forget_first);

  int push_back_record();
  // Opens a record before row 0: the record keeps what that position held.
  void push_front_record();
  void insert_row(int row);
  void pop_front(int n);
  void pop_back(int n);
  void erase_rows(int row, int n);
  // Callers release the records first and lower the count afterwards.
  void close_gap(int row, int n);
  void lower_count(int n);
  void detach_all();

  // The handlers' callback: finds the row holding the container.
  void on_sensor_changed(iMatrix_sensors_container& container, int column);
  [[nodiscard]] int find_row(const iMatrix_sensors_container& container) const;

  bool check(std::string* why = nullptr) const;

private:
  static void sensor_changed(Sensors_matrix& matrix, iMatrix_sensors_container& container, int column);
  void grow(int n);
  void take_into_use(Sensor_row_record& r);

  iMatrix_container_kernel* m_kernel;
  iCell_sensor_owner* m_owner;
  std::unique_ptr<Matrix_sensor_class> m_class;
  std::unique_ptr<Block_ring<Sensor_row_record>> m_rows;
};
