// The four chart kinds' quad units: chart points, device points and HIMETRIC
// pairs to quad units and back, the axis swaps of the axis modes, date
// differences along the time axis, and unusable factors refused.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "charts/xy/quad_converters.h"
#include "platform/zoZE010/vq_date.h"

namespace {

const vq_date origin(2026, 3, 2);

// No area: 96 pixels per inch at zoom 1, so 96 device pixels are 2540 HIMETRIC.
struct Chart {
  CTimeLocShapeManager manager;
  Chart(int horizontal, int vertical, double sx, double sy, double per_minute = 0.5, double per_location = 4.0) {
    manager.SetHorzAxeMode(horizontal);
    manager.SetVertAxeMode(vertical);
    manager.set_quad_scales(sx, sy);
    manager.set_time_axis(origin, per_minute, horizontal == axis_mode::time_horizontal);
    manager.set_location_axis(0.0, per_location);
    manager.set_high_precision(0.0, 1.0, 0.0, 1.0);
  }
};

const char* name_of(Xy_chart_kind kind) {
  switch (kind) {
    case Xy_chart_kind::time_location:
      return "time by location";
    case Xy_chart_kind::length_length:
      return "length by length";
    case Xy_chart_kind::time_length:
      return "time by length";
    case Xy_chart_kind::location_length:
      return "location by length";
  }
  return "";
}

using K = Xy_chart_kind;

// 96 px = 2540 HIMETRIC across, 48 px = 1270 HIMETRIC down. Time kinds: T = 1 / 0.5 = 2 minutes
// per HIMETRIC, D = 1 / 4 = 0.25 locations per HIMETRIC.
TEST(QuadConverters, DevicePointsSwapAxesByMode) {
  struct Case {
    K kind;
    int horizontal, vertical;
    Vu_point expected;
  } const cases[] = {
      {K::length_length, 0, 0, {2540 * 3, 1270 * 5}},        // never swapped
      {K::length_length, 4, 2, {2540 * 3, 1270 * 5}},
      {K::time_length, 4, 0, {2540 * 3, 1270 * 5}},          // time along x
      {K::time_length, 1, 0, {1270 * 5, 2540 * 3}},          // quad x from the device's y
      {K::location_length, 0, 2, {2540 * 3, 1270 * 5}},     // location vertical
      {K::location_length, 4, 0, {1270 * 5, 2540 * 3}},
      {K::time_location, 4, 0, {2540 * 2, 1270 / 4}},        // (h.x x T, h.y x D)
      {K::time_location, 3, 2, {1270 * 2, 2540 / 4}},        // (h.y x T, h.x x D)
  };
  for (const Case& c : cases) {
    Chart chart(c.horizontal, c.vertical, 3.0, 5.0);
    auto converter = make_xy_quad_converter(c.kind);
    converter->set_shape_manager(&chart.manager);
    SCOPED_TRACE(std::string(name_of(c.kind)) + " modes " + std::to_string(c.horizontal) + "/" +
                 std::to_string(c.vertical));
    ASSERT_EQ(converter->factors_error(), "");
    Vu_point q;
    converter->device_point_to_quad(q, {96, 48});
    EXPECT_EQ(q, c.expected);
    Vu_point h;
    converter->himetric_to_quad(h, {2540.0, 1270.0});
    EXPECT_EQ(h, c.expected) << "HIMETRIC pairs convert as device points do";
    // and back to the device point
    Vu_point d;
    converter->quad_to_device_point(d, q);
    EXPECT_EQ(d, (Vu_point{96, 48}));
  }
}

TEST(QuadConverters, ProductsTruncateTowardZero) {
  struct Case {
    Quad_pair himetric;
    Vu_point expected;
  } const cases[] = {
      {{-2.7, 2.7}, {-2, 2}},
      {{-0.5, 0.99}, {0, 0}},
      {{-1e6 - 0.9, 1e6 + 0.9}, {-1000000, 1000000}},
  };
  for (const Case& c : cases) {
    Chart chart(0, 0, 1.0, 1.0);
    Hi_hi_quad_unit_converter converter;
    converter.set_shape_manager(&chart.manager);
    Vu_point q;
    converter.himetric_to_quad(q, c.himetric);
    EXPECT_EQ(q, c.expected) << c.himetric.x << "," << c.himetric.y;
  }
}

// Chart points go through the manager's layers: the time-location layer for
// time by location, the high-precision layer for the others.
TEST(QuadConverters, ChartPointsAndRectangles) {
  struct Case {
    K kind;
    int horizontal, vertical;
    Vu_point logical;
    Vu_point expected;
  } const cases[] = {
      // 0.5 logical per minute: x 120 is 240 minutes after the origin; 4 logical per location
      {K::time_location, 4, 0, {120, 10}, {quad_date_x(origin.GetData()) + 240, 2}},
      {K::time_location, 4, 0, {-120, -10}, {quad_date_x(origin.GetData()) - 240, -2}},
      // time along y: the logical y is the time
      {K::time_location, 1, 0, {10, 120}, {quad_date_x(origin.GetData()) + 240, 2}},
      {K::length_length, 0, 0, {7, -9}, {7, -9}},
      {K::time_length, 4, 0, {7, -9}, {7, -9}},
      {K::time_length, 1, 0, {7, -9}, {-9 & 0x7fffffff, 7}},
      {K::location_length, 0, 2, {7, -9}, {7, -9}},
      {K::location_length, 0, 0, {7, -9}, {-9, 7}},
  };
  for (const Case& c : cases) {
    Chart chart(c.horizontal, c.vertical, 1.0, 1.0);
    auto converter = make_xy_quad_converter(c.kind);
    converter->set_shape_manager(&chart.manager);
    SCOPED_TRACE(name_of(c.kind));
    Vu_point q;
    converter->chart_point_to_quad(q, c.logical);
    EXPECT_EQ(q, c.expected);
    // a rectangle's corners, normalised
    Vu_rect r;
    converter->chart_rect_to_quad(r, {c.logical.x, c.logical.y, 0, 0});
    Vu_point zero;
    converter->chart_point_to_quad(zero, {0, 0});
    EXPECT_EQ(r, normalized({c.expected.x, c.expected.y, zero.x, zero.y}));
  }
}

TEST(QuadConverters, DateDifferencesAlongTime) {
  const vq_date a(2026, 1, 31, 12, 0);
  const vq_date b(2026, 2, 28, 12, 0);
  const std::int32_t qa = quad_date_x(a.GetData());
  const std::int32_t qb = quad_date_x(b.GetData());
  for (K kind : {K::time_location, K::time_length}) {
    auto converter = make_xy_quad_converter(kind);
    EXPECT_EQ(converter->quad_delta_x(qa, qb), (b - a).GetTotalMinutes()) << name_of(kind);
    EXPECT_EQ(converter->quad_delta_x(qb, qa), -(b - a).GetTotalMinutes()) << name_of(kind);
    EXPECT_EQ(converter->quad_delta_y(3, -4), -7);
  }
  for (K kind : {K::length_length, K::location_length}) {
    auto converter = make_xy_quad_converter(kind);
    EXPECT_EQ(converter->quad_delta_x(3, -4), -7) << name_of(kind);
  }
  // the top bit of a packed date never reaches the quad x
  EXPECT_EQ(quad_date_x(0x80000000u | a.GetData()), quad_date_x(a.GetData()));
  EXPECT_GE(quad_date_x(0xffffffffu), 0);
}

// A zero factor is an error for the chart, never an infinity cast to an integer.
TEST(QuadConverters, UnusableFactorsAreRefused) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    K kind;
    double sx, sy, per_minute, per_location;
    const char* error;
  } const cases[] = {
      {K::length_length, 0.0, 1.0, 1.0, 1.0, "horizontal quad scale"},
      {K::length_length, 1.0, 0.0, 1.0, 1.0, "vertical quad scale"},
      {K::time_length, 1.0, std::nan(""), 1.0, 1.0, "vertical quad scale"},
      {K::location_length, inf, 1.0, 1.0, 1.0, "horizontal quad scale"},
      // T = 1 / logical per minute, D = 1 / logical per location
      {K::time_location, 1.0, 1.0, inf, 1.0, "time scale"},
      {K::time_location, 1.0, 1.0, 1.0, inf, "location density"},
  };
  for (const Case& c : cases) {
    Chart chart(4, 0, c.sx, c.sy, c.per_minute, c.per_location);
    auto converter = make_xy_quad_converter(c.kind);
    converter->set_shape_manager(&chart.manager);
    SCOPED_TRACE(std::string(name_of(c.kind)) + ": " + c.error);
    EXPECT_NE(converter->factors_error().find(c.error), std::string::npos) << converter->factors_error();
    Vu_point q;
    EXPECT_THROW(converter->quad_to_device_point(q, {1000, 1000}), Quad_scale_error);
    EXPECT_THROW(converter->device_point_to_quad(q, {1000, 1000}), Quad_scale_error);
  }
}

