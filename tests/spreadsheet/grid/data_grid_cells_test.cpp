#include "spreadsheet/grid/data_grid_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sheet_grid::Data_grid_cells;

TEST(DataGridCells, MovesWrapAtRowEndsAndStopAtTheCorners) {
  enum Move { next, previous, up, down };
  struct Case {
    const char* name;
    int column, row;
    Move move;
    int to_column, to_row;
  };
  // 3 columns by 4 rows.
  const Case cases[] = {
      {"next in the row", 0, 0, next, 1, 0},
      {"next wraps to the next row", 2, 1, next, 0, 2},
      {"next at the last cell stays", 2, 3, next, 2, 3},
      {"next along the last row", 0, 3, next, 1, 3},
      {"previous wraps back", 0, 2, previous, 2, 1},
      {"previous at the first cell stays", 0, 0, previous, 0, 0},
      {"up at the top stays", 1, 0, up, 1, 0},
      {"down at the bottom stays", 1, 3, down, 1, 3},
      {"down", 1, 1, down, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data_grid_cells cells;
    cells.set_size(3, 4);
    cells.set_current_cell(c.column, c.row, false);
    switch (c.move) {
      case next: cells.move_next(); break;
      case previous: cells.move_previous(); break;
      case up: cells.move_up(); break;
      case down: cells.move_down(); break;
    }
    EXPECT_EQ(cells.column(), c.to_column);
    EXPECT_EQ(cells.row(), c.to_row);
    EXPECT_EQ(cells.selected_rows(), std::vector<int>{c.to_row});
  }
}

TEST(DataGridCells, CtrlTogglesRowsOfAMultipleSelection) {
  Data_grid_cells cells;
  cells.set_size(2, 10);
  cells.set_multi_selection(true);
  cells.set_current_cell(0, 2, false);
  cells.set_current_cell(0, 5, true);  // added at the front
  EXPECT_EQ(cells.selected_rows(), (std::vector<int>{5, 2}));
  EXPECT_EQ(cells.row(), 5);
  cells.set_current_cell(1, 2, true);  // removed; the current cell keeps
  EXPECT_EQ(cells.selected_rows(), std::vector<int>{5});
  EXPECT_EQ(cells.row(), 5);
  EXPECT_EQ(cells.column(), 0);
  cells.set_current_cell(1, 5, true);  // the only selected row stays
  EXPECT_EQ(cells.selected_rows(), std::vector<int>{5});
  cells.set_current_cell(1, 7, false);  // without Ctrl: that row alone
  EXPECT_EQ(cells.selected_rows(), std::vector<int>{7});
  Data_grid_cells empty;
  empty.move_next();  // no cells: nothing moves
  EXPECT_EQ(empty.row(), 0);
  EXPECT_FALSE(empty.is_data_cell(0, 0));
  cells.set_size(-3, -1);  // bad sizes count as none
  EXPECT_FALSE(cells.is_data_cell(0, 0));
}

// Grid rows and data rows: grid row = data row + origin + offset, both ways
// and as pairs that keep the column; a data cell in grid coordinates lies
// below the header rows and within the rows.
TEST(DataGridCells, GridRowsAndDataRowsConvertByTheOriginAndTheHeaderOffset) {
  const struct {
    int origin, offset, grid_row, data_row;
    bool data_cell;
  } cases[] = {
      {0, 0, 0, 0, true},   {0, 0, 3, 3, true},    {0, 0, 4, 4, false},  {0, 1, 0, -1, false},
      {0, 1, 1, 0, true},   {2, 1, 3, 0, true},    {2, 1, 6, 3, true},   {2, 1, 7, 4, false},
      {-1, 0, 0, 1, true},  {0, 2, 1, -1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.origin << "+" << c.offset << " row " << c.grid_row);
    Data_grid_cells cells;
    cells.set_size(2, 4);
    cells.set_origin(c.origin);
    cells.set_header_offset(c.offset);
    EXPECT_EQ(cells.data_row(c.grid_row), c.data_row);
    EXPECT_EQ(cells.grid_row(c.data_row), c.grid_row);
    int column = 1, row = c.grid_row;
    cells.to_data(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, c.data_row);
    cells.to_grid(column, row);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(row, c.grid_row);
    EXPECT_EQ(cells.is_data_grid_cell(1, c.grid_row), c.data_cell);
    EXPECT_FALSE(cells.is_data_grid_cell(2, c.grid_row)) << "past the last column";
  }
  const Data_grid_cells fresh;
  EXPECT_EQ(fresh.origin(), 0);
  EXPECT_EQ(fresh.header_offset(), 0);
}

TEST(DataGridCells, SimpleSourcesNameOneAttribute) {
  const struct {
    const char* source;
    const char* attribute;
  } cases[] = {
      {"self.GetDisplayText", "GetDisplayText"},
      {"self.Start_2", "Start_2"},
      {"self.A+B", "Unknown"},
      {"self.Name Start", "Unknown"},
      {"self", "Unknown"},
      {"", "Unknown"},
  };
  for (const auto& c : cases) EXPECT_EQ(sheet_grid::simple_source_attribute(c.source), c.attribute) << c.source;
  EXPECT_EQ(sheet_grid::simple_source_attribute("self." + std::string(300, 'a')), "Unknown");  // too long
}

// The selection in row order, a row found in it, and rows made or removed
// under it: the selected rows and the current cell follow their rows.
TEST(DataGridCells, TheSelectionSortsFindsItsRowsAndFollowsInsertedAndDeletedRows) {
  Data_grid_cells cells;
  cells.set_size(2, 10);
  cells.set_multi_selection(true);
  for (int row : {4, 1, 8, 6}) cells.set_current_cell(0, row, row != 4);
  ASSERT_EQ(cells.selected_rows(), (std::vector<int>{6, 8, 1, 4}));
  int at = -1;
  EXPECT_TRUE(cells.find_selected_row(1, at));
  EXPECT_EQ(at, 2);
  EXPECT_FALSE(cells.find_selected_row(5, at));
  EXPECT_EQ(at, 2) << "a row not found leaves the index";
  cells.sort_selection();
  EXPECT_EQ(cells.selected_rows(), (std::vector<int>{1, 4, 6, 8}));
  EXPECT_EQ(cells.row(), 6);

  struct Case {
    const char* name;
    bool insert;
    int row;
    std::vector<int> selected;
    int current, rows;
  };
  const Case cases[] = {
      {"a row made above moves every selected row", true, 0, {2, 5, 7, 9}, 7, 11},
      {"a row made at the current row moves it", true, 6, {1, 4, 7, 9}, 7, 11},
      {"a row made after the last changes nothing", true, 10, {1, 4, 6, 8}, 6, 11},
      {"a row past the end is no row", true, 11, {1, 4, 6, 8}, 6, 10},
      {"a selected row deleted leaves the selection", false, 4, {1, 5, 7}, 5, 9},
      {"the current row deleted: the next takes its place", false, 6, {1, 4, 7}, 6, 9},
      {"a row below the selection deleted", false, 9, {1, 4, 6, 8}, 6, 9},
      {"a negative row is no row", false, -1, {1, 4, 6, 8}, 6, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Data_grid_cells moved = cells;
    if (c.insert)
      moved.row_inserted(c.row);
    else
      moved.row_deleted(c.row);
    EXPECT_EQ(moved.selected_rows(), c.selected);
    EXPECT_EQ(moved.row(), c.current);
    EXPECT_EQ(moved.row_count(), c.rows);
  }

  // the last row of two deleted while current: the current row steps back,
  // and with the selection empty it alone is selected
  Data_grid_cells two;
  two.set_size(1, 2);
  two.set_current_cell(0, 1, false);
  two.row_deleted(1);
  EXPECT_EQ(two.row(), 0);
  EXPECT_EQ(two.selected_rows(), std::vector<int>{0});
  two.row_deleted(0);
  EXPECT_EQ(two.row_count(), 0);
  EXPECT_TRUE(two.selected_rows().empty());
  two.row_inserted(0);  // into no rows: the one row made is the current one
  EXPECT_EQ(two.row(), 0);
  EXPECT_EQ(two.row_count(), 1);
}
