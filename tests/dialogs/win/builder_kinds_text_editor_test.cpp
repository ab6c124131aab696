// The multi-line text control made from a control definition, under Wine
// with real windows and keys: it shows the store's text and follows changes
// made elsewhere, asks for the right to edit once before the first change,
// commits what was typed when the user leaves it in one undoable step, keeps
// the typed text through a reload of the same item and when the store
// refuses it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/win/builder_kinds_text.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "spreadsheet/window/win/open_combo_frame.h"
#include "platform/kernel/basic/edit_workspace.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "platform/kernel/binding/fit_codes.h"
#include "support/popup_menu_watch.h"
#include "support/screen_input.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

// A server between a control and the road that answers the right to edit.
class Edit_right_server : public CFitServer {
public:
  int asked = 0;
  std::int64_t answer = 0;

protected:
  // the right is not held here: each change is asked for
  bool OnLongData(std::int32_t id, Fit_long_data& out) override {
    if (id != CVQEditTextCtrl::edit_right_held_query) return false;
    out.number = 0;
    return true;
  }
  bool OnServerCall(Fit_call& call) override {
    if (call.code != CVQEditTextCtrl::edit_right_call) return false;
    ++asked;
    call.result = answer;
    return true;
  }
};

class Text_editor_control : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                               400, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    parent.Attach(h);
    ::SetForegroundWindow(h);
    pump();
  }
  void TearDown() override {
    builders.clear();
    if (HWND h = parent.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  kernel::qItem* road() { return store->GetQItem("Road"); }
  std::string road_name() { return road()->get_property_str("Name"); }
  std::size_t undo_count() const { return thread->store_state->undo_count(); }

  static kernel::CControlDef definition(int kind, long id, int top, const char* value, const char* target = "",
                                        int height = 20) {
    kernel::CControlDef d;
    d.kind = static_cast<std::int16_t>(kind);
    d.id = static_cast<std::int32_t>(id);
    d.x = 10;
    d.y = static_cast<std::int16_t>(top);
    d.width = 290;
    d.height = static_cast<std::int16_t>(height);
    d.value_expression = value;
    d.target_expression = target;
    return d;
  }
  static kernel::CControlDef text_editor(long id, const char* value, const char* target = "") {
    return definition(control_kind::text_editor, id, 10, value, target, 120);
  }
  // The controls over the road (or `server`): a text editor and an edit box to leave it for.
  Dialog_controls_builder& build(std::vector<kernel::CControlDef> controls, CFitServer* server = nullptr,
                                 const Sheet_control_services* sheet = nullptr, iStore_document* document = nullptr) {
    kernel::CDialogDef dialog;
    dialog.id = 1;
    dialog.name = "editor dialog";
    dialog.controls = std::move(controls);
    auto builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&parent);
    builder->SetOwnerServer(server ? server : road_item.get());
    if (sheet) builder->SetSheetServices(sheet);
    if (document) builder->SetDocument(document);
    EXPECT_TRUE(builder->CreateControls(dialog));
    EXPECT_TRUE(builder->build_problems().empty());
    builder->NotifyControlsCreated();
    builders.push_back(std::move(builder));
    pump();
    return *builders.back();
  }
  template <class T>
  static T* control(Dialog_controls_builder& builder, long id) {
    return dynamic_cast<T*>(builder.FindControlWindow(id));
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
  static std::string text_of(CVQEditTextCtrl& c) { return c.editor().get_text().str(); }
  // Keys and characters as the user presses them (the system's input).
  static void pump_for(int ms) {
    for (int waited = 0; waited < ms; waited += 10) {
      pump();
      ::Sleep(10);
    }
    pump();
  }
  static void real_keys(std::initializer_list<WORD> keys) {
    kavra_test::press(keys);
    pump_for(150);
  }
  static void real_text(std::wstring_view text) {
    kavra_test::type_characters(text);
    pump_for(150);
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  CWnd parent;
  std::vector<std::unique_ptr<Dialog_controls_builder>> builders;
};

// The definition's option words: without them the text wants Tab and has
// every other option off; each bit turns its option on. A text that does
// not want Tab leaves it to the dialog; every one takes typing.
TEST_F(Text_editor_control, TheOptionWordsGiveTheTextItsOptions) {
  struct Case {
    const char* name;
    std::optional<kernel::Text_control_options> options;
    bool tab, colouring, single_line, wrap;
  };
  const Case cases[] = {
      {"no record", std::nullopt, true, false, false, false},
      {"all off", kernel::Text_control_options{0, 0}, false, false, false, false},
      {"colouring and tab", kernel::Text_control_options{3, 0}, true, true, false, false},
      {"one line", kernel::Text_control_options{0, 1}, false, false, true, false},
      {"wrapped", kernel::Text_control_options{1, 2}, true, false, false, true},
  };
  long id = 40;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel::CControlDef d = text_editor(id++, "self.Name", "self.Name");
    d.text_options = c.options;
    Dialog_controls_builder& b = build({d});
    auto* t = control<CVQEditTextCtrl>(b, d.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->editor().wants_tab(), c.tab);
    EXPECT_EQ(t->viewer().IsSyntaxColouring(), c.colouring);
    EXPECT_EQ(t->editor().is_single_line(), c.single_line);
    EXPECT_EQ(t->viewer().IsWordWrap(), c.wrap);
    EXPECT_EQ(t->GetDiffSide(), 0);
    MSG tab{t->m_hWnd, WM_KEYDOWN, VK_TAB, 1, 0, {}};
    const LRESULT code = ::SendMessageA(t->m_hWnd, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab));
    EXPECT_EQ((code & DLGC_WANTTAB) != 0, c.tab) << code;
    EXPECT_NE(code & DLGC_WANTCHARS, 0) << code;
    settle();
    const std::string before = text_of(*t);
    ::SetFocus(t->m_hWnd);
    type("x");
    EXPECT_NE(text_of(*t), before);
    ::SetFocus(parent.m_hWnd);
    settle();
  }
}

// Editors marked as sides of a difference panel pair in turn: of two in a
// row one is side 1 and the other side 2, and a third takes the side of the
// first again; each side keeps its text under its own workspace name.
TEST_F(Text_editor_control, EditorsMarkedAsPanelSidesPairInTurn) {
  std::vector<kernel::CControlDef> controls;
  for (long id : {51, 52, 53}) {
    kernel::CControlDef d = text_editor(id, "self.Name");
    d.text_options = kernel::Text_control_options{3, 0x10};
    controls.push_back(d);
  }
  Dialog_controls_builder& b = build(controls);
  ASSERT_NE(control<CVQEditTextCtrl>(b, 51), nullptr);
  int expected_side = control<CVQEditTextCtrl>(b, 51)->GetDiffSide();
  ASSERT_TRUE(expected_side == 1 || expected_side == 2) << expected_side;
  for (long id : {51, 52, 53}) {
    SCOPED_TRACE(id);
    auto* t = control<CVQEditTextCtrl>(b, id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetDiffSide(), expected_side);
    // the name, then the item's key: each item's text has its own undo queue
    const std::string name = t->editor().get_workspace_name().str();
    EXPECT_EQ(name.substr(0, name.find('#')), "ShowDifferencesPanel_" + std::to_string(expected_side)) << name;
    expected_side = expected_side == 1 ? 2 : 1;
  }
  EXPECT_EQ(control<CVQEditTextCtrl>(b, 51)->DiffPartner(), control<CVQEditTextCtrl>(b, 52));
}

