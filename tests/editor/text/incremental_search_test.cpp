#include <gtest/gtest.h>

#include <string>

#include "editor_fixture.h"

namespace {

struct Search : ::testing::Test {
  Bound_editor f;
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
  f.editor.on_key_down(editor_key::f3, 1, 0);
  EXPECT_EQ(f.caret().anchor(), 0);
}

TEST_F(Search, ABackwardSearchWrapsToTheLastRow) {
  f.load("yes\nno\nab");
  f.caret().set_position(1, 0, 0);
  Ascii_editor::set_search_text(vq_string("ab"));
  f.editor.on_key_down(editor_key::f3, 1, caret_mask::extend);
  EXPECT_EQ(f.caret().anchor(), 7);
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
  EXPECT_EQ(f.caret().anchor(), 0);
  // Tab ends the search and drops the selection.
  f.editor.on_key_down(editor_key::tab, 1, 0);
  EXPECT_FALSE(f.editor.is_incremental_search());
  EXPECT_EQ(f.caret().anchor(), -1);
  EXPECT_EQ(f.editor.get_text_bytes(), "abc abd");
}

TEST_F(Search, CtrlF3SearchesTheWordAtTheCaret) {
  f.load("call Foo\nfoo = 1");
  f.caret().set_position(6, 0, 0);
  f.editor.on_key_down(editor_key::f3, 1, caret_mask::ctrl);
  EXPECT_STREQ(Ascii_editor::search_text().c_str(), "foo");
  EXPECT_EQ(f.caret().anchor(), 9);
  EXPECT_EQ(selected(), "foo");
}

TEST_F(Search, ASelectionOverTwoRowsGivesAnEmptySearchText) {
  f.load("ab\ncd");
  f.caret().set_position(1, 0, 0);
  f.caret().move_right(3, caret_mask::extend);
  f.editor.search_text_from_selection();
  EXPECT_EQ(Ascii_editor::search_text().GetLength(), 0);
}

TEST_F(Search, GoToRowClampsToTheText) {
  f.load("a\nb\nc");
  struct Row {
    int row, offset;
  };
  for (Row r : {Row{-1, 0}, Row{0, 0}, Row{1, 2}, Row{99, 4}}) {
    f.editor.go_to_row(r.row);
    EXPECT_EQ(f.caret().offset(), r.offset) << r.row;
  }
}

}  // namespace
