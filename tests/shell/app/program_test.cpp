// Drives the real kavra.exe: starts it, reads its trace and its windows, sends it
// commands and closes it. Every wait is bounded.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "shell/resources/resource.h"

namespace {

using namespace std::chrono_literals;

std::string windows_path(std::string path) {
  if (!path.empty() && path[0] == '/') path = "Z:" + path;
  for (auto& c : path)
    if (c == '/') c = '\\';
  return path;
}

// True when the trace shows that start-up step ran, whatever its number.
bool traced_step(const std::string& trace, const std::string& step) {
  return std::regex_search(trace, std::regex("(^|\\n)step [0-9]+ " + step + "(\\n|$)"));
}

std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  std::string text = s.str();
  std::erase(text, '\r');
  return text;
}

class Kavra_process {
public:
  Kavra_process(const std::string& exe, const std::string& arguments, const std::string& trace) {
    ::SetEnvironmentVariableA("KAVRA_TRACE_FILE", trace.c_str());
    std::string command = "\"" + exe + "\" " + arguments;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    m_started =
        ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi) != FALSE;
    ::SetEnvironmentVariableA("KAVRA_TRACE_FILE", nullptr);
  }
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

  // A top-level window of the process with that class.
  HWND find_window(const char* class_name) const {
    struct Search {
      DWORD pid;
      const char* cls;
      HWND found;
    } search{m_pi.dwProcessId, class_name, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(hwnd, &pid);
          char cls[64] = {};
          ::GetClassNameA(hwnd, cls, sizeof cls);
          if (pid == s->pid && lstrcmpiA(cls, s->cls) == 0) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }

private:
  bool m_started = false;
  PROCESS_INFORMATION m_pi{};
};

// The build folder: from the environment, else three folders above this test program.
std::string build_folder() {
  if (const char* build = std::getenv("KAVRA_BUILD_DIR"); build && *build) return build;
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string path = self;
  for (int i = 0; i < 4 && !path.empty(); ++i)
    path = path.substr(0, path.find_last_of("\\/") == std::string::npos ? 0 : path.find_last_of("\\/"));
  return path;
}

class KavraProgram : public ::testing::Test {
protected:
  void SetUp() override {
    const std::string build = build_folder();
    exe = windows_path(build + "/bin/kavra.exe");
    sample = windows_path(build + "/samples/sample.vsp");
    if (::GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES ||
        ::GetFileAttributesA(sample.c_str()) == INVALID_FILE_ATTRIBUTES)
      GTEST_SKIP() << "kavra.exe or the sample is not built";
    char temp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, temp);
    dir = std::string(temp) + "kavra-program-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
          std::to_string(::GetCurrentProcessId());
    ::CreateDirectoryA(dir.c_str(), nullptr);
    trace = dir + "\\trace.txt";
    ::DeleteFileA(trace.c_str());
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
  void close_and_wait(Kavra_process& p) {
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_CLOSE, 0, 0);
    EXPECT_EQ(p.wait_exit(15s), 0) << trace_text();
  }

  std::string exe, sample, dir, trace;
};

TEST_F(KavraProgram, StartsWithNoFile) {
  Kavra_process p(exe, "", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("Kavra20.vsr result 100"), std::string::npos) << t;
  EXPECT_NE(t.find("start_sheet: 0"), std::string::npos) << t;
  EXPECT_TRUE(traced_step(t, "exception_filter")) << t;  // the last step ran
  EXPECT_NE(p.find_window("ruDiruzMainWndClass"), nullptr);
  // the idle order, as the program recorded its first pass
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  const std::string idle = trace_text().substr(trace_text().find("idle:"));
  const std::string first = idle.substr(0, idle.find('\n'));
  EXPECT_EQ(first, "idle: assistance tooltips mfc_idle platform_doc_idle") << first;
  close_and_wait(p);
}

