/*
 * Checks the free functions that pick a cell's kind, read values as numbers, texts and dates, and
 * match typed text against a list of choices. Most tests run a table of cases through one
 * function, without a store or a grid. The prefix tests depend on order: prefix_range gets choices
 * already sorted with case ignored, the order choice_text_less gives. Typed_search keeps state, so
 * each of its checks builds on the calls before it.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "grids/entity/cell_rules.h"
#include "platform/zoZE010/vq_date.h"

namespace {

TEST(Cell_rules, CellKindByColumnType) {
  struct Case {
    std::int32_t type, presentation;
    Cell_kind kind;
  };
  // The whole type number counts, not its low byte: 259 is 256 + 3, yet gives an entity list where
  // 3 gives a right value list or, with presentation 1, a palette.
  const Case cases[] = {
      {0, 0, Cell_kind::value_list},        {2, 0, Cell_kind::value_list},
      {10, 1, Cell_kind::value_list},       {1, 0, Cell_kind::right_value_list},
      {3, 0, Cell_kind::right_value_list},  {3, 1, Cell_kind::palette},
      {5, 1, Cell_kind::palette},           {6, 0, Cell_kind::date},
      {7, 0, Cell_kind::check},             {4, 0, Cell_kind::entity_list},
      {8, 0, Cell_kind::entity_list},       {259, 0, Cell_kind::entity_list},
      {-1, 0, Cell_kind::entity_list},      {11, 1, Cell_kind::entity_list},
  };
  for (const Case& c : cases) EXPECT_EQ(cell_kind_of(c.type, c.presentation), c.kind) << c.type;
  EXPECT_EQ(cell_kind_of(7, 0, true), Cell_kind::tree);
}

TEST(Cell_rules, WholeNumbersAndTexts) {
  struct Case {
    variant value;
    long number;
  };
  const Case cases[] = {{variant(), 0},       {variant(42), 42},   {variant("17 apples"), 17},
                        {variant(3.9), 3},    {variant(true), 1},  {variant("x"), 0}};
  for (const Case& c : cases) EXPECT_EQ(cell_whole_number(c.value), c.number);
  EXPECT_EQ(cell_text(variant()), "");
  EXPECT_EQ(cell_text(variant("Crew")), "Crew");
  EXPECT_TRUE(toggled_check(variant(0)));
  EXPECT_FALSE(toggled_check(variant(true)));
}

TEST(Cell_rules, TypedDatesAreReadOrRefused) {
  const vq_date march(2024, 3, 4, 0, 0);
  // The text comes from GetString, so the test holds no date format of its own; the added spaces
  // must be ignored.
  const auto good = parse_cell_date(" " + std::string(march.GetString().view()) + " ");
  ASSERT_TRUE(good.has_value());
  EXPECT_EQ(good->GetTypeCode(), static_cast<unsigned>(variant::vt_date));
  EXPECT_EQ(std::string(good->to_string().view()), std::string(march.GetString().view()));
  const auto empty = parse_cell_date("  ");
  ASSERT_TRUE(empty.has_value());  // no date: the null date
  EXPECT_TRUE(empty->IsFlagOn(variant::null_flag));
  // Trailing characters refuse a date, whereas cell_whole_number reads "17 apples" as 17.
  for (const char* bad : {"tomorrow", "2024-13-45", "12abc"}) EXPECT_FALSE(parse_cell_date(bad).has_value()) << bad;
}

TEST(Cell_rules, PrefixRangeOverSortedChoices) {
  const std::vector<std::string> choices{"abc", "abd", "Abe", "b", "bcd"};
  struct Case {
    const char* typed;
    int first, end;
  };
  // The end is exclusive: "ab" matches places 0 to 2, so {0, 3}. Without a match first is -1 and
  // the end goes unchecked.
  const Case cases[] = {{"a", 0, 3}, {"ab", 0, 3}, {"abd", 1, 2}, {"B", 3, 5}, {"x", -1, -1}, {"", 0, 5}};
  for (const Case& c : cases) {
    const Prefix_range r = prefix_range(choices, c.typed);
    EXPECT_EQ(r.first, c.first) << c.typed;
    if (!r.empty()) {
      EXPECT_EQ(r.end, c.end) << c.typed;
    }
  }
}

TEST(Cell_rules, ChoicesInTheirOrderMakeEachPrefixOneRun) {
  // mixed case: a plain byte order would split the "a" choices around "B"
  std::vector<std::string> choices{"abd", "Bcd", "<none>", "Abc", "b", "ABE"};
  std::ranges::stable_sort(choices, choice_text_less);
  EXPECT_EQ(choices, (std::vector<std::string>{"<none>", "Abc", "abd", "ABE", "b", "Bcd"}));
  struct Case {
    const char* typed;
    int first, end;
  };
  const Case cases[] = {{"a", 1, 4}, {"AB", 1, 4}, {"b", 4, 6}, {"bc", 5, 6}, {"<", 0, 1}, {"c", -1, -1}};
  for (const Case& c : cases) {
    const Prefix_range r = prefix_range(choices, c.typed);
    EXPECT_EQ(r.first, c.first) << c.typed;
    if (!r.empty()) {
      EXPECT_EQ(r.end, c.end) << c.typed;
    }
  }
  // Texts that differ only in case must compare false both ways, since a sort needs a strict weak
  // ordering.
  EXPECT_FALSE(choice_text_less("abc", "ABC"));
  EXPECT_FALSE(choice_text_less("ABC", "abc"));
  EXPECT_TRUE(choice_text_less("ab", "abc"));
}

TEST(Typed_search, CompletesRefusesAndBacksUp) {
  Typed_search s({"abc", "abd"}, false);
  EXPECT_TRUE(s.type('a'));
  EXPECT_EQ(s.current(), 0);
  EXPECT_EQ(s.completion(), "bc");
  EXPECT_TRUE(s.type('b'));
  EXPECT_EQ(s.completion(), "c");
  EXPECT_FALSE(s.type('x'));  // nothing begins "abx": refused
  EXPECT_EQ(s.typed(), "ab");
  EXPECT_EQ(s.current(), 0);
  // Stepping moves the choice but not the typed text: it is still "ab", so the Backspace below
  // leaves "a".
  s.step(1);
  EXPECT_EQ(s.current(), 1);
  s.backspace();
  EXPECT_EQ(s.typed(), "a");
  EXPECT_EQ(s.completion(), "");  // Backspace does not complete

  Typed_search with_new({"abc"}, true);
  EXPECT_TRUE(with_new.type('z'));  // a new-data action takes any text
  EXPECT_EQ(with_new.typed(), "z");
  EXPECT_EQ(with_new.current(), -1);
}

}  // namespace
