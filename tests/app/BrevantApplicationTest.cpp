// The windowed program's application object: an exception that reaches the
// event loop is shown with its text and the program goes on.
#include "app/BrevantApplication.h"

#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Command.h"
#include "base/Exceptions.h"
#include "platform/SaveWarnings.h"
#include "support/ExTools.h"
#include "tests/TempFolder.h"
#include "tests/TestFonts.h"
#include "tests/app/ModalAnswer.h"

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

// What a save could not keep is shown once the command is done, before the
// error that ended it, if any.
TEST_F(ApplicationFixture, WarningsOfSavesAreShownWhenTheCommandEnds) {
  QStringList warned;
  QStringList shownBefore;
  ModalAnswer<QMessageBox> answer([&](QMessageBox& box) {
    warned << box.text();
    shownBefore = shown;
    box.accept();
  });
  EXPECT_FALSE(RunCommand([] {
    WarnOfSave("Cannot keep the extended attributes of a.pas: security.capability (Operation not permitted).");
    throw EInOutError("Cannot write b.pas: No space left on device");
  }));
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(
      warned,
      QStringList{"Cannot keep the extended attributes of a.pas: security.capability (Operation not permitted)."});
  EXPECT_TRUE(shownBefore.isEmpty());
  EXPECT_EQ(shown, QStringList{"Cannot write b.pas: No space left on device"});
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

// The program started with its settings in Folder and the environment
// changed by Set (NAME=value) and Unset (NAME); its exit status and what it
// wrote on standard error. With EndOnceShown it is ended (SIGTERM) once Qt
// says it paints its first window (QT_LOGGING_RULES must ask Qt to), or
// after half a minute when it never says so.
struct TRun {
  int Status = -1;
  std::string Errors;
};

constexpr char kFirstPaintLogging[] = "QT_LOGGING_RULES=qt.qpa.backingstore=true";

TRun RunBrevant(const TempFolder& folder, const std::vector<std::string>& set, const std::vector<std::string>& unset,
                bool endOnceShown = false) {
  std::vector<std::string> variables = set;
  variables.push_back("QUARNEL_REGISTRY=" + (folder / "registry.reg"));
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = name == "QUARNEL_REGISTRY";
    for (const std::string& s : set) replaced = replaced || s.substr(0, s.find('=')) == name;
    for (const std::string& u : unset) replaced = replaced || u == name;
    if (!replaced) variables.push_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& v : variables) envp.push_back(v.data());
  envp.push_back(nullptr);

  TRun run;
  int pipe[2];
  if (::pipe(pipe) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe[0]);
  char program[] = BREVANT_BINARY;
  char* argv[] = {program, nullptr};
  pid_t child = -1;
  const int spawned = ::posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(pipe[1]);
  char buffer[4096];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  bool ended = !endOnceShown || spawned != 0;
  for (;;) {
    pollfd readable{pipe[0], POLLIN, 0};
    if (::poll(&readable, 1, 100) > 0) {
      const ssize_t n = ::read(pipe[0], buffer, sizeof buffer);
      if (n <= 0) break;
      run.Errors.append(buffer, static_cast<size_t>(n));
    }
    if (!ended &&
        (run.Errors.find("qt.qpa.backingstore") != std::string::npos || std::chrono::steady_clock::now() > deadline)) {
      ::kill(child, SIGTERM);
      ended = true;
    }
  }
  ::close(pipe[0]);
  int status = 0;
  if (spawned == 0 && ::waitpid(child, &status, 0) == child) run.Status = status;
  return run;
}

// Qt alone aborts with a core dump when there is no display.
TEST(BrevantProgram, WithoutADisplayItSaysSoAndExitsWithStatusOne) {
  const TempFolder folder;
  const TRun run = RunBrevant(folder, {"QT_QPA_PLATFORM=xcb"}, {"DISPLAY", "WAYLAND_DISPLAY"});
  ASSERT_TRUE(WIFEXITED(run.Status)) << "status " << run.Status << "\n" << run.Errors;
  EXPECT_EQ(WEXITSTATUS(run.Status), 1) << run.Errors;
  EXPECT_NE(run.Errors.find("brevant: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set\n"),
            std::string::npos)
      << run.Errors;
}

// A settings file that cannot be used is no reason to stop: the program
// runs without stored settings until it is ended.
TEST(BrevantProgram, ALoopOfLinksAsTheSettingsFileIsNoReasonToStop) {
  const TempFolder folder;
  MakeLoopOfLinks(folder / "registry.reg");
  const TRun run = RunBrevant(folder, {"QT_QPA_PLATFORM=offscreen", kFirstPaintLogging}, {}, true);
  EXPECT_TRUE(WIFSIGNALED(run.Status) && WTERMSIG(run.Status) == SIGTERM)
      << "ended by itself, status " << run.Status << "\n"
      << run.Errors;
  EXPECT_EQ(run.Errors.find("terminate called"), std::string::npos) << run.Errors;
}

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  UseTestFonts();
  TBrevantApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
