/*
 * Keeps a document's tray icon and message popup in step with its list of messages. The first
 * message added requests the icon and the last one removed deletes it, while changes in between
 * refresh the popup. Shell calls can be slow, so they are handed to one worker thread through a
 * single slot guarded by a mutex and an event. Texts of actions go to the document for evaluation,
 * and the answer decides whether a message stays.
 */
#include <windows.h>

#include "assistance/tray/win/system_tray_notifier.h"

#include <cstring>

#include "platform/vudure/win/menu_manager.h"

// --- the shell's worker ---

CShellIconNotifyThread::CShellIconNotifyThread() : m_hEvent(::CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}

// The worker runs for the life of the process and is ended with it; only the
// pending record is freed here.
CShellIconNotifyThread::~CShellIconNotifyThread() {
  std::lock_guard lock(m_mutex);
  m_pending.reset();
}

CShellIconNotifyThread& CShellIconNotifyThread::instance() {
  static CShellIconNotifyThread* worker = new CShellIconNotifyThread();  // the worker may outlive static destruction
  return *worker;
}

void CShellIconNotifyThread::set_shell_call(Shell_call call) {
  std::lock_guard lock(m_mutex);
  m_call = std::move(call);
}

// True from the moment a request is posted until the shell call for it has returned.
bool CShellIconNotifyThread::busy() {
  std::lock_guard lock(m_mutex);
  return m_pending != nullptr || m_bCalling;
}

// There is one slot, not a queue: a request still waiting is replaced by the newer one. If the
// thread cannot be started the result is false, and the next post tries again.
bool CShellIconNotifyThread::post(std::unique_ptr<Shell_icon_request> request) {
  if (!request || !m_hEvent) return false;
  std::lock_guard lock(m_mutex);
  m_pending = std::move(request);
  if (!m_bStarted) {
    HANDLE thread = ::CreateThread(nullptr, 0, &CShellIconNotifyThread::run, this, 0, nullptr);
    if (!thread) return false;
    ::CloseHandle(thread);
    m_bStarted = true;
  }
  ::SetEvent(m_hEvent);
  return true;
}

DWORD WINAPI CShellIconNotifyThread::run(void* self) {
  auto* worker = static_cast<CShellIconNotifyThread*>(self);
  for (;;) {
    ::WaitForSingleObject(worker->m_hEvent, INFINITE);
    std::unique_ptr<Shell_icon_request> request;
    Shell_call call;
    {
      std::lock_guard lock(worker->m_mutex);
      request = std::move(worker->m_pending);
      call = worker->m_call;
      // Set under the same lock that empties the slot, so busy cannot see a gap between waiting
      // and calling. The shell is called after the lock is released, and posting does not wait for
      // it.
      worker->m_bCalling = request != nullptr;
    }
    // The slot can be empty on waking: a second post just before the lock is taken has its request
    // picked up at once, yet leaves the event set for another round.
    if (!request) continue;
    // The shell's answer is not looked at: a shell without a notification area refuses.
    if (call)
      (void)call(request->command, &request->data);
    else
      (void)::Shell_NotifyIconA(request->command, &request->data);
    std::lock_guard lock(worker->m_mutex);
    worker->m_bCalling = false;
  }
}

// --- the notifier ---

CSystemTrayNotifier::CSystemTrayNotifier() = default;

CSystemTrayNotifier::~CSystemTrayNotifier() {
  if (m_popup.m_hWnd) m_popup.DestroyWindow();
  // Loaded by LoadImageA without LR_SHARED, so this object owns the icon and must destroy it.
  if (m_hAppIcon) ::DestroyIcon(m_hAppIcon);
}

void CSystemTrayNotifier::SetDocument(iTray_document* document, const void* identity) noexcept {
  m_pDocument = document;
  m_pIdentity = identity;
}

// Keeps the low 32 bits of the address: 0x00007FF612345678 gives 0x12345678. The same identity
// gives the same number, which is how a delete finds the icon that was added.
UINT CSystemTrayNotifier::IconId(const void* document) noexcept {
  return static_cast<UINT>(reinterpret_cast<std::uintptr_t>(document));
}

HICON CSystemTrayNotifier::AppIcon() {
  if (!m_hAppIcon)
    m_hAppIcon = static_cast<HICON>(::LoadImageA(AfxGetResourceHandle(), MAKEINTRESOURCEA(tray_app_icon_resource),
                                                 IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR));
  return m_hAppIcon;
}

void CSystemTrayNotifier::PostIconRequest(DWORD command, const std::string& tip) {
  auto request = std::make_unique<Shell_icon_request>();
  NOTIFYICONDATAA& d = request->data;
  // The record up to the balloon fields: no shell balloon is used.
  d.cbSize = NOTIFYICONDATAA_V2_SIZE;
  CWnd* main = AfxGetMainWnd();
  // The shell knows an icon by its window and number together, so add and delete must both name
  // the same main window.
  d.hWnd = main ? main->m_hWnd : nullptr;
  d.uID = IconId(m_pIdentity);
  d.uFlags = tray_icon_flags;
  d.uCallbackMessage = tray_icon_callback_message;
  d.hIcon = command == NIM_DELETE ? nullptr : AppIcon();
  const std::string shown = tray_tip_text(tip);
  // Copies at most one byte less than the field holds, leaving room for the terminator.
  std::memcpy(d.szTip, shown.data(), std::min(shown.size(), sizeof d.szTip - 1));
  request->command = command;
  // Records what was requested; the shell's result does not come back here.
  m_bIconAdded = command != NIM_DELETE;
  if (m_pDocument)
    m_pDocument->trace_tray("tray icon request " + std::to_string(command) + " icon " + std::to_string(d.uID));
  (void)CShellIconNotifyThread::instance().post(std::move(request));
}

