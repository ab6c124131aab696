#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor/text/basic_editor.h"
#include "editor_fixture.h"
#include "platform/kernel/basic/basic_debug_session.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

class Colour_viewer : public Test_viewer {
public:
  bool colouring = true;
  int asked = -1;
  int answer = -1;
  bool IsSyntaxColouring() const override { return colouring; }
  int AskLineNumber(int initial) override {
    asked = initial;
    return answer;
  }
  std::vector<std::string> listed;
  bool list_open = false, list_focused = false;
  int shown = 0;
  void ShowNameList(const std::vector<std::string>& names, int, int) override {
    listed = names;
    list_open = true;
    ++shown;
  }
  void CloseNameList() override { list_open = list_focused = false; }
  void FocusNameList() override { list_focused = true; }
};

struct Basic : ::testing::Test {
  CEditWorkspace workspace;
  Colour_viewer viewer;
  CBasicEditor editor;

  Basic() {
    editor.set_viewer(&viewer);
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Module1");
  }
  void load(const std::string& text) {
    Edit_text_buffer& buffer = editor.get_text_buffer();
    buffer.set_undo_recording(false);
    buffer.reset();
    editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
    buffer.set_undo_recording(true);
    editor.ensure_line_layout();
    editor.get_caret().reset();
  }
  void caret(int offset, int anchor = -1) {
    editor.get_caret().set_position(offset, editor.row_of_offset(offset, false), 0);
    editor.get_caret().set_anchor(anchor);
  }
  void key(int code, int mask = 0) { editor.on_key_down(code, 1, mask); }
  std::string text() { return editor.get_text_bytes(); }
};

struct Enter_case {
  const char* text;
  int caret;
  bool colouring;
  const char* expected;
};

TEST_F(Basic, EnterKeepsTheLeadingTabsOfTheCaretsLine) {
  const Enter_case cases[] = {
      {"\tx = 1", 6, true, "\tx = 1\n\t"},      // at the end: one tab
      {"\tx = 1", 2, true, "\tx\n\t = 1"},       // inside, before a blank: one
      {"\tx = 1", 1, true, "\t\n\tx = 1"},      // right after the tab: one
      {"\tx = 1", 3, true, "\tx \n\t\t= 1"},     // inside, before a letter: two
      {"\t\tIf a", 5, true, "\t\tIf \n\t\t\ta"},  // two tabs and inside: three
      {"\tx = 1", 6, false, "\tx = 1\n"},       // no colouring: never
      {"x = 1", 5, true, "x = 1\n"},            // no tabs
      {"x = 1", 2, true, "x \n\t= 1"},          // no tabs, inside a statement: one
      {"x = 1", 0, true, "\nx = 1"},            // at the start: none
  };
  for (const Enter_case& c : cases) {
    SCOPED_TRACE(c.text + std::string(" @") + std::to_string(c.caret));
    viewer.colouring = c.colouring;
    load(c.text);
    caret(c.caret);
    key(editor_key::enter);
    EXPECT_EQ(text(), c.expected);
    // One undo takes the line end and its tabs back.
    key('Z', caret_mask::ctrl);
    EXPECT_EQ(text(), c.text);
  }
}

struct Prefix_case {
  const char* name;
  const char* text;
  int caret;
  int anchor;
  int key;
  int mask;
  const char* expected;
};

TEST_F(Basic, BlockIndentAndCommentAreOneUndoStepEach) {
  const int ctrl = caret_mask::ctrl, shift = caret_mask::extend;
  const Prefix_case cases[] = {
      {"indent two lines", "a\nb\nc", 0, 3, editor_key::tab, 0, "\ta\n\tb\nc"},
      {"end at column 0 leaves that line", "a\nb\nc", 0, 4, editor_key::tab, 0, "\ta\n\tb\nc"},
      {"empty lines are not prefixed", "a\n\nb", 0, 4, editor_key::apostrophe, ctrl, "'a\n\n'b"},
      {"outdent one tab a line", "\t\ta\nb\n\tc", 0, 8, editor_key::tab, shift, "\ta\nb\nc"},
      {"uncomment keeps a second apostrophe", "''a\n'b\nc", 7, 0, editor_key::apostrophe, ctrl | shift,
       "'a\nb\nc"},
      {"one row: tab replaces the selection", "abc\nd", 0, 2, editor_key::tab, 0, "\tc\nd"},
      {"one row: comment takes the whole line", "abc\nd", 0, 2, editor_key::apostrophe, ctrl, "'abc\nd"},
  };
  for (const Prefix_case& c : cases) {
    SCOPED_TRACE(c.name);
    load(c.text);
    caret(c.caret, c.anchor);
    key(c.key, c.mask);
    EXPECT_EQ(text(), c.expected);
    key('Z', caret_mask::ctrl);
    EXPECT_EQ(text(), c.text);
    key('Z', caret_mask::ctrl | caret_mask::extend);
    EXPECT_EQ(text(), c.expected);
  }
}

