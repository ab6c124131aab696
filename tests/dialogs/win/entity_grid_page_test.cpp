// Entity grids on pages built from the sample's stored definitions under
// Wine: the grids list the page item's collections, "GetGrid" finds one by
// its name, a tree row opens with the mouse and keys, and the sample's
// resource grid and lists page as they show are kept as pictures.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/static_control.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/page_basic_commands.h"
#include "dialogs/win/property_explorer.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/entity_factory_column.h"
#include "grids/entity/win/entity_grid_control.h"
#include "grids/entity/win/grid_focus.h"
#include "platform/kernel/basic/basic_object.h"
#include "platform/kernel/basic/basic_value.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/kernel/transactions/store_server.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using win_test::pump;

using dialog_test::Test_document;

// Pages are built from stored dialog definitions inside a real top-level window and then driven by
// messages, screen input or their Basic objects, with the results read back from the grid, the
// store and the screen. A page test fills `page`, shows an item, calls settle() and fetches its
// grids by control name; the panel and explorer tests make their own windows over the same
// document. The page, the document and the windows all lean on the store that the base class sets
// up. The kernel's focus_activator is shared by the whole process, so a test that changes it has
// to put it back.
class Entity_grid_page : public dialog_test::Served_services {
protected:
  // The base comes first because `basic` and `store` are its members; ASSERT_NO_FATAL_FAILURE
  // leaves here if it failed, before either is used. The window is visible and brought to the
  // front since some tests send real mouse and key input, which goes to what is on the screen and
  // has the focus.
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                               420, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    // The window is made with the plain Windows call and then handed to `host`, so pages can take
    // it as their parent CWnd. TearDown has to detach the handle again before it destroys the
    // window.
    host.Attach(h);
    ::SetForegroundWindow(h);
  }
  // The order matters: the page's window is a child of the host's and its controls show items of
  // the store, so the page goes first, then the window, then the base with the store. Detach gives
  // null if SetUp stopped before Attach, and then nothing is destroyed.
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  // Does the idle work by hand, as no program loop runs in a test, and then handles the messages
  // waiting in the queue. Expressions are evaluated again in the idle step, so a test reads the
  // controls after this call, not straight after ShowItem or a change to the store.
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  // The names are those of the sample's items, such as "Road" or "A11". The item belongs to the
  // store and is not to be freed.
  kernel::qItem* item(const char* name) { return store->GetQItem(name); }

  Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

// The same grid is reached in two ways, through the page's controls and through the page's Basic
// object. Calls made on the Basic side are checked on the C++ side: five rows, three while the
// filter holds, five again once it is lifted.
TEST_F(Entity_grid_page, TheSamplesResourceGridIsFoundByGetGridAndKeptAsAPicture) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectResources");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Resources", "Target");
  // The order all the page tests follow: document and definition id, then the window, then the
  // item, then settle(). The item has to be shown before the columns are checked, because one
  // column's type is worked out from it.
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 640, 360);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(item("Road"));
  settle();
  // The control found by name is the framed host window, not the grid itself; entity_grid_of gives
  // the grid inside it.
  auto* shown = entity_grid_of(page->GetControlsBuilder().FindControlByName("ResourceGrid"));
  ASSERT_NE(shown, nullptr) << page->last_error();
  EXPECT_TRUE(shown->factory().load_report().ok());
  EXPECT_EQ(shown->factory().GetRowNumber(), 5);
  ASSERT_NE(shown->factory().columns().at(4), nullptr);
  EXPECT_EQ(shown->factory().columns().at(4)->Type, column_type::reference)
      << "the calendar's type is derived once the page shows its item";
  EXPECT_TRUE(shown->grid().GetItem(4, 0)->HasDropDown());

  std::shared_ptr<Basic_object> object = make_page_basic_object(*page, "Resources");
  // Written in small letters on purpose of the check: the control is called "ResourceGrid", so the
  // lookup by name must not depend on case.
  std::vector<basic_value> args{basic_value::from_string("resourcegrid")};
  basic_value result;
  ASSERT_TRUE(object->call_method("GetGrid", args, result));
  ASSERT_TRUE(result.is_object());
  basic_value count;
  ASSERT_TRUE(result.object()->get_property("Count", count));
  EXPECT_EQ(count.to_int(), 5);
  std::vector<basic_value> none{basic_value::from_string("NoSuchGrid")};
  // An unknown name makes the call itself fail instead of giving an empty object. The grid object
  // used below is read from `result` after this call, so a failed call must also leave the earlier
  // answer in place.
  EXPECT_FALSE(object->call_method("GetGrid", none, result));

  // the grid's filter and user sort from Basic; arguments that do not fit fail
  Basic_object& grid_object = *result.object();
  // Gives back whether the method accepted its arguments and drops its answer; what the call did
  // is checked on the grid afterwards.
  const auto call = [&](const char* method, std::vector<basic_value> call_args) {
    basic_value answer;
    return grid_object.call_method(method, call_args, answer);
  };
  // Reads the item behind the first row, so it shows the order after filter and sort. It needs at
  // least one row.
  const auto first_name = [&] { return shown->factory().doc_port().item_at(0)->get_property_str("Name"); };
  EXPECT_TRUE(call("SetFilter", {basic_value::from_string("self.Rate > 60")}));
  // Three of the five resources have a rate above 60, so this count tells a working filter from
  // one that was accepted but not applied.
  EXPECT_EQ(shown->factory().GetRowNumber(), 3);
  basic_value filter;
  ASSERT_TRUE(grid_object.call_method("GetFilter", {}, filter));
  EXPECT_EQ(filter.to_string(), "self.Rate > 60");
  EXPECT_TRUE(call("SetUserSort", {basic_value::from_int(1), basic_value::from_string("Rate")}));
  // The filter still holds here, so both names come from the three remaining rows: sorted by rate
  // the paver leads, and without a sort key the excavator does.
  EXPECT_EQ(first_name(), "Asphalt paver");
  EXPECT_TRUE(call("SetUserSort", {basic_value::from_int(0)}));
  EXPECT_EQ(first_name(), "Excavator") << "no keys: the listed order";
  // One call that must be turned down, with its arguments. The cases are no argument, a number
  // where a text is wanted, one argument too many, and a column that does not exist.
  struct Refused {
    const char* method;
    std::vector<basic_value> args;
  };
  const Refused refused[] = {
      {"SetFilter", {}},
      {"SetFilter", {basic_value::from_int(5)}},
      {"SetFilter", {basic_value::from_string("a"), basic_value::from_string("b")}},
      {"SetUserSort", {}},
      {"SetUserSort", {basic_value::from_int(0), basic_value::from_string("NoSuchColumn")}},
  };
  for (const Refused& r : refused) EXPECT_FALSE(call(r.method, r.args)) << r.method << " " << r.args.size();
  EXPECT_EQ(shown->factory().GetRowNumber(), 3) << "a refused call leaves the grid as it was";
  EXPECT_TRUE(call("SetFilter", {basic_value::from_string("")}));
  EXPECT_EQ(shown->factory().GetRowNumber(), 5);

  ::RedrawWindow(shown->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  // The redraw above paints at once instead of waiting in the queue, so the pixels read here are
  // those of the grid's present state and not of an earlier one.
  std::unique_ptr<Memory_dc> pixels = pixel_test::screen_pixels(shown->m_hWnd);
  // The environment variable decides where pictures go; when it is unset or empty the directory
  // fixed at build time is used. The null test has to come before the look at the first character.
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/resource-grid.png";
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(), file));
  // the header row is grey, the first cell of a row holds ink
  const Vu_rect title = shown->grid().header_rect(0);
  EXPECT_EQ(pixels->pixel(title.left + 2, title.top + 3), RGB(0xE0, 0xE0, 0xE0));
  const Vu_rect name = shown->grid().cell_rect(0, 0);
  // Any dark pixel inside the cell will do. The check is that text was drawn, and it does not
  // depend on the font or on exact letter shapes.
  EXPECT_GT(pixel_test::count_where(*pixels, name, [](COLORREF c) { return pixel_test::dark(c); }), 0);
}

