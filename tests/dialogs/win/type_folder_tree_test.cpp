// The type folders in the explorer's tree: "Type Folders" with "All Types"
// and the folders, each folder's types by name; the context menu of each
// node, a right click through the tree's own messages, and the tree listed
// again, the selection kept, after the folders' commands.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/win/property_explorer.h"
#include "dialogs/win/type_folder_dialogs.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "support/tree_view.h"
#include "support/type_folder_store.h"

namespace {

namespace C = type_folder_code;
using kernel::Property_kind;
using kernel::Property_value;

// Scripted answers: a call takes the front entry and removes it, so a test queues answers in the
// order its commands ask. An empty queue answers none, nullopt for a text and -1 for a type, and
// no dialog opens that could block the run.
struct Prompts : iType_folder_prompts {
  std::vector<std::string> texts;
  std::vector<std::int32_t> types;
  std::optional<std::string> ask_text(const std::string&, const std::string&) override {
    if (texts.empty()) return std::nullopt;
    std::string t = texts.front();
    texts.erase(texts.begin());
    return t;
  }
  std::int32_t select_type(iStore_document&) override {
    if (types.empty()) return -1;
    const std::int32_t t = types.front();
    types.erase(types.begin());
    return t;
  }
  void message(const std::string&) override {}
};

using Document = type_folder_test::Store_document;

// SetUp makes the store, the types and a parent window, but no tree. A test first stores its
// folders, then calls open(), which loads the server and builds the explorer over what is stored
// by then.
class Folder_tree : public ::testing::Test {
protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX icc{sizeof(icc), ICC_TREEVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    auto& r = store.resources();
    // These two types belong to the store like the ones below, so "All Types" lists them too. The
    // folder type is kept because stored_folder() creates its elements from it.
    folder_type = type_folder_test::add_folder_types(store).folder;
    // The id order (Resource, Activity, Calendar) differs from the name order (Activity, Calendar,
    // Resource), so a listing by id cannot pass for one by name.
    for (auto [id, name] : {std::pair{100, "Resource"}, {101, "Activity"}, {102, "Calendar"}})
      r.add_type(id, name, "", 0);
    doc.store = &store;
    // The prompts are installed for the whole process and point into this fixture, so TearDown
    // must put null back before the fixture goes.
    set_type_folder_prompts(&prompts);
    parent = ::CreateWindowExA(0, "STATIC", "explorer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(parent);
  }
  void TearDown() override {
    // The explorer holds a plain pointer to the server, so it goes first. Both go before the
    // parent window the explorer was created in.
    explorer.reset();
    server.reset();
    ::DestroyWindow(parent);
    set_type_folder_prompts(nullptr);
  }
  // Writes the folder straight into the store, past the server, so it must run before open(). The
  // ids become elements of "TypeItems" in the order given, and an empty list makes a folder
  // without types.
  void stored_folder(const std::string& name, const std::vector<std::int32_t>& ids) {
    kernel::qItem* f = folder_type->GetQAllItemCollection()->CreateNewElement();
    store.set_property(*f, "Name", Property_value(name));
    for (std::int32_t id : ids)
      store.set_property(*f->get_collection("TypeItems")->CreateNewElement(), "TypeId", Property_value(id));
  }
  // The order counts: the server loads the stored folders, the explorer is created, and then it is
  // given the server. The tree's handle is taken last, since the control exists only after Create.
  void open() {
    server = std::make_unique<CTypeFolderServer>(&doc);
    server->Load();
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(CWnd::FromHandle(parent), 1, &doc, &store));
    explorer->SetTypeFolderServer(server.get());
    tree = explorer->GetTreeControl()->m_hWnd;
  }
  // The flag in how picks the relation, such as TVGN_CHILD or TVGN_NEXT. TVGN_CARET answers the
  // selected node and needs no starting item.
  HTREEITEM next(HTREEITEM item, UINT how) const { return tree_view_test::next(tree, item, how); }
  std::string text(HTREEITEM item) const { return tree_view_test::text(tree, item); }
  // The texts below a node (the root for null), one level.
  std::vector<std::string> texts(HTREEITEM node) const { return tree_view_test::texts(tree, node); }
  // Looks one level down and answers the first match, or null. The tests look nodes up again by
  // name after a command, because listing the tree again can replace the handles.
  HTREEITEM child_named(HTREEITEM node, const std::string& name) const {
    for (HTREEITEM i = next(node, TVGN_CHILD); i; i = next(i, TVGN_NEXT))
      if (text(i) == name) return i;
    return nullptr;
  }
  HTREEITEM folders() const { return explorer->GetTypeFolderNode(); }
  // Writes a separator as "-", so one comparison covers the entries, their order and the grouping.
  static std::vector<std::string> menu_texts(const Browse_menu& menu) {
    std::vector<std::string> out;
    for (const Browse_menu_entry& e : menu) out.push_back(e.separator() ? "-" : e.text);
    return out;
  }