TEST_F(Basic, AfterABlockIndentTheSelectionCoversTheWholeLines) {
  load("ab\ncd\nef");
  caret(4, 1);
  key(editor_key::tab);
  EXPECT_EQ(text(), "\tab\n\tcd\nef");
  EXPECT_EQ(editor.get_caret().anchor(), 0);
  EXPECT_EQ(editor.get_caret().offset(), 8);  // the start of "ef"
}

TEST_F(Basic, WithoutColouringTabAndApostropheTypeTheirCharacter) {
  viewer.colouring = false;
  load("ab\ncd");
  caret(0, 4);
  key(editor_key::apostrophe, caret_mask::ctrl);
  EXPECT_EQ(text(), "'d");
}

TEST_F(Basic, F2WalksTheBookmarksRoundAndDropsThoseBeyondTheText) {
  load("0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11");
  // The entry exists once the text has a workspace entry.
  SDocWorkspace* entry = editor.get_doc_workspace();
  ASSERT_NE(entry, nullptr);
  editor.go_to_row(3);
  key(editor_key::f2, caret_mask::ctrl);
  editor.go_to_row(10);
  key(editor_key::f2, caret_mask::ctrl);
  entry->bookmarks.push_back(40);  // beyond the text
  EXPECT_EQ(editor.get_caret().row(), 10);
  key(editor_key::f2);
  EXPECT_EQ(editor.get_caret().row(), 3);
  EXPECT_EQ(entry->bookmarks, (std::vector<long>{3, 10}));
  key(editor_key::f2, caret_mask::extend);
  EXPECT_EQ(editor.get_caret().row(), 10);
  key(editor_key::f2);
  EXPECT_EQ(editor.get_caret().row(), 3);
  // Ctrl+F2 again on a bookmark takes it away: F2 then has nowhere to go.
  key(editor_key::f2, caret_mask::ctrl);
  editor.go_to_row(10);
  key(editor_key::f2, caret_mask::ctrl);
  editor.go_to_row(5);
  key(editor_key::f2);
  EXPECT_EQ(editor.get_caret().row(), 5);
}

TEST_F(Basic, F9TurnsABreakpointOfTheModuleOnAndOffOnTheCaretsLine) {
  load("Sub A\n\tx = 1\nEnd Sub\n");
  Viz_interpreter interpreter;
  Basic_runtime& runtime = interpreter.runtime();
  // without an interpreter or a module name nothing is kept
  editor.go_to_row(1);
  key(editor_key::f9);
  editor.set_interpreter(&interpreter);
  key(editor_key::f9);
  EXPECT_TRUE(runtime.breakpoints().empty());
  editor.set_module_name("SampleTools");
  key(editor_key::f9);
  ASSERT_EQ(runtime.breakpoints().size(), 1U);
  EXPECT_TRUE(runtime.has_breakpoint("sampletools", 2));
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{1}));
  // another module's breakpoints are not this text's
  runtime.set_breakpoint("Other", 1);
  editor.go_to_row(0);
  key(editor_key::f9, caret_mask::ctrl);
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{0, 1}));
  // Ctrl+Shift+F9 toggles nothing; F9 again takes the breakpoint away
  key(editor_key::f9, caret_mask::ctrl | caret_mask::extend);
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{0, 1}));
  editor.go_to_row(1);
  key(editor_key::f9);
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{0}));
  EXPECT_TRUE(runtime.has_breakpoint("Other", 1));
  EXPECT_EQ(text(), "Sub A\n\tx = 1\nEnd Sub\n");
  // with wrapped rows the breakpoint still goes on the module's line
  runtime.clear_breakpoints();
  viewer.width = 100;
  viewer.wrap = true;
  load("Sub A(first, second, third, fourth)\n\tx = 1\nEnd Sub\n");
  ASSERT_GT(editor.get_row_total(), 4);
  caret(editor.get_text_buffer().line_start(editor.get_text_buffer().line_at(1)) + 1);
  EXPECT_GT(editor.get_caret().row(), 1);
  key(editor_key::f9);
  EXPECT_TRUE(runtime.has_breakpoint("SampleTools", 2));
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{1}));
}

