// Errors of commands end at the command's edge.
#include "app/Command.h"

#include <QString>

#include <exception>

#include "app/BrevantApplication.h"

bool RunCommand(const std::function<void()>& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    TBrevantApplication::ShowException(QString::fromLocal8Bit(e.what()));
  } catch (...) {
    TBrevantApplication::ShowException(QStringLiteral("Unknown exception"));
  }
  return false;
}

bool RunQuestion(const std::function<bool()>& body) {
  bool answer = false;
  return RunCommand([&] { answer = body(); }) && answer;
}
