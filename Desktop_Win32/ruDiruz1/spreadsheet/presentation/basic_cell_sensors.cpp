/*
 * Gives each matrix row a binding client that evaluates one source expression per column and
 * copies the results into the matrix's own cells. Two sets of sensors run in parallel by column
 * index: the binding's, which hold expressions and errors, and the matrix's, which hold plain
 * values. Binding a row fills its cells; later sensor changes refresh a cell and then call the
 * matrix's handler. The kernel owns the containers and shares one sensor class among those with
 * equal column counts.
 */
#include "spreadsheet/presentation/basic_cell_sensors.h"

#include <algorithm>

#include "platform/kernel/object_model/q_item.h"
#include "spreadsheet/presentation/sensors_matrix.h"

// --- the sensors matrix over the binding ---

class Binding_matrix_kernel::Container final : public iMatrix_sensors_container, public CFitClient {
public:
  Container(Binding_matrix_kernel& kernel, Sensors_matrix& matrix, const iSensor_class& binding, int columns)
      : m_kernel(&kernel), m_matrix(&matrix) {
    sensors.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) sensors[static_cast<std::size_t>(c)].index = static_cast<std::int16_t>(c);
    sensor_set_sensor_class(&binding);
    SetSensorController(kernel.m_controller);
    if (kernel.m_evaluator) SensorSetEvaluator(kernel.m_evaluator);
  }

  void run_forget_me_for_every_sensor() override { stop_listening(); }
  void deactivate_sensors() override { stop_listening(); }
  // Releasing must come last, since it may destroy this container before returning.
  void detach_container() override {
    stop_listening();
    m_kernel->release(*this);
  }

  void on_bound(kernel::qItem* previous_target) override {
    const auto* sources = static_cast<const Cell_source_expressions*>(data);
    kernel::qItem* item = target.get();
    // A silent container counts as moved even for the same item, because stop_listening took its
    // data item away.
    const bool moved = item != previous_target || m_silent;
    if (moved) SetDataItem(item);
    for (int c = 0; c < static_cast<int>(sensors.size()); ++c) {
      // without an item there is nothing to evaluate "self" on
      std::string source;
      if (item && sources && static_cast<std::size_t>(c) < sources->size())
        source = (*sources)[static_cast<std::size_t>(c)];
      const iSensor* s = sensors_container().get(c);
      // Binding the same item again touches just the columns whose source changed: if column 1 of
      // three differs, columns 0 and 2 keep their expression and value.
      if (!moved && s && s->expression() == source) continue;
      SensorSetExpression_Idx(c, std::move(source), true);
      take_value(c);
    }
    // Cleared only after the loop, so while a silent container is being bound, on_sensor drops
    // notifications and the cells are filled by take_value alone.
    m_silent = false;
  }

  const iSensor* binding(int column) { return sensors_container().get(column); }

  void on_sensor(std::int32_t index, std::int32_t, std::uint32_t mask, std::int32_t) {
    if (!(mask & (sensor_change::value | sensor_change::invalid | sensor_change::valid))) return;
    if (index < 0 || static_cast<std::size_t>(index) >= sensors.size() || m_silent) return;
    if (is_flag_set(matrix_container_flag::values_set)) return;  // the row's values were set directly
    // Stored before the handler is looked up, so the handler finds the new value in the cell, and
    // a column without a callback is still updated.
    take_value(index);
    const Matrix_sensor_class* c = m_matrix->sensor_class();
    if (!c || index >= c->handler_count()) return;
    if (Matrix_sensor_class::Callback callback = c->handler(index).callback) {
      // the presenter may detach this container while it is told
      ++m_kernel->m_dispatching;
      // Holds the kernel pointer itself because its destructor may free this container; nothing
      // after the callback may use members. With nested handlers, the count going 2, 1, 0 frees
      // only at 0.
      struct Done {
        Binding_matrix_kernel* kernel;
        ~Done() {
          if (--kernel->m_dispatching == 0) kernel->free_released();
        }
      } done{m_kernel};
      callback(*m_matrix, *this, index);
    }
  }

private:
  // The matrix's cell holds what the binding sensor holds; a failure shows empty.
  void take_value(int column) {
    Matrix_sensor& cell = sensors[static_cast<std::size_t>(column)];
    const iSensor* s = sensors_container().get(column);
    cell.value = s && !s->has_error() ? s->value() : variant();
    cell.flags |= 1;
  }
  void stop_listening() {
    if (m_silent) return;
    SetDataItem(nullptr);
    sensor_controller().forget_client(*this);
    m_silent = true;
  }

  Binding_matrix_kernel* m_kernel;
  Sensors_matrix* m_matrix;
  bool m_silent = true;  // not listening: built, forgotten or deactivated, not bound since
};

namespace {
iSensor_id matrix_sensor_id(std::int32_t column) { return iSensor_id(column + 1); }
}  // namespace

Binding_matrix_kernel::Binding_matrix_kernel(Viz_sensor_controller& controller, iSensor_evaluator* evaluator)
    : m_controller(&controller), m_evaluator(evaluator) {}

Binding_matrix_kernel::~Binding_matrix_kernel() {
  m_released.clear();
  m_containers.clear();
}

const iSensor_class& Binding_matrix_kernel::binding_class(int n) {
  // The vector is indexed by column count, so three columns need size 4. Growing it leaves earlier
  // classes in place, as it holds pointers, and containers keep referring to them.
  if (static_cast<std::size_t>(n) >= m_classes.size()) m_classes.resize(static_cast<std::size_t>(n) + 1);
  auto& c = m_classes[static_cast<std::size_t>(n)];
  if (!c) {
    c = std::make_unique<iSensor_class>("[Sensor_matrix]", nullptr, iSensor_class::no_id_map, n);
    for (int i = 0; i < n; ++i) {
      iSensor_id id = matrix_sensor_id(i);
      c->register_sensor(id, 0, &sensor_member_handler<Container, &Container::on_sensor>);
    }
  }
  return *c;
}

iMatrix_sensors_container* Binding_matrix_kernel::build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                                          Sensors_matrix& matrix) {
  if (!sensor_class) return nullptr;
  const int n = sensor_class->handler_count();
  m_containers.push_back(std::make_unique<Container>(*this, matrix, binding_class(n), n));
  return m_containers.back().get();
}

// Moving the pointer keeps the container's address valid for a handler still running on it. A
// second release of a parked container finds no entry and does nothing.
void Binding_matrix_kernel::release(Container& container) {
  auto at = std::find_if(m_containers.begin(), m_containers.end(),
                         [&](const std::unique_ptr<Container>& c) { return c.get() == &container; });
  if (at == m_containers.end()) return;
  m_released.push_back(std::move(*at));
  m_containers.erase(at);
  if (m_dispatching == 0) free_released();
}

void Binding_matrix_kernel::free_released() { m_released.clear(); }

// Null also for a container of another kind.
const iSensor* Binding_matrix_kernel::binding_sensor(const iMatrix_sensors_container& container, int column) {
  auto* c = dynamic_cast<const Container*>(&container);
  return c ? const_cast<Container*>(c)->binding(column) : nullptr;
}
