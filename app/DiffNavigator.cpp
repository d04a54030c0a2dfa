// The navigator window's frame.
#include "app/DiffNavigator.h"

TNavigatorForm* NavigatorForm = nullptr;

TNavigatorForm::TNavigatorForm(QWidget* parent) : TAdvForm(parent) {
  NavigatorForm = this;
  setObjectName(QStringLiteral("NavigatorForm"));
  SetCaption(QStringLiteral("Navigator"));
  resize(304, 399);
  setMinimumSize(278, 300);
  // Closing hides the window; only the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);
  setCentralWidget(new QWidget(this));
}

TNavigatorForm::~TNavigatorForm() {
  if (NavigatorForm == this) NavigatorForm = nullptr;
}
