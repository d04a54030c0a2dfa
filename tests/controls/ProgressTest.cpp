// The progress window: nested Show and Hide, its size rules, the message
// line as the application's title, the meter and Percent.
#include "controls/Progress.h"

#include <QApplication>
#include <QCloseEvent>
#include <QScreen>

#include <gtest/gtest.h>

#include "controls/ProgressLayout.h"

namespace {

// A visible meter puts the label at 10 instead of 20; the button takes the client height from 48
// to 76.
TEST(ProgressLayout, HeightsFollowTheMeterAndTheButton) {
  struct Case {
    bool meter, button;
    int labelTop, clientHeight;
  } cases[] = {{true, true, 10, 76}, {true, false, 10, 48}, {false, true, 20, 76}, {false, false, 20, 48}};
  for (const auto& c : cases) {
    const TProgressHeights heights = ProgressHeightLayout(c.meter, c.button);
    EXPECT_EQ(heights.LabelTop, c.labelTop) << c.meter << c.button;
    EXPECT_EQ(heights.ClientHeight, c.clientHeight) << c.meter << c.button;
  }
}

// The client width is the text width plus 20, held to at least 260 and at most the screen width,
// and never below the current width. Growth is split so the left edge moves by half: text 300
// needs 320, 55 more than 265, and 55 / 2 = 27 gives left 100 - 27 = 73. For text 2000 the width
// is capped at 800, and (800 - 265) / 2 = 267 moves left from 0 to -267.
TEST(ProgressLayout, WidthGrowsEvenlyAndNeverShrinks) {
  struct Case {
    int textWidth, screenWidth, clientWidth, left;
    int expectedWidth, expectedLeft;
  } cases[] = {
      {100, 800, 265, 100, 265, 100},   // short text: the designed width stays
      {245, 800, 265, 100, 265, 100},   // exactly fits
      {300, 800, 265, 100, 320, 73},    // grows by 55, 27 of them to the left
      {300, 800, 400, 100, 400, 100},   // never narrower
      {2000, 800, 265, 0, 800, -267},   // at most the screen
      {0, 800, 200, 10, 260, -20},      // at least 260
      {0, 100, 200, 10, 260, -20},      // the minimum wins over a small screen
  };
  for (const auto& c : cases) {
    const TProgressWidth rule = ProgressWidthRule(c.textWidth, c.screenWidth, c.clientWidth, c.left);
    EXPECT_EQ(rule.ClientWidth, c.expectedWidth) << c.textWidth << " in " << c.clientWidth;
    EXPECT_EQ(rule.Left, c.expectedLeft) << c.textWidth << " in " << c.clientWidth;
  }
}

// The percent is the position's share of min to max: 15 in 10..20 gives 50. An empty range gives
// 0, a position below min gives a negative percent, and 2000000000 of 2000000000 must reach 100
// even though 2000000000 * 100 does not fit in an int. Writing truncates: 33% of 0..10 gives 3,
// and an empty range 5..5 gives min.
TEST(ProgressLayout, PercentArithmetic) {
  struct Case {
    int position, min, max, percent;
  } reads[] = {{50, 0, 100, 50}, {15, 10, 20, 50}, {19, 10, 20, 90}, {7, 7, 7, 0}, {-5, 0, 10, -50},
               {2000000000, 0, 2000000000, 100}};
  for (const auto& c : reads)
    EXPECT_EQ(ProgressPercent(c.position, c.min, c.max), c.percent) << c.position << " of " << c.max;
  struct Write {
    int percent, min, max, position;
  } writes[] = {{50, 0, 100, 50}, {50, 10, 20, 15}, {33, 0, 10, 3}, {50, 5, 5, 5}, {100, 0, 2000000000, 2000000000}};
  for (const auto& c : writes)
    EXPECT_EQ(ProgressPositionForPercent(c.percent, c.min, c.max), c.position) << c.percent;
}

class ProgressFixture : public testing::Test {
 protected:
  // A known application name lets the tests see the dialog swap its text in as the title; the
  // destructor clears it so later tests start empty.
  ProgressFixture() { QGuiApplication::setApplicationDisplayName("Brevant"); }
  ~ProgressFixture() override { QGuiApplication::setApplicationDisplayName({}); }

  // Measures with the label's own font, the same width the dialog's widening is expected to use.
  int TextWidth(const QString& text) const {
    return progress.Form()->Label1->fontMetrics().horizontalAdvance(text);
  }

