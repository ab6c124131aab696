// The real kavra.exe lists a project's type folders in the explorer's tree,
// cleans the folders' references to types the project does not have, and
// saves the folders as they are; "Add Type" of a folder's menu chosen with the
// real mouse and keys adds the type picked in the type list.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/store/store_archive.h"
#include "shell/resources/resource.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

class KavraTypeFolders : public Kavra_program {
protected:
  std::string bin_folder() { return windows_path(build_folder() + "/bin"); }

  // A copy of the sample with folders: each a name and the type ids it holds.
  std::string with_folders(const std::vector<std::pair<std::string, std::vector<std::int32_t>>>& folders) {
    const std::string path = dir + "\\folders.vsp";
    kernel::Store_archive archive;
    if (archive.open(sample, bin_folder(), 0) != kernel::open_loaded) return {};
    kernel::qStore& store = archive.store();
    kernel::qType* type = store.GetEntityType("s_TypeFolder");
    if (!type) return {};
    for (const auto& [name, ids] : folders) {
      kernel::qItem* folder = type->GetQAllItemCollection()->CreateNewElement();
      if (!folder || !store.set_property(*folder, "Name", kernel::Property_value(name))) return {};
      for (std::int32_t id : ids) {
        kernel::qItem* element = folder->get_collection("TypeItems")->CreateNewElement();
        if (!element || !store.set_property(*element, "TypeId", kernel::Property_value(id))) return {};
      }
    }
    return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
  }

  // The folders of a saved project: name and the type ids, in store order.
  std::vector<std::pair<std::string, std::vector<std::int32_t>>> stored_folders(const std::string& path) {
    std::vector<std::pair<std::string, std::vector<std::int32_t>>> out;
    kernel::Store_archive archive;
    if (archive.open(path, bin_folder(), 0) != kernel::open_loaded) return out;
    const kernel::qType* type = archive.store().GetEntityType("s_TypeFolder");
    const kernel::qCollection* all = type ? type->GetQAllItemCollection() : nullptr;
    for (std::int32_t i = 0; all && i < all->GetItemsNo(); ++i) {
      const kernel::qItem* folder = all->GetItemAtPos(i);
      std::vector<std::int32_t> ids;
      const kernel::qCollection* elements = folder->get_collection("TypeItems");
      for (std::int32_t e = 0; elements && e < elements->GetItemsNo(); ++e)
        ids.push_back(elements->GetItemAtPos(e)->get_property_i32("TypeId"));
      out.emplace_back(folder->get_property_str("Name"), ids);
    }
    return out;
  }

  // The texts of the nodes below `node` (the root for null) of a tree in another process.
  static std::vector<std::pair<std::string, HTREEITEM>> nodes_below(HWND tree, DWORD process_id, HTREEITEM node) {
    return tree_view_test::remote_nodes_below(tree, process_id, node);
  }
  static std::vector<std::string> texts(const std::vector<std::pair<std::string, HTREEITEM>>& nodes) {
    std::vector<std::string> out;
    for (const auto& n : nodes) out.push_back(n.first);
    return out;
  }
  static HTREEITEM named(const std::vector<std::pair<std::string, HTREEITEM>>& nodes, const std::string& name) {
    for (const auto& [text, node] : nodes)
      if (text == name) return node;
    return nullptr;
  }
  static HWND find_descendant(HWND parent, const char* class_name) {
    return tree_view_test::find_descendant(parent, class_name);
  }
};

// The sample's types: Calendar 100, Activity 200, Link 210; 999 is none.
TEST_F(KavraTypeFolders, TheTreeListsTheFoldersAndTheSaveKeepsThemCleaned) {
  const std::string project = with_folders({{"Plan \"A\"", {210, 999, 100, 200}}, {"Empty", {}}});
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND frame = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  HWND tree = find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  const auto roots = nodes_below(tree, p.id(), nullptr);
  ASSERT_FALSE(roots.empty());
  EXPECT_EQ(roots.back().first, "Type Folders");
  const auto rows = nodes_below(tree, p.id(), roots.back().second);
  EXPECT_EQ(texts(rows), (std::vector<std::string>{"All Types", "Plan \"A\"", "Empty"}));
  EXPECT_EQ(texts(nodes_below(tree, p.id(), named(rows, "Plan \"A\""))),
            (std::vector<std::string>{"Activity", "Calendar", "Link"}));
  EXPECT_TRUE(named(nodes_below(tree, p.id(), named(rows, "All Types")), "Activity"));

  ::SendMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  close_and_wait(p);
  const auto stored = stored_folders(project);
  ASSERT_EQ(stored.size(), 2u);
  EXPECT_EQ(stored[0].first, "Plan \"A\"");
  EXPECT_EQ(stored[0].second, (std::vector<std::int32_t>{210, 100, 200}));
  EXPECT_EQ(stored[1].first, "Empty");
  EXPECT_TRUE(stored[1].second.empty());
}

