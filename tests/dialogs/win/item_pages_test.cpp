// An item's page built from its stored definition under Wine, with real
// windows and messages: the page of an activity's type makes its controls
// once and follows the item shown, a change made elsewhere shows at once,
// typed text goes to the store as one undo step, a refused commit keeps the
// text, and a type without a page definition lists its properties.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "controls/edit/win/static_control.h"
#include "dialogs/dp_sensor_manager.h"
#include "common/controls/win/fit_dlg_control_win.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/entity_property_sheet.h"
#include "dialogs/win/page_basic_commands.h"
#include "dialogs/win/property_explorer.h"
#include "grids/entity/win/entity_grid_control.h"
#include "common/controls/colour_palette.h"
#include "common/controls/win/picture_control.h"
#include "controls/pickers/win/colour_field.h"
#include "controls/pickers/win/combo_box_ctrl.h"
#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/binding/user_operations.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/vqprp/win/vq_app.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "support/popup_menu_watch.h"
#include "support/served_services.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

using win_test::pump;

using dialog_test::Test_document;

class Item_pages : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    install_dynamic_page_lookup();  // as the program does at start-up
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                               480, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
    page = std::make_unique<CDynPropertyPage>("Activity", "Target");
    page->SetDocument(&document);
    page->SetCreatorFlags(page_creator::entity_sheet);
    ASSERT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 600, 420);
    page->ShowWindow(SW_SHOW);
    pump();
  }
  void TearDown() override {
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  kernel::qItem* item(const char* name) { return store->GetQItem(name); }
  std::string name_of(const char* name) { return item(name)->get_property_str("Name"); }
  CVQEditBoxCtrl* box(long id) { return dynamic_cast<CVQEditBoxCtrl*>(page->GetControlsBuilder().FindControlWindow(id)); }
  std::string shown_text(long id) {
    if (CVQEditBoxCtrl* e = box(id)) return e->element().GetText();
    auto* text = page ? dynamic_cast<CVQEditTextCtrl*>(page->GetControlsBuilder().FindControlWindow(id)) : nullptr;
    return text ? text->editor().get_text().str() : std::string("(no edit box)");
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
    for (const char* c = text; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    pump();
  }

  Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Item_pages, TheActivitysTypeGivesItsPageWhoseControlsFollowTheItemShownAndChangesMadeElsewhere) {
  const kernel::SUserPageInfo* info = definition_page_of(*item("A11"), page_creator::entity_sheet);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->definition_id, 5001);
  EXPECT_EQ(definition_page_of(*item("Road"), page_creator::entity_sheet), nullptr);

  page->ShowItem(item("A11"));
  settle();
  EXPECT_EQ(page->GetDefinitionId(), 5001);
  EXPECT_EQ(page->build_count(), 1);
  EXPECT_EQ(page->GetPageSignature(), "Activity") << "the definition's code ran";
  EXPECT_TRUE(page->last_error().empty()) << page->last_error();
  EXPECT_EQ(page->row_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CDynPropertyPage::list_id)));
  ASSERT_NE(box(5103), nullptr);
  EXPECT_TRUE(::IsWindowVisible(box(5103)->m_hWnd));
  EXPECT_EQ(shown_text(5103), name_of("A11"));
  EXPECT_EQ(shown_text(5105), "Clear-1");

  // written through another client: the page shows it at the next pass
  counted_ptr<CEntityDocItem> other = CEntityDocItem::CreateItemCommunicator(*store, *item("A11"));
  ASSERT_TRUE(other->RunStatement("self.Name = " + basic_quote_string_literal("Clearing, first section")))
      << other->last_error();
  settle();
  EXPECT_EQ(shown_text(5103), "Clearing, first section");

  // another activity: the same controls, linked to it
  CWnd* before = box(5103);
  page->ShowItem(item("A12"));
  settle();
  EXPECT_EQ(page->build_count(), 1) << "the controls are made once per type";
  EXPECT_EQ(box(5103), before);
  EXPECT_EQ(shown_text(5103), name_of("A12"));
  EXPECT_EQ(shown_text(5105), "Excavate-1");

  // a type without a page: its properties are listed, the controls go
  page->ShowItem(item("Road"));
  settle();
  EXPECT_EQ(page->GetDefinitionId(), -1);
  EXPECT_EQ(page->GetControlsBuilder().GetControlCount(), 0);
  EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page->m_hWnd, CDynPropertyPage::list_id)));
  EXPECT_GT(page->row_count(), 2);

  // back to an activity: made again for the type
  page->ShowItem(item("A11"));
  settle();
  EXPECT_EQ(page->build_count(), 2);
  EXPECT_EQ(shown_text(5103), "Clearing, first section");
}

