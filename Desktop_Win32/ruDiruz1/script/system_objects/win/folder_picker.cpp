/*
 * Lets a script ask the user for a folder through the shell's folder browser, opened on a given
 * start folder. The slot makes a non-empty start folder absolute, runs the browser modally and
 * turns the answer into the text the script gets. While the browser runs, its callback and the
 * selection helpers share one record on the caller's stack: the callback writes the path last
 * selected, and the helpers read it to learn whether a requested selection took effect. When the
 * start folder itself can't be selected, they try its ancestors and then walk back down the tree
 * control.
 */
#include "script/system_objects/win/folder_picker.h"

#include <commctrl.h>
#include <shlobj.h>

#include "platform/afx/afxwin.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/viz_os/file_names.h"
#include "script/system_objects/folder_choice.h"

namespace {

// The browser finds the start folder by walking its tree and matching each folder's
// state as it was read, its date included: a folder on the way that changed since
// its parent was read (another program writing into it) stops the walk short. Then
// the deepest ancestor the browser still finds is selected and the rest of the way
// is walked here by the folders' names.
struct Start_selection {
  std::wstring folder;
  // Empty when the selected node has no file system path, which same_path never counts as a match.
  std::wstring selected;  // the path the browser last reported
};

// Stops at three characters so that a drive root keeps its backslash: "C:\Data\" becomes
// "C:\Data", but "C:\" stays.
std::wstring without_trailing_separator(std::wstring path) {
  while (path.size() > 3 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

bool same_path(const std::wstring& a, const std::wstring& b) {
  return !a.empty() && ::lstrcmpiW(without_trailing_separator(a).c_str(), without_trailing_separator(b).c_str()) == 0;
}

// Relies on the browser calling back with BFFM_SELCHANGED before the send returns; that call
// updates start.selected through the callback's own pointer, despite the const reference here.
bool select_path(HWND window, const Start_selection& start, const std::wstring& path) {
  ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(path.c_str()));
  return same_path(start.selected, path);
}

BOOL CALLBACK find_folder_tree(HWND child, LPARAM found) {
  wchar_t name[32] = {};
  ::GetClassNameW(child, name, 32);
  if (::lstrcmpiW(name, WC_TREEVIEWW) != 0) return TRUE;
  *reinterpret_cast<HWND*>(found) = child;
  // FALSE ends the enumeration, so the first tree view found is the one used.
  return FALSE;
}

// The parent is expanded before its children are read, since a tree may add them only on
// expansion. Names compare without regard to case; null when none matches.
HTREEITEM child_named(HWND tree, HTREEITEM parent, const std::wstring& name) {
  ::SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(parent));
  auto at = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(parent)));
  for (; at; at = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(at)))) {
    wchar_t text[MAX_PATH] = {};
    TVITEMW item{};
    item.mask = TVIF_TEXT;
    item.hItem = at;
    item.pszText = text;
    item.cchTextMax = MAX_PATH;
    if (::SendMessageW(tree, TVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item)) && ::lstrcmpiW(text, name.c_str()) == 0)
      return at;
  }
  return nullptr;
}

