#include "platform/kernel/presentation/spreadsheet.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/kernel/presentation/sheet_handles.h"
#include "platform/kernel/presentation/table_spreadsheet.h"

using kernel::iSpreadsheet;
using kernel::Sheet_area;

TEST(KernelSpreadsheet, ActiveRangeRefusesBadCorners) {
  iSpreadsheet s;
  const struct {
    int l, t, r, b;
    bool taken;
  } cases[] = {{1, 1, 5, 5, true}, {0, 1, 5, 5, false}, {1, -3, 5, 5, false}, {4, 1, 3, 5, false},
               {1, 1, INT_MAX, INT_MAX, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b);
    s.SetActiveRange(1, 1, 9, 9);
    EXPECT_EQ(s.SetActiveRange(c.l, c.t, c.r, c.b), c.taken);
    int l, t, r, b;
    s.GetActiveRange(l, t, r, b);
    EXPECT_EQ(r, c.taken ? c.r : 9);
  }
}

TEST(KernelSpreadsheet, CellsAndUsedArea) {
  iSpreadsheet s;
  EXPECT_EQ(s.GetMaxCellX(), 0);
  EXPECT_FALSE(s.SetCellValue(0, 1, 5));  // the header holds no value
  EXPECT_TRUE(s.SetCellValue(3, 7, 5));
  EXPECT_TRUE(s.SetCellValue(2, 9, "x"));
  EXPECT_EQ(s.GetMinCellX(), 2);
  EXPECT_EQ(s.GetMinCellY(), 7);
  EXPECT_EQ(s.GetMaxCellX(), 3);
  EXPECT_EQ(s.GetMaxCellY(), 9);
  EXPECT_EQ(s.GetCellValue(3, 7).to_long(), 5);
  EXPECT_TRUE(s.GetCellValue(1, 1).IsEmpty());
  s.SetColumnWidth(2, -40);  // taken as 0
  EXPECT_EQ(s.GetColumnWidth(2), 0);
  EXPECT_EQ(s.GetColumnName(1), "A");
  EXPECT_EQ(s.GetColumnName(27), "AA");
  EXPECT_EQ(s.GetRowName(12), "12");
}

TEST(KernelSpreadsheet, InsertAndDeleteMoveCellsSizesAndRecords) {
  iSpreadsheet s;
  s.SetCellValue(1, 2, 12);
  s.SetCellValue(1, 5, 15);
  s.SetRowHeight(5, 40);
  s.GetRowAttribs(5, true)->SetReadOnly(true);
  s.InsertRows(3, 2);
  EXPECT_EQ(s.GetCellValue(1, 2).to_long(), 12);
  EXPECT_EQ(s.GetCellValue(1, 7).to_long(), 15);
  EXPECT_EQ(s.GetRowHeight(7), 40);
  ASSERT_NE(s.AccessRowAttribs(6), nullptr);
  s.DeleteRows(2, 3);  // rows 2..4 go
  EXPECT_TRUE(s.GetCellValue(1, 2).IsEmpty());
  EXPECT_EQ(s.GetCellValue(1, 4).to_long(), 15);
  EXPECT_TRUE(s.AccessRowAttribs(3)->IsReadOnly());
  s.SetCellValue(3, 1, 31);
  s.InsertColumns(1, 1);
  EXPECT_EQ(s.GetCellValue(4, 1).to_long(), 31);
  s.DeleteColumns(1, 2);
  EXPECT_EQ(s.GetCellValue(2, 1).to_long(), 31);
  s.ShiftCells({1, 1, 5, 5}, 1, 1);
  EXPECT_EQ(s.GetCellValue(3, 2).to_long(), 31);
  s.ShiftCells({1, 1, 9, 9}, -5, 0);  // moved off the sheet: dropped
  EXPECT_EQ(s.GetMaxCellX(), 0);
}

TEST(KernelSpreadsheet, SelectionSetsKeepTheirFirst) {
  iSpreadsheet s;
  EXPECT_EQ(s.GetSelectedArea(0), (Sheet_area{1, 1, 1, 1}));
  s.SetSelectedArea(2, 2, 4, 4, 1);
  s.SetSelectionFocusedPoint(3, 3, 1);
  EXPECT_EQ(s.GetSelectionFocusedX(1), 3);
  s.RemoveSelection(1);
  EXPECT_EQ(s.get_selection(1), nullptr);
  s.RemoveSelection(0);
  ASSERT_NE(s.get_selection(0), nullptr);  // set 0 stays, emptied
  EXPECT_TRUE(s.IsSelectedAreaEmpty(0));
  EXPECT_EQ(s.GetSelectionFocusedX(-1), 0);
}

TEST(KernelSpreadsheet, CellHandlersAnswerBeforeTheSheet) {
  struct Cell : kernel::iSpreadsheet_cell {
    int answer = 0;
    int OnLButtonDown(iSpreadsheet&, int, int) override { return answer; }
  };
  struct Sheet : iSpreadsheet {
    int sheet_calls = 0;
    int OnLButtonDown(int, int) override { return ++sheet_calls; }
  };
  Sheet s;
  auto cell = std::make_unique<Cell>();
  Cell* c = cell.get();
  s.set_cell(2, 2, std::move(cell));
  auto click = [&](int x, int y) {
    return s.dispatch(x, y, [&](kernel::iSpreadsheet_cell& k) { return k.OnLButtonDown(s, x, y); },
                      [&] { return s.OnLButtonDown(x, y); });
  };
  EXPECT_TRUE(click(2, 2));  // the cell passes: the sheet consumes
  EXPECT_EQ(s.sheet_calls, 1);
  c->answer = 1;
  EXPECT_FALSE(click(2, 2));  // the cell ends it unconsumed
  EXPECT_EQ(s.sheet_calls, 1);
  EXPECT_TRUE(click(1, 1));
}

