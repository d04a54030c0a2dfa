// The converter: one pass over the source bytes, each token written with the
// RTF prefix and suffix of its kind. RTF's special characters are escaped in
// every token, and CR LF, a lone CR and a lone LF all end a source line, so
// each source line stays one RTF line whatever the text holds.
#include "windowlogic/PasToRtf.h"

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>

#include "base/AsciiCase.h"
#include "support/Classes2.h"
#include "base/Exceptions.h"
#include "parser/PascalWords.h"

namespace {

// The converter's word lists, each sorted and in capitals.
constexpr auto kReservedWords = WordsIn<wsRtfReserved>();
// Plain outside property declarations, reserved inside them.
constexpr auto kDirectiveWords = WordsIn<wsRtfDirective>();
// Directive words that stay plain even inside a property declaration.
constexpr auto kNeverReserved = WordsIn<wsRtfAlwaysPlain>();
constexpr auto kPropertyEndWords = WordsIn<wsRtfEndsProperty>();

static_assert(kReservedWords.size() == 99);
static_assert(kDirectiveWords.size() == 11);
static_assert(kNeverReserved.size() == 3);
static_assert(kPropertyEndWords.size() == 7);

template <size_t N>
bool InTable(const std::array<std::string_view, N>& table, std::string_view upperWord) {
  return std::ranges::binary_search(table, upperWord);
}

constexpr std::string_view kHeader =
    "{\\rtf1\\ansi\\deff0\\deftab720{\\fonttbl{\\f0\\fswiss MS SansSerif;}"
    "{\\f1\\froman\\fcharset2 Symbol;}{\\f2\\fmodern Courier New;}}\r\n"
    "{\\colortbl ;\\red0\\green0\\blue0;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\r\n"
    "\\deflang1033\\pard\\plain\\f2\\fs20 \r\n";

// Byte classes of the scanner.
bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }
// The zero byte counts as the control character it is.
bool IsWhite(char c) { return static_cast<unsigned char>(c) <= 32 && !IsLineEnd(c); }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsWordChar(char c) { return IsLetter(c) || IsDigit(c); }
bool IsNumberChar(char c) { return IsDigit(c) || c == '.' || c == 'E' || c == 'e'; }
bool IsHexChar(char c) {
  return c == '$' || IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}
bool IsCharCode(char c) { return c == '#' || IsDigit(c); }
bool IsSymbol(char c) {
  return std::string_view("!%&()*+,-./:;<=>?[\\]^~\"@`").find(c) != std::string_view::npos;
}

}  // namespace

// Where the scanner's tokens go: the RTF text, or the styled lines.
class TTokenOutput {
 public:
  virtual ~TTokenOutput() = default;
  // Token is a piece of the source text, or empty.
  virtual void Token(TRtfTokenKind kind, std::string_view token) = 0;
  // A source line ends with Break (its CR LF, CR or LF); the next one starts.
  virtual void LineBreak(std::string_view lineBreak) = 0;
};

// The working state of one conversion: the source, the scan position and
// where the tokens go.
class TRtfScanner {
 public:
  using enum TRtfTokenKind;

  TRtfScanner(TPasConversion& owner, std::string_view text, TTokenOutput& out)
      : owner_(owner), text_(text), out_(out) {}

  void Scan() {
    while (pos_ < text_.size()) ScanToken();
  }

 private:
  char At(size_t i) const { return i < text_.size() ? text_[i] : '\0'; }

  template <class Pred>
  size_t RunEnd(size_t from, Pred pred) const {
    while (from < text_.size() && pred(text_[from])) ++from;
    return from;
  }

  void ScanToken() {
    const char c = text_[pos_];
    if (IsLineEnd(c)) ScanLineBreak();
    else if (IsWhite(c)) Token(Whitespace, RunEnd(pos_, IsWhite));
    else if (IsLetter(c)) Word();
    else if (IsDigit(c)) Token(Number, RunEnd(pos_, IsNumberChar));
    else if (c == '$') Token(Number, RunEnd(pos_, IsHexChar));
    else if (c == '#') Token(String, RunEnd(pos_, IsCharCode));
    else if (c == '\'') QuotedString();
    else if (c == '{') BlockComment(pos_ + 1, "}");
    else if (IsSymbol(c)) SymbolRun();
    else Token(PlainText, pos_ + 1);
  }

  // Writes Text[pos_..end) as a token of Kind and moves past it.
  void Token(TRtfTokenKind kind, size_t end) {
    Write(kind, text_.substr(pos_, end - pos_));
    pos_ = end;
  }

  void Write(TRtfTokenKind kind, std::string_view token) { out_.Token(kind, token); }

  // CR LF, a lone CR or a lone LF.
  void ScanLineBreak() {
    const size_t length = text_[pos_] == '\r' && At(pos_ + 1) == '\n' ? 2 : 1;
    out_.LineBreak(text_.substr(pos_, length));
    pos_ += length;
  }

