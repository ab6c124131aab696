// The Gantt column of the sample's activity table over the served project:
// what the knob builds for the rows, and how store changes reach exactly the
// shapes and rows they concern.
#include <gtest/gtest.h>

#include <set>

#include "support/gantt_table.h"

using namespace kernel;
using gantt_test::Gantt_table;

namespace {

vq_date date_of(const qItem& item, const char* property) {
  vq_date d;
  Property_value v;
  if (item.get_value(property, v) && v.as_date()) (void)basic_platform_date(v.as_date()->days, d);
  return d;
}

// The links whose both activities have rows in the window.
std::set<const qItem*> visible_links(Gantt_table& t, qStore& store) {
  std::set<const qItem*> links;
  const qType* type = store.GetEntityType("Link");
  const qCollection* all = type->GetQAllItemCollection();
  for (int i = 0; i < all->GetItemsNo(); ++i) {
    const qItem* link = all->GetItemAtPos(i);
    const qItem* a = link->get_property_item("Predecessor");
    const qItem* b = link->get_property_item("Successor");
    if (a && b && t.row_of(a) >= 0 && t.row_of(b) >= 0) links.insert(link);
  }
  return links;
}

class Gantt_column : public Gantt_table {};

TEST_F(Gantt_column, TheProjectsPresentationTakesTheRepositoryColumnsThroughTheKnob) {
  open();
  ASSERT_NE(knob(), nullptr);
  const Presentation_contract* c = table.contract();
  ASSERT_NE(c->preset, nullptr);
  ASSERT_EQ(c->preset->columns.size(), 4u);
  EXPECT_EQ(c->preset->columns[3].name, "Gantt");
  EXPECT_EQ(c->preset->columns[3].type, cell_type::graphics);
  ASSERT_NE(container(), nullptr);
  EXPECT_EQ(table.graphics().container_of_column(3), container());
  EXPECT_EQ(table.graphics().container_of_column(0), nullptr);
  // the preset went into the project's presentation, in use
  EXPECT_NE(c->header->find(component_kind::columns_preset), nullptr);
}

TEST_F(Gantt_column, EveryVisibleActivityHasOneBarOverItsDatesAndABaselineBelowIt) {
  open();
  const auto* p = table.presenter();
  int activities = 0;
  for (int r = 0; r < p->visible_rows(); ++r) {
    const Tree_data_item& row = p->row(r).item;
    if (row.is_group_entry()) continue;
    ++activities;
    CTimeLocBarShape* bar = bar_of(row.item);
    ASSERT_NE(bar, nullptr) << row.item->GetDisplayText();
    EXPECT_EQ(bar->start_date(), date_of(*row.item, "Start"));
    EXPECT_EQ(bar->end_date(), date_of(*row.item, "Finish"));
    const Vu_rect r1 = bar->GetRect(nullptr, false);
    EXPECT_EQ(r1.left, manager()->time_to_logical(date_of(*row.item, "Start")));
    EXPECT_EQ(r1.right, manager()->time_to_logical(date_of(*row.item, "Finish")));
    // inside its row: the bar band, then the baseline band under it
    const int top = row_top(r);
    EXPECT_EQ(r1.top, top + 50);
    EXPECT_EQ(r1.height(), 300);
    const auto baselines = shapes_of(row.item, knob_template::baseline);
    ASSERT_EQ(baselines.size(), 1u);
    auto* baseline = dynamic_cast<CTimeLocBarShape*>(baselines.front());
    EXPECT_EQ(baseline->start_date(), date_of(*row.item, "BaselineStart"));
    EXPECT_EQ(baseline->GetRect(nullptr, false).top, top + 400 + 20);
    EXPECT_EQ(p->row(r).height, 540);
  }
  EXPECT_GT(activities, 3);
  EXPECT_EQ(count(knob_template::bar), static_cast<std::size_t>(activities));
}

TEST_F(Gantt_column, GroupRowsGetAGroupBarOverTheirActivitiesAndTheHeadlineOfTheCallback) {
  open();
  const auto* p = table.presenter();
  int groups = 0;
  for (int r = 0; r < p->visible_rows(); ++r) {
    const Tree_data_item& row = p->row(r).item;
    if (!row.is_group_entry()) continue;
    ++groups;
    EXPECT_EQ(p->row(r).height, 450);
  }
  ASSERT_GT(groups, 0);
  const auto bars = shapes_of(nullptr, knob_template::group_bar);
  ASSERT_EQ(bars.size(), static_cast<std::size_t>(groups));
  // the first group's bar spans its activities' earliest start to latest finish
  auto* bar = dynamic_cast<CTimeLocBarShape*>(bars.front());
  ASSERT_NE(bar, nullptr);
  vq_date first, last;
  for (int r = 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r) {
    const qItem* a = p->row(r).item.item;
    if (first.IsNull() || date_of(*a, "Start").GetData() < first.GetData()) first = date_of(*a, "Start");
    if (last.IsNull() || date_of(*a, "Finish").GetData() > last.GetData()) last = date_of(*a, "Finish");
  }
  EXPECT_EQ(bar->start_date(), first);
  EXPECT_EQ(bar->end_date(), last);
  // the callback's headline: 60 above, its height 250
  EXPECT_EQ(bar->GetRect(nullptr, false).top, 60);
  EXPECT_EQ(bar->height(), 250);
}

TEST_F(Gantt_column, EachLinkBetweenVisibleActivitiesIsOneLinkShapeBetweenTheirBars) {
  open();
  const std::set<const qItem*> links = visible_links(*this, *store);
  ASSERT_GT(links.size(), 2u);
  const auto shapes = shapes_of(nullptr, knob_template::link);
  EXPECT_EQ(shapes.size(), links.size());
  for (CShape* s : shapes) {
    auto* link = dynamic_cast<CLinkShape*>(s);
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(links.count(link->GetQItem()));
    EXPECT_EQ(link->from(), bar_of(link->GetQItem()->get_property_item("Predecessor")));
    EXPECT_EQ(link->to(), bar_of(link->GetQItem()->get_property_item("Successor")));
  }
}

}  // namespace
