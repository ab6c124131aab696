// Which types the texts of a built page's controls yield, asked from Basic
// through the system object: the controls are those the activity's page was
// made from, with two a project layer adds, one over the other's data.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/page_basic_commands.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "script/system_objects/type_slots.h"
#include "support/message_pump.h"
#include "support/served_services.h"

namespace {

class Page_control_types : public dialog_test::Served_services {
protected:
  void before_services() override {
    // the calendar box and, over its data, the calendar's name
    kernel::CControlDef box;
    box.id = 5190;
    box.kind = 0;  // a static
    box.x = 12, box.y = 270, box.width = 100, box.height = 14;
    box.name = "CalendarBox";
    box.value_expression = "System.AllInstances(\"Calendar\")(1)";
    box.target_expression = "self";
    kernel::CControlDef name = box;
    name.id = 5191;
    name.x = 120;
    name.name = "CalendarName";
    name.master_id = 5190;
    name.value_expression = "self";
    name.target_expression = "self.Name";
    store->ui_storage().add_extra_control(5001, box, 0);
    store->ui_storage().add_extra_control(5001, name, 0);
  }
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    install_dynamic_page_lookup();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                               480, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    page = std::make_unique<CDynPropertyPage>("Activity", "Target");
    page->SetDocument(&document);
    page->SetCreatorFlags(page_creator::entity_sheet);
    ASSERT_TRUE(page->CreatePage(&host));
    page->MoveWindow(0, 0, 600, 420);
    page->ShowWindow(SW_SHOW);
    page->ShowItem(store->GetQItem("A11"));
    viz_sensor_controller.on_idle();
    win_test::pump();
    system = kernel::create_system_object();
    add_type_system_slots(*system, [this] { return store.get(); });
    install_system_object(system);
    set_thread_interpreter(&basic->interpreter());
    basic->interpreter().register_script_type("ShownPage", make_page_basic_object(*page, "Activity"));
  }
  void TearDown() override {
    install_system_object(nullptr);
    page.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  int run(const std::string& expression) { return basic->interpreter().Evaluate(expression).to_int(); }
  int id_of(const char* type) const { return store->GetEntityType(type)->GetId(); }

  dialog_test::Test_document document;
  CWnd host;
  std::unique_ptr<CDynPropertyPage> page;
  std::shared_ptr<kernel::iSystem_ext> system;
};

TEST_F(Page_control_types, ThePagesControlsGiveTheTypesTheirTextsYieldOverTheirMasters) {
  ASSERT_EQ(page->GetDefinitionId(), 5001);
  ASSERT_NE(page->GetControlsBuilder().FindControlByName("CalendarName"), nullptr) << "the layer's controls are built";
  const int calendar = id_of("Calendar"), activity = id_of("Activity");
  struct Case {
    std::string call;
    int expected;
  };
  const auto control = [](const char* name) { return std::string("ShownPage.GetControl(\"") + name + "\"), "; };
  for (const Case& c : {
           Case{control("CalendarBox") + "1, -1", calendar},
           Case{control("CalendarName") + "1, -1", calendar},       // SELF is the box's calendar
           Case{control("CalendarName") + "2, " + std::to_string(activity), -3},  // self.Name: a member
           Case{control("CalendarName") + "2, -1", -1},              // the box's target has no type
           Case{control("CalendarName") + "3, -1", -1},              // no state text
           Case{control("CalendarName") + "1, -1, \"WorkDays\"", calendar},
           Case{control("CalendarName") + "1, -1, \"Start\"", -1},   // no property of a calendar
           Case{control("NameEdit") + "1, " + std::to_string(activity), -3},  // the page's own: self.Name
           Case{control("CodeEdit") + "4, " + std::to_string(activity), -1},  // no such text
       }) {
    EXPECT_EQ(run("system.ResolveControlExpressionType(" + c.call + ")"), c.expected) << c.call;
  }
  // a control whose page made its controls anew from nothing gives -1
  const basic_value kept = basic->interpreter().Evaluate("ShownPage.GetControl(\"CalendarBox\")");
  ASSERT_TRUE(kept.is_object());
  basic->interpreter().register_script_type("KeptControl", kept.object());
  page->GetControlsBuilder().DestroyControls();
  EXPECT_EQ(run("system.ResolveControlExpressionType(KeptControl, 1, -1)"), -1);
}

}  // namespace
