// The ruler raster's sensors: the raster ones redraw every area of the shape's
// manager, the others only say that they fired.
#include "common/controls/ruler_raster_data.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"

namespace {

struct Ruler_fixture : ::testing::Test {
  Ruler_fixture() {
    for (CDrawArea* area : {&first, &second}) {
      area->SetPhysicalRect({0, 0, 200, 100});
      area->SetShapeManager(&manager);
    }
    shape.SetRect({0, 0, 100, 100});
    manager.AddShape(&shape, 1);
    // Each test starts from areas with nothing to redraw.
    for (CDrawArea* area : {&first, &second}) (void)area->take_invalid_rect();
    CRullerRasterData::show_message = [this](const std::string& text) { messages.push_back(text); };
  }
  ~Ruler_fixture() override { CRullerRasterData::show_message = nullptr; }

  // Fires sensor `id` of the client the way the sensor controller does.
  static void fire(CRullerRasterData& data, std::int32_t id) {
    const iSensor_class& c = *data.GetSensorClass();
    const std::int32_t index = c.index_of(id);
    ASSERT_GE(index, 0) << id;
    c.entry(index)->handler(data, index, id, 1, 0);
  }

  CGraphicsManager graphics;
  CEntityShapeManager manager;
  CDrawArea first{&graphics};
  CDrawArea second{&graphics};
  CRectShape shape;
  std::vector<std::string> messages;
};

TEST_F(Ruler_fixture, RasterSensorsRedrawEveryAreaOfTheShape) {
  CRullerRasterData data(nullptr, &shape);
  EXPECT_EQ(data.GetSensorClass(), &CRullerRasterData::sensor_class());
  for (std::int32_t id : {5, 10, 11, 12}) {
    SCOPED_TRACE(id);
    fire(data, id);
    EXPECT_TRUE(first.has_invalid_rect());
    EXPECT_TRUE(second.has_invalid_rect());
    (void)first.take_invalid_rect();
    (void)second.take_invalid_rect();
  }
  EXPECT_TRUE(messages.empty());
}

TEST_F(Ruler_fixture, OtherSensorsOnlySayTheyFired) {
  CRullerRasterData data(nullptr, &shape);
  for (std::int32_t id : {1, 2, 3, 4}) fire(data, id);
  EXPECT_EQ(messages, std::vector<std::string>(4, "Kto tego używa ?"));
  EXPECT_FALSE(first.has_invalid_rect());
  EXPECT_FALSE(second.has_invalid_rect());
}

TEST_F(Ruler_fixture, WithoutAShapeOrAManagerNothingIsRedrawn) {
  CRullerRasterData none(nullptr, nullptr);
  fire(none, 5);
  CRectShape loose;
  CRullerRasterData unattached(nullptr, &loose);
  fire(unattached, 10);
  EXPECT_FALSE(first.has_invalid_rect());
  EXPECT_FALSE(second.has_invalid_rect());
}

// A class of its own is kept; the ruler's class has its eight sensors in order.
TEST_F(Ruler_fixture, SensorClassAndSetting) {
  iSensor_class own("Own raster", nullptr, 0, 0, 0);
  CRullerRasterData data(&own, &shape);
  EXPECT_EQ(data.GetSensorClass(), &own);
  const iSensor_class& c = CRullerRasterData::sensor_class();
  EXPECT_EQ(c.name(), "CRullerRasterData");
  ASSERT_EQ(c.sensor_count(), 8);
  const std::int32_t ids[] = {1, 2, 3, 4, 5, 10, 11, 12};
  for (std::int32_t i = 0; i < 8; ++i) {
    EXPECT_EQ(c.entry(i)->id, ids[i]);
    EXPECT_EQ(c.entry(i)->flags, 8u);
  }
  EXPECT_EQ(data.GetSetting(), 0);
  data.SetSetting(7);
  EXPECT_EQ(data.GetSetting(), 7);
}

}  // namespace
