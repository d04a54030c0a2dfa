// What a parse could not read, kept with the model it filled: its syntax
// errors, where the productions gave up and where a NUL or Ctrl-Z byte
// ended the text early. A comparison of such a model lacks what stood
// there, so both programs say where, as a compiler would.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One syntax error: where it is, its number (parser/ParserErrors.h) and the
// token found there.
struct TSyntaxErrorAt {
  int32_t Line = 0;  // 1-based; 0 when there is none
  int32_t Column = 0;
  int32_t Number = 0;
  int32_t FoundKind = 0;
  std::string Found;  // the token's text as written, cut short when long
};

struct TParseOutcome {
  int32_t ErrorCount = 0;
  TSyntaxErrorAt FirstError;
  TSyntaxErrorAt LastError;
  // The line of the first token that the productions left unread when they
  // gave up after a syntax error; 0 when they read the module to its end.
  int32_t StopLine = 0;
  // The NUL or Ctrl-Z byte at which the productions found the text ended,
  // before its physical end: its line (0 when there was none) and the byte.
  struct TEarlyEnd {
    int32_t Line = 0;
    char Byte = 0;
  } EarlyEnd;

  bool Stopped() const { return StopLine > 0; }
  // The text held no token at all (it was empty, or blanks and comments):
  // the module was missing at its very first token, the end of the file.
  bool NoTokens() const;
  // Keeps the error as the first (when it is) and as the last.
  void Add(int32_t errNo, int32_t line, int32_t column, int32_t foundKind, std::string_view foundText);
};

// The notes on a parse that did not read its text cleanly, one line each,
// as a compiler words them: "unit1.pas(123): parse stopped: ..." at the
// error after which the parse stopped, else "unit1.pas(45): syntax
// error: ..." at the first error; then, when a NUL or Ctrl-Z byte ended
// the text early, "unit1.pas(67): text ended at a NUL byte before the end
// of the file" (the errors that only say the text ended there give no
// line of their own). None for a clean parse, and no error note for a text
// without a token, which has nothing to report (an added or deleted file's
// /dev/null side).
std::vector<std::string> ParseNoteLines(std::string_view fileName, const TParseOutcome& outcome);
