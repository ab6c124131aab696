/*
 * Turns the items of opening popups into owner-drawn ones and then measures, draws and matches
 * them from its own records. onInitSubMenu passes each item to own_item, which saves its text in
 * m_records and stores the record's address as the item's data. The later menu messages carry that
 * address back, and record_of checks it before use. Window entries are collected first and put
 * into a popup by fillWindowPopup, which has to run before onInitSubMenu if they are to be
 * owner-drawn at that opening. Context menu items get their records directly in _prepareMenu.
 */
#include "platform/vudure/win/menu_manager.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <iterator>

#include "platform/viz_os/file_names.h"
#include "platform/vudure/win/gdi_objects.h"
#include "platform/vudure/win/operation_menu.h"
#include "platform/vudure/tray_menu_text.h"
#include "platform/vudure/ui_settings.h"

CVQMenuManager menu_manager;

namespace {

// Pixels. A row leaves 3 above and below the 14-pixel icon mark.
constexpr int item_height = 20;
// The mark covers 4 to 18 of this width; text starts 4 pixels after it.
constexpr int icon_column = 22;

// Menus keep wide text; the program's is UTF-8.
std::string item_text(HMENU menu, int position) {
  // Text longer than this buffer is cut.
  wchar_t text[256] = {};
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_STRING;
  info.dwTypeData = text;
  info.cch = static_cast<UINT>(std::size(text) - 1);
  if (!::GetMenuItemInfoW(menu, static_cast<UINT>(position), TRUE, &info)) return {};
  return viz_os::utf8_text(text);
}

void append_text_item(HMENU menu, UINT id, const std::string& text) {
  ::AppendMenuW(menu, MF_STRING, id, viz_os::wide_text(text).c_str());
}

char mnemonic_of(const std::string& text) {
  // Comparing i + 1 with the size handles empty text and keeps a trailing ampersand from reading
  // past the end. "E&xit" gives 'X'; text without a mnemonic gives 0.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '&' && text[i + 1] != '&')
      return static_cast<char>(std::toupper(static_cast<unsigned char>(text[i + 1])));
  return 0;
}

HFONT menu_font() {
  // Made on first use and kept. Measuring and drawing share it, so the measured widths fit the
  // drawn text.
  static HFONT font = [] {
    NONCLIENTMETRICSA metrics{};
    metrics.cbSize = sizeof metrics;
    if (::SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
      return ::CreateFontIndirectA(&metrics.lfMenuFont);
    return static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
  }();
  return font;
}

}  // namespace

SDrawingInfo* CVQMenuManager::own_item(HMENU menu, int position, bool top_level) {
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA;
  if (!::GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info)) return nullptr;
  // Already converted, so the stored record is returned without reading the text again. The result
  // is null if the item was made owner-drawn by other code.
  if (info.fType & MFT_OWNERDRAW) return const_cast<SDrawingInfo*>(record_of(info.dwItemData));
  SDrawingInfo record;
  record.separator = (info.fType & MFT_SEPARATOR) != 0;
  record.popup = info.hSubMenu != nullptr;
  record.id = info.wID;
  record.top_level = top_level;
  if (!record.separator) {
    const std::string text = item_text(menu, position);
    const auto tab = text.find('\t');
    // Without a tab, find gives npos and substr takes the whole text. "Open\tCtrl+O" splits into
    // "Open" and "Ctrl+O".
    record.text = text.substr(0, tab);
    if (tab != std::string::npos) record.shortcut = text.substr(tab + 1);
  }
  // a window entry shows its item's icon
  if (record.id >= first_window_command && record.id < more_windows_command)
    for (const Window_entry& e : m_windowEntries)
      if (first_window_command + static_cast<UINT>(e.index) == record.id) record.icon = e.icon;
  // an item made again (the recent files) takes its earlier record
  const std::pair<HMENU, UINT> key{
      menu, record.popup || record.separator ? 0x10000u + static_cast<UINT>(position) : record.id};
  // Popups and separators are keyed by position, offset by 0x10000 to stay clear of 16-bit command
  // ids: a separator at position 3 gets 0x10003. An existing record is overwritten in place, so
  // its address does not change.
  SDrawingInfo*& owned = m_byItem[key];
  if (owned) {
    *owned = record;
  } else {
    // Menu items and m_byItem keep this address, so the container must not move its elements; a
    // deque's push_back does not.
    m_records.push_back(record);
    owned = &m_records.back();
  }
  // the menu bar keeps its text (the system draws it); popups are owner-drawn
  if (!top_level) {
    info.fMask = MIIM_FTYPE | MIIM_DATA;
    // The flag is added to the type just read, so a separator remains a separator.
    info.fType |= MFT_OWNERDRAW;
    info.dwItemData = reinterpret_cast<ULONG_PTR>(owned);
    ::SetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &info);
  }
  return owned;
}

