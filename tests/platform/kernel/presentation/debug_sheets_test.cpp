// The debugger's lists as kernel sheets in variables of the virtual machine:
// each variable numbers its sheet, the sheets follow the stop, the chosen
// frame and the two watch lists, and the variables go with the sheets.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/presentation/debug_sheets.h"
#include "platform/kernel/presentation/sheet_handles.h"

namespace {

using kernel::Debug_sheets;
namespace names = kernel::debug_sheet_names;

const char* const source = R"(Dim Count
Function Twice(x)
  Dim y
  y = x * 2
  Count = Count + 1
  Twice = y
End Function
Function Outer(a)
  Outer = Twice(a + 1)
End Function
)";

// Stands in for the debugger's window: at the first stop it runs look once while the program is
// held, then lets the program go on.
struct Looking_loop : Basic_break_loop {
  std::function<void(Basic_debug_session&)> look;
  debug_command wait_for_command(Basic_debug_session& s) override {
    if (look) look(s);
    // Clearing it keeps a later stop from looking again, and at_stop reads the null as the sign
    // that a stop took place.
    look = nullptr;
    return debug_command::go;
  }
};

// An empty cell reads as "", a string as it stands, and another value through its own formatting,
// so expected rows can be written as plain text.
std::string text(const kernel::iSpreadsheet& sheet, int x, int y) {
  const variant v = sheet.GetCellValue(x, y);
  if (const vq_string* s = v.GetString()) return std::string(s->view());
  return v.GetTypeCode() == variant::vt_empty ? std::string() : std::string(v.to_string().c_str());
}

// Every row as its cells joined with "|".
std::vector<std::string> rows(const kernel::iSpreadsheet& sheet) {
  std::vector<std::string> out;
  // Cells are counted from 1 in both directions, and the maximum is itself a valid row or column.
  for (int y = 1; y <= sheet.GetMaxCellY(); ++y) {
    std::string row;
    for (int x = 1; x <= sheet.GetMaxCellX(); ++x) row += (x > 1 ? "|" : "") + text(sheet, x, y);
    out.push_back(row);
  }
  return out;
}

class DebugSheets : public ::testing::Test {
protected:
  void SetUp() override { vi.runtime().load_module("Calc", source); }
  void at_stop(std::function<void(Basic_debug_session&)> look) {
    loop.look = std::move(look);
    vi.runtime().set_breakpoint("Calc", 5);
    std::vector<basic_value> args{basic_value::from_int(4)};
    (void)vi.runtime().call("Outer", args);
    ASSERT_EQ(loop.look, nullptr) << "the run never stopped";
  }
  Viz_interpreter vi;
  Looking_loop loop;
  // The session refers to the interpreter and the loop, so it is declared after them: it is built
  // last and destroyed first.
  Basic_debug_session session{vi, loop};
};

TEST_F(DebugSheets, EachVariableNumbersItsSheetUntilTheSheetsGo) {
  std::vector<std::int32_t> handles;
  {
    Debug_sheets sheets(session, vi.runtime());
    const std::pair<std::string_view, kernel::iSpreadsheet*> expected[] = {
        {names::auto_watch, &sheets.watches(0)},   {names::global_watch, &sheets.globals()},
        {names::context_watch, &sheets.context()}, {names::second_watch, &sheets.watches(1)},
        {names::call_stack, &sheets.call_stack()},
    };
    for (const auto& [name, sheet] : expected) {
      EXPECT_EQ(Debug_sheets::sheet_of(vi.runtime(), name).get(), sheet) << name;
      // The numbers are kept apart from the variables, because one variable is overwritten below
      // and all five sheets must still be shown to be gone.
      handles.push_back(static_cast<std::int32_t>(vi.GetValue(name).to_int()));
    }
    // a variable Basic gave another value names no sheet, and is left alone
    vi.SetValue(names::second_watch, basic_value::from_int(0));
    EXPECT_EQ(Debug_sheets::sheet_of(vi.runtime(), names::second_watch), nullptr);
    // When the sheets go, a variable is removed if it still holds the number of its sheet. This
    // one holds a string by then, so it stays.
    vi.SetValue(names::second_watch, basic_value::from_string("mine"));
  }
  for (std::int32_t h : handles) EXPECT_EQ(kernel::find_sheet(h), nullptr);
  EXPECT_FALSE(vi.HasValue(names::auto_watch));
  EXPECT_FALSE(vi.HasValue(names::call_stack));
  EXPECT_TRUE(vi.HasValue(names::second_watch));
  EXPECT_EQ(Debug_sheets::sheet_of(vi.runtime(), "NoSuchVariable"), nullptr);
}

