// The main window's merge commands: merging the two panes into a new merge
// window, and opening a saved merge workspace in one. The windows come from
// MergeWindows (app/MergeWindows.h).
#include <QCoreApplication>
#include <QEventLoop>
#include <QFileDialog>

#include <malloc.h>

#include <chrono>
#include <future>
#include <stop_token>

#include "app/Main.h"
#include "app/MergeWindows.h"
#include "app/WorkspaceDialogs.h"
#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeSources.h"
#include "base/Finally.h"

namespace {

// Runs Work on a thread of its own and returns what it returns, while the
// windows' events go on: the progress window repaints and its button acts.
// What Work throws comes out here.
template <class Work>
auto RunAside(Work work) {
  QEventLoop loop;
  auto result = std::async(std::launch::async, [&loop, &work] {
    Finally done([&loop] { QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection); });
    return work();
  });
  loop.exec();
  // Had the loop ended before the work (the program quitting), what the
  // work asks of this thread is still answered.
  while (result.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
    QCoreApplication::processEvents();
  return result.get();
}

}  // namespace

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
  // The main window's progress window has neither meter nor button outside
  // the merge command.
  Finally plain([this] {
    Progress->SetMeterVisible(false);
    Progress->SetButtonEnabled(false);
  });
  Progress->SetCaption(QStringLiteral("Merging ..."));
  Progress->SetText(QStringLiteral("Prepare for merge ..."));
  // Large files take seconds to compare: the work runs aside, and the
  // button stops it.
  Progress->SetButtonEnabled(true);
  Progress->Show();
  Finally hide([this] { Progress->Hide(); });
  std::stop_source stop;
  const QMetaObject::Connection stopComparison =
      connect(Progress->Form()->AbortBtn, &QPushButton::clicked, this, [&stop] { stop.request_stop(); });
  Finally disconnectStop([&stopComparison] { QObject::disconnect(stopComparison); });
  comparison_.MergeMap.clear();
  // The saved versions take the marks and line ends of the panes' files.
  TMergeLines document;
  TMergeSources sources;
  {
    // The panes' lines are copied side by side.
    auto oldLines = std::async(std::launch::async, [this] { return OldPane->Editor->Lines().FileLines(); });
    const std::shared_ptr<const TTextFileLines> newText = NewPane->Editor->Lines().FileLines();
    const std::shared_ptr<const TTextFileLines> oldText = oldLines.get();
    // Each step shows before the work goes on to the next.
    auto say = [this](const std::string& step) {
      QMetaObject::invokeMethod(
          this, [this, text = QString::fromStdString(step)] { Progress->SetText(text); },
          Qt::BlockingQueuedConnection);
    };
    TDiffTokens map;
    const bool built = RunAside([&] {
      if (!BuildMergeLines(oldText, newText, map, document, say, stop.get_token())) return false;
      sources = MergeSources(oldText, newText, map);
      return true;
    });
    if (!built || stop.stop_requested()) return;
    comparison_.MergeMap = std::move(map);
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
