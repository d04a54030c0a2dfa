// Parsing speed in bytes per second: a large generated unit and the real
// sources of the Free Pascal tree when it is installed (QUARNEL_FPCSRC names
// another folder), each scanned alone and parsed whole into a model.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/PasSrc.h"
#include "parser/DelphiParser.h"
#include "base/AsciiCase.h"

namespace {

// One numbered group of declarations of every kind, with its bodies.
void AppendGroup(std::string& interface, std::string& implementation, int n) {
  // The group number, as text, is appended to every declared name so that each group's names are
  // distinct; group 7, for example, declares Limit7, TWidget7, Helper7 and Reset7.
  const std::string i = std::to_string(n);
  // The interface part holds a hex constant, a string with doubled quotes, a resourcestring, an
  // enumeration, a packed record with a variant part, a method pointer type, a class with every
  // visibility section and indexed and default properties, and a routine with a calling
  // convention.
  interface +=
      "const\n  Limit" + i + " = " + i + " * 2 + $FF;\n  Title" + i + ": string = 'Group ''" + i + "''';\n"
      "resourcestring\n  SCaption" + i + " = 'Caption' + #13#10 + 'text';\n"
      "type\n"
      "  TKind" + i + " = (k" + i + "A, k" + i + "B, k" + i + "C);\n"
      "  TPoint" + i + " = packed record X, Y: Integer; case Tag: Byte of 0: (Z: Double); end;\n"
      "  TItems" + i + " = array[0..15] of TPoint" + i + ";\n"
      "  TNotify" + i + " = procedure(Sender: TObject; var Done: Boolean) of object;\n"
      "  TWidget" + i + " = class(TComponent, IInterface)\n"
      "  private\n"
      "    FValue: Integer;  // the current value\n"
      "    FName: string;\n"
      "    FItems: TItems" + i + ";\n"
      "    FOnChange: TNotify" + i + ";\n"
      "    procedure SetValue(const AValue: Integer);\n"
      "  protected\n"
      "    function GetItem(Index: Integer): TPoint" + i + "; virtual;\n"
      "  public\n"
      "    constructor Create(AOwner: TComponent); override;\n"
      "    destructor Destroy; override;\n"
      "    function Compute(X, Y: Integer; const S: string = ''): Integer; overload;\n"
      "    property Value: Integer read FValue write SetValue default 0;\n"
      "    property Items[Index: Integer]: TPoint" + i + " read GetItem; default;\n"
      "  published\n"
      "    property Name: string read FName write FName;\n"
      "    property OnChange: TNotify" + i + " read FOnChange write FOnChange;\n"
      "  end;\n"
      "var\n  Counter" + i + ", Total" + i + ": Integer;\n"
      "function Helper" + i + "(const S: string; N: Integer = 5): Boolean; stdcall;\n"
      "procedure Reset" + i + ";\n\n";
  // Each interface routine gets its body here, with a nested procedure, for, case with a range,
  // try/except and repeat, so statements are parsed as well as declarations.
  implementation +=
      "{ TWidget" + i + " }\n\n"
      "constructor TWidget" + i + ".Create(AOwner: TComponent);\n"
      "begin\n  inherited Create(AOwner);\n  FValue := 0; (* starts empty *)\n  FName := 'name''s';\nend;\n\n"
      "destructor TWidget" + i + ".Destroy;\nbegin\n  inherited;\nend;\n\n"
      "procedure TWidget" + i + ".SetValue(const AValue: Integer);\n"
      "begin\n  if FValue <> AValue then\n  begin\n    FValue := AValue;\n"
      "    if Assigned(FOnChange) then FOnChange(Self, Done);\n  end;\nend;\n\n"
      "function TWidget" + i + ".GetItem(Index: Integer): TPoint" + i + ";\n"
      "begin\n  Result := FItems[Index and 15];\nend;\n\n"
      "function TWidget" + i + ".Compute(X, Y: Integer; const S: string): Integer;\n"
      "var\n  I: Integer;\n"
      "  procedure Bump(var N: Integer);\n  begin\n    Inc(N, Length(S));\n  end;\n"
      "begin\n  Result := 0;\n  for I := X to Y do\n  begin\n"
      "    if I mod 2 = 0 then Result := Result + I else Result := Result - 1;\n"
      "    case I of\n      1: Inc(Result);\n      2..5: begin Dec(Result); Bump(Result) end;\n"
      "    else\n      Result := Result xor $5A;\n    end;\n  end;\n"
      "  try\n    Result := Result * 2;\n  except\n    on E: Exception do Result := -1;\n  end;\n"
      "  repeat Dec(Result) until Result < 100;\nend;\n\n"
      "function Helper" + i + "(const S: string; N: Integer): Boolean;\n"
      "begin\n  Result := (Length(S) > N) and (Pos('x', S) = 0);\nend;\n\n"
      "procedure Reset" + i + ";\nbegin\n  Counter" + i + " := 0;\n  Total" + i + " := Limit" + i + ";\nend;\n\n";
}

const std::string& GeneratedUnit() {
  // Built once on first call and held in a function static, so both generated-unit benchmarks time
  // the same text and none of the building is timed.
  static const std::string text = [] {
    std::string interface, implementation;
    // Groups are added until the two parts reach 4,000,000 bytes, so the text ends up somewhat
    // larger. Because the test runs before the first group is added, group 0 always exists for the
    // Reset0 and Counter0 used at the unit's end.
    for (int n = 0; interface.size() + implementation.size() < 4'000'000; ++n)
      AppendGroup(interface, implementation, n);
    return "unit Generated;\n\n{$IFDEF DEBUG}{$ELSE}{$ENDIF}\ninterface\n\nuses\n  SysUtils, Classes;\n\n" +
           interface + "implementation\n\n" + implementation +
           "initialization\n  Reset0;\nfinalization\n  Counter0 := -1;\nend.\n";
  }();
  return text;
}

// Scans every token of Text, as the parser's first pass over new text does.
void ScanAll(const std::string& text) {
  // A bare scanner with no symbols defined; only SetSource and Get are used, so no model is built.
  TDelphiParser scanner;
  scanner.SetSource(text.data(), static_cast<int32_t>(text.size()));
  int32_t kind = 0;
  int64_t tokens = 0;
  // A do-while, so the tkEOF token is counted too and even an empty text makes one call to Get.
  do {
    scanner.Get(kind);
    ++tokens;
  } while (kind != tkEOF);
  // The count goes to DoNotOptimize so the scanning loop cannot be dropped as having no effect.
  benchmark::DoNotOptimize(tokens);
}

void BM_ScanGeneratedUnit(benchmark::State& state) {
  const std::string& text = GeneratedUnit();
  for (auto _ : state) ScanAll(text);
  // Bytes are the text's size times the iterations, which the library reports as a rate of source
  // bytes per second.
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ScanGeneratedUnit)->Unit(benchmark::kMillisecond);

void BM_ParseGeneratedUnit(benchmark::State& state) {
  const std::string& text = GeneratedUnit();
  for (auto _ : state) {
    // A fresh model each iteration, so every parse starts empty; its building and freeing are
    // timed with the parse. Null symbols means no conditional symbols are defined.
    TPasSrc model;
    model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
    benchmark::DoNotOptimize(model.Crc);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseGeneratedUnit)->Unit(benchmark::kMillisecond);

// Every .pas and .pp file of the tree, read once.
const std::vector<std::string>& FpcSources() {
  static const std::vector<std::string> sources = [] {
    // When QUARNEL_FPCSRC is set, it replaces the default folder. If the chosen folder does not
    // exist, the list stays empty and both tree benchmarks skip with an error.
    const char* dir = std::getenv("QUARNEL_FPCSRC");
    const std::filesystem::path root = dir ? dir : "/usr/share/fpcsrc/3.2.2";
    std::vector<std::string> texts;
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) return texts;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, ec)) {
      // The extension is lowercased so that .PAS and .PP files count as well.
      const std::string ext = ascii::Lower(entry.path().extension().string());
      if (!entry.is_regular_file() || (ext != ".pas" && ext != ".pp")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream content;
      content << in.rdbuf();
      texts.push_back(content.str());
    }
    return texts;
  }();
  return sources;
}

