#include "app/Windows.h"

#include <QPointer>

#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"

void ConnectReportWindow(TMainForm& main, TDiffRptForm& report) {
  main.ReportWindow = &report;
  main.OnReport = [&report](const TStringList& lines) { report.SetLines(lines); };
  report.DialogStartFolder = main.NewFolderSource();
}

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

void ConnectWindows(TMainForm& main, TDiffRptForm& report, TNavigatorForm& navigator) {
  ConnectReportWindow(main, report);
  ConnectNavigator(main, navigator);
}
