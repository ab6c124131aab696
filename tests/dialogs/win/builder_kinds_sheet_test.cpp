// The sample's data grid on a page under Wine: built from the stored
// definition over the road, a text typed into a cell goes to the road
// through the control's target in one undoable step, and a target the store
// refuses keeps the cell's editor open with the store's message.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/zoZE010/vq_number.h"
#include "spreadsheet/grid/win/data_grid.h"
#include "spreadsheet/grid/win/sheet_list_box.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/window_png.h"

namespace {

using win_test::pump;
using dialog_test::Test_document;

class Sheet_page : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                               420, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
  }
  void TearDown() override {
    page.reset();
    builder.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  static void key(WORD vk) {
    HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, vk, 1);
    ::PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  static void type(const char* text) {
    // each to the window that has the focus when it comes
    for (const char* c = text; *c; ++c) {
      ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
      pump();
    }
  }
  void click(Data_grid& grid, int x, int y) {
    const auto r = sheet_grid::cell_rect(*grid.sheet(), grid.view(), x, y);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  }
  kernel::qItem* road() { return store->GetQItem("Road"); }
  std::size_t undo_count() const { return thread->store_state->undo_count(); }

  Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
  std::unique_ptr<Dialog_controls_builder> builder;
};

TEST_F(Sheet_page, TheSamplesSheetRenamesTheRoadInOneUndoableStep) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectSheet");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Sheet", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 600, 380);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(road());
  settle();
  auto* grid = dynamic_cast<Data_grid*>(page->GetControlsBuilder().FindControlByName("NameSheet"));
  ASSERT_NE(grid, nullptr) << page->last_error();
  ASSERT_TRUE(grid->m_hWnd);
  const std::string old_name = road()->get_property_str("Name");
  const std::size_t undo_before = undo_count();
  click(*grid, 2, 3);
  type("Ring road, east");
  EXPECT_EQ(road()->get_property_str("Name"), old_name) << "nothing is written while typing";
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none) << grid->refusal();
  EXPECT_EQ(road()->get_property_str("Name"), "Ring road, east");
  EXPECT_EQ(grid->sheet()->GetCellValue(2, 3).to_string(), "Ring road, east");
  EXPECT_EQ(undo_count(), undo_before + 1);
  thread->undo();
  settle();
  EXPECT_EQ(road()->get_property_str("Name"), old_name);
}

TEST_F(Sheet_page, ATargetTheStoreRefusesKeepsTheEditorWithItsMessage) {
  Control_definition d;
  d.kind = 100;
  d.id = 7;
  d.left = 4;
  d.top = 4;
  d.right = 400;
  d.bottom = 300;
  d.target_expression = "self.NoSuchMember";
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&host);
  builder->SetOwnerServer(road_item.get());
  ASSERT_NE(find_builder_kind(100), nullptr);
  CFitDlgControl* made = find_builder_kind(100)(d, host, *builder);
  auto* grid = dynamic_cast<Data_grid*>(made);
  ASSERT_NE(grid, nullptr);
  grid->link(road_item.get(), 0, 0);
  pump();
  const std::string old_name = road()->get_property_str("Name");
  const std::size_t undo_before = undo_count();
  click(*grid, 1, 1);
  type("x");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_TRUE(::IsWindowVisible(grid->editor()));
  EXPECT_FALSE(grid->refusal().empty());
  EXPECT_TRUE(grid->sheet()->GetCellValue(1, 1).IsEmpty());
  EXPECT_EQ(undo_count(), undo_before);
  EXPECT_EQ(road()->get_property_str("Name"), old_name);
  key(VK_ESCAPE);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
}

TEST_F(Sheet_page, TheKernelRebindsTheGridToAnotherItemAndTypedTextGoesThere) {
  Control_definition d;
  d.kind = 100;
  d.id = 8;
  d.right = 400;
  d.bottom = 300;
  d.target_expression = "self.Name";
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&host);
  builder->SetOwnerServer(road_item.get());
  auto* grid = dynamic_cast<Data_grid*>(find_builder_kind(100)(d, host, *builder));
  ASSERT_NE(grid, nullptr);
  grid->link(road_item.get(), 0, 0);
  grid->SetDocument(&document);
  click(*grid, 1, 1);  // takes the focus: known to the kernel by its sheet
  kernel::qItem* location = store->GetQItem("L1");
  ASSERT_NE(location, nullptr);
  const std::string road_name = road()->get_property_str("Name");
  kernel::spreadsheet_interface->rebind_item(grid->sheet(), location);
  type("North end");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none) << grid->refusal();
  EXPECT_EQ(location->get_property_str("Name"), "North end");
  EXPECT_EQ(road()->get_property_str("Name"), road_name);
}

