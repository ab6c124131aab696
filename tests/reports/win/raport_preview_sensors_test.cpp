// The report preview control as a control of repository dialogs under Wine:
// made by the builder's kind 10 from a definition naming the report and the
// template of its sensors, linked to the road. A change of the data a sensor
// reads is the sensor's command: a page back or on, the actual size; a
// hidden control ignores them, and an unknown template binds nothing.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cwchar>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "reports/win/raport_preview_ctrl.h"
#include "reports/win/report_preview_kind.h"
#include "reports/win/report_properties_dialog.h"
#include "support/screen_input.h"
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

// The other thread's view of the modal dialogs: found, read and answered
// with the mouse and keys while the test's thread runs them.
namespace properties_input {

using namespace std::chrono_literals;

bool wait_for(const std::function<bool()>& ready) {
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

std::string text_of(HWND w) {
  char text[256] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

POINT centre_of(HWND w) {
  RECT r{};
  ::GetWindowRect(w, &r);
  return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// The message box over the dialog: its text, answered with Enter.
std::string answer_box(HWND dialog) {
  HWND box = nullptr;
  if (!wait_for([&] {
        box = ::GetLastActivePopup(dialog);
        return box && box != dialog && ::IsWindowVisible(box);
      }))
    return "no box";
  std::string text;
  for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    char name[16] = {};
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "Static" && !text_of(child).empty()) text = text_of(child);
  }
  ::SetForegroundWindow(box);
  kavra_test::press({VK_RETURN});
  wait_for([&] { return !::IsWindow(box); });
  return text;
}

// A field's text replaced by typing.
void retype(HWND dialog, int id, const wchar_t* text) {
  HWND edit = ::GetDlgItem(dialog, id);
  kavra_test::click_screen(centre_of(edit));
  // the click's caret placed first, then all of the text chosen
  std::this_thread::sleep_for(300ms);
  ::SendMessageA(edit, EM_SETSEL, 0, -1);
  kavra_test::type_characters(text);
  const std::string typed(text, text + std::wcslen(text));
  wait_for([&] { return text_of(edit) == typed; });
}

}  // namespace properties_input

// The Properties button raises the count sensor 6 reads: "Report properties"
// opens with the preview's choices, refuses a first page below 1 and a last
// one below the first, and on OK turns text printing on (the character
// paper, its choice kept in the road's TextMode) with pages 2 to 3 previewed.
// Default settings that say text open the report as text.
TEST_F(Preview_sensors, TheSamplesPropertiesButtonEditsTextPrintingAndThePreviewRange) {
  namespace pi = properties_input;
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
  const int pages = helper.GetPageCount();
  ASSERT_GE(pages, 3);
  EXPECT_FALSE(helper.IsTextMode()) << "the defaults print graphics";
  EXPECT_NE(helper.GetPaper(), &preview->text_paper());
  ::UpdateWindow(preview->m_hWnd);
  settle();

  std::vector<std::string> seen;  // what the other thread read, checked here
  std::thread user([&] {
    HWND dialog = nullptr;
    if (!pi::wait_for([&] { return (dialog = ::FindWindowA(nullptr, "Report properties")) && ::IsWindowVisible(dialog); })) {
      seen.push_back("no dialog");
      return;
    }
    const auto checked = [&](int id) { return ::IsDlgButtonChecked(dialog, id) == BST_CHECKED; };
    seen.push_back(std::string("text ") + (checked(CSetPropertiesDlg::text_printing_id) ? "on" : "off"));
    seen.push_back("from " + pi::text_of(::GetDlgItem(dialog, CSetPropertiesDlg::from_id)));
    seen.push_back(std::string(checked(CSetPropertiesDlg::end_of_report_id) ? "end of report" : "to page"));
    seen.push_back("to " + pi::text_of(::GetDlgItem(dialog, CSetPropertiesDlg::to_page_id)) +
                   (::IsWindowEnabled(::GetDlgItem(dialog, CSetPropertiesDlg::to_page_id)) ? " enabled" : " disabled"));
    seen.push_back(std::string("to file ") +
                   (::IsWindowVisible(::GetDlgItem(dialog, CSetPropertiesDlg::printing_to_file_id)) ? "shown" : "hidden"));
    ::SetForegroundWindow(dialog);
    pi::retype(dialog, CSetPropertiesDlg::from_id, L"0");
    kavra_test::click_screen(pi::centre_of(::GetDlgItem(dialog, IDOK)));
    seen.push_back(pi::answer_box(dialog));
    pi::retype(dialog, CSetPropertiesDlg::from_id, L"3");
    kavra_test::click_screen(pi::centre_of(::GetDlgItem(dialog, CSetPropertiesDlg::to_page_choice_id)));
    pi::wait_for([&] { return ::IsWindowEnabled(::GetDlgItem(dialog, CSetPropertiesDlg::to_page_id)) != FALSE; });
    pi::retype(dialog, CSetPropertiesDlg::to_page_id, L"2");
    kavra_test::click_screen(pi::centre_of(::GetDlgItem(dialog, IDOK)));
    seen.push_back(pi::answer_box(dialog));
    pi::retype(dialog, CSetPropertiesDlg::from_id, L"2");
    pi::retype(dialog, CSetPropertiesDlg::to_page_id, L"3");
    kavra_test::click_screen(pi::centre_of(::GetDlgItem(dialog, CSetPropertiesDlg::text_printing_id)));
    pi::wait_for([&] { return checked(CSetPropertiesDlg::text_printing_id); });
    kavra_test::click_screen(pi::centre_of(::GetDlgItem(dialog, IDOK)));
    seen.push_back(pi::wait_for([&] { return !::IsWindow(dialog); }) ? "closed" : "still open");
  });
  ::SendMessageA(::GetDlgItem(page->m_hWnd, 6805), BM_CLICK, 0, 0);
  pump();
  settle();  // sensor 6's command: the dialog, modal, until the other thread closes it
  user.join();
  EXPECT_EQ(seen, (std::vector<std::string>{"text off", "from 1", "end of report", "to 10 disabled", "to file hidden",
                                            "First preview page must be >= 1",
                                            "Last preview page must be greater than or equal first", "closed"}));
  EXPECT_TRUE(helper.IsTextMode());
  EXPECT_EQ(preview->active_paper(), &preview->text_paper());
  EXPECT_EQ(helper.GetPaper(), &preview->text_paper());
  int first = 0, last = 0;
  helper.GetPreviewRangeBounds(first, last);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 2);
  EXPECT_EQ(helper.GetPageState(0), 0);
  EXPECT_EQ(helper.GetPageState(1), 1);
  EXPECT_EQ(helper.GetPageState(3), 0);
  EXPECT_EQ(store->GetQItem("Road")->get_property_str("TextMode"), "1");
  // the table's page as characters: its heading, no picture
  const std::vector<std::string> lines = preview->text_paper().page_lines(1);
  bool heading = false;
  for (const std::string& line : lines) heading = heading || line.find("Ring road: activities") != std::string::npos;
  EXPECT_TRUE(heading);