// The activity grid's row count tells the story: `rows` when closed, one more with the first
// activity open, `rows` after "-", one more after "+", and two more once F3 has added a cost. Each
// step starts from the state the one before it left, so they cannot be reordered.
TEST_F(Entity_grid_page, TheSamplesListsPageShowsItsThreeGridsAndOpensATreeRowWithTheMouseAndKeys) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectLists");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Lists", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 660, 440);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(item("Road"));
  settle();
  auto* activities = entity_grid_of(page->GetControlsBuilder().FindControlByName("ActivityGrid"));
  auto* accounts = entity_grid_of(page->GetControlsBuilder().FindControlByName("CostAccountGrid"));
  auto* locations = entity_grid_of(page->GetControlsBuilder().FindControlByName("LocationGrid"));
  ASSERT_TRUE(activities && accounts && locations);
  EXPECT_EQ(accounts->factory().GetRowNumber(), 3);
  EXPECT_EQ(locations->factory().GetRowNumber(), 6);
  // Taken from the grid instead of written as a number, so the steps below check changes in the
  // count and not the size of the sample.
  const int rows = activities->factory().GetRowNumber();
  ASSERT_GT(rows, 0);
  ASSERT_TRUE(activities->factory().is_tree());
  // the activity grid's tree and row settings stay with it
  EXPECT_FALSE(accounts->factory().is_tree());
  EXPECT_FALSE(locations->factory().is_tree());
  EXPECT_FALSE(accounts->factory().row_sync_active());
  EXPECT_GE(activities->grid().page_rows(), 10) << "the grid keeps its height on the page";

  // a click on the first row's box opens it: its cost comes below it
  const Vu_rect cell = activities->grid().cell_rect(0, 0);
  // Eight pixels in from the cell's left edge and halfway down is where the open and close box of
  // a top-level row stands.
  const Vu_point box{cell.left + 8, (cell.top + cell.bottom) / 2};
  ::SendMessageA(activities->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(box.x, box.y));
  ::SendMessageA(activities->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(box.x, box.y));
  pump();
  ASSERT_EQ(activities->factory().GetRowNumber(), rows + 1);
  // The opened row's child comes directly below it, so row 1 is the cost of the activity in row 0.
  EXPECT_EQ(activities->factory().doc_port().item_at(1), item("A11_C"));
  // "-" on the focused row closes it, "+" opens it
  ::SetFocus(activities->m_hWnd);
  ::PostMessageA(activities->m_hWnd, WM_CHAR, '-', 1);
  pump();
  EXPECT_EQ(activities->factory().GetRowNumber(), rows);
  ::PostMessageA(activities->m_hWnd, WM_CHAR, '+', 1);
  pump();
  EXPECT_EQ(activities->factory().GetRowNumber(), rows + 1);

  // F3 on the cost row adds a cost to its activity, shown below it; undone in one step
  kernel::qCollection* costs = item("A11")->get_collection("Costs");
  const int cost_count = costs->GetItemsNo();
  // cell_rect takes the column first and the row second: this is column 2 of row 1, the cost row
  // opened above.
  const Vu_rect cost_cell = activities->grid().cell_rect(2, 1);
  POINT at{(cost_cell.left + cost_cell.right) / 2, (cost_cell.top + cost_cell.bottom) / 2};
  ::ClientToScreen(activities->m_hWnd, &at);
  // A second press close to the last one in place and time counts as a double click in Windows.
  // Waiting first makes sure the grid gets a plain click.
  kavra_test::wait_out_double_click(at);
  kavra_test::click_screen(at);
  pump();
  // F3 works on the focused row, so the test stops here if the click did not land on the cost row.
  ASSERT_EQ(activities->grid().focus_row(), 1);
  // the page's row-sync action writes its note in steps of its own
  activities->factory().SetRowSyncEnabled(false);
  // Counted after the row sync is switched off, since its notes would add undo steps and the "one
  // more" below would no longer hold.
  const std::size_t undo_before = thread->store_state->undo_count();
  kavra_test::press({VK_F3});
  pump();
  settle();
  EXPECT_EQ(costs->GetItemsNo(), cost_count + 1) << activities->last_error();
  // One of the two extra rows is the cost that was already open, the other is the new one.
  EXPECT_EQ(activities->factory().GetRowNumber(), rows + 2);
  EXPECT_EQ(activities->grid().focus_row(), 2);
  // The new row 2 hangs below the activity in row 0, not below the cost in row 1 from which it was
  // made: the two costs are siblings.
  EXPECT_EQ(activities->factory().doc_port().parent_of(2), 0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  // A single undo has to take the whole addition back, which the cost count below confirms.
  thread->undo();
  settle();
  EXPECT_EQ(costs->GetItemsNo(), cost_count);
  activities->factory().SetRowSyncEnabled(true);

  ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  // The grids are child windows that paint themselves, so the redraw above names all children;
  // otherwise the page's picture could show grids in an older state.
  std::unique_ptr<Memory_dc> pixels = pixel_test::screen_pixels(page->m_hWnd);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/project-lists.png";
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(), file));
}

// The lists page's activity grid tells its Basic code of each row a sort
// moves; the code counts them on the project and the page shows the count.
TEST_F(Entity_grid_page, SortingTheListsPagesActivitiesByTheMouseShowsHowManyRowsMoved) {
  // the whole page in view: the note stands at its foot
  ::MoveWindow(host.m_hWnd, 0, 0, 720, 520, TRUE);
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectLists");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Lists", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 660, 440);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(item("Road"));
  settle();
  auto* activities = entity_grid_of(page->GetControlsBuilder().FindControlByName("ActivityGrid"));
  auto* note = dynamic_cast<CVQStatic*>(page->GetControlsBuilder().FindControlByName("RowSyncNote"));
  ASSERT_TRUE(activities && note);
  // The items in row order. An item keeps its address while it moves between rows, so two such
  // lists can be compared pointer by pointer.
  const auto order = [&] {
    std::vector<kernel::qItem*> items;
    for (int r = 0; r < activities->factory().GetRowNumber(); ++r)
      items.push_back(activities->factory().doc_port().item_at(r));
    return items;
  };
  // Reads the running total from the note on the page: "Rows moved: 7" gives 7, and a note still
  // without text gives 0. The redraw makes the control take up its current text first.
  const auto moves_shown = [&] {
    ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    pump();
    const std::string text = note->GetShownText();
    const std::string lead = "Rows moved: ";
    if (text.empty()) return 0;
    // rfind from position 0 can match only at the very start, so this checks that the text begins
    // with the lead. It is an EXPECT because a lambda that returns a value cannot hold an ASSERT.
    EXPECT_EQ(text.rfind(lead, 0), 0u) << text;
    return std::atoi(text.c_str() + lead.size());
  };
  // Presses and releases in the middle of the title, well away from its right edge, where a press
  // would start changing the column's width. settle() then lets the Basic code count and the note
  // follow.
  const auto click_title = [&](int col) {
    const Vu_rect title = activities->grid().header_rect(col);
    const LPARAM at = MAKELPARAM((title.left + title.right) / 2, (title.top + title.bottom) / 2);
    ::SendMessageA(activities->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(activities->m_hWnd, WM_LBUTTONUP, 0, at);
    settle();
  };
  // Counts the places whose item is a different one, not the exchanges needed: A, B, C turned into
  // B, A, C counts 2. A place beyond the end of the old list counts as moved too.
  const auto moved_between = [](const std::vector<kernel::qItem*>& before, const std::vector<kernel::qItem*>& after) {
    int moved = 0;
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i >= before.size() || before[i] != after[i]) ++moved;
    return moved;
  };

  // the duration's title sorts the rows, then sorts them the other way
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    // The note adds up over all sorts, so each pass compares with what stood there before it. If
    // the first pass moves 4 rows and the second 6, the note reads 4 and then 10.
    const int shown_before = moves_shown();
    const std::vector<kernel::qItem*> before = order();
    click_title(2);
    const std::vector<kernel::qItem*> after = order();
    ASSERT_EQ(after.size(), before.size());
    const int moved = moved_between(before, after);
    // Without a moved row the comparison below would hold even if the grid told its Basic code
    // nothing.
    ASSERT_GT(moved, 0) << "the sort moved no row";
    EXPECT_EQ(moves_shown(), shown_before + moved);
    EXPECT_EQ(item("Road")->get_property_str("RowSyncNote"), note->GetShownText()) << "the page shows the project's note";
  }
  // switched off, a sort is told to no one
  const int shown = moves_shown();
  // The rows are still sorted by this click; only the telling is off. Since it is switched on
  // again before the note is read, the check also shows that missed moves are not told afterwards.
  activities->factory().SetRowSyncEnabled(false);
  click_title(2);
  activities->factory().SetRowSyncEnabled(true);
  EXPECT_EQ(moves_shown(), shown) << "switched off, the grid tells nothing";
}

