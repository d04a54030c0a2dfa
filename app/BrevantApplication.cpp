// Exceptions thrown by event handlers end here instead of ending the program.
#include "app/BrevantApplication.h"

#include <QMessageBox>
#include <QPushButton>

#include <exception>

#include "support/ExTools.h"

namespace {

TBrevantApplication::TExceptionBox exceptionBox;
TBrevantApplication::TSaveQuestion saveQuestion;

void ProcessMessages() { QCoreApplication::processEvents(); }

}  // namespace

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
