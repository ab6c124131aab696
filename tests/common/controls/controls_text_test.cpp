// Texts and arithmetic behind the small services: the triple table and tag
// translation, picture fitting, the file dialogs' buffers and the find search.
#include <gtest/gtest.h>

#include "common/controls/file_dialog_text.h"
#include "common/controls/picture_fit.h"
#include "common/controls/string_triples.h"
#include "common/controls/text_search.h"

namespace {

// The triple table is shared by the free functions and outlives a test, so it is cleared before
// filling and again afterwards.
struct Triples : ::testing::Test {
  void SetUp() override {
    string_triples_clear();
    string_triples_add("Cost", "Kosten", "any");
    string_triples_add("Qty", "Menge", "any");
    string_triples_add("Cost", "Preis", "later");  // duplicates: the first wins
    string_triples_add("Empty", "", "x");          // ignored
  }
  void TearDown() override { string_triples_clear(); }
};

TEST_F(Triples, LookupsBothWays) {
  std::string second, third, first;
  EXPECT_EQ(string_triples_find("Cost", second, third), 1);
  EXPECT_EQ(second, "Kosten");
  EXPECT_EQ(third, "any");
  // A triple with an empty second text is not stored, so the lookup returns 0 for not found.
  EXPECT_EQ(string_triples_find("Empty", second, third), 0);
  EXPECT_EQ(string_triples_find_by_second("Menge", first), 1);
  EXPECT_EQ(first, "Qty");
  // A text without a triple comes back unchanged rather than empty.
  EXPECT_EQ(string_triples_first_to_second("Nope"), "Nope");
  // The second "Cost" row is hidden from lookups by first text but still stored, so its own second
  // text leads back to "Cost".
  EXPECT_EQ(string_triples_second_to_first("Preis"), "Cost");
}

TEST_F(Triples, TagsTranslateInPlace) {
  struct Case {
    const char* text;
    const char* to_second;
  };
  // The word looked up ends at a colon, and what follows is carried over: "<Cost:12>" becomes
  // "<Kosten:12>". Unknown and empty tags stay as they are, and translation goes on after them.
  const Case cases[] = {
      {"<Cost> per <Qty>", "<Kosten> per <Menge>"},
      {"total <Cost:12> and <Unknown>", "total <Kosten:12> and <Unknown>"},
      {"no tags", "no tags"},
      {"", ""},
      // an empty tag keeps the rest of the text
      {"a <> b <Qty>", "a <> b <Menge>"},
  };
  for (const Case& c : cases) EXPECT_EQ(translate_tags_first_to_second(c.text), c.to_second) << c.text;
  EXPECT_EQ(translate_tags_second_to_first("<Kosten> per <Menge>"), "<Cost> per <Qty>");
}

TEST(CommaField, FieldsTrimmed) {
  EXPECT_EQ(comma_field("a,  b  ,c", 2), "b");
  EXPECT_EQ(comma_field("a,  b  ,c", 3), "c");
  // Fields count from 1. Field 0, a field past the end and an empty field all give an empty text.
  EXPECT_EQ(comma_field("a,  b  ,c", 4), "");
  EXPECT_EQ(comma_field("a,,c", 2), "");
  EXPECT_EQ(comma_field("a", 0), "");
}

TEST(PictureFit, ModesTable) {
  struct Case {
    Picture_rect in;
    int w, h;
    // Modes 1 and 3 keep the side with the larger ratio, mode 4 the one with the smaller. A 100 by
    // 50 frame and a 20 by 20 picture have ratios 5 and 2.5, so mode 1 makes the height 20 * 5 =
    // 100 and mode 4 the width 20 * 2.5 = 50. The top left corner stays put.
    unsigned mode;
    Picture_rect out;
  };
  const Case cases[] = {
      {{10, 20, 110, 70}, 20, 20, 1, {10, 20, 110, 120}},  // ratios 5 and 2.5: the width keeps
      {{10, 20, 110, 70}, 20, 20, 3, {10, 20, 110, 120}},
      {{10, 20, 110, 70}, 20, 20, 4, {10, 20, 60, 70}},
      {{10, 20, 110, 70}, 0, 0, 0, {10, 20, 10, 20}},
      {{10, 20, 110, 70}, 0, 20, 1, {10, 20, 110, 70}},
      {{0, 0, 25, 10}, 10, 4, 4, {0, 0, 25, 10}},
      {{0, 0, 5, 10}, 2, 5, 1, {0, 0, 5, 13}},  // 12.5 rounds up
      {{0, 0, 5, 10}, 2, 5, 2, {0, 0, 5, 10}},
      {{0, 0, 40, 40}, 20, 20, 1, {0, 0, 40, 40}},  // equal ratios keep the height
  };
  for (const Case& c : cases) {
    Picture_rect r = c.in;
    fit_rect_to_aspect(r, c.w, c.h, c.mode);
    EXPECT_EQ(r, c.out) << "mode " << c.mode << " picture " << c.w << "x" << c.h;
  }
}

TEST(BitmapManager, FirstKeyOrNameWins) {
  CBitmapManager m;
  m.AddBitmap(1, "logo", vq_memory("a", 1));
  // This one repeats a name and the next one repeats a key. Either clash is enough to turn the
  // whole entry away, so neither key 2 nor "other" can be found.
  m.AddBitmap(2, "logo", vq_memory("b", 1));
  m.AddBitmap(1, "other", vq_memory("c", 1));
  vq_memory out;
  EXPECT_TRUE(m.GetBitmapByName("logo", out));
  EXPECT_EQ(out, vq_memory("a", 1));
  EXPECT_FALSE(m.GetBitmapByKey(2, out));
  EXPECT_FALSE(m.GetBitmapByName("other", out));
  EXPECT_EQ(m.size(), 1u);
}

TEST(FileDialogText, FilterAndBuffers) {
  const std::string f = dialog_filter("Kavra Files (*.vsp)|*.vsp|Template (*.vst)|*.vst||");
  const char want[] = "Kavra Files (*.vsp)\0*.vsp\0Template (*.vst)\0*.vst\0";  // and the literal's own NUL
  // Built with an explicit length because the text contains NULs. The literal's own NUL supplies
  // the second one that ends the list.
  EXPECT_EQ(f, std::string(want, sizeof want));
  // A filter without the closing bars still gets its double NUL: 1 + 1 + 3 + 2 = 7 bytes.
  EXPECT_EQ(dialog_filter("a|*.a"), std::string("a\0*.a\0\0", 7));

  const std::string long_name(300, 'x');
  // The 300 characters do not fit, so the name is cut and the last byte kept for the NUL.
  const auto buffer = dialog_file_buffer(long_name, single_buffer);
  ASSERT_EQ(buffer.size(), single_buffer);
  EXPECT_EQ(buffer.back(), '\0');
  EXPECT_EQ(dialog_first_name(buffer).size(), single_buffer - 1);

  // A multiple selection is the folder followed by bare file names, each ended by a NUL. The
  // folder is put before each name when they are joined.
  const char multi[] = "C:\\Plans\0a.vsp\0b.vsp\0";
  const std::vector<char> selection(multi, multi + sizeof multi);
  EXPECT_EQ(dialog_file_names(selection, ';'), "C:\\Plans\\a.vsp;C:\\Plans\\b.vsp");
  EXPECT_EQ(dialog_first_name(selection), "C:\\Plans");
  const char single[] = "C:\\Plans\\a.vsp\0";
  // With no names after the first text, that text is already the full path and is returned alone.
  EXPECT_EQ(dialog_file_names(std::vector<char>(single, single + sizeof single), ';'), "C:\\Plans\\a.vsp");
}

TEST(TextSearch, DownUpAndWrap) {
  const std::vector<std::string> lines = {"Dim total", "total = 1", "Print Total"};
  struct Case {
    Text_position from;
    bool down, match_case;
    // Found flag, line, start column and end column, all counted from 0 with the end one past the
    // match: "total" in "Dim total" is 4 to 9.
    Text_match want;
  };
  const Case cases[] = {
      {{1, 0}, true, true, {true, 1, 0, 5}},    // a match at the caret is found
      {{1, 1}, true, true, {true, 0, 4, 9}},    // only before the caret: wraps
      {{1, 1}, true, false, {true, 2, 6, 11}},  // without case the next line's Total
      {{1, 0}, false, true, {true, 0, 4, 9}},   // up from the line start goes to the line above
      {{0, 0}, false, true, {true, 1, 0, 5}},   // up before the first line wraps to the last
  };
  for (const Case& c : cases) {
    const Text_match m = find_in_lines(lines, "total", c.from, c.down, c.match_case);
    EXPECT_EQ(std::make_tuple(m.found, m.line, m.start, m.end),
              std::make_tuple(c.want.found, c.want.line, c.want.start, c.want.end))
        << c.from.line << ":" << c.from.column << (c.down ? " down" : " up");
  }
  // An absent text must end the search after wrapping round, and an empty one counts as not found.
  EXPECT_FALSE(find_in_lines(lines, "absent", {1, 3}, true, false).found);
  EXPECT_FALSE(find_in_lines(lines, "", {0, 0}, true, false).found);
  EXPECT_EQ(lines_holding(lines, "TOTAL", false), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(lines_holding(lines, "Total", true), (std::vector<int>{2}));
}

}  // namespace
