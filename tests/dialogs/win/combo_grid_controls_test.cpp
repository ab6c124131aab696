// The one-cell combos the builder makes under Wine: the entity chooser over an
// activity's location (its host window and one cell, a choice made with the keys
// written to the activity, its sensors let go while its page is away and bound
// again when it comes back), the date field and the colour field over an
// activity (written through their cells, read again on the refresh command),
// the colour field's tip from "_ppTooltipExpr", and the page of an item
// without a definition made of them while the application generates controls.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <memory>
#include <string>
#include <vector>

#include "common/controls/win/fit_dlg_control_win.h"
#include "controls/windowless/win/parent_drawn.h"

#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/win/combo_grid_controls.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/transactions/selection_set.h"
#include "platform/vqprp/win/vq_app.h"
#include "platform/vudure/ui_settings.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using kernel::qItem;
using win_test::pump;

class Combo_grid_controls : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "page", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400,
                               200, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&host);
    builder->SetDocument(&document);
  }
  void TearDown() override {
    builder.reset();
    item_server = nullptr;
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  // The page shows the item: the controls' owner serves it.
  void show(qItem* item) {
    item_server = CEntityDocItem::CreateItemCommunicator(*store, *item);
    builder->SetOwnerServer(item_server.get());
  }
  static Control_definition definition(long id, const char* expression, int top) {
    Control_definition d;
    d.id = id;
    d.left = 10;
    d.top = top;
    d.right = 210;
    d.bottom = top + 21;
    d.value_expression = expression;
    d.target_expression = expression;
    return d;
  }
  void settle() {
    pump();
    viz_sensor_controller.on_idle();
    pump();
  }
  static std::string class_of(HWND window) {
    char name[64] = {};
    ::GetClassNameA(window, name, sizeof name);
    return name;
  }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<Dialog_controls_builder> builder;
  counted_ptr<CEntityDocItem> item_server;
};

