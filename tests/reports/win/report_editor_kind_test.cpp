// The report layout editor as a control of repository dialogs under Wine:
// made by the builder's kind 55 over the report file its value expression
// names, its mode from flag 0x200; the sample's page of it driven with the
// real mouse and keys, and the report file it saves.
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "dialogs/control_definition.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/entity_property_sheet.h"
#include "platform/kernel/object_model/q_store.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "reports/win/report_cells_page.h"
#include "reports/win/report_editor_ctrl.h"
#include "support/message_pump.h"
#include "support/screen_input.h"
#include "support/served_services.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;
using win_test::pump;

const char* const two_pages =
    "KVREPORT 1\ntitle \"Layout\"\npaper 21000 29700\n"
    "page\n text 2000 2000 9000 1500 size 800 \"First\"\n frame 2000 6000 8000 4000\nend page\n"
    "page\n text 2000 2000 9000 1500 size 800 \"Second\"\nend page\nend report\n";

// The project's file is in the test's folder, with its report beside it.
class Folder_document final : public dialog_test::Test_document {
public:
  std::string folder;
  [[nodiscard]] std::string document_folder() const override { return folder; }
};

class Report_editor_kind : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    document.folder = folder.path().string();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "layout", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 660,
                               520, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    register_report_editor_kind();
    write_file(folder.file("two.kvr"), two_pages);
  }
  void TearDown() override {
    page.reset();
    builder.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  CReportEditorCtrl* build(std::uint32_t flags, const std::string& file) {
    Control_definition d;
    d.kind = 55;
    d.id = 78;
    d.left = 4;
    d.top = 4;
    d.right = 640;
    d.bottom = 480;
    d.flags = flags;
    d.value_expression = file;
    builder = std::make_unique<Dialog_controls_builder>();
    builder->SetParentWindow(&host);
    builder->SetDocument(&document);
    auto kind = find_builder_kind(55);
    EXPECT_NE(kind, nullptr);
    if (!kind) return nullptr;
    EXPECT_EQ(kind(d, host, *builder), nullptr) << "no common properties, not linked";
    return dynamic_cast<CReportEditorCtrl*>(builder->FindControlWindow(78));
  }
  // Runs the user's input on another thread while this one pumps.
  void as_user(const std::function<void()>& input) {
    std::atomic<bool> done{false};
    std::thread user([&] {
      input();
      std::this_thread::sleep_for(200ms);
      done = true;
    });
    while (!done) {
      pump();
      std::this_thread::sleep_for(10ms);
    }
    user.join();
    pump();
  }

  Temp_folder folder{"report_editor_kind"};
  Folder_document document;
  CWnd host;
  std::unique_ptr<Dialog_controls_builder> builder;
  std::unique_ptr<CDynPropertyPage> page;
};

TEST_F(Report_editor_kind, TheDefinitionGivesTheFileAndTheMode) {
  struct Case {
    std::uint32_t flags;
    int mode;
  };
  for (const Case c : {Case{0, 3}, Case{0x200, 2}, Case{0x1200, 2}, Case{0x100, 3}}) {
    CReportEditorCtrl* editor = build(c.flags, "two.kvr");  // beside the document's file
    ASSERT_NE(editor, nullptr) << c.flags;
    EXPECT_EQ(editor->GetUIMode(), c.mode) << c.flags;
    EXPECT_EQ(editor->document(), &document);
    EXPECT_EQ(std::filesystem::path(editor->file()), std::filesystem::path(folder.file("two.kvr")));
    EXPECT_EQ(editor->editor().page_count(), 2);
    EXPECT_NE(::GetWindowLongA(editor->m_hWnd, GWL_STYLE) & WS_BORDER, 0);
    EXPECT_EQ(::GetParent(editor->m_hWnd), host.m_hWnd);
    EXPECT_TRUE(builder->build_problems().empty());
  }
}

TEST_F(Report_editor_kind, AReportThatCannotBeReadMakesNoControlAndIsAProblem) {
  write_file(folder.file("empty.kvr"), "KVREPORT 1\ntitle \"None\"\npaper 21000 29700\nend report\n");
  for (const std::string file : {"missing.kvr", "empty.kvr", ""}) {
    EXPECT_EQ(build(0, file), nullptr) << file;
    EXPECT_EQ(::GetWindow(host.m_hWnd, GW_CHILD), nullptr) << file;
    ASSERT_EQ(builder->build_problems().size(), 1u) << file;
    EXPECT_EQ(builder->build_problems()[0].rfind("control 78: ", 0), 0u) << builder->build_problems()[0];
  }
}

