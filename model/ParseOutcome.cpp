// What a parse could not read: keeping its errors, and the notes that say
// where, as a compiler would.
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

namespace {

std::string Where(std::string_view fileName, int32_t line) {
  return std::string(fileName) + "(" + std::to_string(line) + "): ";
}

}  // namespace

std::vector<std::string> ParseNoteLines(std::string_view fileName, const TParseOutcome& outcome) {
  std::vector<std::string> notes;
  const bool endedEarly = outcome.EarlyEnd.Line > 0;
  // The end of the text is the only token of its kind: an error that found
  // it there restates the early end. A text without a token has nothing to
  // report (an added or deleted file's /dev/null side).
  if (outcome.ErrorCount > 0 && !(endedEarly && outcome.FirstError.FoundKind == tkEOF) && !outcome.NoTokens()) {
    const bool stopped = outcome.Stopped();
    const TSyntaxErrorAt& error = stopped ? outcome.LastError : outcome.FirstError;
    notes.push_back(Where(fileName, error.Line) + (stopped ? "parse stopped: " : "syntax error: ") +
                    SyntaxErrorText(error.Number, error.FoundKind, error.Found));
  }
  if (endedEarly)
    notes.push_back(Where(fileName, outcome.EarlyEnd.Line) + "text ended at a " +
                    (outcome.EarlyEnd.Byte == '\0' ? "NUL" : "Ctrl+Z") + " byte before the end of the file");
  return notes;
}
