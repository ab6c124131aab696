// Steps a test runs while a modal loop of the program has the thread: a
// thread timer tries the next step every 10 ms until each has answered true
// (or 500 tries have passed), so a step waits for the state it reads.
#pragma once

#include <windows.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace win_test {

struct Steps {
  std::vector<std::function<bool()>> steps;
  std::size_t at = 0;
  int ticks = 0;
  [[nodiscard]] bool done() const noexcept { return at >= steps.size(); }
};

inline Steps*& current_steps() {
  static Steps* steps = nullptr;
  return steps;
}

inline void CALLBACK on_step(HWND, UINT, UINT_PTR id, DWORD) {
  Steps* s = current_steps();
  if (!s || s->at >= s->steps.size() || ++s->ticks > 500) {
    ::KillTimer(nullptr, id);
    return;
  }
  if (s->steps[s->at]()) ++s->at;
}

// Runs `run` (which enters the modal loop) with the steps played inside it.
template <class Run>
auto with_steps(Steps& steps, Run run) {
  current_steps() = &steps;
  const UINT_PTR timer = ::SetTimer(nullptr, 0, 10, on_step);
  auto result = run();
  ::KillTimer(nullptr, timer);
  current_steps() = nullptr;
  return result;
}

}  // namespace win_test
