// Selection in the Gantt column of the sample's activity table: rows selected
// in the table mark their bars, bars selected in the drawing select their
// rows, and a selection of several rows keeps through a refresh of the table
// and through a change of the store.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "support/gantt_table.h"

using namespace kernel;
using gantt_test::Gantt_table;

namespace {

class Gantt_selection : public Gantt_table {
public:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Gantt_table::SetUp());
    holder.multi_select = "1";
  }
  void TearDown() override {
    focus_activator.reset();
    Gantt_table::TearDown();
  }
  // The activities with rows and bars in the window, in row order.
  std::vector<const qItem*> shown_activities() {
    std::vector<const qItem*> out;
    const auto* p = table.presenter();
    for (int r = 0; r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry() && bar_of(p->row(r).item.item)) out.push_back(p->row(r).item.item);
    return out;
  }
  long table_row(const qItem* item) { return table.top_row() + row_of(item); }
  // A store change: the activity finishes two days later.
  void move_finish(const qItem* activity) {
    qItem* a = const_cast<qItem*>(activity);
    const q_date finish = a->get_property_date("Finish");
    edit([&] { store->set_property(*a, "Finish", Property_value(q_date{finish.days + 2})); });
  }
  // Rows clicked in the table: the first plainly, the others with Ctrl.
  void select_rows(const std::vector<const qItem*>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) table.presenter()->set_current_row(table_row(items[i]), i > 0);
  }
  // Both sides agree: exactly these bars are selected and exactly these rows.
  void expect_selected(const std::vector<const qItem*>& items, const std::vector<const qItem*>& all) {
    CDrawArea& area = container()->get_draw_area();
    for (const qItem* a : all) {
      const bool want = std::find(items.begin(), items.end(), a) != items.end();
      ASSERT_GE(row_of(a), 0) << a->GetDisplayText();
      EXPECT_EQ(area.IsSelected(bar_of(a)), want) << "bar of " << a->GetDisplayText();
      EXPECT_EQ(table.presenter()->is_row_selected(table_row(a)), want) << "row of " << a->GetDisplayText();
      EXPECT_EQ(table.selection_set()->is_selected(*a), want) << "selection of " << a->GetDisplayText();
    }
    EXPECT_EQ(area.GetSelectionCount(), items.size());
  }
};

TEST_F(Gantt_selection, RowsSelectedTogetherMarkTheirBarsAndACtrlClickTakesOneAway) {
  open();
  const auto shown = shown_activities();
  ASSERT_GE(shown.size(), 4u);
  select_rows({shown[0], shown[1], shown[3]});
  expect_selected({shown[0], shown[1], shown[3]}, shown);
  // Ctrl on a selected row unselects it and its bar only
  table.presenter()->set_current_row(table_row(shown[1]), true);
  expect_selected({shown[0], shown[3]}, shown);
  // a plain click starts again
  table.presenter()->set_current_row(table_row(shown[2]));
  expect_selected({shown[2]}, shown);
}

