// The explorer of a project window showing a type: it asks the project
// document for the type's pages and shows one tab for each, the item's own
// page selected; a click on a tab shows that page; the old definition pages
// come and go with the document's switch (its menu command).
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "controls/views/win/info_bar.h"
#include "dialogs/win/property_explorer.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/resources/resource.h"

namespace {

// Gives each test its own document, a store with the types Calendar and Task, the type item that
// describes Task, and an explorer in a window that is created but not shown. A failed assertion in
// SetUp skips the test body but still runs TearDown, which therefore has to cope with a null
// explorer and a null parent.
class Explorer_type_pages : public ::testing::Test {
protected:
  // The document is a member of the fixture, so the framework must not delete it when it closes.
  Explorer_type_pages() { doc.m_bAutoDelete = FALSE; }
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    kernel::qStore& store = *doc.document_store();
    auto& r = store.resources();
    type_items = r.find_type("sysEntityType");
    if (!type_items) {
      type_items = r.add_type(3, "sysEntityType", "", 0);
      type_items->add_property({"TypeName", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
      type_items->add_property(
          {"Description", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    }
    calendar = r.add_type(100, "Calendar", "", 0);
    task = r.add_type(102, "Task", "", 0);
    task->add_property({"Duration", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    task->add_property(
        {"Calendar", kernel::Property_kind::item_ref, kernel::Property_value(kernel::Item_id{}), "Calendar"});
    task->add_method({"Plan", "sys_Plan", ""});
    // TypeName ties this item to the type Task: showing the item and showing the type lead to the
    // same tabs, with the item's name, TaskType, on the last one. Calendar gets no such item, so
    // its tabs are definition pages only.
    task_item = store.create_item(*type_items, "TaskType");
    store.set_property(*task_item, "TypeName", kernel::Property_value(std::string("Task")));
    store.set_property(*task_item, "Description", kernel::Property_value(std::string("what is planned")));

    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, &doc, doc.document_store()));
    tabs = explorer->tabs_window();
    ASSERT_TRUE(tabs);
  }
  void TearDown() override {
    // The explorer's window is a child of parent and would be destroyed with it, so the explorer
    // object goes first.
    explorer.reset();
    ::DestroyWindow(parent);
  }

  std::vector<std::string> tab_texts() const {
    std::vector<std::string> out;
    const int n = static_cast<int>(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128] = {};
      TCITEMA item{};
      item.mask = TCIF_TEXT;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      ::SendMessageA(tabs, TCM_GETITEMA, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&item));
      out.emplace_back(text);
    }
    return out;
  }
  int current_tab() const { return static_cast<int>(::SendMessageA(tabs, TCM_GETCURSEL, 0, 0)); }
  // A click on a tab, as the mouse gives it.
  void click_tab(int tab) {
    // The middle of the tab's own rectangle is hit, whatever its width. Button messages are needed
    // because TCM_SETCURSEL moves the selection without the TCN_SELCHANGE notification that a
    // click brings.
    RECT rc{};
    ASSERT_TRUE(::SendMessageA(tabs, TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&rc)));
    const LPARAM at = MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
    ::SendMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(tabs, WM_LBUTTONUP, 0, at);
  }
  std::vector<std::string> rows() const {
    std::vector<std::string> out;
    CDynPropertyPage* page = explorer->GetPropertyPage();
    for (int i = 0; i < page->row_count(); ++i) out.push_back(page->row_text(i));
    return out;
  }
  static bool has(const std::vector<std::string>& rows, const std::string& row) {
    return std::find(rows.begin(), rows.end(), row) != rows.end();
  }
  // Reads the style bit of the tab control itself: IsWindowVisible also asks the parents, and as
  // the parent window is not shown it would answer false throughout.
  bool tabs_shown() const { return (::GetWindowLongA(tabs, GWL_STYLE) & WS_VISIBLE) != 0; }