const SDrawingInfo* CVQMenuManager::record_of(ULONG_PTR data) const {
  if (!data) return nullptr;
  // The data is compared with known addresses and never dereferenced, so a value set by other code
  // simply yields null.
  for (const SDrawingInfo& r : m_records)
    if (reinterpret_cast<ULONG_PTR>(&r) == data) return &r;
  return nullptr;
}

void CVQMenuManager::onInitMenu(HMENU menu, int) {
  // The first menu seen stays the main one until set_main_menu replaces it.
  if (!m_mainMenu) m_mainMenu = menu;
}

void CVQMenuManager::onInitSubMenu(HMENU menu, int) {
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) own_item(menu, i, false);
}

bool CVQMenuManager::MeasureItem(LPMEASUREITEMSTRUCT item) {
  if (!item || item->CtlType != ODT_MENU) return false;
  const SDrawingInfo* record = record_of(item->itemData);
  if (!record) return false;
  if (record->separator) {
    item->itemWidth = 10;
    item->itemHeight = 7;
    return true;
  }
  // The measure message brings no DC, so the screen's is borrowed.
  HDC dc = ::GetDC(nullptr);
  HGDIOBJ old = ::SelectObject(dc, menu_font());
  SIZE text{}, shortcut{};
  text = utf8_text_extent(dc, record->text);
  if (!record->shortcut.empty()) shortcut = utf8_text_extent(dc, record->shortcut);
  ::SelectObject(dc, old);
  ::ReleaseDC(nullptr, dc);
  // The 12 covers the margins DrawItem leaves, 4 before the text and 8 after it; 24 separates the
  // shortcut. Text of 60 and a shortcut of 30 give 22 + 60 + 54 + 12 = 148.
  item->itemWidth = static_cast<UINT>(icon_column + text.cx + (shortcut.cx ? shortcut.cx + 24 : 0) + 12);
  item->itemHeight = item_height;
  return true;
}

// Paints from back to front: background, icon column, highlight, mark or check, then text. A
// different order would cover earlier parts.
bool CVQMenuManager::DrawItem(LPDRAWITEMSTRUCT item) {
  if (!item || item->CtlType != ODT_MENU) return false;
  const SDrawingInfo* record = record_of(item->itemData);
  if (!record) return false;
  HDC dc = item->hDC;
  RECT rc = item->rcItem;
  const bool selected = (item->itemState & ODS_SELECTED) != 0;
  const bool disabled = (item->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
  const bool flat = (GetUIMode() & ui_mode::flat) != 0;
  ::FillRect(dc, &rc, ::GetSysColorBrush(COLOR_MENU));
  RECT column = rc;
  column.right = column.left + icon_column;
  if (flat) ::FillRect(dc, &column, ::GetSysColorBrush(COLOR_BTNFACE));
  if (record->separator) {
    RECT line{rc.left + icon_column + 2, (rc.top + rc.bottom) / 2, rc.right - 2, (rc.top + rc.bottom) / 2 + 1};
    ::FillRect(dc, &line, ::GetSysColorBrush(COLOR_BTNSHADOW));
    return true;
  }
  // A disabled item gets no highlight bar, and its text stays grey even when selected.
  if (selected && !disabled) {
    RECT hot = rc;
    ::InflateRect(&hot, -1, -1);
    ::FillRect(dc, &hot, ::GetSysColorBrush(COLOR_HIGHLIGHT));
  }
  // The check box uses the same column, so a checked item shows no icon mark.
  if (record->icon && !(item->itemState & ODS_CHECKED)) {
    const int top = (rc.top + rc.bottom) / 2 - 7;
    draw_icon_mark(dc, record->icon, RECT{rc.left + 4, top, rc.left + 18, top + 14});
  }
  if (item->itemState & ODS_CHECKED) {
    RECT box{rc.left + 5, rc.top + 5, rc.left + icon_column - 5, rc.bottom - 5};
    ::FrameRect(dc, &box, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    ::InflateRect(&box, -2, -2);
    ::FillRect(dc, &box, ::GetSysColorBrush(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  }
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, ::GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
  HGDIOBJ old = ::SelectObject(dc, menu_font());
  RECT text = rc;
  text.left += icon_column + 4;
  text.right -= 8;
  // Hides the underline while keyboard cues are off, but still removes the ampersand from the
  // drawn text.
  const UINT underline = (item->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
  utf8_draw_text(dc, record->text, &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | underline);
  if (!record->shortcut.empty())
    utf8_draw_text(dc, record->shortcut, &text, DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
  ::SelectObject(dc, old);
  return true;
}

LRESULT CVQMenuManager::OnMenuChar(UINT character, UINT, HMENU menu, int, int& item) {
  const char wanted = static_cast<char>(std::toupper(static_cast<unsigned char>(character)));
  const int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info)) continue;
    const SDrawingInfo* record = record_of(info.dwItemData);
    // The system cannot match mnemonics in owner-drawn items, so the saved text is searched. If
    // several items share a letter, the first by position wins.
    if (record && mnemonic_of(record->text) == wanted) {
      item = i;
      return MNC_EXECUTE;
    }
  }
  item = 0;
  return MNC_IGNORE;
}

std::string CVQMenuManager::GetHintString(UINT id) const {
  auto it = m_hints.find(id);
  return it == m_hints.end() ? std::string() : it->second;
}

int CVQMenuManager::GetMenuCommandHelpTopicId(UINT id) const {
  auto it = m_topics.find(id);
  return it == m_topics.end() ? 0 : it->second;
}

bool CVQMenuManager::OnPopupMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (message) {
    case WM_MEASUREITEM:
      // An item without a record here gives false, leaving the message to the caller.
      if (!MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(lParam))) return false;
      result = TRUE;
      return true;
    case WM_DRAWITEM:
      if (!DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(lParam))) return false;
      result = TRUE;
      return true;
    case WM_EXITMENULOOP:
      OnExitMenuLoop(wParam == FALSE);
      return false;
    default:
      return false;
  }
}

