// A cursor over one line's characters with one scan function per token class;
// only the classes the colours tell apart are recognised.
#include "controls/PascalColouring.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "base/AsciiCase.h"
#include "parser/PascalWords.h"

namespace {

// Sorted, in capitals: the reserved words a pane shows bold.
constexpr auto kBoldWords = WordsIn<wsBold>();
static_assert(kBoldWords.size() == 65);

bool IsLetter(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_';
}
bool IsDigit(QChar c) { return c.unicode() >= '0' && c.unicode() <= '9'; }
bool IsHexDigit(QChar c) {
  const char16_t u = c.unicode();
  return IsDigit(c) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

class LineScanner {
 public:
  LineScanner(QStringView line, std::vector<TColourRun>& runs) : line_(line), runs_(runs) {}

  TLineState Run(TLineState state) {
    if (state != TLineState::Code) {
      state = ScanComment(0, state);
      if (state != TLineState::Code) return state;
    }
    while (pos_ < line_.size()) {
      const QChar c = line_[pos_];
      const QChar next = At(pos_ + 1);
      if (c == u'{') {
        state = ScanComment(pos_ + 1, next == u'$' ? TLineState::BraceDirective : TLineState::BraceComment);
        if (state != TLineState::Code) return state;
      } else if (c == u'(' && next == u'*') {
        state = ScanComment(pos_ + 2, At(pos_ + 2) == u'$' ? TLineState::ParenDirective
                                                            : TLineState::ParenComment);
        if (state != TLineState::Code) return state;
      } else if (c == u'/' && next == u'/') {
        Emit(line_.size(), TSymbolKind::Comment);
      } else if (c == u'\'') {
        ScanString();
      } else if (c == u'#') {
        ScanCharCode();
      } else if (IsDigit(c)) {
        ScanNumber();
      } else if (c == u'$') {
        ScanHexNumber();
      } else if (IsLetter(c)) {
        ScanWord();
      } else if (IsBlank(c) || c.unicode() > 127) {
        Emit(pos_ + 1, TSymbolKind::PlainText);
      } else {
        Emit(pos_ + 1, TSymbolKind::Symbol);
      }
    }
    return TLineState::Code;
  }

 private:
  QChar At(qsizetype i) const { return i < line_.size() ? line_[i] : QChar(); }

  template <typename Pred>
  qsizetype Skip(qsizetype i, Pred pred) const {
    while (i < line_.size() && pred(line_[i])) ++i;
    return i;
  }

  void Emit(qsizetype end, TSymbolKind kind) {
    const int start = static_cast<int>(pos_);
    const int length = static_cast<int>(end - pos_);
    pos_ = end;
    if (length <= 0) return;
    if (!runs_.empty() && runs_.back().Kind == kind &&
        runs_.back().Start + runs_.back().Length == start) {
      runs_.back().Length += length;
    } else {
      runs_.push_back({start, length, kind});
    }
  }

  static bool IsDirective(TLineState state) {
    return state == TLineState::BraceDirective || state == TLineState::ParenDirective;
  }

  // Scans from `from` to the closer of `state`'s comment; returns Code when
  // the comment closes on this line, else `state`.
  TLineState ScanComment(qsizetype from, TLineState state) {
    const bool brace = state == TLineState::BraceComment || state == TLineState::BraceDirective;
    const qsizetype close = brace ? line_.indexOf(u'}', from) : line_.indexOf(u"*)", from);
    const TSymbolKind kind = IsDirective(state) ? TSymbolKind::Preproc : TSymbolKind::Comment;
    if (close < 0) {
      Emit(line_.size(), kind);
      return state;
    }
    Emit(close + (brace ? 1 : 2), kind);
    return TLineState::Code;
  }

  // 'text' with '' standing for one quote; an unclosed string ends the line.
  void ScanString() {
    qsizetype i = pos_ + 1;
    while (i < line_.size()) {
      if (line_[i] != u'\'') {
        ++i;
      } else if (At(i + 1) == u'\'') {
        i += 2;
      } else {
        ++i;
        break;
      }
    }
    Emit(i, TSymbolKind::Strings);
  }

  // #13 or #$0D: a character code, coloured as a string.
  void ScanCharCode() {
    const bool hex = At(pos_ + 1) == u'$';
    const qsizetype digitsStart = pos_ + (hex ? 2 : 1);
    const qsizetype digitsEnd = hex ? Skip(digitsStart, IsHexDigit) : Skip(digitsStart, IsDigit);
    if (digitsEnd == digitsStart) {
      Emit(pos_ + 1, TSymbolKind::Symbol);
      return;
    }
    Emit(digitsEnd, TSymbolKind::Strings);
  }

  // 12, 1.5, 2e10, 3.0E-4; "1..2" stays a number, a range and a number.
  void ScanNumber() {
    qsizetype i = Skip(pos_, IsDigit);
    if (At(i) == u'.' && IsDigit(At(i + 1))) i = Skip(i + 1, IsDigit);
    if (At(i) == u'e' || At(i) == u'E') {
      qsizetype e = i + 1;
      if (At(e) == u'+' || At(e) == u'-') ++e;
      if (IsDigit(At(e))) i = Skip(e, IsDigit);
    }
    Emit(i, TSymbolKind::Number);
  }

  // $1F; a lone "$" is a symbol.
  void ScanHexNumber() {
    const qsizetype end = Skip(pos_ + 1, IsHexDigit);
    Emit(end, end == pos_ + 1 ? TSymbolKind::Symbol : TSymbolKind::Number);
  }

  void ScanWord() {
    const qsizetype end = Skip(pos_, [](QChar c) { return IsLetter(c) || IsDigit(c); });
    Emit(end, IsPascalReservedWord(line_.sliced(pos_, end - pos_)) ? TSymbolKind::Reserved
                                                                   : TSymbolKind::Identifier);
  }

  QStringView line_;
  std::vector<TColourRun>& runs_;
  qsizetype pos_ = 0;
};

}  // namespace

TLineState ColourPascalLine(QStringView line, TLineState state, std::vector<TColourRun>& runs) {
  return LineScanner(line, runs).Run(state);
}

TLineState PascalLineEndState(std::string_view line, TLineState state) {
  size_t pos = 0;
  auto at = [&](size_t i) { return i < line.size() ? line[i] : '\0'; };
  // Moves past the closer of State's comment, scanned for from From; false
  // when the line ends first.
  auto closes = [&](size_t from, TLineState open) {
    const bool brace = open == TLineState::BraceComment || open == TLineState::BraceDirective;
    const size_t close = brace ? line.find('}', from) : line.find("*)", from);
    if (close == std::string_view::npos) return false;
    pos = close + (brace ? 1 : 2);
    return true;
  };
  if (state != TLineState::Code && !closes(0, state)) return state;
  while (pos < line.size()) {
    const char c = line[pos];
    if (c == '{') {
      const TLineState open = at(pos + 1) == '$' ? TLineState::BraceDirective : TLineState::BraceComment;
      if (!closes(pos + 1, open)) return open;
    } else if (c == '(' && at(pos + 1) == '*') {
      const TLineState open = at(pos + 2) == '$' ? TLineState::ParenDirective : TLineState::ParenComment;
      if (!closes(pos + 2, open)) return open;
    } else if (c == '/' && at(pos + 1) == '/') {
      return TLineState::Code;
    } else if (c == '\'') {
      // 'text' with '' standing for one quote; an unclosed string ends the line.
      ++pos;
      while (pos < line.size()) {
        if (line[pos] != '\'') {
          ++pos;
        } else if (at(pos + 1) == '\'') {
          pos += 2;
        } else {
          ++pos;
          break;
        }
      }
    } else {
      ++pos;
    }
  }
  return TLineState::Code;
}

bool IsPascalReservedWord(QStringView word) {
  constexpr size_t kLongest = 16;
  if (word.size() > static_cast<qsizetype>(kLongest)) return false;
  char upper[kLongest];
  for (qsizetype i = 0; i < word.size(); ++i) {
    const char16_t u = word[i].unicode();
    if (u > 127) return false;
    upper[i] = ascii::ToUpper(static_cast<char>(u));
  }
  return std::binary_search(kBoldWords.begin(), kBoldWords.end(),
                            std::string_view(upper, static_cast<size_t>(word.size())));
}
