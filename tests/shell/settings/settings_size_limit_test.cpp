// Settings and configuration files up to the size limit are read; a larger one
// is refused unread with a message naming it, and the program goes on as
// without it.
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/profile_text.h"
#include "shell/settings/app_ini_settings.h"
#include "shell/settings/app_settings.h"
#include "shell/settings/profile_ini.h"
#include "shell/settings/user_config.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Taken from the code under test, so the sizes below follow it. The message text checked further
// down names 16 MiB in words and would not.
constexpr std::size_t limit = viz_os::settings_file_max_size;

// The content padded to `size` bytes with `filler` lines; past the limit
// the file is made sparse, as a huge file that costs nothing to make.
void write_sized(const std::string& path, const std::string& content, const std::string& filler, std::size_t size) {
  // resize_file keeps the content at the head and fills the rest with zero bytes. The value is
  // thus still there to be found, so a reader that ignored the size could return it and be
  // noticed.
  if (size > limit) {
    write_file(path, content);
    std::filesystem::resize_file(path, size);
    return;
  }
  // Whole filler lines are added while they fit, then line breaks make up the exact size; with ini
  // fillers of 1001 bytes that is at most 1000 breaks. The filler must not be empty here, since
  // the loop ends only because text grows, and content must not be longer than size, or the
  // subtraction wraps round.
  std::string text = content;
  while (text.size() + filler.size() <= size) text += filler;
  text.append(size - text.size(), '\n');
  write_file(path, text);
}

// One way of taking a value from a file, run at each size. The read function gets both the folder
// and the path because some of the code under test builds the path itself; the file member must
// then be the name that code looks for.
struct Reader {
  const char* what;
  const char* file;
  std::string content;
  std::string filler;
  // What the program takes from the file: the value, or the message shown.
  std::function<std::string(Temp_folder&, const std::string& path)> read;
  std::string value;    // taken within the limit
  std::string refused;  // part of what past the limit gives
};

}  // namespace

