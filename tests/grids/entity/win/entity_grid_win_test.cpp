// The entity grid window over the sample's resource grid under Wine, with
// real windows, mouse and keys: a typed cell edit is one undo step, a
// reference is chosen from its drop-down with the keys and by typing (the
// typed text is completed, a character that leaves no choice refused), a check
// toggles with the mouse, the header sorts and the scroll bar moves by rows.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/controls/win/focus_window.h"
#include "common/controls/win/popup_pickers.h"
#include "grids/entity/entity_cells.h"
#include "grids/entity/win/entity_grid_control.h"
#include "grids/entity/win/fit_entity_grid.h"
#include "grids/entity/win/grid_sort_find_dialogs.h"
#include "platform/vqprp/win/user_dialog.h"
#include "platform/vqprp/win/vq_app.h"
#include "spreadsheet/grid/win/grid_tool.h"
#include "platform/vudure/drag_tool.h"
#include "platform/kernel/binding/store_document.h"
#include "platform/kernel/object_model/q_type.h"
#include "platform/kernel/transactions/focus_activator.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/clipboard_text.h"
#include "support/held_keys.h"
#include "support/message_pump.h"
#include "support/served_services.h"
#include "support/window_pixels.h"

namespace {

using win_test::pump;

using dialog_test::Test_document;

class Entity_grid_window : public dialog_test::Served_services {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_services::SetUp());
    document.basic = &basic->interpreter();
    document.store = store.get();
    HWND h = ::CreateWindowExA(WS_EX_CONTROLPARENT, "STATIC", "grids", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 720,
                               420, nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(h);
    host.Attach(h);
    ::SetForegroundWindow(h);
  }
  void TearDown() override {
    grid.reset();
    if (HWND h = host.Detach()) ::DestroyWindow(h);
    Served_services::TearDown();
  }
  void open_grid(const char* grid_type = "ResourceGrid", const char* source = "self.Resources",
                 const char* children = "", const char* root = "Road") {
    auto factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetTreeChildren(children);
    factory->SetGridTypeItem(store->GetQItem(grid_type));
    factory->SetDataSourceText(source);
    factory->SetRootItem(store->GetQItem(root));
    grid = std::make_unique<CFitEntityGrid>(std::move(factory));
    ASSERT_TRUE(grid->Create(WS_VISIBLE, RECT{0, 0, 680, 360}, &host, 100));
    grid->Open();
    pump();
  }
  [[nodiscard]] Vu_point centre_of(int col, int row) {
    const Vu_rect r = grid->grid().cell_rect(col, row);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void click(Vu_point p, bool twice = false) {
    const LPARAM at = MAKELPARAM(p.x, p.y);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
    if (twice) {
      ::SendMessageA(grid->m_hWnd, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
      ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, at);
    }
    pump();
  }
  static void key(WORD vk) {
    HWND focus = ::GetFocus();
    ::PostMessageA(focus, WM_KEYDOWN, vk, 1);
    ::PostMessageA(focus, WM_KEYUP, vk, 0xC0000001);
    pump();
  }
  static void type(const char* text) {
    for (const char* c = text; *c; ++c) ::PostMessageA(::GetFocus(), WM_CHAR, static_cast<unsigned char>(*c), 1);
    pump();
  }
  void settle() {
    viz_sensor_controller.on_idle();
    pump();
  }
  kernel::qItem* item(const char* name) { return store->GetQItem(name); }
  // A second calendar, so that a reference has a choice to make.
  kernel::qItem* add_calendar(const char* name) {
    const kernel::qType* type = store->resources().find_type("Calendar");
    kernel::qItem* made = nullptr;
    {
      kernel::Store_write_scope scope(*thread);
      made = store->create_item(*type, name);
      store->set_property(*made, "Name", kernel::Property_value(name));
    }
    thread->commit_transaction(true, false);
    return made;
  }

  [[nodiscard]] Vu_point button_of(int col, int row) {
    const Vu_rect b = vqgrd::CVQGridItem::button_rect(grid->grid().cell_rect(col, row));
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
  }
  static void post_keys(HWND popup, std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) ::PostMessageA(popup, WM_KEYDOWN, k, 0);
  }
  // Chooses the menu entry of that text when the context menu shows (a timer of this thread).
  static inline std::string menu_choice;
  static void CALLBACK choose_in_menu(HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu || !::IsWindowVisible(menu)) return;
    ::KillTimer(nullptr, id);
    auto* h = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0));
    for (int i = 0; h && i < ::GetMenuItemCount(h); ++i) {
      char text[64]{};
      ::GetMenuStringA(h, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
      if (menu_choice == text) {
        // the first Down selects the first entry; separators are passed over
        int items = 1;
        for (int j = 0; j < i; ++j)
          if (!(::GetMenuState(h, static_cast<UINT>(j), MF_BYPOSITION) & MF_SEPARATOR)) ++items;
        for (int j = 0; j < items; ++j) ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 1);
        ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 1);
        return;
      }
    }
    ::PostMessageA(menu, WM_KEYDOWN, VK_ESCAPE, 1);
  }
  void menu_at(Vu_point at, const char* choice) {
    menu_choice = choice;
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &choose_in_menu);
    ASSERT_NE(timer, 0u);
    POINT screen{at.x, at.y};
    ::ClientToScreen(grid->m_hWnd, &screen);
    ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(screen.x, screen.y));
    ::KillTimer(nullptr, timer);
    pump();
  }

  // Runs `act` on the dialog of that caption once it shows (a timer of this
  // thread, in the dialog's own loop); `act` must close it.
  static inline std::string dialog_caption;
  static inline std::function<void(HWND)> dialog_act;
  static inline int dialogs_seen = 0;
  static void CALLBACK act_in_dialog(HWND, UINT, UINT_PTR id, DWORD) {
    HWND dialog = ::FindWindowA("#32770", dialog_caption.c_str());
    if (!dialog || !::IsWindowVisible(dialog)) return;
    ::KillTimer(nullptr, id);
    ++dialogs_seen;
    dialog_act(dialog);
  }
  void with_dialog(const char* caption, std::function<void(HWND)> act, const std::function<void()>& open) {
    dialog_caption = caption;
    dialog_act = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 50, &act_in_dialog);
    ASSERT_NE(timer, 0u);
    open();
    ::KillTimer(nullptr, timer);
    pump();
  }
  static void press(HWND dialog, int id) {
    ::PostMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(::GetDlgItem(dialog, id)));
  }
  static std::string list_text(HWND dialog, int id) {
    const LRESULT at = ::SendDlgItemMessageA(dialog, id, CB_GETCURSEL, 0, 0);
    char text[128]{};
    if (at >= 0) ::SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(text));
    return text;
  }
  static void pick(HWND dialog, int id, const std::string& text) {
    const LRESULT at = ::SendDlgItemMessageA(dialog, id, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                             reinterpret_cast<LPARAM>(text.c_str()));
    ::SendDlgItemMessageA(dialog, id, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
  }
  [[nodiscard]] std::vector<std::string> row_names() {
    std::vector<std::string> names;
    for (int r = 0; r < grid->factory().GetRowNumber(); ++r)
      names.push_back(grid->factory().doc_port().item_at(r)->get_property_str("Name"));
    return names;
  }
  [[nodiscard]] std::string focused_name() {
    kernel::qItem* focused = grid->factory().doc_port().item_at(grid->grid().focus_row());
    return focused ? focused->get_property_str("Name") : std::string();
  }

  Test_document document;
  CWnd host;
  std::unique_ptr<CFitEntityGrid> grid;
};

TEST_F(Entity_grid_window, ATypedEditIsOneUndoStepAndARefusedOneKeepsTheEditorAndTheValue) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  ASSERT_EQ(grid->factory().GetRowNumber(), 5);
  kernel::qItem* crew = item("R_Crew1");
  const std::size_t undo_before = thread->store_state->undo_count();
  click(centre_of(3, 0));  // Rate of the first resource
  EXPECT_EQ(grid->grid().focus_col(), 3);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  type("52");
  ASSERT_NE(grid->editor(), nullptr) << "a typed character starts the editor";
  EXPECT_EQ(::GetFocus(), grid->editor());
  EXPECT_DOUBLE_EQ(crew->get_property_num("Rate"), 45.0) << "nothing is written while typing";
  key(VK_RETURN);
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_DOUBLE_EQ(crew->get_property_num("Rate"), 52.0);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  settle();
  EXPECT_EQ(grid->grid().GetItem(3, 0)->GetText(), "52");
  thread->undo();
  settle();
  EXPECT_EQ(grid->grid().GetItem(3, 0)->GetText(), "45") << "the undo shows at once";

  // not a number: the editor stays with its text, the value is kept
  key(VK_F2);
  ASSERT_NE(grid->editor(), nullptr);
  ::SetWindowTextA(grid->editor(), "lots");
  key(VK_RETURN);
  EXPECT_NE(grid->editor(), nullptr);
  EXPECT_NE(grid->last_error().find("not a number"), std::string::npos) << grid->last_error();
  EXPECT_DOUBLE_EQ(crew->get_property_num("Rate"), 45.0);
  key(VK_ESCAPE);
  EXPECT_EQ(grid->editor(), nullptr);

  // a double click edits the name; arrows move the focus
  click(centre_of(0, 1), true);
  ASSERT_NE(grid->editor(), nullptr);
  ::SetWindowTextA(grid->editor(), "Base crew B");
  key(VK_RETURN);
  EXPECT_EQ(item("R_Crew2")->get_property_str("Name"), "Base crew B");
  key(VK_DOWN);
  key(VK_RIGHT);
  EXPECT_EQ(grid->grid().focus_row(), 2);
  EXPECT_EQ(grid->grid().focus_col(), 1);
}

