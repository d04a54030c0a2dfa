// The merge window's time and memory on one input, for
// bench/merge-window-memory.sh: two files loaded into the main window's
// panes and merged by its merge command, or a workspace opened in a merge
// window; each up to the loaded window's first paint. Prints "name value"
// lines: the milliseconds, the peak memory (VmHWM) in KiB and the lines.
//
//   merge_window_bench pair OLD NEW
//   merge_window_bench workspace FILE
#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/BrevantApplication.h"
#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/Windows.h"
#include "support/Startup.h"
#include "tests/app/WindowParts.h"

namespace {

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

void Print(const char* name, double value) {
  std::printf("%s %.0f\n", name, value);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (!((mode == "pair" && argc == 4) || (mode == "workspace" && argc == 3))) {
    std::fprintf(stderr, "usage: %s pair OLD NEW | workspace FILE\n", argv[0]);
    return 2;
  }
  TSupportLibrary supportLibrary;
  TBrevantApplication app(argc, argv);
  TMainForm mainForm;
  ConnectMergeWindows(mainForm);
  QElapsedTimer timer;
  if (mode == "pair") {
    OldEditor(mainForm)->Lines().LoadFromFile(argv[2]);
    NewEditor(mainForm)->Lines().LoadFromFile(argv[3]);
    Print("panes_peak_kb", static_cast<double>(PeakKilobytes()));
    timer.start();
    mainForm.Editmergedtext1Click();
  } else {
    timer.start();
    mainForm.MergeWindows->OpenWorkspace(argv[2]);
  }
  const std::vector<TMergeEditForm*> merges = OpenMergeWindows();
  if (merges.empty()) {
    std::fprintf(stderr, "no merge window\n");
    return 1;
  }
  merges.front()->repaint();
  Print("merge_ms", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  Print("merge_peak_kb", static_cast<double>(PeakKilobytes()));
  Print("merge_lines", merges.front()->LineCount());
  return 0;
}
