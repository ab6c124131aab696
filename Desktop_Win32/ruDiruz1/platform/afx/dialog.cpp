/*
 * Runs dialogs from templates, exchanges data between controls and variables, and wraps the system
 * file dialogs and two list-like controls. Creation is bracketed by AfxHookWindowCreate and its
 * unhook, so that AfxDlgProc can find the object on WM_INITDIALOG and call OnInitDialog, which
 * fills the controls through UpdateData(FALSE). OnOK runs the same DoDataExchange in the saving
 * direction; a failed check throws a user exception, which UpdateData turns into FALSE, and the
 * dialog stays open. DoModal creates a modeless window and runs its own loop, so EndDialog must
 * stop that loop instead of calling the system.
 */
#include "platform/afx/afx_dlg.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/afx/afx_app.h"
#include "platform/viz_os/file_names.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

INT_PTR CALLBACK AfxDlgProc(HWND hWnd, UINT nMsg, WPARAM, LPARAM) {
  // Everything but WM_INITDIALOG arrives through AfxWndProc (the dialog is subclassed).
  if (nMsg != WM_INITDIALOG) return FALSE;
  CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
  auto* pDlg = pWnd && pWnd->IsKindOf(RUNTIME_CLASS(CDialog)) ? static_cast<CDialog*>(pWnd) : nullptr;
  // With no dialog object attached, TRUE lets the system set the default focus.
  if (!pDlg) return TRUE;
  // No exception may pass through the system code that called this procedure. The try block
  // returns on success, so the counter and the IDABORT below are reached only after a catch.
  try {
    return pDlg->OnInitDialog();
  } catch (CException* e) {
    AfxTraceCaughtException("OnInitDialog");
    e->Delete();
  } catch (...) {
    AfxTraceCaughtException("OnInitDialog");
  }
  ++AfxGetThreadState()->m_nExceptionsCaught;
  pDlg->EndDialog(IDABORT);
  return FALSE;
}

BOOL CWnd::UpdateData(BOOL bSaveAndValidate) {
  CDataExchange dx(this, bSaveAndValidate);
  AFX_THREAD_STATE* st = AfxGetThreadState();
  // The old value is put back on every way out, so an exchange nested in another one does not end
  // the outer lockout.
  HWND hOldLockout = st->m_hLockoutNotifyWindow;
  st->m_hLockoutNotifyWindow = m_hWnd;  // control notifications while exchanging are not commands
  BOOL ok = FALSE;
  try {
    DoDataExchange(&dx);
    ok = TRUE;
  } catch (CUserException* e) {
    // Fail throws this after the user has been told, so it becomes a plain FALSE; any other
    // exception goes on to the caller once the lockout is restored.
    e->Delete();
  } catch (...) {
    st->m_hLockoutNotifyWindow = hOldLockout;
    throw;
  }
  st->m_hLockoutNotifyWindow = hOldLockout;
  return ok;
}

BEGIN_MESSAGE_MAP(CDialog, CWnd)
ON_COMMAND(IDOK, OnOK)
ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

BOOL CDialog::InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  // A null parent leaves the one given earlier in place.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  return lpDialogTemplate != nullptr;
}

BOOL CDialog::CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_pParentWnd = pParentWnd;
  AfxHookWindowCreate(this);
  HWND hWnd =
      ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), lpDialogTemplate, AfxGetSafeHwnd(pParentWnd), AfxDlgProc, 0);
  // Tells whether the object was ever attached to a window. If creation failed before that, no
  // window destruction will lead to PostNcDestroy, so it is called by hand, and no member is read
  // after it.
  bool bound = AfxUnhookWindowCreate(this);
  if (!hWnd && !bound) PostNcDestroy();
  return hWnd != nullptr;
}

