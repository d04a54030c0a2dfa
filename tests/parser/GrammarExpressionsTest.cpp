// Constant expressions: where an expression ends and which errors it
// reports (calls and casts with one argument, signs, relations tried before
// they are taken, string literals, set constructors, address operands), and
// the texts that the captured-text productions hand back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProductionTestParser.h"

namespace {

struct TExprCase {
  std::string in;
  TProductionRun expected;
};

const TExprCase kWhereAnExpressionEnds[] = {
    {"SizeOf(Integer);", {"SizeOf(Integer)", {}}},
    {"Ord('A') + High(TIndex);", {"Ord('A') + High(TIndex)", {}}},
    {"string(P);", {"string(P)", {}}},
    {"Sys.Func(X) * 2;", {"Sys.Func(X) * 2", {}}},
    {"file(F);", {"file(F)", {}}},
    {"-1;", {"-1", {}}},
    {"+1;", {"+1", {}}},
    {"X < -1;", {"X < -1", {}}},
    {"(1, 2) + 3;", {"(1, 2) + 3", {}}},
    {"1 shl 2 and $FF or 3.5 / X mod 4 xor Y div 2;", {"1 shl 2 and $FF or 3.5 / X mod 4 xor Y div 2", {}}},
    {"A <= B;", {"A <= B", {}}},
    {"X in [A, B] = not Y;", {"X in [A, B] = not Y", {}}},
    {"A is TFoo;", {"A is TFoo", {}}},
    {"A[1];", {"A", {}}},
    {"P^;", {"P", {}}},
    {"'abc'#13#10'def';", {"'abc'#13#10'def'", {}}},
    {"[];", {"[]", {}}},
    {"[1, 3..5, 'a'];", {"[1, 3..5, 'a']", {}}},
    {"[Low(T)..High(T)];", {"[Low(T)..High(T)]", {}}},
    {"@Proc;", {"@Proc", {}}},
    {"@Obj.Method;", {"@Obj.Method", {}}},
    {"not not X;", {"not not X", {}}},
    {"nil;", {"nil", {}}},
    {"Default + Read;", {"Default + Read", {}}},
    // A relation that does not parse is left to the caller.
    {"A = );", {"A", {}}},
    {"A = B = );", {"A = B", {}}},
    // Two arguments fit neither a call nor a cast: the cast is parsed with
    // its error.
    {"Max(1, 2);", {"Max(1", {tkRParen}}},
    // Only the expression as a whole takes a sign: the "-" is then taken
    // as a subtraction after the missing factor.
    {"2 * -1;", {"2 * -1", {erFactor}}},
    {");", {"", {erFactor}}},
    {"A.;", {"A.", {erIdent}}},
    // A qualified name: every further name is the designator's; where one
    // is missing, the type name of at most two is taken instead.
    {"A.B.C(X) - 1;", {"A.B.C(X) - 1", {}}},
    {"A.B.;", {"A.B", {}}},
    {"A.B.C.);", {"A.B", {}}},
    {"A.B(1, 2);", {"A.B(1", {tkRParen}}},
};

TEST(GrammarExpressions, WhereAnExpressionEnds) {
  for (const auto& c : kWhereAnExpressionEnds)
    EXPECT_EQ(RunProduction(&TOp4Parser::Expr, c.in), c.expected) << c.in;
}

// A look-ahead over an expression's tokens stops at the first token outside
// kExprTokens, so the set must hold every token an expression consumes.
TEST(GrammarExpressions, EveryTokenAnExpressionConsumesIsAnExpressionToken) {
  for (const auto& c : kWhereAnExpressionEnds) {
    TOp4Scanner scanner;
    scanner.SetSource(c.expected.Consumed.data(), static_cast<int32_t>(c.expected.Consumed.size()));
    for (int32_t kind = 0; scanner.Get(kind), kind != tkEOF;)
      EXPECT_TRUE(kExprTokens.Contains(kind)) << "kind " << kind << " in " << c.in;
  }
}

TEST(GrammarExpressions, QualifiedNamesAreJoinedFromTokenTexts) {
  struct Case { std::string in; std::string text; bool qualified; } cases[] = {
      {"TFoo . {comment} Bar;", "TFoo.Bar", true},
      {"Foo;", "Foo", false},
      {"tFOO.bar.Baz;", "tFOO.bar.Baz", true},
      {"A.;", "A..", true},
  };
  for (const auto& c : cases) {
    TProductionParser p(c.in);
    std::string text = "old";
    bool qualified = !c.qualified;
    p.QualIdText(text, qualified);
    EXPECT_EQ(text, c.text) << c.in;
    EXPECT_EQ(qualified, c.qualified) << c.in;
  }
}

TEST(GrammarExpressions, IdentifierListsAsTextAndAsNames) {
  TProductionParser asText("One , Two,(* c *)Three;");
  std::string text;
  asText.IdentListText(text);
  EXPECT_EQ(text, "One,Two,Three");

  TProductionParser asNames("One , Two,\nThree;");
  TStrA names = {"left", "over"};
  asNames.IdentListArray(names);
  EXPECT_EQ(names, (TStrA{"One", "Two", "Three"}));
  EXPECT_EQ(asNames.Sym, tkSemicolon);
}

TEST(GrammarExpressions, CapturedTextsAreLeftAloneInsideATrial) {
  TProductionParser p("A.B, C;");
  std::string text = "kept";
  bool qualified = false;
  TStrA names = {"kept"};
  p.TryAlternatives(
      tpFactor, TOp4Parser::TWinner::Reparse,
      [&] {
        p.QualIdText(text, qualified);
        p.Expect(tkComma);
        p.IdentListArray(names);
        p.Expect(tkComma);  // fails: the trial rewinds
      },
      [&] {});
  EXPECT_EQ(text, "kept");
  EXPECT_FALSE(qualified);
  EXPECT_EQ(names, TStrA{"kept"});
}

}  // namespace
