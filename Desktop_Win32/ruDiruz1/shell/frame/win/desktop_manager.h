#pragma once
// The desktop: while the active document defines one, every item visited in
// the property explorer is a window entry with a button in the message bar
// (grouped by item type when the bar is narrow), the MDI client shows the
// document's desktop icon view when no entry is open, and Ctrl+Tab and
// Alt+Left/Right switch between the entries.

#include <memory>
#include <string>
#include <vector>

#include "dialogs/history.h"
#include "controls/views/win/info_bar.h"
#include "dialogs/win/property_explorer.h"
#include "platform/afx/afxwin.h"

class CDesktopButton;
class CBasicButton;
class CMDIDesktopList;
class CVQMenuManager;
class CZeriVidDoc;

struct Desktop_bar_settings {
  bool visible = true;
  long icon_id = -1;
  std::string caption;
  long sheet_bar_id = -1;
  long width = 20;
  bool configured = false;
};

class CDesktopManager : public iHistory_desktop, public iExplorer_observer {
public:
  static constexpr UINT previous_button = 0x80FA;
  static constexpr UINT next_button = 0x80FB;
  static constexpr UINT older_entry = 0x80FC;
  static constexpr UINT newer_entry = 0x80FD;
  static constexpr UINT choose_entry = 0x80FE;
  static constexpr UINT close_group_command = 14464;  // 80000 in 16 bits
  static constexpr UINT close_item_command = 14465;   // 80001

  CDesktopManager();
  ~CDesktopManager() override;

  // iHistory_desktop
  [[nodiscard]] bool IsEnabled() const override { return m_bEnabled; }
  void ActivateItem(long id, bool record_visit) override;
  void RefreshList() override;
  // iExplorer_observer
  void OnServerShown(CVQPropertyExplorer& explorer) override;

  [[nodiscard]] CVQPropertyExplorer* GetActiveExplorer() const;
  [[nodiscard]] CHistory* GetActiveHistory() const;
  void RebuildButtons(bool refresh_marks);
  void LayoutButtons(bool redraw);
  void OnFrameResized();
  void OnHistoryCompacted();
  void ToggleCurrentItem();
  void CloseEntry(long id);
  void CloseGroup(CDesktopButton* button);
  void ShowDesktop();
  void ResetHistory(long argument);
  void FillWindowMenu(CVQMenuManager& menu, std::vector<long>& ids);
  [[nodiscard]] CDesktopButton* FindButtonOfEntry(long id) const;
  [[nodiscard]] bool HasButtons() const noexcept { return !m_buttons.empty(); }
  [[nodiscard]] const std::vector<std::unique_ptr<CDesktopButton>>& buttons() const noexcept { return m_buttons; }
  void SetBarSettings(bool visible, long icon_id, long sheet_bar_id, long width, const std::string& caption);
  [[nodiscard]] Desktop_bar_settings GetBarSettings() const { return m_barSettings; }
  void AnimateZoom(int mode, long entry_id);
  void RenewCheckedStates();
  [[nodiscard]] std::string GetCaptionExpression() const { return "self.GetDisplayExpr"; }
  [[nodiscard]] std::string GetIconExpression(const kernel::qType& type) const;

  // The desktop view (desktop_view.cpp).
  void CreateDesktop();
  void DestroyDesktop();
  void refresh_and_notify_idle();
  void UpdateFrames(bool force);
  void StripChildMenuCommands();
  [[nodiscard]] CMDIDesktopList* DesktopList() const noexcept { return m_pList.get(); }
  [[nodiscard]] CBasicButton* bar_button() const noexcept { return m_pBarButton.get(); }
  void CreateBarButton();
  void ApplyBarSettings();

  // The keyboard switcher (desktop_switcher.cpp).
  bool PreTranslateKey(const MSG& msg);
  void RunSwitcher(bool forward, bool visit_mode);
  long MoveHighlight(long new_id, long old_id);
  void ClearHighlight(long id);
  [[nodiscard]] long PreviousInGroupOrder(long id) const;
  [[nodiscard]] long NextInGroupOrder(long id) const;
  [[nodiscard]] bool SwitcherRunning() const noexcept { return m_bSwitching; }
  // The button that opened a context menu (its window handle).
  HWND m_hContextButton = nullptr;

private:
  [[nodiscard]] std::vector<std::vector<long>> ButtonIds() const;
  [[nodiscard]] RECT ButtonArea() const;
  void choose(long id);
  void SwitchLoop(bool visit_mode, long b);

  bool m_bEnabled = false;
  bool m_bSwitching = false;
  std::vector<std::unique_ptr<CDesktopButton>> m_buttons;
  std::unique_ptr<CBasicButton> m_pBarButton;
  std::unique_ptr<CMDIDesktopList> m_pList;
  Desktop_bar_settings m_barSettings;
};

// The process's desktop manager.
extern CDesktopManager desktop_manager;

// The info bars' buttons over the desktop manager: close and minimise the
// current entry, the dot shows the desktop.
class CInfoBarDesktop : public iInfo_bar_desktop {
public:
  [[nodiscard]] bool IsEnabled(iStore_document*) const override { return desktop_manager.IsEnabled(); }
  void CloseCurrentEntry() override { desktop_manager.CloseEntry(-1); }
  void MinimiseCurrentEntry() override { desktop_manager.ToggleCurrentItem(); }
  void ShowDesktop() override { desktop_manager.ShowDesktop(); }
};
extern CInfoBarDesktop info_bar_desktop_actions;
