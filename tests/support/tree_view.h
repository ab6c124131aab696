// Reading tree views and finding child windows in Wine tests: a tree of this
// process, or one of the program under test (its texts copied through that
// process's memory).
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tree_view_test {

inline HTREEITEM next(HWND tree, HTREEITEM item, UINT how) {
  return reinterpret_cast<HTREEITEM>(::SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
}

inline std::string text(HWND tree, HTREEITEM item) {
  char buffer[256] = {};
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = buffer;
  tv.cchTextMax = sizeof(buffer);
  ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv));
  return buffer;
}

// The texts below a node (the root for null), one level.
inline std::vector<std::string> texts(HWND tree, HTREEITEM node) {
  std::vector<std::string> out;
  for (HTREEITEM i = node ? next(tree, node, TVGN_CHILD) : next(tree, nullptr, TVGN_ROOT); i;
       i = next(tree, i, TVGN_NEXT))
    out.push_back(text(tree, i));
  return out;
}

// The text of a node of a tree in another process ("" when it cannot be read).
inline std::string remote_text(HWND tree, DWORD process_id, HTREEITEM node) {
  std::string out;
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return out;
  constexpr SIZE_T text_size = 256;
  auto* remote = static_cast<char*>(
      ::VirtualAllocEx(process, nullptr, sizeof(TVITEMA) + text_size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
  if (remote) {
    TVITEMA item{};
    item.mask = TVIF_TEXT;
    item.hItem = node;
    item.pszText = remote + sizeof(TVITEMA);
    item.cchTextMax = static_cast<int>(text_size);
    char text[text_size] = {};
    if (::WriteProcessMemory(process, remote, &item, sizeof item, nullptr) &&
        ::SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote)) &&
        ::ReadProcessMemory(process, remote + sizeof(TVITEMA), text, text_size - 1, nullptr))
      out = text;
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return out;
}

// The texts of the nodes below `node` (the root for null) of a tree in another
// process, with the nodes.
inline std::vector<std::pair<std::string, HTREEITEM>> remote_nodes_below(HWND tree, DWORD process_id,
                                                                         HTREEITEM node) {
  std::vector<std::pair<std::string, HTREEITEM>> nodes;
  for (HTREEITEM n = node ? next(tree, node, TVGN_CHILD) : next(tree, nullptr, TVGN_ROOT); n;
       n = next(tree, n, TVGN_NEXT))
    nodes.emplace_back(remote_text(tree, process_id, n), n);
  return nodes;
}

// The screen rectangle of a node's text in a tree of another process (empty
// when the node is not visible).
inline RECT remote_item_screen_rect(HWND tree, DWORD process_id, HTREEITEM node) {
  RECT out{};
  HANDLE process = ::OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, process_id);
  if (!process) return out;
  if (void* remote = ::VirtualAllocEx(process, nullptr, sizeof(RECT), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE)) {
    RECT in{};
    static_assert(sizeof(HTREEITEM) <= sizeof(RECT));
    std::memcpy(&in, &node, sizeof node);
    if (::WriteProcessMemory(process, remote, &in, sizeof in, nullptr) &&
        ::SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote)) &&
        ::ReadProcessMemory(process, remote, &out, sizeof out, nullptr)) {
      ::MapWindowPoints(tree, nullptr, reinterpret_cast<POINT*>(&out), 2);
    } else {
      out = RECT{};
    }
    ::VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  }
  ::CloseHandle(process);
  return out;
}

// The first window of a class below `parent`, at any depth.
inline HWND find_descendant(HWND parent, const char* class_name) {
  struct Search {
    const char* name;
    HWND found;
  } search{class_name, nullptr};
  ::EnumChildWindows(
      parent,
      [](HWND w, LPARAM data) -> BOOL {
        auto* s = reinterpret_cast<Search*>(data);
        char name[64] = {};
        ::GetClassNameA(w, name, sizeof name);
        if (std::string(name) != s->name) return TRUE;
        s->found = w;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace tree_view_test
