// The multi-line text control made from a control definition, under Wine
// with real windows and keys: it shows the store's text and follows changes
// made elsewhere, asks for the right to edit once before the first change,
// commits what was typed when the user leaves it in one undoable step, keeps
// the typed text through a reload of the same item and when the store
// refuses it.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "dialogs/win/builder_kinds_text.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "spreadsheet/window/win/open_combo_frame.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

using win_test::pump;

// A server between a control and the road that answers the right to edit.
class Edit_right_server : public CFitServer {
public:
  int asked = 0;
  std::int64_t answer = 0;

protected:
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
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }

  CWnd parent;
  std::vector<std::unique_ptr<Dialog_controls_builder>> builders;
};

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
