// The desktop's keyboard switcher: Ctrl+Tab walks the window entries by their
// last visits, Alt+Left and Alt+Right by the order of the buttons; releasing
// the modifier brings the highlighted entry back, Esc cancels.
#include "shell/frame/win/desktop_button.h"
#include "shell/frame/desktop_layout.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"

namespace {

// GetKeyState sets the high bit of its SHORT for a key that is down, so a held key reads as a
// negative number.
bool ctrl_held() { return ::GetKeyState(VK_CONTROL) < 0; }
bool shift_held() { return ::GetKeyState(VK_SHIFT) < 0; }
// Bit 29 of lParam is the context code, set when Alt was down as the key was pressed.
bool alt_context(const MSG& m) { return (m.lParam & (1 << 29)) != 0; }

// The walk is a ring: -1 from the history means there is no older visit, so it starts again at the
// most recent one.
long older(CHistory& h, long b) {
  const long id = h.GetPreviousVisitedId(b);
  return id != -1 ? id : h.GetMostRecentId();
}

long newer(CHistory& h, long b) {
  const long id = h.GetNextVisitedId(b);
  return id != -1 ? id : h.GetLeastRecentId();
}

void post_to_main(UINT message, WPARAM wParam = 0) {
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(message, wParam, 0);
}

}  // namespace

// Acts while a message is only being peeked, so one that is peeked first and removed later is
// handled once.
LRESULT CALLBACK desktop_menu_hook(int code, WPARAM wParam, LPARAM lParam) {
  if (code == HC_ACTION && wParam != PM_REMOVE) {
    const MSG& m = *reinterpret_cast<const MSG*>(lParam);
    // The stored key is replayed at the first paint: a repeat of 3 posts three key presses.
    // Zeroing it afterwards keeps later paints from posting them again.
    if (m.message == WM_PAINT && g_switcher.pending_key) {
      for (int i = 0; i < g_switcher.repeat; ++i) ::PostMessageA(m.hwnd, WM_KEYDOWN, g_switcher.pending_key, 1);
      g_switcher.pending_key = 0;
    } else if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) && m.wParam == VK_TAB && ctrl_held()) {
      ::PostMessageA(m.hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
      // The step goes to the main window as a message number, which SwitchLoop compares with
      // msg.message. Shift reverses the direction.
      post_to_main(shift_held() ? CDesktopManager::newer_entry : CDesktopManager::older_entry);
      return 1;
    } else if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN) &&
               (m.wParam == VK_LEFT || m.wParam == VK_RIGHT)) {
      ::PostMessageA(m.hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
      post_to_main(m.wParam == VK_LEFT ? CDesktopManager::previous_button : CDesktopManager::next_button);
      return 1;
    } else if (m.message == WM_KEYUP && (m.wParam == VK_MENU || m.wParam == VK_CONTROL)) {
      ::PostMessageA(m.hwnd, WM_KEYDOWN, VK_ESCAPE, 1);
      post_to_main(CDesktopManager::choose_entry, static_cast<WPARAM>(g_switcher.selected));
      return 1;
    }
  }
  return ::CallNextHookEx(g_switcher.hook, code, wParam, lParam);
}

// A true result means the key was used up. The m_bSwitching test keeps a second loop from starting
// inside the first, which reads its keys itself.
bool CDesktopManager::PreTranslateKey(const MSG& msg) {
  if ((msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN) || !m_bEnabled || m_bSwitching) return false;
  const bool alt_arrow = alt_context(msg) && (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT);
  const bool ctrl_tab = msg.wParam == VK_TAB && ctrl_held();
  if (!alt_arrow && !ctrl_tab) return false;
  // Shift only reverses the direction once the loop runs; it does not start a switch here.
  if (ctrl_tab && shift_held()) return false;
  if (ctrl_tab)
    RunSwitcher(true, true);
  else
    RunSwitcher(msg.wParam == VK_RIGHT, false);
  return true;
}

long CDesktopManager::PreviousInGroupOrder(long id) const { return previous_in_group_order(ButtonIds(), id); }
long CDesktopManager::NextInGroupOrder(long id) const { return next_in_group_order(ButtonIds(), id); }

// The old highlight goes first, so when both ids are the same the entry still ends up highlighted.
// The new id is returned even if no button holds it, and callers keep it as their position.
long CDesktopManager::MoveHighlight(long new_id, long old_id) {
  if (old_id != -1) ClearHighlight(old_id);
  if (CDesktopButton* b = FindButtonOfEntry(new_id)) b->SetHighlight(true, new_id);
  return new_id;
}

void CDesktopManager::ClearHighlight(long id) {
  if (CDesktopButton* b = FindButtonOfEntry(id)) b->SetHighlight(false, id);
}

// The history moves before UpdateFrames, which decides from the history's count and position
// whether a frame is shown or hidden. The highlight is cleared even when there is no active
// explorer.
void CDesktopManager::choose(long b) {
  if (b == -1) return;
  if (CVQPropertyExplorer* explorer = GetActiveExplorer()) {
    explorer->GoToHistoryItem(b, true);
    UpdateFrames(false);
    RenewCheckedStates();
  }
  ClearHighlight(b);
}

