// Times the real kavra.exe under Wine on a project (a generated large one, see
// kavra_project_generate): the open up to the first painted activity table, a
// Save from the menu and a second one, the close of the main window, and a run
// with /q. The marks
// are the program's own trace lines, read as they are written.
//   open_timing PROJECT [RUNS] [--lines]
// The project is copied to a temporary file for each run; the original is never
// written. --lines prints every trace line of the first run with its time.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/afx/afx_res.h"
#include "support/frame_timing.h"

namespace {

using frame_timing::now_ms;

// A file that does not exist yet reads as empty text, which the polling takes as no lines so far.
std::string read_text(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Drops the last path component and its separator, so applying it twice goes up from a program to
// the parent of its folder. A path without a separator comes back whole.
std::string folder_of(const std::string& path) { return path.substr(0, path.find_last_of("\\/")); }

// A running kavra.exe with its trace, whose lines are stamped as they appear.
class Timed_run {
public:
  // The old trace is deleted before the start so that its lines are not taken for this run's. The
  // variable must be set before the process is created, as the child gets its copy of the
  // environment then; it is cleared again afterwards.
  Timed_run(const std::string& exe, const std::string& arguments, const std::string& trace) : m_trace(trace) {
    ::DeleteFileA(trace.c_str());
    ::SetEnvironmentVariableA("KAVRA_TRACE_FILE", trace.c_str());
    std::string command = "\"" + exe + "\" " + arguments;
    // CreateProcess takes a writable command line, so the text is copied into a buffer with its
    // own terminator.
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    STARTUPINFOA si{};
    si.cb = sizeof si;
    // Taken before the process is created, so the cost of creating it is part of every time.
    m_start = now_ms();
    m_started = ::CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &m_pi) != 0;
    ::SetEnvironmentVariableA("KAVRA_TRACE_FILE", nullptr);
  }
  ~Timed_run() {
    if (!m_started) return;
    // A program still running is ended by force. The wait that follows gives it up to five seconds
    // to go, so that the next run can replace the project copy and the trace.
    if (::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_TIMEOUT) ::TerminateProcess(m_pi.hProcess, 99);
    ::WaitForSingleObject(m_pi.hProcess, 5000);
    ::CloseHandle(m_pi.hThread);
    ::CloseHandle(m_pi.hProcess);
  }
  [[nodiscard]] bool started() const { return m_started; }

  // Milliseconds from the start to the nth trace line holding `text`; -1 when it
  // did not come within `timeout_ms`.
  double wait_for(const std::string& text, double timeout_ms = 60000, int nth = 1) {
    for (;;) {
      poll();
      if (const double at = find(text, nth); at >= 0) return at;
      if (now_ms() - m_start > timeout_ms || exited()) {
        // Reads once more, since lines may have been written between the last look and the
        // process's end.
        poll();
        return find(text, nth);
      }
      ::Sleep(1);
    }
  }
  // Milliseconds from the start to the process's end; -1 when it did not end in time.
  double wait_exit(double timeout_ms = 60000) {
    // Turns the limit from the start into the time left, but not below zero: with 61000 ms gone of
    // 60000 it waits 0 ms, where a negative value would not convert to an unsigned one.
    const DWORD left = static_cast<DWORD>(std::max(0.0, timeout_ms - (now_ms() - m_start)));
    if (::WaitForSingleObject(m_pi.hProcess, left) != WAIT_OBJECT_0) return -1;
    return now_ms() - m_start;
  }
  [[nodiscard]] double elapsed() const { return now_ms() - m_start; }
  HWND main_window() const {
    struct Search {
      DWORD pid;
      HWND found;
    } search{m_pi.dwProcessId, nullptr};
    ::EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
          // The callback captures nothing, as Windows takes a plain function pointer, so the
          // process id and the result travel through the parameter.
          auto* s = reinterpret_cast<Search*>(lp);
          DWORD pid = 0;
          ::GetWindowThreadProcessId(hwnd, &pid);
          char cls[64] = {};
          ::GetClassNameA(hwnd, cls, sizeof cls);
          // The process id keeps out a window of the same class from another running instance.
          if (pid == s->pid && lstrcmpiA(cls, "ruDiruzMainWndClass") == 0) {
            s->found = hwnd;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
  }
  [[nodiscard]] std::string trace() const { return read_text(m_trace); }
  void print_lines() {
    poll();
    for (const auto& [at, line] : m_lines) std::printf("  %8.0f ms  %s\n", at, line.c_str());
  }

private:
  // Counts matches from 1 by lowering its own copy of nth, so 2 passes over the first matching
  // line.
  double find(const std::string& text, int nth) const {
    for (const auto& [at, line] : m_lines)
      if (line.find(text) != std::string::npos && --nth == 0) return at;
    return -1;
  }
  bool exited() const { return ::WaitForSingleObject(m_pi.hProcess, 0) == WAIT_OBJECT_0; }
  // Reads the whole file again and skips as many lines as are already kept: with three kept and
  // five complete, the fourth and fifth are added. Lines found in one look share a stamp, so times
  // are no finer than the polling.
  void poll() {
    const std::string text = read_text(m_trace);
    const double at = now_ms() - m_start;
    std::size_t pos = 0, seen = 0;
    while (pos < text.size()) {
      const std::size_t end = text.find('\n', pos);
      if (end == std::string::npos) break;  // a line being written
      if (seen++ >= m_lines.size()) m_lines.emplace_back(at, text.substr(pos, end - pos));
      pos = end + 1;
    }
  }

  std::string m_trace;
  bool m_started = false;
  PROCESS_INFORMATION m_pi{};
  double m_start = 0;
  // Only appended to, in file order; its size is what tells poll which lines are new.
  std::vector<std::pair<double, std::string>> m_lines;
};

// A figure of -1 means that the mark never came. The first four are times from the process's
// start, as is quit_total; the saves and closes are spans.
struct Figures {
  double started = -1, open_begin = -1, opened = -1, painted = -1, save = -1, save_again = -1, close = -1,
         quit_total = -1, quit_close = -1;
};

void print(const char* what, double ms) {
  if (ms < 0)
    std::printf("  %-42s   did not happen\n", what);
  else
    std::printf("  %-42s %8.0f ms\n", what, ms);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: open_timing PROJECT [RUNS]\n");
    return 2;
  }
  const std::string project = argv[1];
  // Text that is no number reads as 0 and is raised to one run; without the argument there are
  // three.
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  const bool lines = argc > 3 && std::string(argv[3]) == "--lines";
  char self[MAX_PATH] = {};
  ::GetModuleFileNameA(nullptr, self, MAX_PATH);
  // The program is looked for in the bin folder beside the tool's own:
  // C:\\b\\tests\\open_timing.exe leads to C:\\b\\bin\\kavra.exe.
  const std::string exe = folder_of(folder_of(self)) + "\\bin\\kavra.exe";
  if (::GetFileAttributesA(exe.c_str()) == INVALID_FILE_ATTRIBUTES) {
    std::fprintf(stderr, "open_timing: %s is not built\n", exe.c_str());
    return 2;
  }
  char temp[MAX_PATH] = {};
  ::GetTempPathA(MAX_PATH, temp);
  const std::string copy = std::string(temp) + "kavra-open-timing.vsp";
  const std::string trace = std::string(temp) + "kavra-open-timing.txt";

  std::vector<Figures> all;
  for (int run = 0; run < runs; ++run) {
    Figures f;
    // Every run starts from an untouched copy, so the saves of one run do not change what the next
    // one opens.
    if (!::CopyFileA(project.c_str(), copy.c_str(), FALSE)) {
      std::fprintf(stderr, "open_timing: cannot copy %s\n", project.c_str());
      return 1;
    }
    {
      // The block ends the process through the destructor before the copy is replaced for the /q
      // run.
      Timed_run p(exe, "\"" + copy + "\"", trace);
      if (!p.started()) return 1;
      f.open_begin = p.wait_for("shell_command");
      f.opened = p.wait_for("open: " + copy + " ok");
      f.started = p.wait_for("started");
      f.painted = p.wait_for("table painted");
      HWND main = p.main_window();
      if (main && f.painted >= 0) {
        // Read just before the message is posted, as wait_for answers in time from the process's
        // start and the span needs the difference.
        const double before = p.elapsed();
        ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
        const double saved = p.wait_for("save: " + copy + " ok");
        f.save = saved < 0 ? -1 : saved - before;
        // the same project saved again: the room of the first save serves
        const double again = p.elapsed();
        ::PostMessageA(main, WM_COMMAND, ID_FILE_SAVE, 0);
        // Asks for the second such line, because the first save's line is still in the trace and
        // would match at once.
        const double saved_again = p.wait_for("save: " + copy + " ok", 60000, 2);
        f.save_again = saved_again < 0 ? -1 : saved_again - again;
        const double closing = p.elapsed();
        ::PostMessageA(main, WM_CLOSE, 0, 0);
        const double ended = p.wait_exit();
        f.close = ended < 0 ? -1 : ended - closing;
      }
      if (lines && run == 0) p.print_lines();
      if (f.painted < 0) std::fprintf(stderr, "open_timing: no painted table; the trace:\n%s\n", p.trace().c_str());
    }
    ::CopyFileA(project.c_str(), copy.c_str(), FALSE);
    {
      Timed_run q(exe, "\"" + copy + "\" /q", trace);
      const double quit = q.wait_for("batch: quit");
      f.quit_total = q.wait_exit();
      // Both marks are needed for the span; if either is missing the figure is -1 and not a false
      // difference.
      f.quit_close = quit < 0 || f.quit_total < 0 ? -1 : f.quit_total - quit;
      if (lines && run == 0) q.print_lines();
    }
    all.push_back(f);
    std::printf("run %d:\n", run + 1);
    print("start to the project's open", f.open_begin);
    print("open to the document opened (read, views)", f.opened < 0 ? -1 : f.opened - f.open_begin);
    print("open to the first painted table", f.painted < 0 ? -1 : f.painted - f.open_begin);
    print("start to the first painted table", f.painted);
    print("Save from the menu", f.save);
    print("Save from the menu again", f.save_again);
    print("close of the main window to the end", f.close);
    print("/q: the whole run", f.quit_total);
    print("/q: from the batch's quit to the end", f.quit_close);
    std::fflush(stdout);
  }
  ::DeleteFileA(copy.c_str());
  ::DeleteFileA((copy + "_bak").c_str());
  ::DeleteFileA(trace.c_str());
  // Takes the smallest figure and passes over runs where it is negative: 900, -1 and 850 give 850.
  // If no run has one the result stays -1, which print shows as not having happened.
  auto best = [&](auto field) {
    double b = -1;
    for (const Figures& f : all) {
      const double v = field(f);
      if (v >= 0 && (b < 0 || v < b)) b = v;
    }
    return b;
  };
  std::printf("fastest of %d runs:\n", runs);
  print("open to the first painted table",
        best([](const Figures& f) { return f.painted < 0 || f.open_begin < 0 ? -1 : f.painted - f.open_begin; }));
  print("start to the first painted table", best([](const Figures& f) { return f.painted; }));
  print("Save from the menu", best([](const Figures& f) { return f.save; }));
  print("Save from the menu again", best([](const Figures& f) { return f.save_again; }));
  print("close of the main window to the end", best([](const Figures& f) { return f.close; }));
  print("/q: from the batch's quit to the end", best([](const Figures& f) { return f.quit_close; }));
  return 0;
}
