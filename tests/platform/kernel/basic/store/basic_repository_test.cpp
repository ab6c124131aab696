// Basic over the default repositories, compiled from their sources.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/basic_store.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/store/repository_source.h"

using namespace kernel;

namespace {

std::string repository_source(const std::string& name) {
  std::ifstream in(std::string(KAVRA_REPOSITORY_SOURCES "/") + name, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The system object as far as the navigation module uses it.
class Goto_system : public iSystem {
public:
  bool call_method(std::string_view name, std::span<basic_value> args, basic_value& result) override {
    if (!basic_names_equal(name, "GotoItem") || args.size() != 1) return false;
    visited.push_back(args[0]);
    result = {};
    return true;
  }
  std::vector<basic_value> visited;
};

class Repositories : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    for (const char* base : {"system", "Kavra20"}) {
      const std::string text = repository_source(std::string(base) + ".kvs");
      ASSERT_FALSE(text.empty()) << "no source " << base << " in " KAVRA_REPOSITORY_SOURCES;
      Store_layer layer;
      layer.name = std::string(base) + ".vsr";
      const std::uint32_t origin = store.add_layer(layer);
      ASSERT_TRUE(store::compile_source(store, origin, text, std::string(base) + ".kvs", error)) << error;
      store.layer(origin).read_only = true;
    }
    system = std::make_shared<Goto_system>();
    install_system_object(system);
  }
  void TearDown() override { install_system_object(nullptr); }

  qStore store;
  std::shared_ptr<Goto_system> system;
  Viz_interpreter vi;
  Basic_store host{store, vi};
  Store_vm vm{vi};
  Store_vm_commander cmd{vm};
};

TEST_F(Repositories, SettingsOfTheShellReadThroughBasic) {
  struct Case {
    const char* expression;
    basic_value expected;
  } cases[] = {
      {"Settings.Colors.Count", basic_value::from_int(6)},
      {"Settings.Colors(1).Name & \"/\" & Settings.Colors(6).Name", basic_value::from_string("Red/Grey")},
      {"settings.ApplicationProps.ApplicationName", basic_value::from_string("Kavra 10.1")},
      {"settings.ApplicationProps.AppIconId", basic_value::from_int(128)},
      {"settings.FontNames(1).Value", basic_value::from_string("Arial")},
      {"PlanningBar.s_PageInstance(1).tbZOrder", basic_value::from_int(1)},
      {"AppType.Value", basic_value::from_int(1)},
  };
  for (const auto& c : cases) EXPECT_EQ(cmd.evaluate_ui(c.expression, nullptr), c.expected) << c.expression;
  // The repositories are read-only.
  EXPECT_THROW(cmd.execute_ui("AppType.Value = 2", nullptr), basic_exeption);
}

TEST_F(Repositories, ModulesLoadAndTheirProceduresAreFoundByName) {
  host.load_repository_modules();
  EXPECT_NE(vi.runtime().find_module("sysCommon"), nullptr);
  EXPECT_NE(vi.runtime().find_module("KavraNavigation"), nullptr);
  EXPECT_EQ(cmd.evaluate_ui("sys_Max(3, 5) & sys_Max(\"b\", \"a\")", nullptr), basic_value::from_string("5b"));
}

// The desktop asks "self.sys_OnGotoItem()" before it goes to an item and goes
// on only when the answer is a store item; the hook itself does not go anywhere.
TEST_F(Repositories, GotoItemHookOfAnActivity) {
  qItem* dig = store.create_item(*store.GetEntityType("Activity"), "Dig");
  ASSERT_NE(dig, nullptr);
  ASSERT_TRUE(store.set_property(*dig, "Name", Property_value("Dig")));
  for (const char* call : {"self.sys_OnGotoItem()", "self.OnGotoItem()", "self.sys_OnGotoItem"}) {
    SCOPED_TRACE(call);
    const basic_value result = cmd.evaluate_ui(call, host.object_of(*dig));
    ASSERT_TRUE(result.is_object());
    auto* answered = dynamic_cast<Basic_store_item*>(result.object().get());
    ASSERT_NE(answered, nullptr);
    EXPECT_EQ(&answered->item(), dig);
  }
  EXPECT_TRUE(system->visited.empty());
  // Every parameter of the procedure would be Empty under this call.
  const Basic_procedure* hook = vi.runtime().find_module("KavraNavigation")->find_procedure("sys_OnGotoItem");
  ASSERT_NE(hook, nullptr);
  EXPECT_EQ(hook->param_count, 0);
}

// An activity's Duration follows its dates as they are set from Basic (a
// typed cell, a dragged bar, a script): the working days of its calendar from
// its start day to its finish day, holidays left out; a milestone has none.
TEST_F(Repositories, AnActivitysDurationFollowsTheDatesBasicGivesIt) {
  qItem* week = store.create_item(*store.GetEntityType("Calendar"), "Week");
  qItem* easter = store.create_item(*store.GetEntityType("CalendarException"), "Easter");
  qItem* dig = store.create_item(*store.GetEntityType("Activity"), "Dig");
  qItem* loose = store.create_item(*store.GetEntityType("Activity"), "Loose");
  ASSERT_TRUE(week && easter && dig && loose);
  ASSERT_NO_THROW(cmd.execute_ui("Easter.Start = #2024-03-29 00:00# : Easter.Finish = #2024-04-01 00:00# : "
                                 "Week.WorkDays = 31 : Week.Holidays.Add(Easter) : Dig.Calendar = Week",
                                 nullptr));
  struct Case {
    const char* statement;
    const char* activity;
    double duration;
  } cases[] = {
      {"self.Start = #2024-03-04 08:00# : self.Finish = #2024-03-06 17:00#", "Dig", 3},  // Monday to Wednesday
      {"self.Finish = #2024-03-13 17:00#", "Dig", 8},                                   // over a weekend
      {"self.Start = #2024-03-07 08:00#", "Dig", 5},
      {"self.Start = #2024-03-27 08:00# : self.Finish = #2024-04-03 17:00#", "Dig", 4},  // Easter
      {"self.Kind = 1", "Dig", 0},
      {"self.Kind = 0", "Dig", 4},
      {"self.Start = #2024-03-09 08:00# : self.Finish = #2024-03-10 17:00#", "Dig", 0},  // a weekend
      {"self.Start = #2024-03-27 08:00# : self.Finish = #2024-04-03 17:00#", "Loose", 6},  // no calendar
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.statement);
    qItem* a = store.GetQItem(c.activity);
    ASSERT_NO_THROW(cmd.execute_ui(c.statement, host.object_of(*a)));
    EXPECT_DOUBLE_EQ(a->get_property_num("Duration"), c.duration);
  }
  // other properties leave it alone
  ASSERT_NO_THROW(cmd.execute_ui("self.Duration = 12 : self.Name = \"Dug\"", host.object_of(*loose)));
  EXPECT_DOUBLE_EQ(loose->get_property_num("Duration"), 12);
}

}  // namespace

namespace {

// The shipped repositories' modules call nothing that is not defined: the
// linking check finds no false missing symbol in them.
TEST_F(Repositories, TheShippedModulesHaveNoMissingSymbols) {
  const std::vector<Missing_symbol> missing = host.missing_symbols();
  EXPECT_TRUE(missing.empty()) << missing_symbols_report(missing);
}

}  // namespace
