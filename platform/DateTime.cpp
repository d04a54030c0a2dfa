// Date arithmetic on the proleptic Gregorian calendar and the locale's short
// date format, standing in for the class library's date routines.
#include "platform/DateTime.h"

#include <langinfo.h>

#include <cctype>
#include <clocale>
#include <ctime>

#include "base/Exceptions.h"

namespace {

// Days from 0001-01-01 to the given date (civil-from-days inverse).
int64_t DaysFromCivil(int64_t y, int64_t m, int64_t d) {
  // Counts years from March, so that January and February belong to the year before and a leap day
  // falls at the end of its year: with m of 1 or 2, y drops by one.
  y -= m <= 2;
  // Splits the days into 400-year eras of 146097 days; subtracting 399 first makes the division
  // round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from March 1: March 1 gives 0, and January 1 gives (153 * 10 + 2) / 5
  // = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;  // days since 1970-01-01
}

// The day count of 1899-12-30, subtracted so that results count days from that date:
// EncodeDate(1899, 12, 30) gives 0 and 1900-01-01 gives 2.
const int64_t kEpochOffset = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int MonthDays(int y, int m) {
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return kDays[m - 1] + (m == 2 && IsLeap(y) ? 1 : 0);
}

std::string LocaleDateFormat() {
  // Read once, on the first call, which also sets the process's LC_TIME locale from the
  // environment; a null format becomes an empty string, so DateSeparator falls back to '/' and
  // ShortDateOrder to "MDY".
  static const std::string format = [] {
    std::setlocale(LC_TIME, "");
    const char* f = nl_langinfo(D_FMT);
    return std::string(f ? f : "");
  }();
  return format;
}

}  // namespace

TDateTime EncodeDate(int year, int month, int day) {
  // Checked before any arithmetic, so only years 1 to 9999 are encoded; the 29th of February
  // passes only in a leap year, and 1900 is not one.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > MonthDays(year, month))
    throw EConvertError("Invalid argument to date encode");
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochOffset);
}

void DecodeDate(TDateTime date, int& year, int& month, int& day) {
  // Truncation moves toward zero, so a negative fraction is first taken nearly one lower: -0.5
  // decodes as day -1, not day 0. The offsets then count days from the March-based origin that
  // DaysFromCivil uses.
  int64_t z = static_cast<int64_t>(date >= 0 ? date : date - 0.9999999) +
              kEpochOffset + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Month index from March: 0 is March and 11 is February, which is why months below 3 add one to
  // the year.
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

char DateSeparator() {
  // The first character that is neither '%' nor a letter or digit.
  for (const char c : LocaleDateFormat())
    if (c != '%' && !std::isalnum(static_cast<unsigned char>(c))) return c;
  return '/';
}

namespace {

// The field order of the locale's short date format ("%d.%m.%Y" gives
// "DMY"); "MDY" when the locale has none.
std::string ShortDateOrder() {
  std::string order;
  const std::string f = LocaleDateFormat();
  // The bound leaves a character after each '%'; conversions other than these five add nothing,
  // and unless exactly three fields are found the order is "MDY".
  for (size_t i = 0; i + 1 < f.size(); ++i) {
    if (f[i] != '%') continue;
    const char c = f[++i];
    if (c == 'd' || c == 'e') order += 'D';
    else if (c == 'm') order += 'M';
    else if (c == 'y' || c == 'Y') order += 'Y';
  }
  return order.size() == 3 ? order : "MDY";
}

}  // namespace

std::string ShortDateFormatOf(const std::string& strftimeFormat) {
  std::string format;
  for (size_t i = 0; i < strftimeFormat.size(); ++i) {
    // A '%' at the very end is copied as it stands.
    if (strftimeFormat[i] != '%' || i + 1 == strftimeFormat.size()) {
      format += strftimeFormat[i];
      continue;
    }
    switch (strftimeFormat[++i]) {
      case 'd': format += "dd"; break;
      case 'e': format += "d"; break;
      case 'm': format += "mm"; break;
      case 'y': format += "yy"; break;
      case 'Y': format += "yyyy"; break;
      case 'D': format += "mm/dd/yy"; break;
      case 'F': format += "yyyy-mm-dd"; break;
      case '%': format += '%'; break;
      default: break;  // no date field of the short format
    }
  }
  return format;
}

std::string ShortDateFormat() { return ShortDateFormatOf(LocaleDateFormat()); }

std::string FormatShortDate(const std::string& format, TDateTime date) {
  int year = 0, month = 0, day = 0;
  DecodeDate(date, year, month, day);
  // Zero-pads to Width; a wider value is kept whole.
  auto number = [](int value, int width) {
    std::string digits = std::to_string(value);
    return digits.size() < static_cast<size_t>(width) ? std::string(width - digits.size(), '0') + digits
                                                       : digits;
  };
  std::string text;
  for (size_t i = 0; i < format.size();) {
    const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(format[i])));
    // Run counts the letter's repeats regardless of case: "dd" is one run of 2 and "yyyy" one run
    // of 4.
    size_t run = 1;
    while (i + run < format.size() &&
           std::tolower(static_cast<unsigned char>(format[i + run])) == c && c != ' ')
      ++run;
    if (c == 'd') {
      text += number(day, run >= 2 ? 2 : 1);
    } else if (c == 'm') {
      text += number(month, run >= 2 ? 2 : 1);
    } else if (c == 'y') {
      // Three or more y's give four digits; "y" or "yy" gives two: year 2005 as "yy" is "05".
      text += run >= 3 ? number(year, 4) : number(year % 100, 2);
    } else {
      text += format.substr(i, run);
    }
    i += run;
  }
  return text;
}

std::string DateToStr(TDateTime date) { return FormatShortDate(ShortDateFormat(), date); }

TDateTime Today() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

TDateTime StrToDate(const std::string& text) {
  const char sep = DateSeparator();
  int parts[3] = {0, 0, 0};
  int digits[3] = {0, 0, 0};
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  for (int k = 0; k < 3; ++k) {
    while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // Digits past the fifth are counted but not added, so the value cannot overflow an int.
      if (digits[k] < 5) parts[k] = parts[k] * 10 + (text[i] - '0');
      ++digits[k];
      ++i;
    }
    if (digits[k] == 0) throw EConvertError("'" + text + "' is not a valid date");
    if (k < 2) {
      if (i >= text.size() || text[i] != sep)
        throw EConvertError("'" + text + "' is not a valid date");
      ++i;
    }
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) throw EConvertError("'" + text + "' is not a valid date");
  const std::string order = ShortDateOrder();
  int y = 0, m = 0, d = 0, yearDigits = 0;
  for (int k = 0; k < 3; ++k) {
    // Fields map by the locale's order: with "DMY", "5.3.24" gives d 5, m 3 and y 24.
    if (order[k] == 'Y') y = parts[k], yearDigits = digits[k];
    else if (order[k] == 'M') m = parts[k];
    else d = parts[k];
  }
  // A one- or two-digit year takes the century of the current year: "24" becomes 2024 in any year
  // of the 2000s. A three-digit year stays as written.
  if (yearDigits <= 2) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    y += (local.tm_year + 1900) / 100 * 100;
  }
  return EncodeDate(y, m, d);
}
