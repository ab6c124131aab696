// The row bands of the sample's Gantt column, its location headlines shown,
// as the control paints them under Wine: through the project calendar, days
// off shaded and working days in the row's colour, the lines between rows
// kept; plain bands when the project has no calendar or its calendar shape
// is gone; and a picture.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/vudure/win/gdi_objects.h"
#include "spreadsheet/knobs/gantt_calendar.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/gantt_time_scale.h"
#include "spreadsheet/knobs/kavra_gantt_knob.h"
#include "spreadsheet/presentation/contract_codes.h"
#include "support/message_pump.h"
#include "support/sample_control.h"
#include "support/served_gantt.h"
#include "support/window_pixels.h"

using namespace kernel;

namespace {

using win_test::pump;

class Gantt_bands : public gantt_test::Served_gantt {
protected:
  void opened() override {
    // the location headlines give their rows a colour of their own
    table().contract()->settings->add_expression_def_long(view_option::show_headlines, 1);
    control->frame().refresh();
    pump();
    paint();
  }
  CShapeManager& manager() { return *container()->get_shape_manager(); }
  Between_rows_shape* separator() { return dynamic_cast<Between_rows_shape*>(knob()->existing_gantt_shape()); }
  Calendar_shape* calendar_shape() {
    for (CShape* s = manager().get_first(); s; s = manager().get_next(s))
      if (s->GetShapeKind() == calendar_shape_kind) return dynamic_cast<Calendar_shape*>(s);
    return nullptr;
  }
  COLORREF at(int x, int y) { return ::GetPixel(control->back_buffer(), x, y); }
  // The device x range of a day in the chart.
  std::pair<int, int> day_columns(vq_date day) {
    const auto* calc = dynamic_cast<const CMultiLayerCalcManager*>(&manager());
    vq_date next = day;
    next.AddDay(1);
    const CDrawArea& area = container()->get_draw_area();
    return {area.AreaLP2Medium(Vu_point{calc->time_to_logical(day), 0}).x,
            area.AreaLP2Medium(Vu_point{calc->time_to_logical(next), 0}).x};
  }
  // The coloured bands the column painted last.
  std::vector<Graphics_row_band> coloured_bands() {
    std::vector<Graphics_row_band> out;
    for (const Graphics_row_band& b : table().graphics().row_bands())
      if (!IsTransparent(b.color) && b.bottom - b.top >= 6) out.push_back(b);
    return out;
  }
  // Pixels of a colour on the pixel rows just under a band's line, within a day.
  int count_in_day(const Graphics_row_band& band, vq_date day, COLORREF c) {
    const auto [left, right] = day_columns(day);
    return pixel_test::count(control->back_buffer(), Vu_rect{left + 1, band.top + 1, right - 1, band.top + 3}, c);
  }
  void set_road_calendar(const qItem* calendar) {
    edit([&] {
      EXPECT_TRUE(store->set_property(*store->GetQItem("Road"), "Calendar",
                                      calendar ? Property_value(calendar->GetId()) : Property_value(Item_id{})));
    });
    viz_sensor_controller.on_idle();
    pump();
  }

  // the sample's first days: Thursday 7 March 2024 works, Saturday the 9th not
  const vq_date working{2024, 3, 7};
  const vq_date weekend{2024, 3, 9};
};

TEST_F(Gantt_bands, TheBandsShowTheProjectCalendarsDaysOffAndKeepTheirLines) {
  ASSERT_NE(separator(), nullptr);
  ASSERT_NE(calendar_shape(), nullptr);
  const std::vector<Graphics_row_band> bands = coloured_bands();
  ASSERT_FALSE(bands.empty());
  const Graphics_row_band& band = bands.front();
  const COLORREF shade = calendar_shape()->off_shade(band.color);
  ASSERT_NE(shade, band.color);
  EXPECT_GT(count_in_day(band, weekend, shade), 0);
  EXPECT_EQ(count_in_day(band, weekend, band.color), 0);
  EXPECT_GT(count_in_day(band, working, band.color), 0);
  EXPECT_EQ(count_in_day(band, working, shade), 0);
  // the line above the row crosses the day off
  const auto [left, right] = day_columns(weekend);
  const COLORREF line = band.line ? band.line->color : separator()->line_color();
  EXPECT_EQ(at((left + right) / 2, band.top), line);
}

TEST_F(Gantt_bands, WithoutTheProjectsCalendarTheBandsArePlainAndComeBackWithIt) {
  const std::vector<Graphics_row_band> bands = coloured_bands();
  ASSERT_FALSE(bands.empty());
  const Graphics_row_band band = bands.front();
  const COLORREF shade = calendar_shape()->off_shade(band.color);
  ASSERT_GT(count_in_day(band, weekend, shade), 0);
  // the change of the separator's sensor redraws the column by itself
  set_road_calendar(nullptr);
  EXPECT_FALSE(separator()->bands_through_calendar());
  EXPECT_EQ(count_in_day(band, weekend, shade), 0);
  paint();
  const std::vector<Graphics_row_band> plain = coloured_bands();
  ASSERT_FALSE(plain.empty());
  EXPECT_EQ(count_in_day(plain.front(), weekend, shade), 0);
  EXPECT_GT(count_in_day(plain.front(), weekend, plain.front().color), 0);
  set_road_calendar(store->GetQItem("WorkWeek"));
  EXPECT_TRUE(separator()->bands_through_calendar());
  EXPECT_NE(separator()->calendar(), nullptr);
  paint();
  const std::vector<Graphics_row_band> again = coloured_bands();
  ASSERT_FALSE(again.empty());
  EXPECT_GT(count_in_day(again.front(), weekend, calendar_shape()->off_shade(again.front().color)), 0);
}

TEST_F(Gantt_bands, ACalendarShapeDestroyedBeforeTheSeparatorLeavesPlainBands) {
  const std::vector<Graphics_row_band> bands = coloured_bands();
  ASSERT_FALSE(bands.empty());
  const Graphics_row_band band = bands.front();
  Calendar_shape* calendar = calendar_shape();
  ASSERT_NE(calendar, nullptr);
  const COLORREF shade = calendar->off_shade(band.color);
  ASSERT_TRUE(manager().RemoveShape(calendar, true));
  paint();
  EXPECT_EQ(count_in_day(band, weekend, shade), 0);
  EXPECT_GT(count_in_day(band, weekend, band.color), 0);
  EXPECT_EQ(separator()->calendar(), nullptr);
}

TEST_F(Gantt_bands, PictureOfTheGanttColumnWithTheCalendarInItsBands) {
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string path = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/gantt-calendar-bands.png";
  const SIZE size = control->back_buffer_size();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(size.cx) * size.cy * 3);
  for (int y = 0; y < size.cy; ++y)
    for (int x = 0; x < size.cx; ++x) {
      const COLORREF p = at(x, y);
      unsigned char* o = &rgb[(static_cast<std::size_t>(y) * size.cx + x) * 3];
      o[0] = GetRValue(p);
      o[1] = GetGValue(p);
      o[2] = GetBValue(p);
    }
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  ASSERT_TRUE(stbi_write_png(path.c_str(), size.cx, size.cy, 3, rgb.data(), size.cx * 3));
  EXPECT_GT(std::filesystem::file_size(path), 10000u);
}

}  // namespace
