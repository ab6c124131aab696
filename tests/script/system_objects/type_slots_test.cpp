// The expression type slots of the system object, called from Basic over the
// sample: its calendar box and the name field inside it, texts that name no
// type, and no current store.
#include "script/system_objects/type_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "support/main_store_thread.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

class Type_slots : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    system = kernel::create_system_object();
    ASSERT_TRUE(system);
    add_type_system_slots(*system, [this] { return current; });
    install_system_object(system);
    set_thread_interpreter(&basic->interpreter());
    current = store.get();
  }
  void TearDown() override {
    set_thread_interpreter(nullptr);
    install_system_object(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  basic_value run(const std::string& expression) { return basic->interpreter().Evaluate(expression); }
  int id_of(const char* type) const { return store->GetEntityType(type)->GetId(); }

  std::unique_ptr<kernel::qStore> store;
  kernel::qStore* current = nullptr;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::shared_ptr<kernel::iSystem_ext> system;
};

TEST_F(Type_slots, AControlsTextsResolveOverItsParent) {
  const int calendar = id_of("Calendar"), activity = id_of("Activity");
  struct Case {
    std::string call;
    int expected;
  };
  for (const Case& c : {
           Case{"DC_CalendarBox, 1, -1", calendar},   // System.AllInstances("Calendar")(1)
           Case{"DC_CalendarBox, 2, " + std::to_string(activity), activity},  // self
           Case{"DC_CalendarBox, 2, -1", -3},         // self without a type: unknown
           Case{"DC_CalendarBox, 3, -1", -1},         // Settings: the sample has no settings type
           Case{"DC_CalendarName, 1, -1", calendar},  // self is the box's calendar
           Case{"DC_CalendarName, 2, -1", -1},        // the box's DestData has no type
           Case{"DC_CalendarName, 2, " + std::to_string(activity), -3},  // self.Name: a member
           Case{"DC_CalendarName, 3, -1", -1},        // no StateExpr
           Case{"DC_CalendarName, 7, -1", -1},        // no such text
           Case{"5, 1, -1", -1},                      // no control
           Case{"DC_CalendarName, 1, -1, \"WorkDays\"", calendar},  // a property of the calendar
           Case{"DC_CalendarName, 1, -1, \"Holidays\"", calendar},
           Case{"DC_CalendarName, 1, -1, \"Start\"", -1},           // none of the calendar's
           Case{"DC_CalendarName, 2, " + std::to_string(activity) + ", \"Start\"", -3},  // no type: kept
       }) {
    EXPECT_EQ(run("system.ResolveControlExpressionType(" + c.call + ")").to_int(), c.expected) << c.call;
  }
}

TEST_F(Type_slots, AnExpressionOnANamedTypeGivesTheTypeItYields) {
  EXPECT_EQ(run("system.ResolveExpressionType(\"Activity\", \"self\").Name").to_string(), "Activity");
  EXPECT_EQ(run("system.ResolveExpressionType(\"activity\", \"x = self\").Id").to_int(), id_of("Activity"));
  EXPECT_EQ(run("system.ResolveExpressionType(\"Activity\", \"System.AllInstances(\"\"Location\"\")(1)\").Name")
                .to_string(),
            "Location");
  for (const char* empty : {
           "system.ResolveExpressionType(\"NoSuchType\", \"self\")",   // the named type
           "system.ResolveExpressionType(\"Activity\", \"self.Name\")",  // a member: unknown
           "system.ResolveExpressionType(\"Activity\", \"self +\")",     // a failure
           "system.ResolveExpressionType(\"Activity\", \"System.AllInstances(\"\"Nope\"\")(1)\")",
           "system.ResolveExpressionType(\"Activity\", \"\")",
       }) {
    EXPECT_TRUE(run(std::string("IsEmpty(") + empty + ")").to_bool()) << empty;
  }
}

// A grid's stored definition answers its figures; an id the storage does not
// know yet gets a new definition, made once and kept.
TEST_F(Type_slots, AGridTypeDefinitionIsFoundOrMadeOnce) {
  const kernel::qItem* resources = store->GetQItem("ResourceGrid");
  ASSERT_NE(resources, nullptr);
  const std::string stored = "system.GetGridTypeDefinition(" + std::to_string(resources->GetId().number) + ")";
  EXPECT_EQ(run(stored + ".Id").to_int(), static_cast<int>(resources->GetId().number));
  EXPECT_GT(run(stored + ".Columns").to_int(), 0);
  EXPECT_EQ(run(stored + ".Columns").to_int(),
            store->ui_storage().grid_type_def_for(*resources).column_count()) << "the bound one";
  const kernel::CUIStorage& ui = store->ui_storage();
  ASSERT_EQ(ui.findGridTypeDef(8250, ""), nullptr);
  EXPECT_EQ(run("system.GetGridTypeDefinition(8250).Id").to_int(), 8250);
  const kernel::CGridTypeDef* made = ui.findGridTypeDef(8250, "");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(run("system.GetGridTypeDefinition(8250).Columns").to_int(), 0);
  EXPECT_FALSE(run("system.GetGridTypeDefinition(8250).Working").to_bool());
  EXPECT_EQ(ui.findGridTypeDef(8250, ""), made) << "made once";
}

TEST_F(Type_slots, WithoutAStoreTheSlotsAnswerNothing) {
  current = nullptr;
  EXPECT_TRUE(run("IsEmpty(system.GetGridTypeDefinition(8250))").to_bool());
  EXPECT_EQ(run("system.ResolveControlExpressionType(DC_CalendarName, 1, -1)").to_int(), 0);
  EXPECT_TRUE(run("IsEmpty(system.ResolveExpressionType(\"Activity\", \"self\"))").to_bool());
}

}  // namespace
