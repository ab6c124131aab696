/*
 * Drives an Edit_caret over small loaded texts and checks where its moves land. One parameterised
 * body takes a table of cases: load, place the caret, refresh its column, run a single move,
 * compare offset and anchor. Separate tests cover wrapped rows, kinds of position, offsets outside
 * the text and what the viewer is told. Offsets count line ends too, and load adds a final one, so
 * the last position is size - 1.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"

namespace {

struct Caret_case {
  const char* name;
  const char* text;
  int start;
  std::function<void(Edit_caret&)> move;
  int offset;
  // -1 means no selection. An extending move keeps its starting offset here: two steps left from 3
  // end at 1 with anchor 3. An anchor equal to the offset is an empty selection, which differs
  // from -1.
  int anchor;
};

class EditCaretMoves : public ::testing::TestWithParam<Caret_case> {};

TEST_P(EditCaretMoves, EndAt) {
  const Caret_case& c = GetParam();
  Bound_editor f;
  // The paging cases rely on this: in "a\nb\nc\nd\ne" the rows start at 0, 2, 4, 6 and 8, so two
  // rows down from 0 is 4.
  f.viewer.page_rows = 2;
  f.load(c.text);
  f.caret().set_position(c.start, f.editor.row_of_offset(c.start, false), 0);
  // Vertical moves aim for the column of the start offset. From 8 in
  // "abcdefghij\nabc\nabcdefghij", one row down stops at the short row's end, 14, while two rows
  // down reach 15 + 8 = 23.
  f.caret().update_column();
  c.move(f.caret());
  EXPECT_EQ(f.caret().offset(), c.offset);
  EXPECT_EQ(f.caret().anchor(), c.anchor);
}

// "abc\nde\n": a0 b1 c2 \n3 d4 e5 \n6 (size 7).
INSTANTIATE_TEST_SUITE_P(
    Cases, EditCaretMoves,
    ::testing::Values(
        Caret_case{"RightStopsAtTheLastPosition", "abc\nde", 6, [](Edit_caret& c) { c.move_right(1, 0); }, 6, -1},
        Caret_case{"ShiftRightAtTheEndAnchorsAnEmptySelection", "abc\nde", 6,
                   [](Edit_caret& c) { c.move_right(1, caret_mask::extend); }, 6, 6},
        Caret_case{"RightByTenClamps", "abc\nde", 3, [](Edit_caret& c) { c.move_right(10, 0); }, 6, -1},
        Caret_case{"LeftAtZeroStays", "abc", 0, [](Edit_caret& c) { c.move_left(1, 0); }, 0, -1},
        Caret_case{"ShiftLeftExtends", "abc", 3, [](Edit_caret& c) { c.move_left(2, caret_mask::extend); }, 1, 3},
        Caret_case{"UpInTheFirstRowStays", "abc\nde", 1, [](Edit_caret& c) { c.move_up(1, 0, true); }, 1, -1},
        Caret_case{"DownInTheLastRowStays", "abc\nde", 5, [](Edit_caret& c) { c.move_down(1, 0, true); }, 5, -1},
        Caret_case{"DownKeepsTheColumn", "abc\nde", 1, [](Edit_caret& c) { c.move_down(1, 0, true); }, 5, -1},
        Caret_case{"DownIntoAShortRowGoesToItsLineEnd", "abcdefghij\nabc\nabcdefghij", 8,
                   [](Edit_caret& c) { c.move_down(1, 0, true); }, 14, -1},
        Caret_case{"DownTwiceReturnsToTheStickyColumn", "abcdefghij\nabc\nabcdefghij", 8,
                   [](Edit_caret& c) { c.move_down(2, 0, true); }, 23, -1},
        Caret_case{"UpFromALongRowKeepsTheColumn", "abcdefghij\nabcdefghij", 19,
                   [](Edit_caret& c) { c.move_up(1, 0, true); }, 8, -1},
        Caret_case{"HomeGoesToTheRowStart", "abc\nde", 5, [](Edit_caret& c) { c.home(0); }, 4, -1},
        Caret_case{"EndGoesToTheRowEnd", "abc\nde", 4, [](Edit_caret& c) { c.end(0); }, 6, -1},
        Caret_case{"CtrlHomeGoesToZero", "abc\nde", 5, [](Edit_caret& c) { c.home(caret_mask::ctrl); }, 0, -1},
        Caret_case{"CtrlEndGoesToTheLastPosition", "abc\nde", 1, [](Edit_caret& c) { c.end(caret_mask::ctrl); }, 6,
                   -1},
        Caret_case{"ShiftEndSelectsToTheRowEnd", "abc\nde", 1,
                   [](Edit_caret& c) { c.end(caret_mask::extend); }, 3, 1},
        Caret_case{"PageDownByAPageOfRows", "a\nb\nc\nd\ne", 0, [](Edit_caret& c) { c.page_down(0); }, 4, -1},
        Caret_case{"PageDownInAShortTextMovesByItsRows", "a\nb", 0, [](Edit_caret& c) { c.page_down(0); }, 2, -1},
        Caret_case{"PageUp", "a\nb\nc\nd\ne", 8, [](Edit_caret& c) { c.page_up(0); }, 4, -1}),
    [](const ::testing::TestParamInfo<Caret_case>& info) { return std::string(info.param.name); });

TEST(EditCaret, EndOnAWrappedRowStaysAtTheNextRowStartAndHomeReturns) {
  Bound_editor f;
  f.viewer.wrap = true;
  f.load(std::string(30, 'x'));
  f.editor.row_breaks()[0] = long_array{0, 10, 20};
    // The breaks were written straight into the table, so the rows are counted again before the
    // caret uses them.
    f.editor.recount_rows();
  f.caret().set_position(3, 0, 0);
  f.caret().end(0);
  EXPECT_EQ(f.caret().offset(), 10);
  // Offset 10 is both the end of row 0 and the start of row 1; this flag tells them apart. Without
  // it home would have no reason to return to 0 instead of staying at 10.
  EXPECT_TRUE(f.caret().at_row_end());
  EXPECT_EQ(f.caret().row(), 0);
  EXPECT_EQ(f.caret().x(), 80);
  f.caret().home(0);
  EXPECT_EQ(f.caret().offset(), 0);
  EXPECT_FALSE(f.caret().at_row_end());
}

TEST(EditCaret, ClassifiesPositionsInTheirRows) {
  Bound_editor f;
  f.load("abc\nde");
  struct Class {
    int position, kind;
  };
  for (Class c : {Class{0, 2}, Class{1, 3}, Class{3, 4}, Class{4, 2}, Class{6, 4}}) EXPECT_EQ(f.caret().classify_position(c.position), c.kind) << c.position;
  // A cleared buffer has no line at all, unlike a new one, and gives a kind of its own.
  f.buffer().clear();
  EXPECT_EQ(f.caret().classify_position(0), 0);
}

TEST(EditCaret, ValidateResetsAnOffsetOutsideTheText) {
  struct Validate {
    const char* text;
    int offset;
    int expected;
  };
  // The position just past the last character is still valid, as 3 is in "abc". Anything beyond
  // goes back to 0 and is not clamped to the end.
  for (Validate v : {Validate{"", 5, 0}, Validate{"abc", 4, 0}, Validate{"abc", 3, 3}, Validate{"abc", 2, 2}}) {
    Bound_editor f;
    f.load(v.text);
    f.caret().set_position(v.offset, 0, 0);
    f.caret().validate();
    EXPECT_EQ(f.caret().offset(), v.expected) << v.text << " " << v.offset;
  }
}

TEST(EditCaret, ReportsEveryMoveToTheViewer) {
  struct Recorder : Test_viewer {
    int offset = -1, row = -1, x = -1, y = -1;
    void PublishEditState(int o, int, int r, int px, int py) override {
      offset = o;
      row = r;
      x = px;
      y = py;
    }
  };
  // Declared before the editor that points to it, so it is destroyed after that editor.
  Recorder viewer;
  Bound_editor f;
  f.editor.set_viewer(&viewer);
  f.load("abc\n\tde");
  f.caret().set_position(0, 0, 0);
  f.caret().move_down(1, 0, true);
  f.caret().end(0);
  EXPECT_EQ(viewer.offset, 7);
  EXPECT_EQ(viewer.row, 1);
  // The tab fills four columns and "de" two more, at 8 pixels a column: 48.
  EXPECT_EQ(viewer.x, (4 + 2) * 8);
  EXPECT_EQ(viewer.y, 16);
}

}  // namespace
