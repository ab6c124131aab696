// Repository dialogs under Wine, run from Basic through the system object:
// the standard buttons, Enter and Esc end a modal dialog, what it committed
// stays or is taken back, a modeless dialog goes away by itself, and bad
// definitions give a clear error or a working dialog; pictures of the
// sample's activity page and dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION

#include "common/controls/win/popup_pickers.h"
#include "common/controls/colour_palette.h"
#include "common/controls/win/picture_control.h"
#include "controls/edit/win/colour_combo.h"
#include "controls/edit/win/date_combo.h"
#include "controls/pickers/win/colour_field.h"
#include "controls/pickers/win/combo_box_ctrl.h"
#include "controls/pickers/win/sheet_date_edit.h"
#include "controls/edit/win/edit_box.h"
#include "controls/edit/win/edit_text_ctrl.h"
#include "controls/edit/win/static_control.h"
#include "controls/edit/win/windowless_statics.h"
#include "dialogs/win/builder_kinds.h"
#include "dialogs/control_definition.h"
#include "dialogs/win/dialog_entry_points.h"
#include "dialogs/win/dialog_controls_builder.h"
#include "dialogs/win/entity_modal_sheet.h"
#include "dialogs/win/user_dialog_controls.h"
#include "grids/entity/win/entity_grid_control.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "platform/kernel/basic/basic_quote.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/object_model/ui_storage.h"
#include "platform/kernel/threads/q_thread.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/viz_os/file_names.h"
#include "platform/viz_os/process_point.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vqprp/win/user_dialog.h"
#include "script/system_objects/picture_slots.h"
#include "script/system_objects/sheet_slots.h"
#include "script/system_objects/type_slots.h"
#include "platform/kernel/presentation/sheet_handles.h"
#include "spreadsheet/grid/win/spreadsheet_grid.h"
#include "support/screen_input.h"
#include "platform/kernel/binding/fit_codes.h"
#include "script/system_objects/win/dialog_slots.h"
#include "support/answered_boxes.h"
#include "support/message_pump.h"
#include "support/timed_steps.h"
#include "support/served_services.h"
#include "support/temp_folder.h"
#include "support/window_pixels.h"
#include "support/window_png.h"

namespace {

CWinApp g_app{"UserDialogTest"};  // the modal loop offers messages to the dialog through it

class Test_document : public dialog_test::Test_document {
public:
  bool ShowItem(kernel::qItem& item) override {
    shown.push_back(item.GetName());
    return true;
  }
  std::vector<std::string> shown;  // the items the document was asked to show
};

// Acts on the first visible dialog of the thread once it shows.
struct Dialog_script {
  std::function<void(HWND)> act;
  HWND seen = nullptr;
  int ticks = 0;
};
Dialog_script* g_script = nullptr;

BOOL CALLBACK find_dialog(HWND hwnd, LPARAM out) {
  char name[16]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != "#32770" || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK on_tick(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!g_script || !dialog) {
    if (g_script && ++g_script->ticks > 300) ::KillTimer(nullptr, id);
    return;
  }
  ::KillTimer(nullptr, id);
  g_script->seen = dialog;
  g_script->act(dialog);
}

template <class Run>
auto with_dialog(Dialog_script& script, Run run) {
  g_script = &script;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_tick);
  auto result = run();
  ::KillTimer(nullptr, timer);
  g_script = nullptr;
  return result;
}

// The program's loop: the thread's windows filter a message before it is dispatched.
void pump_as_the_program() {
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (g_app.PreTranslateMessage(&msg)) continue;
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

void post_key(HWND dialog, WPARAM key) {
  HWND target = ::GetFocus();
  if (!target || (target != dialog && !::IsChild(dialog, target))) target = dialog;
  ::PostMessageA(target, WM_KEYDOWN, key, 1);
  ::PostMessageA(target, WM_KEYUP, key, 0xC0000001);
}

class User_dialogs : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    system = kernel::create_system_object();
    ASSERT_TRUE(system);
    Dialog_slot_host host;
    host.current_document = [this]() -> iStore_document* { return &document; };
    host.set_document_mode = [this](int mode) { modes.push_back(mode); };
    host.goto_item = [this](CFitServer* item, bool first_page, bool new_view, bool skip_hook) {
      auto* shown = dynamic_cast<CEntityDocItem*>(item);
      gotos.push_back({shown && shown->GetQItem() ? shown->GetQItem()->GetName() : "", first_page, new_view, skip_hook});
      return true;
    };
    // the program's document runs the modal dialogs; unrouted, the slot's own run
    host.run_dialog = [this](const std::string& name, const std::string& caption, CFitServer* item, bool resizable,
                             bool maximized, int options) {
      return routed ? routed(name, caption, item, resizable, maximized, options)
                    : run_developer_dialog(document, name, caption, item, resizable, maximized, options);
    };
    add_dialog_system_slots(*system, std::move(host));
    add_sheet_system_slots(*system);
    vm().SetValue("web_domodal_return", basic_value::from_int(-99));
    vm().SetValue("Left", basic_value::from_int(0));
  }
  void TearDown() override {
    close_user_dialogs_of_document(&document);
    win_test::pump();
    Served_services::TearDown();
  }
  Viz_interpreter& vm() { return basic->interpreter(); }
  std::function<int(const std::string&, const std::string&, CFitServer*, bool, bool, int)> routed;
  std::string code_of(const char* name) { return store->GetQItem(name)->get_property_str("Code"); }
  // A dialog whose leaving counts in Left and writes the activity's code.
  void put_dialog(const char* name, std::vector<kernel::CControlDef> controls = {}) {
    kernel::CDialogDef d;
    d.id = 7000 + static_cast<int>(store->ui_storage().of_layer(0).size());
    d.name = name;
    d.width = 300;
    d.height = 120;
    d.presentation_code = "_ppPageKillActive = " +
                          basic_quote_string_literal("Left = Left + 1\nself.Code = \"left\"");
    d.controls = std::move(controls);
    std::string why;
    ASSERT_TRUE(store->ui_storage().put(std::move(d), &why)) << why;
  }
  int run_modal(const std::string& basic_code, Dialog_script& script) {
    return with_dialog(script, [&] { return static_cast<int>(vm().Evaluate(basic_code).to_int()); });
  }

  Test_document document;
  std::shared_ptr<kernel::iSystem_ext> system;
  std::vector<int> modes;  // what SetCurrentDocumentMode asked of the program
  struct Goto {
    std::string item;
    bool first_page, new_view, skip_hook;
    bool operator==(const Goto&) const = default;
  };
  std::vector<Goto> gotos;  // what GotoItem asked of the program
};

TEST_F(User_dialogs, TheBundledActivityDialogsCarryTheirControlsByKind) {
  const kernel::CDialogDef* page = store->ui_storage().GetDialogDef("ActivityPage");
  ASSERT_NE(page, nullptr);
  std::vector<int> kinds;
  for (const kernel::CControlDef& c : page->controls) kinds.push_back(c.kind);
  EXPECT_EQ(kinds, (std::vector<int>{7, 0, 1, 0, 1, 0, 6, 0, 15, 0, 15, 52, 5, 20, 1, 0, 43, 53}));
  const kernel::CDialogDef* colour = store->ui_storage().GetDialogDef("ActivityColour");
  ASSERT_NE(colour, nullptr);
  ASSERT_EQ(colour->controls.size(), 2u);
  EXPECT_EQ(colour->controls[1].kind, 44);
  EXPECT_NE(store->ui_storage().GetDialogDef("ActivityDialog"), nullptr);
  EXPECT_NE(store->ui_storage().GetDialogDef("ActivityNotes"), nullptr);
  EXPECT_NE(store->ui_storage().GetDialogDef("ProjectSummary"), nullptr);
}

// Code run while a modal repository dialog is open reaches its controls by
// name, as a page's: each answers which type its texts yield over the
// records the dialog was built from. No control of the name, no dialog
// open: nothing is found.
TEST_F(User_dialogs, TheOpenModalDialogsControlsAreFoundByNameAndResolveOverTheirRecords) {
  kernel::CControlDef box;
  box.id = 7101;
  box.kind = 0;
  box.x = 10, box.y = 10, box.width = 120, box.height = 16;
  box.name = "CalendarBox";
  box.value_expression = "System.AllInstances(\"Calendar\")(1)";
  box.target_expression = "self";
  kernel::CControlDef name = box;
  name.id = 7102;
  name.y = 40;
  name.name = "CalendarName";
  name.value_expression = "self.Name";
  name.target_expression = "self.Name";
  // a static over the record itself: it has no text to draw (the dialog draws
  // its statics: the value's failure must stay in that static)
  kernel::CControlDef record = box;
  record.id = 7103;
  record.y = 70;
  record.name = "Record";
  record.value_expression = "self";
  record.target_expression = "self";
  put_dialog("Named", {record, box, name});
  add_type_system_slots(*system, [this] { return store.get(); });
  const int calendar = store->GetEntityType("Calendar")->GetId();
  const int activity = store->GetEntityType("Activity")->GetId();
  struct Case {
    std::string code;
    long expected;
  };
  const std::string dialog = "system.GetModalDialog()";
  const auto resolve = [&](const char* control, const std::string& rest) {
    return "system.ResolveControlExpressionType(" + dialog + ".GetControl(\"" + control + "\"), " + rest + ")";
  };
  const Case cases[] = {
      {resolve("CalendarBox", "1, -1"), calendar},
      {resolve("CalendarBox", "1, -1, \"WorkDays\""), calendar},
      {resolve("CalendarBox", "1, -1, \"Start\""), -1},  // no property of a calendar
      {resolve("CalendarName", "1, " + std::to_string(activity)), -3},  // self.Name: a member
      {resolve("CalendarName", "2, " + std::to_string(activity)), -3},  // self.Name: a member
      {resolve("CalendarName", "3, -1"), -1},                           // no state text
      {resolve("Record", "1, " + std::to_string(activity)), activity},  // self: the record
      {resolve("Record", "2, " + std::to_string(activity)), activity},
      {dialog + ".GetControl(\"CalendarName\").Id", name.id},
      {"IIf(" + dialog + ".Name = \"Named\", 1, 0)", 1},
  };
  std::vector<long> answers;
  std::vector<std::string> refused;
  Dialog_script script;
  script.act = [&](HWND d) {
    for (const Case& c : cases) {
      try {
        answers.push_back(vm().Evaluate(c.code).to_long());
      } catch (const std::exception& e) {
        answers.push_back(-1000);
        refused.push_back(c.code + ": " + e.what());
      }
    }
    for (const char* wrong : {".GetControl(\"NoSuchControl\")", ".GetControl()", ".GetControl(3)",
                              ".GetGrid(\"CalendarBox\")"}) {
      try {
        (void)vm().Evaluate(dialog + wrong);
        refused.push_back(std::string("found: ") + wrong);
      } catch (const std::exception&) {
      }
    }
    post_key(d, VK_ESCAPE);
  };
  EXPECT_EQ(run_modal("system.DoModalUserDialog(\"Named\", \"Named\", A11, 0, 0, 6, \"\")", script), IDCANCEL);
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < answers.size(); ++i) EXPECT_EQ(answers[i], cases[i].expected) << cases[i].code;
  EXPECT_TRUE(refused.empty()) << refused.front();
  // closed: no dialog to ask
  EXPECT_EQ(vm().Evaluate(dialog).to_long(), 0);
}

TEST_F(User_dialogs, EnterOkAndEscEndTheModalDialogAndCancelTakesBackWhatItCommitted) {
  put_dialog("Rename");
  const std::string before = code_of("A11");
  struct Case {
    const char* how;
    int result;
    bool kept;
  };
  // the cancelled ones first: nothing they wrote stays
  const Case cases[] = {{"escape", IDCANCEL, false}, {"cancel button", IDCANCEL, false}, {"enter", IDOK, true},
                        {"ok button", IDOK, true}};
  int left = 0;
  for (const Case& c : cases) {
    Dialog_script script;
    std::string caption;
    bool has_buttons = false;
    script.act = [&](HWND dialog) {
      char text[64]{};
      ::GetWindowTextA(dialog, text, sizeof text);
      caption = text;
      has_buttons = ::GetDlgItem(dialog, IDOK) && ::GetDlgItem(dialog, IDCANCEL);
      const std::string how = c.how;
      if (how == "enter") post_key(dialog, VK_RETURN);
      if (how == "escape") post_key(dialog, VK_ESCAPE);
      if (how == "ok button") ::PostMessageA(::GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
      if (how == "cancel button") ::PostMessageA(::GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0);
    };
    const int result =
        run_modal("system.DoModalUserDialog(\"Rename\", \"Rename it\", A11, 0, 0, 6, \"\")", script);
    ASSERT_NE(script.seen, nullptr) << c.how;
    EXPECT_EQ(caption, "Rename it") << c.how;
    EXPECT_TRUE(has_buttons) << c.how;
    EXPECT_EQ(result, c.result) << c.how;
    EXPECT_EQ(vm().GetValue("web_domodal_return").to_int(), c.result) << c.how;
    EXPECT_EQ(vm().GetValue("Left").to_int(), ++left) << c.how << ": the leaving code runs once";
    EXPECT_EQ(code_of("A11"), c.kept ? "left" : before) << c.how;
    EXPECT_FALSE(::IsWindow(script.seen)) << c.how;
    EXPECT_EQ(current_modal_user_dialog(), nullptr) << c.how;
  }
}

// A modal dialog asked of Basic is run by the program's document with the
// slot's arguments, and its answer is the slot's and "web_domodal_return".
TEST_F(User_dialogs, AModalDialogIsRunByTheProgramsDocument) {
  std::string seen;
  routed = [&](const std::string& name, const std::string& caption, CFitServer* item, bool resizable, bool maximized,
               int options) {
    auto* shown = dynamic_cast<CEntityDocItem*>(item);
    seen = name + "|" + caption + "|" + (shown && shown->GetQItem() ? shown->GetQItem()->GetName() : "-") + "|" +
           std::to_string(resizable) + std::to_string(maximized) + "|" + std::to_string(options);
    return 5;
  };
  EXPECT_EQ(vm().Evaluate("system.DoModalUserDialog(\"Rename\", \"Rename it\", A11, 1, 0, 6, \"\")").to_int(), 5);
  EXPECT_EQ(seen, "Rename|Rename it|A11|10|6");
  EXPECT_EQ(vm().GetValue("web_domodal_return").to_int(), 5);
  EXPECT_EQ(vm().Evaluate("system.DoModalUserDialog(\"Rename\", \"\", Nothing, 0, 1, 2, \"\")").to_int(), 5);
  EXPECT_EQ(seen, "Rename||-|01|2");
  routed = nullptr;
}

TEST_F(User_dialogs, TheActivityDialogRunsFromTheRepositorysBasic) {
  Dialog_script script;
  std::string caption;
  script.act = [&](HWND dialog) {
    char text[64]{};
    ::GetWindowTextA(dialog, text, sizeof text);
    caption = text;
    post_key(dialog, VK_RETURN);
  };
  EXPECT_EQ(run_modal("EditActivity(A11)", script), IDOK);
  EXPECT_EQ(caption, "Activity");
}

std::string artifact(const char* name) {
  const char* dir = std::getenv("KAVRA_ARTIFACTS");
  return std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/" + name;
}

// The whole window as it shows once painted, frame and children included.
struct Picture {
  std::unique_ptr<Memory_dc> pixels;
  int children = 0;  // visible children
  int inked = 0;     // of them, those with a pixel other than the dialog's face
  std::vector<std::string> texts;
  bool shows(const std::string& text) const { return std::find(texts.begin(), texts.end(), text) != texts.end(); }
};

BOOL CALLBACK note_child(HWND child, LPARAM out) {
  auto& seen = *reinterpret_cast<std::vector<HWND>*>(out);
  if (::IsWindowVisible(child)) seen.push_back(child);
  return TRUE;
}

Picture take_picture(HWND window, const char* file) {
  ::RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  RECT outer{};
  ::GetWindowRect(window, &outer);
  Picture p;
  p.pixels = std::make_unique<Memory_dc>(outer.right - outer.left, outer.bottom - outer.top);
  HDC dc = ::GetWindowDC(window);
  ::BitBlt(p.pixels->dc(), 0, 0, p.pixels->width(), p.pixels->height(), dc, 0, 0, SRCCOPY);
  ::ReleaseDC(window, dc);
  EXPECT_TRUE(png_test::save_png(p.pixels->dc(), p.pixels->width(), p.pixels->height(), artifact(file))) << file;
  std::vector<HWND> children;
  ::EnumChildWindows(window, note_child, reinterpret_cast<LPARAM>(&children));
  const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
  for (HWND child : children) {
    RECT r{};
    ::GetWindowRect(child, &r);
    const Vu_rect in{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
    ++p.children;
    char text[128]{};
    ::GetWindowTextA(child, text, sizeof text);
    p.texts.emplace_back(text);
    if (pixel_test::count_where(*p.pixels, in, [face](COLORREF c) { return c != face; }) > 0) ++p.inked;
  }
  // the texts the dialog and its pages draw themselves count as their controls
  std::vector<HWND> hosts{window};
  hosts.insert(hosts.end(), children.begin(), children.end());
  for (HWND host : hosts)
    for (iParent_drawn* drawn : parent_drawn_controls(host)) {
      auto* text = dynamic_cast<CVQStatic*>(drawn);
      if (!text || text->GetState() == control_state::hidden) continue;
      RECT r = drawn->DrawnRect();
      ::MapWindowPoints(host, nullptr, reinterpret_cast<POINT*>(&r), 2);
      const Vu_rect in{r.left - outer.left, r.top - outer.top, r.right - outer.left, r.bottom - outer.top};
      ++p.children;
      p.texts.push_back(text->GetShownText());
      if (pixel_test::count_where(*p.pixels, in, [face](COLORREF c) { return c != face; }) > 0) ++p.inked;
    }
  return p;
}

// The text a dialog's control of an id shows: its window's, or the static's
// the dialog draws itself.
std::string shown_item_text(HWND dialog, int id) {
  if (HWND item = ::GetDlgItem(dialog, id)) {
    char text[256]{};
    ::GetWindowTextA(item, text, sizeof text);
    return text;
  }
  for (iParent_drawn* drawn : parent_drawn_controls(dialog))
    if (auto* text = dynamic_cast<CVQStatic*>(drawn); text && text->GetId() == id) return text->GetShownText();
  return {};
}

// Pictures of the sample's activity page and of its modal dialog, built from
// their stored definitions, kept as build artefacts.
TEST_F(User_dialogs, TheActivityPageAndDialogArePaintedAndKeptAsPictures) {
  const std::int64_t window =
      vm().Evaluate("system.CreateUserDialog(\"ActivityPage\", \"Activity\", A11, 1, 0, 1, -1)").to_int();
  ASSERT_NE(window, 0);
  HWND page = reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
  win_test::pump();
  const Picture shown = take_picture(page, "activity-page.png");
  EXPECT_GE(shown.children, 12);
  EXPECT_GE(shown.inked * 4, shown.children * 3) << shown.inked << " of " << shown.children;
  EXPECT_TRUE(shown.shows(store->GetQItem("A11")->get_property_str("Name")));
  // the dates show in their fields; the buttons show
  for (int id : {5109, 5111}) {
    auto* field = dynamic_cast<Date_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(page, id)));
    ASSERT_NE(field, nullptr) << id;
    EXPECT_EQ(field->GetText(), variant(id == 5109 ? vq_date(2024, 3, 4, 8, 0) : vq_date(2024, 3, 6, 17, 0))
                                    .get_formatted_variant(vq_string(""))
                                    .str())
        << id;
  }
  for (int id : {5112, 5113}) EXPECT_TRUE(::IsWindowVisible(::GetDlgItem(page, id))) << id;
  post_key(page, VK_ESCAPE);
  pump_as_the_program();
  EXPECT_FALSE(::IsWindow(page));

  Dialog_script script;
  Picture modal;
  bool ok_shown = false, cancel_shown = false;
  script.act = [&](HWND dialog) {
    modal = take_picture(dialog, "activity-dialog.png");
    ok_shown = ::IsWindowVisible(::GetDlgItem(dialog, IDOK)) != FALSE;
    cancel_shown = ::IsWindowVisible(::GetDlgItem(dialog, IDCANCEL)) != FALSE;
    post_key(dialog, VK_ESCAPE);
  };
  EXPECT_EQ(run_modal("EditActivity(A11)", script), IDCANCEL);
  ASSERT_TRUE(modal.pixels);
  EXPECT_GE(modal.children, 4);
  EXPECT_TRUE(modal.shows("Name:"));
  // its values too: the modal loop reads the controls' sensors
  EXPECT_TRUE(modal.shows(store->GetQItem("A11")->get_property_str("Name")));
  EXPECT_TRUE(ok_shown);
  EXPECT_TRUE(cancel_shown);
  EXPECT_GE(modal.inked * 4, modal.children * 3) << modal.inked << " of " << modal.children;
}

