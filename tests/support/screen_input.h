// Mouse and keys as the user's hardware gives them, for program tests that
// drive the real kavra.exe: everything goes through SendInput to whatever
// window is under the pointer or has the focus.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <string_view>
#include <thread>
#include <vector>

namespace kavra_test {

// An absolute mouse input at a point of the screen.
inline INPUT mouse_input(POINT at, DWORD flags) {
  const int cx = ::GetSystemMetrics(SM_CXSCREEN) - 1, cy = ::GetSystemMetrics(SM_CYSCREEN) - 1;
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = at.x * 65535 / cx;
  in.mi.dy = at.y * 65535 / cy;
  in.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
  return in;
}

// Waits before a press at `at` as long as it would make a double click with
// the press before it (the system's time and rectangle), which it notes.
inline void wait_out_double_click(POINT at) {
  static POINT last{-10000, -10000};
  static auto last_time = std::chrono::steady_clock::time_point{};
  const bool close_by = std::abs(at.x - last.x) <= ::GetSystemMetrics(SM_CXDOUBLECLK) &&
                    std::abs(at.y - last.y) <= ::GetSystemMetrics(SM_CYDOUBLECLK);
  const auto apart = std::chrono::milliseconds(::GetDoubleClickTime() + 50);
  if (close_by) std::this_thread::sleep_until(last_time + apart);
  last = at;
  last_time = std::chrono::steady_clock::now();
}

// A click of a mouse button (MOUSEEVENTF_LEFTDOWN or MOUSEEVENTF_RIGHTDOWN) at a
// point of the screen; one after another, clicks near each other stay single.
inline void click_screen(POINT at, DWORD down = MOUSEEVENTF_LEFTDOWN) {
  wait_out_double_click(at);
  INPUT in[3] = {mouse_input(at, MOUSEEVENTF_MOVE), mouse_input(at, down),
                 mouse_input(at, down == MOUSEEVENTF_RIGHTDOWN ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP)};
  ::SendInput(3, in, sizeof(INPUT));
}

inline void right_click_screen(POINT at) { click_screen(at, MOUSEEVENTF_RIGHTDOWN); }

// A left-button drag from `from` through `through` to its release at `to`,
// with a pause after each step so that the program's tool sees every move.
inline void drag_screen(POINT from, std::initializer_list<POINT> through, POINT to) {
  using namespace std::chrono_literals;
  const auto send = [](INPUT in) {
    ::SendInput(1, &in, sizeof(INPUT));
    std::this_thread::sleep_for(120ms);
  };
  send(mouse_input(from, MOUSEEVENTF_MOVE));
  send(mouse_input(from, MOUSEEVENTF_LEFTDOWN));
  for (POINT p : through) send(mouse_input(p, MOUSEEVENTF_MOVE));
  send(mouse_input(to, MOUSEEVENTF_MOVE));
  send(mouse_input(to, MOUSEEVENTF_LEFTUP));
}

// Keys pressed together, as the user presses them, to the focused window;
// released in the opposite order.
inline void press(std::initializer_list<WORD> keys) {
  std::vector<INPUT> inputs;
  for (WORD k : keys) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = k;
    inputs.push_back(in);
  }
  for (auto it = keys.end(); it != keys.begin();) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = *--it;
    in.ki.dwFlags = KEYEVENTF_KEYUP;
    inputs.push_back(in);
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Characters typed as a keyboard of any layout types them: each UTF-16 unit a
// key (a character past U+FFFF its two surrogates), to the focused window.
inline void type_characters(std::wstring_view text) {
  std::vector<INPUT> inputs;
  for (const wchar_t unit : text) {
    for (const DWORD up : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
      INPUT in{};
      in.type = INPUT_KEYBOARD;
      in.ki.wScan = static_cast<WORD>(unit);
      in.ki.dwFlags = KEYEVENTF_UNICODE | up;
      inputs.push_back(in);
    }
  }
  ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

}  // namespace kavra_test