bool CVQMenuManager::ExecuteAction(UINT id, int mode) {
  // the user operations a data server put into a context menu
  if (run_context_menu_operation(id, ::GetActiveWindow())) return true;
  // Reached only when no context menu operation took the id. Ids outside 1 to 254, or a missing
  // handler, count as not handled.
  if (id < first_action || id > last_action || !m_actions) return false;
  return m_actions(id, mode);
}

void CVQMenuManager::addWindow2WindowMenu(const std::string& text, int index, int icon, int) {
  // The index sets both the shown number and the command id. Indexes 0 to 63 keep the id below
  // more_windows_command.
  m_windowEntries.push_back({text, index, icon});
}

void CVQMenuManager::fillWindowPopup(HMENU popup) {
  if (!popup) return;
  // Runs backwards because deleting an item shifts the positions after it. Submenus report an id
  // of -1, which lies outside the range, so they stay.
  for (int i = ::GetMenuItemCount(popup) - 1; i >= 0; --i) {
    const UINT id = ::GetMenuItemID(popup, i);
    if (id >= first_window_command && id <= more_windows_command)
      ::DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
  }
  // a separator between the commands and the windows
  const int count = ::GetMenuItemCount(popup);
  if (count > 0 && !m_windowEntries.empty()) {
    MENUITEMINFOA last{};
    last.cbSize = sizeof last;
    last.fMask = MIIM_FTYPE;
    ::GetMenuItemInfoA(popup, static_cast<UINT>(count - 1), TRUE, &last);
    // The separator from an earlier fill is last again once its entries are deleted, so refilling
    // does not add a second one.
    if (!(last.fType & MFT_SEPARATOR)) ::AppendMenuA(popup, MF_SEPARATOR, 0, nullptr);
  }
  for (const Window_entry& e : m_windowEntries) {
    char number[16];
    // Index 0 becomes "&1 " before the window's text, with command 0xFF00.
    std::snprintf(number, sizeof number, "&%d ", e.index + 1);
    std::string text(number);
    text += e.text;
    append_text_item(popup, first_window_command + static_cast<UINT>(e.index), text);
  }
  if (m_moreWindows) ::AppendMenuA(popup, MF_STRING, more_windows_command, "&More Windows...");
}

void CVQMenuManager::_prepareMenu(HMENU menu, int first, int count, int) {
  // Stops at the end of the collected items: with five of them, first 3 and count 4 add items 3
  // and 4.
  for (int i = first; i < first + count && i < static_cast<int>(m_context.size()); ++i) {
    // The menu points to a copy, so ResetPopupContextMenus can empty m_context without affecting
    // it.
    m_records.push_back(m_context[static_cast<std::size_t>(i)]);
    ::AppendMenuA(menu, MF_OWNERDRAW, m_records.back().id, reinterpret_cast<LPCSTR>(&m_records.back()));
  }
}

void CVQMenuManager::prepareTrayMenu(const std::string& text, HMENU menu) {
  if (!menu) return;
  // Entries go after whatever the menu already holds, as ordinary items drawn by the system unless
  // onInitSubMenu converts them.
  for (const Tray_menu_entry& e : parse_tray_menu_text(text)) {
    if (e.separator())
      ::AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
    else
      append_text_item(menu, e.command, e.caption);
  }
}
