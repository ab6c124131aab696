#include "shell/settings/app_ini_settings.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

namespace {

const char* sample =
    "<RUDiruzEnvironment>\n"
    "\t<section name =\"Default\">\n"
    "\t\t<set name=\"Paths\">\n"
    "\t\t\t<entry key =\"Repositories\" value =\".\\repos\"></entry>\n"
    "\t\t\t<entry key =\"Projects\" value =\"D:\\work\"></entry>\n"
    "\t\t</set>\n"
    "\t\t<set name=\"Switches\">\n"
    "\t\t\t<entry key =\"MakeBackup\" value =\"1\"></entry>\n"
    "\t\t\t<entry key =\"Charset\" value =\"12abc\"></entry>\n"
    "\t\t\t<entry key =\"Odd\" value =\"abc\"></entry>\n"
    "\t\t</set>\n"
    "\t</section>\n"
    "\t<section name =\"Other\">\n"
    "\t\t<set name=\"S\">\n"
    "\t\t\t<entry key =\"K\" value =\"V\"></entry>\n"
    "\t\t</set>\n"
    "\t</section>\n"
    "</RUDiruzEnvironment>";

class AppIniSettingsFile : public ::testing::Test {
protected:
  Temp_folder temp;
  std::string path = temp.file("store_config.xml");
};

TEST_F(AppIniSettingsFile, ConstructionInstallsTheStoreAndDestructionRemovesIt) {
  {
    CAppIniSettings settings;
    EXPECT_EQ(GetIniSettings(), &settings);
    EXPECT_FALSE(IsIniFileParsed());
    EXPECT_EQ(settings.DefaultSection(), "Default");
  }
  EXPECT_EQ(GetIniSettings(), nullptr);
}

TEST_F(AppIniSettingsFile, ReadsSectionsSetsAndEntries) {
  write_file(path, sample);
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  EXPECT_TRUE(settings.IsParsed());
  EXPECT_TRUE(IsIniFileParsed());

  std::string value;
  EXPECT_TRUE(settings.GetString("", "Projects", value));
  EXPECT_EQ(value, "D:\\work");
  EXPECT_TRUE(settings.GetString("Other", "K", value));
  EXPECT_EQ(value, "V");
  EXPECT_TRUE(settings.HasSet("Paths"));
  EXPECT_TRUE(settings.HasSet("Switches"));
  EXPECT_FALSE(settings.HasSet("S"));

  std::vector<std::string> keys{"stale"}, values{"stale"};
  settings.GetSetEntries("Default", "Switches", keys, values);
  EXPECT_EQ(keys, (std::vector<std::string>{"MakeBackup", "Charset", "Odd"}));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "12abc", "abc"}));
  settings.GetSetEntries("Missing", "Switches", keys, values);
  EXPECT_TRUE(keys.empty());
  EXPECT_TRUE(values.empty());
}

TEST_F(AppIniSettingsFile, GetIntReadsTheLeadingNumber) {
  write_file(path, sample);
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  int value = -7;
  EXPECT_TRUE(settings.GetInt("", "Charset", value));
  EXPECT_EQ(value, 12);
  EXPECT_TRUE(settings.GetInt("", "Odd", value));
  EXPECT_EQ(value, 0);
  value = -7;
  EXPECT_FALSE(settings.GetInt("", "Absent", value));
  EXPECT_EQ(value, -7);
}

TEST(SettingsTextToInt, ParsesLikeAtoiWithoutOverflow) {
  struct Case {
    const char* text;
    int expected;
  } cases[] = {
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"  42", 42},
      {"-5", -5},
      {"+7", 7},
      {"2147483647", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const Case& c : cases) EXPECT_EQ(settings_text_to_int(c.text), c.expected) << c.text;
}