void CSystemTrayNotifier::Refresh() {
  if (!m_popup.m_hWnd) return;
  // The window belongs to the thread that made it; another thread asks it.
  if (::GetWindowThreadProcessId(m_popup.m_hWnd, nullptr) != ::GetCurrentThreadId())
    m_popup.PostMessage(tray_refresh_message);
  else
    m_popup.RefreshInPlace();
}

std::int32_t CSystemTrayNotifier::AddMessage(CMessageInfo message) {
  (void)AppIcon();
  // Tested before the message is added, so only the first one of an empty list requests the icon.
  if (m_messages.empty()) PostIconRequest(NIM_ADD, message.text);
  // Read before the message is moved into the list.
  const std::int32_t display_time = message.display_time;
  const std::int32_t id = m_messages.add(std::move(message));
  if (m_popup.m_hWnd)
    Refresh();
  else
    m_popup.CreatePopup();
  if (m_popup.m_hWnd) {
    // Each new message shows the popup again without activating it, and restarts the hiding with
    // its own display time.
    m_popup.SetFade(200, 200);
    m_popup.ShowWindow(SW_SHOWNOACTIVATE);
    m_popup.StartAutoHide(display_time);
  }
  if (m_pDocument) m_pDocument->trace_tray("tray message added " + std::to_string(id));
  return id;
}

void CSystemTrayNotifier::RemoveMessage(std::int32_t id) {
  const bool changed = m_messages.remove(id);
  if (changed && m_pDocument) m_pDocument->trace_tray("tray message removed " + std::to_string(id));
  // The icon goes with the last message. An unknown id changes nothing and requests nothing.
  if (changed && m_messages.empty()) PostIconRequest(NIM_DELETE, {});
  if (changed) Refresh();
}

void CSystemTrayNotifier::RemoveDocumentMessages(const void* document) {
  for (const std::int32_t id : m_messages.ids_of_document(document)) RemoveMessage(id);
  Refresh();
}

void CSystemTrayNotifier::SetMessageText(std::int32_t id, std::string text) {
  if (m_messages.set_text(id, std::move(text))) Refresh();
}

void CSystemTrayNotifier::OnTrayIconMessage(LPARAM mouse) {
  if (mouse == WM_LBUTTONDOWN) {
    if (m_pDocument) m_pDocument->activate_tray_document_frame();
    if (!m_popup.m_hWnd) return;
    // After a click the popup no longer hides by itself; the next click on the icon toggles it.
    m_popup.StopAutoHide();
    m_popup.ShowWindow(m_popup.IsWindowVisible() ? SW_HIDE : SW_SHOW);
  } else if (mouse == WM_RBUTTONDOWN && m_pIdentity) {
    HMENU menu = ::CreatePopupMenu();
    if (!menu) return;
    menu_manager.prepareTrayMenu(m_strMenuText, menu);
    POINT at{};
    ::GetCursorPos(&at);
    CWnd* main = AfxGetMainWnd();
    // The chosen command is sent to the main window, so without one, or with an empty menu,
    // nothing is tracked.
    if (main && main->m_hWnd && ::GetMenuItemCount(menu) > 0)
      ::TrackPopupMenu(menu, TPM_RIGHTBUTTON, at.x, at.y, 0, main->m_hWnd, nullptr);
    ::DestroyMenu(menu);
  }
}

void CSystemTrayNotifier::OnDocumentClosing() {
  // A document that never had a message has no icon to delete and starts no worker.
  if (m_bIconAdded) PostIconRequest(NIM_DELETE, {});
  if (m_popup.m_hWnd) m_popup.DestroyWindow();
}

void CSystemTrayNotifier::RunMessageAction(std::int32_t id) {
  const CMessageInfo* m = m_messages.find(id);
  if (!m || !m_pDocument) return;
  // Copied: the action may change the list.
  const std::string action = m->action;
  // Holding a reference keeps the item alive during the evaluation. An item marked as deleted is
  // passed as null, and the action still runs.
  const kernel::qItem_ptr item = m->item;
  kernel::qItem* live = item && !item->is_deleted() ? item.get() : nullptr;
  const long answer = m_pDocument->evaluate_tray_expression(live, action);
  m_pDocument->trace_tray("tray action " + std::to_string(id) + " answered " + std::to_string(answer));
  // Any answer other than 0 removes the message; 0 keeps it. The removal goes by id, as m may no
  // longer be valid after the action.
  if (answer != 0) RemoveMessage(id);
}

void CSystemTrayNotifier::RunCloseAction() {
  if (!m_pDocument || m_strCloseAction.empty()) return;
  // Copied so that the text stays intact if the evaluation changes the member.
  const std::string action = m_strCloseAction;
  (void)m_pDocument->evaluate_tray_expression(nullptr, action);
  m_pDocument->trace_tray("tray close action ran");
}
