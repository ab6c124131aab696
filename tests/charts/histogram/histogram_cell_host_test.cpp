// A histogram standing alone in a cell over the sample project: its periods
// spread over its own grid, its bars drawn at their values and coloured by
// their intervals, the value under a point, a store change seen after a
// refresh, and a failed computation shown as a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "charts/histogram/histogram_cell_host.h"
#include "charts/histogram/histogram_layout.h"
#include "charts/histogram/histogram_values.h"
#include "support/recording_canvas.h"
#include "support/sample_fixtures.h"

namespace {

class Histogram_cell : public sample_test::Sample_project {
protected:
  std::unique_ptr<Histogram_cell_host> open(const char* presentation) {
    auto host = std::make_unique<Histogram_cell_host>(Histogram_services{&library, store.get(), &evaluator, {}});
    host->open(presentation, store->GetQItem("Road"));
    host->set_size(600, 400);
    EXPECT_TRUE(host->compute(&measure)) << host->error();
    return host;
  }
  void add(const std::string& name, const std::string& text) {
    std::string error;
    ASSERT_TRUE(library.add_stored(name, text, error)) << error;
  }
  kernel::Property_path_evaluator evaluator;
  Recording_canvas measure;
};

TEST_F(Histogram_cell, CrewBarsLieInTheGridColouredByTheirIntervals) {
  auto host = open("Crews by week");
  const Resource_histogram_data& d = host->frame().resource().data();
  ASSERT_EQ(d.rows.size(), 1u);
  ASSERT_FALSE(d.rows[0].bars.empty());
  // the first bar starts at the grid's start: the first week of the project
  EXPECT_EQ(d.rows[0].bars.front().start_pos, d.grid_rect.left);
  for (const Resource_histogram_bar& bar : d.rows[0].bars) {
    EXPECT_GE(bar.start_pos, d.grid_rect.left);
    EXPECT_LE(bar.end_pos, d.grid_rect.right + 1);
  }
  // three crews in the first week: the colour of the interval "3 0x00C0C0"
  EXPECT_EQ(d.rows[0].bars.front().value, 3);
  EXPECT_EQ(d.rows[0].bars.front().color, 0x00C0C0u);
  Recording_canvas dc;
  host->draw(dc);
  EXPECT_FALSE(dc.fills_of(0x00C0C0).empty());
  EXPECT_EQ(host->value_at({d.rows[0].bars.front().start_pos + 1, 200}), "Crews: 3");
}

TEST_F(Histogram_cell, CostBarsReachTheirValuesAtTheScale) {
  auto host = open("Working days by week");
  const Cost_histogram_data& d = host->frame().cost().data();
  ASSERT_EQ(d.period_widths.size(), 9u);
  std::int32_t total = 0;
  for (const std::int32_t w : d.period_widths) total += w;
  EXPECT_NEAR(total, d.grid_rect.width(), 9) << "nine weeks over the grid";
  ASSERT_GT(d.value_per_pixel, 0);
  Recording_canvas dc;
  host->draw(dc);
  const std::uint32_t colour = static_cast<std::uint32_t>(d.series[0].value_color);
  const std::vector<Vu_rect> bars = dc.fills_of(colour);
  ASSERT_EQ(bars.size(), 9u);
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const double value = histogram_number_of(d.series[0].values[i]);
    EXPECT_NEAR(bars[i].height(), value / d.value_per_pixel, 1.0) << i;
    EXPECT_EQ(bars[i].bottom, value_coord(d, zero_line_start(d))) << "bars stand on the zero line";
  }
  EXPECT_NE(host->value_at({bars[0].left + 1, bars[0].bottom - 1}).find("Working days: "), std::string::npos);
}

TEST_F(Histogram_cell, AChangedDurationShowsAfterTheRefresh) {
  auto host = open("Working days by week");
  const double before = histogram_number_of(host->frame().cost().data().series[0].values[0]);
  kernel::qItem* first = store->GetQItem("Road")->get_collection("Activities")->GetItemAtPos(0);
  ASSERT_NE(first, nullptr);
  ASSERT_TRUE(store->set_property(*first, "Duration", kernel::Property_value(first->get_property_num("Duration") + 1)));
  int redraws = 0;
  host->set_redraw([&] { ++redraws; });
  ASSERT_TRUE(host->refresh(&measure));
  EXPECT_EQ(redraws, 1);
  EXPECT_GT(histogram_number_of(host->frame().cost().data().series[0].values[0]), before);
}

