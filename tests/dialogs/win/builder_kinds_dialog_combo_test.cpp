// The simple combos with a list grid that the dialog builder places for
// kinds 101 and 102, under Wine with real windows and messages: the box's
// size, the drop-down under the box, a pressed row becoming the selection
// (the "<none>" row none), the row under the pointer lit, a press outside
// or Escape leaving the selection, an empty list that never opens, and the
// selection message only the base box posts; a value combo's values from
// its definition and a choice combo's rows from its item's collection.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/pickers/win/dialog_combo_box.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "spreadsheet/grid/grid_geometry.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"

namespace {

using win_test::pump;

// A message posted for the drop-down's loop to take.
struct Queued {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// A box that keeps the base's selection message.
class Notifying_box : public Combo_box_base {
public:
  using Combo_box_base::Combo_box_base;
  std::unique_ptr<Combo_box_list_base> CreateList() override { return std::make_unique<Combo_box_list_sys>(*this); }
};

// Ends a drop-down left open by a fault, so that a failing test does not hang.
Combo_box_list* g_running_list = nullptr;
void CALLBACK end_stuck_list(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (g_running_list) g_running_list->EndDialog(IDCANCEL);
}

// What the running drop-down showed: ink per list row (1 to 5) and the
// pixels of the lit colour in row 3.
struct Shown_list {
  int ink[6] = {};
  int lit = 0;
  bool seen = false;
};
Shown_list g_shown;
Combo_box_list_base* g_shown_list = nullptr;
void CALLBACK look_at_list(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  if (!g_shown_list || !g_running_list) return;
  HWND h = g_shown_list->m_hWnd;
  ::RedrawWindow(h, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  auto pixels = pixel_test::screen_pixels(h);
  for (int row = 1; row <= 5; ++row) {
    const auto r = sheet_grid::cell_rect(g_shown_list->rows().sheet(), g_shown_list->view(), 1, row);
    const Vu_rect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    g_shown.ink[row] = pixel_test::count_dark(*pixels, inner);
    if (row == 3) g_shown.lit = pixel_test::count(*pixels, inner, RGB(0xEB, 0xEB, 0xEB));
  }
  g_shown.seen = true;
  g_running_list->EndDialog(IDCANCEL);
}

class Dialog_combos : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "combos", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500,
                               360, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    parent.Attach(h);
    ::SetForegroundWindow(h);
    pump();
  }
  void TearDown() override {
    builders.clear();
    alone.reset();
    if (HWND h = parent.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  static kernel::CControlDef definition(int kind, long id, int top, int width, int height, const char* value = "") {
    kernel::CControlDef d;
    d.kind = static_cast<std::int16_t>(kind);
    d.id = static_cast<std::int32_t>(id);
    d.x = 10;
    d.y = static_cast<std::int16_t>(top);
    d.width = static_cast<std::int16_t>(width);
    d.height = static_cast<std::int16_t>(height);
    d.value_expression = value;
    return d;
  }
  Dialog_controls_builder& build(std::vector<kernel::CControlDef> controls) {
    kernel::CDialogDef dialog;
    dialog.id = 1;
    dialog.name = "combos";
    dialog.controls = std::move(controls);
    auto builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&parent);
    builder->SetOwnerServer(road_item.get());
    EXPECT_TRUE(builder->CreateControls(dialog));
    EXPECT_TRUE(builder->build_problems().empty());
    builder->NotifyControlsCreated();
    builders.push_back(std::move(builder));
    pump();
    return *builders.back();
  }
  Combo_box_sys* value_combo() {
    Dialog_controls_builder& b = build({definition(control_kind::value_combo, 11, 10, 160, 20)});
    auto* combo = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(11));
    if (combo) {
      combo->AddItem(variant("Alpha"), 0);
      combo->AddItem(variant("Beta"), 1);
      combo->AddItem(variant("Gamma"), 2);
    }
    return combo;
  }
  // The client point at the middle of a list row.
  static LPARAM row_point(Combo_box_list_base& list, int row) {
    const auto r = sheet_grid::cell_rect(list.rows().sheet(), list.view(), 1, row);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // Posts what the drop-down is to get once it runs, then presses the box
  // (the drop-down's loop takes them); returns when the drop-down has ended.
  static void press_box(Combo_box_base& box, const std::vector<Queued>& queued) {
    for (const Queued& m : queued) ::PostMessageA(m.hwnd, m.message, m.wParam, m.lParam);
    g_running_list = box.list_dialog();
    const UINT_PTR guard = ::SetTimer(nullptr, 0, 5000, &end_stuck_list);
    ::SendMessageA(box.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
    ::KillTimer(nullptr, guard);
    g_running_list = nullptr;
    pump();
  }
  // Dark pixels the box shows left of its button.
  static int text_ink(Combo_box_base& box) {
    ::RedrawWindow(box.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    auto shown = pixel_test::screen_pixels(box.m_hWnd);
    RECT rc{};
    ::GetClientRect(box.m_hWnd, &rc);
    return pixel_test::count_dark(*shown, Vu_rect{0, 0, rc.right - dialog_combo::button_width - 1, rc.bottom});
  }

  CWnd parent;
  std::vector<std::unique_ptr<Dialog_controls_builder>> builders;
  std::unique_ptr<Combo_box_base> alone;
};

TEST_F(Dialog_combos, TheBuilderPlacesBothKindsTwentyHighAndAtLeastFiftyWide) {
  Dialog_controls_builder& b = build({definition(control_kind::value_combo, 11, 10, 30, 12),
                                      definition(control_kind::choice_combo, 12, 60, 160, 40, "self.Sections")});
  auto* values = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(11));
  auto* choices = dynamic_cast<qCombo_box*>(b.FindControlWindow(12));
  ASSERT_TRUE(values);
  ASSERT_TRUE(choices);
  char name[64] = {};
  ::GetClassNameA(values->m_hWnd, name, sizeof name);
  EXPECT_STREQ(name, "ComboBoxControl");
  for (Combo_box_base* box : {static_cast<Combo_box_base*>(values), static_cast<Combo_box_base*>(choices)}) {
    RECT w{};
    ::GetWindowRect(box->m_hWnd, &w);
    EXPECT_EQ(w.bottom - w.top, dialog_combo::box_height);
    EXPECT_GE(w.right - w.left, dialog_combo::min_box_width);
    EXPECT_EQ(box->GetSelection(), dialog_combo::no_selection);
    EXPECT_TRUE(box->GetAllowNone());
    ASSERT_TRUE(box->list());
    char list_name[32] = {};
    ::GetWindowTextA(box->list()->m_hWnd, list_name, sizeof list_name);
    EXPECT_STREQ(list_name, "ComboList");
  }
  RECT w{};
  ::GetWindowRect(values->m_hWnd, &w);
  EXPECT_EQ(w.right - w.left, dialog_combo::min_box_width);
  // the choice combo keeps its list's column, lists nothing and never opens
  auto* choice_list = dynamic_cast<qCombo_box_list*>(choices->list());
  ASSERT_TRUE(choice_list);
  EXPECT_EQ(choice_list->column_name(), "name");
  EXPECT_EQ(choice_list->column_source(), "self.GetDisplayText");
  EXPECT_TRUE(choice_list->IsEmpty());
  press_box(*choices, {});
  EXPECT_FALSE(choices->IsOpen());
  EXPECT_FALSE(::IsWindowVisible(choices->list_dialog()->window()));
}

// A choice combo lists the elements of its item's collection, read again at
// each opening: their display texts after "<none>", and a pressed row's
// value is the element itself. A source that is no collection lists nothing.
TEST_F(Dialog_combos, AChoiceCombosRowsAreItsCollectionsElementsReadAtEachOpening) {
  Dialog_controls_builder& b = build({definition(control_kind::choice_combo, 12, 10, 160, 20, "self.Locations"),
                                      definition(control_kind::choice_combo, 13, 60, 160, 20, "self.Name")});
  auto* combo = dynamic_cast<qCombo_box*>(b.FindControlWindow(12));
  auto* plain = dynamic_cast<qCombo_box*>(b.FindControlWindow(13));
  ASSERT_TRUE(combo);
  ASSERT_TRUE(plain);
  auto* list = dynamic_cast<qCombo_box_list*>(combo->list());
  ASSERT_TRUE(list);
  kernel::qItem* road = store->GetQItem("Road");
  ASSERT_TRUE(road);
  kernel::qCollection* locations = road->get_collection("Locations");
  ASSERT_TRUE(locations);
  const int n = locations->GetItemsNo();
  ASSERT_GE(n, 3);
  EXPECT_FALSE(list->IsEmpty());
  EXPECT_EQ(list->GetCount(), n);
  EXPECT_EQ(list->collection_expression(), "self.Locations.asChoice");
  EXPECT_EQ(list->row_type(), std::string(locations->element_type()->GetName()));
  // the third element's row: "<none>" first
  press_box(*combo, {Queued{list->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(*list, 4)}});
  EXPECT_EQ(combo->GetSelection(), 2);
  kernel::qItem* third = locations->GetItemAtPos(2);
  ASSERT_TRUE(combo->GetSelectedValue());
  EXPECT_EQ(combo->GetSelectedValue()->GetItem(), third);
  EXPECT_EQ(list->GetItemText(2), third->GetDisplayText());
  EXPECT_EQ(list->GetItemText(-1), dialog_combo::none_text);
  EXPECT_GT(text_ink(*combo), 0);
  // an element taken away is gone at the next opening
  ASSERT_TRUE(locations->remove_at(0));
  press_box(*combo, {Queued{list->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1}});
  EXPECT_EQ(list->GetCount(), n - 1);
  EXPECT_EQ(list->GetItemText(1), third->GetDisplayText());
  // a text is no collection: nothing to list, the box never opens
  auto* nothing = dynamic_cast<qCombo_box_list*>(plain->list());
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->IsEmpty());
  EXPECT_EQ(nothing->GetCount(), 0);
  press_box(*plain, {});
  EXPECT_FALSE(plain->IsOpen());
  EXPECT_FALSE(plain->GetSelectedValue());
}

// A value combo's definition gives its values: the elements of the array
// or collection its value expression gives, taken once the controls are
// made. An expression that gives no elements adds none.
TEST_F(Dialog_combos, AValueCombosDefinitionGivesItsValues) {
  Dialog_controls_builder& b =
      build({definition(control_kind::value_combo, 11, 10, 160, 20, "Array(\"Low\", \"Medium\", 3)"),
             definition(control_kind::value_combo, 12, 40, 160, 20, "self.Locations"),
             definition(control_kind::value_combo, 13, 70, 160, 20, "self.Name"),
             definition(control_kind::value_combo, 14, 100, 160, 20, "NoSuchThing(")});
  auto* levels = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(11));
  auto* places = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(12));
  ASSERT_TRUE(levels);
  ASSERT_TRUE(places);
  ASSERT_EQ(levels->list()->GetCount(), 3);
  EXPECT_EQ(levels->list()->GetItemText(0), "Low");
  EXPECT_EQ(levels->list()->GetItemText(2), "3");
  kernel::qCollection* locations = store->GetQItem("Road")->get_collection("Locations");
  ASSERT_TRUE(locations);
  EXPECT_EQ(places->list()->GetCount(), locations->GetItemsNo());
  ASSERT_TRUE(places->list()->GetItemValue(0));
  EXPECT_EQ(places->list()->GetItemValue(0)->GetItem(), locations->GetItemAtPos(0));
  for (long id : {13L, 14L}) {
    auto* none = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(id));
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->list()->IsEmpty()) << id;
  }
  // a pressed row is the chosen value, taken once: a refresh adds nothing
  press_box(*levels, {Queued{levels->list()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(*levels->list(), 3)}});
  EXPECT_EQ(levels->GetSelection(), 1);
  EXPECT_EQ(std::string(levels->GetSelectedValue()->to_string().c_str()), "Medium");
  levels->OnStateEvaluated();
  EXPECT_EQ(levels->list()->GetCount(), 3);
}

