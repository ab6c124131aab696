#pragma once
// The find dialog of the program's text editors: the next occurrence of a
// text down or up from the caret with wrap-around, or a bookmark on every
// line that holds it.

#include <string>
#include <vector>

#include "common/controls/text_search.h"
#include "common/controls/win/fit_wrappers.h"
#include "platform/afx/afxwin.h"

// What the dialog needs of an editor.
class iFind_editor {
public:
  virtual ~iFind_editor() = default;
  [[nodiscard]] virtual std::vector<std::string> lines() const = 0;
  [[nodiscard]] virtual Text_position caret() const = 0;
  // The selection's start, when there is a selection.
  [[nodiscard]] virtual bool selection_start(Text_position& start) const = 0;
  // Selects from start to end on a line, makes it the caret line, redraws and shows the caret.
  virtual void select(int line, int start, int end) = 0;
  virtual void set_bookmark(int line) = 0;
};

class CFindDlg : public CDialog {
public:
  CFindDlg(CWnd* parent, iFind_editor* editor);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // Both answer whether the text was found (Mark All: on some line).
  bool FindNext();
  bool MarkAll();

  CString m_strFindWhat;
  CFitTextEdit m_findWhat;
  int m_bMatchCase = 0;
  int m_nDirection = 1;  // 0 up, 1 down

protected:
  afx_msg void OnFindNext() { FindNext(); }
  afx_msg void OnMarkAll() { MarkAll(); }
  DECLARE_MESSAGE_MAP()

private:
  iFind_editor* m_pEditor;
};
