// Conditional compilation on text: which tokens the parser's scanner
// delivers for given symbols, and what the directives do to the symbol list.
#include "parser/Conditionals.h"

#include <gtest/gtest.h>

#include "ParserTestHelpers.h"
#include "parser/DelphiParser.h"

namespace {

using TSymbols = std::vector<std::string>;

struct TScan {
  std::string Tokens;  // token texts, blank-separated
  std::string LastLine;
  TDefines Defines;
};

TScan Scan(const std::string& text, TDefines defines = {}) {
  TDelphiParser s;
  s.Defines = std::move(defines);
  s.SetSource(text.data(), static_cast<int32_t>(text.size()));
  TScan result;
  int32_t kind = 0;
  for (s.Get(kind); kind != tkEOF; s.Get(kind)) {
    if (!result.Tokens.empty()) result.Tokens += ' ';
    result.Tokens += s.GetString(s.La.Pos, s.La.Len);
    result.LastLine = std::to_string(s.La.Line);
  }
  result.Defines = s.Defines;
  return result;
}

TEST(Conditionals, BranchesTakenAndSkipped) {
  struct Case { TSymbols defines; std::string in, tokens; } cases[] = {
      {{"X"}, "{$IFDEF X} A {$ELSE} B {$ENDIF} C", "A C"},
      {{}, "{$IFDEF X} A {$ELSE} B {$ENDIF} C", "B C"},
      {{"X"}, "{$IFNDEF X} A {$ELSE} B {$ENDIF} C", "B C"},
      {{}, "{$IFNDEF X} A {$ELSE} B {$ENDIF} C", "A C"},
      {{}, "{$IFDEF X} {$IFDEF Y} a {$ELSE} b {$ENDIF} c {$ELSE} d {$ENDIF}", "d"},
      {{"X"}, "{$IFDEF X} {$IFDEF Y} a {$ELSE} b {$ENDIF} c {$ELSE} d {$ENDIF}", "b c"},
      {{"x"}, "{$IFDEF X} A {$ENDIF}", "A"},
      {{"X"}, "{$ifdef x} A {$endif}", "A"},
      {{"X"}, "{$IFDEF   X  } A {$ENDIF}", "A"},
      {{}, "{$IFOPT R+} A {$ENDIF} B", "B"},
      {{"R+"}, "{$IFOPT R+} A {$ENDIF} B", "A B"},
      {{}, "(*$IFDEF X*) A", "A"},
      {{}, "//$IFDEF X\nA", "A"},
      {{}, "{ x }{$IFDEF X} A {$ENDIF} B", "B"},
      {{}, "{x} (* y *) // z\n{$DEFINE Z}{w}{$IFDEF Z} A {$ENDIF}", "A"},
      {{}, "{$IF X} A {$ELSE} B {$IFEND} C {$ENDIF} D", "A D"},
      {{}, "{$IF X} A {$ELSE} B {$IFEND} C", "A"},
      {{}, "{$IFDEF X} A {$ELSEIF Y} B {$ENDIF} C", "B C"},
      {{"X"}, "{$IFDEF X} A {$ELSEIF Y} B {$ENDIF} C", "A C"},
      {{}, "{$IFDEF X} '{$ENDIF} A", "A"},
      {{}, "{$IFDEF X} // {$ENDIF}\n A", "A"},
      {{}, "{$IFDEF X} A", ""},
      {{"X"}, "{$ELSE} A {$ENDIF", ""},
      {{}, "A {$ENDIF} B", "A B"},
      {{}, "{$DEFINE X} {$IFDEF X} A {$ENDIF}", "A"},
      {{"X"}, "{$UNDEF X} {$IFDEF X} A {$ENDIF} B", "B"},
      {{}, "{$IFDEF Q} {$DEFINE Z} {$ENDIF} {$IFDEF Z} A {$ENDIF}", ""},
      {{}, "{$IFDEF X} {$IFNDEF Y} {$IFOPT Z} {$ENDIF} {$ENDIF} A {$ENDIF} B", "B"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.in, c.defines).Tokens, c.tokens) << c.in;
}

TEST(Conditionals, DirectivesChangeTheSymbolList) {
  struct Case { TSymbols defines; std::string in; TSymbols after; } cases[] = {
      {{}, "{$DEFINE X}{$DEFINE x}", {"X"}},
      {{"A"}, "{$UNDEF Y}", {"A"}},
      {{"A", "B"}, "{$undef a}", {"B"}},
      {{}, "{$DEFINE  Two Words }", {"TWO WORDS"}},
      {{}, "{$IFDEF Q}{$DEFINE Z}{$ENDIF}", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.in, c.defines).Defines.Symbols(), c.after) << c.in;
}

// The symbol list: letter case aside, in order, a caller's duplicates kept
// and removed one at a time, and a version that names its contents.
TEST(Conditionals, SymbolListOperations) {
  struct Case {
    TSymbols start;
    std::vector<std::pair<char, std::string>> ops;  // '+' Add, '-' Remove
    TSymbols after;
  } cases[] = {
      {{}, {{'+', "A"}, {'+', "a"}, {'+', "B"}}, {"A", "B"}},
      {{"A", "a"}, {{'-', "A"}}, {"a"}},
      {{"A", "a"}, {{'-', "a"}, {'-', "A"}}, {}},
      {{"X", "Y", "Z"}, {{'-', "y"}, {'+', "Y"}}, {"X", "Z", "Y"}},
      {{}, {{'-', "Q"}}, {}},
  };
  for (const auto& c : cases) {
    TDefines d(c.start);
    for (const auto& [op, symbol] : c.ops) op == '+' ? (void)d.Add(symbol) : (void)d.Remove(symbol);
    EXPECT_EQ(d.Symbols(), c.after);
  }

  // Many removals compact the list without changing what it holds.
  TDefines many;
  for (int i = 0; i < 1000; ++i) many.Add("S" + std::to_string(i));
  for (int i = 0; i < 1000; i += 2) EXPECT_TRUE(many.Remove("s" + std::to_string(i)));
  EXPECT_EQ(many.Symbols().size(), 500u);
  EXPECT_TRUE(many.Contains("S999"));
  EXPECT_FALSE(many.Contains("S998"));
  EXPECT_EQ(many.Symbols().front(), "S1");

  // Every change gives a version not seen before; a test changes nothing.
  TDefines v;
  const uint64_t empty = v.Version();
  v.Add("A");
  const uint64_t withA = v.Version();
  EXPECT_FALSE(v.Add("a"));
  EXPECT_EQ(v.Version(), withA);
  v.Remove("A");
  EXPECT_NE(v.Version(), empty);
  EXPECT_NE(v.Version(), withA);
}

// Repeating the acts of an earlier scan: the changes are made when every
// test comes out as before, and taken back when one does not.
TEST(Conditionals, ReplayingDirectiveActs) {
  using A = TDirectiveAct;
  struct Case {
    TSymbols start;
    std::vector<TDirectiveAct> acts;
    bool replayed;
    TSymbols after;
    bool sameVersion;  // the list ends as it began
  } cases[] = {
      {{}, {{A::Define, false, "Z"}, {A::Undef, false, "Z"}}, true, {}, true},
      {{}, {{A::Define, false, "Z"}}, true, {"Z"}, false},
      {{"Z"}, {{A::Define, false, "Z"}}, true, {"Z"}, true},
      {{}, {{A::Test, false, "Z"}, {A::Define, false, "Z"}}, true, {"Z"}, false},
      {{"Z"}, {{A::Test, false, "Z"}, {A::Define, false, "Z"}}, false, {"Z"}, true},
      {{"Y", "Z"}, {{A::Undef, false, "Z"}, {A::Define, false, "Q"}, {A::Test, true, "Z"}}, false, {"Y", "Z"}, true},
      {{"Z", "z"}, {{A::Undef, false, "Z"}, {A::Test, false, "Z"}}, false, {"z", "Z"}, true},
      {{"Z", "z"}, {{A::Undef, false, "Z"}, {A::Test, true, "Z"}}, true, {"z"}, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    TDefines d(c.start);
    const uint64_t before = d.Version();
    EXPECT_EQ(ReplayDirectiveActs(c.acts.data(), c.acts.data() + c.acts.size(), d), c.replayed) << i;
    EXPECT_EQ(d.Symbols(), c.after) << i;
    EXPECT_EQ(d.Version() == before, c.sameVersion) << i;
  }
}

TEST(Conditionals, LinesAreCountedThroughSkippedText) {
  EXPECT_EQ(Scan("{$IFDEF X}\r\nA\r\n\r\n{$ENDIF}B").LastLine, "4");
  EXPECT_EQ(Scan("{$IFDEF X}\n'\n\n{$ELSE}\n{$ENDIF}\nB").LastLine, "6");
  // A long skipped text, with its line end or a brace at every offset
  // within the first eight bytes.
  for (int k = 0; k < 10; ++k) {
    const std::string pad(k, 'x'), rest(20, 'x');
    EXPECT_EQ(Scan("{$IFDEF X}" + pad + "\r\n" + rest + "\r\n{$ENDIF}B").LastLine, "3") << k;
    EXPECT_EQ(Scan("{$IFDEF X}" + pad + "\n" + rest + "{$ENDIF}B").LastLine, "2") << k;
    EXPECT_EQ(Scan("{$IFDEF X}" + pad + "{x}" + rest + "{$ENDIF}B").Tokens, "B") << k;
    EXPECT_EQ(Scan("{$IFDEF X}" + pad + "{$ENDIF}" + rest).Tokens, rest) << k;
  }
}

// A trial rewinds over a {$DEFINE} it met: the text after the rewind is
// scanned with the symbols as they stand then, not as they stood before.
TEST(Conditionals, TextScannedAgainAfterARewindFollowsTheSymbolsThen) {
  const TParsed parsed = ParseText(
      "unit U;\n"
      "interface\n"
      "type\n"
      "  TFoo = class {$IFDEF X}(TBase){$ENDIF} {$DEFINE X}\n"
      "  end;\n"
      "implementation\n"
      "end.");
  EXPECT_EQ(parsed.Errors, 0);
  ASSERT_EQ(parsed.Model->Classes.size(), 1u);
  EXPECT_EQ(parsed.Model->Classes[0]->Ancestors, "TBase");
}

}  // namespace
