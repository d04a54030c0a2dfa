// The about box: a picture with the legal notice and the file version of
// the executable, and a link that opens the product's home page.
#pragma once

#include <QLabel>
#include <QPushButton>

#include "controls/AdvForm.h"

// The product's home page, opened from the about box and the Help menu.
extern const char* const HomePageAddress;

class TAboutForm : public TAdvDialog {
  Q_OBJECT

 public:
  explicit TAboutForm(QWidget* parent = nullptr);

  // Opens the home page.
  void Label2Click();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // Each carries its name as its object name, which the tests know.
  QLabel* Image1;
  QLabel* Label1;    // the legal notice
  QLabel* Label2;    // the home page, clickable
  QLabel* VerLabel;  // the file version
  QPushButton* BitBtn1;
};

// Shows the about box modally.
void ShowAboutBox();