TEST(KernelSpreadsheet, TableShowsItsRowsAndColumnsAsTheSheet) {
  kernel::iTable_spreadsheet t;
  t.add_column("name", "Name", 2540, 1, 0);
  t.add_column("on", "On", 0, 2, 0);
  t.insert_rows(0, 2);
  t.set_cell(1, 0, "second");
  kernel::iSpreadsheet& s = t;
  EXPECT_EQ(s.GetMaxCellX(), 2);
  EXPECT_EQ(s.GetMaxCellY(), 2);
  EXPECT_EQ(s.GetColumnName(1), "Name");
  EXPECT_EQ(s.GetColumnWidth(1), 96);  // an inch
  EXPECT_EQ(s.GetColumnWidth(2), 80);  // no width: the sheet's
  EXPECT_EQ(s.GetCellValue(1, 2).to_string(), "second");
  EXPECT_TRUE(s.SetCellValue(2, 1, 1));
  EXPECT_EQ(t.cell(0, 1)->to_long(), 1);
  EXPECT_FALSE(s.SetCellValue(3, 1, 1));
}

// A sheet's number finds that sheet only while it is out and the sheet lives;
// numbers that were never given, were let go or name a gone sheet find nothing.
TEST(KernelSpreadsheet, HandedOutNumbersFindTheirSheetOnly) {
  auto a = std::make_shared<iSpreadsheet>();
  auto b = std::make_shared<iSpreadsheet>();
  const std::int32_t na = kernel::hand_out_sheet(a);
  const std::int32_t nb = kernel::hand_out_sheet(b);
  ASSERT_GT(na, 0);
  ASSERT_GT(nb, 0);
  EXPECT_NE(na, nb);
  EXPECT_EQ(kernel::hand_out_sheet(nullptr), 0);
  EXPECT_EQ(kernel::find_sheet(na).get(), a.get());
  EXPECT_EQ(kernel::find_sheet(nb).get(), b.get());
  // Neither 0, a negative, nor an address-like number is a sheet.
  for (const std::int32_t bad : {0, -1, na + 1000, static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(a.get()))})
    EXPECT_EQ(kernel::find_sheet(bad), nullptr) << bad;
  // Let go: the number finds nothing, also after its slot is used again.
  EXPECT_TRUE(kernel::let_go_sheet(na));
  EXPECT_FALSE(kernel::let_go_sheet(na));
  EXPECT_EQ(kernel::find_sheet(na), nullptr);
  auto c = std::make_shared<iSpreadsheet>();
  const std::int32_t nc = kernel::hand_out_sheet(c);
  EXPECT_NE(nc, na);
  EXPECT_EQ(kernel::find_sheet(na), nullptr);
  // The table owns nothing: a sheet its owner drops is gone for its number.
  b.reset();
  EXPECT_EQ(kernel::find_sheet(nb), nullptr);
  EXPECT_TRUE(kernel::let_go_sheet(nb));
  EXPECT_TRUE(kernel::let_go_sheet(nc));
}

// The kernel's band shift by mode on a 3 x 3 sheet whose cells hold "xy":
// columns 1..4 of each row afterwards ("." for an empty cell).
TEST(KernelSpreadsheet, BandShiftsOpenAndCloseColumnsAndRows) {
  const char* unchanged = "11 21 31 . | 12 22 32 . | 13 23 33 . | . . . . ";
  const struct {
    int l, t, r, b, mode;
    bool done;
    const char* after;
  } cases[] = {
      // column 2 of rows 1..2 opens: their cells from column 2 move right by one
      {2, 1, 3, 2, 0, true, "11 . 21 31 | 12 . 22 32 | 13 23 33 . | . . . . "},
      // with the header row: a whole column opens
      {1, 0, 2, 3, 0, true, ". 11 21 31 | . 12 22 32 | . 13 23 33 | . . . . "},
      // row 1 of column 3 opens: column 3 moves down by one
      {3, 1, 3, 2, 1, true, "11 21 . . | 12 22 31 . | 13 23 32 . | . . 33 . "},
      // column 2 of rows 1..3 closes: its cells go, column 3 moves back
      {2, 1, 3, 3, 2, true, "11 31 . . | 12 32 . . | 13 33 . . | . . . . "},
      // rows 1..2 of columns 1..3 close: row 3 comes up to row 1
      {1, 1, 3, 3, 3, true, "13 23 33 . | . . . . | . . . . | . . . . "},
      // nothing for an empty band or an unknown mode
      {2, 1, 2, 3, 0, false, unchanged},
      {1, 3, 3, 3, 1, false, unchanged},
      {1, 1, 3, 3, 4, false, unchanged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.l << "," << c.t << "," << c.r << "," << c.b << " mode " << c.mode);
    iSpreadsheet s;
    for (int y = 1; y <= 3; ++y)
      for (int x = 1; x <= 3; ++x) s.SetCellValue(x, y, variant(std::to_string(x * 10 + y).c_str()));
    EXPECT_EQ(s.ShiftCells(c.l, c.t, c.r, c.b, c.mode), c.done);
    std::string after;
    for (int y = 1; y <= 4; ++y) {
      if (y > 1) after += "| ";
      for (int x = 1; x <= 4; ++x) {
        const variant v = s.GetCellValue(x, y);
        after += (v.IsEmpty() ? std::string(".") : v.to_string().str()) + " ";
      }
    }
    EXPECT_EQ(after, c.after);
  }
}