// The sample's choices dialog: its value combo offers the three priorities,
// its choice combo the road's locations.
TEST_F(Dialog_combos, TheSamplesChoicesDialogListsPrioritiesAndLocations) {
  const kernel::CDialogDef* sample = store->ui_storage().GetDialogDef("ProjectChoices");
  ASSERT_TRUE(sample);
  Dialog_controls_builder& b = build(sample->controls);
  auto* priorities = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(6801));
  auto* places = dynamic_cast<qCombo_box*>(b.FindControlWindow(6802));
  ASSERT_TRUE(priorities);
  ASSERT_TRUE(places);
  ASSERT_EQ(priorities->list()->GetCount(), 3);
  EXPECT_EQ(priorities->list()->GetItemText(1), "Normal");
  EXPECT_EQ(places->list()->GetCount(), store->GetQItem("Road")->get_collection("Locations")->GetItemsNo());
  press_box(*places, {Queued{places->list()->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(*places->list(), 2)}});
  EXPECT_EQ(places->GetSelection(), 0);
  EXPECT_GT(text_ink(*places), 0);
}

TEST_F(Dialog_combos, APressedRowBecomesTheSelectionAndThePointerLightsOneRow) {
  Combo_box_sys* combo = value_combo();
  ASSERT_TRUE(combo);
  Combo_box_list_base& list = *combo->list();
  // nothing selected yet: the box shows "<none>"
  EXPECT_EQ(list.GetItemText(combo->GetSelection()), dialog_combo::none_text);
  EXPECT_GT(text_ink(*combo), 0);
  RECT box{};
  ::GetWindowRect(combo->m_hWnd, &box);
  // over row 2, then row 3 (Beta), pressed there
  press_box(*combo, {Queued{list.m_hWnd, WM_MOUSEMOVE, 0, row_point(list, 2)},
                     Queued{list.m_hWnd, WM_MOUSEMOVE, 0, row_point(list, 3)},
                     Queued{list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(list, 3)}});
  EXPECT_EQ(combo->GetSelection(), 1);
  EXPECT_FALSE(combo->IsOpen());
  ASSERT_TRUE(combo->GetSelectedValue());
  EXPECT_EQ(std::string(combo->GetSelectedValue()->to_string().c_str()), "Beta");
  EXPECT_EQ(list.GetItemText(combo->GetSelection()), "Beta");
  EXPECT_GT(text_ink(*combo), 0);
  // the drop-down opened right under the box
  RECT shown{};
  ::GetWindowRect(combo->list_dialog()->window(), &shown);
  EXPECT_EQ(shown.left, box.left);
  EXPECT_EQ(shown.top, box.bottom);
  EXPECT_EQ(shown.right - shown.left, dialog_combo::list_width);
  EXPECT_FALSE(::IsWindowVisible(combo->list_dialog()->window()));
  // the drop-down is a dialog of its own template, its font "MS Sans Serif"
  char cls[32] = {};
  ::GetClassNameA(combo->list_dialog()->window(), cls, sizeof cls);
  EXPECT_EQ(std::string(cls), "#32770");
  LOGFONTA font{};
  auto* dialog_font = reinterpret_cast<HFONT>(::SendMessageA(combo->list_dialog()->window(), WM_GETFONT, 0, 0));
  ASSERT_TRUE(dialog_font);
  ::GetObjectA(dialog_font, sizeof font, &font);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");
  EXPECT_EQ(::GetParent(list.m_hWnd), combo->list_dialog()->window());
  EXPECT_EQ(::GetDlgCtrlID(list.m_hWnd), 123);
  // one row lit: the last the pointer was over
  kernel::iSpreadsheet& s = list.rows().sheet();
  EXPECT_EQ(s.GetCellAttribs(1, 2, true)->GetBackColor(), dialog_combo::plain_colour);
  EXPECT_EQ(s.GetCellAttribs(1, 3, true)->GetBackColor(), dialog_combo::hot_colour);
  // the list opens again at the selection's row; "<none>" chooses none
  press_box(*combo, {Queued{list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(list, 1)}});
  EXPECT_EQ(combo->GetSelection(), dialog_combo::no_selection);
  EXPECT_FALSE(combo->GetSelectedValue());
  EXPECT_EQ(list.GetItemText(combo->GetSelection()), dialog_combo::none_text);
  EXPECT_GT(text_ink(*combo), 0);  // the box shows "<none>"
}

