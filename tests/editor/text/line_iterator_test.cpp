/*
 * Checks the iterator that walks a text by displayed rows, where a wrapped line counts as several.
 * The editor's row_breaks table maps a line index to the start columns of its rows, and
 * recount_rows has to follow any change to it before rows are looked up by number. The tests fill
 * the table by hand, then compare walking, seeking by position and seeking by row number. The last
 * test sets the lookups against a plain walk over a larger text.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/text/line_iterator.h"
#include "editor_fixture.h"

namespace {

// Clearing leaves no line at all, unlike a new buffer, which holds one empty line; seeks then give
// null and a position has line -1.
TEST(LineIterator, AClearedBufferHasNoRows) {
  Ascii_editor editor;
  editor.get_text_buffer().clear();
  Ascii_editor_line_iterator it(&editor, true);
  EXPECT_EQ(it.first(), nullptr);
  EXPECT_EQ(it.seek(0), nullptr);
  EXPECT_EQ(it.seek_row(0), nullptr);
  EXPECT_EQ(it.line_of_position(3), -1);
  EXPECT_EQ(it.row_length(true), 0);
}

TEST(LineIterator, ANewBufferIsOneEmptyRow) {
  Ascii_editor editor;
  Ascii_editor_line_iterator it(&editor, true);
  // A pointer that is not null, so that the null found afterwards proves first wrote to it.
  const char* end = reinterpret_cast<const char*>(1);
  const char* row = it.first(&end);
  ASSERT_NE(row, nullptr);
  EXPECT_STREQ(row, "");
  EXPECT_EQ(end, nullptr);
  // With true the length counts one more for the line's end, even on the last line, which has no
  // line feed.
  EXPECT_EQ(it.row_length(true), 1);
  EXPECT_EQ(it.next(), nullptr);
}

struct Wrapped : ::testing::Test {
  Bound_editor f;
  void SetUp() override {
    f.viewer.wrap = true;
    f.load(std::string(30, 'x') + "\nshort");
    f.editor.row_breaks()[0] = long_array{0, 10, 20};
    f.editor.recount_rows();
  }
};

TEST_F(Wrapped, RowsModeYieldsTheRowsOfTheTable) {
  Ascii_editor_line_iterator it(&f.editor, true);
  ASSERT_TRUE(it.rows_mode());
  std::vector<int> lengths;
  std::vector<bool> ends;
  const char* end = nullptr;
  for (const char* row = it.first(&end); row; row = it.next(&end)) {
    lengths.push_back(it.row_length(true));
    ends.push_back(end != nullptr);
  }
  // Only a row that finishes its line counts the end: 10 + 1 for the third, 5 + 1 for "short".
  EXPECT_EQ(lengths, (std::vector<int>{10, 10, 11, 6}));
  // The end pointer is set where wrapping cuts the row and null where the row runs to the line's
  // end.
  EXPECT_EQ(ends, (std::vector<bool>{true, true, false, false}));
  EXPECT_EQ(it.line_count(), 4);
  // And back again from the last row.
  int rows = 0;
  for (const char* row = it.last(); row; row = it.previous()) ++rows;
  EXPECT_EQ(rows, 4);
}

TEST_F(Wrapped, SeekingFindsTheRowAndItsColumn) {
  Ascii_editor_line_iterator it(&f.editor, true);
  int column = -1;
  it.seek(15, &column);
  EXPECT_EQ(it.row(), 1);
  EXPECT_EQ(column, 5);
  EXPECT_EQ(it.row_of_position(15), 1);
  // Offset 30 is the line feed, so 31 is the s of "short". This row number counts over the whole
  // text, while row() counts within the line.
  EXPECT_EQ(it.row_of_position(31), 3);
  EXPECT_EQ(it.row_in_line(0, 25), 2);
  EXPECT_EQ(it.row_in_line(5, 0), -1);
  EXPECT_EQ(it.rows_of_line(0), 3);
  EXPECT_EQ(it.rows_of_line(1), 1);
  EXPECT_EQ(it.rows_of_line(2), 0);
  it.seek_row(2);
  EXPECT_EQ(it.line_index(), 0);
  EXPECT_EQ(it.row(), 2);
  it.seek_row(3);
  EXPECT_EQ(it.line_index(), 1);
}

TEST_F(Wrapped, SeekPositionMarksTheFirstRowOfALine) {
  Ascii_editor_line_iterator it(&f.editor, true);
  struct Mark {
    int row, line, rows, mark;
  };
  // The mark is 0 on a line's first row, otherwise the row within the line less the line's row
  // count: 1 - 3 = -2, 2 - 3 = -1.
  for (Mark m : {Mark{0, 0, 3, 0}, Mark{1, 0, 3, -2}, Mark{2, 0, 3, -1}, Mark{3, 1, 1, 0}}) {
    int line = -1;
    int rows = -1;
    int mark = 99;
    ASSERT_TRUE(it.seek_position(m.row, &line, &rows, &mark));
    EXPECT_EQ(line, m.line) << m.row;
    EXPECT_EQ(rows, m.rows) << m.row;
    EXPECT_EQ(mark, m.mark) << m.row;
  }
  EXPECT_FALSE(it.seek_position(-1, nullptr, nullptr, nullptr));
}

TEST_F(Wrapped, WithoutRowsOrInSingleLineModeTheLineIsOneRow) {
  Ascii_editor_line_iterator lines(&f.editor, false);
  lines.first();
  // The table still holds three rows for this line, but an iterator made with false ignores them.
  EXPECT_EQ(lines.row_length(false), 30);
  f.editor.set_single_line(true);
  Ascii_editor_line_iterator single(&f.editor, true);
  EXPECT_FALSE(single.rows_mode());
}

}  // namespace

namespace {

// Wrapped lines scattered over a text, the first and last among them: every
// row found by number, every position's row and every row's place agree with
// a walk that counts the rows one by one from the start.
TEST(WrappedRows, RowsFoundByNumberAgreeWithAWalkFromTheStart) {
  Bound_editor f;
  f.viewer.wrap = true;
  std::string text;
  const int lines = 200;
  for (int i = 0; i < lines; ++i) text += std::string(40, static_cast<char>('a' + i % 26)) + (i + 1 < lines ? "\n" : "");
  f.load(text);
  f.editor.clear_row_breaks();
  for (int line : {0, 1, 7, 50, 51, 52, 120, 199}) {
    long_array rows{0, 10};
    if (line % 2 == 0) rows.push_back(25);
    if (line == 120) rows.push_back(30);
    f.editor.row_breaks()[line] = rows;
  }
  f.editor.recount_rows();
  // the rows as a walk meets them: line index and row within it
  std::vector<std::pair<int, int>> walked;
  Ascii_editor_line_iterator walk(&f.editor, true);
  for (const char* row = walk.first(); row; row = walk.next()) walked.emplace_back(walk.line_index(), walk.row());
  ASSERT_EQ(static_cast<int>(walked.size()), f.editor.get_row_total());
  Ascii_editor_line_iterator it(&f.editor, true);
  for (int r = 0; r < static_cast<int>(walked.size()); ++r) {
    ASSERT_NE(it.seek_row(r), nullptr) << r;
    EXPECT_EQ(std::make_pair(it.line_index(), it.row()), walked[static_cast<std::size_t>(r)]) << "row " << r;
    // row_start is a column within the line, so the line's own start is added to get a text
    // position.
    const int position = f.buffer().line_start(f.buffer().line_at(it.line_index())) + it.row_start();
    EXPECT_EQ(it.row_of_position(position), r) << "row " << r;
    int line = -1, rows = -1, mark = 99;
    ASSERT_TRUE(it.seek_position(r, &line, &rows, &mark));
    EXPECT_EQ(line, walked[static_cast<std::size_t>(r)].first) << r;
    EXPECT_EQ(rows, it.rows_of_line(line)) << r;
    EXPECT_EQ(mark == 0, walked[static_cast<std::size_t>(r)].second == 0) << r;
  }
  // past the last row: the last line's last row
  it.seek_row(static_cast<int>(walked.size()) + 5);
  EXPECT_EQ(it.line_index(), lines - 1);
  EXPECT_EQ(it.row(), 1);
  // a change of the map is seen at once
  f.editor.row_breaks().erase(0);
  f.editor.recount_rows();
  it.seek_row(1);
  EXPECT_EQ(std::make_pair(it.line_index(), it.row()), std::make_pair(1, 0));
}

}  // namespace