// Two panels in one dialog: each side 2 pairs with the side 1 made just before
// it, never with the other panel's; a side 1 made last waits alone, and a
// side whose partner goes is left alone.
TEST_F(Text_editor_control, TwoPanelsOfOneDialogPairTheirOwnSides) {
  const long ids[] = {61, 62, 63, 64, 65};
  std::vector<kernel::CControlDef> controls;
  for (long id : ids) {
    kernel::CControlDef d = text_editor(id, "self.Name");
    d.text_options = kernel::Text_control_options{3, 0x10};
    controls.push_back(d);
  }
  Dialog_controls_builder& b = build(controls);
  CVQEditTextCtrl* sides[5] = {};
  for (int i = 0; i < 5; ++i) {
    sides[i] = control<CVQEditTextCtrl>(b, ids[i]);
    ASSERT_NE(sides[i], nullptr);
  }
  // the sides go on from earlier dialogs: the first here may be a side 2 with no side 1 before it
  const int first = sides[0]->GetDiffSide() == 1 ? 0 : 1;
  if (first == 1) {
    EXPECT_EQ(sides[0]->DiffPartner(), nullptr) << "a side 2 with no side 1 waiting";
  }
  CVQEditTextCtrl* const left = sides[first];
  CVQEditTextCtrl* const right = sides[first + 1];
  CVQEditTextCtrl* const second_left = sides[first + 2];
  CVQEditTextCtrl* const second_right = sides[first + 3];
  EXPECT_EQ(left->DiffPartner(), right);
  EXPECT_EQ(right->DiffPartner(), left);
  EXPECT_EQ(second_left->GetDiffSide(), 1);
  EXPECT_EQ(second_left->DiffPartner(), second_right) << "the second panel's left side takes its own right side";
  EXPECT_EQ(second_right->DiffPartner(), second_left);
  if (first == 0) {
    EXPECT_EQ(sides[4]->DiffPartner(), nullptr) << "a third side 1 waits for its side 2";
  }
  // each panel compares its own two texts
  const auto show = [](CVQEditTextCtrl* side, const char* text) {
    Ascii_editor::Content content;
    content.text = vq_string(text);
    content.workspace_name = side->editor().get_workspace_name();
    content.force_reload = true;
    side->editor().set_content(content);
  };
  show(left, "same\nleft only");
  show(right, "same\nright only");
  show(second_left, "one\ntwo");
  show(second_right, "one\ntwo");
  const std::vector<std::int32_t> first_kinds = left->DiffLineKinds();
  ASSERT_EQ(first_kinds.size(), 2u);
  EXPECT_EQ(first_kinds[0], 0);
  EXPECT_NE(first_kinds[1], 0);
  EXPECT_EQ(second_left->DiffLineKinds(), (std::vector<std::int32_t>{0, 0}));
  // one side gone: the other is alone, the second panel stays paired
  right->DestroyWindow();
  EXPECT_EQ(left->DiffPartner(), nullptr);
  EXPECT_TRUE(left->DiffLineKinds().empty());
  EXPECT_EQ(left->DiffCurrentLine(), -1);
  EXPECT_EQ(second_left->DiffPartner(), second_right);
}

// A pair keeps one comparison, asked again without being made again; a side
// reading a changed value drops it and the panel is compared anew; a side
// that goes leaves the other alone and without one.
TEST_F(Text_editor_control, APanelKeepsItsComparisonUntilASideReadsAgainOrGoes) {
  std::vector<kernel::CControlDef> controls;
  for (long id : {71, 72, 73}) {
    kernel::CControlDef d = text_editor(id, "self.Name");
    d.text_options = kernel::Text_control_options{3, 0x10};
    controls.push_back(d);
  }
  Dialog_controls_builder& b = build(controls);
  CVQEditTextCtrl* sides[3] = {control<CVQEditTextCtrl>(b, 71), control<CVQEditTextCtrl>(b, 72),
                               control<CVQEditTextCtrl>(b, 73)};
  for (CVQEditTextCtrl* side : sides) ASSERT_NE(side, nullptr);
  // the sides go on from earlier dialogs: take the pair made here
  const int first = sides[0]->DiffPartner() == sides[1] ? 0 : 1;
  CVQEditTextCtrl* const one = sides[first];
  CVQEditTextCtrl* const two = sides[first + 1];
  ASSERT_EQ(one->DiffPartner(), two);
  const Show_diff_result* result = one->UpdateDiffPanel();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(two->DiffResult(), result);
  EXPECT_EQ(two->UpdateDiffPanel(), result) << "asked again: the same comparison";
  EXPECT_TRUE(result->diff.identical());
  // an unpaired side has none
  EXPECT_EQ(sides[first == 0 ? 2 : 0]->UpdateDiffPanel(), nullptr);
  // the value changes: both sides read it, the comparison is made again
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("one\ntwo")); });
  settle();
  const Show_diff_result* again = one->DiffResult();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(one->editor().get_text_bytes(), "one\ntwo");
  EXPECT_EQ(two->DiffResult(), again);
  one->CloseDiff();
  EXPECT_EQ(one->DiffResult(), nullptr);
  EXPECT_EQ(two->DiffResult(), nullptr);
  ASSERT_NE(one->UpdateDiffPanel(), nullptr);
  two->DestroyWindow();
  EXPECT_EQ(one->DiffPartner(), nullptr);
  EXPECT_EQ(one->DiffResult(), nullptr);
  EXPECT_EQ(one->UpdateDiffPanel(), nullptr);
}

TEST_F(Text_editor_control, TypedTextGoesToTheStoreWhenTheUserLeavesInOneUndoableStep) {
  const std::string old_name = road_name();
  Dialog_controls_builder& b = build({text_editor(1, "self.Name", "self.Name"),
                                      definition(control_kind::edit_box, 2, 150, "self.Finish")});
  auto* text = control<CVQEditTextCtrl>(b, 1);
  auto* other = control<CVQEditBoxCtrl>(b, 2);
  ASSERT_TRUE(text && other);
  char class_name[32]{};
  ::GetClassNameA(text->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "VQEditTextCtrl");
  EXPECT_EQ(find_fit_dlg_control_by_id(1), text);
  EXPECT_EQ(text_of(*text), old_name);
  // the builder's name and the item's id: each item's text has its own undo queue
  EXPECT_EQ(text->GetWorkspaceKey().rfind("editor dialog#", 0), 0u) << text->GetWorkspaceKey();

  ::SetFocus(text->m_hWnd);
  pump();
  const std::size_t undo_before = undo_count();
  key(VK_END);
  type(" north");
  key(VK_RETURN);
  type("second line");
  EXPECT_EQ(text_of(*text), old_name + " north\nsecond line");
  EXPECT_EQ(road_name(), old_name) << "nothing is written while typing";
  EXPECT_EQ(get_current_input_editor(), &text->editor());

  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), old_name + " north\nsecond line");
  EXPECT_EQ(undo_count(), undo_before + 1);
  EXPECT_EQ(get_current_input_editor(), nullptr);
  settle();
  EXPECT_EQ(text_of(*text), old_name + " north\nsecond line");

  // taken back in one step, and the control shows the store's text again
  thread->undo();
  settle();
  EXPECT_EQ(road_name(), old_name);
  EXPECT_EQ(text_of(*text), old_name);

  // a change made elsewhere shows at once
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Ring road")); });
  settle();
  EXPECT_EQ(text_of(*text), "Ring road");
}

