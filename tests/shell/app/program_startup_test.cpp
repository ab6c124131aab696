// What the real kavra.exe's start-up steps leave behind: dates in the user's
// Windows pattern, the error log and the user's configuration copies the settings
// ask for, the profile file, and the recent files of the File menu.
#include <gtest/gtest.h>

#include <windows.h>

#include <chrono>
#include <commctrl.h>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/kavra_process.h"

namespace {

using namespace kavra_test;
using KavraProgram = Kavra_program;

// A copy of the program in the test's folder, so that it reads the settings file
// written there; the repositories stay where the build put them.
class KavraStartup : public Kavra_program {
protected:
  void SetUp() override {
    Kavra_program::SetUp();
    if (IsSkipped()) return;
    program = dir + "\\kavra.exe";
    ASSERT_TRUE(copy_file(exe, program));
    bin = windows_path(build_folder() + "/bin");
    // The user's copies go below the test's folder, never into the user's own folder.
    user = dir + "\\Kavra101";
    for (const char* name : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"})
      ASSERT_TRUE(write_bytes(dir + "\\" + name, std::string("[") + name + "]\r\n"));
  }

  void write_settings(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string xml = "<RUDiruzEnvironment>\n\t<section name =\"Default\">\n\t\t<set name=\"main\">\n\t\t\t" +
                      user_folder_entry(dir) + "\n";
    for (const auto& [key, value] : entries)
      xml += "\t\t\t<entry key =\"" + key + "\" value =\"" + value + "\"></entry>\n";
    xml += "\t\t</set>\n\t</section>\n</RUDiruzEnvironment>";
    ASSERT_TRUE(write_bytes(dir + "\\store_config.xml", xml));
  }

  std::string program, bin, user;
};

// The date 29 March 2024 as the user's locale writes it in its short pattern.
std::string windows_short_date() {
  SYSTEMTIME day{};
  day.wYear = 2024;
  day.wMonth = 3;
  day.wDay = 29;
  char text[64] = {};
  ::GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &day, nullptr, text, sizeof text);
  return text;
}

TEST_F(KavraProgram, DatesFollowTheWindowsShortDatePattern) {
  const std::string expected = windows_short_date();
  ASSERT_FALSE(expected.empty());
  // The program's own default would write 29.03.2024; the check fails the run
  // (naming an unknown item) only when the text differs from the locale's.
  const std::string check = "/e \"If CStr(Easter.Start) <> \\\"" + expected + "\\\" Then x = DateDiffers.Name\"";
  Kavra_process p(exe, "\"" + sample + "\" " + check + " /q", trace, errors);
  EXPECT_EQ(p.wait_exit(30s), 0) << trace_text() << error_text();
  EXPECT_EQ(error_text().find("DateDiffers"), std::string::npos) << error_text();
}

// The main window flushes the main thread's update commands: the table's
// repaints after the open reach it through message 874 to the main window.
TEST_F(KavraProgram, TheMainWindowDeliversTheMainThreadsUpdateCommands) {
  Kavra_process p(exe, "\"" + sample + "\"", trace, errors);
  HWND main = nullptr, client = nullptr;
  ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
  EXPECT_TRUE(wait_trace("update commands: delivered by the main window")) << trace_text();
  close_and_wait(p);
}

TEST_F(KavraStartup, SettingsSwitchOnTheErrorLogAndMakeTheUserCopies) {
  const std::string logs = dir + "\\logs";
  ASSERT_TRUE(::CreateDirectoryA(logs.c_str(), nullptr));
  // Of the three default files only the ini is there to copy.
  const std::string ini = "[Settings]\r\nProjects=" + dir + "\\projects\r\n";
  ASSERT_TRUE(write_bytes(dir + "\\KAVRAUserConfig.ini", ini));
  ::DeleteFileA((dir + "\\Kavra.vss").c_str());
  ::DeleteFileA((dir + "\\excelprofile.vss").c_str());
  write_settings({{"EnableErrorLogging", "1"}, {"ErrorLogDirPath", logs}, {"Repositories", bin}});

  Kavra_process p(program, "/q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  const std::string log = read_text(logs + "/___vqs_errors___.txt");
  ASSERT_FALSE(log.empty()) << trace_text();
  EXPECT_EQ(log.find("Started..."), 0u) << log;
  for (const char* key : {"KavraUserConfig", "KavraProfile", "ExcelProfile"})
    EXPECT_NE(log.find(std::string("No entry in store_config file for: ") + key), std::string::npos) << log;
  // The ini is copied byte for byte; the two that the program folder lacks are reported.
  EXPECT_EQ(read_bytes(user + "\\KAVRAUserConfig.ini"), ini);
  EXPECT_NE(log.find("Can not open default config file: " + dir + "\\Kavra.vss"), std::string::npos) << log;
  EXPECT_NE(log.find("Can not open default config file: " + dir + "\\excelprofile.vss"), std::string::npos) << log;
  EXPECT_FALSE(file_exists(user + "\\Kavra.vss"));

  // A user copy that exists is the user's: a later start leaves it as it is.
  ASSERT_TRUE(write_bytes(user + "\\KAVRAUserConfig.ini", "[Settings]\r\n"));
  ::DeleteFileA(trace.c_str());
  Kavra_process again(program, "/q", trace, errors);
  EXPECT_EQ(again.wait_exit(60s), 0) << trace_text();
  EXPECT_EQ(read_bytes(user + "\\KAVRAUserConfig.ini"), "[Settings]\r\n");
}

// The program makes the user's copies in the folder a script's
// "GetUserConfigFolder" names, and a "UserConfiguration" folder beside the
// program is not that folder.
TEST_F(KavraStartup, TheUserCopiesGoWhereTheScriptsUserConfigFolderIs) {
  const std::string portable = dir + "\\UserConfiguration";
  ASSERT_TRUE(::CreateDirectoryA(portable.c_str(), nullptr));
  write_settings({{"Repositories", bin}});
  std::string expected;
  for (char c : user + "\\") expected += c == '\\' ? std::string("\\\" & Chr(92) & \\\"") : std::string(1, c);
  const std::string check =
      "/e \"If LCase(system.GetUserConfigFolder()) <> LCase(\\\"" + expected + "\\\") Then x = FolderDiffers.Name\"";
  Kavra_process p(program, "\"" + sample + "\" " + check + " /q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text() << error_text();
  EXPECT_EQ(error_text().find("FolderDiffers"), std::string::npos) << error_text();
  for (const char* name : {"KAVRAUserConfig.ini", "Kavra.vss", "excelprofile.vss"}) {
    EXPECT_EQ(read_bytes(user + "\\" + name), std::string("[") + name + "]\r\n") << name;
    EXPECT_FALSE(file_exists(portable + "\\" + name)) << name;
  }
}

TEST_F(KavraStartup, WithoutLoggingNoLogIsWritten) {
  const std::string logs = dir + "\\logs";
  ASSERT_TRUE(::CreateDirectoryA(logs.c_str(), nullptr));
  write_settings({{"EnableErrorLogging", "0"}, {"ErrorLogDirPath", logs}, {"Repositories", bin}});
  Kavra_process p(program, "/q", trace, errors);
  EXPECT_EQ(p.wait_exit(60s), 0) << trace_text();
  EXPECT_FALSE(file_exists(logs + "/___vqs_errors___.txt"));
  EXPECT_FALSE(file_exists(dir + "\\___vqs_errors___.txt"));
}

// The profile names a file beside the program; the run counts the sections of the
// message loop and of the locks, and the file is written when the program ends.
TEST_F(KavraStartup, ProfileSettingWritesTheProfileAtExit) {
  write_settings({{"Profile", "profile.txt"}, {"ProfileMask", "0"}, {"Repositories", bin}});
  Kavra_process p(program, "\"" + sample + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  ASSERT_TRUE(wait_trace("idle:")) << trace_text();
  close_and_wait(p);
  const std::string profile = read_text(dir + "\\profile.txt");
  ASSERT_FALSE(profile.empty()) << trace_text();
  EXPECT_NE(profile.find("section 39: "), std::string::npos) << profile;  // the idle passes
  EXPECT_NE(profile.find("section 23: "), std::string::npos) << profile;  // their core
}

// The File menu's first recent file is the project opened last: after its
// window closed the project, the command opens it again.
TEST_F(KavraProgram, FirstRecentFileOpensTheProjectOpenedLast) {
  const std::string project = sample_copy("recent A&B.vsp");
  Kavra_process p(exe, "\"" + project + "\"", trace);
  ASSERT_TRUE(wait_trace("started")) << trace_text();
  HWND main = p.find_window("ruDiruzMainWndClass");
  ASSERT_NE(main, nullptr);
  HWND client = ::FindWindowExA(main, nullptr, "MDIClient", nullptr);
  ASSERT_NE(client, nullptr);
  HWND child = ::GetWindow(client, GW_CHILD);
  ASSERT_NE(child, nullptr);
  ::PostMessageA(child, WM_CLOSE, 0, 0);
  ASSERT_TRUE(wait_trace("document closed: no frame left")) << trace_text();
  ::DeleteFileA(trace.c_str());
  ::PostMessageA(main, WM_COMMAND, 57616, 0);  // &1 in the File menu
  EXPECT_TRUE(wait_trace("open: " + project + " ok")) << trace_text();
  EXPECT_TRUE(wait_trace("document initialised: recent A&B.vsp")) << trace_text();
  close_and_wait(p);
}

// The toolbar's child window (it lives in a dock bar of the main window).
HWND toolbar_of(HWND main) {
  HWND found = nullptr;
  ::EnumChildWindows(
      main,
      [](HWND hwnd, LPARAM lp) -> BOOL {
        char cls[64] = {};
        ::GetClassNameA(hwnd, cls, sizeof cls);
        if (lstrcmpiA(cls, "ToolbarWindow32") != 0) return TRUE;
        *reinterpret_cast<HWND*>(lp) = hwnd;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

bool wait_until(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < end) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

// View > Toolbar shows and hides the toolbar, and the next start shows it as it was
// left, with or without a project; its history buttons stay disabled while there
// is no history to go through. (One test: the setting is the profile's, shared.)
TEST_F(KavraProgram, ViewToolbarIsRememberedAndItsButtonsWaitForAHistory) {
  for (const bool shown : {true, false}) {
    {
      ::DeleteFileA(trace.c_str());  // the last run's "started" is no sign of this one
      Kavra_process p(exe, "", trace);
      cancel_start_sheet(p);
      ASSERT_TRUE(wait_trace("started")) << trace_text();
      HWND main = p.wait_window("ruDiruzMainWndClass");
      ASSERT_NE(main, nullptr) << trace_text();
      HWND bar = toolbar_of(main);
      ASSERT_NE(bar, nullptr);
      if ((::IsWindowVisible(bar) != FALSE) != shown) ::PostMessageA(main, WM_COMMAND, 59392, 0);  // View > Toolbar
      ASSERT_TRUE(wait_until([&] { return (::IsWindowVisible(bar) != FALSE) == shown; })) << shown;
      if (shown) {
        for (UINT command : {33007u, 33008u}) {
          ASSERT_GE(::SendMessageA(bar, TB_COMMANDTOINDEX, command, 0), 0) << command;
          EXPECT_TRUE(wait_until([&] { return ::SendMessageA(bar, TB_ISBUTTONENABLED, command, 0) == 0; })) << command;
        }
      }
      close_and_wait(p);
    }
    ::DeleteFileA(trace.c_str());
    Kavra_process again(exe, "", trace);
    cancel_start_sheet(again);
    ASSERT_TRUE(wait_trace("started")) << trace_text();
    HWND main = again.wait_window("ruDiruzMainWndClass");
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(wait_trace("idle:")) << trace_text();
    HWND bar = toolbar_of(main);
    ASSERT_NE(bar, nullptr);
    // The frame lays its bars out on an idle pass of its own: a shown bar may
    // appear a moment later, and a hidden one must stay hidden past it.
    if (shown)
      EXPECT_TRUE(wait_until([&] { return ::IsWindowVisible(bar) != FALSE; }));
    else
      EXPECT_FALSE(wait_until([&] { return ::IsWindowVisible(bar) != FALSE; }, 1500ms));
    close_and_wait(again);
  }
  // With a project open too: the project coming to the front keeps the toolbar as
  // View > Toolbar left it, in this run and at the next start on the project.
  for (const bool shown : {true, false}) {
    {
      ::DeleteFileA(trace.c_str());
      Kavra_process p(exe, "\"" + sample + "\"", trace);
      HWND main = nullptr, client = nullptr;
      ASSERT_NO_FATAL_FAILURE(wait_for_the_table(p, main, client));
      HWND bar = toolbar_of(main);
      ASSERT_NE(bar, nullptr);
      if ((::IsWindowVisible(bar) != FALSE) != shown) ::PostMessageA(main, WM_COMMAND, 59392, 0);  // View > Toolbar
      ASSERT_TRUE(wait_until([&] { return (::IsWindowVisible(bar) != FALSE) == shown; })) << shown;
      close_and_wait(p);
    }
    ::DeleteFileA(trace.c_str());
    Kavra_process again(exe, "\"" + sample + "\"", trace);
    HWND main = nullptr, client = nullptr;
    ASSERT_NO_FATAL_FAILURE(wait_for_the_table(again, main, client));
    HWND bar = toolbar_of(main);
    ASSERT_NE(bar, nullptr);
    if (shown)
      EXPECT_TRUE(wait_until([&] { return ::IsWindowVisible(bar) != FALSE; })) << "the project hid the toolbar";
    else
      EXPECT_FALSE(wait_until([&] { return ::IsWindowVisible(bar) != FALSE; }, 1500ms));
    close_and_wait(again);
  }
}

}  // namespace
