// Pictures of the hint balloon on a real display (Wine's x11 driver under a
// virtual X server): the tooltip that comes up when the pointer rests over a
// cell of the sample's activity table, and a lesson hint with its close
// button over the same table. Each is read back from the screen, written as a
// PNG into the folder named by the first argument and checked in a few
// regions. Exit status 0 when both pictures hold what they should, 1
// otherwise; the result also goes into "hint-pictures.txt" there ("ok", or a
// line per failed check).
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "support/screen_shot.h"

#include "assistance/asr_assistance_messages.h"
#include "assistance/centre/user_assistance_center.h"
#include "assistance/tooltip_manager.h"
#include "assistance/tray/win/animator_windows.h"
#include "assistance/tray/win/hint_windows.h"
#include "platform/kernel/binding/basic_sensor_evaluator.h"
#include "spreadsheet/window/win/spreadsheet_control.h"
#include "spreadsheet/window/table_tooltips.h"
#include "support/main_store_thread.h"
#include "platform/kernel/tree_data/sample_project.h"

namespace {

constexpr int width = 900, height = 520;

using namespace User_assistance;
using screen_shot::Shot;
using screen_shot::dark;
using screen_shot::save;
using screen_shot::share;
using screen_shot::take;

// Pumps as the program's loop does: a mouse move to another point closes the
// tooltips before it is dispatched; then the idle step opens the due ones.
void idle() {
  static POINT last{-1, -1};
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (msg.message == WM_MOUSEMOVE) {
      const POINT pt{static_cast<short>(LOWORD(msg.lParam)), static_cast<short>(HIWORD(msg.lParam))};
      if (pt.x != last.x || pt.y != last.y) tooltip_manager().close_all_tooltips();
      last = pt;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
  tooltip_manager().show_due_tooltips();
}

void settle(DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (static_cast<LONG>(until - ::GetTickCount()) > 0) {
    idle();
    ::Sleep(20);
  }
}

// The visible balloon of this process, or null.
HWND balloon() {
  struct Search {
    HWND found;
  } s{nullptr};
  ::EnumWindows(
      [](HWND w, LPARAM lp) -> BOOL {
        wchar_t text[64] = {};
        ::InternalGetWindowText(w, text, 64);
        DWORD pid = 0;
        ::GetWindowThreadProcessId(w, &pid);
        if (pid == ::GetCurrentProcessId() && std::wstring(text) == L"lesson_hint_frame" && ::IsWindowVisible(w)) {
          reinterpret_cast<Search*>(lp)->found = w;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&s));
  return s.found;
}

// Waits (pumping) until `done` holds, at most `ms`.
template <class Done>
bool wait_for(Done done, DWORD ms) {
  const DWORD until = ::GetTickCount() + ms;
  while (!done()) {
    if (static_cast<LONG>(until - ::GetTickCount()) <= 0) return false;
    idle();
    ::Sleep(20);
  }
  return true;
}

bool white(COLORREF c) { return c == RGB(255, 255, 255); }

std::string g_opened;
int failures = 0;
std::string g_report;
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "picture check failed: %s\n", what);
  g_report += std::string("failed: ") + what + "\n";
  ++failures;
}

// The picture of the table with the balloon over it, the balloon checked:
// its own pixels differ from the table's plain cells beneath and carry text.
void shoot_balloon(const RECT& window, const std::string& path, const char* what) {
  HWND w = balloon();
  RECT b{};
  ::GetWindowRect(w, &b);
  RECT area{}, joined{};
  ::UnionRect(&joined, &window, &b);
  const RECT screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
  ::IntersectRect(&area, &joined, &screen);
  const Shot shot = take(area);
  check(save(shot, path), what);
  ::OffsetRect(&b, -area.left, -area.top);
  // inside the region, away from the tail and the rounded corners
  const RECT body{b.left + 12, b.top + 8, b.right - 12, b.top + (b.bottom - b.top) / 2};
  check(share(shot, body, white) < 90, "the balloon's face is painted");
  check(share(shot, body, dark) > 1, "the balloon's text");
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
                          "column TEXT \"Duration\" 2000\nexpr 1 1 \"self.Duration\"\n"
                          "collect Activity Activities\ngroup \"self.Location.Name\"\n",
                          error)) {
    std::fprintf(stderr, "no presentation: %s\n", error.c_str());
    return 1;
  }
  kernel::Store_server server;
  kernel_test::serve_on_this_thread(server, *store);
  Basic_sensor_evaluator basic(*store);
  viz_sensor_controller.set_evaluator(&basic);
  viz_sensor_controller.attach(&server);

  // the animator thread with its windows, the tooltips opened through it
  User_assistance_center& centre = assistance_center();
  centre.set_window_poster(
      [](void* window, unsigned message) { ::PostMessageA(static_cast<HWND>(window), message, 0, 0); });
  centre.set_informer([](const std::string& text) { std::fprintf(stderr, "informer: %s\n", text.c_str()); });
  centre.set_animator_work(make_animator_windows);
  // the text each balloon is opened with, kept to check the one over the cell
  tooltip_manager().set_opener([](std::int32_t x, std::int32_t y, const std::string& text) {
    g_opened = text;
    return open_tooltip_balloon(x, y, text);
  });
  if (!start_assistance_threads(centre)) {
    std::fprintf(stderr, "no assistance threads\n");
    return 1;
  }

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
  settle(300);

  // The pointer rests on the first activity's start: its text comes up after
  // the pause. The display's pointer may not follow SetCursorPos, so the
  // window is moved to put the cell under the pointer where it is.
  int row = -1;
  for (int r = 0; r < frame.table().rows().row_count() && row < 0; ++r)
    if (!frame.table().presenter()->row(r).item.is_group_entry()) row = r;
  if (row < 0) return 1;
  const Vu_rect cell = frame.cell_client_rect(1, row);
  const POINT in_control{(cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2};
  POINT in_top = in_control;
  ::MapWindowPoints(control.m_hWnd, top, &in_top, 1);
  POINT pointer{};
  ::GetCursorPos(&pointer);
  ::SetWindowPos(top, nullptr, pointer.x - in_top.x - 1, pointer.y - in_top.y - 1, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  settle(300);
  // what the moves so far asked for goes; the rest below asks anew
  tooltip_manager().close_all_tooltips();
  check(wait_for([] { return balloon() == nullptr; }, 3000), "no balloon before the rest");
  g_opened.clear();
  RECT window{};
  ::GetWindowRect(top, &window);
  POINT rest = in_control;
  ::ClientToScreen(control.m_hWnd, &rest);
  ::SetCursorPos(rest.x, rest.y);
  ::GetCursorPos(&pointer);
  check(pointer.x == rest.x && pointer.y == rest.y, "the pointer is on the cell");
  const std::string tip = cell_tip_at(frame, in_control.x, in_control.y);
  std::fprintf(stderr, "tip '%s'\n", tip.c_str());
  check(tip == "04.03.2024", "the tip is the cell's text as shown");
  ::PostMessageA(control.m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(in_control.x, in_control.y));
  check(wait_for([] { return balloon() != nullptr; }, 5000), "the tooltip comes up over the cell");
  check(g_opened == "04.03.2024", "the balloon carries the cell's text");
  if (HWND w = balloon()) {
    RECT b{};
    wait_for(
        [&] {
          ::GetWindowRect(w, &b);
          return b.bottom == rest.y || b.top == rest.y;
        },
        2000);
    check(b.bottom == rest.y || b.top == rest.y, "the tooltip's tail is on the pointer");
    // the animator thread paints the balloon; this thread's loop waits, as a
    // move seen now would close it
    ::Sleep(400);
    shoot_balloon(window, folder + "/table-tooltip.png", "the tooltip's picture is written");
  }
  tooltip_manager().close_all_tooltips();
  check(wait_for([] { return balloon() == nullptr; }, 3000), "moving on closes the tooltip");

  // A lesson hint over the table, with its close button and icon.
  auto job = std::make_shared<Lesson_hint_frame_job>(
      Tray_point{window.left + 520, window.top + 300}, "Step 2: the activity table",
      "Rest the pointer on a cell to read it whole; drag a row to move the activity.",
      hint_flag::close_button | hint_flag::body_highlight | hint_flag::icon, -1);
  check(centre.post_to_animator(make_asr_message<Asr_animation_job_message>(asr_code::show_hint, job), "show_hint"),
        "the hint is asked for");
  check(wait_for([] { return balloon() != nullptr; }, 5000), "the hint balloon shows");
  if (balloon()) {
    settle(400);
    shoot_balloon(window, folder + "/table-hint-balloon.png", "the hint balloon's picture is written");
  }
  centre.post_to_animator(make_asr_message<Asr_animation_job_message>(asr_code::close_hint, job), "close_hint");
  check(wait_for([] { return balloon() == nullptr; }, 3000), "the hint balloon closes");

  tooltip_manager().set_opener({});
  check(centre.stop_threads(std::chrono::seconds(5)), "the assistance threads stop");
  centre.set_animator_work({});
  frame.close_presentation();
  ::DestroyWindow(top);
  viz_sensor_controller.attach(nullptr);
  viz_sensor_controller.set_evaluator(nullptr);
  kernel_test::stop_serving(server);
  if (failures == 0) g_report += "ok\n";
  if (FILE* f = std::fopen((folder + "/hint-pictures.txt").c_str(), "wb")) {
    std::fputs(g_report.c_str(), f);
    std::fclose(f);
  }
  return failures == 0 ? 0 : 1;
}
