// The month calendar's layout, steps, keys and clicks; the date edit's mask,
// its drop-down position and its keys; and the edit unit's key tests.
#include "controls/DateEdit.h"

#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "controls/ExtEdit.h"
#include "controls/GridEditor.h"
#include "base/Exceptions.h"
#include "support/ExTools.h"

namespace {

// Year, month and day, brace-initialised in the test tables.
struct Ymd {
  int y, m, d;
};

TDateTime D(Ymd date) { return EncodeDate(date.y, date.m, date.d); }

// Formats dates as yyyy-mm-dd, so failure messages and comparisons do not depend on the locale.
std::string Text(TDateTime date) { return FormatShortDate("yyyy-mm-dd", date); }

// Cells are {column, row}, with row 1 the weekday names and row 2 the first week. Day one's column
// is its weekday counted from the start of week (0 Monday, 6 Sunday, 3 Thursday). So Sunday
// 2024-09-01 sits in column 6 from Monday and in column 0 from Sunday.
TEST(CalendarGrid, DayOneSitsUnderItsWeekday) {
  const struct {
    Ymd date;
    int startOfWeek;
    TGridCell dayOne;
  } cases[] = {
      {{2024, 9, 1}, 0, {6, 2}},   // a Sunday, weeks from Monday: the last column
      {{2024, 9, 1}, 6, {0, 2}},   // weeks from Sunday
      {{2024, 7, 1}, 0, {0, 2}},   // a Monday
      {{2024, 10, 1}, 0, {1, 2}},  // a Tuesday
      {{2024, 2, 1}, 0, {3, 2}},   // a Thursday
      {{2024, 2, 1}, 3, {0, 2}},   // weeks from Thursday
  };
  for (const auto& c : cases) {
    TCalendarGrid grid;
    grid.SetStartOfWeek(c.startOfWeek);
    grid.SetCalendarDate(D(c.date));
    const std::string name = Text(D(c.date)) + " from " + std::to_string(c.startOfWeek);
    EXPECT_EQ(grid.CurrentCell(), c.dayOne) << name;
    EXPECT_EQ(grid.DayAt(c.dayOne), 1) << name;
    EXPECT_EQ(grid.WeekdayOfColumn(c.dayOne.Col), DayOfWeek(D(c.date))) << name;
  }
  TCalendarGrid grid;
  // Monday 30 September 2024 falls in row 7, column 0, and the cell after it shows no day.
  // DayOfWeek counts Sunday as 1, so Saturday is 7 and Monday is 2.
  grid.SetCalendarDate(D({2024, 9, 30}));
  EXPECT_EQ(grid.CurrentCell(), (TGridCell{0, 7}));
  EXPECT_EQ(grid.DayAt({1, 7}), 0) << "past the month's last day";
  EXPECT_EQ(grid.DayAt({6, 1}), 0) << "the weekday row";
  EXPECT_EQ(grid.WeekdayOfColumn(0), 2) << "Monday";
  EXPECT_EQ(DayOfWeek(0), 7) << "30 December 1899 was a Saturday";
}

// Month and year steps keep the day, cut to the target month's length. 31 January steps to 29
// February in 2024 and to 28 February in 2023, and 29 February steps a year to 28 February.
TEST(CalendarGrid, StepsKeepTheDayWhereTheMonthHasIt) {
  enum Step { Prev, Next, PrevYear, NextYear };
  const struct {
    Ymd from;
    Step step;
    Ymd to;
  } cases[] = {
      {{2024, 1, 31}, Next, {2024, 2, 29}},     {{2023, 1, 31}, Next, {2023, 2, 28}},
      {{2024, 3, 31}, Prev, {2024, 2, 29}},     {{2024, 12, 15}, Next, {2025, 1, 15}},
      {{2024, 1, 10}, Prev, {2023, 12, 10}},    {{2024, 2, 29}, NextYear, {2025, 2, 28}},
      {{2024, 2, 29}, PrevYear, {2023, 2, 28}}, {{2024, 5, 5}, PrevYear, {2023, 5, 5}},
      {{2023, 2, 28}, NextYear, {2024, 2, 28}},
  };
  for (const auto& c : cases) {
    TCalendarGrid grid;
    grid.SetCalendarDate(D(c.from));
    bool changed = false;
    grid.OnChange = [&] { changed = true; };
    switch (c.step) {
      case Prev: grid.PrevMonth(); break;
      case Next: grid.NextMonth(); break;
      case PrevYear: grid.PrevYear(); break;
      case NextYear: grid.NextYear(); break;
    }
    EXPECT_EQ(Text(grid.CalendarDate()), Text(D(c.to))) << Text(D(c.from)) << " step " << c.step;
    EXPECT_TRUE(changed) << Text(D(c.from));
    EXPECT_EQ(grid.DayAt(grid.CurrentCell()), c.to.d) << Text(D(c.from));
  }
}

// Year 0, months -1 and 13 and day 32 are dropped without OnChange, as are values equal to the
// current ones. A valid month that cannot hold the day throws, and SetCalendarDate(0) means today.
TEST(CalendarGrid, DatePartsIgnoreValuesOutOfRange) {
  TCalendarGrid grid;
  grid.SetCalendarDate(D({2024, 1, 31}));
  int changes = 0;
  grid.OnChange = [&] { ++changes; };
  for (const auto& [part, value] : {std::pair{1, 0}, {2, -1}, {2, 13}, {3, 32}, {1, 2024}, {2, 1}, {3, 31}}) {
    if (part == 1) grid.SetYear(value);
    if (part == 2) grid.SetMonth(value);
    if (part == 3) grid.SetDay(value);
  }
  EXPECT_EQ(Text(grid.CalendarDate()), "2024-01-31");
  EXPECT_EQ(changes, 0);
  // April has no 31st: the conversion fails and the date stays.
  EXPECT_THROW(grid.SetMonth(4), EConvertError);
  EXPECT_EQ(Text(grid.CalendarDate()), "2024-01-31");
  grid.SetDay(5);
  EXPECT_EQ(Text(grid.CalendarDate()), "2024-01-05");
  grid.SetCalendarDate(0);
  EXPECT_EQ(grid.CalendarDate(), Today());
}

// Left and Right cross month ends a day at a time. Up from 5 June gives 31 May and Down from 25
// June gives 1 July, not a date seven days away. Home and End go to the row's Monday and Sunday.
// Ctrl with Left or Right steps a month, and Ctrl with Up or Down steps a year forward or back.
TEST(CalendarGrid, KeysMoveTheDayAcrossWeeksAndMonths) {
  using K = TCalendarKey;
  // June 2024 starts on a Saturday: with weeks from Monday, day 1 is in
  // column 5 and day 3 in column 0.
  const struct {
    Ymd from;
    K key;
    bool ctrl;
    Ymd to;
  } cases[] = {
      {{2024, 6, 3}, K::Left, false, {2024, 6, 2}},     {{2024, 6, 1}, K::Left, false, {2024, 5, 31}},
      {{2024, 6, 11}, K::Left, false, {2024, 6, 10}},   {{2024, 6, 9}, K::Right, false, {2024, 6, 10}},
      {{2024, 6, 30}, K::Right, false, {2024, 7, 1}},   {{2024, 6, 4}, K::Right, false, {2024, 6, 5}},
      {{2024, 6, 5}, K::Up, false, {2024, 5, 31}},      {{2024, 6, 12}, K::Up, false, {2024, 6, 5}},
      {{2024, 6, 25}, K::Down, false, {2024, 7, 1}},    {{2024, 6, 10}, K::Down, false, {2024, 6, 17}},
      {{2024, 3, 31}, K::PageUp, false, {2024, 2, 29}}, {{2024, 1, 31}, K::PageDown, false, {2024, 2, 29}},
      {{2024, 6, 12}, K::Home, false, {2024, 6, 10}},   {{2024, 6, 12}, K::End, false, {2024, 6, 16}},
      {{2024, 6, 1}, K::Home, false, {2024, 6, 1}},     // column 0 of that row shows no day
      {{2024, 6, 12}, K::Left, true, {2024, 5, 12}},    {{2024, 6, 12}, K::Right, true, {2024, 7, 12}},
      {{2024, 6, 12}, K::Up, true, {2025, 6, 12}},      {{2024, 6, 12}, K::Down, true, {2023, 6, 12}},
  };
  for (const auto& c : cases) {
    TCalendarGrid grid;
    grid.SetCalendarDate(D(c.from));
    EXPECT_TRUE(grid.KeyDown(c.key, c.ctrl));
    EXPECT_EQ(Text(grid.CalendarDate()), Text(D(c.to)))
        << Text(D(c.from)) << " key " << static_cast<int>(c.key) << (c.ctrl ? " with Ctrl" : "");
    EXPECT_EQ(grid.DayAt(grid.CurrentCell()), c.to.d) << Text(D(c.from));
  }
}

// Read-only refuses month and year steps, PageDown, Right, mouse presses and cell selection. Left
// from column 0 on 3 June still sets the 2nd.
TEST(CalendarGrid, ReadOnlyRefusesStepsAndCellsButNotTheDaySettingsOfKeys) {
  TCalendarGrid grid;
  grid.SetCalendarDate(D({2024, 6, 12}));
  grid.SetReadOnly(true);
  grid.PrevMonth();
  grid.NextYear();
  grid.KeyDown(TCalendarKey::PageDown, false);
  grid.KeyDown(TCalendarKey::Right, false);  // a move of the grid
  grid.MouseDown({0, 3});
  EXPECT_EQ(Text(grid.CalendarDate()), "2024-06-12");
  EXPECT_FALSE(grid.SelectCell({0, 3}));
  grid.SetCalendarDate(D({2024, 6, 3}));
  grid.KeyDown(TCalendarKey::Left, false);
  EXPECT_EQ(Text(grid.CalendarDate()), "2024-06-02");
}

// Pressing the weekday row leaves the day. OnClick runs before OnChange, and OnChange fires even
// when the date stays the same. Cell {4, 5} is Friday of the fourth week, 21 June 2024.
TEST(CalendarGrid, AClickTakesTheCurrentCellsDayAndAlwaysChanges) {
  TCalendarGrid grid;
  grid.SetCalendarDate(D({2024, 6, 12}));
  std::vector<std::string> log;
  grid.OnClick = [&] { log.push_back("click " + Text(grid.CalendarDate())); };
  grid.OnChange = [&] { log.push_back("change " + Text(grid.CalendarDate())); };
  grid.MouseDown({1, 1});  // the weekday row cannot be current
  grid.Click();
  EXPECT_EQ(log, (std::vector<std::string>{"click 2024-06-12", "change 2024-06-12"}));
  log.clear();
  grid.MouseDown({4, 5});  // Friday of the fourth week: the 21st
  grid.Click();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front(), "click 2024-06-12");
  EXPECT_EQ(log.back(), "change 2024-06-21");
}

