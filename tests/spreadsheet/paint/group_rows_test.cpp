// Grouping keys, group headline and ribbon collection, headline column walk.
#include "spreadsheet/paint/group_rows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <strings.h>

#include "platform/zoZE010/vq_string.h"

namespace {

Group_key_value s(const char* t) { return Cell_value::of_string(t); }
Group_key_value l(std::int64_t v) { return Cell_value::of_long(v); }

Row_grouping row(std::vector<Group_key_value> keys, std::vector<std::uint8_t> counts) {
  return {std::move(keys), std::move(counts)};
}

TEST(Variant_equals_variant, ComparesKindsAndValues) {
  struct Case {
    Group_key_value a, b;
    bool equal;
  } cases[] = {
      {std::nullopt, std::nullopt, true},
      {std::nullopt, l(0), false},
      {l(0), std::nullopt, false},
      {l(5), l(5), true},
      {l(5), l(6), false},
      {l(1), Cell_value::of_bool(true), false},  // kinds differ
      {Cell_value::of_bool(true), Cell_value::of_bool(true), true},
      {Cell_value::of_bool(false), Cell_value::of_bool(true), false},
      {s("A"), s("A"), true},
      {s("A"), s("AB"), false},
      {s(""), s(""), true},
      {Cell_value::of_number(2.5), Cell_value::of_number(2.5), true},
      {Cell_value::of_date(3), Cell_value::of_date(4), false},
      {Cell_value{}, Cell_value{}, true},
      {Cell_value::of_long(7),
       [] {
         Cell_value v;
         v.kind = Cell_value::Kind::item_reference;
         v.integer = 7;
         return v;
       }(),
       false},
  };
  for (const auto& c : cases) EXPECT_EQ(variant_equals_variant(c.a, c.b), c.equal);
}

int case_blind(const char* a, const char* b) {
  const int r = strcasecmp(a, b);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}

TEST(Variant_equals_variant, StringsFollowThePlatformCollation) {
  EXPECT_FALSE(variant_equals_variant(s("abc"), s("ABC")));
  const auto old = set_string_collate_fun(&case_blind);
  EXPECT_TRUE(variant_equals_variant(s("abc"), s("ABC")));
  EXPECT_FALSE(variant_equals_variant(s("abc"), s("ABCD")));  // lengths differ
  set_string_collate_fun(old);
}

TEST(Grouping_levels, CountsAndLevels) {
  struct Case {
    Row_grouping r;
    std::int32_t levels, keys, group_level, difference;
  } cases[] = {
      {row({s("A"), s("B")}, {1, 2}), 2, 2, 2, 1},
      {row({s("A"), s("B")}, {1, 2}), 1, 1, 1, 1},  // L limits the walk
      {row({s("A"), s("B")}, {1, 2}), 0, 0, 0, 0},
      {row({s("A")}, {1, 1}), 2, 2, 1, 0},                  // both levels point at slot 0
      {row({std::nullopt, s("B")}, {1, 2}), 2, 0, 2, 1},    // missing key ends the count
      {row({s("A"), s("B"), s("C")}, {1, 3}), 5, 2, 3, 2},  // L beyond the row's bytes
      {row({s("A")}, {0, 1}), 2, 0, 0, 0},                  // first 0 ends the list
      {row({s("A")}, {1, 4}), 2, 1, 4, 3},                  // count beyond the keys: missing
      {row({}, {}), 10, 0, 0, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(key_value_count(c.r, c.levels), c.keys);
    EXPECT_EQ(row_group_level(c.r, c.levels), c.group_level);
    EXPECT_EQ(group_level_difference(c.r, c.levels), c.difference);
  }
}

TEST(Ribbon_key, PlacesKeyValuesPerLevel) {
  const Grouping_exceptions none;
  const Ribbon_key k = build_ribbon_key(row({s("A"), s("B")}, {1, 2}), 2, 2, none);
  EXPECT_TRUE(k.joins);
  EXPECT_EQ(k.placed, 2);
  EXPECT_EQ(k.own, 2);
  EXPECT_EQ(k.label_level, 1);
  EXPECT_EQ(k.label_count(2), 2);
  EXPECT_TRUE(variant_equals_variant(k.slots[0], s("A")));
  EXPECT_TRUE(variant_equals_variant(k.slots[1], s("B")));
  // the only key value belongs to level 0: one value placed, no group of level 2
  EXPECT_FALSE(build_ribbon_key(row({s("A")}, {1, 1}), 2, 2, none).joins);
  EXPECT_TRUE(build_ribbon_key(row({s("A")}, {1, 1}), 1, 2, none).joins);
  // a level of 0 collects nothing; levels past the key slots never join
  EXPECT_FALSE(build_ribbon_key(row({s("A")}, {1}), 0, 1, none).joins);
  EXPECT_FALSE(build_ribbon_key(row({s("A")}, {1}), 13, 1, none).joins);
}

TEST(Ribbon_key, ExceptionPadsTheKeyWithFillers) {
  Grouping_exceptions ex;
  ex.list = {{1, 3}};  // criterion 1 pads to depth 3
  // two fillers, then the row's value
  const Ribbon_key k = build_ribbon_key(row({s("A")}, {1}), 3, 1, ex);
  EXPECT_EQ(k.placed, 3);
  EXPECT_TRUE(k.joins);
  EXPECT_TRUE(k.filler[0] && k.filler[1] && !k.filler[2]);
  EXPECT_EQ(k.level_fillers[0], 2);
  EXPECT_EQ(k.label_count(3), 1);  // exactly 3 placed, own 1
  // padded to the ribbon level: slot N - 1 is a filler
  EXPECT_FALSE(build_ribbon_key(row({s("A")}, {1}), 2, 1, ex).joins);
  // a real key value of long 0 is no filler
  EXPECT_TRUE(build_ribbon_key(row({l(0)}, {1}), 1, 1, Grouping_exceptions{}).joins);
}

TEST(Ribbon_key, LongSettingsStayWithinTheSlots) {
  // twenty levels of one value each: the walk stops writing at 12 slots
  Row_grouping r;
  for (int i = 0; i < 20; ++i) {
    r.keys.push_back(l(i + 1));
    r.counts.push_back(static_cast<std::uint8_t>(i + 1));
  }
  Grouping_exceptions ex;
  ex.list = {{15, 40}};  // an exception deeper than the slots
  const Ribbon_key k = build_ribbon_key(r, 12, 1000, ex);
  EXPECT_EQ(k.placed, 12);
  EXPECT_TRUE(k.joins);
  EXPECT_EQ(k.level_fillers.size(), 20u);
  EXPECT_TRUE(variant_equals_variant(k.slots[11], l(12)));
}

TEST(Group_collection, HeadlineRowsListedOnce) {
  Group_collection c;
  const Row_grouping g = row({s("A")}, {1});
  for (int column = 0; column < 5; ++column) c.add_headline_row(3, g, 1);
  c.add_headline_row(1, g, 1);
  c.add_headline_row(2, row({}, {0}), 1);              // no key value
  c.add_headline_row(4, row({std::nullopt}, {1}), 1);  // missing key value
  ASSERT_EQ(c.group_rows().size(), 2u);
  EXPECT_EQ(c.group_rows()[0].row, 3);
  EXPECT_EQ(c.group_rows()[0].key_count, 1);
  EXPECT_EQ(c.group_rows()[1].row, 1);
}

TEST(Group_collection, RibbonGroupsByKey) {
  Group_collection c;
  const Grouping_exceptions none;
  c.add_ribbon_row(2, 2, 0, row({s("A"), s("B")}, {1, 2}), 2, none);
  c.add_ribbon_row(2, 2, 1, row({s("A"), s("B")}, {1, 2}), 2, none);
  c.add_ribbon_row(2, 2, 2, row({s("A"), s("C")}, {1, 2}), 2, none);
  c.add_ribbon_row(2, 2, 3, row({s("A")}, {1, 1}), 2, none);  // joins none
  ASSERT_NE(c.ribbon_list(2), nullptr);
  EXPECT_EQ(c.ribbon_list(1), nullptr);
  const auto& groups = c.ribbon_list(2)->groups();
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(groups[0].first_row, 0);
  EXPECT_EQ(groups[0].last_row, 1);
  EXPECT_EQ(groups[0].label_count, 2);
  EXPECT_EQ(groups[1].first_row, 2);
  EXPECT_EQ(groups[1].last_row, 2);
}

TEST(Group_collection, RowsOutOfOrderWidenTheGroup) {
  Group_collection c;
  const Grouping_exceptions none;
  for (const int r : {5, 2, 9, 4}) c.add_ribbon_row(0, 1, r, row({s("A")}, {1}), 1, none);
  const Ribbon_group& g = c.ribbon_list(0)->groups().at(0);
  EXPECT_EQ(g.first_row, 2);
  EXPECT_EQ(g.last_row, 9);
}

TEST(Group_collection, ListsForAnyColumn) {
  Group_collection c;
  c.add_ribbon_row(40, 1, 0, row({s("A")}, {1}), 1, Grouping_exceptions{});
  EXPECT_TRUE(c.has_ribbon_lists());
  ASSERT_NE(c.ribbon_list(40), nullptr);
  EXPECT_EQ(c.ribbon_list(40)->groups().size(), 1u);
  EXPECT_EQ(c.ribbon_list_node(-1), nullptr);
  c.add_ribbon_row(-3, 1, 0, row({s("A")}, {1}), 1, Grouping_exceptions{});
  c.clear();
  EXPECT_FALSE(c.has_ribbon_lists());
  EXPECT_EQ(c.ribbon_list(40), nullptr);
}

TEST(Headline_columns, WalkFindsRunStartAndNameColumn) {
  constexpr Cell_type text = Cell_type::text, graphics = Cell_type::graphics, numbering = Cell_type::numbering,
                      ribbon = Cell_type::ribbon;
  struct Case {
    std::vector<Headline_column> columns;
    std::int32_t level;
    Headline_columns expect;
  } cases[] = {
      // graphics and numbering before the first text column are passed over
      {{{numbering}, {graphics}, {text}, {text, true, true}}, 1, {2, 2, 3, false}},
      // no column displays the group name: the first text column
      {{{numbering}, {text}, {text}}, 1, {1, 1, 1, false}},
      // own ribbon, and a deeper ribbon that is passed over
      {{{ribbon, true, false, 1}, {ribbon, true, false, 2}, {text, true, true}}, 1, {1, 2, 2, true}},
      // a numbering column after the first text column stays in the run
      {{{text}, {numbering}, {text, true, true}}, 1, {0, 0, 2, false}},
      // only numbering columns: no name column
      {{{numbering}, {numbering}}, 1, {2, -1, -1, false}},
      // hidden columns are skipped
      {{{text, false, true}, {text}}, 1, {0, 1, 1, false}},
  };
  for (const auto& c : cases) {
    const Headline_columns h = headline_columns(c.columns, c.level);
    EXPECT_EQ(h.run_start, c.expect.run_start);
    EXPECT_EQ(h.first_text, c.expect.first_text);
    EXPECT_EQ(h.name, c.expect.name);
    EXPECT_EQ(h.own_ribbon, c.expect.own_ribbon);
  }
}

TEST(Headline_group_level, ExceptionOrTreeLevel) {
  Grouping_exceptions ex;
  ex.list = {{2, 3}, {1, 0}};
  const Row_grouping r = row({s("A"), s("B"), s("C")}, {1, 3});
  // 3 + 3 - 1 - 1
  EXPECT_EQ(headline_group_level(r, 2, 2, ex, 7), 4);
  EXPECT_EQ(headline_group_level(r, 1, 2, ex, 7), 7);  // depth 0
  EXPECT_EQ(headline_group_level(r, 3, 2, ex, 7), 7);  // none
}

}  // namespace
