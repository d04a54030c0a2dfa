// The page control with tabs on several rows: where the tabs go, that every
// tab stays within the header whatever its width, and that a tab on any row
// shows its page.
#include "controls/PageControl.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

}  // namespace