// A mask comes only from dd, mm, yy or yyyy in that order, with a separator matching the format's
// own. Upper-case YYYY gets the two-digit year mask, and any other order or single digit gives no
// mask.
TEST(DateEditLogic, MaskOfTheShortDateFormat) {
  const struct {
    const char* format;
    char separator;
    const char* mask;
  } cases[] = {
      {"dd.mm.yyyy", '.', "!99.99.9999;1; "}, {"dd.mm.yy", '.', "!99.99.99;1; "},
      {"DD.MM.YYYY", '.', "!99.99.99;1; "},   // the four-digit year counts in lower case only
      {"dd/mm/yyyy", '/', "!99/99/9999;1; "}, {"mm/dd/yy", '/', ""},
      {"d.m.yyyy", '.', ""},                  {"dd.mm.yyyy", '/', ""},
      {"yyyy-mm-dd", '-', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DateEditMask(c.format, c.separator), c.mask) << c.format;
}

// With a 184 by 138 calendar and an 80 by 21 edit, an edit at 100,100 drops to 99,120. A 300-wide
// edit right-aligns the calendar at x 215. Near the bottom it opens above at y 563. Near the right
// edge it shifts to x 814, ending at 998. It stays below when a short screen has no room above,
// and a negative origin gives x -1.
TEST(DateEditLogic, TheCalendarStaysOnTheScreen) {
  const QSize calendar(184, 138);
  const QSize edit(80, 21);
  const QRect screen(0, 0, 1000, 800);
  const struct {
    const char* name;
    QPoint origin;
    QSize edit;
    QRect screen;
    QPoint at;
  } cases[] = {
      {"below", {100, 100}, edit, screen, {99, 120}},
      {"right-aligned under a wide edit", {100, 100}, {300, 21}, screen, {215, 120}},
      {"above near the bottom", {100, 700}, edit, screen, {99, 563}},
      {"shifted left near the right edge", {900, 100}, edit, screen, {814, 120}},
      {"below when above leaves the screen too", {0, 50}, edit, QRect(0, 0, 1000, 150), {-1, 70}},
      {"inside the left edge", {-20, 100}, edit, screen, {-1, 120}},
  };
  for (const auto& c : cases) EXPECT_EQ(DropDownPosition(c.origin, c.edit, calendar, c.screen), c.at) << c.name;
}

// A second focusable widget sits beside the edit so tests can press outside the calendar.
class DateEdit : public testing::Test {
 protected:
  DateEdit() {
    auto* layout = new QVBoxLayout(&window);
    edit = new TCustomDateEdit(&window);
    other = new QPushButton("Other", &window);
    layout->addWidget(edit);
    layout->addWidget(other);
    window.show();
    window.activateWindow();
    edit->setFocus();
  }

  QWidget window;
  TCustomDateEdit* edit;
  QPushButton* other;
};

// Empty or unparsable text reads as date 0. Alt+Down opens the calendar on today, and pressing and
// releasing the 21 June cell closes it and writes the 21st as text.
TEST_F(DateEdit, AnEmptyTextOpensOnTodayAndAChosenDayBecomesTheText) {
  EXPECT_EQ(edit->Date(), 0.0);
  QTest::keyClick(edit, Qt::Key_Down, Qt::AltModifier);
  ASSERT_TRUE(edit->CalendarShowing());
  TDropCalendar& calendar = edit->Calendar();
  EXPECT_EQ(calendar.CalendarDate(), Today());

  calendar.SetCalendarDate(D({2024, 6, 12}));
  const QPoint day21 = calendar.CellRect({4, 5}).center();
  QTest::mousePress(&calendar, Qt::LeftButton, {}, day21);
  QTest::mouseRelease(&calendar, Qt::LeftButton, {}, day21);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(edit->text().toStdString(), DateToStr(D({2024, 6, 21})));
  EXPECT_EQ(Text(edit->Date()), "2024-06-21");

  edit->setText("not a date");
  EXPECT_EQ(edit->Date(), 0.0);
}

// Right then PageDown moves 12 June to 13 July, and Escape closes without taking it. Keypad plus
// opens, and Return takes the 11th. Ctrl+Up steps a year, and Space closes, takes the date and
// types no blank into the text.
TEST_F(DateEdit, KeysOpenCloseAndSteerTheCalendar) {
  edit->setText(QString::fromStdString(DateToStr(D({2024, 6, 12}))));
  QTest::keyClick(edit, Qt::Key_Space);
  ASSERT_TRUE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Calendar().CalendarDate()), "2024-06-12");
  QTest::keyClick(edit, Qt::Key_Right);
  QTest::keyClick(edit, Qt::Key_PageDown);
  EXPECT_EQ(Text(edit->Calendar().CalendarDate()), "2024-07-13");
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Date()), "2024-06-12") << "Escape takes nothing";

  QTest::keyClick(edit, Qt::Key_Plus, Qt::KeypadModifier);
  ASSERT_TRUE(edit->CalendarShowing());
  QTest::keyClick(edit, Qt::Key_Left);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Date()), "2024-06-11");

  QTest::keyClick(edit, Qt::Key_Space);
  QTest::keyClick(edit, Qt::Key_Up, Qt::ControlModifier);
  QTest::keyClick(edit, Qt::Key_Space);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Date()), "2025-06-11");
  EXPECT_EQ(edit->text().toStdString(), DateToStr(D({2025, 6, 11}))) << "no blank was typed";
}