TEST_F(Item_pages, TypedTextIsCommittedAsOneUndoStepAndARefusedCommitKeepsTheText) {
  page->ShowItem(item("A11"));
  settle();
  ASSERT_NE(box(5103), nullptr);
  const std::string old_name = name_of("A11");
  const std::size_t undo_before = thread->store_state->undo_count();
  ::SetFocus(box(5103)->m_hWnd);
  pump();
  ASSERT_TRUE(box(5103)->IsEditing());
  type("Clearing by hand");
  EXPECT_EQ(name_of("A11"), old_name) << "nothing is written while typing";
  key(VK_TAB);
  EXPECT_EQ(name_of("A11"), "Clearing by hand");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  settle();
  EXPECT_EQ(shown_text(5103), "Clearing by hand");
  thread->undo();
  settle();
  EXPECT_EQ(name_of("A11"), old_name);
  EXPECT_EQ(shown_text(5103), old_name) << "the undo shows at once";

  // a page whose target the kernel refuses: its message shows, the text stays
  kernel::CDialogDef d;
  d.id = 5901;
  d.name = "RefusingPage";
  d.width = 300;
  d.height = 100;
  kernel::CControlDef box;
  box.kind = 1;
  box.id = 5902;
  box.x = 10;
  box.y = 10;
  box.width = 200;
  box.height = 20;
  box.value_expression = "self.Code";
  box.target_expression = "self.NoSuchProperty = UserInput";
  d.controls.push_back(box);
  std::string why;
  ASSERT_TRUE(store->ui_storage().put(std::move(d), &why)) << why;
  auto refusing = std::make_unique<CDynPropertyPage>("Refusing", "Target");
  refusing->SetDocument(&document);
  refusing->SetDefinitionId(5901);
  ASSERT_TRUE(refusing->CreatePage(&host));
  refusing->MoveWindow(0, 0, 400, 200);
  refusing->ShowWindow(SW_SHOW);
  page->ShowWindow(SW_HIDE);
  refusing->ShowItem(item("A11"));
  settle();
  auto* code = dynamic_cast<CVQEditBoxCtrl*>(refusing->GetControlsBuilder().FindControlWindow(5902));
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->element().GetText(), "Clear-1");
  const std::size_t undo_refused = thread->store_state->undo_count();
  {
    kavra_test::Answered_boxes boxes;
    ::SetFocus(code->m_hWnd);
    pump();
    type("Clear-9");
    key(VK_RETURN);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_NE(boxes.texts()[0].find("NoSuchProperty"), std::string::npos) << boxes.texts()[0];
  }
  EXPECT_EQ(item("A11")->get_property_str("Code"), "Clear-1");
  EXPECT_EQ(thread->store_state->undo_count(), undo_refused);
  EXPECT_TRUE(code->IsEditing()) << "the typed text is kept for another try";
  CVQEdtTextEdit* editor = active_text_editor();
  EXPECT_EQ(editor ? editor->text() : std::string(), "Clear-9");
  key(VK_ESCAPE);
  refusing.reset();
}

// A page's control reading a collection: the document's collection sensor
// manager watches it while the page shows it; elements added elsewhere show
// at once; a page left releases its sensors and the watch ends.
TEST_F(Item_pages, APageReadingACollectionFollowsElementsAddedElsewhere) {
  CDPSensorManager manager(viz_sensor_controller);
  viz_sensor_controller.set_collection_sensor_manager(&manager);
  kernel::CDialogDef d;
  d.id = 5921;
  d.name = "CountPage";
  d.width = 300;
  d.height = 100;
  kernel::CControlDef box;
  box.kind = 1;
  box.id = 5922;
  box.x = 10;
  box.y = 10;
  box.width = 200;
  box.height = 20;
  box.value_expression = "self.Resources.Count";
  d.controls.push_back(box);
  ASSERT_TRUE(store->ui_storage().put(std::move(d)));
  auto counting = std::make_unique<CDynPropertyPage>("Counting", "Target");
  counting->SetDocument(&document);
  counting->SetDefinitionId(5921);
  ASSERT_TRUE(counting->CreatePage(&host));
  counting->MoveWindow(0, 0, 400, 200);
  counting->ShowWindow(SW_SHOW);
  page->ShowWindow(SW_HIDE);
  counting->ShowItem(item("A11"));
  counting->OnSetActive();
  settle();
  auto* count = dynamic_cast<CVQEditBoxCtrl*>(counting->GetControlsBuilder().FindControlWindow(5922));
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->element().GetText(), "1");
  kernel::qItem* a11 = item("A11");
  const auto resources = static_cast<std::size_t>(a11->GetType().get_property_index("Resources"));
  EXPECT_TRUE(manager.IsWatched(a11->get_collection(resources)));
  // elsewhere: another activity's assignment joins A11's list
  ASSERT_TRUE(store->collection_insert(*a11, resources, 1, {item("A12_R")->GetId()}));
  settle();
  EXPECT_EQ(count->element().GetText(), "2");
  counting->OnKillActive(0);
  settle();
  EXPECT_FALSE(manager.IsWatched(a11->get_collection(resources)));
  counting.reset();
  viz_sensor_controller.set_collection_sensor_manager(nullptr);
}