// Loading the module's text again (the explorer shows the module once
// more) is no edit: its breakpoints stay on their lines.
TEST_F(Basic, LoadingTheModulesTextAgainLeavesItsBreakpointsOnTheirLines) {
  Viz_interpreter interpreter;
  Basic_runtime& runtime = interpreter.runtime();
  editor.set_interpreter(&interpreter);
  editor.set_module_name("SampleTools");
  const std::string source = "Sub A\n\tx = 1\n\ty = 2\nEnd Sub\n";
  const auto reload = [&](const std::string& text) {
    Ascii_editor::Content content;
    content.text = vq_string(text.data(), static_cast<int>(text.size()));
    content.workspace_name = vq_string("Module1");
    content.force_reload = true;
    editor.set_content(content);
  };
  reload(source);
  runtime.set_breakpoint("SampleTools", 3);
  reload(source);
  reload("' one more line\n" + source);
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{2}));
  // an edit still moves them
  caret(0);
  key(editor_key::enter);
  EXPECT_EQ(editor.breakpoint_lines(), (std::vector<int>{3}));
}

// While the debugger holds a run, a module's editor marks the line its
// innermost frame in that module stands on; another module's editor marks
// nothing, and once the run goes on neither does this one. A line marked by
// the debugger's own pane wins.
TEST_F(Basic, TheExecutionLineIsTheInnermostStoppedFrameInTheModule) {
  Viz_interpreter interpreter;
  Basic_runtime& runtime = interpreter.runtime();
  runtime.load_module("Tools", "Function Twice(x)\n\tTwice = x * 2\nEnd Function\n");
  runtime.load_module("Main", "Function Run()\n\tDim y\n\ty = Twice(3)\n\tRun = y\nEnd Function\n");
  editor.set_interpreter(&interpreter);
  editor.set_module_name("main");
  load("Function Run()\n\tDim y\n\ty = Twice(3)\n\tRun = y\nEnd Function\n");
  CBasicEditor other;
  other.set_interpreter(&interpreter);
  other.set_module_name("Elsewhere");
  struct Handler : Basic_break_handler {
    CBasicEditor* a;
    CBasicEditor* b;
    std::vector<std::pair<int, int>> seen;
    debug_command on_break(Basic_runtime&, const Basic_frame&) override {
      seen.emplace_back(a->execution_line(), b->execution_line());
      return seen.size() < 2 ? debug_command::step_into : debug_command::go;
    }
  } handler;
  handler.a = &editor;
  handler.b = &other;
  runtime.set_break_handler(&handler);
  runtime.set_breakpoint("Main", 3);
  EXPECT_EQ(editor.execution_line(), -1);
  EXPECT_EQ(runtime.call("Run", {}).to_int(), 6);
  // line 3 of Main, then inside Twice: Main's frame still stands on line 3
  EXPECT_EQ(handler.seen, (std::vector<std::pair<int, int>>{{2, -1}, {2, -1}}));
  EXPECT_EQ(editor.execution_line(), -1);
  editor.set_current_line(4, false);
  EXPECT_EQ(editor.execution_line(), 4);
  editor.set_current_line(-7, false);
  EXPECT_EQ(editor.get_current_line(), -1);
  runtime.set_break_handler(nullptr);
}

class One_text_clipboard : public Text_clipboard {
public:
  std::string text;
  bool put_text(const std::string& t) override {
    text = t;
    return true;
  }
  std::string get_text() override { return text; }
};

struct Breakpoint_move_case {
  const char* what;
  int caret;
  int anchor;      // -1: no selection
  int key;         // 0: paste `pasted` instead
  const char* pasted;
  std::vector<int> after;   // the module's breakpoint lines (1-based)
  std::vector<int> undone;  // after undoing every step
};

