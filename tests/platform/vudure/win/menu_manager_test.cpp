/*
 * Takes a real popup menu through the manager and checks what comes out. Window entries are first
 * registered, then filled into the popup, and the popup is then initialised as a submenu; after
 * that each item's data leads to an SDrawingInfo, which the tests read directly or hand to
 * DrawItem to paint into a memory context.
 */
#include "platform/vudure/win/menu_manager.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/vudure/win/gdi_objects.h"

namespace {

// A Window popup filled with two entries, one with an icon, made owner-drawn.
struct Window_popup : ::testing::Test {
  CVQMenuManager manager;
  HMENU popup = ::CreatePopupMenu();

  void SetUp() override {
    ::AppendMenuA(popup, MF_STRING, 100, "&Cascade");
    manager.addWindow2WindowMenu("Road", 0, 5, 5);
    manager.addWindow2WindowMenu("RoadPlanPage", 1, 0, 0);
    manager.fillWindowPopup(popup);
    manager.onInitSubMenu(popup, 1);
  }
  void TearDown() override { ::DestroyMenu(popup); }

  // Finds the item by command id rather than position (the FALSE argument) and turns its item data
  // into a record; an id that the popup lacks gives null.
  const SDrawingInfo* record(UINT id) const {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA;
    if (!::GetMenuItemInfoA(popup, id, FALSE, &info)) return nullptr;
    return manager.record_of(info.dwItemData);
  }
};

TEST_F(Window_popup, EntriesKeepTheirTextsAndIcons) {
  const SDrawingInfo* road = record(CVQMenuManager::first_window_command);
  const SDrawingInfo* page = record(CVQMenuManager::first_window_command + 1);
  ASSERT_NE(road, nullptr);
  ASSERT_NE(page, nullptr);
  // The number shown starts at 1 and carries the mnemonic mark, so the entry registered with index
  // 0 reads "&1 Road".
  EXPECT_EQ(road->text, "&1 Road");
  EXPECT_EQ(road->icon, 5);
  EXPECT_EQ(page->text, "&2 RoadPlanPage");
  EXPECT_EQ(page->icon, 0);
  // The command appended by hand, before the manager saw the popup, gets a record too, with no
  // icon.
  const SDrawingInfo* command = record(100);
  ASSERT_NE(command, nullptr);
  EXPECT_EQ(command->icon, 0);
}

// The icon column shows an entry's icon mark; an entry without one leaves it plain.
TEST_F(Window_popup, AnEntryWithAnIconDrawsItsMark) {
  // the pixels at the icon column's middle and at its top edge
  const auto drawn = [&](UINT id) {
    Memory_dc mem(200, 20);
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_MENU;
    item.itemID = id;
    item.hDC = mem.dc();
    item.rcItem = RECT{0, 0, 200, 20};
    item.itemData = reinterpret_cast<ULONG_PTR>(record(id));
    EXPECT_TRUE(manager.DrawItem(&item));
    return std::pair{mem.pixel(11, 10), mem.pixel(11, 1)};
  };
  Memory_dc mark(20, 20);
  // The reference mark is drawn alone in a 20 by 20 square, so its middle is at (10, 10), while
  // the entry's is read at (11, 10).
  draw_icon_mark(mark.dc(), 5, RECT{0, 0, 20, 20});
  const auto [marked, marked_edge] = drawn(CVQMenuManager::first_window_command);
  const auto [plain, plain_edge] = drawn(CVQMenuManager::first_window_command + 1);
  EXPECT_EQ(marked, mark.pixel(10, 10));
  // A middle that differs from the top edge shows that something was painted over the column's
  // background; for the plain entry both pixels must agree.
  EXPECT_NE(marked, marked_edge);
  EXPECT_EQ(plain, plain_edge);
}

}  // namespace