// While a page's control evaluates, "Target" names the page's item; the
// value it had comes back afterwards.
TEST_F(Item_pages, APagesControlsSeeItsItemAsTarget) {
  kernel::CDialogDef d;
  d.id = 5911;
  d.name = "TargetPage";
  d.width = 300;
  d.height = 60;
  kernel::CControlDef text;
  text.kind = 0;
  text.id = 5912;
  text.x = 10;
  text.y = 10;
  text.width = 200;
  text.height = 16;
  text.value_expression = "Target.Code";
  d.controls.push_back(text);
  ASSERT_TRUE(store->ui_storage().put(std::move(d)));
  page->SetDefinitionId(5911);
  basic->interpreter().SetValue("Target", basic_value::from_int(7));
  page->ShowItem(item("A12"));
  settle();
  auto* shown = dynamic_cast<CVQStatic*>(page->GetControlsBuilder().FindControlWindow(5912));
  ASSERT_NE(shown, nullptr);
  ::RedrawWindow(page->m_hWnd, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
  pump();
  EXPECT_EQ(shown->GetShownText(), "Excavate-1");
  EXPECT_EQ(basic->interpreter().GetValue("Target").to_int(), 7) << "Target is given back";
}

// A page definition's disabled expression and help topic are read on the
// item shown: a locked activity's page has its controls disabled, another's
// enabled (a box disabled stays out of the tab order); the topic follows the item too. A page that shows no item is
// neither disabled nor has a topic.
TEST_F(Item_pages, ThePagesDisabledExpressionAndHelpTopicFollowTheItemShown) {
  // the controls follow their page's state, as in the program
  const Control_window_ops kept = control_window_ops();
  install_control_window_ops();
  struct Restore {
    Control_window_ops ops;
    ~Restore() { set_control_window_ops(ops); }
  } restore{kept};
  kernel::CDialogDef d;
  d.id = 7110;
  d.name = "LockedPage";
  d.width = 300;
  d.height = 60;
  d.presentation_code = "_ppIsPageDisabledExpr = " + basic_quote_string_literal("IIf(self.Code = \"locked\", 1, 0)") +
                        "\n_ppHelpTopicIdExpr = " + basic_quote_string_literal("IIf(self.Code = \"locked\", 71, 72)");
  kernel::CControlDef name;
  name.kind = 1;
  name.id = 7111;
  name.x = 10;
  name.y = 10;
  name.width = 200;
  name.height = 20;
  name.value_expression = "self.Name";
  name.target_expression = "self.Name";
  d.controls.push_back(name);
  ASSERT_TRUE(store->ui_storage().put(std::move(d)));
  edit([&] { store->set_property(*item("A12"), "Code", kernel::Property_value(std::string("locked"))); });
  page->SetDefinitionId(7110);
  struct Case {
    const char* item;
    bool disabled;
    long topic;
  };
  for (const Case& c : {Case{"A11", false, 72}, Case{"A12", true, 71}, Case{"A11", false, 72}}) {
    SCOPED_TRACE(c.item);
    page->ShowItem(item(c.item));
    settle();
    EXPECT_EQ(page->IsDisabled(), c.disabled);
    EXPECT_EQ(page->getHelpTopicId(), c.topic);
    CVQEditBoxCtrl* shown = box(7111);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->GetState(), c.disabled ? control_state::disabled : control_state::enabled);
  }
  page->ShowItem(nullptr);
  EXPECT_FALSE(page->IsDisabled());
  EXPECT_EQ(page->getHelpTopicId(), 0);
}

// Which hosts take a type's page, by its marks: the panels the pages marked
// for sheets, the explorer and the modal sheet those marked for the explorer
// or not for sheets.
TEST(Page_marks, EachHostTakesThePagesOfItsMarks) {
  struct Case {
    bool sheet, explorer;
    bool in_panel, in_explorer, in_modal_sheet;
  };
  const Case cases[] = {{false, false, false, true, true},
                        {true, false, true, false, false},
                        {false, true, false, true, true},
                        {true, true, true, true, true}};
  for (const Case& c : cases) {
    kernel::SUserPageInfo page;
    page.sheet = c.sheet;
    page.explorer = c.explorer;
    EXPECT_EQ(page_wanted(page, page_creator::entity_sheet), c.in_panel) << c.sheet << c.explorer;
    EXPECT_EQ(page_wanted(page, page_creator::explorer), c.in_explorer) << c.sheet << c.explorer;
    EXPECT_EQ(page_wanted(page, page_creator::modal_sheet), c.in_modal_sheet) << c.sheet << c.explorer;
  }
}

// A panel of the project (a property-sheet bar) whose page shows the item
// the user works on: for an activity, its type's page from its definition,
// kept as a picture.
TEST_F(Item_pages, ThePanelShowsTheTargetActivitysPageAndIsKeptAsAPicture) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 820, 620}));
  Multi_tab_ctrl_info info;
  auto* sheet = new CEntityPropertySheet(info, &document, 0xE902);
  ASSERT_TRUE(sheet->Create(frame, 0xE902, "Planning"));
  sheet->SetWindowPos(nullptr, 0, 0, 460, 420, SWP_NOZORDER);
  const std::vector<Toolbar_page_record> records{{"Activity", "Target"}};
  sheet->PutPages(&records, 0);
  sheet->ShowWindow(SW_SHOW);
  const kernel::Item_id before = kernel::focus_activator.activated_item;
  kernel::focus_activator.activated_item = item("A11")->GetId();
  sheet->RefreshDynamicPages();
  settle();
  CDynPropertyPage* shown = sheet->GetPage(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->GetDefinitionId(), 5001);
  auto* name = dynamic_cast<CVQEditBoxCtrl*>(shown->GetControlsBuilder().FindControlWindow(5103));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->element().GetText(), name_of("A11"));

  ::RedrawWindow(sheet->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  pump();
  RECT outer{};
  sheet->GetWindowRect(&outer);
  Memory_dc pixels(outer.right - outer.left, outer.bottom - outer.top);
  HDC dc = ::GetWindowDC(sheet->m_hWnd);
  ::BitBlt(pixels.dc(), 0, 0, pixels.width(), pixels.height(), dc, 0, 0, SRCCOPY);
  ::ReleaseDC(sheet->m_hWnd, dc);
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/planning-panel.png";
  EXPECT_TRUE(png_test::save_png(pixels.dc(), pixels.width(), pixels.height(), file));
  // the name box is painted: ink inside it
  RECT box{};
  ::GetWindowRect(name->m_hWnd, &box);
  const Vu_rect in{box.left - outer.left, box.top - outer.top, box.right - outer.left, box.bottom - outer.top};
  EXPECT_GT(pixel_test::count_where(pixels, in, [](COLORREF c) { return pixel_test::dark(c); }), 0);

  // another activity becomes the Target: the same controls show it
  kernel::focus_activator.activated_item = item("A12")->GetId();
  sheet->OnUpdateCmdUI(frame, FALSE);
  settle();
  EXPECT_EQ(name->element().GetText(), name_of("A12"));
  EXPECT_EQ(shown->build_count(), 1);
  kernel::focus_activator.activated_item = before;
  frame->DestroyWindow();
  pump();
}

