// F8 in a text with a token list: the host's collection of store items is
// listed at the caret, the chosen row's action runs with "choice" set and the
// token it leaves in "g_sTokenString" goes into the text as "{token}", one
// undo step, over a store served on this thread with real Basic.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/text/basic_editor.h"
#include "editor/text/token_combo_presenter.h"
#include "editor_fixture.h"
#include "support/activity_sheet.h"

namespace {

using kernel::qItem;

// A host with a token list; the list takes the row given (-1: Esc).
class Token_viewer : public Test_viewer {
public:
  bool hosted = true;
  Host_evaluation_context context;
  int row = 0;
  int opened = 0, ended = 0, listed = 0;
  int ensured = 0;
  std::vector<std::string> names;
  int x = -1, y = -1;
  bool GetHostEvaluationContext(Host_evaluation_context& out) override {
    if (!hosted) return false;
    out = context;
    ++opened;
    return true;
  }
  void EndHostEvaluation() override { ++ended; }
  void EnsureCaretVisible() override { ++ensured; }
  bool RunTokenList(Token_combo_box_presenter&, Combo_popup_definition& d, int at_x, int at_y) override {
    ++listed;
    x = at_x;
    y = at_y;
    names.clear();
    for (const variant& entry : d.entries)
      names.push_back(dynamic_cast<qItem*>(entry.GetItem())->get_property_str("Name"));
    if (row < 0 || row >= static_cast<int>(d.entries.size())) return false;
    d.value_item = dynamic_cast<qItem*>(d.entries[static_cast<std::size_t>(row)].GetItem());
    return true;
  }
};

class Guarded_editor : public CBasicEditor {
public:
  bool allowed = true;
  int notified = 0;
  bool may_modify() override { return allowed; }
  void notify_host(int flag) override {
    if (flag == 0) ++notified;
    CBasicEditor::notify_host(flag);
  }
};

struct Token_list : ::testing::Test {
  activity_sheet::Project project{3};
  kernel::Store_server server;
  qThread* thread = kernel_test::serve_on_this_thread(server, project.store);
  Basic_sensor_evaluator basic{project.store};
  Basic_presenter_script script{basic, &server};
  CEditWorkspace workspace;
  Token_viewer viewer;
  Guarded_editor editor;

