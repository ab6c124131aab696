/*
 * Checks how the editor turns its line buffer into text and back: whole text, allocated copies,
 * selections and inserted strings. The buffer holds a final line end that get_text leaves out, so
 * a new editor has length 1 but empty text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "editor_fixture.h"

namespace {

TEST(AsciiEditorText, ANewEditorIsOneEmptyRow) {
  Ascii_editor editor;
  EXPECT_EQ(editor.get_text_buffer().length(true), 1);
  EXPECT_EQ(editor.row_count(), 1);
  EXPECT_EQ(editor.get_caret().anchor(), -1);
  EXPECT_EQ(editor.get_text().GetLength(), 0);
}

TEST(AsciiEditorText, TextAndItsCopies) {
  Bound_editor f;
  f.load("a\nb");
  EXPECT_STREQ(f.editor.get_text().c_str(), "a\nb");
  int length = 0;
  char* copy = f.editor.get_text_copy(&length);
  EXPECT_STREQ(copy, "a\nb");
  // The length counts the three characters and the terminating zero.
  EXPECT_EQ(length, 4);
  std::free(copy);
  // External offsets count a line end as CR LF, so "b" is at 3 outside and at 2 inside.
  EXPECT_EQ(f.editor.external_to_internal_offset(3), 2);
  EXPECT_EQ(f.editor.external_to_internal_offset(0), 0);
}

TEST(AsciiEditorText, TheCopyKeepsTheLastCharacterOfALastLineWithoutLineEnd) {
  Bound_editor f;
  f.load("ab");
  // Removes the final line end, so the copy can't simply drop the last character.
  f.buffer().delete_range(2, -1);
  ASSERT_FALSE(f.buffer().last_line()->has_line_end());
  char* copy = f.editor.get_text_copy(nullptr);
  EXPECT_STREQ(copy, "ab");
  std::free(copy);
}

TEST(AsciiEditorText, InsertTextDropsCarriageReturnsAndStopsAtALineEndInSingleLineMode) {
  struct Insert {
    bool single;
    const char* text;
    const char* lines;
    int inserted;
  };
  // The count leaves out the carriage return: "x", line end and "y" make 3.
  for (Insert c : {Insert{true, "x\r\ny", "x\n", 1}, Insert{false, "x\r\ny", "x\ny\n", 3}}) {
    Bound_editor f;
    f.editor.set_single_line(c.single);
    EXPECT_EQ(f.editor.insert_text(c.text, 0, -1), c.inserted);
    EXPECT_EQ(dump(f.buffer()), c.lines);
  }
}

TEST(AsciiEditorText, InsertTextIntoAClearedBufferGoesLineByLine) {
  Bound_editor f;
  f.buffer().clear();
  EXPECT_EQ(f.editor.insert_text("ab\ncd", 0, -1), 5);
  EXPECT_EQ(dump(f.buffer()), "ab\ncd\n");
}

TEST(AsciiEditorText, SelectedTextRunsBetweenCaretAndAnchor) {
  Bound_editor f;
  f.load("ab\ncd");
  EXPECT_EQ(f.editor.get_selected_text().GetLength(), 0);
  f.caret().set_position(1, 0, 0);
  f.caret().move_right(3, caret_mask::extend);
  EXPECT_STREQ(f.editor.get_selected_text().c_str(), "b\nc");
}

}  // namespace
