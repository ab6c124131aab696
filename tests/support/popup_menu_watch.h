// Watches the popup menus the calling thread opens: what they hold and
// where they show, and picks an item of the first one with the keyboard
// (Home, arrow keys and Enter, as a user would) or closes it with Escape.
#pragma once

#include <windows.h>

#include <vector>

namespace win_test {

class Popup_menu_watch {
public:
  struct Item {
    UINT id;  // -1 for a submenu
    bool separator;
    bool checked;
  };
  // `pick` is the command to choose; 0 closes the menu without a choice.
  explicit Popup_menu_watch(UINT pick = 0) : m_pick(pick) {
    s_watch = this;
    m_hook = ::SetWindowsHookExA(WH_CALLWNDPROC, &Popup_menu_watch::hook, nullptr, ::GetCurrentThreadId());
    // should the keys go astray, the menu does not hold the test
    m_timer = ::SetTimer(nullptr, 0, 5000, &Popup_menu_watch::give_up);
  }
  Popup_menu_watch(const Popup_menu_watch&) = delete;
  Popup_menu_watch& operator=(const Popup_menu_watch&) = delete;
  ~Popup_menu_watch() {
    ::UnhookWindowsHookEx(m_hook);
    ::KillTimer(nullptr, m_timer);
    s_watch = nullptr;
  }
  [[nodiscard]] int opened() const { return m_opened; }
  [[nodiscard]] const std::vector<Item>& items() const { return m_items; }
  // The first menu's window on the screen.
  [[nodiscard]] const RECT& shown_at() const { return m_rect; }
  [[nodiscard]] const Item* find(UINT id) const {
    for (const Item& i : m_items)
      if (!i.separator && i.id == id) return &i;
    return nullptr;
  }

private:
  static LRESULT CALLBACK hook(int code, WPARAM wp, LPARAM lp) {
    const auto* m = reinterpret_cast<const CWPSTRUCT*>(lp);
    Popup_menu_watch* self = s_watch;
    if (code == HC_ACTION && self && m) {
      if (m->message == WM_INITMENUPOPUP && HIWORD(m->lParam) == 0 && self->m_opened++ == 0) {
        self->m_owner = m->hwnd;
        self->read(reinterpret_cast<HMENU>(m->wParam));
      } else if (m->message == WM_ENTERIDLE && m->wParam == MSGF_MENU && self->m_owner && !self->m_keyed) {
        self->m_keyed = true;
        ::GetWindowRect(reinterpret_cast<HWND>(m->lParam), &self->m_rect);
        self->press_keys();
      }
    }
    return ::CallNextHookEx(nullptr, code, wp, lp);
  }
  static void CALLBACK give_up(HWND, UINT, UINT_PTR, DWORD) { ::EndMenu(); }
  void read(HMENU menu) {
    const int n = ::GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
      const UINT state = ::GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
      m_items.push_back({::GetMenuItemID(menu, i), (state & MF_SEPARATOR) != 0, (state & MF_CHECKED) != 0});
    }
  }
  // Home, down to the item (separators are passed over), then Enter; or
  // Escape.
  void press_keys() {
    int downs = 0;
    bool found = false;
    for (const Item& i : m_items) {
      if (i.separator) continue;
      ++downs;
      if (m_pick != 0 && i.id == m_pick) {
        found = true;
        break;
      }
    }
    if (!found) {
      ::PostMessageA(m_owner, WM_KEYDOWN, VK_ESCAPE, 0);
      return;
    }
    // Home selects the first item whatever the mouse hovers
    ::PostMessageA(m_owner, WM_KEYDOWN, VK_HOME, 0);
    for (int k = 1; k < downs; ++k) ::PostMessageA(m_owner, WM_KEYDOWN, VK_DOWN, 0);
    ::PostMessageA(m_owner, WM_KEYDOWN, VK_RETURN, 0);
  }
  static inline Popup_menu_watch* s_watch = nullptr;
  UINT m_pick;
  HHOOK m_hook = nullptr;
  UINT_PTR m_timer = 0;
  HWND m_owner = nullptr;
  int m_opened = 0;
  bool m_keyed = false;
  RECT m_rect{};
  std::vector<Item> m_items;
};

}  // namespace win_test