// A collapsed group's row replacing the selection selects every bar folded
// under it, those selected before too.
TEST_F(Gantt_selection, ACollapsedGroupToldOfItsSelectionSelectsItsFoldedBars) {
  open();
  auto* p = table.presenter();
  ASSERT_TRUE(p->row(0).item.is_group_entry());
  std::vector<const qItem*> members;
  for (int r = 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
    members.push_back(p->row(r).item.item);
  ASSERT_GE(members.size(), 2u);
  Index_cursor group = p->row(0).cursor;
  ASSERT_TRUE(table.contract()->data_set->collapse(group));
  CDrawArea& area = container()->get_draw_area();
  // one of them selected before
  container()->mark_shape_as_selected(bar_of(members[0]), true);
  Index_cursor at = p->row(0).cursor;
  EXPECT_TRUE(knob()->on_row_selection_changed(at, 0));
  for (const qItem* m : members) EXPECT_TRUE(area.IsSelected(bar_of(m))) << m->GetDisplayText();
}

// The table tells the knob of a row before it marks it: a row marked
// already is being taken away, whether the selection is replaced (0) or
// added to (1); an unmarked one is being selected.
TEST_F(Gantt_selection, TheKnobSelectsAnUnmarkedRowsBarAndUnselectsAMarkedOnesWhateverTheFlag) {
  const struct {
    bool marked;
    int flag;
    bool selected_after;
  } cases[] = {{false, 0, true}, {true, 0, false}, {false, 1, true}, {true, 1, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "marked " << c.marked << ", flag " << c.flag);
    open();
    const auto shown = shown_activities();
    ASSERT_GE(shown.size(), 3u);
    const qItem* a = shown[1];
    if (c.marked) {
      select_rows({a});
      ASSERT_TRUE(table.presenter()->is_row_selected(table_row(a)));
      ASSERT_TRUE(container()->get_draw_area().IsSelected(bar_of(a)));
    }
    Index_cursor at = table.presenter()->row(row_of(a)).cursor;
    EXPECT_EQ(knob()->on_row_selection_changed(at, c.flag), c.selected_after);
    EXPECT_EQ(container()->get_draw_area().IsSelected(bar_of(a)), c.selected_after);
    table.detach();
  }
}

// The rows folded under a collapsed group: a replacing notice selects them
// all, an added one selects those not marked and takes the marked ones away.
TEST_F(Gantt_selection, AnAddedNoticeOnACollapsedGroupTakesItsMarkedFoldedRowsAway) {
  for (const int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    open();
    auto* p = table.presenter();
    ASSERT_TRUE(p->row(0).item.is_group_entry());
    std::vector<const qItem*> members;
    for (int r = 1; r < p->visible_rows() && !p->row(r).item.is_group_entry(); ++r)
      members.push_back(p->row(r).item.item);
    ASSERT_GE(members.size(), 3u);
    // the first two marked in the table, the rest not
    select_rows({members[0], members[1]});
    Index_cursor group = p->row(0).cursor;
    ASSERT_TRUE(table.contract()->data_set->collapse(group));
    Index_cursor at = p->row(0).cursor;
    knob()->on_row_selection_changed(at, flag);
    CDrawArea& area = container()->get_draw_area();
    for (std::size_t i = 0; i < members.size(); ++i)
      EXPECT_EQ(area.IsSelected(bar_of(members[i])), flag == 0 || i >= 2) << members[i]->GetDisplayText();
    table.detach();
  }
}

// What rebuilds the rows, and what must not cut a selection of several rows.
struct Rebuild {
  const char* name;
  std::function<void(Gantt_selection&, const std::vector<const qItem*>&)> run;
};

TEST_F(Gantt_selection, ASelectionOfSeveralRowsKeepsThroughEveryRebuild) {
  const Rebuild rebuilds[] = {
      {"refresh", [](Gantt_selection& t, const auto&) { t.table.refresh(); }},
      {"two refreshes",
       [](Gantt_selection& t, const auto&) {
         t.table.refresh();
         t.table.refresh();
       }},
      {"finish date of a selected activity", [](Gantt_selection& t, const auto& shown) { t.move_finish(shown[0]); }},
      {"finish date of an unselected activity", [](Gantt_selection& t, const auto& shown) { t.move_finish(shown[1]); }},
  };
  for (const Rebuild& rebuild : rebuilds) {
    SCOPED_TRACE(rebuild.name);
    open();
    const auto shown = shown_activities();
    ASSERT_GE(shown.size(), 4u);
    const std::vector<const qItem*> chosen{shown[0], shown[2], shown[3]};
    select_rows(chosen);
    expect_selected(chosen, shown);
    ASSERT_NO_FATAL_FAILURE(rebuild.run(*this, shown));
    expect_selected(chosen, shown);
    // and the table goes on from there: Ctrl takes one away
    table.presenter()->set_current_row(table_row(shown[2]), true);
    expect_selected({shown[0], shown[3]}, shown);
    table.detach();
  }
}

}  // namespace
