/*
 * Turns the key values and count bytes of a row into group levels and ribbon keys, and collects
 * the rows of a paint into headline and ribbon lists. walked_levels sets how far a row's levels
 * reach, and the counting functions and build_ribbon_key build on it. add_ribbon_row makes a key
 * first and passes it to the column's list only when the key joins; the list then widens the
 * matching group or opens a new one. headline_columns and headline_group_level answer layout
 * questions and need no collected state.
 */
#include "spreadsheet/paint/group_rows.h"

#include <algorithm>

#include "platform/zoZE010/vq_string.h"

std::optional<std::int32_t> Grouping_exceptions::find(std::int32_t criterion) const noexcept {
  for (const auto& e : list)
    if (e.criterion == criterion) return e.depth;
  return std::nullopt;
}

bool variant_equals_variant(const Group_key_value& a, const Group_key_value& b) {
  if (!a || !b) return !a && !b;
  if (a->kind != b->kind || a->is_null != b->is_null) return false;
  using K = Cell_value::Kind;
  switch (a->kind) {
    case K::empty:
      return true;
    case K::integer:
    case K::item_reference:
    case K::span:
      return a->integer == b->integer;
    case K::boolean:
      return (a->integer != 0) == (b->integer != 0);
    case K::string:
      // The size test comes first, so strings of different length differ even if the collation
      // would treat them as equal.
      return a->text.size() == b->text.size() && string_collate_fun(a->text.c_str(), b->text.c_str()) == 0;
    case K::number:
    case K::date:
      return a->number == b->number;
  }
  return false;
}

// A count byte is the one-based position of the level's last key: with counts {1, 3}, level 1
// reads keys[2]. A count beyond the keys gives null, not a read past the end.
const Cell_value* level_key(const Row_grouping& row, std::int32_t g) noexcept {
  if (g < 0 || static_cast<std::size_t>(g) >= row.counts.size()) return nullptr;
  const std::int32_t c = row.counts[static_cast<std::size_t>(g)];
  if (c <= 0 || static_cast<std::size_t>(c) > row.keys.size()) return nullptr;
  const auto& v = row.keys[static_cast<std::size_t>(c - 1)];
  return v ? &*v : nullptr;
}

namespace {

// Levels walked: below `levels` and the count bytes the row has, while not 0.
std::int32_t walked_levels(const Row_grouping& row, std::int32_t levels) noexcept {
  // A negative level count becomes 0, so nothing is walked.
  const std::int32_t n = std::min<std::int32_t>(std::max(levels, 0), static_cast<std::int32_t>(row.counts.size()));
  std::int32_t g = 0;
  while (g < n && row.counts[static_cast<std::size_t>(g)] != 0) ++g;
  return g;
}

}  // namespace

// Stops at the first level without a value, even if later levels have one. With counts {1, 3} and
// only two keys the answer is 1.
std::int32_t key_value_count(const Row_grouping& row, std::int32_t levels) noexcept {
  const std::int32_t n = walked_levels(row, levels);
  std::int32_t k = 0;
  while (k < n && level_key(row, k)) ++k;
  return k;
}

std::int32_t row_group_level(const Row_grouping& row, std::int32_t levels) noexcept {
  const std::int32_t n = walked_levels(row, levels);
  return n > 0 ? row.counts[static_cast<std::size_t>(n - 1)] : 0;
}

// Tells how many key values the last walked level adds: counts {1, 3, 0} walk two levels and give
// 3 - 1 = 2.
std::int32_t group_level_difference(const Row_grouping& row, std::int32_t levels) noexcept {
  const std::int32_t n = walked_levels(row, levels);
  if (n == 0) return 0;
  const std::int32_t before = n > 1 ? row.counts[static_cast<std::size_t>(n - 2)] : 0;
  return row.counts[static_cast<std::size_t>(n - 1)] - before;
}

std::int32_t Ribbon_key::label_count(std::int32_t n) const noexcept {
  // When the key ends exactly at slot n and fillers took part, the row's own values are the count.
  // Otherwise only the fillers of the level that reached slot n are taken off.
  if (placed == n && own != n) return own;
  const std::int32_t f = label_level >= 0 && static_cast<std::size_t>(label_level) < level_fillers.size()
                             ? level_fillers[static_cast<std::size_t>(label_level)]
                             : 0;
  return n - f;
}

