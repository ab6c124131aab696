// The sample's activity table driven as a user drives it: mouse and key
// messages sent to the control window, then the store, the rows and the
// back buffer's pixels checked.
#include <algorithm>
#include <gtest/gtest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <chrono>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/held_keys.h"
#include "common/controls/custom_colours.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "platform/kernel/tree_data/tree_items.h"
#include "spreadsheet/presentation/sensors_matrix.h"
#include "spreadsheet/window/column_editor_dialog_res.h"
#include "spreadsheet/window/column_editor_properties.h"
#include "spreadsheet/window/preset_name_dialog_res.h"
#include "spreadsheet/window/delayed_editor_start.h"
#include "spreadsheet/window/expand_level_dialog_res.h"
#include "spreadsheet/window/win/open_combo_frame.h"
#include "support/sample_control.h"
#include "support/window_pixels.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/window_png.h"
#include "support/answered_boxes.h"
#include "support/clipboard_text.h"
#include "support/message_pump.h"

namespace {

using control_test::Parent;

using win_test::pump;

// Pumps for `ms` milliseconds (timers included).
void pump_for(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (static_cast<LONG>(until - ::GetTickCount()) > 0) {
    pump();
    ::Sleep(10);
  }
  pump();
}

// A top window of this process with the class name (tests running at the
// same time under one Wine server make windows of their own).
HWND own_window_of_class(const char* name) {
  for (HWND w = ::FindWindowExA(nullptr, nullptr, name, nullptr); w; w = ::FindWindowExA(nullptr, w, name, nullptr)) {
    DWORD process = 0;
    ::GetWindowThreadProcessId(w, &process);
    if (process == ::GetCurrentProcessId()) return w;
  }
  return nullptr;
}

using kavra_test::Held_keys;

// Sets a key's state in the thread's key state (the modal loops read it
// while they take posted messages).
void set_key(int vk, bool down) {
  BYTE state[256];
  ::GetKeyboardState(state);
  state[vk] = down ? static_cast<BYTE>(state[vk] | 0x80) : static_cast<BYTE>(state[vk] & ~0x80);
  ::SetKeyboardState(state);
}

// Actions run from posted messages, in order with the messages posted to
// the thread's other windows: they act and look inside a modal loop.
class Posted_actions {
public:
  Posted_actions() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &Posted_actions::proc;
    wc.hInstance = ::GetModuleHandleA(nullptr);
    wc.lpszClassName = "posted_actions";
    ::RegisterClassA(&wc);
    m_hwnd = ::CreateWindowExA(0, "posted_actions", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, wc.hInstance, nullptr);
    ::SetWindowLongPtrA(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  ~Posted_actions() { ::DestroyWindow(m_hwnd); }
  Posted_actions(const Posted_actions&) = delete;
  Posted_actions& operator=(const Posted_actions&) = delete;
  void post(std::function<void()> action) {
    m_actions.push_back(std::move(action));
    ::PostMessageA(m_hwnd, WM_APP, m_actions.size() - 1, 0);
  }

private:
  static LRESULT CALLBACK proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
    auto* self = reinterpret_cast<Posted_actions*>(::GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (message == WM_APP && self && w < self->m_actions.size()) {
      self->m_actions[w]();
      return 0;
    }
    return ::DefWindowProcA(hwnd, message, w, l);
  }
  HWND m_hwnd = nullptr;
  std::deque<std::function<void()>> m_actions;
};

// The status texts that reach a top window: the text, or "#" and the id
// of a string resource.
std::vector<std::string> g_status;
WNDPROC g_parent_proc = nullptr;
LRESULT CALLBACK status_proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == 0x0362)  // WM_SETMESSAGESTRING
    g_status.push_back(l ? std::string(reinterpret_cast<const char*>(l)) : "#" + std::to_string(w));
  return ::CallWindowProcA(g_parent_proc, hwnd, message, w, l);
}

class Input_control : public sample_test::Served_sample {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Served_sample::SetUp());
    basic = std::make_unique<Basic_sensor_evaluator>(*store);
    viz_sensor_controller.set_evaluator(basic.get());
    viz_sensor_controller.attach(&server);
    control = control_test::make_control(parent, 600, 400);
    ASSERT_NE(control, nullptr);
    table().set_store_server(&server);
    table().set_interpreter(&basic->interpreter());
    ASSERT_TRUE(frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    pump();
    paint();
  }
  void TearDown() override {
    set_key(VK_CONTROL, false);
    if (g_parent_proc) {
      ::SetWindowLongPtrA(parent.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_parent_proc));
      g_parent_proc = nullptr;
    }
    Ascii_editor_delayed_runner::instance().cancel();
    if (control) frame().close_presentation();
    control.reset();
    viz_sensor_controller.attach(nullptr);
    viz_sensor_controller.set_evaluator(nullptr);
    Served_sample::TearDown();
  }
  Spreadsheet_frame& frame() { return control->frame(); }
  Spreadsheet_table& table() { return frame().table(); }
  HWND hwnd() const { return control->m_hWnd; }
  void paint() {
    control_test::paint_now(hwnd());
    ASSERT_TRUE(control->back_buffer_valid());
    columns = Sheet_column_set{};
    Sheet_layout_settings settings;
    frame_layout(frame(), columns, settings);
    layout.setup(settings, &columns, &table().rows(), true);
  }
  Vu_rect cell_rect(int column, int row) const { return sheet_test::device_cell_rect(layout, column, row); }
  // The project's view state saved, the presentation read and opened anew.
  void save_and_reopen() {
    std::string error;
    bool saved = false;
    edit([&] { saved = library.save_state_to_store(*store, error); });
    ASSERT_TRUE(saved) << error;
    frame().close_presentation();
    library = kernel::Presentation_library();
    ASSERT_GE(library.load_from_store(*store), 1u);
    ASSERT_TRUE(frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    pump();
  }
  void send(UINT message, WPARAM w, Vu_point p) { ::SendMessageA(hwnd(), message, w, MAKELPARAM(p.x, p.y)); }
  // A click on the forward arrow of the frame's horizontal scrollbar.
  void scroll_right() {
    control_test::click_at(hwnd(), control_test::scrollbar_point(*control, Spreadsheet_frame::horizontal_scrollbar_key,
                                                                 scrollbar_part::arrow_forward));
  }
  void click(Vu_point p, WPARAM keys = 0) {
    send(WM_LBUTTONDOWN, MK_LBUTTON | keys, p);
    send(WM_LBUTTONUP, keys, p);
    pump();
  }
  void drag(Vu_point from, Vu_point to) {
    send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    send(WM_MOUSEMOVE, MK_LBUTTON, {(from.x + to.x) / 2, (from.y + to.y) / 2});
    send(WM_MOUSEMOVE, MK_LBUTTON, to);
    send(WM_LBUTTONUP, 0, to);
    pump();
  }
  void key(WPARAM vk) {
    ::SendMessageA(hwnd(), WM_KEYDOWN, vk, 0);
    pump();
  }
  void type(const std::string& text) {
    for (char c : text) ::SendMessageA(hwnd(), WM_CHAR, static_cast<unsigned char>(c), 0);
    pump();
  }
  // The first visible activity row, -1 none.
  // The first activity renamed "Kerb laying", a name that ends inside its
  // cell (a press can fall past it), painted and current in its name column.
  void make_kerb_laying_current(int& row) {
    row = activity_row();
    ASSERT_GE(row, 0);
    const int a = row;
    edit([&] { store->set_property(*item_at(a), "Name", kernel::Property_value(std::string("Kerb laying"))); });
    pump();
    paint();
    make_current(0, row);
    ASSERT_EQ(table().cell_text(0, row), "Kerb laying");
  }
  int activity_row() {
    for (int r = 0; r < table().rows().row_count(); ++r) {
      const auto& item = table().presenter()->row(r).item;
      if (!item.is_group_entry() && item.item) return r;
    }
    return -1;
  }
  int group_row() {
    for (int r = 0; r < table().rows().row_count(); ++r)
      if (table().presenter()->row(r).item.is_group_entry()) return r;
    return -1;
  }
  kernel::qItem* item_at(int row) { return table().presenter()->row(row).item.item; }
  // The first row from `from` on that is an activity row followed by another, -1 none.
  int activity_pair_row(int from) {
    const auto activity = [&](int r) { return item_at(r) && !table().presenter()->row(r).item.is_group_entry(); };
    for (int r = from; r + 1 < table().rows().row_count(); ++r)
      if (activity(r) && activity(r + 1)) return r;
    return -1;
  }
  // Makes the cell current by a click, unless it is: a click on the current
  // text cell would start the editor after the pause.
  void make_current(int column, int row) {
    if (table().current_row() != table().top_row() + row || frame().current_column() != column)
      click(sheet_test::centre(cell_rect(column, row)));
    paint();
  }
  // Makes the activity row current in its Start cell.
  int current_activity() {
    const int row = activity_row();
    if (row >= 0) make_current(1, row);
    return row;
  }
  // Pumps until the test holds, at most `ms` milliseconds.
  template <class Test>
  bool pump_until(Test test, DWORD ms = 3000) {
    const DWORD until = ::GetTickCount() + ms;
    while (!test() && static_cast<LONG>(until - ::GetTickCount()) > 0) {
      pump();
      ::Sleep(10);
    }
    return test();
  }
  std::size_t undos() const { return thread->store_state->undo_count(); }
  // Runs the thread's messages but the paints until the window has something
  // to paint, at most `ms` milliseconds: the box of what it is to paint
  // (empty: nothing).
  Vu_rect awaited_update(DWORD ms = 2000) {
    const DWORD until = ::GetTickCount() + ms;
    RECT box{};
    while (!::GetUpdateRect(hwnd(), &box, FALSE) && static_cast<LONG>(until - ::GetTickCount()) > 0) {
      MSG msg;
      bool any = false;
      while (::PeekMessageA(&msg, nullptr, 0, WM_PAINT - 1, PM_REMOVE) ||
             ::PeekMessageA(&msg, nullptr, WM_PAINT + 1, 0xFFFFFFFF, PM_REMOVE)) {
        ::TranslateMessage(&msg);
        ::DispatchMessageA(&msg);
        any = true;
      }
      if (!any) ::Sleep(5);
    }
    return {box.left, box.top, box.right, box.bottom};
  }
  // Messages for the modal type-to-search, taken once it runs.
  void post_key(WPARAM vk) { ::PostMessageA(hwnd(), WM_KEYDOWN, vk, 0); }
  void post_text(const std::string& text) {
    for (char c : text) ::PostMessageA(hwnd(), WM_CHAR, static_cast<unsigned char>(c), 0);
  }
  // Ctrl+F, sent once the messages the search is to take are posted; its
  // loop releases Ctrl first.
  void post_ctrl_f() {
    actions.post([] { set_key(VK_CONTROL, false); });
  }
  void send_ctrl_f() {
    set_key(VK_CONTROL, true);
    ::SendMessageA(hwnd(), WM_KEYDOWN, 'F', 0);
    pump();
  }
  void record_status() {
    g_status.clear();
    g_parent_proc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrA(parent.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&status_proc)));
  }
  // The Name of the current row's item; "" off the rows.
  std::string current_name() {
    const long row = table().current_row() - table().top_row();
    if (row < 0 || row >= table().rows().row_count()) return {};
    kernel::qItem* item = item_at(static_cast<int>(row));
    return item ? item->get_property_str("Name") : std::string();
  }

  // The client x of each character boundary of an ASCII text written from
  // `left` in the editor's font of the row's Name cell.
  std::vector<int> text_edges(int row, const std::string& text, int left) {
    const Sheet_row* sr = table().rows().row_at(row);
    const Editor_font look = resolve_editor_font(control->cell_fonts(), 0, sr ? sr->expression_set : 0,
                                                 Table_cell_source(table(), frame().store()).store_ticket());
    const LOGFONTA lf = to_logfont(look.font);
    const HFONT font = ::CreateFontIndirectA(&lf);
    const HDC dc = ::GetDC(hwnd());
    const HGDIOBJ old = ::SelectObject(dc, font);
    std::vector<int> edges;
    for (std::size_t i = 0; i <= text.size(); ++i) {
      SIZE size{0, 0};
      if (i > 0) ::GetTextExtentPoint32A(dc, text.data(), static_cast<int>(i), &size);
      edges.push_back(left + static_cast<int>(size.cx));
    }
    ::SelectObject(dc, old);
    ::ReleaseDC(hwnd(), dc);
    ::DeleteObject(font);
    return edges;
  }

  std::unique_ptr<Basic_sensor_evaluator> basic;
  Parent parent;
  Posted_actions actions;
  std::unique_ptr<Spreadsheet_control> control;
  Sheet_column_set columns;
  Sheet_layout layout;
};

// --- the mouse ---

TEST_F(Input_control, ClicksSelectTheRowAndColumnAndModifiersExtendOrToggle) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  ASSERT_GE(table().rows().row_count(), a + 4);
  click(sheet_test::centre(cell_rect(2, a)));
  EXPECT_EQ(table().current_row(), table().top_row() + a);
  EXPECT_EQ(frame().current_column(), 2);
  EXPECT_TRUE(table().presenter()->is_row_selected(table().top_row() + a));

  // one row at a time while several may not be selected: Ctrl selects the clicked row alone
  click(sheet_test::centre(cell_rect(1, a + 2)), MK_CONTROL);
  EXPECT_EQ(table().current_row(), table().top_row() + a + 2);
  EXPECT_FALSE(table().presenter()->is_row_selected(table().top_row() + a));

  // with several allowed, Shift selects the range from the origin
  table().data_set_sheet().options |= sheet_option::multiselection;
  table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  click(sheet_test::centre(cell_rect(1, a)));
  click(sheet_test::centre(cell_rect(1, a + 3)), MK_SHIFT);
  for (int r = a; r <= a + 3; ++r) {
    SCOPED_TRACE(r);
    EXPECT_TRUE(table().presenter()->is_row_selected(table().top_row() + r));
  }
  std::string why;
  EXPECT_TRUE(table().presenter()->check(&why)) << why;
}

TEST_F(Input_control, HeaderGripsResizeColumnsNoNarrowerThanTwentyPixels) {
  const Vu_rect first = cell_rect(0, 0);
  const Vu_point grip{first.right - 1, 5};
  EXPECT_EQ(frame().cursor_at(grip), frame_cursor::size_we);
  EXPECT_EQ(frame().cursor_at({first.right - 40, 5}), frame_cursor::arrow);
  const std::int32_t before = table().column_width(0);
  drag(grip, {grip.x + 40, 5});
  const Sheet_zoom z;
  EXPECT_NEAR(z.pixels_x(table().column_width(0)), z.pixels_x(before) + 40, 2);
  // far to the left: held at 20 pixels
  paint();
  const Vu_rect now = cell_rect(0, 0);
  drag({now.right - 1, 5}, {now.left - 100, 5});
  EXPECT_NEAR(z.pixels_x(table().column_width(0)), 20, 1);
  paint();
  EXPECT_NEAR(cell_rect(0, 0).width(), 20, 1);
}

TEST_F(Input_control, AColumnThatLocksManualResizingShowsNoGripAndKeepsItsWidth) {
  // the switch as the column editor writes it, by its display name
  kernel::Column_definition_record& first = table().contract()->preset->columns[0];
  ASSERT_TRUE(value_to_column_definition(first, "Lock manual resizing", variant(1), -1));
  paint();
  const Vu_rect cell = cell_rect(0, 0);
  const Vu_point grip{cell.right - 1, 5};
  EXPECT_NE(frame().cursor_at(grip), frame_cursor::size_we);
  const std::int32_t before = table().column_width(0);
  drag(grip, {grip.x + 40, 5});
  EXPECT_EQ(table().column_width(0), before);
  // switched off again, the same edge resizes
  ASSERT_TRUE(value_to_column_definition(first, "Lock manual resizing", variant(0), -1));
  paint();
  EXPECT_EQ(frame().cursor_at(grip), frame_cursor::size_we);
  drag(grip, {grip.x + 40, 5});
  EXPECT_GT(table().column_width(0), before);
}

TEST_F(Input_control, TheCornerGripResizesTheCellsColumnAndRow) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const Vu_rect cell = cell_rect(1, a);
  const Vu_point corner{cell.right - 1, cell.bottom - 1};
  EXPECT_EQ(frame().cursor_at(corner), frame_cursor::size_nwse);
  drag(corner, {corner.x + 30, corner.y + 25});
  paint();
  const Vu_rect after = cell_rect(1, a);
  EXPECT_NEAR(after.width(), cell.width() + 30, 2);
  EXPECT_NEAR(after.height(), cell.height() + 25, 2);
  // never lower than 15 pixels
  drag({after.right - 1, after.bottom - 1}, {after.right - 1, after.top - 50});
  paint();
  EXPECT_NEAR(cell_rect(1, a).height(), 15, 1);
}

TEST_F(Input_control, DraggingAHeaderMovesItsColumnPastTheColumnsItCrosses) {
  const auto names = [&] {
    std::string out;
    for (const auto& c : table().contract()->preset->columns) out += c.name + "|";
    return out;
  };
  ASSERT_EQ(names(), "Name|Start|Finish|Duration|");
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const std::string start_text = table().cell_text(1, a);
  const Vu_rect name = cell_rect(0, a), finish = cell_rect(2, a);
  // the Name header's middle dragged over the middle of Finish
  const Vu_point from{(name.left + name.right) / 2, 5};
  const Vu_point to{(finish.left + finish.right) / 2 + 10, 5};
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  for (int step = 1; step <= 8; ++step) send(WM_MOUSEMOVE, MK_LBUTTON, {from.x + (to.x - from.x) * step / 8, 5});
  send(WM_LBUTTONUP, 0, to);
  pump();
  EXPECT_FALSE(frame().pressed());
  EXPECT_EQ(names(), "Start|Finish|Name|Duration|");
  // the rows show the columns in their new order; no picture is left over
  paint();
  EXPECT_EQ(table().cell_text(0, a), start_text);
  EXPECT_EQ(own_window_of_class("SpreadsheetColumnPicture"), nullptr);
}

TEST_F(Input_control, AMovedColumnStaysMovedWhenThePresentationIsOpenedAgain) {
  const auto names = [&] {
    std::string out;
    for (const auto& c : table().contract()->preset->columns) out += c.name + "|";
    return out;
  };
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const Vu_rect name = cell_rect(0, a), finish = cell_rect(2, a);
  const Vu_point from{(name.left + name.right) / 2, 5};
  const Vu_point to{(finish.left + finish.right) / 2 + 10, 5};
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  for (int step = 1; step <= 8; ++step) send(WM_MOUSEMOVE, MK_LBUTTON, {from.x + (to.x - from.x) * step / 8, 5});
  send(WM_LBUTTONUP, 0, to);
  pump();
  ASSERT_EQ(names(), "Start|Finish|Name|Duration|");
  ASSERT_NO_FATAL_FAILURE(save_and_reopen());
  EXPECT_EQ(names(), "Start|Finish|Name|Duration|");
  paint();
  EXPECT_EQ(table().cell_text(2, a), item_at(a)->get_property_str("Name"));
}

TEST_F(Input_control, DraggedWidthsAndHeightsShowInAnotherTableAndWhenTheProjectIsOpenedAgain) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const std::string name_text = item_at(a)->get_property_str("Name");
  const Vu_rect name = cell_rect(0, a);
  drag({name.right - 1, 5}, {name.right + 39, 5});
  paint();
  const Vu_rect finish = cell_rect(2, a);
  drag({finish.right - 1, finish.bottom - 1}, {finish.right + 29, finish.bottom + 11});
  paint();
  const Vu_rect wide = cell_rect(0, a), corner = cell_rect(2, a);
  EXPECT_NEAR(wide.width(), name.width() + 40, 2);
  EXPECT_NEAR(corner.width(), finish.width() + 30, 2);
  EXPECT_NEAR(corner.height(), finish.height() + 12, 2);
  const std::vector<std::int32_t> widths{table().column_width(0), table().column_width(1), table().column_width(2)};
  // another table of the presentation has the widths at once
  {
    auto second = control_test::make_control(parent, 600, 400);
    ASSERT_NE(second, nullptr);
    ASSERT_TRUE(second->frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
    const Spreadsheet_table& other = second->frame().table();
    EXPECT_EQ((std::vector<std::int32_t>{other.column_width(0), other.column_width(1), other.column_width(2)}), widths);
    second->frame().close_presentation();
  }
  ASSERT_NO_FATAL_FAILURE(save_and_reopen());
  paint();
  ASSERT_EQ(item_at(a)->get_property_str("Name"), name_text);
  EXPECT_EQ(cell_rect(0, a).width(), wide.width());
  EXPECT_EQ(cell_rect(2, a).width(), corner.width());
  // the row's height is kept in tens of HIMETRIC
  EXPECT_NEAR(cell_rect(2, a).height(), corner.height(), 1);
  EXPECT_NEAR(cell_rect(1, a).height(), corner.height(), 1);
}

// --- rows dragged to a new place ---

TEST_F(Input_control, ARowDraggedOntoAnotherMovesBeforeItAndOneUndoPutsItBack) {
  const int first = activity_pair_row(0);
  ASSERT_GE(first, 0);
  kernel::qItem* a = item_at(first);
  kernel::qItem* b = item_at(first + 1);
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const auto pos = [&](kernel::qItem* item) { return activities.GetItemPos(*item); };
  ASSERT_LT(pos(a), pos(b));
  const Vu_point from = sheet_test::centre(cell_rect(1, first + 1));
  const Vu_point to = sheet_test::centre(cell_rect(1, first));
  const std::size_t before = undos();
  // the drag's own loop takes the posted move and release
  ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y + 1));
  ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y - 6});
  pump();
  EXPECT_FALSE(frame().pressed());
  EXPECT_EQ(::GetCapture(), nullptr);
  EXPECT_EQ(pos(b) + 1, pos(a));
  EXPECT_EQ(item_at(first), b);
  EXPECT_EQ(item_at(first + 1), a);
  EXPECT_EQ(current_name(), b->get_property_str("Name"));
  EXPECT_EQ(undos(), before + 1);
  paint();
  EXPECT_EQ(table().cell_text(0, first), b->get_property_str("Name"));
  thread->undo();
  pump();
  EXPECT_LT(pos(a), pos(b));
  EXPECT_EQ(item_at(first), a);
  std::string why;
  EXPECT_TRUE(table().presenter()->check(&why)) << why;
}

// A window of the thread that takes items (a drawing) and keeps what it was given.
class Items_taking_window : public CWnd, public iDrag_target {
public:
  bool can_drop_items(const Drag_start_info& drag, Vu_point, bool) override { return !drag.items.empty(); }
  bool drop_items(const Drag_start_info& drag, Vu_point point, bool) override {
    dropped = drag.items;
    at = point;
    return true;
  }
  std::vector<kernel::qItem*> dropped;
  Vu_point at;
};

// A row dragged out of the table onto another window that takes items is
// handed to it there, in its client coordinates; the table keeps its order.
TEST_F(Input_control, ARowDraggedOntoAWindowThatTakesItemsIsGivenToIt) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  kernel::qItem* item = item_at(a);
  RECT screen{};
  ::GetWindowRect(hwnd(), &screen);
  Items_taking_window target;
  ASSERT_TRUE(target.CreateEx(WS_EX_TOPMOST, AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW)), "takes items",
                              WS_POPUP | WS_VISIBLE, screen.right + 30, screen.top, 160, 160, nullptr, nullptr));
  pump();
  POINT drop{screen.right + 110, screen.top + 80};
  ::ScreenToClient(hwnd(), &drop);
  const Vu_point from = sheet_test::centre(cell_rect(1, a));
  const std::size_t before = undos();
  ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(static_cast<WORD>(drop.x), static_cast<WORD>(drop.y)));
  ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(static_cast<WORD>(drop.x), static_cast<WORD>(drop.y)));
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + 6});
  pump();
  EXPECT_FALSE(frame().pressed());
  EXPECT_EQ(::GetCapture(), nullptr);
  ASSERT_EQ(target.dropped.size(), 1u);
  EXPECT_EQ(target.dropped[0], item);
  EXPECT_EQ(target.at, (Vu_point{80, 80}));
  EXPECT_EQ(item_at(a), item);
  EXPECT_EQ(undos(), before);
  target.DestroyWindow();
}

TEST_F(Input_control, ARowDragEndedByEscapeOrOnTheHeaderMovesNothing) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  ASSERT_GE(table().rows().row_count(), a + 3);
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  std::vector<kernel::qItem*> order;
  for (int i = 0; i < activities.GetItemsNo(); ++i) order.push_back(activities.GetItemAtPos(i));
  const Vu_point from = sheet_test::centre(cell_rect(1, a));
  const Vu_point target = sheet_test::centre(cell_rect(1, a + 2));
  const std::size_t before = undos();
  struct Case {
    const char* what;
    std::function<void()> post;
  } cases[] = {
      {"Escape",
       [&] {
         ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(target.x, target.y));
         ::PostMessageA(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
         ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(target.x, target.y));
       }},
      {"on the header", [&] { ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(target.x, 4)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.post();
    send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + 6});
    pump();
    EXPECT_FALSE(frame().pressed());
    std::vector<kernel::qItem*> now;
    for (int i = 0; i < activities.GetItemsNo(); ++i) now.push_back(activities.GetItemAtPos(i));
    EXPECT_EQ(now, order);
    EXPECT_EQ(undos(), before);
  }
}

