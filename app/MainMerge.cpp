// The main window's merge commands: merging the two panes into a new merge
// window, and opening a saved merge workspace in one. The windows come from
// MergeWindows (app/MergeWindows.h).
#include <QFileDialog>

#include <malloc.h>

#include <future>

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
  // The main window's progress window has neither meter nor button but
  // while a merge document loads.
  Finally plain([this] {
    Progress->SetMeterVisible(false);
    Progress->SetButtonEnabled(false);
  });
  Progress->SetCaption(QStringLiteral("Merging ..."));
  Progress->SetText(QStringLiteral("Prepare for merge ..."));
  Progress->Show();
  Finally hide([this] { Progress->Hide(); });
  // The saved versions take the marks and line ends of the panes' files.
  TMergeLines document;
  TMergeSources sources;
  {
    // The panes' lines are copied side by side.
    auto oldLines = std::async(std::launch::async, [this] { return OldPane->Editor->Lines().FileLines(); });
    const std::shared_ptr<const TTextFileLines> newText = NewPane->Editor->Lines().FileLines();
    const std::shared_ptr<const TTextFileLines> oldText = oldLines.get();
    const bool built =
        BuildMergeLines(oldText, newText, comparison_.MergeMap, document,
                        [this](const std::string& step) { Progress->SetText(QString::fromStdString(step)); });
    if (!built) return;
    sources = MergeSources(oldText, newText, comparison_.MergeMap);
  }
  // What the document was made of is freed; the heap gives those pages back
  // before the merge window's document fills up.
  malloc_trim(0);
  // The merge window comes up while no progress window disables it; the
  // progress window shows again while the document loads, with a meter and
  // a button that stops the load.
  Progress->Hide();
  bool stopped = false;
  QMetaObject::Connection abort;
  Finally disconnect([&abort] { QObject::disconnect(abort); });
  MergeWindows->OpenDocument(
      std::move(document), std::move(sources),
      [this, &stopped, &abort] {
        Progress->SetText(QStringLiteral("Merge done. Loading ..."));
        Progress->SetPercent(0);
        Progress->SetMeterVisible(true);
        Progress->SetButtonEnabled(true);
        Progress->Show();
        abort = connect(Progress->Form()->AbortBtn, &QPushButton::clicked, this, [&stopped] { stopped = true; });
      },
      [this, &stopped](int percent) {
        Progress->SetPercent(percent);
        return !stopped;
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
