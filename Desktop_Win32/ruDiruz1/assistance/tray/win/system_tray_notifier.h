#pragma once
// A document's tray notifier: numbered messages that Basic adds, changes and
// removes; while there is one, the document's icon sits in the notification
// area and the popup lists them. Shell requests go through one process-wide
// worker thread.

#include <windows.h>

#include <shellapi.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "assistance/tray/tray_document.h"
#include "assistance/tray/win/tray_message_wnd.h"
#include "assistance/tray/tray_messages.h"

inline constexpr UINT tray_icon_callback_message = WM_APP + 100;  // 0x8064, to the icon's owner window
inline constexpr UINT tray_icon_flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
inline constexpr int tray_app_icon_resource = 128;
inline constexpr int tray_link_cursor_resource = 2034;

// One Shell_NotifyIconA request: the icon record and the command (0 add, 1 modify, 2 delete).
struct Shell_icon_request {
  NOTIFYICONDATAA data{};
  DWORD command = NIM_ADD;
};

// The one worker that makes the shell's icon calls: a newer request replaces
// one the worker has not taken yet.
class CShellIconNotifyThread {
public:
  using Shell_call = std::function<BOOL(DWORD command, NOTIFYICONDATAA* data)>;

  CShellIconNotifyThread();
  ~CShellIconNotifyThread();
  CShellIconNotifyThread(const CShellIconNotifyThread&) = delete;
  CShellIconNotifyThread& operator=(const CShellIconNotifyThread&) = delete;

  // Makes the request the pending one (freeing an older pending one) and wakes
  // the worker, started on the first post; false when it could not be started.
  bool post(std::unique_ptr<Shell_icon_request> request);
  // Where requests go instead of the shell (tests); empty: Shell_NotifyIconA.
  void set_shell_call(Shell_call call);
  // A request waits or is with the shell.
  [[nodiscard]] bool busy();

  static CShellIconNotifyThread& instance();

private:
  static DWORD WINAPI run(void* self);

  std::mutex m_mutex;
  HANDLE m_hEvent = nullptr;  // auto-reset
  std::unique_ptr<Shell_icon_request> m_pending;
  bool m_bStarted = false;
  bool m_bCalling = false;
  Shell_call m_call;
};

class CSystemTrayNotifier {
public:
  CSystemTrayNotifier();
  ~CSystemTrayNotifier();
  CSystemTrayNotifier(const CSystemTrayNotifier&) = delete;
  CSystemTrayNotifier& operator=(const CSystemTrayNotifier&) = delete;

  // The owning document; also the icon's identity.
  void SetDocument(iTray_document* document, const void* identity) noexcept;
  [[nodiscard]] const void* GetDocument() const noexcept { return m_pIdentity; }
  [[nodiscard]] iTray_document* GetDocumentHost() const noexcept { return m_pDocument; }
  // The icon's uID as the shell hands it back in wParam.
  [[nodiscard]] static UINT IconId(const void* document) noexcept;

  std::int32_t AddMessage(CMessageInfo message);
  void RemoveMessage(std::int32_t id);
  void RemoveDocumentMessages(const void* document);
  void SetMessageText(std::int32_t id, std::string text);
  void SetTrayMenuText(std::string text) { m_strMenuText = std::move(text); }
  void SetCloseAction(std::string text) { m_strCloseAction = std::move(text); }
  [[nodiscard]] const std::string& GetTrayMenuText() const noexcept { return m_strMenuText; }
  [[nodiscard]] const std::string& GetCloseAction() const noexcept { return m_strCloseAction; }
  [[nodiscard]] std::size_t GetMessageCount() const noexcept { return m_messages.count(); }
  [[nodiscard]] const CMessageInfo* GetMessageAt(std::size_t position) const { return m_messages.at(position); }
  [[nodiscard]] Tray_message_list& messages() noexcept { return m_messages; }

  // The shell's callback for the icon (lParam, the mouse message).
  void OnTrayIconMessage(LPARAM mouse);
  // The document closes: its icon goes (when one was added) and the popup window with it.
  void OnDocumentClosing();

  // The popup's clicks: runs the message's action and removes it on a non-zero
  // answer; the close button's action.
  void RunMessageAction(std::int32_t id);
  void RunCloseAction();

  [[nodiscard]] CTrayMessageWnd& popup() noexcept { return m_popup; }

private:
  HICON AppIcon();
  void PostIconRequest(DWORD command, const std::string& tip);
  void Refresh();

  std::string m_strMenuText;
  std::string m_strCloseAction;
  Tray_message_list m_messages;
  HICON m_hAppIcon = nullptr;
  bool m_bIconAdded = false;  // an add went to the shell since the last delete
  iTray_document* m_pDocument = nullptr;
  const void* m_pIdentity = nullptr;
  CTrayMessageWnd m_popup{*this};
};
