// The Object Pascal scanner: the character map, the start-state table, the
// token state machine, keyword lookup and the three comment forms.
#include "parser/Op4Scanner.h"

#include <string_view>

#include "support/AsciiCase.h"

namespace {

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsHexDigit(char c) { return IsDigit(c) || (c >= 'A' && c <= 'F'); }
constexpr bool IsIdentChar(char c) { return IsDigit(c) || (c >= 'A' && c <= 'Z') || c == '_'; }

}  // namespace

const TCharMap TOp4Scanner::kCharMap = [] {
  TCharMap map{};
  for (int c = 0; c < 256; ++c) map[c] = static_cast<char>(ascii::kUpper[c]);
  map[26] = '\0';
  return map;
}();

const std::array<uint8_t, 256> TOp4Scanner::StartState = [] {
  std::array<uint8_t, 256> s{};
  s.fill(43);
  s[0] = 42;
  for (int c = 'A'; c <= 'Z'; ++c) s[c] = 3;
  s['_'] = 3;
  for (int c = '0'; c <= '9'; ++c) s[c] = 15;
  s['$'] = 4;
  s['#'] = 11;
  s['\''] = 10;
  const char* punctuation = "();.,=+:";
  for (int i = 0; punctuation[i]; ++i) s[static_cast<unsigned char>(punctuation[i])] = static_cast<uint8_t>(23 + i);
  const char* operators = "^><-*/@";
  const uint8_t operatorStates[] = {32, 33, 34, 38, 39, 40, 41};
  for (int i = 0; operators[i]; ++i) s[static_cast<unsigned char>(operators[i])] = operatorStates[i];
  s['['] = 1;
  s[']'] = 2;
  return s;
}();

TOp4Scanner::TOp4Scanner() : TCoCoScanner(kCharMap) {}

void TOp4Scanner::Get(int32_t& kind) {
  for (;;) {
    for (;;) {
      PassOver([](char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; });
      if (Ch != CR && Ch != LF) break;
      NextCh();
    }
    // A run of comments is handled by this loop, never by nesting.
    if ((Ch == '/' || Ch == '{' || Ch == '(') && Comment()) continue;
    break;
  }
  T = La;
  La.Line = Line;
  La.Col = ColumnOf(Pos);
  La.Pos = Pos;
  La.Len = 0;
  Apx = 0;
  TokenStart = Pos;
  kind = Scan(StartState[static_cast<unsigned char>(Ch)]);
}

