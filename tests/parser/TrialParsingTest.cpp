// Trial parsing: the three patterns, the rewind of every field, the comment
// list across a trial, the recursion guard, and the bounds on nesting and on
// trial work, exercised through small productions of a test parser.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "ParserTestHelpers.h"

namespace {

class TToyParser : public TOp4Parser {
 public:
  std::string Text;
  std::vector<int32_t> Reported;

  explicit TToyParser(std::string text) : Text(std::move(text)) {
    static thread_local std::vector<int32_t>* reported = nullptr;
    reported = &Reported;
    OnError = [](TCoCoScanner*, int32_t errNo, int32_t, int32_t, int32_t) { reported->push_back(errNo); };
    Start(Text.data(), static_cast<int32_t>(Text.size()));
  }

  // Deep = "(" Deep ")" | tkIdent, recursing once per parenthesis.
  void Deep() {
    const TNesting nesting(*this);
    if (Sym != tkLParen) {
      Expect(tkIdent);
      return;
    }
    GetSym();
    Deep();
    Expect(tkRParen);
  }

  // Nest = "(" Nest "]" | "(" Nest ")" | tkIdent, tried at every level:
  // "((( x )))" costs three tries per level, exponential in the depth. (The
  // text should not start with "(": the token consumed before the first one
  // is the all-zero record at position 0, so the first level would meet the
  // recursion guard.)
  void Nest() {
    const TNesting nesting(*this);
    if (Sym != tkLParen) {
      Expect(tkIdent);
      return;
    }
    TryAlternatives(
        7, TOp4Parser::TWinner::Reparse,
        [&] {
          GetSym();
          Nest();
          Expect(tkRBrack);
        },
        [&] {
          GetSym();
          Nest();
          Expect(tkRParen);
        });
  }

  void SkipAll() {
    while (Sym > tkEOF) GetSym();
  }

