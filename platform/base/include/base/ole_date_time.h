#pragma once
// The platform's automation date-time: a floating count of days from 30 December 1899
// 00:00:00, the fraction being the time of day, with a status telling whether the value is
// valid, invalid or null. Times are the wall-clock time of the local time zone; there is no
// zone in the value. Before 30 December 1899 the whole part counts days backwards while the
// fraction still counts the time forwards (-1.25 is 29 December 1899 06:00).
// Valid values lie between 1 January 100 and 31 December 9999.

#include <cstdint>
#include <ctime>
#include <string>

using DATE = double;

class COleDateTime {
 public:
  enum DateTimeStatus { valid = 0, invalid = 1, null = 2 };

  // 0.0 (30 December 1899, midnight), valid.
  COleDateTime() = default;
  // Valid when the value lies within the range, else invalid.
  COleDateTime(DATE value);  // NOLINT: converts like the platform's type
  // Valid when every field is in range (seconds 0 to 59), else invalid.
  COleDateTime(int year, int month, int day, int hour, int minute, int second);
  // The local wall-clock time of a moment.
  explicit COleDateTime(time_t moment);

  // Now, local time, to the second.
  static COleDateTime GetCurrentTime();

  DateTimeStatus GetStatus() const { return status_; }
  void SetStatus(DateTimeStatus status) { status_ = status; }
  // The day count, whatever the status.
  operator DATE() const { return value_; }  // NOLINT
  COleDateTime& operator=(DATE value);

  // Both return 0 and make the value valid on success; 1 and status invalid otherwise.
  int SetDateTime(int year, int month, int day, int hour, int minute, int second);
  int SetDate(int year, int month, int day);

  // Calendar fields of a valid value (the time rounded to the nearest second); -1 otherwise.
  int GetYear() const;
  int GetMonth() const;      // 1 to 12
  int GetDay() const;        // 1 to 31
  int GetHour() const;       // 0 to 23
  int GetMinute() const;     // 0 to 59
  int GetSecond() const;     // 0 to 59
  int GetDayOfWeek() const;  // 1 = Sunday to 7 = Saturday
  int GetDayOfYear() const;  // 1 = 1 January

  // Seconds from 30 December 1899 00:00:00 of a valid value, increasing with time also before
  // that day (unlike the day count itself); 0 for a value that is not valid.
  int64_t Get_Seconds() const;
  // The valid value that many seconds from 30 December 1899 00:00:00 (invalid out of range).
  static COleDateTime From_Seconds(int64_t seconds);

  // strftime-style formatting with English names: %a %A %b %B %d %H %I %j %m %M %p %S %w %y %Y
  // %% (a '#' after '%' drops leading zeros, as in "%#d"); other characters are copied.
  // A null value formats as the empty string, an invalid one as "Invalid DateTime".
  std::string Format(const char* format) const;

  // Comparisons of valid values follow time; values of other statuses compare by day count.
  bool operator==(const COleDateTime& other) const;
  bool operator!=(const COleDateTime& other) const { return !(*this == other); }
  bool operator<(const COleDateTime& other) const;
  bool operator>(const COleDateTime& other) const { return other < *this; }
  bool operator<=(const COleDateTime& other) const { return !(other < *this); }
  bool operator>=(const COleDateTime& other) const { return !(*this < other); }

 private:
  struct Fields {
    int year, month, day, hour, minute, second, day_of_week, day_of_year;
  };
  bool Get_Fields(Fields& fields) const;

  DATE value_ = 0.0;
  DateTimeStatus status_ = valid;
};
