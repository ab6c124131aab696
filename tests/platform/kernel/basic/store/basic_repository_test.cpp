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

}  // namespace
