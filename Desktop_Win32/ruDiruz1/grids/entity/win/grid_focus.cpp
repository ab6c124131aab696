#include "grids/entity/win/grid_focus.h"

#include "common/controls/win/focus_window.h"

HWND track_page_control_focus(HWND control, HWND page, HWND lost) {
  (void)control;
  (void)page;
  if (HWND remembered = take_remembered_focus_window()) lost = remembered;
  return lost;
}
