// The page control with tabs on several rows: where the tabs go, that every
// tab stays within the header whatever its width and paints its label, that
// a tab on any row shows its page, the keys that switch pages, and the page
// tabs assistive technology sees.
#include "controls/PageControl.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

const QStringList kTexts = {"Compiler definitions", "Extensions", "Font"};

// The Setup dialog's pages, the first two with an edit, in a header too
// narrow for one row.
class PageControlTwoRows : public testing::Test {
 protected:
  void SetUp() override {
    for (const QString& text : kTexts) {
      auto* page = new QWidget;
      auto* column = new QVBoxLayout(page);
      column->addWidget(new QLabel(text, page));
      if (text != "Font") column->addWidget(new QLineEdit(page));
      pages.addTab(page, text);
    }
    pages.resize(Bar().TabRect(0).width() + Bar().TabRect(1).width() - 1, 200);
    pages.show();
    QApplication::setActiveWindow(&pages);
    QCoreApplication::processEvents();
    ASSERT_EQ(Bar().RowCount(), 2);
  }
  TMultiRowTabBar& Bar() { return *pages.TabBar(); }
  QLineEdit* Edit(int page) { return pages.widget(page)->findChild<QLineEdit*>(); }

  // Pixels as dark as text inside each tab, away from its outline.
  std::vector<int> TextPixels() {
    const QImage image = Bar().grab().toImage();
    std::vector<int> counts;
    for (int i = 0; i < Bar().Count(); ++i) {
      const QRect inside = Bar().TabRect(i).adjusted(4, 4, -4, -4);
      int dark = 0;
      for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) dark += QColor(image.pixel(x, y)).lightness() < 100;
      counts.push_back(dark);
    }
    return counts;
  }

  TPageControl pages;
};

TEST(PageControl, TabsFillRowsInTheirOrder) {
  const std::vector<QSize> sizes = {{100, 20}, {80, 24}, {50, 20}};
  const struct {
    const char* name;
    int width;
    std::vector<QRect> rects;
  } cases[] = {
      {"one row", 300, {{0, 0, 100, 24}, {100, 0, 80, 24}, {180, 0, 50, 24}}},
      {"exactly one row", 230, {{0, 0, 100, 24}, {100, 0, 80, 24}, {180, 0, 50, 24}}},
      {"two rows", 150, {{0, 0, 100, 24}, {0, 24, 80, 24}, {80, 24, 50, 24}}},
      {"narrower than a tab: one a row", 40, {{0, 0, 100, 24}, {0, 24, 80, 24}, {0, 48, 50, 24}}},
  };
  for (const auto& c : cases) EXPECT_EQ(TabRowLayout(sizes, c.width), c.rects) << c.name;
  EXPECT_TRUE(TabRowLayout({}, 100).empty());
}

TEST(PageControl, EveryTabStaysInTheHeaderAndShowsItsPage) {
  TPageControl pages;
  const QStringList texts = {"Compiler definitions", "Extensions", "Font"};
  for (const QString& text : texts) pages.addTab(new QLabel(text), text);
  TMultiRowTabBar& bar = *pages.TabBar();
  pages.resize(bar.sizeHint().width() + 20, 200);
  pages.show();
  QCoreApplication::processEvents();
  EXPECT_EQ(bar.RowCount(), 1);
  const int rowHeight = bar.height();

  for (const int width : {bar.TabRect(0).width() + 10, bar.TabRect(0).width() + bar.TabRect(1).width() - 1}) {
    pages.resize(width, 200);
    QCoreApplication::processEvents();
    EXPECT_GE(bar.RowCount(), 2) << width;
    EXPECT_EQ(bar.height(), bar.RowCount() * rowHeight) << width;
    for (int i = 0; i < bar.Count(); ++i) {
      EXPECT_TRUE(bar.rect().contains(bar.TabRect(i))) << texts[i].toStdString() << " at " << width;
      for (int j = i + 1; j < bar.Count(); ++j) EXPECT_FALSE(bar.TabRect(i).intersects(bar.TabRect(j)));
    }
  }
  EXPECT_FALSE(pages.grab().isNull());  // the tabs of every row paint
  EXPECT_EQ(pages.currentIndex(), 0);
  QTest::mouseClick(&bar, Qt::LeftButton, Qt::NoModifier, bar.TabRect(2).center());
  EXPECT_EQ(pages.currentIndex(), 2);
  EXPECT_EQ(static_cast<QLabel*>(pages.currentWidget())->text(), "Font");
  QTest::keyClick(&bar, Qt::Key_Left);
  EXPECT_EQ(pages.currentWidget(), pages.widget(1));
  pages.setCurrentWidget(pages.widget(0));
  EXPECT_EQ(bar.CurrentIndex(), 0);
  EXPECT_EQ(pages.tabText(2), "Font");
}

