// Opening, updating and closing the progress window.
#include "controls/Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>
#include <QWindow>

#include "controls/ProgressLayout.h"
#include "base/Finally.h"

namespace {

// With CustomizeWindowHint only the listed hints apply, so the window has no minimize or maximize
// button unless Open adds the minimize hint from canMinimize_.
constexpr Qt::WindowFlags kFrame = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

}  // namespace

// The children are parented to the form and go with it. The meter's 0..100 range is replaced in
// Open whenever the meter is visible.
TProgressDialogForm::TProgressDialogForm(TProgressDialog& owner)
    : QWidget(nullptr, kFrame),
      Label1(new QLabel(this)),
      W95Meter1(new QProgressBar(this)),
      AbortBtn(new QPushButton(QStringLiteral("Abort"), this)),
      owner_(owner) {
  setWindowTitle(QStringLiteral("Progress"));
  Label1->setGeometry(8, 6, 249, 18);
  W95Meter1->setGeometry(8, 29, 249, 10);
  W95Meter1->setRange(0, 100);
  W95Meter1->setTextVisible(false);
  AbortBtn->setGeometry(95, 46, 75, 25);
  setFixedSize(kProgressClientWidth, kProgressClientHeight);
}

void TProgressDialogForm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AbortBtn->move((width() - AbortBtn->width()) / 2, AbortBtn->y());
  Label1->setGeometry(5, Label1->y(), width() - 10, Label1->height());
  if (W95Meter1->isVisibleTo(this))
    W95Meter1->setGeometry(Label1->x(), W95Meter1->y(), Label1->width(), W95Meter1->height());
}

// Close uses hide(), which sends no close event, so ignoring the event here does not stop it.
void TProgressDialogForm::closeEvent(QCloseEvent* event) {
  // Only the outermost Hide closes the window.
  event->ignore();
}

// Reacts only when the user has minimized the form and minimizing is allowed; the rest of the
// program is then minimized with it.
void TProgressDialogForm::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && isMinimized() && owner_.CanMinimize())
    owner_.MinimizeApplication();
}

TProgressDialog::TProgressDialog(QObject* owner) : QObject(owner) {}

// Closes a window left open by unbalanced Show and Hide calls, so the application title and the
// minimized windows are still restored.
TProgressDialog::~TProgressDialog() {
  if (form_) Close();
}

void TProgressDialog::Show() {
  // Only the first Show opens the window; nested calls just count.
  if (showCount_ == 0) Open();
  ++showCount_;
}

void TProgressDialog::Hide() {
  // The guard keeps the count from going below zero.
  if (showCount_ <= 0) return;
  if (--showCount_ == 0) Close();
}

void TProgressDialog::Open() {
  // The title is saved before SetText can replace it, and the active window is taken before the
  // form exists.
  savedTitle_ = QGuiApplication::applicationDisplayName();
  QWidget* over = QApplication::activeWindow();
  form_ = std::make_unique<TProgressDialogForm>(*this);
  form_->Label1->setText(text_);
  form_->setWindowTitle(caption_);
  if (meterVisible_) {
    form_->W95Meter1->setMinimum(min_);
    form_->W95Meter1->setMaximum(max_);
    form_->W95Meter1->setValue(position_);
  }
  form_->W95Meter1->setVisible(meterVisible_);
  form_->AbortBtn->setVisible(buttonEnabled_);
  form_->AbortBtn->setText(buttonCaption_);
  form_->setWindowFlag(Qt::WindowMinimizeButtonHint, canMinimize_);

  // Centred over the window that was active, else on the screen.
  const QRect area = over ? over->frameGeometry()
                          : QGuiApplication::primaryScreen()->availableGeometry();
  // Centred at the designed size; HeightLayout and WidthRule then resize it, WidthRule widening
  // evenly about this place.
  form_->move(area.center() - form_->rect().center());
  HeightLayout();
  WidthRule();
  form_->setWindowModality(Qt::ApplicationModal);
  form_->show();
  // The command holds the main thread, so the window is painted at once rather than waiting for
  // the event loop.
  form_->repaint();
}

namespace {

// Qt puts the application's title into a window's title bar when the
// window is made or given a title, and leaves it there: a window made
// while the progress window was open (the main window, made for a message
// box over it at start) would go on showing the last message line.
void RetitleWindows() {
  // Windows with no native handle are skipped. Each title is changed and set back, so the window
  // takes its title again, now with the restored application title.
  for (QWindow* window : QGuiApplication::topLevelWindows()) {
    if (!window->handle()) continue;
    const QString title = window->title();
    window->setTitle(title + QLatin1Char(' '));
    window->setTitle(title);
  }
}

}  // namespace

