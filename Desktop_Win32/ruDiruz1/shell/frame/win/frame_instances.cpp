// The main frame and other running instances: their WM_COPYDATA requests
// (checked against their sizes and texts, and against who sent them), the
// frame's timers and the idle work while its menus and dialogs run.
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

#include "assistance/tray/win/system_tray_notifier.h"
#include "platform/kernel/store/clipboard_data.h"
#include "platform/kernel/transactions/store_server.h"
#include "platform/kernel/tree_data/clipboard_tool.h"
#include "platform/vudure/drag_drop.h"
#include "platform/vudure/drag_tool.h"
#include "shell/document/store_service.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/win/instance_peers.h"
#include "shell/frame/win/main_frame.h"
#include "shell/loop/trace_log.h"
#include "spreadsheet/sheet/update_commands.h"

bool idle_wake_pending = false;

namespace {

IVQDragNdrop* drop_target_of(HWND window) {
  CWnd* w = CWnd::FromHandlePermanent(window);
  return w ? dynamic_cast<IVQDragNdrop*>(w) : nullptr;
}

// The window itself when it takes drops, else the first child of its parent
// under the point that does (a group frame's neighbours).
IVQDragNdrop* resolve_drop_target(HWND window, POINT screen, HWND& out) {
  out = window;
  if (IVQDragNdrop* target = drop_target_of(window)) return target;
  HWND parent = ::GetParent(window);
  for (HWND child = parent ? ::GetWindow(parent, GW_CHILD) : nullptr; child; child = ::GetWindow(child, GW_HWNDNEXT)) {
    RECT rc;
    ::GetWindowRect(child, &rc);
    if (!::PtInRect(&rc, screen)) continue;
    if (IVQDragNdrop* target = drop_target_of(child)) {
      out = child;
      return target;
    }
  }
  return nullptr;
}

// A window of this process given by a handle from another process.
HWND own_window(std::uint32_t handle) {
  HWND window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle));
  return window_process(window) == ::GetCurrentProcessId() ? window : nullptr;
}

// The drop target under the cursor by a window of this process that another
// process names; the cursor in the target's client coordinates.
IVQDragNdrop* drop_target_under_cursor(std::uint32_t handle, POINT& cursor) {
  HWND window = own_window(handle);
  if (!window) return nullptr;
  ::GetCursorPos(&cursor);
  HWND target_window = nullptr;
  IVQDragNdrop* target = resolve_drop_target(window, cursor, target_window);
  if (target) ::ScreenToClient(target_window, &cursor);
  return target;
}

// The 32 bits of a window handle the records carry.
std::uint32_t handle_bits(HWND window) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(window));
}

// A record to another instance's main window; its answer, none when it gave
// none within a second.
std::optional<LRESULT> send_to_instance(HWND main, const std::vector<std::uint8_t>& record) {
  COPYDATASTRUCT data{};
  data.dwData = 0;
  data.cbData = static_cast<DWORD>(record.size());
  data.lpData = const_cast<std::uint8_t*>(record.data());
  CWnd* own = AfxGetMainWnd();
  DWORD_PTR answer = 0;
  if (!::SendMessageTimeoutA(main, WM_COPYDATA, reinterpret_cast<WPARAM>(own ? own->m_hWnd : nullptr),
                             reinterpret_cast<LPARAM>(&data), SMTO_BLOCK, 1000, &answer))
    return std::nullopt;
  return static_cast<LRESULT>(answer);
}

// A window of another running instance under the pointer of a drag: asked
// on each move whether it takes the items there (kind 3), handed them on
// the drop (kind 4). One per process: drags run on the main thread.
class Remote_instance_target final : public iDrag_target {
public:
  void set(HWND window, HWND main) noexcept {
    m_window = window;
    m_main = main;
  }
  [[nodiscard]] bool can_drop_items(const Drag_start_info& drag, Vu_point, bool) override {
    std::vector<std::array<std::uint32_t, 2>> items;
    items.reserve(drag.items.size());
    for (const kernel::qItem* item : drag.items)
      if (item) items.push_back({item->GetId().origin, item->GetId().number});
    if (items.empty()) return false;
    const std::optional<LRESULT> answer = send_to_instance(m_main, build_drop_query(handle_bits(m_window), items));
    return answer && *answer != 0 && ::IsWindow(m_main);
  }
  bool drop_items(const Drag_start_info& drag, Vu_point, bool) override {
    kernel::Clipboard_dnd_contract contract;
    std::string error;
    if (!kernel::Clipboard_selection_tool().put(contract, drag.items, &error)) {
      trace_line("items not dragged to another instance: " + error);
      return false;
    }
    const auto record = build_drop_items(handle_bits(m_window), contract.formats[kernel::clipboard_format_store_data]);
    if (!record) {
      trace_line("items not dragged to another instance: too many bytes");
      return false;
    }
    // the other instance says nothing back about the paste
    (void)send_to_instance(m_main, *record);
    trace_line("items dragged to another instance: " + std::to_string(drag.items.size()));
    return true;
  }

private:
  HWND m_window = nullptr;
  HWND m_main = nullptr;
};

