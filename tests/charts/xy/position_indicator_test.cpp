// The position text of a chart point, and what the indicator publishes as the
// mouse moves over an area and leaves it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "charts/xy/position_indicator.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/shape_manager.h"
#include "platform/zoZE010/vq_date.h"

namespace {

// One logical unit per minute from 2 March 2026 00:00 along x.
std::unique_ptr<CTimeLocShapeManager> time_manager() {
  auto manager = std::make_unique<CTimeLocShapeManager>();
  manager->set_time_axis(vq_date(2026, 3, 2), 1.0, true);
  return manager;
}

TEST(PositionText, EachAxisModeGivesItsText) {
  struct Case {
    int horizontal, vertical;
    Vu_point point;
    std::string text;
  } const cases[] = {
      // time along x: the short date, one blank, the time of day; nothing for y
      {4, 0, {8 * 60 + 30, 12}, "02.03.26 08:30,    (510,12)"},
      {4, 0, {-1, 0}, "01.03.26 23:59,    (-1,0)"},
      // percentages: the value in hundredths, truncated
      {1, 8, {1250, -399}, "12.50%, -3.99%   (1250,-399)"},
      // location along y, in the manager's unit
      {3, 2, {5, 250}, ", 125.00m   (5,250)"},
      // modes without a text
      {5, 7, {1, 2}, ",    (1,2)"},
  };
  for (const Case& c : cases) {
    auto manager = time_manager();
    manager->SetHorzAxeMode(c.horizontal);
    manager->SetVertAxeMode(c.vertical);
    manager->set_location_axis(0.0, 2.0);
    manager->set_location_unit(1.0, "m");
    EXPECT_EQ(CPositionIndicator::PositionText(manager.get(), c.point), c.text)
        << c.horizontal << "/" << c.vertical;
  }
}

TEST(PositionText, WithoutATimeLocationManagerOnlyThePointShows) {
  EXPECT_EQ(CPositionIndicator::PositionText(nullptr, {3, -4}), ",    (3,-4)");
}

TEST(PositionText, DatesOutsideTheCalendarNameNoDay) {
  EXPECT_EQ(CPositionIndicator::FormatDate(-1), "");
  EXPECT_EQ(CPositionIndicator::FormatDate(static_cast<std::int64_t>(vq_date::null_data)), "");
  EXPECT_EQ(CPositionIndicator::FormatDate(vq_date(1900, 1, 1).GetData()), "01.01.00 00:00");
}

// The date text does not depend on the current format, nor changes it.
TEST(PositionText, TheCurrentDateFormatStays) {
  const int before = vq_date::GetFormatNumber();
  vq_date::SetCurrentFormat(6);
  EXPECT_EQ(CPositionIndicator::FormatDate(vq_date(2026, 12, 28, 7, 5).GetData()), "28.12.26 07:05");
  EXPECT_EQ(vq_date::GetFormatNumber(), 6);
  vq_date::SetCurrentFormat(before);
}

// A move publishes the text of the point; leaving publishes one empty text, and
// a second leave nothing; an area that is gone leaves the last text standing.
TEST(PositionIndicator, PublishesMovesAndOneEmptyTextOnLeaving) {
  CGraphicsManager graphics;
  std::vector<std::string> published;
  CPositionIndicator indicator;
  indicator.SetPublisher([&](const std::string& text) { published.push_back(text); });
  indicator.SetGraphMan(&graphics);
  auto manager = time_manager();
  {
    CDrawArea area{&graphics};
    area.SetShapeManager(manager.get());
    // the area's logical point of the pixel, a minute a unit after the origin
    const Vu_point lp = area.Medium2AreaLP(Vu_point{60, 7});
    vq_date at(2026, 3, 2);
    at.AddMinute(lp.x);
    const std::string text = std::string(at.GetFormattedDate("dd.mm.yy hh:nn").c_str()) + ",    (" +
                             std::to_string(lp.x) + "," + std::to_string(lp.y) + ")";
    area.OnMouseMove(60, 7, 0);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published.back(), text);
    EXPECT_FALSE(indicator.IsCleared());
    area.OnMouseLeave();
    area.OnMouseLeave();
    EXPECT_EQ(published, (std::vector<std::string>{text, ""}));
    EXPECT_TRUE(indicator.IsCleared());
    area.OnMouseMove(0, 0, 0);
  }
  published.clear();
  indicator.UpdateText();
  EXPECT_TRUE(published.empty());
}

// The indicator follows only the manager it was given.
TEST(PositionIndicator, OtherManagersAreasAreNotObserved) {
  CGraphicsManager watched, other;
  std::vector<std::string> published;
  CPositionIndicator indicator;
  indicator.SetPublisher([&](const std::string& text) { published.push_back(text); });
  indicator.SetGraphMan(&watched);
  CDrawArea area{&other};
  area.OnMouseMove(1, 1, 0);
  EXPECT_TRUE(published.empty());
}

}  // namespace
