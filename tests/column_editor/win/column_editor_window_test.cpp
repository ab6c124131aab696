#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "column_editor/win/column_editor_window.h"
#include "column_editor/win/editor_drop_down.h"
#include "platform/kernel/object_model/q_store.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/preset_name_dialog_res.h"
#include "support/screen_input.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

using namespace kernel;
namespace ep = editor_panel;

namespace {

// Lets the window's messages and the lists' refresh commands through.
void pump_for(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  MSG msg;
  do {
    while (::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageA(&msg);
    }
    ::Sleep(5);
  } while (std::chrono::steady_clock::now() < until);
}

POINT centre(const Vc_rect& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

POINT on_screen(HWND window, POINT client) {
  ::ClientToScreen(window, &client);
  return client;
}

std::string text_of(const variant* v) { return v && !v->IsEmpty() ? std::string(v->to_string().c_str()) : std::string(); }

RECT client_place(HWND child) {
  RECT r{};
  ::GetWindowRect(child, &r);
  ::MapWindowPoints(nullptr, ::GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// Opens the editor's window and hands it to the test, which ends it.
struct Scripted_window final : iColumn_editor_window {
  std::function<void(Column_editor_window&)> act;
  bool run(Column_editor& editor) override {
    Column_editor_window window(editor);
    if (!window.create(nullptr)) return false;
    ::SetForegroundWindow(window.m_hWnd);
    pump_for(100);
    act(window);
    if (window.result() < 0) {
      ADD_FAILURE() << "the test left the editor open";
      ::SendMessageA(window.m_hWnd, WM_CLOSE, 0, 0);
    }
    return window.run_modal();
  }
};

struct Editor_window : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Scripted_window window;

  void SetUp() override {
    for (const char* n : {"Name", "Start", "Finish"}) {
      Column_definition_record c;
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    contract.preset = &preset;
  }
  int run(std::function<void(Column_editor_window&)> act) {
    Column_editor editor(&header, "tree", Source_kind::store_collection, contract, nullptr);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  [[nodiscard]] std::vector<std::string> stored_columns() const {
    auto* p = static_cast<Column_preset_definition*>(
        const_cast<Presentation_header&>(header).find(component_kind::columns_preset));
    std::vector<std::string> out;
    if (p)
      for (const Column_definition_record& c : p->columns) out.push_back(c.name);
    return out;
  }

  static void click_control(Column_editor_window& w, int id, DWORD button = MOUSEEVENTF_LEFTDOWN) {
    Virtual_control* c = w.controls().find(id);
    ASSERT_NE(c, nullptr) << id;
    kavra_test::click_screen(on_screen(w.m_hWnd, centre(c->GetRect())), button);
    pump_for(150);
  }
  // A click on a cell (1-based) of one of the lists.
  static void click_cell(Column_editor_window& w, int list, int x, int y) {
    Editor_list_grid& grid = w.grid(list);
    const sheet_grid::Rect r = sheet_grid::cell_rect(w.table_of(list), grid.view(), x, y);
    kavra_test::click_screen(on_screen(grid.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
    pump_for(150);
  }
};

}  // namespace

TEST_F(Editor_window, ItsListsAreGridsAndAPressAndReleaseOnAButtonRunsItsCommandThatOkApplies) {
  std::vector<std::string> seen;
  const int outcome = run([&](Column_editor_window& w) {
    char name[64]{};
    ::GetClassNameA(w.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "ColumnEditorDialog");
    for (int list : {ep::template_list, ep::column_list, ep::property_list}) {
      HWND grid = ::GetDlgItem(w.m_hWnd, list);
      ::GetClassNameA(grid, name, sizeof name);
      EXPECT_STREQ(name, "VQSheetView") << list;
    }
    kernel::iTable_spreadsheet& columns = w.table_of(ep::column_list);
    ASSERT_EQ(columns.row_count(), 3);
    EXPECT_EQ(text_of(columns.cell(1, 0)), "Start");

    // a click on a column's row shows its properties
    click_cell(w, ep::column_list, 1, 2);
    EXPECT_EQ(w.selected_column(), 1);
    kernel::iTable_spreadsheet& properties = w.table_of(ep::property_list);
    ASSERT_GE(properties.row_count(), 3);
    EXPECT_EQ(text_of(properties.cell(0, 0)), "Caption");
    EXPECT_EQ(text_of(properties.cell(0, 1)), "Start");

    // "Up" moves it, "New" adds a column after it
    click_control(w, ep::up);
    EXPECT_EQ(text_of(columns.cell(0, 0)), "Start");
    EXPECT_EQ(w.selected_column(), 0);
    click_control(w, ep::new_column);
    EXPECT_EQ(w.editor().columns().size(), 4u);

    // pressed on "Save", released over "Save as...": nothing is sent
    const POINT save = on_screen(w.m_hWnd, centre(w.controls().find(ep::save)->GetRect()));
    const POINT save_as = on_screen(w.m_hWnd, centre(w.controls().find(ep::save_as)->GetRect()));
    kavra_test::drag_screen(save, {}, save_as);
    pump_for(200);
    EXPECT_TRUE(w.editor().preset_names().empty());
    EXPECT_EQ(w.result(), -1);
    // a right click does nothing
    click_control(w, ep::delete_column, MOUSEEVENTF_RIGHTDOWN);
    EXPECT_EQ(w.editor().columns().size(), 4u);

    // a width typed into the property list goes into the chosen column
    click_cell(w, ep::column_list, 1, 1);
    ASSERT_EQ(w.selected_column(), 0);
    ASSERT_EQ(text_of(properties.cell(2, 0)), "Width");
    click_cell(w, ep::property_list, 2, 3);
    kavra_test::type_characters(L"3000");
    pump_for(100);
    kavra_test::press({VK_RETURN});
    pump_for(200);
    int kind = 0;
    EXPECT_EQ(w.editor().column_property(0, "Width", -1, kind).to_long(), 3000);
    EXPECT_EQ(text_of(properties.cell(2, 1)), "3000");

    // the open editor, as the user sees it
    if (auto pixels = pixel_test::screen_pixels(w.m_hWnd)) {
      const char* dir = std::getenv("KAVRA_ARTIFACTS");
      EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                     std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/column-editor.png"));
    }
    for (const Column_editor_entry& c : w.editor().columns()) seen.push_back(c.name);
    click_control(w, ep::ok);
    EXPECT_EQ(w.result(), 1);
  });
  EXPECT_EQ(outcome, column_editor_outcome::columns);
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(stored_columns(), seen);
  EXPECT_EQ(seen.at(0), "Start");
  auto* stored = static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->columns.at(0).width, 3000);
}

namespace {
// What the editor's window was sent: mouse messages and their points.
HWND g_watched = nullptr;
std::vector<std::pair<UINT, POINT>> g_sent;
LRESULT CALLBACK watch_sent(int code, WPARAM wparam, LPARAM lparam) {
  const auto* m = reinterpret_cast<const CWPSTRUCT*>(lparam);
  if (code == HC_ACTION && m->hwnd == g_watched && m->message >= WM_MOUSEMOVE && m->message <= WM_RBUTTONUP)
    g_sent.emplace_back(m->message, POINT{static_cast<short>(LOWORD(m->lParam)), static_cast<short>(HIWORD(m->lParam))});
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}
}  // namespace

// A list's mouse input reaches the window after the list took it, at the same
// screen point in the window's coordinates: a click in a list selects there
// and the window sees it; a windowless button pressed on the window and
// released over a list is let go without running its command.
TEST_F(Editor_window, AListsMouseInputReachesTheWindowAtTheSameScreenPoint) {
  const int outcome = run([&](Column_editor_window& w) {
    Editor_list_grid& list = w.grid(ep::column_list);
    const sheet_grid::Rect r = sheet_grid::cell_rect(w.table_of(ep::column_list), list.view(), 1, 2);
    const POINT in_list{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    const POINT screen = on_screen(list.m_hWnd, in_list);
    POINT in_window = screen;
    ::ScreenToClient(w.m_hWnd, &in_window);
    g_watched = w.m_hWnd;
    g_sent.clear();
    HHOOK hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &watch_sent, nullptr, ::GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    kavra_test::click_screen(screen);
    pump_for(150);
    ::UnhookWindowsHookEx(hook);
    EXPECT_EQ(w.selected_column(), 1) << "the list took the click";
    const auto sent = [&](UINT message) {
      for (const auto& [m, p] : g_sent)
        if (m == message) return std::optional<POINT>(p);
      return std::optional<POINT>();
    };
    for (UINT message : {UINT{WM_LBUTTONDOWN}, UINT{WM_LBUTTONUP}}) {
      const std::optional<POINT> p = sent(message);
      EXPECT_TRUE(p.has_value()) << message;
      if (!p) continue;
      EXPECT_EQ(p->x, in_window.x) << message;
      EXPECT_EQ(p->y, in_window.y) << message;
    }

    // pressed on "Delete", released over the list: let go, nothing deleted
    Virtual_control* remove = w.controls().find(ep::delete_column);
    ASSERT_NE(remove, nullptr);
    kavra_test::drag_screen(on_screen(w.m_hWnd, centre(remove->GetRect())), {}, screen);
    pump_for(200);
    EXPECT_EQ(w.controls().pressed(), nullptr);
    EXPECT_EQ(w.editor().columns().size(), 3u);
    click_control(w, ep::delete_column);
    EXPECT_EQ(w.editor().columns().size(), 2u) << "the button still works";
    click_control(w, ep::cancel);
  });
  EXPECT_EQ(outcome, column_editor_outcome::none);
}

TEST_F(Editor_window, AnulujEscapeAndClosingChangeNothing) {
  struct Case {
    const char* how;
    std::function<void(Column_editor_window&)> end;
  };
  const Case cases[] = {
      {"Anuluj", [](Column_editor_window& w) { click_control(w, ep::cancel); }},
      {"Escape in a list",
       [](Column_editor_window& w) {
         click_cell(w, ep::column_list, 1, 1);
         kavra_test::press({VK_ESCAPE});
         pump_for(150);
       }},
      {"closing the window", [](Column_editor_window& w) { ::SendMessageA(w.m_hWnd, WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    const int outcome = run([&](Column_editor_window& w) {
      click_cell(w, ep::column_list, 1, 3);
      click_control(w, ep::delete_column);
      click_control(w, ep::new_column);
      click_control(w, ep::new_column);
      EXPECT_EQ(w.editor().columns().size(), 4u) << c.how;
      c.end(w);
      EXPECT_EQ(w.result(), 0) << c.how;
    });
    EXPECT_EQ(outcome, column_editor_outcome::none) << c.how;
    EXPECT_EQ(stored_columns(), (std::vector<std::string>{"Name", "Start", "Finish"})) << c.how;
  }
}

TEST_F(Editor_window, AResizeLaysTheListsOutByTheEdgesAndASizeTooSmallMovesNothing) {
  run([&](Column_editor_window& w) {
    HWND templates = ::GetDlgItem(w.m_hWnd, ep::template_list);
    HWND columns = ::GetDlgItem(w.m_hWnd, ep::column_list);
    HWND properties = ::GetDlgItem(w.m_hWnd, ep::property_list);
    // as made, the splitter pulled the lists 10 pixels off its bar
    EXPECT_EQ(client_place(templates).bottom, 272);
    EXPECT_EQ(client_place(properties).top, 297);
    EXPECT_EQ(w.stored_size().cx, Column_editor_window::opening_width);

    // (sizes that fit a small virtual screen)
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 1010, 600, SWP_NOMOVE | SWP_NOZORDER);
    pump_for(100);
    const RECT c = client_place(columns);
    EXPECT_EQ(c.left, 202 + 30);
    EXPECT_EQ(c.right - c.left, 1010 - 202 - 150);
    EXPECT_EQ(client_place(templates).right, 10 + 202);
    EXPECT_EQ(w.controls().find(ep::ok)->GetRect(), (Vc_rect{640, 540, 710, 557}));
    EXPECT_EQ(w.stored_size().cx, 1010);

    for (const SIZE small : {SIZE{649, 600}, SIZE{800, 449}}) {
      ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, small.cx, small.cy, SWP_NOMOVE | SWP_NOZORDER);
      pump_for(100);
      EXPECT_EQ(client_place(columns).left, 232) << small.cx;
      EXPECT_EQ(w.controls().find(ep::ok)->GetRect(), (Vc_rect{640, 540, 710, 557})) << small.cx;
      EXPECT_EQ(w.stored_size().cx, 1010) << small.cx;
      EXPECT_FALSE(w.full_repaint_pending()) << "the gradient was painted again";
    }
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 1000, 500, SWP_NOMOVE | SWP_NOZORDER);
    pump_for(100);
    click_control(w, ep::cancel);
  });
}

// A refresh of a list still waiting on the queue is applied by the resize
// itself, before the window paints.
TEST_F(Editor_window, AResizeAppliesTheListsRefreshesStillWaitingOnTheQueue) {
  run([&](Column_editor_window& w) {
    kernel::iTable_spreadsheet& columns = w.table_of(ep::column_list);
    const int visible = columns.find_column("col_visible");
    ASSERT_GE(visible, 0);
    ASSERT_EQ(columns.cell(1, visible)->to_long(), 1);
    ASSERT_TRUE(w.editor().set_visible(1, false));  // queued, not yet delivered
    EXPECT_EQ(columns.cell(1, visible)->to_long(), 1);
    EXPECT_FALSE(thread_update_queue().pending().empty());
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 1010, 600, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(columns.cell(1, visible)->to_long(), 0);
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 1000, 500, SWP_NOMOVE | SWP_NOZORDER);
    pump_for(100);
    click_control(w, ep::cancel);
  });
}

// In the tree-level list a level's tree definition typed into its row
// regroups the presentation on OK.
TEST_F(Editor_window, ATreeDefinitionTypedIntoALevelRowRegroupsOnOk) {
  Auto_collector_instructions instructions;
  instructions.key = "tree";
  instructions.flags = component_flags::present;
  instructions.definition.group_by = {"Location"};
  contract.collector_instructions = &instructions;
  std::string shown;
  const int outcome = run([&](Column_editor_window& w) {
    click_control(w, ep::switch_mode);
    ASSERT_EQ(w.editor().list_mode(), column_list_mode::tree_levels);
    kernel::iTable_spreadsheet& levels = w.table_of(ep::column_list);
    ASSERT_EQ(levels.row_count(), 2);  // the caption row and the one level
    EXPECT_EQ(text_of(levels.cell(1, 1)), "Location");
    click_cell(w, ep::column_list, 2, 2);
    kavra_test::type_characters(L"Crew --> 2");
    pump_for(100);
    kavra_test::press({VK_RETURN});
    pump_for(200);
    ASSERT_EQ(w.editor().tree_levels().size(), 1u);
    EXPECT_EQ(w.editor().tree_levels()[0].group_by, "Crew");
    EXPECT_EQ(w.editor().tree_levels()[0].reference, 2);
    shown = text_of(levels.cell(1, 1));
    click_control(w, ep::ok);
  });
  EXPECT_EQ(shown, "Crew --> 2");
  EXPECT_EQ(outcome, column_editor_outcome::collection);
  const auto* stored = static_cast<const Auto_collector_instructions*>(header.find(component_kind::auto_collector));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->definition.group_by, std::vector<std::string>{"Crew"});
}

// "Up", "Delete" and "Cancel" on the levels: the rows' " --> n" keeps naming
// the level it named, and cancel stores nothing.
TEST_F(Editor_window, ALevelMovedOrDeletedKeepsTheReferencesOfTheOtherRowsNamingTheirLevels) {
  Auto_collector_instructions instructions;
  instructions.key = "tree";
  instructions.flags = component_flags::present;
  instructions.definition.group_by = {"Location", "Type", "Crew"};
  contract.collector_instructions = &instructions;
  std::vector<std::string> moved, deleted;
  const int outcome = run([&](Column_editor_window& w) {
    click_control(w, ep::switch_mode);
    ASSERT_EQ(w.editor().list_mode(), column_list_mode::tree_levels);
    kernel::iTable_spreadsheet& levels = w.table_of(ep::column_list);
    const auto rows = [&levels] {
      std::vector<std::string> out;
      for (int r = 1; r < levels.row_count(); ++r) out.push_back(text_of(levels.cell(r, 1)));
      return out;
    };
    ASSERT_EQ(rows(), (std::vector<std::string>{"Location", "Type --> 1", "Crew --> 2"}));
    click_cell(w, ep::column_list, 2, 4);  // Crew
    click_control(w, ep::up);
    moved = rows();
    click_cell(w, ep::column_list, 2, 2);  // Location
    click_control(w, ep::delete_column);
    deleted = rows();
    click_control(w, ep::cancel);
  });
  EXPECT_EQ(moved, (std::vector<std::string>{"Location", "Crew --> 3", "Type --> 1"}));
  EXPECT_EQ(deleted, (std::vector<std::string>{"Crew --> 2", "Type"}));
  EXPECT_EQ(outcome, column_editor_outcome::none);
  EXPECT_EQ(header.find(component_kind::auto_collector), nullptr);
}

namespace {

// What a thread timer does with the editor's drop-down once it is open.
std::function<void(Editor_drop_down&)> g_on_drop_down;

void CALLBACK act_on_drop_down(HWND, UINT, UINT_PTR id, DWORD) {
  Editor_drop_down* list = Editor_drop_down::open_list();
  if (!list) return;
  ::KillTimer(nullptr, id);
  std::function<void(Editor_drop_down&)> act = std::move(g_on_drop_down);
  g_on_drop_down = nullptr;
  if (act) act(*list);
}

// Opens a drop-down by `open` and hands it to `act` while it is open; `act`
// ends it with the user's keys or mouse.
void with_drop_down(const std::function<void()>& open, std::function<void(Editor_drop_down&)> act) {
  g_on_drop_down = std::move(act);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 20, &act_on_drop_down);
  open();
  pump_for(100);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(Editor_drop_down::open_list(), nullptr);
  EXPECT_FALSE(g_on_drop_down) << "no drop-down opened";
  g_on_drop_down = nullptr;
}

std::vector<std::string> rows_of(const kernel::iTable_spreadsheet& t) {
  std::vector<std::string> out;
  for (int r = 0; r < t.row_count(); ++r) out.push_back(text_of(t.cell(r, 0)));
  return out;
}

// A click on a row (from 0) of an open drop-down.
void click_row(Editor_drop_down& list, int row) {
  const sheet_grid::Rect r = sheet_grid::cell_rect(list.table(), list.grid().view(), 1, row + 1);
  kavra_test::click_screen(on_screen(list.grid().m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
}

}  // namespace

// In the tree levels the template list offers what the chosen cell takes:
// a level's column cell the attributes of the items its rows carry, which
// ">" writes there; a tree definition the associations of the activities,
// which ">" adds as a level and ">>" makes the chosen level group by. Ok
// regroups by them.
TEST_F(Editor_window, TheTemplateListsAttributesAndAssociationsGoIntoTheTreeLevels) {
  qStore store;
  qType* location = store.resources().add_type(10, "Location", {}, 0);
  qType* crew = store.resources().add_type(11, "Crew", {}, 0);
  qType* activity = store.resources().add_type(12, "Activity", {}, 0);
  qType* road = store.resources().add_type(13, "Road", {}, 0);
  ASSERT_TRUE(location->add_property({"Name", Property_kind::string, {}, {}, 0}));
  ASSERT_TRUE(location->add_property({"Chainage", Property_kind::i32, {}, {}, 0}));
  ASSERT_TRUE(crew->add_property({"Size", Property_kind::i32, {}, {}, 0}));
  ASSERT_TRUE(activity->add_property({"Name", Property_kind::string, {}, {}, 0}));
  ASSERT_TRUE(activity->add_property({"Location", Property_kind::item_ref, {}, "Location", 0}));
  ASSERT_TRUE(activity->add_property({"Crew", Property_kind::item_ref, {}, "Crew", 0}));
  ASSERT_TRUE(road->add_property({"Activities", Property_kind::collection, {}, "Activity", 0}));
  contract.root = qItem_ptr(store.create_item(*road, "Road"));
  Auto_collector_instructions instructions;
  instructions.key = "tree";
  instructions.flags = component_flags::present;
  instructions.source_collection = "Activities";
  instructions.definition.group_by = {"self.Location.Name"};
  instructions.definition.group_items = {"self.Location"};
  contract.collector_instructions = &instructions;
  std::vector<std::string> attributes, associations, level_texts;
  const int outcome = run([&](Column_editor_window& w) {
    click_control(w, ep::switch_mode);
    ASSERT_EQ(w.editor().list_mode(), column_list_mode::tree_levels);
    kernel::iTable_spreadsheet& levels = w.table_of(ep::column_list);
    kernel::iTable_spreadsheet& offered = w.table_of(ep::template_list);
    // the level's "Start" cell: the attributes of its rows' locations
    click_cell(w, ep::column_list, 5, 2);
    attributes = rows_of(offered);
    click_cell(w, ep::template_list, 1, 2);
    click_control(w, ep::add_template);
    EXPECT_EQ(text_of(levels.cell(1, 4)), "self.Chainage");
    // the caption row's tree definition: a new level grouping by the crew, last
    click_cell(w, ep::column_list, 2, 1);
    associations = rows_of(offered);
    click_cell(w, ep::template_list, 1, 2);
    click_control(w, ep::add_template);
    ASSERT_EQ(levels.row_count(), 3);
    EXPECT_EQ(levels.selected_row(), 2);  // the new level is chosen
    // the first level groups by the crew too, and its rows' attributes follow
    click_cell(w, ep::column_list, 2, 2);
    EXPECT_EQ(offered.selected_row(), 1);  // the associations stay, the crew chosen
    click_control(w, ep::add_all_templates);
    for (int r = 1; r < levels.row_count(); ++r) level_texts.push_back(text_of(levels.cell(r, 1)));
    click_cell(w, ep::column_list, 4, 2);
    EXPECT_EQ(rows_of(offered), (std::vector<std::string>{"Size"}));
    // "Down" on a column's cell moves the column along, the cell with it;
    // "New" adds one after it, "Delete" takes that away again
    click_control(w, ep::down);
    EXPECT_EQ(text_of(levels.cell(0, 3)), "Start");
    EXPECT_EQ(text_of(levels.cell(0, 4)), "Name");
    EXPECT_EQ(levels.selected_column(), 4);
    click_control(w, ep::new_column);
    EXPECT_EQ(text_of(levels.cell(0, 5)), "C2");
    EXPECT_EQ(levels.selected_column(), 5);
    click_control(w, ep::delete_column);
    EXPECT_EQ(levels.column_count(), 6);
    click_control(w, ep::ok);
  });
  EXPECT_EQ(stored_columns(), (std::vector<std::string>{"Start", "Name", "Finish"}));
  contract.root = {};  // the store goes before the fixture
  EXPECT_EQ(attributes, (std::vector<std::string>{"Name", "Chainage"}));
  EXPECT_EQ(associations, (std::vector<std::string>{"Location", "Crew"}));
  EXPECT_EQ(level_texts, (std::vector<std::string>{"self.Crew", "self.Crew"}));
  EXPECT_EQ(outcome, column_editor_outcome::collection);
  const auto* stored = static_cast<const Auto_collector_instructions*>(header.find(component_kind::auto_collector));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->definition.group_by, (std::vector<std::string>{"self.Crew", "self.Crew"}));
  EXPECT_EQ(stored->definition.group_items, (std::vector<std::string>{"self.Crew", "self.Crew"}));
  const auto* columns = static_cast<const Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(columns, nullptr);
  const std::string* written = columns->columns.at(0).get_expression_def(0, column_expr::source);  // Start's
  ASSERT_NE(written, nullptr);
  EXPECT_EQ(*written, "self.Chainage");
}

// The preset combo drops a table of the saved presets under its caption,
// at the row it shows; Down and Enter take the next, a click a row, and
// Escape or a press elsewhere nothing. The taken preset's columns are the
// edited ones.
TEST_F(Editor_window, ThePresetComboDropsATableOfTheSavedPresetsAndLoadsTheOneTaken) {
  std::vector<std::string> listed;
  std::string caption;
  int first = -2;
  run([&](Column_editor_window& w) {
    std::string error;
    ASSERT_TRUE(w.editor().save_preset("all", error)) << error;
    ASSERT_TRUE(w.editor().delete_column(1));
    ASSERT_TRUE(w.editor().save_preset("short", error)) << error;
    ASSERT_TRUE(w.editor().load_preset("all"));
    pump_for(100);
    with_drop_down([&] { click_control(w, ep::preset_combo); },
                   [&](Editor_drop_down& list) {
                     listed = rows_of(list.table());
                     caption = list.table().GetColumnName(1);
                     first = list.current_row();
                     // the open list, as the user sees it
                     if (auto pixels = pixel_test::screen_pixels(list.hwnd())) {
                       const char* dir = std::getenv("KAVRA_ARTIFACTS");
                       (void)png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                                std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) +
                                                    "/column-editor-presets.png");
                     }
                     kavra_test::press({VK_DOWN});
                     kavra_test::press({VK_RETURN});
                   });
    EXPECT_EQ(w.preset_combo()->GetText(), "short");
    EXPECT_EQ(w.editor().columns().size(), 2u);
    EXPECT_EQ(w.table_of(ep::column_list).row_count(), 2);

    // the list opens at the row the combo shows; Escape takes nothing
    with_drop_down([&] { click_control(w, ep::preset_combo); },
                   [&](Editor_drop_down& list) {
                     first = list.current_row();
                     kavra_test::press({VK_UP});
                     kavra_test::press({VK_ESCAPE});
                   });
    EXPECT_EQ(first, 1);
    EXPECT_EQ(w.preset_combo()->GetText(), "short");
    EXPECT_EQ(w.editor().columns().size(), 2u);

    // a click on a row takes it
    with_drop_down([&] { click_control(w, ep::preset_combo); },
                   [&](Editor_drop_down& list) { click_row(list, 0); });
    EXPECT_EQ(w.preset_combo()->GetText(), "all");
    EXPECT_EQ(w.editor().columns().size(), 3u);
    click_control(w, ep::cancel);
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"all", "short"}));
  EXPECT_EQ(caption, "Preset name");
  EXPECT_EQ(stored_columns(), (std::vector<std::string>{"Name", "Start", "Finish"}));
}

// List cells: the column list's type cell drops the cell types (letters
// typed pick the first that begins with them), the property list's name
// cell the names the chosen column takes, and a named property's value cell
// its values. What is taken reaches the column; Ok stores it.
TEST_F(Editor_window, ListCellsDropTheCellTypesThePropertyNamesAndANamedPropertysValues) {
  int types = 0;
  std::vector<std::string> names;
  const int outcome = run([&](Column_editor_window& w) {
    kernel::iTable_spreadsheet& columns = w.table_of(ep::column_list);
    const int type = columns.find_column("col_type") + 1;
    click_cell(w, ep::column_list, type, 2);  // Start's type cell
    with_drop_down(
        [&] {
          kavra_test::type_characters(L"D");
          pump_for(50);
        },
        [&](Editor_drop_down& list) {
          types = list.table().row_count();
          kavra_test::type_characters(L"A");
          kavra_test::press({VK_RETURN});
        });
    int kind = 0;
    EXPECT_EQ(std::string(w.editor().column_property(1, "Type", -1, kind).to_string().c_str()), "DATE");
    EXPECT_EQ(text_of(columns.cell(1, type - 1)), "DATE");

    // F3 in the property list adds a row whose name is chosen from the names
    kernel::iTable_spreadsheet& properties = w.table_of(ep::property_list);
    click_cell(w, ep::property_list, 2, 1);
    kavra_test::press({VK_F3});
    pump_for(100);
    ASSERT_EQ(properties.selected_row(), 1);
    with_drop_down(
        [&] {
          kavra_test::press({VK_MENU, VK_DOWN});
          pump_for(50);
        },
        [&](Editor_drop_down& list) {
          names = rows_of(list.table());
          kavra_test::type_characters(L"Disp");
          kavra_test::press({VK_RETURN});
        });
    EXPECT_EQ(text_of(properties.cell(1, 0)), "Display group name");

    // the value cell of "Type" drops the cell types
    int row = -1;
    for (int r = 0; r < properties.row_count(); ++r)
      if (text_of(properties.cell(r, 0)) == "Type") row = r;
    ASSERT_GE(row, 0);
    click_cell(w, ep::property_list, 2, row + 1);
    with_drop_down(
        [&] {
          kavra_test::press({VK_MENU, VK_DOWN});
          pump_for(50);
        },
                   [&](Editor_drop_down& list) {
                     EXPECT_EQ(list.table().GetColumnName(1), "Type");
                     kavra_test::press({VK_END});
                     kavra_test::press({VK_RETURN});
                   });
    EXPECT_EQ(std::string(w.editor().column_property(1, "Type", -1, kind).to_string().c_str()), "CONDITIONAL CIRCLE");
    click_control(w, ep::ok);
  });
  EXPECT_EQ(outcome, column_editor_outcome::columns);
  EXPECT_EQ(types, 21);
  EXPECT_EQ(names, (std::vector<std::string>{"Caption", "Width", "Type", "Visible", "Show icon", "Display group name"}));
  auto* stored = static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset));
  ASSERT_NE(stored, nullptr);
  int kind = 0;
  EXPECT_EQ(std::string(column_definition_to_value(stored->columns.at(1), "Type", -1, kind).to_string().c_str()),
            "CONDITIONAL CIRCLE");
}

