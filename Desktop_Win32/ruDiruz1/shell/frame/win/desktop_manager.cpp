/*
 * Keeps the row of window buttons on the status bar in step with the active explorer's history,
 * and carries out activating, toggling and closing entries. The history is the source of truth:
 * RebuildButtons discards the buttons and makes new ones from it, LayoutButtons places them, and
 * RenewCheckedStates marks the current one. Most commands find the active explorer, move it with
 * GoToHistoryItem, then update marks, buttons and frames. An id of -1 passed to GoToHistoryItem
 * means no entry, in which case UpdateFrames(true) follows. Button pointers do not survive a
 * rebuild.
 */
#include "shell/frame/win/desktop_manager.h"

#include <algorithm>
#include <map>

#include "platform/kernel/object_model/q_item.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/ui_settings.h"
#include "shell/document/win/zerivid_doc.h"
#include "shell/frame/win/child_frame.h"
#include "shell/frame/win/desktop_button.h"
#include "shell/frame/desktop_layout.h"
#include "shell/frame/win/desktop_view.h"
#include "shell/frame/win/main_frame.h"
#include "shell/frame/win/zerivid_view.h"
#include "shell/loop/trace_log.h"

CDesktopManager desktop_manager;
CInfoBarDesktop info_bar_desktop_actions;

CDesktopManager::CDesktopManager() = default;
CDesktopManager::~CDesktopManager() = default;

CVQPropertyExplorer* CDesktopManager::GetActiveExplorer() const {
  CMainFrame* frame = get_main_frame();
  CZeriVidView* view = frame ? frame->GetActiveExplorerView() : nullptr;
  return view ? view->GetExplorer() : nullptr;
}

CHistory* CDesktopManager::GetActiveHistory() const {
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  return explorer ? &explorer->GetHistory() : nullptr;
}

std::string CDesktopManager::GetIconExpression(const kernel::qType& type) const { return type.GetIconExpression(); }

RECT CDesktopManager::ButtonArea() const {
  RECT area{0, 0, 0, 0};
  CMainFrame* frame = get_main_frame();
  // Without a status bar or panes the area is empty, which callers see as a width of 0.
  if (!frame || !frame->m_wndStatusBar.m_hWnd || frame->m_wndStatusBar.GetCount() == 0) return area;
  RECT pane{};
  frame->m_wndStatusBar.GetItemRect(frame->m_wndStatusBar.CommandToIndex(0), &pane);
  RECT client;
  frame->m_wndStatusBar.GetClientRect(&client);
  area.left = frame->ResetStatusControlExtent();
  // Keeps the width from going negative: a pane ending at 100 with controls reaching to 140 gives
  // 140..140, a width of 0.
  area.right = std::max(pane.right, area.left);
  area.top = client.top;
  area.bottom = client.bottom;
  return area;
}

std::vector<std::vector<long>> CDesktopManager::ButtonIds() const {
  std::vector<std::vector<long>> ids;
  for (const auto& b : m_buttons) ids.push_back(b->entries());
  return ids;
}

