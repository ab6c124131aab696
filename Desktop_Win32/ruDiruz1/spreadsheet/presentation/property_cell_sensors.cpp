// Cell sensors over property paths.
#include "spreadsheet/presentation/property_cell_sensors.h"

#include <algorithm>
#include <sstream>

#include "platform/kernel/tree_data/data_set.h"
#include "platform/zoZE010/vq_date.h"
#include "spreadsheet/presentation/sensors_matrix.h"

using namespace kernel;

// Turns property expressions on a row's item into cell text and keeps that text current as the
// store changes. Building a container makes one sensor per column handler; binding it copies the
// column expressions and evaluates each sensor once. A store change then reaches the listening
// containers, which evaluate the sensors whose path touches the changed item and call the column's
// handler when the text differs. Handlers may detach containers in the middle of this, so detached
// ones wait in a second list until the outermost pass is over.
std::string date_text(double days) {
  vq_date date;
  if (!vq_date_from_serial(days, date)) {
    std::ostringstream s;
    s << days;
    return s.str();
  }
  return date.GetString().str();
}

// What a cell shows for its expression on the item; a failed evaluation shows nothing.
std::string property_cell_text(kernel::iRow_evaluator& evaluator, qItem& item, const std::string& expression) {
  Property_value v;
  if (expression.empty() || item.is_deleted() || !evaluator.evaluate(item, expression, v)) return {};
  if (v.kind() == Property_kind::item_ref) {
    // A reference to an item the store no longer finds shows nothing.
    qItem* target = item.store().find_item(*v.as_item_ref());
    return target ? target->GetDisplayText() : std::string();
  }
  if (v.kind() == Property_kind::date) return date_text(v.as_date()->days);
  return group_text(v);
}


class Property_cell_sensors::Container final : public iMatrix_sensors_container {
public:
  Container(Property_cell_sensors& kernel, Sensors_matrix& matrix, int columns) : m_kernel(&kernel), m_matrix(&matrix) {
    sensors.resize(static_cast<std::size_t>(columns));
    for (int c = 0; c < columns; ++c) sensors[static_cast<std::size_t>(c)].index = static_cast<std::int16_t>(c);
  }
  void run_forget_me_for_every_sensor() override { m_listening = false; }
  // Only the listening flag falls; the sensors keep the values last taken until the container is
  // bound again.
  void deactivate_sensors() override { m_listening = false; }
  void detach_container() override {
    m_listening = false;
    // The kernel may free this container before release returns, so no member may be touched after
    // this call.
    m_kernel->release(*this);
  }
  void on_bound(kernel::qItem*) override {
    const auto* sources = static_cast<const Cell_source_expressions*>(data);
    // There is one slot per sensor, whatever the length of the source list; columns past its end
    // keep an empty expression, show nothing and are passed over by wake.
    m_sources.assign(sensors.size(), {});
    if (sources)
      for (std::size_t c = 0; c < m_sources.size() && c < sources->size(); ++c) m_sources[c] = (*sources)[c];
    for (std::size_t c = 0; c < sensors.size(); ++c) take_value(c);
    m_listening = target.get() != nullptr;
  }
  [[nodiscard]] bool listening() const noexcept { return m_listening; }
  [[nodiscard]] std::size_t sources() const noexcept {
    return static_cast<std::size_t>(
        std::count_if(m_sources.begin(), m_sources.end(), [](const std::string& e) { return !e.empty(); }));
  }

