// The program's windows put together: the navigator hands its pairs to the
// main window and stays above it; the report window's save dialog starts in
// the main window's new-side folder. The windows themselves know nothing of
// each other's state.
#pragma once

class TDiffRptForm;
class TMainForm;
class TNavigatorForm;

void ConnectWindows(TMainForm& main, TDiffRptForm& report, TNavigatorForm& navigator);