// Two grids with one problem each: the first names a definition with a column of an unknown type,
// the second a definition that does not exist. Both problems must be listed, and both grids must
// still show the six locations.
TEST_F(Entity_grid_page, ADefinitionReadOnlyInPartIsListedWithTheBuildsProblemsAndStillShowsItsItems) {
  const kernel::qType* grid_type = store->resources().find_type("GridType");
  kernel::qItem* bad = nullptr;
  {
    // The scope covers the writes and ends with its block, before the commit. The other places in
    // these tests that write to the store and then commit keep the same order.
    kernel::Store_write_scope scope(*thread);
    bad = store->create_item(*grid_type, "OddGrid");
    // Both columns read the location's name; they differ in title and type. So the "Odd" column
    // has a known text to show although its type 99 is unknown.
    for (const auto& [name, type] : {std::pair{"Name", 2}, std::pair{"Odd", 99}}) {
      kernel::qItem* c = bad->get_collection("Columns")->CreateNewElement();
      store->set_property(*c, "Name", kernel::Property_value(name));
      store->set_property(*c, "Type", kernel::Property_value(type));
      store->set_property(*c, "Expression", kernel::Property_value("self.Name"));
    }
  }
  thread->commit_transaction(true, false);
  kernel::CDialogDef d;
  d.id = 5961;
  d.name = "OddPage";
  d.width = 400;
  d.height = 200;
  kernel::CControlDef g;
  g.kind = 2;
  g.id = 5962;
  g.width = 380;
  g.height = 180;
  g.name = "Odd";
  g.value_expression = "self.Locations";
  // The control names its grid definition by the item's number, which the store gave when the item
  // was created.
  g.grid_type_item = static_cast<std::int32_t>(bad->GetId().number);
  d.controls.push_back(g);
  // The copy keeps the place, size and value expression, so the two grids lie on top of each
  // other. That does no harm here because the test reads their contents and clicks on neither.
  kernel::CControlDef missing = g;
  missing.id = 5963;
  missing.name = "Missing";
  missing.grid_type_item = 999999;
  d.controls.push_back(missing);
  std::string why;
  // The definition is moved into the storage, so `d` is not used after this and the page is given
  // the id as a number. `why` gets the reason if the storage refuses it.
  ASSERT_TRUE(store->ui_storage().put(std::move(d), &why)) << why;
  page = std::make_unique<CDynPropertyPage>("Odd", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(5961);
  ASSERT_TRUE(page->CreatePage(&host));
  page->ShowWindow(SW_SHOW);
  page->ShowItem(item("Road"));
  settle();
  std::string problems;
  for (const std::string& p : page->GetControlsBuilder().build_problems()) problems += p + "\n";
  // The message counts columns from 1, the grid from 0: "column 2" here is the column read with
  // GetItem(1, 0) below.
  EXPECT_NE(problems.find("control 5962: column 2 (Odd) has the unknown type 99"), std::string::npos) << problems;
  EXPECT_NE(problems.find("control 5963: no grid definition 999999"), std::string::npos) << problems;
  auto* odd = entity_grid_of(page->GetControlsBuilder().FindControlByName("Odd"));
  auto* generated = entity_grid_of(page->GetControlsBuilder().FindControlByName("Missing"));
  ASSERT_TRUE(odd && generated);
  EXPECT_EQ(odd->factory().GetRowNumber(), 6);
  EXPECT_EQ(odd->grid().GetItem(1, 0)->GetText(), "Section 1") << "shown as text";
  // With no definition to follow, the grid makes its columns itself: first one for the item,
  // titled with a blank, then those of the type of the listed items.
  EXPECT_EQ(generated->factory().GetColumnTitle(0), " ") << "the item column first";
  EXPECT_GE(generated->factory().columns().find("Unit"), 0) << "the Location type's own columns";
  EXPECT_EQ(generated->factory().GetRowNumber(), 6);
}

// A page's entity grid is a dialog control in a "GridCtrl" host: its state
// expression hides it, and a disabled grid stays in view, scrolls and
// selects, but takes no typed value and deletes no row until it is enabled
// again. A grid disabled while hidden shows again.
TEST_F(Entity_grid_page, AGridsStateExpressionHidesItOrMakesItReadOnlyInView) {
  kernel::qItem* road = item("Road");
  ASSERT_NE(road, nullptr);
  // Each rename is a transaction of its own, followed by settle(), so the grid's state expression
  // has been evaluated with the new name when this returns.
  const auto rename = [&](const char* name) {
    {
      kernel::Store_write_scope scope(*thread);
      store->set_property(*road, "Name", kernel::Property_value(name));
    }
    thread->commit_transaction(true, false);
    settle();
  };
  // Sets the length the state expression counts on, whatever the project is called in the sample.
  // "Road" gives 4 - 4 = 0, "Roadx" 1 and "Roadxx" 2, one value for each state.
  rename("Road");
  kernel::CDialogDef d;
  d.id = 5971;
  d.name = "StatedPage";
  d.width = 400;
  d.height = 200;
  kernel::CControlDef g;
  g.kind = 2;
  g.id = 5972;
  g.width = 380;
  g.height = 180;
  g.name = "Stated";
  g.value_expression = "self.Locations";
  g.state_expression = "Len(self.Name) - 4";  // "Road" enabled, "Roadx" disabled, "Roadxx" hidden
  d.controls.push_back(g);
  std::string why;
  ASSERT_TRUE(store->ui_storage().put(std::move(d), &why)) << why;
  page = std::make_unique<CDynPropertyPage>("Stated", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(5971);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 400, 200);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(road);
  settle();

  CWnd* window = page->GetControlsBuilder().FindControlByName("Stated");
  auto* control = dynamic_cast<CEntityGridControl*>(window);
  ASSERT_NE(control, nullptr) << page->last_error();
  CFitEntityGrid* grid = entity_grid_of(window);
  // The helper and the control must give the same grid, since the test goes on to use both.
  ASSERT_EQ(grid, &control->GetEntityGrid());
  char class_name[32]{};
  ::GetClassNameA(control->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "GridCtrl");
  EXPECT_EQ(::GetParent(grid->m_hWnd), control->m_hWnd);
  // The id from the definition belongs to the host window, which is the page's control; the grid
  // is a child inside it.
  EXPECT_EQ(::GetDlgCtrlID(control->m_hWnd), 5972);
  RECT outer{}, inner{};
  ::GetWindowRect(control->m_hWnd, &outer);
  ::GetWindowRect(grid->m_hWnd, &inner);
  EXPECT_EQ(inner.left - outer.left, 1) << "a one-pixel frame around the grid";
  EXPECT_EQ(outer.bottom - inner.bottom, 1);
  // the frame is one colour on all four sides (a combo's is light at the bottom and right)
  ::RedrawWindow(control->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  // A window DC counts from the window's outer corner, frame included, so row 0 and row h - 1 are
  // the top and bottom lines of the frame. The four points lie in the middle of the sides, clear
  // of the corners.
  const int w = outer.right - outer.left, h = outer.bottom - outer.top;
  const COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
  HDC frame_dc = ::GetWindowDC(control->m_hWnd);
  for (const POINT p : {POINT{w / 2, 0}, POINT{w / 2, h - 1}, POINT{0, h / 2}, POINT{w - 1, h / 2}})
    EXPECT_EQ(::GetPixel(frame_dc, p.x, p.y), shadow) << p.x << "," << p.y;
  ::ReleaseDC(control->m_hWnd, frame_dc);
  // The mask picks three bits and all three must be set; others may be set as well. With this
  // answer the control tells the dialog which keys it wants to handle itself.
  EXPECT_EQ(::SendMessageA(control->m_hWnd, WM_GETDLGCODE, 0, 0) & 0x85, 0x85);

  // The column's place is looked up because this definition names no grid definition that would
  // fix the order.
  const int name_col = grid->factory().columns().find("Name");
  ASSERT_GE(name_col, 0);
  const int rows = grid->factory().GetRowNumber();
  ASSERT_GE(rows, 2);
  // Reads the item behind the row, not the cell's text, so it tells which location stands there.
  const auto location_name = [&](int row) { return grid->factory().doc_port().item_at(row)->get_property_str("Name"); };
  const std::string first = location_name(0);
  // Uses real screen input, so the cell's middle is turned into screen coordinates and the click
  // takes the same way through the windows as a user's. Waiting first keeps two clicks in a row
  // from becoming a double click.
  const auto click_cell = [&](int row) {
    const Vu_rect r = grid->grid().cell_rect(name_col, row);
    POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    ::ClientToScreen(grid->m_hWnd, &at);
    kavra_test::wait_out_double_click(at);
    kavra_test::click_screen(at);
    pump();
  };
  EXPECT_EQ(control->GetState(), control_state::enabled);
  ASSERT_NE(grid->grid().GetItem(name_col, 0), nullptr);
  EXPECT_TRUE(grid->grid().GetItem(name_col, 0)->IsEditable());

  rename("Roadx");
  EXPECT_EQ(control->GetState(), control_state::disabled);
  EXPECT_TRUE(::IsWindowVisible(grid->m_hWnd));
  // Disabled here means read-only in the grid's factory. The window itself stays enabled, because
  // Windows gives a disabled window no mouse or key input and the user could then neither scroll
  // nor select.
  EXPECT_TRUE(::IsWindowEnabled(control->m_hWnd)) << "the user still scrolls and selects";
  EXPECT_TRUE(grid->factory().IsReadOnly());
  ASSERT_NE(grid->grid().GetItem(name_col, 0), nullptr);
  EXPECT_FALSE(grid->grid().GetItem(name_col, 0)->IsEditable());
  click_cell(1);
  EXPECT_EQ(grid->grid().focus_row(), 1) << "a click still selects";
  // The typing and Delete below go to the window with the focus. Without this check they could
  // miss the grid, and "nothing changed" would prove nothing.
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  const std::size_t undo_before = thread->store_state->undo_count();
  kavra_test::type_characters(L"Zed");
  pump();
  EXPECT_EQ(grid->editor(), nullptr) << "no editor opens";
  kavra_test::press({VK_DELETE});
  pump();
  settle();
  EXPECT_EQ(grid->factory().GetRowNumber(), rows) << "a disabled grid deletes nothing";
  // The row count alone would not notice a changed value; an unchanged undo count shows that no
  // step was recorded at all.
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);

  rename("Roadxx");
  EXPECT_EQ(control->GetState(), control_state::hidden);
  EXPECT_FALSE(::IsWindowVisible(control->m_hWnd));
  // Going from hidden to disabled has to do two things, show the window again and keep the grid
  // read-only. A grid that took "disabled" only as a change of editing would stay out of sight.
  rename("Roadx");
  EXPECT_EQ(control->GetState(), control_state::disabled);
  EXPECT_TRUE(::IsWindowVisible(grid->m_hWnd)) << "disabled while hidden: shown again";

  rename("Road");
  EXPECT_EQ(control->GetState(), control_state::enabled);
  EXPECT_FALSE(grid->factory().IsReadOnly());
  ASSERT_NE(grid->grid().GetItem(name_col, 0), nullptr);
  EXPECT_TRUE(grid->grid().GetItem(name_col, 0)->IsEditable());
  click_cell(1);
  // Remembered before the deletion: afterwards row 0 must still be the first location and row 1
  // must be another one than this, which shows that the focused row went and not a neighbour.
  const std::string second = location_name(1);
  kavra_test::press({VK_DELETE});
  pump();
  settle();
  EXPECT_EQ(grid->factory().GetRowNumber(), rows - 1) << grid->last_error();
  EXPECT_EQ(location_name(0), first);
  EXPECT_NE(location_name(1), second);
}

// The location page's resource grid shows the layout its project names: a
// name typed in the page's "Columns" box and Enter switch the grid's columns,
// and a name written elsewhere shows its layout at once.
TEST_F(Entity_grid_page, TheLocationPagesColumnsBoxSwitchesTheResourceGridsLayout) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("LocationPage");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Location", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 400, 460);
  page->ShowWindow(SW_SHOW);
  // The page shows a location, but the layout's name is a property of its project, so the box and
  // the grid meet in an item that is not the one on the page.
  page->ShowItem(item("L1"));
  settle();
  EXPECT_TRUE(page->GetControlsBuilder().build_problems().empty());
  auto* resources = entity_grid_of(page->GetControlsBuilder().FindControlByName("ResourceGrid"));
  auto* box = dynamic_cast<CVQEditBoxCtrl*>(page->GetControlsBuilder().FindControlByName("ResourceColumnsEdit"));
  ASSERT_TRUE(resources && box);
  EXPECT_TRUE(::IsWindowVisible(box->m_hWnd));
  // the resource grid's colours and layout expression stay with it
  auto* accounts = entity_grid_of(page->GetControlsBuilder().FindControlByName("CostAccountGrid"));
  ASSERT_NE(accounts, nullptr);
  EXPECT_FALSE(resources->factory().GetTextColorExpression().empty());
  EXPECT_EQ(accounts->factory().GetTextColorExpression(), "");
  kernel::qItem* project = item("L1")->get_property_item("Project");
  ASSERT_NE(project, nullptr);
  auto titles = [&] {
    std::vector<std::string> shown;
    for (int c = 0; c < resources->grid().GetColNumber(); ++c) shown.push_back(resources->factory().GetColumnTitle(c));
    return shown;
  };
  using names = std::vector<std::string>;
  EXPECT_EQ(titles(), (names{"Name", "Kind", "Unit", "Rate", "Calendar", "Available"})) << "no layout named";

  // Types as a user would. The characters go to whatever window has the focus after the pump,
  // which need not be the box's own, and Enter goes to the same place. The cast to unsigned char
  // keeps a character above 127 from becoming a negative value in the message. The final settle()
  // lets the grid take up the new layout.
  auto enter = [&](const char* text) {
    ::SetFocus(box->m_hWnd);
    pump();
    for (const char* c = text; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    pump();
    HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, VK_RETURN, 1);
    ::PostMessageA(focus, WM_KEYUP, VK_RETURN, 0xC0000001);
    pump();
    settle();
  };
  enter("Rates");
  EXPECT_EQ(project->get_property_str("ResourceColumns"), "Rates");
  EXPECT_EQ(titles(), (names{"Name", "Unit", "Rate"}));
  EXPECT_EQ(resources->grid().column_width(0), 140);
  // Column 2 was "Unit" before the switch and is "Rate" now, so a rate in this cell shows that the
  // cells changed along with the titles.
  EXPECT_EQ(resources->grid().GetItem(2, 0)->GetText(), "45") << "the cells are the shown columns'";
  EXPECT_EQ(resources->factory().GetRowNumber(), 5);

  ::SetFocus(resources->m_hWnd);
  pump();
  ::SetFocus(box->m_hWnd);
  pump();
  // One backspace for each of the five letters of "Rates"; anything left in the box would become
  // part of the next name.
  for (int i = 0; i < 5; ++i) ::PostMessageA(::GetFocus(), WM_KEYDOWN, VK_BACK, 1);
  pump();
  enter("Planning");
  EXPECT_EQ(project->get_property_str("ResourceColumns"), "Planning");
  EXPECT_EQ(titles(), (names{"Name", "Kind", "Calendar", "Available"}));

  // the name changed elsewhere: the grid follows
  {
    kernel::Store_write_scope scope(*thread);
    // This time the box plays no part: the name goes straight into the store, and the grid must
    // follow the property itself.
    store->set_property(*project, "ResourceColumns", kernel::Property_value("Rates"));
  }
  thread->commit_transaction(true, false);
  settle();
  EXPECT_EQ(project->get_property_str("ResourceColumns"), "Rates");
  EXPECT_EQ(titles(), (names{"Name", "Unit", "Rate"}));
  page.reset();
}