// A dialog's data grid of its own cells enters data: Enter in a cell's
// editor writes the target and goes on to the next cell, and Insert makes a
// row at the selection, the rows below moving down.
TEST_F(Sheet_page, ADataGridOfItsOwnCellsGoesOnToTheNextCellAndInsertMakesARow) {
  Control_definition d;
  d.kind = 100;
  d.id = 10;
  d.right = 400;
  d.bottom = 300;
  d.target_expression = "self.Name";
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&host);
  builder->SetOwnerServer(road_item.get());
  auto* grid = dynamic_cast<Data_grid*>(find_builder_kind(100)(d, host, *builder));
  ASSERT_NE(grid, nullptr);
  grid->link(road_item.get(), 0, 0);
  grid->SetDocument(&document);
  EXPECT_TRUE(grid->data_entry());
  ASSERT_NE(grid->row_editor(), nullptr);
  kernel::iSpreadsheet& sheet = *grid->sheet();
  click(*grid, 1, 2);
  type("North end");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none) << grid->refusal();
  EXPECT_EQ(road()->get_property_str("Name"), "North end");
  EXPECT_EQ(sheet.GetCellValue(1, 2).to_string(), "North end");
  EXPECT_EQ(sheet.GetSelectionFocusedX(0), 2);
  EXPECT_EQ(sheet.GetSelectionFocusedY(0), 2);
  EXPECT_EQ(grid->cells().column(), 1);
  EXPECT_EQ(grid->cells().row(), 1);
  key(VK_INSERT);
  EXPECT_TRUE(sheet.GetCellValue(1, 2).IsEmpty());
  EXPECT_EQ(sheet.GetCellValue(1, 3).to_string(), "North end");
  EXPECT_EQ(sheet.GetActiveRangeBottom(), 11);
  key(VK_DELETE);
  EXPECT_EQ(sheet.GetCellValue(1, 2).to_string(), "North end");
  EXPECT_EQ(sheet.GetActiveRangeBottom(), 10);
}

// A sheet whose stop-edit handler reads "UserInput" as its Basic would.
struct Reading_sheet : kernel::iSpreadsheet {
  Viz_interpreter* basic = nullptr;
  std::vector<std::string> read;
  int OnStopEdit(int, int, const variant&) override {
    Store_vm vm(*basic);
    basic_value* v = Store_vm_commander(vm).get_variable_ptr(vm_names::user_input);
    read.push_back(v ? v->to_string() : "(none)");
    return 0;
  }
};

TEST_F(Sheet_page, TheSheetsHandlerReadsTheValueAsUserInputAndTheOldValueComesBack) {
  Reading_sheet sheet;
  sheet.basic = &basic->interpreter();
  Store_vm vm(basic->interpreter());
  Store_vm_commander(vm).set_value(vm_names::user_input, variant("earlier"));
  CSpreadsheetGrid grid;
  ASSERT_TRUE(grid.Create(WS_VISIBLE, RECT{0, 0, 400, 300}, &host, 9));
  grid.SetDocument(&document);
  grid.SetSpreadsheet(&sheet);
  ::SetFocus(grid.m_hWnd);
  pump();
  type("typed");
  key(VK_RETURN);
  EXPECT_EQ(sheet.read, std::vector<std::string>{"typed"});
  basic_value* after = Store_vm_commander(vm).get_variable_ptr(vm_names::user_input);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(after->to_string(), "earlier");
}

// The step that commits open editors before a command: the typed text goes
// to the target, and the edit of an auto-start cell goes on where it was.
TEST_F(Sheet_page, CommittingBeforeACommandWritesTheCellAndTheEditGoesOn) {
  Control_definition d;
  d.kind = 100;
  d.id = 10;
  d.right = 400;
  d.bottom = 300;
  d.target_expression = "self.Name";
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&host);
  builder->SetOwnerServer(road_item.get());
  auto* grid = dynamic_cast<Data_grid*>(find_builder_kind(100)(d, host, *builder));
  ASSERT_NE(grid, nullptr);
  grid->link(road_item.get(), 0, 0);
  grid->SetDocument(&document);
  grid->sheet()->GetColumnAttribs(1, true)->SetAutoStartEdit(true);
  click(*grid, 1, 1);
  type("Bypass");
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  EXPECT_EQ(flush_edited_data(2), 2);
  EXPECT_EQ(road()->get_property_str("Name"), "Bypass");
  int x = 0, y = 0;
  EXPECT_TRUE(grid->IsEditingCell(x, y)) << grid->refusal();
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(::GetFocus(), grid->editor());
  EXPECT_EQ(grid->last_edit_caret(), 6);
  // Nothing typed since: the next flush writes nothing and the edit still goes on.
  const std::size_t undo_before = undo_count();
  flush_edited_data(3);
  EXPECT_EQ(undo_count(), undo_before);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  key(VK_ESCAPE);
}