// While rows are dragged the pressed row's picture follows the pointer, and
// held at the lower or upper edge of the rows they scroll a row a move.
TEST_F(Input_control, ARowDragCarriesTheRowsPictureAndItsMovesScrollNothing) {
  const int a = activity_row();
  ASSERT_GE(a, 0);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const Vu_point from = sheet_test::centre(cell_rect(1, a));
  const Vu_rect row = cell_rect(1, a);
  ASSERT_EQ(table().top_row(), 0);
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  std::vector<kernel::qItem*> order;
  for (int i = 0; i < activities.GetItemsNo(); ++i) order.push_back(activities.GetItemAtPos(i));
  struct Seen {
    bool shown = false;
    RECT rect{};
    long top = -1;
  } middle, bottom, top;
  const auto look = [&](Seen& seen) {
    actions.post([&] {
      HWND picture = control->drag_picture();
      seen.shown = picture && ::IsWindowVisible(picture);
      if (picture) ::GetWindowRect(picture, &seen.rect);
      seen.top = table().top_row();
    });
  };
  const auto move = [&](int x, int y) { ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x, y)); };
  move(from.x, from.y + 40);
  look(middle);
  for (int i = 0; i < 3; ++i) move(from.x, client.bottom - 5 - (i % 2));
  look(bottom);
  move(from.x, 8);  // the zone at the top, over the header
  look(top);
  ::PostMessageA(hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
  ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(from.x, from.y));
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + 6});
  pump();
  // the picture: the row across the window, beside the pointer
  EXPECT_TRUE(middle.shown);
  EXPECT_EQ(middle.rect.bottom - middle.rect.top, row.bottom - row.top);
  EXPECT_EQ(middle.rect.right - middle.rect.left, client.right);
  POINT pointer{from.x, from.y + 40};
  ::ClientToScreen(hwnd(), &pointer);
  EXPECT_NEAR(middle.rect.top, pointer.y - (from.y - row.top) + 12, 1);
  // moves scroll nothing, in the scroll zones neither: only a pointer held
  // still there does, after the dwell
  ASSERT_EQ(frame().hit_test_scroll_zone(from.x, client.bottom - 5), 6);
  ASSERT_EQ(frame().hit_test_scroll_zone(from.x, 8), 5);
  EXPECT_EQ(middle.top, 0);
  EXPECT_EQ(bottom.top, 0);
  EXPECT_EQ(top.top, 0);
  // the drag is over: the picture went, nothing moved
  EXPECT_FALSE(frame().pressed());
  EXPECT_EQ(control->drag_picture(), nullptr);
  std::vector<kernel::qItem*> now;
  for (int i = 0; i < activities.GetItemsNo(); ++i) now.push_back(activities.GetItemAtPos(i));
  EXPECT_EQ(now, order);
}

// Rows dragged to the lower edge of the view and held still there: after
// the dwell the drag loop's timer scrolls them on, and the painted rows are
// those of that scroll; nothing is moved when the drag is then cancelled.
TEST_F(Input_control, RowsDraggedToTheLowerEdgeAndHeldStillScrollUntilTheDragEnds) {
  // a short view, with rows enough below it
  ::MoveWindow(hwnd(), 0, 0, 600, 250, TRUE);
  pump();
  paint();
  const int a = activity_row();
  ASSERT_GE(a, 0);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const Vu_point from = sheet_test::centre(cell_rect(1, a));
  ASSERT_EQ(table().top_row(), 0);
  ASSERT_GT(table().total_rows(), table().rows().row_count() + 4);  // room to scroll
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  std::vector<kernel::qItem*> order;
  for (int i = 0; i < activities.GetItemsNo(); ++i) order.push_back(activities.GetItemAtPos(i));
  const Vu_rect rows{0, cell_rect(1, 0).top, client.right, client.bottom - 30};
  const auto picture = [&] {
    std::uint64_t h = 1469598103934665603ull;
    for (int y = rows.top; y < rows.bottom; y += 2)
      for (int x = rows.left; x < rows.right; x += 3)
        h = (h ^ pixel_test::pixel_at(control->back_buffer(), x, y)) * 1099511628211ull;
    return h;
  };
  long after_move = -1;
  const std::size_t undo_before = undos();
  ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, from.y + 40));
  // one move into the zone, then the pointer rests there
  ::PostMessageA(hwnd(), WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(from.x, client.bottom - 5));
  actions.post([&] { after_move = table().top_row(); });
  HWND window = hwnd();
  std::thread end([window, from] {
    // well past the half-second dwell, also on a machine at full load
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ::PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 0);
    ::PostMessageA(window, WM_LBUTTONUP, 0, MAKELPARAM(from.x, from.y));
  });
  send(WM_LBUTTONDOWN, MK_LBUTTON, from);
  send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + 6});
  end.join();
  pump();
  EXPECT_FALSE(frame().pressed());
  EXPECT_EQ(after_move, 0);  // the move itself scrolls nothing
  const long held = table().top_row();
  EXPECT_GE(held, 3);
  // a cancelled drag moves nothing and writes nothing
  std::vector<kernel::qItem*> now;
  for (int i = 0; i < activities.GetItemsNo(); ++i) now.push_back(activities.GetItemAtPos(i));
  EXPECT_EQ(now, order);
  EXPECT_EQ(undos(), undo_before);
  // the timer went with the drag: resting now scrolls nothing
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pump();
  EXPECT_EQ(table().top_row(), held);
  // the painted rows are those of a plain scroll to that row, not the first ones
  paint();
  const std::uint64_t scrolled = picture();
  frame().scroll_rows(-held);
  pump();
  paint();
  ASSERT_EQ(table().top_row(), 0);
  EXPECT_NE(picture(), scrolled);
  frame().scroll_rows(held);
  pump();
  paint();
  ASSERT_EQ(table().top_row(), held);
  EXPECT_EQ(picture(), scrolled);
}

TEST_F(Input_control, AnAltDragThatSelectsScrollsAtTheViewsEdges) {
  table().data_set_sheet().options |= sheet_option::multiselection;
  table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  const int a = activity_row();
  ASSERT_GE(a, 0);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  const Vu_point from = sheet_test::centre(cell_rect(1, a));
  ASSERT_EQ(table().top_row(), 0);
  {
    Held_keys alt{VK_MENU};
    send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    // in the middle nothing scrolls; at the bottom edge each move scrolls a line
    send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, from.y + 40});
    EXPECT_EQ(table().top_row(), 0);
    for (int i = 0; i < 3; ++i) send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, client.bottom - 5 - (i % 2)});
    EXPECT_EQ(table().top_row(), 3);
    // below the view's end no zone lies
    send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, client.bottom + 30});
    EXPECT_EQ(table().top_row(), 3);
    // and back in the zone at the top, over the header
    send(WM_MOUSEMOVE, MK_LBUTTON, {from.x, 8});
    EXPECT_EQ(table().top_row(), 2);
    send(WM_LBUTTONUP, 0, {from.x, 8});
  }
  pump();
  EXPECT_EQ(frame().hit_test_scroll_zone(from.x, from.y), 0);
}

TEST_F(Input_control, TreeBoxesCollapseAndExpandTheirGroup) {
  const int g = group_row();
  ASSERT_GE(g, 0);
  const Vu_rect cell = cell_rect(0, g);
  // the box lies somewhere at the start of the tree cell
  Vu_point box{-1, -1};
  Sheet_cell_ref ref;
  Vu_rect rect;
  for (int x = cell.left; x < cell.left + 60 && box.x < 0; ++x)
    if (frame().hit_test({x, (cell.top + cell.bottom) / 2}, ref, rect) == sheet_hit::expanded_box)
      box = {x, (cell.top + cell.bottom) / 2};
  ASSERT_GE(box.x, 0) << "no expand box in the group's tree cell";
  const long total = table().total_rows();
  click(box);
  EXPECT_LT(table().total_rows(), total);
  paint();
  EXPECT_EQ(frame().hit_test(box, ref, rect), sheet_hit::collapsed_box);
  click(box);
  EXPECT_EQ(table().total_rows(), total);
  std::string why;
  EXPECT_TRUE(table().presenter()->check(&why)) << why;
}

TEST_F(Input_control, AClickOnTheCurrentTextCellEditsItAfterThePauseUnlessADoubleClickFollows) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  const Vu_point p = sheet_test::centre(cell_rect(1, a));
  // the messages are sent without pumping, so no timer can come between them
  send(WM_LBUTTONDOWN, MK_LBUTTON, p);
  send(WM_LBUTTONUP, 0, p);
  EXPECT_EQ(frame().edit(), nullptr);  // not before the pause
  ASSERT_TRUE(pump_until([&] { return frame().edit() != nullptr; }));
  EXPECT_EQ(frame().edit()->column, 1);
  EXPECT_EQ(frame().edit()->row, a);
  key(VK_ESCAPE);
  EXPECT_EQ(frame().edit(), nullptr);

  // the second click of a double click takes the start back
  send(WM_LBUTTONDOWN, MK_LBUTTON, p);
  send(WM_LBUTTONUP, 0, p);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, p);
  send(WM_LBUTTONUP, 0, p);
  pump_for(700);
  EXPECT_EQ(frame().edit(), nullptr);

  // a modified click on the current cell selects and never edits
  click(p, MK_SHIFT);
  pump_for(700);
  EXPECT_EQ(frame().edit(), nullptr);
}

// The pause after a click on the current cell opens its editor with the
// caret at the character boundary nearest the press point, measured in the
// cell's font where the editor writes the text: a letter typed lands there.
TEST_F(Input_control, AClickOnTheCurrentCellPutsTheEditorsCaretWhereItWasPressed) {
  int a = -1;
  ASSERT_NO_FATAL_FAILURE(make_kerb_laying_current(a));
  const std::string name = table().cell_text(0, a);
  const Vu_rect cell = cell_rect(0, a);
  // where the editor lies over the cell
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  const Vu_rect editor = frame().editor_rect();
  key(VK_ESCAPE);
  ASSERT_EQ(frame().edit(), nullptr);
  ASSERT_FALSE(editor.is_empty());
  // the boundaries of the name in the cell's font, the text written two
  // pixels into the editor
  const Sheet_row* sr = table().rows().row_at(a);
  ASSERT_NE(sr, nullptr);
  const std::vector<int> edges = text_edges(a, name, editor.left + 2);
  ASSERT_LT(edges.back() + 4, editor.right) << name;
  // the widest character inside the name, pressed a quarter into it from either side
  std::size_t k = 1;
  for (std::size_t i = 1; i + 1 < name.size(); ++i)
    if (edges[i + 1] - edges[i] > edges[k + 1] - edges[k]) k = i;
  const int quarter = (edges[k + 1] - edges[k]) / 4;
  ASSERT_GE(quarter, 1);
  const int y = sheet_test::centre(cell).y;
  const struct {
    const char* name;
    int x;
    std::size_t at;
  } cases[] = {
      {"before the text", editor.left + 1, 0},
      {"inside a word, near its character's left", edges[k] + quarter, k},
      {"inside a word, near its character's right", edges[k + 1] - quarter, k + 1},
      {"past the end", edges.back() + 4, name.size()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    send(WM_LBUTTONDOWN, MK_LBUTTON, {c.x, y});
    send(WM_LBUTTONUP, 0, {c.x, y});
    ASSERT_TRUE(pump_until([&] { return frame().edit() != nullptr; }));
    EXPECT_FALSE(frame().edit()->text.has_selection());
    type("Z");
    EXPECT_EQ(frame().edit()->text.text(), std::string(name).insert(c.at, "Z"));
    key(VK_ESCAPE);
    ASSERT_EQ(frame().edit(), nullptr);
    EXPECT_EQ(table().cell_text(0, a), name);
  }
}

// Presses and drags with the real mouse messages inside the editor opened
// by F2 (the whole name selected): the caret goes to the boundary nearest
// each press where the editor writes the text, Shift selects from the
// anchor, a drag selects from the press to the pointer and a typed letter
// replaces that; the edit stays on its cell until Enter writes it.
TEST_F(Input_control, PressesInsideTheOpenEditorMoveItsCaretAndADragSelects) {
  int a = -1;
  ASSERT_NO_FATAL_FAILURE(make_kerb_laying_current(a));
  const std::string name = table().cell_text(0, a);
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  ASSERT_EQ(frame().edit()->text.anchor(), 0u);
  const Vu_rect editor = frame().editor_rect();
  ASSERT_FALSE(editor.is_empty());
  const std::vector<int> edges = text_edges(a, name, editor.left + 2);
  ASSERT_LT(edges.back() + 4, editor.right) << name;
  const int y = (editor.top + editor.bottom) / 2;
  const auto on_edge = [&](std::size_t i) { return Vu_point{edges[i], y}; };
  const struct {
    const char* name;
    WPARAM keys;
    Vu_point point;
    std::size_t caret, anchor;
  } presses[] = {
      {"inside a word", 0, on_edge(3), 3, 3},
      {"past the end", 0, {edges.back() + 4, y}, name.size(), name.size()},
      {"before the text", 0, {editor.left, y}, 0, 0},
      {"Shift: selected from the anchor", MK_SHIFT, on_edge(6), 6, 0},
      {"Shift again: the same anchor", MK_SHIFT, on_edge(2), 2, 0},
  };
  for (const auto& c : presses) {
    SCOPED_TRACE(c.name);
    send(WM_LBUTTONDOWN, MK_LBUTTON | c.keys, c.point);
    send(WM_LBUTTONUP, c.keys, c.point);
    pump();
    ASSERT_NE(frame().edit(), nullptr);
    EXPECT_EQ(frame().edit()->row, a);
    EXPECT_EQ(frame().edit()->column, 0);
    EXPECT_EQ(frame().edit()->text.caret(), c.caret);
    EXPECT_EQ(frame().edit()->text.anchor(), c.anchor);
  }
  // no editor starts anew after the pause, dropping the selection
  pump_for(700);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.caret(), 2u);
  EXPECT_EQ(frame().edit()->text.anchor(), 0u);

  // a drag from after the "b" back to after the "e", ending below the cell
  send(WM_LBUTTONDOWN, MK_LBUTTON, on_edge(4));
  send(WM_MOUSEMOVE, MK_LBUTTON, on_edge(3));
  send(WM_MOUSEMOVE, MK_LBUTTON, on_edge(2));
  send(WM_MOUSEMOVE, MK_LBUTTON, {on_edge(8).x, editor.bottom + 6});
  send(WM_LBUTTONUP, 0, {on_edge(8).x, editor.bottom + 6});
  send(WM_MOUSEMOVE, 0, on_edge(9));
  pump();
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.anchor(), 4u);
  EXPECT_EQ(frame().edit()->text.caret(), 2u);
  type("x");
  EXPECT_EQ(frame().edit()->text.text(), "Kex laying");
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(item_at(a)->get_property_str("Name"), "Kex laying");

  // a name wider than the field, its caret at the end: the text is shifted
  // left in the field, and a press falls on the character shown there
  const std::string wide = "Kerb laying along the northern verge of the road";
  edit([&] { store->set_property(*item_at(a), "Name", kernel::Property_value(wide)); });
  pump();
  paint();
  make_current(0, a);
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  ASSERT_EQ(frame().edit()->text.caret(), wide.size());
  const Vu_rect field = frame().editor_rect();
  std::vector<int> shown = text_edges(a, wide, field.left + 2);
  const int shift = shown.back() + 2 - field.right;
  ASSERT_GT(shift, 20);
  for (int& e : shown) e -= shift;
  // the first boundary shown well inside the field
  std::size_t k = 0;
  while (k < wide.size() && shown[k] < field.left + 10) ++k;
  ASSERT_LT(k, wide.size());
  send(WM_LBUTTONDOWN, MK_LBUTTON, {shown[k], y});
  send(WM_LBUTTONUP, 0, {shown[k], y});
  pump();
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.caret(), k);
  key(VK_ESCAPE);
}

// --- keys ---

TEST_F(Input_control, TabArrowsAndHomeEndMoveTheCurrentCell) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  ASSERT_EQ(frame().current_column(), 1);
  key(VK_TAB);
  EXPECT_EQ(frame().current_column(), 2);
  {
    Held_keys shift{VK_SHIFT};
    key(VK_TAB);
  }
  EXPECT_EQ(frame().current_column(), 1);
  key(VK_RIGHT);
  EXPECT_EQ(frame().current_column(), 2);
  key(VK_END);
  EXPECT_EQ(frame().current_column(), 3);
  key(VK_HOME);
  EXPECT_EQ(frame().current_column(), 0);
  const long row = table().current_row();
  key(VK_DOWN);
  EXPECT_EQ(table().current_row(), row + 1);
  key(VK_UP);
  EXPECT_EQ(table().current_row(), row);
}

// The move keys with Shift extend the selection from the row it started on,
// as a Shift+click does; with Ctrl, Home and End go to the first and last
// row. The keys come as the keyboard gives them: the modifiers held down.
TEST_F(Input_control, ShiftWithTheMoveKeysExtendsTheSelectionAndCtrlGoesToTheFirstAndLastRow) {
  table().data_set_sheet().options |= sheet_option::multiselection;
  table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  table().data_set_sheet().selection_mode |= selection_mode::several;
  const int a = activity_pair_row(0);
  ASSERT_GE(a, 0);
  const long total = table().total_rows();
  ASSERT_GT(total, table().top_row() + a + table().rows().row_count() + 1);
  const auto selected = [&](long r) { return table().presenter()->is_row_selected(r); };
  const struct {
    const char* name;
    std::vector<int> held;
    WPARAM key;
    long moved;  // rows from the start; -1: the last row
  } cases[] = {
      {"Shift+Down", {VK_SHIFT}, VK_DOWN, 1},
      {"Shift+Page Down", {VK_SHIFT}, VK_NEXT, -2},  // a page: somewhere below the window's rows
      {"Shift+Ctrl+End", {VK_SHIFT, VK_CONTROL}, VK_END, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    frame().scroll_rows(-table().top_row());
    paint();
    make_current(1, a);
    const long from = table().current_row();
    ASSERT_TRUE(selected(from));
    for (const int k : c.held) set_key(k, true);
    key(c.key);
    for (const int k : c.held) set_key(k, false);
    const long to = table().current_row();
    if (c.moved == -1)
      EXPECT_EQ(to, total - 1);
    else if (c.moved > 0)
      EXPECT_EQ(to, from + c.moved);
    else
      EXPECT_GT(to, from + 1);
    // the range from the start to the end is selected
    EXPECT_TRUE(selected(from));
    EXPECT_TRUE(selected(to));
    long marked = 0;
    for (long r = from; r <= to; ++r) marked += selected(r) ? 1 : 0;
    EXPECT_GE(marked, std::min<long>(to - from + 1, 3));
    std::string why;
    EXPECT_TRUE(table().presenter()->check(&why)) << why;
    // without Shift the range is left behind
    key(VK_UP);
    EXPECT_EQ(table().current_row(), to - 1);
    EXPECT_FALSE(selected(to));
    if (from < to - 1) {
      EXPECT_FALSE(selected(from));
    }
  }
  {
    Held_keys ctrl{VK_CONTROL};
    key(VK_HOME);
  }
  EXPECT_EQ(table().current_row(), 0);
  EXPECT_EQ(table().top_row(), 0);
  {
    Held_keys ctrl{VK_CONTROL};
    key(VK_END);
  }
  EXPECT_EQ(table().current_row(), total - 1);
  EXPECT_FALSE(selected(0));
}

TEST_F(Input_control, LeftCollapsesAndRightExpandsTheCurrentGroup) {
  // the group above the first activity, reached by the keys
  const int a = current_activity();
  ASSERT_GE(a, 1);
  key(VK_UP);
  const long g = table().current_row() - table().top_row();
  ASSERT_TRUE(table().presenter()->row(static_cast<int>(g)).item.is_group_entry());
  key(VK_HOME);  // the tree column
  ASSERT_EQ(frame().current_column(), 0);
  const long total = table().total_rows();
  key(VK_LEFT);
  EXPECT_LT(table().total_rows(), total);
  key(VK_RIGHT);
  EXPECT_EQ(table().total_rows(), total);
  key(VK_RIGHT);  // expanded: on to the next column
  EXPECT_EQ(frame().current_column(), 1);
}

// --- the in-place editor ---

TEST_F(Input_control, F2EditsTheWholeTextAndEnterCommitsOneUndoableChange) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  kernel::qItem* activity = item_at(a);
  const std::string old = activity->get_property_str("Name");
  const long row = table().current_row();
  const std::size_t before = undos();
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.text(), old);
  EXPECT_TRUE(frame().edit()->text.has_selection());  // the whole text, replaced by typing
  type("Pour deck");
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(activity->get_property_str("Name"), "Pour deck");
  EXPECT_EQ(undos(), before + 1);
  EXPECT_EQ(table().current_row(), row + 1);  // Enter goes on to the row below
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(table().cell_text(0, a), "Pour deck");
  thread->undo();
  EXPECT_EQ(activity->get_property_str("Name"), old);
}

// The keys that end an edit: each writes the text and moves on by its own
// rule; Shift does not change Enter. On the window's last row Enter writes
// and stays: it does not scroll further rows in.
TEST_F(Input_control, EnterAndTabWriteTheEditAndMoveTheCurrentCell) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  kernel::qItem* activity = item_at(a);
  const std::string name = activity->get_property_str("Name");
  const double duration = activity->get_property_num("Duration");
  const long row = table().top_row() + a;
  struct Case {
    const char* name;
    int column;  // of the edited cell: 0 Name, 3 Duration
    const char* typed;
    WPARAM ending;
    int held;  // a modifier key held, 0 none
    long row_after;
    int column_after;
  } cases[] = {
      {"Enter", 0, "Q", VK_RETURN, 0, row + 1, 0},
      {"Shift+Enter", 0, "Q", VK_RETURN, VK_SHIFT, row + 1, 0},
      {"Tab", 0, "Q", VK_TAB, 0, row, 1},
      {"Shift+Tab", 3, "7", VK_TAB, VK_SHIFT, row, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_current(c.column, a);
    const std::size_t before = undos();
    type(c.typed);
    ASSERT_NE(frame().edit(), nullptr);
    EXPECT_EQ(frame().edit()->column, c.column);
    EXPECT_EQ(frame().edit_row(), a);
    if (c.held) set_key(c.held, true);
    key(c.ending);
    if (c.held) set_key(c.held, false);
    EXPECT_EQ(frame().edit(), nullptr);
    if (c.column == 0)
      EXPECT_EQ(activity->get_property_str("Name"), c.typed);
    else
      EXPECT_EQ(activity->get_property_num("Duration"), 7.0);
    EXPECT_EQ(undos(), before + 1);
    EXPECT_EQ(table().current_row(), c.row_after);
    EXPECT_EQ(frame().current_column(), c.column_after);
    thread->undo();
    viz_sensor_controller.on_idle();
    pump();
    paint();
  }
  EXPECT_EQ(activity->get_property_str("Name"), name);
  EXPECT_EQ(activity->get_property_num("Duration"), duration);
  // the last row of the window, with rows of the data below it
  const int last = table().rows().row_count() - 1;
  ASSERT_GE(last, 1);
  ASSERT_LT(table().top_row() + last, table().total_rows() - 1);
  click({sheet_test::centre(cell_rect(1, last)).x, cell_rect(1, last).top + 2});
  paint();
  const long top = table().top_row();
  ASSERT_EQ(table().current_row(), top + table().rows().row_count() - 1);
  ASSERT_FALSE(table().presenter()->row(table().rows().row_count() - 1).item.is_group_entry());
  kernel::qItem* edited = item_at(table().rows().row_count() - 1);
  key(VK_HOME);
  type("Q");
  ASSERT_NE(frame().edit(), nullptr);
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(edited->get_property_str("Name"), "Q");
  EXPECT_EQ(table().top_row(), top);
  EXPECT_EQ(table().current_row(), top + table().rows().row_count() - 1);
}

// Delete of the current row, its undo and its redo: the current row stays at
// the removed row's place and on the item when it comes back, the window
// where it was.
TEST_F(Input_control, DeleteUndoAndRedoOfTheCurrentRowKeepTheCurrentRowInPlace) {
  const int a = activity_pair_row(1);
  ASSERT_GE(a, 0);
  ASSERT_LT(a + 2, table().rows().row_count());
  make_current(1, a);
  kernel::qItem* gone = item_at(a);
  kernel::qItem* next = item_at(a + 1);
  const long top = table().top_row();
  const kernel::qItem* first = item_at(0);
  const auto current_item = [&]() -> const kernel::qItem* {
    const long row = table().current_row() - table().top_row();
    if (row < 0 || row >= table().rows().row_count()) return nullptr;
    const auto& t = table().presenter()->row(static_cast<int>(row)).item;
    return t.is_group_entry() ? nullptr : t.item;
  };
  ASSERT_EQ(current_item(), gone);
  key(VK_DELETE);
  ASSERT_TRUE(gone->is_deleted());
  const struct {
    const char* step;
    std::function<void()> run;
    const kernel::qItem* current;
  } steps[] = {
      {"delete", [] {}, next},
      {"undo", [&] { thread->undo(); }, gone},
      {"redo", [&] { thread->redo(); }, next},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.run();
    viz_sensor_controller.on_idle();
    pump();
    paint();
    EXPECT_EQ(current_item(), s.current);
    EXPECT_EQ(table().top_row(), top);
    EXPECT_EQ(item_at(0), first);
    std::string why;
    EXPECT_TRUE(table().presenter()->check(&why)) << why;
  }
}

TEST_F(Input_control, F3MakesAnActivityAfterTheCurrentRowAndF4WithoutAnActionNothing) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const int count = activities.GetItemsNo();
  kernel::qItem* current = item_at(a);
  const std::size_t before = undos();
  key(VK_F4);  // the table has no sub-item action
  EXPECT_EQ(activities.GetItemsNo(), count);
  EXPECT_EQ(undos(), before);
  key(VK_F3);
  ASSERT_EQ(activities.GetItemsNo(), count + 1);
  EXPECT_EQ(activities.GetItemAtPos(activities.GetItemPos(*current) + 1)->GetType().GetName(), "Activity");
  EXPECT_EQ(undos(), before + 1);
  EXPECT_EQ(table().current_row(), table().top_row() + a + 1);  // the new row becomes current
  thread->undo();
  pump();
  EXPECT_EQ(activities.GetItemsNo(), count);
  std::string why;
  EXPECT_TRUE(table().presenter()->check(&why)) << why;
}