// In the tree levels the caption row's tree definition stands for the
// general settings: the property list shows them, a value typed or toggled
// there writes the setting, and Ok stores the settings.
TEST_F(Editor_window, TheCaptionRowsTreeDefinitionShowsTheGeneralSettingsThatItsValuesWrite) {
  Auto_collector_instructions instructions;
  instructions.key = "tree";
  instructions.flags = component_flags::present;
  instructions.definition.group_by = {"Location"};
  contract.collector_instructions = &instructions;
  run([&](Column_editor_window& w) {
    click_control(w, ep::switch_mode);
    ASSERT_EQ(w.editor().list_mode(), column_list_mode::tree_levels);
    click_cell(w, ep::column_list, 2, 1);
    ASSERT_TRUE(w.settings_shown());
    kernel::iTable_spreadsheet& properties = w.table_of(ep::property_list);
    int source = -1, sorting = -1;
    for (int r = 0; r < properties.row_count(); ++r) {
      if (text_of(properties.cell(r, 0)) == "Options item source") source = r;
      if (text_of(properties.cell(r, 0)) == "Disable sorting") sorting = r;
    }
    ASSERT_GT(source, sorting);
    ASSERT_GE(sorting, 0);
    click_cell(w, ep::property_list, 2, sorting + 1);
    kavra_test::press({VK_SPACE});
    pump_for(150);
    // the source's row lies below the list's view: the keys go there
    for (int r = sorting; r < source; ++r) kavra_test::press({VK_DOWN});
    pump_for(100);
    kavra_test::type_characters(L"self.Options");
    pump_for(100);
    kavra_test::press({VK_RETURN});
    pump_for(200);
    int kind = 0;
    EXPECT_EQ(std::string(w.editor().setting("Options item source", kind).to_string().c_str()), "self.Options");
    EXPECT_EQ(w.editor().setting("Disable sorting", kind).to_long(), 1);
    // F3 adds a row whose name is chosen from every setting
    int offered = 0;
    kavra_test::press({VK_F3});
    pump_for(100);
    with_drop_down(
        [&] {
          kavra_test::press({VK_MENU, VK_DOWN});
          pump_for(50);
        },
        [&](Editor_drop_down& list) {
          offered = list.table().row_count();
          kavra_test::press({VK_ESCAPE});
        });
    EXPECT_EQ(offered, 118);
    // a level's row shows the level again
    click_cell(w, ep::column_list, 2, 2);
    EXPECT_FALSE(w.settings_shown());
    EXPECT_NE(text_of(properties.cell(0, 0)), "Hide grid lines");
    click_control(w, ep::ok);
  });
  const auto* stored =
      static_cast<const General_spreadsheet_presentation_settings*>(header.find(component_kind::general_settings));
  ASSERT_NE(stored, nullptr);
  EXPECT_TRUE(stored->sorting_disabled);
  int kind = 0;
  EXPECT_EQ(std::string(column_settings_to_value(*stored, "Options item source", kind).to_string().c_str()),
            "self.Options");
}

