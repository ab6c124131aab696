#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "reports/kept_layout.h"
#include "reports/report_page_grid.h"

namespace {

// A split and the panes' scroll positions written after the sizes read back with them, and the sizes part
// still reads into a grid; one pane writes the sizes alone, as texts kept
// before splits were.
TEST(KeptLayout, TheSplitGoesAfterTheSizesAndComesBack) {
  Report_page_grid g;
  g.set_shape(5, 2, 10000, 20000);
  g.fit(424, 224);
  g.set_column_width(1, 300);
  const struct Case {
    Layout_split split;
    const char* text;
  } cases[] = {
      {{}, "columns 0 300; rows"},
      {{0, 0, {{0, 0}}}, "columns 0 300; rows"},
      {{120, 0, {}}, "columns 0 300; rows; split over 120"},
      {{0, 200, {}}, "columns 0 300; rows; split side 200"},
      {{120, 200, {}}, "columns 0 300; rows; split over 120; split side 200"},
      {{0, 0, {{0, 40}}}, "columns 0 300; rows; scroll 0 40"},
      {{120, 0, {{0, 0}, {15, 0}}}, "columns 0 300; rows; split over 120; scroll 0 0 15 0"},
      {{120, 200, {{1, 2}, {3, 4}, {5, 6}, {7, 8}}},
       "columns 0 300; rows; split over 120; split side 200; scroll 1 2 3 4 5 6 7 8"},
      {{0, 0, {{0, 0}, {0, 0}}}, "columns 0 300; rows"},  // every pane at its start
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string kept = kept_layout_text(g.sizes_text(), c.split);
    EXPECT_EQ(kept, c.text);
    std::string_view sizes;
    Layout_split split{1, 77, {{9, 9}}};
    ASSERT_TRUE(read_kept_layout(kept, sizes, split));
    Layout_split written = c.split;
    if (std::all_of(written.scrolls.begin(), written.scrolls.end(), [](Pane_scroll s) { return s == Pane_scroll{}; }))
      written.scrolls.clear();
    EXPECT_EQ(split, written);
    Report_page_grid back;
    back.set_shape(5, 2, 10000, 20000);
    back.fit(424, 224);
    ASSERT_TRUE(back.read_sizes(sizes));
    EXPECT_EQ(back.column_width(1), 300);
  }
}

// Texts as the registry may hold them: older ones without a split, ones
// with one or two splits and scroll positions, and damaged ones, which change
// nothing.
TEST(KeptLayout, OldTextsReadAndDamagedSplitsAreRefused) {
  const struct Case {
    const char* text;
    bool read;
    const char* sizes;
    Layout_split split;
  } cases[] = {
      {"columns 0 300; rows 250", true, "columns 0 300; rows 250", {}},
      {"columns; rows", true, "columns; rows", {}},
      {"", true, "", {}},  // the sizes' own reading refuses it
      {"columns; rows;split over 40", true, "columns; rows", {40, 0, {}}},
      {"columns 90; rows 80 70; split side 100000", true, "columns 90; rows 80 70", {0, 100000, {}}},
      {"columns; rows; split over 30; split side 40", true, "columns; rows", {30, 40, {}}},
      {"columns; rows; scroll 0 100000000", true, "columns; rows", {0, 0, {{0, 100000000}}}},
      {"columns; rows; split side 40; scroll 5 0 0 7", true, "columns; rows", {0, 40, {{5, 0}, {0, 7}}}},
      {"columns; rows; split side 40; split over 30", false, "", {}},  // over comes first
      {"columns; rows; split over 30; split over 40", false, "", {}},
      {"columns; rows; scroll 0 100000001", false, "", {}},
      {"columns; rows; scroll 0 -1", false, "", {}},
      {"columns; rows; scroll 0 4 0 4", false, "", {}},  // a pane more than the split has
      {"columns; rows; split over 30; scroll 0 4", false, "", {}},
      {"columns; rows; scroll 0  4", false, "", {}},
      {"columns; rows; scroll 0 4; split over 30", false, "", {}},
      {"columns; rows; scroll", false, "", {}},
      {"columns; rows; split side 100001", false, "", {}},
      {"columns; rows; split over 0", false, "", {}},
      {"columns; rows; split over -30", false, "", {}},
      {"columns; rows; split over 30x", false, "", {}},
      {"columns; rows; split over 30 ", false, "", {}},
      {"columns; rows; split over", false, "", {}},
      {"columns; rows; split across 30", false, "", {}},
      {"columns; rows; split over 99999999999999", false, "", {}},
      {"columns; rows; ", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view sizes = "untouched";
    const Layout_split untouched{1, 77, {{9, 9}}};
    Layout_split split = untouched;
    EXPECT_EQ(read_kept_layout(c.text, sizes, split), c.read);
    EXPECT_EQ(sizes, c.read ? std::string_view(c.sizes) : "untouched");
    EXPECT_EQ(split, (c.read ? c.split : untouched));
  }
}

}  // namespace
