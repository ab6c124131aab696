// The raster of a chart ruler as a data-bound client: one drawing shape and a
// setting. When its raster sensors fire, every draw area of the shape's
// manager is redrawn.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/kernel/binding/fit_client.h"
#include "platform/kernel/binding/sensor_class.h"

class CShape;

class CRullerRasterData : public CFitClient {
public:
  // Sensors 1 to 4 are not expected to fire; 5 and 10 to 12 change the raster.
  static iSensor_id unexpected_sensors[4];
  static iSensor_id raster_sensors[4];
  static iSensor_class& sensor_class();

  // Binds to `sensor_class`, or to "CRullerRasterData" when it is null.
  CRullerRasterData(const iSensor_class* sensor_class, CShape* shape);
  ~CRullerRasterData() override = default;

  void SetSetting(int setting) noexcept { m_setting = setting; }
  [[nodiscard]] int GetSetting() const noexcept { return m_setting; }
  [[nodiscard]] CShape* shape() const noexcept { return m_shape; }

  // Redraws every area that shows the shape; nothing without a shape.
  void OnRasterChanged(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);
  // Tells the user that a sensor nobody should use fired.
  void OnUnexpectedSensor(std::int32_t index, std::int32_t id, std::uint32_t mask, std::int32_t data);

  // Where the unexpected-sensor text goes (a message box in the program).
  static std::function<void(const std::string&)> show_message;

private:
  std::int32_t m_setting = 0;
  CShape* m_shape;
};
