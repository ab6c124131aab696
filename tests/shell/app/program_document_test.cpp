// The real kavra.exe's project document: the workspace file bringing the views
// back, the project's on-open and on-close programs, a new project from File
// New, and the main title.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/store/store_archive.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "shell/resources/resource.h"
#include "support/clipboard_text.h"
#include "support/kavra_process.h"
#include "support/program_queue.h"
#include "support/screen_input.h"
#include "support/tree_view.h"

namespace {

using namespace kavra_test;

class KavraDocument : public Kavra_program {
protected:
  std::string bin_folder() { return windows_path(build_folder() + "/bin"); }

  // Opens the sample's page layout item from the explorer: the main window and
  // the document's frame, once its grid view has opened.
  void open_road_plan_page(Kavra_process& p, HWND& main, HWND& frame) {
    ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
    HWND tree = find_descendant(frame, "SysTreeView32");
    ASSERT_NE(tree, nullptr);
    HTREEITEM page = nullptr;
    for (const auto& [text, node] : root_nodes(tree, p.id()))
      if (text == "RoadPlanPage") page = node;
    ASSERT_NE(page, nullptr) << "not listed in the explorer";
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(page));
    ASSERT_TRUE(wait_trace("page layout opened: 3 cells, 1 tables")) << trace_text();
  }

  // The main window and the document's frame once the project's table is painted.
  void wait_project_frame(Kavra_process& p, HWND& main, HWND& frame) {
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    frame = child_of(main);
    ASSERT_NE(frame, nullptr);
  }

  // A copy of the sample with document programs of the given event (1 opened,
  // 2 closed); empty when it could not be made.
  std::string with_program(const std::string& name, int event, const std::string& code) {
    const std::string path = dir + "\\" + name;
    kernel::Store_archive archive;
    if (archive.open(sample, bin_folder(), 0) != kernel::open_loaded) return {};
    kernel::qStore& store = archive.store();
    kernel::qType* type = store.GetEntityType("sysDocumentProgram");
    if (!type) return {};
    kernel::qItem* program = store.create_item(*type, "Program" + std::to_string(event));
    if (!program || !store.set_property(*program, "Event", kernel::Property_value(std::int32_t{event})) ||
        !store.set_property(*program, "Code", kernel::Property_value(code)))
      return {};
    return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
  }

    // A copy of the sample with one more Basic module; empty when it could not be made.
  std::string with_module(const std::string& name, const std::string& module, const std::string& source) {
    const std::string path = dir + "\\" + name;
    kernel::Store_archive archive;
    if (archive.open(sample, bin_folder(), 0) != kernel::open_loaded) return {};
    kernel::qStore& store = archive.store();
    const kernel::qType* type = store.GetEntityType("sysModule");
    kernel::qItem* item = type ? store.create_item(*type, module) : nullptr;
    if (!item || !store.set_property(*item, "Source", kernel::Property_value(source))) return {};
    return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
  }

// A copy of the sample with items that name rows of the road's activities:
  // each (name, collector or tree definition, Definition text).
  struct Source_item {
    const char* name;
    bool collector;
    const char* definition;
  };
  std::string with_source_items(const std::string& name, const std::vector<Source_item>& items,
                                std::int32_t& activities) {
    const std::string path = dir + "\\" + name;
    kernel::Store_archive archive;
    if (archive.open(sample, bin_folder(), 0) != kernel::open_loaded) return {};
    kernel::qStore& store = archive.store();
    kernel::qItem* road = store.GetQItem("Road");
    kernel::qType* definition = store.GetEntityType(kernel::tree_definition_type_name);
    kernel::qType* collector =
        store.resources().add_type(900, "ActivityCollector", kernel::tree_data_collector_type_name, 0);
    if (!road || !definition || !collector || !road->get_collection("Activities")) return {};
    activities = road->get_collection("Activities")->GetItemsNo();
    for (const Source_item& s : items) {
      kernel::qItem* item = store.create_item(s.collector ? *collector : *definition, s.name);
      if (!item || !store.set_property(*item, "Root", kernel::Property_value(road->GetId())) ||
          !store.set_property(*item, "Collection", kernel::Property_value(std::string("Activities"))) ||
          !store.set_property(*item, "Definition", kernel::Property_value(std::string(s.definition))))
        return {};
    }
    return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
  }

  // The texts of the root nodes of a tree view in another process, with the nodes.
  static std::vector<std::pair<std::string, HTREEITEM>> root_nodes(HWND tree, DWORD process_id) {
    return tree_view_test::remote_nodes_below(tree, process_id, nullptr);
  }

  // The rows of each table painted so far, in the order of the trace.
  std::vector<long> painted_tables() {
    std::vector<long> rows;
    const std::string text = trace_text();
    const std::string mark = "table painted: ";
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
      rows.push_back(std::strtol(text.c_str() + at + mark.size(), nullptr, 10));
    return rows;
  }

  // The settings of a program copy with logging into the test's folder.
  std::string logging_program() {
    const std::string program = dir + "\\kavra.exe";
    EXPECT_TRUE(copy_file(exe, program));
    for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
      EXPECT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
    const std::string xml =
        "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                              user_folder_entry(dir) +
        "<entry key=\"EnableErrorLogging\" value=\"1\"></entry>"
        "<entry key=\"ErrorLogDirPath\" value=\"" +
        dir +
        "\"></entry>"
        "<entry key=\"Repositories\" value=\"" +
        bin_folder() +
        "\"></entry>"
        "</set></section></RUDiruzEnvironment>";
    EXPECT_TRUE(write_bytes(dir + "\\store_config.xml", xml));
    return program;
  }

  // A child window's rectangle in its parent's client coordinates.
  static RECT rect_in_client(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  // The first window of a class below `parent`, at any depth.
  static HWND find_descendant(HWND parent, const char* class_name) {
    return tree_view_test::find_descendant(parent, class_name);
  }

  // The start sheet's new-project page made current, and its list of templates.
  static void new_project_page(const Kavra_process& p, HWND& sheet, HWND& list) {
    sheet = p.wait_sheet();
    ASSERT_NE(sheet, nullptr);
    HWND tabs = ::FindWindowExA(sheet, nullptr, "SysTabControl32", nullptr);
    ASSERT_NE(tabs, nullptr);
    ::SendMessageA(tabs, 0x1330 /* TCM_SETCURFOCUS */, 1, 0);
    list = nullptr;
    for (int tries = 0; tries < 100 && !list; ++tries) {
      for (HWND page = ::GetWindow(sheet, GW_CHILD); page && !list; page = ::GetWindow(page, GW_HWNDNEXT))
        if (::IsWindowVisible(page)) list = ::FindWindowExA(page, nullptr, "ListBox", nullptr);
      if (!list) std::this_thread::sleep_for(50ms);
    }
    ASSERT_NE(list, nullptr);
  }

  static HWND child_of(HWND main) {
    HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    return client ? ::GetWindow(client, GW_CHILD) : nullptr;
  }
};

// The document window's place and size go into the workspace file at a save and
// come back when the project is opened again, maximised or not.
TEST_F(KavraDocument, WorkspaceBringsTheViewBackWhereItWas) {
  const std::string project = sample_copy("workspace.vsp");
  for (const bool maximized : {false, true}) {
    const char* what = maximized ? "maximized" : "restored";
    const RECT wanted{20 + (maximized ? 7 : 0), 30, 420, 330};
    RECT before{};
    {
      ::DeleteFileA(trace.c_str());
      Kavra_process p(exe, "\"" + project + "\"", trace);
      ASSERT_TRUE(wait_trace("started")) << trace_text();
      HWND main = p.find_window("ruDiruzMainWndClass");
      ASSERT_NE(main, nullptr);
      HWND child = child_of(main);
      ASSERT_NE(child, nullptr);
      ::SendMessageA(::GetParent(child), WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
      ::MoveWindow(child, wanted.left, wanted.top, wanted.right - wanted.left, wanted.bottom - wanted.top, TRUE);
      before = rect_in_client(child);
      if (maximized) ::SendMessageA(::GetParent(child), WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(child), 0);
      ::PostMessageA(main, WM_COMMAND, 57603, 0);  // File Save
      ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
      close_and_wait(p);
    }
    ::DeleteFileA(trace.c_str());
    Kavra_process again(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("workspace: 1 view(s), 1 restored")) << what << "\n" << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    HWND main = again.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    HWND child = child_of(main);
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(::IsZoomed(child) != FALSE, maximized) << what;
    if (maximized) {
      // The product is named once; Windows adds the maximised window's caption.
      char title[256] = {};
      ::GetWindowTextA(main, title, sizeof title);
      EXPECT_STREQ(title, "Kavra 10.1 - [workspace.vsp]");
      ::SendMessageA(::GetParent(child), WM_MDIRESTORE, reinterpret_cast<WPARAM>(child), 0);
    }
    const RECT after = rect_in_client(child);
    EXPECT_EQ(after.left, before.left) << what;
    EXPECT_EQ(after.top, before.top) << what;
    EXPECT_EQ(after.right, before.right) << what;
    EXPECT_EQ(after.bottom, before.bottom) << what;
    close_and_wait(again);
  }
}

// Basic starts the explorer's tree at an item; a save writes the frame's
// placement and the explorer's port (that root) into the workspace file, and
// the next open lists the tree from the same item and answers its path.
TEST_F(KavraDocument, TheTreesRootPathGoesIntoTheWorkspaceAndComesBack) {
  const std::string project = sample_copy("rooted.vsp");
  const std::string workspace = dir + "\\rooted.vsw";
  auto listed_roots = [this](const Kavra_process& p, HWND client) {
    std::vector<std::string> names;
    HWND tree = find_descendant(client, "SysTreeView32");
    if (!tree) return names;
    for (const auto& [text, node] : root_nodes(tree, p.id()))
      if (text != "Type Folders") names.push_back(text);
    return names;
  };
  {
    Kavra_process p(exe, "\"" + project + "\" /e \"CZeriVidView.SetRootPath(L3)\"", trace);
    HWND main = nullptr, client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
    EXPECT_EQ(listed_roots(p, client), std::vector<std::string>{"L3"});
    ::PostMessageA(main, WM_COMMAND, 57603, 0);  // File Save
    ASSERT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
    close_and_wait(p);
  }
  const std::string bytes = read_bytes(workspace);
  auto word = [&bytes](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[at + i])) << (8 * i);
    return v;
  };
  // version, count, the 44-byte placement, the port (version, one item, zoom), no editors
  ASSERT_EQ(bytes.size(), 76u);
  EXPECT_EQ(word(0), 1007u);
  EXPECT_EQ(word(4), 1u);
  EXPECT_EQ(word(8), 44u);
  EXPECT_EQ(word(52), 1u);
  EXPECT_EQ(word(56), 1u);
  EXPECT_NE(word(64), 0u);  // the item's number
  EXPECT_EQ(word(72), 0u);