  // defaults saying text: the report opens in the character paper
  page.reset();
  // (the repository's item, changed as its developer would: writable for the while)
  kernel::qItem* defaults = store->GetQItem("ReportSettings");
  ASSERT_NE(defaults, nullptr);
  kernel::Store_layer& repository = store->layer(defaults->GetId().origin);
  const bool was_read_only = std::exchange(repository.read_only, false);
  bool changed = false;
  edit([&] { changed = store->set_property(*defaults, "TextMode", Property_value(std::int32_t{1})); });
  repository.read_only = was_read_only;
  ASSERT_TRUE(changed);
  page = std::make_unique<CDynPropertyPage>("Report", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 640, 480);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(store->GetQItem("Road"));
  settle();
  preview = dynamic_cast<CRaportPreviewCtrl*>(page->GetControlsBuilder().FindControlByName("Preview"));
  ASSERT_NE(preview, nullptr);
  ::UpdateWindow(preview->m_hWnd);  // the first paint reads the defaults
  settle();
  EXPECT_TRUE(preview->GetReportHelper().IsTextMode());
  EXPECT_EQ(preview->GetReportHelper().GetPaper(), &preview->text_paper());
  EXPECT_EQ(preview->GetReportHelper().GetPageCount(), pages);
}

}  // namespace
