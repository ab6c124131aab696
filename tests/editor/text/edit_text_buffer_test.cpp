/*
 * Checks the line list behind the editor's text: edits, growth of line storage, lookup by
 * position, copying and loading. The table cases run one edit on a new or loaded buffer, then
 * compare the dumped lines, both length counts and the buffer's own check(). Line ends count as
 * one position each and belong to the line before them. Other tests use large texts and raw bytes,
 * and compare a whole load with typed input.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "editor_fixture.h"

namespace {

// A new buffer is not empty in size: its single line end takes position 0. length(false) leaves
// that final line end out.
TEST(EditTextBuffer, NewBufferHoldsOneEmptyLineWithItsLineEnd) {
  Edit_text_buffer buffer;
  EXPECT_EQ(buffer.size(), 1);
  EXPECT_EQ(buffer.length(false), 0);
  EXPECT_EQ(buffer.length(true), 1);
  EXPECT_EQ(buffer.line_count(), 1);
  ASSERT_NE(buffer.first_line(), nullptr);
  EXPECT_TRUE(buffer.first_line()->has_line_end());
  EXPECT_TRUE(buffer.check());
}

struct Edit_case {
  const char* name;
  const char* loaded;  // nullptr: a new buffer
  std::function<void(Edit_text_buffer&)> edit;
  std::string lines;  // dump: each line's text, "\n" for a line end
  int size;
  // One less than size while the last line has a line end, and equal to size once that line end is
  // deleted, as in "ab" with 2 and 2.
  int length_without_end;
};

class EditTextBufferEdits : public ::testing::TestWithParam<Edit_case> {};

TEST_P(EditTextBufferEdits, GiveTheseLines) {
  const Edit_case& c = GetParam();
  Bound_editor fixture;
  // A null text skips the load, so the edit meets the buffer as the fixture made it, with one
  // empty line.
  if (c.loaded) fixture.load(c.loaded);
  Edit_text_buffer& buffer = fixture.buffer();
  c.edit(buffer);
  EXPECT_EQ(dump(buffer), c.lines);
  EXPECT_EQ(buffer.size(), c.size);
  EXPECT_EQ(buffer.length(false), c.length_without_end);
  EXPECT_TRUE(buffer.check());
}

// delete_range takes its end as exclusive, accepts the ends in either order, and with an end of -1
// removes the single character at the start: (1, 3) on "ab\ncd" removes "b\n" and joins the rest
// to "acd". An insert beyond the end goes into the last line if that has text, but makes a new
// line after an empty one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EditTextBufferEdits,
    ::testing::Values(
        Edit_case{"TypeAndSplit", nullptr,
                  [](Edit_text_buffer& b) {
                    b.insert_chars('a', 1, 0);
                    b.insert_chars('b', 1, 1);
                    b.insert_chars('c', 1, 2);
                    // Position 3 is the final line end, so the split goes before it and leaves
                    // "abc\n" and an empty line "\n", five positions together.
                    b.insert_chars('\n', 1, 3);
                  },
                  "abc\n\n", 5, 4},
        Edit_case{"DeleteAcrossALineEnd", "ab\ncd", [](Edit_text_buffer& b) { b.delete_range(1, 3); }, "acd\n", 4, 3},
        Edit_case{"DeleteOneLineEndJoins", "ab\ncd", [](Edit_text_buffer& b) { b.delete_range(2, -1); }, "abcd\n", 5,
                  4},
        Edit_case{"DeleteTheLastLineEnd", "ab", [](Edit_text_buffer& b) { b.delete_range(2, -1); }, "ab", 2, 2},
        Edit_case{"DeleteWholeMiddleLines", "a\nbb\ncc\nd", [](Edit_text_buffer& b) { b.delete_range(2, 8); },
                  "a\nd\n", 4, 3},
        Edit_case{"DeleteUpToTheFinalLineEnd", "ab\ncd", [](Edit_text_buffer& b) { b.delete_range(1, 5); },
                  "a\n", 2, 1},
        Edit_case{"DeleteEverything", "ab\ncd", [](Edit_text_buffer& b) { b.delete_range(0, 5); }, "\n", 1, 0},
        Edit_case{"DeleteOutOfRangeIsIgnored", "ab",
                  [](Edit_text_buffer& b) {
                    b.delete_range(-1, 1);
                    // The text has size 3, so an end of 3 is already out of range. The greatest
                    // end a range takes is size - 1, which means a range cannot remove the final
                    // line end; only a single delete at its position does.
                    b.delete_range(1, 3);
                  },
                  "ab\n", 3, 2},
        Edit_case{"DeleteReversedRange", "abcd", [](Edit_text_buffer& b) { b.delete_range(3, 1); }, "ad\n", 3, 2},
        Edit_case{"InsertBeyondAnEmptyLastLineAppendsALine", "ab\n",
                  [](Edit_text_buffer& b) { b.insert_chars('x', 1, 99); }, "ab\n\nx\n", 6, 5},
        Edit_case{"InsertBeyondATextLastLineJoinsIt", "ab", [](Edit_text_buffer& b) { b.insert_chars('x', 1, 99); },
                  "abx\n", 4, 3},
        Edit_case{"LineEndBeyondTheEnd", "ab", [](Edit_text_buffer& b) { b.insert_chars('\n', 2, 99); },
                  "ab\n\n\n", 5, 4},
        Edit_case{"SplitInTheMiddle", "abcd", [](Edit_text_buffer& b) { b.insert_chars('\n', 1, 2); }, "ab\ncd\n", 6,
                  5},
        Edit_case{"InsertIntoAClearedBuffer", nullptr,
                  [](Edit_text_buffer& b) {
                    // This drops even the empty first line, so the insert has to make a line with
                    // its line end again.
                    b.clear();
                    b.insert_chars('q', 3, 0);
                  },
                  "qqq\n", 4, 3},
        Edit_case{"InsertLineAfterTheLineOfAPosition", "ab\ncd",
                  [](Edit_text_buffer& b) { b.insert_line("xy", 2, 0); }, "ab\nxy\ncd\n", 9, 8},
        Edit_case{"NulBytesAndInvalidUtf8AreOrdinaryBytes", nullptr,
                  [](Edit_text_buffer& b) {
                    b.insert_chars('\0', 1, 0);
                    b.insert_chars('\xff', 1, 1);
                    // Goes in before the 0xff, giving 00 c3 ff. The delete at 1 then removes just
                    // this byte, so multi-byte sequences are not treated as units.
                    b.insert_chars('\xc3', 1, 1);
                    b.delete_range(1, -1);
                  },
                  std::string("\0\xff\n", 3), 3, 2}),
    [](const ::testing::TestParamInfo<Edit_case>& info) { return std::string(info.param.name); });

TEST(EditTextBuffer, NulBytesSurviveAsBytes) {
  Bound_editor fixture;
  // The length is given because the literal holds a NUL that would end the string after "a". The
  // buffer's size is 8, these 7 bytes and the final line end, which get_text_bytes leaves out.
  std::string text("a\0b\n\xff\xfe\0", 7);
  fixture.load(text);
  EXPECT_EQ(fixture.editor.get_text_bytes(), text);
  EXPECT_EQ(fixture.buffer().size(), 8);
  int copied = 0;
  char* copy = fixture.buffer().copy_range_text(0, 7, &copied);
  // Built from the reported count, since the copy has NUL bytes inside it. The caller owns the
  // copy and releases it with std::free.
  EXPECT_EQ(std::string(copy, static_cast<std::size_t>(copied)), text);
  std::free(copy);
}

TEST(EditTextBuffer, GrowthTruncatesNeedTimesOnePointTwo) {
  struct Growth {
    int need;
    int capacity;
  };
  // The product is cut, not rounded: 84 * 1.2 = 100.8 gives 100, and 22 * 1.2 = 26.4 gives 26.
  for (Growth g : {Growth{22, 26}, Growth{84, 100}, Growth{85, 102}}) EXPECT_EQ(edit_text::grown_capacity(g.need), g.capacity) << g.need;
}

TEST(EditTextBuffer, LinesStartWithTwiceTheirLengthAndNeverShrink) {
  Edit_text_buffer buffer;
  buffer.insert_line("hello", 5, 0);
  SEditTextPart* line = buffer.last_line();
  // Twice the five characters and one more byte: 2 * 5 + 1 = 11.
  EXPECT_EQ(line->capacity, 11);
  // size - 1 is the final line end, so each character is appended to the last line and the pointer
  // taken above still refers to the line that grows.
  for (int i = 0; i < 200; ++i) buffer.insert_chars('x', 1, buffer.size() - 1);
  int grown = line->capacity;
  EXPECT_GE(grown, line->length + 1);
  // The size is 207 here, so this removes positions 57 to 204, all inside the last line. The freed
  // room stays with the line.
  buffer.delete_range(buffer.size() - 150, buffer.size() - 2);
  EXPECT_EQ(line->capacity, grown);
  EXPECT_TRUE(buffer.check());
}

TEST(EditTextBuffer, FindLandsInTheNearestLineFromEitherEnd) {
  Bound_editor fixture;
  fixture.load("ab\ncd\nef");
  struct Found {
    int position, column, line;
  };
  for (Found f : {Found{0, 0, 0}, Found{2, 2, 0}, Found{3, 0, 1}, Found{7, 1, 2}, Found{8, 2, 2}, Found{20, 14, 2},
                  Found{-4, -4, 0}}) {
    int column = -1;
    int line = -1;
    ASSERT_NE(fixture.buffer().find(f.position, &column, &line), nullptr);
    EXPECT_EQ(column, f.column) << f.position;
    EXPECT_EQ(line, f.line) << f.position;
  }
  EXPECT_EQ(fixture.buffer().line_at(-3), fixture.buffer().first_line());
  EXPECT_EQ(fixture.buffer().line_at(99), fixture.buffer().last_line());
  // With no lines there is no nearest one, so both lookups return null.
  Edit_text_buffer cleared;
  cleared.clear();
  EXPECT_EQ(cleared.find(0), nullptr);
  EXPECT_EQ(cleared.line_at(0), nullptr);
}

// Keeps the texts put on it in order, so a test can tell no call from a call with an empty text.
class Recording_clipboard : public Text_clipboard {
public:
  std::vector<std::string> puts;
  bool put_text(const std::string& text) override {
    puts.push_back(text);
    return true;
  }
  std::string get_text() override { return puts.empty() ? std::string() : puts.back(); }
};

TEST(EditTextBuffer, ClipboardCopyWritesCrLfAndNothingForAnEmptyRange) {
  Recording_clipboard clipboard;
  set_text_clipboard(&clipboard);
  Bound_editor fixture;
  fixture.load("ab\ncd");
  EXPECT_FALSE(fixture.buffer().copy_to_clipboard(2, 2));
  EXPECT_TRUE(clipboard.puts.empty());
  // The ends come reversed and are put in order, giving "b\nc". Only the clipboard gets CR LF;
  // copy_range_text keeps the plain line end.
  EXPECT_TRUE(fixture.buffer().copy_to_clipboard(4, 1));
  ASSERT_EQ(clipboard.puts.size(), 1u);
  EXPECT_EQ(clipboard.puts[0], "b\r\nc");
  char* text = fixture.buffer().copy_range_text(1, 4);
  EXPECT_STREQ(text, "b\nc");
  std::free(text);
  // The clipboard is a local that was registered by pointer, so it is taken out before it goes out
  // of scope. Copying then reports false even for a range with text.
  set_text_clipboard(nullptr);
  EXPECT_FALSE(fixture.buffer().copy_to_clipboard(0, 1));
}

TEST(EditTextBuffer, TwoHundredThousandLinesLoadAndEdit) {
  Bound_editor fixture;
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "Dim x" + std::to_string(i) + " As Long\n";
  fixture.load(text);
  // The text ends with a line end, so an empty line follows the 200000 written ones.
  EXPECT_EQ(fixture.buffer().line_count(), 200001);
  EXPECT_EQ(fixture.editor.get_text_bytes(), text);
  int middle = fixture.buffer().size() / 2;
  fixture.buffer().delete_range(middle, middle + 1000);
  fixture.buffer().insert_chars('\n', 1, 10);
  EXPECT_TRUE(fixture.buffer().check());
  // One for the final line end that loading adds, less the deleted range, and one for the typed
  // line end.
  EXPECT_EQ(fixture.buffer().size(), static_cast<int>(text.size()) + 1 - 1000 + 1);
}

TEST(EditTextBuffer, AOneMegabyteLine) {
  Bound_editor fixture;
  std::string line(1 << 20, 'x');
  line[500000] = '\0';
  fixture.load(line);
  EXPECT_EQ(fixture.buffer().line_count(), 1);
  EXPECT_EQ(fixture.editor.get_text_bytes(), line);
  fixture.buffer().delete_range(10, 600000);
  fixture.buffer().insert_chars('y', 1, 5);
  // The range removes 600000 - 10 characters, and one is typed: 1048576 - 599990 + 1 = 448587. The
  // NUL at 500000 falls inside the range.
  EXPECT_EQ(fixture.buffer().first_line()->length, (1 << 20) - 600000 + 10 + 1);
  EXPECT_TRUE(fixture.buffer().check());
}

}  // namespace

namespace {

// Loading a whole text builds the lines that typing it into an empty text
// makes, line ends, CRs, NUL bytes and a last empty line included.
TEST(EditTextBuffer, LoadingATextGivesTheLinesTypingItGives) {
  const std::string texts[] = {"",          "abc",      "abc\n",        "a\r\nb\r\n", "\n\n",
                               "\r",        "one\ntwo", std::string("x\0y\nz", 5), "tail\n\n\nend"};
  for (const std::string& text : texts) {
    // Printed in escaped form, so a failure shows which text it was despite CRs and NUL bytes.
    SCOPED_TRACE(::testing::PrintToString(text));
    Edit_text_buffer typed;
    typed.insert_text(text.data(), static_cast<int>(text.size()), 0);
    Edit_text_buffer loaded;
    loaded.load_text(text.data(), static_cast<int>(text.size()));
    EXPECT_EQ(dump(loaded), dump(typed));
    EXPECT_EQ(loaded.size(), typed.size());
    EXPECT_EQ(loaded.line_count(), typed.line_count());
    EXPECT_TRUE(loaded.check());
  }
}

}  // namespace
