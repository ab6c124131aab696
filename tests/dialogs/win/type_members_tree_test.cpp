// Types in the explorer's tree: a type's row opens to its members (its
// properties, then its methods, inherited ones included); selecting a member
// shows it, selecting the type shows the type; each is recorded in the
// history, and Back and Forward reach them again.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/property_explorer.h"
#include "dialogs/type_folders.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "support/tree_view.h"
#include "support/type_folder_store.h"

namespace {

using kernel::Property_kind;
using kernel::Property_value;

using Document = type_folder_test::Store_document;

// Builds one fixed scene for the tests: "Calendar" has no members, "Task" has two properties and a
// method, and "Milestone" derives from "Task". Unlike a tree opened on demand, this one is
// complete when SetUp returns.
class Type_members_tree : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES | ICC_TAB_CLASSES};
    ::InitCommonControlsEx(&icc);
    auto& r = store.resources();
    kernel::qType* folder_type = type_folder_test::add_folder_types(store).folder;
    calendar = r.add_type(100, "Calendar", "", 0);
    task = r.add_type(102, "Task", "", 0);
    task->add_property({"Duration", Property_kind::i32, Property_value(std::int32_t{0}), ""});
    // This property shares its name with the type it refers to, so a lookup for "Calendar" must
    // start from the right parent: "All Types" for the type, the "Task" row for the member.
    task->add_property({"Calendar", Property_kind::item_ref, Property_value(kernel::Item_id{}), "Calendar"});
    task->add_method({"Plan", "sys_Plan", ""});
    // The base is given by name, and "Task" is already registered at this point.
    milestone = r.add_type(103, "Milestone", "Task", 0);
    milestone->add_property({"Due", Property_kind::string, Property_value(std::string()), ""});
    milestone->add_method({"Check", "sys_Check", ""});
    // Redefines the base type's "Plan", so the member list has a name that could wrongly appear
    // twice.
    milestone->add_method({"Plan", "sys_PlanMilestone", ""});
    cal = store.create_item(*calendar, "Cal1");
    // The folder is stored before the server loads below. It holds "Milestone" alone, which gives
    // that type a second row besides the one under "All Types".
    kernel::qItem* f = folder_type->GetQAllItemCollection()->CreateNewElement();
    store.set_property(*f, "Name", Property_value(std::string("Work")));
    store.set_property(*f->get_collection("TypeItems")->CreateNewElement(), "TypeId",
                       Property_value(std::int32_t{103}));
    doc.store = &store;
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
    server = std::make_unique<CTypeFolderServer>(&doc);
    server->Load();
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, &doc, &store));
    explorer->SetTypeFolderServer(server.get());
    tree = explorer->GetTreeControl()->m_hWnd;
    ASSERT_TRUE(explorer->GetTypeFolderNode());
  }
  void TearDown() override {
    // The explorer refers to the server, so it goes first, and the parent window goes last.
    explorer.reset();
    server.reset();
    ::DestroyWindow(parent);
  }
  HTREEITEM next(HTREEITEM item, UINT how) const { return tree_view_test::next(tree, item, how); }
  std::vector<std::string> texts(HTREEITEM node) const { return tree_view_test::texts(tree, node); }
  // Sees only rows that exist. A type's members are found after its row has been expanded; before
  // that the answer is null.
  HTREEITEM child_named(HTREEITEM node, const std::string& name) const {
    for (HTREEITEM i = next(node, TVGN_CHILD); i; i = next(i, TVGN_NEXT))
      if (tree_view_test::text(tree, i) == name) return i;
    return nullptr;
  }
  HTREEITEM all_types() const { return child_named(explorer->GetTypeFolderNode(), "All Types"); }
  // Opens a node as the tree does for the user (the parent is told first).
  void expand(HTREEITEM node) { ::SendMessageA(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(node)); }
  // Goes through the tree's message, so the explorer is notified of the change and shows the node
  // as it would after a click.
  void select(HTREEITEM node) { ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node)); }
  // Asks for the item's own children flag, which can be set while no child rows exist yet. That is
  // how an unopened type shows that it can open.
  bool has_children_mark(HTREEITEM node) const {
    TVITEMA item{};
    item.mask = TVIF_CHILDREN;
    item.hItem = node;
    ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    return item.cChildren != 0;
  }

  kernel::qStore store;
  kernel::qType* calendar = nullptr;
  kernel::qType* task = nullptr;
  kernel::qType* milestone = nullptr;
  kernel::qItem* cal = nullptr;
  Document doc;
  HWND parent = nullptr;
  std::unique_ptr<CTypeFolderServer> server;
  std::unique_ptr<CVQPropertyExplorer> explorer;
  HWND tree = nullptr;
};