INT_PTR CDialog::DoModal() {
  // A template given in memory takes precedence over the named resource.
  LPCDLGTEMPLATEA pTemplate = m_lpDialogTemplate;
  if (!pTemplate) {
    HINSTANCE hInst = AfxGetResourceHandle();
    HRSRC hRes = ::FindResourceA(hInst, m_lpszTemplateName, MAKEINTRESOURCEA(5));  // RT_DIALOG
    HGLOBAL hGlob = hRes ? ::LoadResource(hInst, hRes) : nullptr;
    pTemplate = hGlob ? static_cast<LPCDLGTEMPLATEA>(::LockResource(hGlob)) : nullptr;
  }
  // Leaves before the parent is disabled or any modal flag is set, so there is nothing to undo.
  if (!pTemplate) return -1;
  HWND hParent = AfxGetSafeHwnd(m_pParentWnd);
  if (!hParent) hParent = AfxGetSafeHwnd(AfxGetMainWnd());
  // The owner has to be a top-level window, so climb out of child windows first.
  if (hParent) {
    while (::GetWindowLongPtrA(hParent, GWL_STYLE) & WS_CHILD) hParent = ::GetParent(hParent);
  }
  bool enableParent = false;
  // Only a parent that was enabled is disabled and later enabled again. One that an outer modal
  // dialog has disabled must stay so when this dialog ends.
  if (hParent && hParent != ::GetDesktopWindow() && ::IsWindowEnabled(hParent)) {
    ::EnableWindow(hParent, FALSE);
    enableParent = true;
  }
  m_bModal = true;
  // Stays -1 if the window cannot be created, which gives the caller the same failure value as a
  // missing template.
  m_nModalResult = -1;
  // Set before creation because OnInitDialog runs inside the create call: an EndDialog from there
  // must already take the modal branch.
  m_nFlags |= WF_CONTINUEMODAL;
  AfxHookWindowCreate(this);
  HWND hWnd = ::CreateDialogIndirectParamW(AfxGetInstanceHandle(), pTemplate, hParent, AfxDlgProc, 0);
  AfxUnhookWindowCreate(this);
  // The flag is tested again because OnInitDialog may have ended the dialog; the loop is then
  // skipped.
  if (hWnd && (m_nFlags & WF_CONTINUEMODAL))
    RunModalLoop(MLF_SHOWONIDLE | ((GetStyle() & DS_NOIDLEMSG) ? MLF_NOIDLEMSG : 0));
  if (m_hWnd)
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
  // The parent is enabled before the dialog is destroyed. A disabled window cannot be activated,
  // so in the other order the system could hand activation to another application.
  if (enableParent) ::EnableWindow(hParent, TRUE);
  if (hParent && ::GetActiveWindow() == m_hWnd) ::SetActiveWindow(hParent);
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  m_bModal = false;
  return m_nModalResult;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  m_lpszTemplateName = MAKEINTRESOURCEA(nIDTemplate);
  m_pParentWnd = pParentWnd;
  AfxHookWindowCreate(this);
  HWND hWnd =
      ::CreateDialogParamW(AfxGetResourceHandle(), MAKEINTRESOURCEW(nIDTemplate), AfxGetSafeHwnd(pParentWnd),
                           AfxDlgProc, 0);
  bool bound = AfxUnhookWindowCreate(this);
  if (!hWnd && !bound) PostNcDestroy();
  return hWnd != nullptr;
}

void CDialog::EndDialog(int nResult) {
  // Either flag means that DoModal is in charge, possibly before its loop has started. The
  // system's EndDialog is only for a window outside that loop.
  if (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL))
    EndModalLoop(nResult);
  else if (m_hWnd)
    ::EndDialog(m_hWnd, nResult);
  m_nModalResult = nResult;
}

BOOL CDialog::OnInitDialog() {
  UpdateData(FALSE);
  return TRUE;
}

void CDialog::OnOK() {
  // A refused value leaves the dialog open with the user still in it.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  // Only keyboard messages are offered for Tab, arrow, Enter and Escape handling; TRUE means the
  // message is used up and must not be dispatched again.
  if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && ::IsDialogMessageW(m_hWnd, pMsg)) return TRUE;
  return FALSE;
}

// ---- dialog data exchange ----

HWND CDataExchange::PrepareCtrl(int nIDC) {
  HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
  // A missing control is not a user error: UpdateData lets this exception through instead of
  // returning FALSE.
  if (!h) AfxThrowNotSupportedException();
  // Remembered for Fail and DDV_MaxChars, so a check must directly follow the exchange of the
  // control it belongs to.
  m_hWndLastControl = h;
  return h;
}

void CDataExchange::Fail() {
  // When saving, the user is brought back to the offending control with its text selected. The
  // throw below ends the whole exchange, so later controls are not read.
  if (m_bSaveAndValidate && m_hWndLastControl) {
    ::SetFocus(m_hWndLastControl);
    ::SendMessageA(m_hWndLastControl, EM_SETSEL, 0, -1);
  }
  AfxThrowUserException();
}

namespace {
CString ControlText(HWND h) { return CString(AfxGetWindowText(h).c_str()); }

void ParseFail(CDataExchange* pDX, UINT nID, LPCSTR fallback) {
  CString msg;
  if (!msg.LoadString(nID)) msg = fallback;
  AfxMessageBox(msg, MB_ICONEXCLAMATION, nID);
  // Does not return, because Fail throws. The callers' assignment after a bad parse is therefore
  // skipped and the variable keeps its old value.
  pDX->Fail();
}

// A control's number read by one message and set by another.
void ExchangeControlNumber(CDataExchange* pDX, int nIDC, int& value, UINT get, UINT set) {
  HWND h = pDX->PrepareCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(::SendMessageA(h, get, 0, 0));
  else
    ::SendMessageA(h, set, static_cast<WPARAM>(value), 0);
}
}  // namespace

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate)
    value = ControlText(h);
  else
    AfxSetWindowText(h, value);
}

