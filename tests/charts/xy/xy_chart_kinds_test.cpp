// The sample's charts of the three kinds with a length axis: each is filled
// by its kind's collection tool and selector, and its figures are drawn
// where its axes put their positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "charts/xy/time_loc_chart.h"
#include "charts/xy/xy_selector.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/presentation/presentation_codes.h"
#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/sample_project.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/tools.h"
#include "spreadsheet/sheet/update_commands.h"
#include "support/recording_canvas.h"

using kernel::qItem;

namespace {

constexpr int width = 640, height = 400, margin = 16;
constexpr int inner_w = width - 2 * margin, inner_h = height - 2 * margin;

double minutes_of(const vq_date& d) { return static_cast<double>(d.GetData()); }

struct Figure_case {
  const char* figure;
  // the expected device rectangle, as doubles
  double left, top, right, bottom;
};

struct Kind_case {
  const char* chart;
  Xy_chart_kind kind;
  std::vector<Figure_case> figures;
};

// Axis by axis, what the sample's positions come to in pixels (the chart is
// fitted to 640 by 400 pixels with a 16 pixel margin).
std::vector<Kind_case> cases() {
  const auto across = [](double v, double from, double to) { return margin + (v - from) * inner_w / (to - from); };
  const auto down = [](double v, double from, double to) { return margin + (v - from) * inner_h / (to - from); };
  // length by length: 0 to 30000 across, the same scale down
  const auto plan = [&](double x, double y, double w, double h) {
    const double s = inner_w / 30000.0;
    return std::vector<double>{margin + x * s, margin + y * s, margin + (x + w) * s, margin + (y + h) * s};
  };
  // time by length: the road's 3 March to 1 May across, 0 to 600 down
  vq_date start(2024, 3, 3), finish(2024, 5, 1);
  const double t0 = minutes_of(start), t1 = minutes_of(finish);
  const auto layer = [&](const vq_date& d, double minutes, double depth, double thickness) {
    return std::vector<double>{across(minutes_of(d), t0, t1), down(depth, 0, 600),
                               across(minutes_of(d) + minutes, t0, t1), down(depth + thickness, 0, 600)};
  };
  // location by length: offset 0 to 2000 across, chainage 0 to 3600 down
  const auto barrier = [&](double chainage, double offset, double length, double depth) {
    return std::vector<double>{across(offset, 0, 2000), down(chainage, 0, 3600), across(offset + depth, 0, 2000),
                               down(chainage + length, 0, 3600)};
  };
  const auto f = [](const char* name, std::vector<double> r) { return Figure_case{name, r[0], r[1], r[2], r[3]}; };
  return {
      {"SitePlan",
       Xy_chart_kind::length_length,
       {f("S_Office", plan(2000, 2000, 6000, 3000)), f("S_Depot", plan(12000, 2000, 10000, 8000)),
        f("S_Parking", plan(2000, 9000, 6000, 6000))}},
      {"LayerDepths",
       Xy_chart_kind::time_length,
       {f("S_Subbase", layer(vq_date(2024, 3, 4), 20160, 0, 300)),
        f("S_Base", layer(vq_date(2024, 3, 18), 10080, 300, 200)),
        f("S_Surface", layer(vq_date(2024, 4, 8), 10080, 500, 50))}},
      {"CrossSection",
       Xy_chart_kind::location_length,
       {f("S_NorthBarrier", barrier(200, 100, 1400, 300)), f("S_SouthBarrier", barrier(2000, 1500, 1200, 300)),
        f("S_Culvert", barrier(1700, 0, 100, 2000))}},
  };
}

struct Kinds : ::testing::Test {
  Kinds() {
    std::string error;
    store = kernel_test::load_sample_project(error);
    EXPECT_TRUE(store) << error;
    register_time_loc_chart(graphics);
    area.SetPhysicalRect({0, 0, width, height});
    area.SetShapeManager(&manager);
    area.SetOutputDC(&canvas);
  }
  void show(qItem& chart) {
    manager.set_rows([this, &chart] {
      std::vector<qItem*> rows;
      for (qItem* item : store->items_of_layer(0))
        if (item->GetType().GetName() == "Shape_gr" && item->get_property_item("TimeLocationProject") == &chart)
          rows.push_back(item);
      return rows;
    });
    manager.set_chart_item(&chart);
    fit_time_loc_chart(area, manager, chart, width, height, margin);
  }
  Time_loc_collection_tool* tool() { return dynamic_cast<Time_loc_collection_tool*>(area.get_collection_tool()); }
  std::vector<Recorded_draw> fills() const {
    std::vector<Recorded_draw> v;
    for (const Recorded_draw& c : canvas.calls)
      if (c.kind == Recorded_draw::Kind::fill && c.color == CFigureShape::fill_color) v.push_back(c);
    return v;
  }

