/*
 * Draws one button of the desktop bar and turns clicks, menus and switcher highlighting into
 * activations of history entries. The ids in m_ids drive everything: with more than one the button
 * is a group, which Refresh sorts by visit and binds to the first entry, and whose clicks open a
 * menu. Commands that can rebuild the buttons are posted to the main window, because a rebuild
 * destroys this object. Highlighting a group runs a modal menu and shares g_switcher with the
 * message hook while it is open.
 */
#include "shell/frame/win/desktop_button.h"

#include <algorithm>

#include "dialogs/win/dialog_entry_points.h"
#include "platform/vqprp/win/vq_dialogs.h"
#include "platform/vudure/entity_doc_item.h"
#include "platform/vudure/win/menu_manager.h"
#include "platform/vudure/ui_settings.h"
#include "shell/frame/win/desktop_manager.h"
#include "shell/frame/win/main_frame.h"

Desktop_switcher_state g_switcher;

CDesktopButton::CDesktopButton(long first_entry_id) : m_ids{first_entry_id} {}

CDesktopButton::~CDesktopButton() {
  if (m_hGroupMenu) ::DestroyMenu(m_hGroupMenu);
}

bool CDesktopButton::ContainsEntry(long id) const { return std::find(m_ids.begin(), m_ids.end(), id) != m_ids.end(); }

void CDesktopButton::AddEntry(long id) {
  m_ids.push_back(id);
  // The id is already in the list, so a second entry makes the button a group before it is sorted
  // and bound.
  Refresh();
}

// Binds to the first id only, which for a group is the most recently visited entry after Refresh.
// If no item is found the held item is cleared, but the data item and expressions set earlier
// remain.
void CDesktopButton::BindToEntry() {
  CHistory* history = desktop_manager.GetActiveHistory();
  CHistoryState* entry = history && !m_ids.empty() ? history->FindEntryById(m_ids.front()) : nullptr;
  CEntityDocItem* item = entry ? CHistory::GetEntryDocItem(entry) : nullptr;
  m_item = item;
  if (!item) return;
  if (kernel::qItem* q = item->GetQItem()) {
    SetDataItem(q);
    SetIconExpression(desktop_manager.GetIconExpression(q->GetType()));
    SetCaptionExpression(desktop_manager.GetCaptionExpression());
  }
}

