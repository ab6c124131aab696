// Property values: every kind kept exactly through copies, moves and assignments,
// strings on both sides of the length kept in place, and empty binaries and
// collections that own no block until they need one.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/object_model/q_value.h"

using namespace kernel;

namespace {

// No two samples may be equal, because a test below expects equality only between a value and
// itself; a new sample has to differ from the rest in kind or content. The string with a zero byte
// is given its length, as it would otherwise end at the zero.
std::vector<Property_value> samples() {
  return {
      Property_value(),
      Property_value(std::int32_t{-2147483647 - 1}),
      Property_value(-0.0),
      Property_value(1e308),
      Property_value(std::string()),
      Property_value(std::string("a\0b", 3)),
      Property_value(std::string(13, 'x')),
      Property_value(std::string(14, 'y')),  // the longest kept in place
      Property_value(std::string(15, 'z')),  // the shortest in a block
      Property_value(std::string(100000, 'w')),
      Property_value(q_date{45357.75}),
      Property_value(q_binary{}),
      Property_value(q_binary{{0, 255, 0}}),
      Property_value(Item_id{}),
      Property_value(Item_id{3, 0xFFFFFFFFu}),
      Property_value(q_elements{}),
      Property_value(q_elements{{Item_id{0, 1}, Item_id{2, 7}, Item_id{0, 1}}}),
  };
}

}  // namespace

TEST(PropertyValue, StringsKeepTheirBytesOnBothSidesOfTheInPlaceLength) {
  for (std::size_t n : {0u, 1u, 13u, 14u, 15u, 16u, 255u, 256u, 70000u}) {
    std::string text(n, '\0');
    // Mixes in bytes above 127 and breaks the run of letters: at i = 3 the letter d, 100, becomes
    // 228. Lost or changed bytes then show up in the comparison.
    for (std::size_t i = 0; i < n; ++i) text[i] = static_cast<char>('a' + i % 26 + (i % 7 == 3 ? 128 : 0));
    const Property_value v(text);
    ASSERT_EQ(v.kind(), Property_kind::string) << n;
    ASSERT_TRUE(v.as_string()) << n;
    EXPECT_EQ(*v.as_string(), text) << n;
    // The other accessors must all answer nothing for a string.
    EXPECT_FALSE(v.as_i32() || v.as_number() || v.as_date() || v.as_binary() || v.as_item_ref() || v.as_elements());
    const Property_value copy(v);
    EXPECT_EQ(*copy.as_string(), text) << n;
    // Holds for short texts as well, since each value keeps them inside itself.
    EXPECT_NE(copy.as_string()->data(), v.as_string()->data()) << "a copy owns its text: " << n;
  }
}

TEST(PropertyValue, CopiesMovesAndAssignmentsKeepEveryKind) {
  const std::vector<Property_value> values = samples();
  for (std::size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(to_display_text(values[i]));
    Property_value copy(values[i]);
    EXPECT_EQ(copy, values[i]);
    EXPECT_EQ(copy.kind(), values[i].kind());
    EXPECT_EQ(to_display_text(copy), to_display_text(values[i]));

    Property_value moved(std::move(copy));
    EXPECT_EQ(moved, values[i]);
    EXPECT_TRUE(copy.is_empty()) << "the value moved from is left empty";

    // Assigning over every other kind frees what was there (checked by the
    // address sanitizer) and takes the new value whole.
    for (std::size_t j = 0; j < values.size(); ++j) {
      // The target starts with another sample each time, so every kind is replaced by every other,
      // and by itself when i equals j.
      Property_value target(values[j]);
      target = values[i];
      EXPECT_EQ(target, values[i]);
      Property_value source(values[i]);
      Property_value other(values[j]);
      other = std::move(source);
      EXPECT_EQ(other, values[i]);
      // Compares every pair of samples, so values that look alike, such as an empty string, binary
      // and collection, must still differ by kind.
      EXPECT_EQ(values[i] == values[j], i == j) << to_display_text(values[j]);
    }

    Property_value self(values[i]);
    const Property_value& same = self;
    // An assignment that freed its old block before copying would lose a long text here.
    self = same;
    EXPECT_EQ(self, values[i]);
    Property_value& alias = self;
    // Moving a value onto itself must keep it, although a move normally leaves its source empty.
    self = std::move(alias);
    EXPECT_EQ(self, values[i]);
  }
}

TEST(PropertyValue, EmptyBinariesAndCollectionsReadAsEmptyAndGrowWhenChanged) {
  const Property_value bytes(q_binary{});
  ASSERT_NE(bytes.as_binary(), nullptr);
  EXPECT_TRUE(bytes.as_binary()->bytes.empty());
  EXPECT_EQ(bytes, default_value_of(Property_kind::binary));

  Property_value list(q_elements{});
  // The const reference makes this a read that cannot change the value, and it still has to answer
  // an empty list and not null.
  const Property_value& read = list;
  ASSERT_NE(read.as_elements(), nullptr);
  EXPECT_TRUE(read.as_elements()->ids.empty());
  EXPECT_EQ(list, default_value_of(Property_kind::collection));

  list.as_elements()->ids.push_back(Item_id{0, 5});
  EXPECT_EQ(list, Property_value(q_elements{{Item_id{0, 5}}}));
  const Property_value copy(list);
  // Clearing the original after the copy shows that the two share no block.
  list.as_elements()->ids.clear();
  EXPECT_EQ(copy.as_elements()->ids.size(), 1u) << "a copy owns its elements";
  EXPECT_EQ(list, Property_value(q_elements{})) << "emptied, it equals one never filled";

  Property_value number(2.5);
  // Asking a number for its elements answers null and does not turn it into a collection, even
  // when the value may be changed.
  EXPECT_EQ(number.as_elements(), nullptr);
}