// A location as the Target of a panel (a property-sheet bar): the panel's
// page is the sample's page of a location, whose three grids list its
// project's resources, cost accounts and locations and edit them in place;
// an activity as the Target shows the activity's page again. The explorer
// shows the same page for a location.
TEST_F(Entity_grid_page, ALocationsPageShowsItsProjectsGridsInThePanelAndTheExplorer) {
  install_dynamic_page_lookup();  // as the program does at start-up
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("LocationPage");
  ASSERT_NE(definition, nullptr);
  // Asks which page belongs to the item's type in a property sheet. The same record must also be
  // wanted by the explorer, since the second half of the test expects the same definition there.
  const kernel::SUserPageInfo* info = definition_page_of(*item("L1"), page_creator::entity_sheet);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->definition_id, definition->id);
  EXPECT_TRUE(page_wanted(*info, page_creator::explorer));

  // Made with `new` and never deleted here: a CFrameWnd deletes itself when its window is
  // destroyed, which happens with DestroyWindow further down.
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 520, 720}));
  Multi_tab_ctrl_info tabs;
  auto* sheet = new CEntityPropertySheet(tabs, &document, 0xE902);
  ASSERT_TRUE(sheet->Create(frame, 0xE902, "Planning"));
  sheet->SetWindowPos(nullptr, 0, 0, 340, 560, SWP_NOZORDER);
  const std::vector<Toolbar_page_record> records{{"Activity", "Target"}};
  sheet->PutPages(&records, 0);
  sheet->ShowWindow(SW_SHOW);
  // The activator is shared by all tests, so the item it held is kept and put back once the panel
  // is done with.
  const kernel::Item_id before = kernel::focus_activator.activated_item;
  kernel::focus_activator.activated_item = item("L1")->GetId();
  // Writing the activated item alone changes nothing in the panel; the page is chosen in this
  // call. The page is fetched anew from the sheet after each refresh, as another definition may
  // stand there.
  sheet->RefreshDynamicPages();
  settle();
  CDynPropertyPage* shown = sheet->GetPage(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetDefinitionId(), definition->id);
  auto* resources = entity_grid_of(shown->GetControlsBuilder().FindControlByName("ResourceGrid"));
  auto* accounts = entity_grid_of(shown->GetControlsBuilder().FindControlByName("CostAccountGrid"));
  auto* locations = entity_grid_of(shown->GetControlsBuilder().FindControlByName("LocationGrid"));
  ASSERT_TRUE(resources && accounts && locations) << shown->last_error();
  EXPECT_TRUE(shown->GetControlsBuilder().build_problems().empty());
  EXPECT_EQ(resources->factory().GetRowNumber(), 5);
  EXPECT_EQ(accounts->factory().GetRowNumber(), 3);
  EXPECT_EQ(locations->factory().GetRowNumber(), 6);
  for (CFitEntityGrid* g : {resources, accounts, locations}) {
    RECT r{};
    ::GetClientRect(g->m_hWnd, &r);
    // Room for three row heights rules out a grid that exists and is visible but is squeezed to
    // nothing on the narrow panel.
    EXPECT_GE(r.bottom, 3 * g->grid().row_height()) << "each grid shows rows on the page";
    EXPECT_TRUE(::IsWindowVisible(g->m_hWnd));
  }

  // a location renamed in its grid: typed, Enter writes it to the store
  kernel::qItem* first = locations->factory().doc_port().item_at(0);
  ASSERT_NE(first, nullptr);
  const Vu_rect cell = locations->grid().cell_rect(0, 0);
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  ::SendMessageA(locations->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::SendMessageA(locations->m_hWnd, WM_LBUTTONUP, 0, at);
  pump();
  ::SendMessageA(locations->m_hWnd, WM_KEYDOWN, VK_F2, 1);
  // F2 opens the editor on the cell the click focused. The text and Enter below are sent to the
  // editor's window, so the test cannot go on without it.
  ASSERT_NE(locations->editor(), nullptr);
  ::SetWindowTextA(locations->editor(), "Bridge");
  ::SendMessageA(locations->editor(), WM_KEYDOWN, VK_RETURN, 1);
  pump();
  settle();
  EXPECT_EQ(first->get_property_str("Name"), "Bridge");
  // The item and the cell are checked separately: the first shows that the text was written, the
  // second that the grid reads it back.
  EXPECT_EQ(locations->grid().GetItem(0, 0)->GetText(), "Bridge");
  // the panel's page stays: the row focused in its grid does not become the item it shows
  EXPECT_FALSE(locations->GetFocusTracking());
  EXPECT_NE(kernel::focus_activator.selected_item, first->GetId());

  ::RedrawWindow(sheet->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  std::unique_ptr<Memory_dc> pixels = pixel_test::screen_pixels(sheet->m_hWnd);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/location-page.png";
  EXPECT_TRUE(png_test::save_png(pixels->dc(), pixels->width(), pixels->height(), file));

  // an activity as the Target: its own page
  kernel::focus_activator.activated_item = item("A11")->GetId();
  sheet->RefreshDynamicPages();
  settle();
  ASSERT_NE(sheet->GetPage(0), nullptr);
  EXPECT_EQ(sheet->GetPage(0)->GetDefinitionId(), 5001);
  // the location again, then the panel lets go of it as the store goes: its grids go
  kernel::focus_activator.activated_item = item("L1")->GetId();
  sheet->RefreshDynamicPages();
  settle();
  // Makes sure that the grid is there before the panel lets go; otherwise finding none afterwards
  // would say nothing.
  ASSERT_NE(sheet->GetPage(0)->GetControlsBuilder().FindControlByName("LocationGrid"), nullptr);
  // After this call the page object is still in the sheet, but its controls are gone. That keeps
  // grids from holding pointers to items of a store that is about to go.
  sheet->LeaveActivePage(0x10000);
  EXPECT_EQ(sheet->GetPage(0)->GetControlsBuilder().FindControlByName("LocationGrid"), nullptr)
      << "no grid keeps the store's items";
  kernel::focus_activator.activated_item = before;
  frame->DestroyWindow();
  pump();

  // the explorer: its one page shows as the explorer's page, without tabs
  CVQPropertyExplorer explorer;
  ASSERT_TRUE(explorer.Create(&host, 7, &document, store.get()));
  explorer.MoveWindow(0, 0, 620, 560);
  explorer.ShowItem(item("L2"));
  settle();
  // A single page needs no tab, so it is not counted among the item pages and is reached through
  // GetPropertyPage instead.
  EXPECT_EQ(explorer.GetItemPageCount(), 0);
  CDynPropertyPage* own = explorer.GetPropertyPage();
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(explorer.GetActivePage(), own);
  EXPECT_EQ(own->GetDefinitionId(), definition->id);
  auto* listed = entity_grid_of(own->GetControlsBuilder().FindControlByName("LocationGrid"));
  ASSERT_NE(listed, nullptr);
  EXPECT_EQ(listed->factory().GetRowNumber(), 6);
  EXPECT_TRUE(::IsWindowVisible(listed->m_hWnd));
  // in the explorer the row focused in a page's grid is the item the program works on
  EXPECT_TRUE(listed->GetFocusTracking());
  const Vu_rect second = listed->grid().cell_rect(0, 1);
  const LPARAM on_second = MAKELPARAM((second.left + second.right) / 2, (second.top + second.bottom) / 2);
  ::SendMessageA(listed->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, on_second);
  ::SendMessageA(listed->m_hWnd, WM_LBUTTONUP, 0, on_second);
  pump();
  ASSERT_NE(listed->factory().doc_port().item_at(1), nullptr);
  // The opposite of the panel: there the click on a row left the selected item alone, here it
  // becomes the clicked row's item.
  EXPECT_EQ(kernel::focus_activator.selected_item, listed->factory().doc_port().item_at(1)->GetId());
  // The click left a selected item and possibly pending work in the shared activator; both are
  // cleared so that later tests do not start with them.
  kernel::focus_activator.selected_item = {};
  kernel::focus_activator.pending = false;
  explorer.DestroyWindow();
}

// A row clicked in a page's grid, then every row filtered away: the focus is
// left on no item. In the explorer, which shows one item on all its pages,
// that item is the one the program works on again; a panel's page keeps the
// item it had (its grid never took it).
TEST_F(Entity_grid_page, WhenAGridsFocusedRowGoesTheExplorersItemComesBackAndAPanelKeepsItsItem) {
  install_dynamic_page_lookup();
  // Lives on this test's stack while the shared activator points to it. `restore` is declared
  // after it and is therefore destroyed first, so the pointer is replaced before the selection
  // goes, also when an ASSERT ends the test early.
  kernel::iSelection_set selection(*store);
  struct Restore {
    kernel::iSelection_set* selection;
    kernel::Item_id activated;
    // reset() comes first so that it cannot wipe out the two values that are put back after it.
    ~Restore() {
      kernel::focus_activator.reset();
      kernel::focus_activator.selection = selection;
      kernel::focus_activator.activated_item = activated;
    }
  } restore{kernel::focus_activator.selection, kernel::focus_activator.activated_item};
  kernel::focus_activator.selection = &selection;
  // the row's item; `after_click` the item the program worked on before the filter
  const auto click_then_filter_away = [&](CFitEntityGrid& grid, kernel::Item_id& after_click) -> kernel::qItem* {
    // the third row: the project's third location, not the one the page shows
    const Vu_rect cell = grid.grid().cell_rect(0, 2);
    const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
    ::SendMessageA(grid.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid.m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
    // The item is fetched while the row still exists; after the filter there is no row 2 to ask
    // for.
    kernel::qItem* row = grid.factory().doc_port().item_at(2);
    EXPECT_EQ(::GetFocus(), grid.m_hWnd);
    EXPECT_EQ(cursor_window(&document), grid.m_hWnd) << "the grid holds the document's item cursor";
    // Read between the click and the filter, because the filter may change it. This value tells
    // whether the grid made its row the item worked on, which the explorer's does and the panel's
    // does not.
    after_click = kernel::focus_activator.selected_item;
    EXPECT_TRUE(grid.factory().SetFilter("self.Name = \"no such location\"")) << grid.factory().last_error();
    EXPECT_EQ(grid.factory().GetRowNumber(), 0);
    // The grid loses its focused row with the filter; what follows from that may still be waiting
    // in the queue, so the callers check the activator after this.
    pump();
    return row;
  };

  CVQPropertyExplorer explorer;
  ASSERT_TRUE(explorer.Create(&host, 7, &document, store.get()));
  explorer.MoveWindow(0, 0, 620, 560);
  explorer.ShowItem(item("L2"));
  settle();
  ASSERT_NE(explorer.GetPropertyPage(), nullptr);
  auto* listed = entity_grid_of(explorer.GetPropertyPage()->GetControlsBuilder().FindControlByName("LocationGrid"));
  ASSERT_NE(listed, nullptr);
  ASSERT_EQ(listed->factory().GetRowNumber(), 6);
  // Clears what showing the item may have left, so the selected item read later comes from the
  // click.
  kernel::focus_activator.reset();
  kernel::Item_id after_click;
  kernel::qItem* clicked = click_then_filter_away(*listed, after_click);
  ASSERT_NE(clicked, nullptr);
  // If the clicked row were the explorer's own item, its coming back could not be told from its
  // never having changed.
  ASSERT_NE(clicked, item("L2"));
  EXPECT_EQ(after_click, clicked->GetId()) << "the explorer's grid made its row the item worked on";
  EXPECT_EQ(kernel::focus_activator.selected_item, item("L2")->GetId()) << "the explorer's item again";
  EXPECT_EQ(kernel::focus_activator.pending_item(), item("L2"));
  explorer.DestroyWindow();
  pump();
  EXPECT_EQ(cursor_window(&document), nullptr) << "a grid that went is no cursor";

  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 520, 720}));
  Multi_tab_ctrl_info tabs;
  auto* sheet = new CEntityPropertySheet(tabs, &document, 0xE902);
  ASSERT_TRUE(sheet->Create(frame, 0xE902, "Planning"));
  sheet->SetWindowPos(nullptr, 0, 0, 340, 560, SWP_NOZORDER);
  const std::vector<Toolbar_page_record> records{{"Activity", "Target"}};
  sheet->PutPages(&records, 0);
  sheet->ShowWindow(SW_SHOW);
  kernel::focus_activator.activated_item = item("L1")->GetId();
  sheet->RefreshDynamicPages();
  settle();
  ASSERT_NE(sheet->GetPage(0), nullptr);
  auto* locations = entity_grid_of(sheet->GetPage(0)->GetControlsBuilder().FindControlByName("LocationGrid"));
  ASSERT_NE(locations, nullptr);
  ASSERT_EQ(locations->factory().GetRowNumber(), 6);
  kernel::focus_activator.reset();
  const kernel::Item_id working = item("A11")->GetId();
  // Set by hand to an item that is neither on the panel's page nor in its grid. It has to be the
  // same before the click, after it and after the filter.
  kernel::focus_activator.selected_item = working;
  ASSERT_NE(click_then_filter_away(*locations, after_click), nullptr);
  EXPECT_EQ(after_click, working);
  EXPECT_EQ(kernel::focus_activator.selected_item, working) << "the panel's item stays";
  // In the explorer the returning item was pending; in the panel nothing changed, so nothing may
  // be waiting.
  EXPECT_EQ(kernel::focus_activator.pending_item(), nullptr);
  frame->DestroyWindow();
  pump();
}

