#pragma once
// A dialog shown by a user-interface thread of its own while its caller
// waits, and the progress window built on it: a message line and a bar that
// keep painting while the thread that does the work is busy.

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "platform/afx/afxwin.h"

inline constexpr UINT store_dialog_close = 1026;  // to the dialog: close
inline constexpr UINT progress_refresh = 1047;   // WM_USER + 23: the texts changed

class Store_dialog : public CDialog {
public:
  Store_dialog(UINT template_id, CWnd* parent) : CDialog(template_id, parent) {}
  void OnOK() override;
  void OnCancel() override;
  // Wakes the caller waiting for the dialog and asks the dialog thread to show it.
  void release_waiter_and_show();
  void request_close();
  [[nodiscard]] int result() const noexcept { return m_nResult.load(); }
  // Blocks until a result was recorded or the time passed; false on time-out.
  bool wait_for_result(DWORD timeout_ms);
  // The dialog thread waits here until the dialog is to be shown.
  bool wait_for_show(DWORD timeout_ms) { return ::WaitForSingleObject(m_showEvent, timeout_ms) == WAIT_OBJECT_0; }

protected:
  // The dialog's own initialisation, on its thread.
  virtual void on_initialize() {}
  BOOL OnInitDialog() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  std::atomic<int> m_nResult{0};
  CEvent m_resultEvent{FALSE, TRUE};
  CEvent m_showEvent{FALSE, TRUE};
};

class CProgressDlg : public Store_dialog {
public:
  CProgressDlg();
  bool Setup(const std::string& message, int low, int high, const std::string& title, int delay_ms);
  void Step(const std::string& message, int step);
  void Close();
  [[nodiscard]] bool ready() const;
  [[nodiscard]] int position() const;

protected:
  void on_initialize() override;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
  void ShowTexts();
  mutable std::mutex m_textLock;  // the message is written by the working thread, read by the dialog's
  std::string m_strMessage;
  std::string m_strTitle;
  int m_nLow = 0, m_nHigh = 0;
  std::unique_ptr<CEvent> m_ready;
};

class CProgressThread : public CWinThread {
public:
  explicit CProgressThread(CDialog* dialog) : m_pDialog(dialog) {}
  ~CProgressThread() override;
  BOOL InitInstance() override;
  int ExitInstance() override { return CWinThread::ExitInstance(); }

private:
  CDialog* m_pDialog;
};
