#include <gtest/gtest.h>

#include <string>

#include "reports/kept_layout.h"
#include "reports/report_page_grid.h"

namespace {

// A split written after the sizes reads back with them, and the sizes part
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
      {{false, 0}, "columns 0 300; rows"},
      {{true, 0}, "columns 0 300; rows"},
      {{false, 120}, "columns 0 300; rows; split over 120"},
      {{true, 200}, "columns 0 300; rows; split side 200"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string kept = kept_layout_text(g.sizes_text(), c.split);
    EXPECT_EQ(kept, c.text);
    std::string_view sizes;
    Layout_split split{true, 77};
    ASSERT_TRUE(read_kept_layout(kept, sizes, split));
    EXPECT_EQ(split, (c.split.at > 0 ? c.split : Layout_split{}));
    Report_page_grid back;
    back.set_shape(5, 2, 10000, 20000);
    back.fit(424, 224);
    ASSERT_TRUE(back.read_sizes(sizes));
    EXPECT_EQ(back.column_width(1), 300);
  }
}

// Texts as the registry may hold them: older ones without a split, ones
// with a split, and damaged ones, which change nothing.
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
      {"columns; rows;split over 40", true, "columns; rows", {false, 40}},
      {"columns 90; rows 80 70; split side 100000", true, "columns 90; rows 80 70", {true, 100000}},
      {"columns; rows; split side 100001", false, "", {}},
      {"columns; rows; split over 0", false, "", {}},
      {"columns; rows; split over -30", false, "", {}},
      {"columns; rows; split over 30x", false, "", {}},
      {"columns; rows; split over 30 ", false, "", {}},
      {"columns; rows; split over", false, "", {}},
      {"columns; rows; split across 30", false, "", {}},
      {"columns; rows; split over 99999999999999", false, "", {}},
      {"columns; rows; split over 30; split side 40", false, "", {}},
      {"columns; rows; ", false, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string_view sizes = "untouched";
    Layout_split split{true, 77};
    EXPECT_EQ(read_kept_layout(c.text, sizes, split), c.read);
    EXPECT_EQ(sizes, c.read ? std::string_view(c.sizes) : "untouched");
    EXPECT_EQ(split, (c.read ? c.split : Layout_split{true, 77}));
  }
}

}  // namespace