// A sheet grid takes its user-operations level from the definition's flags.
TEST_F(Sheet_page, ASheetGridsUserOperationsComeFromItsDefinitionsFlags) {
  builder = std::make_unique<Dialog_controls_builder>();
  builder->SetParentWindow(&host);
  const struct {
    std::uint32_t flags;
    int level;
  } cases[] = {{0, 0}, {0x800, 1}, {0x1000, 2}, {0x1800, 2}};
  int id = 20;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.flags);
    Control_definition d;
    d.kind = 62;
    d.id = ++id;
    d.right = 200;
    d.bottom = 100;
    d.flags = c.flags;
    d.value_expression = "0";
    auto* grid = dynamic_cast<CSpreadsheetGrid*>(find_builder_kind(62)(d, host, *builder));
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->user_operations(), c.level);
  }
}

}  // namespace

namespace {

// Keys for the list once it shows, from a timer of this thread, and the
// picture of the grid with the list open.
std::vector<WPARAM> g_list_keys;
bool g_list_seen = false;
HWND g_grid_window = nullptr;
int g_ticks_open = 0;
void CALLBACK drive_list(HWND, UINT, UINT_PTR, DWORD) {
  CSheetListBox* open = CSheetListBox::open_list();
  if (!open || !::IsWindowVisible(open->hwnd())) return;
  // a list the keys did not close goes after a while, so that the test ends
  if (g_list_seen) {
    if (++g_ticks_open > 30) ::PostMessageA(open->list(), WM_KEYDOWN, VK_ESCAPE, 0);
    return;
  }
  g_list_seen = true;
  RECT g{}, l{}, all{};
  ::GetWindowRect(g_grid_window, &g);
  ::GetWindowRect(open->hwnd(), &l);
  ::UnionRect(&all, &g, &l);
  Memory_dc picture(all.right - all.left, all.bottom - all.top);
  picture.fill(RGB(255, 255, 255));
  auto shown = pixel_test::screen_pixels(g_grid_window);
  ::BitBlt(picture.dc(), g.left - all.left, g.top - all.top, shown->width(), shown->height(), shown->dc(), 0, 0,
           SRCCOPY);
  Memory_dc list(l.right - l.left, l.bottom - l.top);
  ::PrintWindow(open->hwnd(), list.dc(), 0);
  ::PrintWindow(open->list(), list.dc(), PW_CLIENTONLY);
  ::BitBlt(picture.dc(), l.left - all.left, l.top - all.top, list.width(), list.height(), list.dc(), 0, 0, SRCCOPY);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  png_test::save_png(picture.dc(), picture.width(), picture.height(),
                     std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/data-grid-list.png");
  for (WPARAM k : g_list_keys) ::PostMessageA(open->list(), WM_KEYDOWN, k, 0);
}

// The sample's data grid over the road's resources: a row per resource with
// the definition's columns, sensors held for the rows in view only, a rate
// typed into a cell written in one undoable step, and a resource added to
// the road a row more.
TEST_F(Sheet_page, TheSamplesDataGridListsTheResourcesAndWritesATypedRate) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ResourceDataGrid");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Resources", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 600, 380);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(road());
  settle();
  auto* grid = dynamic_cast<Data_grid*>(page->GetControlsBuilder().FindControlByName("ResourceDataGrid"));
  ASSERT_NE(grid, nullptr) << page->last_error();
  sheet_grid::Data_grid_sheet* sheet = grid->bound_sheet();
  ASSERT_NE(sheet, nullptr);
  const int resources = road()->get_collection("Resources")->GetItemsNo();
  ASSERT_GE(resources, 3);
  EXPECT_EQ(sheet->row_count(), resources) << grid->rows_error();
  EXPECT_EQ(sheet->GetColumnName(1), "Name");
  EXPECT_EQ(sheet->GetColumnName(4), "Rate");
  ::UpdateWindow(grid->m_hWnd);
  // painted: the rows in view hold one sensor a column, no more
  EXPECT_GT(sheet->shown_row_count(), 0);
  EXPECT_LE(sheet->shown_row_count(), resources);
  EXPECT_EQ(sheet->sensors_in_use(), static_cast<std::size_t>(sheet->shown_row_count() * sheet->column_count()));
  kernel::qItem* first = sheet->row_item(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(grid->GetCellText(1, 1), first->get_property_str("Name"));
  {
    // the names show in their cells
    ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pump();
    auto pixels = pixel_test::screen_pixels(grid->m_hWnd);
    const auto r = sheet_grid::cell_rect(*sheet, grid->view(), 1, 1);
    EXPECT_GT(pixel_test::count_dark(*pixels, Vu_rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}), 5);
    const char* dir = std::getenv("KAVRA_ARTIFACTS");
    EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(),
                                   std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/data-grid.png"));
  }
  const std::size_t undo_before = undo_count();
  click(*grid, 4, 1);
  type("77");
  key(VK_RETURN);
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none) << grid->refusal();
  EXPECT_DOUBLE_EQ(first->get_property_num("Rate"), 77.0);
  EXPECT_EQ(undo_count(), undo_before + 1);
  settle();
  EXPECT_EQ(grid->GetCellText(4, 1).substr(0, 2), "77");
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qItem* added = road()->get_collection("Resources")->CreateNewElement("R_Added");
    store->set_property(*added, "Name", kernel::Property_value(std::string("Added crane")));
  }
  thread->commit_transaction(true, false);
  settle();
  EXPECT_EQ(sheet->row_count(), resources + 1);
  // the calendar, a reference, drops the list of the calendars
  EXPECT_EQ(sheet->GetColumnAttribs(5, false)->GetCellKind(), kernel::sheet_kind_list);
  kernel::qItem* calendar = first->get_property_item("Calendar");
  ASSERT_NE(calendar, nullptr);
  g_grid_window = grid->m_hWnd;
  g_list_keys = {VK_DOWN, VK_RETURN};
  g_list_seen = false;
  g_ticks_open = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &drive_list);
  ASSERT_NE(timer, 0u);
  click(*grid, 5, 1);  // a press on the focused list cell would open it already
  if (!g_list_seen) ::SendMessageA(grid->m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);  // Alt+Down
  ::KillTimer(nullptr, timer);
  settle();
  EXPECT_TRUE(g_list_seen);
  EXPECT_LE(g_ticks_open, 30) << "the list did not take the choice";
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_TRUE(grid->refusal().empty()) << grid->refusal();
  EXPECT_EQ(first->get_property_item("Calendar"), calendar);
  EXPECT_EQ(grid->GetCellText(5, 1), calendar->GetDisplayText());
}

