/*
 * Checks the string, number, date and time span types on their own: null and out-of-range input,
 * arithmetic, and the way from value to text and back. Separators, patterns and month names are
 * process-wide, so the tests that set them use a fixture that resets them. The collation function
 * and the span language are shared as well, and the tests that change those set them again before
 * they end.
 */
#include <gtest/gtest.h>

#include "platform/zoZE010/date_time_span.h"
#include "platform/zoZE010/vq_date.h"
#include "platform/zoZE010/vq_number.h"
#include "platform/zoZE010/vq_string.h"

namespace {

// Needed because a failed ASSERT leaves the test body at once, so a reset at its end could be
// skipped.
class ValueFormats : public ::testing::Test {
protected:
  void TearDown() override {
    vq_number::ResetFormats();
    vq_date::ResetFormats();
  }
};

TEST(VqString, NullTextReadsAsEmptyAndSubStrClipsToTheText) {
  const vq_string none;
  EXPECT_TRUE(none.IsNull());
  EXPECT_STREQ(none.c_str(), "");
  EXPECT_EQ(none, vq_string(""));
  EXPECT_TRUE(g_aEmptyStr.IsEmpty());

  const vq_string s("Planning");
  EXPECT_EQ(s.SubStr(0, 4), vq_string("Plan"));
  EXPECT_EQ(s.SubStr(4), vq_string("ning"));
  EXPECT_EQ(s.SubStr(6, 100), vq_string("ng"));
  EXPECT_EQ(s.SubStr(50, 2).GetLength(), 0);
  // The negative start is moved to 0 and the count stays 2. Taking the three skipped places off
  // the count would leave nothing.
  EXPECT_EQ(s.SubStr(-3, 2), vq_string("Pl"));
}

TEST(VqString, CopiesDoNotSeeChangesOfEachOther) {
  vq_string a("abc");
  vq_string b = a;
  // Changes b in place; a must keep its text even if a copy shares storage until it is changed.
  b.MakeUpper();
  b += "d";
  EXPECT_EQ(a, vq_string("abc"));
  EXPECT_EQ(b, vq_string("ABCd"));
  vq_string c("  x y \t");
  c.Trim();
  EXPECT_EQ(c, vq_string("x y"));
  vq_string p("C:\\prog\\data\\prog\\");
  p.Replace("prog", ".");
  EXPECT_EQ(p, vq_string("C:\\.\\data\\.\\"));
  EXPECT_EQ(vq_string::FromLong(-42), vq_string("-42"));
}

TEST(VqString, CollationCanBeReplacedAndTreatsNullAsEmpty) {
  EXPECT_EQ(string_collate_fun(nullptr, ""), 0);
  EXPECT_EQ(string_collate_fun("a", "b"), -1);
  // Without captures the lambda converts to the plain function pointer that the setter takes.
  auto equal_all = [](const char*, const char*) { return 0; };
  const string_collate_function old = set_string_collate_fun(equal_all);
  EXPECT_EQ(string_collate_fun("a", "b"), 0);
  // The setter returned the former function, and it must go back because later comparisons in the
  // process use it. The EXPECT above does not end the test, so this line is reached even if that
  // check fails.
  set_string_collate_fun(old);
  EXPECT_EQ(string_collate_fun("b", "a"), 1);
}

TEST_F(ValueFormats, NumberTextFollowsTheSeparatorsAndParsesBack) {
  vq_number::SetNumberFormatChars('.', ',', 3, 2);
  const vq_number n(1234567.5);
  EXPECT_EQ(n.GetString(), vq_string("1234567,5"));
  // In a pattern the comma and point are only placeholders; the output has the characters set
  // above, here a point for groups and a comma for decimals.
  EXPECT_EQ(n.GetFormattedNumber("#,##0.00"), vq_string("1.234.567,50"));
  vq_number back;
  ASSERT_TRUE(vq_number::Parse("1.234.567,5", back));
  EXPECT_EQ(back, n);
  ASSERT_TRUE(vq_number::Parse(n.GetString(), back));
  EXPECT_EQ(back, n);
  // The whole text must be a number, unlike a variant's to_long, which reads "42abc" as 42.
  EXPECT_FALSE(vq_number::Parse("12abc", back));
  EXPECT_FALSE(vq_number::Parse("", back));
}

// A 0 forces a digit and a # drops it when it is not needed, so 0.5 gives "0.50" or ".5". The
// percent sign multiplies by 100: 0.256 gives 26%. A part after the semicolon serves negative
// values and brings its own sign, so -2 shows as (2). A value that rounds to zero loses its minus.
TEST_F(ValueFormats, NumberFormatPatterns) {
  struct Case {
    double value;
    const char* format;
    const char* text;
  } cases[] = {
      {0.5, "0.00", "0.50"},    {0.5, "#.##", ".5"},    {-3.14159, "0.0", "-3.1"},         {1234.0, "#,##0", "1,234"},
      {0.256, "0%", "26%"},     {-2.0, "0;(0)", "(2)"}, {7.0, "\"EUR \"0.00", "EUR 7.00"}, {12.0, "000", "012"},
      {-0.001, "0.00", "0.00"}, {2.6, "0", "3"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(vq_number(c.value).GetFormattedNumber(c.format).str(), c.text) << c.format << " " << c.value;
}

TEST_F(ValueFormats, CurrencyUsesItsOwnCharsSymbolAndPlacement) {
  vq_number::SetCurrencyFormatChars(' ', ',', 3, 2);
  vq_number::SetCurrencySymbol("kr");
  vq_number::SetCurrencyPlacement(3);
  vq_number::PrepareDefaultFormatStr();
  EXPECT_EQ(vq_number(1234.5).GetFormattedCurrency(), vq_string("1 234,50 kr"));
  const vq_number_formats f = vq_number::get_number_formats();
  // The currency characters set above leave the number pattern with its comma and point.
  EXPECT_EQ(f.default_number_format, vq_string("#,##0.00"));
}

TEST(VqNumber, LongConversionTruncatesAndStaysInRangeAndDivisionByZeroRaises) {
  EXPECT_EQ(vq_number(2.9).GetLong(), 2);
  EXPECT_EQ(vq_number(-2.9).GetLong(), -2);
  EXPECT_EQ(vq_number(1e12).GetLong(), 2147483647L);
  // Written as a subtraction because 2147483648 does not fit a 32-bit long. The result is held to
  // the 32-bit range even where long is wider.
  EXPECT_EQ(vq_number(-1e12).GetLong(), -2147483647L - 1);
  EXPECT_EQ((vq_number(7) / vq_number(2)).GetDouble(), 3.5);
  EXPECT_THROW(vq_number(1) / vq_number(0), std::runtime_error);
}

TEST(VqDate, PartsWeekdaysAndArithmetic) {
  const vq_date d(2024, 2, 29, 13, 5);
  ASSERT_FALSE(d.IsNull());
  EXPECT_EQ(d.GetYear(), 2024);
  EXPECT_EQ(d.GetMonth(), 2);
  EXPECT_EQ(d.GetDay(), 29);
  EXPECT_EQ(d.GetHour(), 13);
  EXPECT_EQ(d.GetMinute(), 5);
  EXPECT_EQ(d.GetDayOfWeek(), 4);  // a Thursday
  // Dates count from 1 January 1900, a Monday, so stored 0 is a real date and must not be taken
  // for null.
  EXPECT_EQ(vq_date(1900, 1, 1).GetData(), 0u);
  EXPECT_EQ(vq_date(1900, 1, 1).GetDayOfWeek(), 1);
  EXPECT_TRUE(vq_date(2023, 2, 29).IsNull());
  EXPECT_TRUE(vq_date(1899, 12, 31).IsNull());

  vq_date m = d;
  m.AddYear(1);
  // 2025 has no 29 February, so the day drops to 28. Going back 13 months keeps 28; the lost day
  // does not return.
  EXPECT_EQ(m, vq_date(2025, 2, 28, 13, 5));
  m.AddMonth(-13);
  EXPECT_EQ(m, vq_date(2024, 1, 28, 13, 5));
  m.AddDay(3);
  m.AddMinute(-5);
  EXPECT_EQ(m, vq_date(2024, 1, 31, 13, 0));
  EXPECT_EQ((d - vq_date(2024, 2, 28, 13, 5)).GetTotalMinutes(), 1440);
  vq_date early(1900, 1, 1);
  // One minute before the first date has no value, so the result is null and does not wrap round
  // to a late date.
  early.AddMinute(-1);
  EXPECT_TRUE(early.IsNull());
  EXPECT_LT(vq_date(), vq_date(1900, 1, 1));
}

// mm means the month unless it follows the hour, where it means minutes: the last pattern writes
// 06 for June and then 09 for the minutes.
TEST_F(ValueFormats, DateFormatsRoundTripThroughTheCurrentPattern) {
  const vq_date d(1973, 6, 5, 7, 9);
  struct Case {
    const char* pattern;
    const char* text;
  } cases[] = {
      {"dd.MM.yyyy", "05.06.1973"},
      {"M/d/yyyy", "6/5/1973"},
      {"yyyy-mm-dd hh:nn", "1973-06-05 07:09"},
      {"d mmm yy", "5 Jun 73"},
      {"dddd, d mmmm yyyy", "Tuesday, 5 June 1973"},
      {"dd.mm.yyyy h:mm tt", "05.06.1973 7:09 AM"},
  };
  for (const Case& c : cases) {
    vq_date::SetCurrentFormat(c.pattern, 9);
    EXPECT_EQ(d.GetString().str(), c.text) << c.pattern;
    vq_date back;
    ASSERT_TRUE(vq_date::Parse(c.text, back)) << c.pattern;
    // A pattern without an hour writes no time, so the date reads back at midnight.
    if (std::string(c.pattern).find('h') != std::string::npos)
      EXPECT_EQ(back, d) << c.pattern;
    else
      EXPECT_EQ(back, vq_date(1973, 6, 5)) << c.pattern;
  }
  EXPECT_EQ(vq_date::GetFormatNumber(), 9);
}

TEST_F(ValueFormats, DateScanRefusesTextThatNamesNoDate) {
  const vq_string f("dd.mm.yyyy");
  vq_date out(2000, 1, 1);
  EXPECT_FALSE(vq_date::ScanByFormat("31.02.2020", f, out));
  EXPECT_FALSE(vq_date::ScanByFormat("12.2020", f, out));
  EXPECT_FALSE(vq_date::ScanByFormat("01.01.2020 junk", f, out));
  // The three refused scans left the earlier value in place, so a caller keeps its date on
  // failure.
  EXPECT_EQ(out, vq_date(2000, 1, 1));
  // Blank text counts as a successful scan that gives a null date; a true result alone does not
  // mean there is a date.
  EXPECT_TRUE(vq_date::ScanByFormat("  ", f, out));
  EXPECT_TRUE(out.IsNull());
  // Single digits are accepted for dd and mm. The short year 30 becomes 2030, while 73 in the test
  // above becomes 1973.
  EXPECT_TRUE(vq_date::ScanByFormat("1.2.30", f, out));
  EXPECT_EQ(out, vq_date(2030, 2, 1));
  EXPECT_EQ(vq_date().GetFormattedDate(f).GetLength(), 0);
}

TEST_F(ValueFormats, NumberedFormatsAndNamesAreProcessWide) {
  vq_date::SetCurrentFormat(8);
  EXPECT_EQ(vq_date::GetCurrentFormat(), vq_date::GetFormatString(8));
  // Months are numbered from 0 here, but from 1 in the vq_date constructor.
  vq_date::SetMonthName(0, "Januar");
  EXPECT_EQ(vq_date(2020, 1, 3).GetFormattedDate("d. mmmm yyyy"), vq_string("3. Januar 2020"));
  vq_date::SetCurrentFormat(42);  // out of range: no change
  EXPECT_EQ(vq_date::GetFormatNumber(), 8);
}

TEST(DateTimeSpan, TextAndLanguage) {
  EXPECT_EQ(date_time_span(125).GetText(), vq_string("02:05"));
  EXPECT_EQ(date_time_span::FromDays(2, 3, 4).GetText(), vq_string("2d 03:04"));
  // The sign stands before the whole span: 61 minutes are 1 hour and 1 minute, so -61 gives
  // "-01:01".
  EXPECT_EQ(date_time_span(-61).GetText(), vq_string("-01:01"));
  date_time_span::SetLanguage("German");
  EXPECT_EQ(date_time_span::GetLanguage(), vq_string("German"));
  date_time_span::SetLanguage("English");
}

}  // namespace