// The button toggles the calendar, and closing it by the button keeps the old date. The calendar's
// own month button keeps it open, and a press on another widget closes it without taking the shown
// date.
TEST_F(DateEdit, TheButtonTogglesAndAPressElsewhereCloses) {
  edit->setText(QString::fromStdString(DateToStr(D({2024, 6, 12}))));
  const QPoint button = edit->ButtonRect().center() + QPoint(1, 0);
  QTest::mouseClick(edit, Qt::LeftButton, {}, button);
  ASSERT_TRUE(edit->CalendarShowing());
  edit->Calendar().NextMonth();
  QTest::mouseClick(edit, Qt::LeftButton, {}, button);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Date()), "2024-06-12");

  QTest::mouseClick(edit, Qt::LeftButton, {}, button);
  ASSERT_TRUE(edit->CalendarShowing());
  QTest::mouseClick(edit->Calendar().NextMonthButton, Qt::LeftButton);
  EXPECT_TRUE(edit->CalendarShowing()) << "the calendar's own buttons keep it open";
  EXPECT_EQ(Text(edit->Calendar().CalendarDate()), "2024-07-12");
  QTest::mousePress(other, Qt::LeftButton);
  EXPECT_FALSE(edit->CalendarShowing());
  EXPECT_EQ(Text(edit->Date()), "2024-06-12");
  QTest::mouseRelease(other, Qt::LeftButton);
}