TEST_F(User_dialogs, AModelessDialogOpensFromBasicAndDeletesItselfWhenItCloses) {
  put_dialog("Notes");
  const std::int64_t window = vm().Evaluate("system.CreateUserDialog(\"Notes\", \"Notes\", A12, 1, 0, 1, -1)").to_int();
  ASSERT_NE(window, 0);
  HWND hwnd = reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
  ASSERT_TRUE(::IsWindowVisible(hwnd));
  ASSERT_EQ(CUserDialog::modeless_dialogs().size(), 1u);
  EXPECT_EQ(vm().Evaluate("system.IsModalDialogOpen()").to_int(), 0);
  post_key(hwnd, VK_ESCAPE);
  pump_as_the_program();
  EXPECT_FALSE(::IsWindow(hwnd));
  EXPECT_TRUE(CUserDialog::modeless_dialogs().empty());
  EXPECT_EQ(vm().GetValue("Left").to_int(), 1);
  EXPECT_EQ(vm().Evaluate("system.CloseModalDialog(IDOK)").to_int(), 0);  // nothing open
}

TEST_F(User_dialogs, BadDefinitionsGiveAClearErrorOrAWorkingDialog) {
  {
    kavra_test::Answered_boxes boxes;  // it answers every dialog box of the thread while it lives
    Dialog_script none;
    EXPECT_EQ(run_modal("system.DoModalUserDialog(\"NoSuchDialog\", \"x\", A11, 0, 0, 6, \"\")", none), 0);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "User dialog template not found !");
    EXPECT_EQ(vm().Evaluate("system.CreateUserDialog(\"NoSuchDialog\", \"x\", A11, 1, 0, 1, -1)").to_int(), 0);
    EXPECT_EQ(boxes.texts().size(), 2u);
    EXPECT_TRUE(CUserDialog::modeless_dialogs().empty());
  }

  // ten thousand controls of kinds nothing builds, others without any expression
  std::vector<kernel::CControlDef> controls;
  for (int i = 0; i < 10000; ++i) {
    kernel::CControlDef c;
    c.id = 100 + i;
    c.kind = static_cast<std::int16_t>(i % 2 ? 999 : -1);
    c.width = 10;
    c.height = 10;
    if (i == 3) c.presentation_code = "_ppAutoHide = (";  // bad code: reported, the build goes on
    controls.push_back(c);
  }
  put_dialog("Crowded", std::move(controls));
  auto dialog = make_user_dialog();
  dialog->SetDocument(&document);
  Dialog_script script;
  script.act = [](HWND d) { post_key(d, VK_ESCAPE); };
  const int result = with_dialog(script, [&] {
    return dialog->CreateFromDefinitionEx("Crowded", "Crowded", road_item.get(), false, false, 6);
  });
  EXPECT_EQ(result, IDCANCEL);
  const std::vector<std::string> problems = dialog->GetControls().Problems();
  // each unknown kind, the bad code, and the two standard buttons' kind where nothing builds it
  ASSERT_GE(problems.size(), 5001u);
  EXPECT_NE(problems[0].find("control 101: kind 999 makes no control"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("line 1"), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("control 103: kind 999"), std::string::npos) << problems[2];

  // the definition's code fails: the caller hears of it, the dialog is gone
  kernel::CDialogDef failing;
  failing.id = 7990;
  failing.name = "Failing";
  failing.width = 100;
  failing.height = 50;
  failing.presentation_code = "_ppPageInitCode = " + basic_quote_string_literal("self.NoSuchProperty = 1");
  ASSERT_TRUE(store->ui_storage().put(failing));
  auto second = make_user_dialog();
  second->SetDocument(&document);
  Dialog_script never;
  EXPECT_THROW(with_dialog(never, [&] {
                 return second->CreateFromDefinitionEx("Failing", "Failing", road_item.get(), false, false, 0);
               }),
               basic_exeption);
  EXPECT_EQ(current_modal_user_dialog(), nullptr);
}

TEST_F(User_dialogs, TheFileDialogsAnswerWideFileNamesAndNothingWhenCancelled) {
  Temp_folder folder("dialog slots");
  const std::filesystem::path file = folder.path() / L"Z\u00fcrich plan \u2603.txt";
  std::ofstream(file) << "x";
  const std::string folder_text = viz_os::utf8_text(folder.path().wstring());
  const std::wstring typed = file.wstring();
  struct Case {
    const char* slot;
    bool choose;
  };
  for (const Case c : {Case{"GetOpenFileName", true}, Case{"GetOpenFileName", false}, Case{"GetSaveFileName", false}}) {
    Dialog_script script;
    script.act = [&](HWND dialog) {
      if (c.choose) {
        ::SetDlgItemTextW(dialog, 0x480, typed.c_str());  // the file name field
        ::SetDlgItemTextW(dialog, 0x47C, typed.c_str());
      }
      ::PostMessageA(dialog, WM_COMMAND, c.choose ? IDOK : IDCANCEL, 0);
    };
    const std::string open_code = std::string("system.") + c.slot + "(\"txt\", \"Text|*.txt|\", \"\", \"\", " +
                                  basic_quote_string_literal(folder_text) + ", 0)";
    const std::string save_code = std::string("system.") + c.slot + "(\"txt\", \"Text|*.txt|\", \"\", " +
                                  basic_quote_string_literal(folder_text) + ")";
    const basic_value answer = with_dialog(script, [&] {
      return vm().Evaluate(std::string(c.slot) == "GetOpenFileName" ? open_code : save_code);
    });
    ASSERT_NE(script.seen, nullptr) << c.slot;
    if (c.choose) {
      EXPECT_EQ(answer.to_string(), viz_os::utf8_text(typed)) << c.slot;
    } else {
      EXPECT_TRUE(answer.is_empty()) << c.slot << ": " << answer.to_string();
    }
  }
}

// With the relative flag a file chosen inside the program's folder comes
// back as ".\" and its path below it; one chosen elsewhere as it is.
TEST_F(User_dialogs, TheOpenFileDialogGivesAPathInTheProgramsFolderRelativeWhenAsked) {
  wchar_t exe[MAX_PATH * 4]{};
  const DWORD n = ::GetModuleFileNameW(nullptr, exe, MAX_PATH * 4);
  ASSERT_GT(n, 0u);
  const std::filesystem::path program_folder = std::filesystem::path(std::wstring(exe, n)).parent_path();
  const std::filesystem::path inside = program_folder / L"relative pl\u00e4n.txt";
  std::ofstream(inside) << "x";
  Temp_folder folder("relative dialog");
  const std::filesystem::path outside = folder.path() / L"elsewhere.txt";
  std::ofstream(outside) << "x";
  struct Case {
    std::filesystem::path chosen;
    int relative;
    std::string expected;
  };
  const Case cases[] = {
      {inside, 1, ".\\" + viz_os::utf8_text(inside.filename().wstring())},
      {inside, 0, viz_os::utf8_text(inside.wstring())},
      {outside, 1, viz_os::utf8_text(outside.wstring())},
  };
  for (const Case& c : cases) {
    Dialog_script script;
    const std::wstring typed = c.chosen.wstring();
    script.act = [&](HWND dialog) {
      ::SetDlgItemTextW(dialog, 0x480, typed.c_str());
      ::SetDlgItemTextW(dialog, 0x47C, typed.c_str());
      ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    };
    const std::string code = "system.GetOpenFileName(\"txt\", \"Text|*.txt|\", \"\", \"\", " +
                             basic_quote_string_literal(viz_os::utf8_text(c.chosen.parent_path().wstring())) +
                             ", " + std::to_string(c.relative) + ")";
    const basic_value answer = with_dialog(script, [&] { return vm().Evaluate(code); });
    ASSERT_NE(script.seen, nullptr) << c.expected;
    EXPECT_EQ(answer.to_string(), c.expected) << c.relative;
  }
  std::error_code ignored;
  std::filesystem::remove(inside, ignored);
}

// The mode's bits give the three options when it is above 1; else the
// third and fourth arguments give the new view and the skipped hook, and
// the first page is not asked for. A number that is no item shows nothing.
TEST_F(User_dialogs, GotoItemTakesItsOptionsFromTheModeOrFromTheTwoFlags) {
  struct Case {
    const char* code;
    Goto asked;
  };
  const Case cases[] = {
      {"system.GotoItem(A11, 0, 0, 0)", {"A11", false, false, false}},
      {"system.GotoItem(A11, 1, 1, 1)", {"A11", false, true, true}},
      {"system.GotoItem(A11, 1, 0, 1)", {"A11", false, false, true}},
      {"system.GotoItem(A11, 3, 0, 0)", {"A11", true, true, false}},
      {"system.GotoItem(A11, 4, 1, 0)", {"A11", false, false, true}},
      {"system.GotoItem(A11, 7, 0, 0)", {"A11", true, true, true}},
  };
  for (const Case& c : cases) {
    gotos.clear();
    EXPECT_TRUE(vm().Evaluate(c.code).to_bool()) << c.code;
    ASSERT_EQ(gotos.size(), 1u) << c.code;
    EXPECT_EQ(gotos[0], c.asked) << c.code << ": " << gotos[0].first_page << gotos[0].new_view
                                 << gotos[0].skip_hook;
  }
  gotos.clear();
  EXPECT_FALSE(vm().Evaluate("system.GotoItem(12345, 3, 0, 0)").to_bool());
  EXPECT_TRUE(gotos.empty());
}

// While a modal dialog or item sheet run from Basic is open, the process
// monitor sees its thread in the modal section; afterwards in the one before.
TEST_F(User_dialogs, ModalRunsFromBasicAreTheThreadsProcessSectionAndHoldTheCursorItemWhileOpen) {
  put_dialog("Marked");
  const int before = current_process_section();
  for (const char* code : {"system.DoModalUserDialog(\"Marked\", \"Marked\", A11, 0, 0, 6, \"\")",
                           "system.PopupItem(A11, \"Activity A11\", \"\", \"\", 0, 0, -1, 0, 0)"}) {
    int during = -1;
    std::size_t depth = 0;
    Dialog_script script;
    script.act = [&](HWND) {
      during = current_process_section();
      depth = kernel::CursorItem::modal_depth();
      vm().Evaluate("system.CloseModalDialog(2)");
    };
    EXPECT_EQ(run_modal(code, script), IDCANCEL) << code;
    ASSERT_NE(script.seen, nullptr) << code;
    EXPECT_EQ(during, modal_dialog_process_section) << code;
    EXPECT_EQ(current_process_section(), before) << code;
    // the main window's cursor item is held while the dialog runs, and let go after
    EXPECT_EQ(depth, 1u) << code;
    EXPECT_EQ(kernel::CursorItem::modal_depth(), 0u) << code;
  }
}

// The follow-up code runs once the result is in "web_domodal_return";
// an empty one runs nothing.
TEST_F(User_dialogs, TheFollowUpCodeRunsAfterTheResultIsSetAndAnEmptyOneRunsNothing) {
  put_dialog("Followed");
  vm().SetValue("Seen", basic_value::from_int(-1));
  struct Case {
    WPARAM key;
    const char* follow_up;
    int result, seen;
  };
  const Case cases[] = {{VK_RETURN, "Seen = web_domodal_return * 10", IDOK, 10},
                        {VK_ESCAPE, "", IDCANCEL, 10},
                        {VK_ESCAPE, "Seen = web_domodal_return * 10", IDCANCEL, 20}};
  for (const Case& c : cases) {
    Dialog_script script;
    script.act = [&](HWND dialog) { post_key(dialog, c.key); };
    const std::string code = "system.DoModalUserDialog(\"Followed\", \"Followed\", A11, 0, 0, 6, " +
                             basic_quote_string_literal(c.follow_up) + ")";
    EXPECT_EQ(run_modal(code, script), c.result) << c.follow_up;
    EXPECT_EQ(vm().GetValue("web_domodal_return").to_int(), c.result);
    EXPECT_EQ(vm().GetValue("Seen").to_int(), c.seen) << c.follow_up;
  }
}