  std::unique_ptr<kernel::qStore> store;
  CGraphicsManager graphics;
  CTimeLocChartManager manager;
  CDrawArea area{&graphics};
  Recording_canvas canvas;
};

TEST_F(Kinds, EachChartIsFilledByItsKindAndDrawsItsFiguresOnItsAxes) {
  ASSERT_TRUE(store);
  for (const Kind_case& c : cases()) {
    SCOPED_TRACE(c.chart);
    qItem* chart = store->GetQItem(c.chart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(xy_chart_kind_of(*chart), c.kind);
    show(*chart);
    ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(c.kind)));
    ASSERT_NE(tool(), nullptr);
    EXPECT_TRUE(tool()->last_error().empty()) << tool()->last_error();
    EXPECT_EQ(tool()->kind(), c.kind);
    EXPECT_EQ(area.get_selector(), graphics.get_custom_tool(xy_selector_id(c.kind)));
    EXPECT_EQ(tool()->elements().element_count(), c.figures.size());
    canvas.calls.clear();
    area.Draw();
    const std::vector<Recorded_draw> drawn = fills();
    EXPECT_EQ(drawn.size(), c.figures.size());
    for (const Figure_case& f : c.figures) {
      SCOPED_TRACE(f.figure);
      const auto at = std::find_if(drawn.begin(), drawn.end(), [&](const Recorded_draw& d) {
        return std::abs(d.rect.left - f.left) <= 1.5 && std::abs(d.rect.top - f.top) <= 1.5;
      });
      ASSERT_NE(at, drawn.end()) << "no figure at " << f.left << ", " << f.top;
      EXPECT_NEAR(at->rect.right, f.right, 1.5);
      EXPECT_NEAR(at->rect.bottom, f.bottom, 1.5);
      // found under the mouse there and selected through the kind's selector
      HitTestInfo hit;
      const Vu_point middle = area.Medium2AreaLP(
          Vu_point{static_cast<std::int32_t>((f.left + f.right) / 2), static_cast<std::int32_t>((f.top + f.bottom) / 2)});
      ASSERT_NE(area.HitTest(middle.x, middle.y, 0, 0, hit), hit_code::none);
      ASSERT_NE(hit.shape, nullptr);
      EXPECT_EQ(hit.shape->GetQItem(), store->GetQItem(f.figure));
    }
  }
}

// A chart kind's tool over its rows without a length range, or with an
// unusable one, still lays its lengths out over one unit instead of
// dividing by zero.
TEST_F(Kinds, AnEmptyLengthRangeIsOneUnit) {
  ASSERT_TRUE(store);
  qItem* chart = store->GetQItem("SitePlan");
  ASSERT_NE(chart, nullptr);
  ASSERT_TRUE(store->set_property(*chart, "LengthTo", kernel::Property_value(0.0)));
  show(*chart);
  ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(Xy_chart_kind::length_length)));
  EXPECT_TRUE(tool()->last_error().empty()) << tool()->last_error();
  const CGHighPrecPoint a = manager.Draw2LL({margin * 10, margin * 10});
  const CGHighPrecPoint b = manager.Draw2LL({(margin + inner_w) * 10, margin * 10});
  EXPECT_NEAR(a.x, 0.0, 1e-6);
  EXPECT_NEAR(b.x, 1.0, 1e-6);
}

