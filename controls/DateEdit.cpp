// The month calendar's painting, title bar and input; the drop-down calendar
// and the date edit around it.
#include "controls/DateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QScreen>

#include <algorithm>

#include "controls/xGraph.h"
#include "support/ExTools.h"

namespace {

// With four title buttons, the month label keeps the title bar's width minus 76 pixels.
constexpr int kTitleButtonWidth = 19;
// These colours are fixed, whatever the palette is. DrawCell lets the today colour win over the
// week-end colour.
const QColor kWeekEndColour(255, 0, 0);
const QColor kTodayColour(0, 0, 255);

// An arrow pointing left (or right for Next), with a bar at its tip for the
// year buttons: 28 by 13 pixels for a year, 20 by 13 for a month.
QPixmap ArrowGlyph(bool year, bool next, const QColor& colour) {
  // These widths match the icon sizes that TitleButton sets, so the icon is not scaled.
  const int width = year ? 28 : 20;
  QPixmap glyph(width, 13);
  glyph.fill(Qt::transparent);
  QPainter painter(&glyph);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  // The triangle's tip is at (tip, 6) and its base runs from y 1 to y 11 at x tip + 5. A year
  // glyph starts at 9, leaving room for the bar left of the tip.
  const int tip = year ? 9 : 7;
  const QPolygon arrow({QPoint(tip, 6), QPoint(tip + 5, 1), QPoint(tip + 5, 11)});
  QTransform mirror;
  // The mirror maps x to width - 1 - x, so the same polygons point right. In a 20-pixel month
  // glyph, the tip at x 7 lands on x 12.
  if (next) mirror = QTransform(-1, 0, 0, 1, width - 1, 0);
  painter.setTransform(mirror);
  painter.drawPolygon(arrow);
  if (year) {
    // Year glyphs get a second triangle 5 pixels further on, and a bar 2 pixels wide at x 6 to 7.
    painter.drawPolygon(arrow.translated(5, 0));
    painter.drawRect(tip - 3, 1, 2, 11);
  }
  return glyph;
}

// Sunday 1 ... Saturday 7 as Qt counts days, Monday 1 ... Sunday 7.
int QtDayOfWeek(int weekday) { return weekday == 1 ? 7 : weekday - 1; }

}  // namespace

// --- TCalendar ---

TCalendar::TCalendar(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(2);
  setFocusPolicy(Qt::StrongFocus);
  setAutoFillBackground(true);
  // Cells are filled with the Button colour, so the auto-filled background and the leftover pixels
  // right of and below the grid match them.
  setBackgroundRole(QPalette::Button);

  // The panel must exist before the buttons, because TitleButton makes each button its child.
  TitlePanel = new QWidget(this);
  TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
  title_ = new QLabel(TitlePanel);
  title_->setAlignment(Qt::AlignCenter);
  PrevYearButton = TitleButton(QString::fromStdString(IfRussianUI("Предыдущий год", "Prev Year")), true, false);
  PrevMonthButton = TitleButton(QString::fromStdString(IfRussianUI("Предыдущий месяц", "Prev Month")), false, false);
  NextMonthButton = TitleButton(QString::fromStdString(IfRussianUI("Следующий месяц", "Next Month")), false, true);
  NextYearButton = TitleButton(QString::fromStdString(IfRussianUI("Следующий год", "Next Year")), true, true);
  connect(PrevYearButton, &QToolButton::clicked, this, [this] { PrevYear(); });
  connect(NextYearButton, &QToolButton::clicked, this, [this] { NextYear(); });
  connect(PrevMonthButton, &QToolButton::clicked, this, [this] { PrevMonth(); });
  connect(NextMonthButton, &QToolButton::clicked, this, [this] { NextMonth(); });

  // This is assigned before the UpdateCalendar call below, so the first layout already sets the
  // title: the month's long stand-alone name, a space, the year and the suffix.
  grid_.OnUpdated = [this] {
    const QLocale locale = QLocale::system();
    title_->setText(locale.standaloneMonthName(Month(), QLocale::LongFormat) + u' ' + QString::number(Year()) +
                    QStringLiteral("г."));
    update();
  };
  // Both forward the grid's events to this widget's handlers. They do nothing while a handler is
  // unset.
  grid_.OnChange = [this] {
    if (OnChange) OnChange(*this);
  };
  grid_.OnClick = [this] {
    if (OnClick) OnClick(*this);
  };
  grid_.UpdateCalendar();
  // The resize event that follows runs LayoutTitle, which places the title bar for this size.
  resize(186, 140);
}

