/*
 * Checks how a sheet row gets its font: the row yields a level and an expression set, these form
 * the key of a style, and the style is turned into a record scaled for dpi and zoom. Records are
 * kept in a table and reused until the store ticket changes or the table is emptied. The tests
 * cover the scaling, the choice of style, the reuse of records and the two tables underneath.
 */
#include "spreadsheet/sheet/cell_fonts.h"

#include <gtest/gtest.h>

namespace {

// Height of a style's font at 96 dpi and full size.
std::int32_t mul_div_points(std::int16_t points) { return (points * 96 + 36) / 72; }

// The high byte of the key is the level and the low byte the expression set, so 0x0103 is level 1
// of set 3.
Row_style style(std::uint16_t key, std::int16_t points, std::uint8_t bits = 0) {
  Row_style s;
  s.key = key;
  s.flags = row_style_flag::font;
  s.points = points;
  s.style = bits;
  s.face = "Tahoma";
  s.text_color = 0x0000FF;
  s.background = 0xE0E0E0;
  return s;
}

// The cache and the context point at members of the same object, so a copy would still refer to
// the original's styles, ticket and cache. The styles are listed by ascending key because the
// lookup halves the range.
struct Fonts {
  Row_style_table styles;
  std::int32_t ticket = 1;
  Cell_font_cache cache;
  Cell_font_context context{&cache, 96, 10000};
  Fonts() {
    // level 1 and 2 of expression set 0, level 1 of set 3
    styles.styles = {style(0x0100, 10), style(0x0103, 12, 1), style(0x0200, 8, 2 | 4)};
    cache.styles = &styles;
    cache.grouping_amount = 3;
    cache.summaries_background_mode = 1;
    cache.store_ticket = &ticket;
  }
};

// Points become whole pixels first and the zoom is applied afterwards: 10 points at 96 dpi are
// 13.33, rounded to 13, and 200 % makes 26. Scaling in one step would round 26.67 to 27.
TEST(CellFonts, FontHeightFromPointsDeviceAndZoom) {
  struct Case {
    std::int16_t points;
    std::int32_t dpi, zoom, height;
  };
  const Case cases[] = {
      {10, 96, 20000, -26}, {10, 96, 10000, -13}, {8, 96, 10000, -11}, {12, 120, 15000, -30}, {9, 96, 12500, -15}};
  for (const auto& k : cases) {
    const auto r = build_row_font(style(0, k.points), k.dpi, k.zoom);
    EXPECT_EQ(r.font.height, k.height) << k.points << "pt " << k.dpi << "dpi " << k.zoom;
    EXPECT_EQ(r.flags, row_font_flag::font);
  }
}

TEST(CellFonts, StyleBitsPenAndFace) {
  Row_style s = style(0, 10, 1 | 2 | 4);
  s.flags |= row_style_flag::pen;
  s.pen_style = 2;
  s.pen_width = -3;  // sign-extended
  s.pen_color = 0x123456;
  const auto r = build_row_font(s, 96, 10000);
  EXPECT_EQ(r.flags, row_font_flag::font | row_font_flag::pen);
  EXPECT_EQ(r.font.weight, 700);
  EXPECT_EQ(r.font.italic, 1);
  EXPECT_EQ(r.font.underline, 1);
  EXPECT_EQ(r.font.face(), "Tahoma");
  EXPECT_EQ(r.font.text_color, 0x0000FFu);
  EXPECT_EQ(r.background, 0xE0E0E0u);
  EXPECT_EQ(r.pen, (Row_font_pen{2, -3, 0, 0x123456}));
  // A background alone sets neither the font nor the pen flag, and the font stays at its default.
  Row_style no_font;
  no_font.background = 7;
  const auto plain = build_row_font(no_font, 96, 10000);
  EXPECT_EQ(plain.flags, 0u);
  EXPECT_EQ(plain.font, CLogFont{});
}

TEST(CellFonts, WhichRowsHaveARowFont) {
  struct Case {
    std::uint32_t flags;
    std::int32_t level;
    std::uint8_t set;
    std::vector<bool> values;
    std::uint32_t mode;
    std::int16_t points;  // of the style found, 0 none
  };
  // A headline row (0x800) takes its level from the group values before the first null, not from
  // its level field: {true, true} with level 1 finds the 8 point style of level 2. A summary row
  // (0x20) uses the level field, but only if the mode shares a bit with the cache's mode, which is
  // 1 here.
  const Case cases[] = {
      {0x800, 1, 0, {true, false, true}, 1, 10},  // second group value null: level 1
      {0x800, 1, 0, {true, true, true}, 0, 0},    // level 3 has no style
      {0x800, 1, 0, {true, true}, 0, 8},          // headline rows do not look at the mode
      {0x800, 1, 3, {true}, 0, 12},
      {0x800, 1, 0, {false}, 1, 0},  // level 0: no style
      {0x20, 2, 0, {}, 1, 8},        // summary row with a shared mode bit
      {0x20, 2, 0, {}, 2, 0},        // no shared bit
      {0x20, 2, 0, {}, 4, 0},        // only the lowest two bits count
      {0x00, 1, 0, {}, 1, 0},        // a plain row
  };
  for (const auto& k : cases) {
    // A new cache for each case, so no record built for an earlier row can answer.
    Fonts f;
    Cell_font_row row{k.flags, k.level, k.set, k.values};
    const Row_font_record* r = f.context.cell_font_resolve(&row, k.mode);
    if (k.points == 0) {
      EXPECT_EQ(r, nullptr) << k.flags << " mode " << k.mode;
    } else {
      ASSERT_NE(r, nullptr) << k.flags << " mode " << k.mode;
      EXPECT_EQ(r->font.height, -mul_div_points(k.points));
    }
  }
  Fonts f;
  EXPECT_EQ(f.context.cell_font_resolve(nullptr, 1), nullptr);
}

TEST(CellFonts, GroupLevelIsCappedByTheGroupingAmount) {
  Fonts f;
  // Three values would give level 3, which has no style; the cap brings the row back to level 1.
  f.cache.grouping_amount = 1;
  Cell_font_row row{0x800, 1, 0, {true, true, true}};
  const auto* r = f.context.cell_font_resolve(&row, 0);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->font.height, -13);  // level 1 style, 10 points
}