TEST_F(Text_editor_control, TheRightToEditIsAskedOnceBeforeTheFirstChangeAndARefusalDropsTheKey) {
  const std::string old_name = road_name();
  Edit_right_server server;
  server.link(road_item.get(), 0, 0);
  struct Case {
    const char* name;
    std::int64_t answer;
    bool changes;
  } cases[] = {{"granted", 0, true}, {"refused", 1, false}};
  long id = 10;
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    server.asked = 0;
    server.answer = k.answer;
    Dialog_controls_builder& b = build({text_editor(id, "self.Name", "self.Name"),
                                        definition(control_kind::edit_box, id + 1, 150, "self.Finish")},
                                       &server);
    auto* text = control<CVQEditTextCtrl>(b, id);
    auto* other = control<CVQEditBoxCtrl>(b, id + 1);
    id += 2;
    ASSERT_TRUE(text && other);
    ::SetFocus(text->m_hWnd);
    pump();
    key(VK_END);
    key(VK_LEFT);  // moving asks nothing
    EXPECT_EQ(server.asked, 0);
    type("xy");
    key(VK_BACK);
    EXPECT_EQ(server.asked, k.changes ? 1 : 3) << "asked again only while refused";
    EXPECT_EQ(text_of(*text), k.changes ? old_name.substr(0, old_name.size() - 1) + "x" + old_name.back() : old_name);
    ::SetFocus(other->m_hWnd);
    pump();
    EXPECT_EQ(road_name() != old_name, k.changes);
    if (road_name() != old_name) thread->undo();
    settle();
    builders.clear();
  }
}

TEST_F(Text_editor_control, ADisabledOrHiddenEditorTakesNoTyping) {
  const std::string old_name = road_name();
  for (const char* state : {"1", "2", "3"}) {
    SCOPED_TRACE(state);
    kernel::CControlDef d = text_editor(20, "self.Name", "self.Name");
    d.state_expression = state;
    Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 21, 150, "self.Finish")});
    auto* text = control<CVQEditTextCtrl>(b, 20);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetState(), std::atoi(state));
    EXPECT_EQ((text->GetStyle() & WS_TABSTOP) != 0, false);
    EXPECT_EQ(::IsWindowVisible(text->m_hWnd) != FALSE, std::string(state) != "2");
    ::PostMessageA(text->m_hWnd, WM_CHAR, 'q', 1);
    pump();
    EXPECT_EQ(get_current_input_editor(), nullptr);
    EXPECT_EQ(road_name(), old_name);
    builders.clear();
  }
}

TEST_F(Text_editor_control, AReloadOfTheSameItemKeepsTheTypedTextAndLeavingCommitsIt) {
  Dialog_controls_builder& b = build({text_editor(30, "self.Name", "self.Name"),
                                      definition(control_kind::edit_box, 31, 150, "self.Finish")});
  auto* text = control<CVQEditTextCtrl>(b, 30);
  auto* other = control<CVQEditBoxCtrl>(b, 31);
  ASSERT_TRUE(text && other);
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_HOME);
  type("Old ");
  const std::string typed = text_of(*text);
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Renamed elsewhere")); });
  settle();
  EXPECT_EQ(text_of(*text), typed) << "the user's text stays";
  text->Run(0x10000012, 0, 0, nullptr);  // reload asked for
  EXPECT_EQ(text_of(*text), typed);
  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), typed);
}

TEST_F(Text_editor_control, ARefusedCommitShowsWhyTakesEverythingBackAndKeepsTheText) {
  const std::string old_name = road_name();
  Dialog_controls_builder& b =
      build({text_editor(40, "self.Name", "self.Name = UserInput: self.NoSuchProperty = 1"),
             definition(control_kind::edit_box, 41, 150, "self.Finish")});
  auto* text = control<CVQEditTextCtrl>(b, 40);
  auto* other = control<CVQEditBoxCtrl>(b, 41);
  ASSERT_TRUE(text && other);
  kavra_test::Answered_boxes boxes;
  ::SetFocus(text->m_hWnd);
  pump();
  const std::size_t undo_before = undo_count();
  key(VK_END);
  type(" half done");
  ::SetFocus(other->m_hWnd);
  pump();
  pump();
  ASSERT_EQ(boxes.texts().size(), 1u);
  EXPECT_NE(boxes.texts()[0].find("NoSuchProperty"), std::string::npos) << boxes.texts()[0];
  EXPECT_EQ(road_name(), old_name);
  EXPECT_EQ(undo_count(), undo_before);
  EXPECT_EQ(text_of(*text), old_name + " half done") << "the text waits to be mended";
  EXPECT_EQ(get_current_input_editor(), &text->editor());
}

TEST_F(Text_editor_control, TheCommitStatementNamesUserInputOnce) {
  struct Case {
    const char* target;
    const char* value;
    const char* statement;
  } cases[] = {
      {"self.Name", "self.Code", "self.Name=UserInput"},
      {"", "self.Code", "self.Code=UserInput"},
      {"self.Name = UCase(UserInput)", "self.Name", "self.Name = UCase(UserInput)"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.statement);
    CVQEditTextCtrl c;
    c.SetDefinitionTexts(k.target, k.value);
    EXPECT_EQ(c.GetCommitStatement(), k.statement);
    EXPECT_EQ(c.GetCommitStatement(), k.statement) << "appended once";
  }
}

// A text longer than the control shows a vertical bar over the share of
// its rows: the wheel, the bar's steps and its thumb move the view, not the
// caret or the text, and a click lands on the row shown. A text that fits
// has no bar; no horizontal bar for a text of few lines.
TEST_F(Text_editor_control, ALongTextScrollsByItsBarAndTheWheelAndAShortOneHasNone) {
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("one\ntwo\nthree")); });
  Dialog_controls_builder& b = build({text_editor(1, "self.Name", "self.Name")});
  auto* text = control<CVQEditTextCtrl>(b, 1);
  ASSERT_TRUE(text);
  ::UpdateWindow(text->m_hWnd);
  const auto style = [&] { return ::GetWindowLongA(text->m_hWnd, GWL_STYLE); };
  EXPECT_EQ(style() & WS_VSCROLL, 0) << "three lines fit";
  EXPECT_EQ(style() & WS_HSCROLL, 0);

  std::string lines;
  for (int i = 1; i <= 200; ++i) lines += "line " + std::to_string(i) + (i < 200 ? "\n" : "");
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(lines)); });
  settle();
  ASSERT_EQ(text_of(*text), lines);
  ::UpdateWindow(text->m_hWnd);
  ASSERT_NE(style() & WS_VSCROLL, 0);
  EXPECT_EQ(style() & WS_HSCROLL, 0) << "no tracking and fewer than 2000 lines";
  const auto bar = [&] {
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    info.fMask = SIF_ALL;
    ::GetScrollInfo(text->m_hWnd, SB_VERT, &info);
    return info;
  };
  const int page = text->viewer().page_rows();
  ASSERT_GT(page, 2);
  EXPECT_EQ(bar().nMax, 100);
  EXPECT_EQ(bar().nPage, static_cast<UINT>(page * 100 / (200 + page - 1)));
  EXPECT_EQ(bar().nPos, 0);
  const auto first_row = [&] { return text->viewer().GetFirstVisibleLine(); };
  EXPECT_EQ(first_row(), 0);

  ::SendMessageA(text->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-2 * WHEEL_DELTA)), 0);
  EXPECT_EQ(first_row(), 6);
  ::UpdateWindow(text->m_hWnd);
  EXPECT_EQ(bar().nPos, 6 * 100 / 200);
  ::SendMessageA(text->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(WHEEL_DELTA)), 0);
  EXPECT_EQ(first_row(), 3);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(first_row(), 3 + page);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_LINEUP, 0);
  EXPECT_EQ(first_row(), 2 + page);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 50), 0);
  EXPECT_EQ(first_row(), 50 * (200 + page - 1) / 100);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(first_row(), 200 - page);
  ::UpdateWindow(text->m_hWnd);
  EXPECT_EQ(bar().nPos, (200 - page) * 100 / 200);
  // scrolling is no edit
  EXPECT_EQ(text->editor().get_caret().offset(), 0);
  EXPECT_NE(get_current_input_editor(), &text->editor());
  EXPECT_EQ(road_name(), lines);

  // a click on the top row shown puts the caret on that row
  const int top = text->viewer().GetTopMargin() + text->editor().get_row_height() / 2;
  ::SendMessageA(text->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(text->viewer().GetLeftMargin() + 1, top));
  ::SendMessageA(text->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(text->viewer().GetLeftMargin() + 1, top));
  EXPECT_EQ(text->editor().get_caret().row(), 200 - page);
  // past the bottom the last row goes no higher than the top
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(first_row(), 199);
  ::SendMessageA(text->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(first_row(), 0);
  // the caret's move brings its row back into view
  key(VK_RIGHT);
  EXPECT_EQ(first_row(), 200 - 2 * page + 1);
}