  // Sensors whose path reads the item are evaluated again; each changed
  // value goes to its column's handler.
  void wake(const qItem& item) {
    // The flag is asked again for each column because a callback may detach or deactivate this
    // very container.
    for (std::size_t c = 0; c < sensors.size() && m_listening; ++c) {
      if (c >= m_sources.size() || m_sources[c].empty() || !depends_on(m_sources[c], item)) continue;
      const variant before = sensors[c].value;
      take_value(c);
      if (cell_value_text(before) == cell_value_text(sensors[c].value)) continue;
      const Matrix_sensor_class* k = m_matrix->sensor_class();
      if (!k || static_cast<int>(c) >= k->handler_count()) continue;
      if (Matrix_sensor_class::Callback callback = k->handler(static_cast<int>(c)).callback)
        callback(*m_matrix, *this, static_cast<int>(c));
    }
  }

private:
  void take_value(std::size_t c) {
    qItem* item = target.get();
    const std::string text =
        item && c < m_sources.size() ? property_cell_text(*m_kernel->m_evaluator, *item, m_sources[c]) : std::string();
    sensors[c].value = text.empty() ? variant() : variant(vq_string(text));
    sensors[c].flags |= 1;
  }
  // Its item and the items its path goes through.
  bool depends_on(const std::string& expression, const qItem& item) const {
    const qItem* at = target.get();
    if (!at) return false;
    if (&item == at) return true;
    // The path is followed through its present values: for self.Owner.Name the prefix goes, the
    // item behind Owner is compared, and Name, with no dot after it, is not followed.
    std::string_view path(expression);
    if (path.starts_with("self.")) path.remove_prefix(5);
    for (std::size_t dot; (dot = path.find('.')) != std::string_view::npos; path.remove_prefix(dot + 1)) {
      at = at->get_property_item(path.substr(0, dot));
      if (!at) return false;
      if (at == &item) return true;
    }
    return false;
  }

  Property_cell_sensors* m_kernel;
  Sensors_matrix* m_matrix;
  std::vector<std::string> m_sources;
  bool m_listening = false;
};

Property_cell_sensors::Property_cell_sensors(kernel::iRow_evaluator& evaluator) : m_evaluator(&evaluator) {}

Property_cell_sensors::~Property_cell_sensors() {
  m_released.clear();
  m_containers.clear();
}

iMatrix_sensors_container* Property_cell_sensors::build_sensors_container(const Matrix_sensor_class* sensor_class,
                                                                          Sensors_matrix& matrix) {
  if (!sensor_class) return nullptr;
  m_containers.push_back(std::make_unique<Container>(*this, matrix, sensor_class->handler_count()));
  return m_containers.back().get();
}

std::size_t Property_cell_sensors::live_sensors() const noexcept {
  std::size_t n = 0;
  for (const auto& c : m_containers)
    if (c->listening()) n += c->sources();
  return n;
}

void Property_cell_sensors::release(Container& container) {
  auto at = std::find_if(m_containers.begin(), m_containers.end(),
                         [&](const std::unique_ptr<Container>& c) { return c.get() == &container; });
  if (at == m_containers.end()) return;
  // Ownership moves over before the erase. Outside a pass the container is freed just below,
  // within a pass when the counter is back at zero.
  m_released.push_back(std::move(*at));
  m_containers.erase(at);
  if (m_dispatching == 0) m_released.clear();
}

void Property_cell_sensors::wake(const qItem& item) {
  // Handlers may add or remove containers, which would break a loop over m_containers itself, so
  // the pass runs over a list taken beforehand.
  std::vector<Container*> woken;
  for (const auto& c : m_containers)
    if (c->listening()) woken.push_back(c.get());
  // a handler may detach containers: those are kept until the pass ends
  ++m_dispatching;
  // A container detached by an earlier handler is no longer listed and is passed over. Its memory
  // is still held in m_released, so a new container cannot turn up at the same address.
  for (Container* c : woken)
    if (std::any_of(m_containers.begin(), m_containers.end(), [c](const auto& k) { return k.get() == c; }))
      c->wake(item);
  // A handler that changes a property may enter wake again; the inner pass leaves the counter
  // above zero and frees nothing the outer one still uses.
  if (--m_dispatching == 0) m_released.clear();
}

void Property_cell_sensors::on_property_changed(qItem& item, std::size_t, const Property_value&,
                                                const Property_value&) {
  wake(item);
}

void Property_cell_sensors::on_item_renamed(qItem& item, const std::string&) { wake(item); }
