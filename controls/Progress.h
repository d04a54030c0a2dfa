// The progress window: a small window with a message line, an optional meter
// and an optional button, shown while a long command runs on the main
// thread. Show and Hide nest; only the outermost pair opens and closes it.
// While it is open it blocks input to the other windows, each message line
// also becomes the application's title, and every change repaints it and
// processes pending events.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QWidget>

#include <memory>
#include <vector>

class TProgressDialog;

// The window itself; the user can move it but neither size nor close it.
class TProgressDialogForm : public QWidget {
  Q_OBJECT

 public:
  explicit TProgressDialogForm(TProgressDialog& owner);

  QLabel* Label1;           // the message line
  QProgressBar* W95Meter1;  // the meter
  QPushButton* AbortBtn;    // has no effect of its own

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  TProgressDialog& owner_;
};

class TProgressDialog : public QObject {
  Q_OBJECT

 public:
  explicit TProgressDialog(QObject* owner = nullptr);
  ~TProgressDialog() override;

  void Show();
  // Does nothing without a matching Show.
  void Hide();
  bool IsOpen() const { return form_ != nullptr; }
  // The open window, or nothing.
  TProgressDialogForm* Form() const { return form_.get(); }

  // Every setter stores the value; while the window is open it also shows it.
  QString Caption() const { return caption_; }
  void SetCaption(const QString& value);
  bool CanMinimize() const { return canMinimize_; }
  void SetCanMinimize(bool value) { canMinimize_ = value; }
  QString ButtonCaption() const { return buttonCaption_; }
  void SetButtonCaption(const QString& value);
  QString Text() const { return text_; }
  void SetText(const QString& value);
  int Min() const { return min_; }
  void SetMin(int value);
  int Max() const { return max_; }
  void SetMax(int value);
  int Position() const { return position_; }
  void SetPosition(int value);
  // 0 when Max equals Min.
  int Percent() const;
  void SetPercent(int value);
  bool MeterVisible() const { return meterVisible_; }
  void SetMeterVisible(bool value);
  bool ButtonEnabled() const { return buttonEnabled_; }
  void SetButtonEnabled(bool value);

 private:
  friend class TProgressDialogForm;

  void Open();
  void Close();
  void Refresh();
  void HeightLayout();
  void WidthRule();
  // The user minimized the progress window: the whole program goes with it.
  void MinimizeApplication();

  QString caption_;
  bool canMinimize_ = true;
  QString buttonCaption_ = QStringLiteral("Abort");
  QString text_;
  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
  bool meterVisible_ = true;
  bool buttonEnabled_ = true;

  int showCount_ = 0;
  std::unique_ptr<TProgressDialogForm> form_;
  QString savedTitle_;
  std::vector<QPointer<QWidget>> minimizedWindows_;
};