  void Word() {
    const size_t end = RunEnd(pos_, IsWordChar);
    const std::string upper = ascii::Upper(text_.substr(pos_, end - pos_));
    TRtfTokenKind kind = Identifier;
    if (InTable(kReservedWords, upper)) {
      if (upper == "PROPERTY") owner_.inProperty_ = true;
      else if (InTable(kPropertyEndWords, upper)) owner_.inProperty_ = false;
      const bool plainDirective =
          InTable(kDirectiveWords, upper) && (!owner_.inProperty_ || InTable(kNeverReserved, upper));
      kind = plainDirective ? Directive : ReservedWord;
    }
    Token(kind, end);
  }

  void QuotedString() {
    size_t end = pos_ + 1;
    while (end < text_.size() && text_[end] != '\'' && !IsLineEnd(text_[end])) ++end;
    if (end == text_.size() || text_[end] != '\'') throw Exception("Invalid string");
    Token(String, end + 1);
  }

  // A brace or parenthesis comment from pos_, its closer searched from
  // SearchFrom on. Each source line of it is a Comment token of its own.
  void BlockComment(size_t searchFrom, std::string_view closer) {
    size_t p = searchFrom;
    size_t end = text_.size();
    while (p < text_.size()) {
      if (IsLineEnd(text_[p])) {
        if (p > pos_) Token(Comment, p);
        ScanLineBreak();
        p = pos_;
      } else if (text_.substr(p, closer.size()) == closer) {
        end = p + closer.size();
        break;
      } else {
        ++p;
      }
    }
    if (end > pos_) Token(Comment, end);
  }

  // Symbols up to "(*" or "//", which start a comment and end the run.
  void SymbolRun() {
    size_t p = pos_;
    for (; p < text_.size() && IsSymbol(text_[p]); ++p) {
      const bool ansiComment = text_[p] == '(' && At(p + 1) == '*';
      const bool lineComment = text_[p] == '/' && At(p + 1) == '/';
      if (!ansiComment && !lineComment) continue;
      Token(Symbol, p);
      if (ansiComment) BlockComment(pos_ + 1, "*)");
      else Token(Comment, RunEnd(pos_, [](char c) { return !IsLineEnd(c); }));
      Write(PlainText, "");
      return;
    }
    Token(Symbol, p);
  }

  TPasConversion& owner_;
  std::string_view text_;
  TTokenOutput& out_;
  size_t pos_ = 0;
};

namespace {

// The RTF text: the header, each token with the RTF prefix and suffix of
// its kind and RTF's special characters escaped, and the closing line. The
// RTF line always ends with CR LF, so each source line is one RTF line.
class TRtfOutput : public TTokenOutput {
 public:
  TRtfOutput(const TPasConversion& owner, size_t sourceSize, const TRtfLineEvent& hook)
      : owner_(owner), hook_(hook) {
    out_.reserve(sourceSize + kHeader.size() + 16);
    out_ += kHeader;
  }

  void Token(TRtfTokenKind kind, std::string_view token) override {
    out_ += owner_.Prefix(kind);
    for (const char c : token) {
      if (c == '\\' || c == '{' || c == '}') out_ += '\\';
      out_ += c;
    }
    out_ += owner_.Suffix(kind);
  }

  void LineBreak(std::string_view) override {
    out_ += "\r\n\\par ";
    ++line_;
    CallHook();
  }

  void CallHook() {
    if (!hook_) return;
    std::string text;
    hook_(line_, text);
    out_ += text;
  }

  std::string Close() {
    out_ += "\r\n\\par }\r\n";
    return std::move(out_);
  }

 private:
  const TPasConversion& owner_;
  const TRtfLineEvent& hook_;
  int line_ = 0;
  std::string out_;
};

}  // namespace

void TPasConversion::ApplyStyle(TRtfTokenKind kind, std::string_view style) {
  // Only the third comma-separated item counts.
  std::string_view item;
  const size_t first = style.find(',');
  const size_t second = first == std::string_view::npos ? first : style.find(',', first + 1);
  if (second != std::string_view::npos) item = style.substr(second + 1, style.find(',', second + 1) - second - 1);
  // The format, and the codes an RTF reader makes it of.
  TRtfFormat format;
  format.Bold = item.find('B') != std::string_view::npos;
  format.Italic = item.find('I') != std::string_view::npos;
  format.Underline = item.find('U') != std::string_view::npos;
  std::string codes;
  if (format.Bold) codes += "\\b ";
  if (format.Italic) codes += "\\i ";
  // "\ul" is RTF's underline; a bare "\u" would start a Unicode character.
  if (format.Underline) codes += "\\ul ";
  prefix_[Index(kind)] = codes.empty() ? "" : "{" + codes;
  suffix_[Index(kind)] = codes.empty() ? "" : "}";
  auto known = std::ranges::find(styles_, format);
  if (known == styles_.end()) known = styles_.insert(styles_.end(), format);
  styleIndex_[Index(kind)] = static_cast<uint8_t>(known - styles_.begin());
}

