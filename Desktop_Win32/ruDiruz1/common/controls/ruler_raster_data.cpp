#include "common/controls/ruler_raster_data.h"

#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape.h"
#include "platform/vudure/shape_manager.h"

namespace {

// The shape's redraw request is handed to the areas once they know it.
constexpr int update_mode = 2;

}  // namespace

iSensor_id CRullerRasterData::unexpected_sensors[4] = {iSensor_id{1}, iSensor_id{2}, iSensor_id{3}, iSensor_id{4}};
iSensor_id CRullerRasterData::raster_sensors[4] = {iSensor_id{5}, iSensor_id{10}, iSensor_id{11}, iSensor_id{12}};

std::function<void(const std::string&)> CRullerRasterData::show_message;

iSensor_class& CRullerRasterData::sensor_class() {
  static iSensor_class c("CRullerRasterData", nullptr, 0, 8, 0);
  static const bool registered = [] {
    for (iSensor_id& id : unexpected_sensors)
      c.register_sensor(id, 8, &sensor_member_handler<CRullerRasterData, &CRullerRasterData::OnUnexpectedSensor>);
    for (iSensor_id& id : raster_sensors)
      c.register_sensor(id, 8, &sensor_member_handler<CRullerRasterData, &CRullerRasterData::OnRasterChanged>);
    return true;
  }();
  (void)registered;
  return c;
}

// Registered with the other sensor classes when the program starts.
const iSensor_class& ruler_raster_data_sensor_class = CRullerRasterData::sensor_class();

CRullerRasterData::CRullerRasterData(const iSensor_class* sensor_class, CShape* shape) : m_shape(shape) {
  sensor_set_sensor_class(sensor_class ? sensor_class : &CRullerRasterData::sensor_class());
}

void CRullerRasterData::OnRasterChanged(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (!m_shape) return;
  CShapeManager* manager = m_shape->GetShapeManager();
  if (!manager) return;
  CShapeUpdateInfo info(m_shape, true, false);
  for (std::size_t i = 0; i < manager->area_count(); ++i)
    if (CDrawArea* area = manager->GetArea(static_cast<int>(i))) area->UpdateArea(false, update_mode, nullptr);
}

void CRullerRasterData::OnUnexpectedSensor(std::int32_t, std::int32_t, std::uint32_t, std::int32_t) {
  if (show_message) show_message("Kto tego używa ?");
}
