// The report preview control as a control of repository dialogs under Wine:
// made by the builder's kind 10 from a definition naming the report and the
// template of its sensors, linked to the road. A change of the data a sensor
// reads is the sensor's command: a page back or on, the actual size; a
// hidden control ignores them, and an unknown template binds nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "reports/win/raport_preview_ctrl.h"
#include "reports/win/report_preview_kind.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/temp_folder.h"

namespace {

using kernel::Property_value;
using win_test::pump;

const char* const five_pages =
    "KVREPORT 1\ntitle \"Turns\"\npaper 21000 29700\n"
    "page repeat 5\n text 2000 2000 17000 1000 size 800 \"Page {page} of {pages}\"\nend page\nend report\n";

// The sample's project file is beside its report.
class Sample_document final : public dialog_test::Test_document {
public:
  [[nodiscard]] std::string document_folder() const override { return KAVRA_REPOSITORY_SOURCES; }
};

class Preview_sensors : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "pages", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640,
                               480, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    register_report_preview_kind();
    // the road's start, finish and name turn the pages back, on and to the actual size
    kernel::qType* type = store->GetEntityType("sysTemplate");
    ASSERT_NE(type, nullptr);
    edit([&] {
      kernel::qItem* t = store->create_item(*type, "ReportTurns");
      store->set_property(*t, "Sensors", Property_value(std::string("1=self.Start\n2=self.Name\n3=self.Finish")));
    });
    write_file(folder.file("turns.kvr"), five_pages);
  }
  void TearDown() override {
    page.reset();
    builder.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  void basic_edit(const std::string& statements) {
    edit([&] {
      Store_vm vm(basic->interpreter());
      Store_vm_commander commander(vm);
      commander.execute_ui(statements, nullptr);
    });
  }
  CRaportPreviewCtrl* build(const std::string& sensors_template) {
    Control_definition d;
    d.kind = 10;
    d.id = 77;
    d.left = 4;
    d.top = 4;
    d.right = 600;
    d.bottom = 440;
    d.value_expression = folder.file("turns.kvr");
    d.target_expression = sensors_template;
    builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&host);
    builder->SetOwnerServer(road_item.get());
    builder->SetDocument(&document);
    auto kind = find_builder_kind(10);
    EXPECT_NE(kind, nullptr);
    if (!kind) return nullptr;
    auto* preview = dynamic_cast<CRaportPreviewCtrl*>(kind(d, host, *builder));
    if (!preview) return nullptr;
    preview->link(road_item.get(), 0, 0);
    ::UpdateWindow(preview->m_hWnd);  // the paint reads the sensors
    settle();
    return preview;
  }

  Temp_folder folder{"preview_sensors"};
  Sample_document document;
  CWnd host;
  std::unique_ptr<Dialog_controls_builder> builder;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Preview_sensors, AChangeOfTheDataASensorReadsIsItsCommand) {
  CRaportPreviewCtrl* preview = build("ReportTurns");
  ASSERT_NE(preview, nullptr);
  CReportHelper& helper = preview->GetReportHelper();
  ASSERT_EQ(helper.GetPageCount(), 5);
  EXPECT_EQ(preview->SensorGetExpression(preview_sensor::next_page), "self.Name");
  EXPECT_EQ(helper.GetCurrentPage(), 0) << "reading the sensors is no command";

  // sensor 2: each change of the name turns on a page
  basic_edit("Road.Name = \"Ring road, east\"");
  settle();
  EXPECT_EQ(helper.GetCurrentPage(), 1);
  ::UpdateWindow(preview->m_hWnd);
  basic_edit("Road.Name = \"Ring road, west\"");
  settle();
  EXPECT_EQ(helper.GetCurrentPage(), 2);
  // sensor 1: back a page
  ::UpdateWindow(preview->m_hWnd);
  basic_edit("Road.Start = Road.Start + 1");
  settle();
  EXPECT_EQ(helper.GetCurrentPage(), 1);
  // sensor 3: the actual size after a zoom out
  preview->zoom_out();
  ASSERT_EQ(preview->zoom(), 90);
  ::UpdateWindow(preview->m_hWnd);
  basic_edit("Road.Finish = Road.Finish + 1");
  settle();
  EXPECT_EQ(preview->zoom(), 100);

  // the commands by number: 5 is none, 6 (the properties) not handled here
  EXPECT_TRUE(preview->OnSensor(preview_sensor::next_page));
  EXPECT_EQ(helper.GetCurrentPage(), 2);
  EXPECT_FALSE(preview->OnSensor(preview_sensor::spare));
  EXPECT_EQ(helper.GetCurrentPage(), 2);
  // hidden, the control ignores its commands
  preview->SetState(control_state::hidden);
  EXPECT_FALSE(preview->OnSensor(preview_sensor::next_page));
  EXPECT_EQ(helper.GetCurrentPage(), 2);
}

TEST_F(Preview_sensors, WithoutItsTemplateTheControlShowsTheReportAndHasNoCommands) {
  CRaportPreviewCtrl* preview = build("NoSuchTemplate");
  ASSERT_NE(preview, nullptr);
  EXPECT_EQ(preview->GetReportHelper().GetPageCount(), 5);
  EXPECT_TRUE(preview->SensorGetExpression(preview_sensor::next_page).empty());
  basic_edit("Road.Name = \"Ring road, east\"");
  settle();
  EXPECT_EQ(preview->GetReportHelper().GetCurrentPage(), 0);
}

// The sample's report page over the road: its buttons raise the counts the
// preview's sensors read, so a press turns the page or shows the actual size,
// each press one undoable step.
TEST_F(Preview_sensors, TheSamplesReportPageTurnsThroughItsButtons) {
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectReport");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Report", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 640, 480);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(store->GetQItem("Road"));
  settle();
  auto* preview = dynamic_cast<CRaportPreviewCtrl*>(page->GetControlsBuilder().FindControlByName("Preview"));
  ASSERT_NE(preview, nullptr) << page->last_error();
  CReportHelper& helper = preview->GetReportHelper();
  ASSERT_GE(helper.GetPageCount(), 3) << "the title, the table and the histograms";
  ::UpdateWindow(preview->m_hWnd);
  settle();
  const auto press = [&](long id) {
    ::SendMessageA(::GetDlgItem(page->m_hWnd, static_cast<int>(id)), BM_CLICK, 0, 0);
    pump();
    settle();
    ::UpdateWindow(preview->m_hWnd);
    settle();
  };
  const std::size_t undo_before = thread->store_state->undo_count();
  press(6802);
  EXPECT_EQ(helper.GetCurrentPage(), 1);
  press(6802);
  EXPECT_EQ(helper.GetCurrentPage(), 2);
  press(6801);
  EXPECT_EQ(helper.GetCurrentPage(), 1);
  preview->zoom_out();
  preview->zoom_out();
  ASSERT_EQ(preview->zoom(), 80);
  press(6803);
  EXPECT_EQ(preview->zoom(), 100);
  EXPECT_EQ(store->GetQItem("Road")->get_property_i32("ReportNext"), 2);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 4);
}

}  // namespace
