// The platform's splash window: a picture shown over the main window until the
// user presses a key or a mouse button, or until it is hidden or replaced.
//
// The splash window (`CSplashWnd`: a picture centred over the main window until a key or mouse
// press in the program).
#pragma once

#include <windows.h>

class CSplashWnd {
public:
  static constexpr const char* window_class = "VQSplashWnd";

  // The picture the next ShowSplashScreen shows. An owned bitmap is deleted when
  // it is replaced and at the end of the process.
  static void EnableSplashScreen(HBITMAP bitmap, BOOL bOwn = TRUE);
  // Shows the picture centred over the parent (the main window); nothing without a picture.
  static void ShowSplashScreen(HWND parent);
  static void HideSplashScreen();
  // A key or mouse press anywhere hides a shown splash window; true when it did.
  static BOOL PreTranslateAppMessage(const MSG* pMsg);

  // The shown window, null when none.
  [[nodiscard]] static HWND GetSplashWindow() noexcept;
  [[nodiscard]] static HBITMAP GetSplashBitmap() noexcept;
};