// Lays the row's keys into slots and pads with fillers where a criterion's exception asks for a
// greater depth. Counts {1, 2}, keys {A, B}, n = 3 and depth 3 for criterion 2 give A, filler, B:
// placed is 3, own is 2 and the key joins. With n = 2 the second slot is the filler, so the row
// does not join.
Ribbon_key build_ribbon_key(const Row_grouping& row, std::int32_t n, std::int32_t levels,
                            const Grouping_exceptions& exceptions) {
  Ribbon_key key;
  // a key longer than the slots can never be placed
  if (n <= 0 || static_cast<std::size_t>(n) > group_key_slots) return key;
  constexpr auto slots = static_cast<std::int32_t>(group_key_slots);
  const std::int32_t walk = walked_levels(row, levels);
  key.level_fillers.assign(static_cast<std::size_t>(walk), 0);
  std::int32_t gathered = 0, fillers = 0;
  auto place = [&](std::int32_t g) {
    ++key.placed;
    if (key.placed == n) key.label_level = g;
  };
  for (std::int32_t g = 0; g < walk; ++g) {
    // The count bytes are cumulative but know nothing of fillers, so the fillers of earlier levels
    // are added to get an absolute slot position.
    std::int32_t bound = fillers + row.counts[static_cast<std::size_t>(g)];
    if (const auto e = exceptions.find(g + 1); e && *e != 0 && gathered < *e - 1) {
      const std::int32_t k = *e - 1 - gathered;
      // Slots past the array are not written, yet fillers, bound and gathered still move by the
      // full k so that later levels keep their positions.
      for (std::int32_t s = gathered; s < *e - 1 && s < slots; ++s) {
        key.slots[static_cast<std::size_t>(s)] = Cell_value::of_long(0);
        key.filler[static_cast<std::size_t>(s)] = true;
        place(g);
      }
      fillers += k;
      bound += k;
      key.level_fillers[static_cast<std::size_t>(g)] += k;
      gathered = *e - 1;
    }
    for (; gathered < bound; ++gathered) {
      // own advances even when the slot is out of range, which keeps the index into row.keys in
      // step with gathered.
      const std::size_t from = static_cast<std::size_t>(key.own++);
      if (gathered >= slots) continue;
      // A missing key value still takes a slot as nullopt, and two such slots compare as equal.
      key.slots[static_cast<std::size_t>(gathered)] = from < row.keys.size() ? row.keys[from] : std::nullopt;
      place(g);
    }
  }
  // The last slot must hold a place of the row's own; one that only padding reaches does not make
  // the row a member.
  key.joins = key.placed >= n && !key.filler[static_cast<std::size_t>(n - 1)];
  return key;
}

// Compares the first n slots only, so n must not exceed group_key_slots; a key that joins has
// passed that check in build_ribbon_key.
Ribbon_group* Ribbon_group_list::find(const Ribbon_key& key, std::int32_t n) noexcept {
  for (auto& g : m_groups) {
    bool equal = true;
    for (std::int32_t s = 0; s < n && equal; ++s)
      equal = variant_equals_variant(g.key[static_cast<std::size_t>(s)], key.slots[static_cast<std::size_t>(s)]);
    if (equal) return &g;
  }
  return nullptr;
}

Ribbon_group& Ribbon_group_list::append(const Ribbon_key& key, std::int32_t n) {
  // Growing the vector can move the groups, so a pointer from find or an earlier append must not
  // be kept across this call.
  Ribbon_group& g = m_groups.emplace_back();
  for (std::int32_t s = 0; s < n && s < static_cast<std::int32_t>(group_key_slots); ++s)
    g.key[static_cast<std::size_t>(s)] = key.slots[static_cast<std::size_t>(s)];
  return g;
}

void Ribbon_group_list::join(const Ribbon_key& key, std::int32_t n, std::int32_t row) {
  Ribbon_group* g = find(key, n);
  if (!g) {
    g = &append(key, n);
    g->label_count = key.label_count(n);
  }
  // Rows may arrive in any order or twice, since the range only widens; -1 marks an end that is
  // not set yet. The label count stays that of the key that opened the group.
  if (g->first_row < 0 || row < g->first_row) g->first_row = row;
  if (g->last_row < 0 || row > g->last_row) g->last_row = row;
}

