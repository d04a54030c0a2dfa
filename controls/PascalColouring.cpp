// One scanner of a Pascal line's comments, directives and strings with two
// sinks: the colour runs of a pane's line, and only the state the next line
// starts in, read from the bytes; only the classes the colours tell apart
// are recognised.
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

bool IsLetter(char16_t u) { return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_'; }
bool IsDigit(char16_t u) { return u >= '0' && u <= '9'; }
bool IsHexDigit(char16_t u) { return IsDigit(u) || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F'); }
bool IsBlank(char16_t u) { return u <= ' '; }

// The two kinds of line the scanner reads: a pane's characters, and bytes
// of a code page whose ASCII bytes are always characters of their own.
char16_t CharOf(QStringView line, qsizetype i) { return line[i].unicode(); }
char16_t CharOf(std::string_view line, qsizetype i) { return static_cast<unsigned char>(line[static_cast<size_t>(i)]); }
// Where the closer of a brace comment ("}") or of a parenthesis one ("*)")
// starts, from From on; -1 when the line holds none.
qsizetype FindCloser(QStringView line, qsizetype from, bool brace) {
  return brace ? line.indexOf(u'}', from) : line.indexOf(u"*)", from);
}
qsizetype FindCloser(std::string_view line, qsizetype from, bool brace) {
  const size_t at = brace ? line.find('}', static_cast<size_t>(from)) : line.find("*)", static_cast<size_t>(from));
  return at == std::string_view::npos ? -1 : static_cast<qsizetype>(at);
}

// The colouring's sink: the runs, adjacent runs of one kind merged.
class TRunSink {
 public:
  static constexpr bool kClassifies = true;
  explicit TRunSink(std::vector<TColourRun>& runs) : runs_(runs) {}
  void Emit(qsizetype from, qsizetype end, TSymbolKind kind) {
    const int start = static_cast<int>(from);
    const int length = static_cast<int>(end - from);
    if (length <= 0) return;
    if (!runs_.empty() && runs_.back().Kind == kind && runs_.back().Start + runs_.back().Length == start) {
      runs_.back().Length += length;
    } else {
      runs_.push_back({start, length, kind});
    }
  }

 private:
  std::vector<TColourRun>& runs_;
};

// The end state's sink: no run is kept, and what lies outside comments and
// strings is passed a character at a time, since no word, number or
// character code holds a character that opens or closes one.
struct TStateSink {
  static constexpr bool kClassifies = false;
  void Emit(qsizetype, qsizetype, TSymbolKind) {}
};

// One scan of a line's comments, directives, strings and, for a sink that
// classifies, the other tokens, handed to Sink.
template <typename TLine, typename TSink>
class LineScanner {
 public:
  LineScanner(TLine line, TSink& sink) : line_(line), size_(static_cast<qsizetype>(line.size())), sink_(sink) {}

  TLineState Run(TLineState state) {
    if (state != TLineState::Code) {
      state = ScanComment(0, state);
      if (state != TLineState::Code) return state;
    }
    while (pos_ < size_) {
      const char16_t c = CharOf(line_, pos_);
      const char16_t next = At(pos_ + 1);
      if (c == u'{') {
        state = ScanComment(pos_ + 1, next == u'$' ? TLineState::BraceDirective : TLineState::BraceComment);
        if (state != TLineState::Code) return state;
      } else if (c == u'(' && next == u'*') {
        state = ScanComment(pos_ + 2, At(pos_ + 2) == u'$' ? TLineState::ParenDirective
                                                            : TLineState::ParenComment);
        if (state != TLineState::Code) return state;
      } else if (c == u'/' && next == u'/') {
        Emit(size_, TSymbolKind::Comment);
      } else if (c == u'\'') {
        ScanString();
      } else if constexpr (!TSink::kClassifies) {
        ++pos_;
      } else if (c == u'#') {
        ScanCharCode();
      } else if (IsDigit(c)) {
        ScanNumber();
      } else if (c == u'$') {
        ScanHexNumber();
      } else if (IsLetter(c)) {
        ScanWord();
      } else if (IsBlank(c) || c > 127) {
        Emit(pos_ + 1, TSymbolKind::PlainText);
      } else {
        Emit(pos_ + 1, TSymbolKind::Symbol);
      }
    }
    return TLineState::Code;
  }

 private:
  char16_t At(qsizetype i) const { return i < size_ ? CharOf(line_, i) : 0; }

  template <typename Pred>
  qsizetype Skip(qsizetype i, Pred pred) const {
    while (i < size_ && pred(CharOf(line_, i))) ++i;
    return i;
  }

  void Emit(qsizetype end, TSymbolKind kind) {
    sink_.Emit(pos_, end, kind);
    pos_ = end;
  }

  static bool IsDirective(TLineState state) {
    return state == TLineState::BraceDirective || state == TLineState::ParenDirective;
  }

  // Scans from `from` to the closer of `state`'s comment; returns Code when
  // the comment closes on this line, else `state`.
  TLineState ScanComment(qsizetype from, TLineState state) {
    const bool brace = state == TLineState::BraceComment || state == TLineState::BraceDirective;
    const qsizetype close = FindCloser(line_, from, brace);
    const TSymbolKind kind = IsDirective(state) ? TSymbolKind::Preproc : TSymbolKind::Comment;
    if (close < 0) {
      Emit(size_, kind);
      return state;
    }
    Emit(close + (brace ? 1 : 2), kind);
    return TLineState::Code;
  }

  // 'text' with '' standing for one quote; an unclosed string ends the line.
  void ScanString() {
    qsizetype i = pos_ + 1;
    while (i < size_) {
      if (CharOf(line_, i) != u'\'') {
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
    const qsizetype end = Skip(pos_, [](char16_t c) { return IsLetter(c) || IsDigit(c); });
    Emit(end, IsPascalReservedWord(line_.sliced(pos_, end - pos_)) ? TSymbolKind::Reserved
                                                                   : TSymbolKind::Identifier);
  }

  TLine line_;
  qsizetype size_;
  TSink& sink_;
  qsizetype pos_ = 0;
};

}  // namespace

TLineState ColourPascalLine(QStringView line, TLineState state, std::vector<TColourRun>& runs) {
  TRunSink sink(runs);
  return LineScanner<QStringView, TRunSink>(line, sink).Run(state);
}

TLineState PascalLineEndState(std::string_view line, TLineState state) {
  TStateSink sink;
  return LineScanner<std::string_view, TStateSink>(line, sink).Run(state);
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
