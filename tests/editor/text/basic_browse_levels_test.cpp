// The browse list of the Basic editor: F12 and Shift+F12 open the calls and
// callers of the procedure at the caret, Ctrl+F12 the data impact of the
// procedure whose header the caret stands after; Right and Shift+Left open
// deeper levels, Left closes one, Tab shows the next kind of list, Enter
// goes to a procedure's definition (in this text, or through the host for
// another module), and a datum's row goes nowhere. The data views of a
// procedure: what it reads, writes and calls, as data and as access paths
// from its object, of its own code and linked through its calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "editor/text/basic_browse_levels.h"
#include "editor/text/basic_editor.h"
#include "editor_fixture.h"
#include "platform/kernel/basic/basic_runtime.h"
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
  EXPECT_EQ(viewer.shown[4], (std::vector<std::string>{"Data Impact for: Main::Run", "READ:", "WRITE:", "CALLS:",
                                                       "Tools::Twice", "Tools::Leaf"}));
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
  // Ctrl+F12 after Run's header: a section's row goes nowhere; a called
  // procedure of another module opens through the host, after the list closed
  caret_at(2, 15);
  viewer.shown.clear();
  viewer.script = {{Browse_list::choose, 1}, {Browse_list::choose, 4}};
  f12(caret_mask::ctrl);
  ASSERT_EQ(viewer.shown.size(), 2u);
  EXPECT_EQ(viewer.shown[0], viewer.shown[1]);
  EXPECT_EQ(editor.opened, (std::vector<std::pair<std::string, int>>{{"Tools", 1}}));
}

// Ctrl+F12 lists a procedure's data impact only with the caret right after
// its header.
TEST_F(BrowseLevels, CtrlF12OpensOnlyRightAfterAProcedureHeader) {
  const struct {
    int line, column;
    bool opens;
    const char* where;
  } cases[] = {
      {2, 15, true, "after the header"},
      {3, 1, false, "in the procedure's text"},
      {2, 13, false, "inside the parameter list"},
      {2, 12, false, "before the parameter list"},
      {2, 3, false, "inside the keyword"},
      {6, 12, false, "after End Function"},
      {1, 9, false, "after the module's Dim"},
  };
  for (const auto& c : cases) {
    viewer.shown.clear();
    caret_at(c.line, c.column);
    f12(caret_mask::ctrl);
    EXPECT_EQ(!viewer.shown.empty(), c.opens) << c.where;
    if (c.opens && !viewer.shown.empty()) {
      EXPECT_EQ(viewer.shown[0].front(), "Data Impact for: Main::Run") << c.where;
    }
  }
  // blanks and a comment may follow the header; a method's header names its type
  const char* const text = "Sub Quiet()  ' nothing\nEnd Sub\nMethod Activity::Finish(days)\n\tself.Done = days\nEnd Method\n";
  Ascii_editor::Content content;
  content.text = vq_string(text);
  content.workspace_name = vq_string("Main");
  content.force_reload = true;
  interpreter.runtime().load_module("Main", text);
  editor.set_content(content);
  viewer.shown.clear();
  caret_at(1, 11);
  f12(caret_mask::ctrl);
  ASSERT_EQ(viewer.shown.size(), 1u);
  EXPECT_EQ(viewer.shown[0], (std::vector<std::string>{"Data Impact for: Main::Quiet", "READ:", "WRITE:", "CALLS:"}));
  viewer.shown.clear();
  caret_at(3, 29);
  f12(caret_mask::ctrl);
  ASSERT_EQ(viewer.shown.size(), 1u);
  EXPECT_EQ(viewer.shown[0], (std::vector<std::string>{"Data Impact for: Activity::Finish", "READ:", "WRITE:",
                                                       "Activity::Done", "CALLS:"}));
}

// The data views of methods that reach their object's data, without an editor.
const char* const plan = R"(Dim Count
Method Activity::Finish(days)
	self.Done = self.Done + days
	self.Done = self.Done + 1
	self.Items(1).Name = "x"
	self.Mark
	self.Mark
	Count = 1
	Tell
End Method
Method Activity::Mark()
	self.Flag = self.Flag + 1
End Method
Sub Tell()
	A
	B
	C
End Sub
Sub A()
End Sub
Sub B()
End Sub
Sub C()
End Sub
Sub Idle()
End Sub
)";

struct DataViews : ::testing::Test {
  Basic_runtime runtime;
  std::shared_ptr<const Basic_browse_index> index;
  DataViews() {
    runtime.load_module("Plan", plan);
    index = std::make_shared<const Basic_browse_index>(runtime);
  }
  std::size_t symbol(const char* name) const {
    const std::size_t s = index->find(name);
    EXPECT_NE(s, Basic_browse_index::none) << name;
    return s;
  }
  static std::vector<std::string> texts(const Browse_list& list) {
    std::vector<std::string> out;
    for (const Browse_list::Row& r : list.rows()) out.push_back(r.text);
    return out;
  }
  int icon_of(const char* name) const { return Basic_browse_index::complexity_icon(index->complexity(symbol(name))); }
};

