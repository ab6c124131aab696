// A dialog built from control definitions holding a data-bound spreadsheet
// control, under Wine with real windows and messages: the presentation its
// source names over the dialog's item, the state and value sensors, the
// selection link and the dialog's destruction.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/control_definition.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/sample_fixtures.h"
#include "support/served_services.h"
#include "support/message_pump.h"

namespace {

using win_test::pump;

// This is both the sample road's Name and the name of a presentation stored below. The controls'
// source is self.Name, so a dialog opens that table just because the two strings are equal.
constexpr const char* road_name = "Ring road, sections 1 to 6";

// A top-level window for the pages to be children of. In the fixture it is declared before the
// list of dialogs, so it is destroyed after them.
struct Parent {
  HWND hwnd = ::CreateWindowExA(0, "STATIC", "dialogs", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700, 500, nullptr,
                                nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ~Parent() {
    if (hwnd) ::DestroyWindow(hwnd);
  }
};

// The sample project served on this thread; the dialogs show the road.
class Sheet_dialog : public dialog_test::Served_services {
protected:
  // Adds two presentations over the same activities. The first has an extra Start column, so a
  // column count of 2 or 1 tells which one a control has open.
  void before_services() override {
    std::string error;
    for (const auto& [name, more] :
         {std::pair<const char*, const char*>{road_name, "column TEXT \"Start\" 2000\nexpr 1 1 \"self.Start\"\n"},
          {"Ring road west", ""}})
      ASSERT_TRUE(library.add_stored(name,
                                     std::string("columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\n"
                                                 "expr 1 1 \"self.Name\"\n") +
                                         more + "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                                     error))
          << error;
  }
  // The pages go first: their controls were built on the services and the road item that the base
  // class then takes down.
  void TearDown() override {
    dialogs.clear();
    Served_services::TearDown();
  }
  kernel::qItem* road() { return store->GetQItem("Road"); }
  // The common definition each test starts from; a test then changes just the field it is about.
  // The source is evaluated on the dialog's item, the road, and yields a presentation name.
  static Control_definition definition(long id) {
    Control_definition d;
    d.kind = control_kind::spreadsheet;
    d.id = id;
    d.right = 500;
    d.bottom = 300;
    d.style = WS_VISIBLE | WS_TABSTOP;
    d.source_expression = "self.Name";
    return d;
  }
  // A dialog page with the one control of the definition, initialised.
  Spreadsheet_control* build(const Control_definition& d) {
    auto page = std::make_unique<CDynPropertyPage>("Sheet", "");
    if (!page->CreatePage(CWnd::FromHandle(parent.hwnd))) return nullptr;
    ::MoveWindow(page->m_hWnd, 0, 0, 600, 400, FALSE);
    ::ShowWindow(page->m_hWnd, SW_SHOW);
    // The control belongs to the page, so the returned pointer is good until that page leaves
    // `dialogs`. On a failure here the local page is destroyed on return and the caller gets null.
    Spreadsheet_control* control =
        page->GetControlsBuilder().CreateSpreadsheetControl(d, *page, services, road_item.get());
    if (!control) return nullptr;
    page->GetControlsBuilder().InitializeControls();
    dialogs.push_back(std::move(page));
    pump();
    return control;
  }
  // Changes the name the source expression reads. The idle call lets the sensors notice the new
  // value, and the pump then handles the messages this causes, so the control has followed when
  // this returns.
  void edit_road(const std::string& name) {
    edit([&] { store->set_property(*road(), "Name", kernel::Property_value(name)); });
    viz_sensor_controller.on_idle();
    pump();
  }
  // Empty stands for a closed frame as well as for a table without a contract.
  static std::string shown(Spreadsheet_control& c) {
    const Presentation_contract* contract = c.frame().table().contract();
    return c.frame().is_open() && contract ? contract->presentation_name : std::string();
  }
  // The window rows of the table that show an activity, in order.
  static std::vector<int> activity_rows(Spreadsheet_control& c) {
    std::vector<int> rows;
    // There is no presenter while no table is open; the loop condition then gives an empty list.
    // The indexes count window rows, group rows included, so the first activity need not be row 0.
    Data_set_spreadsheet_presenter_with_sensors* p = c.frame().table().presenter();
    for (int r = 0; p && r < p->visible_rows(); ++r)
      if (!p->row(r).item.is_group_entry() && p->row(r).item.item) rows.push_back(r);
    return rows;
  }
  static kernel::qItem* item_at(Spreadsheet_control& c, int row) {
    return c.frame().table().presenter()->row(row).item.item;
  }
  static void click(Spreadsheet_control& c, int column, int row) {
    // Cell bounds are client coordinates, as the mouse messages expect; a cell from 100 to 200 is
    // hit at 150. The sent messages are handled before the pump, which takes care of whatever they
    // posted.
    const Vu_rect r = c.frame().cell_client_rect(column, row);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(c.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(c.m_hWnd, WM_LBUTTONUP, 0, at);
    pump();
  }

  Parent parent;
  std::vector<std::unique_ptr<CDynPropertyPage>> dialogs;
};

TEST_F(Sheet_dialog, ShowsTheRowsItsSourceNamesAndFollowsTheSourceToAnotherPresentation) {
  Spreadsheet_control* c = build(definition(7));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(::GetParent(c->m_hWnd), dialogs.back()->m_hWnd);
  EXPECT_EQ(::GetDlgCtrlID(c->m_hWnd), 7);
  EXPECT_EQ(c->GetId(), 7);
  EXPECT_EQ(find_fit_dlg_control_by_id(7), c);
  EXPECT_EQ(shown(*c), road_name);
  EXPECT_EQ(c->frame().table().contract()->root.get(), road());
  EXPECT_EQ(c->frame().table().column_count(), 2);
  const std::vector<int> rows = activity_rows(*c);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(c->frame().table().cell_text(0, rows[0]), item_at(*c, rows[0])->get_property_str("Name"));
  // the first activity's row is painted with its text
  ::InvalidateRect(c->m_hWnd, nullptr, FALSE);
  ::UpdateWindow(c->m_hWnd);
  // The pixels are read from the control's own buffer, not the screen, so windows lying over the
  // dialog cannot affect the count. The forced paint above has to fill it first.
  ASSERT_TRUE(c->back_buffer_valid());
  const Vu_rect cell = c->frame().cell_client_rect(0, rows[0]);
  int dark = 0;
  for (int y = cell.top; y < cell.bottom; ++y)
    for (int x = cell.left; x < cell.right; ++x) {
      const COLORREF p = ::GetPixel(c->back_buffer(), x, y);
      // A pixel counts when all three channels are below 100: black does, a saturated blue does
      // not.
      dark += GetRValue(p) < 100 && GetGValue(p) < 100 && GetBValue(p) < 100 ? 1 : 0;
    }
  EXPECT_GT(dark, 10);

  edit_road("Ring road west");
  EXPECT_EQ(shown(*c), "Ring road west");
  EXPECT_EQ(c->frame().table().column_count(), 1);
  // a name no presentation has: an empty table, the dialog still there
  edit_road("No such table");
  EXPECT_FALSE(c->frame().is_open());
  EXPECT_TRUE(::IsWindow(c->m_hWnd));
  edit_road(road_name);
  EXPECT_EQ(shown(*c), road_name);
}

TEST_F(Sheet_dialog, TheStateShowsOrHidesAndTheValueDecidesWhetherTypingEdits) {
  struct Case {
    const char* name;
    const char* state;
    const char* value;
    bool visible;
    // -1 is the default, used without an expression and for a value that is text; a number is
    // taken over as it is.
    int edit_state;
  } cases[] = {
      {"no expressions", "", "", true, -1},
      {"disabled: shown and still a live window", "1", "", true, -1},
      {"hidden", "2", "", false, -1},
      {"value 1: read-only", "", "1", true, 1},
      {"value 0: editable", "", "0", true, 0},
      {"a text value: the default", "", "\"1\"", true, -1},
  };
  // The cases get ids 20 to 25.
  long id = 20;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    Control_definition d = definition(id++);
    d.state_expression = k.state;
    d.value_expression = k.value;
    Spreadsheet_control* c = build(d);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(::IsWindowVisible(c->m_hWnd) != FALSE, k.visible);
    EXPECT_TRUE(::IsWindowEnabled(c->m_hWnd));
    EXPECT_EQ(c->GetState(), k.visible ? control_state::enabled : control_state::hidden);
    EXPECT_EQ(c->frame().edit_state(), k.edit_state);
    // A hidden control cannot be clicked. This also skips the clear at the end of the loop, so its
    // page stays until the next case clears the list.
    if (!k.visible) continue;
    const std::vector<int> rows = activity_rows(*c);
    ASSERT_FALSE(rows.empty());
    kernel::qItem* activity = item_at(*c, rows[0]);
    const std::string old = activity->get_property_str("Name");
    // The click lands in column 1, Start. Home has to move to column 0 before the Q is typed,
    // since the edit is expected in Name; Enter commits it.
    click(*c, 1, rows[0]);
    ::SendMessageA(c->m_hWnd, WM_KEYDOWN, VK_HOME, 0);
    ::SendMessageA(c->m_hWnd, WM_CHAR, 'Q', 0);
    ::SendMessageA(c->m_hWnd, WM_KEYDOWN, VK_RETURN, 0);
    pump();
    const bool editable = k.edit_state == -1 || k.edit_state == 0;
    EXPECT_EQ(activity->get_property_str("Name"), editable ? "Q" : old);
    // Puts the name back for the next case. Without the check, a failed edit would make this undo
    // some earlier step.
    if (editable && activity->get_property_str("Name") != old) thread->undo();
    dialogs.clear();
  }
}

TEST_F(Sheet_dialog, TheValueSensorFollowsTheStore) {
  Control_definition d = definition(9);
  d.value_expression = "self.Calendar.WorkDays";  // 31: read-only
  Spreadsheet_control* c = build(d);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->frame().edit_state(), 31);
  const std::vector<int> rows = activity_rows(*c);
  ASSERT_FALSE(rows.empty());
  EXPECT_FALSE(c->frame().table().presenter()->is_cell_enabled(0, rows[0]));
  // WorkDays belongs to the calendar item, not to the road, so the sensor has to notice a change
  // in an item its expression merely passes through.
  kernel::qItem* week = road()->get_property_item("Calendar");
  ASSERT_NE(week, nullptr);
  edit([&] { store->set_property(*week, "WorkDays", kernel::Property_value(std::int32_t(0))); });
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(c->frame().edit_state(), 0);
  EXPECT_TRUE(c->frame().table().presenter()->is_cell_enabled(0, rows[0]));
}

TEST_F(Sheet_dialog, TheSelectionLinkServesTheCurrentRowsItem) {
  Spreadsheet_control* c = build(definition(7));
  ASSERT_NE(c, nullptr);
  int changes = 0;
  Frame_source_client follower([&] { ++changes; });
  follower.SetSensorController(&viz_sensor_controller);
  follower.set_expression("self.Name");
  follower.link(c->GetFitDlgControl(), 0, 0);
  EXPECT_TRUE(follower.value().IsEmpty());

  const std::vector<int> rows = activity_rows(*c);
  ASSERT_GE(rows.size(), 2u);
  for (int row : {rows[0], rows[1]}) {
    SCOPED_TRACE(row);
    click(*c, 1, row);
    kernel::qItem* item = item_at(*c, row);
    // The linked item is already the new one straight after the click, while the follower's value
    // is read after the idle call that evaluates its expression.
    EXPECT_EQ(follower.GetDocItem(), item);
    viz_sensor_controller.on_idle();
    EXPECT_EQ(follower.value().to_string().str(), item->get_property_str("Name"));
  }
  // One change for each of the two clicks; linking with nothing selected reported none.
  EXPECT_EQ(changes, 2);
  // a group row has no item of its own and changes no selection: the link stays
  Data_set_spreadsheet_presenter_with_sensors* p = c->frame().table().presenter();
  int group = -1;
  for (int r = 0; r < p->visible_rows() && group < 0; ++r)
    if (p->row(r).item.is_group_entry()) group = r;
  ASSERT_GE(group, 0);
  click(*c, 1, group);
  EXPECT_EQ(follower.GetDocItem(), item_at(*c, rows[1]));
  // The frame itself has no current item on a group row, yet the follower above still holds the
  // activity clicked last.
  EXPECT_EQ(c->frame().get_current_item(), nullptr);
}

TEST_F(Sheet_dialog, WithTheMultipleSelectionFlagTheLinkServesEverySelectedItem) {
  Control_definition d = definition(7);
  d.flags = Spreadsheet_control::multi_selection_link;
  Spreadsheet_control* c = build(d);
  ASSERT_NE(c, nullptr);
  CFitClient follower;
  follower.link(c->GetFitDlgControl(), 0, 0);
  const std::vector<int> rows = activity_rows(*c);
  ASSERT_GE(rows.size(), 3u);
  click(*c, 1, rows[0]);
  EXPECT_EQ(follower.GetDocItem(), item_at(*c, rows[0]));
  kernel::iSelection_set* set = c->frame().table().selection_set();
  ASSERT_NE(set, nullptr);
  set->clear();
  // The later row is added first, so that selection order and row order differ and the servers
  // below show which one is used.
  set->add(*item_at(*c, rows[2]));
  set->add(*item_at(*c, rows[1]));
  // The set was changed directly, not by a click, so the control is told through the update queue;
  // the pump delivers the command.
  post_update_command(c, Spreadsheet_control::selection_changed_command);
  pump();
  CFitClient* source = c->selection_source();
  ASSERT_NE(source, nullptr);
  // one data server per selected item, in selection order
  ASSERT_NE(source->GetServer(1), nullptr);
  ASSERT_NE(source->GetServer(2), nullptr);
  EXPECT_EQ(source->GetServer(1)->GetDocItem(), item_at(*c, rows[2]));
  EXPECT_EQ(source->GetServer(2)->GetDocItem(), item_at(*c, rows[1]));
  // A client that takes a single item gets the first one selected.
  EXPECT_EQ(follower.GetDocItem(), item_at(*c, rows[2]));
}

TEST_F(Sheet_dialog, TheDefinitionsMenuLockKeepsTheItemCommandsOutOfTheRowMenu) {
  for (const std::uint32_t flags : {0u, 0x40u}) {
    SCOPED_TRACE(flags);
    Control_definition d = definition(7);
    // The inner quotes make the expression a text constant, so the table does not depend on the
    // road's name.
    d.source_expression = "\"Activities Gantt\"";
    d.flags = flags;
    Spreadsheet_control* c = build(d);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(shown(*c), "Activities Gantt");
    const std::vector<int> rows = activity_rows(*c);
    ASSERT_FALSE(rows.empty());
    const Vu_rect name = c->frame().cell_client_rect(0, rows[0]);
    const std::vector<Sheet_menu_entry> menu =
        c->frame().context_menu_at({(name.left + name.right) / 2, (name.top + name.bottom) / 2});
    const auto has = [&](int id) {
      return std::any_of(menu.begin(), menu.end(), [id](const Sheet_menu_entry& e) { return e.id == id; });
    };
    EXPECT_EQ(has(sheet_command::jump_to_task), flags == 0);
    // Present with both flag values, which shows that the lock removes item commands and does not
    // empty the menu.
    EXPECT_TRUE(has(sheet_command::incremental_search));
    // Both passes use id 7, so the first dialog has to be gone before the second is built.
    dialogs.clear();
  }
}

TEST_F(Sheet_dialog, DestroyingADialogUnregistersOnlyItsControlAndDropsItsQueuedBatch) {
  Spreadsheet_control* a = build(definition(7));
  Spreadsheet_control* b = build(definition(8));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  CFitClient follower;
  follower.link(b->GetFitDlgControl(), 0, 0);
  const std::vector<int> rows = activity_rows(*b);
  ASSERT_FALSE(rows.empty());
  // a selection change of each, still queued when the first dialog goes
  a->frame().table().set_current_row(activity_rows(*a).at(0));
  // No pump follows these two calls, so both batches are still waiting when the first dialog is
  // destroyed.
  b->frame().table().set_current_row(rows[0]);
  const auto queued_for = [](const User_assistance_interface* target) {
    int n = 0;
    for (const Update_content_commands* batch : thread_update_queue().pending()) n += batch->target == target ? 1 : 0;
    return n;
  };
  // The base pointer is taken while the control exists; after the erase it serves just as an
  // address to compare with the batches' targets.
  const User_assistance_interface* gone = a;
  ASSERT_EQ(queued_for(gone), 1);
  ASSERT_EQ(queued_for(b), 1);
  dialogs.erase(dialogs.begin());
  EXPECT_EQ(queued_for(gone), 0);
  EXPECT_EQ(find_fit_dlg_control_by_id(7), nullptr);
  EXPECT_EQ(find_fit_dlg_control_by_id(8), b);
  pump();
  // The second control's batch outlived the first dialog and reaches its follower when pumped.
  EXPECT_EQ(follower.GetDocItem(), item_at(*b, rows[0]));
}

}  // namespace