// A kind of the test's own: a static window, its caption from the
// presentation code, no bound part.
std::string g_seen_caption;
CFitDlgControl* build_test_static(const Control_definition& d, CWnd& parent, Dialog_controls_builder& builder) {
  g_seen_caption = builder.presentation_text("_ppCaptionStr");
  auto window = std::make_unique<CWnd>();
  const RECT rect{d.left, d.top, d.right, d.bottom};
  if (!window->CreateEx(0, "STATIC", g_seen_caption.c_str(), WS_CHILD | WS_VISIBLE, rect, &parent,
                        static_cast<UINT>(d.id)))
    return nullptr;
  builder.File(std::move(window), nullptr, d.id);
  return nullptr;
}

TEST_F(User_dialogs, EachKindIsMadeByItsRoutinePlacedFromItsDefinitionAndFollowsTheDialogsSize) {
  const Builder_kind_routine before = register_builder_kind(900, &build_test_static);
  kernel::CControlDef fixed;
  fixed.id = 31;
  fixed.kind = 900;
  fixed.x = 10;
  fixed.y = 12;
  fixed.width = 80;
  fixed.height = 20;
  fixed.presentation_code = "_ppCaptionStr = \"Fixed\"";
  kernel::CControlDef wide = fixed;
  wide.id = 32;
  wide.presentation_code = "_ppCaptionStr = \"Wide\"";
  wide.left = {10, 0, 0};
  wide.right = {-10, 100, 0};
  wide.top = {40, 0, 0};
  wide.bottom = {60, 0, 0};
  put_dialog("Kinds", {fixed, wide});
  for (const kernel::CDialogDef* d : store->ui_storage().of_layer(0))
    if (d->name == "Kinds") {
      kernel::CDialogDef least = *d;
      least.min_width = 250;
      least.min_height = 120;
      ASSERT_TRUE(store->ui_storage().put(least));
    }
  struct Seen {
    RECT fixed{}, wide{}, wider{}, least{};
    std::string text;
  } seen;
  Dialog_script script;
  script.act = [&](HWND dialog) {
    auto rect_of = [dialog](int id) {
      RECT r{};
      ::GetWindowRect(::GetDlgItem(dialog, id), &r);
      ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
      return r;
    };
    seen.fixed = rect_of(31);
    seen.wide = rect_of(32);
    char text[32]{};
    ::GetDlgItemTextA(dialog, 32, text, sizeof text);
    seen.text = text;
    RECT outer{};
    ::GetWindowRect(dialog, &outer);
    ::SetWindowPos(dialog, nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top,
                   SWP_NOMOVE | SWP_NOZORDER);
    seen.wider = rect_of(32);
    ::SetWindowPos(dialog, nullptr, 0, 0, 20, 20, SWP_NOMOVE | SWP_NOZORDER);
    ::GetWindowRect(dialog, &seen.least);
    post_key(dialog, VK_ESCAPE);
  };
  EXPECT_EQ(run_modal("system.DoModalUserDialog(\"Kinds\", \"Kinds\", A11, 1, 0, 0, \"\")", script), IDCANCEL);
  register_builder_kind(900, before);
  const int px = screen_pixels_per_inch(false);
  EXPECT_EQ(seen.fixed.left, scale_96dpi(10, px));
  EXPECT_EQ(seen.fixed.right - seen.fixed.left, scale_96dpi(90, px) - scale_96dpi(10, px));
  EXPECT_EQ(seen.text, "Wide");  // each control's own presentation code
  EXPECT_EQ(seen.wider.left, seen.wide.left);
  EXPECT_EQ(seen.wider.right - seen.wide.right, 100);
  // the least size is the definition's, scaled as the size is
  EXPECT_EQ(seen.least.right - seen.least.left, scale_96dpi(250, px));
  EXPECT_EQ(seen.least.bottom - seen.least.top, scale_96dpi(120, screen_pixels_per_inch(true)));
}

HWND descendant_with_id(HWND root, int id) {
  struct Find {
    int id;
    HWND found = nullptr;
  } find{id};
  ::EnumChildWindows(
      root,
      [](HWND w, LPARAM p) {
        auto* f = reinterpret_cast<Find*>(p);
        if (::GetDlgCtrlID(w) != f->id || !::IsWindowVisible(w)) return TRUE;
        f->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// The activity's pages in a modal sheet from Basic: a name typed into its
// page is in the store while the sheet runs; Close keeps it as one undo
// step, Cancel and Esc take back all the sheet committed, Basic closes it.
TEST_F(User_dialogs, PopupItemRunsTheItemsPagesInOneUndoStepThatCancelTakesBackWhole) {
  kernel::qItem* a11 = store->GetQItem("A11");
  const std::string old_name = a11->get_property_str("Name");
  const std::string old_code = a11->get_property_str("Code");
  struct Case {
    const char* how;
    int result;
    bool kept;
  };
  const Case cases[] = {{"cancel button", IDCANCEL, false}, {"escape", IDCANCEL, false},
                        {"close button", IDOK, true}, {"basic", IDOK, true}};
  for (const Case& c : cases) {
    const std::size_t undo_before = thread->store_state->undo_count();
    std::string during_name, during_code, caption, close_caption;
    long open_answer = -1;
    Picture picture;
    Dialog_script script;
    script.act = [&](HWND sheet) {
      char text[64]{};
      ::GetWindowTextA(sheet, text, sizeof text);
      caption = text;
      ::GetDlgItemTextA(sheet, IDOK, text, sizeof text);
      close_caption = text;
      if (&c == &cases[0]) picture = take_picture(sheet, "activity-sheet.png");
      const auto type_into = [&](int id, const char* typed) {
        HWND box = descendant_with_id(sheet, id);
        if (!box) return;
        // from outside the box, as a click on it comes
        ::SetFocus(::GetDlgItem(sheet, IDCANCEL));
        pump_as_the_program();
        ::SetFocus(box);
        pump_as_the_program();
        for (const char* ch = typed; *ch; ++ch)
          ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*ch), 1);
        pump_as_the_program();
        post_key(sheet, VK_TAB);
        pump_as_the_program();
      };
      type_into(5103, "Cleared");
      type_into(5105, "C-2");
      during_name = store->GetQItem("A11")->get_property_str("Name");
      during_code = store->GetQItem("A11")->get_property_str("Code");
      const std::string how = c.how;
      if (how == "cancel button") ::PostMessageA(::GetDlgItem(sheet, IDCANCEL), BM_CLICK, 0, 0);
      if (how == "close button") ::PostMessageA(::GetDlgItem(sheet, IDOK), BM_CLICK, 0, 0);
      if (how == "escape") post_key(sheet, VK_ESCAPE);
      if (how == "basic") {
        open_answer = static_cast<long>(vm().Evaluate("system.IsModalDialogOpen()").to_int());
        vm().Evaluate("system.CloseModalDialog(1)");
      }
    };
    const int result = run_modal("system.PopupItem(A11, \"Activity A11\", \"\", \"\", 0, 0, -1, 0, 0)", script);
    ASSERT_NE(script.seen, nullptr) << c.how;
    EXPECT_EQ(caption, "Activity A11") << c.how;
    EXPECT_EQ(close_caption, "Close") << c.how << ": an empty close caption";
    EXPECT_EQ(during_name, "Cleared") << c.how << ": the page's edit is committed as it is made";
    EXPECT_EQ(during_code, "C-2") << c.how;
    EXPECT_EQ(result, c.result) << c.how;
    if (std::string(c.how) == "basic") {
      EXPECT_EQ(open_answer, 1);
    }
    if (picture.pixels) {
      // the page's controls from the definition, painted
      EXPECT_TRUE(picture.shows("Name:"));
      EXPECT_GE(picture.inked * 4, picture.children * 3) << picture.inked << " of " << picture.children;
    }
    EXPECT_FALSE(::IsWindow(script.seen)) << c.how;
    EXPECT_EQ(current_modal_entity_sheet(), nullptr) << c.how;
    a11 = store->GetQItem("A11");
    EXPECT_EQ(a11->get_property_str("Name"), c.kept ? "Cleared" : old_name) << c.how;
    EXPECT_EQ(a11->get_property_str("Code"), c.kept ? "C-2" : old_code) << c.how;
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + (c.kept ? 1u : 0u))
        << c.how << ": the sheet's edits are one step, a cancelled sheet leaves none";
    if (c.kept) {
      thread->undo();  // one step takes both back
      EXPECT_EQ(store->GetQItem("A11")->get_property_str("Name"), old_name) << c.how;
      EXPECT_EQ(store->GetQItem("A11")->get_property_str("Code"), old_code) << c.how;
    }
  }
}

// The sample's activity page run as a modal dialog from Basic and worked
// as a user does: a name typed, Tab to the code, typed, Tab on to the
// location combo, whose list (opened by Down, or by a click on its button)
// takes the next location on Enter; a click on the "Actions" spin adds a
// note, and Enter in the name box ends it. What it committed is one undo
// step; Escape at the end takes all of it back.
TEST_F(User_dialogs, TheActivityPageRunModallyTakesTypedTextTabsTheComboAndTheSpinAsOneStep) {
  document.library = &library;  // the combo's list is laid out by the document's presentations
  const auto name = [&] { return store->GetQItem("A11")->get_property_str("Name"); };
  const auto code = [&] { return store->GetQItem("A11")->get_property_str("Code"); };
  const auto location = [&] {
    kernel::qItem* l = store->GetQItem("A11")->get_property_item("Location");
    return l ? l->get_property_str("Name") : std::string("<none>");
  };
  const auto notes = [&] { return vm().Evaluate("A11.Descriptions.Count").to_int(); };
  const std::string old_name = name(), old_code = code(), old_location = location();
  ASSERT_EQ(old_location, "Section 1");
  const std::int64_t old_notes = notes();
  for (const WPARAM last_key : {WPARAM{VK_ESCAPE}, WPARAM{VK_RETURN}}) {
    const char* how = last_key == VK_RETURN ? "enter" : "escape";
    const bool by_click = last_key == VK_ESCAPE;  // the list opened by a click on the combo's button
    const std::size_t undo_before = thread->store_state->undo_count();
    HWND dialog = nullptr;
    Combo_box_ctrl* combo = nullptr;
    bool on_code = false, on_combo = false, list_opened = false;
    std::string typed_name, typed_code, chosen_location, combo_error;
    std::int64_t notes_after_click = -1;
    int waited = 0;
    const auto focus_in = [&](int id) {
      HWND control = dialog ? descendant_with_id(dialog, id) : nullptr;
      HWND focus = ::GetFocus();
      return control && focus && (focus == control || ::IsChild(control, focus));
    };
    const auto type = [](const char* text) {
      for (const char* ch = text; *ch; ++ch)
        ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*ch), 1);
    };
    const auto click = [](HWND window, int x, int y) {
      ::PostMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
      ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(x, y));
    };
    win_test::Steps steps;
    steps.steps = {
        [&] {
          HWND found = nullptr;
          ::EnumThreadWindows(::GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&found));
          if (!found || !descendant_with_id(found, 5103)) return false;
          dialog = found;
          combo = dynamic_cast<Combo_box_ctrl*>(CWnd::FromHandlePermanent(descendant_with_id(dialog, 5107)));
          ::SetFocus(descendant_with_id(dialog, 5103));
          type("Cleared");
          post_key(dialog, VK_TAB);
          return true;
        },
        [&] {
          if (!focus_in(5105)) return false;
          on_code = true;
          typed_name = name();
          type("C-9");
          post_key(dialog, VK_TAB);
          return true;
        },
        [&] {
          if (!focus_in(5107)) return false;
          on_combo = true;
          typed_code = code();
          if (by_click) {
            RECT r{};
            ::GetClientRect(combo->m_hWnd, &r);
            click(combo->m_hWnd, r.right - 6, r.bottom / 2);
          } else {
            post_key(dialog, VK_DOWN);
          }
          return true;
        },
        [&] {
          if (!combo || !combo->is_list_open()) {
            if (++waited < 50) return false;
            combo_error = combo ? combo->LastError() : "no combo";
            return true;  // the list never opened: the next step sees no choice
          }
          list_opened = true;
          post_key(::GetFocus(), VK_DOWN);
          post_key(::GetFocus(), VK_RETURN);
          return true;
        },
        [&] {
          if (combo && combo->is_list_open()) return false;
          chosen_location = location();
          // the spin's first half
          HWND spin = descendant_with_id(dialog, 5112);
          RECT r{};
          ::GetClientRect(spin, &r);
          click(spin, r.right / 2, r.bottom / 4);
          return true;
        },
        [&] {
          if (notes() == old_notes && ++waited < 100) return false;
          notes_after_click = notes();
          ::SetFocus(descendant_with_id(dialog, 5103));
          post_key(dialog, last_key);
          return true;
        },
    };
    const int result = win_test::with_steps(steps, [&] {
      return static_cast<int>(
          vm().Evaluate("system.DoModalUserDialog(\"ActivityPage\", \"Edit\", A11, 0, 0, 6, \"\")").to_int());
    });
    ASSERT_TRUE(steps.done()) << how << ": stopped at step " << steps.at;
    EXPECT_TRUE(on_code && on_combo) << how << ": Tab moves to the next control";
    EXPECT_EQ(typed_name, "Cleared") << how << ": the name is written as the box is left";
    EXPECT_EQ(typed_code, "C-9") << how;
    EXPECT_TRUE(list_opened) << how << ": " << combo_error;
    EXPECT_EQ(chosen_location, "Section 2") << how << ": the row under the current one, taken";
    EXPECT_EQ(notes_after_click, old_notes + 1) << how << ": a click on the spin runs its statement";
    EXPECT_EQ(result, last_key == VK_RETURN ? IDOK : IDCANCEL) << how;
    EXPECT_FALSE(::IsWindow(dialog)) << how;
    const bool kept = last_key == VK_RETURN;
    EXPECT_EQ(name(), kept ? "Cleared" : old_name) << how;
    EXPECT_EQ(code(), kept ? "C-9" : old_code) << how;
    EXPECT_EQ(location(), kept ? "Section 2" : old_location) << how;
    EXPECT_EQ(notes(), kept ? old_notes + 1 : old_notes) << how;
    EXPECT_EQ(thread->store_state->undo_count(), undo_before + (kept ? 1u : 0u)) << how;
    if (kept) {
      thread->undo();  // the one step takes everything back
      EXPECT_EQ(name(), old_name);
      EXPECT_EQ(code(), old_code);
      EXPECT_EQ(location(), old_location);
      EXPECT_EQ(notes(), old_notes);
    }
  }
}

// The activity's two pages are tabs of the sheet, switched by a click; the
// caller's options reach the sheet; "edit page type" asks the document to
// show the item that stands for the active page's definition.
int g_sheet_nesting = 0;