// The pixmaps are made once, from the palette's active and disabled ButtonText, so a disabled
// button shows the disabled arrow.
QToolButton* TCalendar::TitleButton(const QString& hint, bool year, bool next) {
  auto* button = new QToolButton(TitlePanel);
  button->setAutoRaise(true);
  // Clicking a title button leaves keyboard focus where it was.
  button->setFocusPolicy(Qt::NoFocus);
  button->setToolTip(hint);
  QIcon icon;
  icon.addPixmap(ArrowGlyph(year, next, palette().color(QPalette::Active, QPalette::ButtonText)), QIcon::Normal);
  icon.addPixmap(ArrowGlyph(year, next, palette().color(QPalette::Disabled, QPalette::ButtonText)),
                 QIcon::Disabled);
  button->setIcon(icon);
  button->setIconSize(QSize(year ? 28 : 20, 13));
  return button;
}

void TCalendar::SetHighlightWeekEnd(bool value) {
  highlightWeekEnd_ = value;
  update();
}

void TCalendar::SetHighlightNow(bool value) {
  highlightNow_ = value;
  update();
}

// Integer division: a 185 by 140 contents rect gives 26 by 17 cells, leaving 3 and 4 pixels unused
// at the right and bottom.
QSize TCalendar::CellSize() const {
  const QRect client = contentsRect();
  return {client.width() / TCalendarGrid::kColCount, client.height() / TCalendarGrid::kRowCount};
}

QRect TCalendar::CellRect(TGridCell cell) const {
  const QRect client = contentsRect();
  const QSize size = CellSize();
  return {client.left() + cell.Col * size.width(), client.top() + cell.Row * size.height(), size.width(),
          size.height()};
}

// An empty cell size returns cell (0, 0) instead of dividing by zero. The clamp puts points in the
// leftover pixels, or outside the contents, on the nearest edge cell.
TGridCell TCalendar::CellAt(const QPoint& pos) const {
  const QRect client = contentsRect();
  const QSize size = CellSize();
  if (size.isEmpty()) return {};
  return {std::clamp((pos.x() - client.left()) / size.width(), 0, TCalendarGrid::kColCount - 1),
          std::clamp((pos.y() - client.top()) / size.height(), 0, TCalendarGrid::kRowCount - 1)};
}

// The panel covers row 0. Previous year and previous month sit at the left, next month and next
// year at the right, and the label takes the middle, 0 wide when the width is under 76 pixels.
void TCalendar::LayoutTitle() {
  const QRect client = contentsRect();
  const int height = CellSize().height();
  TitlePanel->setGeometry(client.left(), client.top(), client.width(), height);
  const int width = TitlePanel->width();
  PrevYearButton->setGeometry(0, 0, kTitleButtonWidth, height);
  PrevMonthButton->setGeometry(kTitleButtonWidth, 0, kTitleButtonWidth, height);
  NextYearButton->setGeometry(width - kTitleButtonWidth, 0, kTitleButtonWidth, height);
  NextMonthButton->setGeometry(width - 2 * kTitleButtonWidth, 0, kTitleButtonWidth, height);
  title_->setGeometry(2 * kTitleButtonWidth, 0, std::max(0, width - 4 * kTitleButtonWidth), height);
}

void TCalendar::resizeEvent(QResizeEvent* event) {
  QFrame::resizeEvent(event);
  LayoutTitle();
}

void TCalendar::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  QPainter canvas(this);
  // Row 0 is skipped because the title panel covers it.
  for (int row = 1; row < TCalendarGrid::kRowCount; ++row)
    for (int col = 0; col < TCalendarGrid::kColCount; ++col) {
      const TGridCell cell{col, row};
      DrawCell(canvas, cell, CellRect(cell));
    }
}

