// Modules and sections parsed into a model: module names, the whole-text
// checksum (also of texts that end with syntax errors), the initialization
// and finalization records, skipped bodies, conditional parts, and texts
// that reach the parser's bounds.
#include <gtest/gtest.h>

#include <string>

#include "ParserTestHelpers.h"

namespace {

// Returns n copies of s joined together, or an empty string when n is zero or less. It builds the
// deeply nested texts below.
std::string Repeat(const std::string& s, int n) {
  std::string r;
  for (int i = 0; i < n; ++i) r += s;
  return r;
}

const std::string kUnitHead = "unit U;\ninterface\nimplementation\n";  // lines 1 to 3

// A text that starts with "uses" or "begin" has no module heading, so its name is empty. Program
// parameters, package requires and contains clauses, and library exports are all accepted without
// errors.
TEST(GrammarModules, ModuleNames) {
  struct Case { std::string in, name; int errors; } cases[] = {
      {"unit MyUnit; interface implementation end.", "MyUnit", 0},
      {"program Demo(Input, Output); begin end.", "Demo", 0},
      {"library Lib; begin end.", "Lib", 0},
      {"package Pk; requires rtl, vcl designide; contains U1, U2; end.", "Pk", 0},
      {"package Pk; end.", "Pk", 0},
      {"uses A; begin end.", "", 0},
      {"begin end.", "", 0},
      {"program P; uses A in 'a.pas', B; begin end.", "P", 0},
      {"library L; uses A; exports F index 1 name 'f' resident, G; begin X; end.", "L", 0},
      {"library L; const A = 1; procedure P; begin end; exports P; end.", "L", 0},
      {"program P; const C = 1; var V: Integer; procedure Q; forward; begin end.", "P", 0},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(c.in);
    EXPECT_EQ(parsed.Model->Name, c.name) << c.in;
    EXPECT_EQ(parsed.Errors, c.errors) << c.in;
  }
}

// The uses clause here takes only plain names. At "." a ";" is expected, and that number is the
// first error reported.
TEST(GrammarModules, DottedUnitNameInUsesIsAnErrorAtTheDot) {
  const TParsed parsed = ParseText("program P; uses A.B; begin end.");
  EXPECT_EQ(parsed.Model->Name, "P");
  ASSERT_FALSE(parsed.ErrorNumbers.empty());
  EXPECT_EQ(parsed.ErrorNumbers.front(), tkSemicolon);
}

// A missing section is recorded with lines -1 and -1 and checksum 0. The checksum covers only the
// statements between the section words, not the words themselves. A section with no statements has
// start and end on its keyword's line. Otherwise the end is the last statement's line: "begin\n
// A;\n  B\nend." gives 4 to 6, not 7. A plain "begin" part of a unit counts as its initialization.
TEST(GrammarModules, InitializationAndFinalizationRecords) {
  struct Part { int32_t start, end; TTokenChecksum crc; };
  const Part none{-1, -1, 0};
  struct Case { std::string tail; Part init, fin; } cases[] = {
      {"end.", none, none},
      {"begin\n\nend.", {4, 4, 0}, none},
      {"begin\n  A;\n  B\nend.", {4, 6, RunCrc({"A", ";", "B"})}, none},
      {"initialization\n  A;\nfinalization\nend.", {4, 5, RunCrc({"A", ";"})}, {6, 6, 0}},
      {"initialization\nfinalization\n  if X then Y;\nend.", {4, 4, 0},
       {5, 6, RunCrc({"if", "X", "then", "Y", ";"})}},
      {"initialization\n  begin A end;\n  try B finally C end;\nend.", {4, 6,
       RunCrc({"begin", "A", "end", ";", "try", "B", "finally", "C", "end", ";"})}, none},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(kUnitHead + c.tail);
    const TPasSrc& m = *parsed.Model;
    EXPECT_EQ(parsed.Errors, 0) << c.tail;
    EXPECT_EQ(m.Initialization.StartLine, c.init.start) << c.tail;
    EXPECT_EQ(m.Initialization.EndLine, c.init.end) << c.tail;
    EXPECT_EQ(m.Initialization.Crc, c.init.crc) << c.tail;
    EXPECT_EQ(m.Finalization.StartLine, c.fin.start) << c.tail;
    EXPECT_EQ(m.Finalization.EndLine, c.fin.end) << c.tail;
    EXPECT_EQ(m.Finalization.Crc, c.fin.crc) << c.tail;
  }
}

TEST(GrammarModules, BodiesEndAtTheirOwnEnd) {
  const std::string text = kUnitHead +
                           "procedure P;\n"
                           "begin\n"
                           "  if A then begin B end else Z;\n"
                           "  case X of 1: begin end; else Y; end;\n"
                           "  try except on E: Exception do begin end; end;\n"
                           "  try finally end;\n"
                           "  repeat A until B;\n"
                           "end;\n"
                           "procedure R; asm mov eax, begin end;\n"
                           "initialization\n"
                           "  Q;\n"
                           "end.";
  const TParsed parsed = ParseText(text);
  EXPECT_EQ(parsed.Errors, 0);
  EXPECT_EQ(parsed.Model->Initialization.StartLine, 13);
  EXPECT_EQ(parsed.Model->Initialization.Crc, RunCrc({"Q", ";"}));
}

// Nothing after the module's final "." counts in the checksum of a text that parses without
// errors.
TEST(GrammarModules, WholeTextChecksumOfACleanTextCountsItsTokensUpToTheFinalPeriod) {
  const TParsed parsed = ParseText("unit U; interface implementation end. trailing words");
  EXPECT_EQ(parsed.Errors, 0);
  EXPECT_EQ(parsed.Model->Crc, WholeTextCrc({"unit", "U", ";", "interface", "implementation", "end", "."}));
}

// Blanks, line breaks, comments, ASCII letter case and text after the final "." all change
// nothing. The bytes C4 and E4 differ only outside ASCII, so they must give different checksums,
// both for the whole text and for the initialization part.
TEST(GrammarModules, WholeTextChecksumIgnoresLayoutCommentsAndAsciiCase) {
  const std::string variants[] = {
      "unit U; interface implementation initialization S := 'abc'; end.",
      "UNIT u { c }\r\n; Interface // x\n implementation (* y *)\n\n INITIALIZATION s:='ABC' ; END .",
      "unit U;\tinterface implementation initialization S := 'abc'; end. other trailing text",
  };
  const TTokenChecksum crc = ParseText(variants[0]).Model->Crc;
  for (const auto& v : variants) EXPECT_EQ(ParseText(v).Model->Crc, crc) << v;
  const TParsed upper = ParseText("unit U; interface implementation initialization S := '\xC4'; end.");
  const TParsed lower = ParseText("unit U; interface implementation initialization S := '\xE4'; end.");
  EXPECT_NE(upper.Model->Crc, lower.Model->Crc);
  EXPECT_NE(upper.Model->Initialization.Crc, lower.Model->Initialization.Crc);
}

// Swapping two tokens changes the checksum of their declaration. A sum of
// the tokens' registers would leave it unchanged, and so call two different
// programs equal ('x' + 'y' is not 'y' + 'x'): the order of the tokens
// counts.
TEST(GrammarModules, SwappingTwoTokensChangesTheChecksum) {
  const TParsed xy = ParseText(kUnitHead + "const S = 'x' + 'y';\nbegin A - B; end.");
  const TParsed yx = ParseText(kUnitHead + "const S = 'y' + 'x';\nbegin B - A; end.");
  ASSERT_EQ(xy.Model->Consts.size(), 1u);
  ASSERT_EQ(yx.Model->Consts.size(), 1u);
  EXPECT_NE(xy.Model->Consts[0]->ValueCrc, yx.Model->Consts[0]->ValueCrc);
  EXPECT_NE(xy.Model->Initialization.Crc, yx.Model->Initialization.Crc);
  EXPECT_NE(xy.Model->Crc, yx.Model->Crc);
}

// Here every text has a syntax error, and the tokens after the point where parsing stopped still
// count. This includes tokens after the final "." (compare the clean text checked earlier). The
// empty text gives the same value as the text made of a byte order mark alone, checked further
// below.
TEST(GrammarModules, TextLeftUnreadAfterSyntaxErrorsCountsInTheWholeTextChecksum) {
  struct Case { std::string in; TTokenChecksum crc; } cases[] = {
      {"", 0xFFFFFFFF},
      {"foo bar", WholeTextCrc({"foo", "bar"})},
      {"unit U; interface X implementation end. A",
       WholeTextCrc({"unit", "U", ";", "interface", "X", "implementation", "end", ".", "A"})},
      // Directives in the unread text still decide which tokens count.
      {"unit U; interface X implementation end. {$IFDEF NOPE} A {$ELSE} B {$ENDIF} C",
       WholeTextCrc({"unit", "U", ";", "interface", "X", "implementation", "end", ".", "B", "C"})},
      {"unit U; interface X implementation end. {$DEFINE Z} {$IFDEF Z} 12 <= 'q' {$ENDIF} {$UNDEF Z} {$IFDEF Z} D {$ENDIF}",
       WholeTextCrc({"unit", "U", ";", "interface", "X", "implementation", "end", ".", "12", "<=", "'q'"})},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(c.in);
    EXPECT_GT(parsed.Errors, 0) << c.in;
    EXPECT_EQ(parsed.Model->Crc, c.crc) << c.in;
  }
  // After an error, one changed token past the final "." changes the whole-text checksum.
  EXPECT_NE(ParseText("unit U; interface X implementation end. A").Model->Crc,
            ParseText("unit U; interface X implementation end. B").Model->Crc);
}

// A NUL or Ctrl-Z byte outside a string ends the text for the productions;
// the rest of the text still counts, the byte as a token of its own, so that
// a change there is not lost. A Ctrl-Z with only blanks and more Ctrl-Z
// after it ends the text as its physical end does.
TEST(GrammarModules, TextAfterAnEarlyEndCountsInTheWholeTextChecksum) {
  // earlyEndLine is 0 where the text has no early end. A NUL inside a "{ }" comment still ends the
  // text on its line, 2. The counted rest then starts at the NUL and does not include the "{".
  // Inside a string literal neither byte ends anything, and the whole literal is one token.
  const std::string nul(1, '\0');
  const std::string head = "unit U; interface ";
  struct Case { std::string in; TTokenChecksum crc; int32_t earlyEndLine; } cases[] = {
      {head + nul + " X implementation end.",
       WholeTextCrc({"unit", "U", ";", "interface", nul, "X", "implementation", "end", "."}), 1},
      {head + "\x1A X", WholeTextCrc({"unit", "U", ";", "interface", "\x1A", "X"}), 1},
      {head + "\n{ " + nul + " }\nX", WholeTextCrc({"unit", "U", ";", "interface", nul, "}", "X"}), 2},
      {head + nul + "\n" + nul + "{x}\x1A\nX", WholeTextCrc({"unit", "U", ";", "interface", nul, nul, "\x1A", "X"}), 1},
      {head + "'a" + nul + "\x1A' b", WholeTextCrc({"unit", "U", ";", "interface", "'a" + nul + "\x1A'", "b"}), 0},
      {head + "\x1A", WholeTextCrc({"unit", "U", ";", "interface"}), 0},
      {head + "\x1A\r\n\x1A \t\x1A\n", WholeTextCrc({"unit", "U", ";", "interface"}), 0},
      {head + "\x1A\n" + nul, WholeTextCrc({"unit", "U", ";", "interface", "\x1A", nul}), 1},
      {head + nul, WholeTextCrc({"unit", "U", ";", "interface", nul}), 1},
      // After the module's final "." nothing counts, as without the byte.
      {"unit U; interface implementation end. " + nul + " X",
       WholeTextCrc({"unit", "U", ";", "interface", "implementation", "end", "."}), 0},
  };
  // PrintToString prints the NUL and Ctrl-Z bytes in a readable form in the failure message.
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(c.in);
    EXPECT_EQ(parsed.Model->Crc, c.crc) << testing::PrintToString(c.in);
    EXPECT_EQ(parsed.Model->Outcome.EarlyEnd.Line, c.earlyEndLine) << testing::PrintToString(c.in);
  }
  // Layout, comments and letter case after the byte still change nothing.
  EXPECT_EQ(ParseText(head + nul + " X (* c *) y").Model->Crc, ParseText(head + nul + "\n  x\n Y").Model->Crc);
}

