#include <windows.h>

#include <gtest/gtest.h>

#include "assistance/store_os.h"

TEST(DeskOsLaunch, ProgramsStartByFullPathOnlyAndMissingOnesAreNamed) {
  wchar_t system[MAX_PATH];
  ASSERT_GT(::GetSystemDirectoryW(system, MAX_PATH), 0u);
  std::string cmd;
  for (const wchar_t* p = system; *p; ++p) cmd += static_cast<char>(*p);
  cmd += "\\cmd.exe";
  std::string error;
  EXPECT_EQ(store_os().launch_program("  " + cmd + "  ", {"/c", "exit 0"}, "", 1, &error), 0) << error;
  EXPECT_TRUE(error.empty()) << error;

  EXPECT_EQ(store_os().launch_program("cmd.exe", "", 0, &error), ERROR_BAD_PATHNAME);
  EXPECT_NE(error.find("full path only"), std::string::npos) << error;

  EXPECT_EQ(store_os().launch_program("C:\\Program Files\\Kavra\\kavra_update.exe", "", 0, &error),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(error, "The program \"C:\\Program Files\\Kavra\\kavra_update.exe\" could not be started: it is not "
                   "installed here");
}