  ::DeleteFileA(trace.c_str());
  {
    Kavra_process again(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("workspace: 1 view(s), 1 restored")) << trace_text();
    HWND main = nullptr, client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(again, main, client));
    EXPECT_EQ(listed_roots(again, client), std::vector<std::string>{"L3"});
    close_and_wait(again);
  }
  // The path of a tree that starts at L3 is "http:\L3": the prefix, then the item.
  const std::string check =
      "CZeriVidView.SetRootPath(L3) : If Len(CZeriVidView.GetRootPath()) <> 8 Or Left(CZeriVidView.GetRootPath(), 5) "
      "<> \\\"http:\\\" Or Right(CZeriVidView.GetRootPath(), 2) <> \\\"L3\\\" Then x = NotThat.Name";
  ::DeleteFileA(trace.c_str());
  Kavra_process asked(exe, "\"" + project + "\" /e \"" + check + "\" /q", trace);
  EXPECT_EQ(asked.wait_exit(60s), 0) << trace_text();
}

// A damaged workspace file leaves the view as it opens by default.
TEST_F(KavraDocument, DamagedWorkspaceIsIgnored) {
  const std::string project = sample_copy("damaged.vsp");
  ASSERT_TRUE(write_bytes(dir + "\\damaged.vsw", std::string("\xEF\x03\x00\x00\x01\x00\x00\x00\x01\x00", 10)));
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("workspace: 1 view(s), 0 restored")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  EXPECT_NE(child_of(main), nullptr);
  close_and_wait(p);
}

// A workspace file of another version or with more views than one: every view
// it names gets a frame of its own that shows the project, in the place the file
// gives it, and the first view's frame is the active one.
TEST_F(KavraDocument, WorkspaceViewsEachGetAShownFilledFrame) {
  struct Case {
    const char* name;
    std::int32_t version;
    std::vector<RECT> places;
  };
  const Case cases[] = {
      {"old.vsp", 999, {{10, 10, 300, 200}}},
      {"three.vsp", 1007, {{10, 10, 300, 200}, {40, 60, 360, 280}, {80, 100, 420, 330}}},
  };
  for (const Case& c : cases) {
    const std::string project = sample_copy(c.name);
    std::string bytes;
    auto put = [&bytes](std::int32_t v) {
      for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF));
    };
    put(c.version);
    if (c.version >= 1000) put(static_cast<std::int32_t>(c.places.size()));
    for (const RECT& r : c.places)
      for (std::int32_t v : {1, 100, SW_SHOWNORMAL, static_cast<int>(r.left), static_cast<int>(r.top),
                             static_cast<int>(r.right), static_cast<int>(r.bottom)})
        put(v);
    put(0);  // no editors
    const std::string workspace = project.substr(0, project.size() - 4) + ".vsw";
    ASSERT_TRUE(write_bytes(workspace, bytes));

    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + project + "\"", trace);
    const std::string restored = std::to_string(c.places.size());
    ASSERT_TRUE(wait_trace("workspace: " + restored + " view(s), " + restored + " restored")) << c.name << "\n"
                                                                                              << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
    std::vector<HWND> frames;
    for (HWND w = ::GetWindow(client, GW_CHILD); w; w = ::GetWindow(w, GW_HWNDNEXT)) frames.push_back(w);
    ASSERT_EQ(frames.size(), c.places.size()) << c.name;
    std::vector<RECT> shown;
    for (HWND frame : frames) {
      EXPECT_TRUE(::IsWindowVisible(frame)) << c.name;
      // The view had its initial update: it shows the project's table.
      EXPECT_NE(find_descendant(frame, "SpreadsheetWndClass"), nullptr) << c.name;
      shown.push_back(rect_in_client(frame));
    }
    for (const RECT& wanted : c.places)
      EXPECT_TRUE(std::any_of(shown.begin(), shown.end(), [&](const RECT& r) { return ::EqualRect(&r, &wanted); }))
          << c.name << ": no frame at " << wanted.left << "," << wanted.top;
    HWND active = reinterpret_cast<HWND>(::SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
    ASSERT_NE(active, nullptr);
    const RECT first = rect_in_client(active);
    EXPECT_TRUE(::EqualRect(&first, &c.places.front())) << c.name;
    close_and_wait(p);
  }
}

// The explorer lists tree definition and collector items beside the project's
// items; choosing one opens the table on the rows it names, and a malformed one
// shows its properties and says what is wrong with it.
TEST_F(KavraDocument, ExplorerOpensTheTableOfATreeDefinitionOrCollector) {
  std::int32_t activities = 0;
  const std::string project = with_source_items("sources.vsp",
                                                {{"RoadTree", false, "group self.Location.Name\nsum Duration"},
                                                 {"RoadCollector", true, ""},
                                                 {"BadTree", false, "group self.Location.Name\nsort Name"}},
                                                activities);
  ASSERT_FALSE(project.empty());
  ASSERT_GT(activities, 1);
  Kavra_process p(exe, "\"" + project + "\"", trace);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  HWND tree = find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  const auto nodes = root_nodes(tree, p.id());
  auto node_of = [&](const std::string& name) -> HTREEITEM {
    for (const auto& [text, node] : nodes)
      if (text == name) return node;
    return nullptr;
  };
  const long road_rows = painted_tables().front();

  struct Case {
    const char* name;
    long rows;  // -1: no table
  } cases[] = {
      {"RoadCollector", activities},  // the plain rows
      {"RoadTree", road_rows},        // grouped by location as the road's own table is
      {"BadTree", -1},
      {"Road", road_rows},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HTREEITEM node = node_of(c.name);
    ASSERT_NE(node, nullptr) << "not listed in the explorer";
    const std::size_t painted = painted_tables().size();
    ::SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(node));
    if (c.rows < 0) {
      ASSERT_TRUE(wait_trace("table not opened: The tree definition \"BadTree\"")) << trace_text();
      EXPECT_EQ(find_descendant(frame, "SpreadsheetWndClass"), nullptr);
      continue;
    }
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (painted_tables().size() == painted && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(50ms);
    ASSERT_GT(painted_tables().size(), painted) << trace_text();
    EXPECT_EQ(painted_tables().back(), c.rows);
    EXPECT_NE(find_descendant(frame, "SpreadsheetWndClass"), nullptr);
  }
  close_and_wait(p);
}