TEST_F(Dialog_combos, APressOutsideOrEscapeLeavesTheSelection) {
  Combo_box_sys* combo = value_combo();
  ASSERT_TRUE(combo);
  combo->SetSelection(2);
  Combo_box_list_base& list = *combo->list();
  HWND drop = combo->list_dialog()->window();
  struct Case {
    const char* what;
    Queued message;
  };
  const Case cases[] = {
      {"a press on the dialog", Queued{parent.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 300)}},
      {"Escape", Queued{list.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1}},
      {"a press beside the rows", Queued{list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(list, 5)}},
  };
  for (const Case& c : cases) {
    std::vector<Queued> queued{c.message};
    // a press beside the rows takes nothing: Escape ends the list after it
    if (c.message.hwnd == list.m_hWnd && c.message.message == WM_LBUTTONDOWN)
      queued.push_back(Queued{list.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1});
    press_box(*combo, queued);
    EXPECT_EQ(combo->GetSelection(), 2) << c.what;
    EXPECT_FALSE(combo->IsOpen()) << c.what;
    EXPECT_FALSE(::IsWindowVisible(drop)) << c.what;
  }
}

TEST_F(Dialog_combos, AnEmptyListNeverOpensAndWithoutNoneTheFirstItemIsChosen) {
  Dialog_controls_builder& b = build({definition(control_kind::value_combo, 11, 10, 160, 20)});
  auto* combo = dynamic_cast<Combo_box_sys*>(b.FindControlWindow(11));
  ASSERT_TRUE(combo);
  press_box(*combo, {});
  EXPECT_FALSE(combo->IsOpen());
  EXPECT_FALSE(::IsWindowVisible(combo->list_dialog()->window()));
  combo->AddItem(variant("Alpha"), 0);
  combo->AddItem(variant("Beta"), 1);
  combo->SetAllowNone(false);
  EXPECT_EQ(combo->GetSelection(), 0);
  EXPECT_EQ(combo->list()->GetItemText(0), "Alpha");
  EXPECT_GT(text_ink(*combo), 0);
  // without "<none>" the first row is the first item
  Combo_box_list_base& list = *combo->list();
  press_box(*combo, {Queued{list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(list, 2)}});
  EXPECT_EQ(combo->GetSelection(), 1);
  combo->DeleteAll();
  EXPECT_EQ(list.GetCount(), 0);
  EXPECT_FALSE(combo->GetSelectedValue());
  EXPECT_EQ(text_ink(*combo), 0);
  press_box(*combo, {});
  EXPECT_FALSE(combo->IsOpen());
}