// --- the simple editor (Setup) ---

namespace {

void click_control_of(Column_editor_window& w, int id) {
  Virtual_control* c = w.controls().find(id);
  ASSERT_NE(c, nullptr) << id;
  kavra_test::click_screen(on_screen(w.m_hWnd, centre(c->GetRect())));
  pump_for(150);
}

// A click on a cell (1-based) of one of the lists.
void click_cell_of(Column_editor_window& w, int list, int x, int y) {
  Editor_list_grid& grid = w.grid(list);
  const sheet_grid::Rect r = sheet_grid::cell_rect(w.table_of(list), grid.view(), x, y);
  kavra_test::click_screen(on_screen(grid.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}));
  pump_for(150);
}

struct Simple_editor_window : ::testing::Test {
  Presentation_header header{Presentation_signature_string("p")};
  Column_preset_definition preset;
  Presentation_contract contract;
  Scripted_window window;

  void SetUp() override {
    for (const char* n : {"Name", "Start", "Finish", "Duration"}) {
      Column_definition_record c;
      c.name = n;
      preset.columns.push_back(c);
    }
    preset.flags = component_flags::present;
    header_put(header, preset);
    Column_templates_definition templates;
    for (const char* n : {"T1", "T2"}) {
      Column_definition_record c;
      c.name = n;
      templates.columns.push_back(c);
    }
    templates.flags = component_flags::present;
    header_put(header, templates);
    contract.preset = &preset;
  }
  int run(std::function<void(Column_editor_window&)> act) {
    Simple_column_editor editor(&header, "tree", Source_kind::store_collection, contract);
    editor.set_window(&window);
    window.act = std::move(act);
    return editor.run_modal();
  }
  [[nodiscard]] Column_preset_definition* stored() {
    return static_cast<Column_preset_definition*>(header.find(component_kind::columns_preset));
  }
  [[nodiscard]] std::string stored_order() {
    std::string out;
    if (Column_preset_definition* p = stored())
      for (const Column_definition_record& c : p->columns) out += (out.empty() ? "" : ",") + c.name + (c.is_visible() ? "" : "-");
    return out;
  }
  // The list's rows as it shows them: caption, "-" after a hidden one.
  static std::string listed(Column_editor_window& w) {
    kernel::iTable_spreadsheet& t = w.table_of(ep::column_list);
    const int visible = t.find_column("col_visible");
    std::string out;
    for (int r = 0; r < t.row_count(); ++r) {
      const variant* v = t.cell(r, visible);
      out += (out.empty() ? "" : ",") + text_of(t.cell(r, 0)) + (v && v->to_long() == 0 ? "-" : "");
    }
    return out;
  }
  static void click_control(Column_editor_window& w, int id) { click_control_of(w, id); }
  static void click_cell(Column_editor_window& w, int list, int x, int y) { click_cell_of(w, list, x, y); }
  static void double_click_cell(Column_editor_window& w, int list, int x, int y) {
    Editor_list_grid& grid = w.grid(list);
    const sheet_grid::Rect r = sheet_grid::cell_rect(w.table_of(list), grid.view(), x, y);
    const POINT at = on_screen(grid.m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
    kavra_test::wait_out_double_click(at);
    INPUT in[5] = {kavra_test::mouse_input(at, MOUSEEVENTF_MOVE), kavra_test::mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                   kavra_test::mouse_input(at, MOUSEEVENTF_LEFTUP), kavra_test::mouse_input(at, MOUSEEVENTF_LEFTDOWN),
                   kavra_test::mouse_input(at, MOUSEEVENTF_LEFTUP)};
    ::SendInput(5, in, sizeof(INPUT));
    pump_for(200);
    kavra_test::wait_out_double_click(POINT{-10000, -10000});
  }
};

}  // namespace

