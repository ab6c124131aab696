#pragma once
// Every window procedure runs behind one guard: an exception it lets out
// stops at the boundary, is traced, counted and handed to the thread's
// ProcessWndProcException, and the message gets the answer that gives.
// AfxWndProc uses it for the framework's windows; a procedure of its own is
// registered as AfxGuardedWndProc<proc>.

#include <windows.h>

#include "platform/afx/afx_object.h"

// Counts the exception and asks the thread what the message answers; e is
// null for an exception that is not the framework's.
LRESULT AfxHandleWndProcException(CException* e, const MSG& msg) noexcept;

template <class Call>
LRESULT AfxGuardedCall(const MSG& msg, LPCSTR where, Call&& call) noexcept {
  try {
    return call();
  } catch (CException* e) {
    const LRESULT result = AfxHandleWndProcException(e, msg);
    e->Delete();
    return result;
  } catch (...) {
    AfxTraceCaughtException(where);
    return AfxHandleWndProcException(nullptr, msg);
  }
}

template <WNDPROC Proc>
LRESULT CALLBACK AfxGuardedWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
  const MSG msg{hwnd, message, wParam, lParam, 0, {0, 0}};
  return AfxGuardedCall(msg, "window procedure", [&] { return Proc(hwnd, message, wParam, lParam); });
}