// The sample's page layout item opens in the explorer as a grid view whose
// cells are the road's Gantt table and two placeholders; the document window
// keeps the project's name.
TEST_F(KavraDocument, ExplorerOpensThePageLayoutOfTheSample) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_road_plan_page(p, main, frame));
  HWND grid = find_descendant(frame, "VQXYGridView");
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(::IsWindowVisible(grid));
  // the visit leaves the document window named after its project
  wchar_t caption[MAX_PATH] = {};
  ::GetWindowTextW(frame, caption, MAX_PATH);
  EXPECT_EQ(std::wstring(caption), L"sample.vsp");
  close_and_wait(p);
}

// With the page layout in the explorer, File > Print Preview prints its grid:
// the Gantt table's pages in the preview window, and the screen's grid stays.
TEST_F(KavraDocument, PrintPreviewOfThePageLayoutShowsItsPages) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_road_plan_page(p, main, frame));
  ::PostMessageA(main, WM_COMMAND, ID_FILE_PRINT_PREVIEW, 0);
  HWND preview = p.wait_window("KavraPrintPreview");
  ASSERT_NE(preview, nullptr) << trace_text();
  std::smatch pages;
  const std::string t = trace_text();
  ASSERT_TRUE(std::regex_search(t, pages, std::regex("page layout printed: ([0-9]+) pages\r?\n"))) << t;
  char title[256] = {};
  ::GetWindowTextA(preview, title, sizeof title);
  EXPECT_TRUE(std::string(title).ends_with(" - Print Preview - Page 1 of " + pages[1].str())) << title;
  ::PostMessageA(preview, WM_KEYDOWN, VK_ESCAPE, 0);
  for (int i = 0; i < 100 && ::IsWindow(preview); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(preview));
  EXPECT_TRUE(::IsWindowVisible(find_descendant(frame, "VQXYGridView")));
  close_and_wait(p);
}

// Setup on the table's header: a column hidden in the column editor leaves the
// table at once, and one shown again comes back; Cancel changes nothing. The
// editor's column list is a grid: a click on its first row, the arrows to
// the row and its Visible cell (after the caption, the first expression, the
// width and the type), Space ticks or clears it.
TEST_F(KavraDocument, ColumnsHiddenAndShownInTheSetupDialogLeaveAndComeBack) {
  const kavra_test::Clipboard_turn clipboard_turn;
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  HWND table = find_descendant(frame, "SpreadsheetWndClass");
  ASSERT_NE(table, nullptr);
  constexpr int setup = 1025, copy_as_text = 1037;  // the header menu's commands
  constexpr int column_list = 101;
  // the simple editor's Ok and Cancel, in its client area as it opens
  constexpr POINT ok{365, 348}, cancel{455, 348};
  // the first line of the table's text, copied as the header menu does
  const auto header_line = [&] {
    if (::OpenClipboard(nullptr)) {
      ::EmptyClipboard();
      ::CloseClipboard();
    }
    ::SendMessageA(table, WM_COMMAND, copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto click_in = [](HWND w, POINT at) {
    ::ClientToScreen(w, &at);
    kavra_test::click_screen(at);
  };
  // the column editor: the column at `row` hidden or shown, then Ok or Cancel
  const auto edit_columns = [&](int row, POINT close) {
    ::PostMessageA(table, WM_COMMAND, setup, 0);
    HWND dialog = p.wait_dialog(column_list);
    ASSERT_NE(dialog, nullptr) << trace_text();
    char name[64]{};
    ::GetClassNameA(dialog, name, sizeof name);
    EXPECT_STREQ(name, "ColumnEditorDialog");
    {
      Joined_input joined(main);
      ASSERT_TRUE(joined.taken());  // the editor has made and shown its lists
      click_in(::GetDlgItem(dialog, column_list), POINT{60, 29});
      for (int i = 0; i < row; ++i) kavra_test::press({VK_DOWN});
      for (int i = 0; i < 4; ++i) kavra_test::press({VK_RIGHT});
      kavra_test::press({VK_SPACE});
      ASSERT_TRUE(joined.taken());
      click_in(dialog, close);
    }
    for (int i = 0; i < 100 && ::IsWindow(dialog); ++i) std::this_thread::sleep_for(50ms);
    ASSERT_FALSE(::IsWindow(dialog));
  };
  // the table takes the change from its queue: wait for the text to follow
  const auto wait_header = [&](const std::string& wanted) {
    for (int i = 0; i < 100 && header_line() != wanted; ++i) std::this_thread::sleep_for(50ms);
    return header_line();
  };
  const std::string all = header_line();
  ASSERT_EQ(all, "Name\tStart\tFinish\t");
  ASSERT_NO_FATAL_FAILURE(edit_columns(1, ok));
  EXPECT_EQ(wait_header("Name\tFinish\t"), "Name\tFinish\t");
  ASSERT_NO_FATAL_FAILURE(edit_columns(2, cancel));
  ASSERT_TRUE(Joined_input(main).taken());
  EXPECT_EQ(header_line(), "Name\tFinish\t");
  ASSERT_NO_FATAL_FAILURE(edit_columns(1, ok));
  EXPECT_EQ(wait_header(all), all);
  close_and_wait(p);
}

// History Back from the page layout shows the road's table again, Forward the
// page layout.
TEST_F(KavraDocument, HistoryBackAndForwardGoBetweenTheTableAndThePageLayout) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_road_plan_page(p, main, frame));
  const auto shown = [&](const char* class_name) {
    const HWND w = find_descendant(frame, class_name);
    return w && ::IsWindowVisible(w);
  };
  const auto wait_shown = [&](const char* class_name, bool wanted) {
    for (int i = 0; i < 200 && shown(class_name) != wanted; ++i) std::this_thread::sleep_for(50ms);
    return shown(class_name) == wanted;
  };
  ASSERT_TRUE(shown("VQXYGridView"));
  const std::size_t painted = painted_tables().size();
  ::PostMessageA(main, WM_COMMAND, ID_HISTORY_BACK, 0);
  EXPECT_TRUE(wait_shown("VQXYGridView", false)) << trace_text();
  EXPECT_TRUE(wait_shown("SpreadsheetWndClass", true)) << trace_text();
  for (int i = 0; i < 200 && painted_tables().size() == painted; ++i) std::this_thread::sleep_for(50ms);
  ASSERT_GT(painted_tables().size(), painted) << trace_text();
  EXPECT_EQ(painted_tables().back(), painted_tables().front()) << "the road's rows";
  ::PostMessageA(main, WM_COMMAND, ID_HISTORY_FORWARD, 0);
  EXPECT_TRUE(wait_shown("VQXYGridView", true)) << trace_text();
  EXPECT_TRUE(wait_shown("SpreadsheetWndClass", false)) << trace_text();
  close_and_wait(p);
}

// The project's on-open program runs against the opened project before anything
// else; its change is what the command-line check then sees.
// The build the command line asks for finds the module that does not compile;
// Project > Build (vm) output... shows the build's output in the system
// repository's window, over its text control.
TEST_F(KavraDocument, TheBuildOutputWindowShowsWhatTheBuildFound) {
  const std::string project = with_module("broken.vsp", "BrokenTools", "Function Broken(\nEnd Function\n");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\" /precompile 1", trace, errors);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  ASSERT_TRUE(wait_trace("build: 1 module(s) do not compile")) << trace_text();
  ::PostMessageA(main, WM_COMMAND, ID_SHOW_INVARIANT_NOTIFICATIONS, 0);
  const auto output_window = [](HWND w) {
    char caption[64] = {};
    ::GetWindowTextA(w, caption, sizeof caption);
    return ::IsWindowVisible(w) && std::string(caption) == "Build (vm) output...";
  };
  HWND output = p.wait_window_if("#32770", output_window);
  ASSERT_NE(output, nullptr) << trace_text();
  EXPECT_NE(::FindWindowExA(output, nullptr, "VQEditTextCtrl", nullptr), nullptr);
  ::PostMessageA(output, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ::IsWindow(output); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(output));
  close_unsaved(p);
}

// Edit > Find in Basic files asks what to find and lists the lines of the
// project's modules that hold it in the build output window.
TEST_F(KavraDocument, FindInBasicFilesShowsTheLinesFoundInTheBuildOutput) {
  const std::string project =
      with_module("find.vsp", "FindTools", "Function CrewTotal(a)\n  CrewTotal = a * 2\nEnd Function\n");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\"", trace, errors);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  ::PostMessageA(main, WM_COMMAND, ID_FIND_IN_BASIC_FILES, 0);
  const auto captioned = [](const char* wanted) {
    return [wanted](HWND w) {
      char caption[64] = {};
      ::GetWindowTextA(w, caption, sizeof caption);
      return ::IsWindowVisible(w) && std::string(caption) == wanted;
    };
  };
  HWND find = p.wait_window_if("#32770", captioned("Find in project files"));
  ASSERT_NE(find, nullptr) << trace_text();
  ::SetDlgItemTextA(find, 1254, "CrewTotal");
  ::PostMessageA(find, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("find in files: 2 line(s)")) << trace_text();
  HWND output = p.wait_window_if("#32770", captioned("Build (vm) output..."));
  ASSERT_NE(output, nullptr) << trace_text();
  ::PostMessageA(output, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ::IsWindow(output); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(output));
  close_unsaved(p);
}

