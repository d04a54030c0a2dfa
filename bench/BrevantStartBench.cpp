// One start of Brevant on a pair of files, as a user sees it, timed from the
// moment the process began: the first window painted, the filled tree, the
// merge window loaded, and (given the line number of a long line of the new
// file) Home and End on that line in the Diff View, the new source pane and
// the merge window, each with the repaint it causes. Prints one figure per
// line ("name value"), peak memory (VmHWM), the bytes read up to the tree,
// the tree's changed declarations and whether parse notes show included,
// for bench/brevant-vs-kdiff3.sh. Run it on a display (Xvfb) or offscreen.
//
//   brevant_start_bench NEW OLD [LONG_LINE]
#include <QAbstractScrollArea>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidgetItemIterator>

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/BrevantApplication.h"
#include "app/DiffNavigator.h"
#include "app/DiffRpt.h"
#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/Windows.h"
#include "windowlogic/MainLogic.h"
#include "controls/ExtEdit.h"
#include "support/Startup.h"
#include "tests/app/WindowParts.h"

namespace {

// Milliseconds since the process started (the kernel counts its start in
// clock ticks, 10 ms on Linux).
double SinceStart() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream fields(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) fields >> field;  // field 22: starttime
  const double started = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec now{};
  clock_gettime(CLOCK_BOOTTIME, &now);
  return (static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9 - started) * 1000;
}

long PeakKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

// Bytes the process has read from files and pipes so far, in kilobytes.
long ReadKilobytes() {
  std::ifstream io("/proc/self/io");
  for (std::string line; std::getline(io, line);)
    if (line.rfind("rchar:", 0) == 0) return static_cast<long>(std::stoull(line.substr(6)) / 1024);
  return -1;
}

void Print(const char* name, double value) {
  std::printf("%s %.0f\n", name, value);
  std::fflush(stdout);
}

// Records when a window is first painted.
class FirstPaint : public QObject {
 public:
  double At = -1;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (At < 0 && event->type() == QEvent::Paint && watched->isWidgetType()) At = SinceStart();
    return false;
  }
};

void ProcessUntil(const std::function<bool()>& done) {
  while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Milliseconds that Work and the repaint of View it causes take.
double Timed(QWidget* view, const std::function<void()>& work) {
  QElapsedTimer timer;
  timer.start();
  work();
  view->repaint();
  QCoreApplication::processEvents();
  return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

// The node whose new lines are the fewest that hold Line.
QTreeWidgetItem* NodeHolding(QTreeWidget* tree, int line) {
  QTreeWidgetItem* best = nullptr;
  int32_t bestSize = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const TQuarnelItem* item = TMainForm::NodeItem(*it);
    if (item == nullptr) continue;
    const TLineRange range = NodeRanges(*item).New;
    if (range.First < 0 || range.First > line || range.Last < line) continue;
    if (best == nullptr || range.Last - range.First < bestSize) {
      best = *it;
      bestSize = range.Last - range.First;
    }
  }
  return best;
}

void KeysOnLongLine(const char* where, QWidget* view, const std::function<void()>& toLine) {
  view->setFocus();
  Print((std::string("to_line_") + where + "_ms").c_str(), Timed(view, toLine));
  Print((std::string("end_") + where + "_ms").c_str(), Timed(view, [view] { QTest::keyClick(view, Qt::Key_End); }));
  Print((std::string("home_") + where + "_ms").c_str(), Timed(view, [view] { QTest::keyClick(view, Qt::Key_Home); }));
  Print((std::string("select_") + where + "_ms").c_str(),
        Timed(view, [view] { QTest::keyClick(view, Qt::Key_End, Qt::ShiftModifier); }));
}

// The merge window's text control, and its longest line.
void MergeKeys(TRichLinesEdit* edit) {
  int longest = 0;
  qsizetype longestLength = 0;
  for (int line = 0; line < edit->LineCount(); ++line) {
    const qsizetype length = edit->LineText(line).size();
    if (length > longestLength) {
      longest = line;
      longestLength = length;
    }
  }
  KeysOnLongLine("merge", edit, [edit, longest] { edit->SetCaret(0, longest); });
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s NEW OLD [LONG_LINE]\n", argv[0]);
    return 2;
  }
  const int longLine = argc > 3 ? std::stoi(argv[3]) - 1 : -1;
  TSupportLibrary supportLibrary;
  TBrevantApplication app(argc, argv);
  FirstPaint firstPaint;
  app.installEventFilter(&firstPaint);
  RegisterEditKeyTests();
  // What Brevant's own start does, with the two files.
  TMainForm mainForm({argv[1], argv[2]});
  TDiffRptForm diffRptForm;
  TNavigatorForm navigatorForm;
  ConnectWindows(mainForm, diffRptForm, navigatorForm);
  mainForm.show();
  QTreeWidget* tree = DiffTreeView(mainForm);
  ProcessUntil([&] { return tree->topLevelItemCount() > 0 && mainForm.isVisible() && !mainForm.Busy; });
  mainForm.repaint();
  Print("tree_ms", SinceStart());
  Print("first_window_ms", firstPaint.At);
  Print("tree_peak_kb", static_cast<double>(PeakKilobytes()));
  Print("tree_read_kb", static_cast<double>(ReadKilobytes()));
  // What the tree holds, for the caller to check against the edits.
  int changed = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    const TQuarnelItem* item = TMainForm::NodeItem(*it);
    if (item != nullptr && item->Kind == TDiffKind::dkChanged) ++changed;
  }
  Print("tree_changed", changed);
  Print("parse_notes", ParseNotes(mainForm)->isVisible() ? 1 : 0);

  QElapsedTimer timer;
  timer.start();
  mainForm.Editmergedtext1Click();
  std::vector<TMergeEditForm*> merges = OpenMergeWindows();
  if (merges.empty()) {
    std::fprintf(stderr, "no merge window\n");
    return 1;
  }
  ProcessUntil([&] { return merges.front()->isVisible(); });
  merges.front()->repaint();
  Print("merge_ms", static_cast<double>(timer.nsecsElapsed()) / 1e6);
  Print("merge_peak_kb", static_cast<double>(PeakKilobytes()));
  Print("merge_lines", merges.front()->LineCount());
  if (longLine < 0) return 0;

  if (QTreeWidgetItem* node = NodeHolding(tree, longLine)) {
    mainForm.activateWindow();
    Pages(mainForm)->setCurrentWidget(DiffPage(mainForm));
    tree->setCurrentItem(node);
    TSourceEditor* view = DiffViewEditor(mainForm);
    int row = 0;
    for (const TLineMapRec& entry : mainForm.Comparison().DiffMap) {
      if (entry.Kind != lmFirst && entry.Index == longLine) break;
      ++row;
    }
    KeysOnLongLine("diffview", view, [view, row] { view->SetCaret(0, row); });
  }
  Pages(mainForm)->setCurrentWidget(SourcePage(mainForm));
  TSourceEditor* pane = NewEditor(mainForm);
  KeysOnLongLine("pane", pane, [pane, longLine] { pane->SetCaret(0, longLine); });

  merges.front()->activateWindow();
  MergeKeys(MergeEditor(*merges.front()));
  return 0;
}
