/*
 * Checks that a saved tree path, one element per level, leads find_entry_by_saved_path back to its
 * row in an Index_set. The table cases write rows and paths as short strings; fill and path_of
 * turn both into entries and elements through one Fake_items, so a name stands for the same item
 * on either side. Each case then places a cursor, runs the search and compares the row it ends on.
 * The last test does the same over collected sample data, building the path of every row from the
 * levels above it.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/saved_path_lookup.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

// Rows written as "name@level", groups as "#name@level"; a group's hash is
// taken from the table below (0 for "#zero").
struct Row {
  std::string name;
  int level;
};

class Fake_items : public iSaved_path_resolver {
public:
  // Gives each new name the next id, counted from 1, and hands out the address of that byte in
  // m_slots as the item. The addresses serve only as distinct identities and must not be
  // dereferenced. A known name keeps its id, so "A2" in two rows is one item. The array leaves
  // room for ids 1 to 63.
  qItem* item(const std::string& name) {
    auto [at, fresh] = m_ids.try_emplace(name, static_cast<int>(m_ids.size()) + 1);
    return reinterpret_cast<qItem*>(&m_slots[at->second]);
  }
  // Resolves only pairs that id() made: the first number must be 7 and the second an id already
  // given out. A group element starts with -1 and therefore yields null.
  qItem* get_qitem(std::int32_t first, std::int32_t second) const override {
    if (first != 7 || second <= 0 || second >= static_cast<int>(std::size(m_slots))) return nullptr;
    for (const auto& [name, id] : m_ids)
      if (id == second) return reinterpret_cast<qItem*>(&m_slots[id]);
    return nullptr;
  }
  std::uint32_t group_hash(const Tree_data_item& entry) const override {
    return static_cast<std::uint32_t>(entry.group);
  }
  // Registers the name first, so a path may name an item that no row holds: "gone" resolves to a
  // real pointer and the search has to fail on the rows, not on the lookup.
  Saved_path_element id(const std::string& name) {
    item(name);
    return {7, m_ids.at(name)};
  }

private:
  std::map<std::string, int> m_ids;
  // Mutable because the const get_qitem returns non-const pointers into it.
  mutable char m_slots[64]{};
};

std::uint32_t hash_of(const std::string& group) { return group == "zero" ? 0 : group_hash_32(group); }

// Appends the rows in order, so an entry's row number is its position in the list. The group hash
// is stored straight in the entry, which is where Fake_items::group_hash reads it.
void fill(Index_set& index, Fake_items& items, const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    Tree_data_item e;
    e.level = static_cast<std::int16_t>(r.level);
    if (r.name[0] == '#') {
      e.flags = tree_flags::group_entry | tree_flags::group_value;
      e.group = static_cast<std::int32_t>(hash_of(r.name.substr(1)));
    } else if (r.name[0] == '!') {
      e.flags = tree_flags::group_entry;  // a summary row: no group value
    } else {
      e.item = items.item(r.name);
    }
    index.push_back(e);
  }
}

// Path elements: item names, "#group" for a group level.
Saved_tree_path path_of(Fake_items& items, const std::vector<std::string>& names) {
  Saved_tree_path p;
  for (const std::string& n : names) {
    if (n[0] == '#')
      p.push_back({-1, static_cast<std::int32_t>(hash_of(n.substr(1)))});
    else
      p.push_back(items.id(n));
  }
  return p;
}

struct Path_case {
  const char* what;
  std::vector<Row> rows;
  long start;
  std::vector<std::string> path;
  long found;  // row the cursor moves to, -1 no match
  // Most cases run with the flag set; "summary row is no item" clears it to cover the other
  // setting.
  bool groups_invalid = true;
};

void PrintTo(const Path_case& c, std::ostream* os) { *os << c.what; }

class Saved_path_cases : public ::testing::TestWithParam<Path_case> {};

TEST_P(Saved_path_cases, FindsTheEntryOrLeavesTheCursor) {
  const Path_case& c = GetParam();
  Fake_items items;
  Index_set index;
  index.set_flags(c.groups_invalid ? Index_set::groups_invalid : 0);
  fill(index, items, c.rows);
  const Saved_tree_path path = path_of(items, c.path);
  Index_cursor cursor;
  ASSERT_TRUE(index.locate(c.start, cursor));
  const bool found = find_entry_by_saved_path(path, items, cursor);
  EXPECT_EQ(found, c.found >= 0);
  // A failed search must leave the cursor on the start row, so that row is compared when nothing
  // was found.
  EXPECT_EQ(cursor.row_number(), found ? c.found : c.start);
}

// Rows 0 to 7 in order. A2 occurs at row 2 under A and at row 7 under C, which lets the cases tell
// the right parent from the wrong one.
const std::vector<Row> tree = {
    {"A", 1}, {"A1", 2}, {"A2", 2}, {"A2x", 3}, {"B", 1}, {"B1", 2}, {"C", 1}, {"A2", 2},
};

INSTANTIATE_TEST_SUITE_P(
    Paths, Saved_path_cases,
    ::testing::Values(
        Path_case{"top level item", tree, 0, {"B"}, 4}, Path_case{"two levels", tree, 0, {"B", "B1"}, 5},
        Path_case{"three levels", tree, 0, {"A", "A2", "A2x"}, 3},
        Path_case{"the start entry itself", tree, 4, {"B"}, 4},
        Path_case{"before the cursor is not seen", tree, 4, {"A"}, -1}, Path_case{"empty path", tree, 0, {}, -1},
        Path_case{"deleted top-level item", tree, 0, {"gone", "A2"}, -1},
        Path_case{"deleted child", tree, 0, {"A", "gone"}, -1},
        // A2 under C, not under B: the walk leaving B's subtree does not
        // take C's child for B's.
        Path_case{"child of a later sibling", tree, 0, {"B", "A2"}, -1},
        Path_case{"child under its own parent only", tree, 0, {"C", "A2"}, 7},
        Path_case{"an item at another level", tree, 0, {"A2"}, -1},
        Path_case{"item twice at level 2 from C", tree, 6, {"C", "A2"}, 7},
        Path_case{
            "group level by hash", {{"#north", 1}, {"X", 2}, {"#south", 1}, {"X", 2}, {"Y", 2}}, 0, {"#south", "X"}, 3},
        Path_case{"group hash 0 never matches", {{"#zero", 1}, {"X", 2}}, 0, {"#zero", "X"}, -1},
        Path_case{"item id never matches a group level", {{"#north", 1}, {"X", 2}}, 0, {"X"}, -1},
        Path_case{"summary rows passed over", {{"!", 1}, {"#north", 1}, {"X", 2}}, 0, {"#north", "X"}, 2},
        Path_case{"summary row is no item", {{"!", 1}, {"X", 1}}, 0, {"X"}, 1, false},
        // Parent occurring twice: the path is followed under the second.
        Path_case{"repeated parent", {{"P", 1}, {"Q", 2}, {"P", 1}, {"R", 2}}, 0, {"P", "R"}, 3}),
    [](const auto& info) {
      // Test names may hold only letters, digits and underscores and must differ within the suite,
      // so "two levels" becomes "two_levels"; two descriptions must not become equal this way.
      std::string name = info.param.what;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return name;
    });

// The first path element is matched at the level of the cursor's row, not at level 1. From row 1
// the path A2, A2x goes to row 2 and then row 3, while from row 0 a path of A2 alone finds
// nothing.
TEST(Saved_path, StartsAtTheLevelOfADeeperCursor) {
  Fake_items items;
  Index_set index;
  index.set_flags(Index_set::groups_invalid);
  fill(index, items, tree);
  Index_cursor cursor;
  ASSERT_TRUE(index.locate(1, cursor));  // A1, level 2
  EXPECT_TRUE(find_entry_by_saved_path(path_of(items, {"A2", "A2x"}), items, cursor));
  EXPECT_EQ(cursor.row_number(), 3);
}

TEST(Saved_path, CursorNowhereFindsNothing) {
  Fake_items items;
  Index_cursor cursor;
  EXPECT_FALSE(find_entry_by_saved_path(path_of(items, {"A"}), items, cursor));
}

// Hash 0 is left to the empty value, which is why a path element with hash 0 can be refused as a
// match.
TEST(Group_hash, NonEmptyValuesNeverHashToZero) {
  EXPECT_EQ(group_hash_32(""), 0u);
  for (const char* v : {"a", "North", "<none>", "\x01"}) EXPECT_NE(group_hash_32(v), 0u) << v;
  EXPECT_NE(group_hash_32("North"), group_hash_32("South"));
}

// The path saved from a collected data set's rows finds the same rows again.
TEST(Saved_path, RoundTripOverTheSampleProject) {
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  ASSERT_TRUE(store) << error;
  Property_path_evaluator evaluator;
  iTree_definition def;
  def.row_type = "Activity";
  def.group_by = {"self.Location.Name"};
  iData_set set(*store, std::make_shared<Auto_data_collector>(def, evaluator));
  set.set_source(store->GetQItem("Road"), "Activities");
  set.collect_data();
  Index_set& index = set.get_active_set();
  ASSERT_GT(index.count(), 2);
  Data_set_path_resolver resolver(*store, set);
  for (long row = 0; row < index.count(); ++row) {
    Index_cursor at;
    ASSERT_TRUE(index.locate(row, at));
    Saved_tree_path path;
    // The element of each ancestor, top level first.
    std::vector<Saved_path_element> up{resolver.element_of(*at.item())};
    int level = at.item()->level;
    // Walks back and takes a row only when its level is below the last one taken, which skips
    // siblings. In the tree above, row 3 (level 3) takes row 2 (level 2), passes row 1 (level 2)
    // and takes row 0 (level 1).
    for (long r = row - 1; r >= 0 && level > 1; --r) {
      Index_cursor p;
      index.locate(r, p);
      if (p.item()->level < level) {
        up.push_back(resolver.element_of(*p.item()));
        level = p.item()->level;
      }
    }
    // The walk collected the row first and its top-level ancestor last; a path runs the other way.
    path.assign(up.rbegin(), up.rend());
    Index_cursor cursor;
    index.first(cursor);
    ASSERT_TRUE(find_entry_by_saved_path(path, resolver, cursor)) << row;
    EXPECT_EQ(cursor.row_number(), row);
  }
}

}  // namespace