TEST_F(Input_control, EditsCommitOnlyWhatTheUserChanged) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  kernel::qItem* activity = item_at(a);
  const std::string old = activity->get_property_str("Name");
  const std::size_t before = undos();
  struct Case {
    const char* name;
    const char* typed;  // characters typed on the cell, or "" for F2
    UINT ending;
    bool changes;
  } cases[] = {
      {"F2 then Enter without typing", "", VK_RETURN, false},
      {"a typed letter is a change", "a", VK_RETURN, true},
      {"Escape drops the typed text", "zz", VK_ESCAPE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    make_current(0, a);
    if (*c.typed)
      type(c.typed);
    else
      key(VK_F2);
    ASSERT_NE(frame().edit(), nullptr);
    key(c.ending);
    EXPECT_EQ(frame().edit(), nullptr);
    EXPECT_EQ(activity->get_property_str("Name"), c.changes ? c.typed : old);
    EXPECT_EQ(undos(), before + (c.changes ? 1u : 0u));
    if (c.changes) thread->undo();
    viz_sensor_controller.on_idle();
    pump();
  }
  // "." neither edits nor searches
  make_current(0, a);
  type(".");
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_FALSE(table().searching());
}

// A text that reads as no date is refused with a box that says why; the
// text stays in the editor to be mended, whichever way the edit was to end.
TEST_F(Input_control, ADateCellTakesOnlyADateAndKeepsAnyOtherTextInTheEditor) {
  std::string error;
  ASSERT_TRUE(library.add_stored("d",
                                 "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                                 "column DATE \"Start\" 2000\nexpr 1 1 \"self.Start\"\n"
                                 "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                                 error))
      << error;
  ASSERT_TRUE(frame().open_presentation(library, *store, "d", store->GetQItem("Road")));
  pump();
  paint();
  const int a = current_activity();
  ASSERT_GE(a, 0);
  ASSERT_EQ(frame().current_column(), 1);
  kernel::qItem* activity = item_at(a);
  const double start = activity->get_property_date("Start").days;
  const std::string shown = table().cell_text(1, a);
  const std::size_t before = undos();
  const long row = table().current_row();
  const struct {
    const char* name;
    const char* typed;  // after the whole text was selected
    std::function<void()> end;
  } cases[] = {
      {"Enter", "no date", [&] { key(VK_RETURN); }},
      {"Tab", "next tuesday", [&] { key(VK_TAB); }},
      {"Down", "12/31/2024", [&] { key(VK_DOWN); }},
      {"a click on another row", "31.13.2024", [&] { click(sheet_test::centre(cell_rect(0, a + 1))); }},
      {"Enter on an emptied cell", "", [&] {
         key(VK_DELETE);
         key(VK_RETURN);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    key(VK_F2);
    ASSERT_NE(frame().edit(), nullptr);
    type(c.typed);
    kavra_test::Answered_boxes boxes;
    c.end();
    const std::string said = *c.typed ? "\"" + std::string(c.typed) + "\" is not a date" : "A date is needed here";
    EXPECT_EQ(boxes.texts(),
              std::vector<std::string>{said + ": type one as the table writes dates, like " + shown + "."});
    // nothing is lost: the text waits in the editor, the store is as it was
    ASSERT_NE(frame().edit(), nullptr);
    EXPECT_EQ(frame().edit()->text.text(), c.typed);
    EXPECT_EQ(activity->get_property_date("Start").days, start);
    EXPECT_EQ(undos(), before);
    EXPECT_EQ(table().current_row(), row);
    key(VK_ESCAPE);
    EXPECT_EQ(frame().edit(), nullptr);
    EXPECT_EQ(boxes.texts().size(), 1u);  // Escape drops the text without a word
  }
  // the cell's own text reads as its day again
  kavra_test::Answered_boxes boxes;
  key(VK_F2);
  type(shown);
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(undos(), before + 1);
  EXPECT_EQ(static_cast<long>(activity->get_property_date("Start").days), static_cast<long>(start));
}

// A text cell whose statement writes a date property: a text that is no
// date is refused by the statement, the box says why, and the text stays in
// the editor; nothing is written, and the cell's own text is taken.
TEST_F(Input_control, AValueTheColumnsStatementRefusesSaysWhyAndStaysInTheEditor) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  ASSERT_EQ(frame().current_column(), 1);
  ASSERT_EQ(layout.cell_type_at(1, a), Cell_type::text);
  kernel::qItem* activity = item_at(a);
  const double start = activity->get_property_date("Start").days;
  const std::string shown = table().cell_text(1, a);
  const std::size_t before = undos();
  const long row = table().current_row();
  for (const char* typed : {"next tuesday", "31.13.2024"}) {
    SCOPED_TRACE(typed);
    key(VK_F2);
    ASSERT_NE(frame().edit(), nullptr);
    type(typed);
    kavra_test::Answered_boxes boxes;
    key(VK_RETURN);
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"\"" + std::string(typed) +
                                                      "\" was not taken: Type mismatch: String cannot be used as Date"});
    ASSERT_NE(frame().edit(), nullptr);
    EXPECT_EQ(frame().edit()->text.text(), typed);
    EXPECT_EQ(activity->get_property_date("Start").days, start);
    EXPECT_EQ(undos(), before);
    EXPECT_EQ(table().current_row(), row);
    key(VK_ESCAPE);
    EXPECT_EQ(frame().edit(), nullptr);
  }
  kavra_test::Answered_boxes boxes;
  key(VK_F2);
  type(shown);
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_TRUE(boxes.texts().empty());
  EXPECT_EQ(static_cast<long>(activity->get_property_date("Start").days), static_cast<long>(start));
}

// The editor lies one pixel inside its cell at the left, the top and the
// right and reaches the cell's bottom; in the tree column it starts after
// the row's indent: half an indent, one per level and one more, less a
// pixel. The back buffer shows the editor's background there and the cell's
// own paint around it.
TEST_F(Input_control, TheEditorLiesOnePixelInsideItsCellAndAfterTheTreeIndent) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  const Sheet_row* sr = table().rows().row_at(a);
  ASSERT_NE(sr, nullptr);
  ASSERT_EQ(layout.cell_type_at(0, a), Cell_type::tree);
  ASSERT_NE(layout.cell_type_at(3, a), Cell_type::tree);
  const std::int32_t indent = layout.scaled_width();
  ASSERT_GT(indent, 2);
  const COLORREF marker = RGB(255, 0, 255);
  const struct {
    const char* name;
    int column;
    std::int32_t start;  // pixels after the cell's left edge
  } cases[] = {
      {"the tree column", 0, 1 + indent / 2 + indent * std::max(sr->level, 1) + indent - 1},
      {"a text column", 3, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    make_current(c.column, a);
    type("7");
    ASSERT_NE(frame().edit(), nullptr);
    paint();
    const Vu_rect cell = cell_rect(c.column, a);
    const Vu_rect e = frame().editor_rect();
    EXPECT_EQ(e, (Vu_rect{cell.left + c.start, cell.top + 1, cell.right - 1, cell.bottom}));
    // the cell marked in the back buffer, then the editor painted again
    // alone: the mark stays just around it
    const HDC buffer = control->back_buffer();
    const RECT around{cell.left - 2, cell.top - 2, cell.right + 2, cell.bottom + 2};
    const HBRUSH brush = ::CreateSolidBrush(marker);
    ::FillRect(buffer, &around, brush);
    ::DeleteObject(brush);
    type("7");
    ::UpdateWindow(hwnd());
    const auto marked = [&](int x, int y) { return pixel_test::pixel_at(buffer, x, y) == marker; };
    const int y = e.top + 1, x = e.left + 1;  // clear of the text and the caret
    EXPECT_TRUE(marked(e.left - 1, y));
    EXPECT_FALSE(marked(e.left, y));
    EXPECT_FALSE(marked(e.right - 1, y));
    EXPECT_TRUE(marked(e.right, y));
    EXPECT_TRUE(marked(x, e.top - 1));
    EXPECT_FALSE(marked(x, e.top));
    EXPECT_FALSE(marked(x, e.bottom - 1));
    EXPECT_TRUE(marked(x, e.bottom));
    EXPECT_EQ(pixel_test::count(buffer, e, marker), 0);
    key(VK_ESCAPE);
    paint();
  }
}

// What the editor changes is painted again, and nothing else: a typed
// letter, a caret move and the end of the edit each leave the window the
// editor's rectangle to paint.
TEST_F(Input_control, TheEditorRepaintsItsOwnRectangleAloneAsItChanges) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  paint();
  const Vu_rect e = frame().editor_rect();
  ASSERT_FALSE(e.is_empty());
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  ASSERT_GT(client.right * client.bottom, 4 * e.width() * e.height());
  const struct {
    const char* name;
    UINT message;
    WPARAM w;
  } steps[] = {
      {"a letter", WM_CHAR, 'Q'},
      {"a caret move", WM_KEYDOWN, VK_HOME},
      {"a deleted letter", WM_KEYDOWN, VK_DELETE},
      {"Escape", WM_KEYDOWN, VK_ESCAPE},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    ::UpdateWindow(hwnd());
    ASSERT_TRUE(awaited_update(0).is_empty());
    ::SendMessageA(hwnd(), step.message, step.w, 0);
    EXPECT_EQ(awaited_update(), e);
  }
  EXPECT_EQ(frame().edit(), nullptr);
}

// The caret blinks by the window's timer: each blink paints the caret's own
// line again, which shows and hides in turn; a key shows it at once.
TEST_F(Input_control, TheEditorsCaretBlinksRepaintingItsLineAlone) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  type("Q");
  ASSERT_NE(frame().edit(), nullptr);
  paint();
  const Vu_rect e = frame().editor_rect();
  // the first blink: the caret's line, a pixel wide, two short of the field at each end
  const Vu_rect caret = awaited_update();
  EXPECT_EQ(caret.width(), 1);
  EXPECT_EQ(caret.top, e.top + 2);
  EXPECT_EQ(caret.bottom, e.bottom - 2);
  EXPECT_GT(caret.left, e.left);
  EXPECT_LT(caret.right, e.right);
  const int whole = caret.width() * caret.height();
  const auto black = [&] { return pixel_test::count(control->back_buffer(), caret, RGB(0, 0, 0)); };
  EXPECT_EQ(black(), whole);
  ::UpdateWindow(hwnd());
  EXPECT_EQ(black(), 0);
  for (const int shown : {whole, 0}) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(awaited_update(), caret);
    ::UpdateWindow(hwnd());
    EXPECT_EQ(black(), shown);
  }
  // hidden, a key shows it at once
  ::SendMessageA(hwnd(), WM_KEYDOWN, VK_END, 0);
  EXPECT_EQ(awaited_update(), e);
  ::UpdateWindow(hwnd());
  EXPECT_EQ(black(), whole);
  key(VK_ESCAPE);
  // the edit's timer went with it
  paint();
  EXPECT_TRUE(awaited_update(900).is_empty());
}

// The caret pushed out of the text leaves the cell: Right at the end at
// once, Left at the start at its second push; the text is written as Enter
// writes it. A selection collapses first and never leaves.
TEST_F(Input_control, LeftAtTheStartAndRightAtTheEndMoveToTheNeighbouringCell) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  kernel::qItem* activity = item_at(a);
  const std::string name = activity->get_property_str("Name");
  const long row = table().current_row();
  // Right at the end of a typed text
  make_current(0, a);
  type("Q");
  key(VK_RIGHT);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(activity->get_property_str("Name"), "Q");
  EXPECT_EQ(frame().current_column(), 1);
  EXPECT_EQ(table().current_row(), row);
  thread->undo();
  viz_sensor_controller.on_idle();
  pump();
  paint();
  // Left: to the start, a push declined, the next one leaves
  make_current(3, a);
  type("7");
  key(VK_LEFT);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.caret(), 0u);
  key(VK_LEFT);
  ASSERT_NE(frame().edit(), nullptr);
  key(VK_LEFT);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(activity->get_property_num("Duration"), 7.0);
  EXPECT_EQ(frame().current_column(), 2);
  thread->undo();
  viz_sensor_controller.on_idle();
  pump();
  paint();
  // a push, a letter, a push: no two pushes in a row, the edit stays
  make_current(3, a);
  type("7");
  key(VK_HOME);
  key(VK_LEFT);
  type("1");
  key(VK_HOME);
  key(VK_LEFT);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.text(), "17");
  key(VK_ESCAPE);
  // F2's whole text: Right collapses the selection, the next Right leaves
  // and writes nothing (nothing was typed)
  const std::size_t before = undos();
  make_current(0, a);
  key(VK_F2);
  key(VK_RIGHT);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_FALSE(frame().edit()->text.has_selection());
  key(VK_RIGHT);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(frame().current_column(), 1);
  EXPECT_EQ(undos(), before);
  EXPECT_EQ(activity->get_property_str("Name"), name);
}

// A value marked read-only keeps the typed letter out: the edit starts from
// the cell's text and, nothing being changed, Enter writes nothing.
TEST_F(Input_control, AValueMarkedReadOnlyStartsTheEditFromItsOwnText) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  kernel::qItem* activity = item_at(a);
  const std::string name = activity->get_property_str("Name");
  key(VK_HOME);
  const variant plain = table().presenter()->sensors().get_cell_value(0, a);
  variant marked = plain;
  marked.SetFlag(0x20000000u, true);
  table().presenter()->set_cell_value(0, a, marked);
  const std::size_t before = undos();
  type("Q");
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.text(), table().cell_text(0, a));
  EXPECT_FALSE(frame().edit()->text.in_user_input());
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(undos(), before);
  EXPECT_EQ(activity->get_property_str("Name"), name);
  // unmarked, the letter starts the edit
  table().presenter()->set_cell_value(0, a, plain);
  make_current(0, a);
  type("Q");
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit()->text.text(), "Q");
  key(VK_ESCAPE);
}

TEST_F(Input_control, TheOpenEditorShowsItsTextOverTheCellAndAClickElsewhereCommits) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  type("Q");
  ASSERT_NE(frame().edit(), nullptr);
  paint();
  const Vu_rect r = frame().editor_rect();
  ASSERT_FALSE(r.is_empty());
  const Vu_rect cell = cell_rect(0, a);
  EXPECT_GE(r.left, cell.left);
  EXPECT_LE(r.right, cell.right);
  // white behind the text, dark ink of the letter and the caret
  const int white = pixel_test::count(control->back_buffer(), r, RGB(255, 255, 255));
  const int ink = pixel_test::count_where(control->back_buffer(), r, [](COLORREF c) { return pixel_test::dark(c); });
  EXPECT_GT(white, r.width() * r.height() / 2);
  EXPECT_GT(ink, 5);
  kernel::qItem* activity = item_at(a);
  click(sheet_test::centre(cell_rect(2, a + 1)));
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(activity->get_property_str("Name"), "Q");
  EXPECT_EQ(table().current_row(), table().top_row() + a + 1);
}

// The editor writes in its cell's font and text colour: the Name column set
// to red is red in the editor, not black.
// The rows scrolled under an open editor: it stays on the cell it was opened
// on, and Enter writes into that row's activity, not the one now in its place.
TEST_F(Input_control, AnEditScrolledByTheScrollbarStaysOnItsCellAndWritesItsOwnRow) {
  const int a = current_activity();
  ASSERT_GE(a, 1);
  key(VK_HOME);
  kernel::qItem* edited = item_at(a);
  kernel::qItem* below = item_at(a + 1);
  ASSERT_TRUE(edited && below);
  const std::string below_name = below->get_property_str("Name");
  const long top = table().top_row();
  const std::size_t before = undos();
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  type("Pour deck");
  control_test::click_at(hwnd(), control_test::scrollbar_point(*control, Spreadsheet_frame::vertical_scrollbar_key,
                                                               scrollbar_part::arrow_forward));
  pump();
  ASSERT_EQ(table().top_row(), top + 1);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_EQ(frame().edit_row(), a - 1);
  paint();
  // the editor lies over the cell's new place
  const Vu_rect cell = cell_rect(0, a - 1), editor = frame().editor_rect();
  EXPECT_GE(editor.top, cell.top);
  EXPECT_LE(editor.bottom, cell.bottom);
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(edited->get_property_str("Name"), "Pour deck");
  EXPECT_EQ(below->get_property_str("Name"), below_name);
  EXPECT_EQ(undos(), before + 1);
}

TEST_F(Input_control, AnEditScrolledOutOfViewCommitsIntoItsRowWhichComesBackIntoView) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  kernel::qItem* edited = item_at(a);
  ASSERT_NE(edited, nullptr);
  const long top = table().top_row();
  const std::size_t before = undos();
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  type("Pour deck");
  // the rows scroll until the edited one has left the window
  for (int i = 0; i < 40 && frame().edit_row() >= 0; ++i) {
    control_test::click_at(hwnd(), control_test::scrollbar_point(*control, Spreadsheet_frame::vertical_scrollbar_key,
                                                                 scrollbar_part::arrow_forward));
    pump();
  }
  ASSERT_LT(frame().edit_row(), 0);
  ASSERT_GT(table().top_row(), top);
  ASSERT_NE(frame().edit(), nullptr);
  key(VK_RETURN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(edited->get_property_str("Name"), "Pour deck");
  EXPECT_EQ(undos(), before + 1);
  // the table is back at the edited row
  const long absolute = static_cast<long>(a) + top;
  EXPECT_LE(table().top_row(), absolute);
  EXPECT_EQ(item_at(static_cast<int>(absolute - table().top_row())), edited);
}

// Scrolled to the end by the scrollbar's arrow, the last row lies wholly above
// the horizontal scrollbars at the bottom, whatever part of a row the window's
// height leaves over.
TEST_F(Input_control, TheLastRowScrolledToTheEndLiesAboveTheHorizontalScrollbars) {
  for (int height = 170; height >= 150; height -= 2) {
    SCOPED_TRACE(height);
    ::MoveWindow(hwnd(), 0, 0, 320, height, TRUE);
    pump();
    paint();
    const Scrollbar* vertical = frame().find_scrollbar(Spreadsheet_frame::vertical_scrollbar_key);
    ASSERT_TRUE(vertical && vertical->is_shown());
    for (long top = -1; top != table().top_row();) {
      top = table().top_row();
      control_test::click_at(hwnd(), control_test::scrollbar_point(*control, Spreadsheet_frame::vertical_scrollbar_key,
                                                                   scrollbar_part::arrow_forward));
      pump();
    }
    paint();
    std::int32_t bars_top = frame().view_rect().bottom;
    for (const auto& bar : frame().get_scrollbars())
      if (bar->axis() == Scrollbar::horizontal && bar->is_shown()) bars_top = std::min(bars_top, bar->get_rect().top);
    ASSERT_LT(bars_top, frame().view_rect().bottom);
    const int last = static_cast<int>(table().total_rows() - 1 - table().top_row());
    ASSERT_GE(last, 0);
    ASSERT_LT(last, table().rows().row_count());
    EXPECT_LE(cell_rect(0, last).bottom, bars_top) << "top row " << table().top_row();
  }
}

TEST_F(Input_control, TheEditorWritesInItsCellsFontAndColour) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  table().contract()->preset->columns[0].expressions[{-1, 12}] = "255";  // text colour: red
  // a committed edit changes the store, so the next paint builds the column's fonts anew
  type("Q");
  key(VK_RETURN);
  viz_sensor_controller.on_idle();
  pump();
  paint();
  type("WWW");
  ASSERT_NE(frame().edit(), nullptr);
  paint();
  const Vu_rect r = frame().editor_rect();
  ASSERT_FALSE(r.is_empty());
  const auto red = [](COLORREF c) { return GetRValue(c) > 160 && GetGValue(c) < 90 && GetBValue(c) < 90; };
  EXPECT_GT(pixel_test::count_where(control->back_buffer(), r, red), 10);
  // the caret stays black
  EXPECT_GT(pixel_test::count(control->back_buffer(), r, RGB(0, 0, 0)), 2);
}

TEST_F(Input_control, CtrlFRunsAModalSearchThatKeepsOnlyCharactersThatStillMatch) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  key(VK_HOME);
  record_status();
  bool running = false;
  int column = -1;
  std::string text, name, after_backspace;
  post_ctrl_f();
  post_text("asph");  // the case of the rows' texts is ignored
  post_text("z");     // no row starts so: dropped
  actions.post([&] {
    running = table().searching();
    column = table().search_column();
    text = table().current_search_text();
    name = current_name();
  });
  post_text("\b");
  actions.post([&] { after_backspace = table().current_search_text() + "|" + current_name(); });
  post_key(VK_ESCAPE);
  send_ctrl_f();
  EXPECT_TRUE(running);
  EXPECT_EQ(column, 0);
  EXPECT_EQ(text, "asph");
  EXPECT_EQ(name.rfind("Asphalt paving", 0), 0u);
  EXPECT_EQ(after_backspace, "asp|" + name);  // Backspace searches nothing: the row stays
  // the loop has ended with Escape; the row found stays current
  EXPECT_FALSE(table().searching());
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(current_name(), name);
  // the status bar showed each accepted text after the prompt, then "Ready"
  const std::vector<std::string> shown{"iS: ", "iS: a", "iS: as", "iS: asp", "iS: asph", "iS: asp", "#32833"};
  EXPECT_EQ(g_status, shown);
}

TEST_F(Input_control, AWindowClosedDuringTheSearchClosesAfterTheSearchsLoop) {
  ASSERT_GE(current_activity(), 0);
  key(VK_HOME);
  bool running = false;
  post_ctrl_f();
  post_text("asph");
  actions.post([&] { running = table().searching(); });
  const HWND table_window = hwnd();
  ::PostMessageA(parent.hwnd, WM_CLOSE, 0, 0);
  bool open_after_the_loop = false, searching_then = true;
  actions.post([&] {
    open_after_the_loop = ::IsWindow(table_window) != FALSE;
    searching_then = table().searching();
  });
  send_ctrl_f();
  EXPECT_TRUE(running);
  EXPECT_TRUE(open_after_the_loop);  // the close ended the search and waited
  EXPECT_FALSE(searching_then);
  // then it closed: the parent and its control are gone
  EXPECT_FALSE(::IsWindow(parent.hwnd));
  EXPECT_FALSE(::IsWindow(table_window));
  parent.hwnd = nullptr;
}