// A figure dragged by (60, 40) logical units moves its start pins by that
// move in its chart's units and is drawn where it was dropped; one of its
// handles dragged by as much sizes it: the bottom-right one grows its sizes
// by that much and keeps its pins, the top-left one moves its pins and
// shrinks its sizes, and the other edges stay where they were drawn.
TEST_F(Kinds, ADraggedFigureOrHandleMovesOrSizesItInItsChartsUnits) {
  ASSERT_TRUE(store);
  manager.set_position_writer([this](qItem& position, const std::vector<Figure_position_value>& values) {
    for (const Figure_position_value& v : values)
      if (!store->set_property(position, v.property, kernel::Property_value(v.value))) return false;
    return true;
  });
  struct Case {
    const char *chart, *figure, *position;
    // what 60 logical units across and 40 down are in the axis of each pin
    // (the width runs along StartPinX, the height along StartPinY)
    double pin_x, pin_y;
    // the drop is kept to the chart's unit: as many logical units as one unit spans
    double slack;
  };
  const double plan = 30000.0 / (inner_w * 10);
  const double minutes = (minutes_of(vq_date(2024, 5, 1)) - minutes_of(vq_date(2024, 3, 3))) / (inner_w * 10);
  const Case cases[] = {
      {"SitePlan", "S_Depot", "P_Depot", 60 * plan, 40 * plan, 2},
      {"LayerDepths", "S_Base", "P_Base", 40 * 600.0 / (inner_h * 10), 60 * minutes, 1 + inner_h * 10 / 600.0},
      {"CrossSection", "S_Culvert", "P_Culvert", 40 * 3600.0 / (inner_h * 10), 60 * 2000.0 / (inner_w * 10),
       1 + inner_w * 10 / 2000.0},
  };
  struct Gesture {
    const char* name;
    int handle;  // 0: the body
    // how the pins and sizes go, in pins of the case
    int pins, sizes;
  };
  const Gesture gestures[] = {{"moved", 0, 1, 0},
                              {"bottom-right handle", hit_code::handle_first + 4, 0, 1},
                              {"top-left handle", hit_code::handle_first, 1, -1}};
  for (const Case& c : cases) {
    for (const Gesture& g : gestures) {
      SCOPED_TRACE(std::string(c.chart) + ", " + g.name);
      show(*store->GetQItem(c.chart));
      ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(xy_chart_kind_of(*store->GetQItem(c.chart)))));
      CShape* shape = tool()->find_shape(store->GetQItem(c.figure));
      if (!shape) {
        area.Draw();  // shapes are made for what is drawn
        shape = tool()->find_shape(store->GetQItem(c.figure));
      }
      ASSERT_NE(shape, nullptr);
      auto* figure = dynamic_cast<CFigureShape*>(shape);
      ASSERT_NE(figure, nullptr);
      qItem* position = store->GetQItem(c.position);
      const auto num = [position](const char* name) { return position->get_property_num(name); };
      const double x0 = num("StartPinX"), y0 = num("StartPinY"), w0 = num("Width"), h0 = num("Height");
      Vu_rect before;
      ASSERT_TRUE(figure->chart_rect(area, before));
      const Vu_rect wanted = g.handle ? CTracker::sized(before, g.handle, 60, 40)
                                      : Vu_rect{before.left + 60, before.top + 40, before.right + 60, before.bottom + 40};
      figure->ApplyTracking(area, wanted);
      EXPECT_NEAR(num("StartPinX") - x0, g.pins * c.pin_x, 1.5);
      EXPECT_NEAR(num("StartPinY") - y0, g.pins * c.pin_y, 1.5);
      EXPECT_NEAR(num("Width") - w0, g.sizes * c.pin_x, 1.5);
      EXPECT_NEAR(num("Height") - h0, g.sizes * c.pin_y, 1.5);
      Vu_rect after;
      ASSERT_TRUE(figure->chart_rect(area, after));
      EXPECT_NEAR(after.left, wanted.left, c.slack);
      EXPECT_NEAR(after.top, wanted.top, c.slack);
      EXPECT_NEAR(after.right, wanted.right, c.slack);
      EXPECT_NEAR(after.bottom, wanted.bottom, c.slack);
      // back where it was for the next gesture
      const std::pair<const char*, double> kept[] = {{"StartPinX", x0}, {"StartPinY", y0}, {"Width", w0}, {"Height", h0}};
      for (const auto& [name, value] : kept) ASSERT_TRUE(store->set_property(*position, name, kernel::Property_value(value)));
    }
  }
}