// A text of 2000 lines or more also gets a horizontal bar, over the text's
// pixels: its steps scroll the text sideways and the caret's move to the
// line start brings the view back.
TEST_F(Text_editor_control, ATextOf2000LinesScrollsSidewaysByItsHorizontalBar) {
  std::string lines;
  for (int i = 1; i <= 2000; ++i) lines += "Dim value" + std::to_string(i) + (i < 2000 ? "\n" : "");
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value(lines)); });
  Dialog_controls_builder& b = build({text_editor(1, "self.Name", "self.Name")});
  auto* text = control<CVQEditTextCtrl>(b, 1);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->editor().get_text_buffer().line_count(), 2000);
  ::UpdateWindow(text->m_hWnd);
  ASSERT_NE(::GetWindowLongA(text->m_hWnd, GWL_STYLE) & WS_HSCROLL, 0);
  RECT client{};
  ::GetClientRect(text->m_hWnd, &client);
  const int width = client.right - client.left;
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  info.fMask = SIF_ALL;
  ::GetScrollInfo(text->m_hWnd, SB_HORZ, &info);
  EXPECT_EQ(info.nMax, text->editor().get_text_width() + 100);
  EXPECT_EQ(info.nPage, static_cast<UINT>(width));
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), 0);
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_LINERIGHT, 0);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), width / 30);
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), width / 30 + width);
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_RIGHT, 0);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), text->editor().get_text_width() + 100 - width);
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_PAGERIGHT, 0);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), text->editor().get_text_width() + 100 - width) << "no further";
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_LEFT, 0);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), 0);
  ::SendMessageA(text->m_hWnd, WM_HSCROLL, SB_PAGERIGHT, 0);
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_HOME);
  EXPECT_EQ(text->viewer().GetScrollOffsetX(), 0);
  EXPECT_EQ(text_of(*text), lines);
}

// The definition's font and colour expressions give the text its font and
// colours, taken again when a value changes; a control without them keeps
// the editor's own font and colours.
TEST_F(Text_editor_control, TheFontAndColourExpressionsGiveTheTextItsLook) {
  kernel::CControlDef plain = text_editor(1, "self.Name", "self.Name");
  kernel::CControlDef styled = definition(control_kind::text_editor, 2, 140, "self.Name", "self.Name", 120);
  styled.presentation_code =
      "_ppFontNameExpression = \"\"\"Arial\"\"\"\n_ppFontSizeExpression = \"20\"\n_ppFontAttrExpression = \"3\"\n"
      "_ppTextColorExpression = \"Len(self.Name)\"\n_ppBkgColorExpression = \"Len(self.Name) * 256\"";
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b = build({plain, styled}, nullptr, nullptr, &document);
  auto* own = control<CVQEditTextCtrl>(b, 1);
  auto* text = control<CVQEditTextCtrl>(b, 2);
  ASSERT_TRUE(own && text);
  settle();
  const auto font_of = [](CVQEditTextCtrl& c) {
    LOGFONTA f{};
    ::GetObjectA(c.viewer().font(), sizeof f, &f);
    return f;
  };
  HDC screen = ::GetDC(nullptr);
  const int pixels = ::GetDeviceCaps(screen, LOGPIXELSY);
  ::ReleaseDC(nullptr, screen);
  const LOGFONTA f = font_of(*text);
  EXPECT_STREQ(f.lfFaceName, "Arial");
  EXPECT_EQ(f.lfHeight, -((20 * pixels + 36) / 72));
  EXPECT_EQ(f.lfWeight, FW_BOLD);
  EXPECT_TRUE(f.lfItalic);
  EXPECT_FALSE(f.lfUnderline);
  EXPECT_EQ(text->viewer().GetCharHeight() > own->viewer().GetCharHeight(), true) << "rows grow with the font";
  const LOGFONTA mine = font_of(*own);
  EXPECT_STREQ(mine.lfFaceName, "Courier New");
  EXPECT_EQ(text->viewer().text_colour(), static_cast<Edit_colour>(road_name().size()));
  EXPECT_EQ(own->viewer().text_colour(), static_cast<Edit_colour>(::GetSysColor(COLOR_WINDOWTEXT)));

  EXPECT_EQ(text->viewer().back_colour(), static_cast<Edit_colour>(road_name().size() * 256));
  EXPECT_FALSE(own->viewer().has_back_colour());

  // a new name: its length gives the new colours
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Ring road by the river")); });
  settle();
  EXPECT_EQ(text->viewer().text_colour(), 22u);
  EXPECT_EQ(text->viewer().back_colour(), 22u * 256);
  EXPECT_STREQ(font_of(*text).lfFaceName, "Arial");
}

// The definition's key hook: a key its want-key expression asks for runs
// the on-key-down statement with UserInput the whole text, and a nonzero
// value keeps the key from the editor; other keys reach it untouched.
TEST_F(Text_editor_control, TheKeyHookTakesTheKeysItWantsWhenItsStatementSaysSo) {
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("abcd")); });
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.presentation_code =
      "_ppWantKeyExpr = \"_ppKeyCode = 36\"\n_ppOnKeyDown = \"InStr(UserInput, \"\"x\"\")\"";
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, nullptr, nullptr,
                                     &document);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  ASSERT_TRUE(text);
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_END);
  EXPECT_EQ(text->editor().get_caret().offset(), 4);
  key(VK_HOME);  // asked for, but the text has no x: the editor moves
  EXPECT_EQ(text->editor().get_caret().offset(), 0);
  EXPECT_EQ(basic->interpreter().GetValue("_ppKeyCode").to_int(), 36);
  EXPECT_EQ(basic->interpreter().GetValue("_ppKeyModifiers").to_int(), 0);
  type("x");
  key(VK_END);
  EXPECT_EQ(text->editor().get_caret().offset(), 5);
  key(VK_HOME);  // now the statement takes it
  EXPECT_EQ(text->editor().get_caret().offset(), 5);
  EXPECT_EQ(basic->interpreter().GetValue("UserInput").to_string(), "xabcd");
  {
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    BYTE saved[256];
    std::copy(std::begin(keys), std::end(keys), saved);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    key(VK_LEFT);
    ::SetKeyboardState(saved);
  }
  EXPECT_EQ(basic->interpreter().GetValue("_ppKeyCode").to_int(), VK_LEFT);
  EXPECT_EQ(basic->interpreter().GetValue("_ppKeyModifiers").to_int(), 4);
  EXPECT_EQ(text_of(*text), "xabcd");
}

