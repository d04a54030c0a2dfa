#include "model/ParseOutcome.h"

#include "parser/ParserErrors.h"
#include "parser/TokenKinds.h"

void TParseOutcome::Add(int32_t errNo, int32_t line, int32_t column, int32_t foundKind,
                        std::string_view foundText) {
  // A message shows a few words of the token at most; a long string or a
  // garbled text would only be copied at every error.
  constexpr size_t kKept = 64;
  LastError = {line, column, errNo, foundKind, std::string(foundText.substr(0, kKept))};
  if (ErrorCount++ == 0) FirstError = LastError;
}

bool TParseOutcome::NoTokens() const {
  return ErrorCount > 0 && FirstError.Number == erGoal && FirstError.FoundKind == tkEOF;
}

std::string ParseNote(std::string_view fileName, const TParseOutcome& outcome) {
  if (outcome.ErrorCount == 0 || outcome.NoTokens()) return {};
  const bool stopped = outcome.Stopped();
  const TSyntaxErrorAt& error = stopped ? outcome.LastError : outcome.FirstError;
  return std::string(fileName) + "(" + std::to_string(error.Line) + "): " +
         (stopped ? "parse stopped: " : "syntax error: ") +
         SyntaxErrorText(error.Number, error.FoundKind, error.Found);
}
