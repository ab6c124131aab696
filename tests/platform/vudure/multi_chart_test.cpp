// Multi-charts: the lines' rectangles, label strips and data areas, the parts
// attached to a line, a chart that goes leaving its parts detached, and a
// double click that runs the histogram tool's setup on a part.
#include <gtest/gtest.h>

#include <utility>

#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/histogram_tool.h"
#include "platform/vudure/multi_chart.h"
#include "platform/vudure/shape_manager.h"

namespace {

using kernel::Property_kind;
using kernel::Property_value;

struct Multi_chart_fixture : ::testing::Test {
  Multi_chart_fixture() {
    install_multi_charts();
    line_type = store.resources().add_type(407, "MultiChartLine_gr", "", 0);
    shape_type = store.resources().add_type(408, "Shape_gr", "", 0);
    shape_type->add_property({"ShapeKind", Property_kind::i32, Property_value(std::int32_t{0}), ""});
    shape_type->add_property({"MultiChartLine", Property_kind::item_ref, Property_value(kernel::Item_id{}), "MultiChartLine_gr"});
    first = store.create_item(*line_type, "First");
    second = store.create_item(*line_type, "Second");
    // only the first line has a shape row
    kernel::qItem* row = store.create_item(*shape_type, "S_First");
    store.set_property(*row, "MultiChartLine", Property_value(first->GetId()));
    shape_row = row;
  }
  CTLMultiChartDo& chart() {
    // 1000 logical units wide and 300 high; the data span starts 100 units in
    CTLMultiChartDo* c = place_multi_chart(manager, 7, {0, 0, 1000, 300}, 100, 900);
    EXPECT_NE(c, nullptr);
    return *c;
  }