// Shift+F2 edits the focused cell's column expression: the editor starts with
// it, Enter makes every row show the new one and writes nothing into the
// items; Escape leaves the column as it was.
TEST_F(Entity_grid_window, ShiftF2EditsTheColumnsExpressionInItsCell) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const std::size_t undo_before = thread->store_state->undo_count();
  click(centre_of(2, 0));  // Unit of the first resource
  const auto shift_f2 = [&] {
    const kavra_test::Held_keys shift{VK_SHIFT};
    key(VK_F2);
  };
  shift_f2();
  ASSERT_NE(grid->editor(), nullptr);
  EXPECT_TRUE(grid->IsPresentationEdit());
  EXPECT_EQ(AfxGetWindowText(grid->editor()), "self.Unit");
  key(VK_ESCAPE);
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_FALSE(grid->IsPresentationEdit());
  EXPECT_EQ(grid->factory().columns().at(2)->Expression, "self.Unit");

  shift_f2();
  ASSERT_NE(grid->editor(), nullptr);
  ::SetWindowTextA(grid->editor(), "self.Name & \"/\" & self.Unit");
  key(VK_RETURN);
  EXPECT_EQ(grid->editor(), nullptr);
  settle();
  EXPECT_EQ(grid->grid().GetItem(2, 1)->GetText(),
            item("R_Crew2")->get_property_str("Name") + "/" + item("R_Crew2")->get_property_str("Unit"));
  EXPECT_EQ(thread->store_state->undo_count(), undo_before) << "the items are not written";
  // a plain F2 edits the value again, not the expression
  key(VK_F2);
  ASSERT_NE(grid->editor(), nullptr);
  EXPECT_FALSE(grid->IsPresentationEdit());
  key(VK_ESCAPE);
}

// Text outside ASCII goes into the store as UTF-8 and comes back into the
// next editor as the same characters.
TEST_F(Entity_grid_window, ANameOutsideAsciiIsStoredInUtf8AndEditedAgainAsTyped) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const std::wstring typed = L"\u00c9quipe B \u20ac";
  click(centre_of(0, 1), true);
  ASSERT_NE(grid->editor(), nullptr);
  ::SetWindowTextW(grid->editor(), typed.c_str());
  key(VK_RETURN);
  EXPECT_EQ(grid->editor(), nullptr) << grid->last_error();
  EXPECT_EQ(item("R_Crew2")->get_property_str("Name"), "\xC3\x89quipe B \xE2\x82\xAC");
  settle();
  key(VK_F2);
  ASSERT_NE(grid->editor(), nullptr);
  wchar_t shown[64]{};
  ::GetWindowTextW(grid->editor(), shown, 64);
  EXPECT_EQ(std::wstring(shown), typed);
  key(VK_ESCAPE);
}

TEST_F(Entity_grid_window, AReferenceIsChosenFromItsDropDownWithKeysAndByTyping) {
  kernel::qItem* six = add_calendar("SixDay");
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qItem* crew = item("R_Crew1");
  click(centre_of(4, 0));  // Calendar
  key(VK_F4);
  ASSERT_NE(grid->drop_down(), nullptr);
  EXPECT_EQ(::GetFocus(), grid->drop_down());
  const int count = static_cast<int>(::SendMessageA(grid->drop_down(), LB_GETCOUNT, 0, 0));
  EXPECT_GE(count, 2);
  char chosen[64]{};
  ::SendMessageA(grid->drop_down(), LB_GETTEXT, ::SendMessageA(grid->drop_down(), LB_GETCURSEL, 0, 0),
                 reinterpret_cast<LPARAM>(chosen));
  EXPECT_STREQ(chosen, "WorkWeek") << "the list opens on the current choice";
  type("Si");  // typed search
  EXPECT_EQ(grid->search_text(), "Si");
  EXPECT_EQ(grid->search_completion(), "xDay") << "the first choice that begins so completes the text";
  type("q");  // nothing begins "Siq": the q is refused
  EXPECT_EQ(grid->search_text(), "Si");
  EXPECT_EQ(grid->search_completion(), "xDay");
  ::SendMessageA(grid->drop_down(), LB_GETTEXT, ::SendMessageA(grid->drop_down(), LB_GETCURSEL, 0, 0),
                 reinterpret_cast<LPARAM>(chosen));
  EXPECT_STREQ(chosen, "SixDay");
  key(VK_BACK);
  EXPECT_EQ(grid->search_text(), "S");
  EXPECT_EQ(grid->search_completion(), "") << "Backspace does not complete";
  type("i");
  key(VK_RETURN);
  EXPECT_EQ(grid->drop_down(), nullptr);
  EXPECT_EQ(crew->get_property_item("Calendar"), six);
  settle();
  EXPECT_EQ(grid->grid().GetItem(4, 0)->GetText(), "SixDay");

  // typing on the cell opens the list and searches it; Escape leaves the value
  type("W");
  ASSERT_NE(grid->drop_down(), nullptr);
  key(VK_ESCAPE);
  EXPECT_EQ(grid->drop_down(), nullptr);
  EXPECT_EQ(crew->get_property_item("Calendar"), six);
  // the button at the right opens it too; a double click on a choice takes it
  const Vu_rect cell = grid->grid().cell_rect(4, 0);
  click({cell.right - 5, (cell.top + cell.bottom) / 2});
  ASSERT_NE(grid->drop_down(), nullptr);
  type("Wo");
  EXPECT_EQ(grid->search_completion(), "rkWeek");
  key(VK_RETURN);
  EXPECT_EQ(crew->get_property_item("Calendar"), item("WorkWeek"));
}

// What a timer does inside the choices' modal tool once it shows: the keys
// and characters posted to its grid, and what the grid showed.
struct Choice_tool_drive {
  std::vector<std::pair<UINT, WPARAM>> messages;
  int columns = -1;
  std::string focused_text;
  kernel::Item_id selected;
};
Choice_tool_drive g_choice_drive;
CFitEntityGrid* g_choice_owner = nullptr;
void CALLBACK drive_choice_tool(HWND, UINT, UINT_PTR id, DWORD) {
  CFitEntityGrid* choices = g_choice_owner ? g_choice_owner->choice_grid() : nullptr;
  if (!choices || !choices->m_hWnd || !::IsWindowVisible(choices->m_hWnd)) return;
  ::KillTimer(nullptr, id);
  g_choice_drive.columns = choices->grid().GetColNumber();
  g_choice_drive.selected = kernel::focus_activator.selected_item;
  if (vqgrd::CVQGridItem* cell = choices->grid().GetItem(0, choices->grid().focus_row()))
    g_choice_drive.focused_text = cell->GetText();
  for (const auto& [message, w] : g_choice_drive.messages) ::PostMessageA(choices->m_hWnd, message, w, 1);
}

// A reference whose column gives the drop-down's columns shows its choices
// in a grid tool under the cell: the button and F4 run it modally (the
// program's item stays the row's), typing opens it modeless with the typed
// search; the row chosen is written.
TEST_F(Entity_grid_window, AReferenceWithDropDownColumnsIsChosenInAGridTool) {
  kernel::qItem* six = add_calendar("SixDay");
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qItem* crew = item("R_Crew1");
  ASSERT_EQ(grid->factory().doc_port().item_at(0), crew);
  CEntityFactoryColumn* calendar = grid->factory().columns().at(4);
  ASSERT_NE(calendar, nullptr);
  calendar->ComboColumns = "self.Name; [value] self.Name; [key] self.Name";
  grid->grid().RefreshContents();
  g_choice_owner = grid.get();

  // the button: modal, on the current choice; a typed S and Enter take SixDay
  kernel::focus_activator.reset();
  click(centre_of(4, 0));
  const kernel::Item_id row_item = kernel::focus_activator.selected_item;
  g_choice_drive = {};
  g_choice_drive.messages = {{WM_CHAR, 'S'}, {WM_KEYDOWN, VK_RETURN}};
  UINT_PTR timer = ::SetTimer(nullptr, 0, 30, &drive_choice_tool);
  click(button_of(4, 0));
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(g_choice_drive.columns, 2) << "the value entry is no column";
  const std::string work_week = item("WorkWeek")->get_property_str("Name");
  EXPECT_EQ(g_choice_drive.focused_text, work_week) << "the tool opens on the current choice, by its column";
  EXPECT_EQ(g_choice_drive.selected, row_item) << "the choices' rows are not the item worked on";
  EXPECT_EQ(grid->drop_down(), nullptr) << "no drop-down list";
  EXPECT_EQ(grid->choice_grid(), nullptr);
  EXPECT_EQ(crew->get_property_item("Calendar"), six);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);

  // F4 and Escape: nothing written
  g_choice_drive = {};
  g_choice_drive.messages = {{WM_KEYDOWN, VK_DOWN}, {WM_KEYDOWN, VK_ESCAPE}};
  timer = ::SetTimer(nullptr, 0, 30, &drive_choice_tool);
  key(VK_F4);
  ::KillTimer(nullptr, timer);
  EXPECT_EQ(g_choice_drive.focused_text, "SixDay");
  EXPECT_EQ(crew->get_property_item("Calendar"), six);

  // typing: modeless, the typed text finds its row by the column shown, Enter takes it
  ASSERT_GE(work_week.size(), 2u);
  type(work_week.substr(0, 2).c_str());
  CFitEntityGrid* choices = grid->choice_grid();
  ASSERT_NE(choices, nullptr);
  EXPECT_EQ(::GetFocus(), choices->m_hWnd);
  EXPECT_EQ(choices->grid().GetItem(0, choices->grid().focus_row())->GetText(), work_week);
  key(VK_RETURN);
  EXPECT_EQ(grid->choice_grid(), nullptr);
  EXPECT_EQ(crew->get_property_item("Calendar"), item("WorkWeek"));
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  settle();
  EXPECT_EQ(grid->grid().GetItem(4, 0)->GetText(), "WorkWeek");

  // the grid going while its modeless tool is open takes the tool with it
  type(work_week.substr(0, 1).c_str());
  ASSERT_NE(grid->choice_grid(), nullptr);
  ASSERT_NE(CVQGridTool::open_tool(), nullptr);
  EXPECT_TRUE(CVQMDIFrame::s_bLockFocusPropagating);
  g_choice_owner = nullptr;
  grid.reset();
  pump();
  EXPECT_EQ(CVQGridTool::open_tool(), nullptr);
  EXPECT_FALSE(CVQMDIFrame::s_bLockFocusPropagating) << "the lock is given back";
  EXPECT_EQ(crew->get_property_item("Calendar"), item("WorkWeek")) << "nothing written";
}

TEST_F(Entity_grid_window, ACheckTogglesWithTheMouseAndTheSpaceBar) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qItem* paver = item("R_Paver");
  const int row = grid->factory().doc_port().position_of(*paver);
  ASSERT_GE(row, 0);
  click(centre_of(5, row));
  EXPECT_EQ(paver->get_property_num("Availability"), 0.0);
  key(VK_SPACE);
  EXPECT_EQ(paver->get_property_num("Availability"), 1.0);
  // a click beside the mark only moves the focus
  const Vu_rect cell = grid->grid().cell_rect(5, row);
  click({cell.left + 2, cell.top + 2});
  EXPECT_EQ(paver->get_property_num("Availability"), 1.0);
}