TEST_F(Dialog_combos, OnlyTheBaseBoxPostsTheSelectionMessage) {
  auto count_selection_messages = [&] {
    int n = 0;
    MSG m;
    while (::PeekMessageA(&m, parent.m_hWnd, Combo_box_base::selection_message, Combo_box_base::selection_message,
                          PM_REMOVE))
      n += m.lParam == 1 ? 1 : 0;
    return n;
  };
  alone = std::make_unique<Notifying_box>(nullptr);
  ASSERT_TRUE(alone->Create(0, RECT{10, 100, 200, 120}, &parent, 21));
  alone->list()->AddItem(variant("Alpha"), 0);
  alone->list()->AddItem(variant("Beta"), 1);
  alone->SetSelection(1);
  EXPECT_EQ(count_selection_messages(), 1);
  alone->SetSelection(dialog_combo::keep_selection);  // ignored: nothing posted
  EXPECT_EQ(count_selection_messages(), 0);
  Combo_box_list_base& list = *alone->list();
  g_running_list = alone->list_dialog();
  ::PostMessageA(list.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, row_point(list, 3));
  const UINT_PTR guard = ::SetTimer(nullptr, 0, 5000, &end_stuck_list);
  ::SendMessageA(alone->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
  ::KillTimer(nullptr, guard);
  g_running_list = nullptr;
  EXPECT_EQ(count_selection_messages(), 1);

  Combo_box_sys* quiet = value_combo();
  ASSERT_TRUE(quiet);
  quiet->SetSelection(1);
  EXPECT_EQ(count_selection_messages(), 0);
}

TEST_F(Dialog_combos, TheDialogWindowMayGoBeforeItsCombos) {
  Combo_box_sys* combo = value_combo();
  ASSERT_TRUE(combo);
  combo->SetSelection(0);
  // the dialog's window goes first, taking the box, its drop-down and grid
  if (HWND h = parent.Detach()) ::DestroyWindow(h);
  pump();
  EXPECT_FALSE(combo->list_dialog()->window());
  EXPECT_EQ(combo->GetSelection(), 0);
  ASSERT_TRUE(combo->GetSelectedValue());
  EXPECT_EQ(std::string(combo->GetSelectedValue()->to_string().c_str()), "Alpha");
  builders.clear();  // the combos go without their windows
}

TEST_F(Dialog_combos, TheDropDownShowsItsRowsAndLightsTheOneUnderThePointer) {
  Combo_box_sys* combo = value_combo();
  ASSERT_TRUE(combo);
  Combo_box_list_base& list = *combo->list();
  g_shown = {};
  g_shown_list = &list;
  ::PostMessageA(list.m_hWnd, WM_MOUSEMOVE, 0, row_point(list, 3));
  const UINT_PTR look = ::SetTimer(nullptr, 0, 300, &look_at_list);
  press_box(*combo, {});
  ::KillTimer(nullptr, look);
  g_shown_list = nullptr;
  ASSERT_TRUE(g_shown.seen);
  for (int row = 1; row <= 4; ++row) EXPECT_GT(g_shown.ink[row], 0) << "row " << row;  // "<none>" and three items
  EXPECT_EQ(g_shown.ink[5], 0);
  EXPECT_GT(g_shown.lit, 0);
  EXPECT_EQ(combo->GetSelection(), dialog_combo::no_selection);  // looked at, not chosen
}

}  // namespace
