#include "common/controls/win/progress_dialog.h"

#include <commctrl.h>

#include "common/controls/controls_resources.h"

// ---- Store_dialog ----

BOOL Store_dialog::OnInitDialog() {
  CDialog::OnInitDialog();
  on_initialize();
  return TRUE;
}

void Store_dialog::OnOK() {
  m_nResult = IDOK;
  m_resultEvent.SetEvent();
  DestroyWindow();
}

void Store_dialog::OnCancel() {
  m_nResult = IDCANCEL;
  m_resultEvent.SetEvent();
  DestroyWindow();
}

void Store_dialog::release_waiter_and_show() { m_showEvent.SetEvent(); }

void Store_dialog::request_close() {
  if (m_hWnd && ::IsWindow(m_hWnd)) ::PostMessageA(m_hWnd, store_dialog_close, 0, 0);
}

bool Store_dialog::wait_for_result(DWORD timeout_ms) {
  return ::WaitForSingleObject(m_resultEvent, timeout_ms) == WAIT_OBJECT_0;
}

LRESULT Store_dialog::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == store_dialog_close) {
    DestroyWindow();
    return 0;
  }
  if (message == WM_NCDESTROY) {
    const LRESULT r = CDialog::WindowProc(message, wParam, lParam);
    ::PostQuitMessage(0);  // the dialog's thread ends with its window
    return r;
  }
  return CDialog::WindowProc(message, wParam, lParam);
}

// ---- CProgressDlg ----

CProgressDlg::CProgressDlg() : Store_dialog(IDD_PROGRESS, nullptr), m_ready(std::make_unique<CEvent>(FALSE, TRUE)) {}

bool CProgressDlg::Setup(const std::string& message, int low, int high, const std::string& title, int) {
  {
    std::lock_guard guard(m_textLock);
    m_strMessage = message;
    m_strTitle = title;
  }
  m_nLow = low;
  m_nHigh = high;
  release_waiter_and_show();
  return true;
}

void CProgressDlg::on_initialize() {
  HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
  ::SendMessageA(bar, PBM_SETRANGE32, static_cast<WPARAM>(m_nLow), m_nHigh);
  ::SendMessageA(bar, PBM_SETSTEP, 1, 0);
  ::SendMessageA(bar, PBM_SETPOS, static_cast<WPARAM>(m_nLow), 0);
  ShowTexts();
  m_ready->SetEvent();
}

void CProgressDlg::ShowTexts() {
  std::string message, title;
  {
    std::lock_guard guard(m_textLock);
    message = m_strMessage;
    title = m_strTitle;
  }
  if (!title.empty()) {
    AfxSetCaptionText(m_hWnd, title.c_str());
    AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PROGRESS_MESSAGE), message.c_str());
  } else {
    AfxSetCaptionText(m_hWnd, message.c_str());
    AfxSetWindowText(::GetDlgItem(m_hWnd, IDC_PROGRESS_MESSAGE), "");
  }
}

void CProgressDlg::Step(const std::string& message, int step) {
  ::WaitForSingleObject(*m_ready, INFINITE);
  if (!m_hWnd || !::IsWindow(m_hWnd)) return;
  {
    std::lock_guard guard(m_textLock);
    m_strMessage = message;
  }
  HWND bar = ::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR);
  ::SendMessageA(bar, PBM_SETSTEP, static_cast<WPARAM>(step > 0 ? step : 1), 0);
  ::SendMessageA(bar, PBM_STEPIT, 0, 0);
  ::PostMessageA(m_hWnd, progress_refresh, 0, 0);
}

void CProgressDlg::Close() {
  ::WaitForSingleObject(*m_ready, INFINITE);
  request_close();
}

bool CProgressDlg::ready() const { return ::WaitForSingleObject(*m_ready, 0) == WAIT_OBJECT_0; }

int CProgressDlg::position() const {
  if (!m_hWnd || !::IsWindow(m_hWnd)) return -1;
  return static_cast<int>(::SendMessageA(::GetDlgItem(m_hWnd, IDC_PROGRESS_BAR), PBM_GETPOS, 0, 0));
}

LRESULT CProgressDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == progress_refresh) {
    ShowTexts();
    return 0;
  }
  return Store_dialog::WindowProc(message, wParam, lParam);
}

// ---- CProgressThread ----

CProgressThread::~CProgressThread() {
  m_pMainWnd = nullptr;
  m_pDialog = nullptr;
}

BOOL CProgressThread::InitInstance() {
  // The dialog is made once its caller asks for it to be shown.
  auto* dialog = dynamic_cast<Store_dialog*>(m_pDialog);
  if (dialog) dialog->wait_for_show(INFINITE);
  if (!m_pDialog->Create(IDD_PROGRESS, nullptr)) return FALSE;
  m_pMainWnd = m_pDialog;
  m_pDialog->ShowWindow(SW_SHOWNOACTIVATE);
  return TRUE;
}