TEST_F(Entity_grid_window, TheHeaderSortsAndTheScrollBarMovesByRows) {
  kernel::qItem* road = item("Road");
  {
    kernel::Store_write_scope scope(*thread);
    kernel::qCollection* resources = road->get_collection("Resources");
    for (int i = 0; i < 60; ++i) {
      kernel::qItem* r = resources->CreateNewElement();
      store->set_property(*r, "Name", kernel::Property_value("Extra " + std::to_string(100 + i)));
    }
  }
  thread->commit_transaction(true, false);
  ASSERT_NO_FATAL_FAILURE(open_grid());
  ASSERT_EQ(grid->factory().GetRowNumber(), 65);
  click({10, 5});  // the Name title: sorted by name
  EXPECT_EQ(grid->grid().GetItem(0, 0)->GetText(), "Asphalt paver");
  click({10, 5});  // again: the other way
  EXPECT_EQ(grid->grid().GetItem(0, 0)->GetText(), "Inspector");
  ::SendMessageA(grid->m_hWnd, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(grid->grid().top_row(), 1);
  ::SendMessageA(grid->m_hWnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(grid->grid().top_row(), grid->grid().max_top_row());
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  ::GetScrollInfo(grid->m_hWnd, SB_VERT, &si);
  EXPECT_EQ(si.nPos, grid->grid().top_row());
  EXPECT_EQ(si.nMax, 64);
  EXPECT_LE(grid->grid().live_item_count(), static_cast<std::size_t>((grid->grid().page_rows() + 1) * 6));
}

TEST_F(Entity_grid_window, TheRowSelectActionRunsWhenTheUserMovesToAnotherRowOfAShownGrid) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  Viz_interpreter& vm = basic->interpreter();
  vm.SetValue("picked", basic_value::from_string(""));
  grid->factory().SetActionOnRowSelect("picked = picked & Choice.Name & \"/\" & CStr(UserInput) & \";\"");
  const std::string second = grid->factory().doc_port().item_at(1)->get_property_str("Name");
  const std::string third = grid->factory().doc_port().item_at(2)->get_property_str("Name");
  click(centre_of(0, 0));
  EXPECT_EQ(vm.GetValue("picked").to_string(), "") << "the focus stayed on its row";
  key(VK_DOWN);
  EXPECT_EQ(vm.GetValue("picked").to_string(), second + "/True;") << grid->factory().last_error();
  // a hidden grid runs nothing; shown again it does, a move by the program not being the user's
  grid->ShowWindow(SW_HIDE);
  grid->grid().SetFocusCell(0, 0);
  EXPECT_EQ(vm.GetValue("picked").to_string(), second + "/True;");
  grid->ShowWindow(SW_SHOW);
  grid->grid().SetFocusCell(0, 2);
  EXPECT_EQ(vm.GetValue("picked").to_string(), second + "/True;" + third + "/False;");
}

TEST_F(Entity_grid_window, ANewColumnCommandShowsItsColumnAtTheMenusColumn) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const int before = grid->grid().GetColNumber();
  grid->factory().SetMenuColumn(1);
  ::SendMessageA(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(entity_grid_command::new_text_column, 0), 0);
  pump();
  ASSERT_EQ(grid->grid().GetColNumber(), before + 1);
  EXPECT_EQ(grid->factory().GetColumnTitle(1), "NewColumn");
  for (int row = 0; row < grid->factory().GetRowNumber(); ++row)
    EXPECT_EQ(grid->grid().GetItem(1, row)->GetText(), "<Enter expression>");
  EXPECT_GT(grid->grid().cell_rect(2, 0).left, grid->grid().cell_rect(1, 0).left) << "the columns after it moved right";
  EXPECT_EQ(grid->grid().GetItem(0, 0)->GetText(), "General crew");
}

// A right click on a cell opens the grid's context menu, nested in the main
// window's loop while it runs; its first entry, chosen with the keys, puts a
// new column at the clicked column.
TEST_F(Entity_grid_window, TheContextMenuOnACellPutsANewColumnThere) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const int before = grid->grid().GetColNumber();
  static std::vector<std::string> shown;
  static int nesting = 0, nesting_while_open = -1;
  shown.clear();
  nesting = 0;
  const User_dialog_frame_services kept = user_dialog_frame_services();
  User_dialog_frame_services counting;
  counting.enter_nesting = [] { ++nesting; };
  counting.leave_nesting = [] {
    if (nesting > 0) --nesting;
  };
  set_user_dialog_frame_services(counting);
  // the menu runs its own loop: a timer of this thread reads it and chooses
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND menu = ::FindWindowA("#32768", nullptr);
    if (!menu || !::IsWindowVisible(menu)) return;
    ::KillTimer(nullptr, id);
    nesting_while_open = nesting;
    if (auto* h = reinterpret_cast<HMENU>(::SendMessageA(menu, MN_GETHMENU, 0, 0)))
      for (int i = 0; i < ::GetMenuItemCount(h); ++i) {
        char text[64]{};
        ::GetMenuStringA(h, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        shown.emplace_back(text);
      }
    ::PostMessageA(menu, WM_KEYDOWN, VK_DOWN, 1);
    ::PostMessageA(menu, WM_KEYDOWN, VK_RETURN, 1);
  });
  ASSERT_NE(timer, 0u);
  const Vu_point at = centre_of(2, 1);
  POINT screen{at.x, at.y};
  ::ClientToScreen(grid->m_hWnd, &screen);
  ::SendMessageA(grid->m_hWnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(grid->m_hWnd), MAKELPARAM(screen.x, screen.y));
  ::KillTimer(nullptr, timer);
  pump();
  set_user_dialog_frame_services(kept);
  EXPECT_EQ(nesting_while_open, 1);
  EXPECT_EQ(nesting, 0) << "left when the menu closed";
  EXPECT_EQ(shown, (std::vector<std::string>{"Insert column", "Insert text column", "", "Insert header row",
                                             "Remove header row", "&Columns...", "", "&Sort by...", "&Filter/Find...", "Find Item...", "",
                                             "Add &Element\tF3", "Delete element\tDel", "",
                                             "&Copy", "C&ut", "&Paste"}));
  ASSERT_EQ(grid->grid().GetColNumber(), before + 1);
  EXPECT_EQ(grid->factory().GetColumnTitle(2), "NewColumn");
  EXPECT_EQ(grid->factory().GetColumnTitle(3), "Unit");
  EXPECT_EQ(grid->grid().GetItem(2, 0)->GetText(), grid->factory().doc_port().item_at(0)->GetDisplayText())
      << "an empty expression shows the row's item";
}

// A date cell's button opens the calendar on the stored date; the day taken
// is one undoable change and shows at once. Closed without a day, nothing.
TEST_F(Entity_grid_window, ADateCellsButtonOpensTheCalendarAndWritesTheDayTaken) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities"));
  kernel::qItem* activity = grid->factory().doc_port().item_at(0);
  ASSERT_NE(activity, nullptr);
  ASSERT_NE(dynamic_cast<CEntityDateGridItem*>(grid->grid().GetItem(1, 0)), nullptr);
  Calendar_ctrl* calendar = grid->calendar_popup();
  ASSERT_NE(calendar, nullptr);
  const double before = activity->get_property_date("Start").days;
  const std::string shown = grid->grid().GetItem(1, 0)->GetText();
  const std::size_t undo_before = thread->store_state->undo_count();
  // a week and a day later, taken with Enter
  post_keys(calendar->hwnd(), {VK_DOWN, VK_RIGHT, VK_RETURN});
  click(button_of(1, 0));
  EXPECT_FALSE(calendar->is_running());
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 8) << grid->last_error();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  settle();
  EXPECT_NE(grid->grid().GetItem(1, 0)->GetText(), shown);
  EXPECT_EQ(::GetFocus(), grid->m_hWnd);
  // F4 opens it too; Escape writes nothing
  post_keys(calendar->hwnd(), {VK_RIGHT, VK_ESCAPE});
  // sent, so that the keys posted reach the calendar's own loop
  ::SendMessageA(grid->m_hWnd, WM_KEYDOWN, VK_F4, 0);
  pump();
  EXPECT_FALSE(calendar->is_running());
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before + 8);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  EXPECT_DOUBLE_EQ(activity->get_property_date("Start").days, before);
}

// The sample's kind column hatches each activity by its kind: a task's cell
// has a line of ink across, a milestone's one upright, and both show the
// cell's background between the lines.
TEST_F(Entity_grid_window, ThePatternColumnHatchesEachRowByItsKind) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities"));
  CEntityItemFactory& f = grid->factory();
  int column = -1;
  for (int c = 0; c < static_cast<int>(f.columns().size()); ++c)
    if (f.columns().at(c)->Name == "Kind") column = c;
  ASSERT_GE(column, 0);
  ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(grid->m_hWnd);
  RECT client{};
  ::GetClientRect(grid->m_hWnd, &client);
  const COLORREF ink = RGB(0, 0, 0);
  int checked = 0;
  for (int row = 0; row < f.GetRowNumber(); ++row) {
    const std::int32_t kind = f.doc_port().item_at(row)->get_property_i32("Kind");
    const Vu_rect r = grid->grid().cell_rect(column, row);
    // the rows shown
    if ((kind != 0 && kind != 1) || r.bottom > client.bottom || r.right > client.right) continue;
    SCOPED_TRACE(row);
    const int left = r.left + 4, top = r.top + 4, right = r.right - 4, bottom = r.bottom - 4;
    ASSERT_LT(left, right);
    ASSERT_LT(top, bottom);
    bool whole_line = false, background = false;
    if (kind == 0) {
      for (int y = top; y < bottom && !whole_line; ++y) {
        bool all = true;
        for (int x = left; x < right && all; ++x) all = ::GetPixel(dc, x, y) == ink;
        whole_line = all;
      }
    } else {
      for (int x = left; x < right && !whole_line; ++x) {
        bool all = true;
        for (int y = top; y < bottom && all; ++y) all = ::GetPixel(dc, x, y) == ink;
        whole_line = all;
      }
    }
    for (int y = top; y < bottom && !background; ++y)
      for (int x = left; x < right && !background; ++x) background = ::GetPixel(dc, x, y) != ink;
    EXPECT_TRUE(whole_line) << (kind == 0 ? "a line across" : "a line upright");
    EXPECT_TRUE(background);
    ++checked;
  }
  ::ReleaseDC(grid->m_hWnd, dc);
  EXPECT_GT(checked, 0) << "the sample has tasks or milestones";
}

