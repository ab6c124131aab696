// The item views' type-ahead search: keys add their codes, Backspace drops the
// last one, navigation keys end it unconsumed, and a key that matches nothing
// is consumed and changes nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/views/container_rules.h"

namespace {

using container_rules::Incremental_search;
using container_rules::prefix_match;

const std::vector<std::string> texts{"Apple", "abacus", "Abc"};

TEST(ContainerSearch, LettersNarrowTheMatchWithoutCaseAndAMissKeepsTheLastOne) {
  Incremental_search s;
  int found = -2;
  EXPECT_TRUE(s.key('A', texts, found));
  EXPECT_EQ(found, 0);
  EXPECT_TRUE(s.key('B', texts, found));
  EXPECT_EQ(found, 1) << "AB finds abacus";
  EXPECT_TRUE(s.key('X', texts, found)) << "a miss is consumed";
  EXPECT_EQ(found, -1);
  EXPECT_EQ(s.buffer(), "AB");
  EXPECT_EQ(s.status(), "Incremental Search: AB");
  EXPECT_TRUE(s.key('C', texts, found));
  EXPECT_EQ(found, 2) << "ABC finds Abc";
}

TEST(ContainerSearch, BackspaceOnAnEmptyOrOneCharacterBufferSelectsTheFirstItem) {
  for (const std::vector<unsigned>& keys : {std::vector<unsigned>{0x08}, std::vector<unsigned>{'B', 0x08}}) {
    Incremental_search s;
    int found = -2;
    for (unsigned k : keys) EXPECT_TRUE(s.key(k, {"beta", "alpha", "Bravo"}, found));
    EXPECT_EQ(found, 0);
    EXPECT_EQ(s.buffer(), "");
  }
}

TEST(ContainerSearch, NavigationKeysEndTheSearchAndAreNotConsumed) {
  for (unsigned k : {0x1Bu, 0x21u, 0x22u, 0x23u, 0x24u, 0x25u, 0x26u, 0x27u, 0x28u, 0x2Eu, 0x71u, 0x72u}) {
    Incremental_search s;
    int found = -2;
    ASSERT_TRUE(s.key('A', texts, found));
    EXPECT_FALSE(s.key(k, texts, found)) << k;
    EXPECT_EQ(found, -1);
    EXPECT_EQ(s.buffer(), "");
    EXPECT_EQ(s.status(), "");
  }
}

TEST(ContainerSearch, PrefixMatchTakesTheFirstInOrderAndNeverReadsPastAText) {
  EXPECT_EQ(prefix_match(texts, ""), 0);
  EXPECT_EQ(prefix_match(texts, "aBa"), 1);
  EXPECT_EQ(prefix_match(texts, "applesauce"), -1) << "longer than every text";
  EXPECT_EQ(prefix_match({}, ""), -1);
  EXPECT_EQ(container_rules::link_delay(0), 500);
  EXPECT_EQ(container_rules::link_delay(-1), 500);
  EXPECT_EQ(container_rules::link_delay(120), 120);
}

}  // namespace