void TCalendar::DrawCell(QPainter& canvas, TGridCell cell, const QRect& rect) {
  canvas.fillRect(rect, palette().color(QPalette::Button));
  canvas.setFont(font());
  QColor colour = palette().color(QPalette::ButtonText);
  const bool dayRow = cell.Row >= TCalendarGrid::kFirstDayRow;
  const int day = grid_.DayAt(cell);
  // Columns 5 and 6 take the week-end colour whatever StartOfWeek puts there. That is Saturday and
  // Sunday only for the default start of 0.
  if (dayRow && cell.Col >= 5 && highlightWeekEnd_) colour = kWeekEndColour;
  // Checked after the week-end colour, so today shows in blue even on a week-end column. Only
  // cells that show a day can match.
  if (day && highlightNow_ && EncodeDate(Year(), Month(), day) == Today()) colour = kTodayColour;
  canvas.setPen(colour);
  QString text;
  if (cell.Row == 1) {
    // The grid counts Sunday as 1 and QLocale counts Monday as 1, so QtDayOfWeek converts between
    // them.
    text = QLocale::system().dayName(QtDayOfWeek(grid_.WeekdayOfColumn(cell.Col)), QLocale::ShortFormat);
  } else if (day) {
    text = QString::number(day);
  }
  canvas.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
  // The weekday header row gets a raised bevel.
  if (cell.Row == 1) DrawBevel(canvas, rect, 2);

  if (dayRow) {
    const QColor light = palette().color(QPalette::Light);
    const QColor shadow = palette().color(QPalette::Dark);
    // The six day rows are framed as one block: light along its top and left edges, dark along its
    // bottom and right edges.
    if (cell.Row == TCalendarGrid::kFirstDayRow) canvas.fillRect(rect.left(), rect.top(), rect.width(), 1, light);
    if (cell.Col == 0) canvas.fillRect(rect.left(), rect.top(), 1, rect.height(), light);
    if (cell.Row == TCalendarGrid::kRowCount - 1)
      canvas.fillRect(rect.left(), rect.bottom(), rect.width(), 1, shadow);
    if (cell.Col == TCalendarGrid::kColCount - 1)
      canvas.fillRect(rect.right(), rect.top(), 1, rect.height(), shadow);
  }
  // Drawn last, so the lowered bevel, inset 3 pixels sideways and 1 pixel up and down, sits over
  // the text of the current cell.
  if (cell == grid_.CurrentCell()) DrawBevel(canvas, rect.adjusted(3, 1, -3, -1), 1);
}

bool TCalendar::HandleKey(int key, Qt::KeyboardModifiers modifiers) {
  TCalendarKey calendarKey;
  switch (key) {
    case Qt::Key_Left: calendarKey = TCalendarKey::Left; break;
    case Qt::Key_Right: calendarKey = TCalendarKey::Right; break;
    case Qt::Key_Up: calendarKey = TCalendarKey::Up; break;
    case Qt::Key_Down: calendarKey = TCalendarKey::Down; break;
    case Qt::Key_PageUp: calendarKey = TCalendarKey::PageUp; break;
    case Qt::Key_PageDown: calendarKey = TCalendarKey::PageDown; break;
    case Qt::Key_Home: calendarKey = TCalendarKey::Home; break;
    case Qt::Key_End: calendarKey = TCalendarKey::End; break;
    // A false result lets keyPressEvent and the date edit pass any other key on.
    default: return false;
  }
  // Only Shift, Ctrl, Alt and Meta count, so a keypad arrow with Ctrl still qualifies. Ctrl+Shift
  // gives false.
  const Qt::KeyboardModifiers shift =
      modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  return grid_.KeyDown(calendarKey, shift == Qt::ControlModifier);
}

void TCalendar::keyPressEvent(QKeyEvent* event) {
  if (HandleKey(event->key(), event->modifiers())) {
    event->accept();
    return;
  }
  QFrame::keyPressEvent(event);
}

void TCalendar::mousePressEvent(QMouseEvent* event) {
  QFrame::mousePressEvent(event);
  if (event->button() != Qt::LeftButton) return;
  // The flag ties a release to a left press on this widget, so a release alone does not click.
  clickStarted_ = true;
  grid_.MouseDown(CellAt(event->position().toPoint()));
}

void TCalendar::mouseReleaseEvent(QMouseEvent* event) {
  QFrame::mouseReleaseEvent(event);
  // The flag is read before it is cleared, so a release outside the widget cancels the click but
  // still resets the flag.
  const bool click = clickStarted_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  if (event->button() == Qt::LeftButton) clickStarted_ = false;
  if (click) grid_.Click();
}

// --- TDropCalendar ---

TDropCalendar::TDropCalendar(TCustomDateEdit& edit) : TCalendar(&edit), edit_(edit) {
  // The pop-up never activates, so keyboard focus stays in the edit. The edit's keyPressEvent then
  // hands navigation keys to HandleKey.
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setFocusPolicy(Qt::NoFocus);
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  resize(184, 138);
}

void TDropCalendar::mouseReleaseEvent(QMouseEvent* event) {
  // Any mouse button, released after the base handling, refocuses the edit and takes the
  // calendar's date.
  TCalendar::mouseReleaseEvent(event);
  edit_.setFocus();
  edit_.CloseCalendar(true);
}