TEST_F(Combo_grid_controls, TheEntityChooserShowsTheActivitysLocationAndWritesTheOneChosenWithTheKeys) {
  ASSERT_TRUE(grid_control_classes().grid_control);
  ASSERT_TRUE(grid_control_classes().date_combo);
  ASSERT_TRUE(grid_control_classes().palette_combo);
  qItem* site = store->GetQItem("A11");
  ASSERT_NE(site, nullptr);
  qItem* section = site->get_property_item("Location");
  ASSERT_NE(section, nullptr);
  show(site);
  auto* combo = dynamic_cast<CEntityComboGrid*>(builder->CreateEntityComboGrid(definition(701, "self.Location", 10)));
  ASSERT_NE(combo, nullptr);
  builder->NotifyControlsCreated();
  settle();
  // the host holds the grid, which fills its client area with the one cell
  EXPECT_EQ(class_of(combo->m_hWnd), grid_control_class);
  HWND grid = combo->grid().m_hWnd;
  ASSERT_TRUE(grid);
  EXPECT_EQ(::GetParent(grid), combo->m_hWnd);
  EXPECT_EQ(::GetWindowLongA(grid, GWL_STYLE) & WS_VSCROLL, 0) << "a combo has no scroll bar";
  RECT host_client{}, grid_client{};
  ::GetClientRect(combo->m_hWnd, &host_client);
  ::GetClientRect(grid, &grid_client);
  EXPECT_EQ(grid_client.right, host_client.right);
  EXPECT_EQ(host_client.right, 198) << "a one-pixel frame on each side";
  EXPECT_EQ(combo->grid().grid().cell_rect(0, 0), (Vu_rect{0, 0, 198, 19})) << "no title row, the cell fills the grid";
  EXPECT_EQ(::SendMessageA(combo->m_hWnd, WM_GETDLGCODE, 0, 0) & 0x85, 0x85);
  // the grid takes every key but Tab, which moves on through the page
  MSG tab{grid, WM_KEYDOWN, VK_TAB, 0, 0, {}};
  MSG enter{grid, WM_KEYDOWN, VK_RETURN, 0, 0, {}};
  EXPECT_EQ(::SendMessageA(grid, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & DLGC_WANTALLKEYS, 0);
  EXPECT_EQ(::SendMessageA(grid, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & DLGC_WANTALLKEYS,
            DLGC_WANTALLKEYS);
  {
    // the sunken frame: dark top and left edges, light bottom and right ones
    ::RedrawWindow(combo->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetWindowDC(combo->m_hWnd);
    EXPECT_EQ(::GetPixel(dc, 0, 5), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(::GetPixel(dc, 5, 0), ::GetSysColor(COLOR_BTNSHADOW));
    EXPECT_EQ(::GetPixel(dc, 199, 5), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    EXPECT_EQ(::GetPixel(dc, 5, 20), ::GetSysColor(COLOR_BTNHIGHLIGHT));
    ::ReleaseDC(combo->m_hWnd, dc);
  }
  CEntityListGridItem* cell = combo->GetCellItem();
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->GetText(), section->GetDisplayText());

  // Alt+Down opens the choices; Down and Enter take the next one
  const std::vector<std::string> choices = cell->GetChoices();
  ASSERT_GE(choices.size(), 2u);
  const int chosen = cell->GetChosenIndex();
  ASSERT_GE(chosen, 0);
  ASSERT_LT(chosen + 1, static_cast<int>(choices.size())) << "the test takes the choice after the activity's";
  ::SetFocus(grid);
  ASSERT_TRUE(combo->grid().OpenDropDown());
  ASSERT_TRUE(combo->grid().drop_down());
  ::SendMessageA(combo->grid().drop_down(), WM_KEYDOWN, VK_DOWN, 0);
  ::SendMessageA(combo->grid().drop_down(), WM_KEYDOWN, VK_RETURN, 0);
  settle();
  ASSERT_NE(site->get_property_item("Location"), nullptr);
  EXPECT_EQ(site->get_property_item("Location")->GetDisplayText(), choices[static_cast<std::size_t>(chosen + 1)]);
  EXPECT_EQ(cell->GetText(), choices[static_cast<std::size_t>(chosen + 1)]);
}

// A host whose window is made before it is given its grid makes the grid
// window at its next paint, over its client area.
TEST_F(Combo_grid_controls, AHostGivenItsGridAfterItsWindowMakesTheGridWindowAtItsNextPaint) {
  CVQGridControl control;
  ASSERT_TRUE(control.Create("", WS_VISIBLE, RECT{10, 10, 130, 31}, &host, 720));
  EXPECT_EQ(control.GetGrid(), nullptr);
  EXPECT_EQ(::GetWindow(control.m_hWnd, GW_CHILD), nullptr);
  Combo_grid_cell cell(Combo_grid_kind::date, control, viz_sensor_controller);
  CGrid4EntityCombo grid;
  control.InitGrid(cell.factory(), grid);
  EXPECT_FALSE(grid.m_hWnd) << "made at the paint, not before";
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ASSERT_TRUE(grid.m_hWnd);
  EXPECT_EQ(::GetParent(grid.m_hWnd), control.m_hWnd);
  RECT r{};
  ::GetClientRect(grid.m_hWnd, &r);
  EXPECT_EQ(r.right, 118);
  EXPECT_EQ(r.bottom, 19);
  // the host's frame is one colour all round without the combo look
  settle();
  ::RedrawWindow(control.m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetWindowDC(control.m_hWnd);
  EXPECT_EQ(::GetPixel(dc, 119, 5), ::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(::GetPixel(dc, 5, 20), ::GetSysColor(COLOR_BTNSHADOW));
  ::ReleaseDC(control.m_hWnd, dc);
}

// The chooser's presentation code sets its cell as a grid column's: "<none>"
// offered first with "_ppAllowNone" 1.
TEST_F(Combo_grid_controls, TheChoosersPresentationCodeOffersNoneFirst) {
  qItem* site = store->GetQItem("A11");
  ASSERT_NE(site, nullptr);
  show(site);
  Control_definition plain = definition(711, "self.Location", 10);
  Control_definition with_none = definition(712, "self.Location", 40);
  with_none.presentation_code = "_ppAllowNone = 1";
  auto* without = dynamic_cast<CEntityComboGrid*>(builder->CreateEntityComboGrid(plain));
  auto* with = dynamic_cast<CEntityComboGrid*>(builder->CreateEntityComboGrid(with_none));
  ASSERT_TRUE(without && with);
  builder->NotifyControlsCreated();
  settle();
  const std::vector<std::string> offered = with->GetCellItem()->GetChoices();
  ASSERT_FALSE(offered.empty());
  EXPECT_EQ(offered.front(), "<none>");
  EXPECT_EQ(offered.size(), without->GetCellItem()->GetChoices().size() + 1);
  EXPECT_EQ(with->presentation_data(), "self.Location");
  EXPECT_TRUE(builder->build_problems().empty());
}

// The page is left (the builder's controls are told so through SetHidden):
// the chooser's cell follows nothing; a change meanwhile is read when the
// page comes back.
TEST_F(Combo_grid_controls, ALeftPagesChooserFollowsNothingAndReadsTheActivityAgainWhenThePageReturns) {
  qItem* site = store->GetQItem("A11");
  ASSERT_NE(site, nullptr);
  qItem* section = site->get_property_item("Location");
  ASSERT_NE(section, nullptr);
  show(site);
  auto* combo = dynamic_cast<CEntityComboGrid*>(builder->CreateEntityComboGrid(definition(702, "self.Location", 10)));
  ASSERT_NE(combo, nullptr);
  builder->NotifyControlsCreated();
  settle();
  CEntityListGridItem* cell = combo->GetCellItem();
  ASSERT_EQ(cell->GetText(), section->GetDisplayText());
  const kernel::Item_id section_id = section->GetId();

  deactivate_page_controls(builder->controls());
  EXPECT_TRUE(cell->IsDetached());
  edit([&] { store->set_property(*site, "Location", kernel::Property_value(kernel::Item_id{})); });
  EXPECT_EQ(viz_sensor_controller.queued_count(), 0u) << "no sensor of the cell is in the index";

  activate_page_controls(builder->controls());
  EXPECT_FALSE(cell->IsDetached());
  EXPECT_EQ(cell->GetText(), "");
  edit([&] { store->set_property(*site, "Location", kernel::Property_value(section_id)); });
  settle();
  EXPECT_EQ(cell->GetText(), section->GetDisplayText()) << "bound again, a change reaches the cell";
}

// A chooser taking the focus on a page whose host shows one item on all its
// pages makes that item the one the program works on; on a page of its own
// server the item worked on stays.
TEST_F(Combo_grid_controls, AChooserTakingTheFocusMakesItsHostsOneItemTheOneWorkedOn) {
  qItem* site = store->GetQItem("A11");
  qItem* other = store->GetQItem("A12");
  ASSERT_TRUE(site && other);
  show(site);
  kernel::iSelection_set selection(*store);
  struct Restore {
    kernel::iSelection_set* selection;
    ~Restore() {
      kernel::focus_activator.reset();
      kernel::focus_activator.selection = selection;
    }
  } restore{kernel::focus_activator.selection};
  kernel::focus_activator.selection = &selection;
  const struct {
    const char* name;
    bool one_item_host;
    qItem* worked_on;
  } cases[] = {{"one item on all pages", true, site}, {"a page of its own server", false, other}};
  long id = 710;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CDynPropertyPage page("Chooser", "Target");
    if (c.one_item_host) page.SetHostServer([this] { return item_server.get(); });
    ASSERT_TRUE(page.CreatePage(&host));
    page.ShowWindow(SW_SHOW);
    builder->SetParentWindow(&page);
    auto* combo = dynamic_cast<CEntityComboGrid*>(builder->CreateEntityComboGrid(definition(id++, "self.Location", 10)));
    ASSERT_NE(combo, nullptr);
    builder->NotifyControlsCreated();
    settle();
    ASSERT_EQ(::GetParent(combo->m_hWnd), page.m_hWnd);
    kernel::focus_activator.reset();
    ASSERT_TRUE(kernel::focus_activator.make_current_item(other, ::GetTickCount()));
    ::SetFocus(host.m_hWnd);
    ::SetFocus(combo->grid().m_hWnd);
    pump();
    EXPECT_EQ(::GetFocus(), combo->grid().m_hWnd);
    EXPECT_EQ(kernel::focus_activator.selected_item, c.worked_on->GetId());
    builder->DestroyControls();
    page.DestroyWindow();
    builder->SetParentWindow(&host);
  }
}

// A date and a colour field over an activity: what their cells pick is
// written to it; a change made meanwhile is shown at the refresh command.
TEST_F(Combo_grid_controls, DateAndColourFieldsWriteWhatIsPickedAndReadAgainOnTheRefreshCommand) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  show(activity);
  auto* date = dynamic_cast<CDateCombo*>(builder->CreateDateCombo(definition(703, "self.Start", 10)));
  auto* colour = dynamic_cast<CPaletteCombo*>(builder->CreatePaletteCombo(definition(704, "self.Color", 40)));
  ASSERT_NE(date, nullptr);
  ASSERT_NE(colour, nullptr);
  builder->NotifyControlsCreated();
  activate_page_controls(builder->controls());
  settle();
  EXPECT_EQ(class_of(date->m_hWnd), grid_control_class);
  ASSERT_TRUE(date->cell().refreshed_once());
  CEntityDateGridItem* day = date->cell().date_cell();
  CEntityPaletteGridItem* swatch = colour->GetPaletteItem();
  ASSERT_NE(day, nullptr);
  ASSERT_NE(swatch, nullptr);
  EXPECT_EQ(colour->GetDocument(), &document);

  std::string error;
  const vq_date picked(2025, 5, 6, 8, 0);
  ASSERT_TRUE(day->ChooseDate(picked, error)) << error;
  vq_date stored;
  ASSERT_TRUE(vq_date_from_serial(activity->get_property_date("Start").days, stored));
  EXPECT_EQ(stored.GetYear() * 10000 + stored.GetMonth() * 100 + stored.GetDay(), 20250506);
  ASSERT_TRUE(swatch->ChooseColour(0x00336699, error)) << error;
  EXPECT_EQ(activity->get_property_i32("Color"), 0x00336699);

  edit([&] { store->set_property(*activity, "Color", kernel::Property_value(std::int32_t{0x000000FF})); });
  colour->Run(combo_refresh_command, 0, 0, nullptr);
  EXPECT_EQ(swatch->GetPickerColour(), 0x000000FF);
}

// The colour field's tip is its "_ppTooltipExpr" evaluated on the page's
// item, up to 10 seconds and 500 pixels wide; an expression that gives an
// empty text, a field made while the setting is off and a date field show none.
TEST_F(Combo_grid_controls, TheColourFieldsTipIsItsExpressionOnTheItem) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  show(activity);
  Control_definition named = definition(705, "self.Color", 10);
  named.presentation_code = "_ppTooltipExpr = \"self.Name\"";
  Control_definition empty = definition(706, "self.Color", 40);
  empty.presentation_code = "_ppTooltipExpr = \"\"\"\"\"\"";
  auto* with_tip = dynamic_cast<CPaletteCombo*>(builder->CreatePaletteCombo(named));
  auto* empty_tip = dynamic_cast<CPaletteCombo*>(builder->CreatePaletteCombo(empty));
  User_interface_settings::instance().set_show_palette_combo_tooltip(false);
  Control_definition unshown = named;
  unshown.id = 708;
  unshown.top = 100;
  unshown.bottom = 121;
  auto* setting_off = dynamic_cast<CPaletteCombo*>(builder->CreatePaletteCombo(unshown));
  User_interface_settings::instance().set_show_palette_combo_tooltip(true);
  Control_definition dated = definition(707, "self.Start", 70);
  dated.presentation_code = named.presentation_code;
  auto* date = dynamic_cast<CDateCombo*>(builder->CreateDateCombo(dated));
  ASSERT_TRUE(with_tip && empty_tip && setting_off && date);
  builder->NotifyControlsCreated();
  settle();

  EXPECT_EQ(with_tip->grid().GetTooltipExpression(), "self.Name");
  EXPECT_EQ(with_tip->grid().OnToolHitTest(CPoint(17, 5), nullptr), 17);
  EXPECT_EQ(CGrid4EntityCombo::tooltip_text(), "Site clearing, section 1");
  HWND tip = with_tip->grid().tooltip_window();
  ASSERT_TRUE(tip);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETMAXTIPWIDTH, 0, 0), 500);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETDELAYTIME, TTDT_AUTOPOP, 0), 10000);
  EXPECT_EQ(::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);

  EXPECT_EQ(empty_tip->grid().OnToolHitTest(CPoint(17, 5), nullptr), -1) << "an empty text shows no tip";
  EXPECT_EQ(setting_off->grid().GetTooltipExpression(), "");
  EXPECT_EQ(setting_off->grid().OnToolHitTest(CPoint(17, 5), nullptr), -1);
  EXPECT_EQ(date->grid().OnToolHitTest(CPoint(17, 5), nullptr), -1) << "date fields have no tip";
}

