// The main window's Diff command from start to a filled declaration tree:
// two versions of a generated 10,000-line unit in the panes, parsed,
// compared and shown, on the real window (offscreen). Also the selection of
// a changed node (line diff and Diff View) in those panes, and the merge
// command up to a loaded merge window with the merged version saved from it.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/Main.h"
#include "app/MergeEdit.h"
#include "app/Windows.h"
#include "bench/WidgetBenchMain.h"
#include "tests/app/WindowParts.h"
#include "tests/controls/EditorText.h"

namespace {

constexpr int kLines = 10'000;

// One numbered group of declarations; Edited changes a constant, a record,
// a class's field and method, and a routine's body.
std::string Group(int n, bool edited) {
  const std::string i = std::to_string(n);
  std::string text =
      "const\n"
      "  Limit" + i + " = " + (edited ? "2 * " : "") + i + ";\n"
      "type\n"
      "  TPoint" + i + " = record\n"
      "    X, Y: Integer;\n" + (edited ? "    Z: Integer;\n" : "") +
      "  end;\n"
      "  TWidget" + i + " = class(TObject)\n"
      "  private\n"
      "    FValue: " + (edited ? "Int64" : "Integer") + ";\n"
      "  public\n"
      "    function Compute(X: Integer): Integer;\n"
      "    property Value: Integer read FValue;\n"
      "  end;\n"
      "var\n"
      "  Counter" + i + ": Integer;\n"
      "procedure Reset" + i + "(Full: Boolean);\n\n";
  return text;
}

std::string Body(int n, bool edited) {
  const std::string i = std::to_string(n);
  return "function TWidget" + i + ".Compute(X: Integer): Integer;\n"
         "begin\n"
         "  Result := X * " + (edited ? "3" : "2") + ";\n"
         "end;\n\n"
         "procedure Reset" + i + "(Full: Boolean);\n"
         "begin\n"
         "  Counter" + i + " := 0;\n"
         "  if Full then\n"
         "    Counter" + i + " := Limit" + i + ";\n"
         "end;\n\n";
}

// A unit of about kLines lines; in the new version every tenth group is edited.
std::string GeneratedUnit(bool newVersion) {
  std::string interface = "unit Generated;\n\ninterface\n\n";
  std::string implementation = "implementation\n\n";
  auto lines = [&] {
    return std::count(interface.begin(), interface.end(), '\n') +
           std::count(implementation.begin(), implementation.end(), '\n');
  };
  for (int n = 0; lines() < kLines - 2; ++n) {
    const bool edited = newVersion && n % 10 == 3;
    interface += Group(n, edited);
    implementation += Body(n, edited);
  }
  return interface + implementation + "end.\n";
}

class DiffTreeFixture : public benchmark::Fixture {
 public:
  void SetUp(benchmark::State& state) override {
    const std::string oldText = GeneratedUnit(false);
    const std::string newText = GeneratedUnit(true);
    // Equivalent texts would stop the Diff at its message box.
    TPasSrc oldSrc, newSrc;
    oldSrc.Parse(oldText.data(), static_cast<int32_t>(oldText.size()), nullptr);
    newSrc.Parse(newText.data(), static_cast<int32_t>(newText.size()), nullptr);
    if (TQuarnel(oldSrc, newSrc).Items.Count() == 0) {
      state.SkipWithError("the parser finds no difference between the two units");
      return;
    }
    form_ = std::make_unique<TMainForm>();
    ConnectMergeWindows(*form_);
    ShowText(OldEditor(*form_)->Lines(), oldText);
    ShowText(NewEditor(*form_)->Lines(), newText);
  }
  void TearDown(benchmark::State&) override { form_.reset(); }

 protected:
  std::unique_ptr<TMainForm> form_;
};

BENCHMARK_DEFINE_F(DiffTreeFixture, DiffToFilledTree)(benchmark::State& state) {
  if (!form_) return;
  for (auto _ : state) form_->Button1Click();
  state.counters["lines"] = OldEditor(*form_)->Lines().Count();
  int nodes = 0;
  for (QTreeWidgetItemIterator it(DiffTreeView(*form_)); *it; ++it) ++nodes;
  state.counters["nodes"] = nodes;
}
BENCHMARK_REGISTER_F(DiffTreeFixture, DiffToFilledTree)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(DiffTreeFixture, SelectChangedNode)(benchmark::State& state) {
  if (!form_) return;
  form_->Button1Click();
  QTreeWidgetItem* group = DiffTreeView(*form_)->topLevelItem(0);
  QTreeWidgetItem* node = group->child(group->childCount() - 1);
  for (auto _ : state) {
    DiffTreeView(*form_)->setCurrentItem(group);
    DiffTreeView(*form_)->setCurrentItem(node);
  }
}
BENCHMARK_REGISTER_F(DiffTreeFixture, SelectChangedNode)->Unit(benchmark::kMicrosecond);

// The merge windows that are open; deleting one also deletes its dialogs,
// which are windows of their own.
std::vector<TMergeEditForm*> MergeWindows() {
  std::vector<TMergeEditForm*> windows;
  for (QWidget* widget : QApplication::topLevelWidgets())
    if (auto* merge = qobject_cast<TMergeEditForm*>(widget)) windows.push_back(merge);
  return windows;
}

// The merge command: line diff of the whole texts, both RTF conversions,
// the document, and the new merge window loaded with it.
BENCHMARK_DEFINE_F(DiffTreeFixture, MergeToLoadedWindow)(benchmark::State& state) {
  if (!form_) return;
  for (auto _ : state) {
    form_->Editmergedtext1Click();
    state.PauseTiming();
    for (TMergeEditForm* window : MergeWindows()) delete window;
    state.ResumeTiming();
  }
  state.counters["document lines"] = static_cast<double>(form_->Comparison().MergeMap.size());
}
BENCHMARK_REGISTER_F(DiffTreeFixture, MergeToLoadedWindow)->Unit(benchmark::kMillisecond);

// Reading the merge window's lines and colours back and writing the merged
// version with its directives.
BENCHMARK_DEFINE_F(DiffTreeFixture, SaveMergedVersion)(benchmark::State& state) {
  if (!form_) return;
  form_->Editmergedtext1Click();
  const std::vector<TMergeEditForm*> windows = MergeWindows();
  if (windows.size() != 1) return state.SkipWithError("no merge window");
  TMergeEditForm* window = windows.front();
  char folder[] = "/tmp/merge-bench-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return state.SkipWithError("no temporary folder");
  const std::string fileName = std::string(folder) + "/merged.pas";
  for (auto _ : state) window->SaveMergedVersion(fileName);
  ::unlink(fileName.c_str());
  ::rmdir(folder);
  delete window;
}
BENCHMARK_REGISTER_F(DiffTreeFixture, SaveMergedVersion)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
