// The system object's kernel spreadsheet slots, called as Basic calls them.
#include "script/system_objects/sheet_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "platform/kernel/basic/basic_variant.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/presentation/sheet_handles.h"

namespace {

using kernel::iSpreadsheet;

// Records the cell ranges the slots ask the grids to repaint.
struct Repaints final : kernel::Spreadsheet_interface {
  // The members stand in the order in which invalidate_range fills them.
  struct Range {
    iSpreadsheet* model;
    int l, t, r, b;
  };
  std::vector<Range> ranges;
  bool is_editing() override { return false; }
  int edited_column() override { return 0; }
  int edited_row() override { return 0; }
  void end_edit() override {}
  int has_cell_editor() override { return 0; }
  void set_editor_store_flag(bool) override {}
  void queue_shift_cells(int, int, int, int, int) override {}
  void queue_insert_columns(int, int) override {}
  void queue_insert_rows(int, int) override {}
  void queue_shift_cells_2(int, int, int, int, int) override {}
  void queue_delete_columns(int, int) override {}
  void queue_delete_rows(int, int, int, int, int) override {}
  int queue_edit_at(int, int, int) override { return 0; }
  void request_cell_edit(iSpreadsheet*, int, int, int) override {}
  void scroll_to(iSpreadsheet*, int, int) override {}
  // Columns and rows count from 1, so 1 is the first one a grid could show.
  int get_first_visible_row(iSpreadsheet*) override { return 1; }
  int get_first_visible_column(iSpreadsheet*) override { return 1; }
  int invalidate_all(iSpreadsheet*, bool) override { return 0; }
  void rebind_item(iSpreadsheet*, kernel::qItem*) override {}
  // The one callback that keeps anything; the rest only give the interface neutral answers. The
  // last argument is not recorded.
  int invalidate_range(iSpreadsheet* model, int l, int t, int r, int b, int) override {
    ranges.push_back({model, l, t, r, b});
    return 1;
  }
};

class Sheet_slots : public ::testing::Test {
protected:
  Sheet_slots() {
    system = std::make_unique<kernel::iSystem_ext>();
    add_sheet_system_slots(*system);
    // The interface is a global pointer shared by the whole program, so the one found here is kept
    // and put back afterwards.
    previous = kernel::spreadsheet_interface;
    kernel::spreadsheet_interface = &repaints;
  }
  // This body runs before the members are destroyed, so the global pointer has left repaints by
  // the time that object ends.
  ~Sheet_slots() override { kernel::spreadsheet_interface = previous; }

  // Slots answer with a number: a handle from NewSheet, 1 or 0 from the others. An unknown name
  // fails the test without stopping it.
  std::int64_t call(const char* name, std::vector<basic_value> args) {
    basic_value result;
    EXPECT_TRUE(system->call_method(name, args, result)) << name;
    return result.to_int();
  }

