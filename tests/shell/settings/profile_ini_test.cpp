/*
 * Checks reading and writing of single ini values, first on text in memory and then on files. The
 * text functions take and return strings, so the tables can list exact bytes, line ends included.
 * The file tests cover what the disk adds: a file that is not there yet, the temporary file and a
 * missing folder.
 */
#include "shell/settings/profile_ini.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

using profile_ini::read_value;
using profile_ini::write_value;

// Section and key match regardless of case and surrounding blanks, and the first of two equal keys
// wins. Only a matching pair of quotes is removed, so "half keeps its quote. "Projects=a=b" splits
// at the first sign and gives a=b. A key that is present but empty gives an empty string; dflt is
// for a key not found in its section.
TEST(ProfileIniRead, Table) {
  struct Case {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
  } cases[] = {
      {"[Settings]\r\nProjects=C:\\p\r\n", "Settings", "Projects", "C:\\p"},
      {"[settings]\nprojects = C:\\p  \n", "Settings", "Projects", "C:\\p"},
      {"  [ Settings ]  \nProjects=x\n", "Settings", "Projects", "x"},
      {"[Settings]\nProjects=\"C:\\with space\"\n", "Settings", "Projects", "C:\\with space"},
      {"[Settings]\nProjects='q'\n", "Settings", "Projects", "q"},
      {"[Settings]\nProjects=\"half\n", "Settings", "Projects", "\"half"},
      {"[Settings]\nProjects=\n", "Settings", "Projects", ""},
      {"[Other]\nProjects=x\n[Settings]\nTemplates=t\n", "Settings", "Projects", "dflt"},
      {"[Settings]\nProjects=first\nProjects=second\n", "Settings", "Projects", "first"},
      {"[Settings]\n;Projects=commented\n", "Settings", "Projects", "dflt"},
      {"[Settings]\nno equals sign\nProjects=a=b\n", "Settings", "Projects", "a=b"},
      {"Projects=outside\n[Settings]\n", "Settings", "Projects", "dflt"},
      {"", "Settings", "Projects", "dflt"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_value(c.text, c.section, c.key, "dflt"), c.expected) << c.text;
}

TEST(ProfileIniRead, ValueIsCutToTheBuffer) {
  const std::string text = "[S]\nK=" + std::string(300, 'a') + "\n";
  // The size counts one place for a terminator: 4 leaves room for "aaa", so 259 characters mean a
  // default size of 260.
  EXPECT_EQ(read_value(text, "S", "K", "").size(), 259u);
  EXPECT_EQ(read_value(text, "S", "K", "", 4), "aaa");
  EXPECT_EQ(read_value(text, "S", "K", "", 0), "");
}

// Other lines keep their bytes and order. A new key goes after the last line with text in its
// section, so Projects lands before the blank line above [Next]. A missing section is added at the
// end, after A=1 has been given the line end it lacks.
TEST(ProfileIniWrite, Table) {
  struct Case {
    const char* text;
    const char* key;
    const char* value;  // null removes
    const char* expected;
  } cases[] = {
      {"", "Projects", "C:\\p", "[Settings]\r\nProjects=C:\\p\r\n"},
      {"[Settings]\r\nProjects=old\r\nTemplates=t\r\n", "Projects", "new",
       "[Settings]\r\nProjects=new\r\nTemplates=t\r\n"},
      {"[settings]\r\nTemplates=t\r\n\r\n[Next]\r\nA=1\r\n", "Projects", "p",
       "[settings]\r\nTemplates=t\r\nProjects=p\r\n\r\n[Next]\r\nA=1\r\n"},
      {"[Other]\r\nA=1", "Projects", "p", "[Other]\r\nA=1\r\n[Settings]\r\nProjects=p\r\n"},
      {"[Settings]\r\nProjects=old\r\nTemplates=t\r\n", "projects", nullptr, "[Settings]\r\nTemplates=t\r\n"},
      {"[Settings]\r\n", "Projects", "p", "[Settings]\r\nProjects=p\r\n"},
  };
  for (const Case& c : cases) {
    const auto value = c.value ? std::optional<std::string>(c.value) : std::nullopt;
    EXPECT_EQ(write_value(c.text, "Settings", c.key, value), c.expected) << c.text;
  }
}

TEST(ProfileIniFile, WrittenValuesReadBack) {
  Temp_folder temp;
  const std::string path = temp.file("KAVRAUserConfig.ini");
  EXPECT_EQ(profile_ini::read_file_value(path, "Settings", "Projects", "none"), "none");
  ASSERT_TRUE(profile_ini::write_file_value(path, "Settings", "Projects", std::string("C:\\projects")));
  ASSERT_TRUE(profile_ini::write_file_value(path, "Settings", "Templates", std::string("C:\\templates")));
  // Must replace the first line in place and leave Templates behind it.
  ASSERT_TRUE(profile_ini::write_file_value(path, "Settings", "Projects", std::string("D:\\p")));
  EXPECT_EQ(read_file(path), "[Settings]\r\nProjects=D:\\p\r\nTemplates=C:\\templates\r\n");
  EXPECT_EQ(profile_ini::read_file_value(path, "Settings", "Templates", ""), "C:\\templates");
  EXPECT_FALSE(file_exists(path + ".tmp"));
}

TEST(ProfileIniFile, UnwritableFolderFailsAndLeavesNothing) {
  Temp_folder temp;
  const std::string path = temp.file("missing_folder/x.ini");
  // The missing folder is not created; the caller learns of it only from the result.
  EXPECT_FALSE(profile_ini::write_file_value(path, "Settings", "Projects", std::string("p")));
  EXPECT_FALSE(file_exists(path));
}

}  // namespace
