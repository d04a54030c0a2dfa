// The program's windows put together: the main window shows the report and
// navigator windows, writes each Diff's report into the one (the last one
// at once) and its restored folders into the other; the navigator hands its
// pairs to the main window and stays above it; the report window's save
// dialog starts beside the new file (else in the main window's new-side
// folder); the main window opens and closes merge windows through what
// ConnectMergeWindows gives it. The windows themselves know nothing of each
// other's state.
#pragma once

class TDiffRptForm;
class TMainForm;
class TNavigatorForm;

void ConnectReportWindow(TMainForm& main, TDiffRptForm& report);
// Merge windows made on the main window's request: each one's file dialogs
// start beside the files merged (or the workspace opened), else in the main
// window's new-side folder.
void ConnectMergeWindows(TMainForm& main);
// All of the above.
void ConnectWindows(TMainForm& main, TDiffRptForm& report, TNavigatorForm& navigator);
