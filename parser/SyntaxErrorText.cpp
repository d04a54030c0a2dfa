// Syntax errors in words, for the note that says where a parse stopped.
#include "parser/ParserErrors.h"

#include <cstdio>

#include "parser/TokenKinds.h"

namespace {

struct TExpectedRow {
  int32_t Number;
  std::string_view Text;
};

constexpr TExpectedRow kExpected[] = {
#define QUARNEL_SYNTAX_ERROR_ROW(name, number, expected) {number, expected},
    QUARNEL_SYNTAX_ERRORS(QUARNEL_SYNTAX_ERROR_ROW)
#undef QUARNEL_SYNTAX_ERROR_ROW
};

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// What error ErrNo wanted: a token of that kind, or what the production
// that raised it looks for.
std::string Expected(int32_t errNo) {
  switch (errNo) {
    case tkEOF: return "end of file";
    case tkIdent: return "identifier";
    case tkInteger: return "integer";
    case tkReal: return "real number";
    case tkString: return "string";
    case tkChar: return "character code";
    default: break;
  }
  if (const std::string_view spelling = TokenSpelling(errNo); !spelling.empty()) return Quoted(spelling);
  for (const TExpectedRow& row : kExpected)
    if (row.Number == errNo) return std::string(row.Text);
  return "something else";
}

bool Printable(std::string_view text) {
  for (const char c : text)
    if (c < ' ' || c > '~') return false;
  return true;
}

// The token found: as written, quoted and cut short when long; a byte that
// is no printable ASCII character (which the note could not show in every
// code page) by its code.
std::string Found(int32_t kind, std::string_view text) {
  constexpr size_t kLongest = 24;
  if (kind == tkEOF) return "end of file";
  if (Printable(text)) return text.size() <= kLongest ? Quoted(text) : Quoted(std::string(text.substr(0, kLongest - 3)) + "...");
  if (kind == tkString || kind == tkChar) return "string";
  char code[16];
  std::snprintf(code, sizeof code, "character $%02X", static_cast<unsigned char>(text.empty() ? 0 : text[0]));
  return code;
}

}  // namespace

std::string SyntaxErrorText(int32_t errNo, int32_t foundKind, std::string_view foundText) {
  if (errNo == erTooComplex) return "text too complex at " + Found(foundKind, foundText);
  return Expected(errNo) + " expected but " + Found(foundKind, foundText) + " found";
}