// Member rows are made on demand, so the test checks the mark first, then the rows after opening,
// and then that a second opening adds none.
TEST_F(Type_members_tree, ATypesRowOpensToItsMembersAndAMemberShowsIt) {
  HTREEITEM task_row = child_named(all_types(), "Task");
  ASSERT_TRUE(task_row);
  EXPECT_TRUE(has_children_mark(task_row));
  EXPECT_TRUE(texts(task_row).empty()) << "members are listed when the row opens";
  EXPECT_FALSE(has_children_mark(child_named(all_types(), "Calendar"))) << "a type without members does not open";
  expand(task_row);
  EXPECT_EQ(texts(task_row), (std::vector<std::string>{"Duration", "Calendar", "Plan"}));
  expand(task_row);  // again: listed once
  EXPECT_EQ(texts(task_row).size(), 3u);

  // a derived type: its properties with the inherited ones, its own methods, then the base type's not redefined
  HTREEITEM in_folder = child_named(child_named(explorer->GetTypeFolderNode(), "Work"), "Milestone");
  ASSERT_TRUE(in_folder);
  expand(in_folder);
  // "Duration" and "Calendar" come from "Task" and "Due" is the type's own. "Check" and "Plan" are
  // its own methods, and the base's "Plan" is left out because it is redefined.
  EXPECT_EQ(texts(in_folder), (std::vector<std::string>{"Duration", "Calendar", "Due", "Check", "Plan"}));

  select(child_named(task_row, "Calendar"));
  EXPECT_EQ(explorer->GetCaption(), "Task.Calendar (member)");
  // The caption names the type whose row was opened, followed by the member.
  select(child_named(in_folder, "Check"));
  EXPECT_EQ(explorer->GetCaption(), "Milestone.Check (member)");
  select(task_row);
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
}

// Showing an item, a type and a member each adds one entry, while opening a row adds none. The
// entries are Cal1, Task, Task.Duration and Cal1, which makes 4.
TEST_F(Type_members_tree, TypesAndMembersShownAreInTheHistory) {
  HTREEITEM task_row = child_named(all_types(), "Task");
  ASSERT_TRUE(task_row);
  explorer->ShowItem(cal);
  select(task_row);
  expand(task_row);
  select(child_named(task_row, "Duration"));
  explorer->ShowItem(cal);
  ASSERT_EQ(explorer->GetHistory().GetCount(), 4);

  // The last entry is current, so three steps back reach Task.Duration, Task and the first Cal1.
  // One step forward from there is Task again.
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task.Duration (member)");
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Cal1 (Calendar)");
  // The caption alone would not prove it: the history must lead back to the very same item object.
  EXPECT_EQ(explorer->current_item(), cal);
  explorer->GoForward();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)");

  // a type the store no longer has is passed over
  std::string why;
  ASSERT_TRUE(store.resources().rename_type(*milestone, "Goal", &why)) << why;
  // Recorded while the type is called "Goal". After the next rename the type object still exists,
  // but the recorded name no longer finds it, so going back from Cal1 passes this entry and lands
  // on Task.
  explorer->ShowType(*milestone);  // "Goal"
  explorer->ShowItem(cal);
  ASSERT_TRUE(store.resources().rename_type(*milestone, "Landmark", &why)) << why;
  explorer->GoBack();
  EXPECT_EQ(explorer->GetCaption(), "Task (type)") << "the entry of \"Goal\" is dead and skipped";
}

}  // namespace
