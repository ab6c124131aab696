// Back and Forward of a property explorer while the desktop list is enabled:
// they follow the order of the visits, not the entries' places, and hand the
// entry to the desktop list, which brings it back; without the desktop list
// they step by place.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "dialogs/win/property_explorer.h"
#include "support/test_store.h"

namespace {

// The desktop list as the shell's desktop manager answers it: an entry it is
// asked to activate is brought back by the explorer.
struct Recording_desktop : iHistory_desktop {
  bool enabled = true;
  CVQPropertyExplorer* explorer = nullptr;
  std::vector<std::pair<long, bool>> activated;
  bool IsEnabled() const override { return enabled; }
  void ActivateItem(long id, bool record_visit) override {
    activated.emplace_back(id, record_visit);
    if (explorer) explorer->GoToHistoryItem(id, record_visit);
  }
  void RefreshList() override {}
};

class Explorer_history : public ::testing::Test {
protected:
  void SetUp() override {
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, nullptr, &t.store));
    desktop.explorer = explorer.get();
    set_history_desktop(&desktop);
  }
  void TearDown() override {
    set_history_desktop(nullptr);
    explorer.reset();
    ::DestroyWindow(parent);
  }
  kernel::qItem* show(const std::string& name) {
    kernel::qItem* item = t.store.GetQItem(name);
    if (!item) item = t.make(name);
    explorer->ShowItem(item);
    return item;
  }
  long id_of(const kernel::qItem* item) {
    CHistory& h = explorer->GetHistory();
    for (int i = 0; i < h.GetCount(); ++i)
      if (h.GetItemAtIndex(i) == item) return h.GetEntryAt(i)->id;
    return -1;
  }
  std::string shown() const {
    const kernel::qItem* item = explorer->current_item();
    return item ? item->GetName() : std::string("(none)");
  }
  // A click on the info bar with the modifiers held.
  void click_info_bar(WPARAM keys) {
    ::SendMessageA(explorer->m_hWnd, WM_LBUTTONDOWN, keys, MAKELPARAM(300, CVQPropertyExplorer::info_bar_height / 2));
  }

  kernel_test::Test_store t;
  HWND parent = nullptr;
  Recording_desktop desktop;
  std::unique_ptr<CVQPropertyExplorer> explorer;
};

// The table, then the page layout, then the table again through the desktop's
// switcher: Back brings the page layout, although it lies after the table.
TEST_F(Explorer_history, OnADesktopBackAndForwardFollowTheVisits) {
  kernel::qItem* table = show("Table");
  kernel::qItem* page = show("Page");
  explorer->GoToHistoryItem(id_of(table), true);
  ASSERT_EQ(shown(), "Table");
  EXPECT_TRUE(explorer->GetHistory().CanGoBack());
  EXPECT_FALSE(explorer->GetHistory().CanGoForward());

  explorer->GoBack();
  EXPECT_EQ(shown(), "Page");
  // the desktop list brought it back, and going back is no new visit
  EXPECT_EQ(desktop.activated, (std::vector<std::pair<long, bool>>{{id_of(page), false}}));
  EXPECT_FALSE(explorer->GetHistory().CanGoBack());
  EXPECT_TRUE(explorer->GetHistory().CanGoForward());

  explorer->GoForward();
  EXPECT_EQ(shown(), "Table");
  EXPECT_EQ(desktop.activated, (std::vector<std::pair<long, bool>>{{id_of(page), false}, {id_of(table), false}}));

  // no later visit, then no earlier one: nothing is asked of the desktop list
  desktop.activated.clear();
  explorer->GoForward();
  EXPECT_EQ(shown(), "Table");
  explorer->GoBack();
  explorer->GoBack();
  EXPECT_EQ(shown(), "Page");
  EXPECT_EQ(desktop.activated, (std::vector<std::pair<long, bool>>{{id_of(page), false}}));
  EXPECT_EQ(explorer->GetHistory().GetCount(), 2);
}

// Ctrl+Shift+click on the info bar goes back by visit, Ctrl+click forward; a
// plain click does nothing.
TEST_F(Explorer_history, InfoBarClicksOnADesktopFollowTheVisits) {
  kernel::qItem* a = show("A");
  show("B");
  show("C");
  explorer->GoToHistoryItem(id_of(a), true);
  click_info_bar(MK_LBUTTON);
  EXPECT_EQ(shown(), "A");
  click_info_bar(MK_LBUTTON | MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(shown(), "C") << "the visit before A's last one";
  click_info_bar(MK_LBUTTON | MK_CONTROL | MK_SHIFT);
  EXPECT_EQ(shown(), "B");
  click_info_bar(MK_LBUTTON | MK_CONTROL);
  EXPECT_EQ(shown(), "C");
  EXPECT_EQ(desktop.activated.size(), 3u);
}

TEST_F(Explorer_history, OnADesktopBackWithoutAnEarlierVisitDoesNothing) {
  show("A");
  explorer->GoBack();
  explorer->GoForward();
  EXPECT_EQ(shown(), "A");
  EXPECT_TRUE(desktop.activated.empty());
}

// The same moves without the desktop list go by the entries' places, and the
// desktop list is not asked.
TEST_F(Explorer_history, WithoutTheDesktopListBackAndForwardStepByPlace) {
  desktop.enabled = false;
  show("A");
  show("B");
  show("C");
  explorer->GoBack();
  EXPECT_EQ(shown(), "B");
  explorer->GoBack();
  EXPECT_EQ(shown(), "A");
  explorer->GoBack();
  EXPECT_EQ(shown(), "A");
  explorer->GoForward();
  EXPECT_EQ(shown(), "B");
  EXPECT_TRUE(desktop.activated.empty());
  EXPECT_EQ(explorer->GetHistory().GetCount(), 3);
}

}  // namespace