// A factor of 0 reads as 1: the same bars as the sample's crews.
TEST_F(Histogram_cell, AFactorOfZeroGivesTheBarsOfFactorOne) {
  add("zero factor", "columns\ncolumn TREE \"Name\" 4000\nexpr 1 1 \"self.Name\"\ncolumn TEXT \"Crews\" 2000\n"
                     "expr 0 14 \"=load 1\"\nexpr 0 43 \"Crews\"\nexpr 0 45 \"0 0xE0E0E0; 1 0x00C000; 2 0x00C000; 3 0x00C0C0; 4 0x00C0C0; 5 0x0080FF; "
                     "6 0x0080FF; 7 0x0000FF; 8 0x0000FF; 9 0x800080; 10 0x800080\"\n"
                     "expr 0 48 \"0\"\nsettings\nsetting 43 \"4\"\nsetting 44 \"1\"\nsetting 68 \"1500\"\n"
                     "collect Activity Activities\nperiods time 7\n");
  auto zero = open("zero factor");
  auto crews = open("Crews by week");
  const auto& a = zero->frame().resource().data().rows;
  const auto& b = crews->frame().resource().data().rows;
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(a[0].bars.size(), b[0].bars.size());
  EXPECT_EQ(a[0].resource_factor, 1);
  for (std::size_t i = 0; i < a[0].bars.size(); ++i) {
    EXPECT_EQ(a[0].bars[i].value, b[0].bars[i].value);
    EXPECT_EQ(a[0].bars[i].start_pos, b[0].bars[i].start_pos);
  }
}

// A value error of the computation is shown in the cell, and nothing half
// computed is drawn.
TEST_F(Histogram_cell, AValueErrorIsShownAsItsTextNotACrash) {
  Histogram_services services{&library, store.get(), &evaluator, {}};
  services.find_accumulator = [](kernel::iData_set&) -> const kernel::iData_accumulator* {
    variant::Throw(histogram_division_by_zero);
  };
  auto host = std::make_unique<Histogram_cell_host>(services);
  host->open("Crews by week", store->GetQItem("Road"));
  host->set_size(600, 400);
  ASSERT_FALSE(host->compute(&measure));
  EXPECT_NE(host->error().find("division by zero"), std::string::npos) << host->error();
  Recording_canvas dc;
  host->draw(dc);
  ASSERT_EQ(dc.calls.size(), 1u);
  EXPECT_EQ(dc.calls[0].text, host->error());
}

TEST_F(Histogram_cell, AnotherPresentationOrNoneDrawsNothing) {
  auto host = std::make_unique<Histogram_cell_host>(Histogram_services{&library, store.get(), &evaluator, {}});
  host->set_size(600, 400);
  EXPECT_FALSE(host->compute(&measure));
  host->open("Activities by location", store->GetQItem("Road"));
  EXPECT_TRUE(host->compute(&measure));
  Recording_canvas dc;
  host->draw(dc);
  EXPECT_TRUE(dc.calls.empty());
  EXPECT_EQ(host->value_at({10, 10}), "");
}

}  // namespace

namespace {

// A change marks the histogram stale; the repaint is asked once when the
// run of changes closes, and a refresh makes it current again.
TEST_F(Histogram_cell, StoreChangesAskForOneRepaintAfterTheirRun) {
  auto host = open("Working days by week");
  int redraws = 0;
  host->set_redraw([&] { ++redraws; });
  kernel::qItem* first = store->GetQItem("Road")->get_collection("Activities")->GetItemAtPos(0);
  host->on_change_run(true);
  host->on_property_changed(*first, 0, kernel::Property_value(1.0), kernel::Property_value(2.0));
  host->on_property_changed(*first, 0, kernel::Property_value(2.0), kernel::Property_value(3.0));
  EXPECT_EQ(redraws, 0);
  host->on_change_run(false);
  EXPECT_EQ(redraws, 1);
  EXPECT_TRUE(host->stale());
  ASSERT_TRUE(host->refresh(&measure));
  EXPECT_FALSE(host->stale());
}

}  // namespace

namespace {

// A change of values is computed over the rows the histogram has, with the
// values read again; items that come or go need a fresh contract.
TEST_F(Histogram_cell, ChangedValuesAreReadAgainAndNewItemsTakeAFreshContract) {
  auto host = open("Working days by week");
  kernel::qItem* road = store->GetQItem("Road");
  kernel::qItem* first = road->get_collection("Activities")->GetItemAtPos(0);
  const auto first_week = [&] { return histogram_number_of(host->frame().cost().data().series[0].values[0]); };
  const double before = first_week();
  const Presentation_contract* contract = host->frame().contract().get();
  EXPECT_FALSE(host->update(&measure));  // nothing changed: nothing computed

  const double duration = first->get_property_num("Duration");
  ASSERT_TRUE(store->set_property(*first, "Duration", kernel::Property_value(duration + 2)));
  host->on_property_changed(*first, 0, kernel::Property_value(duration), kernel::Property_value(duration + 2));
  ASSERT_TRUE(host->update(&measure)) << host->error();
  EXPECT_FALSE(host->stale());
  EXPECT_EQ(host->frame().contract().get(), contract);
  EXPECT_DOUBLE_EQ(first_week(), before + 2);

  host->on_item_created(*first);
  ASSERT_TRUE(host->update(&measure)) << host->error();
  EXPECT_NE(host->frame().contract().get(), contract);
  EXPECT_DOUBLE_EQ(first_week(), before + 2);
}

}  // namespace