// X is not a valid interface token, so the interface section ends there with an error. The
// initialization after it is never recorded, so its start line stays -1.
TEST(GrammarModules, UnknownInterfaceTokenEndsTheInterfaceSection) {
  const TParsed parsed = ParseText("unit U; interface X implementation initialization A; end.");
  EXPECT_EQ(parsed.Model->Name, "U");
  EXPECT_GT(parsed.Errors, 0);
  EXPECT_EQ(parsed.Model->Initialization.StartLine, -1);
}

// The leading UTF-8 byte order mark is skipped before the first token. The text then parses
// without errors and gives the same checksum as the text without the mark.
TEST(GrammarModules, ByteOrderMarkIsNotSourceText) {
  const std::string text = "unit U; interface implementation end.";
  const TParsed withMark = ParseText("\xEF\xBB\xBF" + text);
  const TParsed without = ParseText(text);
  EXPECT_EQ(withMark.Errors, 0);
  EXPECT_EQ(withMark.Model->Name, "U");
  EXPECT_EQ(withMark.Model->Crc, without.Model->Crc);
  EXPECT_EQ(ParseText("\xEF\xBB\xBF").Model->Crc, 0xFFFFFFFF);
}

TEST(GrammarModules, LineCommentsEndAtLfAndAtCrLf) {
  // With both LF and CRLF, the "//" comment ends at the line break. The next line's tokens and the
  // line numbers stay correct.
  for (const std::string eol : {"\n", "\r\n"}) {
    const TParsed parsed = ParseText("unit U; // note" + eol + "interface" + eol + "implementation" + eol +
                                     "initialization // more" + eol + "  A;" + eol + "end.");
    EXPECT_EQ(parsed.Errors, 0);
    EXPECT_EQ(parsed.Model->Initialization.StartLine, 4);
    EXPECT_EQ(parsed.Model->Initialization.EndLine, 5);
  }
}

