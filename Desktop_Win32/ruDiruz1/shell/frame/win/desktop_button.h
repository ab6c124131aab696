#pragma once
// One window button of the desktop: an entry of the explorer's history, or a
// group of the entries of one item type (most recently visited first).

#include <memory>
#include <vector>

#include "controls/pickers/win/basic_button.h"

class CDesktopButton : public CBasicButton {
public:
  explicit CDesktopButton(long first_entry_id);
  ~CDesktopButton() override;

  [[nodiscard]] bool ContainsEntry(long id) const;
  void AddEntry(long id);
  [[nodiscard]] const std::vector<long>& entries() const noexcept { return m_ids; }
  [[nodiscard]] bool is_group() const noexcept { return m_ids.size() > 1; }
  // A group's entries re-ordered by visit, its expressions and binding from the first.
  void Refresh();
  void SetHighlight(bool on, long entry_id);
  [[nodiscard]] bool highlighted() const noexcept { return m_bHighlighted; }
  // The menu of the entries; `pre_select` is chosen first (the switcher).
  void ShowEntriesMenu(HMENU menu, long pre_select);
  [[nodiscard]] bool ShowsCaption() const override { return m_bLabelShortened; }
  [[nodiscard]] bool label_shortened() const noexcept { return m_bLabelShortened; }
  int EvaluateState() override { return 0; }
  void OnBodyClick() override;
  BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
  // Binds the button to its (first) entry's item.
  void BindToEntry();

protected:
  void DrawBody(HDC dc, const RECT& rc) override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  std::vector<long> m_ids;
  bool m_bLabelShortened = false;
  bool m_bHighlighted = false;
  HMENU m_hGroupMenu = nullptr;
  counted_ptr<CFitServer> m_item;
};

// A click of a single button, to the main window: wParam the entry, lParam 1 when it is the current one.
inline constexpr UINT desktop_button_click = WM_APP + 20;

// Values the switcher and a group menu share.
struct Desktop_switcher_state {
  HHOOK hook = nullptr;
  UINT pending_key = 0;
  int repeat = 0;
  long selected = -1;
};
extern Desktop_switcher_state g_switcher;
LRESULT CALLBACK desktop_menu_hook(int code, WPARAM wParam, LPARAM lParam);