// Insert and Delete in the sample's resource grid make and delete the road's
// resources: a new resource before the selected row's, the selected row's
// resource deleted from the store, each one undoable step, the rows
// following the collection at once.
TEST_F(Sheet_page, TheResourceDataGridsInsertAndDeleteMakeAndDeleteResourcesInOneUndoableStepEach) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ResourceDataGrid");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Resources", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 600, 380);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(road());
  settle();
  auto* grid = dynamic_cast<Data_grid*>(page->GetControlsBuilder().FindControlByName("ResourceDataGrid"));
  ASSERT_NE(grid, nullptr) << page->last_error();
  sheet_grid::Data_grid_sheet* sheet = grid->bound_sheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_NE(grid->row_editor(), nullptr);
  kernel::qCollection* resources = road()->get_collection("Resources");
  const int count = resources->GetItemsNo();
  ASSERT_GE(count, 3);
  const kernel::qItem_ptr second(sheet->row_item(2));
  ASSERT_TRUE(second);
  const std::size_t undo_before = undo_count();

  click(*grid, 1, 2);
  key(VK_INSERT);
  settle();
  EXPECT_TRUE(grid->row_edit_error().empty()) << grid->row_edit_error();
  ASSERT_EQ(resources->GetItemsNo(), count + 1);
  EXPECT_EQ(sheet->row_count(), count + 1);
  EXPECT_EQ(resources->GetItemPos(*second), 2) << "the new resource comes before the selected row's";
  kernel::qItem* made = sheet->row_item(2);
  ASSERT_NE(made, nullptr);
  EXPECT_NE(made, second.get());
  EXPECT_EQ(sheet->row_item(3), second.get());
  EXPECT_EQ(grid->cells().row(), 1) << "the new row is the current one";
  EXPECT_EQ(undo_count(), undo_before + 1);
  thread->undo();
  settle();
  EXPECT_EQ(resources->GetItemsNo(), count);
  EXPECT_EQ(sheet->row_count(), count);
  EXPECT_EQ(sheet->row_item(2), second.get());

  click(*grid, 1, 2);
  key(VK_DELETE);
  settle();
  EXPECT_TRUE(grid->row_edit_error().empty()) << grid->row_edit_error();
  EXPECT_TRUE(second->is_deleted());
  EXPECT_EQ(resources->GetItemsNo(), count - 1);
  EXPECT_EQ(sheet->row_count(), count - 1);
  EXPECT_NE(sheet->row_item(2), second.get());
  EXPECT_EQ(undo_count(), undo_before + 1) << "the insert was taken back";
  thread->undo();
  settle();
  EXPECT_FALSE(second->is_deleted());
  EXPECT_EQ(sheet->row_count(), count);
  EXPECT_EQ(sheet->row_item(2), second.get());

  // while a cell is edited the keys are the editor's
  click(*grid, 1, 1);
  type("x");
  key(VK_DELETE);
  EXPECT_EQ(sheet->row_count(), count);
  key(VK_ESCAPE);
}

