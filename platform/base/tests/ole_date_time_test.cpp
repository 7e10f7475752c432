/*
 * Tests COleDateTime against day values counted from 30 December 1899, covering status rules for
 * defaults, range limits and bad fields. It also covers the Format specifiers, rounding to the
 * second, ordering before the epoch and local time from a time_t, plus the Windows-1252 string
 * helpers.
 */
#include "base/ole_date_time.h"

#include <gtest/gtest.h>

#include "base/strings.h"

namespace {

TEST(OleDateTime, DayCountFromThe30thOfDecember1899) {
  struct Case {
    int year, month, day, hour, minute, second;
    double value;
  };
  // Each case is built from fields, checked against its day value, then rebuilt from that value to
  // get the same fields back; -1.25 shows the fraction adding time forward before the epoch.
  const Case cases[] = {
      {1899, 12, 30, 0, 0, 0, 0.0},     {1899, 12, 31, 0, 0, 0, 1.0},     {1900, 1, 1, 0, 0, 0, 2.0},
      {1900, 1, 1, 18, 0, 0, 2.75},     {1899, 12, 29, 6, 0, 0, -1.25},   {1899, 12, 29, 0, 0, 0, -1.0},
      {2000, 2, 29, 12, 0, 0, 36585.5}, {100, 1, 1, 0, 0, 0, -657434.0},  {9999, 12, 31, 0, 0, 0, 2958465.0},
      {2024, 3, 1, 0, 0, 0, 45352.0},   {1800, 1, 1, 12, 0, 0, -36522.5},
  };
  for (const Case& c : cases) {
    const COleDateTime date(c.year, c.month, c.day, c.hour, c.minute, c.second);
    EXPECT_EQ(date.GetStatus(), COleDateTime::valid);
    EXPECT_DOUBLE_EQ(static_cast<DATE>(date), c.value) << c.year << "-" << c.month << "-" << c.day;
    const COleDateTime back(c.value);
    EXPECT_EQ(back.GetYear(), c.year);
    EXPECT_EQ(back.GetMonth(), c.month);
    EXPECT_EQ(back.GetDay(), c.day);
    EXPECT_EQ(back.GetHour(), c.hour);
  }
}

TEST(OleDateTime, StatusOfDefaultOutOfRangeAndBadFields) {
  EXPECT_EQ(COleDateTime().GetStatus(), COleDateTime::valid);
  EXPECT_EQ(static_cast<DATE>(COleDateTime()), 0.0);
  // Both range limits are themselves out of range.
  EXPECT_EQ(COleDateTime(-657435.0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2958466.0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2023, 2, 29, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2024, 13, 1, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(2024, 1, 1, 24, 0, 0).GetStatus(), COleDateTime::invalid);
  EXPECT_EQ(COleDateTime(99, 12, 31, 0, 0, 0).GetStatus(), COleDateTime::invalid);
  COleDateTime date;
  // A failed set returns 1 and leaves the date invalid, so getters return -1.
  EXPECT_EQ(date.SetDate(2024, 2, 30), 1);
  EXPECT_EQ(date.GetYear(), -1);
  EXPECT_EQ(date.SetDate(2024, 2, 29), 0);
  // 31 days of January plus 29 gives day 60.
  EXPECT_EQ(date.GetDayOfYear(), 60);
  date.SetStatus(COleDateTime::null);
  EXPECT_EQ(date.GetDay(), -1);
  EXPECT_EQ(date.Format("%d/%m/%Y"), "");
}

TEST(OleDateTime, FormatsTheSystemsForms) {
  const COleDateTime date(2026, 12, 5, 14, 7, 9);
  EXPECT_EQ(date.Format("%A, %B %d, %Y"), "Saturday, December 05, 2026");
  EXPECT_EQ(date.Format("%d/%m/%Y"), "05/12/2026");
  EXPECT_EQ(date.Format("%#d/%#m/%Y %H:%M:%S %I%p %a %b %j %w %y %% %q"),
            "5/12/2026 14:07:09 02PM Sat Dec 339 6 26 % %q");
  EXPECT_EQ(COleDateTime(1899, 12, 30, 0, 0, 0).Format("%A"), "Saturday");
  // 1e9 is outside the range, so Format reports it as invalid.
  EXPECT_EQ(COleDateTime(1e9).Format("%Y"), "Invalid DateTime");
}

TEST(OleDateTime, TimeRoundsToTheSecondAndComparesByTime) {
  // One half-second short of midnight rounds into the next day.
  const COleDateTime late(1.0 - 0.4 / 86400);
  EXPECT_EQ(late.GetDay(), 31);
  EXPECT_EQ(late.GetHour(), 0);
  // Before the epoch the day count does not grow with time, the comparison does.
  const COleDateTime morning(1899, 12, 29, 6, 0, 0), midnight(1899, 12, 29, 0, 0, 0);
  EXPECT_LT(static_cast<DATE>(morning), static_cast<DATE>(midnight));
  EXPECT_LT(midnight, morning);
  EXPECT_EQ(COleDateTime::From_Seconds(morning.Get_Seconds()), morning);
  // 1:02:03 is 3600 + 120 + 3 = 3723 seconds after midnight.
  EXPECT_EQ(COleDateTime(2020, 5, 17, 1, 2, 3).Get_Seconds(), COleDateTime(2020, 5, 17, 0, 0, 0).Get_Seconds() + 3723);
}

TEST(OleDateTime, LocalTimeOfAMoment) {
  const time_t moment = 1700000000;
  struct tm local {};
  // Compares with localtime_r so the test holds in any time zone.
  localtime_r(&moment, &local);
  const COleDateTime date(moment);
  EXPECT_EQ(date.GetYear(), local.tm_year + 1900);
  EXPECT_EQ(date.GetMonth(), local.tm_mon + 1);
  EXPECT_EQ(date.GetDay(), local.tm_mday);
  EXPECT_EQ(date.GetHour(), local.tm_hour);
  EXPECT_EQ(date.GetMinute(), local.tm_min);
  EXPECT_EQ(COleDateTime::GetCurrentTime().GetStatus(), COleDateTime::valid);
}

TEST(Strings1252, CaseAndLetters) {
  // Bytes outside the mapped ranges, such as 0xD7, stay unchanged.
  EXPECT_EQ(base::Lower_1252("AbC\xC9\xD7\xDE\x8A\x9F"), "abc\xE9\xD7\xFE\x9A\xFF");
  EXPECT_TRUE(base::Is_Alnum_1252('z'));
  EXPECT_TRUE(base::Is_Alnum_1252('7'));
  EXPECT_TRUE(base::Is_Alnum_1252('\xE9'));
  EXPECT_FALSE(base::Is_Alnum_1252('\xD7'));
  EXPECT_FALSE(base::Is_Alnum_1252('_'));
  EXPECT_FALSE(base::Is_Alnum_1252(' '));
}

}  // namespace