// The token state machine: each pass reads one more character and either
// moves to another state or stops with a kind, Ch then being the first
// character after the token.
int32_t TOp4Scanner::Scan(int state) {
  if (state == 42 && Pos >= BufLen) {
    // At the physical end the step past it reads #0 again: take it without
    // moving, since the position after a text of 2^31 - 1 bytes has no value.
    PrevCh = Ch;
    La.Len = 1;
    return tkEOF;
  }
  int32_t rangeLine = 0;
  int32_t rangeLineStart = 0;
  for (;;) {
    NextCh();
    ++La.Len;
    switch (state) {
      case 1: return tkLBrack;
      case 2: return tkRBrack;
      case 3: {
        const int32_t first = Pos;
        PassOver(IsIdentChar);
        La.Len += Pos - first;
        return CheckKeyword();
      }
      case 4:
        if (!IsHexDigit(Ch)) return tkNoSym;
        state = 5;
        continue;
      case 5:
        if (IsHexDigit(Ch)) continue;
        return tkInteger;
      case 6:
        // Digits followed by "..": unread the dots and the character after
        // them (which may have ended a line), keep the integer alone.
        Pos = Pos - Apx - 1;
        Line = rangeLine;
        LineStart = rangeLineStart;
        NextCh();
        La.Len -= Apx;
        return tkInteger;
      case 7:
        if (IsDigit(Ch)) state = 9;
        else if (Ch == '+' || Ch == '-') state = 8;
        else return tkNoSym;
        continue;
      case 8:
        if (!IsDigit(Ch)) return tkNoSym;
        state = 9;
        continue;
      case 9:
        if (IsDigit(Ch)) continue;
        return tkReal;
      case 10:
        // Only the physical end ends an open string: NUL and Ctrl-Z are
        // ordinary characters inside it.
        while (Ch != '\'' && Pos < BufLen) {
          NextCh();
          ++La.Len;
        }
        if (Ch != '\'') return tkString;
        state = 16;
        continue;
      case 11:
        if (IsDigit(Ch)) state = 12;
        else if (Ch == '$') state = 13;
        else return tkNoSym;
        continue;
      case 12:
        if (IsDigit(Ch)) continue;
        return tkChar;
      case 13:
        if (!IsHexDigit(Ch)) return tkNoSym;
        state = 14;
        continue;
      case 14:
        if (IsHexDigit(Ch)) continue;
        return tkChar;
      case 15:
      case 17:
        if (IsDigit(Ch)) {
          state = 17;
        } else if (Ch == '.') {
          state = 18;
          ++Apx;
        } else if (Ch == 'E') {
          state = 7;
        } else {
          return tkInteger;
        }
        continue;
      case 18:
        if (IsDigit(Ch)) {
          state = 19;
          Apx = 0;
        } else if (Ch == '.') {
          state = 6;
          ++Apx;
          rangeLine = Line;
          rangeLineStart = LineStart;
        } else if (Ch == 'E') {
          state = 20;
          Apx = 0;
        } else {
          return tkReal;
        }
        continue;
      case 19:
        if (IsDigit(Ch)) continue;
        if (Ch != 'E') return tkReal;
        state = 20;
        continue;
      case 20:
        if (IsDigit(Ch)) state = 21;
        else if (Ch == '+' || Ch == '-') state = 22;
        else return tkNoSym;
        continue;
      case 21:
        if (IsDigit(Ch)) continue;
        return tkReal;
      case 22:
        if (!IsDigit(Ch)) return tkNoSym;
        state = 21;
        continue;
      case 16:
        if (Ch != '\'') return tkString;
        state = 10;  // a doubled quote is one quote inside the string
        continue;
      case 23: return tkLParen;
      case 24: return tkRParen;
      case 25: return tkSemicolon;
      case 26:
        if (Ch != '.') return tkPeriod;
        state = 31;
        continue;
      case 27: return tkComma;
      case 28: return tkEqual;
      case 29: return tkPlus;
      case 30: return tkColon;
      case 31: return tkDotDot;
      case 32: return tkCaret;
      case 33:
        if (Ch != '=') return tkGreater;
        state = 36;
        continue;
      case 34:
        if (Ch == '=') state = 35;
        else if (Ch == '>') state = 37;
        else return tkLess;
        continue;
      case 35: return tkLessEqual;
      case 36: return tkGreaterEqual;
      case 37: return tkNotEqual;
      case 38: return tkMinus;
      case 39: return tkStar;
      case 40: return tkSlash;
      case 41: return tkAt;
      case 42:
        // Stay on the end, so that every later Get gives tkEOF again.
        Ch = '\0';
        --Pos;
        return tkEOF;
      default: return tkNoSym;
    }
  }
}

int32_t TOp4Scanner::CheckKeyword() const {
  const char first = CharAt(TokenStart);
  if (first < 'A' || first > 'Z' || La.Len > TKeywordTable::kMaxLength) return tkIdent;
  const auto& byLength = kKeywords.First[first - 'A'];
  for (int w = byLength[La.Len]; w < byLength[La.Len + 1]; ++w) {
    const std::string_view word = kKeywords.Words[w].Text;
    int32_t i = 1;
    while (i < La.Len && CharAt(TokenStart + i) == word[i]) ++i;
    if (i == La.Len) return kKeywords.Words[w].Kind;
  }
  return tkIdent;
}

// A "/" or "(" that opens no comment: back onto it, the line count as it was.
void TOp4Scanner::UndoLoneChar(char c, int32_t line, int32_t lineStart) {
  Line = line;
  LineStart = lineStart;
  --Pos;
  Ch = c;
}

bool TOp4Scanner::Comment() {
  const int32_t start = Pos;
  const int32_t line = Line;
  const int32_t lineStart = LineStart;
  bool complete = false;
  if (Ch == '/') {
    NextCh();
    if (Ch != '/') {
      UndoLoneChar('/', line, lineStart);
      return false;
    }
    // A line comment ends at the line end: CR, or LF for text whose lines
    // end with LF alone. The line end belongs to the comment.
    NextCh();
    PassOver([](char c) { return c != CR && c != LF && c != '\0'; });
    if (Ch != '\0') {
      NextCh();
      complete = true;
    }
  } else if (Ch == '{') {
    NextCh();
    AdvanceUntil([](char c) { return c == '}'; });
    if (Ch == '}') {
      NextCh();
      complete = true;
    }
  } else {
    NextCh();
    if (Ch != '*') {
      UndoLoneChar('(', line, lineStart);
      return false;
    }
    NextCh();
    while (Ch != '\0') {
      if (Ch != '*') {
        AdvanceUntil([](char c) { return c == '*'; });
        continue;
      }
      NextCh();  // past the star; a ")" here closes, anything else is examined again
      if (Ch == ')') {
        NextCh();
        complete = true;
        break;
      }
    }
  }
  if (start < Pos - 1) RecordComment(start, Pos - 1);
  return complete;
}