// F8 lists the definition's token collection at the caret: Home and Enter
// take the first row, whose action leaves its token, and the token goes in
// braced where the caret stands, written to the store when the user leaves;
// Esc takes nothing.
TEST_F(Text_editor_control, F8InsertsTheTokenOfTheRowChosenInTheTokenList) {
  const std::string old_name = road_name();
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.presentation_code =
      "_ppTokenCollection = \"self.Locations\"\n_ppTokenSelectAction = \"g_sTokenString = choice.Name & \"\"!\"\"\"";
  // the definition's presentation code runs in the document's Basic
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b =
      build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, nullptr, &services, &document);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  auto* other = control<CVQEditBoxCtrl>(b, 2);
  ASSERT_TRUE(text && other);
  const std::string first = store->GetQItem("L1")->get_property_str("Name");
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_HOME);
  // the keys wait for the list's own loop
  ::PostMessageA(text->m_hWnd, WM_KEYDOWN, VK_F8, 1);
  ::PostMessageA(text->m_hWnd, WM_KEYDOWN, VK_HOME, 1);
  ::PostMessageA(text->m_hWnd, WM_KEYDOWN, VK_RETURN, 1);
  pump();
  EXPECT_EQ(text_of(*text), "{" + first + "!}" + old_name);
  EXPECT_EQ(text->editor().get_caret().offset(), static_cast<int>(first.size()) + 3);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(text->IsEvaluating());
  EXPECT_EQ(::GetFocus(), text->m_hWnd);
  EXPECT_EQ(road_name(), old_name) << "nothing is written while typing";

  // Esc closes the list without a token
  ::PostMessageA(text->m_hWnd, WM_KEYDOWN, VK_F8, 1);
  ::PostMessageA(text->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
  pump();
  EXPECT_EQ(text_of(*text), "{" + first + "!}" + old_name);
  EXPECT_FALSE(text->IsEvaluating());

  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), "{" + first + "!}" + old_name);
}

}  // namespace

// The cursor targets: each caret move writes the caret's offset, its line,
// the line of the selection's other end and its point to the expressions the
// definition names; a line or offset set elsewhere moves the caret there,
// but not while the user's typing waits to be committed. Showing the text
// writes nothing.
TEST_F(Text_editor_control, TheCursorTargetsFollowTheCaretAndAValueSetElsewhereMovesIt) {
  edit([&] {
    store->set_property(*road(), "Name", kernel::Property_value("one\ntwo\nthree\nfour"));
    store->set_property(*road(), "ReportBack", kernel::Property_value(std::int32_t{2}));
    store->set_property(*road(), "ReportActualSize", kernel::Property_value(std::int32_t{-1}));
  });
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.presentation_code =
      "_ppLineNo = \"self.ReportBack\"\n_ppCursorPos = \"self.ReportNext\"\n"
      "_ppSelectionEnd = \"self.ReportActualSize\"\n_ppCursorX = \"self.ReportProperties\"\n"
      "_ppCursorY = \"g_nCursorY\"";
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  const std::size_t steps_before = undo_count();
  Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, nullptr, nullptr,
                                     &document);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  ASSERT_TRUE(text);
  settle();
  EXPECT_EQ(undo_count(), steps_before);
  EXPECT_EQ(road()->get_property_i32("ReportBack"), 2);
  const auto targets = [&] {
    settle();
    return std::vector<std::int32_t>{road()->get_property_i32("ReportNext"), road()->get_property_i32("ReportBack"),
                                     road()->get_property_i32("ReportActualSize")};
  };
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_DOWN);
  EXPECT_EQ(targets(), (std::vector<std::int32_t>{4, 1, -1}));
  key(VK_END);
  EXPECT_EQ(targets(), (std::vector<std::int32_t>{7, 1, -1}));
  EXPECT_GT(road()->get_property_i32("ReportProperties"), 0);
  {
    BYTE keys[256]{};
    ::GetKeyboardState(keys);
    BYTE saved[256];
    std::copy(std::begin(keys), std::end(keys), saved);
    keys[VK_SHIFT] = 0x80;
    ::SetKeyboardState(keys);
    key(VK_DOWN);
    ::SetKeyboardState(saved);
  }
  EXPECT_EQ(text->editor().get_caret().anchor(), 7);
  EXPECT_EQ(targets()[1], 2);
  EXPECT_EQ(targets()[2], 1);
  EXPECT_GT(basic->interpreter().GetValue("g_nCursorY").to_int(), 0);

  // a line set elsewhere: the caret goes to its start and the offset follows
  edit([&] { store->set_property(*road(), "ReportBack", kernel::Property_value(std::int32_t{3})); });
  EXPECT_EQ(targets(), (std::vector<std::int32_t>{14, 3, -1}));
  EXPECT_EQ(text->editor().get_caret().offset(), 14);
  // an offset, and a line past the end (the last line)
  edit([&] { store->set_property(*road(), "ReportNext", kernel::Property_value(std::int32_t{9})); });
  EXPECT_EQ(targets(), (std::vector<std::int32_t>{9, 2, -1}));
  edit([&] { store->set_property(*road(), "ReportBack", kernel::Property_value(std::int32_t{99})); });
  EXPECT_EQ(targets()[0], 14);
  // a selection end set elsewhere selects from that line's start
  edit([&] { store->set_property(*road(), "ReportActualSize", kernel::Property_value(std::int32_t{1})); });
  settle();
  EXPECT_EQ(text->editor().get_caret().anchor(), 4);
  EXPECT_EQ(text->editor().get_caret().offset(), 14);

  // while typed text waits, a value set elsewhere moves nothing
  key(VK_HOME);
  type("x");
  const int typed_at = text->editor().get_caret().offset();
  edit([&] { store->set_property(*road(), "ReportBack", kernel::Property_value(std::int32_t{0})); });
  settle();
  EXPECT_EQ(text->editor().get_caret().offset(), typed_at);
  EXPECT_EQ(text_of(*text), "one\ntwo\nthree\nxfour");
}

