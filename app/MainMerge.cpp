// The main window's merge commands: merging the two panes into a new merge
// window, and opening a saved merge workspace in one. The windows come from
// MergeWindows (app/MergeWindows.h).
#include <QFileDialog>

#include "app/Main.h"
#include "app/MergeWindows.h"
#include "app/WorkspaceDialogs.h"
#include "app/core/MergeDocument.h"
#include "app/core/MergeSources.h"
#include "base/Finally.h"

std::function<std::string()> TMainForm::NewFolderSource() {
  // A merge window may outlive the main window.
  return [owner = QPointer<TMainForm>(this)] { return owner ? owner->NewPane->DefPath : std::string(); };
}

std::function<TMergeFiles()> TMainForm::PaneFilesSource() {
  return [owner = QPointer<TMainForm>(this)] {
    return owner ? TMergeFiles{owner->OldPane->FileName, owner->NewPane->FileName, ""} : TMergeFiles{};
  };
}

void TMainForm::Editmergedtext1Click() {
  if (!MergeWindows) return;
  Progress->SetCaption(QStringLiteral("Merging ..."));
  Progress->SetText(QStringLiteral("Prepare for merge ..."));
  Progress->Show();
  Finally hide([this] { Progress->Hide(); });
  // The saved versions take the marks and line ends of the panes' files.
  const TLineEndedText oldText = OldPane->Editor->Lines().LinesWithEnds();
  const TLineEndedText newText = NewPane->Editor->Lines().LinesWithEnds();
  TTextLines document;
  const bool built =
      BuildMergeDocument(oldText.Lines, newText.Lines, comparison_.MergeMap, document,
                         [this](const std::string& text) { Progress->SetText(QString::fromStdString(text)); });
  if (!built) return;
  const std::string text = MergeDocumentText(document);
  // The merge window comes up while no progress window disables it; the
  // progress window shows again while the document loads.
  Progress->Hide();
  MergeWindows->OpenDocument(text, MergeSources(oldText, newText, comparison_.MergeMap), [this] {
    Progress->SetText(QStringLiteral("Merge done. Loading ..."));
    Progress->Show();
  });
}

void TMainForm::Openmergeworkspace1Click() {
  if (!MergeWindows) return;
  if (WorkspaceDialog == nullptr) WorkspaceDialog = NewWorkspaceOpenDialog(this);
  // Beside the new file, proposing the workspace its merge window proposes.
  const TDialogStart start = MergeDialogStart(PaneFilesSource()(), TMergeDialog::mdOpenWorkspace, NewPane->DefPath);
  const std::optional<std::string> fileName = ExecFileDialog(*WorkspaceDialog, start.Folder, start.Proposal);
  if (!fileName) return;
  MergeWindows->OpenWorkspace(*fileName);
}
