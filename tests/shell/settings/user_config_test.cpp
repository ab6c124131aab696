/*
 * Checks the setup of error logging and the copying of default configuration files from the
 * program folder to the user's folder. The fixture replaces the services with functions that
 * record the folders created and the messages shown, so no test needs a window. Tests load
 * settings first, then call the code and compare files, log text and records. The log file name
 * sits in slot 8 of Activity_register, outside the fixture, and is cleared after each test.
 */
#include "shell/settings/user_config.h"

#include "shell/settings/activity_register.h"
#include "shell/settings/app_ini_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

// Nothing is escaped, so key and value must not hold quotes, & or <.
std::string entry(const std::string& key, const std::string& value) {
  return "<entry key=\"" + key + "\" value=\"" + value + "\"/>";
}

class UserConfig : public ::testing::Test {
protected:
  void SetUp() override {
    std::filesystem::create_directories(temp.path() / "prog");
    // Joining with an empty name adds the trailing separator, so a file name can simply be
    // appended to program or user.
    program = (temp.path() / "prog" / "").string();
    // Only named here and not created, so tests can see whether the code asks for the folder.
    user = (temp.path() / "user" / "").string();
    services.create_directory = [this](const std::string& folder) {
      created.push_back(folder);
      std::filesystem::create_directories(folder);
    };
    services.show_message = [this](const std::string& text) { shown.push_back(text); };
  }
  // Runs even after a failed ASSERT, so the log file of one test cannot receive lines from the
  // next.
  void TearDown() override { Activity_register::set_registry_file_name(8, ""); }

  void load(const std::string& entries) {
    write_file(temp.file("store_config.xml"), "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\">" +
                                                  entries + "</set></section></RUDiruzEnvironment>");
    ASSERT_TRUE(settings.Load(temp.file("store_config.xml")));
    ASSERT_TRUE(settings.IsParsed());
  }
  std::string log_text() { return read_file(temp.file("log.txt")); }
  void log_to_file() { Activity_register::set_registry_file_name(8, temp.file("log.txt")); }

  Temp_folder temp;
  CAppIniSettings settings;
  std::string program;
  std::string user;
  User_config_services services;
  std::vector<std::string> created;
  std::vector<std::string> shown;
};

// Logging needs EnableErrorLogging set to 1; otherwise the path is empty. An empty ErrorLogDirPath
// counts as missing and gives the program folder. That folder is used with the separator it
// already has, while a configured one gets a slash: C:\logs becomes C:\logs/___vqs_errors___.txt.
TEST_F(UserConfig, error_log_path) {
  struct Case {
    const char* entries;
    const char* expected;
  } cases[] = {
      {"", ""},
      {"<entry key=\"EnableErrorLogging\" value=\"0\"/>", ""},
      {"<entry key=\"EnableErrorLogging\" value=\"1\"/>", "EXE\\___vqs_errors___.txt"},
      {"<entry key=\"EnableErrorLogging\" value=\"1\"/><entry key=\"ErrorLogDirPath\" value=\"\"/>",
       "EXE\\___vqs_errors___.txt"},
      {"<entry key=\"EnableErrorLogging\" value=\"1\"/><entry key=\"ErrorLogDirPath\" value=\"C:\\logs\"/>",
       "C:\\logs/___vqs_errors___.txt"},
  };
  for (const Case& c : cases) {
    CAppIniSettings local;
    // The entries stand directly in the section, without a set, and the root has another name than
    // in load; the lookup has to work all the same.
    write_file(temp.file("cases.xml"), std::string("<r><section name=\"Default\">") + c.entries + "</section></r>");
    ASSERT_TRUE(local.Load(temp.file("cases.xml")));
    EXPECT_EQ(error_log_path(local, "EXE\\"), c.expected) << c.entries;
  }
}

TEST_F(UserConfig, LoggingSwitchedOnWritesStarted) {
  load(entry("EnableErrorLogging", "1") + entry("ErrorLogDirPath", temp.path().string()));
  const std::string path = SetUpErrorLogging(&settings, program);
  EXPECT_EQ(path, temp.path().string() + "/___vqs_errors___.txt");
  // The path is both returned and registered, and later log lines go to the registered one.
  EXPECT_EQ(Activity_register::registry_file_name(8), path);
  EXPECT_EQ(read_file(path), "Started...\n");
}

TEST_F(UserConfig, LoggingSwitchedOffNamesNoFile) {
  load(entry("EnableErrorLogging", "0"));
  EXPECT_EQ(SetUpErrorLogging(&settings, program), "");
  EXPECT_EQ(Activity_register::registry_file_name(8), "");
  // Switched off, logging must not even leave an empty file in the program folder.
  EXPECT_FALSE(file_exists(program + "___vqs_errors___.txt"));
}

TEST_F(UserConfig, CopiesOnceByteForByte) {
  load(entry("KavraUserConfig", "KAVRAUserConfig.ini"));
  // The explicit length keeps the text after the zero byte, which a plain literal would lose. A
  // copy made in text mode or as a C string would differ here.
  const std::string content = std::string("[Settings]\r\nProjects=x\r\n\0\xff binary", 32);
  write_file(program + "KAVRAUserConfig.ini", content);
  EXPECT_EQ(CreateUserConfig(settings, "KavraUserConfig", program, user, "KAVRAUserConfig.ini", services), 0);
  EXPECT_EQ(read_file(user + "KAVRAUserConfig.ini"), content);
  EXPECT_EQ(created, std::vector<std::string>{user});
  EXPECT_TRUE(shown.empty());
  // The temporary file must be gone after a successful copy.
  EXPECT_FALSE(file_exists(user + "KAVRAUserConfig.ini.tmp"));

  // The existence of the user's file decides, not its content: an empty one is still the user's
  // own, so the changed default may not replace it.
  write_file(user + "KAVRAUserConfig.ini", "");  // the user's own (empty) copy
  write_file(program + "KAVRAUserConfig.ini", "changed");
  EXPECT_EQ(CreateUserConfig(settings, "KavraUserConfig", program, user, "KAVRAUserConfig.ini", services), 0);
  EXPECT_EQ(read_file(user + "KAVRAUserConfig.ini"), "");
}

