#include "app/Windows.h"

#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"

void ConnectWindows(TMainForm& main, TDiffRptForm& report, TNavigatorForm& navigator) {
  report.DialogStartFolder = [&main] { return main.DefPathNew; };
  navigator.SetOwnerWindow(main);
  navigator.OnCompareFiles = [&main](const TNavigatorPair& pair, const std::string& oldFolder,
                                     const std::string& newFolder) { main.CompareFiles(pair, oldFolder, newFolder); };
}
