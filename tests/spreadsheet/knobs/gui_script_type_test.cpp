// The desktop's "GUI" object in the project's Basic: its selection members
// find the Gantt column's drawing area by the item it shows and have the
// Gantt selector keep and restore that area's selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/vudure/draw_area.h"
#include "platform/vudure/doc_item.h"
#include "spreadsheet/knobs/gantt_selector.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/knobs/gui_script_type.h"
#include "spreadsheet/presentation/presentation_script.h"
#include "spreadsheet/presentation/presenter.h"
#include "support/gantt_table.h"

using namespace kernel;
using gantt_test::Gantt_table;

namespace {

// An area owned by something that is no item communicator.
class Foreign_owner final : public Doc_item {
public:
  explicit Foreign_owner(qItem* item) : m_item(item) {}
  [[nodiscard]] qItem* GetQItem() const override { return m_item; }

private:
  qItem* m_item;
};
class Foreign_area final : public CDrawArea {
public:
  explicit Foreign_area(const Doc_item* owner) : m_owner(owner) {}
  [[nodiscard]] const Doc_item* GetOwner() const noexcept override { return m_owner; }

private:
  const Doc_item* m_owner;
};

class Gui_selection : public Gantt_table {
public:
  void TearDown() override {
    Gantt_selector::saved().clear();
    Gantt_table::TearDown();
  }
  // Basic's "dac" holds the item the Gantt column's area shows, "other" an
  // activity, which no area shows.
  void set_items() {
    ASSERT_NE(interpreter.object_binder(), nullptr);
    interpreter.SetValue("dac", basic_value::from_object(interpreter.object_binder()->bind(*container()->get_item())));
    interpreter.SetValue("other", basic_value::from_object(interpreter.object_binder()->bind(*const_cast<qItem*>(shown_bars().at(0)))));
  }
  std::vector<const qItem*> shown_bars() {
    std::vector<const qItem*> shown;
    const auto* p = table.presenter();
    for (int r = 0; r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry() && bar_of(p->row(r).item.item)) shown.push_back(p->row(r).item.item);
    return shown;
  }
};

TEST_F(Gui_selection, StoreAndRestoreSelectionKeepTheBarsOfTheAreaShowingTheItem) {
  holder.multi_select = "1";
  open();
  CDrawArea& area = container()->get_draw_area();
  ASSERT_NO_FATAL_FAILURE(set_items());
  EXPECT_EQ(draw_area_showing(container()->get_item()), &area);
  const auto shown = shown_bars();
  ASSERT_GE(shown.size(), 3u);
  ASSERT_TRUE(area.SelectShape(bar_of(shown[0]), select_flag::activate));
  ASSERT_TRUE(area.SelectShape(bar_of(shown[2]), select_flag::extend));
  interpreter.Evaluate("gui.StoreSelection(dac)");
  EXPECT_EQ(Gantt_selector::saved().pairs().size(), 2u);
  area.UnselectAll(false);
  ASSERT_TRUE(area.SelectShape(bar_of(shown[1]), select_flag::activate));
  // an item no area shows: nothing happens
  interpreter.Evaluate("gui.RestoreSelection(other)");
  EXPECT_TRUE(area.IsSelected(bar_of(shown[1])));
  interpreter.Evaluate("gui.RestoreSelection(dac)");
  EXPECT_TRUE(area.IsSelected(bar_of(shown[0])));
  EXPECT_TRUE(area.IsSelected(bar_of(shown[2])));
  EXPECT_FALSE(area.IsSelected(bar_of(shown[1])));
  // a request for after the refresh marks the area; the refresh consumes it
  EXPECT_FALSE(area.pending_selection());
  interpreter.Evaluate("gui.RequestRestoreSelectionAfterRefresh(dac)");
  EXPECT_TRUE(area.pending_selection());
  knob()->process_change_list(0, nullptr, nullptr, 1);
  EXPECT_FALSE(area.pending_selection());
}

TEST_F(Gui_selection, AnAreaOwnedByNoItemCommunicatorEndsTheSearch) {
  Foreign_owner owner(nullptr);
  Foreign_area before_owner(nullptr);  // no owner: passed over
  auto foreign = std::make_unique<Foreign_area>(&owner);
  open();
  ASSERT_NO_FATAL_FAILURE(set_items());
  const std::vector<CDrawArea*> areas = all_draw_areas();
  const auto at = [&](const CDrawArea* a) { return std::find(areas.begin(), areas.end(), a) - areas.begin(); };
  ASSERT_LT(at(foreign.get()), at(&container()->get_draw_area()));
  EXPECT_EQ(draw_area_showing(container()->get_item()), nullptr);
  CDrawArea& area = container()->get_draw_area();
  const auto shown = shown_bars();
  ASSERT_FALSE(shown.empty());
  ASSERT_TRUE(area.SelectShape(bar_of(shown[0]), select_flag::activate));
  interpreter.Evaluate("gui.StoreSelection(dac)");
  EXPECT_TRUE(Gantt_selector::saved().empty());
  // once it is gone its entry is empty and the area is found
  foreign.reset();
  EXPECT_EQ(draw_area_showing(container()->get_item()), &area);
  interpreter.Evaluate("gui.StoreSelection(dac)");
  EXPECT_EQ(Gantt_selector::saved().pairs().size(), 1u);
}

// The Gantt column of a presentation as Basic sets its width and reads the
// width of its sheet.
TEST_F(Gui_selection, GraphicColumnWidthAndLogicalGraphicsWidth) {
  open();
  interpreter.SetValue("p", basic_value::from_object(table.presentation_object()));
  const Column_preset_definition* preset = table.presenter()->column_preset();
  ASSERT_NE(preset, nullptr);
  int gantt = -1;
  for (std::size_t i = 0; i < preset->columns.size() && gantt < 0; ++i)
    if (preset->columns[i].type == Cell_type::graphics) gantt = static_cast<int>(i);
  ASSERT_GE(gantt, 0);
  const auto width = [&] { return preset->columns[static_cast<std::size_t>(gantt)].width; };
  interpreter.Evaluate("p.SetGraphicColumnWidth(9000)");
  EXPECT_EQ(width(), 9000);
  // the sheet in HIMETRIC: its width with time along x, else its height
  ASSERT_NE(manager(), nullptr);
  manager()->set_user_sheet_size({25000, 3000});
  manager()->SetHorzAxeMode(axis_mode::time_horizontal);
  EXPECT_EQ(interpreter.Evaluate("p.GetLogicalGaphicsWidth()").to_long(), 25000);
  manager()->SetHorzAxeMode(axis_mode::location_vertical);
  EXPECT_EQ(interpreter.Evaluate("p.GetLogicalGaphicsWidth()").to_long(), 3000);
  // with the graphic column hidden nothing is set
  table.presenter()->column_preset()->columns[static_cast<std::size_t>(gantt)].visible = false;
  interpreter.Evaluate("p.SetGraphicColumnWidth(4000)");
  EXPECT_EQ(width(), 9000);
  EXPECT_THROW(interpreter.Evaluate("p.SetGraphicColumnWidth()"), basic_exeption);
}

// A table without graphic column: nothing to set, a width of 0.
TEST_F(Gui_selection, NoGraphicColumnNoGraphicsWidth) {
  open("Activities by location");
  interpreter.SetValue("p", basic_value::from_object(table.presentation_object()));
  const Column_preset_definition* preset = table.presenter()->column_preset();
  ASSERT_NE(preset, nullptr);
  std::vector<std::int32_t> before;
  for (const auto& c : preset->columns) before.push_back(c.width);
  interpreter.Evaluate("p.SetGraphicColumnWidth(9000)");
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(preset->columns[i].width, before[i]);
  EXPECT_EQ(interpreter.Evaluate("p.GetLogicalGaphicsWidth()").to_long(), 0);
}

// "ResetSplitGridScrollbars" runs what the shell installs for the active
// page's time-location grid, once a call; with nothing installed it does nothing.
int g_resets = 0;
TEST_F(Gui_selection, ResetSplitGridScrollbarsRunsTheInstalledReset) {
  open("Activities by location");
  set_split_grid_reset(nullptr);
  interpreter.Evaluate("gui.ResetSplitGridScrollbars()");
  g_resets = 0;
  set_split_grid_reset([] { ++g_resets; });
  interpreter.Evaluate("gui.ResetSplitGridScrollbars()");
  interpreter.Evaluate("gui.ResetSplitGridScrollbars()");
  EXPECT_EQ(g_resets, 2);
  set_split_grid_reset(nullptr);
}

// The two switches of the kernel's tree-data collector: each sets it the
// same way however often it runs, and takes no arguments.
TEST_F(Gui_selection, SwitchingSupertreesOffAndOnRaisesAndLowersTheCollectorSwitch) {
  open("Activities by location");
  set_tree_data_collector_flag(false);
  struct Step {
    const char* statement;
    bool raised;
  } steps[] = {
      {"gui.SwitchOffSupertrees()", true},
      {"gui.SwitchOffSupertrees()", true},
      {"gui.SwitchOnSupertrees()", false},
      {"gui.SwitchOnSupertrees()", false},
      {"gui.SwitchOffSupertrees()", true},
  };
  for (const Step& s : steps) {
    interpreter.Evaluate(s.statement);
    EXPECT_EQ(tree_data_collector_flag(), s.raised) << s.statement;
  }
  EXPECT_THROW(interpreter.Evaluate("gui.SwitchOnSupertrees(1)"), basic_exeption);
  EXPECT_TRUE(tree_data_collector_flag()) << "a refused call changes nothing";
  set_tree_data_collector_flag(false);
}

}  // namespace
