/*
 * Checks the arithmetic that turns a vertical point into a bar's top and height. A band's margin,
 * bar height and margin add up to one lane, and the bar starts one top margin below its lane's
 * start. The first test gives the row's top directly; the second has the row found from a list of
 * heights. Both run a table of named cases.
 */
#include "charts/gantt/gantt_shape_place.h"

#include <gtest/gtest.h>

namespace {

TEST(Gantt_shape_place, ANewBarTakesTheLaneUnderThePointNeverAboveItsRowsTop) {
  // Point 2150 in a row at 1000 lies 1150 down, so two whole lanes precede it: 1000 + 800 + 50 =
  // 1850.
  const Gantt_band_layout band{50, 300, 50};  // one lane: 400
  const struct Case {
    const char* name;
    Gantt_band_layout band;
    // A row_length of 0 means unknown. The header is added only to the result and takes no part in
    // choosing the lane.
    std::int32_t row_top, row_length, point, header;
    Gantt_shape_place place;
  } cases[] = {
      {"at the row's top", band, 1000, 0, 1000, 0, {1050, 300}},
      {"inside the first lane", band, 1000, 0, 1399, 0, {1050, 300}},
      {"on the second lane's first unit", band, 1000, 0, 1400, 0, {1450, 300}},
      {"deep in the third lane", band, 1000, 0, 2150, 0, {1850, 300}},
      {"above the row: its first lane", band, 1000, 0, 700, 0, {1050, 300}},
      {"the header moves every lane", band, 1000, 0, 1400, 250, {1700, 300}},
      {"a known row: inside it", band, 1000, 1200, 1900, 0, {1850, 300}},
      {"a known row: at its end", band, 1000, 1200, 2200, 0, {2250, 300}},
      {"a known row: past its end takes the first lane", band, 1000, 1200, 2201, 0, {1050, 300}},
      {"an unknown row length caps nothing", band, 1000, 0, 5000, 0, {5050, 300}},
      {"a row above the origin", band, -900, 0, -100, 0, {-50, 300}},
      {"a band without extent: one lane", {0, 0, 0}, 1000, 0, 3000, 0, {1000, 0}},
      {"margins only", {100, 0, 100}, 0, 0, 450, 0, {500, 0}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(gantt_place_in_lane(c.band, c.row_top, c.row_length, c.point, c.header), c.place) << c.name;
}

TEST(Gantt_shape_place, AtThePointTheBarTakesTheLaneUnderItInTheRowItHits) {
  const Gantt_band_layout band{50, 300, 50};  // one lane: 400
  // Point 900 is 400 into the row at 500, hence its second lane: 500 + 400 + 50 = 950.
  const std::vector<int> rows{500, 1300, 450};  // tops 0, 500, 1800; the rows end at 2250
  const struct Case {
    const char* name;
    std::vector<int> heights;
    std::int32_t point, header;
    Gantt_shape_place place;
  } cases[] = {
      {"the first row's top", rows, 0, 0, {50, 300}},
      {"the first row's last unit", rows, 499, 0, {450, 300}},
      {"the second row's top: its first lane", rows, 500, 0, {550, 300}},
      {"the second row's second lane", rows, 900, 0, {950, 300}},
      {"deep in the second row: its fourth lane", rows, 1799, 0, {1750, 300}},
      {"the last row's top", rows, 1800, 0, {1850, 300}},
      {"below the last row: the last row's lanes go on", rows, 2700, 0, {2650, 300}},
      {"above the rows: the first row's first lane", rows, -300, 0, {50, 300}},
      {"the header moves the bar with the data rows", rows, 900, 250, {1200, 300}},
      {"a row of no height is never hit", {500, 0, 450}, 500, 0, {550, 300}},
      {"no rows: the data area's top", {}, 900, 0, {850, 300}},
  };
  // Heights past the last row don't cap the lane: 2700 gives 1800 + 800 + 50 = 2650.
  for (const Case& c : cases)
    EXPECT_EQ(gantt_place_at_point(band, c.heights, c.point, c.header), c.place) << c.name;
}

}  // namespace
