// The system object's folder picker under Wine: the shell's browser opens on
// the start folder with the title, OK takes the selection, Cancel gives "".
#include <gtest/gtest.h>

#include <windows.h>
#include <ole2.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "script/system_objects/win/folder_picker.h"
#include "support/temp_folder.h"

namespace {

using namespace std::chrono_literals;

struct Found {
  DWORD process;
  HWND dialog = nullptr;
};

BOOL CALLBACK find_browser(HWND w, LPARAM data) {
  auto* f = reinterpret_cast<Found*>(data);
  DWORD process = 0;
  ::GetWindowThreadProcessId(w, &process);
  char cls[32] = {};
  ::GetClassNameA(w, cls, sizeof cls);
  if (process == f->process && ::IsWindowVisible(w) && std::string(cls) == "#32770") {
    f->dialog = w;
    return FALSE;
  }
  return TRUE;
}

BOOL CALLBACK find_text(HWND w, LPARAM data) {
  auto* wanted = reinterpret_cast<std::pair<std::string, bool>*>(data);
  char text[200] = {};
  ::GetWindowTextA(w, text, sizeof text);
  if (wanted->first == text) wanted->second = true;
  return TRUE;
}

bool shows_text(HWND dialog, const std::string& text) {
  std::pair<std::string, bool> wanted{text, false};
  ::EnumChildWindows(dialog, find_text, reinterpret_cast<LPARAM>(&wanted));
  return wanted.second;
}

// Presses a button of the browser once it shows, and once its status line
// shows the folder `selected` (the start folder is selected while it opens);
// tells whether it showed the title.
struct Browser_answer {
  int button;
  std::string title;
  std::string selected;
  std::atomic<bool> title_seen{false};
  std::atomic<bool> pressed{false};
  std::thread thread;
  Browser_answer(int b, std::string t, std::string s = {}) : button(b), title(std::move(t)), selected(std::move(s)) {
    thread = std::thread([this] {
      for (int i = 0; i < 200 && !pressed; ++i) {
        Found f{::GetCurrentProcessId()};
        ::EnumWindows(find_browser, reinterpret_cast<LPARAM>(&f));
        if (f.dialog) {
          // a loaded machine fills the browser slowly
          for (int k = 0; k < 400 && !(shows_text(f.dialog, title) && (selected.empty() || shows_text(f.dialog, selected)));
               ++k)
            std::this_thread::sleep_for(25ms);
          title_seen = shows_text(f.dialog, title);
          ::PostMessageA(f.dialog, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED), 0);
          pressed = true;
        }
        std::this_thread::sleep_for(50ms);
      }
    });
  }
  ~Browser_answer() { thread.join(); }
};

// Keeps changing a folder's date, as another program writing into it would, from
// before the browser opens until it has shown for a while.
struct Folder_churn {
  std::atomic<bool> stop{false};
  std::thread thread;
  explicit Folder_churn(const std::filesystem::path& folder) {
    thread = std::thread([this, folder] {
      HANDLE h = ::CreateFileW(folder.wstring().c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
      if (h == INVALID_HANDLE_VALUE) return;
      SYSTEMTIME day{2020, 1, 0, 1, 12, 0, 0, 0};
      FILETIME times[2];
      ::SystemTimeToFileTime(&day, &times[0]);
      day.wYear = 2021;
      ::SystemTimeToFileTime(&day, &times[1]);
      auto shown_since = std::chrono::steady_clock::time_point{};
      for (int i = 0; i < 20000 && !stop; ++i) {
        ::SetFileTime(h, nullptr, nullptr, &times[i % 2]);
        if (shown_since == std::chrono::steady_clock::time_point{}) {
          Found f{::GetCurrentProcessId()};
          ::EnumWindows(find_browser, reinterpret_cast<LPARAM>(&f));
          if (f.dialog) shown_since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - shown_since > 800ms) {
          break;
        }
        std::this_thread::sleep_for(1ms);
      }
      ::CloseHandle(h);
    });
  }
  ~Folder_churn() {
    stop = true;
    thread.join();
  }
};

struct Folder_picker : ::testing::Test {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Viz_interpreter vm;
  Temp_folder folder{"picker"};
  std::string program;  // the folder the slot takes for the program's
  void SetUp() override {
    ASSERT_TRUE(SUCCEEDED(::OleInitialize(nullptr)));
    ASSERT_TRUE(system);
    program = folder.path().string() + "\\";
    std::filesystem::create_directories(folder.path() / "Roads");
    add_folder_picker_system_slot(*system, [this] { return program; });
  }
  void TearDown() override { ::OleUninitialize(); }
};

TEST_F(Folder_picker, OkTakesTheStartFolderWithABackslashAndCancelGivesNothing) {
  const std::string start = (folder.path() / "Roads").string();
  vm.SetValue("Start", basic_value::from_string(start));
  {
    Browser_answer ok(IDOK, "Where do the roads go?", start);
    EXPECT_EQ(vm.Evaluate("system.BrowseForFolder(\"Where do the roads go?\", Start, 0)").to_string(), start + "\\");
    EXPECT_TRUE(ok.pressed);
    EXPECT_TRUE(ok.title_seen);
  }
  {
    // below the program's folder and asked for: relative to it
    Browser_answer ok(IDOK, "Relative", start);
    EXPECT_EQ(vm.Evaluate("system.BrowseForFolder(\"Relative\", Start, 1)").to_string(), ".\\Roads\\");
  }
  {
    Browser_answer cancel(IDCANCEL, "Cancelled");
    EXPECT_EQ(vm.Evaluate("system.BrowseForFolder(\"Cancelled\", Start, 1)").to_string(), "");
    EXPECT_TRUE(cancel.pressed);
  }
}

// The browser walks its tree to the start folder matching each folder's date; one
// changing on the way stops the walk short, so the selection is set again.
TEST_F(Folder_picker, OkTakesTheStartFolderWhileAFolderOnItsWayChanges) {
  const std::string start = (folder.path() / "Roads").string();
  vm.SetValue("Start", basic_value::from_string(start));
  for (int round = 0; round < 3; ++round) {
    Folder_churn churn(folder.path() / "Roads");
    Browser_answer ok(IDOK, "Busy roads", start);
    EXPECT_EQ(vm.Evaluate("system.BrowseForFolder(\"Busy roads\", Start, 0)").to_string(), start + "\\")
        << "round " << round;
  }
}

}  // namespace
