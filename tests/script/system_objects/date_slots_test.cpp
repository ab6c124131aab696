// The system object's dates from Basic: visible time, lengths and additions
// on plain time, dates parsed by a format, bad date arguments, and the
// grouping of a locale's grouping text.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/kernel/basic/basic_exeption.h"
#include "platform/kernel/basic/store/system_object.h"
#include "platform/kernel/basic/store_vm.h"
#include "platform/zoZE010/vq_date.h"
#include "script/system_objects/date_slots.h"

namespace {

// Each test gets a fresh system object and interpreter. The object is created before the
// interpreter, which takes the system object it finds, so swapping the two members would leave
// Basic's "system" without the slots added in SetUp.
struct Date_slots : ::testing::Test {
  std::shared_ptr<kernel::iSystem_ext> system = kernel::create_system_object();
  Viz_interpreter vm;
  void SetUp() override {
    ASSERT_TRUE(system);
    add_date_system_slots(*system);
  }
  basic_value run(const std::string& expression) { return vm.Evaluate(expression); }
  static double serial(const vq_date& d) { return vq_date_to_serial(d); }
};

TEST_F(Date_slots, VisibleTimeIsPlainTimeWithoutAChartCalendar) {
  vm.SetValue("Monday", basic_value::from_date(serial(vq_date(2024, 3, 4, 8, 0))));
  vm.SetValue("Friday", basic_value::from_date(serial(vq_date(2024, 3, 8, 17, 0))));
  // The second argument is 1 here and 0 in the next test; the date comes back unchanged both
  // times.
  EXPECT_DOUBLE_EQ(run("system.GetVisibleTime(Monday, 1, 0)").to_date(), serial(vq_date(2024, 3, 4, 8, 0)));
  struct Case {
    const char* expression;
    // Monday 08:00 to Friday 17:00 is 4.375 days, yet 4 is expected. The reversed call gives -4
    // and not -5, so the spare hours are dropped towards zero.
    long days;
  } const lengths[] = {{"system.GetVisibleLen(Monday, Friday, 0)", 4}, {"system.GetVisibleLen(Friday, Monday, 0)", -4}};
  for (const Case& c : lengths) EXPECT_EQ(run(c.expression).to_int(), c.days) << c.expression;
  // Days are added as calendar days with the clock time kept: 4 March plus 3 is 7 March 08:00, and
  // minus 2 is 2 March, a Saturday, so weekends are not skipped.
  EXPECT_DOUBLE_EQ(run("system.AddVisibleTime(Monday, 3, 0)").to_date(), serial(vq_date(2024, 3, 7, 8, 0)));
  EXPECT_DOUBLE_EQ(run("system.AddVisibleTime(Monday, 0, 0)").to_date(), serial(vq_date(2024, 3, 4, 8, 0)));
  EXPECT_DOUBLE_EQ(run("system.AddVisibleTime(Monday, -2, 0)").to_date(), serial(vq_date(2024, 3, 2, 8, 0)));
}

TEST_F(Date_slots, TextsAreDatesAndOtherValuesAreParameterErrors) {
  // a text in the platform's date form, as any date is written
  vm.SetValue("Written", basic_value::from_string(vq_date(2024, 3, 4).GetString().str()));
  EXPECT_DOUBLE_EQ(run("system.GetVisibleTime(Written, 0, 0)").to_date(), serial(vq_date(2024, 3, 4)));
  struct Case {
    const char* expression;
    const char* message;
  } const bad[] = {{"system.GetVisibleTime(12, 0, 0)", "in second parameter of GetVisibleTime"},
                   {"system.GetVisibleLen(\"no date\", Written, 0)", "in first parameter of GetVisibleLen"},
                   {"system.GetVisibleLen(Written, 1.5, 0)", "in second parameter of GetVisibleLen"},
                   {"system.AddVisibleTime(Nothing, 1, 0)", "AddVisibleTime"}};
  // Messages are matched as substrings, so the wording around the parameter's position may change.
  // The error code must be 50 in each case.
  for (const Case& c : bad) {
    SCOPED_TRACE(c.expression);
    try {
      run(c.expression);
      // Without this, a call that returned normally would skip the catch block and pass unnoticed.
      ADD_FAILURE() << "no error";
    } catch (const basic_exeption& e) {
      EXPECT_EQ(e.GetErrorCode(), 50);
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
}

TEST_F(Date_slots, ParseDateReadsByTheFormatOrTheDefaultOne) {
  EXPECT_DOUBLE_EQ(run("system.ParseDate(\"2024-03-04\", \"yyyy-mm-dd\")").to_date(), serial(vq_date(2024, 3, 4)));
  vm.SetValue("Written", basic_value::from_string(vq_date(2024, 5, 1).GetString().str()));
  EXPECT_DOUBLE_EQ(run("system.ParseDate(Written, \"\")").to_date(), serial(vq_date(2024, 5, 1)));
  // Text that does not fit the format yields an empty value, where the visible-time methods raise
  // an error.
  EXPECT_TRUE(run("system.ParseDate(\"soon\", \"yyyy-mm-dd\")").is_empty());
}

TEST(LocaleGrouping, LeadingDigitsOrThree) {
  // The whole leading run of digits counts, so "12;0" gives 12. No leading digit, or a zero, falls
  // back to 3.
  struct Case {
    const char* text;
    int grouping;
  } const cases[] = {{"3;2;0", 3}, {"4", 4}, {"12;0", 12}, {";3", 3}, {"", 3}, {"0", 3}, {"x", 3}};
  for (const Case& c : cases) EXPECT_EQ(locale_grouping(c.text), c.grouping) << c.text;
}

}  // namespace