void CDesktopManager::RunSwitcher(bool forward, bool visit_mode) {
  CHistory* history = GetActiveHistory();
  if (!history) return;
  // Compacting comes before the current id is read, so the walk starts from the history as it
  // stands afterwards.
  history->Compact();
  const long a = history->GetCurrentEntryId();
  long b = -1;
  if (visit_mode) {
    // The first step is taken before the loop starts, so a quick press and release already lands
    // on the neighbouring visit. An empty history leaves b at the current entry, with no
    // highlight.
    const long found = history->GetCount() == 0 ? -1 : (forward ? older(*history, a) : newer(*history, a));
    if (found != -1)
      b = MoveHighlight(found, -1);
    else
      b = a;
  } else {
    const long d = forward ? NextInGroupOrder(a) : PreviousInGroupOrder(a);
    if (d != -1) {
      if (CDesktopButton* button = FindButtonOfEntry(d)) button->SetHighlight(true, d);
      b = d;
    }
  }
  SwitchLoop(visit_mode, b);
}

// Runs its own message loop until a choice, a cancel, a lost focus or a quit. b is the highlighted
// entry, or -1 for none.
void CDesktopManager::SwitchLoop(bool visit_mode, long b) {
  m_bSwitching = true;
  CWnd* main = AfxGetMainWnd();
  DWORD own = 0;
  if (main) ::GetWindowThreadProcessId(main->m_hWnd, &own);
  MSG msg;
  for (;;) {
    HWND focus = ::GetFocus();
    DWORD focus_process = 0;
    if (focus) ::GetWindowThreadProcessId(focus, &focus_process);
    // Without the focus in this process the release of the modifier might never arrive here, so
    // the switch is cancelled instead of waiting for it.
    if (!focus || focus_process != own) {
      if (b != -1) ClearHighlight(b);
      break;
    }
    // GetMessage gives 0 for WM_QUIT and has then taken it off the queue; it is posted again with
    // its exit code so that the outer loop ends too.
    if (::GetMessageW(&msg, nullptr, 0, 0) <= 0) {
      if (b != -1) ClearHighlight(b);
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    const bool key_down = msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN;
    const bool key_up = msg.message == WM_KEYUP || msg.message == WM_SYSKEYUP;
    if (key_down && msg.wParam == VK_ESCAPE && msg.lParam != 0) {
      if (b != -1) ClearHighlight(b);
      break;
    }
    if (key_down && visit_mode && msg.wParam == VK_TAB && ctrl_held()) {
      CHistory* h = GetActiveHistory();
      if (h) b = MoveHighlight(shift_held() ? newer(*h, b) : older(*h, b), b);
      continue;
    }
    if (key_down && !visit_mode && alt_context(msg) && (msg.wParam == VK_LEFT || msg.wParam == VK_RIGHT)) {
      const long d = msg.wParam == VK_RIGHT ? NextInGroupOrder(b) : PreviousInGroupOrder(b);
      if (d != -1) {
        ClearHighlight(b);
        if (CDesktopButton* button = FindButtonOfEntry(d)) button->SetHighlight(true, d);
        b = d;
      }
      continue;
    }
    // Other key presses are dropped undispatched, so nothing is typed into the focused window
    // during a switch.
    if (key_down) continue;
    // Each mode ends with its own modifier: Ctrl for the visit order, Alt for the button order.
    if (key_up && ((visit_mode && msg.wParam == VK_CONTROL) || (!visit_mode && msg.wParam == VK_MENU))) {
      choose(b);
      break;
    }
    if (key_up) continue;
    if (msg.message == previous_button || msg.message == next_button) {
      const auto ids = ButtonIds();
      const int at = button_of_entry(ids, b);
      const int n = static_cast<int>(ids.size());
      if (at >= 0 && n >= 2) {
        // Steps over whole buttons in a ring. With three buttons, previous from index 0 goes to 2
        // and takes that group's first entry; next from 2 goes to 0 and takes its last.
        const int to = msg.message == previous_button ? (at == 0 ? n - 1 : at - 1) : (at + 1 == n ? 0 : at + 1);
        if (to != at) {
          ClearHighlight(b);
          const auto& target = ids[static_cast<std::size_t>(to)];
          b = target.empty() ? -1 : (msg.message == previous_button ? target.front() : target.back());
          if (CDesktopButton* button = FindButtonOfEntry(b)) button->SetHighlight(true, b);
        }
      }
      continue;
    }
    if (msg.message == older_entry || msg.message == newer_entry) {
      CHistory* h = GetActiveHistory();
      if (h) b = MoveHighlight(msg.message == newer_entry ? newer(*h, b) : older(*h, b), b);
      continue;
    }
    if (msg.message == choose_entry) {
      // The id carried by the message is activated, not b, which only loses its highlight. Zero
      // activates nothing.
      if (msg.wParam != 0) ActivateItem(static_cast<long>(msg.wParam), true);
      if (b != -1) ClearHighlight(b);
      break;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
  m_bSwitching = false;
}
