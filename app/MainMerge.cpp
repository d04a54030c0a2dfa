// The main window's merge commands: merging the two panes into a new merge
// window, and opening a saved merge workspace in one. The windows come from
// MergeWindows (app/MergeWindows.h).
#include <QFileDialog>

#include "app/Main.h"
#include "app/MergeWindows.h"
#include "app/WorkspaceDialogs.h"
#include "app/core/MergeDocument.h"
#include "base/Finally.h"

namespace {

TTextLines PaneLines(const TSourceEditor& pane) {
  TTextLines lines;
  const int count = pane.Lines().Count();
  lines.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) lines.push_back(pane.Lines().Get(i));
  // The mark goes with the first line, so that a saved version begins as its
  // file did.
  if (pane.Lines().StartsWithByteOrderMark() && !lines.empty()) lines.front().insert(0, "\xEF\xBB\xBF");
  return lines;
}

}  // namespace

std::function<std::string()> TMainForm::NewFolderSource() {
  // A merge window may outlive the main window.
  return [owner = QPointer<TMainForm>(this)] { return owner ? owner->NewPane->DefPath : std::string(); };
}

std::function<TMergeSources()> TMainForm::PaneFilesSource() {
  return [owner = QPointer<TMainForm>(this)] {
    return owner ? TMergeSources{owner->OldPane->FileName, owner->NewPane->FileName, ""} : TMergeSources{};
  };
}

void TMainForm::Editmergedtext1Click() {
  if (!MergeWindows) return;
  Progress->SetCaption(QStringLiteral("Merging ..."));
  Progress->SetText(QStringLiteral("Prepare for merge ..."));
  Progress->Show();
  Finally hide([this] { Progress->Hide(); });
  TTextLines document;
  const bool built =
      BuildMergeDocument(PaneLines(*OldPane->Editor), PaneLines(*NewPane->Editor), comparison_.MergeMap, document,
                         [this](const std::string& text) { Progress->SetText(QString::fromStdString(text)); });
  if (!built) return;
  const std::string text = MergeDocumentText(document);
  // The merge window comes up while no progress window disables it; the
  // progress window shows again while the document loads.
  Progress->Hide();
  MergeWindows->OpenDocument(text, [this] {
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
