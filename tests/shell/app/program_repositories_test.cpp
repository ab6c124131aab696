// The real kavra.exe's File > Repository commands: Add from the program's
// repository folder, Update All Repositories over copies of the repositories
// beside the project, and Remove through its dialog.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/kernel/store/repository_source.h"
#include "platform/kernel/store/store_file.h"
#include "support/kavra_process.h"

#include "shell/resources/resource.h"

namespace {

using namespace kavra_test;
using namespace std::chrono_literals;

std::string window_text(HWND w) {
  char text[1024] = {};
  ::GetWindowTextA(w, text, sizeof text);
  return text;
}

// The texts of a dialog's children, one a line.
std::string dialog_texts(HWND dialog) {
  std::string out;
  for (HWND c = ::GetWindow(dialog, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) out += window_text(c) + "\n";
  return out;
}

// A shown dialog of the process whose texts hold `text`.
HWND wait_box(const Kavra_process& p, const std::string& text, std::chrono::milliseconds timeout = 30s) {
  return p.wait_window_if(
      "#32770", [&text](HWND w) { return ::IsWindowVisible(w) && dialog_texts(w).find(text) != std::string::npos; },
      timeout);
}

std::string shown_dialogs(const Kavra_process& p) {
  std::string out;
  find_process_window(p.id(), "#32770", [&out](HWND w) {
    if (::IsWindowVisible(w)) out += "[" + window_text(w) + "]\n" + dialog_texts(w);
    return false;
  });
  return out;
}

std::uint64_t write_time(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!::GetFileAttributesExW(wide(path).c_str(), GetFileExInfoStandard, &data)) return 0;
  return (std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) | data.ftLastWriteTime.dwLowDateTime;
}

// Writes the repository a one-type source makes, as the program's compiler does.
bool write_repository(const std::string& path, const std::string& source) {
  using namespace kernel;
  using namespace kernel::store;
  Source_header header;
  std::string error;
  if (!read_source_header(source, path, header, error)) return false;
  qStore store;
  store.layer(0).name = header.name;
  if (!compile_source(store, 0, source, header.name, error)) return false;
  std::vector<std::uint8_t> bytes;
  if (!write_store_layer(store, 0, header.kind, bytes, error)) return false;
  HANDLE f = ::CreateFileW(wide(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  const bool ok = ::WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                  written == bytes.size();
  ::CloseHandle(f);
  return ok;
}

// The repositories a project file names.
std::vector<std::string> uses_of(const std::string& project) {
  const std::string text = read_bytes(project);
  std::vector<std::string> uses;
  const std::vector<std::uint8_t> bytes(text.begin(), text.end());
  if (!kernel::store::read_uses(bytes, project, uses).ok()) uses = {"(unreadable)"};
  return uses;
}

// Sets the file's write time an hour back.
void age(const std::string& path) {
  HANDLE f = ::CreateFileW(wide(path).c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(f, INVALID_HANDLE_VALUE) << path;
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  ULARGE_INTEGER t{{now.dwLowDateTime, now.dwHighDateTime}};
  t.QuadPart -= 36000000000ull;
  const FILETIME back{t.LowPart, t.HighPart};
  EXPECT_TRUE(::SetFileTime(f, nullptr, nullptr, &back));
  ::CloseHandle(f);
}

class KavraRepositories : public Kavra_program {
protected:
  // Copies of the sample's repositories beside its copy: the project reads these.
  void SetUp() override {
    Kavra_program::SetUp();
    if (IsSkipped()) return;
    const std::string bin = windows_path(build_folder() + "/bin");
    for (const char* name : {"system.vsr", "Kavra20.vsr"}) {
      ASSERT_TRUE(copy_file(bin + "\\" + name, dir + "\\" + name)) << name;
      ASSERT_NO_FATAL_FAILURE(age(dir + "\\" + name));
      installed[name] = write_time(bin + "\\" + name);
    }
  }
  // Started on the sample: its main window once it is idle.
  HWND start(Kavra_process& p) {
    EXPECT_TRUE(wait_trace("started")) << trace_text();
    return p.find_window("ruDiruzMainWndClass");
  }
  std::map<std::string, std::uint64_t> installed;
};

}  // namespace

// Update All writes every repository the project reads (the copies beside it,
// not the program's own) and says the project may now be saved for fast loading;
// one read-only file stops it before anything is written, naming the file.
TEST_F(KavraRepositories, UpdateAllRewritesTheProjectsRepositoriesOrNamesTheReadOnlyOne) {
  struct Case {
    const char* name;
    bool read_only;
    std::string message;
  };
  const Case cases[] = {
      {"writable", false, "All repositories were updated to the same version."},
      {"read-only", true, "There are Read-Only files :\n" + dir + "\\system.vsr\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* name : {"system.vsr", "Kavra20.vsr"}) ASSERT_NO_FATAL_FAILURE(age(dir + "\\" + name));
    const std::uint64_t aged = write_time(dir + "\\Kavra20.vsr");
    if (c.read_only) {
      ASSERT_TRUE(::SetFileAttributesW(wide(dir + "\\system.vsr").c_str(), FILE_ATTRIBUTE_READONLY));
    }
    ::DeleteFileA(trace.c_str());
    Kavra_process p(exe, "\"" + sample + "\"", trace);
    HWND main = start(p);
    ASSERT_NE(main, nullptr);
    ::PostMessageA(main, WM_COMMAND, ID_UPDATE_ALL_REPOSITORIES, 0);
    HWND box = wait_box(p, c.message);
    ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
    ::PostMessageA(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(wait_trace(std::string("update all repositories: ") + (c.read_only ? "failed" : "ok"))) << trace_text();
    if (c.read_only)
      EXPECT_EQ(write_time(dir + "\\Kavra20.vsr"), aged);
    else
      EXPECT_GT(write_time(dir + "\\Kavra20.vsr"), aged);
    ::SetFileAttributesW(wide(dir + "\\system.vsr").c_str(), FILE_ATTRIBUTE_NORMAL);
    close_and_wait(p);
  }
  const std::string bin = windows_path(build_folder() + "/bin");
  for (const auto& [name, time] : installed) EXPECT_EQ(write_time(bin + "\\" + name), time) << name;
}

// Add takes a repository of the program's repository folder into the project for
// good when the first question is answered Yes: the project is saved naming it,
// the user is told to reopen it, and the program closes by itself.
TEST_F(KavraRepositories, AddSavesTheProjectWithTheRepositoryAndTheProgramCloses) {
  const std::string name = "added-" + std::to_string(::GetCurrentProcessId()) + ".vsr";
  const std::string added = windows_path(build_folder() + "/bin") + "\\" + name;
  ASSERT_TRUE(write_repository(added, "store repository \"" + name + "\"\ntype AddedCrewKind 870001\nend\n")) << added;
  // the program's folder keeps nothing of the test
  struct Removed {
    std::string path;
    ~Removed() { ::DeleteFileW(wide(path).c_str()); }
  } removed{added};
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = start(p);
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_ADD_REPOSITORY, 0);
  HWND ask = wait_box(p, "Do you want to add PERMANENT repository?");
  ASSERT_NE(ask, nullptr) << shown_dialogs(p) << trace_text();
  ::PostMessageA(ask, WM_COMMAND, IDYES, 0);
  HWND dialog = p.wait_window_if("#32770", [](HWND w) {
    return ::IsWindowVisible(w) && (::GetDlgItem(w, 0x480) != nullptr || ::GetDlgItem(w, 0x47c) != nullptr);
  });
  ASSERT_NE(dialog, nullptr) << shown_dialogs(p) << trace_text();
  HWND field = ::GetDlgItem(dialog, 0x480);
  if (!field) field = ::GetDlgItem(dialog, 0x47c);
  ::SendMessageW(field, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide(added).c_str()));
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  HWND box = wait_box(p, "Project saved. Please reopen!");
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(p.wait_exit(30s), 0) << trace_text();
  EXPECT_NE(trace_text().find("add repository: added"), std::string::npos) << trace_text();
  EXPECT_EQ(uses_of(sample), (std::vector<std::string>{"system.vsr", "Kavra20.vsr", name}));
}

// Remove lists the project's repositories in its dialog; the one the project's
// items are made of is refused with the reason, and the project file stays.
TEST_F(KavraRepositories, RemoveListsTheRepositoriesAndRefusesOneTheProjectUses) {
  const std::string before = read_bytes(sample);
  Kavra_process p(exe, "\"" + sample + "\"", trace);
  HWND main = start(p);
  ASSERT_NE(main, nullptr);
  ::PostMessageA(main, WM_COMMAND, ID_REMOVE_REPOSITORY, 0);
  HWND dialog = p.wait_dialog(1002);
  ASSERT_NE(dialog, nullptr) << shown_dialogs(p) << trace_text();
  EXPECT_EQ(window_text(dialog), "Remove Repository");
  HWND list = ::GetDlgItem(dialog, 1002);
  ASSERT_EQ(::SendMessageA(list, LB_GETCOUNT, 0, 0), 2);
  wchar_t row[MAX_PATH] = {};
  ::SendMessageW(list, LB_GETTEXT, 1, reinterpret_cast<LPARAM>(row));
  EXPECT_STREQ(row, L"Kavra20.vsr");
  ::SendMessageA(list, LB_SETCURSEL, 1, 0);
  ::PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  HWND question = wait_box(p, "Do you want to remove repository Kavra20.vsr from this project?");
  ASSERT_NE(question, nullptr) << shown_dialogs(p) << trace_text();
  ::PostMessageA(question, WM_COMMAND, IDYES, 0);
  HWND box = wait_box(p, "Repository Kavra20.vsr is not removed: the document still uses it");
  ASSERT_NE(box, nullptr) << shown_dialogs(p) << trace_text();
  ::PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(wait_trace("remove repository: nothing removed")) << trace_text();
  EXPECT_EQ(read_bytes(sample), before);
  close_and_wait(p);
}
