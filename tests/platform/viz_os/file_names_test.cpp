// File names as UTF-8 text: the conversions to and from wide text, and names that
// are refused rather than changed.
#include "platform/viz_os/file_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/temp_folder.h"

TEST(FileNames, Utf8AndUtf16RoundTripAndInvalidTextIsRefused) {
  struct Case {
    const char* what;
    std::string utf8;
    std::u16string utf16;
  };
  const Case valid[] = {
      {"ASCII", "plan.vsp", u"plan.vsp"},
      {"Polish", "\xC5\xBB\xC3\xB3\xC5\x82w.vsp", u"\u017B\u00F3\u0142w.vsp"},
      {"Greek and Japanese", "\xCE\xA9 \xE6\x97\xA5\xE6\x9C\xAC", u"\u03A9 \u65E5\u672C"},
      {"outside the basic plane", "\xF0\x9F\x93\x81", u"\U0001F4C1"},
      {"empty", "", u""},
  };
  for (const Case& c : valid) {
    EXPECT_EQ(viz_os::utf16_from_utf8(c.utf8), c.utf16) << c.what;
    EXPECT_EQ(viz_os::utf8_from_utf16(c.utf16), c.utf8) << c.what;
  }
  const char* invalid[] = {
      "\xFF",              // no UTF-8 byte
      "\xC3",              // cut short
      "\xC0\xAF",          // overlong "/"
      "\xED\xA0\x80",      // a surrogate
      "\xF4\x90\x80\x80",  // past U+10FFFF
      "a\x80z",            // a lone continuation byte
  };
  for (const char* text : invalid) EXPECT_FALSE(viz_os::utf16_from_utf8(text)) << text;
  EXPECT_FALSE(viz_os::utf8_from_utf16(std::u16string(1, u'\xD800')));
}

TEST(FileNames, FilesOpenByTheirExactName) {
  Temp_folder folder("names");
  const std::string name = folder.folder() + "\xC5\xBB\xC3\xB3\xC5\x82w \xE6\x97\xA5\xE6\x9C\xAC.txt";
  std::FILE* out = viz_os::open_file(name, "wb");
  ASSERT_NE(out, nullptr);
  std::fputs("kept", out);
  std::fclose(out);
  const auto path = viz_os::path_from_utf8(name);
  ASSERT_TRUE(path);
  EXPECT_TRUE(std::filesystem::exists(*path));
  EXPECT_EQ(viz_os::utf8_from_path(*path), name);
  EXPECT_EQ(viz_os::open_file(folder.folder() + "bad\xFF.txt", "wb"), nullptr);
  EXPECT_FALSE(viz_os::path_from_utf8("bad\xFF"));
}

// Text that is not UTF-8 is told apart and repaired byte by byte; valid text of
// every length of sequence stays as it is.
TEST(FileNames, InvalidBytesAreFoundAndEachBecomesOneReplacement) {
  const std::string r = "\xEF\xBF\xBD";  // U+FFFD
  struct Case {
    const char* what;
    std::string text;
    std::string repaired;  // the same text when it is valid
  };
  const Case cases[] = {
      {"ASCII", "plan", "plan"},
      {"two to four bytes", "\xC5\x81\xE6\x97\xA5\xF0\x9F\x93\x81", "\xC5\x81\xE6\x97\xA5\xF0\x9F\x93\x81"},
      {"0xFF", "a\xFFz", "a" + r + "z"},
      {"overlong slash", "x\xC0\xAFy", "x" + r + r + "y"},
      {"encoded surrogate", "\xED\xA0\x80", r + r + r},
      {"past U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"cut at the end", "ok\xE6\x97", "ok" + r + r},
      {"Latin-1 byte of Chr(233)", "caf\xE9", "caf" + r},
      {"lone continuation", "\x80", r},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viz_os::is_utf8(c.text), c.text == c.repaired) << c.what;
    EXPECT_EQ(viz_os::utf8_repaired(c.text), c.repaired) << c.what;
    EXPECT_TRUE(viz_os::is_utf8(viz_os::utf8_repaired(c.text))) << c.what;
  }
}

// Typed characters arrive one UTF-16 unit a message: a pair of surrogates makes
// one character, a half without its partner a replacement, never a lost key.
TEST(FileNames, TypedUnitsJoinIntoCharacters) {
  struct Case {
    const char* what;
    std::u16string units;
    std::u32string characters;
  };
  const Case cases[] = {
      {"Polish letters", u"\u017C\u00F3\u0142", U"\u017C\u00F3\u0142"},
      {"a pair", u"a\xD83D\xDCC1z", U"a\U0001F4C1z"},
      {"a high half before a letter", u"\xD83Dz", U"\xFFFDz"},
      {"a low half alone", u"\xDCC1z", U"\xFFFDz"},
      {"two high halves", u"\xD83D\xD83D\xDCC1", U"\xFFFD\U0001F4C1"},
      {"a high half at the end waits", u"x\xD83D", U"x"},
  };
  for (const Case& c : cases) {
    viz_os::Utf16_joiner joiner;
    std::u32string got;
    for (char16_t unit : c.units) got += joiner.take(unit);
    EXPECT_EQ(got, c.characters) << c.what;
  }
}

TEST(FileNames, AFolderGetsOneTrailingBackslash) {
  const struct {
    const char* folder;
    const char* with;
  } cases[] = {{"C:\\a", "C:\\a\\"}, {"C:\\a\\", "C:\\a\\"}, {"C:/a/", "C:/a/"}, {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(viz_os::folder_with_backslash(c.folder), c.with) << c.folder;
}
