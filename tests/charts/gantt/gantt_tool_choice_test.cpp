// The tool chosen for the Gantt columns' left button: which tools are
// offered, what the areas' tool expression answers, and the menu entries.
#include <gtest/gtest.h>

#include <vector>

#include "charts/gantt/gantt_tools.h"
#include "spreadsheet/knobs/gantt_tool_choice.h"
#include "spreadsheet/window/spreadsheet_frame.h"

namespace {

// Both tests work on one shared instance, so a tool chosen in one would still be chosen when the
// next begins; the reset in TearDown keeps them independent of their order.
class Gantt_tool_choosing : public ::testing::Test {
protected:
  void SetUp() override { register_gantt_tools(); }
  void TearDown() override { choice.reset(); }
  // What an area's tool expression gives: the tool number, 0 for none.
  std::int32_t answered(std::string_view expression = Gantt_tool_choice::expression) {
    // A refused expression and an answer of 0 both come out as 0 here, so a caller that expects 0
    // cannot tell which of the two happened.
    variant v;
    return choice.evaluate(expression, v) ? v.to_long() : 0;
  }
  Gantt_tool_choice& choice = Gantt_tool_choice::instance();
};

TEST_F(Gantt_tool_choosing, OnlyAnOfferedToolIsChosenAndThePointerLeavesTheAreasOwnTool) {
  const std::vector<Gantt_tool_entry> offered = choice.entries();
  ASSERT_GE(offered.size(), 2u);
  EXPECT_EQ(offered[0], (Gantt_tool_entry{gantt_tool_id::pointer, "Pointer", true}));
  EXPECT_EQ(offered[1], (Gantt_tool_entry{gantt_tool_id::insert_activity, "Insert activity", false}));
  struct Case {
    std::int32_t id;
    bool taken;
    std::int32_t chosen, answered;
  };
  // The rows run in order on the same choice, and a refused id leaves what an earlier row chose:
  // 4711 comes after the insert tool and still answers it, while the last row's 0 comes after the
  // pointer and answers 0.
  const Case cases[] = {
      {gantt_tool_id::insert_activity, true, gantt_tool_id::insert_activity, gantt_tool_id::insert_activity},
      {4711, false, gantt_tool_id::insert_activity, gantt_tool_id::insert_activity},  // unknown: unchanged
      {60505, false, gantt_tool_id::insert_activity, gantt_tool_id::insert_activity},
      {gantt_tool_id::pointer, true, gantt_tool_id::pointer, 0},  // the area's own pointer
      {0, false, gantt_tool_id::pointer, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(choice.choose(c.id), c.taken);
    EXPECT_EQ(choice.chosen(), c.chosen);
    EXPECT_EQ(answered(), c.answered);
  }
  // any other expression is not the choice's
  ASSERT_TRUE(choice.choose(gantt_tool_id::insert_activity));
  // The insert tool is chosen at this point, so the 0 comes from the expression and not from the
  // pointer being chosen.
  EXPECT_EQ(answered("settings.Graphics.SelectedToolTemplateId"), 0);
}

TEST_F(Gantt_tool_choosing, TheMenuChecksTheChosenToolAfterASeparatorAndOffersNothingWithOneTool) {
  ASSERT_TRUE(choice.choose(gantt_tool_id::insert_activity));
  const std::vector<Sheet_menu_entry> menu = sheet_graphics_tool_menu(choice.entries());
  ASSERT_GE(menu.size(), 3u);
  EXPECT_EQ(menu[0].id, sheet_command::separator);
  EXPECT_EQ(menu[1], (Sheet_menu_entry{gantt_tool_id::pointer, "Pointer", false}));
  EXPECT_EQ(menu[2], (Sheet_menu_entry{gantt_tool_id::insert_activity, "Insert activity", true}));
  // A single entry gives an empty menu, without even the separator, although that entry is marked
  // as chosen.
  EXPECT_TRUE(sheet_graphics_tool_menu({{gantt_tool_id::pointer, "Pointer", true}}).empty());
  EXPECT_TRUE(sheet_graphics_tool_menu({}).empty());
}

}  // namespace