// A module's text (system kind 2) is tracked under the module's name: the
// line the caret was left on and the first line shown are kept when the
// user leaves the text, and the text shown again, in a new page or after
// another module, comes back there; a caret placed by a go-to stays when
// the page is activated again. Another module's text keeps its own place.
TEST_F(Text_editor_control, AModuleTextShownAgainComesBackToTheLineItWasLeftOn) {
  class Workspace_document : public dialog_test::Test_document {
  public:
    CEditWorkspace workspace;
    CEditWorkspace* edit_workspace() override { return &workspace; }
  } document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  kernel::qItem* tools = store->GetQItem("SampleTools");
  ASSERT_TRUE(tools);
  counted_ptr<CEntityDocItem> module = CEntityDocItem::CreateItemCommunicator(*store, *tools);
  // the page's server, which shows one item and then another
  CFitServer page;
  page.link(module.get(), 0, 0);
  kernel::CControlDef d = text_editor(1, "self.Source", "self.Source");
  d.presentation_code = "_ppSysCtrlKind = 2";
  const auto open = [&](CFitServer* server) -> CVQEditTextCtrl* {
    Dialog_controls_builder& b =
        build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, server, nullptr, &document);
    settle();
    return control<CVQEditTextCtrl>(b, 1);
  };
  const auto line_of = [](CVQEditTextCtrl& t) { return t.editor().line_of_position(t.editor().get_caret().offset()); };
  CVQEditTextCtrl* text = open(&page);
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetTrackingKind(), 2);
  EXPECT_EQ(text->GetWorkspaceKey(), "SampleTools");
  ASSERT_GT(text->editor().get_text_buffer().line_count(), 6);
  EXPECT_EQ(line_of(*text), 0);
  ::SetFocus(text->m_hWnd);
  pump();
  for (int i = 0; i < 5; ++i) key(VK_DOWN);
  ASSERT_EQ(line_of(*text), 5);
  const std::int32_t edits = tools->get_property_i32("BasicServerId", -1);
  ASSERT_GE(edits, 0);
  ::SetFocus(control<CVQEditBoxCtrl>(*builders.back(), 2)->m_hWnd);
  pump();
  EXPECT_EQ(document.workspace.GetCursorLineNo(vq_string("SampleTools")), 5);
  EXPECT_EQ(document.workspace.GetDocumentLineNo(vq_string("SampleTools")), 0);
  EXPECT_EQ(tools->get_property_i32("BasicServerId", -1), edits) << "nothing typed: nothing counted";

  // a new page on the module: the caret on the line left
  builders.clear();
  text = open(&page);
  ASSERT_TRUE(text);
  EXPECT_EQ(line_of(*text), 5);
  // a go-to stays when the page is activated again
  text->GoToLine(2);
  text->OnPageActivated();
  EXPECT_EQ(line_of(*text), 1);

  // the same page for another item: that item's text starts at its top
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_DOWN);
  key(VK_DOWN);
  ASSERT_EQ(line_of(*text), 3);
  ::SetFocus(parent.m_hWnd);
  pump();
  EXPECT_EQ(document.workspace.GetCursorLineNo(vq_string("SampleTools")), 3);
  counted_ptr<CEntityDocItem> other = CEntityDocItem::CreateItemCommunicator(*store, *store->GetQItem("SampleSheets"));
  page.link(other.get(), 0, 0);
  settle();
  EXPECT_EQ(text->GetText(), store->GetQItem("SampleSheets")->get_property_str("Source"));
  EXPECT_EQ(text->GetWorkspaceKey(), "SampleSheets");
  EXPECT_EQ(line_of(*text), 0);
  // and back on the module, its line again
  page.link(module.get(), 0, 0);
  settle();
  EXPECT_EQ(line_of(*text), 3);

  // an edit left there is committed and counted on the module, one undo step
  // taking back both
  const std::string source = tools->get_property_str("Source");
  const std::size_t undo_before = undo_count();
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_HOME);
  type("'");
  ::SetFocus(control<CVQEditBoxCtrl>(*builders.back(), 2)->m_hWnd);
  pump();
  EXPECT_NE(tools->get_property_str("Source"), source);
  EXPECT_EQ(tools->get_property_i32("BasicServerId", -1), edits + 1);
  EXPECT_EQ(undo_count(), undo_before + 1);
  thread->undo();
  settle();
  EXPECT_EQ(tools->get_property_str("Source"), source);
  EXPECT_EQ(tools->get_property_i32("BasicServerId", -1), edits);
  // the controls go before the document's workspace
  builders.clear();
}

// A type's invariants module (system kind 1) is tracked under "#INV_" and
// the type's name: a second page on it comes back to the line the first was
// left on.
TEST_F(Text_editor_control, ATypesInvariantsModuleIsTrackedUnderTheTypesName) {
  class Workspace_document : public dialog_test::Test_document {
  public:
    CEditWorkspace workspace;
    CEditWorkspace* edit_workspace() override { return &workspace; }
  } document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  // the program's system object names a type by its id
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  system->add_slot("TypeIdToTypeName", [this](kernel::Slot_arguments& a) {
    const kernel::qType* type = store->resources().find_type(a.number(0));
    return basic_value::from_string(type ? type->GetName() : std::string());
  });
  install_system_object(system);
  struct Uninstall {
    ~Uninstall() { install_system_object(nullptr); }
  } uninstall;
  kernel::qItem* invariants = store->GetQItem("ActivityInvariants");
  ASSERT_TRUE(invariants);
  counted_ptr<CEntityDocItem> module = CEntityDocItem::CreateItemCommunicator(*store, *invariants);
  CFitServer page;
  page.link(module.get(), 0, 0);
  const kernel::CDialogDef* stored = store->ui_storage().GetDialogDef("InvariantsSource");
  ASSERT_TRUE(stored);
  ASSERT_FALSE(stored->controls.empty());
  kernel::CControlDef d = stored->controls.front();
  d.id = 1;
  const auto open = [&]() -> CVQEditTextCtrl* {
    Dialog_controls_builder& b =
        build({d, definition(control_kind::edit_box, 2, 150, "self.Name")}, &page, nullptr, &document);
    settle();
    return control<CVQEditTextCtrl>(b, 1);
  };
  const auto line_of = [](CVQEditTextCtrl& t) { return t.editor().line_of_position(t.editor().get_caret().offset()); };
  CVQEditTextCtrl* text = open();
  ASSERT_TRUE(text);
  EXPECT_EQ(text->GetTrackingKind(), 1);
  EXPECT_EQ(text->GetWorkspaceKey(), "#INV_Activity");
  EXPECT_EQ(text->GetText(), invariants->get_property_str("Source"));
  ASSERT_GT(text->editor().get_text_buffer().line_count(), 3);
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_DOWN);
  key(VK_DOWN);
  ASSERT_EQ(line_of(*text), 2);
  ::SetFocus(control<CVQEditBoxCtrl>(*builders.back(), 2)->m_hWnd);
  pump();
  EXPECT_EQ(document.workspace.GetCursorLineNo(vq_string("#INV_Activity")), 2);
  // a new page on the same module
  builders.clear();
  CVQEditTextCtrl* second = open();
  ASSERT_TRUE(second);
  EXPECT_EQ(second->GetWorkspaceKey(), "#INV_Activity");
  EXPECT_EQ(line_of(*second), 2);

  // an edit left there is committed and counted on the module, one undo step
  // taking back both
  const std::string source = invariants->get_property_str("Source");
  const std::int32_t count = invariants->get_property_i32("CursorLineNo", -1);
  ASSERT_GE(count, 0);
  const std::size_t undo_before = undo_count();
  ::SetFocus(second->m_hWnd);
  pump();
  key(VK_HOME);
  type("'");
  ::SetFocus(control<CVQEditBoxCtrl>(*builders.back(), 2)->m_hWnd);
  pump();
  EXPECT_NE(invariants->get_property_str("Source"), source);
  EXPECT_EQ(invariants->get_property_i32("CursorLineNo", -1), count + 1);
  EXPECT_EQ(undo_count(), undo_before + 1);
  thread->undo();
  settle();
  EXPECT_EQ(invariants->get_property_str("Source"), source);
  EXPECT_EQ(invariants->get_property_i32("CursorLineNo", -1), count);
  builders.clear();
}

namespace {

// The pixels of the window's margin (window coordinates) that are not the
// given colour.
int margin_pixels_other_than(CVQEditTextCtrl& t, COLORREF colour) {
  RECT window{};
  ::GetWindowRect(t.m_hWnd, &window);
  POINT origin{0, 0};
  ::ClientToScreen(t.m_hWnd, &origin);
  RECT client{};
  ::GetClientRect(t.m_hWnd, &client);
  const int right = origin.x - window.left, left = right - t.MarginWidth(), top = origin.y - window.top;
  HDC dc = ::GetWindowDC(t.m_hWnd);
  int other = 0;
  for (int y = top; y < top + std::min<int>(client.bottom, 40); ++y)
    for (int x = left; x < right; ++x)
      if (::GetPixel(dc, x, y) != colour) ++other;
  ::ReleaseDC(t.m_hWnd, dc);
  return other;
}

}  // namespace

