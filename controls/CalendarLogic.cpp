// The calendar's month layout, steps, keys and clicks; the date mask and the
// drop-down position.
#include "controls/CalendarLogic.h"

#include <cmath>

#include "base/AsciiCase.h"
#include "support/ExTools.h"

// Returns 1 to 7 with Sunday as 1: day 0 gives (0+6)%7+1 = 7, Saturday. floor drops the time of
// day. The second modulo keeps negative dates in range: day -7 gives -1%7 = -1, then (-1+7)%7+1 =
// 7.
int DayOfWeek(TDateTime date) {
  // Day 0, 30 December 1899, was a Saturday.
  const auto days = static_cast<long long>(std::floor(date));
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

TCalendarGrid::TCalendarGrid() : date_(Today()) { UpdateCalendar(); }

int TCalendarGrid::Year() const { return YearOfDate(date_); }
int TCalendarGrid::Month() const { return MonthOfDate(date_); }
int TCalendarGrid::Day() const { return DayOfDate(date_); }

int TCalendarGrid::DaysThisMonth() const { return DaysPerMonth(Year(), Month()); }

// A date of 0 means today.
void TCalendarGrid::SetCalendarDate(TDateTime value) { SetDate(value == 0 ? Today() : value); }

void TCalendarGrid::SetDate(TDateTime value) {
  date_ = value;
  UpdateCalendar();
  Change();
}

// Part 1 is the year, 2 the month, any other the day. Values of zero or less, unchanged values,
// months above 12 and days beyond the current month's length are ignored.
void TCalendarGrid::SetDatePart(int part, int value) {
  if (value <= 0) return;
  int year = 0, month = 0, day = 0;
  DecodeDate(date_, year, month, day);
  int& field = part == 1 ? year : part == 2 ? month : day;
  if (value == field || (part == 2 && value > 12) || (part == 3 && value > DaysThisMonth())) return;
  field = value;
  date_ = EncodeDate(year, month, day);
  UpdateCalendar();
  Change();
}

// Only the sign of delta counts, and 0 steps forward. The day is kept where it fits: from 31 March
// back, the first minus one is in February, and the day becomes 28 (29 in a leap year).
void TCalendarGrid::MonthStep(int delta) {
  if (readOnly_) return;
  const int day = Day();
  // From the first day one day back, or from the last day one day on.
  const TDateTime inMonth = delta < 0 ? EncodeDate(Year(), Month(), 1) - 1
                                      : EncodeDate(Year(), Month(), DaysThisMonth()) + 1;
  const int year = YearOfDate(inMonth);
  const int month = MonthOfDate(inMonth);
  SetDate(EncodeDate(year, month, std::min(day, DaysPerMonth(year, month))));
}

void TCalendarGrid::YearStep(int delta) {
  if (readOnly_) return;
  // 29 February goes to 28 first, so the new year never gets a day it lacks.
  if (Month() == 2 && Day() == 29) SetDay(28);
  SetYear(Year() + delta);
}

void TCalendarGrid::SetStartOfWeek(int value) {
  if (value == startOfWeek_ || value < 0 || value > 6) return;
  startOfWeek_ = value;
  UpdateCalendar();
}

void TCalendarGrid::Change() {
  if (OnChange) OnChange();
}

int TCalendarGrid::DayAt(TGridCell cell) const {
  if (cell.Row < kFirstDayRow || cell.Row >= kRowCount || cell.Col < 0 || cell.Col >= kColCount) return 0;
  // Cells of the neighbouring months, header rows and cells outside the grid give 0. With
  // monthOffset_ -2, the first day row holds day 1 in column 3, and columns 0 to 2 give 0.
  const int day = cell.Col + monthOffset_ + (cell.Row - kFirstDayRow) * kColCount;
  return day >= 1 && day <= DaysThisMonth() ? day : 0;
}

// Uses DayOfWeek's numbering: start 0 makes column 0 day 2, Monday.
int TCalendarGrid::WeekdayOfColumn(int col) const { return (startOfWeek_ + col + 1) % 7 + 1; }

// While laying out, cells are selectable even when read-only.
bool TCalendarGrid::SelectCell(TGridCell cell) const { return DayAt(cell) != 0 && (updating_ || !readOnly_); }

void TCalendarGrid::UpdateCalendar() {
  updating_ = true;
  struct TUpdatingEnds {
    bool& updating;
    ~TUpdatingEnds() { updating = false; }
  } ends{updating_};
  const int firstDay = DayOfWeek(EncodeDate(Year(), Month(), 1));
  // Day 1 lands in column k-1, where k is (firstDay - startOfWeek_ + 6) % 7. When k is 0 that
  // column would be -1, so the offset becomes -5 and day 1 goes to column 6. Example: start 0 with
  // the 1st on a Sunday puts it in column 6.
  monthOffset_ = 2 - ((firstDay - startOfWeek_ + 6) % 7);
  if (monthOffset_ == 2) monthOffset_ = -5;
  // The offset is at most 1, so n is never negative. With offset -5, day 1 gives n 6 (column 6,
  // first day row) and day 2 gives n 7 (column 0, next row).
  const int n = Day() - monthOffset_;
  current_ = {n % kColCount, n / kColCount + kFirstDayRow};
  if (OnUpdated) OnUpdated();
}

bool TCalendarGrid::KeyDown(TCalendarKey key, bool ctrlOnly) {
  using K = TCalendarKey;
  // Ctrl with Up and Down changes the year; with Left and Right it changes the month. Every key is
  // reported as handled.
  if (ctrlOnly && (key == K::Left || key == K::Right || key == K::Up || key == K::Down)) {
    if (key == K::Left) PrevMonth();
    if (key == K::Right) NextMonth();
    if (key == K::Up) NextYear();
    if (key == K::Down) PrevYear();
    return true;
  }
  const int day = Day();
  switch (key) {
    case K::PageUp:
      PrevMonth();
      return true;
    case K::PageDown:
      NextMonth();
      return true;
    case K::Left:
      if (day == 1) {
        PrevMonth();
        SetDay(DaysThisMonth());
        return true;
      }
      // In column 0 the grid move would stop, so the day steps back into the previous row instead.
      // Column 6 does the same forward.
      if (current_.Col == 0) {
        SetDay(day - 1);
        return true;
      }
      break;
    case K::Right:
      if (day == DaysThisMonth()) {
        NextMonth();
        SetDay(1);
        return true;
      }
      if (current_.Col == kColCount - 1) {
        SetDay(day + 1);
        return true;
      }
      break;
    case K::Up:
      // In the first seven days Up goes to the last day of the previous month, not to the same
      // weekday.
      if (day <= 7) {
        PrevMonth();
        SetDay(DaysThisMonth());
        return true;
      }
      break;
    case K::Down:
      if (day + 7 > DaysThisMonth()) {
        NextMonth();
        SetDay(1);
        return true;
      }
      break;
    default:
      break;
  }
  // The grid's own move, within the day rows.
  TGridCell target = current_;
  switch (key) {
    case K::Left: target.Col = std::max(0, target.Col - 1); break;
    case K::Right: target.Col = std::min(kColCount - 1, target.Col + 1); break;
    case K::Up: target.Row = std::max(kFirstDayRow, target.Row - 1); break;
    case K::Down: target.Row = std::min(kRowCount - 1, target.Row + 1); break;
    case K::Home: target.Col = 0; break;
    case K::End: target.Col = kColCount - 1; break;
    default: break;
  }
  // MoveTo rejects cells outside the month. For example, Home in the first row may reach a day of
  // the previous month and do nothing.
  if (target != current_) MoveTo(target);
  return true;
}

void TCalendarGrid::MoveTo(TGridCell cell) {
  if (!SelectCell(cell)) return;
  current_ = cell;
  Click();
}

void TCalendarGrid::MouseDown(TGridCell cell) {
  // Only selects; the date changes on Click.
  if (SelectCell(cell)) current_ = cell;
}

void TCalendarGrid::Click() {
  const TGridCell remembered = current_;
  if (OnClick) OnClick();
  // OnClick may move current_; the day of whatever cell is then current is taken.
  if (const int day = DayAt(current_)) SetDay(day);
  if (current_ == remembered) Change();
}

std::string DateEditMask(const std::string& shortDateFormat, char separator) {
  const std::string s(1, separator);
  const std::string withYear = "dd" + s + "mm" + s + "yy";
  // Only day-month-year orders with a two- or four-letter year, compared without ASCII case, get a
  // mask; any other format gives "". Example: '.' and "dd.mm.yyyy" give "!99.99.9999;1; ".
  if (!ascii::Equal(shortDateFormat, withYear) && !ascii::Equal(shortDateFormat, withYear + "yy")) return "";
  const std::string year = shortDateFormat.find("yyyy") != std::string::npos ? "9999" : "99";
  return "!99" + s + "99" + s + year + ";1; ";
}

QPoint DropDownPosition(QPoint editOrigin, QSize editSize, QSize calendarSize, const QRect& screen) {
  // The calendar goes one pixel up into the edit's bottom row. It flips above when it would pass
  // the screen's bottom, and back below when above passes the top. A calendar narrower than the
  // edit lines up with the edit's right side. Example: edit (100,200) 80x20, calendar 200x150,
  // screen 1024x768 gives (99,219).
  const int below = editOrigin.y() + editSize.height() - 1;
  int y = below;
  if (y + calendarSize.height() > screen.bottom() + 1) y = editOrigin.y() - calendarSize.height() + 1;
  if (y < screen.top()) y = below;
  int x = editOrigin.x();
  if (calendarSize.width() < editSize.width()) x += editSize.width() - calendarSize.width();
  if (x + calendarSize.width() > screen.right() + 1) x = screen.right() + 1 - calendarSize.width() - 1;
  if (x < screen.left()) x = screen.left();
  return {x - 1, y};
}
