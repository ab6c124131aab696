// Random edits of a text against a plain list of lines: after every step the
// buffer holds the same lines, reaches each line and position where the list
// does, and its blocks agree with their lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// Each entry is a line's text followed by "\n" when it has a line end; only
// the last may be empty.
using Lines = std::vector<std::string>;

int total(const Lines& lines) {
  int n = 0;
  for (const std::string& line : lines) n += static_cast<int>(line.size());
  return n;
}

// The line holding a position (< total) and the column in it.
std::pair<int, int> locate(const Lines& lines, int position) {
  int start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const int n = static_cast<int>(lines[i].size());
    if (position < start + n) return {static_cast<int>(i), position - start};
    start += n;
  }
  return {static_cast<int>(lines.size()) - 1, position - start + static_cast<int>(lines.back().size())};
}

void model_insert(Lines& lines, char ch, int position) {
  auto [i, column] = locate(lines, position);
  std::string& line = lines[static_cast<std::size_t>(i)];
  if (ch != '\n') {
    line.insert(static_cast<std::size_t>(column), 1, ch);
    return;
  }
  std::string tail = line.substr(static_cast<std::size_t>(column));
  line = line.substr(0, static_cast<std::size_t>(column)) + "\n";
  lines.insert(lines.begin() + i + 1, tail);
}

// Removes positions from..to-1; to may be the total.
void model_delete(Lines& lines, int from, int to) {
  auto [i, head_column] = locate(lines, from);
  int j = 0;
  int tail_column = 0;
  if (to >= total(lines)) {
    j = static_cast<int>(lines.size()) - 1;
    tail_column = static_cast<int>(lines.back().size());
  } else {
    std::tie(j, tail_column) = locate(lines, to);
  }
  const auto tail = static_cast<std::size_t>(j);
  std::string joined = lines[static_cast<std::size_t>(i)].substr(0, static_cast<std::size_t>(head_column)) +
                       lines[tail].substr(static_cast<std::size_t>(tail_column));
  lines.erase(lines.begin() + i + 1, lines.begin() + j + 1);
  lines[static_cast<std::size_t>(i)] = joined;
}

Lines lines_of(const Edit_text_buffer& buffer) {
  Lines lines;
  for (const SEditTextPart* line = buffer.first_line(); line; line = line->next)
    lines.push_back(std::string(line->text, static_cast<std::size_t>(line->length)) + (line->has_line_end() ? "\n" : ""));
  return lines;
}

// The buffer against the model, with a few lines and positions looked up.
void expect_same(const Edit_text_buffer& buffer, const Lines& lines, std::mt19937& random, int step) {
  ASSERT_TRUE(buffer.check()) << "step " << step;
  ASSERT_EQ(buffer.line_count(), static_cast<int>(lines.size())) << "step " << step;
  ASSERT_EQ(buffer.size(), total(lines)) << "step " << step;
  std::uniform_int_distribution<int> any_line(0, static_cast<int>(lines.size()) - 1);
  std::uniform_int_distribution<int> any_position(0, total(lines) - 1);
  for (int k = 0; k < 4; ++k) {
    const int index = any_line(random);
    const SEditTextPart* line = buffer.line_at(index);
    ASSERT_NE(line, nullptr);
    const std::string& want = lines[static_cast<std::size_t>(index)];
    ASSERT_EQ(std::string(line->text, static_cast<std::size_t>(line->length)) + (line->has_line_end() ? "\n" : ""),
              want)
        << "step " << step << " line " << index;
    int start = 0;
    for (int i = 0; i < index; ++i) start += static_cast<int>(lines[static_cast<std::size_t>(i)].size());
    ASSERT_EQ(buffer.line_start(line), start) << "step " << step << " line " << index;
    const int position = any_position(random);
    int column = -1;
    int found = -1;
    buffer.find(position, &column, &found);
    auto [want_line, want_column] = locate(lines, position);
    ASSERT_EQ(found, want_line) << "step " << step << " position " << position;
    ASSERT_EQ(column, want_column) << "step " << step << " position " << position;
  }
}

struct Random_edits {
  const char* name;
  int lines;        // of the loaded text
  unsigned seed;
  int steps;
  int line_breaks;  // of 100 steps, a typed line end
  int deletes;      // of 100 steps, a deleted range
  int longest;      // characters a range deletes at most
};

class EditTextIndex : public ::testing::TestWithParam<Random_edits> {};

