// The windowed program's application object: an exception that reaches the
// event loop is shown with its text and the program goes on.
#include "app/BrevantApplication.h"

#include <QTimer>

#include <gtest/gtest.h>

#include "base/Exceptions.h"
#include "support/ExTools.h"
#include "tests/TempFolder.h"
#include "tests/TestFonts.h"

extern char** environ;

namespace {

class Thrower : public QObject {
 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw EFOpenError("Cannot open file a.pas");
    if (event->type() == QEvent::User + 1) throw 42;
    return QObject::event(event);
  }
};

class ApplicationFixture : public testing::Test {
 protected:
  ApplicationFixture() {
    TBrevantApplication::SetExceptionBox([this](const QString& text) { shown << text; });
  }
  ~ApplicationFixture() override { TBrevantApplication::SetExceptionBox(nullptr); }
  QStringList shown;
};

TEST_F(ApplicationFixture, ExceptionsFromEventHandlersAreShownWithTheirText) {
  Thrower thrower;
  QEvent user(QEvent::User);
  EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &user));
  EXPECT_EQ(shown, QStringList{"Cannot open file a.pas"});

  QCoreApplication::postEvent(&thrower, new QEvent(static_cast<QEvent::Type>(QEvent::User + 1)));
  QCoreApplication::processEvents();
  EXPECT_EQ(shown, (QStringList{"Cannot open file a.pas", "Unknown exception"}));
}

TEST_F(ApplicationFixture, ExceptionFromATimerLeavesTheLoopRunning) {
  QTimer::singleShot(0, [] { throw ERegistryException("Failed to set data for 'Placement'"); });
  QTimer::singleShot(10, qApp, &QCoreApplication::quit);
  EXPECT_EQ(QCoreApplication::exec(), 0);
  EXPECT_EQ(shown, QStringList{"Failed to set data for 'Placement'"});
}

TEST(BrevantApplication, NamesItsDesktopEntry) {
  EXPECT_EQ(QGuiApplication::desktopFileName(), "brevant");
  EXPECT_EQ(QCoreApplication::applicationName(), "Brevant");
}

TEST(BrevantApplication, DelayProcessesTheEventsOfTheWindows) {
  ASSERT_NE(ProcessMessagesHook, nullptr);
  bool ran = false;
  QTimer::singleShot(0, [&] { ran = true; });
  Delay(20);
  EXPECT_TRUE(ran);
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  UseTestFonts();
  TBrevantApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