// "L1\nL2\nL3\nL4\nL5\n" with breakpoints on lines 2 and 4: L2 starts at 3,
// L3 at 6, L4 at 9.
const Breakpoint_move_case breakpoint_move_cases[] = {
    {"Enter at the start of a marked line", 3, -1, editor_key::enter, nullptr, {3, 5}, {2, 4}},
    {"Enter at the end of a marked line", 5, -1, editor_key::enter, nullptr, {2, 5}, {2, 4}},
    {"Enter below the last mark", 12, -1, editor_key::enter, nullptr, {2, 4}, {2, 4}},
    {"typing within a line", 4, -1, 'x', nullptr, {2, 4}, {2, 4}},
    {"two lines pasted at the top", 0, -1, 0, "x\ny\n", {4, 6}, {2, 4}},
    {"a line pasted at the start of a marked line", 3, -1, 0, "x\n", {3, 5}, {2, 4}},
    {"a line pasted within a marked line", 4, -1, 0, "x\n", {2, 5}, {2, 4}},
    {"a marked line deleted whole", 3, 6, editor_key::del, nullptr, {3}, {4}},
    {"an unmarked line deleted whole", 6, 9, editor_key::del, nullptr, {2, 3}, {2, 4}},
    {"Backspace joins a line into the marked one above", 6, -1, editor_key::back, nullptr, {2, 3}, {2, 4}},
    {"Backspace joins a marked line into the one above", 3, -1, editor_key::back, nullptr, {1, 3}, {1, 4}},
    {"a selection from within line 1 into line 4", 1, 10, editor_key::del, nullptr, {1}, {1}},
    {"a selection from within line 1 to the end of line 4", 1, 11, editor_key::del, nullptr, {}, {}},
};

TEST_F(Basic, BreakpointsFollowTheirLinesThroughEditsUndoAndRedo) {
  One_text_clipboard clipboard;
  set_text_clipboard(&clipboard);
  for (const Breakpoint_move_case& c : breakpoint_move_cases) {
    SCOPED_TRACE(c.what);
    Viz_interpreter interpreter;
    Basic_runtime& runtime = interpreter.runtime();
    editor.set_interpreter(&interpreter);
    editor.set_module_name("SampleTools");
    load("L1\nL2\nL3\nL4\nL5\n");
    if (SDocWorkspace* entry = editor.get_doc_workspace()) entry->FreeUndoQueue();
    runtime.set_breakpoint("sampletools", 2);
    runtime.set_breakpoint("SampleTools", 4);
    runtime.set_breakpoint("Other", 3);
    auto lines = [&] {
      std::vector<int> found;
      for (int row : editor.breakpoint_lines()) found.push_back(row + 1);
      return found;
    };
    caret(c.caret, c.anchor);
    if (c.key == 0) {
      clipboard.text = c.pasted;
      editor.paste();
    } else if (c.key == 'x') {
      editor.type_char('x', 0, true);
    } else {
      key(c.key);
    }
    const std::string edited = text();
    EXPECT_EQ(lines(), c.after);
    while (!editor.is_undo_empty()) editor.undo();
    EXPECT_EQ(text(), "L1\nL2\nL3\nL4\nL5\n");
    EXPECT_EQ(lines(), c.undone);
    // a breakpoint on a removed line stays gone; the others move as the edit did
    while (!editor.is_redo_empty()) editor.redo();
    EXPECT_EQ(text(), edited);
    EXPECT_EQ(lines(), c.after);
    EXPECT_TRUE(runtime.has_breakpoint("Other", 3));
    editor.set_interpreter(nullptr);
  }
  set_text_clipboard(nullptr);
}

TEST_F(Basic, TheViewCommandsKeepTheirSettingsInTheTextsEntry) {
  load("Sub A\nEnd Sub");
  EXPECT_FALSE(editor.shows_line_numbers());
  // line numbers are only ever switched on
  EXPECT_TRUE(editor.on_command(CBasicEditor::show_line_numbers_command));
  EXPECT_TRUE(editor.shows_line_numbers());
  EXPECT_TRUE(editor.on_command(CBasicEditor::show_line_numbers_command));
  EXPECT_TRUE(editor.shows_line_numbers());
  EXPECT_TRUE(workspace.GetDocWorkspace(vq_string("module1"))->show_line_numbers);
  // symbol lines turn over, per text, and only with colouring
  EXPECT_FALSE(editor.show_symbol_lines());
  EXPECT_TRUE(editor.on_command(CBasicEditor::show_symbol_lines_command));
  EXPECT_TRUE(editor.show_symbol_lines());
  viewer.colouring = false;
  EXPECT_FALSE(editor.show_symbol_lines());
  viewer.colouring = true;
  EXPECT_TRUE(editor.on_command(CBasicEditor::show_symbol_lines_command));
  EXPECT_FALSE(editor.show_symbol_lines());
  // the global setting shows them in every text
  EXPECT_TRUE(editor.on_command(CBasicEditor::global_symbol_lines_command));
  EXPECT_TRUE(editor.show_symbol_lines());
  EXPECT_TRUE(editor.on_command(CBasicEditor::global_symbol_lines_command));
  EXPECT_FALSE(editor.show_symbol_lines());
  // another id goes to the engine
  EXPECT_FALSE(editor.on_command(1234));
  EXPECT_TRUE(editor.on_command(Ascii_editor::wrap_lines_command));
  EXPECT_TRUE(viewer.wrap);
}

