// What a progress window shows while a command runs, for the tests of the
// windows whose commands show one.
#pragma once

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStringList>
#include <QTimer>

#include "controls/Progress.h"

// Records the progress window's caption and message each time they show:
// when the window opens, and whenever the window's setters let events run.
class ProgressRecorder : public QObject {
 public:
  explicit ProgressRecorder(TProgressDialog& progress) : progress_(progress) {
    qApp->installEventFilter(this);
    timer_.callOnTimeout([this] { Record(); });
    timer_.start(0);
  }
  ~ProgressRecorder() override { qApp->removeEventFilter(this); }
  QStringList Texts;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched == progress_.Form()) Record();
    return false;
  }

 private:
  void Record() {
    if (!progress_.IsOpen()) return;
    const QString text = progress_.Form()->windowTitle() + " / " + progress_.Form()->Label1->text();
    if (Texts.isEmpty() || Texts.back() != text) Texts << text;
  }
  TProgressDialog& progress_;
  QTimer timer_;
};
