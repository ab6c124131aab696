// Opening the rows along a path of items, on trees whose rows carry items at
// several levels: what is opened, and whether the path's last row is found.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/presentation/path_expansion.h"

namespace {

// A tree of rows, each with an item (or none, like a group of values) and
// its members; the rows shown are the top rows and the members of open rows.
struct Node {
  std::string name;
  bool carries_item = true;
  bool closed = false;
  bool fixed = false;  // may be neither opened nor closed
  std::vector<Node> members;
};

class Tree_rows final : public path_expansion::Rows {
public:
  explicit Tree_rows(std::vector<Node>& top) : m_top(&top) {}
  bool first() override {
    shown();
    m_at = 0;
    return !m_shown.empty();
  }
  bool next() override {
    if (m_at + 1 >= m_shown.size()) return false;
    ++m_at;
    return true;
  }
  [[nodiscard]] int level() const override { return m_shown[m_at].level; }
  [[nodiscard]] const kernel::qItem* item() const override {
    const Node& n = *m_shown[m_at].node;
    return n.carries_item ? item_of(n.name) : nullptr;
  }
  [[nodiscard]] bool can_open() const override { return !m_shown[m_at].node->fixed; }
  [[nodiscard]] bool is_closed_group() const override {
    const Node& n = *m_shown[m_at].node;
    return n.closed && !n.members.empty();
  }
  void open() override {
    Node& n = *m_shown[m_at].node;
    n.closed = false;
    opened.push_back(n.name);
    const std::size_t at = m_at;
    shown();
    m_at = at;
  }
  // The stand-in item of a name: only its address counts.
  static const kernel::qItem* item_of(const std::string& name) {
    static std::vector<std::unique_ptr<std::string>> names;
    for (const auto& n : names)
      if (*n == name) return reinterpret_cast<const kernel::qItem*>(n.get());
    names.push_back(std::make_unique<std::string>(name));
    return reinterpret_cast<const kernel::qItem*>(names.back().get());
  }
  std::vector<std::string> opened;
  [[nodiscard]] std::string current() const { return m_shown[m_at].node->name; }

private:
  struct Shown {
    Node* node;
    int level;
  };
  void shown() {
    m_shown.clear();
    add(*m_top, 1);
  }
  void add(std::vector<Node>& nodes, int level) {
    for (Node& n : nodes) {
      m_shown.push_back({&n, level});
      if (!n.closed) add(n.members, level + 1);
    }
  }
  std::vector<Node>* m_top;
  std::vector<Shown> m_shown;
  std::size_t m_at = 0;
};

// A row alone, then two projects; the first holds two phases, each with activities; P2 and its
// phases are closed; a group of values without an item sits between them.
std::vector<Node> projects() {
  const auto row = [](const char* name) { return Node{name, true, false, false, {}}; };
  return {
      row("Leaf"),
      {"P1",
       true,
       false,
       false,
       {{"Ph1", true, true, false, {row("A1"), row("A2")}}, {"Ph2", true, true, false, {row("A3"), row("A4")}}}},
      {"values", false, true, false, {row("A9")}},
      {"P2", true, true, false, {{"Ph3", true, true, false, {row("A5")}}, {"Fixed", true, true, true, {row("A6")}}}},
      {"Empty", true, true, false, {}},
  };
}

TEST(Path_expansion, OpensTheRowsOnTheWayAndFindsTheLastItem) {
  const struct Case {
    const char* name;
    std::vector<std::string> path;
    bool found;
    std::vector<std::string> opened;
    const char* at;  // the row the walk ends on when found
  } cases[] = {
      {"an open top row and a closed phase", {"P1", "Ph2", "A4"}, true, {"Ph2"}, "A4"},
      {"two closed rows", {"P2", "Ph3", "A5"}, true, {"P2", "Ph3"}, "A5"},
      {"a top row alone, left closed", {"P2"}, true, {}, "P2"},
      {"a phase found without its activities", {"P1", "Ph1"}, true, {}, "Ph1"},
      {"the last item not there: the way stays open", {"P2", "Ph3", "A6"}, false, {"P2", "Ph3"}, nullptr},
      {"an item one level too deep", {"Ph1"}, false, {}, nullptr},
      {"an item of another branch", {"P1", "Ph3"}, false, {}, nullptr},
      {"a row that is never opened", {"P2", "Fixed", "A6"}, false, {"P2"}, nullptr},
      {"a closed row without members", {"Empty", "A1"}, false, {}, nullptr},
      {"a row without members: what follows it is no member", {"Leaf", "Ph1"}, false, {}, nullptr},
      {"an activity under a value group", {"A9"}, false, {}, nullptr},
      {"an empty path", {}, false, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Node> tree = projects();
    Tree_rows rows(tree);
    std::vector<const kernel::qItem*> path;
    for (const std::string& n : c.path) path.push_back(Tree_rows::item_of(n));
    EXPECT_EQ(path_expansion::open_path(rows, path), c.found);
    EXPECT_EQ(rows.opened, c.opened);
    if (c.at) {
      EXPECT_EQ(rows.current(), c.at);
    }
  }
}

// A second walk over rows the first one opened opens nothing again.
TEST(Path_expansion, RowsAlreadyOpenAreWalkedThrough) {
  std::vector<Node> tree = projects();
  Tree_rows first(tree);
  const std::vector<const kernel::qItem*> path = {Tree_rows::item_of("P2"), Tree_rows::item_of("Ph3"),
                                                  Tree_rows::item_of("A5")};
  ASSERT_TRUE(path_expansion::open_path(first, path));
  Tree_rows second(tree);
  EXPECT_TRUE(path_expansion::open_path(second, path));
  EXPECT_TRUE(second.opened.empty());
}

}  // namespace

// An item's whole subtree opens, and nothing beside it; a row with nothing
// below it opens nothing.
TEST(Path_expansion, TheSubtreeOfAnItemsRowOpensDownToItsDeepestRows) {
  const struct Case {
    const char* name;
    const char* item;
    bool found;
    std::vector<std::string> opened;
  } cases[] = {
      {"a closed project: its phases too, not the fixed one", "P2", true, {"P2", "Ph3"}},
      {"an open project: its closed phases", "P1", true, {"Ph1", "Ph2"}},
      {"an activity's row", "A3", false, {}},  // not shown while its phase is closed
      {"a row without members", "Leaf", true, {}},
      {"a closed row without members", "Empty", true, {}},
      {"a phase under a closed project is not shown", "Ph3", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<Node> tree = projects();
    Tree_rows rows(tree);
    ASSERT_EQ(path_expansion::find_item(rows, Tree_rows::item_of(c.item)), c.found);
    if (c.found) {
      EXPECT_EQ(rows.current(), c.item);
      EXPECT_EQ(path_expansion::open_subtree(rows), static_cast<int>(c.opened.size()));
    }
    EXPECT_EQ(rows.opened, c.opened);
  }
  std::vector<Node> tree = projects();
  Tree_rows rows(tree);
  EXPECT_FALSE(path_expansion::find_item(rows, nullptr));
}