// A number typed into a resource's cell that is no number keeps the
// explorer on the location: showing another item, going to a history entry
// or asking for one is refused while the grid's edit stays open with its
// text; a number is written as the explorer moves on.
TEST_F(Entity_grid_page, AnEditTheGridRefusesKeepsTheExplorerOnItsItem) {
  install_dynamic_page_lookup();
  CVQPropertyExplorer explorer;
  ASSERT_TRUE(explorer.Create(&host, 7, &document, store.get()));
  explorer.MoveWindow(0, 0, 620, 560);
  // Two items are shown one after the other so that the history has an entry behind the current
  // one; without it, Back would have nowhere to go and its refusal would mean nothing.
  explorer.ShowItem(item("L1"));
  explorer.ShowItem(item("L2"));
  settle();
  CDynPropertyPage* own = explorer.GetPropertyPage();
  ASSERT_NE(own, nullptr);
  auto* resources = entity_grid_of(own->GetControlsBuilder().FindControlByName("ResourceGrid"));
  ASSERT_NE(resources, nullptr) << own->last_error();
  // Searches for the first number column that can be edited in row 0 instead of fixing its place,
  // since the layout comes from the project. It stays -1 when there is none.
  int number_column = -1;
  for (int c = 0; c < resources->factory().columns().size() && number_column < 0; ++c)
    if (const CEntityFactoryColumn* column = resources->factory().columns().at(c);
        column && is_number_column_type(column->Type) && resources->grid().GetItem(c, 0) &&
        resources->grid().GetItem(c, 0)->IsEditable())
      number_column = c;
  ASSERT_GE(number_column, 0) << "the resource grid has an editable number column";
  kernel::qItem* resource = resources->factory().doc_port().item_at(0);
  ASSERT_NE(resource, nullptr);
  // Finds the history entry of the first item and keeps its id, which is what the history calls
  // take, not its index. The lambda runs at once, so the result can be const; -1 means no such
  // entry.
  const long first_entry = [&]() -> long {
    CHistory& h = explorer.GetHistory();
    for (int i = 0; i < h.GetCount(); ++i)
      if (h.GetItemAtIndex(i) == item("L1")) return h.GetEntryAt(i)->id;
    return -1L;
  }();
  ASSERT_NE(first_entry, -1);

  // All of the resource's properties as pairs, kept so that the end of the test can tell exactly
  // which ones the edit changed.
  const auto rows_before = item_property_rows(*resource);
  resources->grid().SetFocusCell(number_column, 0);
  ::SetFocus(resources->m_hWnd);
  ::SendMessageA(resources->m_hWnd, WM_KEYDOWN, VK_F2, 1);
  ASSERT_NE(resources->editor(), nullptr);
  ::SetWindowTextA(resources->editor(), "many");
  // The cell's own text, not that in the editor over it; it must still be this after the refusals.
  const std::string before = resources->grid().GetItem(number_column, 0)->GetText();

  // One way of leaving the shown item. All three run against the same open editor, so each must
  // leave it, its text and the item as they were for the next.
  struct Move {
    const char* what;
    std::function<void()> run;
  };
  const Move moves[] = {
      {"another item", [&] { explorer.ShowItem(item("A11")); }},
      {"a history entry", [&] { explorer.GoToHistoryItem(first_entry, true); }},
      {"Back", [&] { explorer.GoBack(); }},
  };
  for (const Move& m : moves) {
    m.run();
    settle();
    EXPECT_EQ(explorer.current_item(), item("L2")) << m.what;
    ASSERT_NE(resources->editor(), nullptr) << m.what << ": the refused edit stays open";
    EXPECT_EQ(AfxGetWindowText(resources->editor()), "many") << m.what;
  }
  // The entry exists, as its id was found above; null here means that the explorer holds it back
  // while the edit is refused.
  EXPECT_EQ(explorer.GetHistoryItemById(first_entry), nullptr) << "no entry is handed out while the page holds on";
  // The refused moves must not leave the explorer in its checking state, or the move below could
  // not go through as usual.
  EXPECT_FALSE(explorer.IsCheckingPages());
  EXPECT_EQ(resources->grid().GetItem(number_column, 0)->GetText(), before);

  ::SetWindowTextA(resources->editor(), "77");
  // No Enter is sent: leaving the item is what writes the edit. "many" was refused in the same
  // place, 77 is a number and is taken.
  explorer.ShowItem(item("A11"));
  settle();
  EXPECT_EQ(explorer.current_item(), item("A11")) << "a number is written and the explorer moves on";
  const auto rows_after = item_property_rows(*resource);
  ASSERT_EQ(rows_after.size(), rows_before.size());
  int changed = 0;
  for (std::size_t r = 0; r < rows_after.size(); ++r)
    if (rows_after[r].second != rows_before[r].second) {
      ++changed;
      EXPECT_NE(rows_after[r].second.find("77"), std::string::npos) << rows_after[r].first;
    }
  EXPECT_EQ(changed, 1) << "the typed number is written to the resource";
  explorer.DestroyWindow();
}

}  // namespace