  // Members are destroyed in reverse order, so the store outlives the document that points to it,
  // even when a test ends early.
  kernel::qStore store;
  kernel::qType* folder_type = nullptr;
  Document doc;
  Prompts prompts;
  HWND parent = nullptr;
  std::unique_ptr<CTypeFolderServer> server;
  std::unique_ptr<CVQPropertyExplorer> explorer;
  HWND tree = nullptr;
};

// "Work" is stored as 102, 100, 101 and must come out as Activity, Calendar, Resource. The folders
// themselves keep their stored order: "Work" stays before "Time", which sorting by name would
// reverse.
TEST_F(Folder_tree, ListsAllTypesAndTheFoldersWithTheirTypesByName) {
  stored_folder("Work", {102, 100, 101});
  stored_folder("Time", {102});
  open();
  ASSERT_TRUE(folders());
  EXPECT_EQ(texts(nullptr).back(), "Type Folders");
  EXPECT_EQ(texts(folders()), (std::vector<std::string>{"All Types", "Work", "Time"}));
  EXPECT_EQ(texts(child_named(folders(), "All Types")),
            (std::vector<std::string>{"Activity", "Calendar", "Resource", "s_FolderTypeItem", "s_TypeFolder"}));
  EXPECT_EQ(texts(child_named(folders(), "Work")), (std::vector<std::string>{"Activity", "Calendar", "Resource"}));
  // Without a server the tree lists no folders.
  explorer->SetTypeFolderServer(nullptr);
  EXPECT_EQ(folders(), nullptr);
  EXPECT_EQ(texts(nullptr), std::vector<std::string>{});
}

// The menu depends on where a row stands, not just on what it shows: a type below "All Types" has
// no menu, while a type below a folder can be removed from that folder.
TEST_F(Folder_tree, EachNodeHasTheMenuOfItsRow) {
  stored_folder("Work", {100});
  open();
  HTREEITEM work = child_named(folders(), "Work");
  HTREEITEM all = child_named(folders(), "All Types");
  struct Case {
    HTREEITEM node;
    std::vector<std::string> menu;
  };
  const Case cases[] = {
      {folders(), {"Add Folder"}},
      {all, {}},
      {next(all, TVGN_CHILD), {}},
      {work, {"New Type", "-", "Add Type", "-", "Change Folder Name", "Delete Folder"}},
      {child_named(work, "Resource"), {"-", "Remove Type From Folder"}},
  };
  for (const Case& c : cases) EXPECT_EQ(menu_texts(explorer->GetTreeMenu(c.node)), c.menu) << text(c.node);
}

// The steps build on each other: the tree left by one command is the start of the next. Nodes are
// therefore fetched afresh for the commands instead of being kept from open().
TEST_F(Folder_tree, CommandsListTheTreeAgainAndKeepTheSelection) {
  stored_folder("Work", {100});
  stored_folder("Time", {102});
  open();
  prompts.texts = {"Next"};
  EXPECT_TRUE(explorer->RunTreeCommand(folders(), C::add_folder));
  EXPECT_EQ(texts(folders()), (std::vector<std::string>{"All Types", "Work", "Time", "Next"}));

  ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(child_named(folders(), "Time")));
  // The command runs on "Work" while "Time" is selected. This tells keeping the selection apart
  // from selecting the row the command ran on.
  EXPECT_TRUE(explorer->RunTreeCommand(child_named(folders(), "Work"), C::delete_folder));
  EXPECT_EQ(texts(folders()), (std::vector<std::string>{"All Types", "Time", "Next"}));
  EXPECT_EQ(text(next(nullptr, TVGN_CARET)), "Time");

  // The first add_type takes 101 and the second 100. With the stored 102, "Time" then holds
  // Activity, Resource and Calendar, listed by name.
  prompts.types = {101, 100};
  EXPECT_TRUE(explorer->RunTreeCommand(child_named(folders(), "Time"), C::add_type));
  EXPECT_TRUE(explorer->RunTreeCommand(child_named(folders(), "Time"), C::add_type));
  EXPECT_EQ(texts(child_named(folders(), "Time")), (std::vector<std::string>{"Activity", "Calendar", "Resource"}));
  HTREEITEM calendar = child_named(child_named(folders(), "Time"), "Calendar");
  EXPECT_TRUE(explorer->RunTreeCommand(calendar, C::remove_type));
  EXPECT_EQ(texts(child_named(folders(), "Time")), (std::vector<std::string>{"Activity", "Resource"}));
}