// The row's font expressions reach the window: a bold fourteen-point name
// puts more ink in its cell than the grid's font, and a face that fails to
// evaluate paints in the default face.
TEST_F(Entity_grid_window, ARowsFontExpressionsPaintItsCellsInThatFont) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  CEntityItemFactory& f = grid->factory();
  const int column = f.columns().find("Name");
  ASSERT_GE(column, 0);
  const auto ink = [&] {
    grid->grid().RefreshContents();
    ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const Vu_rect r = grid->grid().cell_rect(column, 0);
    HDC dc = ::GetDC(grid->m_hWnd);
    int dark = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y)
      for (int x = r.left + 1; x < r.right - 2; ++x) {
        const COLORREF c = ::GetPixel(dc, x, y);
        if (GetRValue(c) + GetGValue(c) + GetBValue(c) < 3 * 128) ++dark;
      }
    ::ReleaseDC(grid->m_hWnd, dc);
    return dark;
  };
  const int plain = ink();
  ASSERT_GT(plain, 0);
  f.SetFontSizeExpression("14");
  f.SetFontAttrExpression("1");
  const int bold = ink();
  EXPECT_GT(bold, plain + plain / 2);
  f.SetFontNameExpression("self.NoSuchMember");
  EXPECT_GT(ink(), plain);
  f.SetFontNameExpression("");
  f.SetFontSizeExpression("");
  f.SetFontAttrExpression("");
  EXPECT_EQ(ink(), plain);
}

// A colour cell's button opens the colour picker; the colour taken is written
// into the row's item, and a picker closed without one writes nothing.
TEST_F(Entity_grid_window, AColourCellsButtonOpensTheColourPicker) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities"));
  kernel::qItem* activity = grid->factory().doc_port().item_at(1);
  ASSERT_NE(dynamic_cast<CEntityPaletteGridItem*>(grid->grid().GetItem(3, 1)), nullptr);
  Color_ctrl* picker = grid->colour_popup();
  ASSERT_NE(picker, nullptr);
  const std::size_t undo_before = thread->store_state->undo_count();
  // the mark starts on the row's black, the grid's third colour; one right and one down of it
  ASSERT_EQ(activity->get_property_i32("Color"), 0);
  ASSERT_EQ(Color_ctrl::palette[2], RGB(0, 0, 0));
  const auto taken = static_cast<std::int32_t>(Color_ctrl::palette[2 + Color_ctrl::columns + 1]);
  post_keys(picker->hwnd(), {VK_RIGHT, VK_DOWN, VK_RETURN});
  click(button_of(3, 1));
  EXPECT_EQ(activity->get_property_i32("Color"), taken) << grid->last_error();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  post_keys(picker->hwnd(), {VK_LEFT, VK_ESCAPE});
  click(button_of(3, 1));
  EXPECT_EQ(activity->get_property_i32("Color"), taken);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
}

// A header row put in from the title row's context menu: its cell takes a
// typed expression, shows its value on the grid's item and follows it; the
// row goes again from its own menu.
TEST_F(Entity_grid_window, AHeaderRowFromTheContextMenuShowsTheExpressionTypedIntoIt) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const Vu_rect title = grid->grid().header_rect(3);
  menu_at({title.left + 4, title.top + 4}, "Insert header row");
  ASSERT_EQ(grid->grid().header_rows_no(), 2);
  const Vu_rect header = grid->grid().fixed_rect(3, 1);
  EXPECT_EQ(grid->grid().cell_rect(3, 0).top, header.bottom) << "the data rows start below it";
  click({header.left + 4, header.top + 4}, true);
  ASSERT_NE(grid->editor(), nullptr) << "a double click edits the header cell's expression";
  ::SetWindowTextA(grid->editor(), "self.Resources.Count");
  key(VK_RETURN);
  EXPECT_EQ(grid->editor(), nullptr) << grid->last_error();
  ASSERT_NE(grid->grid().GetFixedItem(3, 1), nullptr);
  EXPECT_EQ(grid->grid().GetFixedItem(3, 1)->GetText(), "5");
  {
    kernel::Store_write_scope scope(*thread);
    item("Road")->get_collection("Resources")->CreateNewElement("R_More");
  }
  thread->commit_transaction(true, false);
  settle();
  EXPECT_EQ(grid->grid().GetFixedItem(3, 1)->GetText(), "6") << "a change made elsewhere shows at once";
  menu_at({header.left + 4, header.top + 4}, "Remove header row");
  EXPECT_EQ(grid->grid().header_rows_no(), 1);
  EXPECT_EQ(grid->grid().cell_rect(3, 0).top, grid->grid().header_height());
}

}  // namespace

namespace {

void hold_control(bool down) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[VK_CONTROL] = down ? static_cast<BYTE>(state[VK_CONTROL] | 0x80) : static_cast<BYTE>(state[VK_CONTROL] & ~0x80);
  ::SetKeyboardState(state);
}

}  // namespace

// F3 adds an element after the focused row and Delete deletes the row's
// item, each one undo step; Ctrl+C puts the row on the clipboard as the
// store's items and as text, and Ctrl+V pastes a copy after the focus.
TEST_F(Entity_grid_window, F3AddsDeleteRemovesAndACopiedRowPastesBackAfterTheFocus) {
  const kavra_test::Clipboard_turn clipboard_turn;
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qCollection* resources = item("Road")->get_collection("Resources");
  const std::size_t undo_before = thread->store_state->undo_count();
  click(centre_of(0, 1));
  key(VK_F3);
  EXPECT_EQ(grid->factory().GetRowNumber(), 6) << grid->last_error();
  EXPECT_EQ(resources->GetItemsNo(), 6);
  EXPECT_EQ(grid->grid().focus_row(), 2) << "the new row takes the focus";
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  kernel::qItem* added = resources->GetItemAtPos(2);
  key(VK_DELETE);
  EXPECT_TRUE(added->is_deleted());
  EXPECT_EQ(grid->factory().GetRowNumber(), 5);
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 2);

  // the context menu's entry adds as F3 does
  menu_at(centre_of(0, 0), "Add &Element\tF3");
  EXPECT_EQ(resources->GetItemsNo(), 6);
  EXPECT_EQ(grid->grid().focus_row(), 3) << "after the focused row, not the clicked one";
  thread->undo();
  settle();
  EXPECT_EQ(grid->factory().GetRowNumber(), 5) << "the rows follow the undo";

  click(centre_of(0, 3));  // Asphalt paver
  ASSERT_TRUE(kavra_test::put_clipboard_text("old"));
  hold_control(true);
  key('C');
  hold_control(false);
  const std::string text = kavra_test::clipboard_text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Name\tKind\tUnit\tRate\tCalendar\tAvailable\t");
  EXPECT_NE(text.find("\nAsphalt paver\t"), std::string::npos) << text;
  EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatA("Velor Store Data")));
  click(centre_of(0, 0));
  hold_control(true);
  key('V');
  hold_control(false);
  ASSERT_EQ(resources->GetItemsNo(), 6) << grid->last_error();
  EXPECT_EQ(resources->GetItemAtPos(1)->get_property_str("Name"), "Asphalt paver");
  EXPECT_EQ(grid->grid().GetItem(0, 1)->GetText(), "Asphalt paver");
  thread->undo();
  settle();
  EXPECT_EQ(resources->GetItemsNo(), 5) << "the paste was one undo step";
  EXPECT_EQ(grid->factory().GetRowNumber(), 5);
}

// A read-only grid adds and deletes nothing, with the keys or the menu.
TEST_F(Entity_grid_window, AReadOnlyGridIgnoresF3AndDelete) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  grid->factory().SetReadOnly(true);
  kernel::qCollection* resources = item("Road")->get_collection("Resources");
  click(centre_of(0, 1));
  key(VK_F3);
  key(VK_DELETE);
  menu_at(centre_of(0, 1), "Delete element\tDel");
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(grid->factory().GetRowNumber(), 5);
}

// Enter runs the row-choice action, Ctrl+Enter and a double click the row
// double-click action (in place of the editor), each on the row's item and
// one undo step; a key macro that answers non-zero takes its key.
TEST_F(Entity_grid_window, EnterCtrlEnterAndADoubleClickRunTheRowsActionsAndAMacroTakesItsKey) {
  basic->interpreter().runtime().load_module("GridRowActions",
                                             "Function Mark(e, text)\n  e.Name = text\n  Mark = 1\nEnd Function\n");
  ASSERT_NO_FATAL_FAILURE(open_grid());
  CEntityItemFactory& f = grid->factory();
  f.SetActionOnRowChoice("Mark(self, \"Chosen\")");
  f.SetActionOnRowDblClick("Mark(self, \"Opened\")");
  const std::size_t undo_before = thread->store_state->undo_count();
  click(centre_of(0, 1));
  key(VK_RETURN);
  EXPECT_EQ(item("R_Crew2")->get_property_str("Name"), "Chosen");
  EXPECT_EQ(grid->editor(), nullptr);
  click(centre_of(0, 2));
  hold_control(true);
  key(VK_RETURN);
  hold_control(false);
  EXPECT_EQ(item("R_Excavator")->get_property_str("Name"), "Opened");
  click(centre_of(3, 3), true);
  EXPECT_EQ(item("R_Paver")->get_property_str("Name"), "Opened");
  EXPECT_EQ(grid->editor(), nullptr) << "the action, not the editor";
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 3);

  // F3 taken by a macro adds nothing; other keys go on
  f.SetActionOnKeyInRow("IIf(_ppKeyCode = 114, Mark(self, \"Key\"), 0)");
  key(VK_F3);
  EXPECT_EQ(item("R_Paver")->get_property_str("Name"), "Key");
  EXPECT_EQ(item("Road")->get_collection("Resources")->GetItemsNo(), 5);
  key(VK_UP);
  EXPECT_EQ(grid->grid().focus_row(), 2);
}