// A page without a definition: the property list, or, while the
// application generates controls, a label and an editor per property (a
// date field for a date, an entity chooser for a reference, an edit box
// otherwise) over the item shown.
TEST_F(Combo_grid_controls, APageWithoutADefinitionIsMadeOfEditorsWhileTheApplicationGeneratesThem) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  const kernel::qType& type = activity->GetType();
  const auto editor_of = [&](const char* property) {
    return CDynPropertyPage::first_generated_id + 2 * static_cast<long>(type.get_property_index(property)) + 1;
  };
  CVQApp app{"ComboGridTest"};
  for (const bool generating : {false, true}) {
    SCOPED_TRACE(generating ? "generating" : "the list");
    app.SetGenerateControls(generating);
    CDynPropertyPage page("Properties", "Target");
    page.SetDocument(&document);
    page.SetDefinitionId(0);
    ASSERT_TRUE(page.CreatePage(&host));
    page.MoveWindow(0, 0, 380, 180);
    page.ShowWindow(SW_SHOW);
    page.ShowItem(activity);
    settle();
    Dialog_controls_builder& built = page.GetControlsBuilder();
    EXPECT_EQ(page.HasGeneratedControls(), generating);
    if (!generating) {
      EXPECT_EQ(built.GetControlCount(), 0);
      EXPECT_GT(page.row_count(), 0);
      page.DestroyWindow();
      continue;
    }
    EXPECT_EQ(page.row_count(), 0);
    auto* start = dynamic_cast<CDateCombo*>(built.FindControlWindow(editor_of("Start")));
    auto* calendar = dynamic_cast<CEntityComboGrid*>(built.FindControlWindow(editor_of("Calendar")));
    ASSERT_NE(start, nullptr);
    ASSERT_NE(calendar, nullptr);
    EXPECT_NE(built.FindControlWindow(editor_of("Name")), nullptr);
    EXPECT_EQ(dynamic_cast<CDateCombo*>(built.FindControlWindow(editor_of("Name"))), nullptr);
    EXPECT_EQ(built.FindControlWindow(editor_of("Resources")), nullptr) << "no editor for a collection";
    EXPECT_FALSE(start->cell().date_cell()->GetText().empty());
    const qItem* shown = activity->get_property_item("Calendar");
    EXPECT_EQ(calendar->GetCellItem()->GetText(), shown ? shown->GetDisplayText() : std::string());
    // the same type again keeps the controls
    const int builds = page.build_count();
    page.ShowItem(store->GetQItem("A12"));
    EXPECT_EQ(page.build_count(), builds);
    page.DestroyWindow();
  }
}

