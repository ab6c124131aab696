/*
 * Checks the device rectangles of the two side bands and the data area in the four orientations of
 * a sheet. One table of expected rectangles at full size serves two tests: the first compares it
 * directly, the second after doubling it and adding a device origin. The remaining tests cover a
 * band without extent and the direction vectors of a turned sheet.
 */
#include <gtest/gtest.h>

#include "support/sheet_fixture.h"
#include "spreadsheet/sheet/sheet_layout.h"

namespace {

using sheet_test::View;

enum class Area { left, right, data };

struct Case {
  std::int16_t kind;
  Area area;
  std::uint32_t bits;
  Vu_rect expected;
};

// At zoom 10000 and device origin (0, 0).
constexpr std::uint32_t H = sheet_zone::header, D = sheet_zone::data_rows, S = sheet_zone::summary,
                        L = sheet_zone::left, R = sheet_zone::right;
// Bits of 0 mean different things: a side band then spans header, rows and summary (0 to 390),
// while the data area covers the data rows alone (50 to 350). For a band the bits select the zones
// it keeps; for the data area they add zones to the rows, so the header bit gives 0 to 350. In
// kinds 4 and 5 the rows run along x, so the extents change axes.
const Case cases[] = {
    {2, Area::left, 0, {0, 0, 100, 390}},
    {2, Area::left, D, {0, 50, 100, 350}},
    {2, Area::left, H, {0, 0, 100, 50}},
    {2, Area::left, S, {0, 350, 100, 390}},
    {2, Area::left, D | S, {0, 50, 100, 390}},
    {2, Area::left, H | D, {0, 0, 100, 350}},
    {2, Area::right, 0, {700, 0, 800, 390}},
    {2, Area::right, D, {700, 50, 800, 350}},
    {2, Area::data, 0, {100, 50, 700, 350}},
    {2, Area::data, H, {100, 0, 700, 350}},
    {2, Area::data, H | S | L | R, {0, 0, 800, 390}},
    {3, Area::left, 0, {700, 0, 800, 390}},
    {3, Area::left, D, {700, 40, 800, 340}},
    {3, Area::right, 0, {0, 0, 100, 390}},
    {3, Area::data, 0, {100, 40, 700, 340}},
    {3, Area::data, H, {100, 40, 700, 390}},
    {4, Area::left, 0, {0, 0, 390, 100}},
    {4, Area::left, D, {40, 0, 340, 100}},
    {4, Area::right, 0, {0, 700, 390, 800}},
    {4, Area::data, 0, {40, 100, 340, 700}},
    {5, Area::left, 0, {0, 700, 390, 800}},
    {5, Area::data, 0, {50, 100, 350, 700}},
    {5, Area::data, S | L, {50, 100, 390, 800}},
};

Vu_rect area_rect(const View& v, Area area, std::uint32_t bits) {
  Vu_rect r;
  switch (area) {
    case Area::left:
      v.layout.left_band_area_rect(r, bits);
      break;
    case Area::right:
      v.layout.right_band_area_rect(r, bits);
      break;
    case Area::data:
      v.layout.data_area_rect(r, bits);
      break;
  }
  return r;
}

TEST(SheetBandAreas, DeviceRectanglesPerKindAndZone) {
  for (const auto& k : cases) {
    View v(k.kind);
    EXPECT_EQ(area_rect(v, k.area, k.bits), k.expected)
        << "kind " << k.kind << " area " << static_cast<int>(k.area) << " bits " << std::hex << k.bits;
  }
}

// The bands are scaled from the view's corner and the data area goes through
// the full transform: both must land where the same view lies at 200 % when
// it is painted at a device origin.
TEST(SheetBandAreas, FollowZoomAndTheDeviceOrigin) {
  for (const auto& k : cases) {
    View v(k.kind);
    v.settings.zoom = 20000;
    v.settings.device_origin_x = 13;
    v.settings.device_origin_y = 7;
    // The changed settings are taken into the layout by building it again.
    v.build();
    const Vu_rect e = k.expected;
    // For kind 2, the left band's data rows {0, 50, 100, 350} become {13, 107, 213, 707}: the
    // origin is added after the zoom and is not scaled itself.
    EXPECT_EQ(area_rect(v, k.area, k.bits),
              (Vu_rect{2 * e.left + 13, 2 * e.top + 7, 2 * e.right + 13, 2 * e.bottom + 7}))
        << "kind " << k.kind << " area " << static_cast<int>(k.area) << " bits " << std::hex << k.bits;
  }
}

TEST(SheetBandAreas, NoFrozenBandGivesAnEmptyArea) {
  View v;
  // With bits 0 this band would otherwise span the full height, so the empty result comes from the
  // missing extent alone.
  v.settings.left_band_extent = 0;
  v.build();
  Vu_rect r;
  v.layout.left_band_area_rect(r, 0);
  EXPECT_TRUE(r.is_empty());
}

TEST(SheetBandAreas, DirectionVectors) {
  // Columns run upward in this turn, so the third vector is negative in y while the first keeps
  // the positive axis. Rows run rightward, and the second and fourth agree.
  View v(sheet_kind::three_quarter_turn);
  Vu_point ca, ra, cd, rd;
  v.layout.get_direction_vectors(ca, ra, cd, rd);
  EXPECT_EQ(ca, (Vu_point{0, 1}));
  EXPECT_EQ(ra, (Vu_point{1, 0}));
  EXPECT_EQ(cd, (Vu_point{0, -1}));
  EXPECT_EQ(rd, (Vu_point{1, 0}));
}

}  // namespace