// Runs Each over every source text in each iteration, in bytes per second.
template <class TEach>
void OverFpcSources(benchmark::State& state, TEach each) {
  // Called before the timing loop, so the tree is read from disk once, on the first benchmark that
  // needs it.
  const auto& sources = FpcSources();
  if (sources.empty()) {
    state.SkipWithError("no Free Pascal sources found (set QUARNEL_FPCSRC)");
    return;
  }
  int64_t bytes = 0;
  // The byte total is summed once, outside the loop, so the rate covers only the work done on the
  // texts.
  for (const auto& text : sources) bytes += static_cast<int64_t>(text.size());
  for (auto _ : state)
    for (const auto& text : sources) each(text);
  state.counters["files"] = static_cast<double>(sources.size());
  state.SetBytesProcessed(state.iterations() * bytes);
}

void BM_ScanFpcSources(benchmark::State& state) { OverFpcSources(state, ScanAll); }
// Three iterations are fixed, since each one scans the whole tree.
BENCHMARK(BM_ScanFpcSources)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ParseFpcSources(benchmark::State& state) {
  OverFpcSources(state, [](const std::string& text) {
    TPasSrc model;
    model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
    benchmark::DoNotOptimize(model.Crc);
  });
}
// Like the scanning benchmark, it is limited to three runs over the whole tree.
BENCHMARK(BM_ParseFpcSources)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