TEST_F(User_dialogs, PopupItemsSheetSwitchesItsTabsAndShowsTheActivePagesType) {
  User_dialog_frame_services services;
  services.enter_nesting = [] { ++g_sheet_nesting; };
  services.leave_nesting = [] { --g_sheet_nesting; };
  set_user_dialog_frame_services(services);
  int nesting_during = -1;
  int pages = 0, active_after_click = -1;
  bool a = false, c = false;
  int b = 0;
  std::vector<std::string> shown_before_click;
  Dialog_script script;
  script.act = [&](HWND) {
    CEntityModalSheet* sheet = current_modal_entity_sheet();
    if (!sheet) return;
    pages = sheet->GetPageCount();
    nesting_during = g_sheet_nesting;
    a = sheet->option_a();
    b = sheet->option_b();
    c = sheet->option_c();
    ::SendMessageA(sheet->m_hWnd, WM_COMMAND, CEntityModalSheet::edit_page_type, 0);
    shown_before_click = document.shown;
    HWND tabs = sheet->GetTabCtrl().m_hWnd;
    RECT r{};
    ::SendMessageA(tabs, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r));
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::PostMessageA(tabs, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::PostMessageA(tabs, WM_LBUTTONUP, 0, at);
    pump_as_the_program();
    active_after_click = sheet->GetTabCtrl().GetActiveIndex();
    ::SendMessageA(sheet->m_hWnd, WM_COMMAND, CEntityModalSheet::edit_page_type, 0);
    ::PostMessageA(::GetDlgItem(sheet->m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
  };
  EXPECT_EQ(run_modal("system.PopupItem(A11, \"A11\", \"\", \"\", 1, 5, -1, 1, 0)", script), IDCANCEL);
  ASSERT_NE(script.seen, nullptr);
  EXPECT_EQ(pages, 3);  // the activity's page, its notes and the sample's links
  EXPECT_TRUE(a);
  EXPECT_EQ(b, 5);
  EXPECT_TRUE(c);
  EXPECT_EQ(shown_before_click, std::vector<std::string>{"ActivityPageType"});
  EXPECT_EQ(active_after_click, 1);
  EXPECT_EQ(document.shown, (std::vector<std::string>{"ActivityPageType", "ActivityNotesType"}));
  EXPECT_EQ(find_page_type_item(*store, 9999), nullptr);
  EXPECT_EQ(nesting_during, 1) << "the main window's nesting counter is raised while the sheet runs";
  EXPECT_EQ(g_sheet_nesting, 0);
  set_user_dialog_frame_services({});
}

// The activity's page sized by its stored definition: the page asks for
// the larger of the definition's two sizes (at least 304 by 204), a page
// laid out by its definition gives that size as its best and least one
// (one arranging itself answers as every dialog, the size that shows its
// children), and the modal sheet's tab shows a page area of what the
// largest page asks.
TEST_F(User_dialogs, TheItemsSheetTakesTheSizeItsLargestPageAsksFor) {
  const kernel::CDialogDef* stored = store->ui_storage().GetDialogDef("ActivityPage");
  ASSERT_NE(stored, nullptr);
  const kernel::CDialogDef original = *stored;
  struct Case {
    const char* what;
    std::int16_t width, height, second_width, second_height;
    std::uint8_t arrange;
    int want_cx, want_cy;  // 96-dpi pixels, border included
    bool whole_area;       // the activity's page is the largest of the sheet
  };
  const auto at_screen = [](int want, bool vertical) {
    const int floor = vertical ? 204 : 304;
    return want == floor ? floor : scale_from_96dpi(want - 4, vertical) + 4;
  };
  const Case cases[] = {
      {"no size: 200 by 100", 0, 0, 0, 0, 0, 304, 204, false},
      {"its size", 460, 320, 0, 0, 0, 464, 324, true},
      {"the second size is larger", 150, 80, 480, 340, 0, 484, 344, true},
      {"each pair has the larger side", 520, 90, 200, 350, 0, 524, 354, true},
      {"laid out by its own arranging", 150, 80, 490, 345, 1, 494, 349, true},
  };
  for (const Case& c : cases) {
    kernel::CDialogDef sized = original;
    sized.width = c.width;
    sized.height = c.height;
    sized.min_width = c.second_width;
    sized.min_height = c.second_height;
    sized.arrange_mode = c.arrange;
    ASSERT_TRUE(store->ui_storage().put(sized)) << c.what;
    int want_cx = 0, want_cy = 0;
    bool answered = false, least_answered = false;
    CSize optimal, least, page_client, children_extent;
    RECT area{};
    Dialog_script script;
    script.act = [&](HWND) {
      CEntityModalSheet* sheet = current_modal_entity_sheet();
      CDynPropertyPage* page = sheet ? sheet->GetPage(0) : nullptr;
      if (!page) return;
      answered = page->WantSpecialSize(&want_cx, &want_cy);
      page->CalcOptimalSize(&optimal);
      least_answered = page->GetMinimalDialogSize(&least);
      RECT client{};
      ::GetClientRect(page->m_hWnd, &client);
      page_client = CSize(client.right, client.bottom);
      for (HWND child = ::GetWindow(page->m_hWnd, GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
        if (!::IsWindowVisible(child)) continue;
        RECT r{};
        ::GetWindowRect(child, &r);
        ::MapWindowPoints(nullptr, page->m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        children_extent.cx = std::max<LONG>(children_extent.cx, r.right);
        children_extent.cy = std::max<LONG>(children_extent.cy, r.bottom);
      }
      HWND tabs = sheet->GetTabCtrl().m_hWnd;
      ::GetClientRect(tabs, &area);
      ::SendMessageA(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      ::PostMessageA(::GetDlgItem(sheet->m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
    };
    EXPECT_EQ(run_modal("system.PopupItem(A11, \"A11\", \"\", \"\", 0, 0, -1, 0, 0)", script), IDCANCEL) << c.what;
    ASSERT_NE(script.seen, nullptr) << c.what;
    EXPECT_TRUE(answered) << c.what;
    EXPECT_EQ(want_cx, at_screen(c.want_cx, false)) << c.what;
    EXPECT_EQ(want_cy, at_screen(c.want_cy, true)) << c.what;
    if (c.arrange == 0) {
      // the definition's size as stored, 200 by 100 when it has none
      const CSize stored_size(c.width > 0 ? c.width : 200, c.height > 0 ? c.height : 100);
      EXPECT_EQ(optimal.cx, stored_size.cx) << c.what;
      EXPECT_EQ(optimal.cy, stored_size.cy) << c.what;
      EXPECT_TRUE(least_answered) << c.what;
      EXPECT_EQ(least.cx, stored_size.cx) << c.what;
      EXPECT_EQ(least.cy, stored_size.cy) << c.what;
    } else {
      // as every dialog: the size that shows its visible children, within the page
      EXPECT_GE(optimal.cx, children_extent.cx) << c.what << ": the page's children are shown";
      EXPECT_GE(optimal.cy, children_extent.cy) << c.what;
      EXPECT_GT(children_extent.cx, 0) << c.what;
      EXPECT_LE(optimal.cx, page_client.cx) << c.what << ": no larger than the page";
      EXPECT_LE(optimal.cy, page_client.cy) << c.what;
      EXPECT_FALSE(least_answered) << c.what;
    }
    const int area_cx = area.right - area.left, area_cy = area.bottom - area.top;
    if (c.whole_area) {
      EXPECT_EQ(area_cx, want_cx) << c.what << ": the sheet's page area";
      EXPECT_EQ(area_cy, want_cy) << c.what;
    } else {
      EXPECT_GE(area_cx, want_cx) << c.what;
      EXPECT_GE(area_cy, want_cy) << c.what;
    }
  }
  ASSERT_TRUE(store->ui_storage().put(original));
}

// A deferred refresh is asked of the program with its mode, which Basic gets back.
TEST_F(User_dialogs, SetCurrentDocumentModeAsksTheProgramForTheRefresh) {
  EXPECT_EQ(vm().Evaluate("system.SetCurrentDocumentMode(1)").to_int(), 1);
  EXPECT_EQ(vm().Evaluate("system.SetCurrentDocumentMode(0)").to_int(), 0);
  EXPECT_EQ(modes, (std::vector<int>{1, 0}));
}

// A type's name by its id (what a type's text is kept under); none for an id no type has.
TEST_F(User_dialogs, TypeIdToTypeNameAnswersTheNameOfTheTypeWithTheId) {
  const kernel::qType* type = store->GetEntityType("Project");
  ASSERT_NE(type, nullptr);
  EXPECT_EQ(vm().Evaluate("system.TypeIdToTypeName(" + std::to_string(type->GetId()) + ")").to_string(),
            "Project");
  EXPECT_EQ(vm().Evaluate("system.TypeIdToTypeName(987654)").to_string(), "");
}

TEST_F(User_dialogs, PopupItemOfNoItemSaysSoAndShowBasicOutputNeedsTheDataItem) {
  {
    kavra_test::Answered_boxes boxes;
    EXPECT_EQ(vm().Evaluate("system.PopupItem(12345, \"x\")").to_int(), IDCANCEL);
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Error 1 in PopupItem argument");
  }
  kernel::CDialogDef output;
  output.id = 7100;
  output.name = "BasicOutput";
  output.width = 300;
  output.height = 100;
  kernel::CControlDef line;
  line.kind = 0;
  line.id = 7101;
  line.x = 8;
  line.y = 8;
  line.width = 280;
  line.height = 16;
  line.value_expression = "self.Name";
  output.controls.push_back(line);
  ASSERT_TRUE(store->ui_storage().put(std::move(output)));
  const std::size_t before = CUserDialog::modeless_dialogs().size();
  vm().Evaluate("system.ShowBasicOutput()");
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before) << "no data item: nothing is shown";
  vm().SetValue("DATA", vm().Evaluate("A11"));
  vm().Evaluate("system.ShowBasicOutput()");
  ASSERT_EQ(CUserDialog::modeless_dialogs().size(), before + 1);
  CUserDialog* shown = CUserDialog::modeless_dialogs().back();
  ASSERT_TRUE(shown->m_hWnd);
  char text[64]{};
  ::GetWindowTextA(shown->m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Trace output");
  viz_sensor_controller.on_idle();
  win_test::pump();
  EXPECT_EQ(shown_item_text(shown->m_hWnd, 7101), store->GetQItem("A11")->get_property_str("Name"));
  shown->DestroyWindow();
  win_test::pump();
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before);
}

// Two texts side by side: the lines each has alone are marked on its side,
// both sides scroll together, and the panel's item goes with the panel.
TEST_F(User_dialogs, TheDifferencesPanelShowsTwoTextsAndMarksTheirDifferingLines) {
  const kernel::qType* type = store->GetEntityType("ShowDiffPanelData");
  ASSERT_NE(type, nullptr);
  ASSERT_NE(store->ui_storage().GetDialogDef("ShowDiffPanelNew"), nullptr);
  const std::size_t before = CUserDialog::modeless_dialogs().size();
  {
    kavra_test::Answered_boxes boxes;
    vm().Evaluate("system.ShowDiffPanel(0, \"a\" & Chr(10) & \"b\", \"a\" & Chr(10) & \"b\")");
    ASSERT_EQ(boxes.texts().size(), 1u);
    EXPECT_EQ(boxes.texts()[0], "Two versions are identical.");
    // a property against its stored version: nothing without the version service
    vm().Evaluate("system.ShowDiffPanel(1, A11, \"Name\")");
    EXPECT_EQ(boxes.texts().size(), 1u);
  }
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before);
  // the right side has one line more: the texts differ
  std::string left = "Sub A()\n";
  std::string right = "Sub A()\n\tx = 1\n";
  for (int i = 0; i < 200; ++i) {
    left += "' line " + std::to_string(i) + "\n";
    right += "' line " + std::to_string(i) + "\n";
  }
  vm().SetValue("LeftText", basic_value::from_string(left));
  vm().SetValue("RightText", basic_value::from_string(right));
  vm().Evaluate("system.ShowDiffPanel(0, LeftText, RightText, 1, 2)");
  ASSERT_EQ(CUserDialog::modeless_dialogs().size(), before + 1);
  CUserDialog* shown = CUserDialog::modeless_dialogs().back();
  ASSERT_TRUE(shown->m_hWnd);
  char text[64]{};
  ::GetWindowTextA(shown->m_hWnd, text, sizeof text);
  EXPECT_STREQ(text, "Show differences");
  EXPECT_EQ(type->GetQAllItemCollection()->GetItemsNo(), 1);
  viz_sensor_controller.on_idle();
  win_test::pump();
  auto* left_side = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(shown->m_hWnd, 3101)));
  auto* right_side = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(shown->m_hWnd, 3102)));
  ASSERT_NE(left_side, nullptr);
  ASSERT_NE(right_side, nullptr);
  // the line the right side has alone faces an empty line on the left
  std::string laid_out = left;
  laid_out.insert(std::string("Sub A()\n").size(), "\n");
  EXPECT_EQ(left_side->editor().get_text_bytes(), laid_out);
  EXPECT_EQ(right_side->editor().get_text_bytes(), right);
  EXPECT_EQ(left_side->DiffPartner(), right_side);
  ASSERT_GE(right_side->viewer().line_marks().size(), 3u);
  EXPECT_EQ(right_side->viewer().line_marks()[0], 0);
  EXPECT_EQ(right_side->viewer().line_marks()[1], 1);
  EXPECT_EQ(right_side->viewer().line_marks()[2], 0);
  ASSERT_EQ(left_side->viewer().line_marks().size(), right_side->viewer().line_marks().size());
  for (std::size_t i = 0; i < left_side->viewer().line_marks().size(); ++i)
    EXPECT_EQ(left_side->viewer().line_marks()[i], i == 1 ? Show_diff_result::filler : 0) << i;
  // the comparison is kept: asked again it is the same, and the item names the panel by its left side
  const Show_diff_result* result = left_side->DiffResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(right_side->UpdateDiffPanel(), result);
  EXPECT_EQ(left_side->UpdateDiffPanel(), result);
  kernel::qItem* panel_item = type->GetQAllItemCollection()->GetItemAtPos(0);
  ASSERT_NE(panel_item, nullptr);
  EXPECT_EQ(panel_item->get_property_i32("DiffPanel"),
            static_cast<std::int32_t>(reinterpret_cast<std::intptr_t>(left_side->m_hWnd)));
  // the caret at the end of the right side scrolls the left side with it
  right_side->editor().go_to_row(201);
  EXPECT_GT(right_side->viewer().GetFirstVisibleLine(), 0);
  EXPECT_EQ(left_side->viewer().GetFirstVisibleLine(), right_side->viewer().GetFirstVisibleLine());
  // and so do either side's scroll bar and wheel
  ::SendMessageA(left_side->m_hWnd, WM_VSCROLL, SB_TOP, 0);
  EXPECT_EQ(right_side->viewer().GetFirstVisibleLine(), 0);
  ::SendMessageA(right_side->m_hWnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-WHEEL_DELTA)), 0);
  EXPECT_EQ(right_side->viewer().GetFirstVisibleLine(), 3);
  EXPECT_EQ(left_side->viewer().GetFirstVisibleLine(), 3);
  ::SendMessageA(left_side->m_hWnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(right_side->viewer().GetFirstVisibleLine(), 3 + left_side->viewer().page_rows());
  // the whole scroll state follows: the scroll bar's and the horizontal offset
  left_side->viewer().scroll_to_x(24);
  ::SendMessageA(left_side->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(right_side->viewer().GetScrollOffsetX(), 24);
  EXPECT_EQ(right_side->viewer().GetFirstVisibleLine(), left_side->viewer().GetFirstVisibleLine());
  SCROLLINFO left_bar{}, right_bar{};
  left_bar.cbSize = right_bar.cbSize = sizeof(SCROLLINFO);
  left_bar.fMask = right_bar.fMask = SIF_ALL;
  ASSERT_TRUE(::GetScrollInfo(left_side->m_hWnd, SB_VERT, &left_bar));
  ASSERT_TRUE(::GetScrollInfo(right_side->m_hWnd, SB_VERT, &right_bar));
  EXPECT_EQ(right_bar.nPos, left_bar.nPos);
  EXPECT_EQ(right_bar.nMax, left_bar.nMax);
  EXPECT_EQ(right_bar.nPage, left_bar.nPage);
  // a changed text drops the comparison and both sides are compared anew
  store->set_property(*panel_item, "RightText", kernel::Property_value(std::string("Sub B()\n")));
  viz_sensor_controller.on_idle();
  win_test::pump();
  ASSERT_NE(left_side->DiffResult(), nullptr);
  EXPECT_EQ(right_side->editor().get_text_bytes().substr(0, 8), "Sub B()\n");
  EXPECT_EQ(left_side->DiffResult()->diff.GetNewLineCount(), 1);
  shown->DestroyWindow();
  win_test::pump();
  EXPECT_EQ(CUserDialog::modeless_dialogs().size(), before);
  EXPECT_EQ(type->GetQAllItemCollection()->GetItemsNo(), 0);
}

// The panel's steps move the caret of its focused side (the left one while
// neither has the focus) to the next and the previous block of differing
// lines, giving it the focus; with nowhere to go the caret stays.
TEST_F(User_dialogs, TheDifferencesPanelStepsBetweenItsBlocksOfDifferingLines) {
  const kernel::qType* type = store->GetEntityType("ShowDiffPanelData");
  ASSERT_NE(type, nullptr);
  vm().SetValue("LeftText", basic_value::from_string("a\nb\nc\nd\ne\nf\n"));
  vm().SetValue("RightText", basic_value::from_string("a\nB\nc\nd\nE\nf\n"));
  vm().Evaluate("system.ShowDiffPanel(0, LeftText, RightText, 1, 2)");
  ASSERT_FALSE(CUserDialog::modeless_dialogs().empty());
  CUserDialog* shown = CUserDialog::modeless_dialogs().back();
  viz_sensor_controller.on_idle();
  win_test::pump();
  auto* left_side = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(shown->m_hWnd, 3101)));
  auto* right_side = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(shown->m_hWnd, 3102)));
  ASSERT_NE(left_side, nullptr);
  ASSERT_NE(right_side, nullptr);
  kernel::qItem* panel = type->GetQAllItemCollection()->GetItemAtPos(0);
  ASSERT_NE(panel, nullptr);
  vm().SetValue("Panel", basic_value::from_object(vm().object_binder()->bind(*panel)));
  ::SetFocus(nullptr);
  struct Step {
    const char* code;
    CVQEditTextCtrl* side;
    int line;
  };
  const Step steps[] = {
      {"system.DiffNextDifference(Panel)", left_side, 1},
      {"system.DiffNextDifference(Panel)", left_side, 4},
      {"system.DiffNextDifference(Panel)", left_side, 4},
      {"system.DiffPreviousDifference(Panel)", left_side, 1},
      {"system.DiffPreviousDifference(Panel)", left_side, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.code);
    vm().Evaluate(step.code);
    EXPECT_EQ(step.side->DiffCurrentLine(), step.line);
    EXPECT_EQ(::GetFocus(), step.side->m_hWnd);
  }
  // the focused right side steps on its own caret
  ::SetFocus(right_side->m_hWnd);
  vm().Evaluate("system.DiffNextDifference(Panel)");
  EXPECT_EQ(right_side->DiffCurrentLine(), 1);
  EXPECT_EQ(left_side->DiffCurrentLine(), 1);
  // an item no panel shows moves nothing
  vm().Evaluate("system.DiffNextDifference(A11)");
  EXPECT_EQ(right_side->DiffCurrentLine(), 1);
  shown->DestroyWindow();
  win_test::pump();
}

