// Dialogs over dialog resources, dialog data exchange, and the common controls used.
#ifndef KAVRA_AFX_DLG_H
#define KAVRA_AFX_DLG_H

#include <windows.h>
#include <commdlg.h>

#include <string>

#include "platform/afx/afx_wnd.h"

class CDataExchange {
public:
  CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate) : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
  HWND PrepareCtrl(int nIDC);
  HWND PrepareEditCtrl(int nIDC) { return PrepareCtrl(nIDC); }
  // Puts the focus on the failing control and stops the exchange (throws CUserException).
  [[noreturn]] void Fail();

  BOOL m_bSaveAndValidate;
  CWnd* m_pDlgWnd;
  HWND m_hWndLastControl = nullptr;
};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Text(CDataExchange* pDX, int nIDC, long& value);
void DDX_Text(CDataExchange* pDX, int nIDC, double& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
void DDX_CBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_LBIndex(CDataExchange* pDX, int nIDC, int& index);
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);
void DDV_MaxChars(CDataExchange* pDX, const CString& value, int nChars);
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);

class CDialog : public CWnd {
  DECLARE_DYNAMIC(CDialog)
public:
  explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr)
      : m_lpszTemplateName(MAKEINTRESOURCEA(nIDTemplate)), m_nIDHelp(nIDTemplate), m_pParentWnd(pParentWnd) {}
  CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName), m_pParentWnd(pParentWnd) {}

  // Runs the dialog modally; -1 when it could not be created or WM_QUIT ended it
  // (the WM_QUIT is posted again for the outer loop).
  virtual INT_PTR DoModal();
  // Creates the dialog modeless.
  BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
  // A template in memory instead of a resource (kept by the caller while the dialog runs).
  BOOL InitModalIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);
  BOOL CreateIndirect(LPCDLGTEMPLATEA lpDialogTemplate, CWnd* pParentWnd = nullptr);
  void EndDialog(int nResult);
  virtual BOOL OnInitDialog();
  virtual void OnOK();
  virtual void OnCancel();
  BOOL PreTranslateMessage(MSG* pMsg) override;
  void NextDlgCtrl() const { ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, 0, 0); }
  void GotoDlgCtrl(CWnd* pWndCtrl) {
    ::SendMessageA(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(AfxGetSafeHwnd(pWndCtrl)), TRUE);
  }

  LPCSTR m_lpszTemplateName;
  LPCDLGTEMPLATEA m_lpDialogTemplate = nullptr;
  UINT m_nIDHelp = 0;
  CWnd* m_pParentWnd;

protected:
  friend INT_PTR CALLBACK AfxDlgProc(HWND, UINT, WPARAM, LPARAM);
  bool m_bModal = false;
  DECLARE_MESSAGE_MAP()
};

class CFileDialog : public CDialog {
public:
  CFileDialog(BOOL bOpenFileDialog, LPCSTR lpszDefExt = nullptr, LPCSTR lpszFileName = nullptr,
              DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCSTR lpszFilter = nullptr,
              CWnd* pParentWnd = nullptr);
  INT_PTR DoModal() override;
  // The chosen name, in UTF-8 (the dialog itself works in wide text).
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;
  OPENFILENAMEW m_ofn{};

private:
  BOOL m_bOpenFileDialog;
  std::wstring m_filter;
  std::wstring m_strDefExt;
  // Room for long names: the system's limit of a path, in wide characters.
  std::wstring m_szFileName = std::wstring(32768, L'\0');
};

class CProgressCtrl : public CWnd {
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  void SetRange(short nLower, short nUpper) { SendMessage(PBM_SETRANGE, 0, MAKELPARAM(nLower, nUpper)); }
  void SetRange32(int nLower, int nUpper) { SendMessage(PBM_SETRANGE32, nLower, nUpper); }
  int SetStep(int nStep) { return static_cast<int>(SendMessage(PBM_SETSTEP, nStep)); }
  int StepIt() { return static_cast<int>(SendMessage(PBM_STEPIT)); }
  int SetPos(int nPos) { return static_cast<int>(SendMessage(PBM_SETPOS, nPos)); }
  int GetPos() const { return static_cast<int>(SendMessage(PBM_GETPOS)); }
};

class CListBox : public CWnd {
public:
  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  // Item texts are UTF-8, kept wide by the list.
  int AddString(LPCSTR s) { return SendText(LB_ADDSTRING, 0, s); }
  int InsertString(int n, LPCSTR s) { return SendText(LB_INSERTSTRING, n, s); }
  int DeleteString(int n) { return static_cast<int>(SendMessage(LB_DELETESTRING, n)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT); }
  int GetCount() const { return static_cast<int>(SendMessage(LB_GETCOUNT)); }
  int GetCurSel() const { return static_cast<int>(SendMessage(LB_GETCURSEL)); }
  int SetCurSel(int n) { return static_cast<int>(SendMessage(LB_SETCURSEL, n)); }
  void GetText(int n, CString& s) const;
  DWORD_PTR GetItemData(int n) const { return static_cast<DWORD_PTR>(SendMessage(LB_GETITEMDATA, n)); }
  int SetItemData(int n, DWORD_PTR d) {
    return static_cast<int>(SendMessage(LB_SETITEMDATA, n, static_cast<LPARAM>(d)));
  }

private:
  int SendText(UINT message, int n, LPCSTR s);
};

#endif
