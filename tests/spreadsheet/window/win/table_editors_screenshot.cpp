// Pictures of the sample's activity table on a real display (Wine's x11
// driver under a virtual X server): one with the in-place editor open on a
// name, one with the calendar of a date cell open. Each is read back from
// the screen, written as a PNG into the folder named by the first argument
// and checked in a few regions. Exit status 0 when both pictures hold what
// they should, 1 otherwise; the result also goes into "table-editors.txt"
// there ("ok", or a line per failed check).
#include <windows.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/screen_shot.h"

#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "support/main_store_thread.h"
#include "support/message_pump.h"
#include "platform/kernel/tree_data/sample_project.h"

namespace {

constexpr int width = 900, height = 520;

using win_test::pump;
using screen_shot::Shot;
using screen_shot::dark;
using screen_shot::save;
using screen_shot::share;
using screen_shot::take;

// Pumps for a while, so that what was drawn reaches the display.
void settle(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (static_cast<LONG>(until - ::GetTickCount()) > 0) {
    pump();
    ::Sleep(20);
  }
}


int failures = 0;
std::string g_report;
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "picture check failed: %s\n", what);
  g_report += std::string("failed: ") + what + "\n";
  ++failures;
}

// Taken while the calendar's own loop runs, from a thread timer.
struct Calendar_shot {
  Spreadsheet_control* control = nullptr;
  RECT window{};
  std::string path;
  bool taken = false;
} g_calendar;

void CALLBACK shoot_calendar(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  Calendar_ctrl* calendar = g_calendar.control->calendar_popup();
  settle(600);
  const Shot shot = take(g_calendar.window);
  g_calendar.taken = save(shot, g_calendar.path);
  RECT popup{};
  ::GetWindowRect(calendar->hwnd(), &popup);
  ::OffsetRect(&popup, -g_calendar.window.left, -g_calendar.window.top);
  check(calendar->is_running() && ::IsWindowVisible(calendar->hwnd()), "the calendar is open");
  // its shaded grey face, the weekend's red and the dark numbers show on the display
  check(popup.right - popup.left == Calendar_ctrl::GetWidth(), "the calendar's scaled width");
  const auto grey = [](COLORREF c) {
    return GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c) && GetRValue(c) >= 225;
  };
  check(share(shot, popup, grey) > 50, "the calendar's shaded face");
  const Calendar_layout& face = Calendar_layout::scaled();
  const RECT weekend{popup.left + face.weekdays[5].left, popup.top + face.weekdays[5].top,
                     popup.left + face.weekdays[6].right, popup.top + face.weekdays[6].bottom};
  check(share(shot, weekend, [](COLORREF c) { return GetRValue(c) > 150 && GetGValue(c) < 90 && GetBValue(c) < 90; }) >
            3,
        "the calendar's weekend days");
  check(share(shot, popup, [](COLORREF c) { return GetRValue(c) + GetGValue(c) + GetBValue(c) < 150; }) > 0,
        "the calendar's numbers");
  ::PostMessageA(calendar->hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
}

struct Colours_shot {
  Spreadsheet_control* control = nullptr;
  RECT window{};
  std::string path;
  bool taken = false;
} g_colours;

