// Runs a test program on a desktop of its own and answers its exit code.
//   own_desktop.exe <program> [arguments...]
// The Wine tests run in parallel on one window station: on the shared desktop
// one test's windows overlap another's (and paint them again when they go)
// and one test's cursor moves reach another's drag. A desktop per program
// keeps the windows, the cursor and the activation apart.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>

namespace {

// One argument as the program's command line parser reads it back.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) return argument;
  std::wstring out = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // backslashes before a quote are doubled, the quote escaped
    out.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, L'\\');
  out += L'"';
  return out;
}

// ctest names the program by its Unix path; Wine converts it where it can.
std::wstring program_path(const wchar_t* argument) {
  using Convert = wchar_t* (*)(const char*);
  const auto convert = reinterpret_cast<Convert>(
      reinterpret_cast<void*>(::GetProcAddress(::GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  if (!convert || argument[0] != L'/') return argument;
  char unix_path[4096];
  if (::WideCharToMultiByte(CP_UTF8, 0, argument, -1, unix_path, sizeof unix_path, nullptr, nullptr) <= 0)
    return argument;
  wchar_t* dos = convert(unix_path);
  if (!dos) return argument;
  std::wstring path = dos;
  ::HeapFree(::GetProcessHeap(), 0, dos);
  return path;
}

}  // namespace

int main() {
  int count = 0;
  wchar_t** arguments = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  if (!arguments || count < 2) {
    std::fprintf(stderr, "usage: own_desktop <program> [arguments...]\n");
    return 2;
  }
  std::wstring line = quoted(program_path(arguments[1]));
  for (int i = 2; i < count; ++i) line += L' ' + quoted(arguments[i]);
  ::LocalFree(arguments);

  wchar_t name[64];
  std::swprintf(name, 64, L"kavra-test-%lu", ::GetCurrentProcessId());
  HDESK desktop = ::CreateDesktopW(name, nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  if (!desktop) {
    std::fprintf(stderr, "own_desktop: no desktop (error %lu)\n", ::GetLastError());
    return 2;
  }
  // Wine gives a new desktop its window by starting a process for it, which under
  // load now and then fails: the program's first window would fail with it. The
  // desktop is given its window here, asked again while it has none.
  if (::SetThreadDesktop(desktop)) {
    HWND top = nullptr;
    for (int attempt = 0; attempt < 5 && !(top = ::GetDesktopWindow()); ++attempt) ::Sleep(200);
    if (!top) std::fprintf(stderr, "own_desktop: the desktop got no window\n");
  }
  std::wstring where = std::wstring(L"WinSta0\\") + name;
  // the program goes when this one does (ctest's timeout ends this one)
  HANDLE job = ::CreateJobObjectW(nullptr, nullptr);
  if (job) {
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    ::SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
  }
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.lpDesktop = where.data();
  PROCESS_INFORMATION process{};
  // Under load a start now and then fails inside Wine (an internal error): try again.
  DWORD error = 0;
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                         &process)) {
      error = 0;
      break;
    }
    error = ::GetLastError();
    if (error != ERROR_INTERNAL_ERROR) break;
    ::Sleep(200);
  }
  if (error != 0) {
    std::fprintf(stderr, "own_desktop: the program did not start (error %lu)\n", error);
    return 2;
  }
  if (job) ::AssignProcessToJobObject(job, process.hProcess);
  ::ResumeThread(process.hThread);
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1;
  ::GetExitCodeProcess(process.hProcess, &code);
  ::CloseHandle(process.hProcess);
  ::CloseDesktop(desktop);
  return static_cast<int>(code);
}
