#pragma once
// The popup that lists a document's tray messages at the bottom right of the
// work area: link-like lines, a close button, an auto-hide timer and, in the
// flat look, a fade-in.
//
// A document's tray notifier (`CSystemTrayNotifier`: numbered messages in the order added, the
// document's icon in the notification area while it has one, its requests to the shell through the
// one worker thread `CShellIconNotifyThread`, which hands the shell only the newest untaken
// request), the popup that lists them at the bottom right of the work area (`CTrayMessageWnd`: a
// click runs the line's Basic action, on its item when it lives, and removes the line when the
// answer is not 0; close button, auto-hide timer, Esc, fade-in in the flat look), the list, layout,
// hit test and work-area arithmetic portable (`tray_messages`).

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <thread>

#include "assistance/tray/tray_messages.h"
#include "platform/afx/afxwin.h"

class CSystemTrayNotifier;

inline constexpr const char* tray_message_wnd_class = "VQTrayMessageWnd";
inline constexpr const char* tray_message_wnd_title = "ruDiruz tray message window";
inline constexpr UINT tray_close_button_message = WM_USER + 1;  // 1025, from the close button
inline constexpr UINT tray_refresh_message = WM_USER + 2;      // a refresh asked by another thread
inline constexpr UINT_PTR tray_auto_hide_timer = 1;
inline constexpr UINT tray_close_button_id = 1;

// Whether the popup's window class was registered at start-up.
[[nodiscard]] bool tray_message_class_registered() noexcept;

// The popup's close button: the caption close glyph, pushed while pressed.
class CCloseBtn : public CWnd {
public:
  BOOL CreateButton(CWnd* parent);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  [[nodiscard]] bool pressed() const noexcept { return m_bPressed; }

private:
  void Paint(HDC dc);
  bool m_bPressed = false;
  bool m_bTracking = false;
};

class CTrayMessageWnd : public CWnd {
public:
  explicit CTrayMessageWnd(CSystemTrayNotifier& owner) noexcept : m_owner(&owner) {}
  ~CTrayMessageWnd() override;

  // Makes the topmost popup with its close button, lays it out and, in the flat
  // look, prepares its fade-in.
  bool CreatePopup();
  BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
              CCreateContext* pContext = nullptr) override;
  BOOL DestroyWindow() override;
  // Layout, then the place in the work area; hides the window without messages.
  void RecalcLayout();
  // Repaints the whole popup and lays it out again.
  void RefreshInPlace();
  // Timer 1 for that many seconds (none for 0 or less); an earlier one goes.
  void StartAutoHide(std::int32_t seconds);
  void StopAutoHide();
  void SetFade(int duration_ms, int target_alpha);

  [[nodiscard]] const Tray_layout& layout() const noexcept { return m_layout; }
  [[nodiscard]] bool fades() const noexcept { return m_setAlpha != nullptr; }
  [[nodiscard]] int fade_duration() const noexcept { return m_nFadeDuration; }
  [[nodiscard]] int fade_alpha() const noexcept { return m_nFadeAlpha; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  using Set_alpha = BOOL(WINAPI*)(HWND, COLORREF, BYTE, DWORD);

  void CreateCloseButton();
  void EnsureFont();
  void Position();
  void EraseBackground(HDC dc);
  void Paint(HDC dc);
  [[nodiscard]] std::optional<std::size_t> MessageAt(POINT client) const;
  void OnClick(POINT client);
  void StartFade();
  void StopFade();

  CSystemTrayNotifier* m_owner;
  CCloseBtn m_closeBtn;
  HFONT m_hFont = nullptr;
  Tray_layout m_layout;
  int m_nWidth = tray_popup::initial_width;
  int m_nHeight = tray_popup::initial_height;
  int m_nFadeDuration = 250;
  int m_nFadeAlpha = 200;
  std::atomic<double> m_dAlpha{0.0};
  Set_alpha m_setAlpha = nullptr;
  HMODULE m_hUser32 = nullptr;
  std::thread m_fade;
  std::atomic<bool> m_bStopFade{false};
};
