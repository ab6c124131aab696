// The Gantt column of the sample's activity table over the served project:
// what the knob builds for the rows, and how store changes reach exactly the
// shapes and rows they concern.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "spreadsheet/knobs/data_set_knobs.h"
#include "spreadsheet/knobs/gantt_presentation_content.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "spreadsheet/knobs/knob_graphics.h"
#include "support/gantt_table.h"

using namespace kernel;
using gantt_test::Gantt_table;

namespace {

vq_date date_of(const qItem& item, const char* property) {
  vq_date d;
  Property_value v;
  if (item.get_value(property, v) && v.as_date()) (void)vq_date_from_serial(v.as_date()->days, d);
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
  EXPECT_EQ(c->preset->columns[3].type, Cell_type::graphics);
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

// The bars of every activity in view, by item, with their rectangles.
std::map<const qItem*, Vu_rect> bar_rects(Gantt_table& t) {
  std::map<const qItem*, Vu_rect> out;
  for (CShape* s : t.shapes_of(nullptr, knob_template::bar)) out[s->GetQItem()] = s->GetRect(nullptr, false);
  return out;
}

// The first activity in view that has a link to another activity in view.
const qItem* linked_activity(Gantt_table& t, qStore& store) {
  const auto links = visible_links(t, store);
  return links.empty() ? nullptr : (*links.begin())->get_property_item("Predecessor");
}

int laid_out_events(Gantt_table& t) {
  auto* shape = dynamic_cast<Between_rows_shape*>(t.knob()->existing_gantt_shape());
  if (!shape) return -1;
  return static_cast<int>(std::count(shape->events().begin(), shape->events().end(), gantt_shape_event::laid_out));
}

// The predecessor of the first finish-to-start link in view: its links
// leave from its bar's end.
const qItem* finish_linked_activity(Gantt_table& t, qStore& store) {
  for (const qItem* link : visible_links(t, store))
    if (link->get_property_i32("LinkType") == 0) return link->get_property_item("Predecessor");
  return nullptr;
}

TEST_F(Gantt_column, AChangedFinishDateMovesItsBarAndLaysOutOnlyItsRow) {
  open();
  qItem* a = const_cast<qItem*>(finish_linked_activity(*this, *store));
  ASSERT_NE(a, nullptr);
  const auto before = bar_rects(*this);
  const int events = laid_out_events(*this);
  const q_date finish = a->get_property_date("Finish");
  edit([&] { store->set_property(*a, "Finish", Property_value(q_date{finish.days + 10})); });
  const auto after = bar_rects(*this);
  ASSERT_EQ(after.size(), before.size());
  for (const auto& [item, rect] : before) {
    if (item == a) continue;
    EXPECT_EQ(after.at(item), rect) << item->GetDisplayText();
  }
  vq_date moved;
  ASSERT_TRUE(vq_date_from_serial(finish.days + 10, moved));
  EXPECT_EQ(after.at(a).right, manager()->time_to_logical(moved));
  EXPECT_EQ(after.at(a).left, before.at(a).left);
  EXPECT_EQ(after.at(a).top, before.at(a).top);
  EXPECT_EQ(laid_out_events(*this), events + 1);
  // the links from the bar follow its new end
  for (CShape* s : shapes_of(nullptr, knob_template::link))
    if (auto* link = dynamic_cast<CLinkShape*>(s); link->from() == bar_of(a)) {
      // a start-start or start-finish link leaves from the bar's start, the others from its end
      const std::int32_t kind = link->GetQItem()->get_property_i32("LinkType");
      EXPECT_EQ(link->points().front(), bar_of(a)->GetLinkPoint(kind == 1 || kind == 3));
    }
}

// The index of a column of the table by its name.
int column_named(Gantt_table& t, const std::string& name) {
  const auto& columns = t.table.contract()->preset->columns;
  for (std::size_t c = 0; c < columns.size(); ++c)
    if (columns[c].name == name) return static_cast<int>(c);
  return -1;
}

// The first visible row of an activity.
int first_activity_row(Gantt_table& t) {
  for (int r = 0; r < t.table.presenter()->visible_rows(); ++r)
    if (!t.table.presenter()->row(r).item.is_group_entry()) return r;
  return -1;
}

// A date typed into a Start or Finish cell is written in the presenter's own
// pass: the bar takes it when the pass ends, the other bars stay, and the
// activity's Duration follows its dates.
TEST_F(Gantt_column, ADateTypedIntoACellMovesItsBarWhenTheEditEnds) {
  open();
  const int r = first_activity_row(*this);
  ASSERT_GE(r, 0);
  qItem* a = const_cast<qItem*>(table.presenter()->row(r).item.item);
  ASSERT_DOUBLE_EQ(a->get_property_num("Duration"), 3);  // Monday to Wednesday
  const auto before = bar_rects(*this);
  const struct {
    const char* column;
    double days;      // how far the date moves
    double duration;  // the working days it then spans
  } steps[] = {{"Finish", 3, 5}, {"Start", -7, 10}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.column);
    const int column = column_named(*this, step.column);
    ASSERT_GE(column, 0);
    const q_date was = a->get_property_date(step.column);
    vq_date typed;
    ASSERT_TRUE(vq_date_from_serial(was.days + step.days, typed));
    const Vu_rect rect = bar_of(a)->GetRect(nullptr, false);
    table.presenter()->apply_cell_value(column, r, variant(typed));
    ASSERT_DOUBLE_EQ(a->get_property_date(step.column).days, was.days + step.days);
    const Vu_rect now = bar_of(a)->GetRect(nullptr, false);
    const bool finish = std::string(step.column) == "Finish";
    EXPECT_EQ(finish ? now.right : now.left, manager()->time_to_logical(typed));
    EXPECT_EQ(finish ? now.left : now.right, finish ? rect.left : rect.right);
    EXPECT_DOUBLE_EQ(a->get_property_num("Duration"), step.duration);
  }
  for (const auto& [item, rect] : bar_rects(*this)) {
    if (item != a) {
      EXPECT_EQ(rect, before.at(item)) << item->GetDisplayText();
    }
  }
}

// The bars of a collapsed group lie in its row: a date changed elsewhere moves
// the bar of its activity there, and rows above that grow move them all.
TEST_F(Gantt_column, BarsFoldedUnderACollapsedGroupFollowTheirDatesAndTheRowsAbove) {
  open();
  auto* p = table.presenter();
  int group = -1;
  for (int r = 1; r < p->visible_rows() && group < 0; ++r)
    if (p->row(r).item.is_group_entry()) group = r;
  ASSERT_GT(group, 0);
  std::vector<const qItem*> members;
  for (int r = group + 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
    members.push_back(p->row(r).item.item);
  ASSERT_GT(members.size(), 1u);
  Index_cursor at = p->row(group).cursor;
  ASSERT_TRUE(table.contract()->data_set->collapse(at));
  ASSERT_TRUE(p->row(group).item.is_group_entry());
  std::map<const qItem*, Vu_rect> folded;
  for (const qItem* m : members) {
    ASSERT_NE(bar_of(m), nullptr) << m->GetDisplayText();
    folded[m] = bar_of(m)->GetRect(nullptr, false);
  }

  qItem* a = const_cast<qItem*>(members.front());
  const q_date finish = a->get_property_date("Finish");
  edit([&] { store->set_property(*a, "Finish", Property_value(q_date{finish.days + 1})); });
  vq_date moved;
  ASSERT_TRUE(vq_date_from_serial(finish.days + 1, moved));
  EXPECT_EQ(bar_of(a)->GetRect(nullptr, false).right, manager()->time_to_logical(moved));
  folded[a] = bar_of(a)->GetRect(nullptr, false);
  for (const qItem* m : members) {
    if (m != a) {
      EXPECT_EQ(bar_of(m)->GetRect(nullptr, false), folded.at(m)) << m->GetDisplayText();
    }
  }

  // the first row grows by 5 mm: the collapsed group's bars go down as much
  ASSERT_GE(group, 1);
  const int grown = p->row(0).height + 500;
  p->set_row_height_at(0, grown);
  ASSERT_EQ(p->row(0).height, grown);
  for (const qItem* m : members) {
    const Vu_rect r = bar_of(m)->GetRect(nullptr, false);
    EXPECT_EQ(r.top, folded.at(m).top + 500) << m->GetDisplayText();
    EXPECT_EQ(r.left, folded.at(m).left);
    EXPECT_GE(r.top, row_top(group));
    EXPECT_LE(r.bottom, row_top(group) + p->row(group).height);
  }
}

// Emptied as a refreshing frame empties it, the table keeps no bar, not even
// those folded under a collapsed group, and the knob keeps nothing for any
// entry; a date changed while it is empty is where the rows filled again show
// their bars.
TEST_F(Gantt_column, EmptiedContentsTakeEveryBarAndRowRecordAlongAndTheRefilledRowsShowTheStore) {
  open();
  auto* p = table.presenter();
  int group = -1;
  for (int r = 1; r < p->visible_rows() && group < 0; ++r)
    if (p->row(r).item.is_group_entry()) group = r;
  ASSERT_GT(group, 0);
  std::vector<const qItem*> members;
  for (int r = group + 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
    members.push_back(p->row(r).item.item);
  ASSERT_GT(members.size(), 1u);
  Index_cursor at = p->row(group).cursor;
  ASSERT_TRUE(table.contract()->data_set->collapse(at));
  for (const qItem* m : members) ASSERT_NE(bar_of(m), nullptr) << m->GetDisplayText();
  ASSERT_GT(count(knob_template::bar), members.size());
  Tree_graphic_rows& graphic_rows = *table.contract()->graphic_rows;
  std::vector<const Tree_data_item*> entries;
  for (int r = 0; r < p->visible_rows(); ++r) entries.push_back(p->row(r).cursor.item());
  ASSERT_NE(graphic_rows.memo(*p->row(group).cursor.item()), nullptr);

  p->clear_contents(0x1);
  EXPECT_EQ(p->visible_rows(), 0);
  EXPECT_EQ(count(knob_template::bar), 0u);
  for (const Tree_data_item* e : entries) EXPECT_EQ(graphic_rows.memo(*e), nullptr);

  qItem* a = const_cast<qItem*>(members.front());
  const q_date finish = a->get_property_date("Finish");
  edit([&] { store->set_property(*a, "Finish", Property_value(q_date{finish.days + 4})); });
  EXPECT_EQ(count(knob_template::bar), 0u);
  p->rebuild_rows(0);
  ASSERT_GT(p->visible_rows(), group);
  // one bar for each activity shown or folded under the group, none for others
  for (int r = 0; r < p->visible_rows(); ++r) {
    if (!p->row(r).item.is_group_entry()) {
      EXPECT_NE(bar_of(p->row(r).item.item), nullptr) << r;
    }
  }
  for (CShape* s : shapes_of(nullptr, knob_template::bar))
    EXPECT_TRUE(row_of(s->GetQItem()) >= 0 || std::ranges::find(members, s->GetQItem()) != members.end())
        << s->GetQItem()->GetDisplayText();
  vq_date moved;
  ASSERT_TRUE(vq_date_from_serial(finish.days + 4, moved));
  ASSERT_NE(bar_of(a), nullptr);
  EXPECT_EQ(bar_of(a)->GetRect(nullptr, false).right, manager()->time_to_logical(moved));
  for (const qItem* m : members) {
    ASSERT_NE(bar_of(m), nullptr) << m->GetDisplayText();
    const Vu_rect r = bar_of(m)->GetRect(nullptr, false);
    EXPECT_GE(r.top, row_top(group)) << m->GetDisplayText();
    EXPECT_LE(r.bottom, row_top(group) + p->row(group).height) << m->GetDisplayText();
  }
}

// Scrolled a little at a time, down and back up, every shown activity's bar
// lies in its row as the others do: the rows scrolled in above and below the
// shown ones and those that stayed keep one origin.
TEST_F(Gantt_column, ScrollingALittleAtATimeKeepsEveryBarInItsRow) {
  holder.height = 3000;
  open();
  auto* p = table.presenter();
  const auto check = [&](const std::string& when) {
    SCOPED_TRACE(when);
    std::optional<int> origin;  // a bar's top less its row's
    std::size_t shown = 0;
    for (int r = 0; r < p->visible_rows(); ++r) {
      if (p->row(r).item.is_group_entry()) continue;
      ++shown;
      const CTimeLocBarShape* bar = bar_of(p->row(r).item.item);
      ASSERT_NE(bar, nullptr) << r;
      const int offset = bar->GetRect(nullptr, false).top - row_top(r);
      if (!origin) origin = offset;
      EXPECT_EQ(offset, *origin) << "row " << r;
    }
    EXPECT_EQ(count(knob_template::bar), shown);
  };
  for (int step = 0; step < 12; ++step) {
    p->scroll_rows(0, 700);
    check("down " + std::to_string(step));
  }
  ASSERT_GT(p->top_row(), 3);
  for (int step = 0; step < 12 && p->top_row() > 0; ++step) {
    p->scroll_rows(0, -700);
    check("up " + std::to_string(step));
  }
}

TEST_F(Gantt_column, ANewLinkAddsOneLinkShapeBetweenItsBars) {
  open();
  const std::size_t links = count(knob_template::link);
  // two activities in view with no link between them
  const auto* p = table.presenter();
  qItem *a = nullptr, *b = nullptr;
  for (int r = 0; r < p->visible_rows() && !b; ++r) {
    qItem* i = p->row(r).item.is_group_entry() ? nullptr : p->row(r).item.item;
    if (!i) continue;
    if (!a)
      a = i;
    else if (i != a)
      b = i;
  }
  ASSERT_NE(b, nullptr);
  edit([&] {
    qItem* link = store->create_item(*store->GetEntityType("Link"));
    ASSERT_NE(link, nullptr);
    ASSERT_TRUE(store->set_property(*link, "Predecessor", Property_value(b->GetId())));
    ASSERT_TRUE(store->set_property(*link, "Successor", Property_value(a->GetId())));
  });
  EXPECT_EQ(count(knob_template::link), links + 1);
  bool found = false;
  for (CShape* s : shapes_of(nullptr, knob_template::link)) {
    auto* link = dynamic_cast<CLinkShape*>(s);
    if (link->from() == bar_of(b) && link->to() == bar_of(a)) found = true;
  }
  EXPECT_TRUE(found);
}

TEST_F(Gantt_column, ADeletedActivityTakesItsBarBaselineAndLinksAlong) {
  open();
  qItem* a = const_cast<qItem*>(linked_activity(*this, *store));
  ASSERT_NE(a, nullptr);
  std::size_t its_links = 0;
  for (CShape* s : shapes_of(nullptr, knob_template::link)) {
    auto* link = dynamic_cast<CLinkShape*>(s);
    if (link->from() == bar_of(a) || link->to() == bar_of(a)) ++its_links;
  }
  ASSERT_GT(its_links, 0u);
  edit([&] { ASSERT_TRUE(store->delete_item(*a)); });
  EXPECT_EQ(row_of(a), -1);
  EXPECT_EQ(shapes_of(a, knob_template::bar).size(), 0u);
  EXPECT_EQ(shapes_of(a, knob_template::baseline).size(), 0u);
  // the links shown are those between the rows now in view (the row that
  // went made room for another), each between two bars in the drawing
  const std::set<const qItem*> expected = visible_links(*this, *store);
  std::set<const qItem*> shown;
  for (CShape* s : shapes_of(nullptr, knob_template::link)) {
    auto* link = dynamic_cast<CLinkShape*>(s);
    shown.insert(link->GetQItem());
    ASSERT_NE(link->from(), nullptr);
    ASSERT_NE(link->to(), nullptr);
    EXPECT_NE(link->from()->GetShapeManager(), nullptr);
    EXPECT_NE(link->to()->GetShapeManager(), nullptr);
  }
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(count(knob_template::bar), count(knob_template::baseline));
}

TEST_F(Gantt_column, TheSelectedBarFollowsTheTablesCurrentRow) {
  open();
  const auto* p = table.presenter();
  std::vector<int> rows;
  for (int r = 0; r < p->visible_rows(); ++r)
    if (!p->row(r).item.is_group_entry()) rows.push_back(r);
  ASSERT_GE(rows.size(), 2u);
  CDrawArea& area = container()->get_draw_area();
  table.set_current_row(table.top_row() + rows[0]);
  const qItem* first = p->row(rows[0]).item.item;
  EXPECT_TRUE(area.IsSelected(bar_of(first)));
  EXPECT_EQ(area.GetSelectionCount(), 1u);
  table.set_current_row(table.top_row() + rows[1]);
  EXPECT_FALSE(area.IsSelected(bar_of(first)));
  EXPECT_TRUE(area.IsSelected(bar_of(p->row(rows[1]).item.item)));
  EXPECT_EQ(area.GetSelectionCount(), 1u);
  EXPECT_TRUE(table.presenter()->is_row_selected(table.top_row() + rows[1]));
}

TEST_F(Gantt_column, TheSavedSelectionSelectsItsBarsAgainOnce) {
  holder.multi_select = "1";  // two bars stand for two selected rows
  open();
  const auto* p = table.presenter();
  std::vector<const qItem*> shown;
  for (int r = 0; r < p->visible_rows(); ++r)
    if (!p->row(r).item.is_group_entry() && bar_of(p->row(r).item.item)) shown.push_back(p->row(r).item.item);
  ASSERT_GE(shown.size(), 3u);
  CDrawArea& area = container()->get_draw_area();
  auto* selector = dynamic_cast<Gantt_selector*>(knob_gantt_selector());
  ASSERT_NE(selector, nullptr);
  ASSERT_TRUE(area.SelectShape(bar_of(shown[0]), select_flag::activate));
  ASSERT_TRUE(area.SelectShape(bar_of(shown[2]), select_flag::extend));
  selector->save_selection(&area);
  ASSERT_EQ(Gantt_selector::saved().pairs().size(), 2u);
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(bar_of(shown[1]), select_flag::activate));
  selector->restore_selection(&area);
  // the saved bars, and only they: not the one selected since, nor the baselines
  EXPECT_TRUE(area.IsSelected(bar_of(shown[0])));
  EXPECT_TRUE(area.IsSelected(bar_of(shown[2])));
  EXPECT_FALSE(area.IsSelected(bar_of(shown[1])));
  EXPECT_EQ(area.GetSelectionCount(), 2u);
  // the pairs found are consumed
  EXPECT_TRUE(Gantt_selector::saved().empty());
}

TEST_F(Gantt_column, ACollapsedGroupShowsItsActivitiesInLanesOfItsOwnRow) {
  open();
  const auto* p = table.presenter();
  ASSERT_TRUE(p->row(0).item.is_group_entry());
  std::vector<const qItem*> members;
  for (int r = 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
    members.push_back(p->row(r).item.item);
  ASSERT_GT(members.size(), 2u);
  // the second activity starts before the first ends: two lanes
  const q_date first_finish = members[0]->get_property_date("Finish");
  edit([&] {
    store->set_property(*const_cast<qItem*>(members[1]), "Start", Property_value(q_date{first_finish.days - 1}));
  });
  Index_cursor group = p->row(0).cursor;
  ASSERT_TRUE(table.contract()->data_set->collapse(group));
  ASSERT_TRUE(p->row(0).item.is_group_entry());
  const int height = p->row(0).height;
  EXPECT_GT(height, 450);
  std::set<std::int32_t> tops;
  for (const qItem* m : members) {
    CTimeLocBarShape* bar = bar_of(m);
    ASSERT_NE(bar, nullptr) << m->GetDisplayText();
    const Vu_rect r = bar->GetRect(nullptr, false);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, height);
    tops.insert(r.top);
  }
  EXPECT_EQ(tops.size(), 2u);
  // the headline, two lanes of bars, the baselines' lanes under them
  const std::int32_t baselines = (height - (60 + 250 + 60) - 2 * 400);
  EXPECT_GT(baselines, 0);
  EXPECT_EQ(baselines % 140, 0);
  // no two bars of one lane overlap by more than a unit
  for (const qItem* x : members)
    for (const qItem* y : members) {
      if (x == y) continue;
      const Vu_rect a = bar_of(x)->GetRect(nullptr, false), b = bar_of(y)->GetRect(nullptr, false);
      if (a.top == b.top) {
        EXPECT_TRUE(a.right - 1 <= b.left || b.right - 1 <= a.left);
      }
    }
  // expanded again, every bar is back in its own row
  Index_cursor again = p->row(0).cursor;
  ASSERT_TRUE(table.contract()->data_set->expand(again));
  for (const qItem* m : members) {
    const int row = row_of(m);
    ASSERT_GE(row, 0);
    EXPECT_EQ(bar_of(m)->GetRect(nullptr, false).top, row_top(row) + 50);
  }
}

TEST_F(Gantt_column, ScrollingKeepsOneBarPerShownActivityAndNoneForTheOthers) {
  holder.height = 3000;
  open();
  for (int page = 0; page < 6 && table.presenter()->page_down(); ++page) {
    const auto* p = table.presenter();
    std::size_t shown = 0;
    for (int r = 0; r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry()) {
        ++shown;
        ASSERT_NE(bar_of(p->row(r).item.item), nullptr);
        EXPECT_EQ(bar_of(p->row(r).item.item)->GetRect(nullptr, false).top, row_top(r) + 50);
      }
    EXPECT_EQ(count(knob_template::bar), shown);
  }
}

}  // namespace

namespace {

// What project code answers is an item only when it is an object: a number or
// a numeric text, even one that spells an item's address, is never taken as one.
TEST_F(Gantt_column, OnlyAnObjectAnsweredByProjectCodeIsTakenAsAnItem) {
  open();
  qItem* road = item("Road");
  basic_value content;
  ASSERT_TRUE(knob_evaluate(gantt_content_expression, road, content));
  ASSERT_NE(result_item(content), nullptr);
  const auto address = reinterpret_cast<std::intptr_t>(result_item(content));
  for (const basic_value& v :
       {basic_value::from_int(address), basic_value::from_number(static_cast<double>(address)),
        basic_value::from_string(std::to_string(address)), basic_value::nothing(), basic_value()})
    EXPECT_EQ(result_item(v), nullptr);
}

}  // namespace

namespace {

// The drawing of the column along time: from the earliest bar (the time origin
// at the latest) to a week after the last one, never narrower than its cells;
// the draw origin is shown at the cells' left and kept within the drawing.
TEST_F(Gantt_column, TheAreaShowsTheDrawingFromItsOriginWithinTheBarsExtent) {
  open();
  Graphics_container* c = container();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->get_id(), static_cast<std::int32_t>(item("Road")->GetId().number));
  CTimeLocShapeManager* m = manager();
  std::int32_t first = 0, last = 0;
  for (CShape* s = m->get_first(); s; s = m->get_next(s))
    if (dynamic_cast<CTimeLocBarShape*>(s)) {
      const Vu_rect r = s->GetRect(nullptr, false);
      first = std::min(first, r.left);
      last = std::max(last, r.right);
    }
  ASSERT_GT(last, 0);
  const std::int32_t week = static_cast<std::int32_t>(m->logical_per_minute() * 1440.0 * 7);
  CDrawArea& area = c->get_draw_area();
  struct Case {
    const char* name;
    std::int32_t width;  // pixels of the cells
    std::int32_t origin, shown;
    bool at_end;  // shown from the drawing's end less the cells' width
  } cases[] = {{"at the start", 200, 0, 0, false},
               {"scrolled", 200, 3000, 3000, false},
               {"before the drawing", 200, first - 5000, first, false},
               {"past its end", 200, last + 50000, 0, true},
               {"cells wider than the drawing", 4000, 3000, first, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    c->set_draw_origin({k.origin, 77});
    Table_graphics::map_area(*c, {100, 40, 100 + k.width, 400}, 40, 100, 96);
    const Vu_rect d = area.GetLogDrawingRect();
    const std::int32_t visible = area.pixels_to_logical(k.width);
    EXPECT_EQ(d.left, first);
    EXPECT_EQ(d.right, std::max(last + week, first + visible));
    const std::int32_t shown = k.at_end ? d.right - visible : k.shown;
    EXPECT_EQ(c->get_draw_origin(), (Vu_point{shown, 0}));
    EXPECT_EQ(area.GetLogTopLeft(), c->get_draw_origin());
    // a point of the cells' left edge is the origin's time
    EXPECT_EQ(area.Medium2AreaLP(Vu_point{100, 40}).x, shown);
  }
}

// Rows scrolled take the bars of the rows that leave the window with them;
// the time the chart shows stays where it was, at the drawing's start or at
// its end, until the chart itself is scrolled along time.
TEST_F(Gantt_column, ScrollingTheRowsAwayFromTheOutermostBarLeavesTheTimeShown) {
  open();
  Graphics_container* c = container();
  ASSERT_NE(c, nullptr);
  // the first activity starts before the time origin and ends long after the others
  qItem* outer = nullptr;
  for (int r = 0; r < table.presenter()->visible_rows() && !outer; ++r)
    if (!table.presenter()->row(r).item.is_group_entry()) outer = table.presenter()->row(r).item.item;
  ASSERT_NE(outer, nullptr);
  const q_date start = outer->get_property_date("Start"), finish = outer->get_property_date("Finish");
  const vq_date origin_day = manager()->logical_to_time(0);
  edit([&] {
    store->set_property(*outer, "Start", Property_value(q_date{vq_date_to_serial(origin_day) - 3}));
    store->set_property(*outer, "Finish", Property_value(q_date{finish.days + 300}));
  });
  const int outer_row = row_of(outer);
  ASSERT_GE(outer_row, 0);
  CDrawArea& area = c->get_draw_area();
  const Vu_rect cells{100, 40, 300, 400};
  const std::int32_t visible = area.pixels_to_logical(cells.width());
  // the bars' drawing without the outer one, as the rows below it give it
  const auto bars_extent = [&] {
    std::int32_t first = 0, last = 0;
    for (CShape* s = manager()->get_first(); s; s = manager()->get_next(s))
      if (dynamic_cast<CTimeLocBarShape*>(s)) {
        const Vu_rect r = s->GetRect(nullptr, false);
        first = std::min(first, r.left);
        last = std::max(last, r.right);
      }
    return std::make_pair(first, last + static_cast<std::int32_t>(manager()->logical_per_minute() * 1440.0 * 7));
  };
  struct Case {
    const char* name;
    std::int32_t origin;  // set before the first mapping
  } cases[] = {{"at the start", -1000000}, {"at the end", 100000000}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    table.scroll_to(0);
    ASSERT_NE(bar_of(outer), nullptr);
    c->set_draw_origin({k.origin, 0});
    Table_graphics::map_area(*c, cells, 40, 100, 96);
    const std::int32_t shown = c->get_draw_origin().x;
    const Vu_rect whole = area.GetLogDrawingRect();
    EXPECT_EQ(shown, k.origin < 0 ? whole.left : whole.right - visible);
    EXPECT_LT(whole.left, 0);
    // the rows scroll past the outer activity's row: its bar goes
    table.scroll_to(outer_row + 1);
    ASSERT_EQ(bar_of(outer), nullptr);
    const auto [first, last] = bars_extent();
    ASSERT_TRUE(shown < first || shown > last - visible) << "the other bars' drawing holds the time shown";
    Table_graphics::map_area(*c, cells, 40, 100, 96);
    EXPECT_EQ(c->get_draw_origin().x, shown);
    EXPECT_EQ(area.Medium2AreaLP(Vu_point{100, 40}).x, shown);
    const Vu_rect d = area.GetLogDrawingRect();
    EXPECT_LE(d.left, shown);
    EXPECT_GE(d.right, shown + visible);
    // scrolled along time into the bars left: the drawing is theirs again
    c->set_draw_origin({std::max(first, std::min(3000, last - visible)), 0});
    Table_graphics::map_area(*c, cells, 40, 100, 96);
    EXPECT_EQ(area.GetLogDrawingRect().left, first);
    EXPECT_EQ(area.GetLogDrawingRect().right, std::max(last, first + visible));
  }
  edit([&] {
    store->set_property(*outer, "Start", Property_value(start));
    store->set_property(*outer, "Finish", Property_value(finish));
  });
}

// A chart built again over the same item (a refresh) is shown from where it
// was scrolled to.
TEST_F(Gantt_column, ARefreshedChartKeepsItsDrawOrigin) {
  open();
  ASSERT_NE(container(), nullptr);
  container()->set_draw_origin({1234, 0});
  table.detach();
  open();
  ASSERT_NE(container(), nullptr);
  EXPECT_EQ(container()->get_draw_origin().x, 1234);
  table.detach();
  table.graphics().forget_origins();
  open();
  EXPECT_EQ(container()->get_draw_origin().x, 0);
}

}  // namespace