TEST_F(Input_control, UpAndDownGoToThePreviousAndNextMatchOfTheSearch) {
  ASSERT_GE(current_activity(), 0);
  key(VK_HOME);
  std::vector<std::string> names;
  const auto note = [&] { actions.post([&] { names.push_back(current_name()); }); };
  post_ctrl_f();
  post_text("asphalt");
  note();
  post_key(VK_DOWN);
  note();
  post_key(VK_DOWN);
  note();
  post_key(VK_UP);
  note();
  actions.post([&] { names.push_back(table().current_search_text()); });
  post_key(VK_ESCAPE);
  send_ctrl_f();
  ASSERT_EQ(names.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(names[static_cast<std::size_t>(i)].rfind("Asphalt paving", 0), 0u) << i;
  EXPECT_NE(names[1], names[0]);
  EXPECT_NE(names[2], names[1]);
  EXPECT_EQ(names[3], names[1]);
  EXPECT_EQ(names[4], "asphalt");  // the text stays as it was
}

TEST_F(Input_control, TheKeysAndPressThatEndTheSearch) {
  struct Case {
    const char* name;
    WPARAM key;        // 0: a press on another row
    int column_after;  // the current column once the key has acted
    bool row_moves;    // the press's row becomes current
  } cases[] = {
      {"Escape", VK_ESCAPE, 0, false},
      {"Delete ends the search and deletes nothing", VK_DELETE, 0, false},
      {"Right ends it and then moves on", VK_RIGHT, 1, false},
      {"a press ends it and then acts", 0, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int a = current_activity();
    ASSERT_GE(a, 0);
    key(VK_HOME);
    const std::size_t undos_before = undos();
    const long rows_before = table().total_rows();
    std::string found;
    bool running = false;
    post_ctrl_f();
    post_text("insp");
    actions.post([&] {
      found = current_name();
      running = table().searching();
    });
    if (c.key) {
      post_key(c.key);
    } else {
      const Vu_point p = sheet_test::centre(cell_rect(1, a));
      ::PostMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      ::PostMessageA(hwnd(), WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    }
    send_ctrl_f();
    EXPECT_TRUE(running);
    EXPECT_EQ(found.rfind("Inspection", 0), 0u);
    EXPECT_FALSE(table().searching());
    EXPECT_EQ(frame().current_column(), c.column_after);
    EXPECT_EQ(undos(), undos_before);
    EXPECT_EQ(table().total_rows(), rows_before);
    if (c.row_moves)
      EXPECT_EQ(table().current_row() - table().top_row(), a);
    else
      EXPECT_EQ(current_name(), found);
    Ascii_editor_delayed_runner::instance().cancel();
    pump();
    paint();
  }
}

TEST_F(Input_control, TypingSearchesOrEditsByTheColumnsSearchSwitch) {
  struct Case {
    const char* name;
    const char* isearch;  // the Name column's switch line, or ""
    bool searches;
  } cases[] = {
      {"no switch: typing edits", "", false},
      {"automatic search", "isearch auto\n", true},
      {"automatic search of a fast-edit column edits", "isearch auto fast_edit\n", false},
      {"a tree column searching by default", "isearch default\n", true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string name = "t" + std::to_string(n++);
    std::string error;
    ASSERT_TRUE(library.add_stored(name,
                                   std::string("columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\n"
                                               "expr 1 1 \"self.Name\"\n") +
                                       c.isearch +
                                       "column TEXT \"Start\" 2000\nexpr 1 1 \"self.Start\"\n"
                                       "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                                   error))
        << error;
    ASSERT_TRUE(frame().open_presentation(library, *store, name, store->GetQItem("Road")));
    pump();
    paint();
    const int a = current_activity();
    ASSERT_GE(a, 0);
    key(VK_HOME);
    bool searching = false, editing = false;
    std::string found;
    post_text("E");
    actions.post([&] {
      searching = table().searching();
      editing = frame().edit() != nullptr;
      found = current_name();
    });
    post_key(VK_ESCAPE);
    pump();
    EXPECT_EQ(searching, c.searches);
    EXPECT_EQ(editing, !c.searches);
    if (c.searches) {
      EXPECT_EQ(found.rfind("Excavation", 0), 0u);
    }
    EXPECT_FALSE(table().searching());
    EXPECT_EQ(frame().edit(), nullptr);
  }
}

// --- the clipboard ---

using kavra_test::clipboard_text;

TEST_F(Input_control, CtrlCCopiesTheSelectedRowsAsTextAndStoreItems) {
  const kavra_test::Clipboard_turn clipboard_turn;
  table().data_set_sheet().options |= sheet_option::multiselection;
  table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  const int a = current_activity();
  ASSERT_GE(a, 0);
  ASSERT_TRUE(table().presenter()->row(a + 1).item.item);
  click(sheet_test::centre(cell_rect(1, a + 1)), MK_SHIFT);
  const std::string first = item_at(a)->get_property_str("Name"), second = item_at(a + 1)->get_property_str("Name");
  {
    Held_keys ctrl{VK_CONTROL};
    key('C');
  }
  // the header and the two rows, each cell followed by a tab, dates as the table shows them
  const std::string text = clipboard_text();
  EXPECT_EQ(text, "Name\tStart\tFinish\tDuration\t\n" + first + "\t" + table().cell_text(1, a) + "\t" +
                      table().cell_text(2, a) + "\t" + table().cell_text(3, a) + "\t\n" + second + "\t" +
                      table().cell_text(1, a + 1) + "\t" + table().cell_text(2, a + 1) + "\t" +
                      table().cell_text(3, a + 1) + "\t\n");
  EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatA("Velor Store Data")));
}

// A selected row scrolled out of view is still the selection Ctrl+C copies.
TEST_F(Input_control, CtrlCCopiesTheSelectedRowAlsoWhenItIsScrolledOutOfView) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int a = current_activity();
  ASSERT_GE(a, 0);
  const std::string name = item_at(a)->get_property_str("Name");
  const std::string line = name + "\t" + table().cell_text(1, a) + "\t" + table().cell_text(2, a) + "\t" +
                           table().cell_text(3, a) + "\t\n";
  const long selected = table().top_row() + a;
  while (table().top_row() <= selected) {
    const long top = table().top_row();
    control_test::click_at(hwnd(), control_test::scrollbar_point(*control, Spreadsheet_frame::vertical_scrollbar_key,
                                                                 scrollbar_part::arrow_forward));
    pump();
    ASSERT_GT(table().top_row(), top);
  }
  ASSERT_TRUE(table().presenter()->is_row_selected(selected));
  {
    Held_keys ctrl{VK_CONTROL};
    key('C');
  }
  EXPECT_EQ(clipboard_text(), "Name\tStart\tFinish\tDuration\t\n" + line);
  EXPECT_TRUE(::IsClipboardFormatAvailable(::RegisterClipboardFormatA("Velor Store Data")));
}

// With nothing selected Ctrl+C copies the current row: on a location's group
// row that is the group's own line, its name and its summed duration.
TEST_F(Input_control, CtrlCOnAGroupRowWithNothingSelectedCopiesTheGroupsLine) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int g = group_row();
  ASSERT_GE(g, 0);
  make_current(1, g);
  ASSERT_EQ(table().current_row(), table().top_row() + g);
  for (long r = 0; r < table().total_rows(); ++r) ASSERT_FALSE(table().presenter()->is_row_selected(r)) << r;
  ASSERT_FALSE(table().cell_text(0, g).empty());
  ASSERT_FALSE(table().cell_text(3, g).empty());
  {
    Held_keys ctrl{VK_CONTROL};
    key('C');
  }
  EXPECT_EQ(clipboard_text(), "Name\tStart\tFinish\tDuration\t\n" + table().cell_text(0, g) + "\t" +
                                  table().cell_text(1, g) + "\t" + table().cell_text(2, g) + "\t" +
                                  table().cell_text(3, g) + "\t\n");
}

// "Copy data to clipboard" on the Gantt table: a location's row carries its
// earliest start and latest finish as the table shows them.
TEST_F(Input_control, CopyDataWritesAGroupsDatesAsTheTableShowsThem) {
  const kavra_test::Clipboard_turn clipboard_turn;
  ASSERT_TRUE(frame().open_presentation(library, *store, "Activities Gantt", store->GetQItem("Road")));
  pump();
  paint();
  const int g = group_row();
  ASSERT_GE(g, 0);
  ASSERT_FALSE(table().cell_text(1, g).empty());
  ASSERT_TRUE(frame().copy_as_text());
  const std::string text = clipboard_text();
  const std::string group_line =
      table().cell_text(0, g) + "\t" + table().cell_text(1, g) + "\t" + table().cell_text(2, g) + "\t\n";
  EXPECT_NE(text.find("\n" + group_line), std::string::npos) << text.substr(0, 200);
}

// A clipboard another program holds open: Ctrl+C and "Copy data to
// clipboard" each say so once, answer false and leave what the clipboard
// held; once it is free the same copy goes through.
TEST_F(Input_control, ACopyToAClipboardHeldElsewhereSaysSoAndChangesNothing) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int a = current_activity();
  ASSERT_GE(a, 0);
  const UINT store_format = ::RegisterClipboardFormatA("Velor Store Data");
  const struct {
    const char* name;
    std::function<bool()> copy;
    bool items;  // the store's format goes with the text
  } cases[] = {
      {"Ctrl+C", [&] { return frame().copy(); }, true},
      {"Copy data to clipboard", [&] { return frame().copy_as_text(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(kavra_test::put_clipboard_text("kept"));
    {
      kavra_test::Clipboard_holder holder;
      ASSERT_TRUE(holder.holding());
      kavra_test::Answered_boxes boxes;
      EXPECT_FALSE(c.copy());
      EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Cannot open clipboard"});
    }
    EXPECT_EQ(clipboard_text(), "kept");
    EXPECT_FALSE(::IsClipboardFormatAvailable(store_format));

    kavra_test::Answered_boxes boxes;
    EXPECT_TRUE(c.copy());
    EXPECT_TRUE(boxes.texts().empty());
    EXPECT_EQ(clipboard_text().rfind("Name\tStart\tFinish\tDuration\t\n", 0), 0u) << clipboard_text();
    EXPECT_EQ(::IsClipboardFormatAvailable(store_format) != FALSE, c.items);
  }
  // the key goes the same way
  ASSERT_TRUE(kavra_test::put_clipboard_text("kept"));
  {
    kavra_test::Clipboard_holder holder;
    ASSERT_TRUE(holder.holding());
    kavra_test::Answered_boxes boxes;
    {
      Held_keys ctrl{VK_CONTROL};
      key('C');
    }
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"Cannot open clipboard"});
  }
  EXPECT_EQ(clipboard_text(), "kept");
}

// Ctrl+V waits on the clipboard only so long and reads only so much: an
// owner that hangs at once or when asked for the data it promised, and data
// past the size limit, are refused in bounded time with a message saying
// why, and nothing is pasted.
TEST_F(Input_control, CtrlVWaitsOnTheClipboardOnlySoLongAndReadsOnlySoMuch) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const UINT store_format = ::RegisterClipboardFormatA("Velor Store Data");
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const int activities_before = activities.GetItemsNo();
  using kavra_test::Clipboard_promiser;
  const struct {
    const char* what;
    std::optional<Clipboard_promiser::hang> owner;  // none: the data itself is on the clipboard
    std::string told;
  } cases[] = {
      {"an owner that does not answer", Clipboard_promiser::hang::at_once,
       "The program that holds the clipboard does not answer: nothing is pasted."},
      {"an owner that never hands its data over", Clipboard_promiser::hang::when_asked,
       "The program that holds the clipboard did not hand over its data within 3 seconds: nothing is pasted."},
      {"64 MiB of items", std::nullopt,
       "The clipboard holds 64 MiB of data, more than the 32 MiB a paste takes: nothing is pasted."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<Clipboard_promiser> owner;
    if (c.owner) {
      owner.emplace(store_format, *c.owner);
      ASSERT_TRUE(owner->promised());
    } else {
      ASSERT_TRUE(kavra_test::put_clipboard_bytes(store_format, std::size_t{64} << 20));
    }
    kavra_test::Answered_boxes boxes;
    const auto pressed = std::chrono::steady_clock::now();
    {
      Held_keys ctrl{VK_CONTROL};
      key('V');
    }
    const auto waited = std::chrono::steady_clock::now() - pressed;
    EXPECT_LT(waited, std::chrono::seconds(8));
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{c.told});
    EXPECT_EQ(activities.GetItemsNo(), activities_before);
    owner.reset();
    // the reading thread left waiting lets the clipboard go once the owner did
    const auto released = std::chrono::steady_clock::now();
    while (!::OpenClipboard(nullptr) && std::chrono::steady_clock::now() - released < std::chrono::seconds(10))
      std::this_thread::yield();
    ::CloseClipboard();
  }
}

// Where the table puts pasted items: at the selection when asked so, else at
// the point (a row, or past the rows after the current one, marked so), never
// on the header, for no request, or while a column orders the rows.
TEST_F(Input_control, PasteDestinationsFollowTheRequestAndThePoint) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  int b = -1;
  for (int r = a + 1; r < table().presenter()->visible_rows() && b < 0; ++r)
    if (!table().presenter()->row(r).item.is_group_entry() && item_at(r)) b = r;
  ASSERT_GT(b, a);
  paint();
  const Vu_point on_b = sheet_test::centre(cell_rect(1, b));
  kernel::qItem* const current = item_at(a);
  kernel::qItem* const on_row_b = item_at(b);
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  kernel::Clipboard_paste_destination& destination = table().paste_destination();
  const auto activity_type = static_cast<std::uint32_t>(store->GetEntityType("Activity")->GetId());
  using namespace kernel::paste_request;
  const struct {
    const char* what;
    std::uint32_t flags;
    Vu_point at;
    int answer;
    std::uint8_t result_flags;
    kernel::qItem* target;
  } cases[] = {
      {"nothing asked", 0, on_b, 2, 0, nullptr},
      {"at the selection", at_selection, {0, 0}, 1, 0, current},
      {"at a row", at_point, on_b, 1, 0, on_row_b},
      {"at a row, the other point flag", at_point_too, on_b, 1, 0, on_row_b},
      {"on the header", at_point, {on_b.x, 2}, 2, 0, nullptr},
      {"past the rows", at_point, {on_b.x, client.bottom - 30}, 1, kernel::paste_result::in_group, current},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.result_flags) {
      // the last row at the top leaves room below it
      table().scroll_to(table().total_rows() - 1);
      paint();
      ASSERT_LT(cell_rect(1, table().presenter()->visible_rows() - 1).bottom, c.at.y);
    }
    kernel::Paste_destination_info info;
    info.request_flags = c.flags;
    info.point[0] = c.at.x;
    info.point[1] = c.at.y;
    EXPECT_EQ(destination.get_paste_destination(activity_type, info), c.answer);
    EXPECT_EQ(info.result_flags, c.result_flags);
    EXPECT_EQ(info.target_item, c.target);
    if (c.answer == 1) {
      EXPECT_EQ(info.container, store->GetQItem("Road"));
    }
  }
  // a column that orders the rows takes every request, and Ctrl+V says so
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const int activities_before = activities.GetItemsNo();
  auto& ordered = table().contract()->preset->columns[0];
  ordered.flags |= kernel::column_flag::ascending;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.what) + ", ordered");
    kernel::Paste_destination_info info;
    info.request_flags = c.flags;
    info.point[0] = c.at.x;
    info.point[1] = c.at.y;
    EXPECT_EQ(destination.get_paste_destination(activity_type, info), 2);
  }
  {
    kavra_test::Answered_boxes boxes;
    Held_keys ctrl{VK_CONTROL};
    key('C');
    key('V');
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"The items cannot be pasted here"});
  }
  EXPECT_EQ(activities.GetItemsNo(), activities_before);
  ordered.flags &= ~kernel::column_flag::order_mask;
}

// Copies dropped from a drag go where the table puts items pasted at the
// point: after the row's activity, below the rows after the current one;
// the header takes none.
TEST_F(Input_control, CopiesDroppedAtAPointGoWhereThePointSays) {
  const int a = current_activity();
  ASSERT_GE(a, 0);
  int b = -1;
  for (int r = a + 1; r < table().presenter()->visible_rows() && b < 0; ++r)
    if (!table().presenter()->row(r).item.is_group_entry() && item_at(r)) b = r;
  ASSERT_GT(b, a);
  paint();
  kernel::qItem* const current = item_at(a);
  kernel::qItem* const dropped_on = item_at(b);
  const Vu_point on_b = sheet_test::centre(cell_rect(1, b));
  RECT client{};
  ::GetClientRect(hwnd(), &client);
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  kernel::qItem* last_copy = current;
  const struct {
    const char* what;
    Vu_point at;
    bool past_rows;
    bool made;
  } cases[] = {
      {"on the header", {on_b.x, 2}, false, false},
      {"on a row", on_b, false, true},
      {"below the rows", {on_b.x, client.bottom - 30}, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.past_rows) {
      table().scroll_to(table().total_rows() - 1);
      paint();
      ASSERT_LT(cell_rect(1, table().presenter()->visible_rows() - 1).bottom, c.at.y);
    }
    // the copy follows the row's activity, or below the rows the current one
    // (after a paste: the pasted copy)
    kernel::qItem* const after = c.past_rows ? last_copy : dropped_on;
    ASSERT_TRUE(after);
    Drag_start_info drag;
    drag.items = {current};
    drag.source = &frame();
    drag.copy = true;
    const int before = activities.GetItemsNo();
    EXPECT_EQ(frame().drop_items(drag, c.at, true), c.made);
    pump();
    if (!c.made) {
      EXPECT_EQ(activities.GetItemsNo(), before);
      continue;
    }
    ASSERT_EQ(activities.GetItemsNo(), before + 1);
    const std::int32_t at = activities.GetItemPos(*after);
    ASSERT_GE(at, 0);
    kernel::qItem* copy = activities.GetItemAtPos(at + 1);
    ASSERT_TRUE(copy);
    EXPECT_NE(copy, current);
    EXPECT_EQ(copy->get_property_str("Name"), current->get_property_str("Name"));
    last_copy = copy;
  }
}

// The store items of two rows copied with Ctrl+C come back with Ctrl+V as
// new activities of the road, in the rows, in one undoable step.
TEST_F(Input_control, CtrlVPastesCopiedRowsAsNewActivitiesThatOneUndoTakesBack) {
  table().data_set_sheet().options |= sheet_option::multiselection;
  table().data_set_sheet().selection_flags |= selection_flag::additive_allowed;
  const int a = current_activity();
  ASSERT_GE(a, 0);
  ASSERT_TRUE(table().presenter()->row(a + 1).item.item);
  click(sheet_test::centre(cell_rect(1, a + 1)), MK_SHIFT);
  kernel::qItem* first = item_at(a);
  kernel::qItem* second = item_at(a + 1);
  const std::string first_name = first->get_property_str("Name"), second_name = second->get_property_str("Name");
  kernel::qCollection& activities = *store->GetQItem("Road")->get_collection("Activities");
  const int activities_before = activities.GetItemsNo();
  const long rows_before = table().total_rows();
  const std::size_t undos_before = undos();
  // rows of the table whose activity has the name, and the items they show
  const auto rows_named = [&](const std::string& name) {
    std::vector<kernel::qItem*> items;
    for (long r = 0; r < table().rows().row_count(); ++r) {
      kernel::qItem* item = item_at(static_cast<int>(r));
      if (item && !table().presenter()->row(static_cast<int>(r)).item.is_group_entry() &&
          item->get_property_str("Name") == name)
        items.push_back(item);
    }
    return items;
  };
  {
    Held_keys ctrl{VK_CONTROL};
    key('C');
    key('V');
  }
  viz_sensor_controller.on_idle();
  pump();
  ASSERT_EQ(activities.GetItemsNo(), activities_before + 2) << frame().table().presenter()->last_error();
  EXPECT_EQ(table().total_rows(), rows_before + 2);
  EXPECT_EQ(undos(), undos_before + 1);
  // each copy is a new item with the copied values, shown beside the original
  for (kernel::qItem* original : {first, second}) {
    const std::vector<kernel::qItem*> shown = rows_named(original->get_property_str("Name"));
    ASSERT_EQ(shown.size(), 2u) << original->get_property_str("Name");
    kernel::qItem* copy = shown[0] == original ? shown[1] : shown[0];
    EXPECT_NE(copy, original);
    EXPECT_EQ(copy->get_property_str("Code"), original->get_property_str("Code"));
    // the copy's references name the project's own items, not copies of them
    const int location = original->GetType().get_property_index("Location");
    ASSERT_GE(location, 0);
    const kernel::Item_id* copied = copy->get_property(static_cast<std::size_t>(location)).as_item_ref();
    const kernel::Item_id* own = original->get_property(static_cast<std::size_t>(location)).as_item_ref();
    ASSERT_TRUE(copied && own);
    EXPECT_EQ(*copied, *own);
  }

  thread->undo();
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_EQ(activities.GetItemsNo(), activities_before);
  EXPECT_EQ(table().total_rows(), rows_before);
  EXPECT_EQ(rows_named(first_name).size(), 1u);
  EXPECT_EQ(rows_named(second_name).size(), 1u);
}

TEST_F(Input_control, ADoubleClickRunsTheRowActionOnTheRowOrTheHeaderActionAndNeverEdits) {
  basic->interpreter().runtime().load_module("ActionModule",
                                             "Function OnHeader(t)\n"
                                             "  Headers = Headers & t.Name & \"|\"\n"
                                             "  OnHeader = 1\n"
                                             "End Function\n");
  basic->interpreter().SetValue("Headers", basic_value::from_string(""));
  // the row action adds a resource assignment to the row's activity
  frame().set_double_click_actions("self.Resources.AddNew()", "OnHeader(self)", false);
  // the presenter's actions run in Basic, as in the program
  table().set_store_server(&server, &viz_sensor_controller);
  ASSERT_TRUE(frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  pump();
  paint();
  const int a = current_activity();
  ASSERT_GE(a, 0);
  kernel::qItem* activity = item_at(a);
  const auto resources = [&] {
    const int p = activity->GetType().get_property_index("Resources");
    const auto* ids = activity->get_property(static_cast<std::size_t>(p)).as_elements();
    return ids ? ids->ids.size() : 0u;
  };
  const std::size_t before = resources();
  const std::string road = store->GetQItem("Road")->get_property_str("Name");
  // the click that begins the double click is on the current text cell: no editor follows
  const Vu_point on_name = sheet_test::centre(cell_rect(0, a));
  make_current(0, a);
  click(on_name);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, on_name);
  send(WM_LBUTTONUP, 0, on_name);
  pump_for(700);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(resources(), before + 1);
  EXPECT_EQ(basic->interpreter().GetValue("Headers").to_string(), "");
  // on the header: the header action, with the owner item
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, {on_name.x, 3});
  EXPECT_EQ(basic->interpreter().GetValue("Headers").to_string(), road + "|");
  EXPECT_EQ(resources(), before + 1);
  // without actions a double click does nothing
  frame().set_double_click_actions({}, {}, false);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, on_name);
  send(WM_LBUTTONDBLCLK, MK_LBUTTON, {on_name.x, 3});
  EXPECT_EQ(resources(), before + 1);
  EXPECT_EQ(basic->interpreter().GetValue("Headers").to_string(), road + "|");
}

// --- commands and context menus ---

bool g_menu_seen = false;
void CALLBACK end_menu(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  HWND menu = ::FindWindowA("#32768", nullptr);
  g_menu_seen = menu && ::IsWindowVisible(menu);
  ::EndMenu();
}

TEST_F(Input_control, ARightClickOpensTheRowOrHeaderMenuAndItsCommandsAct) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const Vu_point on_row = sheet_test::centre(cell_rect(0, a));
  // the row menu, the header menu, nothing below the rows
  const std::vector<Sheet_menu_entry> row_menu = frame().context_menu_at(on_row);
  ASSERT_FALSE(row_menu.empty());
  EXPECT_EQ(row_menu.front().text, "Expand / collapse");
  EXPECT_EQ(row_menu.back().id, sheet_command::paste);
  EXPECT_EQ(frame().context_menu_at({on_row.x, 3}),
            sheet_header_menu(sheet_zone::header | sheet_zone::data_columns, 0));
  // the presentation that keeps copy and paste off has no Copy or Paste
  EXPECT_EQ(sheet_row_menu(true).back().id, sheet_command::incremental_search);
  // a right press shows the menu (closed again by a timer)
  g_menu_seen = false;
  ::SetTimer(nullptr, 0, 150, &end_menu);
  send(WM_RBUTTONDOWN, MK_RBUTTON, on_row);
  pump();
  EXPECT_TRUE(g_menu_seen);
  EXPECT_EQ(table().current_row(), table().top_row() + a);

  // commands by WM_COMMAND
  const long expanded = table().total_rows();
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::collapse_all, 0);
  pump();
  EXPECT_LT(table().total_rows(), expanded);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::expand_all, 0);
  pump();
  EXPECT_EQ(table().total_rows(), expanded);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
  const std::string text = clipboard_text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Name\tStart\tFinish\tDuration\t");
  EXPECT_NE(text.find(item_at(a)->get_property_str("Name")), std::string::npos);
  // the incremental search starts in the column the menu was opened on
  (void)frame().context_menu_at(on_row);
  bool searching = false;
  actions.post([&] { searching = table().searching(); });
  post_key(VK_ESCAPE);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::incremental_search, 0);
  EXPECT_TRUE(searching);
  EXPECT_FALSE(table().searching());
  for (const int nothing : {1028, 1029, 1030}) EXPECT_FALSE(frame().run_command(nothing));
}

// --- columns locked at the sides ---

namespace {
// The pixels of a rectangle of the back buffer.
std::vector<COLORREF> pixels_of(HDC dc, const Vu_rect& r) {
  std::vector<COLORREF> out;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) out.push_back(pixel_test::pixel_at(dc, x, y));
  return out;
}
}  // namespace

TEST_F(Input_control, ALockedColumnStaysWhileTheOthersScrollAndAfterTheProjectIsOpenedAgain) {
  // narrow enough for the columns to scroll
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 260, 300, SWP_NOMOVE | SWP_NOZORDER);
  pump();
  paint();
  const int a = activity_row();
  ASSERT_GE(a, 0);
  ASSERT_GT(frame().horizontal_scrollbar().max, 260);
  const Vu_rect name = cell_rect(0, a);
  const Vu_rect band{0, 0, name.right - 1, name.bottom};  // its header and its cells down to the row
  // the header menu of the Name column, opened by a right press, remembers it
  g_menu_seen = false;
  ::SetTimer(nullptr, 0, 150, &end_menu);
  send(WM_RBUTTONDOWN, MK_RBUTTON, {name.left + 10, 3});
  pump();
  ASSERT_TRUE(g_menu_seen);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::lock_left, 0);
  pump();
  paint();
  EXPECT_EQ(frame().column_bands(), (Column_bands{1, -1}));
  const std::vector<COLORREF> locked = pixels_of(control->back_buffer(), band);
  const Vu_rect start = cell_rect(1, a);
  EXPECT_EQ(start.left, name.right);
  const std::vector<COLORREF> start_before = pixels_of(control->back_buffer(), {start.left, 0, 255, start.bottom});
  // a scroll to the right moves the other columns under the band
  scroll_right();
  scroll_right();
  pump();
  paint();
  ASSERT_GT(frame().scroll_x(), 0);
  EXPECT_EQ(pixels_of(control->back_buffer(), band), locked);
  EXPECT_GT(pixel_test::count_dark(control->back_buffer(), band), 20);  // its caption and names are drawn
  EXPECT_NE(pixels_of(control->back_buffer(), {start.left, 0, 255, start.bottom}), start_before);
  EXPECT_EQ(cell_rect(0, a), name);
  EXPECT_NEAR(cell_rect(1, a).left, start.left - frame().scroll_x(), 1);
  // a click in the band still selects its cell
  click(sheet_test::centre(name));
  Ascii_editor_delayed_runner::instance().cancel();  // a click on the current cell would edit it
  EXPECT_EQ(table().current_row(), table().top_row() + a);
  EXPECT_EQ(frame().current_column(), 0);

  // the lock is kept with the project's view state
  ASSERT_NO_FATAL_FAILURE(save_and_reopen());
  paint();
  EXPECT_EQ(frame().column_bands(), (Column_bands{1, -1}));
  scroll_right();
  pump();
  paint();
  EXPECT_EQ(cell_rect(0, a), name);

  // unlocked from the band's own header menu
  (void)frame().context_menu_at({name.left + 10, 3});
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::unlock_left, 0);
  pump();
  paint();
  EXPECT_EQ(frame().column_bands(), (Column_bands{0, -1}));
  scroll_right();
  pump();
  paint();
  EXPECT_LT(cell_rect(0, a).left, name.left);
}

// --- the column editor ---