// Shift+Delete cuts the row (its item on the clipboard, then deleted) and
// Shift+Insert pastes it back; with the grid's flag 0x200 Ctrl+C, Ctrl+X and
// Ctrl+V do nothing and the clipboard keeps what it held.
TEST_F(Entity_grid_window, CutAndPasteMoveARowAndFlag0x200KeepsTheClipboardAndTheRows) {
  const kavra_test::Clipboard_turn clipboard_turn;
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qCollection* resources = item("Road")->get_collection("Resources");
  const auto hold_shift = [](bool down) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = down ? static_cast<BYTE>(state[VK_SHIFT] | 0x80) : static_cast<BYTE>(state[VK_SHIFT] & ~0x80);
    ::SetKeyboardState(state);
  };
  kernel::qItem* excavator = item("R_Excavator");
  ASSERT_NE(excavator, nullptr);
  click(centre_of(0, 2));
  hold_shift(true);
  key(VK_DELETE);
  hold_shift(false);
  EXPECT_TRUE(excavator->is_deleted());
  EXPECT_EQ(grid->factory().GetRowNumber(), 4);
  EXPECT_NE(kavra_test::clipboard_text().find("\nExcavator\t"), std::string::npos);
  click(centre_of(0, 3));  // Inspector, now the last
  hold_shift(true);
  key(VK_INSERT);
  hold_shift(false);
  ASSERT_EQ(resources->GetItemsNo(), 5) << grid->last_error();
  EXPECT_EQ(resources->GetItemAtPos(4)->get_property_str("Name"), "Excavator");

  grid->factory().SetGridFlags(entity_grid_flag::no_clipboard);
  ASSERT_TRUE(kavra_test::put_clipboard_text("kept"));
  click(centre_of(0, 0));
  hold_control(true);
  key('C');
  key('X');
  key('V');
  hold_control(false);
  EXPECT_EQ(kavra_test::clipboard_text(), "kept");
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(grid->factory().GetRowNumber(), 5);
}

// An activity row dragged with Ctrl out of the activity grid onto the
// activity table is copied into the road's activities where the table puts
// items pasted there, as one undo step.
TEST_F(Entity_grid_window, ARowDraggedOntoTheActivityTableIsCopiedIntoIt) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  grid->MoveWindow(0, 0, 340, 360);
  auto table = std::make_unique<Spreadsheet_control>();
  ASSERT_TRUE(table->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, RECT{350, 0, 700, 360}, &host, 102));
  table->frame().table().set_store_server(&server);
  table->frame().table().set_interpreter(&basic->interpreter());
  ASSERT_TRUE(table->frame().open_presentation(library, *store, "Activities by location", item("Road")));
  pump();
  kernel::qCollection* activities = item("Road")->get_collection("Activities");
  const std::int32_t before = activities->GetItemsNo();
  const std::size_t undo_before = thread->store_state->undo_count();
  kernel::qItem* dragged = grid->factory().doc_port().item_at(0);
  ASSERT_NE(dragged, nullptr);
  const Vu_point from = centre_of(0, 0);
  POINT to{150, 120};
  ::MapWindowPoints(table->m_hWnd, grid->m_hWnd, &to, 1);
  hold_control(true);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(from.x, from.y));
  hold_control(false);
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y));
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  pump();
  ASSERT_EQ(activities->GetItemsNo(), before + 1) << table->frame().table().presenter()->last_error();
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  bool copied = false;
  for (std::int32_t i = 0; i < activities->GetItemsNo(); ++i)
    if (kernel::qItem* a = activities->GetItemAtPos(i);
        a && a != dragged && a->get_property_str("Name") == dragged->get_property_str("Name"))
      copied = true;
  EXPECT_TRUE(copied) << "a copy of the dragged activity";
  thread->undo();
  settle();
  EXPECT_EQ(activities->GetItemsNo(), before);
  table->frame().close_presentation();
}

// Another running instance's window, as the main frame's finder gives it: what it was handed.
struct Remote_instance_window final : iDrag_target {
  bool can_drop_items(const Drag_start_info& drag, Vu_point, bool) override { return !drag.items.empty(); }
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool copy) override {
    items = drag.items;
    at = point;
    copied = copy;
    return true;
  }
  std::vector<kernel::qItem*> items;
  Vu_point at;
  bool copied = false;
};
Remote_instance_window g_remote_window;
iDrag_target* remote_window_at(Vu_point) { return &g_remote_window; }

// A row dragged with Ctrl out of the program onto a window of another
// running instance is handed to it as a copy, at the screen point.
TEST_F(Entity_grid_window, ARowDraggedOntoAnotherInstanceIsHandedToItsWindow) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  g_remote_window = {};
  install_remote_drop_finder(&remote_window_at);
  kernel::qItem* dragged = grid->factory().doc_port().item_at(1);
  ASSERT_NE(dragged, nullptr);
  RECT window{};
  ::GetWindowRect(host.m_hWnd, &window);
  // past the host's right edge: no window of this program
  POINT to{window.right + 40, window.top + 60};
  ::ScreenToClient(grid->m_hWnd, &to);
  const Vu_point from = centre_of(0, 1);
  hold_control(true);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(from.x, from.y));
  hold_control(false);
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y));
  ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  pump();
  install_remote_drop_finder(nullptr);
  EXPECT_EQ(g_remote_window.items, (std::vector<kernel::qItem*>{dragged}));
  EXPECT_TRUE(g_remote_window.copied);
  EXPECT_EQ(g_remote_window.at.x, window.right + 40) << "a screen point";
  EXPECT_EQ(g_remote_window.at.y, window.top + 60);
}

// A row dragged with Ctrl held onto another grid is copied there after the
// row it is let go on, one undo step; a grid of another type takes nothing,
// and a Ctrl press let go where it was is a plain click.
TEST_F(Entity_grid_window, ARowDraggedWithCtrlOntoAnotherGridIsCopiedThere) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  grid->MoveWindow(0, 0, 340, 360);
  const auto second_grid = [&](const char* type, const char* source) {
    auto factory = std::make_unique<CEntityItemFactory>(nullptr);
    factory->SetGridTypeItem(store->GetQItem(type));
    factory->SetDataSourceText(source);
    factory->SetRootItem(store->GetQItem("Road"));
    auto other = std::make_unique<CFitEntityGrid>(std::move(factory));
    EXPECT_TRUE(other->Create(WS_VISIBLE, RECT{350, 0, 690, 360}, &host, 101));
    other->Open();
    pump();
    return other;
  };
  std::unique_ptr<CFitEntityGrid> other = second_grid("ResourceGrid", "self.Resources");
  kernel::qCollection* resources = item("Road")->get_collection("Resources");
  const std::size_t undo_before = thread->store_state->undo_count();
  const auto drag = [&](int from_row, Vu_point to_in_other) {
    const Vu_point from = centre_of(0, from_row);
    POINT to{to_in_other.x, to_in_other.y};
    ::MapWindowPoints(other->m_hWnd, grid->m_hWnd, &to, 1);
    hold_control(true);
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(from.x, from.y));
    hold_control(false);
    ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x + 20, from.y));
    ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
    ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
    pump();
  };
  const Vu_rect first_row = other->grid().cell_rect(0, 0);
  drag(3, {(first_row.left + first_row.right) / 2, (first_row.top + first_row.bottom) / 2});
  ASSERT_EQ(resources->GetItemsNo(), 6) << other->last_error();
  EXPECT_EQ(resources->GetItemAtPos(1)->get_property_str("Name"), "Asphalt paver");
  EXPECT_EQ(other->grid().focus_row(), 1) << "the copy takes the focus where it was let go";
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);
  thread->undo();
  settle();
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_EQ(other->factory().GetRowNumber(), 5);

  // a grid of cost accounts takes no resource
  other.reset();
  std::unique_ptr<CFitEntityGrid> accounts = second_grid("CostAccountGrid", "self.CostAccounts");
  const int account_rows = accounts->factory().GetRowNumber();
  other = std::move(accounts);
  drag(3, {40, 40});
  EXPECT_EQ(other->factory().GetRowNumber(), account_rows);
  EXPECT_EQ(resources->GetItemsNo(), 5);
  EXPECT_FALSE(other->last_error().empty());
  EXPECT_EQ(thread->store_state->undo_count(), undo_before);

  // pressed with Ctrl and let go in place: the row is clicked
  const Vu_point at = centre_of(1, 2);
  hold_control(true);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_CONTROL, MAKELPARAM(at.x, at.y));
  hold_control(false);
  ::SendMessageA(grid->m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
  pump();
  EXPECT_EQ(grid->grid().focus_row(), 2);
  EXPECT_EQ(grid->grid().focus_col(), 1);
  EXPECT_EQ(::GetCapture(), nullptr);
}

namespace {

// F7 moves the focus to the next row whose cell in the focused column shows
// the same text, Shift+F7 to the one before, both going round.
TEST_F(Entity_grid_window, F7AndShiftF7MoveToTheNextAndThePreviousRowOfTheSameText) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  ASSERT_EQ(grid->factory().GetColumnTitle(1), "Kind");
  const auto hold_shift = [](bool down) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = down ? static_cast<BYTE>(state[VK_SHIFT] | 0x80) : static_cast<BYTE>(state[VK_SHIFT] & ~0x80);
    ::SetKeyboardState(state);
  };
  click(centre_of(1, 0));  // General crew, kind 0
  ASSERT_EQ(grid->grid().focus_row(), 0);
  key(VK_F7);
  EXPECT_EQ(grid->grid().focus_row(), 1);
  key(VK_F7);
  EXPECT_EQ(grid->grid().focus_row(), 4);
  key(VK_F7);
  EXPECT_EQ(grid->grid().focus_row(), 0) << "round past the end";
  hold_shift(true);
  key(VK_F7);
  hold_shift(false);
  EXPECT_EQ(grid->grid().focus_row(), 4);
  EXPECT_EQ(grid->grid().focus_col(), 1);
  click(centre_of(0, 2));  // a name no other row has: the focus stays
  key(VK_F7);
  EXPECT_EQ(grid->grid().focus_row(), 2);
}

// Another program's text on the clipboard: Ctrl+V makes a resource of each
// line after the focused row, one undo step; a line the grid refuses takes
// the paste back whole and says why.
TEST_F(Entity_grid_window, TextFromAnotherProgramIsPastedAsNewRowsWithCtrlV) {
  const kavra_test::Clipboard_turn clipboard_turn;
  ASSERT_NO_FATAL_FAILURE(open_grid());
  kernel::qCollection* resources = item("Road")->get_collection("Resources");
  const std::size_t undo_before = thread->store_state->undo_count();
  ASSERT_TRUE(kavra_test::put_clipboard_text("Loader\t\tm3\t75\r\nRoller\t\th\t12\r\n"));
  click(centre_of(0, 0));
  hold_control(true);
  key('V');
  hold_control(false);
  ASSERT_EQ(resources->GetItemsNo(), 7) << grid->last_error();
  EXPECT_EQ(resources->GetItemAtPos(1)->get_property_str("Name"), "Loader");
  EXPECT_EQ(resources->GetItemAtPos(2)->get_property_str("Name"), "Roller");
  EXPECT_EQ(grid->factory().GetRowNumber(), 7);
  EXPECT_EQ(grid->grid().focus_row(), 1) << "the first pasted row has the focus";
  EXPECT_EQ(thread->store_state->undo_count(), undo_before + 1);

  ASSERT_TRUE(kavra_test::put_clipboard_text("Good\t\th\t5\nBad\t\th\tfive\n"));
  hold_control(true);
  key('V');
  hold_control(false);
  EXPECT_EQ(resources->GetItemsNo(), 7);
  EXPECT_NE(grid->last_error().find("row 2, column Rate"), std::string::npos) << grid->last_error();
  thread->undo();
  settle();
  EXPECT_EQ(resources->GetItemsNo(), 5);
}

