/*
 * Reads the search text and options from the dialog's fields and searches the lines that the
 * editor interface hands over. Both searches first call UpdateData, which runs DoDataExchange and
 * fills the members; the results go back to the editor as a selection or as bookmarks. Without an
 * editor, or with an empty text, both answer false and leave the editor alone.
 */
#include "common/controls/win/find_dialog.h"

#include "common/controls/controls_resources.h"

BEGIN_MESSAGE_MAP(CFindDlg, CDialog)
ON_COMMAND(IDC_FIND_NEXT, OnFindNext)
ON_COMMAND(IDC_FIND_MARK_ALL, OnMarkAll)
END_MESSAGE_MAP()

CFindDlg::CFindDlg(CWnd* parent, iFind_editor* editor) : CDialog(IDD_FIND, parent), m_pEditor(editor) {}

BOOL CFindDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // the text looked for is selected whole when the field takes the focus
  if (!m_findWhat.m_hWnd) m_findWhat.SubclassDlgItem(IDC_FIND_WHAT, this);
  if (HWND edit = ::GetDlgItem(m_hWnd, IDC_FIND_WHAT)) {
    ::SetFocus(edit);
    // FALSE tells the dialog manager that the focus is already set, so it does not move it to the
    // first control.
    return FALSE;
  }
  return TRUE;
}

void CFindDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_FIND_WHAT, m_strFindWhat);
  DDX_Check(pDX, IDC_FIND_MATCH_CASE, m_bMatchCase);
  DDX_Radio(pDX, IDC_FIND_UP, m_nDirection);
}

bool CFindDlg::FindNext() {
  if (!UpdateData(TRUE) || !m_pEditor) return false;
  const std::string pattern(m_strFindWhat);
  if (pattern.empty()) return false;
  const bool down = m_nDirection != 0;
  Text_position from = m_pEditor->caret();
  Text_position selection;
  if (m_pEditor->selection_start(selection)) {
    // the selected match itself is passed over going down
    from = selection;
    if (down) ++from.column;
  }
  const Text_match match = find_in_lines(m_pEditor->lines(), pattern, from, down, m_bMatchCase != 0);
  if (!match.found) {
    CString format;
    // The built-in format serves when the string resource cannot be loaded; either one needs a
    // single %s for the pattern.
    if (!format.LoadString(IDS_CANNOT_FIND_FORMAT)) format = "Cannot find the string '%s'.";
    CString text;
    text.Format(format, pattern.c_str());
    AfxMessageBox(text, MB_OK);
    return false;
  }
  m_pEditor->select(match.line, match.start, match.end);
  return true;
}

bool CFindDlg::MarkAll() {
  if (!UpdateData(TRUE) || !m_pEditor) return false;
  const std::string pattern(m_strFindWhat);
  if (pattern.empty()) return false;
  const auto lines = lines_holding(m_pEditor->lines(), pattern, m_bMatchCase != 0);
  for (int line : lines) m_pEditor->set_bookmark(line);
  return !lines.empty();
}
