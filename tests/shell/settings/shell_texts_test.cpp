/*
 * Checks the shell's small text helpers: recent file labels, date patterns, project file names and
 * the crash line. They are called directly with literal input, mostly from tables. The crash log
 * test also uses shared state, as it names a log file in slot 8 of Activity_register and has to
 * clear it again.
 */
#include "shell/settings/activity_register.h"
#include "shell/settings/crash_log.h"
#include "shell/settings/date_pattern.h"
#include "shell/settings/project_files.h"
#include "shell/settings/recent_file_labels.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace {

// The digit is the last one of the position, so the tenth label gets 0 and each of the ten keeps a
// key of its own.
TEST(RecentFileLabels, NumberedOneToNineThenZero) {
  std::vector<std::string> names;
  for (int i = 0; i < 10; ++i) names.push_back(std::string("f").append(1, static_cast<char>('0' + i)).append(".vsp"));
  const std::vector<std::string> labels = recent_file_labels(names, 0);
  ASSERT_EQ(labels.size(), 10u);
  EXPECT_EQ(labels[0], "&1 f0.vsp");
  EXPECT_EQ(labels[8], "&9 f8.vsp");
  EXPECT_EQ(labels[9], "&0 f9.vsp");
}

// An empty name ends the list and is not skipped, so "c" gets no label.
TEST(RecentFileLabels, StopsAtTheFirstEmptySlot) {
  EXPECT_EQ(recent_file_labels({"a", "", "c"}, 0), std::vector<std::string>{"&1 a"});
  EXPECT_TRUE(recent_file_labels({}, 0).empty());
}

TEST(RecentFileLabels, AmpersandsDoubled) {
  EXPECT_EQ(recent_file_label(0, 0, "A&B.vsp"), "&1 A&&B.vsp");
  // The number is the sum of both arguments plus one: 2 + 4 + 1 = 7.
  EXPECT_EQ(recent_file_label(2, 4, "&&"), "&7 &&&&");
  // the second byte of a double-byte character is never doubled
  const Lead_byte_test lead = [](unsigned char c) { return c == 0x81; };
  // 0x81 takes the first & with it as its second byte, so only the & after x is doubled. In the
  // next case the lead byte ends the text and has no second byte to take.
  EXPECT_EQ(double_ampersands("\x81&x&", lead), "\x81&x&&");
  EXPECT_EQ(double_ampersands("x\x81", lead), "x\x81");
}

// The sample is 5 June 1973, so its digits tell the parts apart: 5 is the day, 6 the month, and a
// 0 before either doubles the letter. "6/5/73" thus gives m/d/yy.
TEST(DatePattern, FromSampleDate) {
  struct Case {
    const char* sample;
    const char* pattern;
  } cases[] = {
      {"05.06.1973", "dd.mm.yyyy"},
      {"6/5/73", "m/d/yy"},
      {"1973-06-05", "yyyy-mm-dd"},
      {"05/06/73", "dd/mm/yy"},
      {"5. 6. 1973", "d. m. yyyy"},
      {"", ""},
      {"00.09.8", ".."},  // digits the sample never gives are dropped
      {"0", ""},
      {"1", "yyyy"},
      {"7", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(date_pattern_from_sample_date(c.sample), c.pattern) << c.sample;
}

TEST(DatePattern, LocalePatternComesFirst) {
  int formatted = 0;
  const auto sample = [&formatted] {
    ++formatted;
    return std::string("05.06.1973");
  };
  EXPECT_EQ(choose_date_pattern("yyyy-MM-dd", sample), "yyyy-MM-dd");
  // The sample is formatted only when the locale gives no pattern, which the counter proves.
  EXPECT_EQ(formatted, 0);
  EXPECT_EQ(choose_date_pattern("", sample), "dd.mm.yyyy");
  EXPECT_EQ(formatted, 1);
}

// The ending of the last path part decides, in any case of letters. A folder named dir.vsp does
// not count, and neither does .vsp before .bak.
TEST(ProjectFiles, ProjectOrTemplate) {
  struct Case {
    const char* path;
    bool expected;
  } cases[] = {
      {"C:\\x\\Plan.VsP", true},    {"t.vst", true},   {"plan.vsr", false}, {"plan", false},
      {"C:\\dir.vsp\\plan", false}, {"a.b.vsp", true}, {"C:.vsp", true},    {".vsp", true},
      {"plan.vsp.bak", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_project_or_template_file(c.path), c.expected) << c.path;
}

TEST(ProjectFiles, Filter) {
  EXPECT_EQ(choose_project_file_filter(kavra_file_filter, project_file_filter_value), kavra_file_filter);
  EXPECT_EQ(choose_project_file_filter("", project_file_filter_value), project_file_filter_value);
}

// The code and the address are printed as signed 32-bit numbers: 0xC0000005 is 3221225477, less
// 4294967296 gives -1073741819.
TEST(CrashLog, LineWithSignedNumbers) {
  EXPECT_EQ(format_unhandled_exception_line(0xC0000005u, 0, 0x401000u),
            "Unhandled exception filter, ex_code: -1073741819, ex_flags: 0, ex_address: 4198400");
  EXPECT_EQ(format_unhandled_exception_line(0x80000003u, 1, static_cast<std::uintptr_t>(0xFFFFFFFFu)),
            "Unhandled exception filter, ex_code: -2147483645, ex_flags: 1, ex_address: -1");
}

TEST(CrashLog, WrittenToTheErrorLogOnlyWhenItIsNamed) {
  Temp_folder temp;
  log_unhandled_exception(0xC0000005u, 0, 16);  // no file named: nothing happens
  Activity_register::set_registry_file_name(8, temp.file("log.txt"));
  log_unhandled_exception(0xC0000005u, 0, 16);
  Activity_register::set_registry_file_name(8, "");
  // Exactly one line, so the first call was dropped and not held back until a file was named.
  EXPECT_EQ(read_file(temp.file("log.txt")),
            "Unhandled exception filter, ex_code: -1073741819, ex_flags: 0, ex_address: 16\n");
}

TEST(CrashLog, ExceptionPolicyClearsOnlyTheCallbackFilterBit) {
  EXPECT_EQ(exception_policy_for_filter(0x1u), 0u);
  // 0x3 loses bit 0x1 and keeps 0x2.
  EXPECT_EQ(exception_policy_for_filter(0x3u), 0x2u);
  EXPECT_EQ(exception_policy_for_filter(0x2u), 0x2u);
}

}  // namespace
