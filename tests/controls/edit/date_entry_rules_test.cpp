/*
 * Checks the rules of a date field without a window: the text shown for a date, the date read from
 * typed text, and what a key press starts. One kind value, for a date, a time or both, picks the
 * display format as well as the reading. The formats are process-wide state in vq_date, so tests
 * that depend on them reset them first.
 */
#include "controls/edit/date_entry_rules.h"

#include <gtest/gtest.h>

using namespace date_entry;

TEST(Date_entry, EachKindShowsItsFormat) {
  vq_date::ResetFormats();
  EXPECT_EQ(display_format(date_only), vq_date::GetFormatString(9).str());
  EXPECT_EQ(display_format(date_and_time), vq_date::GetFormatString(9).str() + " hh:nn");
  EXPECT_EQ(display_format(time_only), "hh:nn");
  // A number that is no kind gives an empty format.
  EXPECT_EQ(display_format(0), "");
  EXPECT_EQ(display_format(4), "");
  const vq_date d(2024, 3, 5, 8, 7);
  EXPECT_EQ(shown_text(date_only, d), "05.03.2024");
  EXPECT_EQ(shown_text(date_and_time, d), "05.03.2024 08:07");
  EXPECT_EQ(shown_text(time_only, d), "08:07");
  EXPECT_EQ(shown_text(date_only, vq_date()), "");
}

TEST(Date_entry, TypedTextBecomesTheDateOfTheKind) {
  vq_date::ResetFormats();
  // The time 08:30 shows what is kept: a day alone takes it over, so 20.03.2024 becomes 20.03.2024
  // 08:30, while a kind with both parts and no typed time falls to midnight.
  const vq_date current(2024, 3, 5, 8, 30);
  const struct {
    const char* name;
    int kind;
    const char* text;
    vq_date want;
  } cases[] = {
      {"a day keeps the field's time", date_only, "20.03.2024", vq_date(2024, 3, 20, 8, 30)},
      {"blanks around it", date_only, "  20.03.2024 ", vq_date(2024, 3, 20, 8, 30)},
      {"empty: no date", date_only, "   ", vq_date()},
      {"a date and time as typed", date_and_time, "20.03.2024 17:45", vq_date(2024, 3, 20, 17, 45)},
      {"a date and time without the time", date_and_time, "20.03.2024", vq_date(2024, 3, 20)},
      {"a time on the field's day", time_only, "17:45", vq_date(2024, 3, 5, 17, 45)},
      {"empty time: no date", time_only, "", vq_date()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed_date r = read_typed_date(c.kind, c.text, current);
    // Empty text counts as a valid entry too: ok is true and the date is the empty one.
    EXPECT_TRUE(r.ok) << r.error;
    EXPECT_EQ(r.date, c.want);
  }
  // a time typed into a field with no date goes on today
  const Typed_date today = read_typed_date(time_only, "06:15", vq_date());
  ASSERT_TRUE(today.ok);
  EXPECT_EQ(today.date.GetDay(), vq_date::Now().GetDay());
  EXPECT_EQ(today.date.GetHour(), 6);
  // no date on the field: the day at midnight
  EXPECT_EQ(read_typed_date(date_only, "20.03.2024", vq_date()).date, vq_date(2024, 3, 20));
}

TEST(Date_entry, TextThatIsNoDateOrOutsideTheRangeIsRefusedWithTheRange) {
  vq_date::ResetFormats();
  const vq_date current(2024, 3, 5, 8, 30);
  const struct {
    const char* name;
    int kind;
    const char* text;
  } cases[] = {
      {"words", date_only, "next Tuesday"},
      {"before the first date", date_only, "31.12.1899"},
      {"after the last year", date_only, "01.01.5984"},
      {"no such day", date_only, "30.02.2024"},
      {"a month past December", date_and_time, "01.13.2024 10:00"},
      {"an hour past the day", time_only, "25:00"},
      {"a time that is a word", time_only, "noon"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Typed_date r = read_typed_date(c.kind, c.text, current);
    EXPECT_FALSE(r.ok);
    // The message has to quote the text as typed, whatever the reason for the refusal.
    EXPECT_NE(r.error.find(c.text), std::string::npos) << r.error;
  }
  const std::string why = read_typed_date(date_only, "31.12.1899", current).error;
  // 31.12.1899 is one day before the first date allowed, and the message names both ends of the
  // range, with 5983 as the last year.
  EXPECT_NE(why.find("01.01.1900 to "), std::string::npos) << why;
  EXPECT_NE(why.find(".5983."), std::string::npos) << why;
}

TEST(Date_entry, ReadingLeavesTheProcessWideFormatsAlone) {
  vq_date::ResetFormats();
  // Format 5 is set so that a reader which switched formats and did not restore them would be
  // caught by the number below.
  vq_date::SetCurrentFormat(5);  // mm/dd/yyyy
  const std::string nine = vq_date::GetFormatString(9).str();
  const Typed_date r = read_typed_date(date_and_time, "20.03.2024 17:45", vq_date());
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(vq_date::GetFormatNumber(), 5);
  EXPECT_EQ(vq_date::GetFormatString(9).str(), nine);
  // a text in the current format is read too
  EXPECT_EQ(read_typed_date(date_only, "03/20/2024", vq_date()).date, vq_date(2024, 3, 20));
  vq_date::ResetFormats();
}

TEST(Date_entry, KeysOnTheFieldOpenThePickerOrStartAnEdit) {
  const struct {
    std::uint32_t key;
    bool picker_open;
    Key_action want;
    char digit;
  } cases[] = {
      {0x0D, false, Key_action::open_picker, 0},  {0x20, false, Key_action::open_picker, 0},
      {0x0D, true, Key_action::none, 0},          {0x71, false, Key_action::start_edit, 0},
      {'0', false, Key_action::start_with_digit, '0'}, {'9', false, Key_action::start_with_digit, '9'},
      {0x60, false, Key_action::start_with_digit, '0'}, {0x69, false, Key_action::start_with_digit, '9'},
      {'A', false, Key_action::none, 0},          {0x1B, false, Key_action::none, 0},
      {0x70, false, Key_action::none, 0},
  };
  for (const auto& c : cases) {
    // Enter (0x0D) opens the picker only while it is closed; the number pad's 0x60 to 0x69 stand
    // for the digits 0 to 9, as the top row does.
    EXPECT_EQ(key_action(c.key, c.picker_open), c.want) << c.key;
    EXPECT_EQ(key_digit(c.key), c.digit) << c.key;
  }
}
