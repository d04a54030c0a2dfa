// The main window's Diff command from start to a filled declaration tree:
// two versions of a generated 10,000-line unit in the panes, parsed,
// compared and shown, on the real window (offscreen). Also the selection of
// a changed node (line diff and Diff View) in those panes.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <memory>
#include <string>

#include "app/Main.h"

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
    form_->RAHLEditor1->Lines().SetText(oldText);
    form_->RAHLEditor2->Lines().SetText(newText);
  }
  void TearDown(benchmark::State&) override { form_.reset(); }

 protected:
  std::unique_ptr<TMainForm> form_;
};

BENCHMARK_DEFINE_F(DiffTreeFixture, DiffToFilledTree)(benchmark::State& state) {
  if (!form_) return;
  for (auto _ : state) form_->Button1Click();
  state.counters["lines"] = form_->RAHLEditor1->Lines().Count();
  int nodes = 0;
  for (QTreeWidgetItemIterator it(form_->DiffTreeView); *it; ++it) ++nodes;
  state.counters["nodes"] = nodes;
}
BENCHMARK_REGISTER_F(DiffTreeFixture, DiffToFilledTree)->Unit(benchmark::kMillisecond);

BENCHMARK_DEFINE_F(DiffTreeFixture, SelectChangedNode)(benchmark::State& state) {
  if (!form_) return;
  form_->Button1Click();
  QTreeWidgetItem* group = form_->DiffTreeView->topLevelItem(0);
  QTreeWidgetItem* node = group->child(group->childCount() - 1);
  for (auto _ : state) {
    form_->DiffTreeView->setCurrentItem(group);
    form_->DiffTreeView->setCurrentItem(node);
  }
}
BENCHMARK_REGISTER_F(DiffTreeFixture, SelectChangedNode)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
