// The application object of the windowed program: runs the event loop,
// shows an exception that reaches it as a message box with its text, and
// asks whether changes about to be lost are saved, or whether a file changed
// by another program is overwritten.
#pragma once

#include <QApplication>

#include <functional>

class QWidget;

// While it lives (around the making of the application object), Qt's
// failure to open a display ends the program with a message on standard
// error and exit status 1, where Qt alone would abort with a core dump.
class TDisplayGuard {
 public:
  TDisplayGuard();
  ~TDisplayGuard();
  TDisplayGuard(const TDisplayGuard&) = delete;
  TDisplayGuard& operator=(const TDisplayGuard&) = delete;
};

// The answers to "save the changes?": save them, discard them, or cancel
// what would lose them.
enum class TSaveAnswer { saSave, saDiscard, saCancel };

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

  // Asks whether the changes Text describes are saved, with the buttons
  // Save, Discard and Cancel; tests put their answers here.
  using TSaveQuestion = std::function<TSaveAnswer(const QString& text)>;
  static void SetSaveQuestion(TSaveQuestion question);
  static TSaveAnswer AskSaveChanges(QWidget* parent, const QString& text);
  // Asks whether a file that another program changed is overwritten with
  // the text about to be saved (saSave), reloaded, dropping that text
  // (saDiscard), or left as it is (saCancel), with the buttons Overwrite,
  // Reload and Cancel, Cancel by default. Tests answer it as the question
  // above.
  static TSaveAnswer AskOverwriteChanged(QWidget* parent, const QString& text);
  // Asks whether a file that another program deleted is saved anew
  // (saSave) or not (saCancel), with the buttons Save and Cancel, Cancel by
  // default. Tests answer it as the questions above.
  static TSaveAnswer AskSaveDeleted(QWidget* parent, const QString& text);
};