// Setup's editor: two lists side by side and no property list; a double
// click on a Visible cell hides the column, "Only visible" lists the shown
// ones, "Up" and "Down" swap among them past hidden ones, ">" puts a template
// after the chosen shown column, "<" removes the chosen column, a width typed
// in its cell goes into it, and Ok writes it all into the presentation.
TEST_F(Simple_editor_window, ItsListsHideMoveAddAndRemoveColumnsThatOkApplies) {
  const int outcome = run([&](Column_editor_window& w) {
    char name[64]{};
    ::GetClassNameA(w.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "ColumnEditorDialog");
    ::GetWindowTextA(w.m_hWnd, name, sizeof name);
    EXPECT_STREQ(name, "Setup");
    RECT outer{};
    ::GetWindowRect(w.m_hWnd, &outer);
    EXPECT_EQ(outer.right - outer.left, 700);
    EXPECT_EQ(outer.bottom - outer.top, 400);
    EXPECT_EQ(::GetDlgItem(w.m_hWnd, ep::property_list), nullptr);
    EXPECT_EQ(w.controls().find(ep::splitter), nullptr);
    EXPECT_EQ(client_place(::GetDlgItem(w.m_hWnd, ep::column_list)).left, 170);
    EXPECT_EQ(listed(w), "Name,Start,Finish,Duration");

    kernel::iTable_spreadsheet& columns = w.table_of(ep::column_list);
    const int visible = columns.find_column("col_visible") + 1;
    double_click_cell(w, ep::column_list, visible, 2);
    EXPECT_EQ(listed(w), "Name,Start-,Finish,Duration");
    // from the keyboard: Space ticks or clears the Visible cell
    click_cell(w, ep::column_list, 1, 1);
    ASSERT_EQ(visible, 5);  // caption, first expression, width, type, visible
    for (int i = 1; i < visible; ++i) kavra_test::press({VK_RIGHT});
    kavra_test::press({VK_DOWN});
    kavra_test::press({VK_DOWN});
    pump_for(200);
    kavra_test::press({VK_SPACE});
    pump_for(200);
    EXPECT_EQ(listed(w), "Name,Start-,Finish-,Duration");
    kavra_test::press({VK_SPACE});
    pump_for(200);
    EXPECT_EQ(listed(w), "Name,Start-,Finish,Duration");

    click_control(w, ep::only_visible);
    EXPECT_TRUE(w.controls().find(ep::only_visible)->IsActive());
    EXPECT_EQ(listed(w), "Name,Finish,Duration");
    click_cell(w, ep::column_list, 1, 1);
    click_control(w, ep::up);  // the first shown row goes no higher
    EXPECT_EQ(listed(w), "Name,Finish,Duration");
    click_control(w, ep::down);  // past the hidden Start
    EXPECT_EQ(listed(w), "Finish,Name,Duration");

    // T1 after the chosen shown column, Name
    click_cell(w, ep::template_list, 1, 1);
    ASSERT_EQ(w.selected_template(), 0);
    click_cell(w, ep::column_list, 1, 2);
    click_control(w, ep::add_template);
    EXPECT_EQ(listed(w), "Finish,Name,T1,Duration");
    // "<" removes the chosen column
    click_cell(w, ep::column_list, 1, 4);
    click_control(w, ep::copy_column);
    EXPECT_EQ(listed(w), "Finish,Name,T1");
    EXPECT_EQ(w.editor().column_templates()->columns.size(), 2u);  // no template was made
    // Delete in the template list removes the chosen template
    click_cell(w, ep::template_list, 1, 2);
    kavra_test::press({VK_DELETE});
    pump_for(200);
    ASSERT_EQ(w.table_of(ep::template_list).row_count(), 1);
    EXPECT_EQ(text_of(w.table_of(ep::template_list).cell(0, 0)), "T1");
    EXPECT_EQ(listed(w), "Finish,Name,T1");

    // a width typed into Name's width cell
    const int width = columns.find_column("col_width") + 1;
    click_cell(w, ep::column_list, width, 2);
    kavra_test::type_characters(L"3000");
    pump_for(100);
    kavra_test::press({VK_RETURN});
    pump_for(200);
    int kind = 0;
    EXPECT_EQ(w.editor().column_property(2, "Width", -1, kind).to_long(), 3000);

    click_control(w, ep::only_visible);
    EXPECT_EQ(listed(w), "Finish,Start-,Name,T1");
    if (auto pixels = pixel_test::screen_pixels(w.m_hWnd)) {
      const char* dir = std::getenv("KAVRA_ARTIFACTS");
      EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                     std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/simple-column-editor.png"));
    }
    click_control(w, ep::ok);
    EXPECT_EQ(w.result(), 1);
  });
  EXPECT_EQ(outcome, column_editor_outcome::columns);
  EXPECT_EQ(stored_order(), "Finish,Start-,Name,T1");
  ASSERT_NE(stored(), nullptr);
  EXPECT_EQ(stored()->columns.at(2).width, 3000);
}

