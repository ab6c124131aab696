// Holds keys down in the thread's key state while it lives, so that what reads
// GetKeyState sees them pressed; the state comes back as it was.
#pragma once

#include <windows.h>

#include <initializer_list>

namespace kavra_test {

class Held_keys {
public:
  explicit Held_keys(std::initializer_list<int> keys) {
    ::GetKeyboardState(m_saved);
    BYTE state[256];
    ::GetKeyboardState(state);
    for (int k : keys) state[k] |= 0x80;
    ::SetKeyboardState(state);
  }
  ~Held_keys() { ::SetKeyboardState(m_saved); }
  Held_keys(const Held_keys&) = delete;
  Held_keys& operator=(const Held_keys&) = delete;

private:
  BYTE m_saved[256];
};

}  // namespace kavra_test
