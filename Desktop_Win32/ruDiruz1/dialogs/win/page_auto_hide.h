#pragma once
// The "Auto hide" page of a property-sheet bar's setup: for every page the
// bar's tab control allows, whether it is always visible, always hidden or
// shown automatically (double click steps the state, a click in the state
// column opens a list over it), the bar's personalisation switch, the
// automatic mode's options and the project's preset actions. The options
// dialog of the automatic mode ("Options") is here too.

#include <memory>
#include <string>
#include <vector>

#include "dialogs/win/ext_tab_ctrl.h"
#include "platform/vqprp/win/vq_dialogs.h"

class iStore_document;
class CPageAutoHidePp;

inline constexpr int IDC_AUTO_HIDE_PERSONALIZE = 1290;
inline constexpr int IDC_AUTO_HIDE_LIST = 1038;
inline constexpr int IDC_AUTO_HIDE_OPTIONS = 1291;
inline constexpr int IDC_AUTO_HIDE_RESET = 1172;
inline constexpr int IDC_AUTO_HIDE_SAVE = 1293;
inline constexpr int IDC_AUTOHIDE_DETECTION = 1288;
inline constexpr int IDC_AUTOHIDE_HIDE_EVERY = 1289;
inline constexpr int IDC_AUTOHIDE_SHOW_AFTER = 1006;
// Posted to the in-place list to end it.
inline constexpr UINT grid_combo_end_message = WM_APP + 0x11;

// The page list: rows drawn from the page's configuration list.
class CAutoHideListBox : public CListBox {
public:
  explicit CAutoHideListBox(CPageAutoHidePp& page);
  [[nodiscard]] CPageAutoHidePp& Page() noexcept { return m_page; }
  void DrawItem(LPDRAWITEMSTRUCT draw);
  void MeasureItem(LPMEASUREITEMSTRUCT measure);
  [[nodiscard]] int CompareItem(LPCOMPAREITEMSTRUCT) const { return 0; }
  // The in-place list open over a row (null when none).
  [[nodiscard]] class CGridComboBox* InPlaceList() const noexcept { return m_pEdit; }
  void EditEnded(class CGridComboBox* edit) noexcept {
    if (m_pEdit == edit) m_pEdit = nullptr;
  }

protected:
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

private:
  CPageAutoHidePp& m_page;
  std::string m_strVisible, m_strAuto, m_strHidden;
  class CGridComboBox* m_pEdit = nullptr;
};

// A drop-down list over one row of the page list; it ends once (Enter, the
// list closing, the focus or a click going elsewhere commit; Escape cancels)
// and deletes itself with its window.
class CGridComboBox : public CWnd {
public:
  CGridComboBox(CAutoHideListBox& list, int row) : m_list(list), m_nRow(row) {}
  BOOL Create(RECT rect, DWORD style);
  void Commit();
  void Cancel();
  [[nodiscard]] int Row() const noexcept { return m_nRow; }
  BOOL PreTranslateMessage(MSG* msg) override;
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

protected:
  afx_msg void OnKillFocus(CWnd* next);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg LRESULT OnEnd(WPARAM, LPARAM);
  void PostNcDestroy() override;
  DECLARE_MESSAGE_MAP()

private:
  void End(bool commit);
  CAutoHideListBox& m_list;
  int m_nRow;
  bool m_bDone = false;
};

class CPageAutoHidePp : public CVQPage {
public:
  CPageAutoHidePp();
  ~CPageAutoHidePp() override;
  void SetExtTabCtrl(CExtTabCtrl* tab) noexcept { m_pTabCtrl = tab; }
  void SetDocument(iStore_document* document) noexcept { m_pDocument = document; }

  // The list again from the tab control's configuration, `selection` selected.
  void FillList(int selection);
  BOOL CreatePage(CWnd* parent) override;
  void OnOK() override;

  [[nodiscard]] std::vector<SConfigInfo>& Config() noexcept { return m_config; }
  [[nodiscard]] CAutoHideListBox& List() noexcept { return m_list; }
  [[nodiscard]] const std::string& StateCaption(int which) const { return m_captions[which]; }

protected:
  BOOL OnInitDialog() override;
  afx_msg void OnListDblClk();
  afx_msg void OnOptions();
  afx_msg void OnResetToDefault();
  afx_msg void OnSaveAsDefault();
  afx_msg void OnMeasureItem(int id, LPMEASUREITEMSTRUCT measure);
  afx_msg void OnDrawItem(int id, LPDRAWITEMSTRUCT draw);
  DECLARE_MESSAGE_MAP()

private:
  void RunPresetAction(const std::string& statement);

  CAutoHideListBox m_list;
  std::string m_captions[3];  // "Always visible", "Auto", "Always hidden"
  std::vector<SConfigInfo> m_config;
  bool m_bPersonalize = false;
  CExtTabCtrl* m_pTabCtrl = nullptr;
  iStore_document* m_pDocument = nullptr;
  std::string m_strSaveAction, m_strResetAction;
  std::unique_ptr<Dialog_template> m_template;
};

// "Options": the automatic mode's detection switch and its two counts.
class CPageAutohideOptionsDlg : public CVQDialog {
public:
  explicit CPageAutohideOptionsDlg(CWnd* parent = nullptr) : CVQDialog(24589, parent) {}
  INT_PTR DoModal() override;

  BOOL m_bAutodetection = FALSE;
  int m_nHideUnused = 0;
  int m_nSwitchToVisible = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::unique_ptr<Dialog_template> m_template;
};
