// The browse list of the Basic editor: F12, Shift+F12 and Ctrl+F12 open the
// calls, callers and data of the procedure at the caret; Right and Shift+Left
// open deeper levels, Left closes one, Tab shows the next kind of list,
// Enter goes to a procedure's definition (in this text, or through the host
// for another module), and a datum's row goes nowhere.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "editor/text/basic_browse_levels.h"
#include "editor/text/basic_editor.h"
#include "editor_fixture.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

const char* const tools = "Function Twice(x)\n\tTwice = x * 2\nEnd Function\nSub Leaf()\nEnd Sub\n";
const char* const main_text =
    "Dim Total\n"
    "Function Run(a)\n"
    "\tTotal = Total + Twice(a)\n"
    "\tLeaf\n"
    "\tRun = Total\n"
    "End Function\n"
    "Function Outer()\n"
    "\tOuter = Run(1)\n"
    "End Function\n";

// Plays the keys of a script on the list and notes the rows each shows.
class Browse_viewer : public Test_viewer {
public:
  std::vector<std::pair<int, std::size_t>> script;
  std::vector<std::vector<std::string>> shown;
  void ShowBrowseList(Browse_list& list, int, int) override {
    const auto note = [&] {
      std::vector<std::string> rows;
      for (const auto& r : list.rows()) rows.push_back(r.text);
      shown.push_back(rows);
    };
    note();
    for (const auto& [action, row] : script) {
      if (!list.act(action, row)) return;
      note();
    }
  }
};

class Host_editor : public CBasicEditor {
public:
  std::vector<std::pair<std::string, int>> opened;
  bool open_message_source(const std::string& module, int line) override {
    opened.emplace_back(module, line);
    return true;
  }
};

struct BrowseLevels : ::testing::Test {
  CEditWorkspace workspace;
  Browse_viewer viewer;
  Host_editor editor;
  Viz_interpreter interpreter;

  BrowseLevels() {
    interpreter.runtime().load_module("Tools", tools);
    interpreter.runtime().load_module("Main", main_text);
    editor.set_viewer(&viewer);
    editor.set_edit_workspace(&workspace);
    editor.set_workspace_name("Main");
    editor.set_interpreter(&interpreter);
    editor.set_module_name("Main");
    Ascii_editor::Content content;
    content.text = vq_string(main_text);
    content.workspace_name = vq_string("Main");
    content.force_reload = true;
    editor.set_content(content);
  }
  void caret_at(int line, int column) {
    Edit_text_buffer& text = editor.get_text_buffer();
    const int offset = text.line_start(text.line_at(line - 1)) + column;
    editor.get_caret().set_position(offset, editor.row_of_offset(offset, false), 0);
  }
  void f12(int mask = 0) { editor.on_key_down(editor_key::f12, 1, mask); }
};

TEST_F(BrowseLevels, F12ListsTheCallsOfTheProcedureTheCaretStandsInAndRightGoesDeeper) {
  caret_at(5, 2);  // "Run = Total", inside Run
  viewer.script = {{Browse_list::deeper, 1}, {Browse_list::close_level, 0}, {Browse_list::next_view, 0},
                   {Browse_list::next_view, 0}, {Browse_list::close_all, 0}};
  f12();
  ASSERT_EQ(viewer.shown.size(), 5u);
  EXPECT_EQ(viewer.shown[0], (std::vector<std::string>{"CALLS of Main::Run", "Tools::Twice", "Tools::Leaf"}));
  // Right on Twice: what it calls, nothing
  EXPECT_EQ(viewer.shown[1], (std::vector<std::string>{"CALLS of Tools::Twice"}));
  EXPECT_EQ(viewer.shown[2], viewer.shown[0]);
  // Tab: the callers, then the data
  EXPECT_EQ(viewer.shown[3], (std::vector<std::string>{"CALLERS of Main::Run", "Main::Outer"}));
  EXPECT_EQ(viewer.shown[4], (std::vector<std::string>{"DATA of Main::Run", "READ: Main::Total", "WRITE: Main::Total",
                                                       "CALLS: Tools::Twice", "CALLS: Tools::Leaf"}));
  EXPECT_TRUE(editor.opened.empty());
}

TEST_F(BrowseLevels, EnterGoesToTheDefinitionHereOrThroughTheHost) {
  // Shift+F12 on the name "Run" in Outer: its callers; Enter on Outer stays in this text
  caret_at(8, 10);
  viewer.script = {{Browse_list::choose, 1}};
  f12(caret_mask::extend);
  ASSERT_EQ(viewer.shown.size(), 1u);
  EXPECT_EQ(viewer.shown[0], (std::vector<std::string>{"CALLERS of Main::Run", "Main::Outer"}));
  EXPECT_EQ(editor.last_browse_target().line, 7);
  EXPECT_EQ(editor.get_caret().row(), 6);
  EXPECT_TRUE(editor.opened.empty());
  // Ctrl+F12 in Run: a datum's row goes nowhere; a called procedure of
  // another module opens through the host, after the list closed
  caret_at(3, 1);
  viewer.shown.clear();
  viewer.script = {{Browse_list::choose, 1}, {Browse_list::choose, 3}};
  f12(caret_mask::ctrl);
  EXPECT_EQ(viewer.shown.size(), 2u);
  EXPECT_EQ(editor.opened, (std::vector<std::pair<std::string, int>>{{"Tools", 1}}));
}

TEST_F(BrowseLevels, ShiftLeftOpensTheCallersOfARowAndNothingOutsideAProcedure) {
  caret_at(3, 1);
  viewer.script = {{Browse_list::callers_of, 1}, {Browse_list::deeper, 0}, {Browse_list::close_level, 0},
                   {Browse_list::close_level, 0}};
  f12();
  ASSERT_EQ(viewer.shown.size(), 4u);
  EXPECT_EQ(viewer.shown[1], (std::vector<std::string>{"CALLERS of Tools::Twice", "Main::Run"}));
  // Right on the level's own row opens nothing
  EXPECT_EQ(viewer.shown[2], viewer.shown[1]);
  EXPECT_EQ(viewer.shown[3], (std::vector<std::string>{"CALLS of Main::Run", "Tools::Twice", "Tools::Leaf"}));
  // the last Left closed the list
  // above every procedure (the module's Dim): no list
  viewer.shown.clear();
  caret_at(1, 0);
  f12();
  EXPECT_TRUE(viewer.shown.empty());
  // without an interpreter nothing either
  editor.set_interpreter(nullptr);
  caret_at(3, 1);
  f12();
  EXPECT_TRUE(viewer.shown.empty());
}

}  // namespace