void Group_collection::clear() noexcept {
  m_rows.clear();
  m_ribbons.clear();
}

void Group_collection::add_headline_row(std::int32_t row, const Row_grouping& grouping, std::int32_t levels) {
  const std::int32_t k = key_value_count(grouping, levels);
  if (k < 1) return;
  if (std::any_of(m_rows.begin(), m_rows.end(), [row](const Group_row_entry& e) { return e.row == row; })) return;
  m_rows.push_back({row, k});
}

void Group_collection::add_ribbon_row(std::int32_t column, std::int32_t n, std::int32_t row,
                                      const Row_grouping& grouping, std::int32_t levels,
                                      const Grouping_exceptions& exceptions) {
  if (n <= 0 || column < 0) return;
  const Ribbon_key key = build_ribbon_key(grouping, n, levels, exceptions);
  if (!key.joins) return;
  // The column check above keeps ribbon_list_node from returning null here.
  ribbon_list_node(column)->join(key, n, row);
}

Ribbon_group_list* Group_collection::ribbon_list(std::int32_t column) noexcept {
  if (column < 0 || static_cast<std::size_t>(column) >= m_ribbons.size()) return nullptr;
  auto& slot = m_ribbons[static_cast<std::size_t>(column)];
  return slot ? &*slot : nullptr;
}

Ribbon_group_list* Group_collection::ribbon_list_node(std::int32_t column) {
  if (column < 0) return nullptr;
  // The resize can move existing lists, so pointers to other columns' lists do not outlive it.
  if (static_cast<std::size_t>(column) >= m_ribbons.size()) m_ribbons.resize(static_cast<std::size_t>(column) + 1);
  auto& slot = m_ribbons[static_cast<std::size_t>(column)];
  if (!slot) slot.emplace();
  return &*slot;
}

bool Group_collection::has_ribbon_lists() const noexcept {
  return std::any_of(m_ribbons.begin(), m_ribbons.end(), [](const auto& s) { return s.has_value(); });
}

// Finds where the headline's run starts and which column carries the name. For numbering, ribbon
// of level 1, text and a text column showing the group name, group level 1 gives run_start 2,
// first_text 2, name 3 and own_ribbon true.
Headline_columns headline_columns(std::span<const Headline_column> columns, std::int32_t group_level) {
  Headline_columns out;
  for (std::int32_t c = 0; c < static_cast<std::int32_t>(columns.size()); ++c) {
    const Headline_column& col = columns[static_cast<std::size_t>(c)];
    if (!col.visible) continue;
    if (col.cell_type == Cell_type::graphics || col.cell_type == Cell_type::numbering) {
      if (out.first_text < 0) out.run_start = c + 1;
    } else if (col.cell_type == Cell_type::ribbon) {
      if (col.ribbon_level > group_level) continue;
      // Unlike graphics and numbering columns, a ribbon column moves the start even after a text
      // column was met.
      out.run_start = c + 1;
      if (col.ribbon_level == group_level) out.own_ribbon = true;
    } else {
      if (out.first_text < 0) out.first_text = c;
      if (col.group_name_displayed) {
        out.name = c;
        // The walk ends at the name column, so ribbon columns after it affect neither run_start
        // nor own_ribbon.
        break;
      }
    }
  }
  if (out.name < 0) out.name = out.first_text;
  return out;
}

std::int32_t headline_group_level(const Row_grouping& row, std::int32_t key_count, std::int32_t levels,
                                  const Grouping_exceptions& exceptions, std::int32_t tree_level) {
  const auto e = exceptions.find(key_count);
  if (!e || *e == 0) return tree_level;
  const std::int32_t last = row_group_level(row, levels);
  // This comes to depth plus level difference minus 1. Counts {1, 3} with depth 4 for criterion 2
  // give 4 + 3 - 1 - 1 = 5, the slot count build_ribbon_key reaches for the same row.
  return *e + last - (last - group_level_difference(row, levels)) - 1;
}