void DDX_Text(CDataExchange* pDX, int nIDC, long& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CString s = ControlText(h);
    s.Trim();
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s, &end, 10);
    // strtol stops at the first character it cannot use: "12a" leaves end at 'a' and is refused,
    // while " 12 " passes after trimming. 99999999999 does not fit a 32-bit long and sets ERANGE,
    // which is why errno is cleared first.
    if (s.IsEmpty() || *end != '\0' || errno == ERANGE) ParseFail(pDX, AFX_IDP_PARSE_INT, "Please enter an integer.");
    value = v;
  } else {
    CString s;
    s.Format("%ld", value);
    AfxSetWindowText(h, s);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
  long v = value;
  // Shares the parsing of the long overload; int and long are both 32 bits on Windows, so the cast
  // back loses nothing.
  DDX_Text(pDX, nIDC, v);
  value = static_cast<int>(v);
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CString s = ControlText(h);
    s.Trim();
    char* end = nullptr;
    errno = 0;
    unsigned long v = std::strtoul(s, &end, 10);
    // strtoul accepts a minus sign and wraps the number, turning "-1" into 4294967295, so the sign
    // has to be tested in the text.
    if (s.IsEmpty() || s[0] == '-' || *end != '\0' || errno == ERANGE || v > 0xFFFFFFFFul)
      ParseFail(pDX, AFX_IDP_PARSE_INT, "Please enter a positive integer.");
    value = static_cast<UINT>(v);
  } else {
    CString s;
    s.Format("%u", value);
    AfxSetWindowText(h, s);
  }
}

void DDX_Text(CDataExchange* pDX, int nIDC, double& value) {
  HWND h = pDX->PrepareEditCtrl(nIDC);
  if (pDX->m_bSaveAndValidate) {
    CString s = ControlText(h);
    s.Trim();
    char* end = nullptr;
    double v = std::strtod(s, &end);
    if (s.IsEmpty() || *end != '\0') ParseFail(pDX, AFX_IDP_PARSE_REAL, "Please enter a number.");
    value = v;
  } else {
    CString s;
    // Fifteen significant digits show 0.1 as "0.1", where seventeen would give
    // 0.10000000000000001.
    s.Format("%.15g", value);
    AfxSetWindowText(h, s);
  }
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
  ExchangeControlNumber(pDX, nIDC, value, BM_GETCHECK, BM_SETCHECK);
}

void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
  HWND h = pDX->PrepareCtrl(nIDC);
  // Remains -1 when no button in the group is checked.
  if (pDX->m_bSaveAndValidate) value = -1;
  // The group runs from nIDC to the next control with WS_GROUP.
  int i = 0;
  for (HWND c = h; c; c = ::GetWindow(c, GW_HWNDNEXT), ++i) {
    // The first control carries WS_GROUP itself, so only a later one with that style ends the
    // group.
    if (c != h && (::GetWindowLongPtrA(c, GWL_STYLE) & WS_GROUP)) break;
    if (!(::SendMessageA(c, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON)) continue;
    if (pDX->m_bSaveAndValidate) {
      if (::SendMessageA(c, BM_GETCHECK, 0, 0) == BST_CHECKED) value = i;
    } else {
      ::SendMessageA(c, BM_SETCHECK, i == value ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
}

void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index) {
  // An index of -1 stands for no selection in both directions.
  ExchangeControlNumber(pDX, nIDC, index, CB_GETCURSEL, CB_SETCURSEL);
}

void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index) {
  ExchangeControlNumber(pDX, nIDC, index, LB_GETCURSEL, LB_SETCURSEL);
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
  // The exchange runs again on every UpdateData, but a control may be subclassed only once.
  if (rControl.m_hWnd) return;
  HWND h = pDX->PrepareCtrl(nIDC);
  if (!rControl.SubclassWindow(h)) AfxThrowNotSupportedException();
}

void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars) {
  // Saving checks the length; loading instead sets the limit on the edit control, so the user
  // cannot type past it.
  if (pDX->m_bSaveAndValidate && value.GetLength() > nChars) {
    CString msg;
    msg.Format("Enter no more than %d characters.", nChars);
    AfxMessageBox(msg, MB_ICONEXCLAMATION, AFX_IDP_PARSE_STRING_SIZE);
    pDX->Fail();
  } else if (!pDX->m_bSaveAndValidate && pDX->m_hWndLastControl) {
    ::SendMessageA(pDX->m_hWndLastControl, EM_LIMITTEXT, static_cast<WPARAM>(nChars), 0);
  }
}

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal) {
  // Both limits are allowed values, and nothing is checked while loading.
  if (pDX->m_bSaveAndValidate && (value < minVal || value > maxVal)) {
    CString msg;
    msg.Format("Please enter an integer between %d and %d.", minVal, maxVal);
    AfxMessageBox(msg, MB_ICONEXCLAMATION, AFX_IDP_PARSE_INT_RANGE);
    pDX->Fail();
  }
}