// A tree grid of activities and their costs: a click on a row's box opens
// it, Shift+Right goes to the first child while the plain arrows move along
// the row, Shift+Left goes back to the parent and then closes it, "+" opens
// and a double click on the text closes; a cost added elsewhere shows in the
// open branch at once.
TEST_F(Entity_grid_window, ATreeRowOpensByItsBoxKeysAndADoubleClickAndShowsANewChildAtOnce) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  CEntityItemFactory& f = grid->factory();
  const int activities = f.GetRowNumber();
  const auto hold_shift = [](bool down) {
    BYTE state[256];
    ::GetKeyboardState(state);
    state[VK_SHIFT] = down ? static_cast<BYTE>(state[VK_SHIFT] | 0x80) : static_cast<BYTE>(state[VK_SHIFT] & ~0x80);
    ::SetKeyboardState(state);
  };
  auto* tree = dynamic_cast<CEntityTreeGridItem*>(grid->grid().GetItem(0, 0));
  ASSERT_NE(tree, nullptr);
  const Vu_rect box = tree->box_rect(grid->grid().cell_rect(0, 0));
  ASSERT_GT(box.width(), 0);
  click({(box.left + box.right) / 2, (box.top + box.bottom) / 2});
  ASSERT_EQ(f.GetRowNumber(), activities + 1);
  EXPECT_EQ(f.doc_port().item_at(1), item("A11_C"));
  EXPECT_EQ(grid->grid().focus_row(), 0);

  hold_shift(true);
  key(VK_RIGHT);
  hold_shift(false);
  EXPECT_EQ(grid->grid().focus_row(), 1) << "to the first child";
  key(VK_RIGHT);
  EXPECT_EQ(grid->grid().focus_col(), 1) << "a plain arrow moves along the row";
  key(VK_LEFT);
  EXPECT_EQ(grid->grid().focus_col(), 0);
  hold_shift(true);
  key(VK_LEFT);
  EXPECT_EQ(grid->grid().focus_row(), 0) << "to the parent";
  key(VK_LEFT);
  hold_shift(false);
  EXPECT_EQ(f.GetRowNumber(), activities) << "closed";

  type("+");
  ASSERT_EQ(f.GetRowNumber(), activities + 1);
  click(centre_of(0, 0), true);
  EXPECT_EQ(f.GetRowNumber(), activities) << "a double click on the text closes";
  EXPECT_EQ(grid->editor(), nullptr);
  click(centre_of(0, 0), true);
  ASSERT_EQ(f.GetRowNumber(), activities + 1) << "and opens";

  kernel::qItem* added = nullptr;
  {
    kernel::Store_write_scope scope(*thread);
    added = item("A11")->get_collection("Costs")->CreateNewElement("A11_More");
  }
  thread->commit_transaction(true, false);
  settle();
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(f.GetRowNumber(), activities + 2);
  EXPECT_EQ(f.doc_port().item_at(2), added);
}

// A tree cell narrower than its text, indentation and room for box and icon
// needs tips its whole text while the mouse is over it; a wide one, or
// another column's cell, tips nothing.
TEST_F(Entity_grid_window, ANarrowTreeCellTipsItsWholeTextUnderTheMouse) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  auto* tree = dynamic_cast<CEntityTreeGridItem*>(grid->grid().GetItem(0, 0));
  ASSERT_NE(tree, nullptr);
  const std::string text = tree->GetText();
  ASSERT_FALSE(text.empty());
  // the room a row needs: 19 a level and 23 more beside the text
  EXPECT_EQ(tree->GetNeededXSize(100), 100 + 19 + 23);
  const auto move_to = [&](Vu_point p) {
    ::SendMessageA(grid->m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(p.x, p.y));
    pump();
  };
  const auto tool_text = [&]() -> std::string {
    HWND tip = grid->tip_window();
    if (!tip || ::SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0) != 1) return "(no tool)";
    char buffer[256]{};
    TOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    tool.hwnd = grid->m_hWnd;
    tool.uId = 1;
    tool.lpszText = buffer;
    ::SendMessageA(tip, TTM_GETTEXTA, sizeof buffer, reinterpret_cast<LPARAM>(&tool));
    return buffer;
  };
  grid->grid().ResizeColumn(0, 40, true);
  pump();
  move_to(centre_of(0, 0));
  EXPECT_EQ(grid->helper_text(), text);
  EXPECT_EQ(tool_text(), text);
  // another column's cell has no tip of its own
  move_to(centre_of(1, 0));
  EXPECT_EQ(grid->helper_text(), "");
  EXPECT_TRUE(!grid->tip_window() || ::SendMessageA(grid->tip_window(), TTM_GETTOOLCOUNT, 0, 0) == 0);
  grid->grid().ResizeColumn(0, 600, true);
  pump();
  move_to(centre_of(0, 0));
  EXPECT_EQ(grid->helper_text(), "") << "a wide cell shows its text itself";
}

// The menu of a tree cell, opened on the focused cost row, has the tree
// cell's "Delete", which deletes that cost as one undo step.
TEST_F(Entity_grid_window, ATreeCellsMenuDeletesTheFocusedRow) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  ASSERT_TRUE(grid->factory().ExpandNode(0));
  pump();
  kernel::qItem* cost = item("A11_C");
  ASSERT_EQ(grid->factory().doc_port().item_at(1), cost);
  kernel::qCollection* costs = item("A11")->get_collection("Costs");
  const int before = costs->GetItemsNo();
  click(centre_of(0, 1));
  ASSERT_EQ(grid->grid().focus_row(), 1);
  ASSERT_NO_FATAL_FAILURE(menu_at(centre_of(0, 1), "Delete\tDel"));
  pump();
  EXPECT_EQ(costs->GetItemsNo(), before - 1);
  EXPECT_TRUE(cost->is_deleted());
  EXPECT_EQ(grid->factory().doc_port().item_at(0), item("A11")) << "the activity stays";
  thread->undo();
  settle();
  EXPECT_EQ(costs->GetItemsNo(), before);
}

// The tree column draws each activity's icon, the project's picture of its
// kind, in the icon's place; "&New element" of the menu adds a cost to the
// activity and shows it focused below, "Collapse" closes the row again.
TEST_F(Entity_grid_window, ATreeRowShowsItsIconAndItsMenuAddsAChildAndCloses) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  click(centre_of(1, 1));
  auto* tree = dynamic_cast<CEntityTreeGridItem*>(grid->grid().GetItem(0, 0));
  ASSERT_NE(tree, nullptr);
  ASSERT_TRUE(tree->icon_id().has_value());
  const Vu_rect cell = grid->grid().cell_rect(0, 0);
  const Vu_rect icon = tree->icon_rect(cell);
  ASSERT_GT(icon.width(), 0);
  ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  HDC dc = ::GetDC(grid->m_hWnd);
  const COLORREF back = ::GetPixel(dc, cell.right - 3, (cell.top + cell.bottom) / 2);
  const int painted = pixel_test::count_where(dc, icon, [&](COLORREF p) { return p != back; });
  ::ReleaseDC(grid->m_hWnd, dc);
  EXPECT_GT(painted, 30) << "the activity's picture";

  // the sample's "Symbol" column draws the same picture in its cell
  int symbol = -1;
  for (int c = 0; c < grid->factory().columns().size(); ++c)
    if (grid->factory().columns().at(c)->Name == "Symbol") symbol = c;
  ASSERT_GE(symbol, 0);
  grid->grid().EnsureColumnVisible(symbol);
  ::RedrawWindow(grid->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const Vu_rect symbol_cell = grid->grid().cell_rect(symbol, 0);
  ASSERT_GT(symbol_cell.width(), 16);
  dc = ::GetDC(grid->m_hWnd);
  const Vu_rect shown{symbol_cell.left + 1, symbol_cell.top + 1, symbol_cell.left + 17, symbol_cell.top + 17};
  const int symbol_painted = pixel_test::count_where(dc, shown, [&](COLORREF p) { return p != back; });
  ::ReleaseDC(grid->m_hWnd, dc);
  EXPECT_GT(symbol_painted, 30) << "the picture of the activity's kind";
  grid->grid().ScrollHTo(0);

  kernel::qCollection* costs = item("A11")->get_collection("Costs");
  const int before = costs->GetItemsNo(), rows = grid->factory().GetRowNumber();
  click(centre_of(1, 0));
  ASSERT_EQ(grid->grid().focus_row(), 0);
  ASSERT_NO_FATAL_FAILURE(menu_at(centre_of(0, 0), "&New element\tF3"));
  pump();
  ASSERT_EQ(costs->GetItemsNo(), before + 1);
  const int made = grid->grid().focus_row();
  EXPECT_EQ(grid->factory().doc_port().item_at(made), costs->GetItemAtPos(before));
  EXPECT_EQ(grid->factory().doc_port().parent_of(made), 0);
  click(centre_of(1, 0));
  ASSERT_NO_FATAL_FAILURE(menu_at(centre_of(0, 0), "Collapse"));
  pump();
  EXPECT_EQ(grid->factory().doc_port().row(0)->state, node_state::collapsed);
  EXPECT_EQ(grid->factory().GetRowNumber(), rows) << "the activities alone";
  thread->undo();
  settle();
  EXPECT_EQ(costs->GetItemsNo(), before);
}

// The sample's cost rows: typing into the account's drop-down a name that
// begins no account's is kept (the column has a new-data action), and Enter
// makes an account of that name for the cost; a name that begins an
// account's chooses it.
TEST_F(Entity_grid_window, AnAccountTypedThatIsNoneBecomesANewAccountOfTheCost) {
  ASSERT_NO_FATAL_FAILURE(open_grid("ActivityGrid", "self.Activities", "self.Costs"));
  ASSERT_TRUE(grid->factory().ExpandNode(0));
  pump();
  kernel::qItem* cost = item("A11_C");
  ASSERT_EQ(grid->factory().doc_port().item_at(1), cost);
  click(centre_of(4, 1));
  key(VK_F4);
  ASSERT_NE(grid->drop_down(), nullptr);
  type("Haul");
  EXPECT_EQ(grid->search_text(), "Haul") << "no account begins so, and the text stays";
  EXPECT_EQ(grid->search_completion(), "");
  key(VK_RETURN);
  EXPECT_EQ(grid->drop_down(), nullptr);
  kernel::qItem* made = cost->get_property_item("Account");
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->get_property_str("Name"), "Haul");
  EXPECT_NE(made, item("CA_Labour"));

  click(centre_of(4, 1));
  key(VK_F4);
  ASSERT_NE(grid->drop_down(), nullptr);
  type("CA_P");
  key(VK_RETURN);
  EXPECT_EQ(cost->get_property_item("Account"), item("CA_Plant"));
}

}  // namespace

