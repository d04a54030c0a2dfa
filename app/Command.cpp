// Errors of commands end at the command's edge, and so do the warnings of
// the saves they made.
#include "app/Command.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <exception>
#include <optional>

#include "app/BrevantApplication.h"
#include "platform/SaveWarnings.h"

bool RunCommand(const std::function<void()>& body) {
  std::optional<QString> error;
  std::vector<std::string> warnings;
  {
    const TSaveWarnings collected;
    try {
      body();
    } catch (const std::exception& e) {
      error = QString::fromLocal8Bit(e.what());
    } catch (...) {
      error = QStringLiteral("Unknown exception");
    }
    warnings = collected.Texts();
  }
  // What was saved comes first, then what failed after it.
  for (const std::string& text : warnings)
    QMessageBox::warning(QApplication::activeWindow(), QApplication::applicationDisplayName(),
                         QString::fromLocal8Bit(text));
  if (error) TBrevantApplication::ShowException(*error);
  return !error;
}

bool RunQuestion(const std::function<bool()>& body) {
  bool answer = false;
  return RunCommand([&] { answer = body(); }) && answer;
}