// Runs steps on timer ticks while a dialog's loop runs: a step answers true
// when it is done, and the next one runs at a later tick.
using win_test::Steps;
using win_test::with_steps;

BOOL CALLBACK find_calendar(HWND hwnd, LPARAM out) {
  char name[32]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != Calendar_ctrl::class_name || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

HWND open_calendar_window() {
  HWND found = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_calendar, reinterpret_cast<LPARAM>(&found));
  return found;
}

// The Ctrl key as the thread's key state reads it.
void set_ctrl(bool down) {
  BYTE keys[256]{};
  ::GetKeyboardState(keys);
  keys[VK_CONTROL] = down ? 0x80 : 0;
  ::SetKeyboardState(keys);
}

HWND open_modeless(Viz_interpreter& vm, const char* name) {
  const std::string code = std::string("system.CreateUserDialog(\"") + name + "\", \"" + name + "\", A11, 1, 0, 1, -1)";
  return reinterpret_cast<HWND>(static_cast<std::intptr_t>(vm.Evaluate(code).to_int()));
}

kernel::CControlDef date_field(int id, const char* property) {
  kernel::CControlDef c;
  c.id = id;
  c.kind = control_kind::date;
  c.x = 10;
  c.y = 10;
  c.width = 120;
  c.height = 20;
  c.value_expression = std::string("self.") + property;
  c.target_expression = c.value_expression;
  return c;
}

// The date field shows its property's date, and a day picked in its calendar
// (opened by a press on its button) goes to the store keeping the time of day.
TEST_F(User_dialogs, TheDateFieldShowsItsDateAndTakesTheDayPickedInItsCalendar) {
  put_dialog("Dates", {date_field(41, "Start")});
  kernel::qItem* a11 = store->GetQItem("A11");
  const double before = a11->get_property_date("Start").days;
  HWND dialog = open_modeless(vm(), "Dates");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto* field = dynamic_cast<Date_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 41)));
  ASSERT_NE(field, nullptr);
  const std::string shown = field->GetText();
  EXPECT_EQ(shown, variant(vq_date(2024, 3, 4, 8, 0)).get_formatted_variant(vq_string("")).str());
  EXPECT_FALSE(shown.empty());

  // the process-wide date formats, which a pick must leave as they are
  const int format_number = vq_date::GetFormatNumber();
  const std::string format_9 = vq_date::GetFormatString(9).str();
  std::string calendar_seen;
  Steps steps;
  steps.steps = {[&] {
                   HWND calendar = open_calendar_window();
                   if (!calendar) return false;
                   calendar_seen = "open";
                   ::PostMessageA(calendar, WM_KEYDOWN, VK_RIGHT, 1);
                   ::PostMessageA(calendar, WM_KEYDOWN, VK_RETURN, 1);
                   return true;
                 }};
  const RECT button = field->ButtonRect();
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  const bool picked = with_steps(steps, [&] {
    ::SendMessageA(field->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(field->m_hWnd, WM_LBUTTONUP, 0, at);
    return true;
  });
  EXPECT_TRUE(picked);
  EXPECT_EQ(calendar_seen, "open");
  EXPECT_EQ(field->open_calendar(), nullptr);
  EXPECT_NEAR(a11->get_property_date("Start").days, before + 1.0, 1.0 / 1440);
  EXPECT_EQ(field->GetText(), variant(vq_date(2024, 3, 5, 8, 0)).get_formatted_variant(vq_string("")).str());
  thread->undo();

  // the clock face: the 3 o'clock target by day is 15:00, the same day
  Steps clock_steps;
  clock_steps.steps = {[&] {
    HWND calendar = open_calendar_window();
    if (!calendar) return false;
    const Picker_rect& time = Calendar_layout::scaled().time_button;
    const Picker_point hour = Clock_layout::scaled().hour_targets[3];
    ::PostMessageA(calendar, WM_LBUTTONDOWN, MK_LBUTTON,
                   MAKELPARAM((time.left + time.right) / 2, (time.top + time.bottom) / 2));
    ::PostMessageA(calendar, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(hour.x, hour.y));
    ::PostMessageA(calendar, WM_KEYDOWN, VK_RETURN, 1);
    return true;
  }};
  EXPECT_TRUE(with_steps(clock_steps, [&] {
    ::SendMessageA(field->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(field->m_hWnd, WM_LBUTTONUP, 0, at);
    return true;
  }));
  EXPECT_NEAR(a11->get_property_date("Start").days, before + 7.0 / 24, 1.0 / 1440);
  thread->undo();
  // once more, by the day as the test began
  Steps day_steps;
  day_steps.steps = {[&] {
    HWND calendar = open_calendar_window();
    if (!calendar) return false;
    ::PostMessageA(calendar, WM_KEYDOWN, VK_RIGHT, 1);
    ::PostMessageA(calendar, WM_KEYDOWN, VK_RETURN, 1);
    return true;
  }};
  EXPECT_TRUE(with_steps(day_steps, [&] {
    ::SendMessageA(field->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(field->m_hWnd, WM_LBUTTONUP, 0, at);
    return true;
  }));
  EXPECT_NEAR(a11->get_property_date("Start").days, before + 1.0, 1.0 / 1440);
  EXPECT_EQ(field->GetText(), variant(vq_date(2024, 3, 5, 8, 0)).get_formatted_variant(vq_string("")).str());
  EXPECT_EQ(vq_date::GetFormatNumber(), format_number);
  EXPECT_EQ(vq_date::GetFormatString(9).str(), format_9);
  // the day picked is one undo step
  thread->undo();
  EXPECT_NEAR(a11->get_property_date("Start").days, before, 1.0 / 1440);
  ::DestroyWindow(dialog);
}

// The calendar opens under the field with its right edge on the field's;
// Escape and a press outside it close it writing nothing; a date typed
// into the field keeps the time of day the stored date had.
TEST_F(User_dialogs, TheDateFieldsCalendarLinesUpWithItAndTypedDatesKeepTheTime) {
  put_dialog("Dates", {date_field(41, "Start")});
  kernel::qItem* a11 = store->GetQItem("A11");
  const double before = a11->get_property_date("Start").days;
  HWND dialog = open_modeless(vm(), "Dates");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto* field = dynamic_cast<Date_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 41)));
  ASSERT_NE(field, nullptr);
  RECT box{};
  ::GetWindowRect(field->m_hWnd, &box);
  const RECT button = field->ButtonRect();
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  const struct {
    const char* name;
    bool escape;  // else a press on the dialog
  } cases[] = {{"Escape", true}, {"a press outside", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RECT shown{};
    Steps steps;
    steps.steps = {[&] {
      HWND calendar = open_calendar_window();
      if (!calendar) return false;
      ::GetWindowRect(calendar, &shown);
      ::PostMessageA(calendar, WM_KEYDOWN, VK_RIGHT, 1);
      if (c.escape)
        ::PostMessageA(calendar, WM_KEYDOWN, VK_ESCAPE, 1);
      else
        ::PostMessageA(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
      return true;
    }};
    const bool picked = with_steps(steps, [&] {
      ::SendMessageA(field->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
      return field->open_calendar() == nullptr;
    });
    EXPECT_TRUE(picked);
    EXPECT_EQ(shown.right, box.right);
    EXPECT_EQ(shown.right - shown.left, Calendar_ctrl::GetWidth());
    EXPECT_EQ(shown.top, box.bottom);
    EXPECT_DOUBLE_EQ(a11->get_property_date("Start").days, before);
  }

  // typed: the 20th of March, at the 8:00 the stored start has
  ::SetFocus(field->m_hWnd);
  win_test::pump();
  HWND editor = ::GetFocus();
  ASSERT_NE(editor, nullptr);
  ASSERT_NE(editor, field->m_hWnd) << "the field edits in place";
  ::SendMessageA(editor, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(variant(vq_date(2024, 3, 20)).to_string().str().c_str()));
  ::SetFocus(dialog);
  win_test::pump();
  EXPECT_NEAR(a11->get_property_date("Start").days, before + 16.0, 1.0 / 1440);
  thread->undo();
  EXPECT_NEAR(a11->get_property_date("Start").days, before, 1.0 / 1440);

  // typed, then Escape: the typing is dropped, nothing is written
  const std::size_t undos = thread->store_state->undo_count();
  ::SetFocus(field->m_hWnd);
  win_test::pump();
  editor = ::GetFocus();
  ASSERT_NE(editor, field->m_hWnd);
  ::SendMessageA(editor, WM_SETTEXT, 0,
                 reinterpret_cast<LPARAM>(variant(vq_date(2024, 3, 27)).to_string().str().c_str()));
  ::SendMessageA(editor, WM_KEYDOWN, VK_ESCAPE, 1);
  ::SetFocus(dialog);
  win_test::pump();
  EXPECT_NEAR(a11->get_property_date("Start").days, before, 1.0 / 1440);
  EXPECT_EQ(thread->store_state->undo_count(), undos);
  ::DestroyWindow(dialog);
}

// With no edit open, Enter and Space open the date field's calendar, F2
// starts an edit and a digit starts one holding just that digit; a typed
// text that is no date, or a day outside the dates the platform holds, is
// refused with a message and nothing is written.
TEST_F(User_dialogs, TheDateFieldsKeysOpenItsCalendarOrAnEditAndANonDateIsRefused) {
  put_dialog("Dates", {date_field(41, "Start")});
  kernel::qItem* a11 = store->GetQItem("A11");
  const double before = a11->get_property_date("Start").days;
  HWND dialog = open_modeless(vm(), "Dates");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto* field = dynamic_cast<Date_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 41)));
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->GetDateKind(), 1);
  // the first control took the focus and edits; Enter's end of it leaves the box with no edit
  if (field->IsEditing()) field->EndEdit();
  win_test::pump();
  ASSERT_FALSE(field->IsEditing());
  const std::size_t undos = thread->store_state->undo_count();

  // F2 starts an edit on the shown date
  ::SendMessageA(field->m_hWnd, WM_KEYDOWN, VK_F2, 1);
  ASSERT_TRUE(field->IsEditing());
  ASSERT_NE(active_text_editor(), nullptr);
  EXPECT_EQ(active_text_editor()->text(), field->GetText());
  field->EndEdit();
  win_test::pump();
  EXPECT_FALSE(field->IsEditing());
  EXPECT_EQ(thread->store_state->undo_count(), undos) << "an unchanged text writes nothing";

  // a digit, on the main keys or the number pad, starts one holding just it
  for (const WPARAM key : {WPARAM{'7'}, WPARAM{VK_NUMPAD4}}) {
    ::SendMessageA(field->m_hWnd, WM_KEYDOWN, key, 1);
    ASSERT_TRUE(field->IsEditing()) << key;
    CVQEdtTextEdit* editor = active_text_editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), key == '7' ? "7" : "4");
    DWORD from = 0, to = 0;
    ::SendMessageA(editor->m_hWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&from), reinterpret_cast<LPARAM>(&to));
    EXPECT_EQ(from, 1u);
    EXPECT_EQ(to, 1u);
    ::SendMessageA(editor->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);  // dropped
    field->EndEdit();
    win_test::pump();
    ASSERT_FALSE(field->IsEditing());
  }
  EXPECT_DOUBLE_EQ(a11->get_property_date("Start").days, before);

  // Enter and Space open the calendar
  for (const WPARAM key : {WPARAM{VK_RETURN}, WPARAM{VK_SPACE}}) {
    // the focus coming back from the calendar opens the box's editor
    if (field->IsEditing()) field->EndEdit();
    bool seen = false;
    Steps steps;
    steps.steps = {[&] {
      HWND calendar = open_calendar_window();
      if (!calendar) return false;
      seen = true;
      ::PostMessageA(calendar, WM_KEYDOWN, VK_ESCAPE, 1);
      return true;
    }};
    with_steps(steps, [&] { return ::SendMessageA(field->m_hWnd, WM_KEYDOWN, key, 1); });
    EXPECT_TRUE(seen) << key;
    EXPECT_EQ(field->open_calendar(), nullptr);
  }
  EXPECT_DOUBLE_EQ(a11->get_property_date("Start").days, before);

  // no date, and a day before the platform's first: refused, nothing written
  {
    kavra_test::Answered_boxes boxes;
    for (const char* typed : {"30.02.2024", "31.12.1899"}) {
      ::SetFocus(field->m_hWnd);
      win_test::pump();
      CVQEdtTextEdit* editor = active_text_editor();
      ASSERT_NE(editor, nullptr);
      ::SendMessageA(editor->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed));
      ::SetFocus(dialog);
      win_test::pump();
      ASSERT_FALSE(boxes.texts().empty()) << typed;
      EXPECT_NE(boxes.texts().back().find(std::string("\"") + typed + "\" is not a date"), std::string::npos)
          << boxes.texts().back();
      EXPECT_NE(boxes.texts().back().find("01.01.1900"), std::string::npos);
      EXPECT_DOUBLE_EQ(a11->get_property_date("Start").days, before);
      // the refused text comes back to be mended; Escape drops it
      if (CVQEdtTextEdit* again = active_text_editor()) {
        EXPECT_EQ(again->text(), typed);
        ::SendMessageA(again->m_hWnd, WM_KEYDOWN, VK_ESCAPE, 1);
      }
      ::SetFocus(dialog);
      win_test::pump();
    }
    EXPECT_EQ(thread->store_state->undo_count(), undos);
    ::DestroyWindow(dialog);
    pump_as_the_program();
  }
}