  // Members are built in this order and destroyed in reverse: the application object comes first,
  // and services has to outlive doc, which is made with it.
  CWinApp app{"TypePagesTest"};
  Shell_services services;
  CZeriVidDoc doc{services};
  kernel::qType* type_items = nullptr;
  kernel::qType* calendar = nullptr;
  kernel::qType* task = nullptr;
  kernel::qItem* task_item = nullptr;
  HWND parent = nullptr;
  std::unique_ptr<CVQPropertyExplorer> explorer;
  HWND tabs = nullptr;
};

TEST_F(Explorer_type_pages, ATypeItemShownGivesItsTabsWithItsOwnPageSelected) {
  explorer->ShowItem(task_item);
  EXPECT_TRUE(tabs_shown());
  EXPECT_EQ(tab_texts(),
            (std::vector<std::string>{"General", "Attributes", "Inheritance", "Icon", "Pages", "Methods", "TaskType"}));
  EXPECT_EQ(current_tab(), 6);
  EXPECT_EQ(explorer->GetActivePageIdentifier(), MakePageIdentifier(0, -1));
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
  EXPECT_EQ(explorer->current_item(), task_item);
  const std::vector<std::string> own = rows();
  EXPECT_TRUE(has(own, "Description=what is planned"))
      << "the item's own page shows the item: " << ::testing::PrintToString(own);

  click_tab(1);
  EXPECT_EQ(current_tab(), 1);
  EXPECT_EQ(explorer->GetActivePageIdentifier(), MakePageIdentifier(0, -8));
  EXPECT_EQ(rows(), (std::vector<std::string>{"Duration=i32", "Calendar=ref of Calendar"}));
  click_tab(5);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Plan=sys_Plan"}));
  click_tab(0);
  EXPECT_TRUE(has(rows(), "Name=Task"));
  EXPECT_TRUE(has(rows(), "Id=102"));
}

TEST_F(Explorer_type_pages, MembersShowTheirPagesAndTheOldOnesFollowTheSwitch) {
  // The caption names the member, while the tabs are those of the type it refers to. Calendar has
  // no method, and its list has no Methods tab, unlike Task's.
  explorer->ShowType(*task, "Calendar");
  EXPECT_EQ(explorer->GetCaption(), "Task.Calendar (member)");
  // the referenced type has no item: its definition pages only, nothing to select beyond the first
  EXPECT_EQ(tab_texts(), (std::vector<std::string>{"General", "Attributes", "Inheritance", "Icon", "Pages"}));
  EXPECT_EQ(current_tab(), 0);
  EXPECT_TRUE(has(rows(), "Name=Calendar")) << "the pages of a reference are its type's";

  CTestCmdUI update;
  update.m_nID = ID_SHOW_OLD_TYPE_PAGES;
  // The menu's two steps are played by hand: CN_UPDATE_COMMAND_UI only reports the switch in the
  // check mark, CN_COMMAND turns it. The mark therefore goes from 0 to 1 with one command between
  // the two updates.
  EXPECT_TRUE(doc.OnCmdMsg(ID_SHOW_OLD_TYPE_PAGES, CN_UPDATE_COMMAND_UI, &update, nullptr));
  EXPECT_EQ(update.m_nCheck, 0);
  EXPECT_TRUE(doc.OnCmdMsg(ID_SHOW_OLD_TYPE_PAGES, CN_COMMAND, nullptr, nullptr));
  EXPECT_TRUE(doc.IsOldTypePagesVisible());
  EXPECT_TRUE(doc.OnCmdMsg(ID_SHOW_OLD_TYPE_PAGES, CN_UPDATE_COMMAND_UI, &update, nullptr));
  EXPECT_EQ(update.m_nCheck, 1);

  // The tabs on show were made with the switch off, so the explorer is told to ask again. The old
  // pages go in front, which moves General from index 0 to 5 and puts Target (old) at 2.
  explorer->RebuildPages();
  EXPECT_EQ(tab_texts(),
            (std::vector<std::string>{"Attribute (old)", "Default (old)", "Target (old)", "Flags (old)",
                                      "Definition (old)", "General", "Attributes", "Inheritance", "Icon", "Pages"}));
  click_tab(2);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Target type=Calendar"}));

  explorer->ShowType(*task, "Plan");
  EXPECT_EQ(tab_texts(), (std::vector<std::string>{"Methods", "TaskType"}));
  EXPECT_EQ(current_tab(), 1);
  click_tab(0);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Name=Plan", "Procedure=sys_Plan", "Module="}));

  // an item again: no tabs, its properties
  kernel::qItem* plain = doc.document_store()->create_item(*calendar, "Standard");
  explorer->ShowItem(plain);
  EXPECT_FALSE(tabs_shown());
  EXPECT_EQ(::SendMessageA(tabs, TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_TRUE(has(rows(), "Name=Standard"));
}

// Back and Forward bring a type back on the tab it was left on; Back on the
// first entry leaves the tab the user chose.
TEST_F(Explorer_type_pages, BackAndForwardShowTheTabEachTypeWasLeftOn) {
  kernel::qItem* standard = doc.document_store()->create_item(*calendar, "Standard");
  // The history built here: entry 0 is Task left on tab 1, entry 1 is Calendar left on tab 3,
  // entry 2 is Standard, which has no tabs.
  explorer->ShowItem(task_item);
  click_tab(1);  // Attributes
  explorer->ShowType(*calendar);
  click_tab(3);  // Icon
  explorer->ShowItem(standard);
  ASSERT_FALSE(tabs_shown());

  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Calendar (type)");
  EXPECT_EQ(current_tab(), 3);
  EXPECT_EQ(explorer->GetActivePageIdentifier(), explorer->tab_pages()[3]);
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
  EXPECT_EQ(current_tab(), 1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Duration=i32", "Calendar=ref of Calendar"}));

  click_tab(5);  // Methods, then Back with nothing before: it stays
  // The position is already 0. Were the entry's stored tab applied again here, the user's tab 5
  // would jump back to 1.
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
  EXPECT_EQ(current_tab(), 5);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Plan=sys_Plan"}));

  // Leaving Task stores tab 5 in its entry in place of 1, which the last two Back steps prove.
  explorer->GoForward();
  EXPECT_EQ(current_tab(), 3);
  explorer->GoForward();
  EXPECT_TRUE(has(rows(), "Name=Standard"));
  explorer->GoBack();
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
  EXPECT_EQ(current_tab(), 5) << "the tab chosen after coming back is the one kept";
}

// The extra page entries of the type items' type: the pages of the item an
// entry names come as tabs with the entry's caption before their names; a
// click shows that item; an entry whose condition is false adds no tab.
TEST_F(Explorer_type_pages, ExtraPageEntriesBringThePagesOfTheItemTheyName) {
  kernel::qStore& store = *doc.document_store();
  // Released again at the end of the test; services is destroyed after doc, so the binding would
  // otherwise outlast the document.
  services.store.bind(store);
  kernel::SUserPageInfo days;
  days.page_id = 1;
  days.name = "Days";
  days.order = 10;
  days.explorer = true;
  days.definition_id = 40;
  ASSERT_TRUE(calendar->add_page(days));
  kernel::qItem* standard = store.create_item(*calendar, "Standard");
  kernel::SInterfaceExtraServerInfo shown;
  // expression1 gives the name of the item whose pages are brought. The caption is an expression
  // as well, hence the inner quotes; joined with the page's name it makes the tab "Calendar Days".
  shown.expression1 = "Standard";
  shown.caption = "\"Calendar\"";
  shown.order = 50;
  ASSERT_TRUE(type_items->add_page_extra(shown));
  // Differs from the entry above only in its condition and caption, so the false condition alone
  // must keep it out; a tab "Never Days" would show that it did not.
  kernel::SInterfaceExtraServerInfo hidden = shown;
  hidden.expression2 = "1 = 2";
  hidden.caption = "\"Never\"";
  ASSERT_TRUE(type_items->add_page_extra(hidden));

  explorer->ShowItem(task_item);
  // TaskType is not in the list: an entry that brings a page takes the place of the type item's
  // own page, which comes back at the end once Standard is deleted.
  const std::vector<std::string> expected{"General", "Attributes", "Inheritance", "Icon",
                                          "Pages",   "Methods",    "Calendar Days"};
  EXPECT_EQ(tab_texts(), expected);
  click_tab(6);
  EXPECT_EQ(current_tab(), 6);
  EXPECT_EQ(explorer->GetActivePageIdentifier(), MakePageIdentifier(0, 1));
  EXPECT_TRUE(has(rows(), "Name=Standard")) << ::testing::PrintToString(rows());
  click_tab(1);
  EXPECT_EQ(rows(), (std::vector<std::string>{"Duration=i32", "Calendar=ref of Calendar"}));

  // the named item gone: the type item's own page again
  store.delete_item(*standard);
  explorer->RebuildPages();
  EXPECT_EQ(tab_texts().back(), "TaskType");
  services.store.release();
}

// Showing the item shown already through another link object: without panel
// mode nothing happens (no entry, the tab the user chose stays); in panel mode
// it is shown and recorded again.
TEST_F(Explorer_type_pages, TheItemShownAgainIsLeftAsItIsButInPanelMode) {
  // The mode is global state, so it is put back at the end for the tests that follow.
  const unsigned mode = GetUIMode();
  struct Case {
    unsigned mode;
    int entries;
    int tab;
  };
  // Without panels the second ShowItem is ignored: one entry, tab 1 kept. With panels it adds a
  // second entry and selects the item's own page, index 6.
  for (const Case& c : {Case{0, 1, 1}, Case{ui_mode::flat, 1, 1}, Case{ui_mode::panels, 2, 6}}) {
    SCOPED_TRACE(c.mode);
    SetUIMode(c.mode);
    explorer->GetHistory().Clear();
    // Showing nothing makes the explorer forget the item of the round before; otherwise the first
    // ShowItem would count as a repeat. This call adds no entry itself, as the count of 1 below
    // shows.
    explorer->ShowServer(0, nullptr, 0);
    explorer->ShowItem(task_item);
    click_tab(1);
    explorer->ShowItem(task_item);
    EXPECT_EQ(explorer->GetHistory().GetCount(), c.entries);
    EXPECT_EQ(current_tab(), c.tab);
    explorer->ShowType(*task);
    EXPECT_EQ(explorer->GetHistory().GetCount(), c.entries + (c.mode & ui_mode::panels ? 1 : 0))
        << "the type of the item shown is the same type";
  }
  SetUIMode(0);
  kernel::qItem* standard = doc.document_store()->create_item(*calendar, "Standard");
  kernel::qItem* other = doc.document_store()->create_item(*calendar, "Other");
  explorer->GetHistory().Clear();
  for (kernel::qItem* item : {standard, standard, other, standard}) explorer->ShowItem(item);
  EXPECT_EQ(explorer->GetHistory().GetCount(), 3) << "another item between makes the first one new again";
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Other (Calendar)");
  explorer->ShowItem(other);
  EXPECT_EQ(explorer->GetHistory().GetCount(), 3) << "the entry Back went to is the item shown";
  EXPECT_EQ(explorer->GetHistory().GetPosition(), 1);
  SetUIMode(mode);
}

// A mouse click on the explorer's info bar: with Ctrl it goes Forward, with
// Ctrl+Shift Back, each to the tab the entry was left on; a plain or a
// Shift+click does nothing.
TEST_F(Explorer_type_pages, CtrlClickOnTheInfoBarGoesForwardAndCtrlShiftClickBack) {
  kernel::qItem* standard = doc.document_store()->create_item(*calendar, "Standard");
  explorer->ShowItem(standard);
  explorer->ShowType(*calendar);
  click_tab(3);  // Icon
  explorer->ShowItem(task_item);
  ASSERT_EQ(explorer->GetHistory().GetCount(), 3);

  const RECT bar = explorer->GetInfoBarRect(0);
  const POINT at{(bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2};
  // Takes client coordinates of the explorer and finds hidden windows too, which matters as the
  // parent is not shown.
  const HWND info_bar = ::ChildWindowFromPoint(explorer->m_hWnd, at);
  ASSERT_EQ(info_bar, explorer->GetInfoBar().m_hWnd) << "the click lands on the bar";
  // The keys travel in wParam of the posted messages. The loop empties the queue before the lambda
  // returns, so the checks after it see the finished move.
  auto click = [&](WPARAM keys) {
    POINT inside = at;
    ::MapWindowPoints(explorer->m_hWnd, info_bar, &inside, 1);
    const LPARAM where = MAKELPARAM(inside.x, inside.y);
    ::PostMessageA(info_bar, WM_LBUTTONDOWN, MK_LBUTTON | keys, where);
    ::PostMessageA(info_bar, WM_LBUTTONUP, keys, where);
    MSG msg;
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
  };
  struct Step {
    WPARAM keys;
    const char* caption;
    int position;
  };
  // From entry 2 the positions run 2, 2, 1, 0, 0, 1, 2, 2: the first two clicks have no Ctrl, and
  // the fifth and the last find no entry further on and stay.
  for (const Step& s :
       {Step{0, "Task (type)", 2}, Step{MK_SHIFT, "Task (type)", 2}, Step{MK_CONTROL | MK_SHIFT, "Calendar (type)", 1},
        Step{MK_CONTROL | MK_SHIFT, "Standard (Calendar)", 0}, Step{MK_CONTROL | MK_SHIFT, "Standard (Calendar)", 0},
        Step{MK_CONTROL, "Calendar (type)", 1}, Step{MK_CONTROL, "Task (type)", 2},
        Step{MK_CONTROL, "Task (type)", 2}}) {
    SCOPED_TRACE(s.keys);
    click(s.keys);
    EXPECT_EQ(explorer->GetCaption(), s.caption);
    EXPECT_EQ(explorer->GetHistory().GetPosition(), s.position);
    if (s.position == 1) {
      EXPECT_EQ(current_tab(), 3) << "the tab the type was left on";
    }
  }
  EXPECT_EQ(explorer->GetHistory().GetCount(), 3) << "moves record no entry";
}

TEST_F(Explorer_type_pages, AMemberTheTypeLacksShowsTheTypeAndNoDocumentNoPages) {
  explorer->ShowType(*task, "Nothing");
  // The same seven tabs as for the type item, the own page selected: an unknown member falls back
  // to the whole type.
  EXPECT_EQ(tab_texts().size(), 7u);
  EXPECT_EQ(current_tab(), 6);
  // an explorer without a document has nobody to ask: no tabs, no page
  CVQPropertyExplorer lone;
  // The store is given but the document is null: the pages come from the document, while the
  // caption is still made.
  ASSERT_TRUE(lone.Create(CWnd::FromHandle(parent), 2, nullptr, doc.document_store()));
  lone.ShowType(*task);
  EXPECT_EQ(::SendMessageA(lone.tabs_window(), TCM_GETITEMCOUNT, 0, 0), 0);
  EXPECT_EQ(lone.GetActivePage(), nullptr);
  EXPECT_EQ(lone.GetCaption(), "Task (type)");
}

}  // namespace
