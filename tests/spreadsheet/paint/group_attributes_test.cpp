// Group attributes of group rows: the handler, its arguments, the memo per
// generation, group numbering and the random fallback.
#include "spreadsheet/paint/group_attributes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// is_group_row indexes without a range check, so an entry outside 0 to entry_count() - 1 has to be
// turned away before it is asked about.
struct Sequence : iGroup_row_sequence {
  std::vector<bool> group;
  std::int32_t entry_count() const override { return static_cast<std::int32_t>(group.size()); }
  bool is_group_row(std::int32_t e) const override { return group[static_cast<std::size_t>(e)]; }
};

struct Call {
  std::string key;
  std::int32_t key_count, difference, number;
};

// Records each call and writes a colour and a label before it returns answer. The writes happen
// for an answer of 0 too, which is how the zero-answer case can show that they do not survive.
struct Handler : iGroup_attributes_handler {
  std::vector<Call> calls;
  std::int64_t answer = 1;
  std::int64_t run(const std::string& key, std::int32_t k, std::int32_t d, std::int32_t n,
                   Group_attributes& a) override {
    calls.push_back({key, k, d, n});
    a.back_color = 0x123456;
    a.label = "L:" + key;
    return answer;
  }
};

Row_grouping grouping(std::vector<Group_key_value> keys, std::vector<std::uint8_t> counts) {
  return {std::move(keys), std::move(counts)};
}

unsigned fixed_random() { return 7; }

TEST(Group_attributes, FallbackColourRanges) {
  // The first random number feeds bits 16 to 23, the last one the low byte. 54, 99 and 149 are the
  // highest offsets: a = 54 gives 200 + 54 = 254 and a = 55 wraps to 200; b = 99 gives 249 and 100
  // wraps to 150; c = 149 gives 249 and 150 wraps to 100.
  struct Case {
    unsigned a, b, c;
    std::uint32_t colour;
  } cases[] = {
      {0, 0, 0, 100u | (150u << 8) | (200u << 16)},
      {54, 99, 149, 249u | (249u << 8) | (254u << 16)},
      {55, 100, 150, 100u | (150u << 8) | (200u << 16)},
  };
  for (const auto& c : cases) EXPECT_EQ(fallback_group_colour(c.a, c.b, c.c), c.colour);
  for (unsigned i = 0; i < 2000; i += 7) {
    const std::uint32_t v = fallback_group_colour(i * 13, i * 31, i * 17);
    EXPECT_GE(v & 0xFF, 100u);
    EXPECT_LE(v & 0xFF, 249u);
    EXPECT_GE((v >> 8) & 0xFF, 150u);
    EXPECT_LE((v >> 8) & 0xFF, 249u);
    EXPECT_GE((v >> 16) & 0xFF, 200u);
    EXPECT_LE((v >> 16) & 0xFF, 254u);
  }
}

TEST(Group_attributes, HandlerGetsKeyTextCountLevelAndNumber) {
  Group_attributes_resolver r(&fixed_random);
  Sequence seq;
  seq.group = {true, false, true, false, false, true};
  Handler h;
  // The second level has count 2, so its key is slot 1, the long 42, which reaches the handler as
  // text. The difference is 2 - 1 = 1, the values this level adds to the level above.
  const Row_grouping g = grouping({Cell_value::of_string("North"), Cell_value::of_long(42)}, {1, 2});
  const Group_attributes* a = r.attributes_of(5, g, 2, 1, &h, seq);
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].key, "42");
  EXPECT_EQ(h.calls[0].key_count, 2);
  EXPECT_EQ(h.calls[0].difference, 1);
  EXPECT_EQ(h.calls[0].number, 3);  // two group rows above
  EXPECT_EQ(a->label, "L:42");
  EXPECT_EQ(a->back_color, 0x123456u);
}

TEST(Group_attributes, FirstGroupRowIsNumberOne) {
  Group_attributes_resolver r(&fixed_random);
  Sequence seq;
  seq.group = {true, false};
  Handler h;
  r.attributes_of(0, grouping({Cell_value::of_string("A")}, {1}), 1, 1, &h, seq);
  ASSERT_EQ(h.calls.size(), 1u);
  EXPECT_EQ(h.calls[0].number, 1);
}

