// The drawing framework's menu manager: it owner-draws the items of the
// program's menus (text, accelerator text, icon mark, check), answers their
// mnemonics, keeps hint texts and help topics of commands, runs the actions
// behind menu ids 1 to 254 through the one handler the program installs, and
// fills the Window menu with the entries the frame adds.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

// One owner-drawn item.
struct SDrawingInfo {
  std::string text;      // before the tab
  std::string shortcut;  // after the tab
  int icon = 0;          // icon number, 0 none
  UINT id = 0;
  bool popup = false;
  bool separator = false;
  bool top_level = false;  // an item of the menu bar
};

class CVQMenuManager {
public:
  static constexpr UINT first_action = 1;
  static constexpr UINT last_action = 254;
  static constexpr UINT first_window_command = 0xFF00;
  static constexpr UINT more_windows_command = 0xFF40;

  using Action_handler = std::function<bool(UINT id, int mode)>;

  // The main menu bar: its popups become owner-drawn when they open.
  void onInitMenu(HMENU menu, int flags);
  void onInitSubMenu(HMENU menu, int flags);
  void onInitMenuAssocjatedWith(UINT id, HMENU menu, bool popup) {
    m_lastSelected = id;
    (void)menu;
    (void)popup;
  }
  void OnEnterMenuLoop(bool) { m_inMenuLoop = true; }
  void OnExitMenuLoop(bool) { m_inMenuLoop = false; }
  [[nodiscard]] bool in_menu_loop() const noexcept { return m_inMenuLoop; }
  bool MeasureItem(LPMEASUREITEMSTRUCT item);
  bool DrawItem(LPDRAWITEMSTRUCT item);
  // The owner-drawn messages of a window's own pop-ups: WM_MEASUREITEM and
  // WM_DRAWITEM of the manager's items are answered (true, with `result`);
  // WM_EXITMENULOOP is noted and left to default processing.
  bool OnPopupMenuMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
  // The mnemonic of an owner-drawn item: MNC_EXECUTE and its position when one matches.
  LRESULT OnMenuChar(UINT character, UINT flags, HMENU menu, int mode, int& item);
  [[nodiscard]] bool isMainMenu(HMENU menu) const noexcept { return menu && menu == m_mainMenu; }
  void set_main_menu(HMENU menu) noexcept { m_mainMenu = menu; }

  // Hints and help of commands.
  void SetHintString(UINT id, std::string hint) { m_hints[id] = std::move(hint); }
  [[nodiscard]] std::string GetHintString(UINT id) const;
  void SetMenuCommandHelpTopicId(UINT id, int topic) { m_topics[id] = topic; }
  [[nodiscard]] int GetMenuCommandHelpTopicId(UINT id) const;

  // Actions 1 to 254 (mode 2 runs, mode 1 asks for its help), and the user
  // operations a data server put into the context menu last made (any mode).
  void set_action_handler(Action_handler handler) { m_actions = std::move(handler); }
  bool ExecuteAction(UINT id, int mode);
  [[nodiscard]] bool whantMessageKey(const MSG* msg) const { return false; }
  void setMenuLockStatus(int status) noexcept { m_lockStatus = status; }
  [[nodiscard]] int menu_lock_status() const noexcept { return m_lockStatus; }
  void set_desktop_flag(bool on) noexcept { m_desktop = on; }
  [[nodiscard]] bool desktop_flag() const noexcept { return m_desktop; }

  // The Window menu: entries collected, then put into the popup that shows them.
  void clearWindowMenu() {
    m_windowEntries.clear();
    m_moreWindows = false;
  }
  void addWindow2WindowMenu(const std::string& text, int index, int icon, int icon2);
  void addMoreeWindowsPos() { m_moreWindows = true; }
  // Replaces the window entries of a popup with the collected ones.
  void fillWindowPopup(HMENU popup);
  [[nodiscard]] std::size_t window_entry_count() const noexcept { return m_windowEntries.size(); }

  // Context menus built item by item.
  void ResetPopupContextMenus() { m_context.clear(); }
  void prepareIcons(const std::string& icon) { m_pendingIcon = icon; }
  void _add2ContextMenu(const SDrawingInfo& info) { m_context.push_back(info); }
  void _prepareMenu(HMENU menu, int first, int count, int flags);
  // A tray icon's context menu from a script's text (see tray_menu_text.h).
  void prepareTrayMenu(const std::string& text, HMENU menu);

  // The owner-drawn record of an item, null for one the manager does not own.
  [[nodiscard]] const SDrawingInfo* record_of(ULONG_PTR data) const;
  [[nodiscard]] std::size_t record_count() const noexcept { return m_records.size(); }

private:
  SDrawingInfo* own_item(HMENU menu, int position, bool top_level);

  HMENU m_mainMenu = nullptr;
  bool m_inMenuLoop = false;
  bool m_desktop = false;
  int m_lockStatus = 0;
  UINT m_lastSelected = 0;
  std::deque<SDrawingInfo> m_records;                        // addresses stay valid
  std::map<std::pair<HMENU, UINT>, SDrawingInfo*> m_byItem;  // (menu, id or position)
  std::map<UINT, std::string> m_hints;
  std::map<UINT, int> m_topics;
  Action_handler m_actions;
  struct Window_entry {
    std::string text;
    int index;
    int icon;
  };
  std::vector<Window_entry> m_windowEntries;
  bool m_moreWindows = false;
  std::vector<SDrawingInfo> m_context;
  std::string m_pendingIcon;
};

// The process's menu manager, used on the user-interface thread.
extern CVQMenuManager menu_manager;
