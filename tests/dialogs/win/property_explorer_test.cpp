// The explorer's tree of the store's items: the named items that hold
// collections and are no element of another's, in store order; a small
// project shown open, a large one listed at once with each item's elements
// added when its node is first expanded.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "dialogs/win/property_explorer.h"
#include "support/test_store.h"
#include "support/tree_view.h"

namespace {

class Explorer_tree : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
  }
  void TearDown() override {
    explorer.reset();
    ::DestroyWindow(parent);
  }
  void open() {
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, nullptr, &t.store));
    tree = explorer->GetTreeControl()->m_hWnd;
  }
  kernel::qItem* task_with_children(const std::string& name, const std::vector<kernel::qItem*>& children) {
    kernel::qItem* item = t.make(name);
    std::vector<kernel::Item_id> ids;
    for (kernel::qItem* c : children) ids.push_back(c->GetId());
    if (!ids.empty()) t.store.collection_insert(*item, t.children, 0, ids);
    return item;
  }

  HTREEITEM next(HTREEITEM item, UINT how) const { return tree_view_test::next(tree, item, how); }
  std::string text(HTREEITEM item) const { return tree_view_test::text(tree, item); }
  // The texts below a node (the root for null), one level.
  std::vector<std::string> texts(HTREEITEM node) const { return tree_view_test::texts(tree, node); }
  HTREEITEM root_named(const std::string& name) const {
    for (HTREEITEM i = next(nullptr, TVGN_ROOT); i; i = next(i, TVGN_NEXT))
      if (text(i) == name) return i;
    return nullptr;
  }
  bool expanded(HTREEITEM item) const {
    return (::SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(item), TVIS_EXPANDED) & TVIS_EXPANDED) != 0;
  }

  kernel_test::Test_store t;
  HWND parent = nullptr;
  std::unique_ptr<CVQPropertyExplorer> explorer;
  HWND tree = nullptr;
};

TEST_F(Explorer_tree, ASmallStoreShowsItsItemsInOrderWithTheirElementsOpen) {
  kernel::qItem* b = t.make("B");
  kernel::qItem* c = t.make("C");
  t.make("D");
  task_with_children("A", {b, c});
  t.make("");  // no name: not listed
  open();
  EXPECT_EQ(texts(nullptr), (std::vector<std::string>{"D", "A"}));
  HTREEITEM a = root_named("A");
  ASSERT_TRUE(a);
  EXPECT_TRUE(expanded(a));
  EXPECT_EQ(texts(a), std::vector<std::string>{"Children"});
  EXPECT_EQ(texts(next(a, TVGN_CHILD)), (std::vector<std::string>{"B", "C"}));
  EXPECT_EQ(next(root_named("D"), TVGN_CHILD), nullptr);
}

TEST_F(Explorer_tree, ALargeStoreAddsAnItemsElementsWhenItsNodeIsFirstExpanded) {
  constexpr int count = 3000;
  std::vector<kernel::qItem*> leaves;
  for (int i = 0; i < count; ++i) leaves.push_back(t.make("leaf " + std::to_string(i)));
  for (int i = 0; i < count; ++i)
    task_with_children("task " + std::to_string(i), {leaves[static_cast<std::size_t>(i)]});
  open();
  const std::vector<std::string> roots = texts(nullptr);
  ASSERT_EQ(roots.size(), static_cast<std::size_t>(count));  // the leaves are under their tasks
  EXPECT_EQ(roots.front(), "task 0");
  EXPECT_EQ(roots.back(), "task 2999");

  HTREEITEM task = root_named("task 2000");
  ASSERT_TRUE(task);
  EXPECT_FALSE(expanded(task));
  EXPECT_EQ(next(task, TVGN_CHILD), nullptr);
  TVITEMA tv{};
  tv.mask = TVIF_CHILDREN;
  tv.hItem = task;
  ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  EXPECT_EQ(tv.cChildren, 1);  // its button shows before it is filled

  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(task));
  EXPECT_EQ(texts(task), std::vector<std::string>{"Children"});
  EXPECT_EQ(texts(next(task, TVGN_CHILD)), std::vector<std::string>{"leaf 2000"});
  // collapsed and opened again: filled once
  ::SendMessageA(tree, TVM_EXPAND, TVE_COLLAPSE, reinterpret_cast<LPARAM>(task));
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(task));
  EXPECT_EQ(texts(task).size(), 1u);
}

// Every element of a large collection is listed under its group, the last as
// well as the first (none is left out past some count).
TEST_F(Explorer_tree, EveryElementOfALargeCollectionIsListedUnderItsGroup) {
  constexpr int count = 1200;
  std::vector<kernel::qItem*> elements;
  for (int i = 0; i < count; ++i) elements.push_back(t.make("element " + std::to_string(i)));
  task_with_children("owner", elements);
  open();
  HTREEITEM owner = root_named("owner");
  ASSERT_TRUE(owner);
  ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(owner));
  HTREEITEM group = next(owner, TVGN_CHILD);
  ASSERT_TRUE(group);
  EXPECT_EQ(text(group), "Children");
  const std::vector<std::string> listed = texts(group);
  ASSERT_EQ(listed.size(), static_cast<std::size_t>(count));
  EXPECT_EQ(listed.front(), "element 0");
  EXPECT_EQ(listed.back(), "element 1199");
}

// The tree is listed again after changes and for another store, also one made
// at the place of the last (the list of the roots is kept while nothing changed).
TEST_F(Explorer_tree, EachRefreshListsTheStoreAsItIsThen) {
  kernel::qItem* b = t.make("B");
  task_with_children("A", {b});
  open();
  EXPECT_EQ(texts(nullptr), std::vector<std::string>{"A"});

  kernel::qItem* e = t.make("E");
  explorer->RefreshTree();
  EXPECT_EQ(texts(nullptr), (std::vector<std::string>{"A", "E"}));

  t.store.collection_insert(t.get("A"), t.children, 1, {e->GetId()});
  explorer->RefreshTree();
  EXPECT_EQ(texts(nullptr), std::vector<std::string>{"A"});

  t.store.collection_remove(t.get("A"), t.children, 0, 1);  // B, now in no collection
  explorer->RefreshTree();
  EXPECT_EQ(texts(nullptr), (std::vector<std::string>{"B", "A"}));

  std::optional<kernel_test::Test_store> other;
  other.emplace();
  other->make("first");
  explorer->SetStore(nullptr, &other->store);
  EXPECT_EQ(texts(nullptr), std::vector<std::string>{"first"});
  // a store made where the last one was, with as many changes
  other.reset();
  other.emplace();
  other->make("second");
  explorer->SetStore(nullptr, &other->store);
  EXPECT_EQ(texts(nullptr), std::vector<std::string>{"second"});
  explorer->SetStore(nullptr, &t.store);
}

// Item numbers far apart (items made with numbers of their own).
TEST_F(Explorer_tree, ItemsNumberedFarApartAreListedLikeOthers) {
  kernel::qItem* low = t.store.create_item(*t.task, "low", 0, kernel::Item_id{0, 3});
  kernel::qItem* high = t.store.create_item(*t.task, "high", 0, kernel::Item_id{0, 4000000000u});
  kernel::qItem* mid = t.store.create_item(*t.task, "mid", 0, kernel::Item_id{0, 2000000});
  ASSERT_TRUE(low && high && mid);
  t.store.collection_insert(*high, t.children, 0, {low->GetId()});
  open();
  EXPECT_EQ(texts(nullptr), (std::vector<std::string>{"mid", "high"}));
}

}  // namespace