TEST(Group_attributes, OneHandlerCallPerGeneration) {
  Group_attributes_resolver r(&fixed_random);
  Sequence seq;
  seq.group = {true};
  Handler h;
  const Row_grouping g = grouping({Cell_value::of_string("A")}, {1});
  const Group_attributes* first = r.attributes_of(0, g, 1, 4, &h, seq);
  const Group_attributes* second = r.attributes_of(0, g, 1, 4, &h, seq);
  // The same pointer, not merely equal contents: the second request is answered from the stored
  // attributes.
  EXPECT_EQ(first, second);
  EXPECT_EQ(h.calls.size(), 1u);
  r.attributes_of(0, g, 1, 5, &h, seq);  // the generation moved on
  EXPECT_EQ(h.calls.size(), 2u);
}

// Two ways to lack a key: a count of 0, and a count of 1 whose slot is empty. Both end before the
// handler runs, and no random colour takes its place.
TEST(Group_attributes, NoKeyValueGivesNullWithAHandler) {
  Group_attributes_resolver r(&fixed_random);
  Sequence seq;
  seq.group = {true};
  Handler h;
  EXPECT_EQ(r.attributes_of(0, grouping({}, {0}), 1, 1, &h, seq), nullptr);
  EXPECT_EQ(r.attributes_of(0, grouping({std::nullopt}, {1}), 1, 1, &h, seq), nullptr);
  EXPECT_TRUE(h.calls.empty());
}

TEST(Group_attributes, FallbackWithoutHandlerOrOnZeroAnswer) {
  unsigned n = 0;
  // A counting source makes each draw visible. Every fallback takes three numbers in order, so the
  // colours below come from 0 1 2, then 3 4 5, then 6 7 8.
  Group_attributes_resolver r([&n] { return n++; });
  Sequence seq;
  seq.group = {true, true};
  const Row_grouping g = grouping({Cell_value::of_string("A")}, {1});
  const Group_attributes* a = r.attributes_of(0, g, 1, 1, nullptr, seq);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->back_color, fallback_group_colour(0, 1, 2));
  EXPECT_EQ(a->label, "");
  // recomputed at a new generation
  a = r.attributes_of(0, g, 1, 2, nullptr, seq);
  EXPECT_EQ(a->back_color, fallback_group_colour(3, 4, 5));
  Handler h;
  h.answer = 0;
  // Entry 1 has not been resolved in generation 2 yet, so the handler is really asked.
  a = r.attributes_of(1, g, 1, 2, &h, seq);
  EXPECT_EQ(h.calls.size(), 1u);
  // The handler had already written 0x123456 and a label; its 0 answer replaces both.
  EXPECT_EQ(a->back_color, fallback_group_colour(6, 7, 8));
  EXPECT_EQ(a->label, "");
  EXPECT_EQ(a->picture_id, 0);
}

TEST(Group_attributes, NumbersContinueFromTheNearestKnownEntry) {
  Group_attributes_resolver r(&fixed_random);
  Sequence seq;
  seq.group = {true, false, true, true, false, true};
  // Entries 0 and 2 count, entry 3 itself does not. For entry 5 the count goes on from there: 2,
  // plus 1 for entry 3, nothing for entry 4.
  EXPECT_EQ(r.groups_above(3, seq), 2);
  // the walk from entry 3 numbers on; entries before keep theirs
  EXPECT_EQ(r.groups_above(5, seq), 3);
  EXPECT_EQ(r.groups_above(0, seq), 0);
  EXPECT_EQ(r.groups_above(9, seq), 0);  // outside the set
  EXPECT_EQ(r.groups_above(-1, seq), 0);
}

TEST(Group_attributes, BorderVisibility) {
  Group_attributes a;
  EXPECT_FALSE(a.has_visible_border());
  a.border_line_color = 0x0000FF;
  EXPECT_TRUE(a.has_visible_border());
  // Style 5 hides the line even though a colour is set.
  a.border_line_style = 5;
  EXPECT_FALSE(a.has_visible_border());
}

}  // namespace
