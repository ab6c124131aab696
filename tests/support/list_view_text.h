// Reading the rows of a report list view in the program under test: each row's
// first two columns, copied through that process's memory.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <utility>
#include <vector>

namespace list_view_test {

// Allocates one block inside the target process, with the LVITEMA at its start and the text buffer
// behind it, and reuses it for each cell, since the list view reads the message's pointer in its
// own address space. An empty result can mean no rows, or that the process could not be opened or
// the block allocated.
inline std::vector<std::pair<std::string, std::string>> remote_rows(HWND list, DWORD process_id) {
  std::vector<std::pair<std::string, std::string>> rows;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return rows;
  constexpr SIZE_T text_size = 512;
  auto* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, sizeof(LVITEMA) + text_size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote) {
    const auto cell = [&](int row, int column) {
      LVITEMA item{};
      item.iSubItem = column;
      // An address in the other process, never to be dereferenced here.
      item.pszText = remote + sizeof(LVITEMA);
      item.cchTextMax = static_cast<int>(text_size);
      char text[text_size] = {};
      if (::WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
          ::SendMessageA(list, LVM_GETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(remote)) >= 0)
        ::ReadProcessMemory(process, remote + sizeof(LVITEMA), text, text_size - 1, nullptr);
      return std::string(text);
    };
    const int count = static_cast<int>(::SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) rows.emplace_back(cell(row, 0), cell(row, 1));
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return rows;
}

}  // namespace list_view_test
