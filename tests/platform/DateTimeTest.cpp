// The short date format taken from the locale's notation, and dates written
// in it.
#include "platform/DateTime.h"

#include <gtest/gtest.h>

namespace {

// Each strftime conversion maps to one format piece: %d to dd, %e to d, %m to mm, %Y to yyyy and
// %y to yy. %D and %F expand to whole dates, %% gives a plain %, and %A, which has no piece, is
// dropped but leaves its space.
TEST(DateTime, ShortDateFormatFromTheLocaleNotation) {
  const struct {
    const char* strftime;
    const char* format;
  } cases[] = {
      {"%d.%m.%Y", "dd.mm.yyyy"}, {"%m/%d/%y", "mm/dd/yy"}, {"%Y-%m-%d", "yyyy-mm-dd"},
      {"%e/%m/%Y", "d/mm/yyyy"},  {"%D", "mm/dd/yy"},       {"%F", "yyyy-mm-dd"},
      {"%d.%m.%Y%%", "dd.mm.yyyy%"}, {"%A %d", " dd"},      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ShortDateFormatOf(c.strftime), c.format) << c.strftime;
}

TEST(DateTime, DatesWrittenInAFormat) {
  // In 5 March 2024 both day and month are one digit, so single d and m print 5 and 3 while
  // doubled ones pad to 05 and 03.
  const TDateTime date = EncodeDate(2024, 3, 5);
  const struct {
    const char* format;
    const char* text;
  } cases[] = {
      {"dd.mm.yyyy", "05.03.2024"}, {"d/m/yy", "5/3/24"}, {"mm/dd/yy", "03/05/24"},
      {"yyyy-mm-dd", "2024-03-05"}, {"DD.MM.YYYY", "05.03.2024"}, {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatShortDate(c.format, date), c.text) << c.format;
  EXPECT_EQ(FormatShortDate("dd.mm.yyyy", EncodeDate(1999, 12, 31)), "31.12.1999");
  // yy keeps the leading zero of the two-digit year, so 2007 gives 07 and not 7.
  EXPECT_EQ(FormatShortDate("yy", EncodeDate(2007, 1, 1)), "07");
}

TEST(DateTime, TodayHasNoTimeOfDayAndRoundTripsThroughText) {
  const TDateTime today = Today();
  // A whole day number survives the cast to long long and back unchanged.
  EXPECT_EQ(today, static_cast<double>(static_cast<long long>(today)));
  EXPECT_EQ(StrToDate(FormatShortDate(ShortDateFormat(), today)), today);
}

}  // namespace
