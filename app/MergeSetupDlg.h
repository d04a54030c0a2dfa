// The merge setup dialog: asks whether the lines a version save leaves out
// are removed or written as comments, and remembers the answer per
// question in the settings.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>

#include "controls/AdvForm.h"

class TMergeSetupDlgForm : public TAdvDialog {
  Q_OBJECT

 public:
  explicit TMergeSetupDlgForm(QWidget* parent = nullptr);

 private:
  // Fills the components from the stored answer and reads the new one.
  friend bool ExecuteMergeSetupDlg(const std::string& caption, std::string& prefix, std::string* storeError);

  // Each carries its component name as its object name (in brackets),
  // which the tests know.
  QLabel* QuestionLabel;        // [Label1]
  QRadioButton* RemoveButton;   // [RadioButton1] "Remove"
  QRadioButton* CommentButton;  // [RadioButton2] "Comment //"
  QLineEdit* CommentEdit;       // [Edit1] what follows "//"
  QPushButton* OkButton;        // [BitBtn1]
  QPushButton* CancelButton;    // [BitBtn2]
};

// Asks Caption. The dialog opens with the answer last given to the same
// question (a sub-key of the application key named by Caption, value
// "Comment"), "Remove" the first time. On OK Prefix becomes '' for
// "Remove" or "//" and the comment text, the answer is stored, and the
// result is true; on Cancel nothing changes. When the answer cannot be
// stored, StoreError (when given) receives why and the result is still
// true, so the save that asked goes on; without StoreError the failure is
// raised.
bool ExecuteMergeSetupDlg(const std::string& caption, std::string& prefix, std::string* storeError = nullptr);