// A page whose definition names an icon shows it in its tab; a definition
// without one leaves the tab without an image.
TEST_F(Item_pages, ThePanelsTabShowsThePageDefinitionsIcon) {
  for (const std::int32_t icon : {0, 32512}) {  // none, then the system's application icon
    SCOPED_TRACE(icon);
    kernel::CDialogDef changed = *store->ui_storage().GetDialogDef(5001);
    changed.icon_id = icon;
    ASSERT_TRUE(store->ui_storage().put(std::move(changed)));
    auto* frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{0, 0, 820, 620}));
    Multi_tab_ctrl_info info;
    auto* sheet = new CEntityPropertySheet(info, &document, 0xE902);
    ASSERT_TRUE(sheet->Create(frame, 0xE902, "Planning"));
    const std::vector<Toolbar_page_record> records{{"Activity", "Target"}, {"Second", "Target"}};
    sheet->PutPages(&records, 0);
    sheet->ShowWindow(SW_SHOW);
    const kernel::Item_id before = kernel::focus_activator.activated_item;
    kernel::focus_activator.activated_item = item("A11")->GetId();
    sheet->RefreshDynamicPages();
    settle();
    CDynPropertyPage* shown = sheet->GetPage(0);
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(shown->GetTabCtrl(), nullptr);
    EXPECT_EQ(shown->GetTabCtrl()->GetPageImage(shown) >= 0, icon != 0);
    kernel::focus_activator.activated_item = before;
    frame->DestroyWindow();
    pump();
  }
}

// A right click on the page: its item's user operations, the chosen one run
// as one undo step; Escape runs nothing; with no operations the page makes
// no menu of its own.
kernel::UOKernel* g_page_operations = nullptr;
kernel::UOKernel* page_operations_of(kernel::qStore& store) {
  return g_page_operations && &g_page_operations->store() == &store ? g_page_operations : nullptr;
}

TEST_F(Item_pages, ARightClickOnThePageOffersItsItemsOperationsAndRunsTheChosenOneAsOneStep) {
  kernel::UOKernel operations(*store, basic->interpreter());
  g_page_operations = &operations;
  kernel::set_user_operations_finder(&page_operations_of);
  struct Finder_reset {
    ~Finder_reset() {
      kernel::set_user_operations_finder(nullptr);
      g_page_operations = nullptr;
    }
  } reset;
  page->ShowItem(item("A11"));
  settle();
  ASSERT_EQ(page->GetDefinitionId(), 5001);
  // the command the menu gives "Shift one day later"
  using Entry = kernel::Operation_menu_entry;
  UINT shift = 0;
  std::size_t top_level = 0;  // commands and sub-menus of the menu itself
  int depth = 0;
  for (const Entry& e : kernel::context_menu_operations().make(operations, {item("A11"), nullptr, {}, false})) {
    if (e.kind == Entry::popup_end) --depth;
    if (depth == 0 && (e.kind == Entry::command || e.kind == Entry::popup_begin)) ++top_level;
    if (e.kind == Entry::popup_begin) ++depth;
    if (e.kind == Entry::command && depth == 0 && e.text == "Shift one day later") shift = static_cast<UINT>(e.index);
  }
  ASSERT_NE(shift, 0u);
  counted_ptr<CEntityDocItem> a11 = CEntityDocItem::CreateItemCommunicator(*store, *item("A11"));
  auto start = [&] {
    variant v;
    EXPECT_TRUE(a11->Evaluate(v, "self.Start"));
    return v.to_string().str();
  };
  const std::string start_before = start();
  const std::size_t undo_before = thread->store_state->undo_count();
  // a right click on the page between its frame and its notes
  auto right_click = [&] {
    ::PostMessageA(page->m_hWnd, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(100, 135));
    ::PostMessageA(page->m_hWnd, WM_RBUTTONUP, 0, MAKELPARAM(100, 135));
    pump();
  };
  {
    win_test::Popup_menu_watch watch;  // Escape
    right_click();
    ASSERT_EQ(watch.opened(), 1);
    std::size_t offered = 0;
    for (const auto& i : watch.items())
      if (!i.separator) ++offered;
    EXPECT_EQ(offered, top_level);
    ASSERT_FALSE(watch.items().empty());
    EXPECT_FALSE(watch.items().back().separator) << "no separator ends the menu";
    EXPECT_NE(watch.find(shift), nullptr);
  }
  EXPECT_EQ(start(), start_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);
  {
    win_test::Popup_menu_watch watch(shift);
    right_click();
    ASSERT_EQ(watch.opened(), 1);
  }
  settle();
  EXPECT_NE(start(), start_before);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_EQ(start(), start_before);
  // an item whose store offers no operations: no menu of the page's
  kernel::set_user_operations_finder(nullptr);
  {
    win_test::Popup_menu_watch watch;
    right_click();
    EXPECT_EQ(watch.opened(), 0);
  }
}