// Regroups from scratch, since the grouping depends on both the entries and the available width.
// Painting of the bar is held off until the end so the intermediate states do not flicker.
void CDesktopManager::RebuildButtons(bool refresh_marks) {
  CMainFrame* frame = get_main_frame();
  HWND bar = frame && frame->m_wndStatusBar.m_hWnd ? frame->m_wndStatusBar.m_hWnd : nullptr;
  if (bar) ::SendMessageA(bar, WM_SETREDRAW, FALSE, 0);
  // Destroys the button objects, so this must not run from inside a button's own handler that goes
  // on using its members. Without a history or a bar the list simply stays empty.
  m_buttons.clear();
  CHistory* history = GetActiveHistory();
  if (history && history->GetCount() > 0 && bar) {
    const RECT area = ButtonArea();
    std::vector<Desktop_entry> entries;
    for (int i = 0; i < history->GetCount(); ++i) {
      CHistoryState* entry = history->GetEntryAt(i);
      CEntityDocItem* item = CHistory::GetEntryDocItem(entry);
      const kernel::qItem* q = item ? item->GetQItem() : nullptr;
      // An entry without an item still takes part in the grouping, with no type name.
      entries.push_back({entry->id, q ? std::optional<std::string>(q->GetType().GetName()) : std::nullopt});
    }
    // A position outside the history gives -1, standing for no current entry.
    const long current = history->GetPosition() >= 0 && history->GetPosition() < history->GetCount()
                             ? history->GetEntryAt(history->GetPosition())->id
                             : -1;
    for (const std::vector<long>& ids : group_entries_into_buttons(entries, area.right - area.left)) {
      auto button = std::make_unique<CDesktopButton>(ids.front());
      for (std::size_t i = 1; i < ids.size(); ++i) button->AddEntry(ids[i]);
      button->SetDocument(nullptr);
      // Created hidden at a dummy size; LayoutButtons gives the real place and shows those that
      // fit. A button whose window cannot be created is dropped.
      RECT placeholder{0, 0, 16, 16};
      if (!button->Create("", WS_CHILD | WS_TABSTOP, placeholder, CWnd::FromHandle(bar))) continue;
      button->ApplyButtonStyle(Button_style{}, "", "");
      // Needed before Refresh, which binds groups only; a single button would otherwise have no
      // item.
      button->BindToEntry();
      button->Refresh();
      button->SetChecked(button->ContainsEntry(current));
      button->SetStyleBits(0x8200);
      m_buttons.push_back(std::move(button));
    }
    // False, because painting is already off here; true would switch it back on before the rebuild
    // is finished.
    LayoutButtons(false);
  }
  if (refresh_marks) RenewCheckedStates();
  if (bar) {
    ::SendMessageA(bar, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(bar, nullptr, TRUE);
  }
}

void CDesktopManager::LayoutButtons(bool redraw) {
  CMainFrame* frame = get_main_frame();
  if (!frame || !frame->m_wndStatusBar.m_hWnd) return;
  HWND bar = frame->m_wndStatusBar.m_hWnd;
  if (redraw) ::SendMessageA(bar, WM_SETREDRAW, FALSE, 0);
  const RECT area = ButtonArea();
  const auto places = layout_buttons(static_cast<int>(m_buttons.size()), area.right - area.left, area.right,
                                     area.bottom - area.top, (GetUIMode() & ui_mode::flat) != 0);
  for (std::size_t i = 0; i < m_buttons.size(); ++i) {
    CDesktopButton& b = *m_buttons[i];
    if (!b.m_hWnd) continue;
    // Buttons without room are hidden but kept, so they still count in ButtonIds and in the window
    // menu.
    if (!places[i].shown) {
      b.ShowWindow(SW_HIDE);
      continue;
    }
    ::SetWindowPos(b.m_hWnd, HWND_TOP, places[i].x, places[i].y, places[i].width, places[i].height,
                   SWP_NOACTIVATE | SWP_SHOWWINDOW);
  }
  if (redraw) {
    ::SendMessageA(bar, WM_SETREDRAW, TRUE, 0);
    ::InvalidateRect(bar, nullptr, TRUE);
  }
}

void CDesktopManager::OnFrameResized() {
  if (!m_bEnabled) return;
  // A new width can change which entries share a button, so placing the old buttons again would
  // not be enough.
  RebuildButtons(true);
  LayoutButtons(true);
}

void CDesktopManager::OnHistoryCompacted() {
  RebuildButtons(true);
  UpdateFrames(false);
}

void CDesktopManager::RefreshList() {
  if (!m_bEnabled) return;
  RebuildButtons(true);
}

void CDesktopManager::OnServerShown(CVQPropertyExplorer&) {
  if (!m_bEnabled) return;
  CHistory* history = GetActiveHistory();
  // The zoom runs before the rebuild and starts from the middle of the client, as a newly shown
  // entry may have no button yet. An id of 0 means there is no current entry.
  if (history && history->GetCurrentEntryId() != 0) AnimateZoom(2, history->GetCurrentEntryId());
  RebuildButtons(true);
  UpdateFrames(false);
}

void CDesktopManager::RenewCheckedStates() {
  CHistory* history = GetActiveHistory();
  // With 0 no button is checked. Four buttons with the second one current trace as "0100".
  const long current = history ? history->GetCurrentEntryId() : 0;
  std::string marks;
  for (auto& b : m_buttons) {
    b->SetChecked(current != 0 && b->ContainsEntry(current));
    b->Refresh();
    marks += b->GetChecked() ? '1' : '0';
  }
  trace_line("desktop buttons: " + marks);  // one digit a button, left to right
}

void CDesktopManager::ActivateItem(long id, bool record_visit) {
  Lock_focus_restoring lock;
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer) return;
  // The zoom starts at the entry's button, so it is played before the explorer moves. An id the
  // history does not know gets no zoom.
  if (explorer->GetHistoryItemById(id)) AnimateZoom(1, id);
  explorer->GoToHistoryItem(id, record_visit);
  RenewCheckedStates();
  UpdateFrames(false);
}

