/*
 * Drives one delay queue per thread from a Win32 thread timer: the queue's waker arms the timer,
 * and the timer's callback stops it and runs the due entries. Both work on a thread-local record
 * of queue and timer id, so install and remove act on the calling thread alone.
 */
#include "spreadsheet/window/win/ui_delay_timer_win.h"

#include <windows.h>

namespace {

struct Thread_timer {
  Ui_delay_queue* queue = nullptr;
  UINT_PTR id = 0;
};
thread_local Thread_timer t_timer;

void CALLBACK on_timer(HWND, UINT, UINT_PTR id, DWORD) {
  if (id != t_timer.id) return;
  KillTimer(nullptr, t_timer.id);
  // Cleared before run_due, which may arm a new timer: clearing it afterwards would lose the new
  // id.
  t_timer.id = 0;
  // Re-arms through the waker while entries remain.
  if (t_timer.queue) t_timer.queue->run_due();
}

void arm(std::uint32_t due_in_ms) {
  // USER_TIMER_MINIMUM is 10 ms; a due entry runs at the next timer turn.
  const UINT delay = due_in_ms < USER_TIMER_MINIMUM ? USER_TIMER_MINIMUM : due_in_ms;
  t_timer.id = SetTimer(nullptr, t_timer.id, delay, on_timer);
}

}  // namespace

void install_ui_delay_timer(Ui_delay_queue& queue) {
  if (t_timer.queue == &queue) return;
  remove_ui_delay_timer();
  t_timer.queue = &queue;
  queue.set_waker(arm);
}

void remove_ui_delay_timer() {
  if (t_timer.id) KillTimer(nullptr, t_timer.id);
  if (t_timer.queue) t_timer.queue->set_waker({});
  t_timer = {};
}

bool pump_ui_messages(std::uint32_t wait_ms) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, wait_ms, QS_ALLINPUT);
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // PeekMessageW has taken the quit message out, so its exit code is posted again for the loop
      // outside.
      PostQuitMessage(static_cast<int>(msg.wParam));
      return false;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return true;
}

std::uint32_t win_tick_count() noexcept { return GetTickCount(); }
