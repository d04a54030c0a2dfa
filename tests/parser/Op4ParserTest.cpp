// The parser runtime: token consumption with the running checksum, Expect,
// the spacing rule of reported syntax errors, and the constant symbol sets.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ParserTestHelpers.h"

namespace {

class TRuntimeParser : public TOp4Parser {
 public:
  std::string Text;
  int Reported = 0;
  explicit TRuntimeParser(std::string text) : Text(std::move(text)) {
    static thread_local int* reported = nullptr;
    reported = &Reported;
    OnError = [](TCoCoScanner*, int32_t, int32_t, int32_t, int32_t) { ++*reported; };
    Start(Text.data(), static_cast<int32_t>(Text.size()));
  }
};

TEST(Op4Parser, GetSymTakesTheRegisterOfEachConsumedTokenIntoTheChecksum) {
  TRuntimeParser p("Begin {x} 'It''s' end");
  EXPECT_EQ(p.Hash, 0xFFFFFFFFu);  // the first step consumes the empty token
  EXPECT_EQ(p.TokenCount, 1u);
  EXPECT_EQ(p.Sym, kwBegin);
  p.GetSym();
  EXPECT_EQ(p.TokenCrc, TokenRegister("BEGIN"));
  p.GetSym();
  EXPECT_EQ(p.TokenCrc, TokenRegister("'IT''S'"));
  EXPECT_EQ(p.Hash, static_cast<uint64_t>(WholeTextCrc({"begin", "'it''s'"})));
  EXPECT_EQ(p.TokenCount, 3u);
  EXPECT_EQ(p.ErrDist(), 5);
}

TEST(Op4Parser, TheRegisterOfATokenOfAnyLengthIsThatOfItsUpperCasedText) {
  std::string text;
  std::vector<std::string> tokens;
  // Words of up to twenty letters pass the lengths at which the register
  // takes a second step of eight bytes, and at which it is no longer
  // worked out while the word is scanned.
  for (int length = 1; length <= 20; ++length) {
    std::string word, literal;
    for (int i = 0; i < length; ++i) {
      word += "aZ_q9"[i % 5];
      literal += "a\xE4Z b"[i % 5];
    }
    tokens.push_back(word);
    tokens.push_back("'" + literal + "'");
  }
  tokens.insert(tokens.end(), {"Begin", "implementation", ":", "<>", "..", "#13", "$FFff", "1.5E3", "(", "q", "_"});
  // Bytes that are tokens of one character with no spelling of their own.
  tokens.insert(tokens.end(), {"~", "\xE4", "\xFA", "\x80"});
  // The neighbours of the letters, and bytes above 127 whose low seven bits
  // are letters, keep their case; at every offset within eight bytes.
  const std::string edges = "`az{@AZ[\xE1\xFA\xC1\x80\xFF";
  for (size_t offset = 0; offset < 8; ++offset)
    tokens.push_back("'" + edges.substr(offset) + edges + "'");
  for (const std::string& t : tokens) text += t + " ";
  TRuntimeParser p(text);
  for (const std::string& t : tokens) {
    p.GetSym();
    EXPECT_EQ(p.TokenCrc, TokenRegister(t)) << t;
  }
}

TEST(Op4Parser, ARegisterOfTheTextBeforeIsNotTakenForATokenInTheSamePlace) {
  // The word of the first text has its register worked out while it is
  // scanned; the word of the second, too near the end for that, is in the
  // same place and has the same length.
  TRuntimeParser p("abcdefgh" + std::string(16, ' '));
  const std::string second = "zyxwvuts";
  p.Start(second.data(), static_cast<int32_t>(second.size()));
  p.GetSym();
  EXPECT_EQ(p.TokenCrc, TokenRegister(second));
}

TEST(Op4Parser, FailedExpectConsumesNothing) {
  TRuntimeParser p("a");
  const TParserState before = StateOf(p);
  p.Expect(tkComma);
  TParserState after = StateOf(p);
  EXPECT_EQ(p.Reported, 1);
  EXPECT_EQ(p.ErrDist(), 0);
  EXPECT_EQ(after.ErrorCount, 1);
  after.ErrorAt = before.ErrorAt;
  after.ErrorCount = before.ErrorCount;
  EXPECT_EQ(after, before);
  p.Expect(tkIdent);
  EXPECT_EQ(p.Sym, tkEOF);
}

TEST(Op4Parser, ErrorsCloserThanTwoTokensAreNeitherReportedNorCounted) {
  TRuntimeParser p("a b c d e");
  // Each step: tokens to consume first, then whether the error counts.
  struct Step { int consume; bool counted; } steps[] = {
      {0, true}, {0, false}, {1, false}, {2, true}, {3, true}, {1, false},
  };
  int expected = 0;
  for (const auto& step : steps) {
    for (int i = 0; i < step.consume; ++i) p.GetSym();
    p.SynError(150);
    expected += step.counted;
    EXPECT_EQ(p.ErrorCount, expected);
    EXPECT_EQ(p.Reported, expected);
  }
}

TEST(Op4Parser, SymbolSetsHoldTheirKinds) {
  // The members as numbers, transcribed apart from the named table.
  auto kinds = [](std::initializer_list<std::pair<int, int>> ranges) {
    std::vector<int> v;
    for (const auto& [from, to] : ranges)
      for (int k = from; k <= to; ++k) v.push_back(k);
    return v;
  };
  auto allBut = [](std::initializer_list<int> out) {
    std::vector<int> v;
    for (int k = 0; k <= 118; ++k)
      if (std::find(out.begin(), out.end(), k) == out.end()) v.push_back(k);
    return v;
  };
  const std::vector<int> expected[21] = {
      {},
      kinds({{1, 1}, {3, 7}, {9, 9}, {22, 23}, {33, 33}, {36, 36}, {40, 43}, {62, 62}, {78, 79}, {81, 97},
             {101, 112}, {115, 117}}),
      kinds({{65, 71}}),
      kinds({{11, 11}, {22, 22}, {96, 96}, {106, 113}}),
      kinds({{81, 97}}),
      kinds({{1, 1}, {3, 7}, {9, 9}, {22, 23}, {33, 33}, {36, 36}, {40, 43}, {62, 62}, {78, 79}, {101, 112},
             {115, 117}}),
      kinds({{3, 3}, {11, 11}, {22, 23}, {47, 47}, {78, 79}, {81, 97}, {101, 112}}),
      allBut({0, 38}),
      kinds({{3, 3}, {22, 23}, {78, 79}, {81, 97}, {101, 112}}),
      kinds({{1, 1}, {9, 9}, {15, 15}, {37, 37}, {51, 52}, {76, 77}, {100, 100}}),
      kinds({{37, 37}, {51, 52}, {76, 77}, {100, 100}}),
      kinds({{3, 3}, {15, 15}, {22, 23}, {37, 37}, {51, 52}, {76, 79}, {81, 97}, {100, 112}}),
      kinds({{3, 3}, {22, 23}, {37, 37}, {51, 52}, {76, 79}, {81, 97}, {100, 112}}),
      kinds({{3, 3}, {22, 23}, {51, 52}, {78, 79}, {81, 97}, {101, 112}}),
      kinds({{81, 86}}),
      allBut({0, 15}),
      kinds({{29, 31}, {35, 35}, {37, 37}, {51, 54}, {76, 77}}),
      kinds({{26, 26}, {32, 32}, {56, 61}}),
      allBut({0, 15, 74, 75, 99}),
      kinds({{30, 31}, {35, 35}, {51, 54}}),
      kinds({{20, 20}, {29, 31}, {35, 35}, {37, 37}, {51, 54}, {76, 77}}),
  };
  for (int set = 1; set <= 20; ++set) {
    std::vector<int> members;
    for (int k = -1; k < 128; ++k)
      if (InSymSet(set, k)) members.push_back(k);
    EXPECT_EQ(members, expected[set]) << "set " << set;
  }
  EXPECT_FALSE(InSymSet(ssStatement, TOp4Parser::kSymStopped));
}

// A syntax error in words: what its number wanted, and the token found.
TEST(Op4Parser, SyntaxErrorsInWords) {
  const struct {
    int32_t errNo;
    int32_t foundKind;
    std::string found;
    std::string text;
  } cases[] = {
      {tkSemicolon, tkIdent, "B", "\";\" expected but \"B\" found"},
      {kwImplementation, tkIdent, "operator", "\"IMPLEMENTATION\" expected but \"operator\" found"},
      {tkIdent, tkInteger, "12", "identifier expected but \"12\" found"},
      {erType, tkEOF, "", "type expected but end of file found"},
      {erInitSection, kwFunction, "function", "\"END\", \"BEGIN\" or \"INITIALIZATION\" expected but \"function\" found"},
      {erTypeDecl, tkString, "'a rather long string, quoted'", "type expected but \"'a rather long string...\" found"},
      {erFactor, tkString, "'Gr\xC3\xB6\xC3\x9F" "e'", "expression expected but string found"},
      {tkColon, tkNoSym, "\xC3", "\":\" expected but character $C3 found"},
      {erTooComplex, tkLParen, "(", "text too complex at \"(\""},
  };
  for (const auto& c : cases) EXPECT_EQ(SyntaxErrorText(c.errNo, c.foundKind, c.found), c.text) << c.errNo;
}

}  // namespace