void CDesktopManager::ToggleCurrentItem() {
  Lock_focus_restoring lock;
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer) return;
  CHistory& history = explorer->GetHistory();
  history.Compact();
  const long current = history.GetCurrentEntryId();
  AnimateZoom(0, current);
  // Looked up while the current entry's visit still stands; that visit is reset only after the
  // explorer has moved away. The move itself is not recorded as a visit.
  const long previous = history.GetPreviousVisitedId(current);
  explorer->GoToHistoryItem(previous, false);
  history.ResetVisitOfEntry(current);
  if (previous == -1) UpdateFrames(true);
  RenewCheckedStates();
}

void CDesktopManager::CloseEntry(long id) {
  Lock_focus_restoring lock;
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer) return;
  CHistory& history = explorer->GetHistory();
  history.Compact();
  // Resolved after compacting, so -1 refers to the entry that is current in the compacted history.
  if (id == -1) id = history.GetCurrentEntryId();
  const int index = history.IndexOfEntryId(id);
  if (index < 0) return;
  const long previous = history.GetPreviousVisitedId(id);
  if (id == history.GetCurrentEntryId()) explorer->GoToHistoryItem(previous, true);
  // an entry with none visited before it leaves the desktop shown, current or not
  if (previous == -1) UpdateFrames(true);
  // The explorer has left the entry by now if it was the current one. The index is looked up
  // afresh because the move above may have changed the history.
  history.RemoveAt(history.IndexOfEntryId(id));
  RebuildButtons(true);
}

void CDesktopManager::CloseGroup(CDesktopButton* button) {
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer || !button) return;
  CHistory& history = explorer->GetHistory();
  // A copy, because the button is destroyed in the rebuild below and its pointer is useless
  // afterwards.
  const std::vector<long> ids = button->entries();
  // Each removal shifts the positions behind it, so the index is found again for every id.
  for (auto it = ids.rbegin(); it != ids.rend(); ++it) history.RemoveAt(history.IndexOfEntryId(*it));
  // With no current entry left the desktop is shown; otherwise the explorer goes to the entry that
  // is current after the removals.
  if (history.GetPosition() < 0 || history.GetCurrentEntryId() == 0)
    UpdateFrames(true);
  else
    explorer->GoToHistoryItem(history.GetCurrentEntryId(), true);
  RebuildButtons(true);
}

void CDesktopManager::ShowDesktop() {
  Lock_focus_restoring lock;
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer) return;
  CHistory& history = explorer->GetHistory();
  history.Compact();
  // Played while the entry is still current, because its id is the one the zoom shrinks towards.
  AnimateZoom(0, history.GetCurrentEntryId());
  explorer->GoToHistoryItem(-1, true);
  // Comes after the move, which is itself made with recording on, so that no visit from it is left
  // behind.
  history.ResetVisits();
  RenewCheckedStates();
  UpdateFrames(true);
  // Last, so that the list gets the focus after the frames have been updated.
  if (m_pList && m_pList->m_hWnd) ::SetFocus(m_pList->m_hWnd);
}

void CDesktopManager::ResetHistory(long argument) {
  Lock_focus_restoring lock;
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!explorer) return;
  // The explorer lets go of what it shows before the history entries behind it are cleared.
  explorer->ShowServer(0, nullptr, static_cast<int>(argument));
  explorer->GetHistory().Clear();
  UpdateFrames(true);
  RebuildButtons(true);
}

