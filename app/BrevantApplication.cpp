// Exceptions thrown by event handlers end here instead of ending the program.
#include "app/BrevantApplication.h"

#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "support/ExTools.h"

namespace {

TBrevantApplication::TExceptionBox exceptionBox;
TBrevantApplication::TSaveQuestion saveQuestion;

void ProcessMessages() { QCoreApplication::processEvents(); }

QtMessageHandler qtHandler = nullptr;

// What the user needs to know: which display was tried, or that none was
// named.
std::string NoDisplayMessage() {
  std::string named;
  for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    named += std::string(named.empty() ? " (" : ", ") + variable + "=" + value;
  }
  if (named.empty()) return "brevant: no display could be opened: neither DISPLAY nor WAYLAND_DISPLAY is set\n";
  return "brevant: no display could be opened" + named + ")\n";
}

// Qt's warnings say what it tried; its fatal error, with which it gives up
// on the display, becomes our message and status 1.
void DisplayHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) return qtHandler(type, context, message);
  std::fputs(NoDisplayMessage().c_str(), stderr);
  std::fflush(stderr);
  std::_Exit(1);
}

}  // namespace

TDisplayGuard::TDisplayGuard() { qtHandler = qInstallMessageHandler(DisplayHandler); }

TDisplayGuard::~TDisplayGuard() { qInstallMessageHandler(qtHandler); }

TBrevantApplication::TBrevantApplication(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Brevant"));
  // The desktop finds the installed entry, and with it the icon.
  setDesktopFileName(QStringLiteral("brevant"));
  // Delay keeps the windows current while it waits.
  ProcessMessagesHook = ProcessMessages;
}

TBrevantApplication::~TBrevantApplication() { ProcessMessagesHook = nullptr; }

bool TBrevantApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (const std::exception& e) {
    ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    ShowException(QStringLiteral("Unknown exception"));
  }
  return false;
}

void TBrevantApplication::SetExceptionBox(TExceptionBox box) { exceptionBox = std::move(box); }

void TBrevantApplication::ShowException(const QString& text) {
  if (exceptionBox) {
    exceptionBox(text);
    return;
  }
  QMessageBox::critical(activeWindow(), applicationDisplayName(), text);
}

void TBrevantApplication::SetSaveQuestion(TSaveQuestion question) { saveQuestion = std::move(question); }

TSaveAnswer TBrevantApplication::AskSaveChanges(QWidget* parent, const QString& text) {
  if (saveQuestion) return saveQuestion(text);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, parent);
  box.setDefaultButton(QMessageBox::Save);
  box.setEscapeButton(QMessageBox::Cancel);
  switch (box.exec()) {
    case QMessageBox::Save:
      return TSaveAnswer::saSave;
    case QMessageBox::Discard:
      return TSaveAnswer::saDiscard;
    default:
      return TSaveAnswer::saCancel;
  }
}

TSaveAnswer TBrevantApplication::AskOverwriteChanged(QWidget* parent, const QString& text) {
  if (saveQuestion) return saveQuestion(text);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text, QMessageBox::Cancel, parent);
  const QPushButton* overwrite = box.addButton(QStringLiteral("Overwrite"), QMessageBox::AcceptRole);
  const QPushButton* reload = box.addButton(QStringLiteral("Reload"), QMessageBox::DestructiveRole);
  // Enter loses neither the file's change nor the text.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  box.exec();
  if (box.clickedButton() == overwrite) return TSaveAnswer::saSave;
  if (box.clickedButton() == reload) return TSaveAnswer::saDiscard;
  return TSaveAnswer::saCancel;
}

TSaveAnswer TBrevantApplication::AskSaveDeleted(QWidget* parent, const QString& text) {
  if (saveQuestion) return saveQuestion(text);
  QMessageBox box(QMessageBox::Warning, QApplication::applicationDisplayName(), text,
                  QMessageBox::Save | QMessageBox::Cancel, parent);
  // Enter brings back no file that was removed on purpose.
  box.setDefaultButton(QMessageBox::Cancel);
  box.setEscapeButton(QMessageBox::Cancel);
  return box.exec() == QMessageBox::Save ? TSaveAnswer::saSave : TSaveAnswer::saCancel;
}