// The sample's Ctrl+Shift+R, pressed in the explorer, runs the statement of
// its key: the project's facts dialog opens; its text facts open the cell
// editor, its date facts the calendar.
TEST_F(KavraDocument, TheSamplesShortcutKeyOpensTheProjectsFacts) {
  Kavra_process p(exe, "\"" + sample + "\"", trace, errors);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  HWND tree = find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  {
    Joined_input joined(main);
    ASSERT_TRUE(joined.joined());
    RECT box{};
    ::GetWindowRect(tree, &box);
    kavra_test::click_screen(POINT{box.left + 10, box.bottom - 10});
    ASSERT_TRUE(joined.taken());
    ASSERT_TRUE(wait_until([&] { return ::GetFocus() == tree; }, 5s)) << "the click gives the explorer the focus";
    kavra_test::press({VK_CONTROL, VK_SHIFT, 'R'});
    ASSERT_TRUE(joined.taken());
  }
  ASSERT_TRUE(wait_trace("shortcut ran: system.CreateUserDialog(\"ProjectFacts\"")) << trace_text();
  HWND facts = p.wait_window_if("#32770", [](HWND w) {
    char caption[64] = {};
    ::GetWindowTextA(w, caption, sizeof caption);
    return ::IsWindowVisible(w) && std::string(caption) == "Facts";
  });
  ASSERT_NE(facts, nullptr) << trace_text();
  {
    // a key typed over a fact opens the Basic editor's cell editor; Escape drops it
    HWND grid = find_descendant(facts, "VQSheetView");
    ASSERT_NE(grid, nullptr);
    Joined_input joined(facts);
    ASSERT_TRUE(joined.joined());
    ASSERT_TRUE(wait_until([&] { return ::GetFocus() == grid; }, 5s)) << "the facts open with the grid focused";
    kavra_test::press({VK_RIGHT});
    kavra_test::press({'Q'});
    ASSERT_TRUE(joined.taken());
    HWND editor = ::GetFocus();
    char name[64] = {}, text[64] = {};
    ::GetClassNameA(editor, name, sizeof name);
    EXPECT_EQ(std::string(name), "KavraEditText");
    EXPECT_EQ(::GetParent(editor), grid);
    ::SendMessageA(editor, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    EXPECT_EQ(std::string(text), "q");
    kavra_test::press({VK_ESCAPE});
    ASSERT_TRUE(joined.taken());
    EXPECT_FALSE(::IsWindowVisible(editor));
    char now[64] = {};
    ::GetClassNameA(::GetFocus(), now, sizeof now);
    EXPECT_EQ(::GetFocus(), grid) << now;
    EXPECT_TRUE(::IsWindowVisible(facts));  // Escape was the edit's, not the dialog's
    // Enter ends a typed edit and leaves the dialog open
    kavra_test::press({'Z'});
    ASSERT_TRUE(joined.taken());
    EXPECT_TRUE(::IsWindowVisible(editor));
    kavra_test::press({VK_RETURN});
    ASSERT_TRUE(joined.taken());
    EXPECT_FALSE(::IsWindowVisible(editor));
    EXPECT_TRUE(::IsWindowVisible(facts));
    // a date fact (the start or the finish below) opens in the drop-down
    // calendar on Alt+Down; Escape closes it and leaves the dialog open
    kavra_test::press({VK_DOWN});
    kavra_test::press({VK_MENU, VK_DOWN});
    ASSERT_TRUE(joined.taken());
    HWND calendar = find_descendant(facts, "CalendarViewContainer");
    ASSERT_NE(calendar, nullptr);
    EXPECT_TRUE(::IsWindowVisible(calendar));
    EXPECT_TRUE(::GetFocus() == calendar || ::IsChild(calendar, ::GetFocus()));
    kavra_test::press({VK_ESCAPE});
    ASSERT_TRUE(joined.taken());
    EXPECT_FALSE(::IsWindowVisible(calendar));
    EXPECT_TRUE(::IsWindowVisible(facts));
    EXPECT_EQ(::GetFocus(), grid);
  }
  ::PostMessageA(facts, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ::IsWindow(facts); ++i) std::this_thread::sleep_for(50ms);
  close_unsaved(p);
}

// The sample's Ctrl+Shift+P opens its report layout page: the layout
// editor over the report beside the project; nothing changed, it closes
// without a question.
TEST_F(KavraDocument, TheSamplesShortcutKeyOpensTheReportsLayout) {
  ASSERT_TRUE(copy_file(windows_path(build_folder() + "/samples/sample.kvr"), dir + "\\sample.kvr"));
  Kavra_process p(exe, "\"" + sample + "\"", trace, errors);
  HWND main = nullptr, frame = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_project_frame(p, main, frame));
  HWND tree = find_descendant(frame, "SysTreeView32");
  ASSERT_NE(tree, nullptr);
  {
    Joined_input joined(main);
    ASSERT_TRUE(joined.joined());
    RECT box{};
    ::GetWindowRect(tree, &box);
    kavra_test::click_screen(POINT{box.left + 10, box.bottom - 10});
    ASSERT_TRUE(joined.taken());
    ASSERT_TRUE(wait_until([&] { return ::GetFocus() == tree; }, 5s));
    kavra_test::press({VK_CONTROL, VK_SHIFT, 'P'});
    ASSERT_TRUE(joined.taken());
  }
  ASSERT_TRUE(wait_trace("shortcut ran: system.CreateUserDialog(\"ProjectReportLayout\"")) << trace_text();
  HWND dialog = p.wait_window_if("#32770", [](HWND w) {
    char caption[64] = {};
    ::GetWindowTextA(w, caption, sizeof caption);
    return ::IsWindowVisible(w) && std::string(caption) == "Report layout";
  });
  ASSERT_NE(dialog, nullptr) << trace_text();
  HWND layout = nullptr;
  ASSERT_TRUE(wait_until([&] { return (layout = find_descendant(dialog, "KavraReportLayoutCtrl")) != nullptr; }, 5s))
      << trace_text();
  EXPECT_TRUE(::IsWindowVisible(layout));
  ::PostMessageA(dialog, WM_CLOSE, 0, 0);
  for (int i = 0; i < 100 && ::IsWindow(dialog); ++i) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(dialog));
  close_unsaved(p);
}

TEST_F(KavraDocument, OnOpenProgramRunsWhenTheProjectOpens) {
  const std::string project = with_program("opens.vsp", 1, "WorkWeek.Name = \"Opened week\"");
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\" /e \"If WorkWeek.Name <> \\\"Opened week\\\" Then x = NotOpened.Name\" /q",
                  trace, errors);
  EXPECT_EQ(p.wait_exit(30s), 0) << trace_text() << error_text();
}

// The on-close program runs while the project is still open: its Basic reads the
// project (the unknown name is reached only when the week is there) and its failure
// is written to the error log; the close goes on and the program ends.
TEST_F(KavraDocument, OnCloseProgramRunsAtTheCloseAndItsFailureIsLogged) {
  const std::string project =
      with_program("closes.vsp", 2, "If WorkWeek.Name = \"Five-day week\" Then x = ClosedWithWeek.Name");
  ASSERT_FALSE(project.empty());
  const std::string program = logging_program();
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  EXPECT_EQ(read_text(dir + "\\___vqs_errors___.txt").find("ClosedWithWeek"), std::string::npos);
  close_and_wait(p);
  const std::string log = read_text(dir + "\\___vqs_errors___.txt");
  EXPECT_NE(log.find("the on-close program stopped"), std::string::npos) << log << trace_text();
  EXPECT_NE(log.find("ClosedWithWeek"), std::string::npos) << log;
}