// The explorer shows an activity's two pages as tabs: a click on a tab
// leaves the page shown and activates the other, which builds its controls
// then; another activity keeps the pages and the tab; an item of no pages
// shows none.
class Explorer_item_pages : public Item_pages {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Item_pages::SetUp());
    page->ShowWindow(SW_HIDE);
    explorer = std::make_unique<CVQPropertyExplorer>();
    ASSERT_TRUE(explorer->Create(&host, 7, &document, store.get()));
    explorer->MoveWindow(0, 0, 620, 440);
    pump();
  }
  void TearDown() override {
    if (explorer && explorer->m_hWnd) explorer->DestroyWindow();
    explorer.reset();
    Item_pages::TearDown();
  }
  HWND tabs() const { return explorer->tabs_window(); }
  void click_tab(int tab) {
    RECT r{};
    ASSERT_TRUE(::SendMessageA(tabs(), TCM_GETITEMRECT, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&r)));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::PostMessageA(tabs(), WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(tabs(), WM_LBUTTONUP, 0, at);
    pump();
  }
  std::string tab_text(int tab) const {
    char text[64]{};
    TCITEMA item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    ::SendMessageA(tabs(), TCM_GETITEMA, static_cast<WPARAM>(tab), reinterpret_cast<LPARAM>(&item));
    return text;
  }
  std::string page_box_text(CDynPropertyPage* p, long id) {
    CWnd* control = p ? p->GetControlsBuilder().FindControlWindow(id) : nullptr;
    if (auto* e = dynamic_cast<CVQEditBoxCtrl*>(control)) return e->element().GetText();
    if (auto* text = dynamic_cast<CVQEditTextCtrl*>(control)) return text->editor().get_text().str();
    return "(no edit box)";
  }
  std::unique_ptr<CVQPropertyExplorer> explorer;
};

// Gives an item a description of its own, as another client writes it.
void describe(kernel::qStore& store, kernel::qItem* it, const std::string& text) {
  counted_ptr<CEntityDocItem> other = CEntityDocItem::CreateItemCommunicator(store, *it);
  ASSERT_TRUE(other->RunStatement("self.Description = " + basic_quote_string_literal(text))) << other->last_error();
}

