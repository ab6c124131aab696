#pragma once
// The tab control of an entity property sheet: the pages of the sheet show
// or hide by the user's statistics of the sheet's toolbar key. Hidden pages
// stay reachable through a page-menu tab, the active tab has a close button
// that hides its page, two one-shot timers record which pages are used and
// visited, and the page last chosen is remembered per item type.

#include <cstdint>
#include <string>
#include <vector>

#include "dialogs/ext_tab_rules.h"
#include "platform/vqprp/win/vq_dialogs.h"

class CDynPropertyPage;

// One row of the sheet's "Auto hide" setup: a page and its chosen state.
struct SConfigInfo {
  std::int64_t identifier = 0;
  std::string caption;
  std::uint32_t state = 0;
  HICON icon = nullptr;
  std::int32_t unused = 0;
};

class CExtTabCtrl;

// A tab dragged from one tab control to a place of the same or another: the
// tab it left, and the tab it lands before (the count of tabs past the last).
struct Tab_drop {
  CExtTabCtrl* source = nullptr;
  CExtTabCtrl* target = nullptr;
  int source_tab = -1;
  int target_tab = -1;
};

// What a tab dropped on a tab control does; a tab control without one drags
// no tabs.
class CTabDnDContext {
public:
  virtual ~CTabDnDContext() = default;
  [[nodiscard]] virtual bool CanDrop(CExtTabCtrl& target) = 0;
  virtual void OnDrop(const Tab_drop& drop) = 0;
};

class CExtTabCtrl : public CVQDlgTabCtrl {
public:
  explicit CExtTabCtrl(Multi_tab_ctrl_info&) {}
  ~CExtTabCtrl() override;

  // A page's tab pressed and moved past the system's drag distance is
  // dragged until the button goes up (Escape or the loss of the capture
  // cancels): over a tab control the context takes, the drop is its.
  void SetDragContext(CTabDnDContext* context) noexcept { m_pDragContext = context; }
  [[nodiscard]] CTabDnDContext* GetDragContext() const noexcept { return m_pDragContext; }
  // The tab under a client point: -1 on none, the count of page tabs when
  // the point lies right of the last of them.
  [[nodiscard]] int DropTabAt(POINT client) const;

  // Other statistics: the timers of the old ones stop.
  void SetStatistics(kernel::SToolbarStatistics* stats);
  [[nodiscard]] kernel::SToolbarStatistics* GetStatistics() const noexcept { return m_pStatistics; }
  // Some allowed page is hidden by the statistics.
  [[nodiscard]] bool HasHiddenPages() const noexcept { return m_bHiddenPages; }

  // Shows or hides the pages as the statistics say, adds the page-menu tab
  // when some are hidden and activates the page remembered for the item's
  // type (keep false: a page that has just appeared).
  void PutPages(std::int64_t identifier, bool keep);
  // Marks a page always visible or always hidden and puts the pages again.
  void SetPageShown(std::int32_t page_id, bool show);
  [[nodiscard]] bool IsPageCommand(unsigned id) const;
  void TogglePageByCommand(unsigned id);
  void GetPagesConfig(std::vector<SConfigInfo>& list) const;
  void SetPagesConfig(const std::vector<SConfigInfo>& list);
  // The page menu: one item per allowed page, checked when shown (the
  // caller destroys it).
  [[nodiscard]] HMENU BuildPageMenu() const;

  bool ActivateTab(int index, int = 1, int flags = 0, void* = nullptr) override;
  // Whether an allowed page shows for the item it works on.
  [[nodiscard]] bool CheckAdvancedVisibility(int index) const;
  // The control's own setting, or only this page shows, none is hidden and
  // it asks to be maximised.
  [[nodiscard]] bool ShouldPageMaximize(const CVQPage* page) const override;

  // The item type the pages show (0 when none), the page id of a page.
  [[nodiscard]] std::int32_t CurrentItemType() const;
  [[nodiscard]] std::int32_t PageIdOf(int index) const;
  [[nodiscard]] int PageIndexOfId(std::int32_t page_id) const;
  // The close button of the active tab, in client coordinates; empty when
  // the tab has none.
  [[nodiscard]] RECT CloseButtonRect() const;
  // The page-menu tab is a third of its height wider.
  [[nodiscard]] RECT GetTabRect(int tab) const override;
  // The page commands, as the page menu has them (none without statistics).
  void FillPageMenu(HMENU menu) const override;

protected:
  void OnExtraTab(int tab) override;
  // The active tab makes room for its close button.
  [[nodiscard]] int ExtraTabWidth(int index) const override;
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg void OnLButtonUp(UINT flags, CPoint point);
  afx_msg void OnMouseMove(UINT flags, CPoint point);
  afx_msg LRESULT OnCaptureChanged(WPARAM, LPARAM);
  afx_msg void OnPaint();
  afx_msg void OnPageCommand();
  DECLARE_MESSAGE_MAP()

private:
  [[nodiscard]] CDynPropertyPage* DynPage(int index) const;
  [[nodiscard]] CDynPropertyPage* ActiveDynPage() const;
  void ChooseVisiblePages();
  void DrawExtras(HDC dc);

  // Runs the drag of a tab (its own loop of the thread's messages).
  void DragTab(int tab);
  [[nodiscard]] int PageTabAt(POINT client) const;

  kernel::SToolbarStatistics* m_pStatistics = nullptr;
  bool m_bHiddenPages = false;
  bool m_bPressed = false;
  CTabDnDContext* m_pDragContext = nullptr;
  int m_nPressedTab = -1;  // a page's tab pressed, until the release or its drag
  POINT m_ptPress{};
};