// The selection goes through the tree's own message, so the explorer reacts as it does to a user's
// choice.
TEST_F(Folder_tree, SelectingATypesRowShowsThatTypeAndAFoldersRowLeavesIt) {
  stored_folder("Work", {102, 100});
  open();
  auto shown = [&]() -> std::string {
    const auto* type = dynamic_cast<const CTypeDocItem*>(explorer->current_server());
    return type ? type->type_name() : std::string("<none>");
  };
  struct Case {
    HTREEITEM node;
    std::string shown;
  };
  HTREEITEM work = child_named(folders(), "Work");
  // The order of the rows matters, as each case starts from what the one before left shown. The
  // folder's row expects "Activity" because the case above it selected that type.
  const Case cases[] = {
      {child_named(work, "Calendar"), "Calendar"},
      {child_named(child_named(folders(), "All Types"), "Activity"), "Activity"},
      {work, "Activity"},  // a folder's row shows nothing new
      {child_named(work, "Resource"), "Resource"},
  };
  for (const Case& c : cases) {
    // Selecting a null item would clear the selection, so a node that was not found has to stop
    // the test here.
    ASSERT_TRUE(c.node);
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(c.node));
    EXPECT_EQ(shown(), c.shown) << text(c.node);
  }
}

// Before the rename the folder lists Activity, Resource. With 101 renamed to "Task" the order
// turns to Resource, Task, so a row that merely changed its text in place would fail.
TEST_F(Folder_tree, ARenamedTypeTakesItsPlaceWhenTheFolderIsListedAgain) {
  stored_folder("Work", {100, 101});
  open();
  kernel::qType* activity = store.resources().find_type(101);
  ASSERT_TRUE(store.resources().rename_type(*activity, "Task"));
  // The store is renamed first, and the server is then told separately so that the folder's rows
  // follow.
  server->RenameTypeInFolders(*activity, "Task");
  EXPECT_EQ(texts(child_named(folders(), "Work")), (std::vector<std::string>{"Resource", "Task"}));
}

// A right click on the folders' node: the tree selects it and shows the menu;
// its entry "Add Folder" chosen by the keys adds the folder the prompt names.
struct Menu_seen {
  // Filled once from the open menu. Being non-empty also marks that the keys were posted.
  std::vector<std::string> items;
  // Counts the timer ticks on which no menu window was found.
  int ticks = 0;
};
// A timer procedure gets no pointer of the caller's, so the test hands over its record here. Null
// makes a tick do nothing.
Menu_seen* g_menu = nullptr;

// "#32768" is the window class of popup menus. Returning TRUE goes on to the next window of the
// thread; FALSE stops the search once the handle is stored.
BOOL CALLBACK find_menu(HWND window, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32768" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// Runs while the test is blocked in its SendMessage call, because the menu's own message loop
// dispatches timers. It copies the entries, then posts Down to highlight the first entry and
// Return to choose it.
void CALLBACK on_menu_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_menu) return;
  HWND menu_window = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_menu, reinterpret_cast<LPARAM>(&menu_window));
  if (!menu_window) {
    // At 20 ms a tick, the limit of 300 is about six seconds of waiting.
    if (++g_menu->ticks > 300) ::EndMenu();
    return;
  }
  // The menu may still be open on a later tick. Without this check the entries would be recorded
  // twice and the keys posted again.
  if (!g_menu->items.empty()) return;
  auto menu = reinterpret_cast<HMENU>(::SendMessageA(menu_window, MN_GETHMENU, 0, 0));
  for (int i = 0; menu && i < ::GetMenuItemCount(menu); ++i) {
    char buffer[128]{};
    ::GetMenuStringA(menu, static_cast<UINT>(i), buffer, sizeof buffer, MF_BYPOSITION);
    g_menu->items.emplace_back(buffer);
  }
  ::PostMessageA(menu_window, WM_KEYDOWN, VK_DOWN, 0);
  ::PostMessageA(menu_window, WM_KEYDOWN, VK_RETURN, 0);
}