// "&Sort by..." from the context menu: the rows go by the keys chosen, the
// focus staying on its item; opened again it shows the sort in force, and
// Cancel leaves it.
TEST_F(Entity_grid_window, TheSortDialogOrdersTheRowsByTheChosenColumnsAndShowsTheSortInForce) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  const std::vector<Entity_sort_column> columns = grid->factory().SortColumns();
  std::string rate_title, name_title;
  for (const Entity_sort_column& c : columns) {
    if (c.name == "Rate") rate_title = c.title;
    if (c.name == "Name") name_title = c.title;
  }
  ASSERT_FALSE(rate_title.empty());
  click(centre_of(0, 0));
  ASSERT_EQ(focused_name(), "General crew");
  dialogs_seen = 0;
  static std::string first_shown;
  with_dialog(
      "Sort by",
      [&](HWND dialog) {
        first_shown = list_text(dialog, grid_dialog_id::sort_first);
        pick(dialog, grid_dialog_id::sort_first, rate_title);
        pick(dialog, grid_dialog_id::sort_second, name_title);
        pick(dialog, grid_dialog_id::sort_third, rate_title);  // twice: once
        ::CheckRadioButton(dialog, grid_dialog_id::sort_ascending, grid_dialog_id::sort_descending,
                           grid_dialog_id::sort_descending);
        press(dialog, IDOK);
      },
      [&] { menu_at(centre_of(0, 0), "&Sort by..."); });
  ASSERT_EQ(dialogs_seen, 1);
  EXPECT_EQ(first_shown, "(none)") << "the listed order";
  EXPECT_EQ(row_names(),
            (std::vector<std::string>{"Asphalt paver", "Excavator", "Inspector", "Base crew", "General crew"}));
  EXPECT_EQ(focused_name(), "General crew");
  bool ascending = true;
  EXPECT_EQ(grid->factory().GetUserOrder(ascending), (std::vector<std::string>{"Rate", "Name"}));
  EXPECT_FALSE(ascending);
  static std::string second_shown, third_shown;
  static bool descending_shown = false;
  with_dialog(
      "Sort by",
      [&](HWND dialog) {
        first_shown = list_text(dialog, grid_dialog_id::sort_first);
        second_shown = list_text(dialog, grid_dialog_id::sort_second);
        third_shown = list_text(dialog, grid_dialog_id::sort_third);
        descending_shown = ::IsDlgButtonChecked(dialog, grid_dialog_id::sort_descending) == BST_CHECKED;
        pick(dialog, grid_dialog_id::sort_first, "(none)");
        press(dialog, IDCANCEL);
      },
      [&] { ::SendMessageA(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(entity_grid_menu::sort_by, 0), 0); });
  ASSERT_EQ(dialogs_seen, 2);
  EXPECT_EQ(first_shown, rate_title);
  EXPECT_EQ(second_shown, name_title);
  EXPECT_EQ(third_shown, "(none)");
  EXPECT_TRUE(descending_shown);
  EXPECT_EQ(row_names().front(), "Asphalt paver") << "cancelled: the sort stays";
}

// "&Filter/Find...": Filter keeps the rows the condition holds for, Show all
// lists every row, Find next and Find previous move the focus round the rows;
// a condition Basic cannot evaluate leaves the rows and says why.
TEST_F(Entity_grid_window, TheFilterFindDialogFiltersFindsAndRefusesABadConditionKeepingTheRows) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  static std::string shown;
  // the first from the context menu, the others by the menu's command
  bool by_menu = true;
  const auto run = [&](const char* condition, int button) {
    with_dialog(
        "Filter/Find",
        [condition, button](HWND dialog) {
          char text[256]{};
          ::GetDlgItemTextA(dialog, grid_dialog_id::condition, text, sizeof text);
          shown = text;
          if (condition) ::SetDlgItemTextA(dialog, grid_dialog_id::condition, condition);
          press(dialog, button);
        },
        [&] {
          if (by_menu)
            menu_at(centre_of(0, 0), "&Filter/Find...");
          else
            ::SendMessageA(grid->m_hWnd, WM_COMMAND, MAKEWPARAM(entity_grid_menu::filter_find, 0), 0);
        });
    ASSERT_EQ(dialogs_seen, 1) << "the dialog showed";
    dialogs_seen = 0;
    by_menu = false;
  };
  dialogs_seen = 0;
  click(centre_of(0, 0));
  run("self.Kind = 1", IDOK);
  EXPECT_EQ(shown, "");
  EXPECT_EQ(row_names(), (std::vector<std::string>{"Excavator", "Asphalt paver"}));
  run(nullptr, grid_dialog_id::show_all);
  EXPECT_EQ(shown, "self.Kind = 1") << "the filter in force";
  EXPECT_EQ(grid->factory().GetRowNumber(), 5);
  EXPECT_EQ(grid->factory().GetFilter(), "");
  click(centre_of(0, 0));
  run("self.Kind = 1", grid_dialog_id::find_next);
  EXPECT_EQ(focused_name(), "Excavator");
  run("self.Kind = 1", grid_dialog_id::find_next);
  EXPECT_EQ(focused_name(), "Asphalt paver");
  run("self.Kind = 1", grid_dialog_id::find_next);
  EXPECT_EQ(focused_name(), "Excavator") << "round past the end";
  run("self.Kind = 1", grid_dialog_id::find_previous);
  EXPECT_EQ(focused_name(), "Asphalt paver");
  EXPECT_EQ(grid->factory().GetRowNumber(), 5) << "finding keeps every row";
  run("self.Kind = 7", grid_dialog_id::find_next);
  EXPECT_EQ(focused_name(), "Asphalt paver") << "none found: the focus stays";
  EXPECT_FALSE(grid->last_error().empty());
  // a bad filter over a good one: the good one's rows stay
  run("self.Rate > 100", IDOK);
  ASSERT_EQ(grid->factory().GetRowNumber(), 2);
  run("self.NoSuchProperty = 1", IDOK);
  EXPECT_EQ(grid->factory().GetFilter(), "self.Rate > 100");
  EXPECT_EQ(row_names(), (std::vector<std::string>{"Excavator", "Asphalt paver"}));
  EXPECT_NE(grid->last_error().find("NoSuchProperty"), std::string::npos) << grid->last_error();
  run("self.Kind = 0", IDCANCEL);
  EXPECT_EQ(grid->factory().GetFilter(), "self.Rate > 100") << "cancelled: nothing changes";
}

// "Find Item..." from the context menu: the focus goes to the next row whose
// item's text holds the text typed, round past the end; opened again the
// dialog shows that text, and a text no item shows leaves the focus.
TEST_F(Entity_grid_window, FindItemMovesTheFocusToTheNextItemShowingTheText) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  click(centre_of(0, 1));
  ASSERT_EQ(focused_name(), "Base crew");
  static std::string shown;
  const auto find = [&](const char* text) {
    with_dialog(
        "Find Item",
        [text](HWND dialog) {
          char was[128]{};
          ::GetDlgItemTextA(dialog, grid_dialog_id::item_text, was, sizeof was);
          shown = was;
          if (text) ::SetDlgItemTextA(dialog, grid_dialog_id::item_text, text);
          press(dialog, text ? IDOK : IDCANCEL);
        },
        [&] { menu_at(centre_of(0, 1), "Find Item..."); });
  };
  dialogs_seen = 0;
  find("CREW");
  EXPECT_EQ(focused_name(), "General crew") << "round past the end";
  EXPECT_EQ(shown, "");
  find("paver");
  EXPECT_EQ(focused_name(), "Asphalt paver");
  find(nullptr);
  EXPECT_EQ(shown, "paver");
  find("no such item");
  EXPECT_EQ(focused_name(), "Asphalt paver");
  EXPECT_FALSE(grid->last_error().empty());
  EXPECT_EQ(dialogs_seen, 4);
}

