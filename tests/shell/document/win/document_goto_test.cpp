// Going to an item: the project document queues the request and shows the
// item in the frame's explorer at its next pass; the first page is asked
// for by a flag, and the type's "sys_OnGotoItem" may end the request
// unless it is skipped.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "dialogs/win/property_explorer.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vudure/entity_doc_item.h"
#include "shell/document/win/document_frame.h"
#include "shell/document/win/zerivid_doc.h"

namespace {

// A main frame whose explorer is the test's.
class Explorer_frame : public CFrameWnd, public iDocument_frame {
public:
  // Borrowed from the fixture, which sets it once the window exists and clears it before
  // destroying the explorer.
  CVQPropertyExplorer* explorer = nullptr;

  void OnDocumentDestroyed(const CZeriVidDoc*) override {}
  void SetStatusText(LPCSTR) override {}
  void SetPositionText(const std::string&) override {}
  void ResetForDocumentClose(unsigned int) override {}
  [[nodiscard]] int GetPendingHidePanel() const override { return 0; }
  void SetPendingHidePanel(int) override {}
  void HidePanel(int) override {}
  void ReloadUserBars() override {}
  void SetIdleWakeTimer(bool, int) override {}
  // The override that matters here: it hands the document the window in which to show the item.
  // The others do nothing or return fixed values.
  CVQPropertyExplorer* ShowActiveExplorer() override { return explorer; }
  bool ResetStatusIndicators() override { return true; }
  void RefreshFrame() override {}
  void RefreshDesktopList() override {}
  void HideToolBar(bool) override {}
  void ReloadPropertySheetPages(const CZeriVidDoc&) override {}
};

// A task type with two pages of its own and a go-to method that answers a
// number for the task of kind 1 (which ends the request) and the task
// itself for the others.
class Document_goto : public ::testing::Test {
protected:
  Document_goto() {
    // The document is a member of the fixture, so MFC must not delete it when it closes.
    doc.m_bAutoDelete = FALSE;
    app.m_pMainWnd = &frame;
  }
  // Members are destroyed in reverse order, so the frame goes before the application object;
  // clearing the pointer keeps it from referring to a dead window.
  ~Document_goto() override { app.m_pMainWnd = nullptr; }
  void SetUp() override {
    // The tree, tab and list window classes have to be registered before the explorer creates such
    // controls.
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES | ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    kernel::qStore& store = *doc.document_store();
    auto& r = store.resources();
    kernel::qType* module = r.find_type(std::string(kernel::Basic_store::module_type));
    if (!module) {
      // Adds the module type when the store does not already have one; an existing type is used as
      // it is.
      module = r.add_type(90, std::string(kernel::Basic_store::module_type), "", 0);
      module->add_property({"Source", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
    }
    task = r.add_type(102, "Task", "", 0);
    // The default 0 sends First and Second through the Else branch of the script; Stop is later
    // set to 1.
    task->add_property({"Kind", kernel::Property_kind::i32, kernel::Property_value(std::int32_t{0}), ""});
    // The last argument names the module that holds the function, matching the item created below.
    task->add_method({"OnGotoItem", "sys_OnGotoItem", "Navigation"});
    for (const int page : {1, 2}) {
      kernel::SUserPageInfo info;
      info.page_id = page;
      info.name = page == 1 ? "Plan" : "Notes";
      // Ties the page to its dialog, which is stored under the same number: page 2 uses definition
      // 9002, and its label is 9102.
      info.definition_id = 9000 + page;
      info.explorer = true;
      info.order = page;
      ASSERT_TRUE(task->add_page(info));
      kernel::CDialogDef d;
      d.id = 9000 + page;
      d.name = info.name + "Page";
      d.width = 200;
      d.height = 80;
      kernel::CControlDef label;
      label.kind = 0;
      label.id = 9100 + page;
      label.x = 4;
      label.y = 4;
      label.width = 100;
      label.height = 16;
      label.caption = info.name;
      d.controls.push_back(label);
      std::string why;
      ASSERT_TRUE(store.ui_storage().put(std::move(d), &why)) << why;
    }
    kernel::qItem* navigation = store.create_item(*module, "Navigation");
    // The two branches differ in the kind of answer: a plain number for Kind 1, the item itself,
    // assigned with Set, for anything else.
    store.set_property(*navigation, "Source",
                       kernel::Property_value(std::string("Function sys_OnGotoItem()\n"
                                                          "  If self.Kind = 1 Then\n"
                                                          "    sys_OnGotoItem = 1\n"
                                                          "  Else\n"
                                                          "    Set sys_OnGotoItem = self\n"
                                                          "  End If\n"
                                                          "End Function\n")));
    first = store.create_item(*task, "First");
    second = store.create_item(*task, "Second");
    stop = store.create_item(*task, "Stop");
    store.set_property(*stop, "Kind", kernel::Property_value(std::int32_t{1}));

    // The built-in STATIC class needs no registration, and without WS_VISIBLE the parent stays
    // hidden during the test.
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW, 0, 0, 800, 600, nullptr, nullptr,
                               ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, &doc, doc.document_store()));
    frame.explorer = explorer.get();
  }
  void TearDown() override {
    // The frame lets go first, then the explorer is destroyed, and its parent window last, since
    // destroying a parent also destroys its child windows.
    frame.explorer = nullptr;
    explorer.reset();
    ::DestroyWindow(parent);
  }
  // Wraps the item in a server for the request and returns the document's answer. It only makes
  // the request; a test calls ProcessGotoQueue() to have the item shown.
  bool go(kernel::qItem* item, bool first_page, bool skip_hook = false) {
    counted_ptr<CEntityDocItem> server = CEntityDocItem::CreateItemCommunicator(*doc.document_store(), *item);
    return doc.GotoItem(server.get(), first_page, false, skip_hook);
  }

