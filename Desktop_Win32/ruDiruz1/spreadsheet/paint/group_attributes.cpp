/*
 * Gives a grouped row its look, from a handler or from three random numbers, and keeps the result
 * per entry until the generation changes. attributes_of finds the entry's memo, counts the key
 * values, takes the running number from groups_above and falls back when there is no handler or it
 * answers 0. Numbers and attributes share m_memos, so forget() also ends the life of the pointers
 * handed out.
 */
#include "spreadsheet/paint/group_attributes.h"

#include <cstdlib>

std::uint32_t fallback_group_colour(unsigned a, unsigned b, unsigned c) noexcept {
  const std::uint32_t red = 100 + c % 150;
  // The mask wraps the negative difference into a byte: b % 100 = 0 gives -106, which becomes 150,
  // and 99 gives -7, which becomes 249.
  const std::uint32_t green = static_cast<std::uint32_t>(static_cast<int>(b % 100) - 106) & 0xFF;
  const std::uint32_t blue = static_cast<std::uint32_t>(static_cast<int>(a % 55) - 56) & 0xFF;
  return red | (green << 8) | (blue << 16);
}

Group_attributes_resolver::Group_attributes_resolver(std::function<unsigned()> random)
    : m_random(random ? std::move(random) : [] { return static_cast<unsigned>(std::rand()); }) {}

void Group_attributes_resolver::fallback(Group_attributes& a) {
  const unsigned x = m_random(), y = m_random(), z = m_random();
  a.back_color = fallback_group_colour(x, y, z);
  a.label.clear();
  a.picture_id = 0;
}

const Group_attributes* Group_attributes_resolver::attributes_of(std::int32_t entry, const Row_grouping& grouping,
                                                                 std::int32_t levels, std::uint32_t generation,
                                                                 iGroup_attributes_handler* handler,
                                                                 const iGroup_row_sequence& sequence) {
  Memo& memo = m_memos[entry];
  if (!memo.attributes) {
    memo.attributes = std::make_unique<Group_attributes>();
  } else if (memo.attributes->is_current(generation)) {
    return memo.attributes.get();
  }
  Group_attributes& a = *memo.attributes;
  if (!handler) {
    a.mark_current(generation);
    fallback(a);
    return &a;
  }
  const std::int32_t k = key_value_count(grouping, levels);
  // not stamped: a later call asks again instead of answering the blank record
  if (k == 0) return nullptr;
  a.mark_current(generation);
  const std::int32_t c = grouping.counts[static_cast<std::size_t>(k - 1)];
  // With k above 0, level_key has already found this value, so the index and the dereference hold.
  const std::string key = value_text(*grouping.keys[static_cast<std::size_t>(c - 1)]);
  const std::int32_t difference = group_level_difference(grouping, levels);
  // groups_above may insert into m_memos while memo and a are in use; an unordered_map keeps
  // references to its elements valid when it grows.
  const std::int32_t n = memo.number_known ? memo.number : groups_above(entry, sequence);
  if (handler->run(key, k, difference, n + 1, a) != 0) return &a;
  fallback(a);
  return &a;
}

std::int32_t Group_attributes_resolver::groups_above(std::int32_t entry, const iGroup_row_sequence& sequence) {
  const std::int32_t count = sequence.entry_count();
  if (entry < 0 || entry >= count) return 0;
  std::int32_t start = 0, number = 0;
  // Only the gap back to the nearest numbered entry is counted again. With group rows at 0 and 2
  // and nothing known, entry 3 gets number 2.
  for (std::int32_t e = entry - 1; e >= 0; --e) {
    const auto it = m_memos.find(e);
    if (it != m_memos.end() && it->second.number_known) {
      start = e;
      number = it->second.number;
      break;
    }
  }
  for (std::int32_t e = start; e <= entry; ++e) {
    Memo& m = m_memos[e];
    m.number_known = true;
    m.number = number;
    if (sequence.is_group_row(e)) ++number;
  }
  return m_memos[entry].number;
}