// From the selected ancestor `reached` down to the start folder, by the names shown.
void walk_down_by_names(HWND window, const Start_selection& start, const std::wstring& reached) {
  HWND tree = nullptr;
  ::EnumChildWindows(window, find_folder_tree, reinterpret_cast<LPARAM>(&tree));
  if (!tree) return;
  auto at = reinterpret_cast<HTREEITEM>(::SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CARET, 0));
  // What is left below the ancestor: "C:\Data\Logs" with "C:\Data" reached leaves "\Logs", and
  // with "C:\" reached leaves "Data\Logs".
  std::wstring rest = start.folder.substr(without_trailing_separator(reached).size());
  HTREEITEM found = nullptr;
  while (at) {
    while (!rest.empty() && (rest.front() == L'\\' || rest.front() == L'/')) rest.erase(0, 1);
    if (rest.empty()) break;
    const std::size_t end = rest.find_first_of(L"\\/");
    at = child_named(tree, at, rest.substr(0, end));
    // Keeps the deepest match, so a name missing further down still leaves the selection as near
    // as the walk got.
    if (at) found = at;
    rest = end == std::wstring::npos ? std::wstring() : rest.substr(end);
  }
  if (!found) return;
  ::SendMessageW(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
  ::SendMessageW(tree, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
}

void select_start_folder(HWND window, const Start_selection& start) {
  if (start.folder.empty() || select_path(window, start, start.folder)) return;
  std::wstring ancestor = without_trailing_separator(start.folder);
  for (;;) {
    const std::size_t cut = ancestor.find_last_of(L"\\/");
    if (cut == std::wstring::npos || cut < 2) return;
    // From "C:\Data\Logs" the cuts are at 7 and then 2, giving "C:\Data" and "C:\"; a failed root
    // ends the search.
    ancestor.resize(cut == 2 ? 3 : cut);  // "C:\" keeps its backslash
    if (select_path(window, start, ancestor)) break;
    if (ancestor.size() <= 3) return;
  }
  walk_down_by_names(window, start, ancestor);
}

// Selects the start folder when the browser opens; shows a new selection's path as its status.
int CALLBACK browse_for_folder_callback(HWND window, UINT event, LPARAM data, LPARAM context) {
  auto* start = reinterpret_cast<Start_selection*>(context);
  if (event == BFFM_INITIALIZED) {
    select_start_folder(window, *start);
  } else if (event == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    start->selected.clear();
    if (::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(data), path)) {
      start->selected = path;
      ::SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
  }
  return 0;
}

std::string absolute_path(const std::string& path) {
  const std::wstring wide = viz_os::wide_text(path);
  wchar_t full[MAX_PATH] = {};
  const DWORD n = ::GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  // A result of MAX_PATH or more is the size needed, not a length written, so the path is then
  // returned as given.
  return n > 0 && n < MAX_PATH ? viz_os::utf8_text(full) : path;
}

}  // namespace

// False, with an empty result, when the user cancels, the allocator can't be had or the chosen
// node has no file system path.
bool browse_for_folder(HWND owner, const std::string& start_folder, const std::string& title, std::string& result) {
  result.clear();
  IMalloc* allocator = nullptr;
  if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
  const std::wstring wide_title = viz_os::wide_text(title);
  Start_selection start;
  start.folder = viz_os::wide_text(start_folder);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpfn = browse_for_folder_callback;
  // The browser holds bare pointers to start and wide_title, so both must outlive the modal call.
  info.lParam = reinterpret_cast<LPARAM>(&start);
  bool chosen = false;
  if (LPITEMIDLIST item = ::SHBrowseForFolderW(&info)) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(item, path)) {
      chosen = true;
      SHFILEINFOW file{};
      // With SHGFI_ATTR_SPECIFIED this field is also input: it names the one attribute to query,
      // and the call overwrites it with the answer.
      file.dwAttributes = SFGAO_FOLDER;
      const bool is_folder = ::SHGetFileInfoW(path, 0, &file, sizeof file, SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED) &&
                             (file.dwAttributes & SFGAO_FOLDER);
      result = chosen_folder_text(viz_os::utf8_text(path), is_folder);
    }
    // The caller owns the returned item list, so it is freed even when it gave no path.
    allocator->Free(item);
  }
  allocator->Release();
  return chosen;
}

// Script arguments are the title, the start folder and a flag passed on to
// folder_relative_to_program; a cancelled choice returns an empty string.
void add_folder_picker_system_slot(kernel::iSystem_ext& system, std::function<std::string()> program_folder) {
  system.add_slot("BrowseForFolder", [program_folder = std::move(program_folder)](kernel::Slot_arguments& a) {
    std::string start = a.text(1);
    if (!start.empty()) start = absolute_path(start);
    CWnd* main = AfxGetMainWnd();
    std::string chosen;
    if (!browse_for_folder(main ? main->m_hWnd : nullptr, start, a.text(0), chosen)) return basic_value::from_string({});
    const std::string program = program_folder ? program_folder() : std::string();
    return basic_value::from_string(folder_relative_to_program(chosen, program, a.number(2) != 0));
  });
}
