// The texts of a folder chosen in the shell's folder browser.
#include <gtest/gtest.h>

#include "script/system_objects/folder_choice.h"

namespace {

TEST(Folder_choice, AFolderEndsInOneBackslash) {
  EXPECT_EQ(chosen_folder_text("C:\\Roads", true), "C:\\Roads\\");
  EXPECT_EQ(chosen_folder_text("C:\\", true), "C:\\");  // a drive root keeps its single backslash
  EXPECT_EQ(chosen_folder_text("C:\\Roads\\plan.vsp", false), "C:\\Roads\\plan.vsp");
}

TEST(Folder_choice, AFolderBelowTheProgramComesBackRelativeWhenAsked) {
  struct Case {
    const char* path;
    const char* program;
    bool relative;
    const char* result;
  };
  for (const Case& c : {
           Case{"C:\\Kavra\\Data\\", "C:\\Kavra\\", true, ".\\Data\\"},
           Case{"C:\\Kavra\\", "C:\\Kavra\\", true, ".\\"},
           Case{"C:\\Kavra\\Data\\", "C:\\Kavra\\", false, "C:\\Kavra\\Data\\"},
           Case{"D:\\Roads\\", "C:\\Kavra\\", true, "D:\\Roads\\"},          // elsewhere: unchanged
           Case{"C:\\KavraOld\\", "C:\\Kavra\\", true, "C:\\KavraOld\\"},    // a longer name is not below it
           Case{"C:\\Kavra\\Data\\", "", true, "C:\\Kavra\\Data\\"},         // no program folder known
       }) {
    EXPECT_EQ(folder_relative_to_program(c.path, c.program, c.relative), c.result) << c.path;
  }
}

}  // namespace
