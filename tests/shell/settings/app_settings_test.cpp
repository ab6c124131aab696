#include "shell/settings/app_settings.h"

#include "shell/settings/app_ini_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class AppSettings : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp.path() / "prog");
    std::filesystem::create_directories(temp.path() / "user");
    location.program_folder = (temp.path() / "prog" / "").string();
    location.user_folder = (temp.path() / "user" / "").string();
    location.make_absolute = [](const std::string& path) { return "ABS(" + path + ")"; };
  }

  void load(const std::string& entries) {
    write_file(temp.file("store_config.xml"), "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                                                  entries + "</set></section></RUDiruzEnvironment>");
    settings.LocateConfigFile(temp.file("app.exe"));
    ASSERT_TRUE(settings.IsParsed());
  }

  Temp_folder temp;
  CAppIniSettings settings;
  User_config_location location;
  App_settings app;
};

std::string entry(const std::string& key, const std::string& value) {
  return "<entry key=\"" + key + "\" value=\"" + value + "\"/>";
}

TEST_F(AppSettings, NothingWithoutASettingsFile) {
  settings.LocateConfigFile(temp.file("app.exe"));
  read_start_up_settings(settings, location, app);
  EXPECT_EQ(app.repositories, "");
  EXPECT_EQ(app.projects, "");
  EXPECT_FALSE(app.make_backup);
  EXPECT_TRUE(app.windows_mode);
  EXPECT_FALSE(app.charset);
  EXPECT_FALSE(app.show_topic_id);
  EXPECT_FALSE(app.generate_pages);
}

TEST_F(AppSettings, FoldersAreNormalised) {
  load(entry("Repositories", "./repos") + entry("BasicModules", "C:\\basic") + entry("Templates", "C:\\t") +
       entry("Projects", "C:\\p") + entry("UpgradeRepositories", "..\\up") + entry("UpdateExe", "C:\\u.exe"));
  read_start_up_settings(settings, location, app);
  EXPECT_EQ(app.repositories, temp.folder() + "repos\\");
  EXPECT_EQ(app.basic_modules, "C:\\basic\\");
  EXPECT_EQ(app.templates, "C:\\t\\");
  EXPECT_EQ(app.projects, "C:\\p\\");
  EXPECT_EQ(app.upgrade_repositories, parent_directory(temp.folder()) + "up\\");
  EXPECT_EQ(app.update_exe, "C:\\u.exe\\");
}

TEST_F(AppSettings, MissingFolderKeysGiveEmptyTexts) {
  load("");
  read_start_up_settings(settings, location, app);
  EXPECT_EQ(app.repositories, "");
  EXPECT_EQ(app.templates, "");
}

TEST_F(AppSettings, UserConfigurationWinsThenProgramCopyThenSettings) {
  load(entry("Templates", "C:\\t") + entry("Projects", "C:\\p"));
  const std::string ini = "[Settings]\r\nProjects=UP\r\nTemplates=UT\r\n";
  write_file(location.program_folder + "KAVRAUserConfig.ini", "[Settings]\r\nProjects=PP\r\nTemplates=PT\r\n");
  write_file(location.user_folder + "KAVRAUserConfig.ini", ini);

  ReadSettings(settings, location, app);
  EXPECT_EQ(app.projects, "ABS(UP)");
  EXPECT_EQ(app.templates, "ABS(UT)");

  std::filesystem::remove(location.user_folder + "KAVRAUserConfig.ini");
  ReadSettings(settings, location, app);
  EXPECT_EQ(app.projects, "ABS(PP)");
  EXPECT_EQ(app.templates, "ABS(PT)");

  std::filesystem::remove(location.program_folder + "KAVRAUserConfig.ini");
  ReadSettings(settings, location, app);
  EXPECT_EQ(app.projects, "C:\\p\\");
  EXPECT_EQ(app.templates, "C:\\t\\");
}

TEST_F(AppSettings, UserConfigurationWithoutKeysGivesTheCurrentFolder) {
  write_file(location.user_folder + "KAVRAUserConfig.ini", "[Settings]\r\n");
  std::string projects = "old", templates = "old";
  EXPECT_TRUE(ReadUserConfigPaths(location, projects, templates));
  EXPECT_EQ(projects, "ABS()");
  EXPECT_EQ(templates, "ABS()");

  std::filesystem::remove(location.user_folder + "KAVRAUserConfig.ini");
  projects = templates = "kept";
  EXPECT_FALSE(ReadUserConfigPaths(location, projects, templates));
  EXPECT_EQ(projects, "kept");
}

TEST_F(AppSettings, Switches) {
  struct Case {
    std::string entries;
    bool make_backup;
    bool windows_mode;
    std::optional<int> charset;
    bool show_topic_id;
    bool generate_pages = false;
  } cases[] = {
      {"", false, true, std::nullopt, false},
      {entry("MakeBackup", "1") + entry("WindowsMode", "0") + entry("Charset", "204") + entry("ShowTopicId", "1"), true,
       false, 204, true},
      {entry("MakeBackup", "0") + entry("WindowsMode", "2") + entry("Charset", "-1"), false, true, std::nullopt, false},
      {entry("Charset", "0"), false, true, 0, false},
      {entry("GeneratePages", "1"), false, true, std::nullopt, false, true},
      {entry("GeneratePages", "0") + entry("ShowTopicId", "1"), false, true, std::nullopt, true, false},
  };
  for (const Case& c : cases) {
    CAppIniSettings local;
    write_file(temp.file("case.xml"), "<r><section name=\"Default\">" + c.entries + "</section></r>");
    ASSERT_TRUE(local.Load(temp.file("case.xml")));
    App_settings result;
    read_start_up_settings(local, location, result);
    EXPECT_EQ(result.make_backup, c.make_backup) << c.entries;
    EXPECT_EQ(result.windows_mode, c.windows_mode) << c.entries;
    EXPECT_EQ(result.charset, c.charset) << c.entries;
    EXPECT_EQ(result.show_topic_id, c.show_topic_id) << c.entries;
    EXPECT_EQ(result.generate_pages, c.generate_pages) << c.entries;
  }
}

TEST(MakeAbsolutePathDefault, KeepsAbsolutePaths) {
  EXPECT_EQ(make_absolute_path_default("C:\\x"), "C:\\x");
  EXPECT_EQ(make_absolute_path_default("\\\\server\\share"), "\\\\server\\share");
  const std::string current = make_absolute_path_default("");
  EXPECT_FALSE(current.empty());
  EXPECT_EQ(make_absolute_path_default("sub"), current + "sub");
}

}  // namespace
