/*
 * Checks how edits become undo steps and how undo and redo replay them. Edits reach the
 * workspace's queue through the caret or the buffer; adjoining typed characters merge into one
 * step, and steps of one group are undone together. undo and redo return an offset, or -1 when
 * nothing is left. Loading a text records nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"

namespace {

// Walks the whole queue from its first step, so undone steps still linked in it count too.
int steps(const SDocWorkspace& entry) {
  int n = 0;
  for (const SUndoQueueElem* s = entry.first; s; s = s->next) ++n;
  return n;
}

TEST(EditUndo, TypingARunMergesIntoOneInsertStep) {
  Bound_editor f;
  f.type("abc");
  ASSERT_EQ(steps(f.entry()), 1);
  const SUndoQueueElem& step = *f.entry().current;
  EXPECT_EQ(step.type, 4);
  EXPECT_EQ(step.text_length, 3);
  EXPECT_STREQ(step.text, "abc");
  EXPECT_EQ(f.buffer().undo(), 0);
  EXPECT_EQ(dump(f.buffer()), "\n");
  EXPECT_EQ(f.buffer().redo(), 3);
  EXPECT_EQ(dump(f.buffer()), "abc\n");
}

TEST(EditUndo, ALineEndStartsAGroupOfItsOwn) {
  Bound_editor f;
  f.type("ab");
  f.type('\n');
  EXPECT_EQ(f.entry().current->type, 2);
  // Steps that differ in step_a belong to different groups, so the first undo takes back just the
  // line end.
  EXPECT_NE(f.entry().current->step_a, f.entry().current->previous->step_a);
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "ab\n");
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "\n");
  EXPECT_EQ(f.buffer().undo(), -1);
}

TEST(EditUndo, TypingElsewhereStartsANewGroup) {
  Bound_editor f;
  f.type("ab");
  // Typing at 0 does not continue the run that ended at 2, so it cannot merge with it.
  f.caret().set_position(0, 0, 0);
  f.type('x');
  EXPECT_EQ(steps(f.entry()), 2);
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "ab\n");
}

TEST(EditUndo, ADeletedSelectionIsOneStepThatUndoAndRedoReplay) {
  Bound_editor f;
  f.load("ab\ncdef");
  f.buffer().delete_range(1, 6);
  EXPECT_EQ(dump(f.buffer()), "af\n");
  const SUndoQueueElem& step = *f.entry().current;
  EXPECT_EQ(step.type, 5);
  EXPECT_EQ(step.text_length, 5);
  // One step holds the whole range, line end included: positions 1 to 5 of "ab\ncdef".
  EXPECT_STREQ(step.text, "b\ncde");
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "ab\ncdef\n");
  f.buffer().redo();
  EXPECT_EQ(dump(f.buffer()), "af\n");
  EXPECT_TRUE(f.buffer().check());
}

TEST(EditUndo, OneDeletedLineEndIsRestored) {
  Bound_editor f;
  f.load("ab\ncd");
  f.buffer().delete_range(2, -1);
  EXPECT_EQ(f.entry().current->type, 6);
  // A single deleted character is kept in this field, with type 6 where a range has type 5 and a
  // text.
  EXPECT_EQ(f.entry().current->character, '\n');
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "ab\ncd\n");
}

TEST(EditUndo, AGroupedDeleteAndInsertAfterACloseUndoTogether) {
  Bound_editor f;
  f.type("hello");
  // Ends the typing step first, so that the grouped delete does not join it and one undo stops at
  // "hello".
  f.buffer().close_undo_step();
  bool was = f.buffer().set_group_undo(true);
  f.buffer().delete_range(1, 3);
  f.buffer().insert_chars('Z', 1, 1);
  // Puts back the earlier setting, so later edits form groups as before.
  f.buffer().set_group_undo(was);
  EXPECT_EQ(dump(f.buffer()), "hZlo\n");
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "hello\n");
  f.buffer().undo();
  EXPECT_EQ(dump(f.buffer()), "\n");
}

TEST(EditUndo, LoadingIsNotUndoableAndAnEmptyQueueGivesMinusOne) {
  Bound_editor f;
  f.load("Sub Main\nEnd Sub");
  EXPECT_TRUE(f.editor.is_undo_empty());
  EXPECT_EQ(f.buffer().undo(), -1);
  EXPECT_EQ(f.buffer().redo(), -1);
  EXPECT_EQ(dump(f.buffer()), "Sub Main\nEnd Sub\n");
}

TEST(EditUndo, WithoutAWorkspaceNothingIsRecorded) {
  // A bare editor has no workspace: the edit still changes the text, but there is no queue to hold
  // a step.
  Ascii_editor editor;
  editor.get_text_buffer().insert_chars('a', 1, 0);
  EXPECT_EQ(editor.get_doc_workspace(), nullptr);
  EXPECT_TRUE(editor.is_undo_empty());
  EXPECT_EQ(editor.get_text_buffer().undo(), -1);
}

TEST(EditUndo, ANewChangeAfterUndoDropsTheRedoSide) {
  Bound_editor f;
  f.type("ab");
  f.buffer().undo();
  // Undo was called on the buffer, and the text the caret stood behind is gone, so the caret is
  // reset before typing goes on.
  f.caret().reset();
  f.type('z');
  EXPECT_TRUE(f.editor.is_redo_empty());
  EXPECT_EQ(f.buffer().redo(), -1);
  EXPECT_EQ(dump(f.buffer()), "z\n");
}

TEST(EditUndo, AHundredThousandStepsUndoAndRedoWhole) {
  Bound_editor f;
  std::string expected;
  for (int i = 0; i < 100000; ++i) {
    // A closed step makes each insertion a group of its own.
    char ch = static_cast<char>('a' + i % 26);
    f.buffer().close_undo_step();
    f.buffer().insert_chars(ch, 1, i);
    expected += ch;
  }
  EXPECT_EQ(f.entry().step_count(), 100000);
  EXPECT_EQ(f.editor.get_text_bytes(), expected);
  // The last undo returns offset 0, which is a valid result, so the loops stop only at a negative
  // one.
  int undone = 0;
  while (f.buffer().undo() >= 0) ++undone;
  EXPECT_EQ(undone, 100000);
  EXPECT_EQ(dump(f.buffer()), "\n");
  int redone = 0;
  while (f.buffer().redo() >= 0) ++redone;
  EXPECT_EQ(redone, 100000);
  EXPECT_EQ(f.editor.get_text_bytes(), expected);
  EXPECT_TRUE(f.buffer().check());
}

}  // namespace