// The texts of a list box of another process (the list keeps them wide).
std::vector<std::string> remote_list_texts(HWND list) {
  std::vector<std::string> out;
  const LRESULT count = ::SendMessageA(list, LB_GETCOUNT, 0, 0);
  for (LRESULT i = 0; i < count; ++i) {
    wchar_t buffer[256]{};
    if (::SendMessageW(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) >= 255) continue;
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    char text[1024]{};
    ::WideCharToMultiByte(CP_UTF8, 0, buffer, -1, text, sizeof text, nullptr, nullptr);
    out.emplace_back(text);
  }
  return out;
}

// A right click on the folder "Plan" and "Add Type" taken from its menu with
// the keys open "Select type ": the document's types sorted, none selected.
// Escape leaves the folder as it was; a click on "Link" and Enter add it, and
// the folder's node lists it at once; the save keeps it after the folder's own.
TEST_F(KavraTypeFolders, AddTypeFromTheFoldersMenuAddsTheTypeClickedInTheList) {
  const std::string project = with_folders({{"Plan", {100}}});
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND frame = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(frame, nullptr);
  HWND tree = find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  const auto plan_node = [&] {
    const auto roots = nodes_below(tree, p.id(), nullptr);
    return roots.empty() ? nullptr : named(nodes_below(tree, p.id(), roots.back().second), "Plan");
  };
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  ASSERT_TRUE(wait_trace("idle:"));

  // Opens the dialog through the folder's menu and answers its window.
  const auto open_select_type = [&]() -> HWND {
    HTREEITEM plan = plan_node();
    if (!plan) return nullptr;
    ::SendMessageA(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(plan));
    const RECT at = tree_view_test::remote_item_screen_rect(tree, p.id(), plan);
    if (at.left >= at.right) return nullptr;
    right_click_screen({(at.left + at.right) / 2, (at.top + at.bottom) / 2});
    if (!wait_until([&] { return p.find_window("#32768") != nullptr; })) return nullptr;
    // "New Type", then "Add Type" past the separator
    press({VK_DOWN});
    press({VK_DOWN});
    press({VK_RETURN});
    HWND dialog = nullptr;
    wait_until([&] {
      dialog = p.find_window("#32770");
      return dialog && ::IsWindowVisible(dialog);
    });
    return dialog;
  };

  HWND dialog = open_select_type();
  ASSERT_NE(dialog, nullptr) << "no type list";
  char caption[64]{};
  ::GetWindowTextA(dialog, caption, sizeof caption);
  EXPECT_STREQ(caption, "Select type ");
  HWND list = ::GetDlgItem(dialog, 1002);
  ASSERT_NE(list, nullptr);
  const std::vector<std::string> listed = remote_list_texts(list);
  // the list's own order: case does not count
  EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const std::string& a, const std::string& b) {
    return ::lstrcmpiA(a.c_str(), b.c_str()) < 0;
  }));
  for (const char* name : {"Activity", "Calendar", "Link"})
    EXPECT_NE(std::find(listed.begin(), listed.end(), name), listed.end()) << name;
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), LB_ERR);
  ::SetForegroundWindow(dialog);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == dialog; }));
  press({VK_ESCAPE});
  ASSERT_TRUE(wait_until([&] { return !::IsWindow(dialog); }));
  EXPECT_EQ(texts(nodes_below(tree, p.id(), plan_node())), std::vector<std::string>{"Calendar"});

  dialog = open_select_type();
  ASSERT_NE(dialog, nullptr) << "no type list the second time";
  list = ::GetDlgItem(dialog, 1002);
  const LRESULT link = ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(L"Link"));
  ASSERT_NE(link, LB_ERR);
  ::SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(link), 0);
  RECT row{};
  ASSERT_NE(::SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(link), reinterpret_cast<LPARAM>(&row)), LB_ERR);
  ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
  ::SetForegroundWindow(dialog);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == dialog; }));
  click_screen({row.left + 10, (row.top + row.bottom) / 2});
  ASSERT_TRUE(wait_until([&] { return ::SendMessageA(list, LB_GETCURSEL, 0, 0) == link; }));
  press({VK_RETURN});
  ASSERT_TRUE(wait_until([&] { return !::IsWindow(dialog); }));
  EXPECT_TRUE(wait_until([&] {
    return texts(nodes_below(tree, p.id(), plan_node())) == std::vector<std::string>{"Calendar", "Link"};
  })) << "the folder's node does not list the added type";

  ::SendMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  close_and_wait(p);
  const auto stored = stored_folders(project);
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].second, (std::vector<std::int32_t>{100, 210}));
}

