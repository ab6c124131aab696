#include "platform/viz_os/sorted_name_table.h"

#include <gtest/gtest.h>

#include <string_view>

namespace {

struct Entry {
  std::string_view name;
  int value;
};

constexpr Entry first[] = {{"width", 1}, {"Order", 2}, {"lock", 3}};
constexpr Entry second[] = {{"path", 4}, {"combo", 5}};

// Entries from several arrays are found by name, exactly or without regard
// to case; a name not declared is not found.
TEST(SortedNameTable, FindsEveryEntryOfEveryPart) {
  const Sorted_name_table<Entry> exact{std::span(first), std::span(second)};
  const Sorted_name_table<Entry, Case_blind_less> blind{std::span(first), std::span(second)};
  struct Case {
    std::string_view name;
    int exact;  // 0: not found
    int blind;
  } cases[] = {{"width", 1, 1}, {"Order", 2, 2}, {"order", 0, 2}, {"LOCK", 0, 3}, {"path", 4, 4},
               {"combo", 5, 5}, {"comb", 0, 0},  {"combos", 0, 0}, {"", 0, 0},     {"zz", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Entry* e = exact.find(c.name);
    EXPECT_EQ(e ? e->value : 0, c.exact);
    const Entry* b = blind.find(c.name);
    EXPECT_EQ(b ? b->value : 0, c.blind);
  }
  EXPECT_EQ(exact.entries().size(), 5u);
}

#if defined(KAVRA_CHECKED)
// A name declared twice, in one part or across parts, is a broken invariant.
TEST(SortedNameTable, ANameDeclaredTwiceIsCaught) {
  constexpr Entry again[] = {{"Width", 6}};
  EXPECT_DEATH((Sorted_name_table<Entry, Case_blind_less>{std::span(first), std::span(again)}), "invariant broken");
  // exact names differ by case
  EXPECT_EQ((Sorted_name_table<Entry>{std::span(first), std::span(again)}).entries().size(), 4u);
}
#endif

}  // namespace