  kernel::qStore store;
  kernel::qType* line_type = nullptr;
  kernel::qType* shape_type = nullptr;
  kernel::qItem* first = nullptr;
  kernel::qItem* second = nullptr;
  kernel::qItem* shape_row = nullptr;
  CShapeManager manager;
};

TEST_F(Multi_chart_fixture, LinesShareTheHeightByWeightUnderTheirLabelStrips) {
  CTLMultiChartDo& c = chart();
  EXPECT_EQ(find_multi_chart(manager, 7), &c);
  EXPECT_EQ(find_multi_chart(manager, 8), nullptr);
  CTLMultiChartLine& a = c.add_line(first);
  CTLMultiChartLine& b = c.add_line(second);
  EXPECT_EQ(a.number(), 1);
  EXPECT_EQ(b.number(), 2);
  EXPECT_EQ(c.FindComponentTLLine(second), &b);
  EXPECT_EQ(c.FindComponentTLLine(nullptr), nullptr);
  // the shape sensor is the line's shape row, 0 for a line without one
  EXPECT_EQ(a.shape_sensor(), shape_row_id(*shape_row));
  EXPECT_EQ(b.shape_sensor(), 0);
  a.set_weight(1);
  b.set_weight(2);
  EXPECT_EQ(c.line_rect(a, nullptr), (Vu_rect{0, 0, 1000, 100}));
  EXPECT_EQ(c.line_rect(b, nullptr), (Vu_rect{0, 100, 1000, 300}));
  // without an area the strip is ten units a pixel
  EXPECT_EQ(c.label_rect(b, nullptr), (Vu_rect{0, 100, 1000, 100 + 10 * multi_chart::label_pixels}));
  EXPECT_EQ(c.data_rect(b, nullptr), (Vu_rect{100, 100 + 10 * multi_chart::label_pixels, 900, 300}));
  // on an area the strip is its pixels at 100 % and zooms with the area
  CDrawArea area;
  area.SetDensity(254);
  area.SetPhysicalRect({0, 0, 640, 400});
  for (const auto& [zoom, pixels] : {std::pair{10000, 16}, std::pair{20000, 32}, std::pair{5000, 8}, std::pair{15000, 24}}) {
    area.SetZoom(zoom);
    const Vu_rect strip = c.label_rect(b, &area);
    EXPECT_EQ(area.logical_to_pixels(strip.height()), pixels) << zoom;
  }
  // a hidden line gives its height to the others
  a.set_visible(false);
  EXPECT_TRUE(c.line_rect(a, nullptr).is_empty());
  EXPECT_EQ(c.line_rect(b, nullptr), (Vu_rect{0, 0, 1000, 300}));
}

TEST_F(Multi_chart_fixture, APartTakesItsLinesRectanglesAndIsDetachedWhenTheChartGoes) {
  CTLMultiChartDo& c = chart();
  CTLMultiChartLine& a = c.add_line(first);
  auto* part = new CMultiChartPartDo(29);
  part->SetShapeManager(&manager);
  part->SetRect({5, 5, 50, 50});
  manager.AddOwnedShape(part, manager.BottomLayerId());
  CDrawArea area;
  // detached: its own rectangle, and not drawn
  EXPECT_EQ(part->GetRect(nullptr, false), (Vu_rect{5, 5, 50, 50}));
  EXPECT_TRUE(part->GetLegendRect(nullptr, false).is_empty());
  EXPECT_FALSE(part->CanBeDrawn(area));

  part->SetMultiChartPartData(&c, &a);
  c.update_z_order(*part);
  EXPECT_LT(part->GetZOrder(), c.GetZOrder());
  EXPECT_EQ(part->attached_line(), &a);
  EXPECT_EQ(part->GetRect(nullptr, false), c.line_rect(a, nullptr));
  EXPECT_EQ(part->GetLegendRect(nullptr, false), c.label_rect(a, nullptr));
  EXPECT_TRUE(part->GetLegendRect(nullptr, true).is_empty());
  EXPECT_EQ(part->GetAreaPhysicalRectLP(nullptr), c.data_rect(a, nullptr));
  EXPECT_TRUE(part->HasPlaceForOutsideLegend());
  a.set_visible(false);
  EXPECT_FALSE(part->CanBeDrawn(area));
  a.set_visible(true);

  // the chart laid out anew: the part keeps no pointer into the old one
  remove_multi_charts(manager);
  EXPECT_EQ(find_multi_chart(manager, 7), nullptr);
  EXPECT_EQ(part->attached_line(), nullptr);
  EXPECT_EQ(part->GetRect(nullptr, false), (Vu_rect{5, 5, 50, 50}));
  EXPECT_FALSE(part->CanBeDrawn(area));
}

// A tool that records what the parts ask of it.
struct Recording_tool : Histogram_tool {
  Presentation_contract* asked = nullptr;
  int builds = 0;
  std::int32_t answer = 0;
  std::int32_t run_setup(Presentation_contract* contract) override {
    asked = contract;
    return answer;
  }
  void build_presentation(Presentation_contract&) override { ++builds; }
};

struct Contract_part : CMultiChartPartDo {
  Contract_part() : CMultiChartPartDo(29) {}
  Presentation_contract* contract = nullptr;
  std::int32_t outcome = 0;
  Presentation_contract* part_contract() override { return contract; }
  void setup_done(std::int32_t o) override { outcome = o; }
};

TEST_F(Multi_chart_fixture, ADoubleClickRunsTheHistogramToolsSetupOnThePartsPresentation) {
  Recording_tool tool;
  tool.activate();
  Contract_part part;
  // without a presentation the click is not taken
  EXPECT_EQ(part.OnEvent(shape_event::double_clicked, 0, 0), 0);
  EXPECT_EQ(tool.asked, nullptr);
  auto* contract = reinterpret_cast<Presentation_contract*>(&part);  // only compared, never read
  part.contract = contract;
  EXPECT_EQ(part.OnEvent(shape_event::double_clicked, 0, 0), 1);
  EXPECT_EQ(tool.asked, contract);
  EXPECT_EQ(part.outcome, 0);  // a cancelled setup changes nothing
  tool.answer = 2;
  EXPECT_EQ(part.OnEvent(shape_event::double_clicked, 0, 0), 1);
  EXPECT_EQ(part.outcome, 2);
  // other events keep the base answers
  EXPECT_EQ(part.OnEvent(1, 0, 0), 0);
  EXPECT_TRUE(part.build_part_presentation(*contract));
  EXPECT_EQ(tool.builds, 1);
}

}  // namespace
