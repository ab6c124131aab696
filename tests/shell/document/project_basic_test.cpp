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

namespace {

// A store whose "AppLink" item serves as the application interface: its type's
// own operations come first, then its parent's, so "Register" and "Apply" of the
// base type are the third and the fourth.
struct App_interface_store {
  qStore store;
  qType* link_type = nullptr;
  qItem* link = nullptr;
  qItem* log = nullptr;

  explicit App_interface_store(const char* source) {
    auto& r = store.resources();
    r.add_type(1, "sysEntity", "", 0);
    auto* module = r.add_type(2, "sysModule", "sysEntity", 0);
    module->add_property({"Source", Property_kind::string, {}, "", 0});
    auto* base = r.add_type(40, "AppInterfaceBase", "sysEntity", 0);
    base->add_property({"Log", Property_kind::string, {}, "", 0});
    base->add_method({"Register", "app_Register", "AppCode"});
    base->add_method({"Apply", "app_Apply", "AppCode"});
    link_type = r.add_type(41, "AppInterface", "AppInterfaceBase", 0);
    link_type->add_method({"Open", "app_Open", "AppCode"});
    link_type->add_method({"Close", "app_Close", "AppCode"});
    qItem* code = store.create_item(*module, "AppCode");
    store.set_property(*code, "Source", Property_value(std::string(source)));
    link = store.create_item(*link_type, "AppLink");
  }
};

constexpr const char* app_code = R"(
Function app_Open()
  self.Log = self.Log & "open;"
End Function
Function app_Close()
  self.Log = self.Log & "close;"
End Function
Function app_Register(name, location)
  self.Log = self.Log & "register " & name & " at " & location & ";"
  app_Register = Len(name) + 7
End Function
Function app_Apply(n)
  self.Log = self.Log & "apply " & n & ";"
End Function
)";

}  // namespace

// The third and fourth operations run with the database's names, the caller's
// step between them; names with quotes and semicolons reach Basic unchanged.
TEST(ProjectBasic, TheApplicationInterfaceRegistersANewDatabase) {
  App_interface_store s(app_code);
  Project_basic basic;
  // as a document program sets it
  ASSERT_TRUE(basic.run_code(s.store, "tcAppInterface = AppLink").ok);
  std::string order;
  const std::string name = "plan \"north\"; 'A'";
  const App_registration done = basic.register_with_application(
      s.store, name, "127.0.0.1:5432", [&] { order = s.link->get_property_str("Log"); });
  ASSERT_EQ(done.outcome, App_registration::Outcome::registered) << done.error;
  EXPECT_EQ(done.number, static_cast<std::int32_t>(name.size() + 7));
  EXPECT_EQ(order, "register " + name + " at 127.0.0.1:5432;");
  EXPECT_EQ(s.link->get_property_str("Log"), order + "apply " + std::to_string(name.size() + 7) + ";");
}

// Nothing runs, and the step between is not taken, without a whole interface.
TEST(ProjectBasic, NoApplicationInterfaceRunsNothing) {
  struct Case {
    const char* what;
    const char* global;  // the expression the global is set to; null leaves it unset
    int methods_dropped;  // of the derived type's own two
    const char* source;
    App_registration::Outcome outcome;
  } cases[] = {
      {"unset", nullptr, 0, app_code, App_registration::Outcome::no_interface},
      {"a number", "12", 0, app_code, App_registration::Outcome::no_interface},
      {"three operations", "AppLink", 1, app_code, App_registration::Outcome::no_interface},
      {"no procedure for the fourth", "AppLink", 0,
       "Function app_Register(name, location)\n  app_Register = 1\nEnd Function\n",
       App_registration::Outcome::no_interface},
      {"a Basic error in the third", "AppLink", 0,
       "Function app_Register(name, location)\n  app_Register = NoSuchThing.Value\nEnd Function\n"
       "Function app_Apply(n)\nEnd Function\n",
       App_registration::Outcome::failed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto s = std::make_unique<App_interface_store>(c.source);
    if (c.methods_dropped) {
      // a type of three operations: the derived type has one of its own
      auto* short_type = s->store.resources().add_type(42, "ShortInterface", "AppInterfaceBase", 0);
      short_type->add_method({"Open", "app_Open", "AppCode"});
      s->store.create_item(*short_type, "AppLink2");
    }
    Project_basic basic;
    Viz_interpreter& vi = basic.interpreter_for(s->store);
    if (c.global) vi.SetValue(app_interface_global, vi.Evaluate(c.methods_dropped ? "AppLink2" : c.global));
    bool between = false;
    const App_registration done =
        basic.register_with_application(s->store, "db", "here", [&] { between = true; });
    EXPECT_EQ(done.outcome, c.outcome);
    EXPECT_FALSE(between);
    EXPECT_EQ(done.error.empty(), c.outcome != App_registration::Outcome::failed) << done.error;
  }
}