// ---- CFileDialog ----

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt, LPCSTR lpszFileName, DWORD dwFlags, LPCSTR lpszFilter,
                         CWnd* pParentWnd)
    : CDialog(0u, pParentWnd), m_bOpenFileDialog(bOpenFileDialog) {
  if (lpszDefExt) m_strDefExt = viz_os::wide_text(lpszDefExt);
  if (lpszFileName) {
    const std::wstring name = viz_os::wide_text(lpszFileName);
    // At most size - 1 characters are copied, which keeps the last element free for the
    // terminator.
    std::copy_n(name.begin(), std::min(name.size(), m_szFileName.size() - 1), m_szFileName.begin());
  }
  // "Text (*.txt)|*.txt|All (*.*)|*.*||" becomes the NUL-separated form.
  if (lpszFilter) {
    m_filter = viz_os::wide_text(lpszFilter);
    for (wchar_t& c : m_filter)
      if (c == L'|') c = L'\0';
    // The list must end in two NULs. c_str() supplies one and this adds the other, so "A|*.a"
    // without the closing bars still becomes A, NUL, *.a, NUL, NUL.
    m_filter += L'\0';
  }
  m_ofn.lStructSize = sizeof m_ofn;
  // The structure points into this object's own members, so the object has to stay in place until
  // the dialog has run.
  m_ofn.lpstrFile = m_szFileName.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_szFileName.size());
  m_ofn.Flags = dwFlags | OFN_EXPLORER;
  m_ofn.lpstrDefExt = lpszDefExt ? m_strDefExt.c_str() : nullptr;
  m_ofn.lpstrFilter = lpszFilter ? m_filter.c_str() : nullptr;
}

INT_PTR CFileDialog::DoModal() {
  m_ofn.hwndOwner = AfxGetSafeHwnd(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd());
  BOOL ok = m_bOpenFileDialog ? ::GetOpenFileNameW(&m_ofn) : ::GetSaveFileNameW(&m_ofn);
  // An error in the system dialog looks the same as a cancel.
  return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(viz_os::utf8_text(m_szFileName.c_str()).c_str()); }

CString CFileDialog::GetFileName() const {
  CString p = GetPathName();
  // Without a backslash ReverseFind gives -1, so Mid(0) returns the whole name.
  return p.Mid(p.ReverseFind('\\') + 1);
}

CString CFileDialog::GetFileExt() const {
  CString name = GetFileName();
  int dot = name.ReverseFind('.');
  // Only the last dot counts: "a.tar.gz" gives "gz", and a name without a dot gives an empty
  // string.
  return dot < 0 ? CString() : name.Mid(dot + 1);
}

// ---- controls ----

BOOL CProgressCtrl::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(0, PROGRESS_CLASSA, nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

BOOL CListBox::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::CreateEx(0, "LISTBOX", nullptr, dwStyle | WS_CHILD, rect, pParentWnd, nID);
}

int CListBox::SendText(UINT message, int n, LPCSTR s) {
  // The wide copy must outlive the call below; SendMessageW returns only once the message has been
  // handled.
  const std::wstring wide = viz_os::wide_text(s ? s : "");
  return static_cast<int>(::SendMessageW(m_hWnd, message, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(wide.c_str())));
}

void CListBox::GetText(int n, CString& s) const {
  const int len = static_cast<int>(::SendMessageW(m_hWnd, LB_GETTEXTLEN, n, 0));
  // An index that is out of range gives LB_ERR, which is negative; without this test it would
  // become a huge buffer size.
  if (len < 0) {
    s.Empty();
    return;
  }
  std::wstring wide(static_cast<std::size_t>(len) + 1, L'\0');
  const int got = static_cast<int>(::SendMessageW(m_hWnd, LB_GETTEXT, n, reinterpret_cast<LPARAM>(wide.data())));
  // Uses the count really copied, since LB_GETTEXTLEN may report more than the text needs.
  s = viz_os::utf8_text(std::wstring_view(wide.data(), got > 0 ? static_cast<std::size_t>(got) : 0)).c_str();
}
