#pragma once
// The program-wide tray balloon of the animator thread: the notifier that
// keeps the informer's notifications and the balloon-shaped frame whose tail
// points at the program's icon in the notification area.

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "assistance/asr_tray_message.h"
#include "assistance/tray/tray_balloon_rules.h"
#include "assistance/tray/win/tray_icon_position.h"
#include "platform/afx/afxwin.h"

class Animator_windows;
class System_tray_notifier;

inline constexpr const char* tray_balloon_title = "TrayMessageFrame";
inline constexpr const char* tray_balloon_initial_tip = "VelorSTORE";
inline constexpr UINT tray_balloon_callback = 0x8064;  // WM_APP + 100, also the animator's wake-up
inline constexpr UINT_PTR tray_balloon_timer = 1234;
inline constexpr UINT tray_balloon_clear_command = 32869;
inline constexpr const char* tray_balloon_clear_text = "Clear messages";

// Where the balloon's Shell_NotifyIconA calls go (tests); empty: the shell.
using Balloon_shell_call = std::function<BOOL(DWORD command, NOTIFYICONDATAA* data)>;
void set_balloon_shell_call(Balloon_shell_call call);

// The icon's right-click menu: "Clear messages", disabled with nothing listed.
[[nodiscard]] HMENU make_balloon_menu(bool enabled);

class Tray_message_frame : public CWnd {
public:
  explicit Tray_message_frame(System_tray_notifier& owner);
  ~Tray_message_frame() override;
  Tray_message_frame(const Tray_message_frame&) = delete;
  Tray_message_frame& operator=(const Tray_message_frame&) = delete;

  bool CreateFrame();
  // Lays out, adds the icon the first time, places the balloon at the icon
  // and shows it; a timer hides it after `milliseconds` (0 or less: none).
  void Show(std::int32_t milliseconds);
  // Hidden without activation; the timer killed.
  void HideFrame();
  void SetTip(const std::string& text);
  void DeleteIcon();
  [[nodiscard]] bool icon_added() const noexcept { return m_bIconAdded; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void Layout();
  void PaintInto(HDC dc, const RECT& update);
  void Shell(DWORD command, NOTIFYICONDATAA& data);
  void OnIconCallback(LPARAM mouse);
  void OnClick(POINT p);
  void OnMouseMove(POINT p);

  System_tray_notifier& m_owner;
  int m_x = 0, m_y = 0;
  HFONT m_hTitleFont = nullptr;
  HFONT m_hTextFont = nullptr;
  HICON m_hAppIcon = nullptr;
  Balloon_layout m_layout;
  int m_nHot = -1;
  bool m_bCloseHot = false;
  NOTIFYICONDATAA m_icon{};
  bool m_bIconAdded = false;
  std::unique_ptr<CTrayIconPosition> m_locator;
  int m_nHeight = 0;
};

class System_tray_notifier {
public:
  explicit System_tray_notifier(Animator_windows& animator);
  ~System_tray_notifier();
  System_tray_notifier(const System_tray_notifier&) = delete;
  System_tray_notifier& operator=(const System_tray_notifier&) = delete;

  // One tray request of the animator thread.
  void handle(const Asr_tray_notification_message& request);
  void show(std::int32_t milliseconds);
  void hide();
  // "Clear messages": every notification, the balloon and the icon go.
  void clear_messages();
  // A click on a shown notification (index in the shown ones): hidden, then removed.
  void clicked(std::size_t shown_index);

  [[nodiscard]] Balloon_state& state() noexcept { return m_state; }
  [[nodiscard]] Tray_message_frame& frame() noexcept { return m_frame; }
  [[nodiscard]] Animator_windows& animator() noexcept { return m_animator; }

private:
  void leave_when_empty();

  Animator_windows& m_animator;
  Balloon_state m_state;
  Tray_message_frame m_frame;
};
