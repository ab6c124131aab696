// Reading a status-bar pane of the program under test in Wine tests (the text
// copied through that process's memory).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace status_bar_test {

inline std::string remote_pane_text(HWND bar, DWORD process_id, int pane) {
  std::string text;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return text;
  constexpr SIZE_T size = 512;
  if (void* remote = ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    const LRESULT info = ::SendMessageA(bar, SB_GETTEXTLENGTHA, pane, 0);
    char buffer[size] = {};
    if (LOWORD(info) < size && ::SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ::ReadProcessMemory(process, remote, buffer, LOWORD(info), nullptr))
      text.assign(buffer, LOWORD(info));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return text;
}

}  // namespace status_bar_test