namespace {

// The links grid of an activity has a header row naming it and a footer row
// counting its links: Ctrl+Up and Ctrl+Down jump between the three zones in
// the focused column, a header or footer cell holds the focus and the arrows
// lead back to the links; the keys of the rows leave it alone.
TEST_F(Entity_grid_window, CtrlUpAndDownJumpBetweenTheHeaderTheRowsAndTheFooter) {
  ASSERT_NO_FATAL_FAILURE(open_grid("LinkGrid", "ActivityLinks(self)", "", "A12"));
  vqgrd::CVQGrid& g = grid->grid();
  ASSERT_EQ(g.header_rows_no(), 3);
  ASSERT_EQ(g.footer_rows_no(), 1);
  ASSERT_EQ(grid->factory().GetRowNumber(), 3);
  click(centre_of(1, 1));
  ASSERT_EQ(::GetFocus(), grid->m_hWnd);
  const auto ctrl_key = [&](WORD vk) {
    const kavra_test::Held_keys ctrl{VK_CONTROL};
    key(vk);
  };
  ctrl_key(VK_UP);
  EXPECT_EQ(g.focus_fixed_row(), 1) << "the header row";
  EXPECT_EQ(g.focus_col(), 1) << "in the focused column";
  EXPECT_EQ(g.focus_row(), 1) << "the link focused before stays for the way back";
  ctrl_key(VK_UP);
  EXPECT_EQ(g.focus_fixed_row(), 1) << "nothing above the header zone";
  // F2 edits the focused header cell's expression; Escape leaves it
  key(VK_LEFT);
  ASSERT_EQ(g.focus_col(), 0);
  key(VK_F2);
  ASSERT_NE(grid->editor(), nullptr);
  EXPECT_EQ(AfxGetWindowText(grid->editor()), "\"Links of \" & self.Name");
  key(VK_ESCAPE);
  EXPECT_EQ(grid->editor(), nullptr);
  EXPECT_EQ(g.focus_fixed_row(), 1);
  key(VK_RIGHT);
  // the row keys do nothing on the header: F3 adds no link
  key(VK_F3);
  EXPECT_EQ(grid->factory().GetRowNumber(), 3);
  ctrl_key(VK_DOWN);
  EXPECT_EQ(g.focus_fixed_row(), 0);
  EXPECT_EQ(g.focus_row(), g.top_row()) << "the first link in view";
  ctrl_key(VK_DOWN);
  EXPECT_EQ(g.focus_fixed_row(), 2) << "the footer row";
  ctrl_key(VK_DOWN);
  EXPECT_EQ(g.focus_fixed_row(), 2) << "nothing below the footer zone";
  // the footer cell is painted focused; Left moves along it
  key(VK_LEFT);
  EXPECT_EQ(g.focus_col(), 0);
  EXPECT_EQ(g.focus_fixed_row(), 2);
  key(VK_UP);
  EXPECT_EQ(g.focus_fixed_row(), 0);
  EXPECT_EQ(g.focus_row(), 2) << "Up from the footer: the last link";
  ctrl_key(VK_UP);
  EXPECT_EQ(g.focus_fixed_row(), 1);
  key(VK_DOWN);
  EXPECT_EQ(g.focus_fixed_row(), 0);
  EXPECT_EQ(g.focus_row(), 0) << "Down from the header: the first link";
  // a click on the footer cell focuses it too
  const Vu_rect footer = g.fixed_rect(3, 2);
  click({footer.left + 4, footer.top + 4});
  EXPECT_EQ(g.focus_fixed_row(), 2);
  EXPECT_EQ(g.focus_col(), 3);
  EXPECT_EQ(g.GetFixedItem(3, 2)->GetText(), "3 links");
}

// While the grid holds the keyboard focus, its focused row's item is the one
// the program's item commands and bars work on, once the activation runs.
TEST_F(Entity_grid_window, TheFocusedRowsItemBecomesTheItemTheProgramWorksOn) {
  kernel::focus_activator.reset();
  ASSERT_NO_FATAL_FAILURE(open_grid());
  ::SetFocus(host.m_hWnd);
  pump();
  kernel::qItem* second = grid->factory().doc_port().item_at(1);
  ASSERT_NE(second, nullptr);
  click(centre_of(0, 1));
  EXPECT_EQ(kernel::focus_activator.selected_item, second->GetId());
  EXPECT_TRUE(kernel::focus_activator.pending);
  kernel::focus_activator.activate_pending(::GetTickCount(), true);
  EXPECT_EQ(kernel::focus_activator.activated_item, second->GetId());
  key(VK_DOWN);
  kernel::qItem* third = grid->factory().doc_port().item_at(2);
  EXPECT_EQ(kernel::focus_activator.selected_item, third->GetId()) << "each row the focus moves to";
  kernel::focus_activator.activate_pending(::GetTickCount(), true);
  EXPECT_EQ(kernel::focus_activator.activated_item, third->GetId());
  // while a modal dialog runs the item to activate stays
  kernel::CursorItem::OnEnterModalDialog();
  key(VK_UP);
  EXPECT_EQ(kernel::focus_activator.selected_item, third->GetId());
  kernel::CursorItem::OnExitModalDialog();
  kernel::focus_activator.reset();
}

// A grid host hands the focus it takes on to its grid: the grid sees the
// window the focus came from before the host, and the host's record of it
// ends with the hand-over. A grid that does not track its rows' items takes
// the window a text box remembered on losing the focus, and forgets it.
TEST_F(Entity_grid_window, AGridInAHostSeesTheWindowTheFocusCameFromNotTheHost) {
  auto factory = std::make_unique<CEntityItemFactory>(nullptr);
  factory->SetGridTypeItem(store->GetQItem("ResourceGrid"));
  factory->SetDataSourceText("self.Resources");
  factory->SetRootItem(store->GetQItem("Road"));
  auto control = std::make_unique<CEntityGridControl>(std::move(factory));
  ASSERT_TRUE(control->Create("grid", WS_CHILD | WS_VISIBLE | WS_TABSTOP, RECT{0, 0, 400, 300}, &host, 200));
  ASSERT_EQ(control->CreateGridWindow(), 1);
  CFitEntityGrid& hosted = control->GetEntityGrid();
  hosted.Open();
  HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 420, 0, 120, 22, host.m_hWnd,
                                nullptr, ::GetModuleHandleA(nullptr), nullptr);
  HWND box = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 420, 40, 120, 22, host.m_hWnd,
                               nullptr, ::GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(edit && box);
  for (const bool tracking : {true, false}) {
    SCOPED_TRACE(tracking ? "tracking" : "not tracking");
    hosted.SetFocusTracking(tracking);
    ::SetFocus(edit);
    pump();
    ::SetFocus(control->m_hWnd);
    pump();
    EXPECT_EQ(::GetFocus(), hosted.m_hWnd);
    EXPECT_EQ(hosted.focus_came_from(), edit);
    EXPECT_EQ(remembered_focus_window(), nullptr);
    // straight from the window to the grid
    ::SetFocus(box);
    pump();
    ::SetFocus(hosted.m_hWnd);
    pump();
    EXPECT_EQ(hosted.focus_came_from(), box);
  }
  // the box remembered, the focus moved on from elsewhere
  ::SetFocus(edit);
  pump();
  remember_focus_window(box);
  ::SetFocus(hosted.m_hWnd);
  pump();
  EXPECT_EQ(hosted.focus_came_from(), box);
  EXPECT_EQ(remembered_focus_window(), nullptr) << "taken by the grid's page focus";
  // a window gone is no window to come from
  remember_focus_window(box);
  ::DestroyWindow(box);
  EXPECT_EQ(remembered_focus_window(), nullptr);
  remember_focus_window(nullptr);
  ::DestroyWindow(edit);
  ::DestroyWindow(control->m_hWnd);
  kernel::focus_activator.reset();
}

// F3 on the last row in view, or the last but one, scrolls the grid so that
// the new row shows with a row below it.
TEST_F(Entity_grid_window, F3OnTheLastRowsInViewScrollsSoTheNewRowShowsWithARowBelowIt) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  vqgrd::CVQGrid& g = grid->grid();
  RECT window{}, client{};
  ::GetWindowRect(grid->m_hWnd, &window);
  ::GetClientRect(grid->m_hWnd, &client);
  const int frame = (window.bottom - window.top) - client.bottom;
  ::SetWindowPos(grid->m_hWnd, nullptr, 0, 0, window.right - window.left,
                 frame + g.header_height() + 3 * g.row_height() + g.row_height() / 2, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  ASSERT_EQ(g.page_rows(), 3);
  ASSERT_EQ(grid->factory().GetRowNumber(), 5);
  struct Case {
    int focus;     // the row focused, the grid at its top
    int top;       // the first row in view after F3
    int new_slot;  // where the new row shows in the window
  };
  for (const Case c : {Case{2, 2, 1}, Case{1, 1, 1}, Case{0, 0, 1}}) {
    g.ScrollTo(0);
    click(centre_of(0, c.focus));
    ASSERT_EQ(g.focus_row(), c.focus);
    key(VK_F3);
    ASSERT_EQ(grid->factory().GetRowNumber(), 6) << grid->last_error();
    EXPECT_EQ(g.focus_row(), c.focus + 1) << "the new row after the focus";
    EXPECT_EQ(g.top_row(), c.top) << "from row " << c.focus;
    EXPECT_EQ(g.focus_row() - g.top_row(), c.new_slot) << "from row " << c.focus;
    thread->undo();
    settle();
    grid->Refresh();
    ASSERT_EQ(grid->factory().GetRowNumber(), 5);
  }
}

// Typing on cells that take no typing (a read-only grid) searches the rows by
// the focused column: each character moves the focus to the first row from
// the focused one whose text begins with what was typed; a character that
// leaves no row is refused and the focus stays; Backspace shortens the text,
// and a move ends the search.
TEST_F(Entity_grid_window, TypingOnAReadOnlyGridMovesToTheRowWhoseTextBeginsWithIt) {
  ASSERT_NO_FATAL_FAILURE(open_grid());
  grid->factory().SetReadOnly(true);
  grid->grid().RefreshContents();
  click(centre_of(0, 0));
  const std::vector<std::string> names = row_names();
  ASSERT_GE(names.size(), 3u);
  const std::string& wanted = names[2];
  ASSERT_GE(wanted.size(), 2u);
  const auto type_key = [](char c) {
    HWND focus = ::GetFocus();
    const SHORT scan = ::VkKeyScanA(c);
    ::PostMessageA(focus, WM_KEYDOWN, static_cast<WPARAM>(scan & 0xFF), 1);
    ::PostMessageA(focus, WM_CHAR, static_cast<unsigned char>(c), 1);
    ::PostMessageA(focus, WM_KEYUP, static_cast<WPARAM>(scan & 0xFF), 0xC0000001);
    pump();
  };
  const auto first_from = [&](int from, const std::string& prefix) {
    for (std::size_t i = 0; i < names.size(); ++i) {
      const std::string& n = names[(static_cast<std::size_t>(from) + i) % names.size()];
      if (n.size() >= prefix.size() && _strnicmp(n.c_str(), prefix.c_str(), prefix.size()) == 0)
        return static_cast<int>((static_cast<std::size_t>(from) + i) % names.size());
    }
    return -1;
  };
  std::string typed;
  int focus = 0;
  for (const char c : wanted) {
    typed += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    type_key(typed.back());
    focus = first_from(focus, typed);
    ASSERT_GE(focus, 0);
    EXPECT_EQ(grid->grid().focus_row(), focus) << "after \"" << typed << "\"";
    EXPECT_EQ(grid->row_search(), typed);
  }
  EXPECT_EQ(grid->grid().focus_row(), 2) << "the whole name: its row";
  // a character no row's text goes on with: refused, the focus stays
  type_key('~');
  EXPECT_EQ(grid->grid().focus_row(), 2);
  EXPECT_EQ(grid->row_search(), typed);
  key(VK_BACK);
  EXPECT_EQ(grid->row_search(), typed.substr(0, typed.size() - 1));
  EXPECT_EQ(grid->grid().focus_row(), 2);
  // a move ends the search: the next letter starts a new one
  key(VK_UP);
  EXPECT_EQ(grid->row_search(), "");
  EXPECT_EQ(grid->grid().focus_row(), 1);
  // an editable grid types into the cell instead
  grid->factory().SetReadOnly(false);
  grid->grid().RefreshContents();
  type_key('x');
  EXPECT_NE(grid->editor(), nullptr);
  EXPECT_EQ(grid->row_search(), "");
  key(VK_ESCAPE);
}

}  // namespace