  // Consumes Count tokens of the kind.
  void ExpectMany(int32_t kind, int count) {
    for (int i = 0; i < count; ++i) Expect(kind);
  }
};

std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

TEST(TrialParsing, AlternativesChooseTheFirstThatParsesCleanly) {
  TToyParser p("a ;");
  const int32_t chosen = p.TryAlternatives(
      1, TOp4Parser::TWinner::Reparse, [&] { p.Expect(tkComma); }, [&] { p.Expect(tkIdent); },
      [&] {
        p.Expect(tkIdent);
        p.Expect(tkSemicolon);
      });
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(p.Sym, tkSemicolon);
  EXPECT_EQ(p.ErrorCount, 0);
  EXPECT_EQ(p.TrialDepth, 0);
}

TEST(TrialParsing, WhenNoAlternativeFitsTheLastIsParsedWithItsErrors) {
  TToyParser p("a");
  const int32_t chosen = p.TryAlternatives(1, TOp4Parser::TWinner::Reparse, [&] { p.Expect(tkComma); }, [&] { p.Expect(tkSemicolon); });
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(p.ErrorCount, 1);
  EXPECT_EQ(p.Reported, std::vector<int32_t>{tkSemicolon});
  EXPECT_EQ(p.Sym, tkIdent);
}

TEST(TrialParsing, AnyExceptionFailsTheAlternative) {
  TToyParser p("a");
  const int32_t chosen = p.TryAlternatives(
      1, TOp4Parser::TWinner::Reparse,
      [&] {
        p.GetSym();
        throw std::runtime_error("not this way");
      },
      [&] { p.Expect(tkIdent); });
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(p.Sym, tkEOF);
  EXPECT_EQ(p.TrialDepth, 0);
  EXPECT_EQ(p.ErrorCount, 0);
}

TEST(TrialParsing, TheLastAlternativeIsTakenWithoutATrial) {
  // Whether it parses or not, the last alternative is the one taken, so it
  // is parsed once, for real.
  TToyParser p("a ;");
  std::vector<int> calls(2);
  const int32_t chosen = p.TryAlternatives(
      1, TOp4Parser::TWinner::Reparse,
      [&] {
        ++calls[0];
        p.Expect(tkComma);
      },
      [&] {
        ++calls[1];
        EXPECT_EQ(p.TrialDepth, 0);
        p.Expect(tkIdent);
      });
  EXPECT_EQ(chosen, 2);
  EXPECT_EQ(calls, (std::vector<int>{1, 1}));
  EXPECT_EQ(p.Sym, tkSemicolon);
}

// Keeping the winner's trial state ends where parsing it again would end:
// the same fields and the same comment list, with one pass instead of two.
TEST(TrialParsing, AKeptWinnerEndsWhereAReparsedOneEnds) {
  struct Case { const char* text; int tokens; } cases[] = {
      {"a {one} b (*two*) c d", 2}, {"a b", 1}, {"{x} a // y\n b {z} c", 3}, {"a\r\n\r\nb\nc", 2}};
  for (const auto& c : cases) {
    TParserState ends[2];
    std::string comments[2];
    int calls[2] = {0, 0};
    for (const auto winner : {TOp4Parser::TWinner::Reparse, TOp4Parser::TWinner::Keep}) {
      const int w = winner == TOp4Parser::TWinner::Keep;
      TToyParser p(c.text);
      p.GetSym();
      EXPECT_EQ(p.TryOption(3, winner, [&] {
        ++calls[w];
        for (int i = 0; i < c.tokens; ++i) p.GetSym();
      }), true);
      EXPECT_EQ(p.TrialDepth, 0);
      ends[w] = StateOf(p);
      comments[w] = p.GetComments();
    }
    EXPECT_EQ(ends[1], ends[0]) << c.text;
    EXPECT_EQ(comments[1], comments[0]) << c.text;
    EXPECT_EQ(calls[0], 2) << c.text;
    EXPECT_EQ(calls[1], 1) << c.text;
  }
}

TEST(TrialParsing, RepetitionStopsBeforeAPassThatFails) {
  // A reparsed pass runs twice (tried, then for real), a kept one once; the
  // failing pass is only tried.
  struct Case { TOp4Parser::TWinner winner; int passes; } cases[] = {
      {TOp4Parser::TWinner::Reparse, 3}, {TOp4Parser::TWinner::Keep, 2}};
  for (const auto& c : cases) {
    TToyParser p("a , b , ; c");
    p.GetSym();
    int passes = 0;
    p.TryRepetition(2, c.winner, [&] { return p.Sym == tkComma; },
                    [&] {
                      ++passes;
                      p.GetSym();
                      p.Expect(tkIdent);
                    });
    EXPECT_EQ(p.Sym, tkComma);
    EXPECT_EQ(p.GetTokenText(), "b");
    EXPECT_EQ(passes, c.passes);
    EXPECT_EQ(p.ErrorCount, 0);
    EXPECT_EQ(p.TrialDepth, 0);
  }
}

TEST(TrialParsing, OptionIsParsedOnlyWhenItFits) {
  TToyParser p("; default ; x");
  auto option = [&] {
    p.Expect(tkSemicolon);
    p.Expect(kwDefault);
  };
  EXPECT_TRUE(p.TryOption(3, TOp4Parser::TWinner::Reparse, option));
  EXPECT_EQ(p.Sym, tkSemicolon);
  EXPECT_FALSE(p.TryOption(3, TOp4Parser::TWinner::Reparse, option));
  EXPECT_EQ(p.Sym, tkSemicolon);
  EXPECT_EQ(p.ErrorCount, 0);
}

TEST(TrialParsing, RewindRestoresEveryFieldAndTheCommentList) {
  TToyParser p("a {one}\r\n b (*two*)\n c // three\n d e");
  p.GetSym();  // consumes a; {one} is listed
  const TParserState before = StateOf(p);
  const auto commentsBefore = p.Comments;
  ASSERT_EQ(p.CommentCount(), 1u);

  ASSERT_TRUE(p.TryBegin(4));
  EXPECT_EQ(p.CommentCount(), 0u);
  EXPECT_EQ(p.TryState(), 1);
  p.GetSym();
  p.GetSym();
  p.GetSym();
  EXPECT_EQ(p.CommentCount(), 2u);
  p.SynError(99);
  EXPECT_TRUE(p.Failing());

  p.TryRestore();
  TParserState restored = StateOf(p);
  EXPECT_EQ(restored.CommentBase, commentsBefore.size());
  restored.CommentBase = before.CommentBase;
  EXPECT_EQ(restored, before);
  EXPECT_EQ(p.CommentCount(), 0u);

  p.GetSym();
  p.TryEnd();
  EXPECT_EQ(StateOf(p), before);
  ASSERT_EQ(p.Comments.size(), commentsBefore.size());
  EXPECT_EQ(p.GetComments(), "{one}");
  EXPECT_EQ(p.TrialDepth, 0);
  EXPECT_TRUE(p.TrialStack.empty());
}

TEST(TrialParsing, CommentsMetInATrialAreMetAgainForReal) {
  TToyParser p("a {one} b {two} c");
  p.TryOption(5, TOp4Parser::TWinner::Reparse, [&] {
    p.GetSym();
    p.GetSym();
  });
  EXPECT_EQ(p.GetComments(), "{one}{two}");
}

TEST(TrialParsing, RecursionGuardFailsTheSameTrialPointAtTheSameToken) {
  TToyParser p("a b c");
  p.GetSym();
  ASSERT_TRUE(p.TryBegin(5));
  EXPECT_FALSE(p.TryBegin(5));
  EXPECT_TRUE(p.Failing());
  EXPECT_EQ(p.TrialDepth, 1);
  p.TryRestore();
  EXPECT_FALSE(p.Failing());
  EXPECT_TRUE(p.TryBegin(6));  // another trial point at the same token opens
  p.GetSym();
  EXPECT_TRUE(p.TryBegin(5));  // the same point at a later token opens too
  EXPECT_EQ(p.TrialDepth, 3);
  p.TryEnd();
  p.TryEnd();
  p.TryEnd();
  EXPECT_EQ(p.TrialDepth, 0);
  EXPECT_EQ(p.GetTokenText(), "a");
  p.TryEnd();  // nothing open: nothing happens
  EXPECT_EQ(p.TrialDepth, 0);
}

TEST(TrialParsing, TryStateBelongsToTheInnermostTrial) {
  TToyParser p("a");
  EXPECT_EQ(p.TryState(), 0);
  p.SetTryState(3);
  EXPECT_EQ(p.TryState(), 0);
  p.TryBegin(1);
  p.SetTryState(2);
  p.GetSym();
  p.TryBegin(2);
  EXPECT_EQ(p.TryState(), 1);
  p.TryEnd();
  EXPECT_EQ(p.TryState(), 2);
  p.TryEnd();
}

TEST(TrialParsing, NothingIsRecordedInsideATrial) {
  const std::string text = "begin A; end";
  TPasSrc model;
  TToyParser p(text);
  p.Sink = &model;
  EXPECT_TRUE(p.Recording());
  EXPECT_FALSE(p.Recording(TTwin::Plain));
  EXPECT_FALSE(p.TryOption(8, TOp4Parser::TWinner::Reparse, [&] {
    EXPECT_FALSE(p.Recording());
    p.InitSection();
    p.Expect(tkComma);
  }));
  EXPECT_EQ(model.Initialization.StartLine, -1);
  p.InitSection();
  EXPECT_EQ(model.Initialization.StartLine, 1);
  EXPECT_EQ(model.Initialization.Crc, RunCrc({"A", ";"}));
}

TEST(TrialParsing, NestingPastTheBoundFailsTheAlternative) {
  const int depth = TOp4Parser::kMaxNesting + 10;
  TToyParser p(Repeat("(", depth) + "x" + Repeat(")", depth));
  EXPECT_EQ(p.TryAlternatives(9, TOp4Parser::TWinner::Reparse, [&] { p.Deep(); }, [&] { p.SkipAll(); }), 2);
  EXPECT_EQ(p.ErrorCount, 0);
  EXPECT_EQ(p.Sym, tkEOF);
  EXPECT_FALSE(p.Stopped);
}

TEST(TrialParsing, NestingPastTheBoundOutsideATrialStopsTheParse) {
  for (const int depth : {TOp4Parser::kMaxNesting - 1, TOp4Parser::kMaxNesting, 100000}) {
    TToyParser p(Repeat("(", depth) + "x" + Repeat(")", depth));
    p.Deep();
    if (depth < TOp4Parser::kMaxNesting) {
      EXPECT_EQ(p.ErrorCount, 0) << depth;
      EXPECT_EQ(p.Sym, tkEOF) << depth;
    } else {
      EXPECT_EQ(p.Reported, std::vector<int32_t>{erTooComplex}) << depth;
      EXPECT_TRUE(p.Failing()) << depth;
    }
  }
}

// Inside a trial whose rewind scans again (its kept tokens were dropped
// after a long stretch), the tokens kept for an inner trial go once it is
// closed and passed, since no rewind could read them back; the outer
// rewind then scans the text again to the same end as a parse without
// trials. Comments stand
// between the tokens so that the comment lists are compared too.
TEST(TrialParsing, TokensNoRewindCanReachAreDropped) {
  const std::string text = "a " + Repeat("b {c} ", 5000) + "d (*e*) f g ;";
  TToyParser tried(text);
  const int32_t chosen = tried.TryAlternatives(
      9, TOp4Parser::TWinner::Keep,
      [&] {
        tried.ExpectMany(tkIdent, 5001);
        tried.TryOption(10, TOp4Parser::TWinner::Keep, [&] { tried.ExpectMany(tkIdent, 2); });
        tried.Expect(tkIdent);
        EXPECT_LT(tried.LaMark.Index, 0);
        tried.Expect(tkComma);
      },
      [&] { tried.ExpectMany(tkIdent, 5004); });
  EXPECT_EQ(chosen, 2);
  TToyParser plain(text);
  plain.ExpectMany(tkIdent, 5004);
  EXPECT_EQ(StateOf(tried), StateOf(plain));
  EXPECT_EQ(tried.GetComments(), plain.GetComments());
  EXPECT_EQ(tried.Sym, tkSemicolon);
}

// A trial that scans its tokens again keeps none of them, and its rewinds
// end where those of a trial that reads them back end.
TEST(TrialParsing, ScanningAgainEndsWhereReadingBackEnds) {
  const char* texts[] = {"a {one} b (*two*) c d ;", "a b\r\n c // x\n d e ;", "a b c d ;"};
  for (const char* text : texts) {
    TParserState ends[2];
    std::string comments[2];
    for (const auto rewind : {TOp4Parser::TRewind::ReadBack, TOp4Parser::TRewind::ScanAgain}) {
      const int r = rewind == TOp4Parser::TRewind::ScanAgain;
      TToyParser p(text);
      p.GetSym();
      const int32_t chosen = p.TryAlternativesRewinding(
          11, TOp4Parser::TWinner::Keep, rewind,
          [&] {
            p.ExpectMany(tkIdent, 2);
            if (r) {
              EXPECT_LT(p.LaMark.Index, 0) << text;
            }
            p.Expect(tkComma);
          },
          [&] {
            p.ExpectMany(tkIdent, 2);
            p.Expect(tkComma);
          },
          [&] { p.ExpectMany(tkIdent, 3); });
      EXPECT_EQ(chosen, 3) << text;
      ends[r] = StateOf(p);
      comments[r] = p.GetComments();
    }
    EXPECT_EQ(ends[1], ends[0]) << text;
    EXPECT_EQ(comments[1], comments[0]) << text;
  }
}

TEST(TrialParsing, TrialWorkPastTheBudgetStopsTheParse) {
  TToyParser small(" " + Repeat("(", 6) + "x" + Repeat(")", 6));
  small.Nest();
  EXPECT_EQ(small.ErrorCount, 0);
  EXPECT_EQ(small.Sym, tkEOF);

  TToyParser large(" " + Repeat("(", 40) + "x" + Repeat(")", 40));
  large.Nest();
  EXPECT_TRUE(large.Stopped);
  EXPECT_EQ(large.TrialDepth, 0);
  EXPECT_EQ(large.Reported, std::vector<int32_t>{erTooComplex});
  EXPECT_LE(large.TrialTokens, large.TrialBudget + 1);
}

}  // namespace
