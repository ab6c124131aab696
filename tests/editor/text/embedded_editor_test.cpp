/*
 * Drives an Embedded_ascii_editor through loads, keys and typed characters, then checks the
 * reports its observer hears, the caret, the view and the text. The viewer stub supplies fixed
 * geometry and a scroll position, and the observer stub turns reports into strings and gives back
 * the answers a test has chosen. The fixture joins both to the editor, and its load helper empties
 * the list of reports, so expectations cover only what follows. The current input editor is shared
 * beyond the fixture and must not outlive the editor it names.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "editor/text/embedded_editor.h"
#include "platform/kernel/basic/edit_workspace.h"

namespace {

// 8 pixels a character, rows 16 high; the view shows `page` rows from `first`,
// and its last visible row is the text's last when the text is shorter.
class Embed_viewer : public CEditViewer {
public:
  // Has to be set before the last visible row is asked for, because that answer reads the editor's
  // row count.
  const Ascii_editor* editor = nullptr;
  bool wrap = false;
  int width = 400, page = 4, first = 0;
  // Counts requests for the evaluation context, so a test can prove that a key never got that far.
  int token_lists = 0;
  // The editor moves this through SetViewRect, and tests read it back. The height of 64 is four
  // 16-pixel rows, matching `page`.
  Edit_rect area{0, 0, 400, 64};
  bool IsWordWrap() const override { return wrap; }
  Edit_rect GetViewRect() const override { return area; }
  void SetViewRect(const Edit_rect& rect) override { area = rect; }
  int GetPageLines(const Edit_rect&) const override { return page; }
  int GetFirstVisibleLine() const override { return first; }
  // With first 3, page 4 and a text of 4 rows this gives min(6, 3) = 3, not a row past the end.
  int GetLastVisibleLine() const override { return std::min(first + page - 1, editor->row_count() - 1); }
  void SetFirstVisibleLine(int row) override { first = row; }
  int GetLeftMargin() const override { return 3; }
  int GetTopMargin() const override { return 2; }
  bool GetHostEvaluationContext(Host_evaluation_context&) override {
    ++token_lists;
    return false;
  }
};

// Every report as a line of text; edge reports answer `handled`.
class Recorder : public Ascii_editor_observer {
public:
  // Holds reports in the order they arrive, so comparing the whole list also catches extra,
  // missing or reordered ones.
  std::vector<std::string> heard;
  // `go_on` is the answer to a row count report; when it is false, no scroll report is expected
  // after it.
  bool handled = true, go_on = true;
  // -1 matches none of the keys the tests send, so by default every key goes on to the editor.
  int consume_key = -1;
  bool on_line_up_at_top(int rows, int x, int y, int) override {
    heard.push_back("up " + std::to_string(rows) + " " + std::to_string(x) + "," + std::to_string(y));
    return handled;
  }
  bool on_line_down_at_bottom(int rows, int x, int y, int) override {
    heard.push_back("down " + std::to_string(rows) + " " + std::to_string(x) + "," + std::to_string(y));
    return handled;
  }
  bool on_char_left_at_start(int n) override {
    heard.push_back("left " + std::to_string(n));
    return handled;
  }
  bool on_char_right_at_end(int n) override {
    heard.push_back("right " + std::to_string(n));
    return handled;
  }
  bool on_rows_changed(int first, int before, int after) override {
    heard.push_back("rows " + std::to_string(first) + " " + std::to_string(before) + ">" + std::to_string(after));
    return go_on;
  }
  void on_scrolled(int delta, int rows) override {
    heard.push_back("scrolled " + std::to_string(delta) + " " + std::to_string(rows));
  }
  bool on_editor_key(int key, int, int) override { return key == consume_key; }
};

// The viewer and observer are declared before the editor, so they are destroyed after it and the
// pointers it holds stay valid for its whole life.
struct Embedded : ::testing::Test {
  Embed_viewer viewer;
  Recorder observer;
  Embedded_ascii_editor editor;
  Embedded() {
    viewer.editor = &editor;
    editor.set_viewer(&viewer);
    editor.set_observer(&observer);
  }
  ~Embedded() override {
    // Runs while the editor still exists. Without it, a test that typed text could leave the
    // shared pointer aimed at a destroyed editor for the next test.
    if (get_current_input_editor() == &editor) set_current_input_editor(nullptr);
  }
  void load(const char* text, int mode, bool all = false, int x = -1, int y = -1, int offset = -1) {
    editor.set_caret_placement(mode);
    editor.load_from_source(vq_string(text), all, x, y, offset);
    // Drops whatever loading itself reported, so a test hears only its own actions.
    observer.heard.clear();
  }
  int caret() const { return editor.get_caret().offset(); }
  int anchor() const { return editor.get_caret().anchor(); }
  std::string text() const { return editor.get_text_bytes(); }
};

// A caret at offset 4 stands in row 1, column 1, so x is 3 + 1 * 8 = 11 and y is 2 + 1 * 16 = 18.
// Shift or Ctrl suppresses the question, and a refused one leaves the caret in place too.
TEST_F(Embedded, MovesPastTheEdgesAskTheObserverAndAHandledOneMovesNothing) {
  struct Case {
    const char* name;
    int start;  // caret offset
    int key, mask;
    bool handled;
    std::vector<std::string> heard;
    int caret_after;
  };
  // "ab\ncd": two rows; x and y carry the margins (3, 2)
  const std::vector<Case> cases = {
      {"up on row 0", 1, editor_key::up, 0, true, {"up 1 11,2"}, 1},
      {"up with shift", 1, editor_key::up, caret_mask::extend, true, {}, 1},
      {"down on the last row", 4, editor_key::down, 0, true, {"down 1 11,18"}, 4},
      {"down on row 0", 1, editor_key::down, 0, true, {}, 4},
      {"left at the start", 0, editor_key::left, 0, true, {"left 1"}, 0},
      {"left inside", 1, editor_key::left, 0, true, {}, 0},
      {"right at the end", 5, editor_key::right, 0, true, {"right 1"}, 5},
      {"right at the end with shift", 5, editor_key::right, caret_mask::extend, true, {}, 5},
      {"right at the end with ctrl", 5, editor_key::right, caret_mask::ctrl, true, {}, 5},
      {"right at the end, not handled", 5, editor_key::right, 0, false, {"right 1"}, 5},
      {"up on row 0, not handled", 1, editor_key::up, 0, false, {"up 1 11,2"}, 1},
  };
  for (const Case& c : cases) {
    load("ab\ncd", 0);
    observer.handled = c.handled;
    editor.set_caret_offset(c.start);
    // Placing the caret is only preparation, so anything it reports is dropped before the key
    // under test.
    observer.heard.clear();
    editor.on_key_down(c.key, 1, c.mask);
    EXPECT_EQ(observer.heard, c.heard) << c.name;
    EXPECT_EQ(caret(), c.caret_after) << c.name;
    EXPECT_EQ(viewer.first, 0) << c.name;
  }
}

TEST_F(Embedded, EditsReportTheRowCountAndTypingThenTheMovedLastRow) {
  viewer.wrap = true;
  // 40 pixels at 8 a character make five columns. The typed space still fits as the fifth
  // character; the 'e' is the sixth and opens the second row, so only it causes reports.
  viewer.area = {0, 0, 40, 64};  // five characters a row
  load("abcd", 1);
  ASSERT_EQ(editor.row_count(), 1);
  editor.on_char(' ', 0);
  editor.on_char('e', 0);
  EXPECT_EQ(observer.heard, (std::vector<std::string>{"rows 0 1>2", "scrolled 1 2"}));
  // Backspace through the key table: one report, not one per layer
  observer.heard.clear();
  editor.on_key_down(editor_key::back, 1, 0);
  // The first Backspace brings the text back to five characters and one row; the second changes no
  // row count and must add no report.
  editor.on_key_down(editor_key::back, 1, 0);
  EXPECT_EQ(observer.heard, (std::vector<std::string>{"rows 0 2>1"}));
  // without the go-on answer no scroll report follows
  observer.go_on = false;
  observer.heard.clear();
  editor.on_key_down(editor_key::enter, 1, 0);
  EXPECT_EQ(observer.heard, (std::vector<std::string>{"rows 0 1>2"}));
  // undo takes the row back
  observer.go_on = true;
  load("abcd", 1);
  // the embedding keeps the steps in a workspace entry of its own
  CEditWorkspace workspace;
  editor.set_edit_workspace(&workspace);
  editor.set_workspace_name(vq_string("Cell"));
  editor.on_key_down(editor_key::enter, 1, 0);
  observer.heard.clear();
  editor.on_key_down('Z', 1, caret_mask::ctrl);
  EXPECT_EQ(text(), "abcd");
  EXPECT_EQ(observer.heard, (std::vector<std::string>{"rows 0 2>1"}));
  // The workspace is local to this test while the editor belongs to the fixture, so it is detached
  // before it goes out of scope.
  editor.set_edit_workspace(nullptr);
  // moving inside the view scrolls nothing
  observer.heard.clear();
  editor.on_key_down(editor_key::home, 1, 0);
  EXPECT_TRUE(observer.heard.empty());
}

TEST_F(Embedded, AKeyTheObserverTakesNeverReachesTheText) {
  load("ab", 1);
  observer.consume_key = editor_key::back;
  // The key still counts as handled, although the text stays as it was.
  EXPECT_TRUE(editor.on_key_down(editor_key::back, 1, 0));
  EXPECT_EQ(text(), "ab");
  EXPECT_TRUE(observer.heard.empty());
}

TEST_F(Embedded, PlacementModesPutCaretAnchorAndView) {
  struct Case {
    const char* name;
    const char* text;
    int mode;
    bool all;
    int x, y, offset;
    // An expected anchor of -1 means the case does not check the anchor. Selecting all puts caret
    // and anchor at opposite ends, and the mode decides which end gets the caret.
    int caret, anchor;
  };
  const std::vector<Case> cases = {
      {"0 selecting all", "abc", 0, true, -1, -1, -1, 0, 3},
      {"0", "abc", 0, false, -1, -1, -1, 0, 0},
      {"1 selecting all", "abc", 1, true, -1, -1, -1, 3, 0},
      {"1", "abc", 1, false, -1, -1, -1, 3, 3},
      {"empty text", "", 1, true, -1, -1, -1, 0, 0},
      // the point goes after the character whose right edge lies past x
      {"2 at a point", "abcd\nefgh", 2, false, 3 + 17, 2 + 16, -1, 8, -1},
      // offset 6 of "ab\r\ncd" stands after 'c'
      {"3 over CR LF", "ab\ncd", 3, false, -1, -1, 5, 4, -1},
      {"3 inside a CR LF", "ab\ncd", 3, false, -1, -1, 3, 3, -1},
      {"3 past the end", "ab", 3, false, -1, -1, 40, 2, -1},
  };
  for (const Case& c : cases) {
    // For the point case, x is 17 pixels into row 1. Right edges there lie at 8, 16 and 24, so the
    // caret goes after the third character: row start 5 + 3 = 8.
    load(c.text, c.mode, c.all, c.x, c.y, c.offset);
    EXPECT_EQ(caret(), c.caret) << c.name;
    if (c.anchor >= 0) {
      EXPECT_EQ(anchor(), c.anchor) << c.name;
    }
    // Loading must leave no undo step, or an undo could take the loaded text away.
    EXPECT_TRUE(editor.is_undo_empty()) << c.name;
  }
  // mode 2 without a point shows the caret's row at the bottom of the view
  viewer.page = 2;
  editor.set_caret_placement(2);
  editor.load_from_source(vq_string("a\nb\nc\nd"), false, 3, 2 + 3 * 16, -1);
  // The point lies in row 3 at the left edge of 'd', whose right edge is past it, so the caret
  // lands after 'd' at offset 7.
  EXPECT_EQ(caret(), 7);
  viewer.first = 0;
  editor.load_from_source(vq_string("a\nb\nc\nd"), false, -1, -1, -1);
  EXPECT_EQ(viewer.first, 0);
  // mode 0 shows the text from its first row
  viewer.first = 3;
  load("a\nb\nc\nd", 0);
  EXPECT_EQ(viewer.first, 0);
}

TEST_F(Embedded, ReloadGoesBackToTheSourceAndLeavesAnotherEditorsPendingText) {
  editor.set_source_text(vq_string("Road 1"));
  load("Road 1", 1);
  // Typing is what makes this editor the current input editor; the assertion below confirms it
  // before the reload is tried.
  for (char c : std::string("0x")) editor.on_char(c, 0);
  ASSERT_EQ(get_current_input_editor(), &editor);
  editor.reload();
  EXPECT_EQ(text(), "Road 1");
  EXPECT_FALSE(editor.is_in_user_input());
  EXPECT_EQ(get_current_input_editor(), nullptr);
  // another editor's text waiting to be committed stays current: a reload
  // here must not lose it
  Embedded_ascii_editor other;
  other.on_char('y', 0);
  ASSERT_EQ(get_current_input_editor(), &other);
  editor.reload();
  EXPECT_EQ(get_current_input_editor(), &other);
  EXPECT_TRUE(other.is_in_user_input());
  EXPECT_EQ(other.get_text_bytes(), "y");
  // `other` is local and the fixture's destructor clears the pointer only for its own editor, so
  // it is cleared here by hand.
  set_current_input_editor(nullptr);
}

TEST_F(Embedded, F8AndTheFindBoxDoNothingWhileEmbedded) {
  load("ab", 1);
  editor.on_key_down(editor_key::f8, 1, 0);
  // Zero shows that F8 never asked the viewer for an evaluation context.
  EXPECT_EQ(viewer.token_lists, 0);
  EXPECT_EQ(text(), "ab");
  // Ctrl+F is reported as handled even though neither the caret nor the text changes.
  EXPECT_TRUE(editor.on_key_down('F', 1, caret_mask::ctrl));
  EXPECT_EQ(editor.get_caret().offset(), 2);
}

TEST_F(Embedded, TheClientRectanglesMoveTheViewersArea) {
  EXPECT_EQ(editor.set_client_rect({10, 5, 110, 21}), 10);
  EXPECT_EQ(editor.get_width(), 100);
  // Offsets are added to both opposite edges, so the size stays: 10 and 110 become 14 and 114,
  // then 5 and 21 become 3 and 19.
  editor.scroll_client_rect_horz(4);
  editor.scroll_client_rect_vert(-2);
  EXPECT_EQ(viewer.area.left, 14);
  EXPECT_EQ(viewer.area.right, 114);
  EXPECT_EQ(viewer.area.top, 3);
  EXPECT_EQ(viewer.area.bottom, 19);
  // without a viewer only the width is kept
  Embedded_ascii_editor alone;
  EXPECT_EQ(alone.set_client_rect({0, 0, 30, 10}), 0);
  EXPECT_EQ(alone.get_width(), 30);
  // No result to compare: the call only has to cope with having no viewer.
  alone.scroll_client_rect_horz(5);
}

TEST_F(Embedded, WithoutAnObserverItIsAPlainBasicEditor) {
  editor.set_observer(nullptr);
  editor.set_caret_placement(1);
  editor.load_from_source(vq_string("ab"), true, -1, -1, -1);
  // the placement is the observer's: the caret stays where loading put it
  EXPECT_EQ(caret(), 0);
  editor.on_key_down(editor_key::left, 1, 0);
  editor.on_key_down(editor_key::end, 1, 0);
  // The caret is already at the end, where an observer would have been asked; with none attached
  // it just stays at 2.
  editor.on_key_down(editor_key::right, 1, 0);
  EXPECT_EQ(caret(), 2);
  EXPECT_TRUE(observer.heard.empty());
}

}  // namespace
