// Opening the pop-up date picker under Wine: each run shows it on a date,
// lets it paint its face (the calendar, or the clock of a time-only picker)
// and ends it with a posted Escape, as a user's drop-down and cancel would.
#include <windows.h>

#include <cstdio>

#include "common/controls/win/popup_pickers.h"
#include "support/frame_timing.h"

int main() {
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "picker_timing_owner";
  ::RegisterClassA(&wc);
  HWND owner = ::CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 560,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  Calendar_ctrl dates, times;
  if (!owner || !dates.Create(owner) || !times.Create(owner, Calendar_ctrl::time_only)) {
    std::fprintf(stderr, "no picker\n");
    return 1;
  }
  const auto open = [](Calendar_ctrl& picker) {
    vq_date date(2024, 3, 4, 8, 30);
    ::PostMessageA(picker.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    picker.ShowAt({100, 120}, date, 20);
  };
  const frame_timing::Result calendar = frame_timing::run("open, paint, close: calendar", [&] { open(dates); });
  const frame_timing::Result clock = frame_timing::run("open, paint, close: clock face", [&] { open(times); });
  ::DestroyWindow(owner);
  // the budget of a picker's opening
  return calendar.mean_ms < 30 && clock.mean_ms < 30 ? 0 : 2;
}