void TProgressDialog::Close() {
  // Finally runs on leaving Close, so the form is destroyed, the title restored and the windows
  // retitled only after the hide below, even if a step before it throws.
  Finally forget([this] {
    form_.reset();
    QGuiApplication::setApplicationDisplayName(savedTitle_);
    RetitleWindows();
  });
  // QPointer drops any window deleted while the progress window was open.
  for (const QPointer<QWidget>& window : minimizedWindows_)
    if (window) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  minimizedWindows_.clear();
  form_->hide();
}

void TProgressDialog::Refresh() {
  form_->repaint();
  // Lets pending paint and input events run while the command keeps the main thread.
  QCoreApplication::processEvents();
}

void TProgressDialog::HeightLayout() {
  const TProgressHeights heights = ProgressHeightLayout(meterVisible_, buttonEnabled_);
  form_->Label1->move(form_->Label1->x(), heights.LabelTop);
  form_->setFixedHeight(heights.ClientHeight);
}

void TProgressDialog::WidthRule() {
  const QScreen* screen = form_->screen();
  const int textWidth = form_->Label1->fontMetrics().horizontalAdvance(form_->Label1->text());
  // Without a screen the width passed is 0, so min(text + 20, 0) is 0 and the rule gives 260. For
  // text 400 px, screen 1920, width 265 and x 100: needed is 420 and Left is 100 + (265 - 420) / 2
  // = 23.
  const TProgressWidth rule = ProgressWidthRule(textWidth, screen ? screen->geometry().width() : 0,
                                                form_->width(), form_->x());
  if (rule.ClientWidth == form_->width()) return;
  form_->setFixedWidth(rule.ClientWidth);
  form_->move(rule.Left, form_->y());
}

void TProgressDialog::MinimizeApplication() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // Hidden and already minimized windows are skipped, so Close restores only those minimized
    // here.
    if (window == form_.get() || !window->isVisible() || window->isMinimized()) continue;
    minimizedWindows_.emplace_back(window);
    window->setWindowState(window->windowState() | Qt::WindowMinimized);
  }
  // The other windows are minimized before the title becomes the message line.
  QCoreApplication::processEvents();
  QGuiApplication::setApplicationDisplayName(form_->Label1->text());
}

void TProgressDialog::SetCaption(const QString& value) {
  caption_ = value;
  if (!form_) return;
  form_->setWindowTitle(value);
  Refresh();
}

void TProgressDialog::SetButtonCaption(const QString& value) {
  buttonCaption_ = value;
  if (!form_) return;
  form_->AbortBtn->setText(value);
  Refresh();
}

void TProgressDialog::SetText(const QString& value) {
  text_ = value;
  if (!form_) return;
  form_->Label1->setText(value);
  // The window widens before it repaints, so a longer message is not painted clipped first.
  WidthRule();
  form_->repaint();
  QGuiApplication::setApplicationDisplayName(value);
  QCoreApplication::processEvents();
}

void TProgressDialog::SetMin(int value) {
  min_ = value;
  if (!form_) return;
  form_->W95Meter1->setMinimum(value);
  Refresh();
}

void TProgressDialog::SetMax(int value) {
  max_ = value;
  if (!form_) return;
  form_->W95Meter1->setMaximum(value);
  Refresh();
}

void TProgressDialog::SetPosition(int value) {
  position_ = value;
  if (!form_) return;
  if (meterVisible_) form_->W95Meter1->setValue(value);
  Refresh();
}

int TProgressDialog::Percent() const { return ProgressPercent(position_, min_, max_); }

void TProgressDialog::SetPercent(int value) {
  // For Min 0, Max 200 and 50 percent the position is 100; the 64-bit product cannot overflow.
  SetPosition(ProgressPositionForPercent(value, min_, max_));
}

void TProgressDialog::SetMeterVisible(bool value) {
  const bool changed = value != meterVisible_;
  meterVisible_ = value;
  if (!form_) return;
  // The height is laid out again only when visibility changes.
  if (changed) {
    form_->W95Meter1->setVisible(value);
    HeightLayout();
  }
  Refresh();
}

void TProgressDialog::SetButtonEnabled(bool value) {
  buttonEnabled_ = value;
  if (!form_) return;
  form_->AbortBtn->setVisible(value);
  Refresh();
}
