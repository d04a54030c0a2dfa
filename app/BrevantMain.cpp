// The windowed program Brevant: starts the support library, creates the
// application object and its windows, and runs the event loop.
#include "app/BrevantApplication.h"
#include "controls/AdvForm.h"
#include "support/Startup.h"

int main(int argc, char** argv) {
  TSupportLibrary supportLibrary;
  TBrevantApplication app(argc, argv);
  // Stands in for the main window until it exists.
  TAdvForm mainForm;
  mainForm.SetCaption(QStringLiteral("Brevant"));
  mainForm.show();
  return app.exec();
}