TEST_F(AppIniSettingsFile, ElementNamesIgnoreCaseAndAttributesCountByPosition) {
  write_file(path,
             "<RUDiruzEnvironment><SECTION id=\"Default\"><Set x=\"A\">"
             "<ENTRY a=\"Key\" b=\"Val\" c=\"ignored\"/></Set></SECTION></RUDiruzEnvironment>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::string value;
  EXPECT_TRUE(settings.GetString("", "Key", value));
  EXPECT_EQ(value, "Val");
  EXPECT_TRUE(settings.HasSet("A"));
}

TEST_F(AppIniSettingsFile, RepeatedSectionElementDropsItsEntries) {
  write_file(path,
             "<r><section name=\"Default\"><set name=\"s\"><entry key=\"a\" value=\"1\"/>"
             "<entry key=\"a\" value=\"2\"/></set></section>"
             "<section name=\"Default\"><set name=\"s\"><entry key=\"b\" value=\"3\"/></set></section></r>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::string value;
  EXPECT_TRUE(settings.GetString("", "a", value));
  EXPECT_EQ(value, "2");  // the last value of a repeated key
  EXPECT_FALSE(settings.GetString("", "b", value));
}

TEST_F(AppIniSettingsFile, EntriesOutsideSectionsAreDroppedAndOutsideSetsKeptUnderEmptySet) {
  write_file(path,
             "<r><entry key=\"lost\" value=\"x\"/><section name=\"Default\">"
             "<entry key=\"loose\" value=\"y\"/></section></r>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::string value;
  EXPECT_FALSE(settings.GetString("", "lost", value));
  EXPECT_TRUE(settings.GetString("", "loose", value));
  std::vector<std::string> keys, values;
  settings.GetSetEntries("Default", "", keys, values);
  EXPECT_EQ(keys, std::vector<std::string>{"loose"});
}

TEST_F(AppIniSettingsFile, EntityReferencesAreDecoded) {
  write_file(path,
             "<r><section name=\"Default\"><set name=\"s\">"
             "<entry key=\"k\" value=\"a&amp;b &lt;c&gt; &quot;d&quot;\"/></set></section></r>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::string value;
  EXPECT_TRUE(settings.GetString("", "k", value));
  EXPECT_EQ(value, "a&b <c> \"d\"");
}

TEST_F(AppIniSettingsFile, MissingFileIsNotRead) {
  CAppIniSettings settings;
  EXPECT_FALSE(settings.Load(temp.file("absent.xml")));
  EXPECT_FALSE(settings.IsParsed());
  EXPECT_FALSE(file_exists(temp.file("absent.xml")));
  std::string value = "kept";
  EXPECT_FALSE(settings.GetString("", "Projects", value));
  EXPECT_EQ(value, "kept");
}

TEST_F(AppIniSettingsFile, MalformedFileGivesAMessageTheDefaultsAndIsNotOverwritten) {
  const std::string broken =
      "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">"
      "<entry key=\"Projects\" value=\"x\"></set>";
  write_file(path, broken);
  CAppIniSettings settings;
  EXPECT_TRUE(settings.Load(path));
  EXPECT_FALSE(settings.IsParsed());
  const std::string message = settings.LoadError();
  EXPECT_NE(message.find(path), std::string::npos) << message;
  EXPECT_NE(message.find("default settings"), std::string::npos) << message;
  std::string value;
  EXPECT_FALSE(settings.GetString("", "Projects", value));
  settings.SetString("", "s", "k", "v");
  EXPECT_FALSE(settings.SaveXml());
  EXPECT_EQ(read_file(path), broken);
}

// Files that are not a well-formed settings document: each is reported, none of it
// is taken, the program goes on with the defaults, and the file is never replaced.
TEST_F(AppIniSettingsFile, UnreadableSettingsAreReportedAndLeftAsTheyAre) {
  std::string deep;
  for (int i = 0; i < 5000; ++i) deep += "<section name=\"s\">";
  struct Case {
    const char* what;
    std::string content;
    const char* reason;
  };
  const Case cases[] = {
      {"not XML", "Projects=D:\\work\n", "not XML"},
      {"truncated",
       "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\"><entry key=\"Projects\" value=", "ends inside"},
      {"closed early", "<RUDiruzEnvironment><section name=\"Default\">", "truncated"},
      {"UTF-16", std::string("\xFF\xFE<\0r\0/\0>\0", 10), "UTF-16"},
      {"NUL bytes", std::string("<RUDiruzEnvironment>\0</RUDiruzEnvironment>", 42), "NUL"},
      {"nested 5000 levels", "<RUDiruzEnvironment>" + deep, "nested more than 64 levels"},
      {"wrong closing tag", "<r><section name=\"a\"></set></r>", "was expected"},
      {"attribute twice", "<r><entry key=\"a\" key=\"b\"/></r>", "given twice"},
      {"unknown entity", "<r><entry key=\"a\" value=\"&nbsp;\"/></r>", "unknown entity"},
      {"document type", "<!DOCTYPE r [<!ENTITY x \"y\">]><r/>", "document type"},
      {"two roots", "<r/><r/>", "second root"},
      {"not UTF-8", "<r><entry key=\"\xE9\"/></r>", "not UTF-8"},
      {"empty", "", "empty"},
  };
  for (const Case& c : cases) {
    write_file(path, c.content);
    CAppIniSettings settings;
    EXPECT_TRUE(settings.Load(path)) << c.what;
    EXPECT_FALSE(settings.IsParsed()) << c.what;
    const std::string message = settings.LoadError();
    EXPECT_NE(message.find(c.reason), std::string::npos) << c.what << ": " << message;
    EXPECT_NE(message.find("default settings"), std::string::npos) << c.what;
    std::string value;
    EXPECT_FALSE(settings.GetString("", "Projects", value)) << c.what;
    settings.SetString("", "s", "k", "v");
    EXPECT_FALSE(settings.SaveXml()) << c.what;
    EXPECT_EQ(read_file(path), c.content) << c.what;
  }
}

TEST_F(AppIniSettingsFile, WellFormedVariantsAreRead) {
  const char* documents[] = {
      "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!-- settings -->\n<RUDiruzEnvironment>"
      "<section name='Default'><set name='s'><entry key='Projects' value='D:\\w&amp;k &#x141;&#243;d&#378;'/>"
      "</set></section></RUDiruzEnvironment>\n",
      "<RUDiruzEnvironment>\n<section name=\"Default\">text <![CDATA[ <ignored> ]]>&lt;\n<set name=\"s\">"
      "<entry key = \"Projects\" value = \"D:\\w&amp;k \xC5\x81\xC3\xB3\x64\xC5\xBA\"></entry></set></section>"
      "</RUDiruzEnvironment>",
  };
  for (const char* document : documents) {
    write_file(path, document);
    CAppIniSettings settings;
    ASSERT_TRUE(settings.Load(path));
    EXPECT_TRUE(settings.IsParsed()) << settings.LoadError();
    std::string value;
    EXPECT_TRUE(settings.GetString("", "Projects", value));
    EXPECT_EQ(value, "D:\\w&k \xC5\x81\xC3\xB3\x64\xC5\xBA");  // Łódź
  }
}

// Sixty-four levels are allowed, the sixty-fifth is not.
TEST_F(AppIniSettingsFile, TheDepthLimitIsExact) {
  auto nested = [](int levels) {
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
      open += "<n>";
      close = "</n>" + close;
    }
    return open + close;
  };
  write_file(path, nested(64));
  CAppIniSettings within;
  within.Load(path);
  EXPECT_TRUE(within.IsParsed()) << within.LoadError();
  write_file(path, nested(65));
  CAppIniSettings beyond;
  beyond.Load(path);
  EXPECT_FALSE(beyond.IsParsed());
}

TEST_F(AppIniSettingsFile, AnUnreadableFirstFileIsReportedWhenNoOtherIsRead) {
  std::filesystem::create_directory(temp.file("store_config.xml"));  // there, but no file to read
  CAppIniSettings settings;
  settings.LocateConfigFile(temp.file("app.exe"));
  EXPECT_FALSE(settings.IsParsed());
  EXPECT_NE(settings.LoadError().find("store_config.xml"), std::string::npos) << settings.LoadError();
}

TEST_F(AppIniSettingsFile, LocateConfigFileFallsBackToTheSecondName) {
  write_file(temp.file("ruDiruz.cfg"), sample);
  CAppIniSettings settings;
  settings.LocateConfigFile(temp.file("app.exe"));
  EXPECT_TRUE(settings.IsParsed());
  EXPECT_EQ(settings.FilePath(), temp.file("ruDiruz.cfg"));
  EXPECT_EQ(settings.ConfigFolder(), temp.folder());

  write_file(temp.file("store_config.xml"), "<r><section name=\"Default\"/></r>");
  CAppIniSettings first;
  first.LocateConfigFile(temp.file("app.exe"));
  EXPECT_EQ(first.FilePath(), temp.file("store_config.xml"));
}

TEST(AppIniSettings, ConfigFolderFromProgramPath) {
  struct Case {
    const char* program;
    const char* folder;
    const char* tried;
  } cases[] = {
      {"C:\\prog\\app.exe", "C:\\prog\\", "C:\\prog\\ruDiruz.cfg"},
      {"app.exe", "app.exe\\", "app.exe\\ruDiruz.cfg"},
      {"C:\\prog\\", "C:\\prog\\", "C:\\prog\\ruDiruz.cfg"},
  };
  for (const Case& c : cases) {
    CAppIniSettings settings;
    settings.LocateConfigFile(c.program);
    EXPECT_EQ(settings.ConfigFolder(), c.folder) << c.program;
    EXPECT_EQ(settings.FilePath(), c.tried) << c.program;
    EXPECT_FALSE(settings.IsParsed());
  }
}

TEST(AppIniSettings, NormalizePath) {
  CAppIniSettings settings;
  settings.LocateConfigFile("C:\\prog\\app.exe");
  struct Case {
    const char* path;
    const char* expected;
  } cases[] = {
      {"", ""},
      {".\\data", "C:\\prog\\data\\"},
      {"./data", "C:\\prog\\data\\"},
      {"..\\shared\\", "C:\\shared\\"},
      {"../shared", "C:\\shared\\"},
      {"D:\\x\\..\\y", "D:\\y\\"},
      {"D:\\x", "D:\\x\\"},
      {"D:/x/", "D:/x/"},
      {"D:\\a\\b\\..\\..\\c", "D:\\c\\"},
      {"D:\\a\\.\\b", "D:\\a\\b\\"},
      {"C:\\..\\x", "C:\\x\\"},
      {".\\a\\..\\b", "C:\\prog\\b\\"},
  };
  for (const Case& c : cases) EXPECT_EQ(settings.NormalizePath(c.path), c.expected) << c.path;
}

TEST(ParentDirectory, CutsAfterTheSeparatorBefore) {
  EXPECT_EQ(parent_directory("C:\\a\\b\\"), "C:\\a\\");
  EXPECT_EQ(parent_directory("C:\\a\\b"), "C:\\a\\");
  EXPECT_EQ(parent_directory("C:\\"), "C:\\");
  EXPECT_EQ(parent_directory("name"), "name");
  EXPECT_EQ(parent_directory(""), "");
}

TEST_F(AppIniSettingsFile, SaveXmlWritesTheExactForm) {
  write_file(path, sample);
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  ASSERT_TRUE(settings.SaveXml());
  EXPECT_EQ(read_file(path), sample);
}

TEST_F(AppIniSettingsFile, SaveXmlEscapesMarkupAndReadsItBack) {
  write_file(path, "<r/>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  settings.SetString("S&<", "set\"", "k>", "a&b <c> \"d\"");
  ASSERT_TRUE(settings.SaveXml());
  EXPECT_EQ(read_file(path),
            "<RUDiruzEnvironment>\n"
            "\t<section name =\"S&amp;&lt;\">\n"
            "\t\t<set name=\"set&quot;\">\n"
            "\t\t\t<entry key =\"k&gt;\" value =\"a&amp;b &lt;c&gt; &quot;d&quot;\"></entry>\n"
            "\t\t</set>\n"
            "\t</section>\n"
            "</RUDiruzEnvironment>");

  CAppIniSettings again;
  ASSERT_TRUE(again.Load(path));
  ASSERT_TRUE(again.IsParsed());
  std::string value;
  EXPECT_TRUE(again.GetString("S&<", "k>", value));
  EXPECT_EQ(value, "a&b <c> \"d\"");
}

TEST_F(AppIniSettingsFile, SetIntReplacesAndListsTheSetOnce) {
  write_file(path, "<r/>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  settings.SetInt("", "A", "n", 5);
  settings.SetInt("", "A", "n", -12);
  settings.SetString("", "B", "m", "x");
  int value = 0;
  EXPECT_TRUE(settings.GetInt("Default", "n", value));
  EXPECT_EQ(value, -12);
  ASSERT_TRUE(settings.SaveXml());
  EXPECT_EQ(read_file(path),
            "<RUDiruzEnvironment>\n"
            "\t<section name =\"Default\">\n"
            "\t\t<set name=\"A\">\n"
            "\t\t\t<entry key =\"n\" value =\"-12\"></entry>\n"
            "\t\t</set>\n"
            "\t\t<set name=\"B\">\n"
            "\t\t\t<entry key =\"m\" value =\"x\"></entry>\n"
            "\t\t</set>\n"
            "\t</section>\n"
            "</RUDiruzEnvironment>");
}

TEST_F(AppIniSettingsFile, RepeatedSetIsWrittenTwiceAndLooseEntriesAreNot) {
  write_file(path,
             "<r><section name=\"Default\"><entry key=\"loose\" value=\"1\"/>"
             "<set name=\"s\"><entry key=\"a\" value=\"1\"/></set>"
             "<set name=\"s\"><entry key=\"b\" value=\"2\"/></set></section></r>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  ASSERT_TRUE(settings.SaveXml());
  const std::string set_body =
      "\t\t<set name=\"s\">\n"
      "\t\t\t<entry key =\"a\" value =\"1\"></entry>\n"
      "\t\t\t<entry key =\"b\" value =\"2\"></entry>\n"
      "\t\t</set>\n";
  EXPECT_EQ(read_file(path), "<RUDiruzEnvironment>\n\t<section name =\"Default\">\n" + set_body + set_body +
                                 "\t</section>\n</RUDiruzEnvironment>");
}

TEST_F(AppIniSettingsFile, LookupOfMissingSectionLeavesAnEmptySectionBehind) {
  write_file(path, "<r/>");
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::string value;
  EXPECT_FALSE(settings.GetString("Nowhere", "k", value));
  EXPECT_EQ(settings.SectionNames(), std::vector<std::string>{"Nowhere"});
  ASSERT_TRUE(settings.SaveXml());
  EXPECT_EQ(read_file(path),
            "<RUDiruzEnvironment>\n\t<section name =\"Nowhere\">\n\t</section>\n</RUDiruzEnvironment>");
}

TEST_F(AppIniSettingsFile, SetDefaultSectionRedirectsEmptySectionLookups) {
  write_file(path, sample);
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  settings.SetDefaultSection("Other");
  std::string value;
  EXPECT_TRUE(settings.GetString("", "K", value));
  EXPECT_EQ(value, "V");
  EXPECT_FALSE(settings.GetString("", "Projects", value));
  EXPECT_TRUE(settings.HasSet("S"));
}

TEST_F(AppIniSettingsFile, LookupsFromManyThreadsAreSafe) {
  write_file(path, sample);
  CAppIniSettings settings;
  ASSERT_TRUE(settings.Load(path));
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&settings, t] {
      for (int i = 0; i < 200; ++i) {
        std::string value;
        settings.GetString("Missing" + std::to_string(t * 1000 + i), "k", value);
        settings.GetString("", "Projects", value);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(settings.SectionNames().size(), 2u + 800u);
}

}  // namespace
