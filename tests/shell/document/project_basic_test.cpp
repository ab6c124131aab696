#include "shell/document/project_basic.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kernel;

namespace {

// A store with the settings items the application name and icon come from.
std::unique_ptr<qStore> settings_store(const char* name, Property_value icon) {
  auto store = std::make_unique<qStore>();
  auto& r = store->resources();
  r.add_type(1, "sysEntity", "", 0);
  auto* app = r.add_type(33, "sysApplicationProps", "sysEntity", 0);
  app->add_property({"ApplicationName", Property_kind::string, {}, "", 0});
  app->add_property({"AppIconId", icon.kind(), {}, "", 0});
  auto* settings = r.add_type(34, "sysSettings", "sysEntity", 0);
  settings->add_property({"ApplicationProps", Property_kind::item_ref, {}, "sysApplicationProps", 0});
  qItem* props = store->create_item(*app, "ApplicationProps");
  store->set_property(*props, "ApplicationName", Property_value(name));
  store->set_property(*props, "AppIconId", icon);
  qItem* root = store->create_item(*settings, "Settings");
  store->set_property(*root, "ApplicationProps", Property_value(props->GetId()));
  return store;
}

}  // namespace

TEST(ProjectBasic, ApplicationNameAndIconThroughBasic) {
  struct Case {
    Property_value icon;
    long expected_icon;
  } cases[] = {
      {Property_value(128), 128},
      {Property_value(0), 0},
      {Property_value("not a number"), 0},
      {Property_value("129"), 129},
  };
  for (const Case& c : cases) {
    auto store = settings_store("Site Planner", c.icon);
    Project_basic basic;
    EXPECT_EQ(basic.application_name(*store), "Site Planner");
    EXPECT_EQ(basic.app_icon_id(*store), c.expected_icon);
  }
}

TEST(ProjectBasic, StoreWithoutSettingsGivesEmptyNameAndNoIcon) {
  qStore empty;
  Project_basic basic;
  EXPECT_EQ(basic.application_name(empty), "");
  EXPECT_EQ(basic.app_icon_id(empty), 0);
}

TEST(ProjectBasic, CodeErrorEndsOnlyThatCode) {
  auto store = settings_store("Plan", Property_value(1));
  Project_basic basic;
  const Basic_run_result bad = basic.run_code(*store, "x = NoSuchItem.Name");
  EXPECT_FALSE(bad.ok);
  EXPECT_FALSE(bad.error.empty());
  EXPECT_TRUE(basic.run_code(*store, "Settings.ApplicationProps.ApplicationName = \"Renamed\"").ok);
  EXPECT_EQ(basic.application_name(*store), "Renamed");
}

// The archive replaces its store at each open and close; evaluation follows it.
TEST(ProjectBasic, EvaluationFollowsTheStoreItIsGiven) {
  auto first = settings_store("First", Property_value(1));
  auto second = settings_store("Second", Property_value(2));
  Project_basic basic;
  EXPECT_EQ(basic.application_name(*first), "First");
  EXPECT_EQ(basic.application_name(*second), "Second");
  EXPECT_EQ(basic.app_icon_id(*second), 2);
  basic.reset();
  EXPECT_EQ(basic.application_name(*first), "First");
}

// The document programs of a store by event, in the order the items were made;
// other events and empty programs are not among them.
TEST(ProjectBasic, DocumentProgramsByEvent) {
  qStore store;
  auto& r = store.resources();
  r.add_type(1, "sysEntity", "", 0);
  auto* program = r.add_type(37, "sysDocumentProgram", "sysEntity", 0);
  program->add_property({"Event", Property_kind::i32, {}, "", 0});
  program->add_property({"Code", Property_kind::string, {}, "", 0});
  const std::pair<std::int32_t, const char*> made[] = {{2, "x = 1"}, {1, "y = 2"}, {2, ""}, {2, "z = 3"}, {3, "w = 4"}};
  for (auto [event, code] : made) {
    qItem* item = store.create_item(*program);
    store.set_property(*item, "Event", Property_value(event));
    store.set_property(*item, "Code", Property_value(code));
  }
  EXPECT_EQ(document_programs(store, document_program::closed), (std::vector<std::string>{"x = 1", "z = 3"}));
  EXPECT_EQ(document_programs(store, document_program::opened), (std::vector<std::string>{"y = 2"}));
  qStore without;
  EXPECT_TRUE(document_programs(without, document_program::opened).empty());
}

TEST(ProjectBasic, ClearingAGlobalEmptiesItAndLeavesTheOthers) {
  auto store = settings_store("Planner", Property_value(std::int32_t{7}));
  Project_basic basic;
  ASSERT_TRUE(basic.run_code(*store, "gDAC = 5\nkeep = 6").ok);
  basic.clear_global("gDAC");
  basic.clear_global("neverSet");
  EXPECT_EQ(basic.long_of(*store, "gDAC"), 0);
  EXPECT_EQ(basic.long_of(*store, "keep"), 6);
}
