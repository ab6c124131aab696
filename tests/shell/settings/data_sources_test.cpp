/*
 * Checks how the list of data sources and the setting behind each row are derived from a settings
 * file. The fixture writes XML to a temporary file and loads it into one CAppIniSettings, which
 * the tests then query by row text. A query that finds nothing gives an empty string.
 */
#include "shell/settings/data_sources.h"

#include "shell/settings/app_ini_settings.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class DataSources : public ::testing::Test {
protected:
  // A settings file whose default section holds the given "DataSources" entries.
  void load(const std::vector<std::pair<std::string, std::string>>& sources) {
    std::string xml =
        "<RUDiruzEnvironment><section name=\"Default\"><set name=\"main\">"
        "<entry key=\"Repositories\" value=\"repos\"></entry></set>";
    // An empty list leaves the whole set out rather than writing an empty one. Names and values go
    // in unescaped, so callers must keep quotes, & and < out of them.
    if (!sources.empty()) {
      xml += "<set name=\"DataSources\">";
      for (const auto& [name, library] : sources)
        xml += "<entry key=\"" + name + "\" value=\"" + library + "\"></entry>";
      xml += "</set>";
    }
    xml += "</section></RUDiruzEnvironment>";
    write_file(path, xml);
    // A failed ASSERT leaves only load, not the test that called it.
    ASSERT_TRUE(settings.Load(path));
    ASSERT_TRUE(settings.IsParsed());
  }

  Temp_folder temp;
  // Initialised from temp, so it has to stay declared after it.
  std::string path = temp.file("store_config.xml");
  CAppIniSettings settings;
};

TEST_F(DataSources, EveryEngineIsListedAndOneWithoutLibraryIsMarkedDisabled) {
  load({{"Server A", "engine_a"}, {"Server B", ""}});
  // Server B has an empty library and gets the suffix, but its row stays in the list.
  EXPECT_EQ(data_source_rows(&settings), (std::vector<std::string>{"Server A", "Server B (disabled)"}));
  EXPECT_EQ(data_source_setting(&settings, "Server A"), "engine_a");
  // a disabled row and the placeholder name nothing stored
  for (const char* row : {"Server B (disabled)", "Server B", data_sources_not_registered, ""})
    EXPECT_EQ(data_source_setting(&settings, row), "") << row;
}

TEST_F(DataSources, WithoutRegisteredEnginesTheListSaysSo) {
  const std::vector<std::string> none{data_sources_not_registered};
  // no settings file read, or no "DataSources" set in it
  EXPECT_EQ(data_source_rows(&settings), none);
  // A null pointer gives the same single row as settings without engines.
  EXPECT_EQ(data_source_rows(nullptr), none);
  EXPECT_EQ(data_source_setting(nullptr, "Server A"), "");
  load({});
  EXPECT_EQ(data_source_rows(&settings), none);
  EXPECT_EQ(data_source_setting(&settings, data_sources_not_registered), "");
}

// Engines and their settings come from the section that is the default now.
TEST_F(DataSources, TheDefaultSectionInUseHoldsTheEngines) {
  write_file(path,
             "<RUDiruzEnvironment><section name=\"Default\"><set name=\"DataSources\">"
             "<entry key=\"Plain\" value=\"plain_engine\"></entry></set></section>"
             "<section name=\"Site\"><set name=\"DataSources\">"
             "<entry key=\"Site engine\" value=\"site_engine\"></entry></set></section></RUDiruzEnvironment>");
  ASSERT_TRUE(settings.Load(path));
  EXPECT_EQ(data_source_rows(&settings), (std::vector<std::string>{"Plain"}));
  // No reload is needed: the file already loaded now answers from Site, and Plain, which only
  // Default holds, is no longer found.
  settings.SetDefaultSection("Site");
  EXPECT_EQ(data_source_rows(&settings), (std::vector<std::string>{"Site engine"}));
  EXPECT_EQ(data_source_setting(&settings, "Site engine"), "site_engine");
  EXPECT_EQ(data_source_setting(&settings, "Plain"), "");
}

}  // namespace
