#pragma once
// The common open and save dialogs, answering the chosen file as text.

#include <windows.h>
#include <commdlg.h>

#include <string>
#include <vector>

class CWnd;

class File_dialog {
public:
  static constexpr int confirmed = 1;
  static constexpr int cancelled_value = 2;

  virtual ~File_dialog() = default;
  // Every chosen file (folder and name) joined by the separator; the full name of one.
  [[nodiscard]] std::string GetFileNames(char separator) const;

protected:
  File_dialog(const char* default_ext, const char* filter, const char* initial_file, const char* initial_dir,
              CWnd* owner, DWORD flags, std::size_t buffer_size);
  // The wide dialog; the chosen names come back into the UTF-8 buffer.
  int run(bool open);
  std::vector<char> m_buffer;
  HWND m_owner = nullptr;
  DWORD m_flags = 0;
  std::string m_filter;
  std::string m_defaultExt, m_initialDir;
};

class Open_file_dialog : public File_dialog {
public:
  Open_file_dialog(const char* default_ext, const char* filter, const char* initial_file, const char* initial_dir,
                   CWnd* owner, DWORD flags);
  int Choose() { return run(true); }
  [[nodiscard]] std::string GetFileName() const;
  void Reset();
};

class Save_file_dialog : public File_dialog {
public:
  Save_file_dialog(const char* default_ext, const char* filter, const char* initial_file, const char* initial_dir,
                   CWnd* owner, DWORD flags);
  int Choose() { return run(false); }
  [[nodiscard]] std::string GetFileName() const;
};
