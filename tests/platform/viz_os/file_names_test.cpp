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