// The margin options: the margin takes 19 pixels left of the text, line
// numbers 39 (and the margin then numbers the lines); a text without
// either starts at its frame. The margin is the window's colour and shows
// nothing more while no line is marked or bookmarked.
TEST_F(Text_editor_control, TheMarginOptionsMakeRoomLeftOfTheTextAndNumberItsLines) {
  struct Case {
    const char* name;
    std::uint16_t a;
    std::uint32_t b;
    int width;
    bool numbers;
  };
  const Case cases[] = {
      {"none", 0x1, 0, 0, false},
      {"margin", 0x11, 0, 19, false},
      {"line numbers", 0x1, 0x20, 39, true},
      {"both", 0x11, 0x20, 39, true},
  };
  long id = 60;
  std::optional<int> plain_width;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kernel::CControlDef d = text_editor(id++, "self.Name & Chr(13) & Chr(10) & \"second\"", "self.Name");
    d.text_options = kernel::Text_control_options{c.a, c.b};
    Dialog_controls_builder& b = build({d});
    auto* t = control<CVQEditTextCtrl>(b, d.id);
    ASSERT_NE(t, nullptr);
    settle();
    EXPECT_EQ(t->MarginWidth(), c.width);
    EXPECT_EQ(t->HasLineNumbers(), c.numbers);
    RECT client{};
    ::GetClientRect(t->m_hWnd, &client);
    if (!plain_width) plain_width = static_cast<int>(client.right);
    EXPECT_EQ(*plain_width - client.right, c.width);
    // a module editor draws no gutter of its own beside the margin
    t->basic_editor().set_editor_kind(1);
    EXPECT_EQ(t->viewer().gutter_width() == 0, c.width > 0) << t->viewer().gutter_width();
    t->basic_editor().set_editor_kind(2);
    if (c.width > 0) {
      ::RedrawWindow(t->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      pump();
      const int marked = margin_pixels_other_than(*t, ::GetSysColor(COLOR_WINDOW));
      if (c.numbers)
        EXPECT_GT(marked, 0) << "the first line's number";
      else
        EXPECT_EQ(marked, 0);
      // the marked line gets its arrow
      t->editor().set_current_line(0, false);
      ::RedrawWindow(t->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
      pump();
      EXPECT_GT(margin_pixels_other_than(*t, ::GetSysColor(COLOR_WINDOW)), marked);
    }
    builders.clear();
  }
  // a disabled text's margin is the button face
  kernel::CControlDef d = text_editor(id, "self.Name", "self.Name");
  d.text_options = kernel::Text_control_options{0x11, 0};
  d.state_expression = "1";
  Dialog_controls_builder& b = build({d});
  auto* t = control<CVQEditTextCtrl>(b, d.id);
  ASSERT_NE(t, nullptr);
  settle();
  ::RedrawWindow(t->m_hWnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  pump();
  EXPECT_EQ(margin_pixels_other_than(*t, ::GetSysColor(COLOR_BTNFACE)), 0);
}

// A command window: it starts with "?", takes typing without asking the
// store for the right to edit, and neither shows nor writes the value (a
// change elsewhere leaves it, leaving it commits nothing); the store's
// commands to the control are ignored.
TEST_F(Text_editor_control, ACommandWindowStartsWithAQuestionMarkAndLeavesTheStoreAlone) {
  const std::string old_name = road_name();
  Edit_right_server server;
  server.link(road_item.get(), 0, 0);
  kernel::CControlDef d = text_editor(70, "self.Name", "self.Name");
  d.text_options = kernel::Text_control_options{0x21, 0};
  Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 71, 150, "self.Finish")}, &server);
  auto* text = control<CVQEditTextCtrl>(b, 70);
  auto* other = control<CVQEditBoxCtrl>(b, 71);
  ASSERT_TRUE(text && other);
  settle();
  EXPECT_TRUE(text->IsReadOnly());
  EXPECT_TRUE(text->editor().is_immediate_mode());
  EXPECT_EQ(text_of(*text), "?");
  const std::size_t undo_before = undo_count();
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_END);
  type("1+1");
  EXPECT_EQ(text_of(*text), "?1+1");
  EXPECT_EQ(server.asked, 0);
  EXPECT_EQ(get_current_input_editor(), nullptr) << "a command window collects no UserInput";
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("Renamed elsewhere")); });
  settle();
  EXPECT_EQ(text_of(*text), "?1+1");
  EXPECT_FALSE(text->Run(0x10000012, 0, 0, nullptr));
  EXPECT_EQ(text_of(*text), "?1+1");
  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), "Renamed elsewhere");
  EXPECT_EQ(undo_count(), undo_before + 1) << "only the change made elsewhere";
  thread->undo();
  EXPECT_EQ(road_name(), old_name);
  // an ordinary text shows its value
  builders.clear();
  kernel::CControlDef plain = text_editor(72, "self.Name", "self.Name");
  plain.text_options = kernel::Text_control_options{0x1, 0};
  Dialog_controls_builder& p = build({plain});
  settle();
  ASSERT_TRUE(control<CVQEditTextCtrl>(p, 72));
  EXPECT_FALSE(control<CVQEditTextCtrl>(p, 72)->IsReadOnly());
  EXPECT_EQ(text_of(*control<CVQEditTextCtrl>(p, 72)), old_name);
}

// The presentation code's system kind and token path: 2 tracks a module's
// text and makes its editor a module editor, 4 puts a plain text's caret
// back without tracking; a token path is handed to the editor, an empty one
// leaves it.
TEST_F(Text_editor_control, TheSystemKindAndTokenPathOfThePresentationCodeReachTheEditor) {
  struct Case {
    const char* code;
    int tracking_kind, editor_kind;
    const char* path;
  };
  const Case cases[] = {
      {"_ppSysCtrlKind = 0", 0, 2, ""},
      {"_ppSysCtrlKind = 2\n_ppTokensInfoPath = \"BasicTokens.txt\"", 2, 1, "BasicTokens.txt"},
      {"_ppSysCtrlKind = 4\n_ppTokensInfoPath = \"\"", 4, 2, ""},
  };
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  long id = 80;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    kernel::CControlDef d = text_editor(id++, "self.Name", "self.Name");
    d.presentation_code = c.code;
    Dialog_controls_builder& b = build({d}, nullptr, nullptr, &document);
    auto* t = control<CVQEditTextCtrl>(b, d.id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetTrackingKind(), c.tracking_kind);
    EXPECT_EQ(t->basic_editor().get_editor_kind(), c.editor_kind);
    EXPECT_EQ(t->basic_editor().get_tokens_info_path().str(), c.path);
    builders.clear();
  }
}

