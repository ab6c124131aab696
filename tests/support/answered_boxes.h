// Message boxes of the test's own thread answered with OK as they show, their
// texts kept: a step that reports something can run to its end in a test.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kavra_test {

class Answered_boxes {
public:
  Answered_boxes() {
    texts_of().clear();
    hook() = ::SetWindowsHookExA(WH_CBT, &Answered_boxes::on_cbt, nullptr, ::GetCurrentThreadId());
  }
  ~Answered_boxes() {
    ::UnhookWindowsHookEx(hook());
    hook() = nullptr;
  }
  Answered_boxes(const Answered_boxes&) = delete;
  Answered_boxes& operator=(const Answered_boxes&) = delete;
  // The static texts of the boxes shown so far, in order.
  [[nodiscard]] const std::vector<std::string>& texts() const { return texts_of(); }

private:
  static std::vector<std::string>& texts_of() {
    static thread_local std::vector<std::string> texts;
    return texts;
  }
  static HHOOK& hook() {
    static thread_local HHOOK h = nullptr;
    return h;
  }
  static BOOL CALLBACK collect(HWND child, LPARAM) {
    char name[16]{}, text[256]{};
    ::GetClassNameA(child, name, sizeof name);
    if (std::string(name) == "Static" && ::GetWindowTextA(child, text, sizeof text) > 0) texts_of().emplace_back(text);
    return TRUE;
  }
  static LRESULT CALLBACK on_cbt(int code, WPARAM w, LPARAM l) {
    if (code == HCBT_ACTIVATE) {
      HWND box = reinterpret_cast<HWND>(w);
      char name[16]{};
      ::GetClassNameA(box, name, sizeof name);
      if (std::string(name) == "#32770") {
        ::EnumChildWindows(box, &Answered_boxes::collect, 0);
        ::PostMessageA(box, WM_COMMAND, IDOK, 0);
      }
    }
    return ::CallNextHookEx(hook(), code, w, l);
  }
};

}  // namespace kavra_test