TEST(CellFonts, RecordsAreBuiltOncePerTicketAndRebuiltInPlace) {
  Fonts f;
  Cell_font_row headline{0x800, 1, 0, {true}};
  Cell_font_row summary{0x20, 2, 0, {}};
  const auto* a = f.context.cell_font_resolve(&headline, 1);
  EXPECT_EQ(f.context.cell_font_resolve(&headline, 1), a);
  EXPECT_NE(f.context.cell_font_resolve(&summary, 1), nullptr);
  EXPECT_EQ(f.cache.row_fonts.count(), 2);
  // Changing a style does not reach the cache by itself; the new size shows only after the ticket
  // has moved.
  f.styles.styles[0].points = 20;
  EXPECT_EQ(f.context.cell_font_resolve(&headline, 1)->font.height, -13);  // same ticket: cached
  // Both rows are resolved under each new ticket, so both records are rebuilt 50 times. Appending
  // instead of reusing the slots would leave 102 records.
  for (int i = 0; i < 50; ++i) {
    ++f.ticket;
    EXPECT_NE(f.context.cell_font_resolve(&headline, 1), nullptr);
    EXPECT_NE(f.context.cell_font_resolve(&summary, 1), nullptr);
  }
  // A session of saves does not grow the table.
  EXPECT_EQ(f.cache.row_fonts.count(), 2);
  EXPECT_EQ(f.context.cell_font_resolve(&headline, 1)->font.height, -27);
}

TEST(CellFonts, EmptiedTableRebuildsOnNextUseKeepingTheMode) {
  Fonts f;
  Cell_font_row headline{0x800, 1, 0, {true}};
  Cell_font_row summary{0x20, 2, 0, {}};
  EXPECT_NE(f.context.cell_font_resolve(&headline, 1), nullptr);
  EXPECT_NE(f.context.cell_font_resolve(&summary, 1), nullptr);
  // The ticket stays the same, so the empty table alone has to trigger the rebuild. The new zoom
  // then doubles 11 to 22 and 13 to 26.
  f.cache.row_fonts.resize(0);  // zoom change
  f.context.zoom = 20000;
  const auto* s = f.context.cell_font_resolve(&summary, 1);
  ASSERT_NE(s, nullptr);  // the summary row keeps its font on this call
  EXPECT_EQ(s->font.height, -22);
  const auto* h = f.context.cell_font_resolve(&headline, 1);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->font.height, -26);
}

// The result is the last index after the insert, not always the position of the new record: c goes
// to 0 but 2 is returned. The order runs a, then a b, then c a b, and d at 5 leaves zero records
// at 3 and 4.
TEST(RowFontTable, InsertPositions) {
  Row_font_table t;
  Row_font_record a, b, c, d;
  a.background = 1;
  b.background = 2;
  c.background = 3;
  d.background = 4;
  EXPECT_EQ(t.insert(a, -1), 0);
  EXPECT_EQ(t.insert(b, 1), 1);  // the count: appends
  EXPECT_EQ(t.insert(c, 0), 2);  // inside: moves the rest up
  EXPECT_EQ(t.insert(d, 5), 5);  // beyond: grows with zero records
  EXPECT_EQ(t[0].background, 3u);
  EXPECT_EQ(t[1].background, 1u);
  EXPECT_EQ(t[2].background, 2u);
  EXPECT_EQ(t[3], Row_font_record{});
  EXPECT_EQ(t[5].background, 4u);
  t.resize(2);
  EXPECT_EQ(t.count(), 2);
  t.resize(0);
  EXPECT_EQ(t.count(), 0);
}

// The keys must ascend for the halving to work. The misses lie in a gap, below the first key,
// above the last and in an empty table.
TEST(RowStyleTable, FindByHalving) {
  Row_style_table t;
  for (const std::uint16_t key : {0x0100, 0x0101, 0x0103, 0x0200, 0x0300}) t.styles.push_back(style(key, 10));
  for (std::int32_t i = 0; i < 5; ++i) EXPECT_EQ(t.find(t.styles[i].key), i);
  EXPECT_EQ(t.find(0x0102), -1);
  EXPECT_EQ(t.find(0), -1);
  EXPECT_EQ(t.find(0xFFFF), -1);
  EXPECT_EQ(Row_style_table{}.find(1), -1);
}

}  // namespace

namespace {

TEST(CellFonts, AStyleBuiltFirstAfterEmptyingDoesNotLendItsRecord) {
  Fonts f;
  Cell_font_row level1{0x800, 1, 0, {true}};
  Cell_font_row level2{0x800, 1, 0, {true, true}};
  EXPECT_NE(f.context.cell_font_resolve(&level1, 0), nullptr);
  // Level 1 was built in slot 0 under a ticket that does not change. Neither the slot number nor
  // the ticket shows that the slot now belongs to level 2, so level 1 must still come back with 13
  // and not 11.
  f.cache.row_fonts.resize(0);
  // level 2 was never built: it takes slot 0, which level 1 held before.
  EXPECT_EQ(f.context.cell_font_resolve(&level2, 0)->font.height, -11);
  EXPECT_EQ(f.context.cell_font_resolve(&level1, 0)->font.height, -13);
}

}  // namespace
