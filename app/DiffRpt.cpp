// The report window's memo, menu and save dialog.
#include "app/DiffRpt.h"

#include <QFile>
#include <QMenuBar>

#include "app/Command.h"
#include "app/MemoLines.h"
#include "controls/FileDialog.h"
#include "platform/ReplaceFile.h"
#include "base/Exceptions.h"

TDiffRptForm::TDiffRptForm(QWidget* parent)
    : TAdvForm(parent),
      SaveItem(new QAction(QStringLiteral("&Save"), this)),
      DiffMemo(new QPlainTextEdit(this)),
      SaveDialog(new QFileDialog(this)) {
  setObjectName(QStringLiteral("DiffRptForm"));
  SetCaption(QStringLiteral("Diff Report"));
  resize(447, 278);
  // Closing hides the window; only the main window ends the program.
  setAttribute(Qt::WA_QuitOnClose, false);

  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("File1"));
  SaveItem->setObjectName(QStringLiteral("Save1"));
  file->addAction(SaveItem);
  connect(SaveItem, &QAction::triggered, this, Command([this] { Save1Click(); }));

  DiffMemo->setObjectName(QStringLiteral("DiffMemo"));
  QFont font(QStringLiteral("Courier"));
  font.setStyleHint(QFont::TypeWriter);
  font.setFixedPitch(true);
  font.setPixelSize(13);
  DiffMemo->setFont(font);
  DiffMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
  DiffMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  DiffMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  setCentralWidget(DiffMemo);

  SaveDialog->setObjectName(QStringLiteral("SaveDialog1"));
  SaveDialog->setWindowTitle(QStringLiteral("Save diff report as..."));
  SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
  SaveDialog->setFileMode(QFileDialog::AnyFile);
  SaveDialog->setDefaultSuffix(QStringLiteral("txt"));
  SaveDialog->setNameFilters({QStringLiteral("Text file (*.txt)"), QStringLiteral("All files (*)")});
  // The same dialog on every desktop, so the settings above always hold.
  SaveDialog->setOption(QFileDialog::DontUseNativeDialog);
  SetDialogFrame(*SaveDialog);
}

TStringList TDiffRptForm::Lines() const { return MemoLines(*DiffMemo); }

void TDiffRptForm::SetLines(const TStringList& lines) { SetMemoLines(*DiffMemo, lines); }

void TDiffRptForm::Save1Click() {
  SaveDialog->setDirectory(DialogFolder(DialogStartFolder ? DialogStartFolder() : std::string()));
  SaveDialog->selectFile(QStringLiteral("DiffReport.txt"));
  if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty()) return;
  SaveToFile(QFile::encodeName(SaveDialog->selectedFiles().front()).toStdString());
}

void TDiffRptForm::SaveToFile(const std::string& fileName) const {
  // Lines end as text files end on this system.
  std::string text;
  for (const std::string& line : Lines()) text += line + "\n";
  // Through a temporary file: a report saved over an older one never leaves
  // half a file behind.
  try {
    ReplaceFileContent(fileName, text);
  } catch (const EInOutError& error) {
    throw EFCreateError("Cannot create file " + fileName + " (" + error.what() + ")");
  }
}