TEST_F(Explorer_item_pages, AnActivitysPagesAreTabsAndAClickSwitchesThem) {
  describe(*store, item("A11"), "Notes of A11");
  describe(*store, item("A12"), "Notes of A12");
  explorer->ShowItem(item("A11"));
  settle();
  // the sample's links page follows the repository's two
  ASSERT_EQ(explorer->GetItemPageCount(), 3);
  ASSERT_TRUE(::IsWindowVisible(tabs()));
  EXPECT_EQ(::SendMessageA(tabs(), TCM_GETITEMCOUNT, 0, 0), 3);
  EXPECT_EQ(tab_text(0), "Activity");
  EXPECT_EQ(tab_text(1), "Notes");
  EXPECT_EQ(tab_text(2), "Links");
  CDynPropertyPage* first = explorer->GetItemPage(0);
  CDynPropertyPage* notes = explorer->GetItemPage(1);
  EXPECT_EQ(explorer->GetActivePage(), first);
  EXPECT_EQ(first->GetDefinitionId(), 5001);
  EXPECT_EQ(page_box_text(first, 5103), name_of("A11"));
  EXPECT_FALSE(notes->IsActualized()) << "a page builds its controls when first activated";
  EXPECT_EQ(explorer->GetPageName(first), "Activity");

  click_tab(1);
  settle();
  EXPECT_EQ(explorer->GetActivePage(), notes);
  EXPECT_EQ(::SendMessageA(tabs(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(notes->GetDefinitionId(), 5003);
  EXPECT_EQ(page_box_text(notes, 5302), "Notes of A11");
  EXPECT_TRUE(::IsWindowVisible(notes->m_hWnd));
  EXPECT_FALSE(::IsWindowVisible(first->m_hWnd));
  EXPECT_TRUE(first->SensorsReleased()) << "the page left lets go of its sensors";
  const auto& inactive = inactive_dynamic_pages().pages;
  ASSERT_FALSE(inactive.empty());
  EXPECT_EQ(inactive.front(), first);

  // another activity: the same pages and tab, the controls relinked
  explorer->ShowItem(item("A12"));
  settle();
  ASSERT_EQ(explorer->GetItemPageCount(), 3);
  EXPECT_EQ(explorer->GetItemPage(1), notes);
  EXPECT_EQ(explorer->GetActivePage(), notes);
  EXPECT_EQ(notes->build_count(), 1);
  EXPECT_EQ(page_box_text(notes, 5302), "Notes of A12");

  click_tab(0);
  settle();
  EXPECT_EQ(explorer->GetActivePage(), first);
  EXPECT_EQ(page_box_text(first, 5103), name_of("A12"));
  EXPECT_EQ(first->build_count(), 1);
  EXPECT_FALSE(first->SensorsReleased());

  // the project has no pages of its own
  explorer->ShowItem(item("Road"));
  settle();
  EXPECT_EQ(explorer->GetItemPageCount(), 0);
  EXPECT_FALSE(::IsWindowVisible(tabs()));
  EXPECT_EQ(explorer->GetActivePage(), explorer->GetPropertyPage());
  EXPECT_EQ(find_property_explorer_item(&document), item("Road"));
}

// The sample's "Links" page of an activity: a grid of the links before and
// after it, which follows the activity shown.
TEST_F(Explorer_item_pages, AnActivitysLinksPageListsTheLinksBeforeAndAfterIt) {
  explorer->ShowItem(item("A12"));
  settle();
  ASSERT_EQ(explorer->GetItemPageCount(), 3);
  click_tab(2);
  settle();
  CDynPropertyPage* links = explorer->GetItemPage(2);
  ASSERT_NE(links, nullptr);
  EXPECT_EQ(explorer->GetActivePage(), links);
  EXPECT_EQ(links->GetDefinitionId(), 6005);
  auto* grid = entity_grid_of(links->GetControlsBuilder().FindControlByName("LinkGrid"));
  ASSERT_NE(grid, nullptr) << links->last_error();
  EXPECT_TRUE(links->GetControlsBuilder().build_problems().empty());
  ASSERT_EQ(grid->factory().GetRowNumber(), 3);
  EXPECT_EQ(grid->factory().doc_port().item_at(0), item("K01"));
  EXPECT_EQ(grid->grid().GetItem(0, 0)->GetText(), item("A11")->GetDisplayText());
  EXPECT_TRUE(::IsWindowVisible(grid->m_hWnd));
  EXPECT_FALSE(grid->factory().IsReadOnly());

  // a completed activity's links stay in view, read-only
  const double percent = item("A12")->get_property_num("PercentComplete");
  ASSERT_LT(percent, 100);
  edit([&] { store->set_property(*item("A12"), "PercentComplete", kernel::Property_value(100.0)); });
  settle();
  auto* control = dynamic_cast<CEntityGridControl*>(links->GetControlsBuilder().FindControlByName("LinkGrid"));
  ASSERT_NE(control, nullptr);
  EXPECT_EQ(control->GetState(), control_state::disabled);
  EXPECT_TRUE(::IsWindowVisible(grid->m_hWnd));
  EXPECT_TRUE(grid->factory().IsReadOnly());
  EXPECT_FALSE(grid->DeleteCurrentElement());
  EXPECT_EQ(grid->factory().GetRowNumber(), 3);
  edit([&] { store->set_property(*item("A12"), "PercentComplete", kernel::Property_value(percent)); });
  settle();
  EXPECT_EQ(control->GetState(), control_state::enabled);
  EXPECT_FALSE(grid->factory().IsReadOnly());

  explorer->ShowItem(item("A13"));
  settle();
  grid = entity_grid_of(explorer->GetItemPage(2)->GetControlsBuilder().FindControlByName("LinkGrid"));
  ASSERT_NE(grid, nullptr);
  ASSERT_GE(grid->factory().GetRowNumber(), 2);
  EXPECT_EQ(grid->factory().doc_port().item_at(0), item("K02")) << "the link from A12 first";
}

// The explorer's pages work with the user-interface server: a page chosen
// makes the item it shows the focused one at once (nothing left pending),
// and a grid of it that tracks no rows of its own taking the focus logs out
// the data entries of the explorer's other windows, not those outside it. A
// sheet's page does not work with it.
TEST_F(Explorer_item_pages, TheExplorersPagesWorkWithTheUserInterfaceServer) {
  CVQApp app{"ExplorerPagesTest"};
  explorer->ShowItem(item("A12"));
  settle();
  ASSERT_EQ(explorer->GetItemPageCount(), 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(explorer->GetItemPage(i)->GetColaborateWithUIServer()) << i;
  EXPECT_FALSE(page->GetColaborateWithUIServer()) << "a sheet's page";
  click_tab(2);
  settle();
  CDynPropertyPage* links = explorer->GetItemPage(2);
  ASSERT_EQ(explorer->GetActivePage(), links);
  CFitClient* shown = links->GetPageServer().GetServer(0);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(kernel::focus_activator.recorded_server, shown);
  EXPECT_EQ(kernel::focus_activator.current_item(), item("A12"));
  EXPECT_FALSE(kernel::focus_activator.pending);

  CUIServer& ui = *app.GetUIServer();
  CFitServer in_explorer, outside;
  ui.LoginDataEntry(&in_explorer, 1, false, tabs());
  ui.LoginDataEntry(&outside, 1, false, host.m_hWnd);
  auto* grid = entity_grid_of(links->GetControlsBuilder().FindControlByName("LinkGrid"));
  ASSERT_NE(grid, nullptr);
  grid->SetFocusTracking(false);  // a grid that tracks its own rows does not ask the page
  RECT r{};
  ::GetClientRect(grid->m_hWnd, &r);
  const LPARAM at = MAKELPARAM(r.right / 2, r.bottom / 2);
  ::PostMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
  settle();
  ASSERT_EQ(::GetFocus(), grid->m_hWnd);
  EXPECT_FALSE(ui.HasEntry(&in_explorer));
  EXPECT_TRUE(ui.HasEntry(&outside));

  // the pages go with the next item: the activator keeps none of their servers
  explorer->ShowItem(item("Road"));
  settle();
  EXPECT_NE(kernel::focus_activator.recorded_server, shown);
  EXPECT_NE(kernel::focus_activator.current_server, shown);
}

TEST_F(Explorer_item_pages, TheComboShowsTheLocationsNameAndThePageAnswersItsControlsToBasic) {
  explorer->ShowItem(item("A11"));
  settle();
  CDynPropertyPage* first = explorer->GetItemPage(0);
  ASSERT_NE(first, nullptr);
  auto* combo = dynamic_cast<Combo_box_ctrl*>(first->GetControlsBuilder().FindControlWindow(5107));
  ASSERT_NE(combo, nullptr);
  kernel::qItem* location = store->find_item(*item("A11")->raw_property(
      static_cast<std::size_t>(item("A11")->GetType().get_property_index("Location"))).as_item_ref());
  ASSERT_NE(location, nullptr);
  EXPECT_EQ(combo->DisplayText(), location->get_property_str("Name")) << "the name, not the key";
  EXPECT_NE(combo->DisplayText(), location->GetName());

  Viz_interpreter& vm = basic->interpreter();
  vm.SetValue("pg", basic_value::from_object(make_page_basic_object(*first, explorer->GetPageName(first))));
  EXPECT_EQ(vm.Evaluate("pg.Name").to_string(), "Activity");
  EXPECT_EQ(vm.Evaluate("pg.GetControl(\"nameedit\").Name").to_string(), "NameEdit");
  EXPECT_EQ(vm.Evaluate("pg.GetControl(\"NameEdit\").Id").to_int(), 5103);
  EXPECT_EQ(vm.Evaluate("pg.GetControl(\"LocationCombo\").Visible").to_int() != 0, true);
  vm.EvaluateCode("Set held = pg.GetControl(\"CodeEdit\")");
  // wrong arguments, a name no control has, and a control that is no grid fail
  for (const char* bad : {"pg.GetControl(\"Nope\")", "pg.GetControl(5103)", "pg.GetControl()",
                          "pg.GetControl(\"NameEdit\", 1)", "pg.GetGrid(\"NameEdit\")", "pg.GetGrid(\"Nope\")"}) {
    EXPECT_THROW(vm.Evaluate(bad), basic_exeption) << bad;
  }
  // the page's controls go: the objects Basic holds find nothing
  first->ResetPage();
  EXPECT_THROW(vm.Evaluate("pg.GetControl(\"NameEdit\")"), basic_exeption);
  EXPECT_THROW(vm.Evaluate("held.Id"), basic_exeption);
  vm.SetValue("pg", basic_value());
  vm.SetValue("held", basic_value());
}

TEST_F(Explorer_item_pages, ARefreshBuildsThePagesAgainFromTheirDefinitionsKeepingTheActiveTab) {
  explorer->ShowItem(item("A11"));
  settle();
  click_tab(1);
  settle();
  CDynPropertyPage* notes = explorer->GetItemPage(1);
  ASSERT_EQ(explorer->GetActivePage(), notes);
  ASSERT_EQ(notes->GetControlsBuilder().FindControlWindow(5303), nullptr);
  // the definition changes: a control more
  kernel::CDialogDef changed = *store->ui_storage().GetDialogDef(5003);
  kernel::CControlDef more;
  more.kind = 1;
  more.id = 5303;
  more.x = 8;
  more.y = 150;
  more.width = 200;
  more.height = 20;
  more.value_expression = "self.Code";
  changed.controls.push_back(more);
  ASSERT_TRUE(store->ui_storage().put(std::move(changed)));
  const int builds = notes->build_count();
  refresh_entity_property_sheets(&document);
  settle();
  EXPECT_EQ(explorer->GetActivePage(), notes) << "the active tab is kept";
  EXPECT_EQ(::SendMessageA(tabs(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(notes->build_count(), builds + 1);
  EXPECT_EQ(page_box_text(notes, 5303), item("A11")->get_property_str("Code"));
  EXPECT_TRUE(::IsWindowEnabled(notes->m_hWnd));

  // an item without pages of its own lists its properties, enabled again after a refresh
  explorer->ShowItem(item("Road"));
  settle();
  refresh_entity_property_sheets(&document);
  settle();
  EXPECT_EQ(explorer->GetActivePage(), explorer->GetPropertyPage());
  EXPECT_TRUE(::IsWindowEnabled(explorer->GetPropertyPage()->m_hWnd));
  EXPECT_GT(explorer->GetPropertyPage()->row_count(), 0);
}

// The item shown goes (another is shown, the explorer closes): the page's
// kill-active and item-detaching codes run on it.
TEST_F(Explorer_item_pages, ThePageLetsGoOfItsItemWhenAnotherIsShownAndWhenTheExplorerCloses) {
  kernel::CDialogDef page_def = *store->ui_storage().GetDialogDef(5001);
  page_def.presentation_code += "\n_ppPageItemDetaching = " + basic_quote_string_literal("self.Code = \"let go\"");
  ASSERT_TRUE(store->ui_storage().put(std::move(page_def)));
  explorer->ShowItem(item("A11"));
  settle();
  explorer->ShowItem(item("A11"));  // the same item again: nothing lets go
  settle();
  EXPECT_NE(item("A11")->get_property_str("Code"), "let go");
  explorer->ShowItem(item("A12"));
  settle();
  EXPECT_EQ(item("A11")->get_property_str("Code"), "let go");
  EXPECT_NE(item("A12")->get_property_str("Code"), "let go");
  explorer->DestroyWindow();
  pump();
  EXPECT_EQ(item("A12")->get_property_str("Code"), "let go");
}

// The activity page's bar moves the notes box anchored to it, through the
// page's controls manager.
TEST_F(Item_pages, TheActivityPagesBarMovesTheBoxAnchoredToIt) {
  page->ShowItem(item("A11"));
  settle();
  auto rect_of = [this](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(page->m_hWnd, id), &r);
    ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  HWND bar = ::GetDlgItem(page->m_hWnd, 5114);
  ASSERT_NE(bar, nullptr);
  ASSERT_NE(::GetDlgItem(page->m_hWnd, 5115), nullptr);
  const RECT before = rect_of(5115);
  RECT client{};
  ::GetClientRect(page->m_hWnd, &client);
  POINT to{client.right * 3 / 4, 200};
  ::MapWindowPoints(page->m_hWnd, bar, &to, 1);
  ::SendMessageA(bar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ::SendMessageA(bar, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(bar, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  pump();
  const RECT after = rect_of(5115);
  EXPECT_EQ(after.left, before.left);
  EXPECT_GT(after.right, before.right + client.right / 8) << "the box follows the bar";
  EXPECT_NEAR(rect_of(5114).left, client.right * 3 / 4, 2);
  // the colour field on the bar's other side keeps beside it
  ASSERT_NE(::GetDlgItem(page->m_hWnd, 5117), nullptr);
  EXPECT_GE(rect_of(5117).left, rect_of(5114).right);
  EXPECT_LE(rect_of(5117).right, client.right);
}

// The activity page's colour field shows the activity's colour and writes
// the hue the user presses on its bar.
TEST_F(Item_pages, TheActivityPagesColourFieldShowsAndWritesTheColour) {
  edit([&] { store->set_property(*item("A11"), "Color", kernel::Property_value(std::int32_t{0x000000FF})); });
  page->ShowItem(item("A11"));
  settle();
  auto* field = dynamic_cast<CFitColorControll*>(CWnd::FromHandlePermanent(::GetDlgItem(page->m_hWnd, 5117)));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->LastColour(), 0x000000FFu);
  EXPECT_EQ(field->HueBar().GetValue(), 0);  // red
  CColorBarCtrl& hue = field->HueBar();
  const int x = colour_bar_pixel_of(80, hue.TrackLength());  // green, to a pixel of the track
  ::SendMessageA(hue.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 5));
  ::SendMessageA(hue.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, 5));
  settle();
  EXPECT_EQ(hue.GetValue(), colour_bar_value_at(x, hue.TrackLength()));
  EXPECT_NEAR(hue.GetValue(), 80, 3);
  EXPECT_EQ(static_cast<std::uint32_t>(item("A11")->get_property_i32("Color")), HVS2RGB(hue.GetValue(), 240, 240));
}

namespace {

// The control painted into a bitmap of its client size.
struct Painted {
  explicit Painted(CPictureControl& control) {
    ::GetClientRect(control.m_hWnd, &client);
    HDC screen = ::GetDC(nullptr);
    dc = ::CreateCompatibleDC(screen);
    bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    old = ::SelectObject(dc, bitmap);
    control.Paint(dc);
  }
  ~Painted() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  [[nodiscard]] COLORREF at(int x, int y) const { return ::GetPixel(dc, x, y); }
  RECT client{};
  HDC dc = nullptr;
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
};

}  // namespace

// The activity page's picture shows the icon of the activity's kind, kept
// square inside its frame and enlarged pixel for pixel; it follows the kind.
TEST_F(Item_pages, TheActivityPagesPictureShowsTheKindsIconInProportion) {
  page->ShowItem(item("A11"));
  settle();
  auto* picture = dynamic_cast<CPictureControl*>(CWnd::FromHandlePermanent(::GetDlgItem(page->m_hWnd, 5118)));
  ASSERT_NE(picture, nullptr);
  char class_name[32]{};
  ::GetClassNameA(picture->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, picture_control_class);
  EXPECT_TRUE(picture->GetKeepProportions());
  EXPECT_EQ(picture->PictureError(), "");
  ASSERT_EQ(picture->Picture().width, 16) << "the task's icon";
  ASSERT_EQ(picture->Picture().height, 16);
  const std::vector<std::uint32_t> task = picture->Picture().pixels;

  RECT client{};
  ::GetClientRect(picture->m_hWnd, &client);
  const RECT area = picture->PictureRect();
  const Picture_box expected = picture_area({0, 0, client.right, client.bottom}, true, 2, 0, 16, 16);
  EXPECT_EQ((Picture_box{area.left, area.top, area.right, area.bottom}), expected);
  EXPECT_EQ(area.top, 3) << "the full height inside the control's frame";
  EXPECT_EQ(area.right - area.left, area.bottom - area.top) << "square";
  {
    const Painted shot(*picture);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int side = area.right - area.left;
    for (int j = 0; j < 16; j += 3)
      for (int i = 0; i < 16; i += 3) {
        const std::uint32_t p = task[static_cast<std::size_t>(j) * 16 + i];
        const int x = area.left + (2 * i + 1) * side / 32, y = area.top + (2 * j + 1) * side / 32;
        EXPECT_EQ(shot.at(x, y), RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF)) << i << "," << j;
      }
    const int middle = (area.top + area.bottom) / 2;
    EXPECT_EQ(shot.at(area.left - 2, middle), face) << "beside the picture";
    EXPECT_EQ(shot.at(area.right + 1, middle), face);
    EXPECT_NE(shot.at(0, middle), face) << "the control's frame";
  }

  edit([&] { store->set_property(*item("A11"), "Kind", kernel::Property_value(std::int32_t{1})); });
  settle();
  EXPECT_EQ(picture->Picture().width, 16);
  EXPECT_NE(picture->Picture().pixels, task) << "a milestone's icon";
}

// A permanent page keeps the controls it built for an item of another type.
TEST_F(Item_pages, APermanentPageKeepsItsControlsForAnotherType) {
  describe(*store, item("Road"), "Notes of the road");
  page->SetDefinitionId(5003);
  page->SetPermanentActive(true);
  page->ShowItem(item("A11"));
  settle();
  ASSERT_EQ(page->build_count(), 1);
  page->ShowItem(item("Road"));
  settle();
  EXPECT_EQ(page->build_count(), 1);
  EXPECT_EQ(shown_text(5302), "Notes of the road");
  page->SetPermanentActive(false);
  page->ShowItem(item("Road"));
  settle();
  EXPECT_EQ(page->build_count(), 2) << "another type builds them again";
  EXPECT_EQ(shown_text(5302), "Notes of the road");
}

}  // namespace
