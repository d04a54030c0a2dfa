// The connections between the program's windows: the main window to the report
// window, to the navigator and to the merge windows.
#include "app/Windows.h"

#include <QPointer>

#include <memory>

#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/MergeWindows.h"

namespace {

// Merge windows of their own: each frees itself when it is closed, and
// the application's top-level windows are the list of those open.
class TTopLevelMergeWindows : public TMergeWindows {
 public:
  TTopLevelMergeWindows(std::function<std::string()> startFolder, std::function<TMergeFiles()> paneFiles)
      : startFolder_(std::move(startFolder)), paneFiles_(std::move(paneFiles)) {}

  void OpenDocument(TMergeLines document, TMergeSources sources, const std::function<void()>& shown,
                    const TLoadProgress& progress) override {
    QPointer<TMergeEditForm> form = NewWindow().release();
    // The files merged now, whatever the panes load later.
    form->Files = paneFiles_();
    form->show();
    form->raise();
    form->activateWindow();
    if (shown) shown();
    // The window is not left half loaded: a stopped load closes it.
    if (!form->LoadMergeLines(std::move(document), std::move(sources), progress) && form) {
      form->DiscardChanges();
      form->close();
    }
  }

  void OpenWorkspace(const std::string& fileName) override {
    std::unique_ptr<TMergeEditForm> form = NewWindow();
    form->Files.Workspace = fileName;
    form->LoadFromFile(fileName);
    form.release()->show();
  }

  bool MayCloseAll() override {
    const std::vector<TMergeEditForm*> windows = OpenMergeWindows();
    for (TMergeEditForm* window : windows)
      if (!window->MayDropChanges()) return false;
    // Every question is answered: only now are the merge windows given up.
    for (TMergeEditForm* window : windows) {
      window->DiscardChanges();
      window->close();
    }
    return true;
  }

 private:
  std::unique_ptr<TMergeEditForm> NewWindow() const {
    auto form = std::make_unique<TMergeEditForm>();
    form->DialogStartFolder = startFolder_;
    return form;
  }

  std::function<std::string()> startFolder_;
  std::function<TMergeFiles()> paneFiles_;
};

}  // namespace

void ConnectReportWindow(TMainForm& main, TDiffRptForm& report) {
  main.ReportWindow = &report;
  main.OnReport = [&report](const TStringList& lines) { report.SetLines(lines); };
  main.ReportLastComparison();
  report.DialogStartFolder = [files = main.PaneFilesSource(), kept = main.NewFolderSource()] {
    return FolderBeside(files().NewFileName, kept());
  };
}

namespace {

void ConnectNavigator(TMainForm& main, TNavigatorForm& navigator) {
  main.NavigatorWindow = &navigator;
  // Either window may outlive the other.
  main.OnDefaultFolders = [window = QPointer<TNavigatorForm>(&navigator)](const std::string& oldFolder,
                                                                         const std::string& newFolder) {
    if (window) window->SetFolders(oldFolder, newFolder);
  };
  navigator.SetOwnerWindow(main);
  navigator.OnCompareFiles = [owner = QPointer<TMainForm>(&main)](
                                  const TNavigatorPair& pair, const std::string& oldFolder, const std::string& newFolder) {
    if (owner) owner->CompareFiles(pair, oldFolder, newFolder);
  };
}

}  // namespace

void ConnectMergeWindows(TMainForm& main) {
  main.MergeWindows =
      std::make_unique<TTopLevelMergeWindows>(main.NewFolderSource(), main.PaneFilesSource());
}

void ConnectWindows(TMainForm& main, TDiffRptForm& report, TNavigatorForm& navigator) {
  ConnectReportWindow(main, report);
  ConnectNavigator(main, navigator);
  ConnectMergeWindows(main);
}
