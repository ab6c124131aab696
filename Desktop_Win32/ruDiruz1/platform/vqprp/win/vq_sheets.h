// Docking panels of the platform: the dock bar that stacks the panels of a
// side in two halves, and the property-sheet bar, a panel with a caption and
// a tab control of pages.
#ifndef KAVRA_VQPRP_VQ_SHEETS_H
#define KAVRA_VQPRP_VQ_SHEETS_H

#include <cstdint>
#include <memory>
#include <string>

#include "platform/vqprp/win/vq_app.h"
#include "platform/vqprp/win/vq_dialogs.h"

// A side's dock bar: the panels (CVQBar with a dock area) share one column
// (vertical side) or row (horizontal side), area 1 first and area 2 second;
// other bars follow as usual.
class CVQDockBar : public CDockBar {
  DECLARE_DYNAMIC(CVQDockBar)
public:
  CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
  void LayoutBars() override;
  // The row of a bar (0 for the panels' row) and a visible other bar of that row.
  [[nodiscard]] int GetBarPos(CControlBar* pBar) const;
  [[nodiscard]] CControlBar* GetVisibleBar(int row, CControlBar* except) const;
  [[nodiscard]] bool IsHorz() const { return (m_dwStyle & CBRS_ORIENT_HORZ) != 0; }
};

// A panel that hosts a tab control of pages, with a caption strip.
class CVQMultiDlgBar : public CVQBar {
  DECLARE_DYNAMIC(CVQMultiDlgBar)
public:
  static constexpr int caption_height = 18;

  // `tab`: a tab control of the derived bar's own kind (a member of it)
  // that the bar uses in place of its own.
  explicit CVQMultiDlgBar(CVQDlgTabCtrl* tab = nullptr) : m_tab(tab ? *tab : m_ownTab) {}

  BOOL Create(CFrameWnd* frame, UINT id, const std::string& title);
  void SetTitle(const std::string& title);
  [[nodiscard]] const std::string& GetTitle() const noexcept { return m_strTitle; }
  [[nodiscard]] CVQDlgTabCtrl& GetTabCtrl() { return m_tab; }
  // The rectangle of the close mark in the caption (client coordinates).
  [[nodiscard]] RECT CloseMarkRect() const;
  // Where the tab control lies (client coordinates): under the caption strip
  // when the gripper shows, else from the top, 2 pixels in from each edge.
  [[nodiscard]] virtual RECT GetBarClientRect() const;
  // The frame's own handling of a click on the close mark.
  virtual void OnCloseMark();

protected:
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT nType, int cx, int cy);
  afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
  DECLARE_MESSAGE_MAP()

  std::string m_strTitle;

private:
  CVQDlgTabCtrl m_ownTab;

protected:
  CVQDlgTabCtrl& m_tab;
};

class CVQPropertySheet;

// The setup's page of a bar: its title.
class CBarPropPg : public CVQPage {
public:
  static constexpr int title_edit = 1301;
  CBarPropPg();
  ~CBarPropPg() override;
  void SetSetupBar(CVQPropertySheet* bar) noexcept { m_pBar = bar; }
  BOOL CreatePage(CWnd* parent) override;
  void OnOK() override;

protected:
  BOOL OnInitDialog() override;

private:
  CVQPropertySheet* m_pBar = nullptr;
  std::unique_ptr<Dialog_template> m_template;
};

// The setup of a bar: a modal sheet whose OK ends every page made.
class CBarSetupSheet : public CModalSheet {
public:
  explicit CBarSetupSheet(Multi_tab_ctrl_info& info) : CModalSheet(info, "Properties", "OK", "Cancel", "") {}
  void OnOK() override;
};

class CVQPropertySheet : public CVQMultiDlgBar {
  DECLARE_DYNAMIC(CVQPropertySheet)
public:
  CVQPropertySheet(Multi_tab_ctrl_info& info, bool, bool, CVQDlgTabCtrl* tab = nullptr)
      : CVQMultiDlgBar(tab), m_info(info) {}
  // Lets the pages' servers follow the focus again.
  virtual void activate_server_links(int) { m_bServerLinksActive = true; }
  [[nodiscard]] bool server_links_active() const noexcept { return m_bServerLinksActive; }
  void Activate() {}
  void DelayShow(BOOL) {}
  void SetChildPosition(int) { LayoutPages(); }
  void LayoutPages();
  // Option bits of the sheet; the first makes the selection its pages'
  // containers link the store's focus item.
  void SetOptions(std::uint32_t options) noexcept { m_nOptions = options; }
  [[nodiscard]] std::uint32_t GetOptions() const noexcept { return m_nOptions; }

  // The bar's context menu: its pages' commands, then "Properties...".
  static constexpr UINT setup_command = 8199;
  virtual void DoContextMenu(HMENU menu);
  // The setup sheet: the pages AddSetupPages gives; accepted, OnAcceptNewSetup.
  virtual void EditProperties();
  virtual void AddSetupPages(CModalSheet* sheet);
  virtual void OnAcceptNewSetup() {}

protected:
  Multi_tab_ctrl_info m_info;
  std::uint32_t m_nOptions = 0;
  bool m_bServerLinksActive = false;
};

#endif
