// Drives the real kavra.exe under Wine: starts it with a UTF-8 command line (passed
// on as wide text), reads its trace, its standard error and its windows, and ends
// it. Every wait is bounded.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <functional>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace kavra_test {

using namespace std::chrono_literals;

inline std::wstring wide(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), out.data(), n);
  return out;
}

inline std::string windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (auto& c : path)
    if (c == '/') c = '\\';
  return path;
}

// A file's bytes by its UTF-8 name; empty when it cannot be read.
inline std::string read_bytes(const std::string& path) {
  std::string text;
  HANDLE h = ::CreateFileW(wide(path).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return text;
  char buffer[65536];
  DWORD got = 0;
  while (::ReadFile(h, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
  ::CloseHandle(h);
  return text;
}

inline std::string read_text(const std::string& path) {
  std::string text = read_bytes(path);
  std::erase(text, '\r');
  return text;
}

// The settings entry that puts a started program's user configuration folder
// (and a script's "GetUserConfigFolder") at `folder` + "\Kavra101\", through an
// environment variable the programs started afterwards inherit.
inline std::string user_folder_entry(const std::string& folder) {
  ::SetEnvironmentVariableA("KAVRA_TEST_USER_FOLDER", folder.c_str());
  return "<entry key=\"UserEnvironment\" value=\"%KAVRA_TEST_USER_FOLDER%\"></entry>";
}

inline bool write_bytes(const std::string& path, const std::string& bytes) {
  HANDLE h =
      ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok =
      ::WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) && written == bytes.size();
  ::CloseHandle(h);
  return ok;
}

inline bool file_exists(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

inline bool copy_file(const std::string& from, const std::string& to) {
  return ::CopyFileW(wide(from).c_str(), wide(to).c_str(), FALSE) != FALSE;
}

// A top-level window of process `pid` with that class (any letter case) that
// `ready` accepts, when given.
inline HWND find_process_window(DWORD pid, const char* class_name, const std::function<bool(HWND)>& ready = {}) {
  struct Search {
    DWORD pid;
    const char* cls;
    const std::function<bool(HWND)>* ready;
    HWND found;
  } search{pid, class_name, &ready, nullptr};
  ::EnumWindows(
      [](HWND hwnd, LPARAM lp) -> BOOL {
        auto* s = reinterpret_cast<Search*>(lp);
        DWORD owner = 0;
        ::GetWindowThreadProcessId(hwnd, &owner);
        char cls[64] = {};
        ::GetClassNameA(hwnd, cls, sizeof cls);
        if (owner == s->pid && lstrcmpiA(cls, s->cls) == 0 && (!*s->ready || (*s->ready)(hwnd))) {
          s->found = hwnd;
          return FALSE;
        }
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&search));
  return search.found;
}

class Kavra_process {
public:
  // `arguments` is the command line after the program, in UTF-8; the standard error
  // goes to `error_file` when one is named.
  Kavra_process(const std::string& exe, const std::string& arguments, const std::string& trace,
                const std::string& error_file = {})
      : Kavra_process(exe, wide(arguments), trace, error_file) {}
  // The same with the arguments as wide text, which may hold what UTF-8 cannot.
  Kavra_process(const std::string& exe, const std::wstring& arguments, const std::string& trace,
                const std::string& error_file) {
    ::SetEnvironmentVariableW(L"KAVRA_TRACE_FILE", wide(trace).c_str());
    std::wstring command = L"\"" + wide(exe) + L"\" " + arguments;
    STARTUPINFOW si{};
    si.cb = sizeof si;
    HANDLE error = INVALID_HANDLE_VALUE;
    if (!error_file.empty()) {
      SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
      error = ::CreateFileW(wide(error_file).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                            CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
      si.dwFlags = STARTF_USESTDHANDLES;
      si.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
      si.hStdOutput = error;
      si.hStdError = error;
    }
    m_started = ::CreateProcessW(nullptr, command.data(), nullptr, nullptr, error != INVALID_HANDLE_VALUE, 0, nullptr,
                                 nullptr, &si, &m_pi) != FALSE;
    if (error != INVALID_HANDLE_VALUE) ::CloseHandle(error);
    ::SetEnvironmentVariableW(L"KAVRA_TRACE_FILE", nullptr);
  }
  Kavra_process(const Kavra_process&) = delete;
  Kavra_process& operator=(const Kavra_process&) = delete;
  ~Kavra_process() {
    if (!m_started) return;
    if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) {
      ::TerminateProcess(m_pi.hProcess, 99);
      ::WaitForSingleObject(m_pi.hProcess, 5000);
    }
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
  }
  [[nodiscard]] bool started() const { return m_started; }
  // The exit code, or -1 when it did not end in time.
  int wait_exit(std::chrono::milliseconds timeout) {
    if (::WaitForSingleObject(m_pi.hProcess, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) return -1;
    DWORD code = 0;
    ::GetExitCodeProcess(m_pi.hProcess, &code);
    return static_cast<int>(code);
  }
  [[nodiscard]] bool running() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT; }
  [[nodiscard]] DWORD id() const { return m_pi.dwProcessId; }
  // User and kernel time the process has used so far; -1 when it cannot be read.
  [[nodiscard]] std::chrono::milliseconds cpu_time() const {
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(m_pi.hProcess, &created, &exited, &kernel, &user)) return std::chrono::milliseconds(-1);
    auto ticks = [](const FILETIME& t) { return (std::uint64_t{t.dwHighDateTime} << 32) | t.dwLowDateTime; };
    return std::chrono::milliseconds((ticks(kernel) + ticks(user)) / 10000);
  }

  // A top-level window of the process with that class.
  HWND find_window(const char* class_name) const { return find_process_window(m_pi.dwProcessId, class_name); }
  // Waits for a top-level window of that class, at most `timeout`.
  HWND wait_window(const char* class_name, std::chrono::milliseconds timeout = 20s) const {
    return wait_window_if(class_name, {}, timeout);
  }
  // Waits for a top-level window of that class that `ready` accepts (a dialog
  // once its controls are made, not one going away).
  HWND wait_window_if(const char* class_name, const std::function<bool(HWND)>& ready,
                      std::chrono::milliseconds timeout = 20s) const {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (HWND w = find_process_window(m_pi.dwProcessId, class_name, ready)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }
  // A shown dialog of the process that holds the control `id`; the column
  // editor's dialog has a class of its own.
  HWND wait_dialog(int id, std::chrono::milliseconds timeout = 20s) const {
    const auto holds = [id](HWND w) { return ::IsWindowVisible(w) && ::GetDlgItem(w, id) != nullptr; };
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      for (const char* name : {"#32770", "ColumnEditorDialog"})
        if (HWND w = find_process_window(m_pi.dwProcessId, name, holds)) return w;
      std::this_thread::sleep_for(50ms);
    }
    return nullptr;
  }
  // A shown property sheet of the process once its tabs are made.
  HWND wait_sheet(std::chrono::milliseconds timeout = 20s) const {
    return wait_window_if(
        "#32770",
        [](HWND w) {
          return ::IsWindowVisible(w) && ::FindWindowExA(w, nullptr, "SysTabControl32", nullptr) != nullptr;
        },
        timeout);
  }

private:
  bool m_started = false;
  PROCESS_INFORMATION m_pi{};
};

// The build folder: from the environment, else four folders above this test program.
inline std::string build_folder() {
  if (const char* build = std::getenv("KAVRA_BUILD_DIR"); build && *build) return build;
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  for (int i = 0; i < 4 && !path.empty(); ++i)
    path = path.substr(0, path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/"));
  return path;
}

// A test with kavra.exe, the sample project and a folder of its own.
class Kavra_program : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string build = build_folder();
    exe = windows_path(build + "/bin/kavra.exe");
    sample = windows_path(build + "/samples/sample.vsp");
    if (!file_exists(exe) || !file_exists(sample)) GTEST_SKIP() << "kavra.exe or the sample is not built";
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "kavra-program-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir.c_str(), nullptr);
    // The folder is named by the test and this process's id, which a later run can
    // have again: what an earlier run left (traces a process appends to, empty
    // folders a test makes) goes.
    WIN32_FIND_DATAA found{};
    if (HANDLE h = ::FindFirstFileA((dir + "\\*").c_str(), &found); h != INVALID_HANDLE_VALUE) {
      do {
        const std::string path = dir + "\\" + found.cFileName;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
          ::DeleteFileA(path.c_str());
        else if (found.cFileName[0] != '.')
          ::RemoveDirectoryA(path.c_str());  // a test's empty folder, made again by it
      } while (::FindNextFileA(h, &found));
      ::FindClose(h);
    }
    trace = dir + "\\trace.txt";
    errors = dir + "\\stderr.txt";
    // Each test opens its own copy: a project already open in another test's
    // instance would be handed over to that instance.
    sample = sample_copy("sample.vsp");
  }
  // A case that passed leaves nothing behind; a failed one keeps its folder.
  void TearDown() override {
    if (dir.empty() || HasFailure()) return;
    std::error_code ignored;
    std::filesystem::remove_all(std::filesystem::path(wide(dir)), ignored);
  }

  // Waits until the trace holds `text`, at most `timeout`.
  bool wait_trace(const std::string& text, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < end) {
      if (read_text(trace).find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(50ms);
    }
    return false;
  }
  std::string trace_text() { return read_text(trace); }
  // The project's table painted and the program idle: its main window and
  // the main window's MDI client.
  void wait_for_the_table(Kavra_process& p, HWND& main, HWND& client) {
    ASSERT_TRUE(wait_trace("table painted")) << trace_text();
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
    ASSERT_NE(client, nullptr);
  }
  std::string error_text() { return read_text(errors); }
  void close_and_wait(Kavra_process& p) {
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.wait_exit(15s), 0) << trace_text();
  }
  // The main window closes; the box that asks to save a changed project is
  // answered No. An unchanged one ends without asking.
  void close_unsaved(Kavra_process& p) {
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    const auto shown = [](HWND w) { return ::IsWindowVisible(w) != FALSE; };
    const auto end = std::chrono::steady_clock::now() + 20s;
    HWND ask = nullptr;
    while (!(ask = find_process_window(p.id(), "#32770", shown)) && p.wait_exit(50ms) == -1 &&
           std::chrono::steady_clock::now() < end) {
    }
    if (ask) ::PostMessageA(ask, WM_COMMAND, IDNO, 0);
    EXPECT_EQ(p.wait_exit(15s), 0) << trace_text();
  }
  // With nothing open the start sheet comes up and waits: it is cancelled, which
  // opens nothing.
  void cancel_start_sheet(Kavra_process& p) {
    ASSERT_TRUE(wait_trace("start sheet: shown")) << trace_text();
    HWND sheet = p.wait_sheet();
    ASSERT_NE(sheet, nullptr);
    ::PostMessageA(sheet, WM_COMMAND, IDCANCEL, 0);
  }
  // A fresh copy of the sample in the test's folder.
  std::string sample_copy(const std::string& name) {
    const std::string path = dir + "\\" + name;
    EXPECT_TRUE(copy_file(sample, path)) << path;
    return path;
  }

  std::string exe, sample, dir, trace, errors;
};

}  // namespace kavra_test