Remote_instance_target remote_target;

}  // namespace

iDrag_target* remote_instance_target_at(Vu_point screen) {
  HWND window = ::WindowFromPoint(POINT{screen.x, screen.y});
  HWND main = window ? ::GetAncestor(window, GA_ROOT) : nullptr;
  if (!main || window_process(main) == ::GetCurrentProcessId()) return nullptr;
  char name[100] = {};
  ::GetClassNameA(main, name, sizeof name);
  if (std::strcmp(name, main_window_class) != 0) return nullptr;
  // the project's items go only to an instance of the same user, which is
  // all that takes them
  if (!same_user_process(window_process(main))) return nullptr;
  remote_target.set(window, main);
  return &remote_target;
}

BOOL CMainFrame::OnCopyData(CWnd* pWnd, COPYDATASTRUCT* pData) {
  if (!pData) return FALSE;
  const Parsed_record record = parse_instance_record(pData->dwData, pData->lpData, pData->cbData);
  const auto refuse = [this](const std::string& why) {
    ++m_nRefusedCopyData;
    trace_line("copy data refused: " + why);
    return FALSE;
  };
  if (record.fault != Record_fault::none) return refuse(describe(record.fault));
  const DWORD sender = pWnd ? window_process(pWnd->m_hWnd) : 0;
  switch (record.kind) {
    case instance_message::project_query:
      return IsProjectOpenHere(record.project);
    case instance_message::login_query:
      // A login is only confirmed to this same program run by the same user.
      if (!same_program_process(sender)) return refuse("a login query from another program or user");
      return HoldsDatabaseSession(record.login);
    case instance_message::drop_query:
      return CanDropRemoteItems(record.drop_query);
    case instance_message::drop_items:
      // Items only from a process of the same user.
      if (!same_user_process(sender)) return refuse("items from another user");
      return DropRemoteItems(record.drop);
    default:
      return FALSE;
  }
}

bool CMainFrame::IsProjectOpenHere(const Project_query& query) {
  if (!m_pActiveDoc) return false;
  auto* app = CVQApp::GetVQApp();
  const bool plain = app && m_pActiveDoc->IsPlainStart();
  // the record's texts are ANSI: this instance's own paths are put the same way
  const auto repositories = ansi_record_path(app ? std::string(app->GetDefaultRepositoryPath()) : std::string());
  const auto project = ansi_record_path(std::string(m_pActiveDoc->GetPathName()));
  return repositories && project && project_query_matches(query, *repositories, *project, plain);
}

bool CMainFrame::HoldsDatabaseSession(const Login_query& query) {
  // This program holds no database logins (projects live in files).
  if (!m_pActiveDoc) return false;
  (void)query;
  return false;
}

bool CMainFrame::CanDropRemoteItems(const Drop_query& query) {
  POINT cursor;
  IVQDragNdrop* target = drop_target_under_cursor(query.window, cursor);
  if (!target) return false;
  return Clipboard_access_on_drag::can_paste_remote(m_services.store.main_thread(), *target, query.items.size(),
                                                    cursor.x, cursor.y);
}

bool CMainFrame::DropRemoteItems(const Drop_items& drop) {
  POINT cursor;
  IVQDragNdrop* target = drop_target_under_cursor(drop.window, cursor);
  if (!target) return false;
  Clipboard_dnd_contract contract;
  target->on_before_drop(contract);
  const bool pasted = Clipboard_access_on_drag::paste_on_drop_from_other_app(m_services.store.main_thread(), *target,
                                                                             drop.items, cursor.x, cursor.y, contract);
  target->on_after_drop(contract);
  if (!pasted) {
    // the sender does not wait for the answer: the status line tells the user
    trace_line("dropped items refused: " + contract.error);
    SetMessageText(("The dropped items were not pasted: " + contract.error).c_str());
  }
  bring_window_to_front(m_hWnd);
  return pasted;
}

void CMainFrame::SetIdleWakeTimer(bool on, int period_ms) {
  if (on)
    SetTimer(frame_timer::idle_wake, static_cast<UINT>(period_ms));
  else
    KillTimer(frame_timer::idle_wake);
}