  CWinApp app{"DocumentGotoTest"};
  // Declared before the document, which is constructed with it and must be destroyed first.
  Shell_services services;
  CZeriVidDoc doc{services};
  Explorer_frame frame;
  kernel::qType* task = nullptr;
  kernel::qItem* first = nullptr;
  kernel::qItem* second = nullptr;
  kernel::qItem* stop = nullptr;
  HWND parent = nullptr;
  std::unique_ptr<CVQPropertyExplorer> explorer;
};

// The tab the user chose stays for the next item of the type unless the
// first page is asked for.
TEST_F(Document_goto, TheFirstPageFlagOpensTheItemShownNextAtItsFirstPage) {
  ASSERT_TRUE(go(first, false));
  EXPECT_EQ(doc.PendingGotoCount(), 1u);
  doc.ProcessGotoQueue();
  EXPECT_EQ(doc.PendingGotoCount(), 0u);
  EXPECT_EQ(explorer->current_item(), first);
  ASSERT_EQ(explorer->GetItemPageCount(), 2);
  // Index 1 is the second tab, "Notes"; moving off the first tab is what makes the later checks
  // able to tell a kept tab from a reset one.
  explorer->ActivateItemTab(1);
  ASSERT_EQ(explorer->GetActivePage(), explorer->GetItemPage(1));

  ASSERT_TRUE(go(second, false));
  doc.ProcessGotoQueue();
  EXPECT_EQ(explorer->current_item(), second);
  EXPECT_EQ(explorer->GetActivePage(), explorer->GetItemPage(1)) << "the tab chosen is kept";

  // The explorer is still on the second tab, so ending at index 0 can come only from the flag.
  ASSERT_TRUE(go(first, true));
  doc.ProcessGotoQueue();
  EXPECT_EQ(explorer->current_item(), first);
  EXPECT_EQ(explorer->GetActivePage(), explorer->GetItemPage(0));
  // Asks the tab control itself, so the highlighted tab must agree with the page shown.
  EXPECT_EQ(::SendMessageA(explorer->tabs_window(), TCM_GETCURSEL, 0, 0), 0);

  // the flag is for one request only
  explorer->ActivateItemTab(1);
  // Had the flag outlived its request, this item would open at index 0 instead of the tab just
  // chosen.
  ASSERT_TRUE(go(second, false));
  doc.ProcessGotoQueue();
  EXPECT_EQ(explorer->GetActivePage(), explorer->GetItemPage(1));
}

// "sys_OnGotoItem" answering no item ends the request; skipping the hook
// shows the item all the same.
TEST_F(Document_goto, TheTypesGotoMethodEndsTheRequestUnlessItIsSkipped) {
  ASSERT_TRUE(go(stop, false));
  // The count is already 0 before any pass over the queue, so the method runs within GotoItem(),
  // which still returns true for a request ended this way.
  EXPECT_EQ(doc.PendingGotoCount(), 0u) << "the method answered a number";
  ASSERT_TRUE(go(first, false));
  EXPECT_EQ(doc.PendingGotoCount(), 1u) << "the method answered the item";
  doc.ProcessGotoQueue();
  // Same item, whose Kind is still 1; with the hook skipped the script has no say and the request
  // stays queued.
  ASSERT_TRUE(go(stop, false, true));
  EXPECT_EQ(doc.PendingGotoCount(), 1u);
  doc.ProcessGotoQueue();
  // First was on show before this pass, so the change to Stop proves that the request was carried
  // out.
  EXPECT_EQ(explorer->current_item(), stop);
}

}  // namespace