TEST_F(Basic, CtrlSpaceListsTheProceduresThatCompleteTheWordAndInsertsTheChoice) {
  load("Function SectionLength(a, b)\nEnd Function\nSub Setup\nEnd Sub\nFunction Other()\nEnd Function\nx = se");
  caret(editor.get_text_buffer().size() - 1);
  key(editor_key::space, caret_mask::ctrl);
  EXPECT_EQ(viewer.listed, (std::vector<std::string>{"SectionLength", "Setup"}));
  EXPECT_TRUE(viewer.list_open);
  EXPECT_TRUE(editor.names_open());
  editor.choose_name(0);
  EXPECT_FALSE(viewer.list_open);
  EXPECT_EQ(text().substr(text().rfind('\n') + 1), "x = SectionLength");
  // one undo takes the whole name back, the word typed stays
  key('Z', caret_mask::ctrl);
  EXPECT_EQ(text().substr(text().rfind('\n') + 1), "x = se");
  // closed without a choice, or nothing to offer: the text stays
  key(editor_key::space, caret_mask::ctrl);
  EXPECT_TRUE(viewer.list_open);
  key(editor_key::escape);
  EXPECT_FALSE(viewer.list_open);
  EXPECT_EQ(text().substr(text().rfind('\n') + 1), "x = se");
  load("x = zz");
  caret(6);
  viewer.listed.clear();
  key(editor_key::space, caret_mask::ctrl);
  EXPECT_TRUE(viewer.listed.empty());
  EXPECT_FALSE(editor.names_open());
  EXPECT_EQ(text(), "x = zz");
  key(editor_key::escape);
}

TEST_F(Basic, WhileTheNamesListIsOpenTypingRefinesItAndItsKeysChooseOrCloseIt) {
  const std::string procedures = "Function SectionLength(a, b)\nEnd Function\nSub Sample\nEnd Sub\nSub Sequence\nEnd Sub\n";
  const auto last_line = [&] { return text().substr(text().rfind('\n') + 1); };
  const auto type = [&](const std::string& chars) {
    for (const char c : chars) editor.on_char(c, 0);
  };
  key(editor_key::escape);  // no Ctrl+Space yet: typing lists nothing
  load(procedures + "x = ");
  caret(editor.get_text_buffer().size() - 1);
  type("s");
  EXPECT_EQ(viewer.shown, 0);
  EXPECT_EQ(last_line(), "x = s");
  // Ctrl+Space where nothing is offered, then a letter: the list opens and follows
  load(procedures + "x = ");
  caret(editor.get_text_buffer().size() - 1);
  key(editor_key::space, caret_mask::ctrl);
  EXPECT_FALSE(viewer.list_open);
  type("s");
  EXPECT_TRUE(viewer.list_open);
  EXPECT_EQ(viewer.listed, (std::vector<std::string>{"Sample", "SectionLength", "Sequence"}));
  type("ec");
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"SectionLength"});
  EXPECT_EQ(viewer.shown, 3);
  // "(" writes the first name over the word, then itself
  type("(");
  EXPECT_FALSE(viewer.list_open);
  EXPECT_EQ(last_line(), "x = SectionLength(");
  // Enter writes the first name and no line break; Down gives the list the keys
  type(")+seq");
  EXPECT_EQ(viewer.listed, std::vector<std::string>{"Sequence"});
  key(editor_key::down);
  EXPECT_TRUE(viewer.list_focused);
  EXPECT_TRUE(viewer.list_open);
  key(editor_key::enter);
  EXPECT_EQ(last_line(), "x = SectionLength()+Sequence");
  EXPECT_FALSE(viewer.list_open);
  // Backspace closes the list and deletes; a letter opens it again
  type("+se");
  key(editor_key::back);
  EXPECT_FALSE(viewer.list_open);
  EXPECT_EQ(last_line(), "x = SectionLength()+Sequence+s");
  type("e");
  EXPECT_TRUE(viewer.list_open);
  // a choice after the caret moved writes nothing
  caret(editor.get_text_buffer().size() - 3);
  editor.choose_name(0);
  EXPECT_FALSE(viewer.list_open);
  EXPECT_EQ(last_line(), "x = SectionLength()+Sequence+se");
  // a click closes the list; Esc with no list open forgets Ctrl+Space
  caret(editor.get_text_buffer().size() - 1);
  type("q");
  EXPECT_TRUE(viewer.list_open);
  editor.on_lbutton_down(0, 1, 1);
  EXPECT_FALSE(viewer.list_open);
  key(editor_key::escape);
  const int shown = viewer.shown;
  caret(editor.get_text_buffer().size() - 1);
  type("t");
  EXPECT_EQ(viewer.shown, shown);
  EXPECT_FALSE(viewer.list_open);
}