// The sample's page over a copy of its report: a drag on a cell selects and
// moves it, Ctrl+S writes the file; going then asks nothing.
TEST_F(Report_editor_kind, TheSamplesLayoutPageMovesACellWithTheMouseAndSavesIt) {
  std::filesystem::copy_file(KAVRA_SAMPLE_REPORT, folder.file("sample.kvr"));
  const kernel::CDialogDef* definition = store->ui_storage().GetDialogDef("ProjectReportLayout");
  ASSERT_NE(definition, nullptr);
  page = std::make_unique<CDynPropertyPage>("Report layout", "Target");
  page->SetDocument(&document);
  page->SetDefinitionId(definition->id);
  ASSERT_TRUE(page->CreatePage(&host));
  page->MoveWindow(0, 0, 640, 480);
  page->ShowWindow(SW_SHOW);
  page->ShowItem(store->GetQItem("Road"));
  pump();
  auto* editor = dynamic_cast<CReportEditorCtrl*>(page->GetControlsBuilder().FindControlWindow(6806));
  ASSERT_NE(editor, nullptr) << page->last_error();
  EXPECT_EQ(editor->GetUIMode(), 3);
  Report_layout_editor& e = editor->editor();
  ASSERT_GE(e.page_count(), 1);
  ASSERT_FALSE(e.cells().empty());
  ::UpdateWindow(editor->m_hWnd);
  // the first page's first cell that its own centre hits
  const auto centre_hits = [&](int c) {
    const rp::Rect& r = e.cells()[static_cast<std::size_t>(c)].rect;
    return r.width >= 1000 && r.height >= 500 && e.hit_on(0, r.left + r.width / 2, r.top + r.height / 2).cell == c;
  };
  int cell = 0;
  while (cell < static_cast<int>(e.cells().size()) && !centre_hits(cell)) ++cell;
  ASSERT_LT(cell, static_cast<int>(e.cells().size()));
  const rp::Rect start = e.cells()[static_cast<std::size_t>(cell)].rect;
  POINT centre = editor->to_window_on(0, start.left + start.width / 2, start.top + start.height / 2);
  ::ClientToScreen(editor->m_hWnd, &centre);
  ::SetForegroundWindow(host.m_hWnd);
  // the point is on the editor's pane of pages
  ASSERT_EQ(::WindowFromPoint(centre), editor->active_pane()->m_hWnd) << centre.x << "," << centre.y;
  EXPECT_EQ(::GetParent(editor->active_pane()->m_hWnd), editor->m_hWnd);
  as_user([&] {
    kavra_test::drag_screen(centre, {{centre.x + 8, centre.y + 6}}, {centre.x + 16, centre.y + 12});
  });
  const rp::Rect moved = e.cells()[static_cast<std::size_t>(cell)].rect;
  const double scale = editor->scale();
  EXPECT_TRUE(e.is_selected_on(0, cell)) << e.selected_count() << " selected; cell " << cell;
  EXPECT_EQ(e.selected_count(), 1);
  EXPECT_NEAR(moved.left - start.left, 16 / scale, 2 / scale);
  EXPECT_NEAR(moved.top - start.top, 12 / scale, 2 / scale);
  EXPECT_EQ(moved.width, start.width);
  EXPECT_TRUE(e.changed());
  rp::CReport on_disk;
  std::string error;
  ASSERT_EQ(on_disk.LoadReport(folder.file("sample.kvr"), error), 1) << error;
  EXPECT_EQ(on_disk.pages[0].cells[static_cast<std::size_t>(cell)].rect, start) << "not saved yet";

  as_user([] { kavra_test::press({VK_CONTROL, 'S'}); });
  EXPECT_FALSE(e.changed());
  ASSERT_EQ(on_disk.LoadReport(folder.file("sample.kvr"), error), 1) << error;
  EXPECT_EQ(on_disk.pages[0].cells[static_cast<std::size_t>(cell)].rect, moved);
  page.reset();  // saved: no question
}