  Token_list() {
    editor.set_viewer(&viewer);
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Notes");
    editor.set_editor_kind(2);
    viewer.context.collection = "self.Activities";
    viewer.context.action = "g_sTokenString = choice.Name";
    viewer.context.script = &script;
    viewer.context.interpreter = &basic.interpreter();
    viewer.context.item = project.project;
  }
  ~Token_list() override { kernel_test::stop_serving(server); }
  void load(const std::string& text, int caret) {
    Edit_text_buffer& buffer = editor.get_text_buffer();
    buffer.set_undo_recording(false);
    buffer.reset();
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    buffer.set_undo_recording(true);
    editor.ensure_line_layout();
    editor.get_caret().reset();
    editor.get_caret().set_position(caret, editor.row_of_offset(caret, false), 0);
  }
  void f8() { editor.on_key_down(editor_key::f8, 1, 0); }
  std::string text() { return editor.get_text_bytes(); }
};

TEST_F(Token_list, TheChosenRowsTokenGoesInBracedAsOneUndoStepWithTheCaretAfterIt) {
  load("Start  end", 6);
  viewer.row = 1;
  f8();
  EXPECT_EQ(viewer.names, (std::vector<std::string>{"Activity 0", "Activity 1", "Activity 2"}));
  EXPECT_EQ(text(), "Start {Activity 1} end");
  EXPECT_EQ(editor.get_caret().offset(), 6 + 12);
  EXPECT_TRUE(editor.is_in_user_input());
  EXPECT_EQ(viewer.opened, 1);
  EXPECT_EQ(viewer.ended, 1);
  EXPECT_EQ(editor.notified, 1);
  EXPECT_GE(viewer.ensured, 1);
  // the list stands at the caret, one pixel to its right
  EXPECT_EQ(viewer.x, 6 * 8 + 1);
  EXPECT_EQ(viewer.y, 0);
  editor.undo();
  EXPECT_EQ(text(), "Start  end");
  // the store is as it was: the action only set a variable
  EXPECT_EQ(thread->open_change_count(), 0u);
}

TEST_F(Token_list, TheListHoldsTheCollectionsItemsAndChoiceIsTheRowTaken) {
  Token_combo_box_presenter presenter(script);
  presenter.set_expressions("self.Activities", "g_sTokenString = choice.Name & \"!\"");
  presenter.set_context_item(project.project);
  Combo_popup_definition d;
  ASSERT_TRUE(presenter.fill_definition(d)) << presenter.last_error();
  EXPECT_EQ(d.list_kind, 528);
  EXPECT_EQ(d.list_flags & 0x20Cu, 0x20Cu);
  EXPECT_EQ(d.presentation_key, "0__self.Activities");
  ASSERT_EQ(d.entries.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(dynamic_cast<qItem*>(d.entries[i].GetItem())->get_property_str("Name"),
              "Activity " + std::to_string(i));
  EXPECT_FALSE(Token_combo_box_presenter::row_kind(0));
  d.value_item = dynamic_cast<qItem*>(d.entries[2].GetItem());
  ASSERT_TRUE(presenter.on_choice(d)) << presenter.last_error();
  EXPECT_EQ(basic.interpreter().GetValue("g_sTokenString").to_string(), "Activity 2!");
  // a statement that raises says why and changes nothing
  presenter.set_expressions("self.Activities", "self.NoSuchProperty = 1");
  EXPECT_FALSE(presenter.on_choice(d));
  EXPECT_FALSE(presenter.last_error().empty());
  EXPECT_EQ(thread->open_change_count(), 0u);
}

// Each case leaves the text as it was, and the host's evaluation ends.
TEST_F(Token_list, WithoutACollectionAChoiceOrATokenNothingIsInserted) {
  const struct {
    const char* what;
    const char* collection;
    const char* action;
    int row;
    bool listed;
  } cases[] = {
      {"Esc in the list", "self.Activities", "g_sTokenString = choice.Name", -1, true},
      {"an action that leaves no token", "self.Activities", "x = choice.Name", 0, true},
      {"no action", "self.Activities", "", 0, true},
      {"a token of no text", "self.Activities", "g_sTokenString = \"\"", 0, true},
      {"a collection that is a text", "self.Name", "g_sTokenString = \"X\"", 0, false},
      {"a collection that does not compile", "self.(", "g_sTokenString = \"X\"", 0, false},
      {"no collection", "", "g_sTokenString = \"X\"", 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    load("abc", 1);
    // a token left by an earlier list is no token of this one
    basic.interpreter().SetValue("g_sTokenString", basic_value::from_string("Stale"));
    viewer.context.collection = c.collection;
    viewer.context.action = c.action;
    viewer.row = c.row;
    viewer.listed = 0;
    const int ended = viewer.ended;
    f8();
    EXPECT_EQ(text(), "abc");
    EXPECT_EQ(editor.get_caret().offset(), 1);
    EXPECT_FALSE(editor.is_in_user_input());
    EXPECT_EQ(viewer.listed, c.listed ? 1 : 0);
    EXPECT_EQ(viewer.ended, ended + 1);
    EXPECT_TRUE(editor.is_undo_empty());
  }
}

TEST_F(Token_list, AHostWithoutAListOrATextThatMayNotChangeKeepsTheText) {
  load("abc", 3);
  viewer.hosted = false;
  f8();
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(viewer.listed, 0);
  EXPECT_EQ(viewer.ended, 0);
  // a token chosen for a text that may not change: the host's mark is taken back all the same
  viewer.hosted = true;
  editor.allowed = false;
  f8();
  EXPECT_EQ(viewer.listed, 1);
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(viewer.ended, 1);
  EXPECT_FALSE(editor.is_in_user_input());
  // an editor collecting UserInput takes the token without asking again
  editor.set_in_user_input(true);
  f8();
  EXPECT_EQ(text(), "abc{Activity 0}");
}

TEST_F(Token_list, ASelectionStaysAndATokenWithALineFeedFollowsTheEnginesRules) {
  // the selection is not replaced: the token goes in at the caret and the anchor is let go
  load("one two", 7);
  editor.get_caret().set_anchor(4);
  viewer.context.action = "g_sTokenString = \"Name\"";
  f8();
  EXPECT_EQ(text(), "one two{Name}");
  EXPECT_FALSE(editor.get_caret().has_selection());
  EXPECT_EQ(editor.get_caret().offset(), 13);
  // a line feed makes two lines; a single-line text stops at it
  viewer.context.action = "g_sTokenString = \"a\" & Chr(10) & \"b\"";
  load("xy", 1);
  f8();
  EXPECT_EQ(text(), "x{a\nb}y");
  EXPECT_EQ(editor.get_text_buffer().line_count(), 2);
  EXPECT_EQ(editor.get_caret().offset(), 6);
  editor.set_single_line(true);
  load("xy", 1);
  f8();
  EXPECT_EQ(text(), "x{ay");
}

TEST(Token_list_size, TheReportedSizeIsInPixelsAtTheHorizontalRatioOnBothSides) {
  // at 96 and at 120 pixels per inch; one ratio converts both sides
  EXPECT_EQ(Token_combo_box_presenter::popup_size({3969, 2646}, 264583), (std::array<std::int32_t, 2>{150, 100}));
  EXPECT_EQ(Token_combo_box_presenter::popup_size({3969, 2646}, 211667), (std::array<std::int32_t, 2>{187, 125}));
  EXPECT_EQ(Token_combo_box_presenter::popup_size({3969, 2646}, 0), (std::array<std::int32_t, 2>{0, 0}));
}

}  // namespace