namespace {

// Reads a highlight value from the user's settings store: the IDE keeps its
// styles as an INI-style section, a sub-key of its key under
// HKEY_CURRENT_USER.
std::string ReadIdeHighlight(const std::string& key, const std::string& section,
                             const std::string& name, const std::string& def) {
  TWinRegistry registry;
  if (!registry.OpenKey("\\" + key + "\\" + section, false)) return def;
  return registry.ReadStringDef(name, def);
}

}  // namespace

void TPasConversion::LoadHighlighting(int mode) {
  if (mode == 0) {
    ApplyStyle(TRtfTokenKind::ReservedWord, "0,0,B,0,0,0,0");
    return;
  }
  if (mode != 2 && mode != 3)
    throw Exception("Only syntax highlighting from Delphi 2 and 3 are supported");
  const std::string key = mode == 2 ? "Software\\Borland\\Delphi\\2.0" : "Software\\Borland\\Delphi\\3.0";
  const std::string missing = "0,0,,0,0,0,0";
  for (size_t kind = 0; kind < TokenKindNames.size(); ++kind) {
    if (TokenKindNames[kind] == "IGNORE") continue;
    const std::string name(TokenKindNames[kind]);
    ApplyStyle(static_cast<TRtfTokenKind>(kind),
               ReadHighlight ? ReadHighlight(key, "HighLight", name, missing)
                             : ReadIdeHighlight(key, "HighLight", name, missing));
  }
}

void TPasConversion::Write(std::string_view bytes) {
  if (position_ > data_.size()) data_.resize(position_);
  data_.replace(position_, std::min(bytes.size(), data_.size() - position_), bytes);
  position_ += bytes.size();
}

void TPasConversion::WriteTextLine(std::string_view text) {
  Write(text);
  Write("\r\n");
}

int32_t TPasConversion::ConvertToRtf(const TRtfLineEvent& lineHook) {
  const std::string_view source =
      position_ < data_.size() ? std::string_view(data_).substr(position_) : std::string_view();
  std::string rtf;
  try {
    if (source.empty()) {
      rtf = kHeader;
    } else {
      TRtfOutput out(*this, source.size(), lineHook);
      out.CallHook();
      TRtfScanner(*this, source, out).Scan();
      rtf = out.Close();
    }
  } catch (const std::bad_alloc&) {
    throw Exception("conversions buffer to small");
  }
  const auto converted = static_cast<int32_t>(source.size());
  data_ = std::move(rtf);
  position_ = 0;
  return converted;
}

// --- Styled lines ---

// Each token a run of the source bytes in the style of its kind, joined
// with the run before it on its line when that has the same style, as an
// RTF reader joins text of one format.
class TStyledOutput : public TTokenOutput {
 public:
  TStyledOutput(const TPasConversion& owner, std::string_view text, TStyledLines& lines)
      : owner_(owner), text_(text), lines_(lines) {
    StartLine();
  }

  void Token(TRtfTokenKind kind, std::string_view token) override {
    if (token.empty()) return;
    const auto start = static_cast<uint32_t>(token.data() - text_.data());
    const uint8_t style = owner_.StyleIndex(kind);
    std::vector<TStyledLines::TRun>& runs = lines_.runs_;
    if (runs.size() > lines_.firstRuns_.back() && runs.back().Style == style)
      runs.back().Length += static_cast<uint32_t>(token.size());
    else
      runs.push_back({start, static_cast<uint32_t>(token.size()), style});
  }

  void LineBreak(std::string_view) override { StartLine(); }

 private:
  void StartLine() { lines_.firstRuns_.push_back(static_cast<uint32_t>(lines_.runs_.size())); }

  const TPasConversion& owner_;
  std::string_view text_;
  TStyledLines& lines_;
};

std::span<const TStyledLines::TRun> TStyledLines::Runs(size_t line) const {
  const uint32_t first = firstRuns_.at(line);
  const uint32_t end = line + 1 < firstRuns_.size() ? firstRuns_[line + 1] : static_cast<uint32_t>(runs_.size());
  return std::span<const TRun>(runs_).subspan(first, end - first);
}

std::string_view TStyledLines::Line(size_t line) const {
  if (line >= Count()) throw std::out_of_range("no such line");
  return line < lines_->Count() ? lines_->Line(line) : std::string_view();
}

TStyledLines TPasConversion::ConvertToStyledLines(std::shared_ptr<const TTextFileLines> text) {
  TStyledLines lines;
  lines.styles_ = styles_;
  lines.lines_ = std::move(text);
  const std::string_view bytes = lines.lines_->Bytes();
  if (bytes.empty()) return lines;
  try {
    TStyledOutput out(*this, bytes, lines);
    TRtfScanner(*this, bytes, out).Scan();
  } catch (const std::bad_alloc&) {
    throw Exception("conversions buffer to small");
  }
  lines.runs_.shrink_to_fit();
  lines.firstRuns_.shrink_to_fit();
  return lines;
}