BOOL CALLBACK find_colour_picker(HWND hwnd, LPARAM out) {
  char name[32]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  if (std::string(name) != Color_ctrl::class_name || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

// The bundled activity colour dialog's combo shows the colour as a swatch;
// its button opens the picker beside it, the colour taken with the keys is
// written in one undo step, and Enter opens the picker again, where Escape
// takes none.
TEST_F(User_dialogs, TheColourComboWritesTheColourTakenInItsPicker) {
  kernel::qItem* a11 = store->GetQItem("A11");
  edit([&] { store->set_property(*a11, "Color", kernel::Property_value(std::int32_t{0x000000FF})); });
  HWND dialog = open_modeless(vm(), "ActivityColour");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto* combo = dynamic_cast<Color_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 5402)));
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetColour(), 0x000000FFu);
  {
    // the swatch shows the colour, short of the button
    RECT client{};
    ::GetClientRect(combo->m_hWnd, &client);
    ::RedrawWindow(combo->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC dc = ::GetDC(combo->m_hWnd);
    EXPECT_EQ(::GetPixel(dc, client.right / 4, client.bottom / 2), RGB(255, 0, 0));
    ::ReleaseDC(combo->m_hWnd, dc);
  }
  const std::size_t undos = thread->store_state->undo_count();
  RECT field{}, shown{};
  ::GetWindowRect(combo->m_hWnd, &field);
  COLORREF expected = 0;
  win_test::Steps steps;
  steps.steps = {[&] {
    HWND picker = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), find_colour_picker, reinterpret_cast<LPARAM>(&picker));
    Color_ctrl* open = combo->open_picker();
    if (!picker || !open) return false;
    ::GetWindowRect(picker, &shown);
    const std::vector<COLORREF>& swatches = open->swatches();
    std::size_t at = 0;
    for (std::size_t i = 0; i < swatches.size(); ++i)
      if (swatches[i] == 0x000000FF) at = i;
    expected = swatches[std::min(at + 1, swatches.size() - 1)];
    ::PostMessageA(picker, WM_KEYDOWN, VK_RIGHT, 1);
    ::PostMessageA(picker, WM_KEYDOWN, VK_RETURN, 1);
    return true;
  }};
  const RECT button = combo->ButtonRect();
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  win_test::with_steps(steps, [&] { return ::SendMessageA(combo->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at); });
  ASSERT_TRUE(steps.done()) << "the picker did not open";
  EXPECT_TRUE(shown.top == field.bottom || shown.bottom == field.top) << "beside the field";
  win_test::pump();
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), expected);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  EXPECT_EQ(combo->GetColour(), expected);

  // Enter opens it again; Escape takes nothing
  win_test::Steps cancel;
  cancel.steps = {[&] {
    HWND picker = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), find_colour_picker, reinterpret_cast<LPARAM>(&picker));
    if (!picker) return false;
    ::PostMessageA(picker, WM_KEYDOWN, VK_RIGHT, 1);
    ::PostMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 1);
    return true;
  }};
  win_test::with_steps(cancel, [&] { return ::SendMessageA(combo->m_hWnd, WM_KEYDOWN, VK_RETURN, 1); });
  ASSERT_TRUE(cancel.done()) << "Enter did not open the picker";
  win_test::pump();
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), expected);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  ::DestroyWindow(dialog);
  pump_as_the_program();
}

// The centre of a control's drop button as a posted press and release, the
// way a mouse click reaches it.
void post_click_on_button(const Color_combo_ctrl& combo) {
  const RECT button = combo.ButtonRect();
  const LPARAM at = MAKELPARAM((button.left + button.right) / 2, (button.top + button.bottom) / 2);
  ::PostMessageA(combo.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
  ::PostMessageA(combo.m_hWnd, WM_LBUTTONUP, 0, at);
}

// A click on the colour combo's button opens the picker, kept as a picture;
// a click on a swatch writes that colour as one undo step, and Escape in a
// picker opened again closes it writing nothing.
TEST_F(User_dialogs, TheColourCombosButtonOpensThePickerWhereAClickTakesAColour) {
  kernel::qItem* a11 = store->GetQItem("A11");
  edit([&] { store->set_property(*a11, "Color", kernel::Property_value(std::int32_t{0x000000FF})); });
  HWND dialog = open_modeless(vm(), "ActivityColour");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto* combo = dynamic_cast<Color_combo_ctrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 5402)));
  ASSERT_NE(combo, nullptr);
  const std::size_t undos = thread->store_state->undo_count();

  COLORREF expected = 0x000000FF;
  COLORREF painted = CLR_INVALID;
  win_test::Steps steps;
  steps.steps = {[&] {
    HWND picker = nullptr;
    ::EnumThreadWindows(::GetCurrentThreadId(), find_colour_picker, reinterpret_cast<LPARAM>(&picker));
    Color_ctrl* open = combo->open_picker();
    if (!picker || !open) return false;
    // a swatch away from the stored colour
    const std::vector<COLORREF>& swatches = open->swatches();
    int index = static_cast<int>(swatches.size()) / 2;
    while (index > 0 && swatches[static_cast<std::size_t>(index)] == 0x000000FF) --index;
    expected = swatches[static_cast<std::size_t>(index)];
    const RECT swatch = Color_ctrl::swatch_rect(index);
    const POINT centre{(swatch.left + swatch.right) / 2, (swatch.top + swatch.bottom) / 2};
    // the open picker as it shows; the swatch painted in its colour
    const Picture shot = take_picture(picker, "colour-picker.png");
    RECT outer{};
    ::GetWindowRect(picker, &outer);
    POINT in_window = centre;
    ::MapWindowPoints(picker, nullptr, &in_window, 1);
    painted = ::GetPixel(shot.pixels->dc(), in_window.x - outer.left, in_window.y - outer.top);
    ::PostMessageA(picker, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(centre.x, centre.y));
    ::PostMessageA(picker, WM_LBUTTONUP, 0, MAKELPARAM(centre.x, centre.y));
    return true;
  }};
  win_test::with_steps(steps, [&] {
    post_click_on_button(*combo);
    win_test::pump();
    return true;
  });
  ASSERT_TRUE(steps.done()) << "the button did not open the picker";
  win_test::pump();
  EXPECT_EQ(combo->open_picker(), nullptr);
  EXPECT_NE(expected, 0x000000FFu);
  EXPECT_EQ(painted, expected) << "the swatch clicked shows its colour";
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), expected);
  EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
  EXPECT_EQ(combo->GetColour(), expected);
  thread->undo();
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), 0x000000FFu) << "one step takes it back";
  thread->redo();
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), expected);
  const std::size_t after = thread->store_state->undo_count();

  // opened again by its button, Escape takes nothing
  win_test::Steps cancel;
  cancel.steps = {[&] {
                    HWND picker = nullptr;
                    ::EnumThreadWindows(::GetCurrentThreadId(), find_colour_picker, reinterpret_cast<LPARAM>(&picker));
                    if (!picker || !combo->open_picker()) return false;
                    ::PostMessageA(picker, WM_KEYDOWN, VK_DOWN, 1);  // a colour marked, not taken
                    ::PostMessageA(picker, WM_KEYDOWN, VK_ESCAPE, 1);
                    ::PostMessageA(picker, WM_KEYUP, VK_ESCAPE, 0xC0000001);
                    return true;
                  }};
  win_test::with_steps(cancel, [&] {
    post_click_on_button(*combo);
    win_test::pump();
    return true;
  });
  ASSERT_TRUE(cancel.done()) << "the button did not open the picker again";
  win_test::pump();
  EXPECT_EQ(combo->open_picker(), nullptr);
  EXPECT_EQ(static_cast<COLORREF>(a11->get_property_i32("Color")), expected);
  EXPECT_EQ(thread->store_state->undo_count(), after);
  EXPECT_EQ(::GetFocus(), combo->m_hWnd) << "the focus comes back to the field";
  ::DestroyWindow(dialog);
  pump_as_the_program();
}

kernel::CControlDef colour_field(int id, const char* property) {
  kernel::CControlDef c = date_field(id, property);
  c.kind = control_kind::colour_field;
  c.width = 240;
  c.height = 60;
  return c;
}

// The colour field shows its property's colour on its three bars; a press
// on a track, a drag of a thumb and the keys write the colour made through
// UserInput, one undo step each, and the store's echo leaves the bars where
// the user put them. A disabled field moves its bars and writes nothing.
TEST_F(User_dialogs, TheColourFieldShowsItsColourAndWritesWhatTheBarsMake) {
  put_dialog("Colours", {colour_field(51, "Color")});
  kernel::qItem* a11 = store->GetQItem("A11");
  const auto stored = [&] { return static_cast<std::uint32_t>(a11->get_property_i32("Color")); };
  const std::uint32_t start = HVS2RGB(100, 180, 160);
  edit([&] { store->set_property(*a11, "Color", kernel::Property_value(static_cast<std::int32_t>(start))); });
  HWND dialog = open_modeless(vm(), "Colours");
  ASSERT_NE(dialog, nullptr);
  pump_as_the_program();
  auto* field = dynamic_cast<CFitColorControll*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 51)));
  ASSERT_NE(field, nullptr);
  char class_name[32]{};
  ::GetClassNameA(field->m_hWnd, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, colour_field_class);
  EXPECT_EQ(field->LastColour(), start);
  const Hvs_colour shown = RGB2HVS(start & 0xFF, (start >> 8) & 0xFF, (start >> 16) & 0xFF);
  EXPECT_EQ(field->HueBar().GetValue(), shown.hue);
  EXPECT_EQ(field->ValueBar().GetValue(), shown.value);
  EXPECT_EQ(field->SaturationBar().GetValue(), shown.saturation);

  CColorBarCtrl& hue = field->HueBar();
  const int length = hue.TrackLength();
  RECT bar{};
  ::GetClientRect(hue.m_hWnd, &bar);
  const int middle_y = bar.bottom / 2;
  const std::size_t undos = thread->store_state->undo_count();
  {
    SCOPED_TRACE("a press on the hue track at 40");
    int x = colour_bar_pixel_of(40, length);
    while (colour_bar_value_at(x, length) < 40) ++x;
    ::SendMessageA(hue.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, middle_y));
    ::SendMessageA(hue.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(x, middle_y));
    pump_as_the_program();
    EXPECT_EQ(hue.GetValue(), 40);
    EXPECT_FALSE(hue.IsDragging()) << "a press beside the thumb starts no drag";
    EXPECT_EQ(stored(), HVS2RGB(40, shown.value, shown.saturation));
    EXPECT_EQ(thread->store_state->undo_count(), undos + 1);
    viz_sensor_controller.on_idle();
    pump_as_the_program();
    EXPECT_EQ(hue.GetValue(), 40) << "the echo leaves the bar";
  }
  {
    SCOPED_TRACE("the thumb dragged past the track's end");
    const int at = colour_bar_pixel_of(hue.GetValue(), length);
    ::SendMessageA(hue.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at, middle_y));
    EXPECT_TRUE(hue.IsDragging());
    ::SendMessageA(hue.m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(bar.right + 50, middle_y));
    ::SendMessageA(hue.m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(bar.right + 50, middle_y));
    pump_as_the_program();
    EXPECT_EQ(hue.GetValue(), 240);
    EXPECT_FALSE(hue.IsDragging());
    EXPECT_EQ(stored(), HVS2RGB(240, shown.value, shown.saturation));
  }
  {
    SCOPED_TRACE("Page Down on the value bar");
    CColorBarCtrl& value = field->ValueBar();
    ::SendMessageA(value.m_hWnd, WM_KEYDOWN, VK_NEXT, 1);
    pump_as_the_program();
    EXPECT_EQ(value.GetValue(), shown.value / 10 * 10 - 10);
    EXPECT_EQ(stored(), HVS2RGB(240, shown.value / 10 * 10 - 10, shown.saturation));
  }
  {
    SCOPED_TRACE("the store's colour changed elsewhere moves the bars");
    const std::uint32_t blue = 0x00FF0000;
    edit([&] { store->set_property(*a11, "Color", kernel::Property_value(static_cast<std::int32_t>(blue))); });
    viz_sensor_controller.on_idle();
    pump_as_the_program();
    EXPECT_EQ(field->HueBar().GetValue(), 160);
    EXPECT_EQ(field->LastColour(), blue);
  }
  {
    SCOPED_TRACE("disabled");
    const std::uint32_t before = stored();
    ::EnableWindow(field->m_hWnd, FALSE);
    ::SendMessageA(field->SaturationBar().m_hWnd, WM_KEYDOWN, VK_HOME, 1);
    pump_as_the_program();
    EXPECT_EQ(field->SaturationBar().GetValue(), 0);
    EXPECT_EQ(stored(), before);
  }
  ::DestroyWindow(dialog);
}

void append_png_bytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(context);
  out->insert(out->end(), static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size);
}

// A PNG with the left half red and the right half blue.
std::vector<std::uint8_t> red_blue_png(int width, int height) {
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.insert(rgb.end(), {std::uint8_t(x < width / 2 ? 255 : 0), 0, std::uint8_t(x < width / 2 ? 0 : 255)});
  std::vector<std::uint8_t> png;
  stbi_write_png_to_func(append_png_bytes, &png, width, height, 3, rgb.data(), width * 3);
  return png;
}

basic_value picture_blob_value(const std::vector<std::uint8_t>& bytes) {
  return basic_value::from_object(std::make_shared<Basic_binary>(vq_memory(bytes.data(), bytes.size(), 4)));
}

// A picture control built from its stored definition takes its options from
// the presentation code, fits the picture by them and paints it; values that
// are no picture are refused with their reason in the picture's place. Basic
// measures the same picture through the system object.
TEST_F(User_dialogs, PictureControlsFitAndPaintTheirPictureByTheirStoredOptions) {
  add_picture_system_slots(*system);
  std::vector<std::uint8_t> huge = red_blue_png(20, 10);
  for (int at : {16, 20}) {  // the header claims 20,000 x 20,000
    huge[at] = 0;
    huge[at + 1] = 0;
    huge[at + 2] = 0x4E;
    huge[at + 3] = 0x20;
  }
  const std::string text = "no picture";
  struct Case {
    const char* what;
    basic_value value;
    std::string present;
    bool keep;
    int control_frame, picture_frame;
    const char* error;
  };
  const Case cases[] = {
      {"kept in both frames", picture_blob_value(red_blue_png(20, 10)),
       "_ppKeepProportions = 1\n_ppCtrlFrames = 2\n_ppPictureFrames = 38", true, 2, 38, ""},
      {"stretched without frames", picture_blob_value(red_blue_png(20, 10)), "_ppKeepProportions = 0\n_ppCtrlFrames = 0\n_ppPictureFrames = 0",
       false, 0, 0, ""},
      {"kept by default", picture_blob_value(red_blue_png(10, 40)), "", true, 0, 0, ""},
      {"a text", basic_value::from_string(text), "", true, 0, 0, "The value is not a picture."},
      {"damaged bytes", picture_blob_value(std::vector<std::uint8_t>(text.begin(), text.end())), "", true, 0, 0,
       "The picture is damaged or is not a picture."},
      {"a huge picture", picture_blob_value(huge), "_ppKeepProportions = 1\n_ppCtrlFrames = 34\n_ppPictureFrames = 0", true, 34, 0,
       "The picture is too large (more than 8192 pixels a side)."},
  };
  int n = 0;
  // nothing clears the "_pp" variables between controls here: each case with code sets all three
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "Pictures" + std::to_string(++n);
    kernel::CControlDef control;
    control.id = 61;
    control.kind = control_kind::picture;
    control.x = 10;
    control.y = 10;
    control.width = 240;
    control.height = 60;
    control.value_expression = "Pic";
    control.presentation_code = c.present;
    put_dialog(name.c_str(), {control});
    vm().SetValue("Pic", c.value);
    HWND dialog = open_modeless(vm(), name.c_str());
    ASSERT_NE(dialog, nullptr);
    pump_as_the_program();
    auto* picture = dynamic_cast<CPictureControl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 61)));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetKeepProportions(), c.keep);
    EXPECT_EQ(picture->PictureError(), c.error);
    RECT client{};
    ::GetClientRect(picture->m_hWnd, &client);
    const RECT area = picture->PictureRect();
    const int width = picture->Picture().width, height = picture->Picture().height;
    EXPECT_EQ((Picture_box{area.left, area.top, area.right, area.bottom}),
              picture_area({0, 0, client.right, client.bottom}, c.keep, c.control_frame, c.picture_frame, width,
                           height));
    HDC screen = ::GetDC(nullptr);
    HDC dc = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, client.right, client.bottom);
    ::ReleaseDC(nullptr, screen);
    HGDIOBJ old = ::SelectObject(dc, bitmap);
    picture->Paint(dc);
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const int middle = (area.top + area.bottom) / 2;
    if (*c.error == 0) {
      ASSERT_FALSE(picture->Picture().empty());
      EXPECT_EQ(::GetPixel(dc, area.left + 2, middle), RGB(255, 0, 0));
      EXPECT_EQ(::GetPixel(dc, area.right - 3, middle), RGB(0, 0, 255));
      if (area.left > 1) {
        EXPECT_EQ(::GetPixel(dc, area.left - 1, middle), face);
      }
      EXPECT_EQ(vm().Evaluate("system.GetPictureWidth(Pic, 3)"), basic_value::from_int(width));
      EXPECT_EQ(vm().Evaluate("system.GetPictureHeight(Pic, -1)"), basic_value::from_int(0));
    } else {
      EXPECT_TRUE(picture->Picture().empty());
      int ink = 0;
      for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) ink += ::GetPixel(dc, x, y) != face ? 1 : 0;
      EXPECT_GT(ink, 20) << "the reason is written";
      EXPECT_EQ(vm().Evaluate("system.GetPictureWidth(Pic, 3)"), basic_value::from_int(0));
    }
    if (c.picture_frame != 0) {
      EXPECT_NE(::GetPixel(dc, area.left - 3, middle), face) << "the picture's frame 3 pixels out";
    }
    if (c.control_frame != 0) {
      EXPECT_NE(::GetPixel(dc, 0, client.bottom / 2), face) << "the control's frame";
    } else {
      const bool fills = *c.error == 0 && !c.keep;
      EXPECT_EQ(::GetPixel(dc, 0, client.bottom / 2), fills ? RGB(255, 0, 0) : face);
    }
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
    ::DestroyWindow(dialog);
    pump_as_the_program();
  }
}

