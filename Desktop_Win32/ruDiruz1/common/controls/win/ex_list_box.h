#pragma once
// A list box that shows a tool tip for the item under the mouse, and a popup
// menu whose items the menu manager measures and draws.

#include "platform/afx/afxwin.h"

#include <commctrl.h>

#include "platform/vudure/win/menu_manager.h"

class CExListBox : public CListBox {
public:
  static constexpr std::size_t tip_buffer = 80;

  ~CExListBox() override;
  // The item under a point (-1 none) with the tool info filled for it.
  virtual INT_PTR HitTestItem(CPoint point, TOOLINFOA* info) const;
  [[nodiscard]] int ItemFromPoint(CPoint point, BOOL& outside) const;
  // The tip of an item; the item's text in the base.
  [[nodiscard]] virtual CString GetItemTipText(int index);
  // Tips on (the tool tip control is made for the list box).
  void EnableItemTips();
  [[nodiscard]] HWND TipWindow() const noexcept { return m_hTip; }
  // The tip text a notification asks for, cut to the 80-character buffer.
  BOOL OnTipText(NMHDR* header, LRESULT* result);

  BOOL SubclassDlgItem(UINT id, CWnd* parent);
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  HWND m_hTip = nullptr;
  int m_nTipItem = -1;
};

class CExtMenu : public CMenu {
public:
  CExtMenu(CVQMenuManager* manager, CWnd* owner);
  void MeasureItem(LPMEASUREITEMSTRUCT item) {
    if (m_pManager) m_pManager->MeasureItem(item);
  }
  void DrawItem(LPDRAWITEMSTRUCT item) {
    if (m_pManager) m_pManager->DrawItem(item);
  }

private:
  CVQMenuManager* m_pManager;
  CWnd* m_pOwner;
};