TEST(QuadConverters, ValuesOutsideQuadUnitsAndForeignManagers) {
  EXPECT_EQ(quad_trunc(2147483647.9), 2147483647);
  EXPECT_EQ(quad_trunc(-2147483648.9), -2147483647 - 1);
  EXPECT_THROW((void)quad_trunc(2147483648.0), Quad_scale_error);
  EXPECT_THROW((void)quad_trunc(std::nan("")), Quad_scale_error);

  Chart chart(0, 0, 1e9, 1.0);
  Hi_hi_quad_unit_converter converter;
  converter.set_shape_manager(&chart.manager);
  Vu_point q;
  EXPECT_THROW(converter.device_point_to_quad(q, {96 * 10, 0}), Quad_scale_error) << "25 400 000 000 quad units";

  // a manager of another kind is no time-location manager
  CEntityShapeManager entity;
  Time_loc_quad_unit_converter foreign;
  foreign.set_shape_manager(&entity);
  EXPECT_EQ(foreign.shape_manager(), nullptr);
  EXPECT_NE(foreign.factors_error(), "");
  EXPECT_THROW(foreign.chart_point_to_quad(q, {0, 0}), Quad_scale_error);
}

}  // namespace

// A chart point taken to quad units and back lands where it was, to the
// truncated unit (at most 4 logical units here: a location's), in every kind
// and axis mode.
TEST(QuadConverters, QuadPointsBackToChartPoints) {
  struct Case {
    int horizontal, vertical;
  };
  const Case modes[] = {{axis_mode::time_horizontal, axis_mode::location_vertical}, {0, 0}};
  const Vu_point points[] = {{0, 0}, {1234, 567}, {-100, 4000}, {25000, 9}};
  for (const K kind : {K::time_location, K::length_length, K::time_length, K::location_length})
    for (const Case& m : modes) {
      Chart chart(m.horizontal, m.vertical, 1.0, 1.0);
      chart.manager.set_high_precision(100.0, 2.0, 10.0, 0.5);
      const std::unique_ptr<Xy_quad_converter> c = make_xy_quad_converter(kind);
      ASSERT_EQ(c->kind(), kind);
      c->set_shape_manager(&chart.manager);
      for (const Vu_point p : points) {
        SCOPED_TRACE(std::string(name_of(kind)) + " modes " + std::to_string(m.horizontal) + "/" +
                     std::to_string(m.vertical) + " at " + std::to_string(p.x) + "," + std::to_string(p.y));
        Vu_point q;
        c->chart_point_to_quad(q, p);
        const Vu_point back = c->quad_to_logical(q);
        EXPECT_NEAR(back.x, p.x, 4);
        EXPECT_NEAR(back.y, p.y, 4);
      }
    }
}