// Going with a change not saved asks, alone or with the page's window; No
// leaves the file as it was, Yes saves.
TEST_F(Report_editor_kind, GoingWithChangesNotSavedAsksFirst) {
  for (const int answer : {IDNO, IDYES}) {
    CReportEditorCtrl* editor = build(0, "two.kvr");
    ASSERT_NE(editor, nullptr);
    Report_layout_editor& e = editor->editor();
    e.select_all();
    ASSERT_TRUE(e.nudge(100, 0));
    const rp::Rect moved = e.cells()[0].rect;
    std::string question;
    std::thread user([&] {
      HWND box = nullptr;
      const auto end = std::chrono::steady_clock::now() + 10s;
      while (!(box = ::FindWindowA(nullptr, "Report Layout")) && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(20ms);
      if (!box) return;
      char text[128] = {};
      for (HWND child = ::GetWindow(box, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        char name[16] = {};
        ::GetClassNameA(child, name, sizeof name);
        if (std::string(name) == "Static" && ::GetWindowTextA(child, text, sizeof text) > 0) question = text;
      }
      ::PostMessageA(box, WM_COMMAND, static_cast<WPARAM>(answer), 0);
    });
    if (answer == IDNO)
      builder.reset();  // the control and its window go
    else
      ::DestroyWindow(host.m_hWnd);  // the page's window goes, the control's with it
    user.join();
    EXPECT_EQ(question, "Save the changes to the report's layout?");
    rp::CReport on_disk;
    std::string error;
    ASSERT_EQ(on_disk.LoadReport(folder.file("two.kvr"), error), 1) << error;
    if (answer == IDNO)
      EXPECT_NE(on_disk.pages[0].cells[0].rect, moved);
    else
      EXPECT_EQ(on_disk.pages[0].cells[0].rect, moved);
  }
}

// The program's property sheet, in a frame of its own: the layout's
// "Properties" puts the page of its selected cells in it, as the program's
// handler does.
CEntityPropertySheet* cells_sheet = nullptr;
bool show_cells_on_sheet(HWND window) {
  return cells_sheet && CReportLayoutCtrl::show_cells_page(window, *cells_sheet);
}

// "Properties" of a cell's context menu, with the real mouse and keys, shows
// the selected cells in the program's property sheet: its page's fields
// show the cell's place and follow a click on another cell; a value typed
// into the sheet's field with Enter moves the cell (one undo step); when the
// layout goes, so does its page, and the sheet shows none.
TEST_F(Report_editor_kind, TheSheetShowsTheSelectedCellsAndMovesThem) {
  CReportEditorCtrl* editor = build(0, "two.kvr");
  ASSERT_NE(editor, nullptr);
  Multi_tab_ctrl_info info;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "sheet", WS_OVERLAPPEDWINDOW | WS_VISIBLE, RECT{680, 0, 980, 480}));
  cells_sheet = new CEntityPropertySheet(info, &document, 0xE903);
  ASSERT_TRUE(cells_sheet->Create(frame, 0xE903, "Properties"));
  cells_sheet->SetWindowPos(nullptr, 0, 0, 280, 420, SWP_NOZORDER);
  cells_sheet->ShowWindow(SW_SHOW);
  CReportLayoutCtrl::SetPropertiesHandler(&show_cells_on_sheet);
  Report_layout_editor& e = editor->editor();
  const auto centre = [&](int cell) {
    const rp::Rect& r = e.cells()[static_cast<std::size_t>(cell)].rect;
    POINT p = editor->to_window_on(0, r.left + r.width / 2, r.top + r.height / 2);
    ::ClientToScreen(editor->m_hWnd, &p);
    return p;
  };
  const auto text_of = [](CFitTextEdit* field) { return field ? field->WindowText() : std::string("(none)"); };
  pump();
  ::SetForegroundWindow(host.m_hWnd);
  as_user([&] {
    kavra_test::right_click_screen(centre(0));
    std::this_thread::sleep_for(300ms);
    kavra_test::press({VK_DOWN});
    kavra_test::press({VK_RETURN});
  });
  CReportCellsPage* page = editor->cells_page();
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(cells_sheet->OutsidePage(), page);
  EXPECT_EQ(cells_sheet->GetTabCtrl().GetPage(cells_sheet->GetTabCtrl().GetActiveIndex()), page);
  ASSERT_TRUE(page->m_hWnd && ::IsWindowVisible(page->m_hWnd));
  EXPECT_EQ(e.selection_on(0), std::vector<int>{0});
  EXPECT_EQ(text_of(page->field(Layout_selection_server::left)), "2000");
  EXPECT_EQ(text_of(page->field(Layout_selection_server::text)), "First");

  // another cell clicked: the sheet follows
  as_user([&] { kavra_test::click_screen(centre(1)); });
  EXPECT_EQ(e.selection_on(0), std::vector<int>{1});
  EXPECT_EQ(text_of(page->field(Layout_selection_server::top)), "6000");
  EXPECT_FALSE(::IsWindowEnabled(page->field(Layout_selection_server::text)->m_hWnd)) << "a frame has no text";

  // typed into the sheet's field
  CFitTextEdit* top = page->field(Layout_selection_server::top);
  RECT field{};
  ::GetWindowRect(top->m_hWnd, &field);
  as_user([&] {
    kavra_test::click_screen({(field.left + field.right) / 2, (field.top + field.bottom) / 2});
    kavra_test::press({VK_CONTROL, 'A'});
    kavra_test::press({VK_END});
    for (int i = 0; i < 6; ++i) kavra_test::press({VK_BACK});
    kavra_test::type_characters(L"7000");
    kavra_test::press({VK_RETURN});
  });
  EXPECT_EQ(e.cells()[1].rect.top, 7000);
  EXPECT_EQ(e.cells()[1].rect.left, 2000);
  EXPECT_TRUE(e.changed());
  ASSERT_TRUE(e.can_undo());
  e.undo();
  EXPECT_EQ(e.cells()[1].rect.top, 6000);

  // the layout goes: its page leaves the sheet
  e.mark_saved();
  builder.reset();
  pump();
  EXPECT_EQ(cells_sheet->OutsidePage(), nullptr);
  EXPECT_EQ(cells_sheet->GetTabCtrl().GetPageCount(), 0);
  CReportLayoutCtrl::SetPropertiesHandler(nullptr);
  frame->DestroyWindow();
  cells_sheet = nullptr;
}

}  // namespace
