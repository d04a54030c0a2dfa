// What the month calendar and the date edit work out without a widget: the
// calendar's date with its month layout in a 7 by 8 grid, its current cell,
// its date steps, keys and clicks; the date edit's input mask; and where the
// drop-down calendar opens. Tested without a display.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

#include <functional>
#include <string>

#include "platform/DateTime.h"

// Column 0-6 and row 0-7: row 0 lies under the title, row 1 holds the
// weekday names, rows 2-7 the days.
struct TGridCell {
  int Col = 0;
  int Row = 0;
  bool operator==(const TGridCell&) const = default;
};

enum class TCalendarKey { Left, Right, Up, Down, PageUp, PageDown, Home, End };

// Sunday 1 ... Saturday 7.
int DayOfWeek(TDateTime date);

class TCalendarGrid {
 public:
  static constexpr int kColCount = 7;
  static constexpr int kRowCount = 8;
  static constexpr int kFirstDayRow = 2;

  // Starts on today, without a change.
  TCalendarGrid();

  // Fired after every change of the date and for a click; Updated after
  // every layout of the month (the title and the painting follow it).
  std::function<void()> OnChange;
  std::function<void()> OnClick;
  std::function<void()> OnUpdated;

  TDateTime CalendarDate() const { return date_; }
  // 0 sets today.
  void SetCalendarDate(TDateTime value);
  int Year() const;
  int Month() const;
  int Day() const;
  // Values of 0 or less, and a month above 12 or a day beyond the month, are
  // ignored, as is the current value. A date that does not exist (month 4
  // on the 31st) raises EConvertError and keeps the date.
  void SetYear(int value) { SetDatePart(1, value); }
  void SetMonth(int value) { SetDatePart(2, value); }
  void SetDay(int value) { SetDatePart(3, value); }
  int DaysThisMonth() const;

  // The steps do nothing while ReadOnly. A month step keeps the day, or the
  // new month's last day when that is smaller; a year step turns 29 February
  // into the 28th first.
  void PrevMonth() { MonthStep(-1); }
  void NextMonth() { MonthStep(1); }
  void PrevYear() { YearStep(-1); }
  void NextYear() { YearStep(1); }

  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool value) { readOnly_ = value; }
  // 0: weeks start on Monday, 1 on Tuesday, ... 6 on Sunday.
  int StartOfWeek() const { return startOfWeek_; }
  void SetStartOfWeek(int value);

  // Day D of the month sits at column (D - offset) mod 7, row (D - offset)
  // div 7 + 2.
  int MonthOffset() const { return monthOffset_; }
  // The day a cell shows, 0 for none.
  int DayAt(TGridCell cell) const;
  // The weekday (Sunday 1 ... Saturday 7) whose name heads a column.
  int WeekdayOfColumn(int col) const;
  TGridCell CurrentCell() const { return current_; }
  // A cell can become current when it shows a day and, outside the layout of
  // the month, when the calendar is not read-only.
  bool SelectCell(TGridCell cell) const;

  // A key the calendar handles itself (with Ctrl as the only shift key for
  // CtrlOnly), else the grid's own move of the current cell; true when the
  // key was used.
  bool KeyDown(TCalendarKey key, bool ctrlOnly);
  // The mouse went down on a cell: it becomes current when it can.
  void MouseDown(TGridCell cell);
  // A click: OnClick, then the day of the current cell, then a change when
  // the current cell stayed where it was.
  void Click();

  void UpdateCalendar();

 private:
  void SetDate(TDateTime value);
  void SetDatePart(int part, int value);
  void MonthStep(int delta);
  void YearStep(int delta);
  void Change();
  // The grid moves the current cell to Cell, when it may, and clicks.
  void MoveTo(TGridCell cell);

  TDateTime date_ = 0;
  int monthOffset_ = 0;
  bool readOnly_ = false;
  int startOfWeek_ = 0;
  bool updating_ = false;
  TGridCell current_;
};

// The date edit's mask for a short date format: day, month and a two- or
// four-digit year with the separator, in this order and in any letter case,
// give "!99" + S + "99" + S + Y + ";1; " (Y "9999" when the format holds a
// lower-case "yyyy", else "99"); any other format gives no mask.
std::string DateEditMask(const std::string& shortDateFormat, char separator);

// Where the drop-down calendar's window goes: below the edit (above it when
// it would leave the screen at the bottom), right-aligned under an edit
// wider than the calendar, kept inside the screen's left and right edges,
// one pixel left of that. EditOrigin is the edit's top-left corner on the
// screen.
QPoint DropDownPosition(QPoint editOrigin, QSize editSize, QSize calendarSize, const QRect& screen);