TEST_P(EditTextIndex, RandomEditsKeepTheLinesOfAPlainList) {
  const Random_edits& c = GetParam();
  Bound_editor fixture;
  std::string text;
  for (int i = 0; i < c.lines; ++i) text += "line " + std::to_string(i) + "\n";
  fixture.buffer().load_text(text.data(), static_cast<int>(text.size()));
  Edit_text_buffer& buffer = fixture.buffer();
  Lines model = lines_of(buffer);
  const Lines loaded = model;
  std::mt19937 random(c.seed);
  expect_same(buffer, model, random, -1);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int step = 0; step < c.steps; ++step) {
    const int size = total(model);
    const int roll = percent(random);
    if (roll < c.deletes && size > 1) {
      // a range ending before the last position, or the one character at it
      const int from = std::uniform_int_distribution<int>(0, size - 1)(random);
      const int to = std::min(size - 1, from + std::uniform_int_distribution<int>(0, c.longest)(random));
      buffer.delete_range(from, to);
      if (to > from) model_delete(model, from, to);
      else model_delete(model, from, from + 1);
    } else if (roll < c.deletes + c.line_breaks) {
      const int at = std::uniform_int_distribution<int>(0, size - 1)(random);
      buffer.insert_chars('\n', 1, at);
      model_insert(model, '\n', at);
    } else {
      const int at = std::uniform_int_distribution<int>(0, size - 1)(random);
      buffer.insert_chars('x', 1, at);
      model_insert(model, 'x', at);
    }
    expect_same(buffer, model, random, step);
    if (HasFatalFailure()) return;
  }
  // undo walks back through the block changes with the blocks sound
  while (buffer.undo() != -1) ASSERT_TRUE(buffer.check());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EditTextIndex,
    ::testing::Values(Random_edits{"SmallTextMostlyTyping", 5, 1, 600, 20, 20, 6},
                      Random_edits{"ManyLineBreaksSplitBlocks", 200, 2, 1500, 60, 10, 4},
                      Random_edits{"LongDeletesEmptyAndJoinBlocks", 3000, 3, 400, 5, 70, 900},
                      Random_edits{"ShrinkToALineThenGrow", 300, 4, 1200, 30, 45, 400},
                      Random_edits{"BalancedOnALargeText", 5000, 5, 1500, 25, 25, 60}),
    [](const ::testing::TestParamInfo<Random_edits>& info) { return std::string(info.param.name); });

// Undo puts text that stood after the final line end back there, not into
// the last line before its line end: the last line emptied of its "x" and
// of the line end before it undoes to "ab\nabx\n" otherwise.
TEST(EditTextIndex, UndoingDeletesAtTheEndPutsTheTextBackAfterTheFinalLineEnd) {
  Bound_editor fixture;
  Edit_text_buffer& buffer = fixture.buffer();
  buffer.load_text("ab\nab\n", 6);
  const Lines loaded = lines_of(buffer);
  buffer.insert_chars('x', 1, 6);
  buffer.delete_range(2, 3);
  buffer.delete_range(6, 6);
  buffer.delete_range(5, 5);
  buffer.delete_range(4, 4);
  ASSERT_EQ(lines_of(buffer), (Lines{"abab"}));
  while (buffer.undo() != -1) {
  }
  EXPECT_TRUE(buffer.check());
  EXPECT_EQ(lines_of(buffer), loaded);
}

// A long history of mixed edits undoes to the loaded text.
TEST(EditTextIndex, UndoingEveryRandomEditGivesTheLoadedText) {
  Bound_editor fixture;
  Edit_text_buffer& buffer = fixture.buffer();
  std::string text;
  for (int i = 0; i < 300; ++i) text += "line " + std::to_string(i) + "\n";
  buffer.load_text(text.data(), static_cast<int>(text.size()));
  const Lines loaded = lines_of(buffer);
  std::mt19937 random(4);
  std::uniform_int_distribution<int> percent(0, 99);
  for (int step = 0; step < 1200; ++step) {
    const int size = buffer.size();
    const int roll = percent(random);
    const int at = std::uniform_int_distribution<int>(0, size - 1)(random);
    if (roll < 45 && size > 1) buffer.delete_range(at, std::min(size - 1, at + std::uniform_int_distribution<int>(0, 400)(random)));
    else buffer.insert_chars(roll < 75 ? '\n' : 'x', 1, at);
  }
  while (buffer.undo() != -1) {
  }
  EXPECT_EQ(lines_of(buffer), loaded);
}

// Lines inserted whole and texts typed with line ends go through the same
// blocks; a reload replaces them.
TEST(EditTextIndex, InsertedLinesTypedTextsAndReloadsKeepTheBlocksSound) {
  Bound_editor fixture;
  Edit_text_buffer& buffer = fixture.buffer();
  std::string text;
  for (int i = 0; i < 400; ++i) text += "row " + std::to_string(i) + "\n";
  buffer.load_text(text.data(), static_cast<int>(text.size()));
  for (int i = 0; i < 300; ++i) buffer.insert_line("inserted", 8, buffer.line_start(buffer.line_at(150)));
  ASSERT_TRUE(buffer.check());
  EXPECT_EQ(buffer.line_count(), 701);
  EXPECT_EQ(std::string(buffer.line_at(151)->text), "inserted");
  EXPECT_EQ(std::string(buffer.line_at(450)->text), "inserted");
  EXPECT_EQ(std::string(buffer.line_at(451)->text), "row 151");
  const std::string typed = "a\nb\r\nc\n";
  buffer.insert_text(typed.data(), static_cast<int>(typed.size()), buffer.line_start(buffer.line_at(600)));
  ASSERT_TRUE(buffer.check());
  EXPECT_EQ(std::string(buffer.line_at(602)->text), "c");
  buffer.delete_range(0, buffer.size() - 1);
  ASSERT_TRUE(buffer.check());
  EXPECT_EQ(buffer.line_count(), 1);
  buffer.load_text("one\ntwo", 7);
  ASSERT_TRUE(buffer.check());
  EXPECT_EQ(std::string(buffer.line_at(1)->text), "two");
  buffer.reset();
  EXPECT_TRUE(buffer.check());
}

}  // namespace
