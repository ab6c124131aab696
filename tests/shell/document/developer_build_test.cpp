#include "shell/document/developer_build.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace kernel;

namespace {

class Developer_build : public ::testing::Test {
protected:
  void SetUp() override {
    auto& r = store.resources();
    r.add_type(1, "sysEntity", "", 0);
    module = r.add_type(2, "sysModule", "sysEntity", 0);
    module->add_property({"Source", Property_kind::string, {}, "", 0});
  }
  qItem* add_module(const char* name, const char* source) {
    qItem* item = store.create_item(*module, name);
    store.set_property(*item, "Source", Property_value(source));
    return item;
  }

  qStore store;
  qType* module = nullptr;
};

}  // namespace

// Every module that does not compile gets one line with its name and the
// compiler's words, in the order the modules were made; good ones say nothing.
TEST_F(Developer_build, EachModuleThatDoesNotCompileIsNamedInTheOutput) {
  add_module("Good", "Function Twice(x)\n  Twice = x * 2\nEnd Function\n");
  add_module("Broken", "Function Broken(\nEnd Function\n");
  add_module("AlsoBroken", "Sub S()\n  If x Then\nEnd Sub\n");
  Invariant_output output;
  output.add("left from before\n");
  EXPECT_EQ(build_project_into(store, output), 2u);
  const std::string& text = output.text();
  EXPECT_EQ(text.find("left from before"), std::string::npos) << "the build clears what the last one said";
  const auto broken = text.find("Module Broken: ");
  const auto also = text.find("Module AlsoBroken: ");
  ASSERT_NE(broken, std::string::npos) << text;
  ASSERT_NE(also, std::string::npos) << text;
  EXPECT_LT(broken, also);
  EXPECT_EQ(text.find("Good"), std::string::npos);
  EXPECT_EQ(text.back(), '\n');
}

// A build changes no module: the broken text stays as it was, to be mended.
TEST_F(Developer_build, TheBuildLeavesTheModulesAsTheyAre) {
  qItem* broken = add_module("Broken", "Function Broken(\n");
  const std::uint64_t changes = store.change_count();
  Invariant_output output;
  build_project_into(store, output);
  EXPECT_EQ(store.change_count(), changes);
  EXPECT_EQ(broken->get_property_str("Source"), "Function Broken(\n");
}

TEST_F(Developer_build, AStoreWithoutModulesBuildsToAnEmptyOutput) {
  Invariant_output output;
  EXPECT_EQ(build_project_into(store, output), 0u);
  EXPECT_EQ(output.text(), "");
  qStore bare;
  EXPECT_EQ(build_project_into(bare, output), 0u);
}

// An empty output is shown unless the user asked not to; a text always is.
TEST(Developer_build_output, AnEmptyOutputIsShownOnlyWhenTheSettingAllowsIt) {
  struct Case {
    const char* text;
    int dont_activate_empty;
    bool shown;
  } cases[] = {{"", 0, true}, {"", 1, false}, {"", -3, false}, {"Module M: x\n", 1, true}, {"x", 0, true}};
  for (const Case& c : cases)
    EXPECT_EQ(output_is_shown(c.text, c.dont_activate_empty), c.shown) << '"' << c.text << "\" " << c.dont_activate_empty;
}

// The rebuild bits come back as they were, nested and through an exception.
TEST(Developer_build_output, TheRebuildFlagsAreRestoredOnEveryWayOut) {
  g_uiRebuildFlags = 0x10;
  {
    Ui_rebuild_scope outer(ui_rebuild::user_interface);
    EXPECT_EQ(g_uiRebuildFlags, 0x12u);
    try {
      Ui_rebuild_scope inner(ui_rebuild::preset);
      EXPECT_EQ(g_uiRebuildFlags, 0x13u);
      throw std::runtime_error("preset failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g_uiRebuildFlags, 0x12u);
  }
  EXPECT_EQ(g_uiRebuildFlags, 0x10u);
  g_uiRebuildFlags = 0;
}
