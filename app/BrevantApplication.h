// The application object of the windowed program: runs the event loop and
// shows an exception that reaches it as a message box with its text.
#pragma once

#include <QApplication>

#include <functional>

class TBrevantApplication : public QApplication {
  Q_OBJECT

 public:
  // Shows an exception's text; tests put a recorder here so they never block.
  using TExceptionBox = std::function<void(const QString& text)>;

  TBrevantApplication(int& argc, char** argv);
  ~TBrevantApplication() override;

  bool notify(QObject* receiver, QEvent* event) override;

  // The message box the exceptions go to; a default one when none is set.
  static void SetExceptionBox(TExceptionBox box);
  static void ShowException(const QString& text);
};