// The first view: the header, then READ:, WRITE: and CALLS:, each datum
// once per section; marked sections; value icons for data, complexity icons
// for procedures, the CALLS: row that of its most complex procedure.
TEST_F(DataViews, TheFirstViewListsEachDatumOncePerSectionWithItsIcon) {
  ASSERT_NE(icon_of("Activity::Mark"), icon_of("Tell")) << "the fixture's callees differ in complexity";
  Basic_browse_levels levels(index, Basic_browse_levels::data_impact, symbol("Activity::Finish"));
  ASSERT_EQ(levels.depth(), 1u);
  EXPECT_EQ(levels.extra_columns(), 0);
  const struct {
    const char* text;
    int icon, kind;
    bool marked;
  } rows[] = {
      {"Data Impact for: Activity::Finish", icon_of("Activity::Finish"), Browse_list::header_row, false},
      {"READ:", 137, Browse_list::section_row, true},
      {"Activity::Done", 3008, Browse_list::datum_row, false},
      {"WRITE:", 137, Browse_list::section_row, true},
      {"Activity::Done", 3008, Browse_list::datum_row, false},
      {"Name", 3008, Browse_list::datum_row, false},
      {"CALLS:",
       Basic_browse_index::complexity_icon(
           std::max(index->complexity(symbol("Activity::Mark")), index->complexity(symbol("Tell")))),
       Browse_list::section_row, true},
      {"Activity::Mark", icon_of("Activity::Mark"), Browse_list::datum_row, false},
      {"Plan::Tell", icon_of("Tell"), Browse_list::datum_row, false},
  };
  ASSERT_EQ(levels.rows().size(), std::size(rows)) << ::testing::PrintToString(texts(levels));
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    const Browse_list::Row& r = levels.rows()[i];
    EXPECT_EQ(r.text, rows[i].text) << i;
    EXPECT_EQ(r.icon, rows[i].icon) << i;
    EXPECT_EQ(r.kind, rows[i].kind) << i;
    EXPECT_EQ(r.marked, rows[i].marked) << i;
  }
  // touching nothing and calling nothing: the header and three bare sections
  Basic_browse_levels idle(index, Basic_browse_levels::data_impact, symbol("Idle"));
  EXPECT_EQ(texts(idle), (std::vector<std::string>{"Data Impact for: Plan::Idle", "READ:", "WRITE:", "CALLS:"}));
  for (std::size_t i = 1; i < idle.rows().size(); ++i) {
    EXPECT_FALSE(idle.rows()[i].marked) << i;
    EXPECT_EQ(idle.rows()[i].icon, 137) << i;
  }
}

// Tab steps 4 -> 6 -> 5 -> 7 -> 4; the dependency views show the owner type,
// the linked one the procedure the access is in as well.
TEST_F(DataViews, TabStepsThroughTheFourViews) {
  Basic_browse_levels levels(index, Basic_browse_levels::data_impact, symbol("Activity::Finish"));
  const std::vector<std::string> first = texts(levels);
  ASSERT_TRUE(levels.act(Browse_list::next_view, 3));
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::dependencies);
  EXPECT_EQ(levels.extra_columns(), 1);
  EXPECT_EQ(texts(levels), (std::vector<std::string>{"Data Impact for: Activity::Finish", "READ:", "self.Done",
                                                     "WRITE:", "self.Done", "self.Items||Name", "CALLS:",
                                                     "self.Mark", "Plan::Tell"}));
  // the rows carry both columns though this view shows only the owner
  EXPECT_EQ(levels.rows()[2].owner, "Activity");
  EXPECT_EQ(levels.rows()[2].called_in, "Activity::Finish");
  EXPECT_EQ(levels.rows()[5].owner, "");

  ASSERT_TRUE(levels.act(Browse_list::next_view, 0));
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::converted_impact);
  EXPECT_EQ(levels.extra_columns(), 0);
  EXPECT_EQ(texts(levels), first);

  ASSERT_TRUE(levels.act(Browse_list::next_view, 0));
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::linked_dependencies);
  EXPECT_EQ(levels.extra_columns(), 2);
  EXPECT_EQ(texts(levels),
            (std::vector<std::string>{"Data Impact for: Activity::Finish", "READ:", "self.Done", "self.Flag", "WRITE:",
                                      "self.Done", "self.Items||Name", "self.Flag", "CALLS:", "self.Mark",
                                      "Plan::Tell", "Plan::A", "Plan::B", "Plan::C"}));
  EXPECT_EQ(levels.rows()[3].called_in, "Activity::Mark");
  EXPECT_EQ(levels.rows()[11].called_in, "Plan::Tell");

  // back to the first mode, now what the code touches: module variables too
  ASSERT_TRUE(levels.act(Browse_list::next_view, 0));
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::data_impact);
  EXPECT_EQ(texts(levels), (std::vector<std::string>{"Data Impact for: Activity::Finish", "READ:", "Activity::Done",
                                                     "WRITE:", "Activity::Done", "Name", "Plan::Count", "CALLS:",
                                                     "Activity::Mark", "Plan::Tell"}));
  EXPECT_EQ(levels.depth(), 1u);
}