  Repaints repaints;
  kernel::Spreadsheet_interface* previous = nullptr;
  // Held by pointer so that a test can end the system object early and look at what remains.
  std::unique_ptr<kernel::iSystem_ext> system;
};

basic_value num(std::int32_t n) { return basic_value::from_int(n); }

TEST_F(Sheet_slots, NewSheetRefusesSizesOutsideItsLimits) {
  // Each limit is tried on both sides: 100,000 columns and 1,000,000 rows are taken, one more of
  // either is refused, and so are zero and negative sizes. The largest sheet has 100,000,000,000
  // cells, so NewSheet cannot set memory aside for each of them.
  const struct {
    std::int32_t columns, rows;
    bool made;
  } cases[] = {{2, 3, true}, {0, 3, false}, {2, 0, false}, {-1, 5, false}, {100'000, 1'000'000, true},
               {100'001, 1, false}, {1, 1'000'001, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
    const std::int64_t handle = call("NewSheet", {num(c.columns), num(c.rows)});
    if (!c.made) {
      EXPECT_EQ(handle, 0);
      continue;
    }
    // The handle is a number to look up, not a pointer; 0 stands for no sheet.
    const std::shared_ptr<iSpreadsheet> sheet = kernel::find_sheet(static_cast<std::int32_t>(handle));
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->GetActiveRangeRight(), c.columns);
    EXPECT_EQ(sheet->GetActiveRangeBottom(), c.rows);
  }
}

// A date makes its cell a date cell, which the grids edit in the calendar;
// another value written there later makes it a text cell again.
TEST_F(Sheet_slots, ADateMakesADateCellAndAnotherValueATextCellAgain) {
  const auto sheet = static_cast<std::int32_t>(call("NewSheet", {num(2), num(3)}));
  // The shared pointer returned here is gone after this line. The raw one stays valid because the
  // sheet is kept under its number until it is freed or the system object ends.
  iSpreadsheet* s = kernel::find_sheet(sheet).get();
  ASSERT_NE(s, nullptr);
  const auto kind = [&](int x, int y) {
    // The false asks for the attributes without making them. A cell that has none counts as text.
    const kernel::iSpreadsheet_attr_data* a = s->GetCellAttribs(x, y, false);
    return a ? a->GetCellKind() : kernel::sheet_kind_text;
  };
  EXPECT_EQ(call("SetSheetCell", {num(sheet), num(2), num(2), basic_from_variant(variant(vq_date(2027, 5, 3, 0, 0)))}), 1);
  EXPECT_EQ(kind(2, 2), kernel::sheet_kind_date);
  // The cell above must stay text: the date marks its own cell, not the column.
  EXPECT_EQ(kind(2, 1), kernel::sheet_kind_text);
  EXPECT_EQ(call("SetSheetCell", {num(sheet), num(2), num(2), basic_value::from_string("none")}), 1);
  EXPECT_EQ(kind(2, 2), kernel::sheet_kind_text);
  // Cell (1, 1) has not been written before, so any attributes found on it would have been made by
  // this number.
  EXPECT_EQ(call("SetSheetCell", {num(sheet), num(1), num(1), num(4)}), 1);
  EXPECT_EQ(s->GetCellAttribs(1, 1, false), nullptr) << "no attributes are made for a plain value";
}

TEST_F(Sheet_slots, CellsAreWrittenInsideTheSheetAndRepainted) {
  const auto sheet = static_cast<std::int32_t>(call("NewSheet", {num(2), num(3)}));
  iSpreadsheet* s = kernel::find_sheet(sheet).get();
  ASSERT_NE(s, nullptr);
  // Column 2, row 3 is the far corner of the sheet, so both limits are inclusive.
  EXPECT_EQ(call("SetSheetCell", {num(sheet), num(2), num(3), basic_value::from_string("last")}), 1);
  EXPECT_EQ(s->GetCellValue(2, 3).to_string(), "last");
  // Fatal, because the lines below read the first range.
  ASSERT_EQ(repaints.ranges.size(), 1u);
  EXPECT_EQ(repaints.ranges[0].model, s);
  EXPECT_EQ(repaints.ranges[0].l, 2);
  EXPECT_EQ(repaints.ranges[0].t, 3);
  // Outside the sheet, an unknown number, or a sheet's address: nothing written.
  const auto address = static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(s));
  // The sheet is 2 by 3, so column 3 and row 4 lie just past its end, and column 0 and row 0 just
  // before its start.
  const struct {
    std::int32_t sheet, x, y;
  } refused[] = {{sheet, 3, 1}, {sheet, 1, 4}, {sheet, 0, 1}, {sheet, 1, 0}, {0, 1, 1}, {sheet + 7, 1, 1},
                 {address, 1, 1}};
  for (const auto& r : refused) {
    SCOPED_TRACE(testing::Message() << r.sheet << " " << r.x << "," << r.y);
    EXPECT_EQ(call("SetSheetCell", {num(r.sheet), num(r.x), num(r.y), num(5)}), 0);
  }
  // Still the one range from the first write: a refused write asks for no repaint either.
  EXPECT_EQ(repaints.ranges.size(), 1u);
  EXPECT_EQ(call("SetSheetColumnName", {num(sheet), num(1), basic_value::from_string("Name")}), 1);
  EXPECT_EQ(s->GetColumnName(1), "Name");
  EXPECT_EQ(call("SetSheetColumnName", {num(sheet), num(3), basic_value::from_string("x")}), 0);
}

TEST_F(Sheet_slots, FreedSheetsAndTheSystemObjectsEndLetTheirNumbersGo) {
  const auto a = static_cast<std::int32_t>(call("NewSheet", {num(1), num(1)}));
  const auto b = static_cast<std::int32_t>(call("NewSheet", {num(1), num(1)}));
  // A holder of the sheet (a grid showing it) keeps the sheet, not the number.
  const std::shared_ptr<iSpreadsheet> shown = kernel::find_sheet(a);
  EXPECT_EQ(call("FreeSheet", {num(a)}), 1);
  EXPECT_EQ(call("FreeSheet", {num(a)}), 0);
  EXPECT_EQ(kernel::find_sheet(a), nullptr);
  // The sheet is still alive through shown, yet its number no longer leads to it and the write is
  // refused.
  EXPECT_EQ(call("SetSheetCell", {num(a), num(1), num(1), num(1)}), 0);
  EXPECT_NE(shown, nullptr);
  // Sheet b must still be found here, or the null after the reset would prove nothing.
  ASSERT_NE(kernel::find_sheet(b), nullptr);
  // Nobody freed b, so its number has to go with the system object.
  system.reset();
  EXPECT_EQ(kernel::find_sheet(b), nullptr);
}

}  // namespace
