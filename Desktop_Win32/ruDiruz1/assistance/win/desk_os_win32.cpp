// Program launch through CreateProcessW: a full path, quoted arguments, no shell.

#include <windows.h>

#include <string>

#include "assistance/store_os.h"
#include "platform/viz_os/file_names.h"

namespace {

bool is_full_path(const std::wstring& p) {
  const bool drive = p.size() >= 3 && ((p[0] | 0x20) >= L'a' && (p[0] | 0x20) <= L'z') && p[1] == L':' &&
                     (p[2] == L'\\' || p[2] == L'/');
  const bool share = p.size() >= 3 && p[0] == L'\\' && p[1] == L'\\';
  return drive || share;
}

std::string trimmed(const std::string& s) {
  const std::size_t b = s.find_first_not_of(' ');
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

std::string system_text(DWORD code) {
  wchar_t* text = nullptr;
  const DWORD n = ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string r = n ? viz_os::utf8_text(std::wstring(text, n)) : "error " + std::to_string(code);
  if (text) ::LocalFree(text);
  while (!r.empty() && (r.back() == '\n' || r.back() == '\r' || r.back() == ' ')) r.pop_back();
  return r;
}

class Desk_os_win32 final : public Store_os {
public:
  using Store_os::launch_program;
  long launch_program(const std::string& program_path, const std::vector<std::string>& arguments,
                      const std::string& folder_path, long flags, std::string* error) override {
    const std::string program = trimmed(program_path);
    std::string folder = trimmed(folder_path);
    const std::wstring wide_program = viz_os::wide_text(program);
    const auto refuse = [&](DWORD code, const std::string& why) -> long {
      if (error) *error = "The program \"" + program + "\" could not be started: " + why;
      return static_cast<long>(code);
    };
    if (!is_full_path(wide_program)) return refuse(ERROR_BAD_PATHNAME, "a program is started by its full path only");
    const DWORD attributes = ::GetFileAttributesW(wide_program.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
      return refuse(ERROR_FILE_NOT_FOUND, "it is not installed here");
    if (folder.empty()) folder = program.substr(0, program.find_last_of("\\/") + 1);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (flags & 1) {
      startup.dwFlags = STARTF_USESHOWWINDOW;
      startup.wShowWindow = SW_HIDE;
    }
    std::wstring command = viz_os::wide_text(quote_command_line(program, arguments));
    const std::wstring wide_folder = viz_os::wide_text(folder);
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(wide_program.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_DEFAULT_ERROR_MODE,
                          nullptr, wide_folder.empty() ? nullptr : wide_folder.c_str(), &startup, &process)) {
      const DWORD code = ::GetLastError();
      return refuse(code, system_text(code));
    }
    ::WaitForSingleObject(process.hProcess, INFINITE);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (error) error->clear();
    return 0;
  }
};

}  // namespace

Store_os& store_os() {
  static Desk_os_win32 instance;
  return instance;
}
