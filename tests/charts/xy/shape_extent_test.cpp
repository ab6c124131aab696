// The property numbers of a chart's row items and their extents per chart
// kind: rectangles, levels and placement codes, and repositories that lack
// what the chart reads.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart_types.h"
#include "charts/xy/quad_index.h"
#include "charts/xy/shape_extent.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/store/repository_source.h"
#include "platform/zoZE010/vq_date.h"

using kernel::Property_value;
using kernel::qItem;

namespace {

using chart_test::source;

// Drops the declaration of one type, from its "type" line to its "end".
std::string without(std::string s, const std::string& type) {
  // The trailing space in the search keeps a name from matching a longer one that begins with it.
  // The type has to be present in the text: if it is absent, the position is npos and erase throws
  // std::out_of_range.
  const auto at = s.find("type " + type + " ");
  const auto end = s.find("end\n", at);
  // The 4 takes the "end\n" itself along, so the next declaration starts at the beginning of a
  // line. The first "end\n" after the type line counts as the end of the declaration.
  return s.erase(at, end + 4 - at);
}

bool compile(kernel::qStore& store, const std::string& text, std::string& error) {
  return kernel::store::compile_source(store, 0, text, "charts.kvs", error);
}

TEST(ShapeGrSymbols, NumbersOfEveryType) {
  kernel::qStore store;
  std::string error;
  ASSERT_TRUE(compile(store, source(), error)) << error;
  auto s = Shape_gr_symbols::build(store, error);
  ASSERT_TRUE(s) << error;
  // Looks a number up in the store itself, independently of the table under test. The type is
  // dereferenced unchecked, so each type named in the cases has to be declared in the source.
  auto number = [&](const char* type, const char* name) { return store.GetEntityType(type)->get_property_index(name); };
  const std::pair<std::int32_t, std::int32_t> cases[] = {
      {s->shape_kind, number("Shape_gr", "ShapeKind")},
      {s->group_master, number("Shape_gr", "GroupMaster")},
      {s->annotation_owner, number("Shape_gr", "AnnotationOwner")},
      {s->figure_pos, number("Figure_gr", "FigurePos")},
      {s->activity_link, number("Figure_gr", "ActivityLink")},
      {s->start_pin_y, number("FigurePos_gr", "StartPinY")},
      {s->pin_spec_delta_y, number("FigurePos_gr", "PinSpecDeltaY")},
      {s->is_milestone, number("ActivityShape", "_isMilestone")},
      {s->pos_end_loc, number("ActivityLink_gr", "PosEndLoc")},
      {s->view_width, number("MultiChart_gr", "ViewWidth")},
      {s->area_size, number("Ruler_gr", "AreaSize")},
      {s->line_multi_chart, number("MultiChartLine_gr", "MultiChart")},
      {s->project_direction_key, number("tl_Project", "ProjectDirectionKey")},
      {s->enum_key, number("KavraEnumDev", "Key")},
  };
  for (const auto& [got, expected] : cases) {
    // Without this check a misspelt or undeclared property could pass, since a missing name can be
    // -1 on both sides of the comparison below.
    EXPECT_GE(expected, 0);
    EXPECT_EQ(got, expected);
  }
  EXPECT_EQ(s->activity_type, store.GetEntityType("ActivityShape"));
  EXPECT_EQ(s->ruler_type, store.GetEntityType("Ruler_gr"));
  // The two expressions are compared as text, character by character, so even a change in spacing
  // shows up here.
  EXPECT_EQ(s->template_id_text, "g_aShapeKind2TemplateId(self.ShapeKind)");
  EXPECT_EQ(s->axis_mode_text, "self.GetHorzAxisMode()");
  EXPECT_EQ(s->history_master_shape, number("ActivityShape", "HistoryMasterShape"));
}

TEST(ShapeGrSymbols, MissingAndForeignSymbols) {
  // The group text is handed to source() and decides what GroupMaster is in the compiled
  // repository. The two negative numbers keep a name that does not exist (-1) apart from one that
  // exists but is not a property (-2).
  struct Case {
    std::string group;
    std::int32_t expected;
  } const cases[] = {
      {"", -1},                                  // no "GroupMaster": -1, the table still built
      {"method GroupMaster Group in Charts", -2},  // a name that is no property
  };
  for (const Case& c : cases) {
    kernel::qStore store;
    std::string error;
    ASSERT_TRUE(compile(store, source(c.group), error)) << error;
    auto s = Shape_gr_symbols::build(store, error);
    ASSERT_TRUE(s) << error;
    EXPECT_EQ(s->group_master, c.expected) << c.group;
    // One name without a number must not disturb the others: AnnotationOwner still gets a real
    // number in both cases.
    EXPECT_GE(s->annotation_owner, 0);
  }
}

// A repository without one of the types the chart reads is refused with its name.
TEST(ShapeGrSymbols, RepositoriesWithoutTheChartTypesAreRefused) {
  // the type dropped, references to it made references to any item
  auto dropped = [](std::string s, const std::string& type) {
    s = without(std::move(s), type);
    // Each pass searches from the start again and rewrites one reference, so the loop ends when
    // none is left. The line break is part of the search but not of the replaced length (4 for
    // "ref " plus the name), so the line keeps its end. The rewritten text still has to compile,
    // because the refusal is expected from build() and not from the compiler.
    for (auto at = s.find("ref " + type + "\n"); at != std::string::npos; at = s.find("ref " + type + "\n"))
      s.replace(at, 4 + type.size(), "ref any");
    return s;
  };
  // The expected name is not always that of the dropped type. For Ruler_gr and FigurePos_gr the
  // message names the property that refers to the type, "Ruller" and "FigurePos", and for the
  // others the type itself.
  struct Case {
    std::string text;
    const char* named;
  } const cases[] = {
      {dropped(without(source(), "ActivityShape"), "Shape_gr"), "\"Shape_gr\""},
      {dropped(source(), "KavraEnumDev"), "\"KavraEnumDev\""},
      {dropped(source(), "tl_Project"), "\"tl_Project\""},
      {dropped(source(), "Ruler_gr"), "\"Ruller\""},
      // a figure that refers to any item has no figure position type
      {dropped(source(), "FigurePos_gr"), "\"FigurePos\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    kernel::qStore store;
    std::string error;
    ASSERT_TRUE(compile(store, c.text, error)) << error;
    EXPECT_FALSE(Shape_gr_symbols::build(store, error));
    // The expected names include their quotes, so "Shape_gr" cannot be satisfied by a longer name
    // that merely contains it.
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
  }
}

// The start of the time axis and the base of the dates in these tests; expected rectangles are
// written relative to it, so no absolute date number appears in them.
const vq_date monday(2024, 3, 4);
// A date as a quad x coordinate, counted in minutes: Wednesday 6 March lies 2 x 1440 = 2880 units
// to the right of Monday.
std::int32_t qx(const vq_date& d) { return quad_date_x(d.GetData()); }
double serial(const vq_date& d) { return vq_date_to_serial(d); }

using Values = std::vector<std::pair<std::string, Property_value>>;
Property_value num(double v) { return Property_value(v); }
Property_value i32(std::int32_t v) { return Property_value(v); }
// Wraps the serial number in q_date, so the value is a date and not the plain number that num()
// makes.
Property_value date(const vq_date& d) { return Property_value(kernel::q_date{serial(d)}); }
// A reference is stored as the id of the item, so the item referred to has to be created first.
Property_value ref(const qItem* item) { return Property_value(item->GetId()); }

// A store of the chart types, a time-location manager (Sx 2, Sy 3, T = 2
// minutes and D = 0.25 locations per HIMETRIC) and one index per chart kind.
class Extents : public ::testing::Test {
protected:
  // The order matters: the symbols need the compiled types, and the converters are given the
  // manager and an index after both are set up. A fatal failure here makes gtest skip the body of
  // the test.
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(compile(store, source(), error)) << error;
    auto built = Shape_gr_symbols::build(store, error);
    ASSERT_TRUE(built) << error;
    symbols = std::make_unique<Shape_gr_symbols>(std::move(*built));
    manager.set_quad_scales(2.0, 3.0);
    // 0.5 logical units a minute is the inverse of T, 1 / 0.5 = 2 minutes a unit; the location
    // axis below likewise gives D = 1 / 4 = 0.25. The worked sizes in the cases rest on these two
    // and on the scales 2 and 3.
    manager.set_time_axis(monday, 0.5, true);
    manager.set_location_axis(0.0, 4.0);
    converters[Xy_chart_kind::time_location] = std::make_unique<Time_loc_quad_unit_converter>();
    converters[Xy_chart_kind::length_length] = std::make_unique<Hi_hi_quad_unit_converter>();
    converters[Xy_chart_kind::time_length] = std::make_unique<Time_hi_quad_unit_converter>();
    converters[Xy_chart_kind::location_length] = std::make_unique<Loc_hi_quad_unit_converter>();
    for (auto& [kind, converter] : converters) {
      indexes[kind] = std::make_unique<Quad_index>();
      // The range reaches to -1000 on the y axis because several tests use negative locations and
      // lengths, such as -20 and -9.
      indexes[kind]->init_range({0, -1000, qx(monday) + 100000, 100000});
      converter->set_shape_manager(&manager);
      // The converter gets a plain pointer while the map keeps ownership. It is the same index
      // that level_of() asks, so expected and computed levels come from the same range.
      converter->set_quad_index(indexes[kind].get());
    }
  }

  qItem* make(const char* type, const Values& values) {
    qItem* item = store.create_item(*store.GetEntityType(type));
    // A property that cannot be set is reported with its type and name but does not stop the test,
    // so a first failure here often explains later ones in the same test.
    for (const auto& [name, value] : values) EXPECT_TRUE(store.set_property(*item, name, value)) << type << "." << name;
    return item;
  }
  // A Shape_gr item of a kind with a figure at a position.
  qItem* figure(std::int32_t kind, const Values& pos_values) {
    // Built from the inside out, position, figure, then shape, since each outer item stores the id
    // of the inner one. The shape is a plain Shape_gr whose extent has to be found through both
    // references.
    qItem* pos = make("FigurePos_gr", pos_values);
    qItem* fig = make("Figure_gr", {{"FigurePos", ref(pos)}});
    return make("Shape_gr", {{"ShapeKind", i32(kind)}, {"Figure", ref(fig)}});
  }

  struct Result {
    int code;
    Vu_rect rect;
    std::int8_t level;
  };
  Result extent(Xy_chart_kind kind, qItem* item, std::int32_t axis_mode = 4) {
    // The starting values are ones no case expects. A code, rectangle or level that shape_extent
    // leaves unwritten therefore fails the comparison instead of passing by chance.
    Result r{-9, {-7, -7, -7, -7}, 99};
    // The kind is read back from the item and passed separately, and the callback stands in for
    // the horizontal axis mode, which a chart would evaluate. It captures the mode by value and
    // ignores the item it is given.
    r.code = shape_extent(*converters[kind], r.rect, r.level, *item, item->get_property_i32("ShapeKind"), *symbols,
                          [axis_mode](qItem&) { return axis_mode; });
    return r;
  }
  // The level an explicit rectangle has in the index of that chart kind. Tests compare with this
  // instead of fixed numbers, so they do not depend on how the index divides its range.
  std::int8_t level_of(Xy_chart_kind kind, const Vu_rect& r) { return extent_level(*indexes[kind], r); }

  kernel::qStore store;
  std::unique_ptr<Shape_gr_symbols> symbols;
  CTimeLocShapeManager manager;
  std::map<Xy_chart_kind, std::unique_ptr<Xy_quad_converter>> converters;
  std::map<Xy_chart_kind, std::unique_ptr<Quad_index>> indexes;
};

using K = Xy_chart_kind;

TEST_F(Extents, ActivitiesSpanTheirDatesAndLocations) {
  const vq_date wednesday(2024, 3, 6);
  const Values span = {{"StartDate", date(monday)}, {"EndDate", date(wednesday)},
                       {"StartLoc", num(100.7)},    {"EndLoc", num(-20.2)}};
  // The same span reaches the chart in two ways: on an ActivityShape that carries the dates
  // itself, and through the Activity reference of a Shape_gr. Both must give the same rectangle.
  qItem* own = make("ActivityShape", span);
  store.set_property(*own, "ShapeKind", i32(10));
  qItem* referred = make("Shape_gr", {{"ShapeKind", i32(10)}, {"Activity", ref(make("ActivityShape", span))}});
  // Locations lose their fraction toward zero and the edges are put in order: 100.7 becomes 100
  // and -20.2 becomes -20 (rounding down would give -21), and the smaller one is the top although
  // it is the end location.
  const Vu_rect expected{qx(monday), -20, qx(wednesday), 100};
  for (qItem* item : {own, referred}) {
    const Result r = extent(K::time_location, item);
    EXPECT_EQ(r.code, placement::activity);
    EXPECT_EQ(r.rect, expected);
    EXPECT_EQ(r.level, -1) << "the index computes an activity's level";
    // The same items are nothing to place on a chart that has neither dates nor locations.
    EXPECT_EQ(extent(K::length_length, item).code, placement::nothing);
  }
  // a milestone gets the lower of its own level and its nominal extent's
  Values milestone = span;
  milestone.push_back({"_isMilestone", i32(1)});
  qItem* m = make("ActivityShape", milestone);
  store.set_property(*m, "ShapeKind", i32(10));
  const Result r = extent(K::time_location, m);
  EXPECT_EQ(r.code, placement::activity);
  // The nominal extent starts at the start date and start location, here the bottom-left corner of
  // the span. Its size of 2000 minutes by 250 locations is 1000 HIMETRIC each way: 1000 x T 2 and
  // 1000 x D 0.25.
  const std::int8_t nominal = level_of(K::time_location, {qx(monday), 100, qx(monday) + 2000, 100 + 250});
  EXPECT_EQ(r.level, std::min(level_of(K::time_location, expected), nominal));
  // Tells a milestone from an ordinary activity, whose level stays -1.
  EXPECT_GE(r.level, 0);
  // no activity: nothing to place
  EXPECT_EQ(extent(K::time_location, make("Shape_gr", {{"ShapeKind", i32(10)}})).code, placement::nothing);
}

TEST_F(Extents, FiguresPerChartKind) {
  // Pins are plain numbers, so a date is written to them as its quad x coordinate.
  const double d = qx(monday);
  // Fractions are dropped from the pin and from the size separately: with pin 50.9 and width 10,
  // the bottom is 50 + (10 x 0.25 = 2.5, so 2) = 52. A stretched axis covers the pin, the pin plus
  // its offset, and that plus the size: pin 7, offset -20 and width 10 give 7, -13 and -3, so the
  // rectangle runs from -13 to 7.
  struct Case {
    const char* what;
    K kind;
    std::int32_t axis_mode;
    Values pos;
    int code;
    Vu_rect rect;
    Vu_rect level_rect;  // the rectangle whose level the figure gets (codes 2)
  } const cases[] = {
      // (sizes long along time, so that the level follows the time extent)
      {"time by location: date from StartPinX",
       K::time_location, 0,
       {{"StartPinX", num(d)}, {"StartPinY", num(50.9)}, {"Width", num(10)}, {"Height", num(131072)}},
       placement::anchor, {qx(monday), 50, qx(monday), 50},
       // ex = H x T, ey = W x D
       {qx(monday), 50, qx(monday) + 262144, 52}},
      {"time by location: mode 2 takes the date from StartPinY",
       K::time_location, 2,
       {{"StartPinY", num(d)}, {"StartPinX", num(50.9)}, {"Width", num(10)}, {"Height", num(131072)}},
       placement::anchor, {qx(monday), 50, qx(monday), 50},
       {qx(monday), 50, qx(monday) + 262144, 52}},
      {"time by location: stretched in width, the width unscaled",
       K::time_location, 0,
       {{"StartPinX", num(d)}, {"StartPinY", num(50)}, {"Width", num(1)}, {"Height", num(131072)},
        {"StretchWidth", i32(1)}},
       placement::anchor, {qx(monday), 50, qx(monday), 50},
       // ex = H / D x T, ey = W
       {qx(monday), 50, qx(monday) + 1048576, 51}},
      {"time by location: stretched in height",
       K::time_location, 0,
       {{"StartPinX", num(d)}, {"StartPinY", num(50)}, {"Width", num(1)}, {"Height", num(131072)},
        {"StretchHeight", i32(1)}},
       placement::anchor, {qx(monday), 50, qx(monday), 50},
       // ex = H x T, ey = W / T x D
       {qx(monday), 50, qx(monday) + 262144, 50}},
      {"time by location: stretched both ways",
       K::time_location, 0,
       {{"StartPinX", num(d)}, {"StartPinY", num(50)}, {"Width", num(10)}, {"Height", num(120)},
        {"DeltaStartPinX", num(5)}, {"DeltaStartPinY", num(60)}, {"StretchWidth", i32(1)}, {"StretchHeight", i32(1)}},
       placement::final_rect, {qx(monday), 50, qx(monday) + 180, 65}, {}},
      {"time by length: date from StartPinY, factors by the horizontal mode",
       K::time_length, 0,
       {{"StartPinY", num(d)}, {"StartPinX", num(70)}, {"Width", num(1)}, {"Height", num(131072)}},
       placement::anchor, {qx(monday), 70, qx(monday), 70},
       // horizontal mode 4: Fx = Sx 2, Fy = Sy 3
       {qx(monday), 70, qx(monday) + 262144, 73}},
      {"length by length: not stretched",
       K::length_length, 0,
       {{"StartPinX", num(7)}, {"StartPinY", num(-9)}, {"Width", num(10)}, {"Height", num(30)}},
       placement::anchor, {7, -9, 7, -9}, {7, -9, 27, 81}},
      {"length by length: stretched in width only",
       K::length_length, 0,
       {{"StartPinX", num(7)}, {"StartPinY", num(-9)}, {"Width", num(10)}, {"DeltaStartPinX", num(-20)},
        {"StretchWidth", i32(1)}},
       placement::final_rect_3, {-13, -9, 7, -9}, {}},
      {"location by length: mode 0 scales sizes",
       K::location_length, 0,
       {{"StartPinY", num(100)}, {"StartPinX", num(40.5)}, {"Width", num(10)}, {"Height", num(5)},
        {"StretchingModeKey", i32(0)}},
       // A = Sy 3, B = Sx 2: W' = 20, H' = 15
       placement::final_rect_3, {100, 40, 115, 60}, {}},
      {"location by length: mode 7 is its anchor point",
       K::location_length, 0,
       {{"StartPinY", num(100)}, {"StartPinX", num(40.5)}, {"Width", num(10)}, {"Height", num(5)},
        {"DeltaStartPinX", num(3)}, {"StretchingModeKey", i32(7)}},
       placement::final_rect_3, {100, 40, 100, 40}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    qItem* item = figure(1, c.pos);
    const Result r = extent(c.kind, item, c.axis_mode);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.rect, c.rect);
    // An anchored figure has only a point for its rectangle, so its size shows solely in the
    // level. Comparing the level with that of the worked rectangle is what checks the size
    // calculation.
    if (c.code == placement::anchor) {
      EXPECT_EQ(r.level, level_of(c.kind, c.level_rect));
    } else {
      // Final rectangles come without a level, marked by the same -1 as an activity's.
      EXPECT_EQ(r.level, -1);
    }
  }
}

TEST_F(Extents, KindsEachChartKnows) {
  // Two enumeration items that differ only in Key. An AlignType that refers to key 1 leaves a
  // ruler unplaced, while the multi-chart with key 0 is still placed by its dates, so the
  // reference alone does not count as alignment.
  qItem* enum_on = make("KavraEnumDev", {{"Key", i32(1)}});
  qItem* enum_off = make("KavraEnumDev", {{"Key", i32(0)}});
  const Values span = {{"StartDate", date(monday)}, {"EndDate", date(vq_date(2024, 3, 5))},
                       {"StartLoc", num(10)}, {"EndLoc", num(30.8)}};
  const Vu_rect span_rect{qx(monday), 10, qx(vq_date(2024, 3, 5)), 30};
  // Takes the values by copy, so the shared span stays unchanged and each item differs from it by
  // exactly one property.
  auto with = [](Values v, std::pair<std::string, Property_value> extra) {
    v.push_back(std::move(extra));
    return v;
  };
  auto shape = [&](std::int32_t kind, Values extra) {
    Values v{{"ShapeKind", i32(kind)}};
    for (auto& e : extra) v.push_back(std::move(e));
    return make("Shape_gr", v);
  };
  qItem* ruler = shape(11, {{"Ruller", ref(make("Ruler_gr", span))}});
  qItem* sized_ruler = shape(11, {{"Ruller", ref(make("Ruler_gr", with(span, {"AreaSize", num(2)})))}});
  qItem* aligned_ruler = shape(11, {{"Ruller", ref(make("Ruler_gr", with(span, {"AlignType", ref(enum_on)})))}});
  // One chart is reached in three ways below: directly by kind 28, and through the same line item
  // by kinds 11 and 22. All three must therefore give the span's rectangle.
  qItem* chart = make("MultiChart_gr", with(span, {"AlignType", ref(enum_off)}));
  qItem* line = make("MultiChartLine_gr", {{"MultiChart", ref(chart)}});
  // Kind 11 again, as for the rulers, but with a line reference in place of a ruler: which
  // property is set decides where the extent comes from.
  qItem* line_kind = shape(11, {{"MultiChartLine", ref(line)}});
  qItem* chart_28 = shape(28, {{"MultiChart", ref(chart)}});
  qItem* wide_chart = shape(28, {{"MultiChart", ref(make("MultiChart_gr", with(span, {"ViewWidth", num(1)})))}});
  qItem* line_22 = shape(22, {{"MultiChartLine", ref(line)}});
  // The link runs backwards, from Tuesday at 5 to Monday at -5, so the expected rectangle shows
  // that its edges are put in order.
  qItem* link = make("ActivityLink_gr", {{"PosStartDate", date(vq_date(2024, 3, 5))}, {"PosStartLoc", num(5)},
                                         {"PosEndDate", date(monday)}, {"PosEndLoc", num(-5)}});
  qItem* link_shape = shape(16, {{"Figure", ref(make("Figure_gr", {{"ActivityLink", ref(link)}}))}});

  // An unplaced item must have its rectangle reset to this one; the -7 edges that extent() starts
  // from would show if it were left alone.
  const Vu_rect empty{};
  struct Case {
    const char* what;
    qItem* item;
    K kind;
    int code;
    Vu_rect rect;
  } const cases[] = {
      {"ruler", ruler, K::time_location, placement::final_rect_3, span_rect},
      {"ruler with an area size", sized_ruler, K::time_location, placement::unplaced, empty},
      {"ruler aligned", aligned_ruler, K::location_length, placement::unplaced, empty},
      {"no ruler branch on time by length", ruler, K::time_length, placement::nothing, {}},
      {"multi-chart line", line_kind, K::time_length, placement::final_rect_3, span_rect},
      {"kind 28", chart_28, K::time_location, placement::final_rect_3, span_rect},
      {"kind 28 with a view width", wide_chart, K::time_location, placement::unplaced, empty},
      {"kind 28 on length by length", chart_28, K::length_length, placement::nothing, {}},
      {"kind 22", line_22, K::location_length, placement::final_rect_3, span_rect},
      {"link", link_shape, K::time_location, placement::final_rect, {qx(monday), -5, qx(vq_date(2024, 3, 5)), 5}},
      {"link elsewhere", link_shape, K::time_length, placement::nothing, {}},
      {"kind 26 on length by length", shape(26, {}), K::length_length, placement::unplaced, empty},
      {"kind 26 without figure elsewhere", shape(26, {}), K::time_location, placement::nothing, {}},
      {"kind 12", shape(12, {}), K::time_location, placement::unplaced, empty},
      {"kind 23 on length by length", shape(23, {}), K::length_length, placement::nothing, {}},
      {"kind 9001", shape(9001, {}), K::location_length, placement::unplaced, empty},
      {"kind 9001 elsewhere", shape(9001, {}), K::time_location, placement::nothing, {}},
      {"unknown kind", shape(999, {}), K::time_location, placement::nothing, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Result r = extent(c.kind, c.item);
    EXPECT_EQ(r.code, c.code);
    // Where there is nothing to place, the rectangle carries no meaning and is not compared; the
    // braces in those cases only fill the field.
    if (c.code != placement::nothing) {
      EXPECT_EQ(r.rect, c.rect);
    }
  }
}

TEST_F(Extents, PointFiguresAndValuesOutsideQuadUnits) {
  const double d = qx(monday);
  // time by location: the date moved by the delta in minutes, the location by its delta
  qItem* point = figure(17, {{"StartPinX", num(d)}, {"StartPinY", num(10)}, {"PinSpecDeltaX", num(90)},
                             {"PinSpecDeltaY", num(2.5)}});
  Result r = extent(K::time_location, point);
  EXPECT_EQ(r.code, placement::anchor);
  // The location is 10 + 2.5 = 12.5, cut to 12, and the date moves by exactly 90 units. The
  // rectangle is a single point because a point figure is only anchored.
  EXPECT_EQ(r.rect, (Vu_rect{qx(monday) + 90, 12, qx(monday) + 90, 12}));
  // The nominal 2000 HIMETRIC become 2000 x T 2 = 4000 minutes and 2000 x D 0.25 = 500 locations,
  // measured from the moved anchor.
  EXPECT_EQ(r.level, level_of(K::time_location, {qx(monday) + 90, 12, qx(monday) + 90 + 4000, 12 + 500}));
  // length by length: the nominal extent of 2000 HIMETRIC
  qItem* ll = figure(17, {{"StartPinX", num(3)}, {"StartPinY", num(4)}});
  r = extent(K::length_length, ll);
  EXPECT_EQ(r.code, placement::anchor);
  // The scales apply here instead of the axes: 3 + 2000 x 2 = 4003 and 4 + 2000 x 3 = 6004.
  EXPECT_EQ(r.level, level_of(K::length_length, {3, 4, 4003, 6004}));
  // a location that does not fit quad units gives nothing to place
  qItem* far = figure(1, {{"StartPinX", num(d)}, {"StartPinY", num(1e12)}});
  r = extent(K::time_location, far);
  EXPECT_EQ(r.code, placement::nothing);
  // The level is written even when there is nothing to place; otherwise the 99 from extent() would
  // still be there.
  EXPECT_EQ(r.level, -1);
}

// A figure's position written for a rectangle its edges were moved to is
// drawn over that rectangle: a move changes its pins, a resize its sizes (and
// its offsets where it is stretched); an axis the chart does not size it
// along (a point figure's, a plan figure's unstretched one) only moves with
// its low edge.
TEST_F(Extents, APositionWrittenForMovedEdgesDrawsTheFigureThere) {
  const double d = qx(monday);
  struct Case {
    const char* what;
    K kind;
    std::int32_t axis_mode;
    std::int32_t shape_kind;
    Values pos;
    // Whether the figure's size follows a drag along x and along y. Where it is false, dragging
    // only the right or bottom edge has no effect on that axis.
    bool sizes_x, sizes_y;
    // a whole size spans this many quad units: the drawn edge is as near as it gets
    double slack = 1;
  } const cases[] = {
      {"time by location", K::time_location, 0, 1,
       {{"StartPinX", num(d)}, {"StartPinY", num(50.9)}, {"Width", num(10)}, {"Height", num(600)}}, true, true},
      {"time by location, mode 2", K::time_location, 2, 1,
       {{"StartPinY", num(d)}, {"StartPinX", num(50.9)}, {"Width", num(10)}, {"Height", num(600)}}, true, true},
      {"time by location, stretched in width", K::time_location, 0, 1,
       {{"StartPinX", num(d)}, {"StartPinY", num(50)}, {"Width", num(7)}, {"Height", num(600)},
        {"StretchWidth", i32(1)}}, true, true, 4},  // H / D x T: 8 a unit
      {"time by location, stretched both ways with offsets", K::time_location, 0, 1,
       {{"StartPinX", num(d)}, {"StartPinY", num(50)}, {"Width", num(10)}, {"Height", num(120)},
        {"DeltaStartPinX", num(5)}, {"DeltaStartPinY", num(60)}, {"StretchWidth", i32(1)}, {"StretchHeight", i32(1)}},
       true, true},
      {"time by length", K::time_length, 0, 1,
       {{"StartPinY", num(d)}, {"StartPinX", num(70)}, {"Width", num(20)}, {"Height", num(900)}}, true, true},
      {"length by length", K::length_length, 0, 1,
       {{"StartPinX", num(7)}, {"StartPinY", num(-9)}, {"Width", num(10)}, {"Height", num(30)}}, true, true},
      {"length by length, stretched in width only", K::length_length, 0, 1,
       {{"StartPinX", num(7)}, {"StartPinY", num(-9)}, {"Width", num(10)}, {"DeltaStartPinX", num(-20)},
        {"StretchWidth", i32(1)}}, true, false},
      {"location by length, mode 0", K::location_length, 0, 1,
       {{"StartPinY", num(100)}, {"StartPinX", num(40.5)}, {"Width", num(10)}, {"Height", num(5)}}, true, true},
      {"location by length, mode 2, a negative width", K::location_length, 0, 1,
       {{"StartPinY", num(100)}, {"StartPinX", num(40)}, {"Width", num(-600)}, {"Height", num(5)},
        {"StretchingModeKey", i32(2)}}, true, true},
      {"location by length, mode 7", K::location_length, 0, 1,
       {{"StartPinY", num(100)}, {"StartPinX", num(40.5)}, {"Width", num(10)}, {"Height", num(5)},
        {"StretchingModeKey", i32(7)}}, false, false},
      {"a point figure", K::length_length, 0, 17, {{"StartPinX", num(3)}, {"StartPinY", num(4)}}, false, false},
  };
  struct Gesture {
    const char* what;
    // Holds offsets per edge, not a position. Equal offsets on opposite edges are a move that
    // keeps the size; an offset on one of them is a resize.
    Vu_rect edges;  // what each edge moves by
  } const gestures[] = {
      {"moved", {30, 20, 30, 20}},
      {"bottom-right handle", {0, 0, 40, 30}},
      {"top-left handle", {-10, -6, 0, 0}},
  };
  for (const Case& c : cases) {
    for (const Gesture& g : gestures) {
      SCOPED_TRACE(std::string(c.what) + ", " + g.what);
      // A new item for each gesture, because the position written at the end of a pass would
      // otherwise be the starting point of the next one.
      qItem* item = figure(c.shape_kind, c.pos);
      const auto mode = [&c](qItem&) { return c.axis_mode; };
      Vu_rect from;
      // The whole extent is needed here: shape_extent gives an anchored figure a mere point, which
      // has no separate edges to drag.
      ASSERT_NE(shape_whole_extent(*converters[c.kind], from, *item, c.shape_kind, *symbols, mode), placement::nothing);
      const Vu_rect to{from.left + g.edges.left, from.top + g.edges.top, from.right + g.edges.right,
                       from.bottom + g.edges.bottom};
      std::vector<Figure_position_value> values;
      // Only works out which properties need which values; the store is not touched until the loop
      // below writes them to the position item.
      ASSERT_TRUE(figure_position_for(*converters[c.kind], *item, c.shape_kind, *symbols, mode, from, to, values));
      qItem* pos = item->get_property_item("Figure")->get_property_item("FigurePos");
      // The values are written as numbers by property number, and all of them must be in place
      // before the extent is read again, as pins, sizes and offsets together determine it.
      for (const Figure_position_value& v : values) ASSERT_TRUE(store.set_property(*pos, v.property, num(v.value)));
      Vu_rect after;
      ASSERT_NE(shape_whole_extent(*converters[c.kind], after, *item, c.shape_kind, *symbols, mode), placement::nothing);
      // an axis not sized follows its low edge
      const Vu_rect expected{to.left, to.top, c.sizes_x ? to.right : from.right + g.edges.left,
                             c.sizes_y ? to.bottom : from.bottom + g.edges.top};
      // Compared with a tolerance, since coordinates and sizes lose fractions on the way to the
      // properties and back. For a point figure the top-left gesture moves left and right alike by
      // -10, and the bottom-right one moves neither.
      EXPECT_NEAR(after.left, expected.left, c.slack);
      EXPECT_NEAR(after.top, expected.top, c.slack);
      EXPECT_NEAR(after.right, expected.right, c.slack);
      EXPECT_NEAR(after.bottom, expected.bottom, c.slack);
    }
  }
  // a row that is no figure has no position to write
  std::vector<Figure_position_value> values;
  // Kind 11 without any figure reference: the call has to refuse it and leave the list empty, so a
  // caller finds nothing to write even though the two rectangles differ.
  qItem* ruler = make("Shape_gr", {{"ShapeKind", i32(11)}});
  EXPECT_FALSE(figure_position_for(*converters[K::time_location], *ruler, 11, *symbols, {}, {}, {1, 1, 2, 2}, values));
  EXPECT_TRUE(values.empty());
}

}  // namespace
