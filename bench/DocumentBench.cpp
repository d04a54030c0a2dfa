// The editors on a long file, at 300,000 and 1,000,000 lines, each step as
// the user makes it and with the repaint it causes (offscreen): a character
// typed in the middle, Enter there, 10,000 lines pasted there, 1,000 edits
// undone, Select All and Mark in the merge window, and a pane's save after
// one edit. Each reports the process's peak memory (VmHWM) and what it
// holds now (VmRSS) after it; run one benchmark alone (--benchmark_filter)
// for the peak of that one.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QTest>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/MergeEdit.h"
#include "windowlogic/MergeDocument.h"
#include "windowlogic/MergeSources.h"
#include "bench/WidgetBenchMain.h"
#include "controls/editor/SourceEditor.h"
#include "tests/app/WindowParts.h"

namespace {

// Lines of a unit of routines, Edited changing every hundredth.
std::string Unit(int lines, bool edited) {
  std::string text = "unit Long;\ninterface\nimplementation\n";
  for (int i = 3; i < lines - 1; ++i) {
    const std::string n = std::to_string(i);
    switch (i % 5) {
      case 0: text += "procedure P" + n + "(X: Integer);\n"; break;
      case 1: text += "begin\n"; break;
      case 2: text += "  Total := Total + X * " + n + (edited && i % 100 == 2 ? " + 1" : "") + ";\n"; break;
      case 3: text += "end;\n"; break;
      default: text += "\n";
    }
  }
  return text + "end.\n";
}

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
  return -1;
}

void ReportMemory(benchmark::State& state) {
  state.counters["peak_MiB"] = static_cast<double>(StatusKilobytes("VmHWM:")) / 1024;
  state.counters["rss_MiB"] = static_cast<double>(StatusKilobytes("VmRSS:")) / 1024;
}

// A file of the unit in memory (/dev/shm where there is one).
class UnitFile {
 public:
  UnitFile(int lines, bool edited) {
    const std::string folder = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp";
    name_ = folder + "/document_bench_" + std::to_string(::getpid()) + (edited ? "_new" : "_old") + ".pas";
    std::ofstream(name_, std::ios::binary) << Unit(lines, edited);
  }
  ~UnitFile() { std::filesystem::remove(name_); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// A pane on the unit, shown, editable, the caret in the middle.
struct Pane {
  explicit Pane(int lines) : file(lines, false) {
    editor.resize(800, 600);
    editor.show();
    editor.Lines().LoadFromFile(file.Name());
    editor.SetReadOnly(false);
    Middle();
  }
  void Middle() {
    editor.SetCaret(4, editor.Lines().Count() / 2);
    Paint();
  }
  void Paint() { editor.viewport()->repaint(); }
  UnitFile file;
  TSourceEditor editor;
};

// Key pressed again and again in the middle of the pane.
void KeyInTheMiddle(benchmark::State& state, Qt::Key key) {
  Pane pane(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    QTest::keyClick(&pane.editor, key);
    pane.Paint();
  }
  ReportMemory(state);
}

void BM_TypeACharacterInTheMiddle(benchmark::State& state) { KeyInTheMiddle(state, Qt::Key_X); }
void BM_EnterInTheMiddle(benchmark::State& state) { KeyInTheMiddle(state, Qt::Key_Return); }

void BM_Paste10000LinesInTheMiddle(benchmark::State& state) {
  Pane pane(static_cast<int>(state.range(0)));
  QString lines;
  for (int i = 0; i < 10000; ++i) lines += QStringLiteral("  Pasted := %1;\n").arg(i);
  QApplication::clipboard()->setText(lines);
  for (auto _ : state) {
    pane.editor.Paste();
    pane.Paint();
    state.PauseTiming();
    pane.editor.Undo();
    pane.Middle();
    state.ResumeTiming();
  }
  ReportMemory(state);
}

void BM_Undo1000Edits(benchmark::State& state) {
  Pane pane(static_cast<int>(state.range(0)));
  const int middle = pane.editor.Lines().Count() / 2;
  for (auto _ : state) {
    state.PauseTiming();
    // Typing, Enter, a deleted line and a line joined, round the middle.
    for (int i = 0; i < 250; ++i) {
      const int line = middle + i * 7;
      pane.editor.EditText({line, 0}, {line, 0}, QStringLiteral("x"));
      pane.editor.EditText({line, 1}, {line, 1}, QStringLiteral("\n"));
      pane.editor.EditText({line + 2, 0}, {line + 3, 0}, QString());
      pane.editor.EditText({line, 1}, {line + 1, 0}, QString());
    }
    state.ResumeTiming();
    for (int i = 0; i < 1000; ++i) pane.editor.Undo();
    pane.Paint();
  }
  ReportMemory(state);
}

void BM_SaveAfterOneEdit(benchmark::State& state) {
  Pane pane(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.PauseTiming();
    QTest::keyClick(&pane.editor, Qt::Key_X);
    state.ResumeTiming();
    pane.editor.Lines().SaveToFile(pane.file.Name());
  }
  ReportMemory(state);
}

void BM_SelectAllAndMarkInTheMergeWindow(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const auto oldText = std::make_shared<const TTextFileLines>(Unit(count, false));
  const auto newText = std::make_shared<const TTextFileLines>(Unit(count, true));
  TDiffTokens map;
  TMergeLines document;
  BuildMergeLines(oldText, newText, map, document);
  TMergeEditForm form;
  form.LoadMergeLines(std::move(document), MergeSources(oldText, newText, map));
  form.resize(800, 600);
  form.show();
  TRichLinesEdit& editor = *MergeEditor(form);
  for (auto _ : state) {
    editor.SelectAll();
    MarkRemovedButton(form)->click();
    editor.viewport()->repaint();
    state.PauseTiming();
    editor.Undo();
    state.ResumeTiming();
  }
  ReportMemory(state);
}

#define SIZES Arg(300000)->Arg(1000000)->Unit(benchmark::kMillisecond)
BENCHMARK(BM_TypeACharacterInTheMiddle)->SIZES;
BENCHMARK(BM_EnterInTheMiddle)->SIZES;
BENCHMARK(BM_Paste10000LinesInTheMiddle)->SIZES;
BENCHMARK(BM_Undo1000Edits)->SIZES->Iterations(3);
BENCHMARK(BM_SelectAllAndMarkInTheMergeWindow)->SIZES;
BENCHMARK(BM_SaveAfterOneEdit)->SIZES;

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