TEST_F(Basic, CtrlSpaceInAProcedureListsItsLocalsAndTheCompiledModulesNames) {
  const std::string text = "Dim Total\nFunction Scale(size, stride)\n\tDim sum\n\tx = s\nEnd Function\n";
  Viz_interpreter interpreter;
  interpreter.runtime().load_module("Tools", "Dim Shared\nFunction Square(x)\nEnd Function\nPrivate Sub Secret()\nEnd Sub\n");
  interpreter.runtime().load_module("Main", text);
  editor.set_interpreter(&interpreter);
  editor.set_module_name("Main");
  load(text);
  const int after_s = static_cast<int>(text.find("x = s") + 5);
  caret(after_s);
  key(editor_key::space, caret_mask::ctrl);
  EXPECT_EQ(viewer.listed, (std::vector<std::string>{"size", "stride", "sum", "Scale", "Shared", "Square"}));
  editor.choose_name(1);
  EXPECT_EQ(this->text().substr(0, this->text().find("\nEnd")), text.substr(0, after_s - 1) + "stride");
  // after an operator nothing is offered; nor with the colouring off
  for (const bool colouring : {true, false}) {
    load(colouring ? "x = 1 +" : "x = s");
    caret(colouring ? 7 : 5);
    viewer.colouring = colouring;
    viewer.listed.clear();
    key(editor_key::space, caret_mask::ctrl);
    EXPECT_TRUE(viewer.listed.empty());
  }
  key(editor_key::escape);
}

TEST_F(Basic, GoToLineTakesTheNumberOfTheDialog) {
  load("a\nb\nc\nd");
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {3, 2}, {99, 3}};
  for (auto [number, row] : cases) {
    viewer.answer = number;
    key('G', caret_mask::ctrl);
    EXPECT_EQ(editor.get_caret().row(), row) << number;
  }
  EXPECT_EQ(viewer.asked, 3);  // it opens with the caret's line
  viewer.answer = -1;
  key('G', caret_mask::ctrl);
  EXPECT_EQ(editor.get_caret().row(), 3);
}

}  // namespace

