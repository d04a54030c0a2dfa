// Answers the next modal dialog of a given class that a command opens, so
// that tests run commands that ask the user something without blocking.
#pragma once

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include <functional>

template <class Dialog>
class ModalAnswer {
 public:
  // Act gets the dialog once it is the active modal window and must close
  // it (accept, reject or a button's click).
  explicit ModalAnswer(std::function<void(Dialog&)> act) : act_(std::move(act)) {
    timer_.callOnTimeout([this] { Poll(); });
    timer_.start(5);
  }

  bool Answered() const { return answered_; }

 private:
  void Poll() {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    timer_.stop();
    answered_ = true;
    act_(*dialog);
  }

  std::function<void(Dialog&)> act_;
  QTimer timer_;
  bool answered_ = false;
};
