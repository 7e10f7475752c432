/*
 * Implements a date-time held as a day count from 30 December 1899, with the whole part counting
 * days and the fraction the time of day, plus a valid, invalid or null status. Fields are
 * converted to and from seconds relative to that epoch through day arithmetic on 1970-based day
 * numbers. The getters, Format and the comparisons all go through Get_Seconds, so their results
 * are rounded to the whole second. Before the epoch the whole part counts backward while the
 * fraction still counts forward, so -1.25 is 29 December at 06:00.
 */
#include "base/ole_date_time.h"

#include <cmath>

namespace {

constexpr int64_t kSecondsPerDay = 86400;
constexpr double kLowest = -657435.0;   // 31 December 99: everything above it is in range
constexpr double kHighest = 2958466.0;  // 1 January 10000: everything below it is in range

constexpr const char* kDayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};

// Days from 1 January 1970 of a proleptic Gregorian date, and back.
constexpr int64_t Days_From_Civil(int64_t year, int month, int day) {
  // Counting years from March puts the leap day at the end of the year, so January and February
  // belong to the previous year.
  year -= month <= 2;
  // Floor division for negative years, so each 400-year era starts on 1 March of a multiple of
  // 400.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t year_of_era = year - era * 400;
  // (153 * m + 2) / 5 gives the days before month m counted from March: m = 0 gives 0, m = 1
  // (April) gives 31.
  const int64_t day_of_year = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const int64_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  // 719468 is the day count from 1 March of year 0 to 1 January 1970, so 1970-01-01 maps to 0.
  return era * 146097 + day_of_era - 719468;
}

void Civil_From_Days(int64_t days, int& year, int& month, int& day) {
  days += 719468;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t day_of_era = days - era * 146097;
  const int64_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  const int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const int64_t shifted_month = (5 * day_of_year + 2) / 153;
  day = static_cast<int>(day_of_year - (153 * shifted_month + 2) / 5 + 1);
  month = static_cast<int>(shifted_month < 10 ? shifted_month + 3 : shifted_month - 9);
  year = static_cast<int>(year_of_era + era * 400 + (month <= 2));
}

// Works out to -25569, the day number of 30 December 1899 counted from 1970.
constexpr int64_t kEpoch = Days_From_Civil(1899, 12, 30);

bool Is_Leap(int year) {
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int Days_In_Month(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && Is_Leap(year) ? 29 : kDays[month - 1];
}

bool In_Range(DATE value) {
  return value > kLowest && value < kHighest;
}

DATE Value_From_Seconds(int64_t seconds) {
  // Floor division, so a second before midnight lands on the previous day: -1 second gives day -1,
  // not 0.
  const int64_t days = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
  const double time = static_cast<double>(seconds - days * kSecondsPerDay) / kSecondsPerDay;
  // The fraction is the forward time within the day, so before the epoch it is subtracted: 29
  // December 1899 at 06:00 is -64800 seconds, day -1 and time 0.25, giving -1.25.
  return days >= 0 ? static_cast<double>(days) + time : static_cast<double>(days) - time;
}

void Append_Number(std::string& out, int value, int width, bool pad) {
  std::string digits = std::to_string(value);
  if (pad && static_cast<int>(digits.size()) < width) digits.insert(0, width - digits.size(), '0');
  out += digits;
}

}  // namespace

COleDateTime::COleDateTime(DATE value) : value_(value), status_(In_Range(value) ? valid : invalid) {}

COleDateTime::COleDateTime(int year, int month, int day, int hour, int minute, int second) {
  SetDateTime(year, month, day, hour, minute, second);
}

COleDateTime::COleDateTime(time_t moment) {
  struct tm local {};
  if (localtime_r(&moment, &local) == nullptr) {
    status_ = invalid;
    return;
  }
  // A leap second of 60 is clamped to 59, since SetDateTime rejects seconds above 59.
  SetDateTime(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
              local.tm_sec > 59 ? 59 : local.tm_sec);
}

COleDateTime COleDateTime::GetCurrentTime() {
  return COleDateTime(time(nullptr));
}

COleDateTime& COleDateTime::operator=(DATE value) {
  value_ = value;
  status_ = In_Range(value) ? valid : invalid;
  return *this;
}

int COleDateTime::SetDateTime(int year, int month, int day, int hour, int minute, int second) {
  if (year < 100 || year > 9999 || month < 1 || month > 12 || day < 1 || day > Days_In_Month(year, month) || hour < 0 ||
      hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59) {
    // A rejected set zeroes the value and returns 1; success returns 0.
    value_ = 0.0;
    status_ = invalid;
    return 1;
  }
  const int64_t days = Days_From_Civil(year, month, day) - kEpoch;
  value_ = Value_From_Seconds(days * kSecondsPerDay + hour * 3600 + minute * 60 + second);
  status_ = valid;
  return 0;
}

int COleDateTime::SetDate(int year, int month, int day) {
  return SetDateTime(year, month, day, 0, 0, 0);
}

int64_t COleDateTime::Get_Seconds() const {
  if (status_ != valid || !In_Range(value_)) return 0;
  const double whole = std::trunc(value_);
  // The fraction's magnitude is the time of day on either side of the epoch, rounded to the
  // nearest second. For example, -1.25 gives -86400 + 21600 = -64800, and 1 - 0.4/86400 rounds up
  // to 86400, the next day.
  const auto time = static_cast<int64_t>(std::llround(std::fabs(value_ - whole) * kSecondsPerDay));
  return static_cast<int64_t>(whole) * kSecondsPerDay + time;
}