// Typed text is read as a date; text that is no date leaves the store as it was.
TEST_F(User_dialogs, TheDateFieldReadsTypedTextAsADate) {
  Date_combo_ctrl field;
  struct Probe : Date_combo_ctrl {
    using Date_combo_ctrl::TypedInput;
  };
  Probe probe;
  const std::string day = variant(vq_date(2024, 5, 17)).to_string().str();
  const variant read = probe.TypedInput(day);
  ASSERT_NE(read.GetDate(), nullptr) << day;
  EXPECT_EQ(read.GetDate()->GetDay(), 17);
  EXPECT_EQ(read.GetDate()->GetMonth(), 5);
  EXPECT_TRUE(probe.TypedInput("   ").IsFlagOn(0x10000000));  // the null date
  EXPECT_NE(probe.TypedInput("no date at all").GetString(), nullptr);
  // the calendar's day at the field's time of day
  const vq_date kept = Date_combo_ctrl::picked_date(vq_date(2024, 1, 2), vq_date(2023, 7, 9, 13, 30));
  EXPECT_EQ(kept.GetDay(), 2);
  EXPECT_EQ(kept.GetHour(), 13);
  EXPECT_EQ(kept.GetMinute(), 30);
  (void)field;
}

// A bar dragged with the mouse moves the edges anchored to it; the edges
// anchored to the dialog stay.
TEST_F(User_dialogs, ABarDraggedWithTheMouseMovesTheControlsAnchoredToIt) {
  kernel::CControlDef bar;
  bar.id = 51;
  bar.kind = control_kind::vertical_splitter;
  bar.flags = 0x20;
  bar.x = 148;
  bar.width = 4;
  bar.height = 120;
  bar.left = {0, 50, 0};
  kernel::CControlDef left_box;
  left_box.id = 52;
  left_box.kind = control_kind::edit_box;
  left_box.x = 4;
  left_box.y = 4;
  left_box.width = 140;
  left_box.height = 20;
  left_box.value_expression = "self.Name";
  left_box.left = {4, 0, 0};
  left_box.right = {-4, 50, 51};
  left_box.top = {4, 0, 0};
  left_box.bottom = {24, 0, 0};
  kernel::CControlDef right_box = left_box;
  right_box.id = 53;
  right_box.left = {4, 50, 51};
  right_box.right = {-4, 100, 0};
  put_dialog("Split", {bar, left_box, right_box});
  HWND dialog = open_modeless(vm(), "Split");
  ASSERT_NE(dialog, nullptr);
  win_test::pump();
  auto rect_of = [dialog](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(dialog, id), &r);
    ::MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  RECT client{};
  ::GetClientRect(dialog, &client);
  const RECT first_left = rect_of(52), first_right = rect_of(53);
  EXPECT_NEAR(first_left.right, client.right / 2 - scale_from_96dpi(4, false), 1);

  HWND splitter = ::GetDlgItem(dialog, 51);
  ASSERT_NE(splitter, nullptr);
  POINT to{client.right * 3 / 4, 40};
  ::MapWindowPoints(dialog, splitter, &to, 1);
  ::SendMessageA(splitter, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(1, 1));
  ::SendMessageA(splitter, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(splitter, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  win_test::pump();
  const RECT moved_left = rect_of(52), moved_right = rect_of(53), moved_bar = rect_of(51);
  EXPECT_NEAR(moved_left.right, client.right * 75 / 100 - scale_from_96dpi(4, false), 1);
  EXPECT_EQ(moved_left.left, first_left.left);
  EXPECT_GT(moved_right.left, first_right.left);
  EXPECT_EQ(moved_right.right, first_right.right);
  EXPECT_NEAR(moved_bar.left, client.right * 75 / 100, 1);
  ::DestroyWindow(dialog);
}

int g_nesting = 0, g_deepest = 0;
std::vector<WPARAM> g_shortcuts;

// Ctrl+Z and Ctrl+Y in a dialog undo and redo the store; a modal run raises
// the main window's nesting counter for its length; a modeless dialog offers
// its other keys to the main window's shortcuts.
TEST_F(User_dialogs, UndoKeysNestingAndShortcutsReachTheStoreAndTheMainWindow) {
  User_dialog_frame_services services;
  services.enter_nesting = [] { g_deepest = std::max(g_deepest, ++g_nesting); };
  services.leave_nesting = [] { --g_nesting; };
  services.translate_shortcut = [](MSG* msg) {
    if (msg->wParam != 'K') return false;
    g_shortcuts.push_back(msg->wParam);
    return true;
  };
  set_user_dialog_frame_services(services);
  g_nesting = g_deepest = 0;
  g_shortcuts.clear();

  put_dialog("Undoing");
  kernel::qItem* a11 = store->GetQItem("A11");
  const std::string before = a11->get_property_str("Code");
  std::vector<std::string> seen;
  Steps steps;
  HWND dialog = nullptr;
  steps.steps = {
      [&] {
        ::EnumThreadWindows(::GetCurrentThreadId(), find_dialog, reinterpret_cast<LPARAM>(&dialog));
        if (!dialog) return false;
        EXPECT_EQ(g_nesting, 1);
        edit([&] { store->set_property(*a11, "Code", kernel::Property_value(std::string("typed"))); });
        seen.push_back(a11->get_property_str("Code"));
        set_ctrl(true);
        ::PostMessageA(dialog, WM_KEYDOWN, 'Z', 1);
        return true;
      },
      [&] {
        if (a11->get_property_str("Code") != before) return false;
        seen.push_back(a11->get_property_str("Code"));
        ::PostMessageA(dialog, WM_KEYDOWN, 'Y', 1);
        return true;
      },
      [&] {
        if (a11->get_property_str("Code") != "typed") return false;
        seen.push_back(a11->get_property_str("Code"));
        set_ctrl(false);
        post_key(dialog, VK_RETURN);
        return true;
      }};
  const int result = with_steps(steps, [&] {
    return static_cast<int>(
        vm().Evaluate("system.DoModalUserDialog(\"Undoing\", \"Undoing\", A11, 0, 0, 6, \"\")").to_int());
  });
  set_ctrl(false);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(seen, (std::vector<std::string>{"typed", before, "typed"}));
  EXPECT_EQ(g_deepest, 1);
  EXPECT_EQ(g_nesting, 0);

  HWND modeless = open_modeless(vm(), "Undoing");
  ASSERT_NE(modeless, nullptr);
  ::PostMessageA(modeless, WM_KEYDOWN, 'K', 1);
  ::PostMessageA(modeless, WM_KEYDOWN, 'L', 1);
  pump_as_the_program();
  EXPECT_EQ(g_shortcuts, (std::vector<WPARAM>{'K'}));
  EXPECT_TRUE(::IsWindow(modeless));
  ::DestroyWindow(modeless);
  set_user_dialog_frame_services({});
}

// The bundled notes dialog of an activity: its multi-line field shows the
// description, takes typed lines, writes them when the user leaves it, and
// Ctrl+Z in the dialog takes them back.
TEST_F(User_dialogs, TheActivityNotesFieldWritesTheDescriptionWhenLeftAndCtrlZTakesItBack) {
  kernel::qItem* a11 = store->GetQItem("A11");
  edit([&] { store->set_property(*a11, "Description", kernel::Property_value(std::string("First note"))); });
  auto description = [&] { return a11->get_property_str("Description"); };
  HWND dialog = open_modeless(vm(), "ActivityNotes");
  ASSERT_NE(dialog, nullptr);
  pump_as_the_program();
  HWND field = ::GetDlgItem(dialog, 5302);
  ASSERT_NE(field, nullptr);
  char class_name[32]{};
  ::GetClassNameA(field, class_name, sizeof class_name);
  EXPECT_STREQ(class_name, "VQEditTextCtrl");
  auto* text = dynamic_cast<CVQEditTextCtrl*>(CWnd::FromHandlePermanent(field));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->editor().get_text().str(), "First note");
  // its lines numbered in the margin left of the text
  EXPECT_TRUE(text->HasLineNumbers());
  EXPECT_EQ(text->MarginWidth(), 39);
  RECT window{}, client{};
  ::GetWindowRect(field, &window);
  ::GetClientRect(field, &client);
  POINT origin{0, 0};
  ::ClientToScreen(field, &origin);
  EXPECT_GE(origin.x - window.left, 39);

  ::SetFocus(field);
  pump_as_the_program();
  const std::size_t undo_before = thread->store_state->undo_count();
  for (WPARAM k : {WPARAM{VK_END}, WPARAM{VK_RETURN}}) post_key(dialog, k);
  for (const char* c = "Second line"; *c; ++c) ::PostMessageA(field, WM_CHAR, static_cast<unsigned char>(*c), 1);
  pump_as_the_program();
  EXPECT_EQ(text->editor().get_text().str(), "First note\nSecond line");
  EXPECT_EQ(description(), "First note") << "nothing is written while typing";

  ::SetFocus(dialog);  // leaving the field
  pump_as_the_program();
  EXPECT_EQ(description(), "First note\nSecond line");
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  viz_sensor_controller.on_idle();  // the program's idle time
  pump_as_the_program();
  EXPECT_EQ(text->editor().get_text().str(), "First note\nSecond line");

  // with nothing typed the undo keys are the store's, through the dialog
  ::SetFocus(field);
  pump_as_the_program();
  set_ctrl(true);
  ::PostMessageA(field, WM_KEYDOWN, 'Z', 1);
  pump_as_the_program();
  set_ctrl(false);
  EXPECT_EQ(description(), "First note");
  viz_sensor_controller.on_idle();
  pump_as_the_program();
  EXPECT_EQ(text->editor().get_text().str(), "First note");

  // while the user types, Ctrl+Z is the editor's and the store keeps its text
  post_key(dialog, VK_END);
  ::PostMessageA(field, WM_CHAR, '!', 1);
  pump_as_the_program();
  ASSERT_EQ(text->editor().get_text().str(), "First note!");
  const std::size_t undo_typed = thread->store_state->undo_count();
  set_ctrl(true);
  ::PostMessageA(field, WM_KEYDOWN, 'Z', 1);
  pump_as_the_program();
  set_ctrl(false);
  EXPECT_EQ(description(), "First note");
  EXPECT_EQ(thread->store_state->undo_count(), undo_typed);

  // a command that flushes the edits commits what was typed, the focus staying
  ::PostMessageA(field, WM_CHAR, '?', 1);
  pump_as_the_program();
  const std::string typed = text->editor().get_text().str();
  EXPECT_NE(typed, "First note");
  (void)flush_edited_data(flush_for_save);
  EXPECT_EQ(description(), typed);
  EXPECT_EQ(::GetFocus(), field);
  ::DestroyWindow(dialog);
}

// The help topic comes from the dialog's "_ppHelpTopicIdExpr" through its item.
TEST_F(User_dialogs, TheHelpTopicIsTheDialogsExpressionThroughItsItem) {
  kernel::CDialogDef d;
  d.id = 7801;
  d.name = "Helped";
  d.width = 200;
  d.height = 80;
  d.presentation_code = "_ppHelpTopicIdExpr = " + basic_quote_string_literal("Len(self.Name) + 1000");
  ASSERT_TRUE(store->ui_storage().put(d));
  HWND dialog = open_modeless(vm(), "Helped");
  ASSERT_NE(dialog, nullptr);
  auto* user = dynamic_cast<CUserDialog*>(CWnd::FromHandlePermanent(dialog));
  ASSERT_NE(user, nullptr);
  EXPECT_EQ(user->getHelpTopicId(), 1000 + static_cast<long>(store->GetQItem("A11")->get_property_str("Name").size()));
  ::DestroyWindow(dialog);
}

// A member's presentation operation, registered by its type, runs while an
// edit box showing the member is built, and sets that box's display format.
TEST_F(User_dialogs, AMembersPresentationOperationSetsTheVariablesOfTheBoxShowingIt) {
  vm().runtime().load_module("PresentedMembers",
                             "Function PresentCode()\n  _ppCtrlFormat = \">\"\n  PresentCode = 1\nEnd Function\n"
                             "Function _ppReset()\n  _ppCtrlFormat = \"\"\n  _ppReset = 1\nEnd Function\n");
  kernel::qType* activity = store->GetEntityType("Activity");
  ASSERT_NE(activity, nullptr);
  ASSERT_TRUE(activity->add_method({"PresentCode", "PresentCode", ""}));
  const int code_index = activity->get_property_index("Code");
  ASSERT_GE(code_index, 0);
  activity->SetOperation(kernel::qType::presentation_key(static_cast<std::size_t>(code_index)), "PresentCode");
  kernel::CControlDef shown;
  shown.id = 61;
  shown.kind = control_kind::edit_box;
  shown.x = 10;
  shown.y = 10;
  shown.width = 100;
  shown.height = 20;
  shown.value_expression = "self.Code";
  kernel::CControlDef other = shown;
  other.id = 62;
  other.y = 40;
  other.value_expression = "self.Name";
  kernel::CDialogDef d;
  d.id = 7802;
  d.name = "Presented";
  d.width = 200;
  d.height = 80;
  d.entity_type_id = activity->GetId();
  d.controls = {shown, other};
  ASSERT_TRUE(store->ui_storage().put(d));
  vm().SetValue("_ppCtrlFormat", basic_value::from_string(""));
  HWND dialog = open_modeless(vm(), "Presented");
  ASSERT_NE(dialog, nullptr);
  auto* code_box = dynamic_cast<CVQEditBoxCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 61)));
  auto* name_box = dynamic_cast<CVQEditBoxCtrl*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 62)));
  ASSERT_NE(code_box, nullptr);
  ASSERT_NE(name_box, nullptr);
  EXPECT_EQ(code_box->GetFormat(), ">");
  EXPECT_EQ(name_box->GetFormat(), "") << "the operation is the Code member's only";
  EXPECT_EQ(Dialog_controls_builder::presented_member(" Self.Code "), "Code");
  EXPECT_EQ(Dialog_controls_builder::presented_member("self.Project.Name"), "");
  EXPECT_EQ(Dialog_controls_builder::presented_member("Len(self.Name)"), "");
  ::DestroyWindow(dialog);
  activity->SetOperation(kernel::qType::presentation_key(static_cast<std::size_t>(code_index)), "");
  vm().runtime().unload_module("PresentedMembers");
}

}  // namespace

