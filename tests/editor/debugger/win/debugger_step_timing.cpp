// The round trip of one step in the debugger window under Wine: F10 posted
// to the stopped window, until the location shows the next line and the
// source pane has painted it. Run by hand: wine debugger_step_timing.exe [steps]
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "editor/debugger/win/debugger_wnd.h"
#include "editor/window/edit_text_window.h"
#include "platform/kernel/basic/store_vm.h"

namespace {

using clock_type = std::chrono::steady_clock;

std::string text_of(HWND w) {
  char buf[256] = {};
  ::GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

// The location box, in the window's toolbar.
HWND location_box(const CDebuggerWnd& wnd) {
  if (!wnd.frame()) return nullptr;
  struct Find {
    HWND found = nullptr;
    static BOOL CALLBACK each(HWND w, LPARAM data) {
      if (::GetDlgCtrlID(w) != CDebuggerWnd::location_id) return TRUE;
      reinterpret_cast<Find*>(data)->found = w;
      return FALSE;
    }
  } find;
  ::EnumChildWindows(wnd.frame(), Find::each, reinterpret_cast<LPARAM>(&find));
  return find.found;
}

// Until the window shows the line and its source pane has nothing left to paint.
bool wait_for_line(CDebuggerWnd& wnd, int line) {
  const std::string where = " Calc, line " + std::to_string(line);
  const auto end = clock_type::now() + std::chrono::seconds(5);
  while (clock_type::now() < end) {
    // the window is made at the first stop
    HWND location = location_box(wnd);
    if (location && ::IsWindowVisible(wnd.frame()) && text_of(location) == where) {
      DWORD_PTR answer = 0;
      ::SendMessageTimeoutA(wnd.frame(), WM_NULL, 0, 0, SMTO_BLOCK, 2000, &answer);
      HWND pane = wnd.source_pane() ? wnd.source_pane()->m_hWnd : nullptr;
      while (pane && ::GetUpdateRect(pane, nullptr, FALSE) && clock_type::now() < end) std::this_thread::yield();
      return true;
    }
    std::this_thread::yield();
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const int steps = argc > 1 ? std::max(1, std::atoi(argv[1])) : 40;
  std::string source = "Function Walk()\n  Dim x\n";
  for (int i = 0; i < steps + 1; ++i) source += "  x = x + 1\n";
  source += "  Walk = x\nEnd Function\n";
  Viz_interpreter vi;
  vi.runtime().load_module("Calc", source);
  CDebuggerWnd wnd(vi);
  vi.runtime().set_breakpoint("Calc", 3);
  std::vector<double> ms;
  bool lost = false;
  std::thread user([&] {
    if (!wait_for_line(wnd, 3)) {
      lost = true;
      if (wnd.frame()) {
        std::printf("stopped at \"%s\"\n", text_of(location_box(wnd)).c_str());
        ::PostMessageA(wnd.frame(), WM_KEYDOWN, VK_F5, 1);
      }
      return;
    }
    for (int i = 0; i < steps; ++i) {
      const auto start = clock_type::now();
      // F10 comes as a system key
      ::PostMessageA(wnd.frame(), WM_SYSKEYDOWN, VK_F10, 1);
      if (!wait_for_line(wnd, 4 + i)) {
        lost = true;
        break;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }
    ::PostMessageA(wnd.frame(), WM_KEYDOWN, VK_F5, 1);
  });
  (void)vi.runtime().call("Walk");
  user.join();
  if (lost || ms.empty()) {
    std::printf("the steps were not followed (%zu done)\n", ms.size());
    return 1;
  }
  std::sort(ms.begin(), ms.end());
  double sum = 0;
  for (const double m : ms) sum += m;
  std::printf("steps %zu: median %.2f ms, mean %.2f ms, max %.2f ms\n", ms.size(), ms[ms.size() / 2],
              sum / static_cast<double>(ms.size()), ms.back());
  return 0;
}
