/*
 * Checks the two ways of searching in the editor: the incremental search begun with Ctrl+I, where
 * typed characters extend the search text, and the find box, which sends its text and keys to the
 * editor. Both work on one static search text, which F3 and Shift+F3 use to go on or back. A match
 * is shown as a selection with the anchor at its start and the caret at its end, so the tests read
 * anchor, offset and selected text. The viewer records the message and the find box the editor
 * asks for.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"

namespace {

struct Search : ::testing::Test {
  Bound_editor f;
  // The search text belongs to the class, not to one editor, so it is emptied before and after
  // each test; otherwise one test's text would reach the next.
  void SetUp() override { Ascii_editor::set_search_text(vq_string()); }
  void TearDown() override { Ascii_editor::set_search_text(vq_string()); }
  void ctrl(int key) { f.editor.on_key_down(key, 1, caret_mask::ctrl); }
  void chars(const std::string& text) {
    for (char c : text) f.editor.on_char(static_cast<unsigned char>(c), 0);
  }
  std::string selected() { return f.editor.get_selected_text().c_str(); }
};

TEST_F(Search, TypedLettersFindTheTextInAnyCase) {
  f.load("Dim total\nx = TOTAL + Total");
  f.caret().set_position(3, 0, 0);
  ctrl('I');
  EXPECT_TRUE(f.editor.is_incremental_search());
  chars("TO");
  // The typed capitals are folded to lower case in the search text, and the match at 4 grows
  // letter by letter from there.
  EXPECT_EQ(f.viewer.message, "Incremental Search: to");
  EXPECT_EQ(f.caret().anchor(), 4);
  EXPECT_EQ(f.caret().offset(), 6);
  chars("tal");
  EXPECT_EQ(selected(), "total");
  // F3 finds the next one, Shift+F3 the one before.
  f.editor.on_key_down(editor_key::f3, 1, 0);
  EXPECT_EQ(selected(), "TOTAL");
  f.editor.on_key_down(editor_key::f3, 1, 0);
  EXPECT_EQ(selected(), "Total");
  f.editor.on_key_down(editor_key::f3, 1, caret_mask::extend);
  EXPECT_EQ(selected(), "TOTAL");
  // Typing does not change the text; Esc ends the search and keeps the match.
  EXPECT_EQ(f.editor.get_text_bytes(), "Dim total\nx = TOTAL + Total");
  // Here Esc arrives as character 27, not as a key press.
  f.editor.on_char(27, 0);
  EXPECT_FALSE(f.editor.is_incremental_search());
  EXPECT_EQ(f.viewer.message, "");
  EXPECT_EQ(selected(), "TOTAL");
}

TEST_F(Search, AForwardSearchWrapsToTheFirstRowAndFindsTheStartRowLast) {
  f.load("ab x ab\nno\nyes");
  f.caret().set_position(4, 0, 0);
  ctrl('I');
  chars("ab");
  EXPECT_EQ(f.caret().anchor(), 5);
  // The search runs through rows 1 and 2, wraps, and comes to the part of row 0 before the caret
  // last, where the match at 0 stands.
  f.editor.on_key_down(editor_key::f3, 1, 0);
  EXPECT_EQ(f.caret().anchor(), 0);
}

TEST_F(Search, ABackwardSearchWrapsToTheLastRow) {
  f.load("yes\nno\nab");
  f.caret().set_position(1, 0, 0);
  // Set directly: F3 needs a search text but no incremental search under way.
  Ascii_editor::set_search_text(vq_string("ab"));
  f.editor.on_key_down(editor_key::f3, 1, caret_mask::extend);
  EXPECT_EQ(f.caret().anchor(), 7);
  // The caret stands at the end of the match after a backward search too.
  EXPECT_EQ(f.caret().offset(), 9);
}

TEST_F(Search, BackspaceShortensTheSearchAndNothingFoundChangesNothing) {
  f.load("abc abd");
  ctrl('I');
  chars("abd");
  EXPECT_EQ(f.caret().anchor(), 4);
  f.editor.on_key_down(editor_key::back, 1, 0);
  EXPECT_EQ(f.viewer.message, "Incremental Search: ab");
  chars("zz");
  EXPECT_EQ(f.editor.get_text_bytes(), "abc abd");
  // Without the d the match is no longer held at 4 but is the first "ab", at 0. Neither "abz" nor
  // "abzz" occurs, so the selection stays there.
  EXPECT_EQ(f.caret().anchor(), 0);
  // Tab ends the search and drops the selection.
  f.editor.on_key_down(editor_key::tab, 1, 0);
  EXPECT_FALSE(f.editor.is_incremental_search());
  // An anchor of -1 means no selection.
  EXPECT_EQ(f.caret().anchor(), -1);
  EXPECT_EQ(f.editor.get_text_bytes(), "abc abd");
}

TEST_F(Search, CtrlF3SearchesTheWordAtTheCaret) {
  f.load("call Foo\nfoo = 1");
  f.caret().set_position(6, 0, 0);
  f.editor.on_key_down(editor_key::f3, 1, caret_mask::ctrl);
  EXPECT_STREQ(Ascii_editor::search_text().c_str(), "foo");
  // The caret was inside "Foo" at 5 to 8; the search leaves that word and takes the next one, in
  // row 1.
  EXPECT_EQ(f.caret().anchor(), 9);
  EXPECT_EQ(selected(), "foo");
}

TEST_F(Search, ASelectionOverTwoRowsGivesAnEmptySearchText) {
  f.load("ab\ncd");
  f.caret().set_position(1, 0, 0);
  // Selects offsets 1 to 4, "b", the line feed and "c".
  f.caret().move_right(3, caret_mask::extend);
  f.editor.search_text_from_selection();
  EXPECT_EQ(Ascii_editor::search_text().GetLength(), 0);
}

TEST_F(Search, CtrlFOpensTheFindBoxWithTheTrimmedWordAndEachChangeSearchesOn) {
  f.load("x = Total\n' total\nsum = TOTAL");
  f.caret().set_position(5, 0, 0);
  ctrl('F');
  ASSERT_EQ(f.viewer.find_box, &f.editor);
  EXPECT_EQ(f.viewer.find_text, "total");
  // the box's text, typed on: each change searches forward from the search start
  f.caret().set_position(0, 0, 0);
  f.editor.set_incremental_search(false, false, false, true);
  f.editor.on_search_text_changed(vq_string("TOT"));
  // Text from the box keeps its case, unlike letters typed in the incremental search, yet still
  // matches in any case.
  EXPECT_STREQ(Ascii_editor::search_text().c_str(), "TOT");
  EXPECT_EQ(f.caret().anchor(), 4);
  EXPECT_FALSE(f.editor.is_incremental_search());
  f.editor.on_search_text_changed(vq_string("tota"));
  // Searching on from the current match would have given 12; starting again from 0 lets the match
  // at 4 grow by a letter.
  EXPECT_EQ(f.caret().anchor(), 4);
  EXPECT_EQ(selected(), "Tota");
  // F3 from the box goes on, Shift+F3 back; other keys are not taken
  EXPECT_TRUE(f.editor.wants_search_key(editor_key::f3));
  EXPECT_FALSE(f.editor.wants_search_key(editor_key::f2));
  EXPECT_FALSE(f.editor.on_search_key(editor_key::f2));
  EXPECT_TRUE(f.editor.on_search_key(editor_key::f3));
  EXPECT_EQ(f.caret().anchor(), 12);
  EXPECT_TRUE(f.editor.on_search_key(editor_key::f3));
  EXPECT_EQ(selected(), "TOTA");
  // on_search_key is given no mask, so Shift is read from the viewer.
  f.viewer.shift = true;
  EXPECT_TRUE(f.editor.on_search_key(editor_key::f3));
  EXPECT_EQ(f.caret().anchor(), 12);
  EXPECT_EQ(f.editor.get_text_bytes(), "x = Total\n' total\nsum = TOTAL");
}

// Closed with Escape the box puts the caret and selection back where it
// found them; closed with Enter (or by the focus going) the match stays.
TEST_F(Search, EscapeInTheFindBoxGoesBackWhereItOpenedAndEnterKeepsTheMatch) {
  struct Case {
    int flag;
    int caret, anchor;  // after closing
  };
  // Flag 1 is Escape and restores the selection 0 to 2; flag 0 keeps the match "Total" at 6 to 11.
  // Both carets lie in row 1, which begins at offset 2.
  for (Case c : {Case{1, 2, 0}, Case{0, 11, 6}}) {
    f.load("a\nx = Total\nsum = TOTAL");
    f.caret().set_position(0, 0, 0);
    // The editor is shared by both passes, so the anchor is dropped before a new selection is
    // extended.
    f.caret().set_anchor(-1);
    f.caret().move_right(2, caret_mask::extend);  // "a\n" selected
    f.editor.open_find_box(vq_string("tot"));
    f.editor.on_search_text_changed(vq_string("total"));
    ASSERT_EQ(selected(), "Total");
    f.editor.on_search_closed(vq_string("total"), c.flag);
    EXPECT_EQ(f.caret().offset(), c.caret) << c.flag;
    EXPECT_EQ(f.caret().anchor(), c.anchor) << c.flag;
    EXPECT_EQ(f.caret().row(), 1) << c.flag;
    // a second close (the box tells once) changes nothing
    f.editor.on_search_closed(vq_string("total"), 1);
    EXPECT_EQ(f.caret().offset(), c.caret) << c.flag;
  }
  // the text shortened while the box was open: the caret stays inside it
  f.load("x = Total and more");
  f.caret().set_position(17, 0, 0);
  f.editor.open_find_box(vq_string("tot"));
  f.load("x = Tot");
  f.editor.on_search_closed(vq_string("tot"), 1);
  // The remembered caret, 17, lies beyond the new text of 7 characters.
  EXPECT_LE(f.caret().offset(), 7);
}

TEST_F(Search, TheFindBoxKeepsASelectionWithinOneRowAndTrimsIt) {
  struct Case {
    const char* text;
    int from, to;
    const char* searched;
  };
  // The selections are "  b ", "b", line feed, "c", and two blanks. Only the first leaves
  // something to search for once trimmed and held to one row.
  for (Case c : {Case{"a  b c", 1, 5, "b"}, Case{"ab\ncd", 1, 4, ""}, Case{"Dim  ", 3, 5, ""}}) {
    f.load(c.text);
    f.caret().set_position(c.from, 0, 0);
    f.caret().set_anchor(-1);
    f.caret().move_right(c.to - c.from, caret_mask::extend);
    f.viewer.find_box = nullptr;
    f.editor.open_find_box(vq_string());
    EXPECT_EQ(f.viewer.find_box, &f.editor) << c.text;
    EXPECT_EQ(f.viewer.find_text, c.searched) << c.text;
  }
  // a text given replaces the search text as it is
  f.editor.open_find_box(vq_string(" Len "));
  EXPECT_EQ(f.viewer.find_text, " Len ");
}

TEST_F(Search, GoToRowClampsToTheText) {
  f.load("a\nb\nc");
  struct Row {
    int row, offset;
  };
  // The rows start at 0, 2 and 4; a row below or above the range goes to the first or last of
  // these.
  for (Row r : {Row{-1, 0}, Row{0, 0}, Row{1, 2}, Row{99, 4}}) {
    f.editor.go_to_row(r.row);
    EXPECT_EQ(f.caret().offset(), r.offset) << r.row;
  }
}

}  // namespace
