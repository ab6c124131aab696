#pragma once
// A property-sheet bar of a project: a docking panel whose pages show the
// item the user works on (Target), made from a toolbar record of the
// document. Panels dock in the frame's halves, float, pin and hide.

#include <memory>
#include <string>
#include <vector>

#include "common/controls/win/hit_test_tips.h"
#include "dialogs/win/dyn_property_page.h"
#include "dialogs/win/ext_tab_ctrl.h"
#include "platform/kernel/object_model/q_value.h"
#include "platform/kernel/presentation/toolbars_preset.h"
#include "platform/vqprp/win/vq_sheets.h"

namespace kernel {
class qStore;
}

struct Toolbar_page_record {
  std::string title;
  std::string expression;  // the page item's expression ("Target")
  std::int32_t page_id = 0;  // the page item's number: its statistics follow it
};

// What a document keeps of one user bar (the record of its toolbar table).
using Toolbar_record = kernel::Toolbar_record;

class CEntityPropertySheet;

// The drop of a tab dragged between the tab controls of the sheets: taken
// by a tab control whose parent is a sheet, which puts the page there.
class CEntityTabDragContext : public CTabDnDContext {
public:
  [[nodiscard]] bool CanDrop(CExtTabCtrl& target) override;
  void OnDrop(const Tab_drop& drop) override;
};

class CEntityPropertySheet : public CVQPropertySheet {
  DECLARE_DYNAMIC(CEntityPropertySheet)
public:
  CEntityPropertySheet(Multi_tab_ctrl_info& info, iStore_document* document, UINT toolbar_id);
  ~CEntityPropertySheet() override;

  [[nodiscard]] int GetServerType() const noexcept { return m_nServerType; }
  void SetServerType(int type) noexcept { m_nServerType = type; }
  [[nodiscard]] UINT GetToolbarId() const noexcept { return m_nToolbarId; }

  // Kill-active to the active page, then every page forgets what it showed;
  // the next refresh activates the page again.
  void LeaveActivePage(unsigned flags);
  // What the last activation of a left page failed with (empty when none).
  [[nodiscard]] const std::string& last_error() const noexcept { return m_strLastError; }
  // The bar's record in its document's toolbar table (found by the record's
  // id), copied into `record`; false, leaving it as it is, when the table
  // has none.
  bool LoadToolbarInfo(Toolbar_record& record) const;
  // The bar's layout as it is now (ResetState) written over its record of
  // the document's table; nothing is stored when the table has none.
  void StoreDockingInfo();
  // Server type, title, docking style and area, sizes and visibility of a
  // record (its docking words: Toolbar_record's second group).
  void ApplyDockingInfo(const Toolbar_record& record, void* docking_info, bool flag);
  // The layout stored in the bar's "s_Toolbar" item applied (the item is only
  // read): its title, key and pages in collection order, and from its
  // "Settings" the side, floating place and sizes; without "Settings" the bar
  // is hidden with sizes of 300 by 200. False, changing nothing, without a
  // document or such an item.
  bool ApplyItemDockingInfo(void* docking_info);
  // The bar's "s_Toolbar" item (the item of its record); null without a
  // document or when the store has none.
  [[nodiscard]] kernel::qItem* GetToolbarItem() const;
  // The frame deletes the bar; `remove`: for good, so its "s_Toolbar" item is
  // deleted from the store as well.
  void DeleteBar(bool remove) override;
  // The id of the bar's record in its document's toolbar table.
  [[nodiscard]] kernel::Item_id GetRecordId() const noexcept { return m_record.id; }
  // How the last restore reached the bar: 1 taken by id or made, 0 found by key.
  std::uint8_t m_byRestoredById = 0;
  // Replaces the pages (none when the record has none); the outside page
  // stays after them.
  void PutPages(const std::vector<Toolbar_page_record>* pages, int);
  // A page of the program's own over what is selected outside the store (the
  // report layout's cells), its tab after the record's pages, always shown:
  // put in and made the active tab; null takes the one shown away (the page
  // shown before it comes back). The page stays its owner's, who takes it
  // away before it goes.
  void ShowOutsidePage(CVQPage* page, const std::string& title);
  [[nodiscard]] CVQPage* OutsidePage() const noexcept { return m_outside; }
  // The bar's current state into a record.
  void ResetState(Toolbar_record& record) const;
  // The page shown of the bar (its statistics follow it); -1 none.
  [[nodiscard]] int GetActivePageIndex() const { return m_tab.GetActiveIndex(); }
  // Its page id; 0 none.
  [[nodiscard]] std::int32_t GetActivePageId() const { return m_extTab.PageIdOf(m_tab.GetActiveIndex()); }
  // The statistics of the bar's key (the document's); null: every page shows.
  void SetStatistics(kernel::SToolbarStatistics* stats);
  [[nodiscard]] CExtTabCtrl& GetExtTabCtrl() noexcept { return m_extTab; }
  // The page commands of the tab control's page menu.
  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;
  // Every page shows the current Target again; a page left is activated again.
  void RefreshDynamicPages();
  void ReloadPages();
  [[nodiscard]] CDynPropertyPage* GetPage(int index) const;
  [[nodiscard]] int GetPageCount() const noexcept { return static_cast<int>(m_pages.size()); }