// Right on a called procedure opens its view of the same kind below; Left
// closes it from its header row only; Enter on a section or a datum does
// nothing, on a called procedure it goes to the definition.
TEST_F(DataViews, RightOpensACalledProceduresViewAndLeftClosesItFromTheHeader) {
  Basic_browse_levels levels(index, Basic_browse_levels::data_impact, symbol("Activity::Finish"));
  std::vector<std::pair<std::string, int>> went;
  levels.go_to = [&](const std::string& module, int line) { went.emplace_back(module, line); };
  // a datum and a section open nothing
  ASSERT_TRUE(levels.act(Browse_list::deeper, 2));
  ASSERT_TRUE(levels.act(Browse_list::deeper, 1));
  EXPECT_EQ(levels.depth(), 1u);
  ASSERT_TRUE(levels.act(Browse_list::deeper, 7));  // Activity::Mark
  ASSERT_EQ(levels.depth(), 2u);
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::data_impact);
  EXPECT_EQ(texts(levels), (std::vector<std::string>{"Data Impact for: Activity::Mark", "READ:", "Activity::Flag",
                                                     "WRITE:", "Activity::Flag", "CALLS:"}));
  // Left and Shift+Left on a datum: the list's own keys
  EXPECT_FALSE(levels.acts_on(Browse_list::close_level, 2));
  EXPECT_FALSE(levels.acts_on(Browse_list::callers_of, 0));
  ASSERT_TRUE(levels.act(Browse_list::close_level, 2));
  EXPECT_EQ(levels.depth(), 2u);
  EXPECT_TRUE(levels.acts_on(Browse_list::close_level, 0));
  ASSERT_TRUE(levels.act(Browse_list::close_level, 0));
  EXPECT_EQ(levels.depth(), 1u);

  // from a dependency view the child shows the called procedure's dependencies
  ASSERT_TRUE(levels.act(Browse_list::next_view, 0));
  ASSERT_TRUE(levels.act(Browse_list::deeper, 7));  // self.Mark
  ASSERT_EQ(levels.depth(), 2u);
  EXPECT_EQ(levels.level_mode(), Basic_browse_levels::dependencies);
  EXPECT_EQ(texts(levels), (std::vector<std::string>{"Data Impact for: Activity::Mark", "READ:", "self.Flag",
                                                     "WRITE:", "self.Flag", "CALLS:"}));
  // Escape closes every level
  EXPECT_FALSE(levels.act(Browse_list::close_all, 0));
  EXPECT_EQ(levels.depth(), 0u);

  Basic_browse_levels again(index, Basic_browse_levels::data_impact, symbol("Activity::Finish"));
  again.go_to = levels.go_to;
  ASSERT_TRUE(again.act(Browse_list::choose, 1));  // READ:
  ASSERT_TRUE(again.act(Browse_list::choose, 2));  // a datum
  EXPECT_TRUE(went.empty());
  EXPECT_FALSE(again.act(Browse_list::choose, 8));  // Plan::Tell
  EXPECT_EQ(went, (std::vector<std::pair<std::string, int>>{{"Plan", 14}}));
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