namespace {

struct Source_case {
  const char* text;
  bool found;
  const char* module;
  int line;
};

TEST(MessageSource, AMessageLineNamesItsModuleAndLine) {
  const Source_case cases[] = {
      {"SampleTools, line 4: Expected Then", true, "SampleTools", 4},
      {"Error in KavraGantt, line 120: Type mismatch", true, "KavraGantt", 120},
      {"line 4: no module", false, "", 0},
      {"Module1, line x: no number", false, "", 0},
      {"Module1, line 0: no line", false, "", 0},
      {", line 3", false, "", 0},
      {"9lives, line 3", false, "", 0},
      {"a, line 3 and b, line 5", true, "a", 3},
      {"Mod_2, line 99999999999", true, "Mod_2", 999999999},
      {"", false, "", 0},
  };
  for (const Source_case& c : cases) {
    std::string module;
    int line = 0;
    EXPECT_EQ(find_message_source(c.text, module, line), c.found) << c.text;
    if (!c.found) continue;
    EXPECT_EQ(module, c.module) << c.text;
    EXPECT_EQ(line, c.line) << c.text;
  }
}

TEST(MessageSource, ADoubleClickOnAMessageLineOpensTheSourceElseSelectsTheWord) {
  struct Opening : CBasicEditor {
    std::string module;
    int line = 0;
    bool open_message_source(const std::string& m, int l) override {
      module = m;
      line = l;
      return true;
    }
  } editor;
  const std::string text = "x = 1\nSampleTools, line 4: Expected Then";
  editor.insert_text(text.data(), 0, static_cast<int>(text.size()));
  editor.get_caret().set_position(8, 1, 0);
  editor.on_lbutton_dblclk(0, 0, 0);
  EXPECT_EQ(editor.module, "SampleTools");
  EXPECT_EQ(editor.line, 4);
  EXPECT_FALSE(editor.get_caret().has_selection());
  editor.module.clear();
  editor.get_caret().set_position(0, 0, 0);
  editor.on_lbutton_dblclk(0, 0, 0);
  EXPECT_EQ(editor.module, "");
  EXPECT_TRUE(editor.get_caret().has_selection());
}

}  // namespace

namespace {

const char* const tip_module = R"(Function Twice(x)
  Dim y
  y = x * 2
  Twice = y
End Function

Function Spin()
  Dim k
  k = 0
  Do While k >= 0
    k = k + 1
  Loop
  Spin = k
End Function
)";

// At a stop the data tip asks the session, and tells the editor's selection.
struct Tip_loop : Basic_break_loop {
  std::function<void()> look;
  debug_command wait_for_command(Basic_debug_session&) override {
    if (look) look();
    return debug_command::go;
  }
};

struct DataTip : Basic {
  Viz_interpreter vi;
  DataTip() {
    vi.runtime().load_module("Calc", tip_module);
    editor.set_interpreter(&vi);
  }
  // The tip with the text between two offsets selected.
  std::string tip(int from, int to) {
    caret(to, from);
    return editor.get_tooltip_text(5, 5).c_str();
  }
};

// The selected text's value, whatever the point; nothing without a
// selection, for a blank one, an error or a run that never ends (given up
// as the debugger's watches are, the bound not left on the runtime).
TEST_F(DataTip, TheTipIsTheSelectedExpressionsValue) {
  load("r = Twice(4) + 1 ' Nowhere(1) Spin()");
  EXPECT_EQ(tip(4, 12), "8");
  EXPECT_EQ(tip(4, 16), "9");
  EXPECT_EQ(tip(12, 13), "") << "a blank";
  caret(6);
  EXPECT_EQ(std::string(editor.get_tooltip_text(5, 5).c_str()), "") << "no selection";
  EXPECT_EQ(tip(19, 29), "") << "Nowhere(1) fails";
  EXPECT_EQ(tip(30, 36), "") << "Spin() never ends";
  EXPECT_FALSE(vi.runtime().loop_bounded());
  // held at a stop that no session shows: nothing runs
  vi.set_debug_locked(true);
  EXPECT_EQ(tip(4, 12), "");
  vi.set_debug_locked(false);
  CBasicEditor plain;
  plain.set_viewer(&viewer);
  EXPECT_EQ(std::string(plain.get_tooltip_text(0, 0).c_str()), "") << "no interpreter";
}

// At a stop the selection is valued in the frame the debugger chose: its
// locals, a parameter of the outer call no more.
TEST_F(DataTip, AtAStopTheTipIsTheValueInTheChosenFrame) {
  Tip_loop loop;
  Basic_debug_session session(vi, loop);
  load("y + x");
  std::vector<std::string> tips;
  loop.look = [&] {
    tips.push_back(tip(0, 1));  // y
    tips.push_back(tip(0, 5));  // y + x
  };
  vi.runtime().set_breakpoint("Calc", 4);
  std::vector<basic_value> args{basic_value::from_int(21)};
  EXPECT_EQ(vi.runtime().call("Twice", args).to_int(), 42);
  EXPECT_EQ(tips, (std::vector<std::string>{"42", "63"}));
  EXPECT_EQ(session.data_tip("y"), "") << "not stopped";
}

}  // namespace

