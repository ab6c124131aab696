// The whole-tree walks that open and close groups, over the sample project's
// activities grouped by kind, then by location.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/kernel/presentation/presentation_library.h"
#include "platform/kernel/tree_data/data_set.h"
#include "spreadsheet/presentation/tree_expansion.h"
#include "../../platform/kernel/tree_data/sample_project.h"

using namespace kernel;

namespace {

class Tree_walks : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    iTree_definition def;
    def.row_type = "Activity";
    def.group_by = {"Kind", "Location.Name"};
    set = std::make_unique<iData_set>(*store, std::make_shared<Auto_data_collector>(std::move(def), evaluator));
    set->set_source(store->GetQItem("Road"), "Activities");
    set->collect_data();
    ASSERT_GT(set->groups().size(), 2u);
  }

  // "path" for an open group, "path-" for a closed one, in row order.
  std::vector<std::string> state() const {
    std::vector<std::string> out;
    Index_cursor c;
    for (bool more = set->get_active_set().first(c); more; more = c.step_next(c)) {
      const Tree_data_item* t = c.item();
      if (t->is_group_entry() && t->group >= 0)
        out.push_back(set->group_path(*t) + (set->is_collapsed(t->group) ? "-" : ""));
    }
    return out;
  }
  // The group of a path.
  int group(const std::string& path) const {
    for (std::size_t g = 0; g < set->groups().size(); ++g)
      if (set->group_path(static_cast<int>(g)) == path) return static_cast<int>(g);
    ADD_FAILURE() << "no group " << path;
    return -1;
  }
  void close_everything() {
    for (std::size_t g = 0; g < set->groups().size(); ++g) set->set_collapsed(static_cast<int>(g), true);
    set->apply_collapse_state();
  }
  // Runs a walk and applies it; the records it gave, "path+" or "path-".
  template <class Walk>
  std::vector<std::string> run(Walk&& walk, int expected_changes) {
    std::vector<std::string> records;
    const int changed = walk([&](int g, bool open) { records.push_back(set->group_path(g) + (open ? "+" : "-")); });
    EXPECT_EQ(changed, expected_changes);
    set->apply_collapse_state();
    std::string why;
    EXPECT_TRUE(set->check(&why)) << why;
    return records;
  }

  std::unique_ptr<qStore> store;
  Property_path_evaluator evaluator;
  std::unique_ptr<iData_set> set;
};

TEST_F(Tree_walks, CollapsingClosesTheOpenGroupsTheWalkReaches) {
  // every group starts open: a top group of each kind with its locations
  const std::vector<std::string> all_open = state();
  ASSERT_EQ(all_open.size(), set->groups().size());
  const std::string first_top = all_open.front();
  ASSERT_EQ(first_top.find('/'), std::string::npos);

  // all of them: only the top groups close, those inside keep their state
  std::vector<std::string> records = run(
      [&](const tree_expansion::Record& r) { return tree_expansion::collapse_all(*set, {}, r); }, 2);
  EXPECT_EQ(records, (std::vector<std::string>{"0-", "1-"}));
  EXPECT_EQ(state(), (std::vector<std::string>{"0-", "1-"}));
  EXPECT_FALSE(set->is_collapsed(group("0/" + all_open[1].substr(2))));

  // a filter that rejects the top group "1": the walk goes into it instead
  run([&](const tree_expansion::Record& r) { return tree_expansion::expand_to_level(*set, 64, {}, r); }, 2);
  const int rejected = group("1");
  records = run(
      [&](const tree_expansion::Record& r) {
        return tree_expansion::collapse_all(*set, [&](int g) { return g != rejected; }, r);
      },
      1 + static_cast<int>(set->groups()[static_cast<std::size_t>(rejected)].children.size()));
  EXPECT_EQ(records.front(), "0-");
  for (std::size_t i = 1; i < records.size(); ++i) EXPECT_EQ(records[i].substr(0, 2), "1/") << records[i];
  EXPECT_FALSE(set->is_collapsed(rejected));
}