// A generated page arranges its controls in rows (arrange mode 65), made
// at one place and put in their rows by the arrangement: a row whose
// controls are hidden gives its place to the rows after it, and the page
// asks for the size that shows them, with no least size of its own.
TEST_F(Combo_grid_controls, AGeneratedPageArrangesItsRowsAndClosesTheGapOfAHiddenOne) {
  qItem* activity = store->GetQItem("A11");
  ASSERT_NE(activity, nullptr);
  const kernel::qType& type = activity->GetType();
  CVQApp app{"ComboGridTest"};
  app.SetGenerateControls(true);
  CDynPropertyPage page("Properties", "Target");
  page.SetDocument(&document);
  page.SetDefinitionId(0);
  ASSERT_TRUE(page.CreatePage(&host));
  page.MoveWindow(0, 0, 380, 600);
  page.ShowWindow(SW_SHOW);
  page.ShowItem(activity);
  settle();
  ASSERT_TRUE(page.HasGeneratedControls());
  EXPECT_EQ(page.GetArrangeMode(), 65);
  EXPECT_EQ(page.GetLayoutWord(), 1) << "made in rows";
  EXPECT_TRUE(is_arranged_dialog(&page));

  // the rows in the type's order: a label (when made) and an editor
  struct Row {
    CWnd* label;
    CWnd* editor;
  };
  std::vector<Row> rows;
  Dialog_controls_builder& built = page.GetControlsBuilder();
  for (std::size_t p = 0; p < type.property_count(); ++p) {
    const long id = CDynPropertyPage::first_generated_id + 2 * static_cast<long>(p);
    CWnd* label = built.FindControlWindow(id);
    CWnd* editor = built.FindControlWindow(id + 1);
    if (label || editor) rows.push_back({label, editor});
  }
  ASSERT_GE(rows.size(), 3u);
  ASSERT_TRUE(rows[1].label && rows[1].editor && rows[1].editor->m_hWnd);
  // where a control is: its window's place on the page, or where the page draws it
  const auto rect_of = [&](CWnd* w) {
    RECT r{};
    if (w->m_hWnd) {
      ::GetWindowRect(w->m_hWnd, &r);
      ::MapWindowPoints(nullptr, page.m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    } else if (auto* drawn = dynamic_cast<iParent_drawn*>(w)) {
      r = drawn->DrawnRect();
    }
    return r;
  };
  using layout = CDynPropertyPage::Generated_layout;
  const int editor_left = layout::margin + layout::label_width + 4;
  const auto expect_rows = [&](const char* what, std::size_t hidden) {
    int row = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const int top = layout::margin + row * layout::row_height;
      if (i == hidden) {
        const RECT r = rect_of(rows[i].label);
        EXPECT_TRUE(r.right == r.left && r.bottom == r.top) << what << ": the hidden row's label shows nothing";
        continue;
      }
      if (rows[i].label) {
        const RECT r = rect_of(rows[i].label);
        EXPECT_EQ(r.left, layout::margin) << what << ", row " << i;
        EXPECT_EQ(r.top, top + 3) << what << ", row " << i;
        EXPECT_EQ(r.right - r.left, layout::label_width) << what << ", row " << i;
      }
      if (rows[i].editor) {
        const RECT r = rect_of(rows[i].editor);
        EXPECT_EQ(r.left, editor_left) << what << ", row " << i;
        EXPECT_EQ(r.top, top) << what << ", row " << i;
        EXPECT_EQ(r.right - r.left, layout::editor_width) << what << ", row " << i;
      }
      ++row;
    }
    return row;
  };
  const int all = expect_rows("as made", rows.size());
  CSize optimal, least;
  page.CalcOptimalSize(&optimal);
  EXPECT_EQ(optimal.cx, editor_left + layout::editor_width + layout::margin);
  EXPECT_EQ(optimal.cy, layout::margin + (all - 1) * layout::row_height + 21 + layout::margin);
  EXPECT_FALSE(page.GetMinimalDialogSize(&least)) << "an arranged page has no least size of its own";

  // the second row's editor hidden: the rows after it move up into its place
  rows[1].editor->ShowWindow(SW_HIDE);
  relayout_arranged_dialog(&page);
  EXPECT_EQ(expect_rows("the second row hidden", 1), all - 1);
  CSize smaller;
  page.CalcOptimalSize(&smaller);
  EXPECT_EQ(smaller.cy, optimal.cy - layout::row_height);
  // shown again, it takes its place back
  rows[1].editor->ShowWindow(SW_SHOW);
  relayout_arranged_dialog(&page);
  expect_rows("shown again", rows.size());
  // a resized page keeps the rows where the arrangement put them
  page.MoveWindow(0, 0, 500, 640);
  expect_rows("resized", rows.size());
  page.DestroyWindow();
}

}  // namespace