// The sample's Ctrl+Shift+G opens the page designer of its resource page; a
// click on the page asks for a type, and "Resource" chosen places a label and
// an editor for each of its six paged properties, which the save keeps with
// the page built from them; opened again, the project builds that page again.
TEST_F(KavraTypeFolders, ThePageDesignerPlacesTheTypeChosenAfterAClick) {
  const std::string project = sample_copy("designed.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  HWND frame = ::GetWindow(client, GW_CHILD);
  HWND tree = frame ? find_descendant(frame, "SysTreeView32") : nullptr;
  ASSERT_NE(tree, nullptr);
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == main; }));
  ASSERT_TRUE(wait_trace("idle:"));
  RECT box{};
  ::GetWindowRect(tree, &box);
  click_screen({box.left + 10, box.bottom - 10});
  press({VK_CONTROL, VK_SHIFT, 'G'});
  HWND designer = nullptr;
  ASSERT_TRUE(wait_until([&] {
    designer = p.find_window("KavraPageDesigner");
    return designer && ::IsWindowVisible(designer);
  })) << trace_text();
  char caption[64]{};
  ::GetWindowTextA(designer, caption, sizeof caption);
  EXPECT_STREQ(caption, "Page Designer - Resource page");

  ::SetForegroundWindow(designer);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == designer; }));
  RECT page{};
  ::GetWindowRect(designer, &page);
  click_screen({(page.left + page.right) / 2, (page.top + page.bottom) / 2});
  HWND dialog = nullptr;
  ASSERT_TRUE(wait_until([&] {
    dialog = p.find_window("#32770");
    return dialog && ::IsWindowVisible(dialog);
  })) << "no type list";
  HWND list = ::GetDlgItem(dialog, 1002);
  ASSERT_NE(list, nullptr);
  const LRESULT resource =
      ::SendMessageW(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(L"Resource"));
  ASSERT_NE(resource, LB_ERR);
  ::SendMessageA(list, LB_SETTOPINDEX, static_cast<WPARAM>(resource), 0);
  RECT row{};
  ASSERT_NE(::SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(resource), reinterpret_cast<LPARAM>(&row)),
            LB_ERR);
  ::MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&row), 2);
  ::SetForegroundWindow(dialog);
  ASSERT_TRUE(wait_until([&] { return ::GetForegroundWindow() == dialog; }));
  click_screen({row.left + 10, (row.top + row.bottom) / 2});
  ASSERT_TRUE(wait_until([&] { return ::SendMessageA(list, LB_GETCURSEL, 0, 0) == resource; }));
  press({VK_RETURN});
  ASSERT_TRUE(wait_until([&] { return !::IsWindow(dialog); }));

  ::SendMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
  close_and_wait(p);
  kernel::Store_archive archive;
  ASSERT_EQ(archive.open(project, bin_folder(), 0), kernel::open_loaded);
  const kernel::qItem* designed = archive.store().GetQItem("ResourcePageDesign");
  ASSERT_NE(designed, nullptr);
  const kernel::qCollection* controls = designed->get_collection("Controls");
  ASSERT_NE(controls, nullptr);
  ASSERT_EQ(controls->GetItemsNo(), 12);
  EXPECT_EQ(controls->GetItemAtPos(0)->get_property_str("ControlName"), "Name");
  EXPECT_EQ(controls->GetItemAtPos(11)->get_property_str("SourceData"), "self.Calendar.Name");
  // the page built from them is saved with the project
  const kernel::CDialogDef* built = archive.store().ui_storage().GetDialogDef(7001);
  ASSERT_NE(built, nullptr);
  EXPECT_EQ(built->name, "Resource page");
  EXPECT_EQ(built->controls.size(), 12u);
  EXPECT_EQ(designed->get_property_i32("EntityType"), 110);

  // opened again, the project makes the page its type's again
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + project + "\"", trace);
  EXPECT_TRUE(wait_trace("designed page built: Resource page, 12 controls")) << trace_text();
  close_and_wait(again);
}

}  // namespace
