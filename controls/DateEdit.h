// The date controls of the control library: a month calendar drawn as a
// grid under a title bar with year and month buttons, the same calendar as a
// pop-up that belongs to a date edit, and the date edit, whose button or
// keys drop the calendar below it and take the chosen date back as text.
// No window of the program places them; the logic is in CalendarLogic.h.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QToolButton>

#include <functional>

#include "controls/CalendarLogic.h"
#include "controls/EditButton.h"

class TCalendar : public QFrame {
  Q_OBJECT

 public:
  using TNotifyEvent = std::function<void(TCalendar& sender)>;

  explicit TCalendar(QWidget* parent = nullptr);

  TDateTime CalendarDate() const { return grid_.CalendarDate(); }
  // 0 sets today.
  void SetCalendarDate(TDateTime value) { grid_.SetCalendarDate(value); }
  int Year() const { return grid_.Year(); }
  int Month() const { return grid_.Month(); }
  int Day() const { return grid_.Day(); }
  void SetYear(int value) { grid_.SetYear(value); }
  void SetMonth(int value) { grid_.SetMonth(value); }
  void SetDay(int value) { grid_.SetDay(value); }
  int DaysThisMonth() const { return grid_.DaysThisMonth(); }
  void PrevMonth() { grid_.PrevMonth(); }
  void NextMonth() { grid_.NextMonth(); }
  void PrevYear() { grid_.PrevYear(); }
  void NextYear() { grid_.NextYear(); }
  void UpdateCalendar() { grid_.UpdateCalendar(); }

  bool ReadOnly() const { return grid_.ReadOnly(); }
  void SetReadOnly(bool value) { grid_.SetReadOnly(value); }
  int StartOfWeek() const { return grid_.StartOfWeek(); }
  void SetStartOfWeek(int value) { grid_.SetStartOfWeek(value); }
  bool HighlightWeekEnd() const { return highlightWeekEnd_; }
  void SetHighlightWeekEnd(bool value);
  bool HighlightNow() const { return highlightNow_; }
  void SetHighlightNow(bool value);

  const TCalendarGrid& Grid() const { return grid_; }
  TGridCell CurrentCell() const { return grid_.CurrentCell(); }
  QRect CellRect(TGridCell cell) const;
  // The month and year, as the title shows them.
  QString Title() const { return title_->text(); }
  // The calendar's handling of a navigation key; true when it used the key.
  bool HandleKey(int key, Qt::KeyboardModifiers modifiers);

  TNotifyEvent OnChange;
  TNotifyEvent OnClick;

  QWidget* TitlePanel;
  QToolButton* PrevYearButton;
  QToolButton* PrevMonthButton;
  QToolButton* NextMonthButton;
  QToolButton* NextYearButton;

 protected:
  virtual void DrawCell(QPainter& canvas, TGridCell cell, const QRect& rect);

  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QToolButton* TitleButton(const QString& hint, bool year, bool next);
  void LayoutTitle();
  TGridCell CellAt(const QPoint& pos) const;
  QSize CellSize() const;

  TCalendarGrid grid_;
  QLabel* title_;
  bool highlightWeekEnd_ = true;
  bool highlightNow_ = true;
  bool clickStarted_ = false;
};

class TCustomDateEdit;

// The calendar of a date edit: a frameless pop-up window that never takes
// the focus; releasing the mouse over it takes its date into the edit.
class TDropCalendar : public TCalendar {
  Q_OBJECT

 public:
  explicit TDropCalendar(TCustomDateEdit& edit);

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  TCustomDateEdit& edit_;
};

class TCustomDateEdit : public TCustomEditButton {
  Q_OBJECT

 public:
  explicit TCustomDateEdit(QWidget* parent = nullptr);
  ~TCustomDateEdit() override;

  // The text's date; 0 when the text is not one.
  TDateTime Date() const { return date_; }
  TDropCalendar& Calendar() { return *calendar_; }
  bool CalendarShowing() const;
  // Drops the calendar below the edit (above it near the screen's bottom),
  // on the edit's date or, for none, today.
  void ShowCalendar();
  // Hides the calendar; accepting takes its date as the text.
  virtual void CloseCalendar(bool accept);
  // The edit mask of the short date format (DateEditMask).
  void Loaded();

 protected:
  void ButtonClick() override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  // While the calendar shows: a press on any other control closes it.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Opens the calendar, or closes it accepting.
  void ToggleAccepting();

  TDateTime date_ = 0;
  TDropCalendar* calendar_;
};
