// Reading a status-bar pane of the program under test in Wine tests (the text
// copied through that process's memory).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>

namespace status_bar_test {

// Status-bar messages such as SB_GETTEXTA carry a bare pointer that Windows does not translate
// between processes, so the buffer has to be allocated inside the bar's own process and then read
// back. A failed open, allocation or read gives an empty string, the same as an empty pane.
inline std::string remote_pane_text(HWND bar, DWORD process_id, int pane) {
  std::string text;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return text;
  constexpr SIZE_T size = 512;
  if (void* remote = ::VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    const LRESULT info = ::SendMessageA(bar, SB_GETTEXTLENGTHA, pane, 0);
    char buffer[size] = {};
    // SB_GETTEXTA takes no buffer size, so the length is checked first: 511 characters and the
    // terminator just fill the 512 bytes, and a longer text comes back empty.
    if (LOWORD(info) < size && ::SendMessageA(bar, SB_GETTEXTA, pane, reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ::ReadProcessMemory(process, remote, buffer, LOWORD(info), nullptr))
      text.assign(buffer, LOWORD(info));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return text;
}

// The same read wide, in UTF-8: what the pane holds whatever the code page.
inline std::string remote_pane_utf8(HWND bar, DWORD process_id, int pane) {
  std::string text;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return text;
  constexpr SIZE_T units = 512;
  if (void* remote = ::VirtualAllocEx(process, nullptr, units * sizeof(wchar_t), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    const LRESULT info = ::SendMessageW(bar, SB_GETTEXTLENGTHW, pane, 0);
    wchar_t buffer[units] = {};
    if (LOWORD(info) < units && ::SendMessageW(bar, SB_GETTEXTW, pane, reinterpret_cast<LPARAM>(remote)) >= 0 &&
        ::ReadProcessMemory(process, remote, buffer, LOWORD(info) * sizeof(wchar_t), nullptr)) {
      // A UTF-16 unit needs at most three UTF-8 bytes (a surrogate pair takes four for two units),
      // so 511 units fill at most 1533 of the 1536.
      char utf8[units * 3] = {};
      const int n = ::WideCharToMultiByte(CP_UTF8, 0, buffer, LOWORD(info), utf8, sizeof utf8, nullptr, nullptr);
      text.assign(utf8, n > 0 ? static_cast<std::size_t>(n) : 0);
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return text;
}

}  // namespace status_bar_test