TEST(SettingsSizeLimit, FilesPastTheLimitAreRefusedUnread) {
  const std::string ini = "[Settings]\r\nProjects=C:\\p\r\n";
  // Both fillers are comments in their format, so they add bytes without changing the settings.
  const std::string ini_filler = ";" + std::string(998, 'x') + "\r\n";
  const std::string xml_filler = "<!-- " + std::string(990, 'x') + " -->\n";
  const std::string xml =
      "<RUDiruzEnvironment><section name=\"Default\"><set name=\"s\"><entry key=\"Projects\" value=\"C:\\p\"/>"
      "</set></section></RUDiruzEnvironment>\n";
  const std::vector<Reader> readers = {
      {"the settings file", "store_config.xml", xml, xml_filler,
       [](Temp_folder&, const std::string& path) {
         CAppIniSettings settings;
         settings.Load(path);
         std::string value;
         if (settings.IsParsed() && settings.GetString("", "Projects", value)) return value;
         return settings.LoadError();
       },
       "C:\\p", "The settings file "},
      {"the user configuration file", "user/KAVRAUserConfig.ini", ini, ini_filler,
       [](Temp_folder& temp, const std::string&) {
         // The prog folder holds no configuration in this run, so a refused user file leaves
         // nothing to fall back on and the call returns false.
         const User_config_location location{temp.folder() + "user/", temp.folder() + "prog/",
                                             [](const std::string& p) { return p; }};
         std::string projects = "default", templates, refusal;
         const bool read = ReadUserConfigPaths(location, projects, templates, &refusal);
         return read ? projects : "not read: " + refusal + " " + projects;
       },
       "C:\\p", "not read: The user configuration file "},
      {"an ini value", "values.ini", ini, ini_filler,
       [](Temp_folder&, const std::string& path) {
         return profile_ini::read_file_value(path, "Settings", "Projects", "fallback");
       },
       "C:\\p", "fallback"},
      {"an ini value written", "written.ini", ini, ini_filler,
       [](Temp_folder&, const std::string& path) {
         const auto size = std::filesystem::file_size(path);
         // Comparing sizes is enough to notice a write, as an added Templates line would make the
         // file longer.
         if (!profile_ini::write_file_value(path, "Settings", "Templates", std::string("C:\\t")))
           return std::string("refused, ") + (std::filesystem::file_size(path) == size ? "kept" : "changed");
         // The file was exactly at the limit and the new line adds 16 bytes, so read_file_value
         // would now refuse it. The text is therefore read whole and searched with read_value.
         return profile_ini::read_value(read_file(path), "Settings", "Templates", "");
       },
       "C:\\t", "refused, kept"},
      {"a profile text", "profile.ini", ini, ini_filler,
       [](Temp_folder&, const std::string& path) {
         return viz_os::read_profile_text(path, "Settings", "Projects", 100).value_or("not read");
       },
       "C:\\p", "not read"},
      {"the default configuration copied", "prog/KAVRAUserConfig.ini", ini, ini_filler,
       [](Temp_folder& temp, const std::string&) {
         CAppIniSettings settings;
         std::vector<std::string> shown;
         User_config_services services;
         services.show_message = [&](const std::string& text) { shown.push_back(text); };
         const int failed = CreateUserConfig(settings, "KavraUserConfig", temp.folder() + "prog/",
                                             temp.folder() + "user/", "KAVRAUserConfig.ini", services);
         const std::string copy = temp.folder() + "user/KAVRAUserConfig.ini";
         // The text records three things at once: the failure, whether a partial copy was left
         // behind, and how many messages the user got.
         if (failed) return "not copied" + std::string(file_exists(copy) ? ", yet there" : "") + ", told " +
                            std::to_string(shown.size());
         return profile_ini::read_file_value(copy, "Settings", "Projects", "");
       },
       "C:\\p", "not copied, told 1"},
  };
  for (const Reader& r : readers) {
    // The limit itself is still accepted and one byte more is not. The size of 1 GiB shows that a
    // far larger file is refused in the same way.
    for (const std::size_t size : {limit, limit + 1, std::size_t{1} << 30}) {
      SCOPED_TRACE(std::string(r.what) + " of " + std::to_string(size) + " bytes");
      Temp_folder temp;
      // Both folders are made for every reader, since its file may lie in either.
      std::filesystem::create_directories(temp.path() / "user");
      std::filesystem::create_directories(temp.path() / "prog");
      const std::string path = temp.file(r.file);
      write_sized(path, r.content, r.filler, size);
      // Stops here if the size is off, because the results below would then say nothing about the
      // limit.
      ASSERT_EQ(std::filesystem::file_size(path), size);
      const std::string got = r.read(temp, path);
      if (size <= limit) {
        EXPECT_EQ(got, r.value);
      } else {
        // rfind from position 0 finds the text only at the start, so this is a prefix test.
        EXPECT_EQ(got.rfind(r.refused, 0), 0u) << got;
        // Only the two readers that return a message have "file " in their expected start. The
        // others return fixed words, in which neither the path nor the limit can appear.
        if (r.refused.find("file ") != std::string::npos) {
          EXPECT_NE(got.find(path), std::string::npos) << got;
          EXPECT_NE(got.find("is larger than 16 MiB and is not read."), std::string::npos) << got;
        }
      }
    }
  }
}

// A refused user file counts as absent, so the one in prog is used and the call succeeds. The
// refusal is filled in all the same: a true result does not mean that there is nothing to report.
TEST(SettingsSizeLimit, TheUserConfigurationPastTheLimitGivesWayToTheProgramsOwn) {
  Temp_folder temp;
  std::filesystem::create_directories(temp.path() / "user");
  std::filesystem::create_directories(temp.path() / "prog");
  // The empty filler works only because this size takes the sparse branch.
  write_sized(temp.file("user/KAVRAUserConfig.ini"), "[Settings]\r\nProjects=C:\\mine\r\n", "", limit + 1);
  write_file(temp.file("prog/KAVRAUserConfig.ini"), "[Settings]\r\nProjects=C:\\shared\r\n");
  const User_config_location location{temp.folder() + "user/", temp.folder() + "prog/",
                                      [](const std::string& p) { return p; }};
  std::string projects, templates, refusal;
  EXPECT_TRUE(ReadUserConfigPaths(location, projects, templates, &refusal));
  EXPECT_EQ(projects, "C:\\shared");
  EXPECT_NE(refusal.find(temp.folder() + "user/KAVRAUserConfig.ini"), std::string::npos) << refusal;
}