  TProgressDialog progress;
};

// Show and Hide nest by count, and only the outermost pair opens and closes.
TEST_F(ProgressFixture, OnlyTheOutermostPairOpensAndCloses) {
  progress.Show();
  progress.Show();
  progress.Hide();
  EXPECT_TRUE(progress.IsOpen());
  EXPECT_TRUE(progress.Form()->isVisible());
  progress.Hide();
  EXPECT_FALSE(progress.IsOpen());
  progress.Hide();
  EXPECT_FALSE(progress.IsOpen());
  progress.Show();
  // A Hide while already closed does not make the count negative, so the next Show opens at once.
  EXPECT_TRUE(progress.IsOpen()) << "a stray Hide does not leave a debt";
  progress.Hide();
}

TEST_F(ProgressFixture, BlocksTheOtherWindowsAndCannotBeClosedByTheUser) {
  progress.Show();
  EXPECT_EQ(progress.Form()->windowModality(), Qt::ApplicationModal);
  // The user's close is refused while the dialog is open.
  progress.Form()->close();
  EXPECT_TRUE(progress.Form()->isVisible());
  progress.Hide();
}

TEST_F(ProgressFixture, WidensForLongTextsAndKeepsItsWidth) {
  progress.Show();
  progress.SetText("Parse a.pas");
  EXPECT_EQ(progress.Form()->width(), 265);

  const QString longText = "Parse " + QString(60, u'x') + ".pas";
  const int left = progress.Form()->x();
  progress.SetText(longText);
  const int wide = TextWidth(longText) + 20;
  ASSERT_GT(wide, 265);
  EXPECT_EQ(progress.Form()->width(), wide);
  // The window grows about its centre: the left edge moves by half the growth, which is negative
  // here.
  EXPECT_EQ(progress.Form()->x(), left + (265 - wide) / 2);

  progress.SetText("short");
  EXPECT_EQ(progress.Form()->width(), wide);

  const int screenWidth = progress.Form()->screen()->geometry().width();
  // The text is wider than the screen, so the width stops at the screen's width.
  progress.SetText(QString(2 * screenWidth, u'w'));
  EXPECT_EQ(progress.Form()->width(), screenWidth);
  progress.Hide();
}

TEST_F(ProgressFixture, TextBecomesTheTitleOnlyWhileOpen) {
  progress.SetText("Prepare ...");
  // Text set before Show leaves the application name alone.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Brevant");
  progress.SetCaption("Differencing ...");
  progress.Show();
  EXPECT_EQ(progress.Form()->Label1->text(), "Prepare ...");
  EXPECT_EQ(progress.Form()->windowTitle(), "Differencing ...");
  // Opening alone does not change the name; only SetText while open does, and Hide restores it.
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Brevant");
  progress.SetText("Find differences ...");
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Find differences ...");
  progress.Hide();
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Brevant");
}

TEST_F(ProgressFixture, HeightsFollowMeterAndButton) {
  progress.SetMeterVisible(false);
  progress.SetButtonEnabled(false);
  progress.Show();
  EXPECT_EQ(progress.Form()->height(), 48);
  EXPECT_EQ(progress.Form()->Label1->y(), 20);
  EXPECT_FALSE(progress.Form()->W95Meter1->isVisible());
  EXPECT_FALSE(progress.Form()->AbortBtn->isVisible());

  progress.SetMeterVisible(true);
  // Hiding or showing the meter moves the label at once.
  EXPECT_EQ(progress.Form()->Label1->y(), 10);
  EXPECT_TRUE(progress.Form()->W95Meter1->isVisible());
  progress.SetButtonEnabled(true);
  EXPECT_TRUE(progress.Form()->AbortBtn->isVisible());
  // The height is worked out on Show, so the button's 28 extra pixels only arrive on the next
  // Show.
  EXPECT_EQ(progress.Form()->height(), 48) << "showing the button makes no new layout";
  progress.Hide();

  progress.Show();
  EXPECT_EQ(progress.Form()->height(), 76);
  // The button is centred, and the label keeps 5 pixels of margin on each side.
  EXPECT_EQ(progress.Form()->AbortBtn->x(), (progress.Form()->width() - progress.Form()->AbortBtn->width()) / 2);
  EXPECT_EQ(progress.Form()->Label1->x(), 5);
  EXPECT_EQ(progress.Form()->Label1->width(), progress.Form()->width() - 10);
  progress.Hide();
}

TEST_F(ProgressFixture, PositionWaitsWhileTheMeterIsHidden) {
  progress.SetMeterVisible(false);
  progress.Show();
  progress.SetPosition(42);
  // While the meter is hidden the position is kept but not passed on; the next Show with the meter
  // applies it.
  EXPECT_NE(progress.Form()->W95Meter1->value(), 42);
  progress.Hide();
  progress.SetMeterVisible(true);
  progress.Show();
  EXPECT_EQ(progress.Form()->W95Meter1->value(), 42);
  progress.SetMin(10);
  progress.SetMax(20);
  // 50% of 10..20 sets position 15.
  progress.SetPercent(50);
  EXPECT_EQ(progress.Position(), 15);
  EXPECT_EQ(progress.Form()->W95Meter1->value(), 15);
  EXPECT_EQ(progress.Percent(), 50);
  // With max lowered to 10 the range 10..10 is empty, so Percent reads 0.
  progress.SetMax(10);
  EXPECT_EQ(progress.Percent(), 0);
  progress.Hide();
}

TEST_F(ProgressFixture, MinimizingTakesTheProgramAlongAndClosingBringsItBack) {
  QWidget mainWindow;
  mainWindow.show();
  progress.SetText("Parse b.pas");
  progress.Show();
  // Minimizing the open dialog minimizes the main window with it, and Hide brings that window
  // back.
  progress.Form()->setWindowState(Qt::WindowMinimized);
  EXPECT_TRUE(mainWindow.isMinimized());
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Parse b.pas");
  progress.Hide();
  EXPECT_FALSE(mainWindow.isMinimized());
  EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Brevant");

  // With minimizing turned off, minimizing the dialog leaves the main window as it is.
  progress.SetCanMinimize(false);
  progress.Show();
  progress.Form()->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(mainWindow.isMinimized());
  progress.Hide();
}

TEST_F(ProgressFixture, DestroyingAnOpenDialogClosesItsWindow) {
  // QPointer turns null when the form is deleted, which shows that the destructor of an open
  // dialog destroys its window.
  QPointer<TProgressDialogForm> form;
  {
    TProgressDialog inner;
    inner.Show();
    form = inner.Form();
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), "Brevant");
  }
  EXPECT_TRUE(form.isNull());
}

}  // namespace