namespace {

// The keys of a level, by its kind and row: Tab, Enter and Escape alike in
// every list; Right deeper (with Shift it closes the level); Left closes a
// call list's level (Shift: the callers), a data view's only from its
// header row and never with Shift or Ctrl.
TEST(BrowseKeys, EachKeyMeansItsActionByTheKindOfListAndTheRow) {
  constexpr unsigned tab = 9, enter = 13, escape = 27, left = 37, right = 39, down = 40, f2 = 113;
  struct Case {
    int kind;
    unsigned key;
    bool shift, ctrl;
    std::size_t row;
    int action;
  };
  const Case cases[] = {
      {1, tab, false, false, 1, Browse_list::next_view},       {6, tab, false, false, 3, Browse_list::next_view},
      {2, enter, false, false, 1, Browse_list::choose},        {4, enter, false, false, 2, Browse_list::choose},
      {1, escape, false, false, 0, Browse_list::close_all},    {7, escape, false, false, 5, Browse_list::close_all},
      {1, left, false, false, 2, Browse_list::close_level},    {2, left, true, false, 1, Browse_list::callers_of},
      {1, left, false, true, 1, Browse_list::close_level},     {4, left, false, false, 0, Browse_list::close_level},
      {5, left, false, false, 2, -1},                          {6, left, true, false, 0, -1},
      {7, left, false, true, 0, -1},                           {1, right, false, false, 1, Browse_list::deeper},
      {1, right, true, false, 1, Browse_list::close_level},    {6, right, false, false, 4, Browse_list::deeper},
      {4, right, true, false, 3, Browse_list::close_level},    {1, down, false, false, 1, -1},
      {4, f2, false, false, 0, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(browse_action_for_key(c.kind, c.key, c.shift, c.ctrl, c.row), c.action)
        << "kind " << c.kind << " key " << c.key << " shift " << c.shift << " ctrl " << c.ctrl << " row " << c.row;
}

}  // namespace

// Each level is shown on its own: its rows and kind stay while a deeper one
// shows, the callers of a row open to the left, and going back to a level
// closes those below it.
TEST_F(BrowseLevels, EveryLevelKeepsItsRowsAndKindAndGoingBackClosesTheOnesBelow) {
  interpreter.runtime().load_all_modules();
  const auto index = std::make_shared<const Basic_browse_index>(interpreter.runtime());
  const std::size_t run = index->find_in("Main", "Run");
  ASSERT_NE(run, Basic_browse_index::none);
  Basic_browse_levels levels(index, Basic_browse_levels::calls, run);
  const auto texts_of = [&](std::size_t level) {
    std::vector<std::string> out;
    for (const auto& r : levels.level_rows(level)) out.push_back(r.text);
    return out;
  };
  const std::vector<std::string> calls{"CALLS of Main::Run", "Tools::Twice", "Tools::Leaf"};
  ASSERT_EQ(texts_of(0), calls);
  ASSERT_TRUE(levels.act(Browse_list::callers_of, 1));  // who calls Twice
  ASSERT_TRUE(levels.act(Browse_list::deeper, 1));      // and who calls Run
  ASSERT_EQ(levels.depth(), 3u);
  EXPECT_EQ(texts_of(0), calls);
  EXPECT_EQ(texts_of(1), (std::vector<std::string>{"CALLERS of Tools::Twice", "Main::Run"}));
  EXPECT_EQ(texts_of(2), (std::vector<std::string>{"CALLERS of Main::Run", "Main::Outer"}));
  EXPECT_EQ(levels.level_kind(0), Basic_browse_levels::calls);
  EXPECT_EQ(levels.level_kind(1), Basic_browse_levels::callers);
  EXPECT_EQ(levels.level_kind(2), Basic_browse_levels::callers);
  // the callers of a row open to the left; a deeper level of the same kind to the right
  EXPECT_FALSE(levels.opens_left(0));
  EXPECT_TRUE(levels.opens_left(1));
  EXPECT_FALSE(levels.opens_left(2));
  EXPECT_TRUE(levels.level_rows(9).empty());
  EXPECT_EQ(levels.level_kind(9), 0);
  // back to the first level
  levels.close_below(3);
  EXPECT_EQ(levels.depth(), 3u);
  levels.close_below(0);
  EXPECT_EQ(levels.depth(), 1u);
  EXPECT_EQ(texts_of(0), calls);
  EXPECT_EQ(levels.rows().size(), calls.size());
}

namespace {

// Every icon number the lists use has a drawing: procedures by complexity
// in colours of their own, sections and calls an arrow, data a letter.
TEST(BrowseIcons, EachIconNumberOfTheListsHasItsDrawing) {
  std::vector<std::uint32_t> colours;
  for (const int complexity : {0, 6, 11, 16, 21}) {
    const Browse_icon icon = browse_icon(Basic_browse_index::complexity_icon(complexity));
    EXPECT_EQ(icon.shape, Browse_icon::procedure) << complexity;
    EXPECT_EQ(std::find(colours.begin(), colours.end(), icon.colour), colours.end()) << complexity;
    colours.push_back(icon.colour);
  }
  EXPECT_EQ(browse_icon(137).shape, Browse_icon::arrow);
  const std::pair<int, char> data[] = {{3000, 'S'}, {3001, 'I'}, {3002, 'N'}, {3003, 'B'}, {3004, 'D'}, {3007, 'T'},
                                       {30, 'O'},   {127, 'V'},  {3006, 'E'}, {3008, 'M'}, {3010, 'C'}};
  for (const auto& [number, letter] : data) {
    EXPECT_EQ(browse_icon(number).shape, Browse_icon::datum) << number;
    EXPECT_EQ(browse_icon(number).letter, letter) << number;
  }
  for (const int number : {0, 1, 136, 3005, 9999}) EXPECT_EQ(browse_icon(number).shape, Browse_icon::none) << number;
}

}  // namespace
