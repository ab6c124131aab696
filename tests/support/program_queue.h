// Waits on the window thread of the program under test until it has taken what
// the test gave it: the messages posted to its windows, and the input sent with
// SendInput. The wait reads back a mark the thread sets only when it reaches
// it, so none pauses for a fixed time; every wait is bounded.
#pragma once

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

namespace kavra_test {

// Whether `done` holds within `timeout`, asked again every few milliseconds.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// This thread's input joined to that of the program's window thread
// (AttachThreadInput) while it lives. Joining clears the shared key state, so
// it is made while no input is on its way and no key is held.
class Joined_input {
public:
  explicit Joined_input(HWND w) : m_other(::GetWindowThreadProcessId(w, nullptr)) {
    MSG msg;
    ::PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // this thread's queue
    m_joined = ::AttachThreadInput(::GetCurrentThreadId(), m_other, TRUE) != FALSE;
  }
  ~Joined_input() {
    if (m_joined) ::AttachThreadInput(::GetCurrentThreadId(), m_other, FALSE);
  }
  Joined_input(const Joined_input&) = delete;
  Joined_input& operator=(const Joined_input&) = delete;
  [[nodiscard]] bool joined() const { return m_joined; }

  // Every message posted to the program's window thread and every input sent
  // with SendInput before the call has been taken by that thread, which has
  // the focus. F24, which nothing here uses, is held in the shared key state
  // and let go with SendInput; the key shows up again once that thread took
  // the release. A thread takes the posted messages before the input, and the
  // earlier input before the later. (A message sent is answered at once,
  // before what was posted, and so shows nothing.) A loop that takes no keys,
  // a drag's, holds the release until it ends.
  //
  // The shared key state is written only once it agrees with the keys and
  // buttons as they are (what was pressed or let go has been taken), so that
  // no change the thread takes meanwhile is written over; `held` names keys
  // the test holds in the shared state alone.
  [[nodiscard]] bool taken(std::initializer_list<int> held = {},
                           std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
    if (!m_joined) return false;
    const auto caught_up = [&] {
      for (int k = 1; k < 256; ++k) {
        if (k == VK_F24 || std::find(held.begin(), held.end(), k) != held.end()) continue;
        if ((::GetKeyState(k) & 0x8000) != (::GetAsyncKeyState(k) & 0x8000)) return false;
      }
      return true;
    };
    if (!wait_until(caught_up, timeout)) return false;
    BYTE state[256] = {};
    ::GetKeyboardState(state);
    state[VK_F24] |= 0x80;
    ::SetKeyboardState(state);
    INPUT release{};
    release.type = INPUT_KEYBOARD;
    release.ki.wVk = VK_F24;
    release.ki.dwFlags = KEYEVENTF_KEYUP;
    return ::SendInput(1, &release, sizeof release) == 1 &&
           wait_until([] { return (::GetKeyState(VK_F24) & 0x8000) == 0; }, timeout);
  }

private:
  DWORD m_other;
  bool m_joined = false;
};

}  // namespace kavra_test