TEST_F(Simple_editor_window, CancelEscapeAndClosingChangeNothing) {
  struct Case {
    const char* how;
    std::function<void(Column_editor_window&)> end;
  };
  const Case cases[] = {
      {"Cancel", [](Column_editor_window& w) { click_control_of(w, ep::cancel); }},
      {"Escape in a list",
       [](Column_editor_window& w) {
         click_cell_of(w, ep::column_list, 1, 1);
         kavra_test::press({VK_ESCAPE});
         pump_for(150);
       }},
      {"closing the window", [](Column_editor_window& w) { ::SendMessageA(w.m_hWnd, WM_CLOSE, 0, 0); }},
  };
  for (const Case& c : cases) {
    const int outcome = run([&](Column_editor_window& w) {
      click_cell_of(w, ep::column_list, 1, 2);
      click_control_of(w, ep::copy_column);
      click_control_of(w, ep::down);
      EXPECT_EQ(listed(w), "Name,Duration,Finish") << c.how;
      c.end(w);
      EXPECT_EQ(w.result(), 0) << c.how;
    });
    EXPECT_EQ(outcome, column_editor_outcome::none) << c.how;
    EXPECT_EQ(stored_order(), "Name,Start,Finish,Duration") << c.how;
  }
}

// A size below 680 x 350 lays the window out as 680 x 350; a move keeps the
// layout as it is.
TEST_F(Simple_editor_window, AResizeLaysOutByTheEdgesAndNeverBelowTheLeast) {
  run([&](Column_editor_window& w) {
    HWND templates = ::GetDlgItem(w.m_hWnd, ep::template_list);
    HWND columns = ::GetDlgItem(w.m_hWnd, ep::column_list);
    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 900, 500, SWP_NOMOVE | SWP_NOZORDER);
    pump_for(100);
    EXPECT_EQ(client_place(templates).right, 10 + 180);
    EXPECT_EQ(client_place(columns).left, 180 + 30);
    EXPECT_EQ(client_place(columns).bottom, 30 + 500 - 110);
    EXPECT_EQ(w.controls().find(ep::only_visible)->GetRect(), (Vc_rect{810, 90, 880, 107}));
    EXPECT_EQ(w.stored_size().cx, 900);

    ::SetWindowPos(w.m_hWnd, nullptr, 0, 0, 600, 300, SWP_NOMOVE | SWP_NOZORDER);
    pump_for(100);
    EXPECT_EQ(client_place(columns).left, 136 + 30);
    EXPECT_EQ(client_place(columns).right - client_place(columns).left, 680 - 136 - 130);
    EXPECT_EQ(w.controls().find(ep::ok)->GetRect(), (Vc_rect{310, 290, 380, 307}));

    // moved, the same size: nothing is laid out again
    w.controls().find(ep::ok)->SetRect(Vc_rect{1, 1, 2, 2});
    RECT now{};
    ::GetWindowRect(w.m_hWnd, &now);
    ::SetWindowPos(w.m_hWnd, nullptr, now.left + 5, now.top + 5, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    ::MoveWindow(w.m_hWnd, now.left + 10, now.top + 10, now.right - now.left, now.bottom - now.top, TRUE);
    pump_for(100);
    EXPECT_EQ(w.controls().find(ep::ok)->GetRect(), (Vc_rect{1, 1, 2, 2}));
    ::SendMessageA(w.m_hWnd, WM_CLOSE, 0, 0);  // Cancel lies below the client area
  });
}