TEST_F(Tree_walks, CollapseOnLevelClosesOneLevel) {
  // level 0 closes the top groups alone
  run([&](const tree_expansion::Record& r) { return tree_expansion::collapse_on_level(*set, 0, r); }, 2);
  EXPECT_EQ(state(), (std::vector<std::string>{"0-", "1-"}));
  run([&](const tree_expansion::Record& r) { return tree_expansion::expand_to_level(*set, 1, {}, r); }, 2);
  // level 1: the locations inside them, the kinds stay open
  const std::size_t locations = set->groups().size() - 2;
  run([&](const tree_expansion::Record& r) { return tree_expansion::collapse_on_level(*set, 1, r); },
      static_cast<int>(locations));
  for (const std::string& s : state()) EXPECT_EQ(s.find('/') == std::string::npos, s.back() != '-') << s;
  // a level no group has changes nothing
  run([&](const tree_expansion::Record& r) { return tree_expansion::collapse_on_level(*set, 5, r); }, 0);
}

TEST_F(Tree_walks, ExpandingOpensDownToTheLevel) {
  struct Case {
    int level;
    int changes;          // from everything closed
    bool inner_open;      // the locations are open afterwards
    bool anything_open;
  };
  const int locations = static_cast<int>(set->groups().size()) - 2;
  const Case cases[] = {{0, 0, false, false},  {-3, 0, false, false}, {1, 2, false, true},
                        {2, 2 + locations, true, true}, {100, 2 + locations, true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    close_everything();
    const std::vector<std::string> records = run(
        [&](const tree_expansion::Record& r) { return tree_expansion::expand_to_level(*set, c.level, {}, r); },
        c.changes);
    EXPECT_EQ(records.size(), static_cast<std::size_t>(c.changes));
    EXPECT_EQ(!set->is_collapsed(group("0")), c.anything_open);
    EXPECT_EQ(!set->is_collapsed(group("0/" + set->groups()[set->groups()[group("0")].children[0]].value)),
              c.inner_open);
  }
  // a group the filter rejects stays closed with everything inside it
  close_everything();
  const int rejected = group("1");
  run(
      [&](const tree_expansion::Record& r) {
        return tree_expansion::expand_to_level(*set, 64, [&](int g) { return g != rejected; }, r);
      },
      1 + static_cast<int>(set->groups()[group("0")].children.size()));
  EXPECT_TRUE(set->is_collapsed(rejected));
  for (int child : set->groups()[static_cast<std::size_t>(rejected)].children) EXPECT_TRUE(set->is_collapsed(child));
}

// The items an expand state names: open, closed and summary-hidden.
TEST(Expand_lookup, ItemElements) {
  CE_Lookup lookup;
  const CE_Lookup_key a{7, {0, 11}, 0}, b{7, {0, 12}, 0};
  lookup.collapse(a);  // nothing to close
  EXPECT_TRUE(lookup.is_empty());
  lookup.expand(a);
  lookup.expand(b);
  lookup.expand(a);
  ASSERT_EQ(lookup.keys.size(), 2u);
  EXPECT_EQ(lookup.get_element(8, {0, 11}), nullptr);
  EXPECT_EQ(lookup.get_element(7, {0, 11})->flags, CE_Lookup_key::open);
  // closed with the summary hidden, an element stays
  lookup.get_element(7, {0, 12})->flags |= CE_Lookup_key::summary_hidden;
  lookup.collapse(b);
  ASSERT_NE(lookup.get_element(7, {0, 12}), nullptr);
  EXPECT_EQ(lookup.get_element(7, {0, 12})->flags, CE_Lookup_key::summary_hidden);
  lookup.collapse(a);
  EXPECT_EQ(lookup.get_element(7, {0, 11}), nullptr);
  EXPECT_FALSE(lookup.is_empty());
  lookup.get_element(7, {0, 12})->flags = 0;
  lookup.keys.clear();
  EXPECT_TRUE(lookup.is_empty());
  lookup.collapsed.push_back("0");
  EXPECT_FALSE(lookup.is_empty());
}

}  // namespace
