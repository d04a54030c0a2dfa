// Parsing time of texts built to make the parser's work grow faster than
// the text, each beside a plain text of the same size: a constant of 30
// nested calls with a {$DEFINE}/{$UNDEF} pair in front of one long comment,
// many distinct {$DEFINE} symbols, and a class with many members. Also the
// opening of an RTF merge workspace whose lines are line feeds inside one
// paragraph, beside one of as many paragraphs; the opening of one whose
// lines have many distinct colours, shown and all selected, beside one of
// a single colour; and the paste of text of the merge window's own format
// with that many colours. The argument is the size
// (bytes, or symbols, members and lines); the times of a case and its plain
// twin should stay within a small factor, and grow with the argument in
// step.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>

#include <string>

#include "app/MergeEdit.h"
#include "controls/editor/RichLinesEdit.h"
#include "tests/app/WindowParts.h"
#include "bench/WidgetBenchMain.h"
#include "model/PasSrc.h"

namespace {

void ParseEach(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    TPasSrc model;
    model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
    benchmark::DoNotOptimize(model.Crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

// Interface text of Size bytes: Body, then a comment that fills it up.
std::string UnitOfSize(const std::string& body, size_t size) {
  std::string text = "unit U;\ninterface\n" + body + "{";
  const std::string tail = "}\nimplementation\nend.\n";
  text.append(size > text.size() + tail.size() ? size - text.size() - tail.size() : 0, 'c');
  return text + tail;
}

std::string NestedCalls(const std::string& directives) {
  std::string body = "const a = ";
  for (int i = 0; i < 30; ++i) body += "x(";
  return body + directives;
}

void BM_NestedCallsWithSymbolChange(benchmark::State& state) {
  ParseEach(state, UnitOfSize(NestedCalls("{$DEFINE Z}{$UNDEF Z}"), state.range(0)));
}
void BM_NestedCallsPlain(benchmark::State& state) {
  ParseEach(state, UnitOfSize(NestedCalls("                     "), state.range(0)));
}
BENCHMARK(BM_NestedCallsWithSymbolChange)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NestedCallsPlain)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

std::string ManyDefines(int64_t count) {
  std::string body;
  for (int64_t i = 0; i < count; ++i) body += "{$DEFINE S" + std::to_string(i) + "}";
  return body;
}

void BM_ManyDefines(benchmark::State& state) {
  ParseEach(state, UnitOfSize(ManyDefines(state.range(0)), 0));
}
void BM_ManyDefinesPlain(benchmark::State& state) {
  ParseEach(state, UnitOfSize("", UnitOfSize(ManyDefines(state.range(0)), 0).size()));
}
BENCHMARK(BM_ManyDefines)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ManyDefinesPlain)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// One class, or as many classes of 20 members, with Count fields and
// methods in all.
std::string Members(int64_t count, int64_t perClass) {
  std::string body = "type\n";
  for (int64_t i = 0; i < count; ++i) {
    if (i % perClass == 0) body += (i == 0 ? "" : "  end;\n") + std::string("  TC") + std::to_string(i) + " = class\n";
    body += i % 2 ? "    procedure M" + std::to_string(i) + ";\n" : "    F" + std::to_string(i) + ": Integer;\n";
  }
  return body + "  end;\n";
}

void BM_BigClass(benchmark::State& state) { ParseEach(state, UnitOfSize(Members(state.range(0), state.range(0)), 0)); }
void BM_SmallClasses(benchmark::State& state) { ParseEach(state, UnitOfSize(Members(state.range(0), 20), 0)); }
BENCHMARK(BM_BigClass)->Arg(40'000)->Arg(300'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallClasses)->Arg(40'000)->Arg(300'000)->Unit(benchmark::kMillisecond);

// An RTF workspace of Count red lines, each ended by LineBreak.
std::string Workspace(int64_t count, const std::string& lineBreak) {
  std::string text = "{\\rtf1{\\colortbl ;\\red255\\green0\\blue0;}\\cf1 ";
  for (int64_t i = 0; i < count; ++i) text += "a" + lineBreak;
  return text + "}";
}

void OpenEach(benchmark::State& state, const std::string& text) {
  for (auto _ : state) {
    TMergeEditForm form;
    if (!form.LoadText(text)) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(form.LineCount());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WorkspaceLineFeeds(benchmark::State& state) { OpenEach(state, Workspace(state.range(0), "\\'0a")); }
void BM_WorkspaceParagraphs(benchmark::State& state) { OpenEach(state, Workspace(state.range(0), "\\par\n")); }
BENCHMARK(BM_WorkspaceLineFeeds)->Arg(100'000)->Arg(400'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceParagraphs)->Arg(100'000)->Arg(400'000)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

// An RTF workspace of Lines lines of 64 bytes, line I in colour I of a
// table of Colours.
std::string ColouredWorkspace(int64_t lines, int64_t colours) {
  std::string text = "{\\rtf1{\\colortbl ;";
  for (int64_t c = 0; c < colours; ++c)
    text += "\\red" + std::to_string(c & 255) + "\\green" + std::to_string(c >> 8 & 255) + "\\blue" +
            std::to_string(c >> 16 & 255) + ";";
  text += "}";
  for (int64_t i = 0; i < lines; ++i) text += "\\cf" + std::to_string(i % colours + 1) + " " + std::string(48, 'a') + "\\par\n";
  return text + "}";
}

// Opened, shown and all selected: every format of the lines in view is
// numbered, and the copy numbers all of them.
void WorkspaceColours(benchmark::State& state, int64_t colours) {
  const std::string text = ColouredWorkspace(330'000, colours);
  for (auto _ : state) {
    TMergeEditForm form;
    if (!form.LoadText(text)) state.SkipWithError("not loaded");
    form.show();
    form.repaint();
    MergeEditor(form)->SelectAll();
    MergeEditor(form)->Copy();
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}

void BM_WorkspaceManyColours(benchmark::State& state) { WorkspaceColours(state, 65'600); }
void BM_WorkspaceOneColour(benchmark::State& state) { WorkspaceColours(state, 1); }
BENCHMARK(BM_WorkspaceManyColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WorkspaceOneColour)->Unit(benchmark::kMillisecond);

// Text of the control's own format, 65,600 lines in Colours colours, pasted.
void PasteColours(benchmark::State& state, int64_t colours) {
  TMergeEditForm source;
  source.LoadText(ColouredWorkspace(65'600, colours));
  MergeEditor(source)->SelectAll();
  MergeEditor(source)->Copy();
  for (auto _ : state) {
    TMergeEditForm form;
    MergeEditor(form)->Paste();
    benchmark::DoNotOptimize(form.LineCount());
  }
}

void BM_PasteManyColours(benchmark::State& state) { PasteColours(state, 65'600); }
void BM_PasteOneColour(benchmark::State& state) { PasteColours(state, 1); }
BENCHMARK(BM_PasteManyColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasteOneColour)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunWidgetBenchmarks(argc, argv); }
