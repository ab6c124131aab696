/*
 * A character typed into an editor leaves its text pending and makes that editor the current one;
 * these tests check when the pending text reaches the runner and what stays if the runner throws.
 * The fixture ties one editor to a runner that records each command with its text. The current
 * editor is state shared by the tests, so it has to be null again when a test ends.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

struct Recording_runner : User_input_runner {
  std::vector<std::pair<std::string, std::string>> runs;
  bool fail = false;
  void run(const vq_string& command, const vq_string& text) override {
    // Throws before recording, so a failed run leaves no entry and the retry is the only one
    // counted.
    if (fail) throw std::runtime_error("the command failed");
    runs.emplace_back(command.c_str(), text.c_str());
  }
};

struct UserInput : ::testing::Test {
  Recording_runner runner;
  Bound_editor f;
  void SetUp() override {
    f.editor.set_user_input_runner(&runner);
    // The second string is what the runner later gets as its command; 'x' typed before "old" gives
    // "xold".
    f.editor.set_content({"old", "Note = UserInput", "Module1", true, true, false});
  }
  void TearDown() override { set_current_input_editor(nullptr); }
};

TEST_F(UserInput, TypingMakesTheEditorCurrentAndTheCommitRunsItsCommandOnce) {
  EXPECT_EQ(get_current_input_editor(), nullptr);
  f.editor.on_char('x', 0);
  EXPECT_EQ(get_current_input_editor(), &f.editor);
  end_active_user_input();
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].first, "Note = UserInput");
  EXPECT_EQ(runner.runs[0].second, "xold");
  EXPECT_EQ(get_current_input_editor(), nullptr);
  EXPECT_FALSE(f.editor.is_in_user_input());
  // No editor is current any more, so this second call adds no run.
  end_active_user_input();
  EXPECT_EQ(runner.runs.size(), 1u);
}

TEST_F(UserInput, AnEditorInImmediateModeIsNeverCommitted) {
  f.editor.set_immediate_mode(true);
  f.editor.on_char('x', 0);
  EXPECT_EQ(get_current_input_editor(), nullptr);
  end_active_user_input();
  EXPECT_TRUE(runner.runs.empty());
}

TEST_F(UserInput, AFailingCommandKeepsTheTextPending) {
  f.editor.on_char('x', 0);
  runner.fail = true;
  EXPECT_THROW(end_active_user_input(), std::runtime_error);
  EXPECT_EQ(get_current_input_editor(), &f.editor);
  EXPECT_TRUE(f.editor.is_in_user_input());
  runner.fail = false;
  end_active_user_input();
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].second, "xold");
}

TEST_F(UserInput, TypingInASecondEditorCommitsTheFirstBeforeTakingOver) {
  Bound_editor other;
  Recording_runner other_runner;
  other.editor.set_user_input_runner(&other_runner);
  f.editor.on_char('a', 0);
  other.editor.on_char('b', 0);
  ASSERT_EQ(runner.runs.size(), 1u);
  EXPECT_EQ(runner.runs[0].second, "aold");
  EXPECT_EQ(get_current_input_editor(), &other.editor);
  // Cleared while other and its runner still exist; as locals, both are gone before TearDown runs.
  set_current_input_editor(nullptr);
}

TEST_F(UserInput, ADestroyedEditorIsNoLongerCurrent) {
  {
    Bound_editor gone;
    gone.editor.on_char('q', 0);
    EXPECT_EQ(get_current_input_editor(), &gone.editor);
  }
  EXPECT_EQ(get_current_input_editor(), nullptr);
}

TEST_F(UserInput, SetContentKeepsOrReplacesTheText) {
  f.editor.on_char('x', 0);
  f.caret().set_position(2, 0, 0);
  // Same module name as in SetUp, so the typed text, the caret and the undo history stay. The call
  // with "Module2" replaces the text, moves the caret to 0 and empties the history.
  f.editor.set_content({"new", "cmd", "Module1", true, false, false});
  EXPECT_EQ(f.editor.get_text_bytes(), "xold");
  EXPECT_EQ(f.caret().offset(), 2);
  EXPECT_FALSE(f.editor.is_undo_empty());
  f.editor.set_content({"new\r\ntext", "cmd", "Module2", true, false, false});
  EXPECT_EQ(f.editor.get_text_bytes(), "new\ntext");
  EXPECT_EQ(f.caret().offset(), 0);
  EXPECT_TRUE(f.editor.is_undo_empty());
  f.buffer().undo();
  EXPECT_EQ(f.editor.get_text_bytes(), "new\ntext");
  set_current_input_editor(nullptr);
}

}  // namespace
