// The file dialogs of merge workspaces and merged texts, made and run from a
// stored folder.
#include "app/WorkspaceDialogs.h"

#include <QFile>

#include "controls/AdvForm.h"
#include "controls/FileDialog.h"

// The dialog is only created and configured here; ExecFileDialog runs it. Save mode accepts a name
// that does not yet exist, while open mode accepts only an existing file.
QFileDialog* NewFileDialog(QWidget* parent, const char* name, const QString& title, const QStringList& filters,
                           const QString& suffix, bool save) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QLatin1String(name));
  dialog->setWindowTitle(title);
  dialog->setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  dialog->setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  dialog->setNameFilters(filters);
  // Qt adds the suffix only when the typed name has none, so "merge" becomes "merge.rtf" while
  // "merge.txt" stays as typed.
  dialog->setDefaultSuffix(suffix);
  // The same dialog on every desktop, so the settings above always hold.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  SetDialogFrame(*dialog);
  return dialog;
}

QFileDialog* NewWorkspaceOpenDialog(QWidget* parent) {
  return NewFileDialog(parent, "OpenDialog1", QStringLiteral("Open merge workspace"),
                       {QStringLiteral("Rich Text (*.rtf)"), QStringLiteral("All files (*)")}, QStringLiteral("rtf"),
                       false);
}

std::optional<std::string> ExecFileDialog(QFileDialog& dialog, const std::string& folder, const std::string& proposal) {
  dialog.setDirectory(DialogFolder(folder));
  // Both conversions go through QFile's local file-name encoding, so the path bytes in the
  // std::string are the bytes the file system uses.
  if (!proposal.empty()) dialog.selectFile(QFile::decodeName(QByteArray::fromStdString(proposal)));
  // An accepted dialog that returns no selected file is treated as cancelled.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return QFile::encodeName(dialog.selectedFiles().front()).toStdString();
}
