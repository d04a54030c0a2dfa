// The multi-row tab header and the page control over it.
#include "controls/PageControl.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

std::vector<QRect> TabRowLayout(const std::vector<QSize>& tabSizes, int width) {
  int rowHeight = 0;
  for (const QSize& size : tabSizes) rowHeight = std::max(rowHeight, size.height());
  std::vector<QRect> rects;
  int x = 0;
  int y = 0;
  for (const QSize& size : tabSizes) {
    if (x > 0 && x + size.width() > width) {
      x = 0;
      y += rowHeight;
    }
    rects.emplace_back(x, y, size.width(), rowHeight);
    x += size.width();
  }
  return rects;
}

TMultiRowTabBar::TMultiRowTabBar(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::TabFocus);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TMultiRowTabBar::AddTab(const QString& text) {
  texts_ << text;
  if (current_ < 0) current_ = 0;
  updateGeometry();
  update();
  return Count() - 1;
}

void TMultiRowTabBar::SetCurrentIndex(int index) {
  if (index < 0 || index >= Count() || index == current_) return;
  current_ = index;
  update();
  emit CurrentChanged(index);
}

QSize TMultiRowTabBar::TabSize(int index) const {
  // As Qt's own tab bar measures a tab: text, the style's spacing, shape.
  QStyleOptionTab option;
  option.initFrom(this);
  option.text = texts_.value(index);
  option.shape = QTabBar::RoundedNorth;
  const QFontMetrics metrics = fontMetrics();
  const QSize text(metrics.horizontalAdvance(option.text) + style()->pixelMetric(QStyle::PM_TabBarTabHSpace, &option, this),
                   metrics.height() + style()->pixelMetric(QStyle::PM_TabBarTabVSpace, &option, this));
  return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this);
}

std::vector<QRect> TMultiRowTabBar::Layout(int width) const {
  std::vector<QSize> sizes;
  for (int i = 0; i < Count(); ++i) sizes.push_back(TabSize(i));
  return TabRowLayout(sizes, width);
}

QRect TMultiRowTabBar::TabRect(int index) const {
  const std::vector<QRect> rects = Layout(width());
  return index >= 0 && index < Count() ? rects[static_cast<size_t>(index)] : QRect();
}

int TMultiRowTabBar::RowCount() const {
  const std::vector<QRect> rects = Layout(width());
  if (rects.empty()) return 0;
  return rects.back().bottom() / rects.back().height() + 1;
}

int TMultiRowTabBar::heightForWidth(int width) const {
  const std::vector<QRect> rects = Layout(width);
  return rects.empty() ? 0 : rects.back().bottom() + 1;
}

QSize TMultiRowTabBar::sizeHint() const {
  // One row when there is room for it.
  int width = 0;
  for (int i = 0; i < Count(); ++i) width += TabSize(i).width();
  return {width, heightForWidth(width)};
}

QSize TMultiRowTabBar::minimumSizeHint() const {
  int width = 0;
  for (int i = 0; i < Count(); ++i) width = std::max(width, TabSize(i).width());
  return {width, heightForWidth(width)};
}

void TMultiRowTabBar::paintEvent(QPaintEvent*) {
  QStylePainter painter(this);
  const std::vector<QRect> rects = Layout(width());
  // The current tab last, so that it stands over its neighbours.
  std::vector<int> order;
  for (int i = 0; i < Count(); ++i)
    if (i != current_) order.push_back(i);
  if (current_ >= 0) order.push_back(current_);
  for (const int i : order) {
    const QRect& rect = rects[static_cast<size_t>(i)];
    QStyleOptionTab option;
    option.initFrom(this);
    option.rect = rect;
    option.text = texts_[i];
    option.shape = QTabBar::RoundedNorth;
    const bool first = rect.x() == 0;
    const bool last = i + 1 == Count() || rects[static_cast<size_t>(i) + 1].y() != rect.y();
    option.position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    if (i == current_) {
      option.state |= QStyle::State_Selected;
    } else {
      option.state &= ~QStyle::State_HasFocus;
    }
    painter.drawControl(QStyle::CE_TabBarTab, option);
  }
}

void TMultiRowTabBar::mousePressEvent(QMouseEvent* event) {
  const std::vector<QRect> rects = Layout(width());
  for (int i = 0; i < Count(); ++i)
    if (rects[static_cast<size_t>(i)].contains(event->position().toPoint())) SetCurrentIndex(i);
}

void TMultiRowTabBar::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right) {
    const int step = event->key() == Qt::Key_Left ? -1 : 1;
    SetCurrentIndex(std::clamp(current_ + step, 0, Count() - 1));
    return;
  }
  QWidget::keyPressEvent(event);
}

void TMultiRowTabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Another number of rows needs another height from the layout.
  const int rows = RowCount();
  if (rows != rows_) {
    rows_ = rows;
    updateGeometry();
  }
}

void TMultiRowTabBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) updateGeometry();
}

TPageControl::TPageControl(QWidget* parent)
    : QWidget(parent), tabs_(new TMultiRowTabBar(this)), pages_(new QStackedWidget(this)) {
  pages_->setFrameShape(QFrame::StyledPanel);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(tabs_);
  column->addWidget(pages_, 1);
  connect(tabs_, &TMultiRowTabBar::CurrentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

int TPageControl::addTab(QWidget* page, const QString& text) {
  pages_->addWidget(page);
  return tabs_->AddTab(text);
}