TEST_F(KavraProgram, StartsWithSampleProject) {
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("document initialised: sample.vsp"), std::string::npos) << t;
  EXPECT_NE(t.find("sample.vsp ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("start_sheet"), std::string::npos) << t;
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  char title[256] = {};
  ::GetWindowTextA(main, title, sizeof title);
  // the project's application name, then the product
  EXPECT_STREQ(title, "Kavra 10.1 Kavra 10.1 ");
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  const std::string idle = trace_text().substr(trace_text().find("idle:"));
  EXPECT_EQ(idle.substr(0, idle.find('\n')),
            "idle: assistance draw_areas tooltips frame_idle focus doc_idle sensors mfc_idle platform_doc_idle");
  close_and_wait(p);
}

TEST_F(KavraProgram, SaveFromTheMenuAndReopen) {
  const std::string project = dir + "\\plan.vsp";
  ASSERT_TRUE(::CopyFileA(sample.c_str(), project.c_str(), FALSE));
  {
    Kavra_process p(exe, "\"" + project + "\"", trace);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    HWND main = p.find_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
    EXPECT_TRUE(wait_trace("save: " + project + " ok")) << trace_text();
    close_and_wait(p);
  }
  EXPECT_NE(::GetFileAttributesA((dir + "\\plan.vsw").c_str()), INVALID_FILE_ATTRIBUTES);
  ::DeleteFileA(trace.c_str());
  Kavra_process again(exe, "\"" + project + "\" /q", trace);
  EXPECT_EQ(again.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("plan.vsp ok"), std::string::npos) << trace_text();
}

TEST_F(KavraProgram, HeadlessSaveAsAndQuit) {
  const std::string out = dir + "\\copy.vsp";
  Kavra_process p(exe, "/password hush-123 \"" + sample + "\" /sa \"" + out + "\" /q", trace);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(::GetFileAttributesA(out.c_str()), INVALID_FILE_ATTRIBUTES) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("save as: " + out + " ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("hush-123"), std::string::npos) << "the password reached the trace";
  ::DeleteFileA(trace.c_str());
  Kavra_process reopen(exe, "\"" + out + "\" /q", trace);
  EXPECT_EQ(reopen.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("copy.vsp ok"), std::string::npos) << trace_text();
}

TEST_F(KavraProgram, DamagedProjectIsReportedAndTheProgramStays) {
  const std::string broken = dir + "\\broken.vsp";
  {
    std::ofstream f(broken, std::ios::binary);
    f << "this is not a store file at all";
  }
  Kavra_process p(exe, "\"" + broken + "\"", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("message: broken.vsp could not be opened")) << trace_text();
  HWND box = nullptr;
  for (int i = 0; i < 200 && !box; ++i) {
    box = p.find_window("#32770");
    if (!box) std::this_thread::sleep_for(50ms);
  }
  ASSERT_NE(box, nullptr);
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  EXPECT_TRUE(p.running());
  EXPECT_NE(trace_text().find("start_sheet: 0"), std::string::npos) << trace_text();
  close_and_wait(p);
}

}  // namespace

// The file named first is opened although a switch's value ends the line; the
// Basic code of /e runs in the project before the save, and the saved copy
// carries its change.
TEST_F(KavraProgram, BasicCodeFromTheCommandLineChangesTheSavedProject) {
  const std::string out = dir + "\\renamed.vsp";
  Kavra_process p(exe, "\"" + sample + "\" /e \"WorkWeek.Name = \\\"Renamed week\\\"\" /q /sa \"" + out + "\"", trace);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("sample.vsp ok"), std::string::npos) << trace_text();
  EXPECT_EQ(trace_text().find("the code stopped"), std::string::npos) << trace_text();
  EXPECT_NE(trace_text().find("save as: " + out + " ok"), std::string::npos) << trace_text();
  ::DeleteFileA(trace.c_str());
  // the check fails on purpose, naming an unknown item, only when the name was kept
  Kavra_process reopen(
      exe, "\"" + out + "\" /e \"If WorkWeek.Name = \\\"Renamed week\\\" Then x = RenameSeen.Name\" /q", trace);
  EXPECT_EQ(reopen.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("application name: Kavra 10.1"), std::string::npos) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("the code stopped"), std::string::npos) << t;
  EXPECT_NE(t.find("RenameSeen"), std::string::npos) << t;
}

TEST_F(KavraProgram, BasicErrorFromTheCommandLineStopsOnlyThatCode) {
  Kavra_process p(exe, "\"" + sample + "\" /e \"x = NoSuchItem.Name\" /q", trace);
  ASSERT_TRUE(p.started());
  EXPECT_EQ(p.wait_exit(20s), 0) << trace_text();
  EXPECT_NE(trace_text().find("batch: the code stopped:"), std::string::npos) << trace_text();
}

TEST_F(KavraProgram, NamedFileBeforeThePasswordAsLastArgumentIsOpened) {
  Kavra_process p(exe, "\"" + sample + "\" /password hush-456", trace);
  ASSERT_TRUE(p.started());
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  const std::string t = trace_text();
  EXPECT_NE(t.find("sample.vsp ok"), std::string::npos) << t;
  EXPECT_EQ(t.find("start_sheet"), std::string::npos) << t;
  EXPECT_EQ(t.find("hush-456"), std::string::npos) << "the password reached the trace";
  close_and_wait(p);
  EXPECT_NE(trace_text().find("document close: shut-down"), std::string::npos) << trace_text();
}