namespace {
// What a thread timer does with the column editor's dialog once it shows.
std::function<void(HWND)> g_on_dialog;

BOOL CALLBACK find_shown_dialog(HWND hwnd, LPARAM out) {
  char name[32]{};
  ::GetClassNameA(hwnd, name, sizeof name);
  // the column editor's window has a class of its own
  if ((std::string(name) != "#32770" && std::string(name) != "ColumnEditorDialog") || !::IsWindowVisible(hwnd))
    return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK act_on_dialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_shown_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  std::function<void(HWND)> act = std::move(g_on_dialog);
  g_on_dialog = nullptr;
  if (act) act(dialog);
}

std::vector<std::string> list_items(HWND dialog) {
  HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
  std::vector<std::string> out;
  const auto n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[128]{};
    ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    out.emplace_back(text);
  }
  return out;
}

// The editor's lists refill when its refresh commands come off the update
// queue (message 874): the actions below let them through before answering.
void press(HWND dialog, int button) {
  ::SendMessageA(::GetDlgItem(dialog, button), BM_CLICK, 0, 0);
  pump();
}

// What a thread timer does with the dialog of that caption (the preset name
// dialog, a message box) once it shows over the setup dialog.
std::function<void(HWND)> g_on_name_dialog;
std::string g_name_dialog_caption;

BOOL CALLBACK find_name_dialog(HWND hwnd, LPARAM out) {
  char caption[32]{};
  ::GetWindowTextA(hwnd, caption, sizeof caption);
  if (caption != g_name_dialog_caption || !::IsWindowVisible(hwnd)) return TRUE;
  *reinterpret_cast<HWND*>(out) = hwnd;
  return FALSE;
}

void CALLBACK act_on_name_dialog(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dialog = nullptr;
  ::EnumThreadWindows(::GetCurrentThreadId(), find_name_dialog, reinterpret_cast<LPARAM>(&dialog));
  if (!dialog) return;
  ::KillTimer(nullptr, id);
  std::function<void(HWND)> act = std::move(g_on_name_dialog);
  g_on_name_dialog = nullptr;
  if (act) act(dialog);
}

// Presses a button that opens a dialog of that caption and acts on it.
void press_with_name_dialog(HWND dialog, int button, std::function<void(HWND)> act,
                            const char* caption = "Preset Name") {
  g_name_dialog_caption = caption;
  g_on_name_dialog = std::move(act);
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_name_dialog);
  press(dialog, button);
  ::KillTimer(nullptr, timer);
}

// Chooses a row of a list box as a click does: selected, then told.
void choose(HWND dialog, int list, int row) {
  ::SendDlgItemMessageA(dialog, list, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
  ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(list, LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(::GetDlgItem(dialog, list)));
  pump();
}

// The row of the property list whose name is `name`, -1 when none.
int property_row(HWND dialog, const std::string& name) {
  const std::string prefix = name + "\t";
  return static_cast<int>(
      ::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_FINDSTRING, static_cast<WPARAM>(-1),
                            reinterpret_cast<LPARAM>(prefix.c_str())));
}

std::string dialog_text(HWND dialog, int id) {
  char text[256]{};
  ::GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// Writes a property of the list shown: chosen by name, typed, Set.
std::string set_property(HWND dialog, const std::string& name, const std::string& value) {
  const int row = property_row(dialog, name);
  if (row < 0) return "no row " + name;
  choose(dialog, IDC_PROPERTY_LIST, row);
  const std::string shown = dialog_text(dialog, IDC_PROPERTY_VALUE);
  ::SetDlgItemTextA(dialog, IDC_PROPERTY_VALUE, value.c_str());
  press(dialog, IDC_PROPERTY_SET);
  return shown;
}

std::string property_list_text(HWND dialog, const std::string& name) {
  const int row = property_row(dialog, name);
  if (row < 0) return {};
  char text[512]{};
  ::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETTEXT, static_cast<WPARAM>(row),
                        reinterpret_cast<LPARAM>(text));
  return text;
}
}  // namespace

TEST_F(Input_control, SetupHidesAColumnThroughItsDialogAndTheSavedProjectKeepsIt) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const Vu_point header{cell_rect(0, a).left + 10, 3};
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  EXPECT_EQ(frame().context_menu_at(header).back().id, sheet_command::setup);
  struct Seen {
    std::string caption;
    std::vector<std::string> items, after_hide;
    bool menu_empty = false;
    bool enabled_under = true;
  } seen;
  g_on_dialog = [&](HWND dialog) {
    char caption[64]{};
    ::GetWindowTextA(dialog, caption, sizeof caption);
    seen.caption = caption;
    seen.items = list_items(dialog);
    seen.enabled_under = ::IsWindowEnabled(parent.hwnd) != FALSE;
    // the header menu is empty while the editor runs; a right press opens none
    seen.menu_empty = frame().context_menu_at(header).empty();
    g_menu_seen = false;
    const UINT_PTR menu_timer = ::SetTimer(nullptr, 0, 150, &end_menu);
    send(WM_RBUTTONDOWN, MK_RBUTTON, header);
    send(WM_RBUTTONUP, 0, header);
    ::KillTimer(nullptr, menu_timer);  // no menu to end
    // Start hidden, then OK
    ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, 1, 0);
    press(dialog, IDC_COLUMN_HIDE);
    seen.after_hide = list_items(dialog);
    press(dialog, IDOK);
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, timer);
  pump();
  paint();
  EXPECT_EQ(seen.caption, "Setup");
  EXPECT_EQ(seen.items, (std::vector<std::string>{"Name", "Start", "Finish", "Duration"}));
  EXPECT_EQ(seen.after_hide, (std::vector<std::string>{"Name", "Start (hidden)", "Finish", "Duration"}));
  EXPECT_FALSE(seen.enabled_under);  // modal over the window
  EXPECT_TRUE(seen.menu_empty);
  EXPECT_FALSE(g_menu_seen);
  EXPECT_TRUE(::IsWindowEnabled(parent.hwnd));
  // one column fewer: on the screen and in the exported text
  EXPECT_EQ(cell_rect(1, a).width(), 0);
  EXPECT_EQ(cell_rect(2, a).left, cell_rect(0, a).right);
  EXPECT_EQ(first_line(), "Name\tFinish\tDuration\t");
  EXPECT_EQ(frame().context_menu_at(header).back().id, sheet_command::setup);

  // the Finish column moved up, then Cancel: nothing changes
  g_on_dialog = [&](HWND dialog) {
    ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, 2, 0);
    press(dialog, IDC_COLUMN_UP);
    seen.items = list_items(dialog);
    press(dialog, IDCANCEL);
  };
  const UINT_PTR again = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, again);
  pump();
  EXPECT_EQ(seen.items, (std::vector<std::string>{"Name", "Finish", "Start (hidden)", "Duration"}));
  EXPECT_EQ(first_line(), "Name\tFinish\tDuration\t");

  // Duration moved up past Finish, then OK: the table's columns in that order
  g_on_dialog = [&](HWND dialog) {
    seen.items = list_items(dialog);
    ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, 3, 0);
    press(dialog, IDC_COLUMN_UP);
    seen.after_hide = list_items(dialog);
    press(dialog, IDOK);
  };
  const UINT_PTR moved = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, moved);
  pump();
  paint();
  EXPECT_EQ(seen.items, (std::vector<std::string>{"Name", "Start (hidden)", "Finish", "Duration"}));
  EXPECT_EQ(seen.after_hide, (std::vector<std::string>{"Name", "Start (hidden)", "Duration", "Finish"}));
  EXPECT_EQ(first_line(), "Name\tDuration\tFinish\t");

  // saved and opened again: still hidden and moved
  ASSERT_NO_FATAL_FAILURE(save_and_reopen());
  paint();
  EXPECT_EQ(first_line(), "Name\tDuration\tFinish\t");
}

// "Only visible" lists the shown columns only: "Down" swaps a column with the
// next shown one past a hidden one, and a double click on a row hides its
// column (the mouse's own messages on the list box); OK shows the order.
TEST_F(Input_control, SetupOnlyVisibleMovesAmongTheShownColumnsAndADoubleClickHidesOne) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto double_click = [](HWND dialog, int row) {
    HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
    RECT r{};
    ASSERT_NE(::SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r)), LB_ERR);
    const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    ::SendMessageA(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
    ::SendMessageA(list, WM_LBUTTONUP, 0, at);
    ::SendMessageA(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageA(list, WM_LBUTTONUP, 0, at);
    pump();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  struct Seen {
    bool switch_shown = false;
    std::vector<std::string> only_visible, moved, at_top, clicked, all;
  } seen;
  g_on_dialog = [&](HWND dialog) {
    seen.switch_shown = ::IsWindowVisible(::GetDlgItem(dialog, IDC_ONLY_VISIBLE)) != FALSE;
    choose(dialog, IDC_COLUMN_LIST, 1);
    press(dialog, IDC_COLUMN_HIDE);
    press(dialog, IDC_ONLY_VISIBLE);
    seen.only_visible = list_items(dialog);
    choose(dialog, IDC_COLUMN_LIST, 0);
    press(dialog, IDC_COLUMN_DOWN);
    seen.moved = list_items(dialog);
    choose(dialog, IDC_COLUMN_LIST, 0);
    press(dialog, IDC_COLUMN_UP);  // the first shown row goes no higher
    seen.at_top = list_items(dialog);
    double_click(dialog, 2);
    seen.clicked = list_items(dialog);
    press(dialog, IDC_ONLY_VISIBLE);
    seen.all = list_items(dialog);
    press(dialog, IDOK);
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, timer);
  pump();
  paint();
  EXPECT_TRUE(seen.switch_shown);
  EXPECT_EQ(seen.only_visible, (std::vector<std::string>{"Name", "Finish", "Duration"}));
  EXPECT_EQ(seen.moved, (std::vector<std::string>{"Finish", "Name", "Duration"}));
  EXPECT_EQ(seen.at_top, seen.moved);
  EXPECT_EQ(seen.clicked, (std::vector<std::string>{"Finish", "Name"}));
  EXPECT_EQ(seen.all, (std::vector<std::string>{"Finish", "Start (hidden)", "Name", "Duration (hidden)"}));
  EXPECT_EQ(first_line(), "Finish\tName\t");
}

// An update woken just before a modal dialog opens wakes the queue window
// inside the dialog's loop: it is delivered there, and what the dialog's OK
// posts afterwards reaches the table too.
TEST_F(Input_control, UpdatesWokenWhileTheSetupDialogRunsStillReachTheTable) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto setup = [&](int row, int button) {
    g_on_dialog = [row, button](HWND dialog) {
      ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, static_cast<WPARAM>(row), 0);
      press(dialog, button);
      press(dialog, IDOK);
    };
    post_update_command(&frame(), frame_update::repaint);  // its 874 waits for the dialog's loop
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  setup(1, IDC_COLUMN_HIDE);
  EXPECT_EQ(first_line(), "Name\tFinish\tDuration\t");
  setup(1, IDC_COLUMN_SHOW);
  EXPECT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  EXPECT_TRUE(thread_update_queue().pending().empty());
}

// Presets in the setup dialog: a preset saved and then cancelled leaves no
// trace; one saved before OK is listed the next time, and choosing it in the
// combo shows and applies its columns; an empty name is refused with a reason.
TEST_F(Input_control, SetupSavesPresetsThatCancelTakesBackAndLoadsTheChosenOne) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  const auto presets = [](HWND dialog) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128]{};
      ::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  const auto text_of = [](HWND dialog, int id) {
    char text[128]{};
    ::GetDlgItemTextA(dialog, id, text, sizeof text);
    return std::string(text);
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  std::vector<std::string> listed, items;
  std::string refusal;
  std::string proposed;
  setup([&](HWND dialog) {
    // no name yet: Save asks one, proposing the base definitions' name; an empty one is refused
    press_with_name_dialog(dialog, IDC_PRESET_SAVE, [&](HWND ask) {
      proposed = text_of(ask, IDC_PRESET_NAME_EDIT);
      ::SetDlgItemTextA(ask, IDC_PRESET_NAME_EDIT, "");
      press(ask, IDOK);
    });
    refusal = text_of(dialog, IDC_PRESET_ERROR);
    ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, 1, 0);
    press(dialog, IDC_COLUMN_HIDE);
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME, "short");
    press(dialog, IDC_PRESET_SAVE);
    listed = presets(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(proposed, "Initial");
  EXPECT_EQ(refusal, "A preset needs a name.");
  EXPECT_EQ(listed, std::vector<std::string>{"short"});
  EXPECT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  setup([&](HWND dialog) {
    listed = presets(dialog);
    ::SendDlgItemMessageA(dialog, IDC_COLUMN_LIST, LB_SETCURSEL, 1, 0);
    press(dialog, IDC_COLUMN_HIDE);
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME, "short");
    press(dialog, IDC_PRESET_SAVE);
    // all shown again before OK: the saved preset keeps Start hidden
    press(dialog, IDC_COLUMN_SHOW);
    press(dialog, IDOK);
  });
  EXPECT_TRUE(listed.empty());  // the cancelled save left nothing
  EXPECT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  setup([&](HWND dialog) {
    listed = presets(dialog);
    HWND combo = ::GetDlgItem(dialog, IDC_PRESET_NAME);
    ::SendMessageA(combo, CB_SETCURSEL, 0, 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRESET_NAME, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    pump();  // the list refills off the update queue
    items = list_items(dialog);
    press(dialog, IDOK);
  });
  EXPECT_EQ(listed, std::vector<std::string>{"short"});
  EXPECT_EQ(items, (std::vector<std::string>{"Name", "Start (hidden)", "Finish", "Duration"}));
  EXPECT_EQ(first_line(), "Name\tFinish\tDuration\t");
}

// F3 in the property list adds an empty row below the chosen one, which the
// name box names: the row then shows that property's value; F4 does nothing.
// The name box offers what the list shows: a column's or the settings' names.
// The preset box is rebuilt each time it opens and shows the preset chosen.
TEST_F(Input_control, SetupF3AddsAPropertyRowTheNameBoxNamesAndThePresetBoxRefillsAsItOpens) {
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
  };
  const auto combo_items = [](HWND dialog, int id) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(::SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128]{};
      ::SendDlgItemMessageA(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  const auto row_text = [](HWND dialog, int row) {
    char text[512]{};
    ::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETTEXT, static_cast<WPARAM>(row),
                          reinterpret_cast<LPARAM>(text));
    return std::string(text);
  };
  const auto key = [](HWND dialog, int vk) {
    ::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    pump();
  };
  const auto pick = [](HWND dialog, int id, const std::string& text) {
    HWND combo = ::GetDlgItem(dialog, id);
    const auto at = ::SendMessageA(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                   reinterpret_cast<LPARAM>(text.c_str()));
    ::SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
    pump();
  };
  const auto drop_down = [](HWND dialog) {
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PRESET_NAME, CBN_DROPDOWN),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_PRESET_NAME)));
  };
  int rows = 0, rows_after_f4 = 0, rows_after_f3 = 0, chosen_after_f3 = -1;
  std::string empty_row, named_row, width_row, value_shown, name_shown, first_name;
  std::vector<std::string> column_names, settings_names, presets_first, presets_again, presets_typed;
  std::string typed_kept, preset_shown;
  setup([&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    choose(dialog, IDC_PROPERTY_LIST, 0);
    first_name = row_text(dialog, 0).substr(0, row_text(dialog, 0).find('\t'));
    name_shown = dialog_text(dialog, IDC_PROPERTY_NAME);
    rows = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETCOUNT, 0, 0));
    width_row = property_list_text(dialog, "Width");
    key(dialog, VK_F4);
    rows_after_f4 = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETCOUNT, 0, 0));
    key(dialog, VK_F3);
    rows_after_f3 = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETCOUNT, 0, 0));
    chosen_after_f3 = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_LIST, LB_GETCURSEL, 0, 0));
    empty_row = row_text(dialog, 1);
    column_names = combo_items(dialog, IDC_PROPERTY_NAME);
    pick(dialog, IDC_PROPERTY_NAME, "Width");
    named_row = row_text(dialog, 1);
    value_shown = dialog_text(dialog, IDC_PROPERTY_VALUE);
    press(dialog, IDC_SHOW_SETTINGS);
    settings_names = combo_items(dialog, IDC_PROPERTY_NAME);
    // presets: saved, then the box opened twice, then with a typed text
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME, "p1");
    press(dialog, IDC_PRESET_SAVE);
    ::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_RESETCONTENT, 0, 0);
    drop_down(dialog);
    presets_first = combo_items(dialog, IDC_PRESET_NAME);
    drop_down(dialog);
    presets_again = combo_items(dialog, IDC_PRESET_NAME);
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME, "typed");
    drop_down(dialog);
    presets_typed = combo_items(dialog, IDC_PRESET_NAME);
    typed_kept = dialog_text(dialog, IDC_PRESET_NAME);
    pick(dialog, IDC_PRESET_NAME, "p1");
    preset_shown = dialog_text(dialog, IDC_PRESET_NAME);
    press(dialog, IDCANCEL);
  });
  EXPECT_FALSE(first_name.empty());
  EXPECT_EQ(name_shown, first_name);  // the name box shows the chosen row's name
  ASSERT_GT(rows, 0);
  EXPECT_EQ(rows_after_f4, rows);
  EXPECT_EQ(rows_after_f3, rows + 1);
  EXPECT_EQ(chosen_after_f3, 1);
  EXPECT_EQ(empty_row, "\t");
  EXPECT_EQ(column_names.size(), 78u);
  EXPECT_NE(std::find(column_names.begin(), column_names.end(), "Width"), column_names.end());
  ASSERT_FALSE(width_row.empty());
  EXPECT_EQ(named_row, width_row);
  EXPECT_EQ(value_shown, width_row.substr(width_row.find('\t') + 1));
  EXPECT_EQ(settings_names.size(), 118u);
  EXPECT_EQ(presets_first, std::vector<std::string>{"p1"});
  EXPECT_EQ(presets_again, std::vector<std::string>{"p1"});
  EXPECT_EQ(presets_typed, std::vector<std::string>{"p1"});
  EXPECT_EQ(typed_kept, "typed");
  EXPECT_EQ(preset_shown, "p1");
}

// Text typed into the setup dialogs outside ASCII reaches the table and the
// store as UTF-8: a caption shows in the table's copy, a preset's name comes
// back in the preset list when the dialog next opens.
TEST_F(Input_control, SetupTextOutsideAsciiReachesTheTableAndThePresetsUnchanged) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  const std::wstring caption = L"Anfang \u00fc\u20ac";
  const std::wstring preset = L"\u00dcbersicht";
  std::string shown_before;
  setup([&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    const int row = property_row(dialog, "Caption");
    ASSERT_GE(row, 0);
    choose(dialog, IDC_PROPERTY_LIST, row);
    shown_before = dialog_text(dialog, IDC_PROPERTY_VALUE);
    ::SetDlgItemTextW(dialog, IDC_PROPERTY_VALUE, caption.c_str());
    press(dialog, IDC_PROPERTY_SET);
    press_with_name_dialog(dialog, IDC_PRESET_SAVE_AS, [&](HWND ask) {
      ::SetDlgItemTextW(ask, IDC_PRESET_NAME_EDIT, preset.c_str());
      press(ask, IDOK);
    });
    press(dialog, IDOK);
  });
  EXPECT_EQ(shown_before, "Start");
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
  const std::string text = clipboard_text();
  EXPECT_EQ(text.substr(0, text.find('\n')), "Name\tAnfang \xC3\xBC\xE2\x82\xAC\tFinish\tDuration\t");
  std::wstring listed;
  setup([&](HWND dialog) {
    wchar_t entry[64]{};
    if (::SendDlgItemMessageW(dialog, IDC_PRESET_NAME, CB_GETCOUNT, 0, 0) > 0)
      ::SendDlgItemMessageW(dialog, IDC_PRESET_NAME, CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(entry));
    listed = entry;
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(listed, preset);
}

// Properties in the setup dialog, by name: a column's caption, width and
// source expression and a general setting written there show in the table
// at once after OK; Cancel leaves the table and the presentation as they
// were. "Save as..." asks the name in its own dialog.
TEST_F(Input_control, SetupWritesColumnPropertiesAndSettingsByNameThatOkShowsAndCancelDrops) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const auto lines = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    return clipboard_text();
  };
  const auto first_line = [&] {
    const std::string text = lines();
    return text.substr(0, text.find('\n'));
  };
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  const std::string before = lines();
  const int start_width = cell_rect(1, a).width();
  const int finish_width = cell_rect(2, a).width();
  ASSERT_GT(start_width, 0);

  // edited, then cancelled
  struct Seen {
    std::string width, caption_row, width_row, title, settings_row, setting_after;
    bool settings_enabled = false;
  } seen;
  setup([&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    seen.width = set_property(dialog, "Width", std::to_string(2 * 2000));
    set_property(dialog, "Caption", "Begin");
    seen.caption_row = property_list_text(dialog, "Caption");
    seen.width_row = property_list_text(dialog, "Width");
    seen.settings_enabled = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_SHOW_SETTINGS)) != FALSE;
    press(dialog, IDC_SHOW_SETTINGS);
    seen.title = dialog_text(dialog, IDC_PROPERTY_TITLE);
    seen.settings_row = property_list_text(dialog, "Disable F3");
    set_property(dialog, "Disable F3", "Yes");
    seen.setting_after = property_list_text(dialog, "Disable F3");
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(seen.caption_row, "Caption\tBegin");
  EXPECT_EQ(seen.width_row, "Width\t4000");
  EXPECT_TRUE(seen.settings_enabled);
  EXPECT_EQ(seen.title, "Spreadsheet settings:");
  EXPECT_EQ(seen.settings_row, "Disable F3\tNo");
  EXPECT_EQ(seen.setting_after, "Disable F3\tYes");
  EXPECT_EQ(lines(), before);
  EXPECT_EQ(cell_rect(1, a).width(), start_width);

  // edited, shot, then applied
  setup([&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 2);
    set_property(dialog, "Caption", "End");
    set_property(dialog, "Width", std::to_string(2 * 2000));
    choose(dialog, IDC_COLUMN_LIST, 1);
    set_property(dialog, "Source expression", "self.Finish");
    seen.width = set_property(dialog, "Caption", "Begin");
    // a picture of the open editor
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    RECT outer{};
    ::GetWindowRect(dialog, &outer);
    Memory_dc pixels(outer.right - outer.left, outer.bottom - outer.top);
    HDC dc = ::GetWindowDC(dialog);
    ::BitBlt(pixels.dc(), 0, 0, pixels.width(), pixels.height(), dc, 0, 0, SRCCOPY);
    ::ReleaseDC(dialog, dc);
    const char* dir = std::getenv("KAVRA_ARTIFACTS");
    const std::string file = std::string(dir && *dir ? dir : KAVRA_ARTIFACTS_DIR) + "/column-editor.png";
    EXPECT_TRUE(png_test::save_png(pixels.dc(), pixels.width(), pixels.height(), file));
    press(dialog, IDOK);
  });
  EXPECT_EQ(seen.width, "Start");  // the caption shown before it was written
  EXPECT_EQ(first_line(), "Name\tBegin\tEnd\tDuration\t");
  // the new width shows at once: twice the column's first width
  EXPECT_NEAR(cell_rect(2, a).width(), 2 * finish_width, 2);
  // the column shows the finish now, as the next one does
  const std::string text = lines();
  std::size_t at = text.find('\n') + 1;
  bool compared = false;
  while (at < text.size()) {
    const std::string line = text.substr(at, text.find('\n', at) - at);
    at += line.size() + 1;
    std::vector<std::string> cells;
    for (std::size_t p = 0, q; (q = line.find('\t', p)) != std::string::npos; p = q + 1) cells.push_back(line.substr(p, q - p));
    if (cells.size() < 3 || cells[2].empty()) continue;
    EXPECT_EQ(cells[1], cells[2]) << line;
    compared = true;
  }
  EXPECT_TRUE(compared);

  // "Save as..." stores the columns under the name typed in its dialog; cancelled, nothing
  std::vector<std::string> listed;
  setup([&](HWND dialog) {
    // no Cancel button: Escape cancels
    press_with_name_dialog(dialog, IDC_PRESET_SAVE_AS, [](HWND ask) { ::SendMessageA(ask, WM_COMMAND, IDCANCEL, 0); });
    listed.push_back(std::to_string(::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_GETCOUNT, 0, 0)));
    press_with_name_dialog(dialog, IDC_PRESET_SAVE_AS, [](HWND ask) {
      ::SetDlgItemTextA(ask, IDC_PRESET_NAME_EDIT, "wide");
      press(ask, IDOK);
    });
    listed.push_back(dialog_text(dialog, IDC_PRESET_NAME));
    press(dialog, IDOK);
  });
  EXPECT_EQ(listed, (std::vector<std::string>{"0", "wide"}));
  // deleting asks first: No keeps it, Yes takes it out and empties the name
  listed.clear();
  std::string asked;
  setup([&](HWND dialog) {
    ::SetDlgItemTextA(dialog, IDC_PRESET_NAME, "wide");
    press_with_name_dialog(
        dialog, IDC_PRESET_DELETE,
        [&](HWND box) {
          HWND text = ::FindWindowExA(box, nullptr, "Static", nullptr);
          while (text && ::GetWindowTextLengthA(text) == 0) text = ::FindWindowExA(box, text, "Static", nullptr);
          char said[64]{};
          if (text) ::GetWindowTextA(text, said, sizeof said);
          asked = said;
          press(box, IDNO);
        },
        "Delete preset");
    listed.push_back(std::to_string(::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_GETCOUNT, 0, 0)));
    press_with_name_dialog(dialog, IDC_PRESET_DELETE, [](HWND box) { press(box, IDYES); }, "Delete preset");
    listed.push_back(std::to_string(::SendDlgItemMessageA(dialog, IDC_PRESET_NAME, CB_GETCOUNT, 0, 0)));
    listed.push_back(dialog_text(dialog, IDC_PRESET_NAME));
    press(dialog, IDOK);
  });
  EXPECT_EQ(asked, "Are you sure to delete preset?");
  EXPECT_EQ(listed, (std::vector<std::string>{"1", "0", ""}));
}

