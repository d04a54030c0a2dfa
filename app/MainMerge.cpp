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
  std::string text;
  {
    TTextLines document;
    // The panes' lines are copied side by side.
    auto oldLines = std::async(std::launch::async, [this] { return PaneLines(*OldPane->Editor); });
    TTextLines newLines = PaneLines(*NewPane->Editor);
    const bool built =
        BuildMergeDocument(oldLines.get(), std::move(newLines), comparison_.MergeMap, document,
                           [this](const std::string& step) { Progress->SetText(QString::fromStdString(step)); });
    if (!built) return;
    text = MergeDocumentText(document);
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
      text,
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
  const std::optional<std::string> fileName = ExecFileDialog(*WorkspaceDialog, NewPane->DefPath);
  if (!fileName) return;
  MergeWindows->OpenWorkspace(*fileName);
}
