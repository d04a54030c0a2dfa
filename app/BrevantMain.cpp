// The windowed program Brevant: starts the support library, creates the
// application object and its windows (the main window first, then the
// report window and the navigator), and runs the event loop.
#include <optional>
#include <string>
#include <vector>

#include "app/BrevantApplication.h"
#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"
#include "app/Windows.h"
#include "controls/ExtEdit.h"
#include "support/Startup.h"

int main(int argc, char** argv) {
  TSupportLibrary supportLibrary;
  // Only while the application object opens the display.
  std::optional<TDisplayGuard> displayGuard(std::in_place);
  TBrevantApplication app(argc, argv);
  displayGuard.reset();
  RegisterEditKeyTests();
  // The application object has taken its own options out of argv.
  const std::vector<std::string> params(argv + 1, argv + argc);
  TMainForm mainForm(params);
  TDiffRptForm diffRptForm;
  TNavigatorForm navigatorForm;
  ConnectWindows(mainForm, diffRptForm, navigatorForm);
  mainForm.show();
  return app.exec();
}
