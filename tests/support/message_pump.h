// Runs the calling thread's queued messages, at most a thousand, and returns
// when the queue is empty.
#pragma once

#include <windows.h>

namespace win_test {

inline void pump() {
  MSG msg;
  for (int i = 0; i < 1000 && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
    ::TranslateMessage(&msg);
    ::DispatchMessageA(&msg);
  }
}

}  // namespace win_test