void CDesktopManager::FillWindowMenu(CVQMenuManager& menu, std::vector<long>& ids) {
  ids.clear();
  CHistory* history = GetActiveHistory();
  CMainFrame* frame = get_main_frame();
  CZeriVidDoc* document = frame ? frame->GetActiveDoc() : nullptr;
  std::string listed;
  for (long id : desktop_window_menu_entries(ButtonIds())) {
    CHistoryState* entry = history ? history->FindEntryById(id) : nullptr;
    kernel::qItem* item = entry ? entry->GetQItem() : nullptr;
    const std::string text = item ? item->GetDisplayText() : std::string();
    const int icon = item && document ? static_cast<int>(document->GetDisplayIcon(*item)) : 0;
    // The number given to the menu is the size of `ids` before the push, so menu number n stands
    // for ids[n]. An entry without an item still takes its slot, with empty text and icon 0, which
    // keeps the two in step.
    menu.addWindow2WindowMenu(text, static_cast<int>(ids.size()), icon, icon);
    ids.push_back(id);
    listed += (listed.empty() ? "" : ", ") + text + " (icon " + std::to_string(icon) + ")";
  }
  trace_line("desktop window menu: " + listed);
}

CDesktopButton* CDesktopManager::FindButtonOfEntry(long id) const {
  for (const auto& b : m_buttons)
    if (b->ContainsEntry(id)) return b.get();
  return nullptr;
}

// Slides a focus rectangle between an entry's button and the explorer's info bar: mode 1 from
// button to bar, mode 0 back to the button, mode 2 from the middle of the client to the bar. It
// blocks the calling thread for 15 ms a step, about 135 to 150 ms in all.
void CDesktopManager::AnimateZoom(int mode, long entry_id) {
  CMainFrame* frame = get_main_frame();
  CVQPropertyExplorer* explorer = GetActiveExplorer();
  if (!frame || !explorer || !explorer->m_hWnd) return;
  RECT bar = explorer->GetInfoBarRect(1);
  RECT start;
  if (mode == 2) {
    RECT client;
    ::GetWindowRect(frame->m_hWndMDIClient ? frame->m_hWndMDIClient : frame->m_hWnd, &client);
    const int cx = (client.left + client.right) / 2, cy = (client.top + client.bottom) / 2;
    start = RECT{cx - 50, cy, cx + 50, cy + (bar.bottom - bar.top)};
  } else {
    CDesktopButton* button = FindButtonOfEntry(entry_id);
    // A hidden or missing button gives no place to start from, so the animation is skipped.
    if (!button || !button->m_hWnd || !button->IsWindowVisible()) return;
    button->GetWindowRect(&start);
  }
  frame->ScreenToClient(&start);
  frame->ScreenToClient(&bar);
  HDC dc = ::GetDC(frame->m_hWnd);
  // Steps are tenths of the way to the bar: mode 1 runs 1 to 9, mode 2 runs 0 to 9 and mode 0 runs
  // 10 down to 2.
  const int first = mode == 1 ? 1 : mode == 2 ? 0 : 10;
  const int last = mode == 0 ? 2 : 9;
  const int step = mode == 0 ? -1 : 1;
  RECT previous{};
  bool drawn = false;
  for (int c = first; step > 0 ? c <= last : c >= last; c += step) {
    RECT r;
    // With start.left 200 and bar.left 0, step 5 gives 200 + 5 * -200 / 10 = 100. The height is
    // the bar's throughout; only the position and width change.
    r.left = start.left + c * (bar.left - start.left) / 10;
    r.top = start.top + c * (bar.top - start.top) / 10;
    r.right = start.right + c * (bar.right - start.right) / 10;
    r.bottom = r.top + (bar.bottom - bar.top);
    // DrawFocusRect works by XOR, so drawing the same rectangle again erases it. The last one is
    // erased after the loop in the same way.
    if (drawn) ::DrawFocusRect(dc, &previous);
    ::DrawFocusRect(dc, &r);
    previous = r;
    drawn = true;
    ::Sleep(15);
  }
  if (drawn) ::DrawFocusRect(dc, &previous);
  ::ReleaseDC(frame->m_hWnd, dc);
}

void CDesktopManager::SetBarSettings(bool visible, long icon_id, long sheet_bar_id, long width,
                                     const std::string& caption) {
  // The fields are not in parameter order: the caption comes third, ahead of the sheet bar id and
  // width.
  m_barSettings = {visible, icon_id, caption, sheet_bar_id, width, true};
  // The button is created on the first call only; later calls just apply the new settings to it.
  if (!m_pBarButton) CreateBarButton();
  ApplyBarSettings();
}