// The setup dialog's tree levels: the sample's activity table groups by
// location; a level added with F3 and grouped by name nests a group per
// activity under each location once OK is pressed, Delete takes the levels
// away, and Cancel leaves the grouping as it was.
TEST_F(Input_control, SetupTreeLevelsRegroupTheTableOnOkAndCancelLeavesThem) {
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  const auto groups = [&] {
    int n = 0;
    for (int r = 0; r < table().rows().row_count(); ++r) n += table().presenter()->row(r).item.is_group_entry() ? 1 : 0;
    return n;
  };
  const auto is_group = [&](int r) { return table().presenter()->row(r).item.is_group_entry(); };
  const auto key_in_list = [](HWND dialog, WPARAM key) {
    HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
    ::SetFocus(list);
    ::PostMessageA(list, WM_KEYDOWN, key, 1);
    ::PostMessageA(list, WM_KEYUP, key, 0xC0000001);
    pump();
  };
  ASSERT_TRUE(is_group(0));
  ASSERT_FALSE(is_group(1));
  const std::string location = table().cell_text(0, 0);
  const long total = table().total_rows();

  struct Seen {
    std::vector<std::string> columns, levels, after_add, after_cancel_edit;
    std::string mode_text, group_row, back_text;
    bool add_enabled_for_columns = true, add_enabled_for_levels = false;
  } seen;
  setup([&](HWND dialog) {
    seen.columns = list_items(dialog);
    seen.add_enabled_for_columns = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_LEVEL_ADD)) != FALSE;
    press(dialog, IDC_LIST_MODE);
    seen.levels = list_items(dialog);
    seen.mode_text = dialog_text(dialog, IDC_LIST_MODE);
    seen.add_enabled_for_levels = ::IsWindowEnabled(::GetDlgItem(dialog, IDC_LEVEL_ADD)) != FALSE;
    choose(dialog, IDC_COLUMN_LIST, 0);
    seen.group_row = property_list_text(dialog, "Group by");
    set_property(dialog, "Group by", "Name");
    seen.after_cancel_edit = list_items(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(seen.columns, (std::vector<std::string>{"Name", "Start", "Finish", "Duration"}));
  EXPECT_FALSE(seen.add_enabled_for_columns);
  EXPECT_TRUE(seen.add_enabled_for_levels);
  EXPECT_EQ(seen.mode_text, "Columns");
  EXPECT_EQ(seen.levels, (std::vector<std::string>{"Level 1: self.Location.Name"}));
  EXPECT_EQ(seen.group_row, "Group by\tself.Location.Name");
  EXPECT_EQ(seen.after_cancel_edit, (std::vector<std::string>{"Level 1: Name"}));
  EXPECT_EQ(table().total_rows(), total);  // cancelled: grouped as before
  EXPECT_TRUE(is_group(0) && !is_group(1));

  // F3 adds a level after the chosen one; grouped by name, OK
  setup([&](HWND dialog) {
    press(dialog, IDC_LIST_MODE);
    choose(dialog, IDC_COLUMN_LIST, 0);
    key_in_list(dialog, VK_F3);
    seen.after_add = list_items(dialog);
    set_property(dialog, "Group by", "Name");
    seen.levels = list_items(dialog);
    press(dialog, IDC_LIST_MODE);
    seen.back_text = dialog_text(dialog, IDC_LIST_MODE);
    seen.columns = list_items(dialog);
    press(dialog, IDOK);
  });
  EXPECT_EQ(seen.after_add, (std::vector<std::string>{"Level 1: self.Location.Name", "Level 2: (no grouping)"}));
  EXPECT_EQ(seen.levels, (std::vector<std::string>{"Level 1: self.Location.Name", "Level 2: Name"}));
  EXPECT_EQ(seen.back_text, "Tree levels");
  EXPECT_EQ(seen.columns.size(), 4u);
  // a group of its own for every activity, under its location
  EXPECT_GT(table().total_rows(), total);
  EXPECT_TRUE(pump_until([&] {
    paint();
    return !table().cell_text(0, 2).empty();
  })) << "the regrouped rows show no text";
  EXPECT_TRUE(is_group(0) && is_group(1) && !is_group(2));
  EXPECT_EQ(table().cell_text(0, 0), location);
  EXPECT_EQ(table().cell_text(0, 2), table().cell_text(0, 1));  // the name's group over the activity

  // Delete takes both levels away: the activities alone
  setup([&](HWND dialog) {
    press(dialog, IDC_LIST_MODE);
    seen.levels = list_items(dialog);
    choose(dialog, IDC_COLUMN_LIST, 1);
    key_in_list(dialog, VK_DELETE);
    key_in_list(dialog, VK_DELETE);
    seen.after_add = list_items(dialog);
    press(dialog, IDOK);
  });
  EXPECT_EQ(seen.levels, (std::vector<std::string>{"Level 1: self.Location.Name", "Level 2: Name"}));
  EXPECT_TRUE(seen.after_add.empty());
  EXPECT_EQ(groups(), 0);
  EXPECT_LT(table().total_rows(), total);
  EXPECT_FALSE(is_group(0));
  kernel::qCollection& all = *store->GetQItem("Road")->get_collection("Activities");
  EXPECT_EQ(table().total_rows(), all.GetItemsNo());
}

// --- the pop-up editors ---

// A table of the road's activities with a date, a colour and a pattern
// column; `popup_at` posts the keys the next pop-up reads once it runs.
class Popup_control : public Input_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Input_control::SetUp());
    // the cells' values come typed from their sensors, as in the program
    table().set_store_server(&server, &viz_sensor_controller);
    std::string error;
    ASSERT_TRUE(library.add_stored("p",
                                   "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                                   "column DATE \"Start\" 2000\nexpr 1 1 \"self.Start\"\n"
                                   "column COLOR \"Colour\" 1500\nexpr 1 1 \"self.Color\"\n"
                                   "column PATTERN \"Pattern\" 1500\nexpr 1 1 \"self.Color\"\n"
                                   "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                                   error))
        << error;
    ASSERT_TRUE(frame().open_presentation(library, *store, "p", store->GetQItem("Road")));
    pump();
    paint();
    row = activity_row();
    ASSERT_GE(row, 0);
    activity = item_at(row);
  }
  // Makes the cell current and answers a point on its button (the current
  // cell's button lies at its far end).
  Vu_point button_of(int column, std::uint32_t button) {
    make_current(column, row);
    const Vu_rect r = cell_rect(column, row);
    for (int x = r.right - 1; x > r.left; --x) {
      Sheet_cell_ref cell;
      Vu_rect rect;
      const Vu_point p{x, (r.top + r.bottom) / 2};
      // the scrollbars lie over the cells: a click there is theirs
      bool under_scrollbar = false;
      for (const auto& bar : frame().get_scrollbars())
        under_scrollbar = under_scrollbar || (bar->is_shown() && contains(bar->get_rect(), p));
      if (!under_scrollbar && frame().hit_test(p, cell, rect) == button) return p;
    }
    ADD_FAILURE() << "no button in column " << column;
    return sheet_test::centre(r);
  }
  static void post_keys(HWND popup, std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) ::PostMessageA(popup, WM_KEYDOWN, k, 0);
  }
  double start() const { return activity->get_property_date("Start").days; }
  // A copy of the activity's location, start and colour, made the road's
  // first activity in one edit.
  kernel::qItem* add_activity_first(int n) {
    kernel::qItem* added = nullptr;
    edit([&] {
      kernel::qItem* road = store->GetQItem("Road");
      added = store->create_item(*store->GetEntityType("Activity"), "Added" + std::to_string(n));
      ASSERT_NE(added, nullptr);
      const auto& kind = activity->GetType();
      store->set_property(*added, "Name", kernel::Property_value(std::string("Added above")));
      for (const char* copied : {"Location", "Start", "Color"}) {
        const int index = kind.get_property_index(copied);
        ASSERT_GE(index, 0) << copied;
        store->set_property(*added, static_cast<std::size_t>(index),
                            activity->get_property(static_cast<std::size_t>(index)));
      }
      ASSERT_TRUE(store->collection_insert(
          *road, static_cast<std::size_t>(road->GetType().get_property_index("Activities")), 0, {added->GetId()}));
    });
    return added;
  }

  int row = -1;
  kernel::qItem* activity = nullptr;
};

TEST_F(Popup_control, TheDateButtonOpensTheCalendarAndTheChosenDayIsOneUndoableChange) {
  const Vu_point button = button_of(1, sheet_hit::date_button);
  Calendar_ctrl* calendar = control->calendar_popup();
  ASSERT_NE(calendar, nullptr);
  EXPECT_EQ(calendar->GetDateKind(), Calendar_ctrl::date_only);
  const double before = start();
  const std::string shown = table().cell_text(1, row);
  const std::size_t undos_before = undos();
  // a week and a day later, taken with Enter
  post_keys(calendar->hwnd(), {VK_DOWN, VK_RIGHT, VK_RETURN});
  click(button);
  EXPECT_FALSE(calendar->is_running());
  EXPECT_FALSE(::IsWindowVisible(calendar->hwnd()));
  // the day moved; the time of day stayed
  EXPECT_DOUBLE_EQ(start(), before + 8);
  EXPECT_EQ(undos(), undos_before + 1);
  viz_sensor_controller.on_idle();
  pump();
  EXPECT_NE(table().cell_text(1, row), shown);
  thread->undo();
  EXPECT_DOUBLE_EQ(start(), before);
}

TEST_F(Popup_control, ACalendarClosedWithoutADayWritesNothing) {
  const Vu_point button = button_of(1, sheet_hit::date_button);
  Calendar_ctrl* calendar = control->calendar_popup();
  ASSERT_NE(calendar, nullptr);
  const double before = start();
  const std::size_t undos_before = undos();
  struct Case {
    const char* name;
    bool by_key;  // Space on the cell, else the button
    bool escape;  // Escape, else a press outside the calendar
  } cases[] = {{"button, Escape", false, true}, {"Space, Escape", true, true}, {"button, press outside", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    post_keys(calendar->hwnd(), {VK_RIGHT});
    if (c.escape)
      post_keys(calendar->hwnd(), {VK_ESCAPE});
    else
      ::PostMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
    if (c.by_key)
      type(" ");
    else
      click(button);
    EXPECT_FALSE(calendar->is_running());
    EXPECT_EQ(calendar->GetResult(), 1);
    EXPECT_DOUBLE_EQ(start(), before);
    EXPECT_EQ(undos(), undos_before);
  }
}

TEST_F(Popup_control, TheColourPickerWritesTheChosenColourIntoTheCell) {
  const Vu_point button = button_of(2, sheet_hit::color_button);
  Color_ctrl* picker = control->color_popup();
  ASSERT_NE(picker, nullptr);
  const std::size_t undos_before = undos();
  // the mark starts on the cell's black, the grid's third colour; one right and one down of it
  ASSERT_EQ(activity->get_property_i32("Color"), 0);
  ASSERT_EQ(Color_ctrl::palette[2], RGB(0, 0, 0));
  const auto taken = static_cast<std::int32_t>(Color_ctrl::palette[2 + Color_ctrl::columns + 1]);
  post_keys(picker->hwnd(), {VK_RIGHT, VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_EQ(activity->get_property_i32("Color"), taken);
  EXPECT_EQ(undos(), undos_before + 1);
  // closed without a choice: nothing
  post_keys(picker->hwnd(), {VK_LEFT, VK_ESCAPE});
  click(button);
  EXPECT_EQ(activity->get_property_i32("Color"), taken);
  EXPECT_EQ(undos(), undos_before + 1);
}

// An activity added above the edited row while a pop-up is open moves that
// row down: the value picked goes to the activity the pop-up was opened for,
// never to the one that has come into its row.
TEST_F(Popup_control, AValuePickedAfterTheRowsMovedGoesToTheActivityItWasOpenedFor) {
  struct Case {
    const char* name;
    int column;
    std::uint32_t button;
  } cases[] = {
      {"calendar", 1, sheet_hit::date_button},
      {"colour picker", 2, sheet_hit::color_button},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    paint();
    row = activity_row();
    ASSERT_GE(row, 0);
    activity = item_at(row);
    const Vu_point button = button_of(c.column, c.button);
    const HWND popup = c.column == 1 ? control->calendar_popup()->hwnd() : control->color_popup()->hwnd();
    const double start_before = start();
    const std::int32_t colour_before = activity->get_property_i32("Color");
    kernel::qItem* added = nullptr;
    kernel::qItem* shown = nullptr;
    actions.post([&] {
      added = add_activity_first(n++);
      // once the table has taken the change
      actions.post([&, popup] {
        shown = item_at(row);
        post_keys(popup, {VK_RIGHT, VK_RETURN});
      });
    });
    click(button);
    ASSERT_NE(added, nullptr);
    ASSERT_NE(shown, activity);  // the pop-up's row shows another row now
    EXPECT_FALSE(::IsWindowVisible(popup));
    if (c.column == 1) {
      EXPECT_DOUBLE_EQ(start(), start_before + 1);
      EXPECT_DOUBLE_EQ(added->get_property_date("Start").days, start_before);
    } else {
      EXPECT_NE(activity->get_property_i32("Color"), colour_before);
      EXPECT_EQ(added->get_property_i32("Color"), colour_before);
    }
  }
}

// In user mode the grid holds the desktop's custom colours, as many as there
// are: the keys stay among them and the choice is a custom colour.
TEST_F(Popup_control, InUserModeThePickerOffersTheCustomColours) {
  const Vu_point button = button_of(2, sheet_hit::color_button);
  Color_ctrl* picker = control->color_popup();
  ASSERT_NE(picker, nullptr);
  Custom_color_definition_set& custom = custom_color_set();
  custom.remove_all();
  for (COLORREF c : {RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}) custom.add({c, "custom"});
  custom.set_user_mode(1);
  // Down would leave the three colours: it stays on the third
  post_keys(picker->hwnd(), {VK_RIGHT, VK_RIGHT, VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_EQ(picker->swatches(), (std::vector<COLORREF>{RGB(1, 2, 3), RGB(4, 5, 6), RGB(7, 8, 9)}));
  EXPECT_EQ(activity->get_property_i32("Color"), static_cast<std::int32_t>(RGB(7, 8, 9)));
  // an empty set offers nothing to take
  custom.remove_all();
  post_keys(picker->hwnd(), {VK_RETURN, VK_ESCAPE});
  click(button);
  EXPECT_TRUE(picker->swatches().empty());
  EXPECT_EQ(activity->get_property_i32("Color"), static_cast<std::int32_t>(RGB(7, 8, 9)));
  // out of user mode: the standard colours again
  custom.set_user_mode(0);
  post_keys(picker->hwnd(), {VK_ESCAPE});
  click(button);
  EXPECT_EQ(picker->swatches().size(), static_cast<std::size_t>(Color_ctrl::columns * Color_ctrl::rows));
}

// A table of the road's activities whose combo drop-downs are tables of
// their own: what they show is looked at, and their keys and presses
// posted, from inside their loops.
class Table_list_control : public Popup_control {
protected:
  // Opens the presentation `name` (stored from `text`) on the road.
  void open_list_presentation(const char* name, const std::string& text) {
    frame().close_presentation();
    std::string error;
    ASSERT_TRUE(library.add_stored(name, text, error)) << error;
    ASSERT_TRUE(frame().open_presentation(library, *store, name, store->GetQItem("Road")));
    pump();
    paint();
    row = activity_row();
    ASSERT_GE(row, 0);
    activity = item_at(row);
    original = location();
    ASSERT_NE(original, nullptr);
    list = control->drop_down_frame();
    ASSERT_NE(list, nullptr);
  }
  kernel::qItem* location() const { return activity->get_property_item("Location"); }
  kernel::qItem* section(int n) const { return store->GetQItem("L" + std::to_string(n)); }
  // The position of the original location among the road's (0 first).
  int original_position() const {
    const auto* locations = store->GetQItem("Road")->get_collection("Locations");
    for (int i = 0; i < locations->GetItemsNo(); ++i)
      if (locations->GetItemAtPos(i) == original) return i;
    return -1;
  }
  Spreadsheet_control& list_table() { return *list->table_window(); }
  // What the drop-down shows while it runs, looked at from inside its loop.
  struct Seen {
    bool running = false, visible = false;
    int open = 0, columns = 0, current = -1;
    long rows = 0;
    std::string first, title;
    RECT at{};
    std::int32_t main_width = 0;  // HIMETRIC
  };
  void look(Seen& seen) {
    actions.post([this, &seen] {
      seen.running = list->is_table_running();
      seen.visible = ::IsWindowVisible(list->hwnd()) && list->table_window() &&
                     ::IsWindowVisible(list->table_window()->m_hWnd);
      seen.open = Open_combo_frame::open_count();
      ::GetWindowRect(list->hwnd(), &seen.at);
      if (!list->table_window()) return;
      Spreadsheet_table& t = list_table().frame().table();
      seen.columns = t.column_count();
      seen.rows = t.total_rows();
      seen.first = t.cell_text(0, 0);
      seen.title = t.column_title(1);
      seen.current = list_table().frame().current_window_row();
      seen.main_width = t.column_width(0);
    });
  }
  // The same, after the messages that the actions posted so far post.
  void look_after(Seen& seen) {
    actions.post([this, &seen] { look(seen); });
  }
  // A press on a row of the list's table, posted from inside its loop.
  void press_list_row(int list_row) {
    actions.post([this, list_row] {
      const Vu_rect r = list_table().frame().cell_client_rect(0, list_row);
      const Vu_point p = sheet_test::centre(r);
      ::PostMessageA(list_table().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
      ::PostMessageA(list_table().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
    });
  }
  // A press on the row of the list's table that shows `text`, posted from inside its loop.
  void press_list_text(const std::string& text) {
    actions.post([this, text] {
      Spreadsheet_frame& f = list_table().frame();
      for (int r = 0; r < f.table().rows().row_count(); ++r) {
        if (f.table().cell_text(0, r) != text) continue;
        const Vu_point p = sheet_test::centre(f.cell_client_rect(0, r));
        ::PostMessageA(list_table().m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(p.x, p.y));
        ::PostMessageA(list_table().m_hWnd, WM_LBUTTONUP, 0, MAKELPARAM(p.x, p.y));
        return;
      }
      ADD_FAILURE() << "no row shows " << text;
    });
  }
  // The main column's header grip dragged `pixels` wider, from inside the loop.
  void widen_main_column(int pixels) {
    actions.post([this, pixels] {
      Spreadsheet_frame& f = list_table().frame();
      const Vu_rect cell = f.cell_client_rect(0, 0);
      const int y = std::max<int>(1, cell.top - 4);
      for (int x = cell.left + 1; x < cell.right + 8; ++x) {
        Sheet_cell_ref hit;
        Vu_rect rect;
        if (f.hit_test({x, y}, hit, rect) != sheet_hit::column_grip) continue;
        HWND w = list_table().m_hWnd;
        ::PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, y));
        ::PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + pixels / 2, y));
        ::PostMessageA(w, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(x + pixels, y));
        ::PostMessageA(w, WM_LBUTTONUP, 0, MAKELPARAM(x + pixels, y));
        return;
      }
      ADD_FAILURE() << "no grip of the main column";
    });
  }
  void post_list_keys(std::initializer_list<WPARAM> keys) {
    for (WPARAM k : keys) actions.post([this, k] { ::PostMessageA(list->hwnd(), WM_KEYDOWN, k, 0); });
  }
  void post_list_text(const std::string& text) {
    for (char c : text)
      actions.post([this, c] { ::PostMessageA(list->hwnd(), WM_CHAR, static_cast<unsigned char>(c), 0); });
  }

  Open_combo_frame* list = nullptr;
  kernel::qItem* original = nullptr;
};

// The road's activities with their pattern column: the pattern cell's
// drop-down is a table of the six patterns, each row drawn as its pattern.
class Fixed_list_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    list = control->drop_down_frame();
    ASSERT_NE(list, nullptr);
  }
  std::int32_t pattern() const { return activity->get_property_i32("Color"); }
};

TEST_F(Fixed_list_control, APatternCellsDropDownIsATableOfThePatternsAndEachChoiceIsOneUndoableChange) {
  const Vu_point button = button_of(3, sheet_hit::pattern_button);
  const std::int32_t before = pattern();
  const std::size_t undos_before = undos();
  // Home Down Down Enter: the third pattern; the rows are drawn as their patterns
  Seen seen;
  look(seen);
  int plain_ink = -1, hatched_ink = -1;
  actions.post([this, &plain_ink, &hatched_ink] {
    // the last row current: the rows looked at are drawn unselected
    Spreadsheet_frame& f = list_table().frame();
    f.table().set_current_row(5);
    HWND w = list_table().m_hWnd;
    ::InvalidateRect(w, nullptr, FALSE);
    ::UpdateWindow(w);
    const auto inside = [](Vu_rect r) { return Vu_rect{r.left + 3, r.top + 3, r.right - 24, r.bottom - 3}; };
    plain_ink = pixel_test::count_dark(list_table().back_buffer(), inside(f.cell_client_rect(0, 0)));
    hatched_ink = pixel_test::count_dark(list_table().back_buffer(), inside(f.cell_client_rect(0, 4)));
  });
  post_list_keys({VK_HOME, VK_DOWN, VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_TRUE(seen.running);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.open, 1);
  EXPECT_EQ(seen.columns, 1);
  EXPECT_EQ(seen.rows, 6);
  EXPECT_EQ(seen.first, "0");
  POINT corner{cell_rect(3, row).left, cell_rect(3, row).bottom};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_EQ(seen.at.left, corner.x);
  // pattern 0 is no pattern; pattern 4 hatches its row
  EXPECT_EQ(plain_ink, 0);
  EXPECT_GT(hatched_ink, 20);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(pattern(), 2);
  EXPECT_EQ(undos(), undos_before + 1);
  // Escape and a press outside take nothing
  post_list_keys({VK_DOWN, VK_ESCAPE});
  click(button);
  actions.post([this] { ::PostMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); });
  click(button);
  EXPECT_EQ(pattern(), 2);
  EXPECT_EQ(undos(), undos_before + 1);
  // a click on a row takes it at once
  press_list_row(5);
  click(button);
  EXPECT_EQ(pattern(), 5);
  // a digit typed on the cell opens the list searching for it
  Seen typed;
  look(typed);
  post_list_keys({VK_RETURN});
  type("4");
  EXPECT_TRUE(typed.running);
  EXPECT_EQ(typed.current, 4);
  EXPECT_EQ(pattern(), 4);
  EXPECT_EQ(undos(), undos_before + 3);
  // each choice undoes alone
  thread->undo();
  EXPECT_EQ(pattern(), 5);
  thread->undo();
  thread->undo();
  EXPECT_EQ(pattern(), before);
}

// A combo whose Basic collection holds texts and a number: its drop-down is
// a table of their texts, and the entry at the chosen row's place is the
// activity's new code.
class Value_list_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_list_presentation("v", R"text(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column COMBOBOX "Code" 2500
expr 1 1 "self.Code"
expr 1 21 "Array(\"Alpha\", \"Beta\", 7, \"Gamma\")"
collect Activity Activities
group "self.Location.Name"
)text"));
  }
  std::string code() const { return activity->get_property_str("Code", ""); }
};

TEST_F(Value_list_control, ACollectionOfValuesIsATableOfTheirTextsAndEachChoiceIsOneUndoableChange) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const std::string before = code();
  const std::size_t undos_before = undos();
  Seen seen;
  look(seen);
  post_list_keys({VK_HOME, VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_TRUE(seen.running);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.open, 1);
  EXPECT_EQ(seen.columns, 1);
  EXPECT_EQ(seen.rows, 4);
  EXPECT_EQ(seen.first, "Alpha");
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(code(), "Beta");
  EXPECT_EQ(undos(), undos_before + 1);
  // Escape takes nothing
  post_list_keys({VK_DOWN, VK_ESCAPE});
  click(button);
  EXPECT_EQ(code(), "Beta");
  EXPECT_EQ(undos(), undos_before + 1);
  // typing searches the texts; a click takes its row at once
  post_list_text("ga");
  post_list_keys({VK_RETURN});
  click(button);
  EXPECT_EQ(code(), "Gamma");
  press_list_text("7");
  click(button);
  EXPECT_EQ(code(), "7");
  EXPECT_EQ(undos(), undos_before + 3);
  thread->undo();
  EXPECT_EQ(code(), "Gamma");
  thread->undo();
  thread->undo();
  EXPECT_EQ(code(), before);
}

// A dictionary column over the activity's location whose Basic collection
// holds texts and a number: its edit's drop-down is a table of their texts,
// and the entry at the taken row's place goes to the activity's code.
class Dictionary_value_list_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_list_presentation("d", R"text(columns
column TREE "Name" 4000
expr 0 1 "=group"
expr 1 1 "self.Name"
column "DICTIONARY BOX" "Code" 2500
expr 1 1 "self.Location"
expr 1 2 "self.Code"
expr 1 21 "Array(\"Alpha\", \"Beta\", 7, \"Gamma\")"
collect Activity Activities
group "self.Location.Name"
)text"));
  }
  std::string code() const { return activity->get_property_str("Code", ""); }
  int shown_current() { return list_table().frame().current_window_row(); }
};

