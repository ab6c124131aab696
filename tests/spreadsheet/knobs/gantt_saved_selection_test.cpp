// The selection a Gantt chart keeps across a rebuild: pairs sorted by item
// number, each found again only by its whole identity.
#include <gtest/gtest.h>

#include <vector>

#include "spreadsheet/knobs/gantt_selector.h"

namespace {

using kernel::Item_id;

std::vector<std::uint32_t> numbers(const Gantt_saved_selection& s) {
  std::vector<std::uint32_t> out;
  for (const Saved_selection_pair& p : s.pairs()) out.push_back(p.item.number);
  return out;
}

TEST(Gantt_saved_selection, KeepsItsPairsSortedByNumberAndEachPairOnce) {
  Gantt_saved_selection s;
  for (std::uint32_t n : {40u, 7u, 19u, 7u, 3u, 40u}) s.add(5, Item_id{1, n});
  EXPECT_EQ(numbers(s), (std::vector<std::uint32_t>{3, 7, 19, 40}));
  // the same number of another type or layer is another item
  s.add(6, Item_id{1, 19});
  s.add(5, Item_id{2, 19});
  EXPECT_EQ(numbers(s), (std::vector<std::uint32_t>{3, 7, 19, 19, 19, 40}));
}

struct Take_case {
  const char* what;
  std::int32_t type;
  Item_id item;
  bool found;
};

TEST(Gantt_saved_selection, FindsAnItemOnlyByTypeLayerAndNumber) {
  const Take_case cases[] = {
      {"the pair itself", 5, {1, 19}, true},
      {"the second of three with one number", 6, {1, 19}, true},
      {"the last of three with one number", 5, {2, 19}, true},
      {"the number under another type", 9, {1, 19}, false},
      {"the number in another layer", 5, {3, 19}, false},
      {"a number not saved", 5, {1, 20}, false},
      {"the first pair", 5, {1, 3}, true},
      {"the last pair", 5, {1, 40}, true},
  };
  for (const Take_case& c : cases) {
    Gantt_saved_selection s;
    for (std::uint32_t n : {3u, 7u, 40u}) s.add(5, Item_id{1, n});
    s.add(5, Item_id{1, 19});
    s.add(6, Item_id{1, 19});
    s.add(5, Item_id{2, 19});
    const std::size_t before = s.pairs().size();
    EXPECT_EQ(s.take(c.type, c.item), c.found) << c.what;
    EXPECT_EQ(s.pairs().size(), before - (c.found ? 1 : 0)) << c.what;
    // a pair is consumed: a second take does not find it again
    EXPECT_FALSE(s.take(c.type, c.item)) << c.what;
  }
}

}  // namespace
