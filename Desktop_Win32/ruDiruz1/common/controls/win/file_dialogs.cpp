/*
 * Shows the Win32 open and save dialogs and keeps the choice as UTF-8 text. The constructor puts
 * the initial file name into m_buffer; run() widens it together with the stored filter, extension
 * and folder, calls the dialog and writes the chosen names back into m_buffer. GetFileName and
 * GetFileNames read that same buffer, so before a confirmed run they see the initial name and
 * after it the chosen ones.
 */
#include "common/controls/win/file_dialogs.h"

#include "common/controls/file_dialog_text.h"
#include "platform/afx/afxwin.h"
#include "platform/viz_os/file_names.h"

#include <algorithm>

File_dialog::File_dialog(const char* default_ext, const char* filter, const char* initial_file, const char* initial_dir,
                         CWnd* owner, DWORD flags, std::size_t buffer_size)
    : m_owner(AfxGetSafeHwnd(owner)),
      m_flags(flags),
      m_filter(dialog_filter(filter ? filter : "")),
      m_defaultExt(default_ext ? default_ext : ""),
      m_initialDir(initial_dir ? initial_dir : "") {
  m_buffer = dialog_file_buffer(initial_file ? initial_file : "", buffer_size);
}

int File_dialog::run(bool open) {
  const std::wstring filter = viz_os::wide_text(m_filter);
  const std::wstring ext = viz_os::wide_text(m_defaultExt), folder = viz_os::wide_text(m_initialDir);
  // as many UTF-16 units as the buffer has bytes: never fewer than its UTF-8 takes
  std::wstring names = viz_os::wide_text(dialog_first_name(m_buffer));
  names.resize(std::max(m_buffer.size(), names.size() + 2), L'\0');
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = m_owner;
  ofn.lpstrFilter = filter.c_str();
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.Flags = m_flags;
  ofn.lpstrDefExt = ext.empty() ? nullptr : ext.c_str();
  ofn.lpstrFile = names.data();
  ofn.nMaxFile = static_cast<DWORD>(names.size());
  // A cancelled or failed dialog leaves here before m_buffer is written, so the earlier names
  // stay.
  if (!(open ? ::GetOpenFileNameW(&ofn) : ::GetSaveFileNameW(&ofn))) return cancelled_value;
  // folder, NUL, names, each ended by NUL, and one more NUL
  std::size_t end = 0;
  while (end + 1 < names.size() && !(names[end] == L'\0' && names[end + 1] == L'\0')) ++end;
  // The scan stopped at the first double NUL, so single NULs between a folder and its names are
  // kept: folder, NUL, a, NUL, NUL yields folder, NUL, a.
  const std::string chosen = viz_os::utf8_text(std::wstring_view(names.data(), end));
  m_buffer.assign(chosen.begin(), chosen.end());
  // The two closing NULs were cut off at end and are put back here.
  m_buffer.resize(m_buffer.size() + 2, '\0');
  return confirmed;
}

std::string File_dialog::GetFileNames(char separator) const { return dialog_file_names(m_buffer, separator); }

// Explorer-style multiple selection separates folder and names with NULs, which the scan in run()
// relies on.
Open_file_dialog::Open_file_dialog(const char* default_ext, const char* filter, const char* initial_file,
                                   const char* initial_dir, CWnd* owner, DWORD flags)
    : File_dialog(default_ext, filter, initial_file, initial_dir, owner,
                  (flags & allow_multi_select) ? (flags | explorer) : flags,
                  (flags & allow_multi_select) ? multi_select_buffer : file_name_buffer) {}

std::string Open_file_dialog::GetFileName() const { return dialog_first_name(m_buffer); }

void Open_file_dialog::Reset() {
  m_initialDir.clear();
  std::fill(m_buffer.begin(), m_buffer.end(), '\0');
}

Save_file_dialog::Save_file_dialog(const char* default_ext, const char* filter, const char* initial_file,
                                   const char* initial_dir, CWnd* owner, DWORD flags)
    : File_dialog(default_ext, filter, initial_file, initial_dir, owner, flags, file_name_buffer) {}

std::string Save_file_dialog::GetFileName() const { return dialog_first_name(m_buffer); }
