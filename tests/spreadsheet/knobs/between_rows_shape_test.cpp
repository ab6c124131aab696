// The row bands the Gantt column's row separator draws across the chart:
// bands in the rows' colours, a line above each row in the row's pen or the
// shape's, the line below the last row, and the look set by its event.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "support/recording_canvas.h"

namespace {

constexpr std::uint32_t none = transparent_color;

struct Drawn_line {
  std::int32_t y;
  std::uint32_t color;
  friend bool operator==(const Drawn_line&, const Drawn_line&) = default;
};

std::vector<Drawn_line> lines(const Recording_canvas& c, std::int32_t left, std::int32_t right) {
  std::vector<Drawn_line> out;
  for (const Recorded_draw& d : c.calls) {
    if (d.kind != Recorded_draw::Kind::line) continue;
    EXPECT_EQ(d.rect.left, left);
    EXPECT_EQ(d.rect.right, right);
    EXPECT_EQ(d.rect.top, d.rect.bottom);  // across the rows
    out.push_back({d.rect.top, d.color});
  }
  return out;
}

class Between_rows : public ::testing::Test {
protected:
  void SetUp() override {
    Row_separator_line look;
    look.flags = 1;
    look.color = 0x00AA00;
    shape.OnEvent(gantt_shape_event::separator_line, reinterpret_cast<std::intptr_t>(&look), 0);
  }
  Between_rows_shape shape{nullptr};
  Recording_canvas canvas;
};

TEST_F(Between_rows, BandsAndLinesFollowTheRows) {
  const Vu_pen group_border{0, 2, 0x0000FF};
  const std::vector<Graphics_row_band> rows = {
      {10, 30, 0xFFEEDD, group_border},  // a group row: its colour and its border pen
      {30, 50, none, {}},                // no colour: only its line, in the shape's pen
      {50, 50, 0x123456, {}},            // no height: no band, no line of its own
      {50, 75, 0xDDEEFF, {}},
  };
  shape.draw_bands(canvas, rows, 100, 400);
  EXPECT_EQ(canvas.fills_of(0xFFEEDD), (std::vector<Vu_rect>{{100, 10, 400, 30}}));
  EXPECT_EQ(canvas.fills_of(0xDDEEFF), (std::vector<Vu_rect>{{100, 50, 400, 75}}));
  EXPECT_TRUE(canvas.fills_of(0x123456).empty());
  EXPECT_TRUE(canvas.fills_of(none).empty());
  // one line per row top, then the bottom of the last row in the shape's pen
  EXPECT_EQ(lines(canvas, 100, 400),
            (std::vector<Drawn_line>{{10, 0x0000FF}, {30, 0x00AA00}, {50, 0x00AA00}, {75, 0x00AA00}}));
}

TEST_F(Between_rows, TheLastRowsBottomLineIsDrawnAlsoForOneRowAndNothingWithoutRows) {
  shape.draw_bands(canvas, {{0, 40, none, {}}}, 0, 50);
  EXPECT_EQ(lines(canvas, 0, 50), (std::vector<Drawn_line>{{0, 0x00AA00}, {40, 0x00AA00}}));
  Recording_canvas empty;
  shape.draw_bands(empty, {}, 0, 50);
  shape.draw_bands(empty, {{0, 40, 0xFF, {}}}, 50, 50);  // an area of no width
  EXPECT_TRUE(empty.calls.empty());
}

TEST_F(Between_rows, TheEventWithoutARecordRestoresTheDefaultLookAndTheShapeIsNeverSelected) {
  EXPECT_EQ(shape.own_pen(), (Vu_pen{0, 1, 0x00AA00}));
  shape.OnEvent(gantt_shape_event::separator_line, 0, 0);
  EXPECT_EQ(shape.own_pen(), (Vu_pen{0, 1, 0x808080}));
  EXPECT_TRUE(shape.GetDOFlags() & 4);
  // a record not marked valid counts as none
  Row_separator_line unset;
  unset.color = 0x00AA00;
  shape.OnEvent(gantt_shape_event::separator_line, reinterpret_cast<std::intptr_t>(&unset), 0);
  EXPECT_EQ(shape.own_pen().color, 0x808080u);
  CDrawArea area;
  EXPECT_FALSE(shape.CanBeSelected(area));
  EXPECT_EQ(shape.HitTest({5, 5}, area), hit_code::none);
  EXPECT_EQ(shape.GetZOrder(), Between_rows_shape::z_order);
}

// A calendar that records the bands it is given to fill.
class Recording_calendar : public Calendar_shape {
public:
  struct Band {
    Vu_rect rect;
    std::uint32_t color;
    int flags;
  };
  void fill_band(Vu_canvas& dc, const Vu_rect& band, std::uint32_t color, int flags, CDrawArea& area) override {
    bands.push_back({band, color, flags});
    Calendar_shape::fill_band(dc, band, color, flags, area);
  }
  std::vector<Band> bands;
};

TEST(Between_rows_calendar, WithTheFlagTheColouredBandsGoThroughTheManagersFirstCalendarLookedUpOnce) {
  CGraphicsManager graphics;
  CShapeManager manager;
  CDrawArea area{&graphics};
  Recording_calendar first, second;
  Between_rows_shape shape{&manager};
  manager.AddShape(&shape, 1);
  CShape other(3);
  manager.AddShape(&other, 1);
  manager.AddShape(&first, 1);
  manager.AddShape(&second, 1);
  const std::vector<Graphics_row_band> rows = {{10, 30, 0xFFEEDD, {}}, {30, 50, none, {}}, {50, 75, 0xDDEEFF, {}}};
  struct Case {
    const char* name;
    bool through;
    bool calendar_fills;
  } cases[] = {{"a plain fill without the flag", false, false}, {"through the calendar", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    first.bands.clear();
    shape.set_bands_through_calendar(c.through);
    Recording_canvas canvas;
    shape.draw_bands(canvas, rows, 100, 400, c.through ? shape.calendar() : nullptr, &area);
    if (c.calendar_fills) {
      // the coloured rows only, across the area, in their colours
      ASSERT_EQ(first.bands.size(), 2u);
      EXPECT_EQ(first.bands[0].rect, (Vu_rect{100, 10, 400, 30}));
      EXPECT_EQ(first.bands[0].color, 0xFFEEDDu);
      EXPECT_EQ(first.bands[1].rect, (Vu_rect{100, 50, 400, 75}));
      EXPECT_EQ(first.bands[0].flags, 0);
    } else {
      EXPECT_TRUE(first.bands.empty());
    }
    EXPECT_EQ(canvas.fills_of(0xFFEEDD), (std::vector<Vu_rect>{{100, 10, 400, 30}}));
    // the lines are the shape's own either way
    EXPECT_EQ(lines(canvas, 100, 400).size(), 4u);
    EXPECT_TRUE(second.bands.empty());
  }
  // the first calendar observes the shape, the second does not
  EXPECT_EQ(shape.calendar(), &first);
  EXPECT_EQ(first.observer_count(), 1u);
  EXPECT_EQ(second.observer_count(), 0u);
  manager.RemoveShape(&first, false);
  manager.RemoveShape(&second, false);
  manager.RemoveShape(&other, false);
  manager.RemoveShape(&shape, false);
}

TEST(Between_rows_calendar, WithoutACalendarTheBandsArePlainAndAGoneCalendarIsNoLongerUsedOrTold) {
  CShapeManager manager;
  {
    Between_rows_shape shape{&manager};
    manager.AddShape(&shape, 1);
    shape.set_bands_through_calendar(true);
    EXPECT_EQ(shape.calendar(), nullptr);
    // not looked up again: a calendar added later is not taken
    Recording_calendar late;
    manager.AddShape(&late, 1);
    EXPECT_EQ(shape.calendar(), nullptr);
    EXPECT_EQ(late.observer_count(), 0u);
    manager.RemoveShape(&late, false);
    manager.RemoveShape(&shape, false);
  }
  auto calendar = std::make_unique<Recording_calendar>();
  manager.AddShape(calendar.get(), 1);
  {
    Between_rows_shape shape{&manager};
    manager.AddShape(&shape, 1);
    EXPECT_EQ(shape.calendar(), calendar.get());
    EXPECT_EQ(calendar->observer_count(), 1u);
    manager.RemoveShape(&shape, false);
  }
  // the shape left the calendar's observers when it went
  EXPECT_EQ(calendar->observer_count(), 0u);
  Between_rows_shape outlived{&manager};
  manager.AddShape(&outlived, 1);
  EXPECT_EQ(outlived.calendar(), calendar.get());
  manager.RemoveShape(calendar.get(), false);
  calendar.reset();
  EXPECT_EQ(outlived.calendar(), nullptr);
  manager.RemoveShape(&outlived, false);
}

}  // namespace