COleDateTime COleDateTime::From_Seconds(int64_t seconds) {
  return COleDateTime(Value_From_Seconds(seconds));
}

bool COleDateTime::Get_Fields(Fields& fields) const {
  if (status_ != valid || !In_Range(value_)) return false;
  const int64_t seconds = Get_Seconds();
  const int64_t days = seconds >= 0 ? seconds / kSecondsPerDay : -((-seconds + kSecondsPerDay - 1) / kSecondsPerDay);
  const int64_t time = seconds - days * kSecondsPerDay;
  // Adding kEpoch turns the count from 1899 back into a 1970-based day number.
  Civil_From_Days(days + kEpoch, fields.year, fields.month, fields.day);
  fields.hour = static_cast<int>(time / 3600);
  fields.minute = static_cast<int>(time / 60 % 60);
  fields.second = static_cast<int>(time % 60);
  // 1 January 1970 was a Thursday (day 5 counted from Sunday = 1).
  const int64_t since_1970 = days + kEpoch;
  // The added 7 lifts a negative remainder before the shift of 4: 30 December 1899 is day -25569,
  // remainder -5, giving (-5 + 11) % 7 + 1 = 7, Saturday.
  fields.day_of_week = static_cast<int>(((since_1970 % 7) + 7 + 4) % 7) + 1;
  fields.day_of_year = static_cast<int>(since_1970 - Days_From_Civil(fields.year, 1, 1)) + 1;
  return true;
}

// Each getter returns -1 for a null, invalid or out-of-range date.
int COleDateTime::GetYear() const {
  Fields f;
  return Get_Fields(f) ? f.year : -1;
}
int COleDateTime::GetMonth() const {
  Fields f;
  return Get_Fields(f) ? f.month : -1;
}
int COleDateTime::GetDay() const {
  Fields f;
  return Get_Fields(f) ? f.day : -1;
}
int COleDateTime::GetHour() const {
  Fields f;
  return Get_Fields(f) ? f.hour : -1;
}
int COleDateTime::GetMinute() const {
  Fields f;
  return Get_Fields(f) ? f.minute : -1;
}
int COleDateTime::GetSecond() const {
  Fields f;
  return Get_Fields(f) ? f.second : -1;
}
int COleDateTime::GetDayOfWeek() const {
  Fields f;
  return Get_Fields(f) ? f.day_of_week : -1;
}
int COleDateTime::GetDayOfYear() const {
  Fields f;
  return Get_Fields(f) ? f.day_of_year : -1;
}

std::string COleDateTime::Format(const char* format) const {
  // Null formats as an empty string, invalid or out-of-range as "Invalid DateTime".
  if (status_ == null) return "";
  Fields f;
  if (!Get_Fields(f)) return "Invalid DateTime";
  std::string out;
  for (const char* p = format ? format : ""; *p; ++p) {
    if (*p != '%' || p[1] == '\0') {
      out += *p;
      continue;
    }
    ++p;
    bool pad = true;
    // '#' drops zero padding; a '#' at the very end falls through to the default case and prints
    // "%#".
    if (*p == '#' && p[1] != '\0') {
      pad = false;
      ++p;
    }
    switch (*p) {
      case 'a':
        out.append(kDayNames[f.day_of_week - 1], 3);
        break;
      case 'A':
        out += kDayNames[f.day_of_week - 1];
        break;
      case 'b':
        out.append(kMonthNames[f.month - 1], 3);
        break;
      case 'B':
        out += kMonthNames[f.month - 1];
        break;
      case 'd':
        Append_Number(out, f.day, 2, pad);
        break;
      case 'H':
        Append_Number(out, f.hour, 2, pad);
        break;
      case 'I':
        Append_Number(out, f.hour % 12 == 0 ? 12 : f.hour % 12, 2, pad);
        break;
      case 'j':
        Append_Number(out, f.day_of_year, 3, pad);
        break;
      case 'm':
        Append_Number(out, f.month, 2, pad);
        break;
      case 'M':
        Append_Number(out, f.minute, 2, pad);
        break;
      case 'p':
        out += f.hour < 12 ? "AM" : "PM";
        break;
      case 'S':
        Append_Number(out, f.second, 2, pad);
        break;
      case 'w':
        Append_Number(out, f.day_of_week - 1, 1, pad);
        break;
      case 'y':
        Append_Number(out, f.year % 100, 2, pad);
        break;
      case 'Y':
        Append_Number(out, f.year, 4, false);
        break;
      case '%':
        out += '%';
        break;
      // Unknown specifiers are copied with their percent sign: %q gives "%q".
      default:
        out += '%';
        out += *p;
    }
  }
  return out;
}

bool COleDateTime::operator==(const COleDateTime& other) const {
  // Different statuses are never equal. Valid dates compare by whole seconds, so values under half
  // a second apart can be equal, and two null dates are always equal.
  if (status_ != other.status_) return false;
  if (status_ == valid) return Get_Seconds() == other.Get_Seconds();
  return status_ == null || value_ == other.value_;
}

bool COleDateTime::operator<(const COleDateTime& other) const {
  // When both are valid the order uses seconds, because before the epoch the raw value runs
  // backward within a day; otherwise the raw values are compared.
  if (status_ == valid && other.status_ == valid) return Get_Seconds() < other.Get_Seconds();
  return value_ < other.value_;
}
