// The modal dialog that asks the level of an expansion, and the table's level
// prompt over it (Windows only).
#pragma once

#include <string>

#include "platform/afx/afx_dlg.h"
#include "spreadsheet/presentation/presenter_interfaces.h"

class Expand_to_level_dialog : public CDialog {
public:
  explicit Expand_to_level_dialog(CWnd* parent = nullptr);

  // The typed level; "1" until the dialog ends with OK.
  CString m_level = "1";

protected:
  // The level text, at most two characters.
  void DoDataExchange(CDataExchange* pDX) override;
  // Focuses the level with its whole text selected once the dialog shows.
  afx_msg void OnShowWindow(BOOL show, UINT status);
  DECLARE_MESSAGE_MAP()
};

// Runs the dialog modally over the window it was made for.
class Expand_to_level_prompt : public iLevel_prompt {
public:
  explicit Expand_to_level_prompt(CWnd* parent) : m_parent(parent) {}
  bool ask_level(std::string& text) override;

private:
  CWnd* m_parent;
};