namespace {

// What a thread timer does with the preset name dialog once it shows.
std::function<void(HWND)> g_on_name_dialog;

BOOL CALLBACK find_name_dialog(HWND hwnd, LPARAM out) {
  char caption[32]{};
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  if (std::string(caption) != "Preset Name" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK act_on_name_dialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_name_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  std::function<void(HWND)> act = std::move(g_on_name_dialog);
  g_on_name_dialog = nullptr;
  if (act) act(dialog);
}

// Clicks a button that opens the preset name dialog, which gets the name typed and OK.
void save_as(Column_editor_window& w, int button, const char* name, std::string* proposed = nullptr) {
  g_on_name_dialog = [name, proposed](HWND dialog) {
    char text[64]{};
    ::GetDlgItemTextA(dialog, IDC_PRESET_NAME_EDIT, text, sizeof text);
    if (proposed) *proposed = text;
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME_EDIT, name);
    ::SendMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_name_dialog);
  click_control_of(w, button);
  ::KillTimer(nullptr, timer);
}

}  // namespace

// Setup's presets: Save without a name asks one (proposing "Initial"), an
// empty name is refused with its reason, a preset saved and then cancelled
// leaves no trace, one saved before Ok is offered the next time, and Delete
// drops it.
TEST_F(Simple_editor_window, PresetsSavedThenCancelledLeaveNoTraceAndSavedBeforeOkStay) {
  std::string proposed;
  std::vector<std::string> listed;
  std::string refusal;
  run([&](Column_editor_window& w) {
    save_as(w, ep::save, "", &proposed);
    refusal = w.said();
    save_as(w, ep::save_as, "short");
    listed = w.editor().preset_names();
    EXPECT_EQ(w.preset_combo()->GetText(), "short");
    click_control_of(w, ep::cancel);
  });
  EXPECT_EQ(proposed, "Initial");
  EXPECT_FALSE(refusal.empty());
  EXPECT_EQ(listed, std::vector<std::string>{"short"});
  run([&](Column_editor_window& w) {
    EXPECT_TRUE(w.editor().preset_names().empty()) << "the cancelled save left nothing";
    click_cell_of(w, ep::column_list, 1, 2);
    click_control_of(w, ep::copy_column);  // Start goes
    save_as(w, ep::save_as, "short");
    click_control_of(w, ep::ok);
  });
  EXPECT_EQ(stored_order(), "Name,Finish,Duration");
  run([&](Column_editor_window& w) {
    listed = w.editor().preset_names();
    w.preset_combo()->SetText("short");
    click_control_of(w, ep::delete_preset);
    EXPECT_TRUE(w.editor().preset_names().empty());
    EXPECT_EQ(w.preset_combo()->GetText(), "");
    click_control_of(w, ep::ok);
  });
  EXPECT_EQ(listed, std::vector<std::string>{"short"});
  run([&](Column_editor_window& w) {
    EXPECT_TRUE(w.editor().preset_names().empty()) << "deleted before Ok";
    click_control_of(w, ep::cancel);
  });
}


