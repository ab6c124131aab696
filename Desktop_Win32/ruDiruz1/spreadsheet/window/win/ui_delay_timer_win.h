// The user-interface thread's timer for its delay queue, and one turn of its
// message loop for waits that must keep the window alive.
#pragma once

#include <cstdint>

#include "spreadsheet/window/ui_delay_queue.h"

// Runs the calling thread's delay queue from a thread timer (WM_TIMER, so the
// thread must pump messages). One queue per thread; installing again is a
// no-op, removing stops the timer.
void install_ui_delay_timer(Ui_delay_queue& queue);
void remove_ui_delay_timer();

// Waits at most `wait_ms` for input, then dispatches every queued message of
// the thread. False when WM_QUIT was seen (it is posted again).
bool pump_ui_messages(std::uint32_t wait_ms);

// GetTickCount.
[[nodiscard]] std::uint32_t win_tick_count() noexcept;
