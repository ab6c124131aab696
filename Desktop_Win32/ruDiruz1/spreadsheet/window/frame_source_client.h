// The source sensor of a spreadsheet frame: one Basic expression evaluated
// on the data object of the client it is linked to (the host control); a
// change of its value is handed to the frame.
#pragma once

#include <functional>

#include "platform/kernel/binding/fit_client.h"

class Frame_source_client : public CFitClient {
public:
  // The sensor class "Spreadsheet_frame" and its one sensor, the source value.
  static iSensor_class& sensor_class();
  static iSensor_id source_sensor;

  explicit Frame_source_client(std::function<void()> changed);

  void set_expression(std::string text);
  [[nodiscard]] variant value() { return SensorGetValue(source_sensor.id); }
  [[nodiscard]] bool has_expression() const { return !SensorGetExpression(source_sensor.id).empty(); }

private:
  void on_source_sensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  std::function<void()> m_changed;
};