// A style draws the current tab reaching into the page below it; the next
// row of tabs must not lose its labels to that.
TEST_F(PageControlTwoRows, EveryTabPaintsItsLabel) {
  for (const int current : {0, 1, 2}) {
    pages.setCurrentIndex(current);
    const std::vector<int> dark = TextPixels();
    for (int i = 0; i < Bar().Count(); ++i)
      EXPECT_GE(dark[static_cast<size_t>(i)], 10) << kTexts[i].toStdString() << " with the current tab " << current;
  }
}

// As Qt's tab widget: Ctrl+Tab to the next page and Ctrl+Shift+Tab to the
// prior one, round the ends, from the page's widgets and from the header.
TEST_F(PageControlTwoRows, CtrlTabSwitchesThePages) {
  Edit(0)->setFocus();
  const struct {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int page;
  } steps[] = {
      {"Ctrl+Tab", Qt::Key_Tab, Qt::ControlModifier, 1},
      {"Ctrl+Tab again", Qt::Key_Tab, Qt::ControlModifier, 2},
      {"Ctrl+Tab round the end", Qt::Key_Tab, Qt::ControlModifier, 0},
      {"Ctrl+Shift+Tab round the start", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 2},
      {"Ctrl+Shift+Tab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1},
      {"Tab alone moves the focus only", Qt::Key_Tab, Qt::NoModifier, 1},
  };
  for (const auto& step : steps) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr) << step.name;
    QTest::keyClick(focus, step.key, step.modifiers);
    EXPECT_EQ(pages.currentIndex(), step.page) << step.name;
  }
  Bar().setFocus();
  QTest::keyClick(&Bar(), Qt::Key_Tab, Qt::ControlModifier);
  EXPECT_EQ(pages.currentIndex(), 2) << "from the header";
  EXPECT_EQ(QApplication::focusWidget(), &Bar());
}

// As Qt's tab bars show themselves: a page tab list named after the current
// tab, with a page tab for each tab, which is selected while current and
// pressed to become current.
TEST_F(PageControlTwoRows, AssistiveTechnologySeesEachTabWithItsNameAndRole) {
  QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&Bar());
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->role(), QAccessible::PageTabList);
  EXPECT_EQ(list->text(QAccessible::Name), "Compiler definitions");
  ASSERT_EQ(list->childCount(), 3);
  const QRect header(Bar().mapToGlobal(QPoint(0, 0)), Bar().size());
  for (int i = 0; i < 3; ++i) {
    QAccessibleInterface* tab = list->child(i);
    ASSERT_NE(tab, nullptr) << i;
    EXPECT_EQ(tab, list->child(i)) << "one interface per tab";
    EXPECT_EQ(tab->role(), QAccessible::PageTab);
    EXPECT_EQ(tab->text(QAccessible::Name), kTexts[i]);
    EXPECT_EQ(tab->state().selected, i == 0) << i;
    EXPECT_TRUE(tab->state().focusable);
    EXPECT_EQ(tab->parent(), list);
    EXPECT_EQ(list->indexOfChild(tab), i);
    EXPECT_TRUE(header.contains(tab->rect())) << i;
    EXPECT_EQ(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab) << i;
  }
  QAccessibleActionInterface* press = list->child(2)->actionInterface();
  ASSERT_NE(press, nullptr);
  EXPECT_TRUE(press->actionNames().contains(QAccessibleActionInterface::pressAction()));
  press->doAction(QAccessibleActionInterface::pressAction());
  EXPECT_EQ(pages.currentIndex(), 2);
  EXPECT_TRUE(list->child(2)->state().selected);
  EXPECT_FALSE(list->child(0)->state().selected);
  EXPECT_EQ(list->text(QAccessible::Name), "Font");
}

}  // namespace