// The lists page's location grid takes its columns from the stored settings:
// a title's edge dragged with the mouse keeps the new width there, and the
// page opened again shows it.
TEST_F(Entity_grid_page, AColumnWidthDraggedWithTheMouseIsStoredAndComesBackWhenThePageOpensAgain) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectLists");
  ASSERT_NE(definition, nullptr);
  // Builds the page afresh and gives back its grid. The pointer is good only as long as that page,
  // so callers fetch it again after each opening. It holds an EXPECT because a lambda with a
  // result cannot use ASSERT.
  const auto open_page = [&] {
    page = std::make_unique<CDynPropertyPage>("Lists", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    EXPECT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 660, 440);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(item("Road"));
    settle();
    return entity_grid_of(page->GetControlsBuilder().FindControlByName("LocationGrid"));
  };
  CFitEntityGrid* locations = open_page();
  ASSERT_NE(locations, nullptr);
  ASSERT_EQ(locations->factory().GetColumnTitle(1), "Unit") << "the stored order";
  EXPECT_EQ(locations->grid().column_width(0), 120);
  // The stored setting of the "Name" column, where the new width must arrive.
  kernel::qItem* name = item("LS_Name");
  ::SetForegroundWindow(host.m_hWnd);
  pump();

  // the right edge of the first title, dragged 40 pixels to the right
  const Vu_rect title = locations->grid().header_rect(0);
  // One pixel inside the title's right edge: there a drag changes the width, while further in it
  // would move the column.
  POINT from{title.right - 1, (title.top + title.bottom) / 2};
  ::ClientToScreen(locations->m_hWnd, &from);
  // Passes through a point halfway so that the grid sees the mouse move with the button down. The
  // column was 120 wide, and 40 pixels further makes 160.
  const POINT half{from.x + 20, from.y}, to{from.x + 40, from.y};
  kavra_test::drag_screen(from, {half}, to);
  pump();
  settle();
  EXPECT_EQ(locations->grid().column_width(0), 160);
  EXPECT_EQ(name->get_property_i32("Width"), 160) << locations->factory().last_error();
  EXPECT_EQ(locations->factory().doc_port().GetCount(), 6) << "a drag of a title's edge sorts nothing";

  // closed and opened again: the stored width
  page.reset();
  settle();
  locations = open_page();
  ASSERT_NE(locations, nullptr);
  EXPECT_EQ(locations->grid().column_width(0), 160);
}