// An empty source is a valid one and has to be told apart from a source that cannot be opened.
TEST_F(UserConfig, EmptySourceMakesAnEmptyCopy) {
  load(entry("KavraProfile", "Kavra.vss"));
  write_file(program + "Kavra.vss", "");
  EXPECT_EQ(CreateUserConfig(settings, "KavraProfile", program, user, "Kavra.vss", services), 0);
  EXPECT_TRUE(file_exists(user + "Kavra.vss"));
  EXPECT_EQ(read_file(user + "Kavra.vss"), "");
}

// The key is looked up in the settings, and the last name passed is used only if there is no
// entry. custom.vss therefore wins over Kavra.vss without a log line, while ExcelProfile falls
// back to its default and is logged.
TEST_F(UserConfig, NameFromTheSettingsOrTheDefaultWithALogLine) {
  load(entry("KavraProfile", "custom.vss"));
  log_to_file();
  write_file(program + "custom.vss", "c");
  write_file(program + "excelprofile.vss", "e");
  EXPECT_EQ(CreateUserConfig(settings, "KavraProfile", program, user, "Kavra.vss", services), 0);
  EXPECT_EQ(CreateUserConfig(settings, "ExcelProfile", program, user, "excelprofile.vss", services), 0);
  EXPECT_EQ(read_file(user + "custom.vss"), "c");
  EXPECT_EQ(read_file(user + "excelprofile.vss"), "e");
  EXPECT_EQ(log_text(), "No entry in store_config file for: ExcelProfile\n");
}

TEST_F(UserConfig, MissingSourceLeavesNoUserFileAndTellsTheUser) {
  load("");
  log_to_file();
  EXPECT_EQ(CreateUserConfig(settings, "KavraUserConfig", program, user, "KAVRAUserConfig.ini", services), 1);
  // The user's file must not exist after a failure, as a later start would take it for the user's
  // own copy and never fetch the default.
  EXPECT_FALSE(file_exists(user + "KAVRAUserConfig.ini"));
  EXPECT_FALSE(file_exists(user + "KAVRAUserConfig.ini.tmp"));
  EXPECT_EQ(log_text(),
            "No entry in store_config file for: KavraUserConfig\n"
            "Can not open default config file: " +
                program + "KAVRAUserConfig.ini\n");
  // An ASSERT, because shown[0] below needs the one element.
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0], format_config_copy_failure(user + "KAVRAUserConfig.ini", program + "KAVRAUserConfig.ini"));

  // the next start tries again instead of keeping an empty file
  write_file(program + "KAVRAUserConfig.ini", "now there");
  EXPECT_EQ(CreateUserConfig(settings, "KavraUserConfig", program, user, "KAVRAUserConfig.ini", services), 0);
  EXPECT_EQ(read_file(user + "KAVRAUserConfig.ini"), "now there");
}

TEST_F(UserConfig, UnwritableUserFolderIsReported) {
  load("");
  log_to_file();
  write_file(program + "Kavra.vss", "p");
  // Makes the copy fail at its destination while the source is fine, the opposite of the test
  // above.
  services.create_directory = [](const std::string&) {};  // the folder never appears
  EXPECT_EQ(CreateUserConfig(settings, "KavraProfile", program, user, "Kavra.vss", services), 1);
  // Searched for and not compared whole, since the missing KavraProfile entry is logged as well.
  EXPECT_NE(log_text().find("Can not create user config file: " + user + "Kavra.vss\n"), std::string::npos);
  EXPECT_EQ(shown.size(), 1u);
}

TEST_F(UserConfig, FailureMessageText) {
  EXPECT_EQ(format_config_copy_failure("D", "S"),
            "Failed to write Program Settings. Please contact Your Administrator and Kavra Support. You are "
            "using Default Program Settings now.\n\nDestination Program Settings file path: D\n"
            "Source Program Settings file path: S\n");
}

TEST_F(UserConfig, AllThreeFilesOnlyWhenSettingsWereRead) {
  write_file(program + "KAVRAUserConfig.ini", "1");
  write_file(program + "Kavra.vss", "2");
  write_file(program + "excelprofile.vss", "3");

  // Nothing was loaded into this object, so the call must stop before it even creates the user's
  // folder.
  CAppIniSettings unread;
  CreateUserConfigFiles(&unread, program, user, services);
  EXPECT_FALSE(file_exists(user));

  // Read but without entries, so all three files are found by their default names. That is no
  // failure, hence no message.
  load("");
  CreateUserConfigFiles(&settings, program, user, services);
  EXPECT_EQ(read_file(user + "KAVRAUserConfig.ini"), "1");
  EXPECT_EQ(read_file(user + "Kavra.vss"), "2");
  EXPECT_EQ(read_file(user + "excelprofile.vss"), "3");
  EXPECT_TRUE(shown.empty());
}

}  // namespace