// Today is drawn blue and Sundays red. If column 6 of the first week is empty or is today, row 4
// is checked instead. Switching both highlights off removes both colours.
TEST(Calendar, TodayIsBlueTheWeekEndRedAndTheTitleNamesTheYear) {
  TCalendar calendar;
  calendar.SetCalendarDate(0);
  EXPECT_NE(calendar.Title().indexOf(QString::number(calendar.Year())), -1) << calendar.Title().toStdString();
  EXPECT_TRUE(calendar.Title().endsWith(QStringLiteral("г.")));
  QImage image = calendar.grab().toImage();
  auto hasColour = [&](TGridCell cell, auto match) {
    const QRect r = calendar.CellRect(cell);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (match(image.pixelColor(x, y))) return true;
    return false;
  };
  auto blue = [](const QColor& c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
  auto red = [](const QColor& c) { return c.red() > 200 && c.blue() < 80 && c.green() < 80; };
  EXPECT_TRUE(hasColour(calendar.CurrentCell(), blue));
  // A Sunday of the month other than today.
  TGridCell sunday{6, 2};
  if (!calendar.Grid().DayAt(sunday) || calendar.Grid().DayAt(sunday) == calendar.Day()) sunday.Row = 4;
  EXPECT_TRUE(hasColour(sunday, red));
  calendar.SetHighlightWeekEnd(false);
  calendar.SetHighlightNow(false);
  image = calendar.grab().toImage();
  EXPECT_FALSE(hasColour(sunday, red));
  EXPECT_FALSE(hasColour(calendar.CurrentCell(), blue));
}

// The three key tests are registered next to each other: edit button, date edit, then search
// combo. The edit button claims keypad plus and Backspace but not Space. The date edit claims
// Space, keypad plus and Alt with Down or Up, and every key while the calendar shows. The combo
// claims Space, claims Backspace only when editable, and never Down.
TEST_F(DateEdit, TheEditUnitRegistersTheKeyTestsOfItsControls) {
  const std::vector<TEditKeyHandler>& handlers = EditKeyHandlers();
  const auto at = std::find_if(handlers.begin(), handlers.end(), [](const TEditKeyHandler& h) {
    return h.ControlClass == &TCustomEditButton::staticMetaObject;
  });
  ASSERT_GE(std::distance(at, handlers.end()), 3);
  EXPECT_EQ(at[1].ControlClass, &TCustomDateEdit::staticMetaObject);
  EXPECT_EQ(at[2].ControlClass, &TCustomSearchComboBox::staticMetaObject);

  const Qt::KeyboardModifiers none;
  const TEditKeyTest editButton = at[0].KeyTest;
  EXPECT_TRUE(editButton(edit, Qt::Key_Plus, Qt::KeypadModifier));
  EXPECT_TRUE(editButton(edit, Qt::Key_Backspace, none));
  EXPECT_FALSE(editButton(edit, Qt::Key_Space, none));

  const TEditKeyTest dateEdit = at[1].KeyTest;
  for (const auto& [key, shift] : {std::pair{int(Qt::Key_Space), none}, {Qt::Key_Plus, Qt::KeypadModifier},
                                   {Qt::Key_Down, Qt::AltModifier}, {Qt::Key_Up, Qt::AltModifier}})
    EXPECT_TRUE(dateEdit(edit, key, shift)) << key;
  EXPECT_FALSE(dateEdit(edit, Qt::Key_Down, none));
  edit->ShowCalendar();
  EXPECT_TRUE(dateEdit(edit, Qt::Key_Down, none)) << "every key while the calendar shows";
  edit->CloseCalendar(false);

  TCustomSearchComboBox combo;
  combo.addItem("a");
  const TEditKeyTest search = at[2].KeyTest;
  EXPECT_TRUE(search(&combo, Qt::Key_Space, none));
  EXPECT_FALSE(search(&combo, Qt::Key_Backspace, none)) << "a list style has no edit field";
  combo.setEditable(true);
  EXPECT_TRUE(search(&combo, Qt::Key_Backspace, none));
  EXPECT_FALSE(search(&combo, Qt::Key_Down, none));
}

}  // namespace