// The location grid's titles dragged with the mouse: "To (m)" let go on the
// first title moves there, "Unit" dragged down out of the grid is hidden; the
// stored settings keep both and the page opened again shows them so. A
// title clicked and let go where it was still sorts.
TEST_F(Entity_grid_page, AColumnMovedOrDraggedOutWithTheMouseStaysSoWhenThePageOpensAgain) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectLists");
  ASSERT_NE(definition, nullptr);
  const auto open_page = [&] {
    page = std::make_unique<CDynPropertyPage>("Lists", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    EXPECT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 660, 440);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(item("Road"));
    settle();
    return entity_grid_of(page->GetControlsBuilder().FindControlByName("LocationGrid"));
  };
  // Joins the shown titles with bars, so one comparison covers their order, their number and the
  // mark a sorted column carries.
  const auto titles = [](CFitEntityGrid& g) {
    std::string out;
    for (int c = 0; c < g.factory().GetColNumber(); ++c) out += g.factory().GetColumnTitle(c) + "|";
    return out;
  };
  // A point eight pixels inside the title's left edge, clear of the right edge where a press would
  // change the width.
  const auto title_point = [](CFitEntityGrid& g, int col, int dx = 0) {
    const Vu_rect r = g.grid().header_rect(col);
    POINT p{r.left + 8 + dx, (r.top + r.bottom) / 2};
    ::ClientToScreen(g.m_hWnd, &p);
    return p;
  };
  CFitEntityGrid* locations = open_page();
  ASSERT_NE(locations, nullptr);
  ASSERT_EQ(titles(*locations), "Name|Unit|From (m)|To (m)|");
  ::SetForegroundWindow(host.m_hWnd);
  pump();

  // Both points are taken before the drag, while the titles still stand in the old order.
  const POINT from = title_point(*locations, 3), to = title_point(*locations, 0);
  kavra_test::drag_screen(from, {{from.x - 20, from.y}, {to.x + 30, to.y}}, to);
  pump();
  settle();
  EXPECT_EQ(titles(*locations), "To (m)|Name|Unit|From (m)|") << locations->factory().last_error();
  // Putting a column first moves the others along: "To (m)" gets position 0 and "Name" goes from 0
  // to 1. Both must be stored, or the order would not come back.
  EXPECT_EQ(item("LS_To")->get_property_i32("Position"), 0);
  EXPECT_EQ(item("LS_Name")->get_property_i32("Position"), 1);
  // The grid holds the mouse during a drag. If it kept it after the release, later clicks
  // elsewhere would still go to the grid.
  EXPECT_EQ(::GetCapture(), nullptr);

  // "Unit", now third, dragged down below the page
  const POINT unit = title_point(*locations, 2);
  RECT page_rect{};
  ::GetWindowRect(page->m_hWnd, &page_rect);
  // each step read before the next, as a hand is slower than the queue: the
  // grid holds the mouse from the press on
  for (const auto& [at, flags] : {std::pair{unit, MOUSEEVENTF_MOVE}, std::pair{unit, MOUSEEVENTF_LEFTDOWN},
                                  std::pair{POINT{unit.x, unit.y + 10}, MOUSEEVENTF_MOVE},
                                  std::pair{POINT{unit.x, page_rect.bottom + 30}, MOUSEEVENTF_MOVE},
                                  std::pair{POINT{unit.x, page_rect.bottom + 30}, MOUSEEVENTF_LEFTUP}}) {
    INPUT in = kavra_test::mouse_input(at, flags);
    ::SendInput(1, &in, sizeof in);
    pump();
  }
  pump();
  settle();
  EXPECT_EQ(titles(*locations), "To (m)|Name|From (m)|") << locations->factory().last_error();
  // The column dragged out is only marked as not visible; its settings remain, so it can be shown
  // again further down.
  EXPECT_EQ(item("LS_Unit")->get_property_i32("Visible"), 0);

  // a click on a title sorts and moves nothing
  const int rows = locations->factory().GetRowNumber();
  kavra_test::click_screen(title_point(*locations, 1));
  pump();
  settle();
  // The index counts the shown columns, so 1 is "Name" in the new order, and its title gets the
  // sort mark.
  EXPECT_EQ(locations->factory().sort_column(), 1);
  EXPECT_EQ(locations->factory().GetRowNumber(), rows);
  EXPECT_EQ(titles(*locations), "To (m)|Name ^|From (m)|");

  page.reset();
  settle();
  locations = open_page();
  ASSERT_NE(locations, nullptr);
  // Order and hidden column come back, but the mark on "Name" does not: the sort is not kept with
  // the layout.
  EXPECT_EQ(titles(*locations), "To (m)|Name|From (m)|");
  EXPECT_EQ(locations->grid().column_width(0), 70);

  // shown again elsewhere (another window, a script): the grid keeps its
  // columns until it is refreshed with its columns from Basic
  {
    kernel::Store_write_scope scope(*thread);
    store->set_property(*item("LS_Unit"), "Visible", kernel::Property_value(1));
  }
  thread->commit_transaction(true, false);
  settle();
  EXPECT_EQ(titles(*locations), "To (m)|Name|From (m)|");
  std::shared_ptr<Basic_object> object = make_page_basic_object(*page, "Lists");
  std::vector<basic_value> name{basic_value::from_string("LocationGrid")};
  basic_value grid_value, answer;
  ASSERT_TRUE(object->call_method("GetGrid", name, grid_value));
  Basic_object& grid_object = *grid_value.object();
  // Three ways to call Refresh: without arguments it reads the rows again, with 1 the columns too,
  // and a text is refused.
  std::vector<basic_value> rows_only, reload{basic_value::from_int(1)}, odd{basic_value::from_string("x")};
  EXPECT_TRUE(grid_object.call_method("Refresh", rows_only, answer));
  EXPECT_EQ(titles(*locations), "To (m)|Name|From (m)|") << "the rows only";
  EXPECT_FALSE(grid_object.call_method("Refresh", odd, answer));
  EXPECT_TRUE(grid_object.call_method("Refresh", reload, answer));
  // "Unit" returns to the place after "Name" and not at the end, because its position was kept
  // while it was hidden.
  EXPECT_EQ(titles(*locations), "To (m)|Name|Unit|From (m)|");
  EXPECT_EQ(locations->factory().GetRowNumber(), 6);
}

