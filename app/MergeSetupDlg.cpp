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

constexpr char kCommentValue[] = "Comment";

// Raises ERegistryException when the settings cannot take the answer.
void StoreAnswer(const std::string& caption, const std::string& prefix) {
  if (!AppRegistry) return;
  if (!AppRegistry->OpenKey(caption, true)) throw ERegistryException("Failed to create key " + caption);
  Finally close([] { AppRegistry->CloseKey(); });
  AppRegistry->WriteString(kCommentValue, prefix);
}

}  // namespace

TMergeSetupDlgForm::TMergeSetupDlgForm(QWidget* parent)
    : TAdvDialog(parent),
      Label1(new QLabel(this)),
      RadioButton1(new QRadioButton(QStringLiteral("Remove"), this)),
      RadioButton2(new QRadioButton(QStringLiteral("Comment //"), this)),
      Edit1(new QLineEdit(this)),
      BitBtn1(new QPushButton(QStringLiteral("OK"), this)),
      BitBtn2(new QPushButton(QStringLiteral("Cancel"), this)) {
  setObjectName(QStringLiteral("MergeSetupDlgForm"));
  SetPlacementOptions(0);
  SetCaption(QStringLiteral("Merge Setup"));
  setFixedSize(285, 123);
  Label1->setObjectName(QStringLiteral("Label1"));
  RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
  RadioButton1->setChecked(true);
  RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
  Edit1->setObjectName(QStringLiteral("Edit1"));
  BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
  BitBtn1->setDefault(true);
  BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
  connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
  connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

  auto* grid = new QGridLayout(this);
  grid->addWidget(Label1, 0, 0, 1, 2);
  grid->addWidget(RadioButton1, 1, 0, 1, 2);
  grid->addWidget(RadioButton2, 2, 0);
  grid->addWidget(Edit1, 2, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BitBtn1);
  buttons->addWidget(BitBtn2);
  grid->addLayout(buttons, 3, 0, 1, 2);
}

bool ExecuteMergeSetupDlg(const std::string& caption, std::string& prefix, std::string* storeError) {
  const auto dialog = std::make_unique<TMergeSetupDlgForm>();
  const TTextCodec codec = TTextCodec::Ansi();
  dialog->Label1->setText(codec.Decode(caption));
  if (AppRegistry && AppRegistry->OpenKey(caption, false)) {
    Finally close([] { AppRegistry->CloseKey(); });
    const std::string stored = AppRegistry->ReadStringDef(kCommentValue, "");
    if (stored.empty()) {
      dialog->RadioButton1->setChecked(true);
    } else {
      dialog->RadioButton2->setChecked(true);
      dialog->Edit1->setText(codec.Decode(CopyFrom(stored, 3)));  // without the "//"
    }
  }
  if (dialog->exec() != QDialog::Accepted) return false;
  prefix = dialog->RadioButton1->isChecked() ? "" : "//" + codec.Encode(dialog->Edit1->text());
  try {
    StoreAnswer(caption, prefix);
  } catch (const std::exception& e) {
    if (!storeError) throw;
    *storeError = e.what();
  }
  return true;
}