void CDesktopButton::Refresh() {
  // A single entry is only repainted here; its binding has to come from BindToEntry.
  if (is_group()) {
    CHistory* history = desktop_manager.GetActiveHistory();
    if (history) {
      std::stable_sort(m_ids.begin(), m_ids.end(), [&](long a, long b) {
        const CHistoryState* x = history->FindEntryById(a);
        const CHistoryState* y = history->FindEntryById(b);
        // Larger visit numbers come first and an entry no longer in the history counts as 0:
        // visits 3, 7 and a missing entry become 7, 3, missing. The stable sort leaves ties in
        // their previous order.
        return (x ? x->visit_number : 0) > (y ? y->visit_number : 0);
      });
    }
    BindToEntry();
  }
  if (m_hWnd) ::InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CDesktopButton::DrawBody(HDC dc, const RECT& rc) {
  const bool pressed = m_bPressed;
  const bool checked = GetChecked() != 0;
  if (GetUIMode() & ui_mode::flat) {
    // Averages each colour channel, rounding down: 240 and 255 give 247.
    auto mean = [](COLORREF a, COLORREF b) {
      return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
                 (GetBValue(a) + GetBValue(b)) / 2);
    };
    const COLORREF face = ::GetSysColor(COLOR_BTNFACE);
    const COLORREF light = mean(face, RGB(255, 255, 255));
    // One pixel short on the right and bottom. The whole rectangle is filled with the light colour
    // first, so the corners cut off by the octagon show it.
    RECT all{rc.left, rc.top, rc.right - 1, rc.bottom - 1};
    HBRUSH back = ::CreateSolidBrush(light);
    ::FillRect(dc, &all, back);
    // The highlight takes precedence over the pressed and checked looks.
    const COLORREF fill = m_bHighlighted ? ::GetSysColor(COLOR_HIGHLIGHT)
                                         : (!pressed && !checked ? face : mean(face, ::GetSysColor(COLOR_BTNSHADOW)));
    POINT octagon[] = {{all.left + 2, all.top},     {all.right - 2, all.top},    {all.right, all.top + 2},
                       {all.right, all.bottom - 2}, {all.right - 2, all.bottom}, {all.left + 2, all.bottom},
                       {all.left, all.bottom - 2},  {all.left, all.top + 2}};
    HBRUSH brush = ::CreateSolidBrush(fill);
    HGDIOBJ old_brush = ::SelectObject(dc, brush);
    HGDIOBJ old_pen = ::SelectObject(dc, ::GetStockObject(NULL_PEN));
    ::Polygon(dc, octagon, 8);
    // An idle button gets the light colour again over its upper half, which makes it two-toned.
    if (!pressed && !m_bHighlighted && !checked) {
      RECT upper{all.left + 1, all.top + 1, all.right, (all.top + all.bottom) / 2};
      ::FillRect(dc, &upper, back);
    }
    ::SelectObject(dc, old_pen);
    ::SelectObject(dc, old_brush);
    ::DeleteObject(brush);
    ::DeleteObject(back);
    ::DrawEdge(dc, &all, (pressed || checked) ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
  } else {
    ::FillRect(dc, &rc, ::GetSysColorBrush(m_bHighlighted ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
    ::DrawEdge(dc, const_cast<RECT*>(&rc), (pressed || checked) ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT);
  }
  // The icon is a square 2 pixels less than the button's height: a button 24 high gives a 22-pixel
  // icon at x 2, y 1, and the label starts at 27.
  const int h = rc.bottom - rc.top - 2;
  int label_left = 3;
  if (const long icon = ShownIcon()) {
    draw_icon(dc, icon, 2, (rc.bottom - rc.top - h) / 2, h);
    label_left = h + 5;
  }
  RECT label{label_left, 0, rc.right - 2, rc.bottom};
  // The group's arrow takes the last 10 pixels of the label and is left out when the label is 14
  // wide or less, so some room for text remains.
  if (is_group() && label.right - label.left > 14) {
    const int x = label.right - 10, y = (rc.top + rc.bottom) / 2 - 1;
    for (int row = 0; row < 3; ++row) {
      // The three rows are 5, 3 and 1 pixels wide, which forms a triangle pointing down.
      RECT line{x + row, y + row, x + 5 - row, y + row + 1};
      ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNTEXT));
    }
    label.right -= 10;
  }
  const std::string caption = ShownCaption();
  HGDIOBJ old = ::SelectObject(dc, ::GetStockObject(DEFAULT_GUI_FONT));
  RECT measure = label;
  ::DrawTextA(dc, caption.c_str(), -1, &measure, DT_SINGLELINE | DT_CALCRECT | DT_NOPREFIX);
  // Measured on a copy, after the arrow has taken its share, so the flag tells whether the text
  // really fits the space it is drawn in. ShowsCaption reports it.
  m_bLabelShortened = measure.right - measure.left > label.right - label.left;
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(m_bHighlighted ? COLOR_HIGHLIGHTTEXT : COLOR_BTNTEXT));
  ::DrawTextA(dc, caption.c_str(), -1, &label, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
  ::SelectObject(dc, old);
}

void CDesktopButton::OnBodyClick() {
  Lock_focus_restoring lock;
  (void)flush_edited_data(5);
  if (is_group()) {
    HMENU menu = ::CreatePopupMenu();
    ShowEntriesMenu(menu, -1);
    ::DestroyMenu(menu);
    return;
  }
  // Carried out by the main window once the click is over: the buttons may be rebuilt.
  if (CWnd* main = AfxGetMainWnd())
    main->PostMessage(desktop_button_click, static_cast<WPARAM>(m_ids.front()), GetChecked() ? 1 : 0);
}

void CDesktopButton::ShowEntriesMenu(HMENU menu, long pre_select) {
  // Sorted before the menu is built, so that the item positions match m_ids when the choice is
  // turned back into an entry. The menu belongs to the caller, who destroys it.
  Refresh();
  CHistory* history = desktop_manager.GetActiveHistory();
  for (std::size_t i = 0; i < m_ids.size(); ++i) {
    // A 1-based position, like the menu ids; it is left unchanged when pre_select is not in this
    // group.
    if (m_ids[i] == pre_select) g_switcher.repeat = static_cast<int>(i) + 1;
    CHistoryState* entry = history ? history->FindEntryById(m_ids[i]) : nullptr;
    kernel::qItem* item = entry ? entry->GetQItem() : nullptr;
    std::string text = item ? item->get_property_str("Name") : std::string();
    // An item with an empty "Name" property is listed under its own name instead.
    if (text.empty() && item) text = item->GetName();
    ::AppendMenuA(menu, MF_STRING, i + 1, text.c_str());
  }
  RECT rc;
  GetWindowRect(&rc);
  const int chosen =
      ::TrackPopupMenu(menu, TPM_BOTTOMALIGN | TPM_RIGHTBUTTON | TPM_RETURNCMD, rc.left, rc.top, 0, m_hWnd, nullptr);
  // Menu ids start at 1 because TrackPopupMenu returns 0 when the menu is dismissed, while
  // OnCommand takes the index from 0: choosing id 3 activates m_ids[2].
  if (chosen > 0) OnCommand(static_cast<WPARAM>(chosen - 1), 0);
}

BOOL CDesktopButton::OnCommand(WPARAM wParam, LPARAM) {
  const std::size_t index = LOWORD(wParam);
  if (index < m_ids.size()) desktop_manager.ActivateItem(m_ids[index], true);
  return TRUE;
}

// For a group, switching on does not return until its menu closes. Messages are still handled
// meanwhile, so a call with `on` false can arrive in the middle and take the menu down.
void CDesktopButton::SetHighlight(bool on, long entry_id) {
  m_bHighlighted = on;
  if (m_hWnd) {
    ::InvalidateRect(m_hWnd, nullptr, FALSE);
    ::UpdateWindow(m_hWnd);
  }
  if (!is_group()) return;
  if (!on) {
    if (m_hGroupMenu) {
      ::EndMenu();
      ::DestroyMenu(m_hGroupMenu);
      m_hGroupMenu = nullptr;
    }
    return;
  }
  // A menu handle still held means the menu is already up, and a second one must not be opened
  // over it.
  if (m_hGroupMenu) return;
  m_hGroupMenu = ::CreatePopupMenu();
  g_switcher.pending_key = VK_DOWN;
  g_switcher.selected = m_ids.front();
  // Limited to this thread and removed as soon as the menu closes. The key and the selection are
  // set beforehand, so the hook finds them at its first message.
  g_switcher.hook = ::SetWindowsHookExA(WH_GETMESSAGE, &desktop_menu_hook, nullptr, ::GetCurrentThreadId());
  HMENU menu = m_hGroupMenu;
  ShowEntriesMenu(menu, entry_id);
  if (g_switcher.hook) ::UnhookWindowsHookEx(g_switcher.hook);
  g_switcher.hook = nullptr;
  g_switcher.pending_key = 0;
  // A nested call switching the highlight off has already destroyed the menu and cleared the
  // member; comparing with the local handle prevents a second DestroyMenu.
  if (m_hGroupMenu == menu) {
    ::DestroyMenu(m_hGroupMenu);
    m_hGroupMenu = nullptr;
  }
}

LRESULT CDesktopButton::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MENUSELECT:
      // Follows the item under the cursor or arrow keys, turning the menu id from 1 back into an
      // index from 0. Ids outside the group's range are ignored.
      if (LOWORD(wParam) >= 1 && LOWORD(wParam) <= m_ids.size()) g_switcher.selected = m_ids[LOWORD(wParam) - 1];
      break;
    case WM_CONTEXTMENU: {
      HMENU menu = ::CreatePopupMenu();
      CString group, item;
      if (!group.LoadString(62447)) group = "Close group";
      if (!item.LoadString(62448)) item = "Close item";
      if (is_group()) ::AppendMenuA(menu, MF_STRING, 80000, group);
      ::AppendMenuA(menu, MF_STRING, 80001, item);
      desktop_manager.m_hContextButton = m_hWnd;
      // Read as signed values, because a monitor left of or above the primary one has negative
      // coordinates: 0xFF9C is -100.
      POINT at{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
      CWnd* main = AfxGetMainWnd();
      HWND owner = main ? main->m_hWnd : m_hWnd;
      const int chosen = ::TrackPopupMenu(menu, TPM_RIGHTBUTTON | TPM_RETURNCMD, at.x, at.y, 0, owner, nullptr);
      ::DestroyMenu(menu);
      // closing rebuilds the buttons, this one too: the command comes back through the main window
      if (chosen == 80000 || chosen == 80001)
        ::PostMessageA(owner, WM_COMMAND, static_cast<WPARAM>(chosen & 0xFFFF), 0);
      return 0;
    }
    default:
      break;
  }
  return CBasicButton::WindowProc(message, wParam, lParam);
}
