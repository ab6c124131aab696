#pragma once
// "Find in project files" (template 329): the text to find and seven switches,
// set by the caller before the dialog runs and read back after OK.

#include <memory>

#include "platform/vqprp/win/vq_dialogs.h"

inline constexpr UINT find_in_files_template = 329;
inline constexpr int IDC_FIND_TEXT = 1254;
inline constexpr int IDC_FIND_WHOLE_WORD = 1259;
inline constexpr int IDC_FIND_MATCH_CASE = 1255;
inline constexpr int IDC_FIND_LOCAL_ONLY = 1287;
inline constexpr int IDC_FIND_INVARIANTS = 1257;
inline constexpr int IDC_FIND_MODULES = 1007;
inline constexpr int IDC_FIND_USER_INTERFACE = 1008;
inline constexpr int IDC_FIND_TEMPLATES = 1260;

class CFindInFilesDlg : public CVQDialog {
public:
  explicit CFindInFilesDlg(CWnd* parent = nullptr) : CVQDialog(find_in_files_template, parent) {}
  INT_PTR DoModal() override;

  CString m_strText;
  int m_bWholeWord = 0;
  int m_bMatchCase = 0;
  int m_bLocalOnly = 0;
  int m_bInvariants = 0;
  int m_bModules = 0;
  int m_bUserInterface = 0;
  int m_bTemplates = 0;

protected:
  BOOL OnInitDialog() override;
  void OnOK() override;

private:
  std::unique_ptr<Dialog_template> m_template;
};
