/*
 * Finds the process behind a window, tells whether it runs under the same account and from the
 * same executable, and converts UTF-8 texts and paths to the ANSI code page. The process checks
 * build on each other: the program check first needs the user check, which compares the security
 * identifiers of both tokens as text. A lookup that fails gives an empty text or a process id of
 * 0, and the comparisons count an empty own value as no match.
 */
#include "shell/frame/win/instance_peers.h"

#include <sddl.h>

#include <vector>

#include "platform/viz_os/file_names.h"

namespace {

std::string token_user(HANDLE process) {
  HANDLE token = nullptr;
  if (!::OpenProcessToken(process, TOKEN_QUERY, &token)) return {};
  // The call without a buffer only reports the size needed. If it leaves 0, the second call is
  // skipped and the result stays empty.
  DWORD size = 0;
  ::GetTokenInformation(token, TokenUser, nullptr, 0, &size);
  std::vector<unsigned char> buffer(size ? size : 1);
  std::string text;
  if (size && ::GetTokenInformation(token, TokenUser, buffer.data(), size, &size)) {
    char* sid = nullptr;
    // The Sid pointer leads into buffer, so buffer has to live until the conversion is done.
    if (::ConvertSidToStringSidA(reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid, &sid)) {
      text = sid;
      ::LocalFree(sid);
    }
  }
  ::CloseHandle(token);
  return text;
}

std::wstring image_of(HANDLE process) {
  std::wstring path(32768, L'\0');
  DWORD size = static_cast<DWORD>(path.size());
  if (!::QueryFullProcessImageNameW(process, 0, path.data(), &size)) return {};
  path.resize(size);
  return path;
}

}  // namespace

DWORD window_process(HWND window) {
  DWORD pid = 0;
  if (window && ::IsWindow(window)) ::GetWindowThreadProcessId(window, &pid);
  return pid;
}

std::string process_user(DWORD process_id) {
  if (!process_id) return {};
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return {};
  std::string user = token_user(process);
  ::CloseHandle(process);
  return user;
}

bool same_user_process(DWORD process_id) {
  const std::string own = token_user(::GetCurrentProcess());
  const std::string other = process_user(process_id);
  // Two failed lookups would both be empty and compare equal, so an empty own value is refused
  // first.
  return !own.empty() && own == other;
}

bool same_program_process(DWORD process_id) {
  if (!same_user_process(process_id)) return false;
  HANDLE process = ::OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process_id);
  if (!process) return false;
  const std::wstring other = image_of(process);
  ::CloseHandle(process);
  const std::wstring own = image_of(::GetCurrentProcess());
  return !own.empty() && ::CompareStringOrdinal(own.c_str(), static_cast<int>(own.size()), other.c_str(),
                                                static_cast<int>(other.size()), TRUE) == CSTR_EQUAL;
}

void bring_window_to_front(HWND window) {
  HWND foreground = ::GetForegroundWindow();
  if (foreground == window) {
    ::SetForegroundWindow(window);
    return;
  }
  const DWORD foreground_thread = foreground ? ::GetWindowThreadProcessId(foreground, nullptr) : 0;
  const DWORD own_thread = ::GetWindowThreadProcessId(window, nullptr);
  // While the two input queues are joined, the foreground and focus calls work across the threads.
  // The join is undone at once so the threads don't go on sharing input state.
  if (foreground_thread && foreground_thread != own_thread) {
    ::AttachThreadInput(foreground_thread, own_thread, TRUE);
    ::SetForegroundWindow(window);
    ::SetFocus(window);
    ::AttachThreadInput(foreground_thread, own_thread, FALSE);
  }
}

namespace {
std::optional<std::string> ansi_of(const std::wstring& wide) {
  if (wide.empty()) return std::string();
  BOOL lost = FALSE;
  const int n = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), nullptr,
                                      0, nullptr, &lost);
  if (n <= 0 || lost) return std::nullopt;
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide.data(), static_cast<int>(wide.size()), out.data(), n,
                        nullptr, &lost);
  return lost ? std::nullopt : std::optional<std::string>(std::move(out));
}
}  // namespace

std::optional<std::string> ansi_record_text(const std::string& utf8) {
  const auto wide = viz_os::utf16_from_utf8(utf8);
  if (!wide) return std::nullopt;
  return ansi_of(std::wstring(wide->begin(), wide->end()));
}

std::optional<std::string> ansi_record_path(const std::string& utf8_path) {
  if (auto whole = ansi_record_text(utf8_path)) return whole;
  const auto wide = viz_os::utf16_from_utf8(utf8_path);
  if (!wide) return std::nullopt;
  const std::wstring path(wide->begin(), wide->end());
  std::wstring short_path(MAX_PATH, L'\0');
  DWORD n = ::GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
  // A result that fits is the length without the terminator; one that doesn't is the size with it.
  // A result of 300 grows the buffer to 300, and the second call then returns 299, which passes
  // the check below.
  if (n >= short_path.size()) {
    short_path.resize(n);
    n = ::GetShortPathNameW(path.c_str(), short_path.data(), static_cast<DWORD>(short_path.size()));
  }
  if (n == 0 || n >= short_path.size()) return std::nullopt;
  short_path.resize(n);
  // A short name can still hold characters outside the code page, so it goes through the same
  // strict conversion.
  return ansi_of(short_path);
}