TEST(GrammarModules, ConditionalPartsFollowTheSymbols) {
  const std::string text = kUnitHead +
                           "{$IFDEF X}\n"
                           "initialization\n"
                           "  A;\n"
                           "{$ELSE}\n"
                           "\n"
                           "initialization\n"
                           "  B; C;\n"
                           "{$ENDIF}\n"
                           "end.";
  const TParsed with = ParseText(text, {"x"});
  EXPECT_EQ(with.Errors, 0);
  EXPECT_EQ(with.Model->Initialization.StartLine, 5);
  EXPECT_EQ(with.Model->Initialization.Crc, RunCrc({"A", ";"}));
  const TParsed without = ParseText(text);
  EXPECT_EQ(without.Errors, 0);
  EXPECT_EQ(without.Model->Initialization.StartLine, 9);
  EXPECT_EQ(without.Model->Initialization.Crc, RunCrc({"B", ";", "C", ";"}));
  EXPECT_EQ(without.Model->Crc, WholeTextCrc({"unit", "U", ";", "interface", "implementation",
                                              "initialization", "B", ";", "C", ";", "end", "."}));
}

// Nesting 200 blocks or 100 routines deep parses without errors. Much deeper nesting of blocks,
// try and case statements, or routines stops the parse, and erTooComplex must be the first error
// number.
TEST(GrammarModules, DeepNestingEndsAsASyntaxError) {
  struct Case { std::string in; bool clean; } cases[] = {
      {"begin " + Repeat("begin ", 200) + Repeat("end; ", 200) + "end.", true},
      {"begin " + Repeat("begin ", 100000) + Repeat("end; ", 100000) + "end.", false},
      {"begin " + Repeat("try case ", 50000) + Repeat("end; ", 100000) + "end.", false},
      {"program P; " + Repeat("procedure A; ", 100) + Repeat("begin end; ", 100) + "begin end.", true},
      {"program P; " + Repeat("procedure A; ", 20000) + Repeat("begin end; ", 20000) + "begin end.", false},
  };
  for (const auto& c : cases) {
    const TParsed parsed = ParseText(c.in);
    if (c.clean) {
      EXPECT_EQ(parsed.Errors, 0) << c.in.size();
    } else {
      ASSERT_FALSE(parsed.ErrorNumbers.empty()) << c.in.size();
      EXPECT_EQ(parsed.ErrorNumbers.front(), erTooComplex) << c.in.size();
    }
  }
  // What follows the point where the parse stopped still counts.
  const std::string deep = "begin " + Repeat("begin ", 1000) + Repeat("end; ", 1000) + "end.";
  // Even when the parse stops on deep nesting, the token after the final "." still counts, so A
  // and B give different checksums.
  EXPECT_NE(ParseText(deep + " A").Model->Crc, ParseText(deep + " B").Model->Crc);
}

}  // namespace
