#pragma once
// Where a program's icon sits in the notification area: the shell's toolbar
// is asked for its buttons and the one of the owner window and icon id found;
// else the notification area as a whole, and without a taskbar a small box in
// the screen's bottom-right corner.

#include <windows.h>

class CTrayIconPosition {
public:
  void set(HWND owner, long icon_id) noexcept {
    m_hOwner = owner;
    m_nIconId = icon_id;
  }
  // 1 the icon's button was found, 0 the fallback was taken (the point is the
  // rectangle's left + 4 and top + 6 in both); -1 when not set up (the point
  // stays as it was).
  int locate(POINT& point) const;

  // The notification area's window: the taskbar's "TrayNotifyWnd", its toolbar
  // when it has one; null without taskbar.
  [[nodiscard]] static HWND notification_area_window();
  // The rectangle taken when the button is not found.
  [[nodiscard]] static RECT fallback_rect();

private:
  // The icon's button in screen coordinates; false when it is not found or hidden.
  bool find_button(RECT& out) const;

  HWND m_hOwner = nullptr;
  long m_nIconId = -1;
};
