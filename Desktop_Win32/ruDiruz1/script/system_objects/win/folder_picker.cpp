#include "script/system_objects/win/folder_picker.h"

#include <shlobj.h>

#include "platform/afx/afxwin.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/viz_os/file_names.h"
#include "script/system_objects/folder_choice.h"

namespace {

// Selects the start folder when the browser opens; shows a new selection's path as its status.
int CALLBACK browse_for_folder_callback(HWND window, UINT event, LPARAM data, LPARAM start_folder) {
  if (event == BFFM_INITIALIZED) {
    ::SendMessageW(window, BFFM_SETSELECTIONW, TRUE, start_folder);
  } else if (event == BFFM_SELCHANGED) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(reinterpret_cast<LPCITEMIDLIST>(data), path))
      ::SendMessageW(window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
  }
  return 0;
}

std::string absolute_path(const std::string& path) {
  const std::wstring wide = viz_os::wide_text(path);
  wchar_t full[MAX_PATH] = {};
  const DWORD n = ::GetFullPathNameW(wide.c_str(), MAX_PATH, full, nullptr);
  return n > 0 && n < MAX_PATH ? viz_os::utf8_text(full) : path;
}

}  // namespace

bool browse_for_folder(HWND owner, const std::string& start_folder, const std::string& title, std::string& result) {
  result.clear();
  IMalloc* allocator = nullptr;
  if (FAILED(::SHGetMalloc(&allocator)) || !allocator) return false;
  const std::wstring wide_title = viz_os::wide_text(title);
  const std::wstring wide_start = viz_os::wide_text(start_folder);
  BROWSEINFOW info{};
  info.hwndOwner = owner;
  info.lpszTitle = wide_title.c_str();
  info.ulFlags = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
  info.lpfn = browse_for_folder_callback;
  info.lParam = reinterpret_cast<LPARAM>(wide_start.c_str());
  bool chosen = false;
  if (LPITEMIDLIST item = ::SHBrowseForFolderW(&info)) {
    wchar_t path[MAX_PATH] = {};
    if (::SHGetPathFromIDListW(item, path)) {
      chosen = true;
      SHFILEINFOW file{};
      file.dwAttributes = SFGAO_FOLDER;
      const bool is_folder = ::SHGetFileInfoW(path, 0, &file, sizeof file, SHGFI_ATTRIBUTES | SHGFI_ATTR_SPECIFIED) &&
                             (file.dwAttributes & SFGAO_FOLDER);
      result = chosen_folder_text(viz_os::utf8_text(path), is_folder);
    }
    allocator->Free(item);
  }
  allocator->Release();
  return chosen;
}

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