// A chart that names its presentation draws the rows of that presentation's
// active set that are its own: each of the sample's charts the same rows as
// from the store, again after a refresh (a fresh contract). The cross
// section's presentation names columns only: its instructions are built by
// the chart's knob, once, and kept as its "AUTO " component. A presentation
// that does not exist leaves the chart empty, with its name.
TEST_F(Kinds, AChartsRowsComeThroughItsPresentation) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  for (const char* name : {"RoadChart", "SitePlan", "LayerDepths", "CrossSection"}) {
    SCOPED_TRACE(name);
    qItem* chart = store->GetQItem(name);
    ASSERT_NE(chart, nullptr);
    show(*chart);
    std::vector<kernel::Item_id> own;
    for (const qItem* row : manager.rows()) own.push_back(row->GetId());
    ASSERT_FALSE(own.empty());
    manager.set_row_filter(
        [chart](const qItem& row) { return row.get_property_item("TimeLocationProject") == chart; });
    manager.set_presentation_name(chart->get_property_str("Presentation"));
    manager.set_chart_services({&library, store.get(), nullptr});
    manager.set_rows({});  // nothing from the store
    ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(xy_chart_kind_of(*chart))));
    const bool from_knob = std::string(name) == "CrossSection";
    for (int fill = 0; fill < 2; ++fill) {
      EXPECT_EQ(tool()->last_error(), "");
      EXPECT_EQ(tool()->elements().element_count(), own.size());
      for (const kernel::Item_id& id : own) EXPECT_NE(tool()->elements().find_element(id), nullptr);
      EXPECT_EQ(tool()->elements().check(), "");
      EXPECT_EQ(tool()->presentation().knob().built(), from_knob ? 1 : 0) << "fill " << fill;
      tool()->reload();
    }
    const kernel::Presentation_header* header =
        library.get_presentation(kernel::Presentation_signature_string(chart->get_property_str("Presentation")));
    ASSERT_NE(header, nullptr);
    std::size_t autos = 0;
    for (const auto& component : header->stored())
      autos += component->kind == kernel::component_kind::auto_collector && component->entry_name == xy_auto_component_name;
    EXPECT_EQ(autos, from_knob ? 1u : 0u);
    EXPECT_TRUE(tool()->presentation().contract().get() != nullptr);
    // one of the thread's open presentations, answering with its contract
    EXPECT_TRUE(thread_assistance_targets().is_active(tool()));
    Presentation_info info;
    ASSERT_EQ(tool()->get_presentation_contract(info), 1);
    ASSERT_NE(info.contract, nullptr);
    EXPECT_EQ(info.contract->presentation_name, chart->get_property_str("Presentation"));
    ASSERT_TRUE(info.resolver);
    EXPECT_TRUE(info.resolver().has_value());
  }
  manager.set_presentation_name("No such presentation");
  ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(Xy_chart_kind::time_location)));
  EXPECT_EQ(tool()->elements().element_count(), 0u);
  EXPECT_NE(tool()->last_error().find("\"No such presentation\""), std::string::npos) << tool()->last_error();
  // a chart gone is no open presentation
  const User_assistance_interface* gone = tool();
  ASSERT_TRUE(area.SetCollectionTool(xy_collection_tool_id(Xy_chart_kind::length_length)));
  EXPECT_FALSE(thread_assistance_targets().is_active(gone));
}