  void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
  void OnCloseMark() override;
  // The gripper: in the docking-pane mode a floating bar always shows it, a
  // thin one never, a bar in full-active-page mode does, else it shows unless
  // bit 0 of the tab control's second option group hides it; in the classic
  // mode as every bar. Across the top in the docking-pane mode.
  [[nodiscard]] bool IsGripperVisible() const override;
  [[nodiscard]] bool IsGripperHorz() const override;
  // The button face under a thin gripper in full-active-page mode.
  [[nodiscard]] COLORREF GetBackgroudColor() const override;
  // The tab control 2 pixels higher when it draws its own tab marks (tab style bit 0).
  [[nodiscard]] RECT GetBarClientRect() const override;
  // The items of the sheet's context menu: its tab control's pages, the setup and, when the
  // page shown has a definition item, "Edit Page Type" (8101).
  void DoContextMenu(HMENU menu) override;
  // The number that selects the sheet's page statistics; 100 gives its
  // setup the "Auto hide" page.
  [[nodiscard]] int GetToolbarKey() const noexcept { return m_nServerType; }
  static constexpr int auto_hide_toolbar_key = 100;
  void AddSetupPages(CModalSheet* sheet) override;
  // The layout is stored first, so the setup starts from the bar as it is.
  void EditProperties() override;
  // The layout is stored, the bar's record is applied again and the pages
  // show as the setup left the statistics.
  void OnAcceptNewSetup() override;

  // The pages of a record as the sheet shows them: each page item's title
  // and expression (items the store lacks or has deleted are left out).
  [[nodiscard]] static std::vector<Toolbar_page_record> RecordPages(const kernel::qStore& store,
                                                                    const Toolbar_record& record);
  // The page items of the bar's record in the document's table, in order
  // (empty when the table has no record of the bar).
  [[nodiscard]] std::vector<kernel::Item_id> GetUserPages() const;
  // The pages the bar could show besides its own: every page item of the
  // store not in the bar's record, by title.
  [[nodiscard]] std::vector<kernel::Item_id> GetAvailablePages() const;
  // The list becomes the record's pages, numbered from 1 in its order.
  void StoreUserPages(const std::vector<kernel::Item_id>& pages);
  // The pages put again from the record, the active one kept.
  void RebuildPages();
  // The page out of the record and the tabs; its former place, or -1.
  int RemoveUserPage(kernel::Item_id page);
  // A tab of this sheet or of another dropped before one of this sheet's
  // tabs (its tab count: at the end): the page moves there; from another
  // sheet it is added here unless this sheet has it, and leaves that sheet.
  void OnPageDropped(const Tab_drop& drop);
  // The tab control moved a tab to an index: its page follows the page of the
  // tab before it (the first goes to the front), in the record too.
  static constexpr UINT tab_moved_message = WM_USER + 3500;
  void OnTabMoved(int tab);
  // The active page's definition item ("PageType") shown by the document.
  static constexpr UINT edit_page_type_command = 8101;
  void OnEditPageType();
  // The page item that a tab of the sheet shows; null when none.
  [[nodiscard]] kernel::Item_id PageOfTab(int tab) const;

  // The caption button (sheet_caption_button.h): its square in the caption,
  // the pictures it shows now, and its tip "Dock properties toolbar". A
  // click on it docks a floating bar on its side.
  [[nodiscard]] RECT GetCaptionButtonRect() const;
  void get_button_icon_ids(int& first, int& second) const;
  [[nodiscard]] bool IsCaptionButtonPressed() const noexcept { return m_bButtonPressed; }
  INT_PTR OnToolHitTest(CPoint point, TOOLINFOA* info) const override;
  [[nodiscard]] HWND tip_window() const noexcept { return m_tips.window(); }

  Toolbar_record m_record;

protected:
  afx_msg void OnContextMenu(CWnd* window, CPoint point);
  afx_msg void OnHideCommonPage();
  afx_msg void OnSetup();
  afx_msg LRESULT OnTabMovedMessage(WPARAM wParam, LPARAM lParam);
  afx_msg void OnPaint();
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
  afx_msg void OnMouseMove(UINT nFlags, CPoint point);
  afx_msg LRESULT OnCaptureChanged(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

private:
  [[nodiscard]] kernel::qItem* target_item() const;
  void ActivateLeftPage();
  void DrawCaptionButton(HDC dc) const;
  void OnCaptionButton();

  CExtTabCtrl m_extTab;
  iStore_document* m_pDocument;
  UINT m_nToolbarId;
  int m_nServerType = 0;
  std::vector<std::unique_ptr<CDynPropertyPage>> m_pages;
  std::vector<std::unique_ptr<CVQPage>> m_setupPages;  // of the setup sheet open
  kernel::Item_id m_shown;
  CVQPage* m_outside = nullptr;
  std::string m_outside_title;
  std::int32_t m_before_outside = 0;  // the page shown when the outside page came
  std::string m_strLastError;
  mutable Hit_test_tips m_tips;
  bool m_bButtonPressed = false;
};