TEST_F(Dictionary_value_list_control, TheEditsListIsATableOfTheTextsAndTheTakenRowsEntryIsOneUndoableChange) {
  const std::string before = code();
  const std::size_t undos_before = undos();
  make_current(1, row);
  // a typed letter shows the table under the cell, its search at the first text it begins
  type("B");
  ASSERT_NE(frame().edit(), nullptr);
  ASSERT_TRUE(frame().edit()->list.has_value());
  ASSERT_TRUE(frame().edit()->list->table.has_value());
  EXPECT_TRUE(frame().edit()->list->table->table.has_value());
  ASSERT_TRUE(list->is_table_shown());
  EXPECT_TRUE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(Open_combo_frame::open_count(), 1);
  EXPECT_NE(::GetFocus(), list->hwnd());  // the keys stay with the editor
  EXPECT_EQ(list_table().frame().table().column_count(), 1);
  EXPECT_EQ(list_table().frame().table().total_rows(), 4);
  EXPECT_EQ(list_table().frame().table().cell_text(0, 0), "Alpha");
  EXPECT_EQ(list->shown_table_search(), "B");
  EXPECT_EQ(shown_current(), 1);
  RECT at{};
  ::GetWindowRect(list->hwnd(), &at);
  POINT corner{cell_rect(1, row).left, cell_rect(1, row).bottom};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_NEAR(at.left, corner.x, 2);
  // Down enters the list, Enter takes its row: "Beta", not the typed "B"
  post_list_keys({VK_RETURN});
  key(VK_DOWN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(code(), "Beta");
  EXPECT_EQ(undos(), undos_before + 1);
  // entered and closed with Escape, then the edit dropped: nothing is written
  make_current(1, row);
  type("G");
  ASSERT_TRUE(list->is_table_shown());
  EXPECT_EQ(shown_current(), 3);
  post_list_keys({VK_ESCAPE});
  key(VK_DOWN);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_FALSE(list->is_table_shown());
  key(VK_ESCAPE);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(code(), "Beta");
  EXPECT_EQ(undos(), undos_before + 1);
  // typing on searches: "7" is the number's row; a click on the row of "Gamma" takes it
  make_current(1, row);
  type("7");
  ASSERT_TRUE(list->is_table_shown());
  EXPECT_EQ(shown_current(), 2);
  HWND sheet = list_table().m_hWnd;
  const Vu_point gamma = sheet_test::centre(list_table().frame().cell_client_rect(0, 3));
  ::SendMessageA(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(gamma.x, gamma.y));
  ::SendMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(gamma.x, gamma.y));
  pump();
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(code(), "Gamma");
  EXPECT_EQ(undos(), undos_before + 2);
  // the number taken through the entered list
  make_current(1, row);
  type("7");
  post_list_keys({VK_RETURN});
  key(VK_DOWN);
  EXPECT_EQ(code(), "7");
  EXPECT_EQ(undos(), undos_before + 3);
  thread->undo();
  EXPECT_EQ(code(), "Gamma");
  thread->undo();
  EXPECT_EQ(code(), "Beta");
  thread->undo();
  EXPECT_EQ(code(), before);
}

// A combo and a dictionary column whose lists are the road's locations, a
// Basic collection; both write the activity's location. Their drop-downs
// are tables of the sections, named in the column's list key.
class Collection_popup_control : public Table_list_control {
protected:
  static constexpr const char* text =
      "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
      "column COMBOBOX \"Location\" 2500\nexpr 1 1 \"self.Location\"\n"
      "expr 1 21 \"Road.Locations\"\n"
      "column \"DICTIONARY BOX\" \"Place\" 2500\nexpr 1 1 \"self.Location\"\n"
      "expr 1 21 \"Road.Locations\"\n"
      "collect Activity Activities\ngroup \"self.Name\"\n";
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_list_presentation("c", text));
  }
  // The list's table as it shows now, with no loop running (the list shown
  // by a dictionary cell's edit).
  int shown_current() { return list_table().frame().current_window_row(); }
};

// The list over the road's locations follows the store: a section added to
// them while it is open is its last row and can be taken.
TEST_F(Collection_popup_control, ASectionAddedWhileTheListIsOpenIsARowOfIt) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  kernel::qItem* added = nullptr;
  Seen before, after;
  look(before);
  actions.post([this, &added, &after] {
    edit([&] {
      kernel::qItem* road = store->GetQItem("Road");
      added = store->create_item(*store->GetEntityType("Location"), "L7");
      ASSERT_NE(added, nullptr);
      store->set_property(*added, "Name", kernel::Property_value(std::string("Section 7")));
      const kernel::qCollection* locations = road->get_collection("Locations");
      ASSERT_TRUE(store->collection_insert(*road,
                                           static_cast<std::size_t>(road->GetType().get_property_index("Locations")),
                                           locations->GetItemsNo(), {added->GetId()}));
    });
    // after the updates the change posted
    actions.post([this, &after] {
      look(after);
      post_list_keys({VK_END, VK_RETURN});
    });
  });
  click(button);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(before.rows, 6);
  EXPECT_EQ(after.rows, 7);
  EXPECT_TRUE(after.running);
  EXPECT_EQ(location(), added);
  thread->undo();
  EXPECT_EQ(location(), original);
}

// An activity added above while the list is open moves the edited row: the
// location taken goes to the activity the list was opened for.
TEST_F(Collection_popup_control, ALocationTakenAfterTheRowsMovedGoesToTheActivityTheListWasOpenedFor) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  kernel::qItem* added = nullptr;
  kernel::qItem* shown = nullptr;
  actions.post([&] {
    added = add_activity_first(0);
    actions.post([&] {
      shown = item_at(row);
      post_list_keys({VK_END, VK_RETURN});
    });
  });
  click(button);
  ASSERT_NE(added, nullptr);
  ASSERT_NE(shown, activity);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  // the last section was taken for the activity; the added one keeps its own
  EXPECT_EQ(location(), section(6));
  EXPECT_EQ(added->get_property_item("Location"), original);
}

TEST_F(Collection_popup_control, AComboOverABasicCollectionIsATableOfItsItemsAndEachChoiceIsOneUndoableChange) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const int from = original_position();
  ASSERT_GE(from, 0);
  const std::size_t undos_before = undos();
  // Down and Enter: the section after the cell's
  Seen seen;
  look(seen);
  post_list_keys({VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_TRUE(seen.running);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.open, 1);
  EXPECT_EQ(seen.columns, 1);  // no columns source: the names
  EXPECT_EQ(seen.rows, 6);
  EXPECT_EQ(seen.first, "Section 1");
  EXPECT_EQ(seen.current, from);
  POINT corner{cell_rect(1, row).left, cell_rect(1, row).bottom};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_EQ(seen.at.left, corner.x);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(location(), section(from + 2));
  EXPECT_EQ(undos(), undos_before + 1);
  // Escape takes nothing
  post_list_keys({VK_DOWN, VK_ESCAPE});
  click(button);
  EXPECT_EQ(location(), section(from + 2));
  EXPECT_EQ(undos(), undos_before + 1);
  // typing searches the names; a click takes a row at once
  post_list_text("Section 5");
  post_list_keys({VK_RETURN});
  click(button);
  EXPECT_EQ(location(), section(5));
  press_list_text("Section 6");  // shown under the cell's section, where the list starts
  click(button);
  EXPECT_EQ(location(), section(6));
  // a letter typed on the cell opens the list searching from it
  make_current(1, row);
  post_list_text("ection 4");
  post_list_keys({VK_RETURN});
  type("S");
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(location(), section(4));
  EXPECT_EQ(undos(), undos_before + 4);
  for (int i = 0; i < 4; ++i) thread->undo();
  EXPECT_EQ(location(), original);
}

TEST_F(Collection_popup_control, ADictionaryCellsButtonOpensTheTableAtTheCellAndWritesTheChoiceBack) {
  const Vu_point button = button_of(2, sheet_hit::dictionary_button);
  const std::size_t undos_before = undos();
  Seen seen;
  actions.post([] { set_key(VK_CONTROL, true); });
  post_list_keys({VK_END});
  actions.post([] { set_key(VK_CONTROL, false); });
  look_after(seen);
  post_list_keys({VK_RETURN});
  click(button);
  ASSERT_TRUE(seen.running);
  EXPECT_EQ(seen.rows, 6);
  EXPECT_EQ(seen.current, 5);
  POINT corner{cell_rect(2, row).left, cell_rect(2, row).top};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_EQ(seen.at.left, corner.x);
  EXPECT_EQ(location(), section(6));
  EXPECT_EQ(undos(), undos_before + 1);
  thread->undo();
  EXPECT_EQ(location(), original);
}

// A letter typed on a dictionary cell opens its text editor with the list
// under the cell, its search following the typed word while the keys stay
// with the editor; Down takes the keys into the list, Enter there the row.
TEST_F(Collection_popup_control, ALetterOnADictionaryCellOpensTheEditorWithTheTableFollowingTheWord) {
  make_current(2, row);
  const int from = original_position();
  ASSERT_GE(from, 0);
  const std::size_t undos_before = undos();
  type("S");
  ASSERT_NE(frame().edit(), nullptr);
  ASSERT_TRUE(frame().edit()->list.has_value());
  EXPECT_TRUE(frame().edit()->list->table.has_value());
  EXPECT_EQ(frame().edit()->text.text(), "S");
  EXPECT_TRUE(list->is_table_shown());
  EXPECT_TRUE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(Open_combo_frame::open_count(), 1);
  EXPECT_NE(::GetFocus(), list->hwnd());  // the keys stay with the editor
  EXPECT_NE(::GetFocus(), list_table().m_hWnd);
  EXPECT_EQ(list_table().frame().table().total_rows(), 6);
  EXPECT_EQ(list->shown_table_search(), "S");
  RECT at{};
  ::GetWindowRect(list->hwnd(), &at);
  POINT corner{cell_rect(2, row).left, cell_rect(2, row).bottom};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_NEAR(at.left, corner.x, 2);
  // the word typed on goes to the list's search, which starts at the cell's section
  type("ection");
  EXPECT_EQ(frame().edit()->text.text(), "Section");
  EXPECT_EQ(list->shown_table_search(), "Section");
  EXPECT_EQ(shown_current(), from);
  // Backspace shortens it
  type("\b");
  EXPECT_EQ(frame().edit()->text.text(), "Sectio");
  EXPECT_EQ(list->shown_table_search(), "Sectio");
  EXPECT_EQ(shown_current(), from);
  // Down: the list takes the keys (its search goes on: Down is the next
  // match) until Enter takes its row
  post_list_keys({VK_DOWN, VK_RETURN});
  key(VK_DOWN);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(location(), section(from + 2));
  EXPECT_EQ(undos(), undos_before + 1);  // the typed text is not written
  thread->undo();
  EXPECT_EQ(location(), original);
  // entered and closed with Escape: the list goes, the edit stays, nothing is written
  make_current(2, row);
  type("S");
  ASSERT_TRUE(list->is_table_shown());
  post_list_keys({VK_ESCAPE});
  key(VK_DOWN);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_FALSE(list->is_table_shown());
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  key(VK_ESCAPE);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(location(), original);
  EXPECT_EQ(undos(), undos_before);  // the one choice was undone above
}

TEST_F(Collection_popup_control, AClickOnTheDictionaryTableTakesItsRowAndSpaceClosesTheList) {
  make_current(2, row);
  const std::size_t undos_before = undos();
  // a space closes the list, the edit goes on; Escape writes nothing
  type("S ");
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  // a word typed after it opens the list again
  type("x");
  EXPECT_TRUE(list->is_table_shown());
  EXPECT_EQ(Open_combo_frame::open_count(), 1);
  key(VK_ESCAPE);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(location(), original);
  EXPECT_EQ(undos(), undos_before);
  // the pointer moves the current row; a click on the fifth row takes Section 5
  make_current(2, row);
  type("S");
  ASSERT_TRUE(list->is_table_shown());
  HWND sheet = list_table().m_hWnd;
  const Vu_point fifth = sheet_test::centre(list_table().frame().cell_client_rect(0, 4));
  const Vu_point third = sheet_test::centre(list_table().frame().cell_client_rect(0, 2));
  ::SendMessageA(sheet, WM_MOUSEMOVE, 0, MAKELPARAM(third.x, third.y));
  ::SendMessageA(sheet, WM_MOUSEMOVE, 0, MAKELPARAM(fifth.x, fifth.y));
  EXPECT_EQ(shown_current(), 4);
  ASSERT_NE(frame().edit(), nullptr);  // hovering takes nothing
  ::SendMessageA(sheet, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fifth.x, fifth.y));
  ::SendMessageA(sheet, WM_LBUTTONUP, 0, MAKELPARAM(fifth.x, fifth.y));
  pump();
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(location(), section(5));
  EXPECT_EQ(undos(), undos_before + 1);
  thread->undo();
  EXPECT_EQ(location(), original);
}

TEST_F(Collection_popup_control, F2OnADictionaryCellEditsTheWholeTextWithoutTheList) {
  make_current(2, row);
  const std::string shown = table().cell_text(2, row);
  key(VK_F2);
  ASSERT_NE(frame().edit(), nullptr);
  EXPECT_FALSE(frame().edit()->list.has_value());
  EXPECT_EQ(frame().edit()->text.text(), shown);
  EXPECT_EQ(frame().edit()->text.anchor(), 0u);
  EXPECT_EQ(frame().edit()->text.caret(), shown.size());
  type("S");
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  key(VK_ESCAPE);
  EXPECT_EQ(frame().edit(), nullptr);
  EXPECT_EQ(location(), original);
}

// The main column's width a drop-down remembers is kept with the project:
// saved, read again and the presentation opened anew, the list opens as
// wide as it was left.
TEST_F(Collection_popup_control, TheRememberedMainColumnComesBackFromTheSavedProject) {
  Vu_point button = button_of(1, sheet_hit::combo_button);
  Seen first;
  look(first);
  widen_main_column(60);
  post_list_keys({VK_ESCAPE});
  click(button);
  ASSERT_TRUE(first.running);
  const LONG first_width = first.at.right - first.at.left;
  Seen second;
  look(second);
  post_list_keys({VK_ESCAPE});
  click(button);
  ASSERT_TRUE(second.running);
  const LONG kept_width = second.at.right - second.at.left;
  ASSERT_GT(kept_width, first_width);
  // saved and read again
  std::string error;
  bool saved = false;
  edit([&] { saved = library.save_state_to_store(*store, error); });
  ASSERT_TRUE(saved) << error;
  frame().close_presentation();
  library = kernel::Presentation_library();
  library.load_from_store(*store);
  ASSERT_NO_FATAL_FAILURE(open_list_presentation("c", text));
  button = button_of(1, sheet_hit::combo_button);
  Seen reopened;
  look(reopened);
  post_list_keys({VK_ESCAPE});
  click(button);
  ASSERT_TRUE(reopened.running);
  EXPECT_EQ(reopened.at.right - reopened.at.left, kept_width);
  EXPECT_EQ(location(), original);
}

// A combo over a reference with no list expression lists the referred type's
// items in a table; "Combo allow none" puts "<none>" after the first, and
// taking it leaves the reference empty.
class Association_popup_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    ASSERT_NO_FATAL_FAILURE(open_list_presentation(
        "a",
        "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
        "column COMBOBOX \"Location\" 2500\nexpr 1 1 \"self.Location\"\n"
        "column COMBOBOX \"Or none\" 2500\nexpr 1 1 \"self.Location\"\n"
        "expr 1 27 \"True\"\n"
        "collect Activity Activities\ngroup \"self.Name\"\n"));
  }
};

TEST_F(Association_popup_control, AReferenceListsItsTypesItemsInATableAndTheNoneRowEmptiesIt) {
  const std::size_t undos_before = undos();
  const int from = original_position();
  ASSERT_GE(from, 0);
  // the association list: the six sections, no none row
  const Vu_point plain = button_of(1, sheet_hit::combo_button);
  Seen seen;
  look(seen);
  post_list_keys({VK_DOWN, VK_RETURN});
  click(plain);
  ASSERT_TRUE(seen.running);
  EXPECT_EQ(seen.rows, 6);
  EXPECT_EQ(seen.first, "Section 1");
  EXPECT_EQ(seen.current, from);
  EXPECT_EQ(location(), section(from + 2));
  EXPECT_EQ(undos(), undos_before + 1);
  kernel::qItem* taken = location();
  // Escape and a press outside take nothing
  post_list_keys({VK_DOWN, VK_ESCAPE});
  click(plain);
  actions.post([this] { ::PostMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); });
  click(plain);
  EXPECT_EQ(location(), taken);
  EXPECT_EQ(undos(), undos_before + 1);
  // the column that allows none offers it second
  const Vu_point or_none = button_of(2, sheet_hit::combo_button);
  Seen none;
  actions.post([] { set_key(VK_CONTROL, true); });
  post_list_keys({VK_HOME});
  actions.post([] { set_key(VK_CONTROL, false); });
  post_list_keys({VK_DOWN});
  look_after(none);
  post_list_keys({VK_RETURN});
  click(or_none);
  ASSERT_TRUE(none.running);
  EXPECT_EQ(none.rows, 7);
  EXPECT_EQ(none.current, 1);
  EXPECT_EQ(location(), nullptr);
  EXPECT_EQ(undos(), undos_before + 2);
  thread->undo();
  EXPECT_EQ(location(), taken);
  thread->undo();
  EXPECT_EQ(location(), original);
}

// The reference's list is every stored section: one made while the list is
// open is a row that can be taken, and one deleted leaves it.
TEST_F(Association_popup_control, TheReferencesListFollowsTheSectionsMadeAndDeletedWhileItIsOpen) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const std::size_t undos_before = undos();
  kernel::qItem* added = nullptr;
  Seen before, grown, shrunk;
  look(before);
  actions.post([this, &added, &grown, &shrunk] {
    edit([&] {
      added = store->create_item(*store->GetEntityType("Location"), "L7");
      ASSERT_NE(added, nullptr);
      store->set_property(*added, "Name", kernel::Property_value(std::string("Section 7")));
    });
    actions.post([this, &grown, &shrunk] {
      look(grown);
      // a section other than the cell's deleted while the list runs
      actions.post([this, &shrunk] {
        kernel::qItem* doomed = section(1) == original ? section(2) : section(1);
        edit([&] { ASSERT_TRUE(store->delete_item(*doomed)); });
        actions.post([this, &shrunk] {
          look(shrunk);
          post_list_keys({VK_END, VK_RETURN});
        });
      });
    });
  });
  click(button);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(before.rows, 6);
  EXPECT_TRUE(grown.running);
  EXPECT_EQ(grown.rows, 7);
  EXPECT_TRUE(shrunk.running);
  EXPECT_EQ(shrunk.rows, 6);
  EXPECT_EQ(location(), added);
  EXPECT_EQ(undos(), undos_before + 3);
  thread->undo();
  EXPECT_EQ(location(), original);
}

// A combo whose list is a collection made in Basic by a module of the
// project: the road's first and last section, its second too on a road of
// more than six. The list is evaluated again as the store changes while it
// is open.
class Basic_collection_popup_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    edit([&] {
      kernel::qItem* module = store->create_item(*store->GetEntityType("sysModule"), "PicksModule");
      ASSERT_NE(module, nullptr);
      ASSERT_TRUE(store->set_property(*module, "Source",
                                      kernel::Property_value(std::string("Function Picks(r)\n"
                                               "  n = 0\n"
                                               "  For Each l In r.Locations\n"
                                               "    n = n + 1\n"
                                               "    If n = 1 Then\n"
                                               "      Set a = l\n"
                                               "    End If\n"
                                               "    If n = 2 Then\n"
                                               "      Set b = l\n"
                                               "    End If\n"
                                               "    Set e = l\n"
                                               "  Next\n"
                                               "  If n > 6 Then\n"
                                               "    Picks = Array(a, b, e)\n"
                                               "  Else\n"
                                               "    Picks = Array(a, e)\n"
                                               "  End If\n"
                                               "End Function\n"))));
    });
    Sensor_evaluation what;
    what.expression = "Picks(Road)";
    what.data_item = store->GetQItem("Road");
    std::vector<variant> picks;
    std::string error;
    ASSERT_TRUE(basic->evaluate_elements(what, picks, error)) << error;
    ASSERT_EQ(picks.size(), 2u);
    ASSERT_NO_FATAL_FAILURE(open_list_presentation(
        "b",
        "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
        "column COMBOBOX \"Location\" 2500\nexpr 1 1 \"self.Location\"\n"
        "expr 1 21 \"Picks(Road)\"\n"
        "collect Activity Activities\ngroup \"self.Name\"\n"));
    // the list starts at the cell's section: one it gives
    edit([&] { store->set_property(*activity, "Location", kernel::Property_value(section(1)->GetId())); });
    original = location();
    viz_sensor_controller.on_idle();
    pump();
    paint();
  }
  // The list's rows and its current row, from inside its loop.
  struct Rows {
    std::vector<std::string> names;
    int current = -1;
  };
  void capture_rows(Rows& seen) {
    Spreadsheet_frame& f = list_table().frame();
    seen.names.clear();
    for (int r = 0; r < f.table().rows().row_count(); ++r) seen.names.push_back(f.table().cell_text(0, r));
    seen.current = f.current_window_row();
  }
  void insert_location(kernel::qItem*& added, const char* id, const char* name, int position) {
    edit([&] {
      kernel::qItem* road = store->GetQItem("Road");
      added = store->create_item(*store->GetEntityType("Location"), id);
      ASSERT_NE(added, nullptr);
      store->set_property(*added, "Name", kernel::Property_value(std::string(name)));
      ASSERT_TRUE(store->collection_insert(
          *road, static_cast<std::size_t>(road->GetType().get_property_index("Locations")), position, {added->GetId()}));
    });
  }
};

// Items made and deleted while the list is open: the ones the collection
// now gives join it at their place and can be taken, the ones it no longer
// gives leave, and the current row stays on its section.
TEST_F(Basic_collection_popup_control, TheListFollowsWhatTheCollectionGivesAsTheStoreChanges) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const std::size_t undos_before = undos();
  kernel::qItem* added = nullptr;
  Rows before, grown, shrunk;
  post_list_keys({VK_END});
  // each step after the messages the one before posted
  actions.post([&] {
    actions.post([&] {
      ASSERT_TRUE(list->is_table_running());
      capture_rows(before);
      // a section before the first: the road has seven
      insert_location(added, "L7", "Section 0", 0);
      actions.post([&] {
        capture_rows(grown);
        // one of the others deleted: six again
        kernel::qItem* doomed = section(1) == original ? section(2) : section(1);
        edit([&] { ASSERT_TRUE(store->delete_item(*doomed)); });
        actions.post([&] {
          capture_rows(shrunk);
          post_list_keys({VK_HOME, VK_RETURN});
        });
      });
    });
  });
  click(button);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(before.names, (std::vector<std::string>{"Section 1", "Section 6"}));
  EXPECT_EQ(before.current, 1);
  EXPECT_EQ(grown.names, (std::vector<std::string>{"Section 0", "Section 1", "Section 6"}));
  EXPECT_EQ(grown.current, 2);  // still Section 6
  EXPECT_EQ(shrunk.names, (std::vector<std::string>{"Section 0", "Section 6"}));
  EXPECT_EQ(shrunk.current, 1);
  // the section that joined is taken
  EXPECT_EQ(location(), added);
  EXPECT_EQ(undos(), undos_before + 3);
  thread->undo();
  EXPECT_EQ(location(), original);
}

// A combo whose list expression gives a tree definition of the road's
// locations: its drop-down is a table of that presentation, with the
// combo's columns, its main column's width kept across openings.
class Presentation_popup_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    edit([&] {
      kernel::qItem* tree = store->create_item(*store->GetEntityType(kernel::tree_definition_type_name), "RoadTree");
      ASSERT_NE(tree, nullptr);
      store->set_property(*tree, "Root", kernel::Property_value(store->GetQItem("Road")->GetId()));
      store->set_property(*tree, "Collection", kernel::Property_value(std::string("Locations")));
      store->set_property(*tree, "Definition", kernel::Property_value(std::string()));
    });
    ASSERT_NO_FATAL_FAILURE(open_list_presentation("n", "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                                   "column COMBOBOX \"Location\" 2500\nexpr 1 1 \"self.Location\"\n"
                                   "expr 1 21 \"RoadTree\"\nexpr 1 23 \"Name; From; To\"\n"
                                   "column COMBOBOX \"Or none\" 2500\nexpr 1 1 \"self.Location\"\n"
                                   "expr 1 21 \"RoadTree\"\nexpr 1 27 \"True\"\n"
                                   "collect Activity Activities\ngroup \"self.Name\"\n"));
  }
};

TEST_F(Presentation_popup_control, TheDropDownIsATableOfThePresentationAndTheChoiceIsOneUndoableChange) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const int from = original_position();
  ASSERT_GE(from, 0);
  const std::size_t undos_before = undos();
  Seen seen;
  look(seen);
  post_list_keys({VK_DOWN, VK_RETURN});
  click(button);
  EXPECT_TRUE(seen.running);
  EXPECT_TRUE(seen.visible);
  EXPECT_EQ(seen.open, 1);
  // its own columns and the road's six sections, starting at the cell's item
  EXPECT_EQ(seen.columns, 3);
  EXPECT_EQ(seen.title, "From");
  EXPECT_EQ(seen.rows, 6);
  EXPECT_EQ(seen.first, "Section 1");
  EXPECT_EQ(seen.current, from);
  // under the cell, as wide as the cell at least
  POINT corner{cell_rect(1, row).left, cell_rect(1, row).bottom};
  ::ClientToScreen(hwnd(), &corner);
  EXPECT_EQ(seen.at.left, corner.x);
  EXPECT_GE(seen.at.right - seen.at.left, std::max<LONG>(150, cell_rect(1, row).width()));
  // Down and Enter: the next section, one transaction
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_FALSE(::IsWindowVisible(list->hwnd()));
  EXPECT_EQ(location(), section(from + 2));
  EXPECT_EQ(undos(), undos_before + 1);
  viz_sensor_controller.on_idle();
  pump();
  paint();
  EXPECT_EQ(table().cell_text(1, row), section(from + 2)->GetName());
  thread->undo();
  EXPECT_EQ(location(), original);
}