// The right click needs real screen coordinates, so the test first brings the node under the
// cursor, then starts the timer that will answer the menu, and clicks last.
TEST_F(Folder_tree, ARightClickShowsTheNodesMenuAndRunsTheChosenCommand) {
  stored_folder("Work", {});
  open();
  RECT rc{};
  HTREEITEM node = folders();
  std::memcpy(&rc, &node, sizeof node);  // the message takes the node in the rectangle
  ASSERT_TRUE(::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&rc)));
  POINT at{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // The menu opens where the message says the cursor was. The cursor is the
  // desktop's, shared with the other tests' drags, so it stays where it is and
  // the window moves to put the node under it.
  POINT screen = at, cursor{};
  ::ClientToScreen(tree, &screen);
  ASSERT_TRUE(::GetCursorPos(&cursor));
  // The window moves by cursor minus node. With the frame at (100, 50), the node at (140, 90) and
  // the cursor at (500, 300), the frame goes to (460, 260) and the node lands on (500, 300).
  RECT frame{};
  ::GetWindowRect(parent, &frame);
  ::SetWindowPos(parent, nullptr, frame.left + cursor.x - screen.x, frame.top + cursor.y - screen.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  // The point is computed again from the moved window, so the checks below show whether the system
  // really placed it there.
  screen = at;
  ::ClientToScreen(tree, &screen);
  ASSERT_EQ(screen.x, cursor.x);
  ASSERT_EQ(screen.y, cursor.y);
  prompts.texts = {"Fresh"};
  Menu_seen seen;
  // Set before the timer starts and cleared after it is killed, because the record lives on this
  // function's stack.
  g_menu = &seen;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, on_menu_tick);
  // The tree follows the press until the release it finds in the queue.
  ::PostMessageA(tree, WM_RBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  ::SendMessageA(tree, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(at.x, at.y));
  ::KillTimer(nullptr, timer);
  g_menu = nullptr;
  EXPECT_EQ(seen.items, std::vector<std::string>{"Add Folder"});
  EXPECT_EQ(text(next(nullptr, TVGN_CARET)), "Type Folders");
  EXPECT_EQ(texts(folders()), (std::vector<std::string>{"All Types", "Work", "Fresh"}));
}

// The two dialogs, driven through their controls: each step gets the next
// dialog that shows.
struct Dialog_step_list {
  std::vector<std::function<void(HWND)>> steps;
  // Index of the step the next dialog gets; equal to the number of steps when none is left.
  std::size_t next = 0;
  int idle = 0;
};
Dialog_step_list* g_dialogs = nullptr;

BOOL CALLBACK find_dialog(HWND window, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(window, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(window)) return TRUE;
  *reinterpret_cast<HWND*>(out) = window;
  return FALSE;
}

// Called from the dialog's modal loop. With no dialog visible it counts idle ticks, and past 500
// it drops the remaining steps.
void CALLBACK on_dialog_tick(HWND, UINT, UINT_PTR, DWORD) {
  if (!g_dialogs || g_dialogs->next >= g_dialogs->steps.size()) return;
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) {
    if (++g_dialogs->idle > 500) g_dialogs->next = g_dialogs->steps.size();
    return;
  }
  // The index moves on before the step runs, so a tick dispatched from inside the step cannot run
  // it a second time.
  g_dialogs->steps[g_dialogs->next++](dialog);
}

// The timer must be running before run() is called, since run() blocks in the modal dialog until
// the step closes it. The result is held back until the timer and the global pointer are cleared.
template <class Run>
auto with_dialog(std::function<void(HWND)> step, Run run) {
  Dialog_step_list list;
  list.steps.push_back(std::move(step));
  g_dialogs = &list;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_dialog_tick);
  auto result = run();
  ::KillTimer(nullptr, timer);
  g_dialogs = nullptr;
  return result;
}