// A command window: Enter on a "?", "!" or "@" line runs it and writes the
// output under it; the last line gets a new "?" line, a line after it keeps
// its text; other lines break as usual.
TEST_F(Basic, InImmediateModeEnterRunsACommandLineAndWritesItsOutputUnderIt) {
  Viz_interpreter vi;
  vi.runtime().load_module("Calc", "Dim Count\nFunction Bump()\n  Count = Count + 1\n  Bump = Count\nEnd Function\n");
  editor.set_interpreter(&vi);
  editor.set_immediate_mode(true);
  struct Case {
    const char* text;
    int caret;
    const char* expected;
  } const cases[] = {
      {"?1+1", 4, "?1+1\n>2\n?"},
      {"?1+1", 0, "?1+1\n>2\n?"},
      {"?1+1\nkept", 2, "?1+1\n>2\nkept"},
      {"@3 Bump()", 3, "@3 Bump()\n>3\n?"},
      {"?Nope(", 6, nullptr},
      {" ?1", 3, " ?1\n"},
      {"x", 1, "x\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    caret(c.caret);
    key(editor_key::enter);
    if (!c.expected) {
      EXPECT_EQ(text().rfind("?Nope(\n>", 0), 0u) << text();
      EXPECT_GT(text().size(), std::string("?Nope(\n>\n?").size()) << "the error's text is written";
      continue;
    }
    EXPECT_EQ(text(), c.expected);
  }
  // the caret ends after the new "?", one undo takes the output back
  load("?2*3");
  caret(4);
  key(editor_key::enter);
  EXPECT_EQ(editor.get_caret().offset(), static_cast<int>(text().size()));
  key('Z', caret_mask::ctrl);
  EXPECT_EQ(text(), "?2*3");
}

TEST_F(Basic, ACommandLinesRunnerGivesTheValueAndTheTimesShownUnderIt) {
  editor.set_immediate_mode(true);
  std::vector<Immediate_line> ran;
  editor.run_immediate_line = [&](const Immediate_line& line) {
    ran.push_back(line);
    return Immediate_result{"done", 1000, 1010, 1040};
  };
  load("!?^^");
  caret(2);
  key(editor_key::enter);
  ASSERT_EQ(ran.size(), 1u);
  EXPECT_TRUE(ran[0].debug);
  EXPECT_EQ(ran[0].statement, "^^");
  EXPECT_EQ(text(), "!?^^\n>done\n" + std::string(24, ' ') + "time: 40ms commit time: 30ms\n?");
  editor.set_immediate_mode(false);
  load("?1");
  caret(2);
  key(editor_key::enter);
  EXPECT_EQ(ran.size(), 1u) << "outside immediate mode Enter runs nothing";
}

// The name at the caret, and its replacement as one undo step (the names
// list writes a chosen name so, over the whole name the caret stands in).
TEST_F(Basic, TheTokenAtTheCaretIsTheWholeNameAndCompletingReplacesItInOneStep) {
  struct Case {
    const char* text;
    int caret, start, end;
    const char* rest;
  } const cases[] = {
      {"x = Total", 9, 4, 9, "Total"},          // right after a name: its start, the caret
      {"x = Total + 1", 6, 4, 9, "Total + 1"},  // inside: to the name's end
      {"x = ", 4, 4, 4, ""},                    // after a blank: nothing
      {"a.b_c2(", 3, 2, 6, "b_c2("},            // after a dot, digits and underscores
      {"line1\nAbc", 8, 6, 9, "Abc"},           // on a later line
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    load(c.text);
    caret(c.caret);
    int start = -1, at = -1, end = -1;
    std::string rest;
    EXPECT_TRUE(editor.GetTokenAtCaret(start, at, end, rest));
    EXPECT_EQ(at, c.caret);
    EXPECT_EQ(start, c.start);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(rest, c.rest);
  }
  load("x = Tot + 1");
  caret(6);
  EXPECT_TRUE(editor.CompleteToken(4, 7, "Total"));
  EXPECT_EQ(text(), "x = Total + 1");
  EXPECT_EQ(editor.get_caret().offset(), 9);
  key('Z', caret_mask::ctrl);
  EXPECT_EQ(text(), "x = Tot + 1") << "one undo step";
  EXPECT_TRUE(editor.CompleteToken(3, 3, "(")) << "from = to inserts";
  EXPECT_EQ(text(), "x =( Tot + 1");
  EXPECT_TRUE(editor.CompleteToken(3, 4, "")) << "an empty text only deletes";
  EXPECT_EQ(text(), "x = Tot + 1");
}