namespace {

// A Basic text of a dialog completes as a module's page does: Ctrl+Space
// lists the members of SELF's type after "self." (the item's own type) and
// typing refines the list; Down gives the list the keys, which is no
// leaving (nothing is written to the store); Enter writes the chosen name,
// and leaving the text commits it once. The focus going on from the list to
// another control commits what waits, as leaving the text does.
TEST_F(Text_editor_control, CtrlSpaceInABasicTextListsTheMembersAndTheListWithTheKeysCommitsNothing) {
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("n = ")); });
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.text_options = kernel::Text_control_options{text_option::want_tab | text_option::syntax_colouring, 0};
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b = build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, nullptr,
                                     nullptr, &document);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  auto* other = control<CVQEditBoxCtrl>(b, 2);
  ASSERT_TRUE(text && other);
  ::SetForegroundWindow(parent.m_hWnd);
  ::SetFocus(text->m_hWnd);
  pump();
  ASSERT_EQ(::GetFocus(), text->m_hWnd);
  EXPECT_NE(text->caret_timer(), 0u) << "the caret blinks while the text has the focus";
  const std::size_t undo_before = undo_count();
  real_keys({VK_CONTROL, VK_END});
  real_text(L"self.Re");
  real_keys({VK_CONTROL, VK_SPACE});
  const std::vector<std::string> listed = text->basic_editor().listed_names();
  ASSERT_TRUE(text->basic_editor().names_open());
  EXPECT_TRUE(std::find(listed.begin(), listed.end(), "ReportBack") != listed.end()) << listed.size();
  EXPECT_TRUE(std::find(listed.begin(), listed.end(), "Resources") != listed.end());
  HWND list = text->viewer().names_list();
  ASSERT_NE(list, nullptr);
  // typing refines the list
  real_text(L"p");
  EXPECT_EQ(text->basic_editor().listed_names(),
            (std::vector<std::string>{"ReportActualSize", "ReportBack", "ReportNext", "ReportProperties"}));
  // the list takes the keys on its second row: the text is not left
  real_keys({VK_DOWN});
  EXPECT_NE(::GetFocus(), text->m_hWnd);
  EXPECT_TRUE(text->IsCommitSuspended());
  EXPECT_EQ(road_name(), "n = ") << "nothing is written while the list has the keys";
  EXPECT_EQ(get_current_input_editor(), &text->editor());
  real_keys({VK_RETURN});
  EXPECT_FALSE(::IsWindowVisible(list));
  EXPECT_EQ(::GetFocus(), text->m_hWnd);
  EXPECT_FALSE(text->IsCommitSuspended());
  EXPECT_EQ(text_of(*text), "n = self.ReportBack");
  EXPECT_EQ(road_name(), "n = ");
  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), "n = self.ReportBack");
  EXPECT_EQ(undo_count(), undo_before + 1) << "one step for the whole entry";
  EXPECT_EQ(text->caret_timer(), 0u);
  settle();

  // the focus going on from the list to another control is leaving the text
  ::SetFocus(text->m_hWnd);
  pump();
  real_keys({VK_CONTROL, VK_END});
  real_text(L" + self.Web");
  real_keys({VK_CONTROL, VK_SPACE});
  ASSERT_EQ(text->basic_editor().listed_names(), std::vector<std::string>{"WebPage"});
  real_keys({VK_DOWN});
  ASSERT_TRUE(text->IsCommitSuspended());
  ::SetFocus(other->m_hWnd);
  pump_for(50);
  EXPECT_FALSE(text->basic_editor().names_open());
  EXPECT_FALSE(text->IsCommitSuspended());
  EXPECT_EQ(road_name(), "n = self.ReportBack + self.Web");
  EXPECT_EQ(get_current_input_editor(), nullptr);
}

// The go-to command of a module text: the caret to the line (1-based), the
// line highlighted when the data asks; a text that tracks no module ignores it.
TEST_F(Text_editor_control, TheGoToCommandPutsAModuleTextsCaretOnTheLine) {
  edit([&] { store->set_property(*road(), "Name", kernel::Property_value("one\ntwo\nthree")); });
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.presentation_code = "_ppSysCtrlKind = 2";
  kernel::CControlDef plain = text_editor(3, "self.Name", "self.Name");
  plain.presentation_code = "_ppSysCtrlKind = 0";
  plain.y = 200;
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b = build({d, plain}, nullptr, nullptr, &document);
  auto* module = control<CVQEditTextCtrl>(b, 1);
  auto* other = control<CVQEditTextCtrl>(b, 3);
  ASSERT_TRUE(module && other);
  ASSERT_EQ(other->GetTrackingKind(), 0);
  EXPECT_TRUE(module->Run(CVQEditTextCtrl::go_to_line_command, 3, 1, nullptr));
  EXPECT_EQ(module->editor().get_caret().offset(), 8);
  EXPECT_EQ(module->viewer().highlighted_line(), 2);
  EXPECT_EQ(::GetFocus(), module->m_hWnd);
  EXPECT_TRUE(module->Run(CVQEditTextCtrl::go_to_line_command, 2, 0, nullptr));
  EXPECT_EQ(module->editor().get_caret().offset(), 4);
  EXPECT_EQ(module->viewer().highlighted_line(), 2) << "without the data's 1 the highlight stays";
  EXPECT_TRUE(other->Run(CVQEditTextCtrl::go_to_line_command, 3, 1, nullptr));
  EXPECT_EQ(other->editor().get_caret().offset(), 0);
  EXPECT_EQ(other->viewer().highlighted_line(), -1);
}

}  // namespace

namespace {

// A server that puts one entry of its own into the context menus asked of it.
class Menu_server : public CFitServer {
public:
  static constexpr UINT entry = 4242;
  int asked = 0;

protected:
  bool OnServerCall(Fit_call& call) override {
    if (call.code != fit_code::call_build_menu || call.a != 1 || !call.menu) return false;
    ++asked;
    ::AppendMenuA(static_cast<HMENU>(call.menu), MF_STRING, entry, "Server entry");
    return true;
  }
};

// The context menu: the data server's entries first, a separator, then the
// editor's own; the editor's commands still reach it.
TEST_F(Text_editor_control, TheContextMenuHoldsTheServersEntriesBeforeTheEditorsOwn) {
  Menu_server server;
  server.link(road_item.get(), 0, 0);
  Dialog_controls_builder& b = build({text_editor(1, "self.Name", "self.Name")}, &server);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  ASSERT_NE(text, nullptr);
  ::SetFocus(text->m_hWnd);
  pump();
  const bool wrapped = text->viewer().IsWordWrap();
  {
    win_test::Popup_menu_watch watch(Ascii_editor::wrap_lines_command);
    ::SendMessageA(text->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(text->m_hWnd), MAKELPARAM(-1, -1));
    pump();
    ASSERT_EQ(watch.opened(), 1);
    ASSERT_GE(watch.items().size(), 3u);
    EXPECT_EQ(watch.items()[0].id, Menu_server::entry);
    EXPECT_TRUE(watch.items()[1].separator);
    EXPECT_EQ(watch.items()[2].id, static_cast<UINT>(Ascii_editor::wrap_lines_command));
  }
  EXPECT_EQ(server.asked, 1);
  EXPECT_NE(text->viewer().IsWordWrap(), wrapped) << "the editor's command ran";
}

// F8 over a token list that names no collection opens nothing; what was
// typed is still committed when the user leaves the text.
TEST_F(Text_editor_control, ATokenListWithoutACollectionLeavesTheCommitOnLeaving) {
  const std::string old_name = road_name();
  kernel::CControlDef d = text_editor(1, "self.Name", "self.Name");
  d.presentation_code = "_ppTokenCollection = \"self.Name\"\n_ppTokenSelectAction = \"g_sTokenString = choice.Name\"";
  dialog_test::Test_document document;
  document.basic = &basic->interpreter();
  document.store = store.get();
  Dialog_controls_builder& b =
      build({d, definition(control_kind::edit_box, 2, 150, "self.Finish")}, nullptr, &services, &document);
  auto* text = control<CVQEditTextCtrl>(b, 1);
  auto* other = control<CVQEditBoxCtrl>(b, 2);
  ASSERT_TRUE(text && other);
  ::SetFocus(text->m_hWnd);
  pump();
  key(VK_END);
  type("!");
  key(VK_F8);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(text->IsEvaluating());
  EXPECT_FALSE(text->IsCommitSuspended());
  EXPECT_EQ(::GetFocus(), text->m_hWnd);
  ::SetFocus(other->m_hWnd);
  pump();
  EXPECT_EQ(road_name(), old_name + "!");
}

}  // namespace

