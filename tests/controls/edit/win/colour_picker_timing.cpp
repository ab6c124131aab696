// Opening the pop-up colour picker with its sensorless component boxes under
// Wine: each run shows it on a colour, lets it paint (the boxes too), and
// ends it with a posted Escape; a second series opens the red box's editor
// by a posted click first, as a user's drop-down, click and cancel would.
#include <windows.h>

#include <cstdio>

#include "common/controls/colour_picker_rules.h"
#include "common/controls/win/popup_pickers.h"
#include "controls/edit/win/edit_box_sensorless.h"
#include "support/frame_timing.h"

int main() {
  install_colour_component_boxes();
  WNDCLASSA wc{};
  wc.lpfnWndProc = ::DefWindowProcA;
  wc.hInstance = ::GetModuleHandleA(nullptr);
  wc.lpszClassName = "colour_timing_owner";
  ::RegisterClassA(&wc);
  HWND owner = ::CreateWindowExA(0, wc.lpszClassName, "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 700, 560,
                                 nullptr, nullptr, wc.hInstance, nullptr);
  Color_ctrl colours;
  if (!owner || !colours.create(owner) || !colours.box_window(0)) {
    std::fprintf(stderr, "no picker or no boxes\n");
    return 1;
  }
  const frame_timing::Result swatches = frame_timing::run("open, paint, close: colour picker with boxes", [&] {
    ::PostMessageA(colours.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    colours.show({100, 120}, RGB(0x32, 0xCD, 0x9B));
  });
  const auto& red = colour_picker::component_boxes[0];
  bool edited = true;
  const frame_timing::Result box = frame_timing::run("open, click into the red box, close", [&] {
    ::PostMessageA(colours.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(red.left + 5, red.top + 5));
    ::PostMessageA(colours.hwnd(), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));  // on the swatch panel, no swatch
    ::PostMessageA(colours.hwnd(), WM_KEYDOWN, VK_ESCAPE, 1);
    colours.show({100, 120}, RGB(0x32, 0xCD, 0x9B));
    edited = edited && colours.current_box() == -1;
  });
  ::DestroyWindow(owner);
  if (!edited) {
    std::fprintf(stderr, "the box's edit did not end\n");
    return 1;
  }
  return swatches.mean_ms < 30 && box.mean_ms < 30 ? 0 : 2;
}