// The chart's knob: instructions the presentation stores are brought up to
// date and kept as its "AUTO " component, found there the next time and then
// taken as they are; a presentation without any gets them built once.
TEST_F(Kinds, TheKnobKeepsTheChartsInstructionsAsAuto) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  kernel::Property_path_evaluator evaluator;
  library.create_presentation(kernel::Presentation_signature_string("Bare shapes"));
  struct Case {
    const char* presentation;
    int builds;
    int rewrites;  // the stored instructions brought up to date by the kernel's rewriter, once
  } const cases[] = {{"Chart shapes", 0, 1}, {"Bare shapes", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presentation);
    Contract_ptr contract(new Presentation_contract);
    contract->presentation_name = c.presentation;
    contract->source_type = "Shape_gr";
    const Xy_knob_context context{&library, store.get(), &evaluator, contract.get(), c.presentation};
    Xy_knob knob(&context);
    kernel::Presentation_header* header = library.get_presentation(kernel::Presentation_signature_string(c.presentation));
    ASSERT_NE(header, nullptr);
    const auto autos = [header] {
      std::size_t n = 0;
      for (const auto& component : header->stored())
        n += component->kind == kernel::component_kind::auto_collector && component->entry_name == xy_auto_component_name;
      return n;
    };
    for (int request = 0; request < 2; ++request) {
      auto instructions = knob.get_auto_collector_instructions(variant(), 0, nullptr, nullptr);
      ASSERT_NE(instructions, nullptr);
      EXPECT_EQ(instructions->definition.row_type, "Shape_gr");
      EXPECT_EQ(instructions->number, kernel::auto_code::final_number);
      EXPECT_EQ(autos(), 1u) << "one copy, replaced, never added again";
    }
    EXPECT_EQ(knob.built(), c.builds);
    EXPECT_EQ(knob.rewritten(), c.rewrites);
  }
}

// The presentation commands of a chart read through its presentation: the
// successors' instructions copied in queue one reload, and none anywhere
// queue nothing; the column editors queue one when they change the
// collection, and the successors' columns never.
TEST_F(Kinds, ThePresentationCommandsCopyInstructionsAndQueueAReload) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  qItem* chart = store->GetQItem("RoadChart");
  show(*chart);
  manager.set_row_filter([chart](const qItem& row) { return row.get_property_item("TimeLocationProject") == chart; });
  manager.set_presentation_name("Chart shapes");
  manager.set_chart_services({&library, store.get(), nullptr});
  std::vector<int> outcomes;
  int editors = 0;
  manager.set_column_editor_runner([&](Column_editor&) {
    ++editors;
    const int outcome = outcomes.empty() ? 0 : outcomes.front();
    if (!outcomes.empty()) outcomes.erase(outcomes.begin());
    return outcome;
  });
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id));
  Thread_update_queue& queue = thread_update_queue();
  (void)queue.deliver_pending();
  const int before = tool()->queued_refreshes();
  // no successors' presentation: nothing copied, nothing queued
  tool()->refresh_collector_instructions();
  EXPECT_EQ(queue.deliver_pending(), 0u);
  // the successors' instructions for the chart's source
  kernel::Presentation_header* own = library.get_presentation(kernel::Presentation_signature_string("Chart shapes"));
  ASSERT_NE(own, nullptr);
  const kernel::Auto_collector_instructions* stored = nullptr;
  for (const auto& c : own->stored())
    if (!stored) stored = dynamic_cast<const kernel::Auto_collector_instructions*>(c.get());
  ASSERT_NE(stored, nullptr);
  kernel::Auto_collector_instructions successors(*stored);
  successors.default_expand_level = 3;
  kernel::Presentation_header* header =
      library.create_presentation(kernel::Presentation_signature_string(xy_successors_presentation));
  ASSERT_NE(header, nullptr);
  kernel::put_auto_collector_instructions(*header, successors);
  tool()->refresh_collector_instructions();
  EXPECT_EQ(queue.deliver_pending(), 1u);
  EXPECT_EQ(tool()->queued_refreshes(), before + 1);
  EXPECT_EQ(tool()->last_refresh_mode(), time_loc_update::reload_mode);
  const int i = kernel::find_present_index(own->current_content(), kernel::component_kind::auto_collector, stored->key);
  ASSERT_GE(i, 0);
  EXPECT_EQ(dynamic_cast<const kernel::Auto_collector_instructions&>(*own->current_content()[static_cast<std::size_t>(i)])
                .default_expand_level,
            3);
  EXPECT_EQ(tool()->elements().element_count(), manager.rows().size()) << "filled again";
  // the editors: a changed collection reloads, changed columns alone do not
  struct Command {
    void (Time_loc_collection_tool::*run)();
    int outcome;
    std::size_t reloads;
  } const commands[] = {{&Time_loc_collection_tool::open_column_editor, 2, 1},
                        {&Time_loc_collection_tool::open_column_editor, 1, 0},
                        {&Time_loc_collection_tool::open_simple_column_editor, 2, 1},
                        {&Time_loc_collection_tool::edit_columns, 2, 0}};
  for (const Command& c : commands) {
    outcomes = {c.outcome};
    const int ran = editors;
    (tool()->*c.run)();
    EXPECT_EQ(editors, ran + 1) << "the editor ran";
    EXPECT_EQ(queue.deliver_pending(), c.reloads);
  }
}

