// Times the explorer's tree under Wine: a node of an item with 100,000
// elements opened (the item's groups filled, then the group's elements
// listed), and the tree listed at first. Run by hand; prints its figures.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "dialogs/win/property_explorer.h"
#include "support/test_store.h"
#include "support/tree_view.h"

namespace {

using clock_type = std::chrono::steady_clock;

// Fractional milliseconds since t; the steady clock keeps a change of the system time out of the
// figures.
double ms_since(clock_type::time_point t) {
  return std::chrono::duration<double, std::milli>(clock_type::now() - t).count();
}

TEST(Explorer_tree_timing, ANodeOfAHundredThousandElementsOpens) {
  INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
  ::InitCommonControlsEx(&icc);
  HWND parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                                  ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(parent);
  constexpr int count = 100000;
  kernel_test::Test_store t;
  std::vector<kernel::Item_id> ids;
  ids.reserve(count);
  // The elements are made once, before the runs, so their creation is in neither figure.
  for (int i = 0; i < count; ++i) ids.push_back(t.make("element " + std::to_string(i))->GetId());
  kernel::qItem* owner = t.make("owner");
  ASSERT_TRUE(t.store.collection_insert(*owner, t.children, 0, ids));
  std::vector<double> lists, opens;
  // Each run builds a new explorer, so its node is opened for the first time and no run gains from
  // a tree already filled.
  for (int run = 0; run < 5; ++run) {
    auto explorer = std::make_unique<CVQPropertyExplorer>();
    auto start = clock_type::now();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, nullptr, &t.store));
    lists.push_back(ms_since(start));
    HWND tree = explorer->GetTreeControl()->m_hWnd;
    HTREEITEM node = nullptr;
    // Walks the top-level nodes only; the search ends before the clock is started again, so it
    // does not count as opening time.
    for (HTREEITEM i = tree_view_test::next(tree, nullptr, TVGN_ROOT); i; i = tree_view_test::next(tree, i, TVGN_NEXT))
      if (tree_view_test::text(tree, i) == "owner") node = i;
    ASSERT_TRUE(node);
    start = clock_type::now();
    ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node));
    // SendMessage returns only once the expansion is handled, so the group filled by it can be
    // read at once.
    HTREEITEM group = tree_view_test::next(tree, node, TVGN_CHILD);
    ASSERT_TRUE(group);
    ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(group));
    ::UpdateWindow(tree);
    opens.push_back(ms_since(start));
    // The count covers the whole tree, collapsed nodes too: 1 + 1 + 100000 = 100002, so an element
    // also listed at the top level would fail here.
    EXPECT_EQ(::SendMessageA(tree, TVM_GETCOUNT, 0, 0), 1 + 1 + count) << "the owner, its group and its elements";
  }
  // Sorted, the five times have their median at index 2, which one slow run cannot shift much.
  std::sort(lists.begin(), lists.end());
  std::sort(opens.begin(), opens.end());
  std::printf("explorer tree over %d elements of one item: listed %.1f ms, its node opened %.1f ms (medians of 5)\n",
              count, lists[2], opens[2]);
  ::DestroyWindow(parent);
}

}  // namespace
