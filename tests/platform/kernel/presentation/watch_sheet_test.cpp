// The debugger's watch list as a kernel sheet: its rows follow the session's
// watches, and edits of the expression column add, change and remove them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/watch_sheet.h"

namespace {

using kernel::Watch_sheet;

const char* const source = R"(Function Twice(x)
  Dim y
  y = x * 2
  Twice = y
End Function
)";

struct Looking_loop : Basic_break_loop {
  std::function<void(Basic_debug_session&)> look;
  debug_command wait_for_command(Basic_debug_session& s) override {
    if (look) look(s);
    look = nullptr;
    return debug_command::go;
  }
};

std::string text(const Watch_sheet& sheet, int x, int y) {
  const variant v = sheet.GetCellValue(x, y);
  const vq_string* s = v.GetString();
  return s ? std::string(s->view()) : std::string();
}

std::vector<std::string> expressions(const Watch_sheet& sheet) {
  std::vector<std::string> out;
  for (int y = 1; y <= sheet.GetMaxCellY(); ++y) out.push_back(text(sheet, Watch_sheet::expression_column, y));
  return out;
}

std::uint32_t value_colour(Watch_sheet& sheet, int y) {
  const kernel::iSpreadsheet_attr_data* a = sheet.GetCellAttribs(Watch_sheet::value_column, y, false);
  return a ? a->GetFontColor() : 0u;
}

class WatchSheet : public ::testing::Test {
protected:
  void SetUp() override { vi.runtime().load_module("Calc", source); }
  // Runs Twice(5) stopped at line 4 (y is 10 there) with `look` at the stop.
  void at_stop(std::function<void(Basic_debug_session&)> look) {
    loop.look = std::move(look);
    vi.runtime().set_breakpoint("Calc", 4);
    std::vector<basic_value> args{basic_value::from_int(5)};
    (void)vi.runtime().call("Twice", args);
    ASSERT_EQ(loop.look, nullptr) << "the run never stopped";
  }
  Viz_interpreter vi;
  Looking_loop loop;
  Basic_debug_session session{vi, loop};
};

TEST_F(WatchSheet, AnEmptyListIsOneBlankRowUnderTwoTitledColumnsTheValuesReadOnly) {
  Watch_sheet sheet(session);
  EXPECT_EQ(sheet.GetMaxCellX(), 2);
  EXPECT_EQ(sheet.GetMaxCellY(), 1);
  EXPECT_EQ(sheet.GetColumnName(1), "Expression");
  EXPECT_EQ(sheet.GetColumnName(2), "Value");
  EXPECT_EQ(text(sheet, 1, 1), "");
  EXPECT_EQ(sheet.GetActiveRangeBottom(), 1);
  ASSERT_NE(sheet.AccessColAttribs(1), nullptr);
  EXPECT_TRUE(sheet.AccessColAttribs(1)->IsReadOnly());
  EXPECT_EQ(sheet.AccessColAttribs(0), nullptr) << "expressions are typed";
}

TEST_F(WatchSheet, TypingAddsChangesAndRemovesWatchesValuedAtOnceInTheStoppedFrame) {
  at_stop([](Basic_debug_session& s) {
    Watch_sheet sheet(s);
    int changes = 0;
    sheet.on_changed = [&] { ++changes; };
    // into the blank row: a new watch, valued, and a new blank row under it
    EXPECT_EQ(sheet.OnStopEdit(1, 1, variant("y")), 1);
    EXPECT_EQ(expressions(sheet), (std::vector<std::string>{"y", ""}));
    EXPECT_EQ(text(sheet, 2, 1), "10");
    EXPECT_EQ(sheet.OnStopEdit(1, 2, variant("  x + 1 ")), 1);
    EXPECT_EQ(expressions(sheet), (std::vector<std::string>{"y", "x + 1", ""}));
    EXPECT_EQ(text(sheet, 2, 2), "6");
    EXPECT_EQ(sheet.GetActiveRangeBottom(), 3) << "the range ends at the blank row";
    EXPECT_EQ(sheet.GetActiveRangeRight(), 2);
    // typed over a watch: changed and valued again
    EXPECT_EQ(sheet.OnStopEdit(1, 1, variant("y * 3")), 1);
    EXPECT_EQ(text(sheet, 2, 1), "30");
    EXPECT_EQ(s.watches()[0].expression, "y * 3");
    // emptied: removed
    EXPECT_EQ(sheet.OnStopEdit(1, 1, variant(" ")), 1);
    EXPECT_EQ(expressions(sheet), (std::vector<std::string>{"x + 1", ""}));
    EXPECT_EQ(text(sheet, 2, 1), "6");
    EXPECT_EQ(changes, 4);
    // nothing typed into the blank row adds nothing
    EXPECT_EQ(sheet.OnStopEdit(1, 2, variant("")), 1);
    EXPECT_EQ(s.watches().size(), 1u);
    EXPECT_EQ(changes, 4);
  });
}

TEST_F(WatchSheet, AWatchThatFailsShowsWhyInRedAndTheColourFollowsTheRowsPlace) {
  at_stop([](Basic_debug_session& s) {
    Watch_sheet sheet(s);
    sheet.OnStopEdit(1, 1, variant("nosuch +"));
    sheet.OnStopEdit(1, 2, variant("x"));
    ASSERT_TRUE(s.watches()[0].failed);
    EXPECT_EQ(text(sheet, 2, 1), s.watches()[0].value);
    EXPECT_FALSE(text(sheet, 2, 1).empty()) << "the reason is shown";
    EXPECT_EQ(value_colour(sheet, 1), Watch_sheet::failed_colour);
    EXPECT_EQ(value_colour(sheet, 2), 0u);
    // the failed one goes: the good one takes its place, in black
    sheet.OnStopEdit(1, 1, variant(""));
    EXPECT_EQ(text(sheet, 1, 1), "x");
    EXPECT_EQ(value_colour(sheet, 1), 0u);
  });
}

TEST_F(WatchSheet, DeleteRemovesTheFocusedWatchOnlyWithoutModifiersAndNeverTheBlankRow) {
  session.add_watch("a");
  session.add_watch("b");
  Watch_sheet sheet(session);
  int changes = 0;
  sheet.on_changed = [&] { ++changes; };
  struct Case {
    int key, mods, row, answer;
    std::vector<std::string> after;
  };
  const std::vector<Case> cases{
      {0x2E, kernel::sheet_mod_shift, 1, 0, {"a", "b", ""}},  // Shift+Delete is not Delete
      {0x41, 0, 1, 0, {"a", "b", ""}},                         // another key
      {0x2E, 0, 3, 0, {"a", "b", ""}},                         // the blank row
      {0x2E, 0, 1, 1, {"b", ""}},
      {0x2E, 0, 1, 1, {""}},
      {0x2E, 0, 1, 0, {""}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(sheet.OnKeyDown(1, c.row, c.key, c.mods), c.answer) << c.key << " on row " << c.row;
    EXPECT_EQ(expressions(sheet), c.after);
  }
  EXPECT_EQ(changes, 2);
  // a value cell's edit is not the sheet's to take
  EXPECT_EQ(sheet.OnStopEdit(2, 1, variant("x")), 0);
}

}  // namespace
