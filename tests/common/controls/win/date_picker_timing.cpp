// Opening the pop-up pickers under Wine: each run shows one (the date picker
// on a date, its calendar or the clock of a time-only picker; the colour
// picker on a colour, its swatches or, after a posted click on "MORE (RGB)",
// its palette panel), lets it paint and ends it with a posted Escape, as a
// user's drop-down and cancel would.
#include <windows.h>

#include <cstdio>

#include "common/controls/colour_picker_rules.h"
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
  Color_ctrl colours;
  if (!owner || !dates.Create(owner) || !times.Create(owner, Calendar_ctrl::time_only) || !colours.create(owner)) {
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
  const frame_timing::Result swatches = frame_timing::run("open, paint, close: colour swatches", [&] {
    ::PostMessageA(colours.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    colours.show({100, 120}, RGB(0x32, 0xCD, 0x9B));
  });
  // the palette panel painted into a bitmap of the picker's size once the click has turned it on
  HDC screen = ::GetDC(owner);
  HDC memory = ::CreateCompatibleDC(screen);
  HBITMAP bitmap = ::CreateCompatibleBitmap(screen, Color_ctrl::width(), Color_ctrl::height());
  HGDIOBJ old = ::SelectObject(memory, bitmap);
  const auto& more = colour_picker::more_button;
  const frame_timing::Result palette = frame_timing::run("open, paint, close: colour palette", [&] {
    ::PostMessageA(colours.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(more.left + 5, more.top + 5));
    ::PostMessageA(colours.hwnd(), WM_PRINTCLIENT, reinterpret_cast<WPARAM>(memory), PRF_CLIENT);
    ::PostMessageA(colours.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    colours.show({100, 120}, RGB(0x32, 0xCD, 0x9B));
  });
  const bool palette_shown = ::GetPixel(memory, colour_picker::field.left, colour_picker::field.top) == RGB(255, 0, 0);
  ::SelectObject(memory, old);
  ::DeleteObject(bitmap);
  ::DeleteDC(memory);
  ::ReleaseDC(owner, screen);
  ::DestroyWindow(owner);
  if (!palette_shown) {
    std::fprintf(stderr, "the palette panel was not painted\n");
    return 1;
  }
  // the budget of a picker's opening
  return calendar.mean_ms < 30 && clock.mean_ms < 30 && swatches.mean_ms < 30 && palette.mean_ms < 30 ? 0 : 2;
}