TEST_F(DebugSheets, AtAStopTheSheetsShowTheStackTheFramesNamesAndBothWatchLists) {
  Debug_sheets sheets(session, vi.runtime());
  session.add_watch("y + 1", 0);
  // The second argument chooses the watch list: 0 is the first, 1 the second.
  session.add_watch("x", 1);
  session.add_watch("Nope(", 1);
  std::vector<std::string> stack, context, globals, first, second, outer_context, outer_first;
  int changes = 0;
  sheets.on_changed = [&] { ++changes; };
  // The rows are copied out as text during the stop and compared after the run, since the sheets
  // follow the session and would no longer show this stop.
  at_stop([&](Basic_debug_session&) {
    sheets.fill();
    stack = rows(sheets.call_stack());
    context = rows(sheets.context());
    globals = rows(sheets.globals());
    first = rows(sheets.watches(0));
    second = rows(sheets.watches(1));
    // moving the focus to the caller's row chooses its frame
    EXPECT_EQ(sheets.call_stack().OnSelectAction(1, 2), 1);
    outer_context = rows(sheets.context());
    outer_first = rows(sheets.watches(0));
    EXPECT_EQ(sheets.call_stack().OnSelectAction(1, 2), 0) << "the chosen row again changes nothing";
    EXPECT_EQ(sheets.call_stack().OnSelectAction(1, 9), 0) << "no frame there";
  });
  EXPECT_EQ(stack, (std::vector<std::string>{"Twice|Calc|5", "Outer|Calc|9"}));
  EXPECT_EQ(context, (std::vector<std::string>{"x|5", "y|10"}));
  EXPECT_EQ(globals, (std::vector<std::string>{"Count|"}));
  EXPECT_EQ(first, (std::vector<std::string>{"y + 1|11", "|"}));
  // Two watches and a blank row for typing the next one. What the expression "Nope(" shows is left
  // open; it must only keep its row.
  ASSERT_EQ(second.size(), 3U);
  EXPECT_EQ(second[0], "x|5");
  EXPECT_EQ(second[2], "|");
  EXPECT_EQ(outer_context, (std::vector<std::string>{"a|4"}));
  EXPECT_NE(outer_first[0], "y + 1|11") << "the watch is valued in the chosen frame";
  // Of the three selections only the first chose another frame, and fill itself does not report a
  // change.
  EXPECT_EQ(changes, 1);
}

TEST_F(DebugSheets, TheSecondWatchListIsEditedApartFromTheFirst) {
  Debug_sheets sheets(session, vi.runtime());
  // Ending an edit in the blank row with a text adds it as a watch to that sheet's own list.
  EXPECT_EQ(sheets.watches(1).OnStopEdit(1, 1, variant("Count")), 1);
  EXPECT_EQ(session.watches(1).size(), 1U);
  EXPECT_TRUE(session.watches(0).empty());
  // Nothing has run here, so the watch has an expression but an empty value.
  EXPECT_EQ(rows(sheets.watches(1)).front(), "Count|");
  EXPECT_EQ(sheets.watches(1).OnKeyDown(1, 1, 0x2E, 0), 1);
  EXPECT_TRUE(session.watches(1).empty());
  EXPECT_EQ(session.watches(7).size(), session.watches(0).size()) << "a list out of range is the first";
}

}  // namespace