// A copy of the sample whose item "Notes" has a memory property "Blob" (holding
// the given bytes) and a text "Text", and with user operations of the ids 1
// always shown, 2 a sub-menu header, 3 inside it.
std::string with_operation_notes(const std::string& folder, const std::string& name, const std::string& sample_path,
                                 const std::string& bin, const std::vector<std::uint8_t>& blob) {
  using kernel::Property_kind;
  using kernel::Property_value;
  const std::string path = folder + "\\" + name;
  kernel::Store_archive archive;
  if (archive.open(sample_path, bin, 0) != kernel::open_loaded) return {};
  kernel::qStore& store = archive.store();
  kernel::qType* notes = store.resources().add_type(910, "OperationNotes", "", 0);
  const kernel::qType* operation = store.GetEntityType("UserOperation");  // the system repository's
  if (!notes || !operation) return {};
  notes->add_property({"Blob", Property_kind::binary, {}, "", 0});
  notes->add_property({"Text", Property_kind::string, {}, "", 0});
  kernel::qItem* item = store.create_item(*notes, "Notes");
  kernel::qItem* always = store.create_item(*operation, "AlwaysShown");
  kernel::qItem* header = store.create_item(*operation, "Header");
  kernel::qItem* nested = store.create_item(*operation, "Nested");
  if (!item || !always || !header || !nested || !store.set_property(*always, "Id", Property_value(std::int32_t{1})) ||
      !store.set_property(*header, "Id", Property_value(std::int32_t{2})) ||
      !store.set_property(*nested, "Id", Property_value(std::int32_t{3})) ||
      !store.set_property(*item, "Blob", Property_value(kernel::q_binary{blob})) ||
      !store.set_property(*item, "Text", Property_value("kept")) ||
      !store.set_property(*always, "Flags", Property_value(std::int32_t{0x200})) ||
      !store.set_property(*header, "KindKey", Property_value(std::int32_t{30})) ||
      !store.set_property(*nested, "UpperOperation", Property_value(header->GetId())))
    return {};
  return archive.save(path, 0, kernel::archive_option::save_as) == kernel::save_done ? path : std::string();
}

std::vector<std::uint8_t> le_words(std::initializer_list<std::int32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::int32_t v : values)
    for (int shift = 0; shift < 32; shift += 8)
      out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> shift));
  return out;
}