TEST_F(Presentation_popup_control, EscapeOrAPressOutsideTakeNothingAClickOrTheKeysTakeARow) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  const std::size_t undos_before = undos();
  // Escape, and a press outside the list
  post_list_keys({VK_DOWN, VK_ESCAPE});
  click(button);
  EXPECT_EQ(location(), original);
  actions.post([this] { ::PostMessageA(hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2)); });
  click(button);
  EXPECT_EQ(location(), original);
  EXPECT_EQ(undos(), undos_before);
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  // a click on the fifth row takes Section 5 at once
  press_list_row(4);
  click(button);
  EXPECT_EQ(location(), section(5));
  EXPECT_EQ(undos(), undos_before + 1);
  // typing searches the main column: "Section 3" and Enter
  post_list_text("Section 3");
  post_list_keys({VK_RETURN});
  click(button);
  EXPECT_EQ(location(), section(3));
  // Ctrl+End and Enter: the last one
  actions.post([] { set_key(VK_CONTROL, true); });
  post_list_keys({VK_END});
  actions.post([] { set_key(VK_CONTROL, false); });
  post_list_keys({VK_RETURN});
  click(button);
  EXPECT_EQ(location(), section(6));
  EXPECT_EQ(undos(), undos_before + 3);
  thread->undo();
  thread->undo();
  thread->undo();
  EXPECT_EQ(location(), original);
}

// The list that allows none has the "<none>" row second; taking it empties
// the reference. Its columns are the names alone.
TEST_F(Presentation_popup_control, TheNoneRowOfAListThatAllowsItEmptiesTheReference) {
  const Vu_point button = button_of(2, sheet_hit::combo_button);
  const std::size_t undos_before = undos();
  Seen seen;
  actions.post([] { set_key(VK_CONTROL, true); });
  post_list_keys({VK_HOME});
  actions.post([] { set_key(VK_CONTROL, false); });
  post_list_keys({VK_DOWN});
  look_after(seen);
  post_list_keys({VK_RETURN});
  click(button);
  ASSERT_TRUE(seen.running);
  EXPECT_EQ(seen.columns, 1);
  EXPECT_EQ(seen.rows, 7);
  EXPECT_EQ(seen.current, 1);
  EXPECT_EQ(location(), nullptr);
  EXPECT_EQ(undos(), undos_before + 1);
  thread->undo();
  EXPECT_EQ(location(), original);
}

TEST_F(Presentation_popup_control, ALetterTypedOnTheCellOpensTheListSearchingFromIt) {
  make_current(1, row);
  post_list_text("ection 4");
  post_list_keys({VK_RETURN});
  type("S");
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(location(), section(4));
}

TEST_F(Presentation_popup_control, TheMainColumnsWidthIsKeptForTheNextOpeningAndCtrlForgetsIt) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  // first opening: the cell's width (at least 150); the main column widened by 40 pixels
  Seen first;
  look(first);
  widen_main_column(40);
  Seen widened;
  look_after(widened);
  post_list_keys({VK_ESCAPE});
  click(button);
  ASSERT_TRUE(first.running);
  const LONG first_width = first.at.right - first.at.left;
  EXPECT_EQ(first_width, std::clamp<LONG>(cell_rect(1, row).width(), 150, 370));
  EXPECT_GT(widened.main_width, first.main_width);
  // the second opening is wider and shows the main column as it was left
  Seen second;
  look(second);
  post_list_keys({VK_ESCAPE});
  click(button);
  ASSERT_TRUE(second.running);
  EXPECT_GT(second.at.right - second.at.left, first_width);
  EXPECT_LE(second.at.right - second.at.left, 370);
  EXPECT_NEAR(second.main_width, widened.main_width, 30);
  // Ctrl held while it opens: forgotten, the cell's width again
  Seen forgotten;
  look(forgotten);
  post_list_keys({VK_ESCAPE});
  set_key(VK_CONTROL, true);
  click(button);
  set_key(VK_CONTROL, false);
  ASSERT_TRUE(forgotten.running);
  EXPECT_EQ(forgotten.at.right - forgotten.at.left, first_width);
  EXPECT_EQ(location(), original);
}

// A list over a tree definition with two group levels: each section is a
// group row, inside it a group row again, inside that the section itself.
class Grouped_list_control : public Table_list_control {
protected:
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(Table_list_control::SetUp());
    edit([&] {
      kernel::qItem* tree = store->create_item(*store->GetEntityType(kernel::tree_definition_type_name), "RoadGroups");
      ASSERT_NE(tree, nullptr);
      store->set_property(*tree, "Root", kernel::Property_value(store->GetQItem("Road")->GetId()));
      store->set_property(*tree, "Collection", kernel::Property_value(std::string("Locations")));
      store->set_property(*tree, "Definition", kernel::Property_value(std::string("group self.Name\ngroup self.Name")));
    });
    ASSERT_NO_FATAL_FAILURE(open_list_presentation("g", "columns\ncolumn TREE \"Name\" 4000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                                   "column COMBOBOX \"Location\" 2500\nexpr 1 1 \"self.Location\"\n"
                                   "expr 1 21 \"RoadGroups\"\n"
                                   "collect Activity Activities\ngroup \"self.Name\"\n"));
  }
  struct Rows {
    bool running = false, searching = false;
    long rows = -1;              // the whole list
    long shown = -1, groups = -1;  // the rows in view, and the group rows among them
  };
  // Steps run one after another inside the list's loop, each once the
  // messages the one before posted are handled (a dialog's loop runs them too).
  void run_steps(std::vector<std::function<bool()>> steps) {
    m_steps = std::move(steps);
    actions.post([this] { step(0); });
    // A run that goes wrong still ends: any dialog left open is cancelled
    // and the list closed.
    s_list = list->hwnd();
    s_give_up = ::SetTimer(nullptr, 0, 60000, &Grouped_list_control::give_up);
  }
  void TearDown() override {
    if (s_give_up) ::KillTimer(nullptr, s_give_up);
    s_give_up = 0;
    Table_list_control::TearDown();
  }
  static void CALLBACK give_up(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    s_give_up = 0;
    ADD_FAILURE() << "the steps did not end";
    ::EnumThreadWindows(::GetCurrentThreadId(), cancel_dialog, 0);
    ::PostMessageA(s_list, WM_KEYDOWN, VK_ESCAPE, 0);
  }
  static BOOL CALLBACK cancel_dialog(HWND hwnd, LPARAM) {
    char name[32]{};
    ::GetClassNameA(hwnd, name, sizeof name);
    if (std::string(name) == "#32770") ::PostMessageA(hwnd, WM_COMMAND, IDCANCEL, 0);
    return TRUE;
  }
  static inline HWND s_list = nullptr;
  static inline UINT_PTR s_give_up = 0;
  void step(std::size_t n, int tries = 1500) {
    if (n >= m_steps.size()) return;
    // A step that finds nothing to act on yet is tried again from a timer:
    // a modal dialog shows only once its loop finds the queue empty, which
    // posted retries would never let happen.
    if (!m_steps[n]() && tries > 0) {
      s_retry = [this, n, tries] { step(n, tries - 1); };
      ::SetTimer(nullptr, 0, 10, &Grouped_list_control::retry);
      return;
    }
    after_hops(8, [this, n] { step(n + 1); });
  }
  static void CALLBACK retry(HWND, UINT, UINT_PTR id, DWORD) {
    ::KillTimer(nullptr, id);
    std::function<void()> again = std::move(s_retry);
    s_retry = nullptr;
    if (again) again();
  }
  static inline std::function<void()> s_retry;
  void after_hops(int hops, std::function<void()> action) {
    if (hops == 0) {
      action();
      return;
    }
    actions.post([this, hops, action] { after_hops(hops - 1, action); });
  }
  std::function<bool()> count_rows(Rows& out) {
    return [this, &out] {
      Spreadsheet_table& t = list_table().frame().table();
      out.running = list->is_table_running();
      out.searching = t.searching();
      out.rows = t.total_rows();
      out.shown = t.rows().row_count();
      out.groups = 0;
      for (int r = 0; r < out.shown; ++r)
        if (t.presenter()->row(r).item.is_group_entry()) ++out.groups;
      return true;
    };
  }
  // The key with Ctrl held, posted to the list; Ctrl goes up at the next step.
  std::function<bool()> ctrl_key(WPARAM key) {
    return [this, key] {
      set_key(VK_CONTROL, true);
      ::PostMessageA(list->hwnd(), WM_KEYDOWN, key, 0);
      return true;
    };
  }
  static std::function<bool()> ctrl_up() {
    return [] {
      set_key(VK_CONTROL, false);
      return true;
    };
  }
  // The level dialog shown by then: `text` typed and the button pressed.
  static std::function<bool()> answer_level(const char* text, int button, bool& seen) {
    return [text, button, &seen] {
      set_key(VK_CONTROL, false);
      HWND dialog = nullptr;
      ::EnumThreadWindows(::GetCurrentThreadId(), find_shown_dialog, reinterpret_cast<LPARAM>(&dialog));
      if (!dialog) return false;
      seen = true;
      ::SetDlgItemTextA(dialog, IDC_EXPAND_LEVEL, text);
      ::PostMessageA(dialog, WM_COMMAND, static_cast<WPARAM>(button), 0);
      return true;
    };
  }

private:
  std::vector<std::function<bool()>> m_steps;
};

TEST_F(Grouped_list_control, CtrlMinusClosesCtrlPlusOpensAndCtrlLOpensTheGroupsToTheLevelAsked) {
  const Vu_point button = button_of(1, sheet_hit::combo_button);
  constexpr long sections = 6;
  Rows open, closed, reopened, cancelled, level_two;
  bool asked_cancel = false, asked_two = false;
  run_steps({
      count_rows(open),
      ctrl_key(VK_OEM_MINUS), ctrl_up(), count_rows(closed),
      ctrl_key(VK_OEM_PLUS), ctrl_up(), count_rows(reopened),
      ctrl_key(VK_OEM_MINUS), ctrl_up(),
      // a cancelled dialog changes nothing, and the letter starts no search
      ctrl_key('L'), answer_level("2", IDCANCEL, asked_cancel), count_rows(cancelled),
      ctrl_key('L'), answer_level("2", IDOK, asked_two), count_rows(level_two),
      [this] { return ::PostMessageA(list->hwnd(), WM_KEYDOWN, VK_ESCAPE, 0) != FALSE; },
  });
  click(button);
  // level 1 is the sections' groups alone, level 2 the groups inside them too
  const struct {
    const char* when;
    const Rows& seen;
    long rows;
    bool only_groups;
  } cases[] = {
      {"opened", open, 3 * sections, false},
      {"Ctrl+minus", closed, sections, true},
      {"Ctrl+plus", reopened, 3 * sections, false},
      {"Ctrl+L cancelled", cancelled, sections, true},
      {"Ctrl+L to level 2", level_two, 2 * sections, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.when);
    EXPECT_TRUE(c.seen.running);
    EXPECT_FALSE(c.seen.searching);
    EXPECT_EQ(c.seen.rows, c.rows);
    ASSERT_GT(c.seen.shown, 0);
    if (c.only_groups) {
      EXPECT_EQ(c.seen.shown, c.rows);
      EXPECT_EQ(c.seen.groups, c.seen.shown);
    } else {
      EXPECT_LT(c.seen.groups, c.seen.shown);
    }
  }
  EXPECT_TRUE(asked_cancel);
  EXPECT_TRUE(asked_two);
  // the keys chose nothing: the list closed by Escape
  EXPECT_EQ(Open_combo_frame::open_count(), 0);
  EXPECT_EQ(location(), original);
}

// --- files dropped from the shell ---

// A drop handle as the shell makes it: wide paths, each ended, then an end.
HGLOBAL drop_handle(POINT at, const std::vector<std::wstring>& paths) {
  std::size_t chars = 1;
  for (const auto& p : paths) chars += p.size() + 1;
  HGLOBAL memory = ::GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* files = static_cast<DROPFILES*>(::GlobalLock(memory));
  files->pFiles = sizeof(DROPFILES);
  files->pt = at;
  files->fWide = TRUE;
  auto* out = reinterpret_cast<wchar_t*>(files + 1);
  for (const auto& p : paths) {
    std::copy(p.begin(), p.end(), out);
    out += p.size() + 1;
  }
  ::GlobalUnlock(memory);
  return memory;
}

// The procedure is a module item of the project that no call has loaded yet:
// the first drop loads it. The machine's choice is the row's item as well.
TEST_F(Input_control, DroppedFilesRunTheDropProcedureOncePerFileWithTheRowsItemAndThePathAsValues) {
  const std::string source =
      "Sub OnDrop(chosen, path)\n"
      "  Dropped = Dropped & path & \"|\"\n"
      "  If chosen Is Nothing Then\n"
      "    Choices = Choices & \"-|\"\n"
      "  Else\n"
      "    Choices = Choices & chosen.Name & \"|\"\n"
      "  End If\n"
      "  If choice Is Nothing Then\n"
      "    Given = Given & \"-|\"\n"
      "  Else\n"
      "    Given = Given & choice.Name & \"|\"\n"
      "  End If\n"
      "End Sub\n";
  edit([&] {
    kernel::qItem* module = store->create_item(*store->GetEntityType("sysModule"), "DropModule");
    store->set_property(*module, "Source", kernel::Property_value(source));
  });
  ASSERT_FALSE(basic->interpreter().runtime().find_module("DropModule"));
  Spreadsheet_control dropping;
  dropping.set_drop_files_procedure("OnDrop");
  const RECT rc{0, 0, 600, 400};
  ASSERT_TRUE(dropping.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(parent.hwnd), 101));
  dropping.frame().table().set_store_server(&server);
  dropping.frame().table().set_interpreter(&basic->interpreter());
  ASSERT_TRUE(dropping.frame().open_presentation(library, *store, "Activities by location", store->GetQItem("Road")));
  pump();
  const int a = activity_row();
  ASSERT_GE(a, 0);
  const std::string name = item_at(a)->get_property_str("Name");
  const Vu_point on_row = sheet_test::centre(cell_rect(1, a));
  int group = -1;
  for (int r = 0; r < table().presenter()->visible_rows() && group < 0; ++r)
    if (table().presenter()->row(r).item.is_group_entry()) group = r;
  ASSERT_GE(group, 0);
  const Vu_point on_group = sheet_test::centre(cell_rect(1, group));
  // a quote, a line break and a parenthesis in a name stay text; a long,
  // non-ANSI path comes whole
  const std::wstring odd = L"C:\\t\\a\") : Kill \"x\u00e9\u4e2d.txt";
  const std::wstring long_path = L"C:\\" + std::wstring(300, L'd') + L"\\f.txt";
  const std::string odd_utf8 = "C:\\t\\a\") : Kill \"x\xc3\xa9\xe4\xb8\xad.txt";
  const std::string long_utf8 = "C:\\" + std::string(300, 'd') + "\\f.txt";
  struct Case {
    const char* name;
    POINT at;
    std::vector<std::wstring> paths;
    std::string dropped, choices;
  } cases[] = {
      {"three on a row",
       {on_row.x, on_row.y},
       {L"C:\\a.txt", L"C:\\b.txt", L"C:\\c.txt"},
       "C:\\a.txt|C:\\b.txt|C:\\c.txt|",
       name + "|" + name + "|" + name + "|"},
      {"one on the header", {on_row.x, 2}, {L"C:\\h.txt"}, "C:\\h.txt|", "-|"},
      {"two on a group row", {on_group.x, on_group.y}, {L"C:\\g.txt", L"C:\\i.txt"}, "C:\\g.txt|C:\\i.txt|", "-|-|"},
      {"odd and long paths",
       {on_row.x, on_row.y},
       {odd, long_path},
       odd_utf8 + "|" + long_utf8 + "|",
       name + "|" + name + "|"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    basic->interpreter().runtime().set_variable("Dropped", basic_value::from_string(""));
    basic->interpreter().runtime().set_variable("Choices", basic_value::from_string(""));
    basic->interpreter().runtime().set_variable("Given", basic_value::from_string(""));
    ::SendMessageA(dropping.m_hWnd, WM_DROPFILES, reinterpret_cast<WPARAM>(drop_handle(c.at, c.paths)), 0);
    EXPECT_EQ(basic->interpreter().GetValue("Dropped").to_string(), c.dropped);
    EXPECT_EQ(basic->interpreter().GetValue("Choices").to_string(), c.choices);
    EXPECT_EQ(basic->interpreter().GetValue("Given").to_string(), c.choices);
  }
  dropping.frame().close_presentation();
}

}  // namespace


// Delete in the setup dialog's column list removes the chosen column and F3
// adds a text column after it; OK shows them in the table, Cancel drops them.
TEST_F(Input_control, SetupDeleteAndF3InTheColumnListRemoveAndAddColumns) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto key_in_list = [](HWND dialog, WPARAM key) {
    HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
    ::SetFocus(list);
    ::PostMessageA(list, WM_KEYDOWN, key, 1);
    ::PostMessageA(list, WM_KEYUP, key, 0xC0000001);
    pump();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  std::vector<std::string> after_delete, after_add;
  const auto edit = [&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    key_in_list(dialog, VK_DELETE);
    after_delete = list_items(dialog);
    key_in_list(dialog, VK_F3);
    after_add = list_items(dialog);
  };
  setup([&](HWND dialog) {
    edit(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(after_delete, (std::vector<std::string>{"Name", "Finish", "Duration"}));
  EXPECT_EQ(after_add, (std::vector<std::string>{"Name", "Finish", "C2", "Duration"}));
  EXPECT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  setup([&](HWND dialog) {
    edit(dialog);
    press(dialog, IDOK);
  });
  EXPECT_EQ(first_line(), "Name\tFinish\tC2\tDuration\t");
}

// The column templates: "<" and "<<" copy the chosen and every column into
// them (a caption once), ">" puts the chosen template back after the chosen
// column; cancel keeps neither, OK both, and the table shows the column.
TEST_F(Input_control, SetupCopiesColumnsIntoTheTemplatesAndPutsATemplateBackAsAColumn) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto setup = [&](std::function<void(HWND)> act) {
    g_on_dialog = std::move(act);
    const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
    ::KillTimer(nullptr, timer);
    pump();
    paint();
  };
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto templates = [](HWND dialog) {
    HWND list = ::GetDlgItem(dialog, IDC_TEMPLATE_LIST);
    std::vector<std::string> out;
    const auto n = static_cast<int>(::SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[128]{};
      ::SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  const auto key_in_list = [](HWND dialog, WPARAM key) {
    HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
    ::SetFocus(list);
    ::PostMessageA(list, WM_KEYDOWN, key, 1);
    ::PostMessageA(list, WM_KEYUP, key, 0xC0000001);
    pump();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  struct Seen {
    std::vector<std::string> at_open, one, all, columns, again, templates_again;
  } seen;
  std::string window_class;
  const auto copy = [&](HWND dialog) {
    char name[32]{};
    ::GetClassNameA(dialog, name, sizeof name);
    window_class = name;
    seen.at_open = templates(dialog);
    choose(dialog, IDC_COLUMN_LIST, 1);
    press(dialog, IDC_TEMPLATE_COPY);
    press(dialog, IDC_TEMPLATE_COPY);  // once only
    seen.one = templates(dialog);
    press(dialog, IDC_TEMPLATE_COPY_ALL);
    seen.all = templates(dialog);
  };
  setup([&](HWND dialog) {
    copy(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(window_class, "ColumnEditorDialog");
  EXPECT_TRUE(seen.at_open.empty());
  EXPECT_EQ(seen.one, (std::vector<std::string>{"Start"}));
  EXPECT_EQ(seen.all, (std::vector<std::string>{"Duration", "Finish", "Name", "Start"}));
  setup([&](HWND dialog) {
    seen.again = templates(dialog);
    copy(dialog);
    // "Duration" taken out, then put back after "Name" from the templates
    choose(dialog, IDC_COLUMN_LIST, 3);
    key_in_list(dialog, VK_DELETE);
    choose(dialog, IDC_COLUMN_LIST, 0);
    choose(dialog, IDC_TEMPLATE_LIST, 0);
    press(dialog, IDC_TEMPLATE_ADD);
    seen.columns = list_items(dialog);
    press(dialog, IDOK);
  });
  EXPECT_TRUE(seen.again.empty());  // the cancelled copies left no trace
  EXPECT_EQ(seen.columns, (std::vector<std::string>{"Name", "Duration", "Start", "Finish"}));
  EXPECT_EQ(first_line(), "Name\tDuration\tStart\tFinish\t");
  setup([&](HWND dialog) {
    seen.templates_again = templates(dialog);
    press(dialog, IDCANCEL);
  });
  EXPECT_EQ(seen.templates_again, (std::vector<std::string>{"Duration", "Finish", "Name", "Start"}));
}

// A double click on a yes/no property writes the other value; on a text
// property it changes nothing; cancel drops the toggles.
TEST_F(Input_control, SetupTogglesAYesNoPropertyOnADoubleClickAndLeavesOtherRows) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto double_click = [](HWND dialog, int row) {
    choose(dialog, IDC_PROPERTY_LIST, row);
    ::SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDC_PROPERTY_LIST, LBN_DBLCLK),
                   reinterpret_cast<LPARAM>(::GetDlgItem(dialog, IDC_PROPERTY_LIST)));
    pump();
  };
  ASSERT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
  struct Seen {
    std::vector<std::string> hidden, after_caption, shown_again;
    std::string header_before, header_after;
  } seen;
  g_on_dialog = [&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    double_click(dialog, property_row(dialog, "Visible"));
    seen.hidden = list_items(dialog);
    double_click(dialog, property_row(dialog, "Caption"));
    seen.after_caption = list_items(dialog);
    double_click(dialog, property_row(dialog, "Visible"));
    seen.shown_again = list_items(dialog);
    press(dialog, IDC_SHOW_SETTINGS);
    seen.header_before = property_list_text(dialog, "Hide header");
    double_click(dialog, property_row(dialog, "Hide header"));
    seen.header_after = property_list_text(dialog, "Hide header");
    press(dialog, IDCANCEL);
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);
  ::KillTimer(nullptr, timer);
  pump();
  EXPECT_EQ(seen.hidden, (std::vector<std::string>{"Name", "Start (hidden)", "Finish", "Duration"}));
  EXPECT_EQ(seen.after_caption, seen.hidden);
  EXPECT_EQ(seen.shown_again, (std::vector<std::string>{"Name", "Start", "Finish", "Duration"}));
  EXPECT_EQ(seen.header_before, "Hide header\tNo");
  EXPECT_EQ(seen.header_after, "Hide header\tYes");
  EXPECT_EQ(first_line(), "Name\tStart\tFinish\tDuration\t");
}

// The value box of an enumerated property offers its names: a column's
// "Type" lists the cell types, a name picked there and Set shows in the
// property list; Escape in the column list cancels the dialog.
TEST_F(Input_control, SetupOffersTheNamesOfAnEnumeratedPropertyAndEscapeCancels) {
  const kavra_test::Clipboard_turn clipboard_turn;
  const auto first_line = [&] {
    ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::copy_as_text, 0);
    const std::string text = clipboard_text();
    return text.substr(0, text.find('\n'));
  };
  const auto choices = [](HWND dialog) {
    std::vector<std::string> out;
    const auto n = static_cast<int>(::SendDlgItemMessageA(dialog, IDC_PROPERTY_VALUE, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) {
      char text[64]{};
      ::SendDlgItemMessageA(dialog, IDC_PROPERTY_VALUE, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      out.emplace_back(text);
    }
    return out;
  };
  const std::string before = first_line();
  struct Seen {
    std::vector<std::string> types, width_choices;
    std::string type_row;
    bool closed = false;
  } seen;
  UINT_PTR late_timer = 0;
  g_on_dialog = [&](HWND dialog) {
    choose(dialog, IDC_COLUMN_LIST, 1);
    choose(dialog, IDC_PROPERTY_LIST, property_row(dialog, "Width"));
    seen.width_choices = choices(dialog);
    choose(dialog, IDC_PROPERTY_LIST, property_row(dialog, "Type"));
    seen.types = choices(dialog);
    const auto date = ::SendDlgItemMessageA(dialog, IDC_PROPERTY_VALUE, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>("DATE"));
    ::SendDlgItemMessageA(dialog, IDC_PROPERTY_VALUE, CB_SETCURSEL, static_cast<WPARAM>(date), 0);
    press(dialog, IDC_PROPERTY_SET);
    seen.type_row = property_list_text(dialog, "Type");
    HWND list = ::GetDlgItem(dialog, IDC_COLUMN_LIST);
    ::SetFocus(list);
    ::PostMessageA(list, WM_KEYDOWN, VK_ESCAPE, 1);
    ::PostMessageA(list, WM_KEYUP, VK_ESCAPE, 0xC0000001);
    // should Escape not end it, the dialog is closed after a while all the same
    g_on_dialog = [&](HWND late) {
      seen.closed = false;
      press(late, IDCANCEL);
    };
    seen.closed = true;
    late_timer = ::SetTimer(nullptr, 0, 2000, &act_on_dialog);
  };
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, &act_on_dialog);
  ::SendMessageA(hwnd(), WM_COMMAND, sheet_command::setup, 0);  // returns once Escape ended it
  ::KillTimer(nullptr, timer);
  if (late_timer) ::KillTimer(nullptr, late_timer);
  g_on_dialog = nullptr;
  EXPECT_TRUE(seen.closed) << "Escape did not end the dialog";
  pump();
  paint();
  EXPECT_TRUE(seen.width_choices.empty());
  ASSERT_EQ(seen.types.size(), 21u);
  EXPECT_EQ(seen.types.front(), "TEXT");
  EXPECT_EQ(seen.types.back(), "CONDITIONAL CIRCLE");
  EXPECT_EQ(seen.type_row, "Type\tDATE");
  EXPECT_EQ(first_line(), before);  // cancelled: the table as it was
}
