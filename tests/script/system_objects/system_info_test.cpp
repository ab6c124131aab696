// The system information report's texts.
#include "script/system_objects/system_info.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(System_info, WindowsVersionsByName) {
  // The fields are platform, major, minor, build and service pack. On platform 2 the service pack
  // follows after a space even when it is empty, hence the blank at the end of the Server 2003
  // text; platforms 0 and 1 leave it out. For 4.0 on platform 1, build 950 is the plain name, 951
  // to 1080 is SP1 and 1081 starts OSR2.
  const struct {
    Windows_version version;
    const char* text;
  } cases[] = {
      {{1, 4, 0, 950, "A"}, "Windows 95"},
      {{1, 4, 0, 951, ""}, "Windows 95 SP1"},
      {{1, 4, 3, 1080, ""}, "Windows 95 SP1"},
      {{1, 4, 0, 1081, ""}, "Windows 95 OSR2"},
      {{1, 4, 0, 0x04000000 | 1111, ""}, "Windows 95 OSR2"},  // only the low 16 bits count
      {{1, 4, 0, 949, ""}, "unknown Windows version"},
      {{1, 4, 10, 1998, ""}, "Windows 98"},
      {{1, 4, 10, 2182, ""}, "Windows 98 SP1"},
      {{1, 4, 10, 2222, ""}, "Windows 98 SE"},
      {{1, 4, 90, 3000, ""}, "Windows ME"},
      {{2, 3, 51, 1057, "Service Pack 5"}, "Windows NT 3.51 Service Pack 5"},
      {{2, 4, 0, 1381, "Service Pack 6"}, "Windows NT 4 Service Pack 6"},
      {{2, 5, 0, 2195, "Service Pack 4"}, "Windows 2000 Service Pack 4"},
      {{2, 5, 1, 2600, "Service Pack 3"}, "Windows XP Service Pack 3"},
      {{2, 5, 2, 3790, ""}, "Windows Server 2003 "},
      {{2, 6, 0, 6002, "Service Pack 2"}, "Windows Vista Service Pack 2"},
      {{2, 6, 1, 7601, "Service Pack 1"}, "unknown Windows version Service Pack 1"},
      {{0, 3, 10, 0, "x"}, "unknown Windows version"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(windows_version_text(c.version), c.text)
        << c.version.platform << " " << c.version.major << "." << c.version.minor << " " << c.version.build;
}

TEST(System_info, LocaleFormatsLabelTheirLines) {
  // The seven strings are taken by position, each quoted on its own line, with no line break after
  // the last.
  EXPECT_EQ(locale_formats_text({"dddd, MMMM d, yyyy", "h:mm:ss tt", ",", ".", "3;0", ".", "3;0"}),
            "Format daty 'dddd, MMMM d, yyyy'\nDate format 'h:mm:ss tt'\nThousands separator ','\n"
            "Decimal separator '.'\nGrouping '3;0'\nMonetary decimal separator '.'\nMonetary grouping '3;0'");
}

TEST(System_info, ListedFilesKeepTheirFieldWidths) {
  Listed_file file{"kavra.exe", 2026, 12, 3, 9, 5, 1234567};
  EXPECT_EQ(listed_file_line(file, 30),
            "kavra.exe                      : LastModified : 2026/12/03, 09:05 size :   1234567 bytes\n");
  // A name longer than the 30 columns is kept whole and pushes the rest of the line to the right.
  file.name = std::string(40, 'n');
  file.size = 12345678901;  // wider than its field
  EXPECT_EQ(listed_file_line(file, 30),
            std::string(40, 'n') + " : LastModified : 2026/12/03, 09:05 size : 12345678901 bytes\n");
  // With the name padded to 80, the rest is always 59 characters: 43 up to the size, 9 for the
  // size, 6 for " bytes" and the line break.
  EXPECT_EQ(listed_file_line(Listed_file{"m", 2026, 1, 1, 0, 0, 0}, 80).size(), 80u + 59u);
}

TEST(System_info, ReportPutsTheSectionsInOrder) {
  // The system and locale texts get a line break added, while the two lists bring their own. The
  // empty repositories text still keeps its heading.
  EXPECT_EQ(system_info_text("W", "L", "", "P\n", "M\n"),
            "\nOperating system:\n---------------------------\nW\n"
            "\nLocale settings:\n---------------------------\nL\n"
            "\nRepositories info\n---------------------------\n"
            "Local executables info\n---------------------------\nP\n"
            "Loaded modules info\n---------------------------\nM\n");
}

}  // namespace
