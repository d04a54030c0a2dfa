// The merge setup dialog's form and its run.
#include "app/MergeSetupDlg.h"

#include <QGridLayout>
#include <QHBoxLayout>

#include <exception>
#include <memory>

#include "controls/TextCodec.h"
#include "support/Classes2.h"
#include "support/ExTools.h"
#include "base/Exceptions.h"
#include "base/Finally.h"

namespace {

// The value under each question's sub-key; it holds the whole prefix, "//" included, and an empty
// value stands for "Remove".
constexpr char kCommentValue[] = "Comment";

// Raises ERegistryException when the settings cannot take the answer.
void StoreAnswer(const std::string& caption, const std::string& prefix) {
  // Without settings the answer is simply not kept, and no error is raised.
  if (!AppRegistry) return;
  // Opening with true creates the sub-key when it is missing.
  if (!AppRegistry->OpenKey(caption, true)) throw ERegistryException("Failed to create key " + caption);
  // The key is closed even when WriteString raises.
  Finally close([] { AppRegistry->CloseKey(); });
  AppRegistry->WriteString(kCommentValue, prefix);
}

}  // namespace

TMergeSetupDlgForm::TMergeSetupDlgForm(QWidget* parent)
    : TAdvDialog(parent),
      QuestionLabel(new QLabel(this)),
      RemoveButton(new QRadioButton(QStringLiteral("Remove"), this)),
      CommentButton(new QRadioButton(QStringLiteral("Comment //"), this)),
      CommentEdit(new QLineEdit(this)),
      OkButton(new QPushButton(QStringLiteral("OK"), this)),
      CancelButton(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("MergeSetupDlgForm"));
  SetPlacementOptions(0);
  SetCaption(QStringLiteral("Merge Setup"));
  setFixedSize(285, 123);
  QuestionLabel->setObjectName(QStringLiteral("Label1"));
  RemoveButton->setObjectName(QStringLiteral("RadioButton1"));
  // Checked from the start, so a question with no stored answer opens on "Remove".
  RemoveButton->setChecked(true);
  CommentButton->setObjectName(QStringLiteral("RadioButton2"));
  CommentEdit->setObjectName(QStringLiteral("Edit1"));
  OkButton->setObjectName(QStringLiteral("BitBtn1"));
  OkButton->setDefault(true);
  CancelButton->setObjectName(QStringLiteral("BitBtn2"));
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
  connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(QuestionLabel, 0, 0, 1, 2);
  grid->addWidget(RemoveButton, 1, 0, 1, 2);
  grid->addWidget(CommentButton, 2, 0);
  grid->addWidget(CommentEdit, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(OkButton);
  buttons->addWidget(CancelButton);
  grid->addLayout(buttons, 3, 0, 1, 2);
}

bool ExecuteMergeSetupDlg(const std::string& caption, std::string& prefix, std::string* storeError) {
  const auto dialog = std::make_unique<TMergeSetupDlgForm>();
  // Caption, stored comment and entered text all pass through the ANSI code page, so what is
  // written decodes back the same on the next run.
  const TTextCodec codec = TTextCodec::Ansi();
  dialog->QuestionLabel->setText(codec.Decode(caption));
  // Opened with false so that only reading never creates a key; a missing key leaves the "Remove"
  // default.
  if (AppRegistry && AppRegistry->OpenKey(caption, false)) {
    Finally close([] { AppRegistry->CloseKey(); });
    const std::string stored = AppRegistry->ReadStringDef(kCommentValue, "");
    if (stored.empty()) {
      dialog->RemoveButton->setChecked(true);
    } else {
      dialog->CommentButton->setChecked(true);
      dialog->CommentEdit->setText(codec.Decode(CopyFrom(stored, 3)));  // without the "//"
    }
  }
  if (dialog->exec() != QDialog::Accepted) return false;
  // The comment text "old" gives the prefix "//old"; an empty text still gives "//", which differs
  // from the "" of "Remove".
  prefix = dialog->RemoveButton->isChecked() ? "" : "//" + codec.Encode(dialog->CommentEdit->text());
  try {
    StoreAnswer(caption, prefix);
  } catch (const std::exception& e) {
    // Prefix is already set here, so a caller that catches this still has the user's answer.
    if (!storeError) throw;
    *storeError = e.what();
  }
  return true;
}
