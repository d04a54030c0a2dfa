// Date values as the class library knew them: days since 30 December 1899
// in a double, with the locale's short date format for text conversion.
#pragma once

#include <cstdint>
#include <string>

using TDateTime = double;

// Raises EConvertError for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
void DecodeDate(TDateTime date, int& year, int& month, int& day);

// The separator of the locale's short date format ("%d.%m.%Y" gives '.');
// "/" when the locale has none.
char DateSeparator();

// The locale's short date format in the class library's notation: "d" and
// "dd" for the day, "m" and "mm" for the month, "yy" and "yyyy" for the
// year, anything else as it stands ("%d.%m.%Y" gives "dd.mm.yyyy").
std::string ShortDateFormat();
std::string ShortDateFormatOf(const std::string& strftimeFormat);
// Date as text in Format, written in that notation.
std::string FormatShortDate(const std::string& format, TDateTime date);
// Date in the short date format.
std::string DateToStr(TDateTime date);
// The current local date, without a time of day.
TDateTime Today();

// Reads a date in the short date format; raises EConvertError when the text
// is not one. A two-digit year falls into the century of the current year.
TDateTime StrToDate(const std::string& text);