// Setup's type cells drop the cell types: the one taken goes into the column
// and Ok stores it.
TEST_F(Simple_editor_window, ATypeCellDropsTheCellTypesAndTheOneTakenReachesTheColumnOnOk) {
  int types = 0;
  std::string shown;
  const int outcome = run([&](Column_editor_window& w) {
    kernel::iTable_spreadsheet& columns = w.table_of(ep::column_list);
    const int type = columns.find_column("col_type") + 1;
    ASSERT_GT(type, 0);
    click_cell_of(w, ep::column_list, type, 2);  // Start's type cell
    with_drop_down(
        [&] {
          kavra_test::type_characters(L"D");
          pump_for(50);
        },
        [&](Editor_drop_down& list) {
          types = list.table().row_count();
          kavra_test::type_characters(L"A");
          kavra_test::press({VK_RETURN});
        });
    int kind = 0;
    shown = text_of(columns.cell(1, type - 1));
    EXPECT_EQ(std::string(w.editor().column_property(1, "Type", -1, kind).to_string().c_str()), "DATE");
    click_control_of(w, ep::ok);
  });
  EXPECT_EQ(outcome, column_editor_outcome::columns);
  EXPECT_EQ(types, 21);
  EXPECT_EQ(shown, "DATE");
  ASSERT_NE(stored(), nullptr);
  EXPECT_EQ(stored()->columns.at(1).type, Cell_type::date);
  EXPECT_EQ(stored()->columns.at(0).type, Cell_type::text);
}
