// The multi-row tab header, its accessible page tabs, and the page control
// over it.
#include "controls/PageControl.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleOptionTab>
#include <QStylePainter>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// A tab's accessible name: its text without the mnemonic marks.
QString TabName(const QString& text) {
  QString name = text;
  // After a removal the next character moves to i and the loop's ++i steps past it, so "&File"
  // becomes "File" and "A&&B" becomes "A&B".
  for (qsizetype i = 0; i < name.size(); ++i)
    if (name[i] == u'&') name.remove(i, 1);  // "&&" keeps one
  return name;
}

// One tab of the header as assistive technology sees it: a page tab with
// the tab's name, selected while it is the current tab, pressed to make it
// the current one (as Qt's tab bars show their tabs).
class TPageTabAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
 public:
  TPageTabAccessible(TMultiRowTabBar& bar, int index) : bar_(&bar), index_(index) {}

  // The QPointer turns null when the header is destroyed, so every query on a tab of a destroyed
  // header answers empty or nullptr.
  bool isValid() const override { return bar_ && index_ < bar_->Count(); }
  QObject* object() const override { return nullptr; }
  QWindow* window() const override { return bar_ ? bar_->window()->windowHandle() : nullptr; }
  QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(bar_); }
  QAccessibleInterface* child(int) const override { return nullptr; }
  int childCount() const override { return 0; }
  int indexOfChild(const QAccessibleInterface*) const override { return -1; }
  QAccessibleInterface* childAt(int, int) const override { return nullptr; }
  QAccessible::Role role() const override { return QAccessible::PageTab; }
  QString text(QAccessible::Text t) const override {
    return isValid() && t == QAccessible::Name ? TabName(bar_->TabText(index_)) : QString();
  }
  void setText(QAccessible::Text, const QString&) override {}
  QRect rect() const override {
    if (!isValid()) return {};
    const QRect tab = bar_->TabRect(index_);
    // Assistive technology takes screen coordinates, so the tab's rect for the header's current
    // width is mapped to global.
    return {bar_->mapToGlobal(tab.topLeft()), tab.size()};
  }
  QAccessible::State state() const override {
    QAccessible::State state;
    if (!isValid()) return state;
    const bool current = bar_->CurrentIndex() == index_;
    state.focusable = true;
    state.selectable = true;
    state.selected = current;
    // The tab counts as focused only while the header itself has the keyboard focus.
    state.focused = current && bar_->hasFocus();
    state.invisible = !bar_->isVisible();
    state.disabled = !bar_->isEnabled();
    return state;
  }
  void* interface_cast(QAccessible::InterfaceType type) override {
    return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this) : nullptr;
  }

  QStringList actionNames() const override { return {pressAction()}; }
  void doAction(const QString& name) override {
    // Pressing goes through SetCurrentIndex, so the page switch, the signal and the accessibility
    // events all follow.
    if (isValid() && name == pressAction()) bar_->SetCurrentIndex(index_);
  }
  QStringList keyBindingsForAction(const QString&) const override { return {}; }

 private:
  QPointer<TMultiRowTabBar> bar_;
  int index_;
};

// The header as a page tab list whose children are its tabs; its name is
// the current tab's, as with Qt's tab bars.
class TTabBarAccessible : public QAccessibleWidget {
 public:
  explicit TTabBarAccessible(TMultiRowTabBar* bar) : QAccessibleWidget(bar, QAccessible::PageTabList) {}
  ~TTabBarAccessible() override {
    // The tab interfaces are registered with QAccessible by id, and the registry deletes them
    // through these ids.
    for (const QAccessible::Id id : std::as_const(tabs_)) QAccessible::deleteAccessibleInterface(id);
  }

