// The item clipboard slots of the system object, called from Basic over the
// sample: an item copied and pasted back, a number ignored, a refusal
// raised as a Basic error with nothing changed.
#include "script/system_objects/item_clipboard_slots.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/object_model/q_item.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vudure/draw_area.h"
#include "platform/vudure/draw_objects.h"
#include "platform/vudure/graphics_manager.h"
#include "platform/vudure/shape_manager.h"
#include "support/main_store_thread.h"
#include "../../platform/kernel/tree_data/sample_project.h"

namespace {

class Item_clipboard_slots : public ::testing::Test {
protected:
  void SetUp() override {
    std::string error;
    store = kernel_test::load_sample_project(error);
    ASSERT_TRUE(store) << error;
    thread = kernel_test::serve_on_this_thread(server, *store);
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    system = kernel::create_system_object();
    ASSERT_TRUE(system);
    add_item_clipboard_system_slots(*system);
    install_system_object(system);
    set_thread_interpreter(&basic->interpreter());
  }
  void TearDown() override {
    set_thread_interpreter(nullptr);
    install_system_object(nullptr);
    basic.reset();
    kernel_test::stop_serving(server);
  }
  basic_value run(const std::string& expression) { return basic->interpreter().Evaluate(expression); }

  std::unique_ptr<kernel::qStore> store;
  kernel::Store_server server;
  qThread* thread = nullptr;
  std::unique_ptr<Basic_sensor_evaluator> basic;
  std::shared_ptr<kernel::iSystem_ext> system;
};

TEST_F(Item_clipboard_slots, CopyPasteAndRefusalsFromBasic) {
  kernel::qCollection* activities = store->GetQItem("Road")->get_collection("Activities");
  const std::int32_t before = activities->GetItemsNo();
  run("system.CopyItem(A11)");
  EXPECT_EQ(run("system.PasteItem(Road.Activities).Name").to_string(), "Site clearing, section 1");
  EXPECT_EQ(activities->GetItemsNo(), before + 1);
  // a whole collection pasted: more than one item gives Nothing
  run("system.CopyItem(Road.Activities)");
  EXPECT_TRUE(run("system.PasteItem(Road.Activities) Is Nothing").to_bool());
  EXPECT_EQ(activities->GetItemsNo(), 2 * (before + 1));
  // no item, no collection: nothing happens
  ASSERT_TRUE(kernel::clipboard_medium().set_data({{"x", {1}}}));
  run("system.CopyItem(5)");
  std::vector<std::uint8_t> held;
  EXPECT_TRUE(kernel::clipboard_medium().get_data("x", held));
  EXPECT_TRUE(run("system.PasteItem(A11) Is Nothing").to_bool());
  // a repository's item is not cut: the reason comes as a Basic error
  try {
    run("system.CutItem(ActivitiesGantt)");
    ADD_FAILURE() << "no error";
  } catch (const basic_exeption& e) {
    EXPECT_NE(std::string(e.what()).find("repository"), std::string::npos) << e.what();
  }
  EXPECT_NE(store->GetQItem("ActivitiesGantt"), nullptr);
}

}  // namespace

namespace {

// "SelectAllInFocusedArea" selects every shape of the drawing area that has
// the focus and leaves the others alone; with no area focused it does nothing.
TEST_F(Item_clipboard_slots, SelectAllSelectsEveryShapeOfTheFocusedAreaOnly) {
  CGraphicsManager graphics;
  CEntityShapeManager manager;
  std::vector<std::unique_ptr<CRectShape>> shapes;
  for (int i = 0; i < 3; ++i) {
    shapes.push_back(std::make_unique<CRectShape>());
    shapes.back()->SetRect({i * 1000, 0, i * 1000 + 500, 500});
    manager.AddShape(shapes.back().get(), 1);
  }
  CDrawArea focused{&graphics}, other{&graphics};
  for (CDrawArea* area : {&focused, &other}) {
    area->SetDensity(254);
    area->SetPhysicalRect({0, 0, 400, 300});
    area->SetLogDrawingRect({0, 0, 1000, 1000});  // the third shape lies beyond it
    area->SetShapeManager(&manager);
  }
  run("system.SelectAllInFocusedArea()");
  EXPECT_EQ(focused.GetSelectionCount(), 0u) << "no area has the focus";
  focused.SetFocused(true);
  run("system.SelectAllInFocusedArea()");
  EXPECT_EQ(focused.GetSelectionCount(), 3u);
  EXPECT_EQ(other.GetSelectionCount(), 0u);
  run("system.SelectAllInFocusedArea()");
  EXPECT_EQ(focused.GetSelectionCount(), 3u) << "a shape is selected once";
}

// A contract stub from Basic: appended after the type item's invariants, never
// before them; a type item without invariants, an unknown type and a type item
// of a repository (its edit right not held, nor given) change nothing.
TEST(Invariant_stub, AppendedToTheTypeItemsInvariantsWhenItMayBeEdited) {
  kernel::qStore store;
  kernel::Store_layer base;
  base.name = "base.vsr";
  const std::uint32_t repository = store.add_layer(base);
  auto& r = store.resources();
  kernel::qType* types = r.add_type(3, "sysEntityType", "", 0);
  types->add_property({"TypeName", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
  types->add_property({"Invariants", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
  kernel::qType* bare = r.add_type(4, "sysBareType", "", 0);
  bare->add_property({"TypeName", kernel::Property_kind::string, kernel::Property_value(std::string()), ""});
  std::int32_t id = 10;
  for (const char* name : {"Task", "Crew", "Plain"}) ASSERT_NE(r.add_type(id++, name, "", 0), nullptr);
  kernel::qItem* task = store.create_item(*types, "TaskType");
  store.set_property(*task, "TypeName", kernel::Property_value(std::string("Task")));
  store.set_property(*task, "Invariants", kernel::Property_value(std::string("inv: self.Duration >= 0")));
  kernel::qItem* crew = store.create_item(*types, "CrewType", repository);
  ASSERT_NE(crew, nullptr);
  store.set_property(*crew, "TypeName", kernel::Property_value(std::string("Crew")));
  store.layer(repository).read_only = true;
  kernel::Store_server server;
  kernel_test::serve_on_this_thread(server, store);
  Basic_sensor_evaluator basic(store);
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  add_item_clipboard_system_slots(*system);
  install_system_object(system);
  set_thread_interpreter(&basic.interpreter());

  EXPECT_TRUE(ensure_item_editable(*task));
  EXPECT_FALSE(ensure_item_editable(*crew)) << "a repository's item";
  (void)basic.interpreter().Evaluate("system.AddInvariantStub(\"Task\", \"Start\")");
  EXPECT_EQ(task->get_property_str("Invariants"),
            "inv: self.Duration >= 0\n\ncontext Task::Start()\npre:  'TO DO: type precondition here\n"
            "post: 'TO DO: type postcondition here\n\n");
  (void)basic.interpreter().Evaluate("system.AddInvariantStub(\"Crew\", \"Start\")");
  EXPECT_EQ(crew->get_property_str("Invariants"), "");
  (void)basic.interpreter().Evaluate("system.AddInvariantStub(\"Plain\", \"Start\")");
  (void)basic.interpreter().Evaluate("system.AddInvariantStub(\"Nothing\", \"Start\")");
  (void)basic.interpreter().Evaluate("system.TouchAccountType(5)");

  set_thread_interpreter(nullptr);
  install_system_object(nullptr);
  kernel_test::stop_serving(server);
}

}  // namespace
