/*
 * Lines are split into rows in a narrow text area, and edits, undo and the wrap command must keep
 * the row tables and the row total in step. The tests load a text through the fixture, act on the
 * editor and read back the offsets at which a line's rows start. A line that fits has no starts
 * listed and counts as one row.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/text/line_iterator.h"
#include "editor_fixture.h"

namespace {

// 8 pixels a character, a text area exactly five characters wide.
struct Wrap : ::testing::Test {
  Bound_editor f;
  void SetUp() override {
    f.viewer.wrap = true;
    f.viewer.width = 40;
  }
  // A missing table and an empty one both come back empty, so the tests treat them alike.
  long_array rows_of(int line) {
    const long_array* rows = f.editor.row_table(line);
    return rows ? *rows : long_array{};
  }
};

TEST_F(Wrap, LinesBreakBeforeTheWordThatPassesTheEdge) {
  struct Case {
    const char* line;
    long_array rows;
  };
  // The blank stays on the row it ends, so "abc def" breaks at 4; a word too long for a row is cut
  // every four characters.
  for (const Case& c : {Case{"abc def", {0, 4}}, Case{"abcdefghijkl", {0, 4, 8}}, Case{"ab cd ef gh", {0, 6}},
                        Case{"abcd", {}}, Case{"", {}}}) {
    f.load(c.line);
    EXPECT_EQ(rows_of(0), c.rows) << c.line;
    EXPECT_EQ(f.editor.get_row_total(), 1 + (c.rows.empty() ? 0 : static_cast<int>(c.rows.size()) - 1)) << c.line;
  }
}

TEST_F(Wrap, ALineEndBeforeAWrappedLineMovesItsEntry) {
  f.load("x\nabc def");
  ASSERT_EQ(rows_of(1), (long_array{0, 4}));
  f.caret().set_position(0, 0, 0);
  // Enter at the very start adds an empty line above, so the wrapped line goes from index 1 to 2
  // and the total from 3 to 4.
  f.editor.on_key_down(editor_key::enter, 1, 0);
  EXPECT_EQ(rows_of(1), long_array{});
  EXPECT_EQ(rows_of(2), (long_array{0, 4}));
  EXPECT_EQ(f.editor.get_row_total(), 4);
  f.editor.on_key_down(editor_key::back, 1, 0);
  EXPECT_EQ(rows_of(1), (long_array{0, 4}));
  EXPECT_EQ(f.editor.get_row_total(), 3);
}

TEST_F(Wrap, TypingRewrapsTheLineAndTheCaretWalksRows) {
  f.load("abc");
  f.caret().set_position(3, 0, 0);
  for (char c : std::string(" def")) f.editor.on_char(c, 0);
  EXPECT_EQ(rows_of(0), (long_array{0, 4}));
  EXPECT_EQ(f.caret().row(), 1);
  // The caret is at offset 7, column 3 of the row starting at 4; one row up, column 3 is offset 3.
  f.editor.on_key_down(editor_key::up, 1, 0);
  EXPECT_EQ(f.caret().row(), 0);
  EXPECT_EQ(f.caret().offset(), 3);
}

TEST_F(Wrap, TheWrapCommandTurnsRowsOnAndOffAndKeepsTheCaret) {
  f.viewer.wrap = false;
  f.load("abc def ghi");
  f.caret().set_position(9, 0, 0);
  EXPECT_EQ(f.editor.get_row_total(), 1);
  EXPECT_TRUE(f.editor.on_command(Ascii_editor::wrap_lines_command));
  EXPECT_TRUE(f.viewer.wrap);
  EXPECT_EQ(f.editor.get_row_total(), 3);
  EXPECT_EQ(f.caret().row(), 2);
  EXPECT_TRUE(f.editor.on_command(Ascii_editor::wrap_lines_command));
  EXPECT_EQ(f.editor.get_row_total(), 1);
  EXPECT_EQ(f.caret().offset(), 9);
  EXPECT_FALSE(f.editor.on_command(1));
}

TEST_F(Wrap, UndoRestoresTheRows) {
  f.load("abc de");
  ASSERT_EQ(rows_of(0), (long_array{0, 4}));
  f.caret().set_position(2, 0, 0);
  // Removes the c; "ab de" fits in one row.
  f.editor.on_key_down(editor_key::del, 1, 0);
  EXPECT_EQ(rows_of(0), long_array{});
  EXPECT_EQ(f.editor.get_row_total(), 1);
  f.editor.on_key_down('Z', 1, caret_mask::ctrl);
  EXPECT_EQ(rows_of(0), (long_array{0, 4}));
}

TEST_F(Wrap, AMegabyteLineWrapsAndWalks) {
  std::string line;
  // Each "word " fills one row, so 500,000 characters give 100,000 rows, with no empty row after
  // the last blank.
  for (int i = 0; i < 100000; ++i) line += "word ";
  f.load(line);
  Ascii_editor_line_iterator it(&f.editor, true);
  int rows = 0;
  for (const char* row = it.first(); row; row = it.next()) ++rows;
  EXPECT_EQ(rows, f.editor.get_row_total());
  EXPECT_EQ(rows, 100000);
}

}  // namespace