  int childCount() const override { return Bar()->Count(); }
  // Tab interfaces are made on first request, registered, and cached by index, so later queries
  // for a tab return the same interface.
  QAccessibleInterface* child(int index) const override {
    if (index < 0 || index >= Bar()->Count()) return nullptr;
    if (const auto found = tabs_.constFind(index); found != tabs_.cend())
      return QAccessible::accessibleInterface(*found);
    auto* tab = new TPageTabAccessible(*Bar(), index);
    tabs_.insert(index, QAccessible::registerAccessibleInterface(tab));
    return tab;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    // Goes through child(), which makes any interface still missing, and compares the pointers.
    for (int i = 0; i < childCount(); ++i)
      if (this->child(i) == child) return i;
    return -1;
  }
  QAccessibleInterface* childAt(int x, int y) const override {
    // Accessibility passes screen coordinates; the tabs' rects are in the header's own.
    const QPoint point = Bar()->mapFromGlobal(QPoint(x, y));
    for (int i = 0; i < Bar()->Count(); ++i)
      if (Bar()->TabRect(i).contains(point)) return child(i);
    return nullptr;
  }
  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name && Bar()->CurrentIndex() >= 0) return TabName(Bar()->TabText(Bar()->CurrentIndex()));
    return QAccessibleWidget::text(t);
  }

 private:
  TMultiRowTabBar* Bar() const { return static_cast<TMultiRowTabBar*>(widget()); }

  mutable QHash<int, QAccessible::Id> tabs_;
};

QAccessibleInterface* TabBarAccessibleFactory(const QString& className, QObject* object) {
  // The factory is asked for every object, so it answers only for this class and leaves all others
  // to the next factory.
  if (className != QLatin1String("TMultiRowTabBar")) return nullptr;
  auto* bar = qobject_cast<TMultiRowTabBar*>(object);
  return bar != nullptr ? new TTabBarAccessible(bar) : nullptr;
}

}  // namespace

std::vector<QRect> TabRowLayout(const std::vector<QSize>& tabSizes, int width) {
  int rowHeight = 0;
  // A first pass finds the common row height, since every rect takes it.
  for (const QSize& size : tabSizes) rowHeight = std::max(rowHeight, size.height());
  std::vector<QRect> rects;
  int x = 0;
  int y = 0;
  for (const QSize& size : tabSizes) {
    // The x > 0 test gives a tab wider than Width a row of its own instead of an empty row.
    // Example: widths 50, 40, 30 at Width 100 put 50 and 40 on row one (90 fits) and 30 on row two
    // (120 would not fit).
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
  // The function-local static runs the lambda once, so the factory is installed on the first
  // construction only.
  static const bool accessible = [] {
    QAccessible::installFactory(TabBarAccessibleFactory);
    return true;
  }();
  (void)accessible;
  setFocusPolicy(Qt::TabFocus);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  // With height for width, the layout asks how high the header must be at the width it is given.
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
}

int TMultiRowTabBar::AddTab(const QString& text) {
  texts_ << text;
  // The first tab becomes current silently: no CurrentChanged and no accessibility event, while
  // QStackedWidget makes its first added page current on its own.
  if (current_ < 0) current_ = 0;
  updateGeometry();
  update();
  return Count() - 1;
}

void TMultiRowTabBar::SetCurrentIndex(int index) {
  // An out-of-range index or the current one changes nothing and emits nothing.
  if (index < 0 || index >= Count() || index == current_) return;
  current_ = index;
  update();
  NotifyCurrent(index);
  emit CurrentChanged(index);
}

void TMultiRowTabBar::NotifyCurrent(int index) {
  // With no assistive client active, no events are built.
  if (!QAccessible::isActive()) return;
  // The Focus event goes out only while the header has focus, so the client's focus follows the
  // keyboard; Selection goes out in every case.
  if (hasFocus()) {
    QAccessibleEvent focus(this, QAccessible::Focus);
    focus.setChild(index);
    QAccessible::updateAccessibility(&focus);
  }
  QAccessibleEvent selection(this, QAccessible::Selection);
  selection.setChild(index);
  QAccessible::updateAccessibility(&selection);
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
  // The style adds its tab frame around the text box to give the tab's full size.
  return style()->sizeFromContents(QStyle::CT_TabBarTab, &option, text, this);
}

std::vector<QRect> TMultiRowTabBar::Layout(int width) const {
  std::vector<QSize> sizes;
  for (int i = 0; i < Count(); ++i) sizes.push_back(TabSize(i));
  return TabRowLayout(sizes, width);
}

QRect TMultiRowTabBar::TabRect(int index) const {
  // Each call lays out every tab anew; an index out of range gives an empty rect.
  const std::vector<QRect> rects = Layout(width());
  return index >= 0 && index < Count() ? rects[static_cast<size_t>(index)] : QRect();
}

int TMultiRowTabBar::RowCount() const {
  const std::vector<QRect> rects = Layout(width());
  if (rects.empty()) return 0;
  // Rows are all one height and bottom() is top + height - 1, so bottom / height is the last row's
  // index. Example: height 20 and last row at top 40 give 59 / 20 + 1 = 3 rows.
  return rects.back().bottom() / rects.back().height() + 1;
}

int TMultiRowTabBar::heightForWidth(int width) const {
  const std::vector<QRect> rects = Layout(width);
  // The last rect lies in the lowest row, so its bottom + 1 is the height of all rows.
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
  // The widest tab is the least width at which every tab fits on some row; the height is then
  // taken for that width.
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
    // A tab ends its row when it is the last tab or the next tab starts a lower row.
    const bool last = i + 1 == Count() || rects[static_cast<size_t>(i) + 1].y() != rect.y();
    option.position = first && last ? QStyleOptionTab::OnlyOneTab
                      : first       ? QStyleOptionTab::Beginning
                      : last        ? QStyleOptionTab::End
                                    : QStyleOptionTab::Middle;
    if (i == current_) {
      option.state |= QStyle::State_Selected;
    } else {
      // Only the current tab may draw a focus frame.
      option.state &= ~QStyle::State_HasFocus;
    }
    // A style draws the current tab reaching down into the page below it,
    // which here may be the next row of tabs: each tab keeps to its row.
    painter.save();
    // Clipped to the tab's row across the full width, so the style's downward reach stops at the
    // row's bottom.
    painter.setClipRect(QRect(0, rect.top(), width(), rect.height()), Qt::IntersectClip);
    painter.drawControl(QStyle::CE_TabBarTab, option);
    painter.restore();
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
    // At either end the clamp keeps the current index, and SetCurrentIndex then does nothing.
    SetCurrentIndex(std::clamp(current_ + step, 0, Count() - 1));
    return;
  }
  // Other keys go to QWidget, which ignores them, so Ctrl+Tab reaches the page control above.
  QWidget::keyPressEvent(event);
}

void TMultiRowTabBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Another number of rows needs another height from the layout.
  const int rows = RowCount();
  // rows_ is the last row count seen, so the layout is asked again only when the needed height
  // changes.
  if (rows != rows_) {
    rows_ = rows;
    updateGeometry();
  }
}

void TMultiRowTabBar::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  // A new font or style gives the tabs new sizes, so the header's needed height may change.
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
  // The stack follows the header; every page change, from code, mouse, keys or assistive press,
  // goes through the header's SetCurrentIndex.
  connect(tabs_, &TMultiRowTabBar::CurrentChanged, pages_, &QStackedWidget::setCurrentIndex);
}

int TPageControl::addTab(QWidget* page, const QString& text) {
  // Page and tab are added together, so a page's index in the stack is its tab's index.
  pages_->addWidget(page);
  return tabs_->AddTab(text);
}

void TPageControl::keyPressEvent(QKeyEvent* event) {
  const bool tab = event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab;
  // An ignored event goes on to the parent, so keys other than Ctrl+Tab and Ctrl+Shift+Tab, and
  // those keys with fewer than two pages, are not taken here.
  if (!tab || !(event->modifiers() & Qt::ControlModifier) || count() < 2) {
    event->ignore();
    return;
  }
  // Round the pages, backwards with Shift, as Qt's tab widget goes.
  const bool back = event->key() == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
  // Adding count() - 1 steps back without a negative remainder. Example: page 0 of 3 goes back to
  // (0 + 2) % 3 = 2.
  setCurrentIndex((currentIndex() + (back ? count() - 1 : 1)) % count());
  // When the switch leaves no widget with the focus, the header takes it, so keys keep arriving in
  // the dialog.
  if (QApplication::focusWidget() == nullptr) tabs_->setFocus();
}
