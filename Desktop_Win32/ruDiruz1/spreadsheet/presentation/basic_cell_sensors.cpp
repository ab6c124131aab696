#include "spreadsheet/presentation/basic_cell_sensors.h"

#include "platform/kernel/object_model/q_item.h"

namespace {

iSensor_id cell_value_id{1};

class Cell_client final : public CFitClient, public iCell_sensor {
 public:
  Cell_client(Viz_sensor_controller& controller, iSensor_evaluator* evaluator, kernel::qItem& item,
              const std::string& expression, std::function<void()> changed)
      : m_changed(std::move(changed)) {
    sensor_set_sensor_class(&Basic_cell_sensors::cell_class());
    SetSensorController(&controller);
    if (evaluator) SensorSetEvaluator(evaluator);
    SetDataItem(&item);
    SensorSetExpression_Idx(0, expression, true);
  }
  std::string get_value() override {
    // a failed evaluation shows nothing, never its error text
    if (!SensorIsValid_Idx(0)) (void)sensor_get_value(0);
    const iSensor* s = sensors_container().get(0);
    if (!s || s->has_error()) return {};
    return Basic_cell_sensors::cell_text(s->value());
  }

  void on_sensor(std::int32_t, std::int32_t, std::uint32_t mask, std::int32_t) {
    if ((mask & (sensor_change::value | sensor_change::invalid | sensor_change::valid)) && m_changed) m_changed();
  }

 private:
  std::function<void()> m_changed;
};

}  // namespace

const iSensor_class& Basic_cell_sensors::cell_class() {
  static iSensor_class c("[Cell_sensor]", nullptr, iSensor_class::no_id_map, 1);
  static const bool registered = [] {
    c.register_sensor(cell_value_id, 0, &sensor_member_handler<Cell_client, &Cell_client::on_sensor>);
    return true;
  }();
  (void)registered;
  return c;
}

std::string Basic_cell_sensors::cell_text(const variant& value) {
  if (value.GetTypeCode() == variant::vt_item) {
    auto* item = dynamic_cast<kernel::qItem*>(value.GetItem());
    return item ? item->GetDisplayText() : std::string();
  }
  if (value.IsEmpty()) return {};
  try {
    return value.to_string().str();
  } catch (const variant_error&) {
    return {};
  }
}

std::unique_ptr<iCell_sensor> Basic_cell_sensors::create(kernel::qItem& item, const std::string& expression,
                                                         std::function<void()> changed) {
  return std::make_unique<Cell_client>(*m_controller, m_evaluator, item, expression, std::move(changed));
}
