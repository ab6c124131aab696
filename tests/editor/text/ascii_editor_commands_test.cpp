/*
 * Drives an editor through its key, character and mouse handlers and checks the resulting text,
 * caret offset and anchor. The fixture installs an in-memory clipboard before each of its tests
 * and takes it away afterwards, so a test can preset or read what paste and copy exchange. Offsets
 * count a line end as one character, although the clipboard holds it as CR LF. Word moves, double
 * clicks and mouse hits run from tables, with a fresh editor for each case.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

class Memory_clipboard : public Text_clipboard {
public:
  std::string text;
  bool put_text(const std::string& t) override {
    text = t;
    return true;
  }
  std::string get_text() override { return text; }
};

struct Commands : ::testing::Test {
  Memory_clipboard clipboard;
  Bound_editor f;
  // The editor code gets a pointer to a member of this fixture, so TearDown must clear it before
  // the fixture is destroyed, or it would dangle.
  void SetUp() override { set_text_clipboard(&clipboard); }
  void TearDown() override { set_text_clipboard(nullptr); }
  void keys(const std::vector<std::pair<int, int>>& presses) {
    for (auto [key, mask] : presses) f.editor.on_key_down(key, 1, mask);
  }
  void chars(const std::string& text) {
    // The cast keeps characters from 0x80 up positive where char is signed.
    for (char c : text) f.editor.on_char(static_cast<unsigned char>(c), 0);
  }
  std::string text() { return f.editor.get_text_bytes(); }
};

TEST_F(Commands, TypingEnterAndBackspace) {
  chars("Sub Main");
  keys({{editor_key::enter, 0}});
  chars("End Sux");
  keys({{editor_key::back, 0}});
  chars("b");
  EXPECT_EQ(text(), "Sub Main\nEnd Sub");
  // "Sub Main" is 8 characters, the line end 1 and "End Sub" 7, which makes 16.
  EXPECT_EQ(f.caret().offset(), 16);
  EXPECT_TRUE(f.editor.is_in_user_input());
}

TEST_F(Commands, UndoAndRedoFollowTheStepGroups) {
  chars("abc");
  keys({{editor_key::enter, 0}});
  chars("de");
  // A run of typed characters is one undo group and Enter is another, so the three undos take back
  // "de", the line end and "abc" in turn.
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "abc\n");
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "abc");
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "");
  // With the extend mask added, Ctrl+Z redoes instead of undoing.
  keys({{'Z', caret_mask::ctrl | caret_mask::extend}});
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(f.caret().offset(), 3);
  keys({{editor_key::back, caret_mask::alt}});
  EXPECT_EQ(text(), "");
}

TEST_F(Commands, TypingOverASelectionIsOneUndoGroup) {
  f.load("hello world");
  f.caret().set_position(0, 0, 0);
  keys({{editor_key::end, caret_mask::extend}});
  EXPECT_EQ(f.caret().anchor(), 0);
  chars("x");
  EXPECT_EQ(text(), "x");
  // One undo must both remove the "x" and restore the selection it replaced.
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "hello world");
}

TEST_F(Commands, CutCopyAndPasteUseCrLfOnTheClipboard) {
  f.load("ab\ncd");
  f.caret().set_position(1, 0, 0);
  // Three steps from offset 1 select "b", the line end and "c": three characters in the editor,
  // four on the clipboard.
  keys({{editor_key::right, caret_mask::extend},
        {editor_key::right, caret_mask::extend},
        {editor_key::right, caret_mask::extend},
        {'C', caret_mask::ctrl}});
  EXPECT_EQ(clipboard.text, "b\r\nc");
  keys({{'X', caret_mask::ctrl}});
  EXPECT_EQ(text(), "ad");
  EXPECT_EQ(f.caret().offset(), 1);
  // End moves the caret to 2, and the paste adds three characters because CR LF becomes one line
  // end again, so the caret lands at 5.
  keys({{editor_key::end, 0}, {'V', caret_mask::ctrl}});
  EXPECT_EQ(text(), "adb\nc");
  EXPECT_EQ(f.caret().offset(), 5);
  // One undo takes the paste back, the next the cut.
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "ad");
  keys({{'Z', caret_mask::ctrl}});
  EXPECT_EQ(text(), "ab\ncd");
}

TEST_F(Commands, DeleteAtTheFinalLineEndDoesNothing) {
  f.load("ab");
  f.caret().set_position(2, 0, 0);
  // At offset 2 only the final line end follows the caret, and Delete must leave it in place.
  keys({{editor_key::del, 0}});
  EXPECT_EQ(text(), "ab");
  f.caret().set_position(1, 0, 0);
  keys({{editor_key::del, 0}});
  EXPECT_EQ(text(), "a");
}

TEST_F(Commands, ALineEndTellsTheWorkspaceOfOneMoreLine) {
  f.load("ab\ncd");
  // Offset 4 lies between "c" and "d" on row 1, so Enter splits that row and Backspace joins it
  // again, reported as +1 and -1.
  f.caret().set_position(4, 1, 0);
  keys({{editor_key::enter, 0}});
  ASSERT_EQ(f.workspace.line_changes().size(), 1u);
  EXPECT_EQ(f.workspace.line_changes()[0].line, 1);
  EXPECT_EQ(f.workspace.line_changes()[0].delta, 1);
  EXPECT_EQ(f.workspace.line_changes()[0].position_class, 3);
  keys({{editor_key::back, 0}});
  ASSERT_EQ(f.workspace.line_changes().size(), 2u);
  EXPECT_EQ(f.workspace.line_changes()[1].delta, -1);
}

TEST_F(Commands, SingleLineEditorsIgnoreEnterAndPasteOneLine) {
  f.editor.set_single_line(true);
  clipboard.text = "one\r\ntwo";
  keys({{editor_key::enter, 0}, {'V', caret_mask::ctrl}});
  EXPECT_EQ(text(), "one");
}

TEST_F(Commands, ARefusedChangeChangesNothing) {
  struct Read_only : Ascii_editor {
    bool may_modify() override { return false; }
  } editor;
  editor.on_char('x', 0);
  editor.on_key_down(editor_key::enter, 1, 0);
  EXPECT_EQ(editor.get_text_bytes(), "");
  // A refused change must also leave the user input flag unset, which accepted typing sets.
  EXPECT_FALSE(editor.is_in_user_input());
}

struct Word_case {
  const char* text;
  int from;
  bool right;
  int to;
};

class WordMoves : public ::testing::TestWithParam<Word_case> {};

TEST_P(WordMoves, CtrlArrowsGoByWords) {
  const Word_case& c = GetParam();
  Bound_editor f;
  f.load(c.text);
  // set_position takes the row along with the offset, so the row is looked up first; offset 3 in
  // "ab\ncd" is on row 1.
  f.caret().set_position(c.from, f.editor.row_of_offset(c.from, false), 0);
  f.editor.on_key_down(c.right ? editor_key::right : editor_key::left, 1, caret_mask::ctrl);
  EXPECT_EQ(f.caret().offset(), c.to) << c.text << " from " << c.from;
}

// Moving right skips the blanks after a word (0 to 4 in "abc def"), while moving left stops at the
// blank's start (4 to 3). A line end is a stop of its own, and "(" goes together with the word
// after it (3 to 7).
INSTANTIATE_TEST_SUITE_P(Cases, WordMoves,
                         ::testing::Values(Word_case{"abc def", 0, true, 4}, Word_case{"abc def", 3, true, 4},
                                           Word_case{"abc def", 4, true, 7}, Word_case{"abc def", 6, true, 7},
                                           Word_case{"abc def\nx", 7, true, 8}, Word_case{"abc def", 7, false, 4},
                                           Word_case{"abc def", 5, false, 4}, Word_case{"abc def", 4, false, 3},
                                           Word_case{"abc def", 2, false, 0}, Word_case{"ab\ncd", 3, false, 2},
                                           Word_case{"a.b", 0, true, 1}, Word_case{"a.b", 1, true, 2},
                                           Word_case{"a.b", 2, true, 3}, Word_case{"foo(bar x", 3, true, 7},
                                           Word_case{"foo(bar x", 5, false, 3}));

TEST(WordSelection, ADoubleClickSelectsTheWordOrTheBlank) {
  struct Select {
    int at, caret, anchor;
  };
  // At offset 4 the caret touches both the blank and "def", and the blank before it wins, giving 3
  // to 4.
  for (Select s : {Select{5, 7, 4}, Select{4, 4, 3}, Select{1, 3, 0}}) {
    Bound_editor f;
    f.load("abc def");
    f.caret().set_position(s.at, 0, 0);
    f.editor.select_word_at_caret();
    EXPECT_EQ(f.caret().offset(), s.caret) << s.at;
    EXPECT_EQ(f.caret().anchor(), s.anchor) << s.at;
  }
}

TEST(MousePlacement, AClickPutsTheCaretAfterTheClickedCharacter) {
  struct Click {
    int x, y, offset;
  };
  // 8 pixels a character, 16 a row, a left margin of 10.
  struct Margin_viewer : Test_viewer {
    int GetLeftMargin() const override { return 10; }
  };
  // Click 12,20 is 2 pixels past the margin on row 1, which starts at offset 4, so the caret goes
  // after "d" at 5. A click in the margin gives the row's start, one beyond the text its end, and
  // one below the last row uses that row.
  for (Click c : {Click{12, 20, 5}, Click{2, 20, 4}, Click{10 + 8 * 2 + 1, 3, 3}, Click{500, 20, 6}, Click{12, 900, 5}}) {
    Bound_editor f;
    Margin_viewer viewer;
    f.editor.set_viewer(&viewer);
    f.load("abc\nde");
    f.editor.on_lbutton_down(1, c.x, c.y);
    EXPECT_EQ(f.caret().offset(), c.offset) << c.x << "," << c.y;
  }
}

TEST(MousePlacement, DraggingSelects) {
  Bound_editor f;
  f.load("abcdef");
  f.editor.on_lbutton_down(1, 1, 1);
  f.editor.on_mouse_move(1, 8 * 4 + 1, 1);
  f.editor.on_lbutton_up(0, 8 * 4 + 1, 1);
  // This move comes after the button is released, so it must not extend the selection to 6.
  f.editor.on_mouse_move(1, 8 * 5 + 1, 1);
  EXPECT_EQ(f.caret().anchor(), 1);
  EXPECT_EQ(f.caret().offset(), 5);
  EXPECT_STREQ(f.editor.get_selected_text().c_str(), "bcde");
}

TEST(SelectAll, LeavesTheCaretAtZeroAndTheAnchorAtTheEnd) {
  Bound_editor f;
  f.load("abc");
  f.editor.on_key_down('A', 1, caret_mask::ctrl);
  // The selection runs backwards, and its anchor stops before the final line end.
  EXPECT_EQ(f.caret().offset(), 0);
  EXPECT_EQ(f.caret().anchor(), 3);
}

}  // namespace