// A script names the document: the title and a path in the default project
// folder, where the batch's save then writes it; the reserved members answer
// nothing, the refused sensor invalidation says so, the toolbar layout goes
// into the user's settings and back, and a batch opens no help or About box.
TEST_F(KavraDocument, AScriptNamesTheDocumentInTheProjectFolder) {
  const std::string program = logging_program();
  const std::string projects = dir + "\\projects";
  ASSERT_TRUE(::CreateDirectoryA(projects.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  ASSERT_TRUE(write_bytes(dir + "\\KAVRAUserConfig.ini", "[Settings]\r\nProjects=" + projects + "\r\n"));
  const std::string code =
      "r = system.SetDocumentName(\\\"\\\") : r = system.SetDocumentName(\\\"Renamed.vsp\\\") : "
      "r = system.SetHelpFile(\\\"C:\\help.chm\\\") : r = system.SetDocumentHelpText(\\\"t\\\") : "
      "r = system.ReservedL() : n = system.ReportSensorsLocked() : "
      "r = system.SaveUserToolbars() : r = system.LoadUserToolbars() : r = system.ShowAboutBox() : "
      "r = system.ShowFocusedHelp() : "
      "If system.ReservedH() <> 0 Or system.GetFocusedHelpId() < 0 Then x = Unexpected.Name";
  Kavra_process p(program, "\"" + sample + "\" /e \"" + code + "\" /s /q", trace, errors);
  ASSERT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  kernel::Store_archive saved;
  EXPECT_EQ(saved.open(projects + "\\Renamed.vsp", bin_folder(), 0), kernel::open_loaded) << trace_text();
  EXPECT_NE(error_text().find("Invalidate all sensors locked"), std::string::npos) << error_text();
  EXPECT_NE(trace_text().find("toolbar preset saved: "), std::string::npos) << trace_text();
  EXPECT_NE(trace_text().find("about box: not shown in a batch"), std::string::npos) << trace_text();
}

// A template's on-open program names the statement a new project runs: the
// "new" switch runs it on the untitled project; opened as itself it does not.
TEST_F(KavraDocument, ANewProjectRunsTheStatementItsOpenProgramSet) {
  const std::string project =
      with_program("new_statement.vsp", 1, "r = system.SetNewProjectStatement(\"A11.Name = \"\"Fresh\"\"\")");
  ASSERT_FALSE(project.empty());
  struct Case {
    const char* switches;
    const char* check;
  };
  const Case cases[] = {
      {" /new", "If A11.Name <> \\\"Fresh\\\" Then x = Unexpected.Name"},
      {"", "If A11.Name = \\\"Fresh\\\" Then x = Unexpected.Name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.switches);
    const std::size_t from = trace_text().size();  // the trace of this run only
    Kavra_process p(exe, "\"" + project + "\"" + c.switches + " /e \"" + c.check + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
    const std::string run = trace_text().substr(from);
    EXPECT_EQ(run.find("new-project statement ran") != std::string::npos, *c.switches != 0) << run;
  }
}

// The document's and the desktop's slots in a batch: the user-settings
// presentation has a Basic face, the user database options show nothing
// nobody could answer, the message bar's button takes its caption, and a
// statement posted for the main thread is dropped or run, never lost silently.
TEST_F(KavraDocument, ScriptsReachTheUserSettingsPresentationAndTheDesktop) {
  const std::string code =
      "r = system.ShowUserDBSettings() : r = system.SetMessageBarButton(1, 0, \\\"Crews\\\", 0, 80) : "
      "r = system.CloseDesktopEntry(A11) : r = system.InitDesktop(\\\"\\\", \\\"\\\", -1, \\\"\\\") : "
      "r = system.RefreshAssistanceInterfaces() : r = system.ShowCursorItemMenu() : "
      "r = system.EditPresentationColumns(\\\"Activities by location\\\") : "
      "Set s = system.GetUserSettingsPresentation() : If s.Name <> \\\"#UserSettings\\\" Or "
      "s.GetSignatureString() <> \\\"#UserSettings\\\" Then x = Unexpected.Name";
  {
    Kavra_process p(exe, "\"" + sample + "\" /e \"" + code + "\" /q", trace, errors);
    ASSERT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
    const std::string text = trace_text();
    EXPECT_NE(text.find("user database options: not shown in a batch"), std::string::npos) << text;
    EXPECT_NE(text.find("message bar button: Crews"), std::string::npos) << text;
    EXPECT_NE(text.find("desktop initialised: off"), std::string::npos) << text;
    EXPECT_NE(text.find("presentation windows refreshed: "), std::string::npos) << text;
    // the sample's presentation names no root item: no editor is built
    EXPECT_NE(text.find("presentation columns: list mode -1"), std::string::npos) << text;
  }
  // the posted statement runs later, on the main thread's idle work
  const std::string post = "r = system.PostAssistanceStatement(\\\"x = PostedMarker.Name\\\", A11, 0, 0, 0)";
  Kavra_process p(exe, "\"" + sample + "\" /e \"" + post + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("posted statement failed: ")) << trace_text() << error_text();
  const std::string text = trace_text();
  EXPECT_NE(text.find("PostedMarker", text.find("posted statement failed: ")), std::string::npos) << text;
  close_unsaved(p);
}

// A script's cursor change statement runs in the program's idle work on the
// item the cursor is on once the cursor's windows are refreshed; the extra
// section of the context toolbar is hidden.
TEST_F(KavraDocument, ACursorChangeStatementRunsOnTheCursorItemAtIdle) {
  const std::string code =
      "r = system.SetCursorChangeExpressions(\\\"\\\", \\\"x = CursorMarker.Name\\\") : "
      "r = system.InvalidateCursorUI(1) : If system.IsMoreSectionVisible() Then x = Unexpected.Name";
  Kavra_process p(exe, "\"" + sample + "\" /e \"" + code + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("cursor change statement failed: ")) << trace_text() << error_text();
  const std::string text = trace_text();
  EXPECT_NE(text.find("CursorMarker", text.find("cursor change statement failed: ")), std::string::npos) << text;
  EXPECT_EQ(error_text().find("Unexpected"), std::string::npos) << error_text();
  close_unsaved(p);
}

// A script's lock report request starts the report at the program's late
// idle, the file made.
TEST_F(KavraDocument, AScriptStartsTheLockReport) {
  const std::string file = dir + "\\locks.txt";
  const std::string code = "r = system.StartReportLocks(\\\"" + file + "\\\")";
  Kavra_process p(exe, "\"" + sample + "\" /e \"" + code + "\"", trace, errors);
  ASSERT_TRUE(wait_trace("lock report started: " + file)) << trace_text() << error_text();
  EXPECT_TRUE(std::filesystem::exists(std::filesystem::u8path(file)));
  close_unsaved(p);
}

// A script walks the explorer's history: the last entry is an item, and an
// index past the end stops the code with its message.
TEST_F(KavraDocument, AScriptReadsTheExplorerHistory) {
  const std::string walk =
      "n = system.HistoryCount() : m = 1 / n : Set it = system.HistoryGetItem(n - 1) : "
      "If Not (it Is Nothing) Then Set it = system.HistoryGetItem(n)";
  Kavra_process p(exe, "\"" + sample + "\" /e \"" + walk + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 3) << trace_text() << error_text();
  EXPECT_NE(error_text().find("HistoryGetItem - index out of range."), std::string::npos) << error_text();
}

// A script counts operations it ran through the system object, asks what the
// compact toolbar leaves out, saves the statistics into a memory property (the
// bytes the saved project holds) and a second run loads them back from the file.
TEST_F(KavraDocument, ScriptsKeepOperationStatisticsInAMemoryProperty) {
  const std::string project = with_operation_notes(dir, "notes.vsp", sample, bin_folder(), {});
  ASSERT_FALSE(project.empty());
  const std::string saved = dir + "\\notes-saved.vsp";
  const std::string count =
      "r = system.SetOperationSettings(1, -1, 20, -1, 2) : n = system.OnOperationExecuted(3) : "
      "n = system.OnOperationExecuted(3) : n = system.OnOperationExecuted(7) : "
      "c = n <> 1 Or system.IsOperationCollapsed(3) Or system.IsOperationCollapsed(2) Or "
      "Not system.IsOperationCollapsed(7) Or system.IsOperationCollapsed(1) Or Not system.IsOperationCollapsed(99) Or "
      "system.GetOperationSetting(2) <> 20 Or system.GetOperationSetting(5) <> 0 : "
      "r = system.SaveOperationStatistics(Notes, \\\"Blob\\\") : r = system.SaveOperationStatistics(Notes, "
      "\\\"Text\\\") : "
      "If c Then x = Unexpected.Name";
  {
    Kavra_process p(exe, "\"" + project + "\" /e \"" + count + "\" /q /sa \"" + saved + "\"", trace, errors);
    ASSERT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  }
  {
    kernel::Store_archive archive;
    ASSERT_EQ(archive.open(saved, bin_folder(), 0), kernel::open_loaded);
    kernel::qItem* notes = archive.store().GetQItem("Notes");
    ASSERT_NE(notes, nullptr);
    // Version, enabled, setting 1, life, threshold, setting 3, count; then per
    // operation its id, hits, life and flags, the newest first: 1 (only looked
    // up), 7 (run once, no item), 2 (3's header) and 3 (run twice, promoted).
    const std::vector<std::uint8_t> expected =
        le_words({1, 1, 1, 20, 2, 5, 4, 1, 0, 0, 1, 7, 1, 0, 4, 2, 0, 20, 0x14, 3, 0, 20, 0x14});
    EXPECT_EQ(notes->get_property_bin("Blob").bytes, expected);
    EXPECT_EQ(notes->get_property_str("Text"), "kept");
  }
  const std::string load =
      "r = system.LoadOperationStatistics(Notes, \\\"Blob\\\") : a = system.IsOperationCollapsed(3) : "
      "b = system.GetOperationSetting(2) : r = system.ClearOperationStatistics() : "
      "If a Or b <> 20 Or system.GetOperationStatisticsEnabled() <> 1 Or Not system.IsOperationCollapsed(3) Then "
      "x = NotLoaded.Name";
  Kavra_process p(exe, "\"" + saved + "\" /e \"" + load + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
}

// A script asks the running program for its folders: the project's folder ends
// with a backslash, the program's folder is the one kavra.exe runs from, kinds
// that name nothing are empty, and the user's configuration folder is
// "Kavra101\" below a folder; the failed checks are named in the variable e.
TEST_F(KavraDocument, ScriptsAskTheProgramForItsFolders) {
  const std::string project = sample_copy("folders.vsp");
  const auto basic_text = [](const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\" & Chr(92) & \\\"") : std::string(1, c);
    return "LCase(\\\"" + out + "\\\")";
  };
  const auto wrong = [](const std::string& condition, const char* name) {
    return "IIf(" + condition + ", \\\"" + name + " \\\", \\\"\\\") & ";
  };
  const std::string code =
      "b = Chr(92) : u = system.GetUserConfigFolder() : e = " +
      wrong("LCase(system.GetSpecialFolder(5)) <> " + basic_text(dir) + " & b", "ProjectFolder") +
      wrong("LCase(system.GetSpecialFolder(0)) <> " + basic_text(bin_folder()) + " & b", "ProgramFolder") +
      wrong("system.GetSpecialFolder(8) <> \\\"\\\" Or system.GetSpecialFolder(10) <> \\\"\\\"", "UnknownKind") +
      wrong("Right(system.GetSpecialFolder(1), 5) <> \\\"Help\\\" & b", "HelpFolder") +
      wrong("Right(system.GetSpecialFolder(6), 1) <> b", "DesktopFolder") +
      wrong("Len(system.GetSpecialFolder(7)) = 0", "TempFolder") +
      wrong("Right(u, 9) <> \\\"Kavra101\\\" & b Or Len(u) <= 9", "UserConfigFolder") +
      wrong("system.GetPageWidth() < 0 Or system.GetPageHeight() < 0", "PageSize") +
      "\\\"\\\" : If e <> \\\"\\\" Then x = CLng(\\\"wrong: \\\" & e)";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
}

// A script asks the running program which types the sample's calendar box and
// the name field inside it read, and which type an expression on a named type
// yields; the failed checks are named in the variable e.
TEST_F(KavraDocument, ScriptsAskWhichTypeADialogControlsTextYields) {
  const std::string project = sample_copy("types.vsp");
  const auto wrong = [](const std::string& condition, const char* name) {
    return "IIf(" + condition + ", \\\"" + name + " \\\", \\\"\\\") & ";
  };
  const std::string code =
      "c = system.ResolveExpressionType(\\\"Calendar\\\", \\\"x = self\\\") : "
      "a = system.ResolveExpressionType(\\\"Activity\\\", \\\"self\\\") : e = " +
      wrong("c.Name <> \\\"Calendar\\\"", "Name") +
      wrong("system.ResolveControlExpressionType(DC_CalendarBox, 1, -1) <> c.Id", "Source") +
      wrong("system.ResolveControlExpressionType(DC_CalendarName, 1, -1) <> c.Id", "ParentChain") +
      wrong("system.ResolveControlExpressionType(DC_CalendarBox, 2, a.Id) <> a.Id", "Dest") +
      wrong("system.ResolveControlExpressionType(DC_CalendarName, 2, a.Id) <> -3", "Member") +
      wrong("system.ResolveControlExpressionType(DC_CalendarName, 2, -1) <> -1", "NoParentType") +
      wrong("system.ResolveControlExpressionType(DC_CalendarBox, 3, -1) <> -1", "State") +
      wrong("Not IsEmpty(system.ResolveExpressionType(\\\"NoSuchType\\\", \\\"self\\\"))", "UnknownType") +
      wrong("Not IsEmpty(system.ResolveExpressionType(\\\"Activity\\\", \\\"self.Name\\\"))", "UnknownResult") +
      "\\\"\\\" : If e <> \\\"\\\" Then x = CLng(\\\"wrong: \\\" & e)";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
}

// A script works the project's "Planning" panel (id 1) through the system
// object: its state, a docked panel that is pinned, hiding and showing it (also
// as its activation key does),
// docking it at the left, switching it off and on, and the refusal of an
// unknown side; the names of the
// checks that fail go to the clipboard.
TEST_F(KavraDocument, ScriptsShowHideAndDockTheProjectsPanel) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const std::string project = sample_copy("panels.vsp");
  const auto wrong = [](const std::string& condition, const char* name) {
    return "IIf(" + condition + ", \\\"" + name + " \\\", \\\"\\\") & ";
  };
  const std::string code =
      "e = " + wrong("system.GetPanelState(0) <> 1 Or system.GetPanelState(99) <> 0", "NoPanel") +
      wrong("system.GetPanelState(1) < 1", "Shown") + wrong("system.IsPanelDetached(1) <> 1", "Pinned") +
      wrong("system.GetSystemCurrentDpi() < 72", "Dpi") + "\\\"\\\" : "
      "r = system.HidePanel(1) : e = e & " + wrong("system.GetPanelState(1) <> 0", "Hidden") +
      "\\\"\\\" : r = system.ShowPanel(1, 1) : e = e & " + wrong("system.GetPanelState(1) < 1", "ShownAgain") +
      "\\\"\\\" : r = system.HidePanel(1) : r = system.ShowPanel(1, 2) : e = e & " +
      wrong("system.GetPanelState(1) < 1", "HotKeyShown") +
      "\\\"\\\" : r = system.DockPanel(1, 0, 0) : e = e & " + wrong("system.IsPanelUndocked(1) <> 1 Or system.GetPanelState(1) < 1", "DockedLeft") +
      "\\\"\\\" : a = system.SwitchPanel(1) : b = system.GetPanelState(1) : c = system.SwitchPanel(1) : e = e & " +
      wrong("a <> 0 Or b <> 0 Or c <> 1 Or system.GetPanelState(1) < 1", "Switched") +
      "\\\"\\\" : r = system.SetClipboardText(\\\"checks: \\\" & e) : "
      "If e <> \\\"\\\" Then x = CLng(\\\"wrong: \\\" & e)";
  {
    Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 0) << clipboard_text() << "\n" << trace_text() << error_text();
  }
  Kavra_process p(exe, "\"" + project + "\" /e \"r = system.DockPanel(1, 4, 0)\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 3) << trace_text();
  const std::string e = error_text();
  EXPECT_NE(e.find("Unknown docking style - must be (0|1|2|3)!"), std::string::npos) << e;
}

// A script drives an automation server through "OleObject" (Wine's dictionary
// class); a member the server does not know is shown and fails the script.
TEST_F(KavraDocument, ScriptsDriveAnAutomationServerThroughOleObject) {
  const std::string project = sample_copy("ole.vsp");
  const std::string open = "d = New OleObject : r = d.OpenSession(\\\"{EE09B103-97E0-11CF-978F-00A02463E06F}\\\")";
  {
    const std::string code = open + " : d.Add \\\"road\\\", 12 : "
                                    "If r = 0 Or d.Item(\\\"road\\\") <> 12 Or d.Count <> 1 Then x = WrongItems.Name";
    Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
    EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  }
  Kavra_process p(exe, "\"" + project + "\" /e \"" + open + " : x = d.Bridge\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 3) << trace_text();
  const std::string e = error_text();
  EXPECT_NE(e.find(" (Bridge)"), std::string::npos) << e;
}

// "BrowseForFolder" opens the shell's folder browser over the running program
// on the start folder; OK gives that folder back with a backslash.
TEST_F(KavraDocument, ScriptsAskTheUserForAFolder) {
  const std::string project = sample_copy("folder.vsp");
  const std::string start = dir + "\\Roads";
  ASSERT_TRUE(::CreateDirectoryA(start.c_str(), nullptr) || ::GetLastError() == ERROR_ALREADY_EXISTS);
  std::string literal;
  for (char c : start) literal += c == '\\' ? std::string("\\\" & Chr(92) & \\\"") : std::string(1, c);
  const std::string code = "f = system.BrowseForFolder(\\\"Pick a folder\\\", \\\"" + literal +
                           "\\\", 0) : If LCase(f) <> LCase(\\\"" + literal +
                           "\\\" & Chr(92)) Then x = CLng(\\\"wrong: \\\" & f)";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
  const auto titled = [](HWND w) {
    if (!::IsWindowVisible(w)) return false;
    bool found = false;
    ::EnumChildWindows(
        w,
        [](HWND c, LPARAM data) {
          char text[64] = {};
          ::GetWindowTextA(c, text, sizeof text);
          if (std::string(text) == "Pick a folder") *reinterpret_cast<bool*>(data) = true;
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
  };
  HWND browser = p.wait_window_if("#32770", titled, 30s);
  ASSERT_NE(browser, nullptr) << trace_text() << error_text();
  // the start folder is selected while it opens (slowly in a new Wine prefix)
  HWND folders = tree_view_test::find_descendant(browser, "SysTreeView32");
  ASSERT_NE(folders, nullptr);
  EXPECT_TRUE(wait_until(
      [&] {
        const HTREEITEM at = tree_view_test::next(folders, nullptr, TVGN_CARET);
        return at && tree_view_test::remote_text(folders, p.id(), at) == "Roads";
      },
      20s))
      << "the start folder is the one selected";
  ::PostMessageA(browser, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  EXPECT_EQ(p.wait_exit(30s), 0) << trace_text() << error_text();
}

// A damaged block is refused with an error the script sees.
TEST_F(KavraDocument, DamagedOperationStatisticsAreRefused) {
  const std::string project =
      with_operation_notes(dir, "damaged.vsp", sample, bin_folder(), le_words({1, 1, 1, 50, 3, 5, 9, 1}));
  ASSERT_FALSE(project.empty());
  const std::string code = "r = system.LoadOperationStatistics(Notes, \\\"Blob\\\")";
  Kavra_process p(exe, "\"" + project + "\" /e \"" + code + "\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 3) << trace_text();
  const std::string e = error_text();
  EXPECT_NE(e.find("The saved operation statistics are damaged: 9 entries in 32 bytes."), std::string::npos) << e;
}

// A packed 24-bit DIB of one colour, bottom-up.
std::vector<std::uint8_t> one_colour_dib(std::int32_t width, std::int32_t height, std::uint8_t r, std::uint8_t g,
                                         std::uint8_t b) {
  const std::int32_t stride = (width * 3 + 3) & ~3;
  std::vector<std::uint8_t> dib = le_words({40, width, height});
  dib.insert(dib.end(), {1, 0, 24, 0});  // planes, bits
  const std::vector<std::uint8_t> rest = le_words({0, stride * height, 2835, 2835, 0, 0});
  dib.insert(dib.end(), rest.begin(), rest.end());
  for (std::int32_t y = 0; y < height; ++y)
    for (std::int32_t x = 0; x < stride; ++x) dib.push_back(x < width * 3 ? (x % 3 == 0 ? b : x % 3 == 1 ? g : r) : 0);
  return dib;
}

// A script's picture becomes the splash screen: centred over the main window at
// the picture's size, until a key press in the program hides it.
TEST_F(KavraDocument, ScriptShowsAPictureAsTheSplashScreen) {
  const std::string path = dir + "\\splash.vsp";
  {
    kernel::Store_archive archive;
    ASSERT_EQ(archive.open(sample, bin_folder(), 0), kernel::open_loaded);
    kernel::qStore& store = archive.store();
    kernel::qType* picture = store.GetEntityType("sysPicture");
    ASSERT_NE(picture, nullptr);
    kernel::qItem* item = store.create_item(*picture, "SplashPicture");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(store.set_property(*item, "Content",
                                   kernel::Property_value(kernel::q_binary{one_colour_dib(64, 40, 200, 30, 30)})));
    ASSERT_EQ(archive.save(path, 0, kernel::archive_option::save_as), kernel::save_done);
  }
  Kavra_process p(exe, "\"" + path + "\" /e \"r = system.ShowSplashBitmap(SplashPicture.Content, 0)\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND splash = p.wait_window("VQSplashWnd", 10s);
  ASSERT_NE(splash, nullptr) << trace_text();
  EXPECT_TRUE(::IsWindowVisible(splash));
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(::GetWindow(splash, GW_OWNER), main);
  RECT s{}, m{};
  ::GetWindowRect(splash, &s);
  ::GetWindowRect(main, &m);
  EXPECT_EQ(s.right - s.left, 64);
  EXPECT_EQ(s.bottom - s.top, 40);
  EXPECT_EQ(s.left, m.left + ((m.right - m.left) - 64) / 2);
  EXPECT_EQ(s.top, m.top + ((m.bottom - m.top) - 40) / 2);
  // The program's message filter hides it on the next key.
  ::PostMessageA(main, WM_KEYDOWN, VK_SHIFT, 0);
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (::IsWindow(splash) && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(50ms);
  EXPECT_FALSE(::IsWindow(splash));
  close_and_wait(p);
}

// Bytes that hold no DIB show nothing and stop the script with a clear error.
TEST_F(KavraDocument, SplashScreenRefusesWhatIsNoBitmap) {
  const std::string project = with_operation_notes(dir, "nodib.vsp", sample, bin_folder(), le_words({40, 1 << 20, 1}));
  ASSERT_FALSE(project.empty());
  Kavra_process p(exe, "\"" + project + "\" /e \"r = system.ShowSplashBitmap(Notes.Blob, 0)\" /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 3) << trace_text();
  const std::string e = error_text();
  EXPECT_NE(e.find("the picture is not a device-independent bitmap"), std::string::npos) << e;
  EXPECT_EQ(p.find_window("VQSplashWnd"), nullptr);
}

// File New shows the start sheet; its empty-template choice (nothing chosen on the
// new-project page) makes a project over the system repository: unnamed, with
// nothing to save until it has a name, and the program says how to complete it.
TEST_F(KavraDocument, FileNewMakesAnUnnamedProject) {
  Kavra_process p(exe, "", trace);
  cancel_start_sheet(p);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  ::DeleteFileA(trace.c_str());                // the next sheet is File New's
  ::PostMessageA(main, WM_COMMAND, 57600, 0);  // File New
  ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
  HWND sheet = nullptr, list = nullptr;
  ASSERT_NO_FATAL_FAILURE(new_project_page(p, sheet, list));
  ::SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("message: To complete operation save project, close it and open again!")) << trace_text();
  HWND box = nullptr;
  for (int tries = 0; tries < 200; ++tries) {
    box = p.find_window("#32770");
    if (box && box != sheet) break;  // the sheet has gone; the box is the message's
    box = nullptr;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(box, nullptr) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(wait_trace("new project")) << trace_text();
  EXPECT_NE(child_of(main), nullptr) << trace_text();
  close_and_wait(p);
}

// The program ships a template in its templates folder: the start sheet's
// new-project page lists it, and choosing it makes an unnamed project with the
// template's plan in its table and the project's menu, from which it is saved.
TEST_F(KavraDocument, NewProjectFromTheShippedTemplateCanBeEditedAndSaved) {
  Kavra_process p(exe, "", trace);
  ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
  HWND sheet = nullptr, list = nullptr;
  ASSERT_NO_FATAL_FAILURE(new_project_page(p, sheet, list));
  std::vector<std::wstring> entries;
  const int count = static_cast<int>(::SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    wchar_t text[MAX_PATH] = {};
    if (::SendMessageW(list, LB_GETTEXTLEN, i, 0) < MAX_PATH) ::SendMessageW(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  const auto found = std::find(entries.begin(), entries.end(), L"Project.vst");
  ASSERT_NE(found, entries.end()) << "the shipped template is not offered (" << count << " entries)";
  ::SendMessageW(list, LB_SETCURSEL, static_cast<WPARAM>(found - entries.begin()), 0);
  ::PostMessageA(sheet, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("new project from a template")) << trace_text();
  ASSERT_TRUE(wait_trace("table painted: 2 rows")) << trace_text();  // its location and activity
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND frame = child_of(main);
  ASSERT_NE(frame, nullptr);
  wchar_t caption[64] = {};
  ::GetWindowTextW(frame, caption, 64);
  EXPECT_EQ(std::wstring(caption), L"Untitled");
  // File > Save As from the keyboard, as a user reaches it: the project's menu
  // has it, the one without a project has not
  ::SetForegroundWindow(main);
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  press({VK_MENU, 'F'});
  HWND menu = p.wait_window("#32768", 10s);
  ASSERT_NE(menu, nullptr) << "the File menu did not open";
  press({'A'});
  HWND dialog = p.wait_window_if(
      "#32770", [](HWND w) { return ::IsWindowVisible(w) && (::GetDlgItem(w, 0x480) || ::GetDlgItem(w, 0x47c)); },
      10s);
  ASSERT_NE(dialog, nullptr) << "File > Save As is not in the new project's menu";
  const std::string saved = dir + "\\planned.vsp";
  HWND field = ::GetDlgItem(dialog, 0x480) ? ::GetDlgItem(dialog, 0x480) : ::GetDlgItem(dialog, 0x47c);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(saved).c_str()));
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  for (int tries = 0; tries < 200 && !file_exists(saved); ++tries) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(file_exists(saved)) << trace_text();
  close_and_wait(p);
}

// "Hang up as Server" in this desktop build says that it is none, every time:
// the command never leaves the project serving, so a second one does not stop.
TEST_F(KavraDocument, HangUpAsServerSaysThisIsNoServerBuild) {
  const std::string project = sample_copy("server.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ::DeleteFileA(trace.c_str());
    ::PostMessageA(main, WM_COMMAND, 33159, 0);  // Hang up as Server
    ASSERT_TRUE(wait_trace("message: This is not server version.")) << trace_text();
    HWND box = p.wait_window("#32770");
    ASSERT_NE(box, nullptr) << trace_text();
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    for (int tries = 0; tries < 100 && ::IsWindow(box); ++tries) std::this_thread::sleep_for(50ms);
  }
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

// "Create New Data Database" lists the engines the settings file registers,
// sorted, a disabled one marked; choosing one loads its library beside the
// program, and a library that is not there is reported; a disabled engine or
// a cancelled choice loads nothing.
TEST_F(KavraDocument, CreatingADatabaseChoosesARegisteredEngine) {
  char system[MAX_PATH] = {};
  ::GetSystemDirectoryA(system, MAX_PATH);
  const std::string present = std::string(system) + "\\version.dll";
  const std::string program = dir + "\\kavra.exe";
  ASSERT_TRUE(copy_file(exe, program));
  for (const char* file : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
    ASSERT_TRUE(write_bytes(dir + "\\" + file, "[Settings]\r\n"));
  ASSERT_TRUE(write_bytes(dir + "\\store_config.xml",
                          "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                              user_folder_entry(dir) +
                          "<entry key=\"Repositories\" value=\"" +
                              bin_folder() +
                              "\"></entry></set><set name=\"DataSources\">"
                              "<entry key=\"Zeta engine\" value=\"nosuchengine\"></entry>"
                              "<entry key=\"Alpha engine\" value=\"\"></entry>"
                              "<entry key=\"Mid engine\" value=\"" +
                              present + "\"></entry></set></section></RUDiruzEnvironment>"));
  const std::string project = sample_copy("database.vsp");
  Kavra_process p(program, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);

  // Opens the engine list and returns the dialog and its list.
  auto open_list = [&](HWND& dialog, HWND& list) {
    ::PostMessageA(main, WM_COMMAND, ID_CREATE_DATA_DATABASE, 0);
    dialog = p.wait_dialog(1207);
    ASSERT_NE(dialog, nullptr) << trace_text();
    char caption[64] = {};
    ::GetWindowTextA(dialog, caption, sizeof caption);
    EXPECT_STREQ(caption, "Select database engine");
    list = ::GetDlgItem(dialog, 1207);
    ASSERT_NE(list, nullptr);
  };
  // read as wide text: the list is another process's window
  auto row = [](HWND list, int i) {
    wchar_t text[128] = {};
    ::SendMessageW(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    std::string narrow;
    for (const wchar_t* c = text; *c; ++c) narrow += static_cast<char>(*c);
    return narrow;
  };
  auto wait_gone = [](HWND w) {
    for (int tries = 0; tries < 200 && ::IsWindow(w); ++tries) std::this_thread::sleep_for(50ms);
    return !::IsWindow(w);
  };

  HWND dialog = nullptr, list = nullptr;
  ASSERT_NO_FATAL_FAILURE(open_list(dialog, list));
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(row(list, 0), "Alpha engine (disabled)");
  EXPECT_EQ(row(list, 1), "Mid engine");
  EXPECT_EQ(row(list, 2), "Zeta engine");
  EXPECT_EQ(::SendMessageA(list, LB_GETCURSEL, 0, 0), 0);
  // the engine whose library is missing: reported with the system's words
  ::SendMessageA(list, LB_SETCURSEL, 2, 0);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database library not loaded: " + dir + "\\nosuchengine.dll")) << trace_text();
  ASSERT_TRUE(wait_gone(dialog));
  HWND box = p.wait_window("#32770");
  ASSERT_NE(box, nullptr) << trace_text();
  // the box may be found before its dialog initialisation gives it its caption
  char caption[64] = {};
  for (int tries = 0; tries < 100; ++tries) {
    ::GetWindowTextA(box, caption, sizeof caption);
    if (caption[0]) break;
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_STREQ(caption, "Error");
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_gone(box));

  // a double click on the disabled engine ends the list and loads nothing
  ASSERT_NO_FATAL_FAILURE(open_list(dialog, list));
  ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(1207, LBN_DBLCLK), reinterpret_cast<LPARAM>(list));
  ASSERT_TRUE(wait_gone(dialog));
  // an engine whose library is there is attached to the project
  ASSERT_NO_FATAL_FAILURE(open_list(dialog, list));
  ::SendMessageA(list, LB_SETCURSEL, 1, 0);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("database engine attached: " + present + " (data)")) << trace_text();
  ASSERT_TRUE(wait_gone(dialog));
  // Cancel chooses nothing
  ASSERT_NO_FATAL_FAILURE(open_list(dialog, list));
  ::PostMessageA(dialog, WM_COMMAND, IDCANCEL, 0);
  ASSERT_TRUE(wait_gone(dialog));

  const std::string t = trace_text();
  auto count = [&t](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = t.find(what); at != std::string::npos; at = t.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("database library not loaded"), 1u) << t;
  EXPECT_EQ(count("database engine attached"), 1u) << t;
  EXPECT_TRUE(p.running());
  close_and_wait(p);
}

}  // namespace