// Every fill lets the chart's manager add elements of its own to the quad
// index beside the rows' (the area finds them there); the drawing is told
// whether the presentation's id filter names items, and then draws only those.
struct Own_elements_manager : CTimeLocChartManager {
  void create_additional_shape_infos(Quad_structure& index) override {
    ++calls;
    own = Quad_element_info{};
    own.rect = {1, 1, 50, 50};
    own.info.main_info = &own;
    placed = index.place_element(own) >= 0;
  }
  int calls = 0;
  bool placed = false;
  Quad_element_info own;
};

TEST_F(Kinds, AFillAddsTheManagersOwnElementsAndTellsTheAreaOfTheIdFilter) {
  ASSERT_TRUE(store);
  kernel::Presentation_library library;
  library.load_from_store(*store);
  qItem* chart = store->GetQItem("RoadChart");
  ASSERT_NE(chart, nullptr);
  Own_elements_manager own;
  area.SetShapeManager(&own);
  own.set_chart_item(chart);
  fit_time_loc_chart(area, own, *chart, width, height, margin);
  own.set_row_filter([chart](const qItem& row) { return row.get_property_item("TimeLocationProject") == chart; });
  own.set_presentation_name(chart->get_property_str("Presentation"));
  own.set_chart_services({&library, store.get(), nullptr});
  ASSERT_TRUE(area.SetCollectionTool(time_loc_collection_tool_id));
  const std::size_t all = tool()->elements().element_count();
  ASSERT_GT(all, 1u);
  const auto found = [&] {
    std::vector<Quad_element_info*> hits;
    area.get_quad_index()->collect_in_rect({0, 0, 60, 60}, hits);
    return std::find(hits.begin(), hits.end(), &own.own) != hits.end();
  };
  EXPECT_EQ(own.calls, 1);
  EXPECT_TRUE(own.placed);
  EXPECT_TRUE(found());
  EXPECT_FALSE(area.has_id_filter_enabled());
  // an id filter naming one row: only it is drawn, and the area knows
  kernel::Presentation_header* header = library.get_presentation(kernel::Presentation_signature_string("Chart shapes"));
  ASSERT_NE(header, nullptr);
  const qItem* kept = tool()->elements().elements().front()->info.item;
  const int at = kernel::find_present_index(header->current_content(), kernel::component_kind::id_filter,
                                            kernel::Id_presentation_filter{}.key);
  ASSERT_GE(at, 0) << "the fill looked for the filter";
  auto& filter = dynamic_cast<kernel::Id_presentation_filter&>(*header->current_content()[static_cast<std::size_t>(at)]);
  filter.ids = {kept->GetId()};
  tool()->reload();
  EXPECT_EQ(own.calls, 2) << "again at every fill";
  EXPECT_TRUE(found());
  EXPECT_TRUE(area.has_id_filter_enabled());
  ASSERT_EQ(tool()->elements().element_count(), 1u);
  EXPECT_EQ(tool()->elements().elements().front()->info.item, kept);
  area.SetShapeManager(&manager);
}

}  // namespace
