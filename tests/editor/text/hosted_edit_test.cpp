/*
 * Drives an in-place edit through a host record, from begin to the key that ends it. begin takes
 * the record's rectangle and texts and points host.editor at the tool's editor; keys and
 * characters then go straight to that editor. Ending writes result_text, calls on_finished with
 * the final area and clears both host.editor and the current input editor. The test tool overrides
 * the invalidate, finish and Ctrl hooks, so the tests can count the calls and choose the state of
 * Ctrl.
 */
#include <gtest/gtest.h>

#include <string>

#include "editor/text/hosted_edit.h"

namespace {

// Characters 8 pixels wide, rows 16 high; the invalidations are counted.
class Test_hosted_edit : public Hosted_edit {
public:
  int invalidated = 0;
  int finished = 0;
  bool ctrl = false;
  Edit_rect last{};

protected:
  // Only the number of calls is kept, so a test compares the count before and after a step.
  void invalidate_host(const Edit_rect&, const Edit_rect&) override { ++invalidated; }
  void on_finished(const Edit_rect& area) override {
    ++finished;
    last = area;
  }
  bool is_ctrl_down() const override { return ctrl; }
};

struct Hosted : ::testing::Test {
  Test_hosted_edit tool;
  Ascii_editor_tool_host host;
  Hosted() {
    // Left, top, right, bottom: 100 pixels wide and one 16-pixel row high.
    host.rectangle = {10, 5, 110, 21};
    host.source_text = vq_string("Road 1");
  }
  void key(int code, int mask = 0) { tool.editor().on_key_down(code, 1, mask); }
  void chars(const std::string& text) {
    for (char c : text) tool.editor().on_char(static_cast<unsigned char>(c), 0);
  }
  std::string result() const { return host.result_text.c_str(); }
};

TEST_F(Hosted, EnterKeepsWhatWasTypedAndEscGoesBackToTheSource) {
  tool.begin(host);
  EXPECT_EQ(host.editor, &tool.editor());
  EXPECT_TRUE(tool.is_active());
  EXPECT_EQ(tool.editor().get_text_bytes(), "Road 1");
  EXPECT_EQ(tool.editor().get_caret().offset(), 6);  // caret at the end
  chars("0");
  key(editor_key::enter);
  EXPECT_TRUE(tool.is_ended());
  EXPECT_EQ(result(), "Road 10");
  EXPECT_EQ(host.editor, nullptr);
  EXPECT_EQ(tool.finished, 1);
  EXPECT_EQ(get_current_input_editor(), nullptr);

  Test_hosted_edit again;
  Ascii_editor_tool_host other;
  other.rectangle = host.rectangle;
  other.source_text = vq_string("Road 1");
  again.begin(other);
  // Typed first, so that the source text coming back proves the x was dropped.
  again.editor().on_char('x', 0);
  again.editor().on_key_down(editor_key::escape, 1, 0);
  EXPECT_TRUE(again.is_ended());
  EXPECT_STREQ(other.result_text.c_str(), "Road 1");
  EXPECT_EQ(get_current_input_editor(), nullptr);
}

TEST_F(Hosted, TheResultOfAnEditWithoutTypingIsTheSourceAndAnInitialTextCountsAsTyped) {
  tool.begin(host);
  key(editor_key::enter);
  EXPECT_EQ(result(), "Road 1");
  Test_hosted_edit typed;
  Ascii_editor_tool_host record;
  record.rectangle = host.rectangle;
  record.source_text = vq_string("Road 1");
  record.initial_text = vq_string("x");
  typed.begin(record);
  EXPECT_EQ(typed.editor().get_text_bytes(), "x");
  typed.editor().on_key_down(editor_key::enter, 1, 0);
  EXPECT_STREQ(record.result_text.c_str(), "x");
}

TEST_F(Hosted, TabEndsOnlyWhenTheRecordAsksAndCtrlIsUp) {
  struct Case {
    bool tab_ends, ctrl;
    int mask;
    bool ends;
  };
  // The third case is Shift+Tab, which ends the edit like a plain Tab. In the last, both the
  // tool's hook and the key's mask report Ctrl.
  for (Case c : {Case{false, false, 0, false}, Case{true, false, 0, true}, Case{true, false, caret_mask::extend, true},
                 Case{true, true, caret_mask::ctrl, false}}) {
    Test_hosted_edit t;
    Ascii_editor_tool_host record;
    record.rectangle = host.rectangle;
    record.source_text = vq_string("ab");
    record.tab_ends = c.tab_ends;
    t.ctrl = c.ctrl;
    t.begin(record);
    t.editor().on_key_down(editor_key::tab, 1, c.mask);
    EXPECT_EQ(t.is_ended(), c.ends) << c.tab_ends << c.ctrl << c.mask;
    if (c.ends) {
      EXPECT_STREQ(record.result_text.c_str(), "ab");
    }
  }
}

TEST_F(Hosted, ArrowsStopAtTheEndsAndTheTextStaysOneLine) {
  // Puts the caret before the first character, where Left has nowhere to go; without this setting
  // the edit opens with the caret at 6.
  host.caret_placement = 0;
  tool.begin(host);
  key(editor_key::left);
  EXPECT_EQ(tool.editor().get_caret().offset(), 0);
  key(editor_key::end);
  key(editor_key::right);
  EXPECT_EQ(tool.editor().get_caret().offset(), 6);
  // Enter ends the edit rather than breaking the line
  key(editor_key::enter);
  EXPECT_EQ(result(), "Road 1");
}

TEST_F(Hosted, TheAreaGrowsWithTheTextWithinItsBounds) {
  tool.begin(host);
  // The minimum area comes first, then the maximum that growth may reach.
  tool.set_bounds({10, 5, 110, 21}, {0, 5, 200, 21});
  // "Road 1" is 48 pixels: 68 with the margin, narrower than the minimum
  chars("2");
  EXPECT_EQ(tool.area().left, 10);
  EXPECT_EQ(tool.area().right, 110);
  const int before = tool.invalidated;
  chars(std::string(12, 'x'));  // 19 characters: 152 + 20 = 172 wide
  // The left edge stays while there is room on the right: 10 + 172 = 182.
  EXPECT_EQ(tool.area().right, 182);
  EXPECT_EQ(tool.area().bottom, 21);
  EXPECT_GT(tool.invalidated, before);
  chars(std::string(10, 'y'));  // 29 characters: 252 wide, beyond the maximum by 62
  EXPECT_EQ(tool.area().right, 200);
  // The overflow is taken from the left edge: 10 - 62 = -52, held at 0.
  EXPECT_EQ(tool.area().left, 0);  // not past the maximum's left edge
  key(editor_key::enter);
  // The finish hook gets the grown area, not the record's own right edge of 110.
  EXPECT_EQ(tool.last.right, 200);
  // once ended nothing is drawn or invalidated
  const int after = tool.invalidated;
  tool.Invalidate(0);
  EXPECT_EQ(tool.invalidated, after);
}

}  // namespace
