/*
 * Wraps the Windows open and save dialogs around one structure that points into the object's own
 * strings and buffer. The constructor fills it, run shows the dialog, and the same buffer carries
 * the suggested name in and the chosen names out. The name getters therefore return the suggestion
 * until a run replaces it.
 */
#include "common/controls/file_dialogs.h"

#include "common/controls/file_dialog_text.h"
#include "platform/afx/afxwin.h"

File_dialog::File_dialog(const char* default_ext, const char* filter, const char* initial_file, const char* initial_dir,
                         CWnd* owner, DWORD flags, std::size_t buffer_size)
    : m_filter(dialog_filter(filter ? filter : "")),
      m_defaultExt(default_ext ? default_ext : ""),
      m_initialDir(initial_dir ? initial_dir : "") {
  m_buffer = dialog_file_buffer(initial_file ? initial_file : "", buffer_size);
  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = AfxGetSafeHwnd(owner);
  // The structure keeps bare pointers, so m_filter, m_defaultExt, m_initialDir and m_buffer must
  // outlive it and must not reallocate while it is in use.
  m_ofn.lpstrFilter = m_filter.c_str();
  m_ofn.nFilterIndex = 0;
  m_ofn.lpstrInitialDir = m_initialDir.empty() ? nullptr : m_initialDir.c_str();
  m_ofn.Flags = flags;
  m_ofn.lpstrDefExt = m_defaultExt.empty() ? nullptr : m_defaultExt.c_str();
  m_ofn.lpstrFile = m_buffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_buffer.size());
}

int File_dialog::run(bool open) {
  m_ofn.lpstrFile = m_buffer.data();
  m_ofn.nMaxFile = static_cast<DWORD>(m_buffer.size());
  const BOOL ok = open ? ::GetOpenFileNameA(&m_ofn) : ::GetSaveFileNameA(&m_ofn);
  // A failed call and a cancelled one look the same to the caller.
  return ok ? kConfirmed : kCancelled;
}

std::string File_dialog::GetFileNames(char separator) const { return dialog_file_names(m_buffer, separator); }

// Multiple selection needs the Explorer style, which separates names with NULs as
// dialog_file_names expects; the old style uses spaces.
Open_file_dialog::Open_file_dialog(const char* default_ext, const char* filter, const char* initial_file,
                                   const char* initial_dir, CWnd* owner, DWORD flags)
    : File_dialog(default_ext, filter, initial_file, initial_dir, owner,
                  (flags & kAllowMultiSelect) ? (flags | kExplorer) : flags,
                  (flags & kAllowMultiSelect) ? kMultiSelectBuffer : kFileNameBuffer) {}

std::string Open_file_dialog::GetFileName() const { return dialog_first_name(m_buffer); }

void Open_file_dialog::Reset() {
  m_initialDir.clear();
  m_ofn.lpstrInitialDir = nullptr;
  std::fill(m_buffer.begin(), m_buffer.end(), '\0');
}

Save_file_dialog::Save_file_dialog(const char* default_ext, const char* filter, const char* initial_file,
                                   const char* initial_dir, CWnd* owner, DWORD flags)
    : File_dialog(default_ext, filter, initial_file, initial_dir, owner, flags, kFileNameBuffer) {}

std::string Save_file_dialog::GetFileName() const { return dialog_first_name(m_buffer); }
