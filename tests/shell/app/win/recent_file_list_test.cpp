// The File menu's recent-file list as the menu shows it: entries in place of the
// "Recent File" item or in its submenu, numbered &1 to &0, ampersands doubled.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "shell/app/win/recent_file_list.h"

namespace {

// Command id of the placeholder. The entries are expected to take ids counted up from it, so the
// first keeps 57616 and the tenth gets 57625.
constexpr UINT first = 57616;

// Reads by position, not by id, and turns the wide text into UTF-8 so that it compares with plain
// literals. Both buffers start zeroed, so a position without text gives an empty string.
std::string item_text(HMENU menu, int position) {
  wchar_t text[256] = {};
  ::GetMenuStringW(menu, static_cast<UINT>(position), text, 256, MF_BYPOSITION);
  char utf8[512] = {};
  ::WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8, sizeof utf8, nullptr, nullptr);
  return utf8;
}

std::vector<std::string> texts(HMENU menu) {
  std::vector<std::string> out;
  for (int i = 0; i < ::GetMenuItemCount(menu); ++i) out.push_back(item_text(menu, i));
  return out;
}

// Gives each test a fresh popup menu of five items with the placeholder at position 2, and makes
// the temp folder current so that the expected texts are bare file names.
class RecentFileList : public ::testing::Test {
protected:
  void SetUp() override {
    char folder[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, folder);
    // GetTempPath returns the folder with a trailing backslash, which is why fill() can append a
    // bare name.
    m_folder = folder;
    // Names in the current folder show without it.
    ::GetCurrentDirectoryA(MAX_PATH, m_previous);
    ::SetCurrentDirectoryA(m_folder.c_str());
    m_file = ::CreatePopupMenu();
    ::AppendMenuA(m_file, MF_STRING, 57600, "&New");
    ::AppendMenuA(m_file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(m_file, MF_STRING | MF_GRAYED, first, "Recent File");
    ::AppendMenuA(m_file, MF_SEPARATOR, 0, nullptr);
    ::AppendMenuA(m_file, MF_STRING, 57665, "E&xit");
  }
  // The current directory belongs to the whole process, so it is put back for the tests that
  // follow.
  void TearDown() override {
    ::DestroyMenu(m_file);
    ::SetCurrentDirectoryA(m_previous);
  }

  // The update the frame makes for the item at `index` when the menu opens.
  void update(Vq_recent_file_list& list, HMENU menu, UINT index) {
    CCmdUI ui;
    ui.m_pMenu = CMenu::FromHandle(menu);
    ui.m_nIndex = index;
    ui.m_nID = first;
    // Counted before the list changes the menu, so it is the old number of items.
    ui.m_nIndexMax = static_cast<UINT>(::GetMenuItemCount(menu));
    list.UpdateMenu(&ui);
    // The command object ends with this call, so the index it was left at is kept for the test to
    // check.
    m_index_after = ui.m_nIndex;
  }

  void fill(Vq_recent_file_list& list, const std::vector<std::string>& names) {
    // Writes the slots directly, so names[0] becomes entry 1. There must not be more names than
    // the size the list was made with.
    for (std::size_t i = 0; i < names.size(); ++i) list[static_cast<int>(i)] = (m_folder + names[i]).c_str();
  }

  std::string m_folder;
  char m_previous[MAX_PATH] = {};
  HMENU m_file = nullptr;
  UINT m_index_after = 0;
};

TEST_F(RecentFileList, EmptyListKeepsTheDisabledPlaceholder) {
  Vq_recent_file_list list(0, "Recent File List", "File%d", 10, 30);
  update(list, m_file, 2);
  EXPECT_EQ(item_text(m_file, 2), "Recent File");
  EXPECT_NE(::GetMenuState(m_file, 2, MF_BYPOSITION) & MF_GRAYED, 0u);
  EXPECT_EQ(::GetMenuItemCount(m_file), 5);
}

TEST_F(RecentFileList, EntriesTakeThePlaceOfTheItemNumberedFromOneToZero) {
  Vq_recent_file_list list(0, "Recent File List", "File%d", 10, 30);
  std::vector<std::string> names;
  for (int i = 1; i <= 10; ++i) names.push_back("plan" + std::to_string(i) + ".vsp");
  // Replaces the fourth name, so the ampersand case shows up as entry 4, at position 5.
  names[3] = "A&B.vsp";
  fill(list, names);
  update(list, m_file, 2);
  const auto items = texts(m_file);
  // Five items, less the placeholder, plus ten entries.
  ASSERT_EQ(items.size(), 14u);
  EXPECT_EQ(items[0], "&New");
  EXPECT_EQ(items[2], "&1 plan1.vsp");
  EXPECT_EQ(items[5], "&4 A&&B.vsp");  // shown as "A&B.vsp"
  EXPECT_EQ(items[10], "&9 plan9.vsp");
  EXPECT_EQ(items[11], "&0 plan10.vsp");
  EXPECT_EQ(items[13], "E&xit");
  for (int i = 2; i <= 11; ++i) EXPECT_EQ(::GetMenuItemID(m_file, i), first + static_cast<UINT>(i - 2)) << i;
  // The frame steps on from the last entry.
  EXPECT_EQ(m_index_after, 11u);
}

TEST_F(RecentFileList, UpdatingAgainReplacesTheEntries) {
  Vq_recent_file_list list(0, "Recent File List", "File%d", 4, 30);
  fill(list, {"a.vsp", "b.vsp"});
  update(list, m_file, 2);
  list[0] = (m_folder + "c.vsp").c_str();
  list[1] = (m_folder + "a.vsp").c_str();
  list[2] = (m_folder + "b.vsp").c_str();
  update(list, m_file, 2);
  const auto items = texts(m_file);
  // Four fixed items and three entries. Had the two entries of the first update stayed, there
  // would be nine.
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items[2], "&1 c.vsp");
  EXPECT_EQ(items[3], "&2 a.vsp");
  EXPECT_EQ(items[4], "&3 b.vsp");
}

TEST_F(RecentFileList, AnItemThatOpensASubmenuGetsTheEntriesThere) {
  HMENU file = ::CreatePopupMenu();
  // Once appended with MF_POPUP the submenu belongs to its parent, so destroying the parent menu
  // at the end frees both.
  HMENU recent = ::CreatePopupMenu();
  ::AppendMenuA(recent, MF_STRING | MF_GRAYED, first, "Recent File");
  ::AppendMenuA(file, MF_STRING, 57600, "&New");
  ::AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "Recent &Files");
  Vq_recent_file_list list(0, "Recent File List", "File%d", 10, 30);
  fill(list, {"x.vsp", "y.vsp"});
  // The index is that of the item that opens the submenu, not of the placeholder inside it.
  update(list, file, 1);
  EXPECT_EQ(::GetMenuItemCount(file), 2);
  EXPECT_EQ(item_text(file, 1), "Recent &Files");
  EXPECT_EQ(texts(recent), (std::vector<std::string>{"&1 x.vsp", "&2 y.vsp"}));
  ::DestroyMenu(file);
}

}  // namespace