// The lists page's cost-account grid has no settings of its own: the
// kernel's definition of its stored grid keeps the column the user moved
// with the mouse and the width dragged, the page opened again shows them,
// and the stored grid definition stays as it was.
TEST_F(Entity_grid_page, TheKernelsDefinitionKeepsAMovedAndWidenedColumnForThePageOpenedAgain) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectLists");
  ASSERT_NE(definition, nullptr);
  const auto open_page = [&] {
    page = std::make_unique<CDynPropertyPage>("Lists", "Target");
    page->SetDocument(&document);
    page->SetDefinitionId(definition->id);
    EXPECT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 660, 440);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(item("Road"));
    settle();
    return entity_grid_of(page->GetControlsBuilder().FindControlByName("CostAccountGrid"));
  };
  const auto titles = [](CFitEntityGrid& g) {
    std::string out;
    for (int c = 0; c < g.factory().GetColNumber(); ++c) out += g.factory().GetColumnTitle(c) + "|";
    return out;
  };
  CFitEntityGrid* accounts = open_page();
  ASSERT_NE(accounts, nullptr);
  ASSERT_TRUE(accounts->factory().grid_type_def_usable());
  ASSERT_EQ(titles(*accounts), "Code|Name|");
  ::SetForegroundWindow(host.m_hWnd);
  pump();

  // "Name" let go on the first title
  const Vu_rect name_title = accounts->grid().header_rect(1), code_title = accounts->grid().header_rect(0);
  POINT from{name_title.left + 8, (name_title.top + name_title.bottom) / 2};
  POINT to{code_title.left + 8, (code_title.top + code_title.bottom) / 2};
  ::ClientToScreen(accounts->m_hWnd, &from);
  ::ClientToScreen(accounts->m_hWnd, &to);
  kavra_test::drag_screen(from, {{from.x - 20, from.y}, {to.x + 30, to.y}}, to);
  pump();
  settle();
  // An ASSERT, because the width step below takes column 0 to be "Name".
  ASSERT_EQ(titles(*accounts), "Name|Code|") << accounts->factory().last_error();

  // its right edge 30 pixels further
  const int width = accounts->grid().column_width(0);
  const Vu_rect title = accounts->grid().header_rect(0);
  POINT edge{title.right - 1, (title.top + title.bottom) / 2};
  ::ClientToScreen(accounts->m_hWnd, &edge);
  kavra_test::drag_screen(edge, {{edge.x + 15, edge.y}}, {edge.x + 30, edge.y});
  pump();
  settle();
  EXPECT_EQ(accounts->grid().column_width(0), width + 30);
  // This definition belongs to the kernel, not to the page, so the pointer stays good when the
  // page is closed and can be compared later.
  const kernel::CGridTypeDef* kept = accounts->factory().GetGridTypeDef();
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->_getColumnInfoByPos(0)->getName(), "Name");
  EXPECT_EQ(kept->_getColumnInfoByPos(0)->width, width + 30);

  page.reset();
  settle();
  accounts = open_page();
  ASSERT_NE(accounts, nullptr);
  // The very same definition object must be found again, not a new one read from the stored grid,
  // which would have lost the user's changes.
  EXPECT_EQ(accounts->factory().GetGridTypeDef(), kept);
  EXPECT_EQ(titles(*accounts), "Name|Code|");
  EXPECT_EQ(accounts->grid().column_width(0), width + 30);
  EXPECT_EQ(accounts->factory().GetRowNumber(), 3);
  // The grid shows "Name" first, yet the stored definition still begins with the code column: the
  // user's layout is not written back into it.
  EXPECT_EQ(item("CostAccountGrid")->get_collection("Columns")->GetItemAtPos(0), item("CG_Code"));
}