void CMainFrame::KillFrameTimers(int a, int b, int c) {
  if (a > 0) KillTimer(frame_timer::t131);
  if (b > 0) KillTimer(frame_timer::t133);
  if (c > 0) KillTimer(frame_timer::t134);
}

void CMainFrame::StartDatabaseTimers(int ping_ms, int erase_locks_ms) {
  KillFrameTimers(0, 1, 1);
  if (ping_ms > 0) SetTimer(frame_timer::database_ping, static_cast<UINT>(ping_ms), nullptr);
  if (erase_locks_ms > 0) SetTimer(frame_timer::erase_old_locks, static_cast<UINT>(erase_locks_ms), nullptr);
}

void CMainFrame::OnTimer(UINT_PTR nIDEvent) {
  CWinApp* app = AfxGetApp();
  POSITION pos = app ? app->GetFirstDocTemplatePosition() : nullptr;
  CDocTemplate* first = pos ? app->GetNextDocTemplate(pos) : nullptr;
  POSITION doc = first ? first->GetFirstDocPosition() : nullptr;
  auto* document = doc ? DYNAMIC_DOWNCAST(CZeriVidDoc, first->GetNextDoc(doc)) : nullptr;
  if (!document) return;
  if (nIDEvent == frame_timer::database_ping || nIDEvent == frame_timer::erase_old_locks) {
    if (m_pActiveDoc) document = m_pActiveDoc;
    if (nIDEvent == frame_timer::database_ping)
      document->OnDatabasePing();
    else
      document->OnEraseOldLocks();
    return;
  }
  if (nIDEvent == frame_timer::idle_wake) {
    // One wake-up at a time; one acknowledged while the store server was busy
    // is sent again, so the timed handlers never stop for good.
    MSG waiting;
    const bool queued = ::PeekMessageW(&waiting, m_hWnd, idle_wake_ack, idle_wake_ack, PM_NOREMOVE) != FALSE;
    if (!idle_wake_pending || !queued) {
      idle_wake_pending = true;
      PostMessage(idle_wake_ack);
    }
  }
  Default();
}

LRESULT CMainFrame::OnIdleWakeAck(WPARAM, LPARAM) {
  // The store server busy: the wake-up stays pending, and the next timer tick asks again.
  if (!m_services.store.server().is_busy()) idle_wake_pending = false;
  return 0;
}

LRESULT CMainFrame::OnKickIdle(WPARAM, LPARAM) {
  // The main window flushes the thread's update queue (message 874); the idle
  // pass follows from the message loop, outside this window's own message.
  if (thread_update_queue().window() == m_hWnd) {
    static bool traced = false;
    if (thread_update_queue().deliver_pending() > 0 && !std::exchange(traced, true))
      trace_line("update commands: delivered by the main window");
    return 0;
  }
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  return 0;
}

void CMainFrame::OnEnterIdle(UINT, CWnd*) {
  POINT cursor;
  ::GetCursorPos(&cursor);
  MSG move{m_hWnd, WM_MOUSEMOVE, 0, MAKELPARAM(cursor.x, cursor.y), ::GetTickCount(), cursor};
  (void)move;
  ShowRecentFileTip();
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
}

namespace {

// The open document whose tray icon id the shell handed back; the number is
// only compared with the documents', never taken as one.
CZeriVidDoc* document_of_tray_icon(WPARAM icon) {
  CWinApp* app = AfxGetApp();
  for (POSITION t = app ? app->GetFirstDocTemplatePosition() : nullptr; t;) {
    CDocTemplate* tmpl = app->GetNextDocTemplate(t);
    for (POSITION d = tmpl ? tmpl->GetFirstDocPosition() : nullptr; d;) {
      auto* doc = DYNAMIC_DOWNCAST(CZeriVidDoc, tmpl->GetNextDoc(d));
      if (doc && CSystemTrayNotifier::IconId(doc) == static_cast<UINT>(icon)) return doc;
    }
  }
  return nullptr;
}

}  // namespace

LRESULT CMainFrame::OnTrayIconMessage(WPARAM wParam, LPARAM lParam) {
  CZeriVidDoc* doc = document_of_tray_icon(wParam);
  if (CSystemTrayNotifier* tray = doc ? doc->GetTrayNotifier() : nullptr) tray->OnTrayIconMessage(lParam);
  return 0;
}

void CMainFrame::ActivateDocumentFrame(const CZeriVidDoc& doc) {
  for (POSITION pos = doc.GetFirstViewPosition(); pos;) {
    CView* view = doc.GetNextView(pos);
    CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
    if (auto* child = frame ? DYNAMIC_DOWNCAST(CZeriVidChildFrame, frame) : nullptr) {
      ActivateChildFrameByKey(child->m_nKey);
      return;
    }
  }
}