void CALLBACK shoot_colours(HWND, UINT, UINT_PTR id, DWORD) {
  ::KillTimer(nullptr, id);
  Color_ctrl* picker = g_colours.control->color_popup();
  settle(600);
  const Shot shot = take(g_colours.window);
  g_colours.taken = save(shot, g_colours.path);
  RECT popup{};
  ::GetWindowRect(picker->hwnd(), &popup);
  ::OffsetRect(&popup, -g_colours.window.left, -g_colours.window.top);
  check(picker->is_running() && ::IsWindowVisible(picker->hwnd()), "the colour picker is open");
  // its swatches show on the display: pure red in the red swatch's place
  int red = 0;
  for (int i = 0; i < static_cast<int>(Color_ctrl::palette.size()); ++i)
    if (Color_ctrl::palette[static_cast<std::size_t>(i)] == RGB(255, 0, 0)) red = i;
  RECT swatch = Color_ctrl::swatch_rect(red);
  ::MapWindowPoints(picker->hwnd(), nullptr, reinterpret_cast<POINT*>(&swatch), 2);
  ::OffsetRect(&swatch, -g_colours.window.left, -g_colours.window.top);
  check(share(shot, swatch, [](COLORREF c) { return c == RGB(255, 0, 0); }) > 90, "the colour picker's red swatch");
  ::PostMessageA(picker->hwnd(), WM_KEYDOWN, VK_ESCAPE, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : ".";
  std::filesystem::create_directories(folder);
  std::string error;
  auto store = kernel_test::load_sample_project(error);
  if (!store) {
    std::fprintf(stderr, "no project: %s\n", error.c_str());
    return 1;
  }
  kernel::Presentation_library library;
  if (!library.add_stored("shot",
                          "columns\ncolumn TREE \"Name\" 5000\nexpr 0 1 \"=group\"\nexpr 1 1 \"self.Name\"\n"
                          "column DATE \"Start\" 2500\nexpr 1 1 \"self.Start\"\n"
                          "column DATE \"Finish\" 2500\nexpr 1 1 \"self.Finish\"\n"
                          "column COLOR \"Colour\" 1500\nexpr 1 1 \"self.Color\"\n"
                          "column TEXT \"Duration\" 2000\nexpr 1 1 \"self.Duration\"\n"
                          "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                          error)) {
    std::fprintf(stderr, "no presentation: %s\n", error.c_str());
    return 1;
  }
  // the cells' values come typed from their Basic sensors, as in the program
  kernel::Store_server server;
  kernel_test::serve_on_this_thread(server, *store);
  Basic_sensor_evaluator basic(*store);
  viz_sensor_controller.set_evaluator(&basic);
  viz_sensor_controller.attach(&server);
  HWND top = ::CreateWindowExA(0, "STATIC", "Activity table", WS_POPUP | WS_VISIBLE | WS_BORDER, 40, 40, width, height,
                               nullptr, nullptr, ::GetModuleHandleA(nullptr), nullptr);
  Spreadsheet_control control;
  const RECT rc{0, 0, width - 2, height - 2};
  if (!top || !control.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rc, CWnd::FromHandle(top), 100)) {
    std::fprintf(stderr, "no window\n");
    return 1;
  }
  Spreadsheet_frame& frame = control.frame();
  frame.table().set_store_server(&server, &viz_sensor_controller);
  frame.table().set_interpreter(&basic.interpreter());
  if (!frame.open_presentation(library, *store, "shot", store->GetQItem("Road"))) return 1;
  ::SetForegroundWindow(top);
  ::SetFocus(control.m_hWnd);
  settle(300);
  RECT window{};
  ::GetWindowRect(top, &window);

  // the first activity's row; its name in the editor
  int row = -1;
  for (int r = 0; r < frame.table().rows().row_count() && row < 0; ++r)
    if (!frame.table().presenter()->row(r).item.is_group_entry()) row = r;
  if (row < 0) return 1;
  const auto cell_centre = [&](int column) {
    const Vu_rect r = frame.cell_client_rect(column, row);
    return MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  ::SendMessageA(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, cell_centre(1));
  ::SendMessageA(control.m_hWnd, WM_LBUTTONUP, 0, cell_centre(1));
  ::SendMessageA(control.m_hWnd, WM_KEYDOWN, VK_LEFT, 0);  // to the name
  ::SendMessageA(control.m_hWnd, WM_KEYDOWN, VK_F2, 0);
  ::SendMessageA(control.m_hWnd, WM_KEYDOWN, VK_END, 0);
  for (const char c : std::string(" (edited)")) ::SendMessageA(control.m_hWnd, WM_CHAR, static_cast<WPARAM>(c), 0);
  settle(600);
  check(frame.edit() != nullptr, "the editor is open");
  const Vu_rect editor = frame.editor_rect();
  const Shot editing = take(window);
  check(save(editing, folder + "/table-editor.png"), "the editor's picture is written");
  // the editor's white field with its text over the cell
  POINT origin{0, 0};
  ::MapWindowPoints(control.m_hWnd, top, &origin, 1);
  const LONG ox = origin.x + 1, oy = origin.y + 1;  // inside the border
  const RECT field{editor.left + ox, editor.top + oy, editor.right + ox, editor.bottom + oy};
  check(share(editing, field, [](COLORREF c) { return c == RGB(255, 255, 255); }) > 40, "the editor's white field");
  check(share(editing, field, dark) > 1, "the editor's text");
  ::SendMessageA(control.m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
  settle(200);

  // Space on the date cell opens its calendar; the picture is taken inside its loop
  ::SendMessageA(control.m_hWnd, WM_KEYDOWN, VK_RIGHT, 0);
  settle(200);
  g_calendar = {&control, window, folder + "/table-date-popup.png", false};
  if (!control.calendar_popup()) return 1;
  ::SetTimer(nullptr, 0, 200, &shoot_calendar);
  ::SendMessageA(control.m_hWnd, WM_CHAR, ' ', 0);
  check(g_calendar.taken, "the calendar's picture is written");
  check(!control.calendar_popup()->is_running(), "Escape closed the calendar");
  // the calendar opened on the cell's own month
  const vq_date shown = control.calendar_popup()->GetDate();
  check(shown.GetYear() == 2024 && shown.GetMonth() == 3, "the calendar shows the cell's month");

  // the colour cell's button opens the colour picker
  ::SendMessageA(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, cell_centre(3));
  ::SendMessageA(control.m_hWnd, WM_LBUTTONUP, 0, cell_centre(3));
  settle(200);
  const Vu_rect colour_cell = frame.cell_client_rect(3, row);
  LPARAM button = 0;
  for (int x = colour_cell.right - 1; x > colour_cell.left && !button; --x) {
    Sheet_cell_ref hit;
    Vu_rect hit_rect;
    const Vu_point p{x, (colour_cell.top + colour_cell.bottom) / 2};
    if (frame.hit_test(p, hit, hit_rect) == sheet_hit::color_button) button = MAKELPARAM(p.x, p.y);
  }
  check(button != 0, "the colour cell shows its button");
  g_colours = {&control, window, folder + "/table-colour-popup.png", false};
  if (!control.color_popup()) return 1;
  ::SetTimer(nullptr, 0, 200, &shoot_colours);
  ::SendMessageA(control.m_hWnd, WM_LBUTTONDOWN, MK_LBUTTON, button);
  ::SendMessageA(control.m_hWnd, WM_LBUTTONUP, 0, button);
  check(g_colours.taken, "the colour picker's picture is written");
  check(!control.color_popup()->is_running(), "Escape closed the colour picker");
  frame.close_presentation();
  ::DestroyWindow(top);
  viz_sensor_controller.attach(nullptr);
  viz_sensor_controller.set_evaluator(nullptr);
  kernel_test::stop_serving(server);
  // the result for the script that ran the program on the display
  if (failures == 0) g_report += "ok\n";
  if (FILE* f = std::fopen((folder + "/table-editors.txt").c_str(), "wb")) {
    std::fputs(g_report.c_str(), f);
    std::fclose(f);
  }
  return failures == 0 ? 0 : 1;
}