// The sample's activity data grid, whose columns carry presentation code:
// the duration in its format, a milestone check that Space toggles through
// its destination in one undoable step, and a location list of the row's
// project from which the choice is written.
TEST_F(Sheet_page, TheActivityDataGridShowsFormatsChecksAndListsOfItsPresentation) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ActivityDataGrid");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Activities", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 600, 380);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(road());
  settle();
  auto* grid = dynamic_cast<Data_grid*>(page->GetControlsBuilder().FindControlByName("ActivityDataGrid"));
  ASSERT_NE(grid, nullptr) << page->last_error();
  sheet_grid::Data_grid_sheet* sheet = grid->bound_sheet();
  ASSERT_NE(sheet, nullptr);
  ASSERT_GE(sheet->row_count(), 2) << grid->rows_error();
  ASSERT_EQ(grid->columns().size(), 4u);
  EXPECT_EQ(grid->columns()[1].control_format, "0.00");
  EXPECT_EQ(grid->columns()[3].value_kind, sheet_grid::column_kind::check);
  ::UpdateWindow(grid->m_hWnd);
  kernel::qItem* first = sheet->row_item(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(grid->GetCellText(2, 1), vq_number(first->get_property_num("Duration")).GetFormattedNumber("0.00").str());

  // the check: a click moves there and toggles it, Space toggles it back,
  // each through the column's destination in one undoable step
  ASSERT_EQ(sheet->GetColumnAttribs(4, false)->GetCellKind(), kernel::sheet_kind_check);
  const std::int32_t kind = first->get_property_i32("Kind");
  const std::size_t undo_before = undo_count();
  click(*grid, 4, 1);
  EXPECT_TRUE(grid->refusal().empty()) << grid->refusal();
  EXPECT_EQ(first->get_property_i32("Kind"), kind == 1 ? 0 : 1);
  EXPECT_EQ(undo_count(), undo_before + 1);
  settle();
  EXPECT_EQ(sheet->GetCellValue(4, 1).to_long() != 0, kind != 1);
  key(VK_SPACE);
  EXPECT_EQ(first->get_property_i32("Kind"), kind);
  EXPECT_EQ(undo_count(), undo_before + 2);

  // the location: the list of the row's project's locations
  ASSERT_EQ(sheet->GetColumnAttribs(3, false)->GetCellKind(), kernel::sheet_kind_list);
  kernel::qItem* where = first->get_property_item("Location");
  ASSERT_NE(where, nullptr);
  const kernel::qCollection* locations = where->get_property_item("Project")->get_collection("Locations");
  ASSERT_NE(locations, nullptr);
  // the list starts at the row's location: the one after it is taken
  const std::int32_t at = locations->GetItemPos(*where);
  ASSERT_LT(at, locations->GetItemsNo() - 1);
  kernel::qItem* next = locations->GetItemAtPos(at + 1);
  g_grid_window = grid->m_hWnd;
  g_list_keys = {VK_DOWN, VK_RETURN};
  g_list_seen = false;
  g_ticks_open = 0;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &drive_list);
  ASSERT_NE(timer, 0u);
  click(*grid, 3, 1);
  if (!g_list_seen) ::SendMessageA(grid->m_hWnd, WM_SYSKEYDOWN, VK_DOWN, 0x20000001);  // Alt+Down
  ::KillTimer(nullptr, timer);
  settle();
  EXPECT_TRUE(g_list_seen);
  EXPECT_LE(g_ticks_open, 30) << "the list did not take the choice";
  EXPECT_TRUE(grid->refusal().empty()) << grid->refusal();
  EXPECT_EQ(first->get_property_item("Location"), next)
      << first->get_property_item("Location")->GetDisplayText() << " was " << where->GetDisplayText() << ", of "
      << locations->GetItemsNo();
}

}  // namespace
