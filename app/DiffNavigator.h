// The folder navigator window. For now only the window itself: created at
// start after the main window and the report window, shown from the main
// window's "Show Navigator" command, hidden when closed, its placement kept
// under its class name. Its folder columns come with their own change.
#pragma once

#include "controls/AdvForm.h"

class TNavigatorForm : public TAdvForm {
  Q_OBJECT

 public:
  explicit TNavigatorForm(QWidget* parent = nullptr);
  ~TNavigatorForm() override;
};

// The navigator while it exists, else null.
extern TNavigatorForm* NavigatorForm;
