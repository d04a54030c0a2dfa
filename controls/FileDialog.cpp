// A Qt file dialog made from the kept settings for each run.
#include "controls/FileDialog.h"

#include <QFile>
#include <QFileDialog>

#include "controls/AdvForm.h"
#include "controls/EditButtonLogic.h"
#include "support/ExTools.h"

namespace {

QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

}  // namespace

QString DialogFolder(const std::string& folder) { return PathText(ExpandFileName(folder)); }

void TFileDialog::SetInitialDir(const std::string& folder) { initialDir_ = RemoveBackslash(folder); }

void TFileDialog::AssignSettings(const TFileDialog& other) {
  DefaultExt = other.DefaultExt;
  FileName = other.FileName;
  Filter = other.Filter;
  FilterIndex = other.FilterIndex;
  initialDir_ = other.initialDir_;
  Files = other.Files;
  Options = other.Options;
  Title = other.Title;
}

bool TFileDialog::Execute(QWidget* parent) {
  QFileDialog dialog(parent, Title);
  // The same dialog on every desktop, so that every setting holds.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  SetDialogFrame(dialog);
  dialog.setAcceptMode(IsSave() ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  if (IsSave()) {
    dialog.setFileMode(QFileDialog::AnyFile);
  } else if (Options & ofAllowMultiSelect) {
    dialog.setFileMode(QFileDialog::ExistingFiles);
  } else {
    dialog.setFileMode((Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  }
  dialog.setOption(QFileDialog::DontConfirmOverwrite, !(Options & ofOverwritePrompt));
  dialog.setOption(QFileDialog::DontResolveSymlinks, (Options & ofNoDereferenceLinks) != 0);
  dialog.setDefaultSuffix(PathText(DefaultExt));

  const QStringList filters = NameFilters(Filter);
  if (!filters.isEmpty()) {
    dialog.setNameFilters(filters);
    dialog.selectNameFilter(filters.value(FilterIndex - 1, filters.front()));
  }
  dialog.setDirectory(DialogFolder(initialDir_));
  // A name with an existing folder opens the dialog in that folder; of a
  // name whose folder is missing only the file part is taken.
  const std::string folder = ExtractFilePath(FileName);
  if (!FileName.empty())
    dialog.selectFile(PathText(folder.empty() || DirectoryExists(folder) ? FileName : ExtractFileName(FileName)));

  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  Files.clear();
  for (const QString& file : dialog.selectedFiles()) Files.push_back(PathBytes(file));
  FileName = Files.front();
  if (!filters.isEmpty()) FilterIndex = static_cast<int>(filters.indexOf(dialog.selectedNameFilter())) + 1;
  if (FilterIndex < 1) FilterIndex = 1;
  return true;
}
