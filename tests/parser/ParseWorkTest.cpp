// The parser's work stays proportional to the text: the bytes it scans, and
// the work of its trials, for texts built to make trials rescan long
// comments or to define many symbols, measured against a plain unit of the
// same size. Work is read from the parser's own counters, never from a clock.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "ParserTestHelpers.h"

namespace {

struct TWork {
  int64_t Length = 0;
  int64_t Scanned = 0;     // bytes scanned, inside trials or not
  int64_t TrialBytes = 0;  // work of trials: bytes scanned and directive acts repeated
  int64_t TrialByteBudget = 0;
  std::string Model;  // the saved model
};

TWork Parse(const std::string& text, const TDefines& defines = {}) {
  TPasSrc model;
  TDelphiParser parser;
  parser.Sink = &model;
  parser.Defines = defines;
  parser.Parse(text.data(), static_cast<int32_t>(text.size()));
  model.Sort();
  std::ostringstream saved;
  model.SaveToStream(saved);
  return {static_cast<int64_t>(text.size()), parser.ScannedBytes, parser.TrialBytes, parser.TrialByteBudget,
          saved.str()};
}

// A constant whose value opens Depth nested calls, each a trial point of
// two alternatives (so trials rewind about 2^Depth times), then Stretch,
// then a comment that fills the text to about Size bytes.
std::string NestedCallsUnit(int depth, const std::string& stretch, size_t size) {
  std::string text = "unit U;\ninterface\nconst a = ";
  for (int i = 0; i < depth; ++i) text += "x(";
  text += stretch + "{";
  const std::string tail = "}\nimplementation\nend.\n";
  text.append(size - std::min(size, text.size() + tail.size()), 'c');
  return text + tail;
}

// Stretches of directives that change the symbols, or test them and change
// them, in front of the long comment. Rewinding over them must not make the
// comment be scanned again each time, and they are comments to the grammar:
// the model is that of the same text with blanks in their place.
TEST(ParseWork, SymbolChangesInTrialsDoNotRescanTheText) {
  struct Case { std::string stretch; std::vector<std::string> defines; } cases[] = {
      {"{$DEFINE Z}{$UNDEF Z}", {}},
      {"{$DEFINE Z}", {}},
      {"{$UNDEF Z}", {"Z"}},
      {"{$IFDEF Z}{$ENDIF}{$DEFINE Z}", {}},
      {"{$IFNDEF Z}{$ENDIF}{$UNDEF Z}", {"Z"}},
      {"{$DEFINE Z}{$IFDEF Z}{$ENDIF}{$UNDEF Z}{$DEFINE Y}", {}},
  };
  const size_t size = 64 * 1024;
  for (const auto& c : cases) {
    const TWork crafted = Parse(NestedCallsUnit(12, c.stretch, size), c.defines);
    const TWork plain = Parse(NestedCallsUnit(12, std::string(c.stretch.size(), ' '), size), c.defines);
    ASSERT_EQ(crafted.Length, plain.Length);
    EXPECT_LE(crafted.Scanned, 3 * plain.Scanned) << c.stretch;
    EXPECT_LE(crafted.TrialBytes, 3 * plain.TrialBytes) << c.stretch;
    EXPECT_EQ(crafted.Model, plain.Model) << c.stretch;
  }
}

// 100,000 distinct symbols (1.7 MB of {$DEFINE}), at the level of the
// interface section and inside the nested calls of a trial, parse with the
// work of a plain unit of the same size, and every symbol stays defined.
TEST(ParseWork, ManySymbolsCostLikeAPlainUnit) {
  std::string defines;
  for (int i = 0; i < 100000; ++i) defines += "{$DEFINE S" + std::to_string(i) + "}";
  const std::string uses = "{$IFDEF S99999}{$IFDEF s0}{$UNDEF S5}{$IFNDEF S5} const B = 2; {$ENDIF}{$ENDIF}{$ENDIF}";
  struct Case { std::string name, before, after; std::vector<std::string> consts; } cases[] = {
      {"section", "unit U;\ninterface\n", "\n" + uses + "\nimplementation\nend.\n", {"B"}},
      {"trial", "unit U;\ninterface\nconst a = x(x(x(x(x(x(x(x(", "b));\n" + uses + "\nimplementation\nend.\n", {"a", "B"}},
  };
  for (const auto& c : cases) {
    const std::string text = c.before + defines + c.after;
    const TWork many = Parse(text);
    const TWork plain = Parse(c.before + "{" + std::string(defines.size() - 2, 'c') + "}" + c.after);
    EXPECT_LE(many.Scanned, 2 * plain.Scanned) << c.name;
    EXPECT_LE(many.TrialBytes, 8 * plain.TrialBytes + 100000) << c.name;
    TPasSrc model;
    model.Parse(text.data(), static_cast<int32_t>(text.size()), nullptr);
    std::vector<std::string> names;
    for (const auto& rec : model.Consts) names.push_back(rec->Name);
    EXPECT_EQ(names, c.consts) << c.name;
  }
}

// Directives whose tests come out otherwise at every other rewind make the
// text behind them be scanned again; the trials' byte budget still ends
// that work in proportion to the text.
TEST(ParseWork, RescanningTrialsStopAtTheirByteBudget) {
  const size_t size = 256 * 1024;
  const std::string text =
      NestedCallsUnit(30, "{$IFDEF Z}{$ENDIF}{ long } a {$UNDEF Z} + b {$DEFINE Z} + c", size);
  const TWork work = Parse(text);
  EXPECT_LE(work.TrialBytes, work.TrialByteBudget + static_cast<int64_t>(size));
  EXPECT_LE(work.Scanned, work.Length + work.TrialByteBudget + static_cast<int64_t>(size));
  EXPECT_EQ(work.TrialByteBudget,
            TOp4Parser::kTrialBytesPerByte * work.Length + TOp4Parser::kTrialBytesBase);
}

// Text read back after a rewind is what scanning it again with the symbols
// as they stand then gives: a test that now comes out otherwise is scanned
// again (the first case), one that comes out as before is read back.
TEST(ParseWork, TokensReadBackFollowTheSymbolsAsTheyStand) {
  struct Case { std::string type; std::vector<std::string> defines; std::string ancestors; } cases[] = {
      {"class {$IFDEF X}(TBase){$ENDIF} {$DEFINE X} end", {}, "TBase"},
      {"class {$IFNDEF X}(TBase){$ENDIF} {$DEFINE X} end", {}, "TBase"},
      {"class {$IFDEF X}(TBase){$ENDIF} {$UNDEF X} end", {"X"}, "TBase"},
      {"class {$IFDEF X}(TA){$ELSE}(TB){$ENDIF} {$UNDEF X} end", {"X"}, "TA"},
      {"class {$DEFINE X}{$IFDEF X}(TA){$ENDIF} {$UNDEF X} end", {}, "TA"},
      {"class {$UNDEF X}{$IFDEF X}(TA){$ENDIF} {$DEFINE X} end", {}, ""},
      {"class {$IFDEF X}{$UNDEF Y}{$ENDIF}{$IFDEF Y}{$ELSE}(TA){$ENDIF}{$DEFINE X} end", {"Y"}, "TA"},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText("unit U;\ninterface\ntype\n  TFoo = " + c.type + ";\nimplementation\nend.",
                                     c.defines);
    ASSERT_EQ(parsed.Model->Classes.size(), 1u) << c.type;
    EXPECT_EQ(parsed.Model->Classes[0]->Ancestors, c.ancestors) << c.type;
  }
}

}  // namespace