// --- TCustomDateEdit ---

TCustomDateEdit::TCustomDateEdit(QWidget* parent) : TCustomEditButton(parent) {
  // The edit is the calendar's parent, but the window flags set in TDropCalendar's constructor
  // make the calendar its own top-level window.
  calendar_ = new TDropCalendar(*this);
  calendar_->hide();
  resize(80, height());
  // Each text change parses the text again. Text that is not a date sets date_ to 0.
  connect(this, &QLineEdit::textChanged, this,
          [this](const QString& text) { date_ = TextToDateDef(text.toStdString(), 0); });
  Loaded();
}

TCustomDateEdit::~TCustomDateEdit() {
  // This removes the application-wide filter in case the calendar is still showing. The instance
  // check covers destruction after the application object is gone.
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void TCustomDateEdit::Loaded() { SetEditMask(QString::fromStdString(DateEditMask(ShortDateFormat(), DateSeparator()))); }

bool TCustomDateEdit::CalendarShowing() const { return calendar_->isVisible(); }

void TCustomDateEdit::ShowCalendar() {
  if (CalendarShowing()) return;
  const QScreen* display = screen();
  // With no screen, a 65536-pixel square stands in, so DropDownPosition hardly ever flips or
  // shifts the calendar.
  const QRect screenRect = display ? display->geometry() : QRect(0, 0, 1 << 16, 1 << 16);
  // Global coordinates are used because the calendar is a top-level window.
  calendar_->move(DropDownPosition(mapToGlobal(QPoint(0, 0)), size(), calendar_->size(), screenRect));
  calendar_->SetCalendarDate(date_);
  calendar_->show();
  calendar_->raise();
  // An application-wide filter lets eventFilter see presses on any other widget while the calendar
  // shows.
  QCoreApplication::instance()->installEventFilter(this);
  setFocus();
}

void TCustomDateEdit::CloseCalendar(bool accept) {
  calendar_->hide();
  QCoreApplication::instance()->removeEventFilter(this);
  // Cancelling leaves the text and date_ alone. Accepting sets the text, whose textChanged handler
  // parses date_ back from it.
  if (!accept) return;
  date_ = calendar_->CalendarDate();
  setText(QString::fromStdString(DateToStr(date_)));
}

// Closing from the keyboard accepts, while ButtonClick closes without accepting.
void TCustomDateEdit::ToggleAccepting() {
  if (CalendarShowing()) {
    CloseCalendar(true);
  } else {
    ShowCalendar();
  }
}

void TCustomDateEdit::ButtonClick() {
  if (CalendarShowing()) {
    CloseCalendar(false);
  } else {
    ShowCalendar();
  }
}

void TCustomDateEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  const bool showing = CalendarShowing();
  // Only the keypad's plus counts; the main keyboard's plus is typed as text.
  const bool keypadPlus = key == Qt::Key_Plus && (event->modifiers() & Qt::KeypadModifier);
  const bool altArrow = (key == Qt::Key_Up || key == Qt::Key_Down) && (event->modifiers() & Qt::AltModifier);
  if (key == Qt::Key_Escape) {
    // The key goes on, to a dialog's Cancel button for one.
    if (showing) CloseCalendar(false);
  } else if (key == Qt::Key_Space || keypadPlus || altArrow) {
    event->accept();
    ToggleAccepting();
    return;
  } else if (showing && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
    // Enter closes the calendar and stops here, before a default button.
    event->accept();
    CloseCalendar(true);
    return;
  } else if (showing && calendar_->HandleKey(key, event->modifiers())) {
    event->accept();
    return;
  }
  TCustomEditButton::keyPressEvent(event);
}

void TCustomDateEdit::focusOutEvent(QFocusEvent* event) {
  TCustomEditButton::focusOutEvent(event);
  // The calendar stays open when the focus goes to it as the active window.
  if (CalendarShowing() && QApplication::activeWindow() != calendar_) CloseCalendar(false);
}

bool TCustomDateEdit::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonPress && CalendarShowing()) {
    auto* widget = qobject_cast<QWidget*>(watched);
    // Presses on the edit, the calendar or the calendar's children, such as its title buttons,
    // keep it open. The event is not consumed either way.
    if (widget && widget != this && widget != calendar_ && !calendar_->isAncestorOf(widget)) CloseCalendar(false);
  }
  return TCustomEditButton::eventFilter(watched, event);
}
