// The colour classes of Pascal lines, and comments and directives that run
// on over several lines.
#include "controls/PascalColouring.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

// One letter per character: the class that colours it.
std::string Classes(const QString& line, TLineState state, TLineState* end = nullptr) {
  // Classes always writes the line's end state through end when it is not null, so callers can
  // check the state as well as the letters.
  std::vector<TColourRun> runs;
  const TLineState after = ColourPascalLine(line, state, runs);
  if (end) *end = after;
  // Starts as '?' so that any character no run covers shows up as '?' in a failing comparison.
  std::string letters(static_cast<size_t>(line.size()), '?');
  int expectedStart = 0;
  for (const TColourRun& run : runs) {
    // Runs must tile the line in order from 0 with no gap and no overlap; each run's end is the
    // next run's expected start.
    EXPECT_EQ(run.Start, expectedStart) << "runs leave a gap in: " << line.toStdString();
    expectedStart = run.Start + run.Length;
    const char letter = "CNSYRIPFDT."[static_cast<int>(run.Kind)];
    for (int i = 0; i < run.Length; ++i) letters[static_cast<size_t>(run.Start + i)] = letter;
  }
  return letters;
}

// "'a''b'" is one string of six characters because a doubled quote stays inside it. "#13#$0A" is
// one string run. In "1..2" the dots are symbols, not a decimal point. "BEGINX" is an identifier
// because a reserved word must be the whole word. "'open" runs to the line's end without carrying
// into the next line.
TEST(PascalColouring, ClassesOfOneLine) {
  struct Case {
    const char* line;
    const char* classes;
  } cases[] = {
      {"begin x := 'a''b'; End;", "RRRRR.I.YY.SSSSSSY.RRRY"},
      {"  Writeln(#13#$0A, 12.5e-3, $FF);", "..IIIIIIIYSSSSSSSY.NNNNNNNY.NNNYY"},
      {"x{c}y(*d*)z // rest", "ICCCICCCCCI.CCCCCCC"},
      {"{$IFDEF X} (*$R+*)", "PPPPPPPPPP.PPPPPPP"},
      {"for i := 1..2 do", "RRR.I.YY.NYYN.RR"},
      {"'open", "SSSSS"},
      {"# $ a_1 BEGINX", "Y.Y.III.IIIIII"},
      {"StringList: STRING;", "IIIIIIIIIIY.RRRRRRY"},
      {"", ""},
  };
  for (const auto& c : cases) {
    // The end state starts as something other than Code, so the Code check proves the colouring
    // set it.
    TLineState end = TLineState::ParenDirective;
    EXPECT_EQ(Classes(QString::fromLatin1(c.line), TLineState::Code, &end), c.classes) << c.line;
    EXPECT_EQ(end, TLineState::Code) << c.line;
  }
}

// A brace cannot close a paren comment ("} *) z"), and a brace inside a line comment or a string
// opens nothing.
TEST(PascalColouring, CommentsAndDirectivesCarryIntoTheNextLine) {
  struct Case {
    TLineState start;
    const char* line;
    const char* classes;
    TLineState end;
  } cases[] = {
      {TLineState::Code, "x { open", "I.CCCCCC", TLineState::BraceComment},
      {TLineState::BraceComment, "still", "CCCCC", TLineState::BraceComment},
      {TLineState::BraceComment, "end } y", "CCCCC.I", TLineState::Code},
      {TLineState::Code, "(* a", "CCCC", TLineState::ParenComment},
      {TLineState::ParenComment, "} *) z", "CCCC.I", TLineState::Code},
      {TLineState::Code, "{$DEFINE", "PPPPPPPP", TLineState::BraceDirective},
      {TLineState::BraceDirective, " X}", "PPP", TLineState::Code},
      {TLineState::Code, "(*$I", "PPPP", TLineState::ParenDirective},
      {TLineState::ParenDirective, "*)", "PP", TLineState::Code},
      {TLineState::Code, "// { not open", "CCCCCCCCCCCCC", TLineState::Code},
      {TLineState::Code, "'{' x", "SSS.I", TLineState::Code},
  };
  for (const auto& c : cases) {
    TLineState end = TLineState::Code;
    EXPECT_EQ(Classes(QString::fromLatin1(c.line), c.start, &end), c.classes) << c.line;
    EXPECT_EQ(end, c.end) << c.line;
  }
}

// The scanner's two sinks agree: the state scan over bytes ends each line in
// the state the colouring ends it in, from every state a line can start in.
TEST(PascalColouring, ByteScanEndsLinesInTheColouringsState) {
  // Bytes 0xE9 and 0xFF check characters outside ASCII; fromLatin1 turns each byte into one
  // character, so the two scans see lines of equal length.
  const char* lines[] = {
      "",           "x { open",   "end } y",   "(* a",        "} *) z",    "(*)",          "{$DEFINE",
      " X}",        "(*$I",       "*)",        "// { no",     "'{' x",     "'it''s {' {", "'open (*",
      "a(b(*c",     "{}{",        "(**)(*",    "x / / {",     "#39'{'",    "{$}",          "c\xE9 { \xFF",
      "*)(*$",      "'' {",
  };
  const TLineState states[] = {TLineState::Code, TLineState::BraceComment, TLineState::ParenComment,
                               TLineState::BraceDirective, TLineState::ParenDirective};
  // Every one of the 23 lines is tried from each of the 5 states, 115 comparisons in all.
  for (const char* line : lines) {
    for (const TLineState state : states) {
      std::vector<TColourRun> runs;
      EXPECT_EQ(PascalLineEndState(line, state), ColourPascalLine(QString::fromLatin1(line), state, runs))
          << line << " from state " << static_cast<int>(state);
    }
  }
}

TEST(PascalColouring, ReservedWordsIgnoreAsciiCaseOnly) {
  EXPECT_TRUE(IsPascalReservedWord(u"Implementation"));
  EXPECT_TRUE(IsPascalReservedWord(u"RESOURCESTRING"));
  EXPECT_FALSE(IsPascalReservedWord(u"Integer"));
  EXPECT_FALSE(IsPascalReservedWord(u"beg\u0130n"));
  EXPECT_FALSE(IsPascalReservedWord(u""));
}

}  // namespace
