// A page control whose tabs go on several rows when one row cannot hold
// them, so that every page stays reachable in a small dialog (Qt's tab
// widget scrolls its tabs instead). The tab header is drawn with the style's
// tab shapes; the pages are a stack below it. As with Qt's tab widget,
// Ctrl+Tab and Ctrl+Shift+Tab switch the pages, and assistive technology
// sees the header as a page tab list with a named page tab for each tab.
#pragma once

#include <QStackedWidget>
#include <QWidget>

#include <vector>

// Where tabs of the given sizes go in a header Width wide: in their order,
// each row taking as many tabs as fit (at least one), rows from the top;
// every row is as high as the highest tab.
std::vector<QRect> TabRowLayout(const std::vector<QSize>& tabSizes, int width);

// The header: a row of tabs or several, one of them current.
class TMultiRowTabBar : public QWidget {
  Q_OBJECT

 public:
  explicit TMultiRowTabBar(QWidget* parent = nullptr);

  int AddTab(const QString& text);
  int Count() const { return static_cast<int>(texts_.size()); }
  QString TabText(int index) const { return texts_.value(index); }
  int CurrentIndex() const { return current_; }
  void SetCurrentIndex(int index);
  // In the header's coordinates, for the header's current width.
  QRect TabRect(int index) const;
  int RowCount() const;

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 signals:
  void CurrentChanged(int index);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QSize TabSize(int index) const;
  // Tells assistive technology that the current tab is Index.
  void NotifyCurrent(int index);
  std::vector<QRect> Layout(int width) const;

  QStringList texts_;
  int current_ = -1;
  int rows_ = 0;
};

class TPageControl : public QWidget {
  Q_OBJECT

 public:
  explicit TPageControl(QWidget* parent = nullptr);

  int addTab(QWidget* page, const QString& text);
  int count() const { return tabs_->Count(); }
  QString tabText(int index) const { return tabs_->TabText(index); }
  int currentIndex() const { return tabs_->CurrentIndex(); }
  void setCurrentIndex(int index) { tabs_->SetCurrentIndex(index); }
  QWidget* widget(int index) const { return pages_->widget(index); }
  QWidget* currentWidget() const { return pages_->currentWidget(); }
  void setCurrentWidget(QWidget* page) { setCurrentIndex(pages_->indexOf(page)); }
  TMultiRowTabBar* TabBar() const { return tabs_; }

 protected:
  // Ctrl+Tab and Ctrl+Shift+Tab that the page's widgets leave alone.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  TMultiRowTabBar* tabs_;
  QStackedWidget* pages_;
};
