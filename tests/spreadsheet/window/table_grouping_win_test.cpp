// A control showing the sample's activities with a group headline per
// location paints each headline row as one band of its group's colour.
#include <gtest/gtest.h>

#include <windows.h>

#include "support/sample_control.h"

namespace {

class Headline_control : public control_test::Sample_control {
protected:
  Headline_control() : Sample_control(700, 500) {}
  void open(const char* presentation) {
    ASSERT_TRUE(control->frame().open_presentation(library, *store, presentation, store->GetQItem("Road")));
    ASSERT_NO_FATAL_FAILURE(paint());
  }
  std::vector<int> group_rows() {
    std::vector<int> out;
    iSheet_rows& rows = control->frame().table().rows();
    for (int r = 0; r < rows.row_count(); ++r)
      if (rows.row_at(r) && (rows.row_at(r)->node_flags & sheet_node_flag::group_row)) out.push_back(r);
    return out;
  }
  // The colour the paint's cell source gives the group of a row.
  COLORREF band_colour(int row) {
    Table_cell_source cells(control->frame().table(), control->frame().store());
    const Group_attributes* a = cells.group_attributes(row);
    return a ? a->back_color : CLR_INVALID;
  }
};

TEST_F(Headline_control, HeadlineRowsAreBandsOfTheirGroupColour) {
  open("Activities with location headlines");
  const std::vector<int> headlines = group_rows();
  ASSERT_GE(headlines.size(), 2u);
  for (int row : {headlines[0], headlines[1]}) {
    const COLORREF colour = band_colour(row);
    ASSERT_NE(colour, CLR_INVALID) << row;
    ASSERT_NE(colour, RGB(255, 255, 255)) << row;
    // every column of the row, the tree column's box and the texts included,
    // is mostly the band
    for (int c = 0; c < static_cast<int>(columns.columns.size()); ++c) {
      const Vu_rect cell = cell_rect(c, row);
      ASSERT_GT(cell.width(), 10) << c;
      EXPECT_GT(count(cell, colour), cell.width() * (cell.height() - 1) / 2) << "row " << row << " column " << c;
    }
    // the activity below it is not part of the band
    const Vu_rect below = cell_rect(1, row + 1);
    EXPECT_EQ(count(below, colour), 0) << row;
  }
  EXPECT_NE(band_colour(headlines[0]), band_colour(headlines[1]));
}

TEST_F(Headline_control, WithoutHeadlinesTheGroupRowsKeepTheirCells) {
  open("Activities by location");
  const std::vector<int> headlines = group_rows();
  ASSERT_FALSE(headlines.empty());
  const COLORREF colour = band_colour(headlines[0]);
  const Vu_rect cell = cell_rect(1, headlines[0]);
  EXPECT_LT(count(cell, colour), cell.width());
  EXPECT_GT(count(cell, RGB(255, 255, 255)), cell.width() * cell.height() / 2);
}

}  // namespace