namespace {

// The sample's facts dialog: its sheet grid shows the kernel sheet that the
// dialog's Basic made and numbered, follows the road's name, and moves its
// focus by the real mouse and keys; a text fact is edited as text, a date
// fact in the calendar. A number that names no sheet shows none.
TEST_F(User_dialogs, TheFactsDialogShowsTheSheetItsBasicNumbers) {
  const std::int64_t window =
      vm().Evaluate("system.CreateUserDialog(\"ProjectFacts\", \"Facts\", Road, 1, 0, 1, -1)").to_int();
  ASSERT_NE(window, 0);
  HWND dialog = reinterpret_cast<HWND>(static_cast<std::intptr_t>(window));
  win_test::pump();
  auto* grid = dynamic_cast<CSpreadsheetGrid*>(CWnd::FromHandlePermanent(::GetDlgItem(dialog, 6701)));
  ASSERT_NE(grid, nullptr);
  kernel::iSpreadsheet* sheet = grid->GetSpreadsheet();
  ASSERT_NE(sheet, nullptr);
  const auto number = static_cast<std::int32_t>(grid->SensorGetValue(CSpreadsheetGrid::sheet_sensor.id).to_long());
  EXPECT_EQ(kernel::find_sheet(number).get(), sheet);
  EXPECT_EQ(sheet->GetColumnName(1), "Fact");
  EXPECT_EQ(sheet->GetCellValue(1, 1).to_string(), "Name");
  EXPECT_EQ(sheet->GetCellValue(2, 1).to_string(), store->GetQItem("Road")->get_property_str("Name"));
  EXPECT_EQ(grid->communicator().model, sheet) << "known to the kernel under its sheet";
  // A user dialog counts as modal: its grid offers no user operations.
  EXPECT_TRUE(grid->in_modal_dialog());
  grid->EnableUserOperations(1);
  Fit_long_data entry;
  ASSERT_TRUE(grid->GetLongData(fit_code::data_entry, entry));
  EXPECT_EQ(entry.number, 0);

  // The real mouse on the first row's value: F2 edits the name as text and
  // Enter ends the edit with the value kept; the grid keeps the keys.
  ::SetForegroundWindow(dialog);
  win_test::pump();
  const auto r = sheet_grid::cell_rect(*sheet, grid->view(), 2, 1);
  POINT at{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  ::ClientToScreen(grid->m_hWnd, &at);
  kavra_test::click_screen(at);
  win_test::pump();
  EXPECT_EQ(sheet->GetSelectionFocusedX(0), 2);
  EXPECT_EQ(sheet->GetSelectionFocusedY(0), 1);
  kavra_test::press({VK_F2});
  win_test::pump();
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_text);
  kavra_test::type_characters(L"!");
  win_test::pump();
  kavra_test::press({VK_RETURN});
  win_test::pump();
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  EXPECT_EQ(std::string(sheet->GetCellValue(2, 1).to_string().c_str()).back(), '!');
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // Down to the start, a date fact: Alt+Down opens the calendar, Up takes the
  // week before and Enter writes it; the grid has the keys again.
  install_sheet_date_editor();
  const vq_date start = *sheet->GetCellValue(2, 2).GetDate();
  if (sheet->GetSelectionFocusedY(0) == 1) kavra_test::press({VK_DOWN});
  win_test::pump();
  EXPECT_EQ(sheet->GetSelectionFocusedY(0), 2);
  kavra_test::press({VK_MENU, VK_DOWN});
  win_test::pump();
  ASSERT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_date);
  kavra_test::press({VK_UP});
  win_test::pump();
  kavra_test::press({VK_RETURN});
  win_test::pump();
  EXPECT_EQ(grid->edit_state(), CSpreadsheetGrid::edit_none);
  vq_date week_before = start;
  week_before.AddDay(-7);
  ASSERT_NE(sheet->GetCellValue(2, 2).GetDate(), nullptr);
  EXPECT_EQ(*sheet->GetCellValue(2, 2).GetDate(), week_before);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // Tab in the dialog moves within the grid.
  kavra_test::press({VK_LEFT});
  kavra_test::press({VK_TAB});
  win_test::pump();
  EXPECT_EQ(sheet->GetSelectionFocusedX(0), 2);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);

  // A renamed road: the sensor reads the sheet again, refilled by its Basic.
  kernel::qItem* road = store->GetQItem("Road");
  edit([&] { store->set_property(*road, "Name", kernel::Property_value(std::string("Ring road, west"))); });
  viz_sensor_controller.on_idle();
  win_test::pump();
  EXPECT_EQ(grid->GetSpreadsheet(), sheet);
  EXPECT_EQ(sheet->GetCellValue(2, 1).to_string(), "Ring road, west");

  // Numbers that name no sheet: a sheet grid over them shows none and stays
  // out of the kernel's registry; the sheet's own number shows it.
  const std::string address = std::to_string(reinterpret_cast<std::intptr_t>(sheet) & 0x7FFFFFFF);
  for (const std::string& expression :
       {std::string("0"), std::to_string(number + 4096), address, std::string("\"junk\""), std::to_string(number)}) {
    SCOPED_TRACE(expression);
    CSpreadsheetGrid other;
    ASSERT_TRUE(other.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, CWnd::FromHandle(dialog), 6799));
    other.SetSheetExpression(expression);
    win_test::pump();
    const bool names_it = expression == std::to_string(number);
    EXPECT_EQ(other.GetSpreadsheet(), names_it ? sheet : nullptr);
    EXPECT_EQ(other.communicator().model, names_it ? sheet : nullptr);
    EXPECT_EQ(other.communicator().index >= 0, names_it);
  }
  // Freed by Basic: the grid keeps what it shows until it is told another.
  EXPECT_EQ(vm().Evaluate("system.FreeSheet(" + std::to_string(number) + ")").to_int(), 1);
  EXPECT_EQ(kernel::find_sheet(number), nullptr);
  EXPECT_EQ(grid->GetSpreadsheet(), sheet);
  EXPECT_EQ(sheet->GetCellValue(1, 1).to_string(), "Name");
  post_key(dialog, VK_ESCAPE);
  pump_as_the_program();
  EXPECT_FALSE(::IsWindow(dialog));
}

}  // namespace

namespace {

BOOL CALLBACK find_entity_grid(HWND child, LPARAM out) {
  if (dynamic_cast<CFitEntityGrid*>(CWnd::FromHandlePermanent(child))) {
    *reinterpret_cast<HWND*>(out) = child;
    return FALSE;
  }
  return TRUE;
}

// The location grid's "Columns..." command runs the repository's settings
// dialog over its stored columns: a width changed there and taken with OK
// shows in the grid at once, one undo step; a change cancelled is taken back
// and the grid stays as it was.
TEST_F(User_dialogs, TheColumnsCommandOpensTheStoredSettingsDialogAndTheGridFollowsWhatItKept) {
  CWnd host;
  host.Attach(::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "grids", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 700,
                                400, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr));
  ASSERT_TRUE(host.m_hWnd);
  auto factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetGridTypeItem(store->GetQItem("LocationGrid"));
  factory->SetDataSourceText("self.Locations");
  factory->SetRootItem(store->GetQItem("Road"));
  auto grid = std::make_unique<CFitEntityGrid>(std::move(factory));
  ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 660, 360}, &host, 100));
  grid->Open();
  win_test::pump();
  ASSERT_EQ(grid->grid().column_width(1), 40);
  kernel::qItem* unit = store->GetQItem("LS_Unit");
  const auto set_width = [&](int width) {
    {
      kernel::Store_write_scope scope(*thread);
      store->set_property(*unit, "Width", kernel::Property_value(width));
    }
    thread->commit_transaction(true, false);
  };
  const std::size_t undo_before = thread->store_state->undo_count();
  struct Case {
    const char* how;
    int width_set;
    int width_after;
  };
  for (const Case& c : {Case{"ok", 55, 55}, Case{"cancel", 90, 55}}) {
    Dialog_script script;
    std::string caption;
    int rows = -1;
    script.act = [&](HWND dialog) {
      char text[80]{};
      ::GetWindowTextA(dialog, text, sizeof text);
      caption = text;
      HWND columns = nullptr;
      ::EnumChildWindows(dialog, find_entity_grid, reinterpret_cast<LPARAM>(&columns));
      if (auto* g = columns ? dynamic_cast<CFitEntityGrid*>(CWnd::FromHandlePermanent(columns)) : nullptr)
        rows = g->factory().GetRowNumber();
      if (std::string(c.how) == "ok") (void)take_picture(dialog, "grid_settings_dialog.png");
      set_width(c.width_set);  // as an edit in the dialog's grid would
      ::PostMessageA(::GetDlgItem(dialog, std::string(c.how) == "ok" ? IDOK : IDCANCEL), BM_CLICK, 0, 0);
    };
    with_dialog(script, [&] { return grid->factory().OnCommand(entity_grid_menu::columns, 0); });
    ASSERT_NE(script.seen, nullptr) << c.how;
    EXPECT_EQ(caption.rfind("Columns of ", 0), 0u) << caption;
    EXPECT_EQ(rows, 4) << c.how << ": one row per stored column";
    EXPECT_EQ(unit->get_property_i32("Width"), c.width_after) << c.how;
    EXPECT_EQ(grid->grid().column_width(1), c.width_after) << c.how;
    EXPECT_EQ(grid->factory().GetColNumber(), 4);
  }
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  grid.reset();
  ::DestroyWindow(host.Detach());
}

}  // namespace

// A script asks the active repository dialog, else the modal sheet's active
// page, for its definition's context value, its item and its client size;
// anything else, or nothing open, answers Empty.
TEST_F(User_dialogs, TheActiveDialogOrSheetPageAnswersItsContextValueItemAndSize) {
  put_dialog("Contextual");
  kernel::CUIStorage& ui = store->ui_storage();
  const kernel::CDialogDef* dialog_def = ui.GetDialogDef("Contextual");
  const kernel::CDialogDef* page_def = ui.GetDialogDef("ActivityPage");
  ASSERT_TRUE(dialog_def && page_def);
  // each definition's presentation code gives its value
  kernel::CDialogDef dialog_with = *dialog_def, page_with = *page_def;
  dialog_with.presentation_code += "\n_ppContextValue = 42";
  page_with.presentation_code += "\n_ppContextValue = -7";
  ASSERT_TRUE(ui.put(dialog_with));
  ASSERT_TRUE(ui.put(page_with));
  const auto ask = [&](const std::string& what) {
    return vm().Evaluate("system.GetActiveDialogItem(" + what + ")");
  };
  struct Seen {
    long context = 0, width = -1, height = -1;
    std::string item;
    bool other_empty = false;
    RECT client{};
  };
  const auto look = [&](HWND window, Seen& seen) {
    seen.context = ask("0").to_long();
    seen.item = vm().Evaluate("system.GetActiveDialogItem(1).Name").to_string();
    seen.width = ask("2").to_long();
    seen.height = ask("3").to_long();
    seen.other_empty = ask("4").is_empty() && ask("-1").is_empty();
    ::GetClientRect(window, &seen.client);
  };
  Seen in_dialog, in_sheet;
  Dialog_script script;
  script.act = [&](HWND d) {
    look(d, in_dialog);
    post_key(d, VK_ESCAPE);
  };
  EXPECT_EQ(run_modal("system.DoModalUserDialog(\"Contextual\", \"C\", A11, 0, 0, 6, \"\")", script), IDCANCEL);
  EXPECT_EQ(in_dialog.context, 42);
  const std::string a11_name = vm().Evaluate("A11.Name").to_string();
  EXPECT_EQ(in_dialog.item, a11_name);
  EXPECT_EQ(in_dialog.width, in_dialog.client.right);
  EXPECT_EQ(in_dialog.height, in_dialog.client.bottom);
  EXPECT_GT(in_dialog.width, 0);
  EXPECT_TRUE(in_dialog.other_empty);

  Dialog_script sheet_script;
  sheet_script.act = [&](HWND) {
    CEntityModalSheet* sheet = current_modal_entity_sheet();
    if (!sheet) return;
    CDynPropertyPage* page = sheet->ActivePage();
    if (page && page->m_hWnd) look(page->m_hWnd, in_sheet);
    ::PostMessageA(::GetDlgItem(sheet->m_hWnd, IDCANCEL), BM_CLICK, 0, 0);
  };
  EXPECT_EQ(run_modal("system.PopupItem(A11, \"A11\", \"\", \"\", 0, 0, -1, 0, 0)", sheet_script), IDCANCEL);
  EXPECT_EQ(in_sheet.context, -7);  // the activity's page is the first
  EXPECT_EQ(in_sheet.item, a11_name);
  EXPECT_EQ(in_sheet.width, in_sheet.client.right);
  EXPECT_GT(in_sheet.height, 0);

  // nothing open, and no explorer: nothing to ask
  for (const char* what : {"0", "1", "2", "3"}) EXPECT_TRUE(ask(what).is_empty()) << what;
}

// A script opens a path of items in an entity grid control: the row of each
// item but the last opens and the last one found takes the focus; a 0 ends
// the path, an item no row shows selects nothing, and what is no array or no
// grid does nothing. A refresh reads the rows again, which the store's change
// alone has not done yet.
TEST_F(User_dialogs, AScriptOpensAPathOfItemsInAnEntityGridAndRefreshesItsRows) {
  HWND h = ::CreateWindowExA(0, "STATIC", "grids", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 520, 420, nullptr,
                             nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(h);
  CWnd host;
  host.Attach(h);
  auto factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetTreeChildren("self.Costs");
  factory->SetGridTypeItem(store->GetQItem("ActivityGrid"));
  factory->SetDataSourceText("self.Activities");
  factory->SetRootItem(store->GetQItem("Road"));
  auto control = std::make_unique<CEntityGridControl>(std::move(factory));
  ASSERT_TRUE(control->Create("grid", WS_CHILD | WS_VISIBLE, RECT{0, 0, 480, 360}, &host, 200));
  ASSERT_EQ(control->CreateGridWindow(), 1);
  CFitEntityGrid& grid = control->GetEntityGrid();
  grid.Open();
  constexpr long grid_id = 7310;
  control->SetId(grid_id);
  CEntityItemFactory& f = grid.factory();
  kernel::qItem* a11 = store->GetQItem("A11");
  kernel::qItem* cost = store->GetQItem("A11_C");
  ASSERT_TRUE(a11 && cost);
  ASSERT_LT(f.doc_port().position_of(*cost), 0) << "closed at first";
  const auto select = [&](const std::string& path, long id) {
    (void)vm().Evaluate("system.SelectGridPath(" + std::to_string(id) + ", " + basic_quote_string_literal(path) +
                        ", 0)");
    return f.doc_port().item_at(grid.grid().focus_row());
  };
  struct Case {
    const char* path;
    long id;
    const kernel::qItem* focused;  // null: the focus stays where it was
  };
  const Case cases[] = {
      {"Array(A11_C)", grid_id, nullptr},          // its branch is closed: no row shows it
      {"Array(A11)", grid_id, a11},                // the last item is not opened
      {"Array(A11, A11_C)", grid_id, cost},
      {"Array(A11, 0, A11_C)", grid_id, a11},      // 0 ends the path
      {"Array(A11, Road)", grid_id, nullptr},      // no row shows the road
      {"A11_C", grid_id, nullptr},                 // no array
      {"Array(A11, A11_C)", grid_id + 1, nullptr}, // no such control
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    grid.grid().SetFocusCell(0, f.GetRowNumber() - 1);
    const kernel::qItem* before = f.doc_port().item_at(grid.grid().focus_row());
    EXPECT_EQ(select(c.path, c.id), c.focused ? c.focused : before);
  }
  EXPECT_GE(f.doc_port().position_of(*cost), 0) << "A11 stays open";

  // a grid of a few rows in view: the last row focused comes into view, and
  // the count scrolls the grid up by as many rows after that
  const vqgrd::CVQGrid& g = grid.grid();
  ::SetWindowPos(control->m_hWnd, nullptr, 0, 0, 480, g.header_height() + 3 * g.row_height() + 8,
                 SWP_NOMOVE | SWP_NOZORDER);
  win_test::pump();
  kernel::qItem* last = f.doc_port().item_at(f.GetRowNumber() - 1);
  ASSERT_NE(last, nullptr);
  vm().SetValue("LastRow", basic_value::from_object(vm().object_binder()->bind(*last)));
  grid.grid().ScrollTo(0);
  grid.grid().SetFocusCell(0, 0);
  (void)vm().Evaluate("system.SelectGridPath(" + std::to_string(grid_id) + ", \"Array(LastRow)\", 0)");
  const int in_view = g.top_row();
  ASSERT_GT(in_view, 1) << "the last row came into view";
  EXPECT_EQ(f.doc_port().item_at(g.focus_row()), last);
  grid.grid().SetFocusCell(0, 0);
  (void)vm().Evaluate("system.SelectGridPath(" + std::to_string(grid_id) + ", \"Array(LastRow)\", 2)");
  EXPECT_EQ(g.top_row(), in_view - 2);
  EXPECT_EQ(f.doc_port().item_at(g.focus_row()), last);

  const int rows = f.GetRowNumber();
  {
    kernel::Store_write_scope scope(*thread);
    ASSERT_NE(store->GetQItem("Road")->get_collection("Activities")->CreateNewElement("A99"), nullptr);
  }
  thread->commit_transaction(true, false);
  ASSERT_EQ(f.GetRowNumber(), rows) << "not read yet";
  (void)vm().Evaluate("system.RefreshEntityGrid(" + std::to_string(grid_id + 1) + ", 0)");
  EXPECT_EQ(f.GetRowNumber(), rows);
  (void)vm().Evaluate("system.RefreshEntityGrid(" + std::to_string(grid_id) + ", 0)");
  EXPECT_EQ(f.GetRowNumber(), rows + 1);
  (void)vm().Evaluate("system.RefreshEntityGrid(" + std::to_string(grid_id) + ", 257)");  // the columns too
  EXPECT_EQ(f.GetRowNumber(), rows + 1);
  EXPECT_GT(f.GetColNumber(), 0);
  control.reset();
  if (HWND gone = host.Detach()) ::DestroyWindow(gone);
}