std::string item_text(HWND dialog, int id) {
  char buffer[256]{};
  ::GetDlgItemTextA(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// LB_GETTEXT takes no buffer size, so entries must fit in 255 characters plus the terminator. An
// empty list gives an empty vector.
std::vector<std::string> list_texts(HWND list) {
  std::vector<std::string> out;
  for (LRESULT i = 0; i < ::SendMessageA(list, LB_GETCOUNT, 0, 0); ++i) {
    char buffer[256]{};
    ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    out.emplace_back(buffer);
  }
  return out;
}

// Both cases type the same text and differ only in the button: OK answers the edited text with its
// quotes intact, Cancel answers nullopt. The button's command is posted, so the step returns
// before the dialog closes.
TEST(Type_folder_dialogs, TheNameDialogShowsItsLabelAndValueAndAnswersTheEditedText) {
  struct Case {
    int button;
    std::optional<std::string> answer;
  };
  for (const Case& c : {Case{IDOK, std::string("Say \"hi\"")}, Case{IDCANCEL, std::nullopt}}) {
    std::string label, value;
    const auto answer = with_dialog(
        [&](HWND dialog) {
          label = item_text(dialog, IDC_ADD_MODIFY_LABEL);
          value = item_text(dialog, IDC_ADD_MODIFY_VALUE);
          ::SetDlgItemTextA(dialog, IDC_ADD_MODIFY_VALUE, "Say \"hi\"");
          ::PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
        },
        [] { return type_folder_dialog_prompts().ask_text("Type Name", "Work"); });
    EXPECT_EQ(label, "Type Name");
    EXPECT_EQ(value, "Work");
    EXPECT_EQ(answer, c.answer);
  }
}

// The ids are given out of name order, with "Crew" twice, to show that sorting keeps equal names
// as separate rows. Id 7 is preselected as "Plan", the last row. Choosing row 0 must answer 9, the
// id of "Area", and not 7, the first one passed in.
TEST(Type_folder_dialogs, TheTypeListIsSortedKeepsThePreselectionAndADoubleClickChooses) {
  std::vector<std::string> listed, selected;
  CTypeSelectingDlg dialog;
  dialog.SetTypes({{7, "Plan"}, {3, "Crew"}, {9, "Area"}, {4, "Crew"}});
  dialog.SetSelectedTypeId(7);
  const INT_PTR end = with_dialog(
      [&](HWND window) {
        HWND list = ::GetDlgItem(window, IDC_TYPE_LIST);
        listed = list_texts(list);
        const LRESULT at = ::SendMessageA(list, LB_GETCURSEL, 0, 0);
        char buffer[64]{};
        ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(buffer));
        selected.emplace_back(buffer);
        ::SendMessageA(list, LB_SETCURSEL, 0, 0);  // "Area"
        ::SendMessageA(window, WM_COMMAND, MAKEWPARAM(IDC_TYPE_LIST, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
      },
      [&] { return dialog.DoModal(); });
  EXPECT_EQ(end, IDOK);
  EXPECT_EQ(listed, (std::vector<std::string>{"Area", "Crew", "Crew", "Plan"}));
  EXPECT_EQ(selected, std::vector<std::string>{"Plan"});
  EXPECT_EQ(dialog.GetSelectedTypeId(), 9);
}

TEST(Type_folder_dialogs, WithoutTypesOrSelectionOkAnswersNone) {
  CTypeSelectingDlg dialog;
  dialog.SetSelectedTypeId(5);
  // Starts non-empty so that the check for an empty list passes only if the step really ran.
  std::vector<std::string> listed{"(not shown)"};
  const INT_PTR end = with_dialog(
      [&](HWND window) {
        listed = list_texts(::GetDlgItem(window, IDC_TYPE_LIST));
        ::PostMessageA(window, WM_COMMAND, IDOK, 0);
      },
      [&] { return dialog.DoModal(); });
  EXPECT_EQ(end, IDOK);
  EXPECT_TRUE(listed.empty());
  EXPECT_EQ(dialog.GetSelectedTypeId(), -1);
}

// The upgrade's progress window: modeless, titled, its bar over the steps set
// before it was made, one step at a time; deleting it takes the window away.
TEST(Upgrade_progress, TheBarRunsOverTheStepsAndTheWindowGoesWithTheObject) {
  auto progress = std::make_unique<CUpgradeRepProgress>();
  // The count must be set before the window is made, which is when the bar takes its range.
  progress->m_nSteps = 3;
  ASSERT_TRUE(progress->CreateModeless());
  const HWND window = progress->m_hWnd;
  char title[64]{};
  ::GetWindowTextA(window, title, sizeof title);
  EXPECT_STREQ(title, "Upgrading Repositories");
  const HWND bar = ::GetDlgItem(window, IDC_UPGRADE_PROGRESS);
  ASSERT_TRUE(bar);
  // With FALSE the message answers the upper limit of the range, here the 3 steps.
  EXPECT_EQ(::SendMessageA(bar, PBM_GETRANGE, FALSE, 0), 3);
  EXPECT_EQ(progress->position(), 0);
  progress->Step();
  progress->Step();
  EXPECT_EQ(progress->position(), 2);
  // The third step fills the bar, and the fourth must leave it at 3.
  progress->Step();
  progress->Step();
  EXPECT_EQ(progress->position(), 3) << "not past its end";
  progress.reset();
  EXPECT_FALSE(::IsWindow(window));
}

}  // namespace
