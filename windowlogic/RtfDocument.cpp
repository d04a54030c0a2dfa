// The RTF reader walks the document once with a stack of group states (the
// character format, the Unicode fallback length and whether the group holds
// text, the colour table or something passed over); the writer emits only
// format changes between runs.
#include "windowlogic/RtfDocument.h"

#include <algorithm>
#include <array>
#include <limits>
#include <utility>

namespace {

// Destinations that hold no document text.
constexpr std::string_view kSkippedDestinations[] = {
    "annotation", "atnauthor", "atnid", "bkmkend", "bkmkstart", "colorschememapping",
    "datastore", "docvar", "filetbl", "fldinst", "fonttbl", "footer", "footerf", "footerl",
    "footerr", "footnote", "generator", "header", "headerf", "headerl", "headerr", "info",
    "latentstyles", "listoverridetable", "listtable", "listtext", "mmathPr", "nonshppict",
    "object", "pgdsctbl", "pict", "pntext", "private", "revtbl", "rsidtbl", "stylesheet", "tc",
    "template", "themedata", "txe", "userprops", "xe", "xmlnstbl"};
// ReadRtf looks words up in this list with binary_search, so it must stay sorted; an entry added
// out of order stops the build here instead of being silently missed.
static_assert(std::ranges::is_sorted(kSkippedDestinations));

// Underline styles that all count as underlined.
constexpr std::string_view kUnderlineWords[] = {"ul", "uld", "uldash", "uldb", "ulth", "ulw", "ulwave"};
// Kept sorted for the same binary_search lookup as the skipped destinations.
static_assert(std::ranges::is_sorted(kUnderlineWords));

// Deeper groups are counted but not kept, so a hostile file cannot make the
// reader hold a state for every brace.
constexpr size_t kMaxDepth = 4096;

// Text collects runs and lines, ColorTable collects entries ended by ';', and Skip drops every
// byte and every control word except \bin.
enum class TDestination : uint8_t { Text, ColorTable, Skip };

struct TGroupState {
  TRtfFormat Format;
  int32_t UnicodeSkip = 1;  // \ucN: bytes of fallback after each \uN
  TDestination Destination = TDestination::Text;
};

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Returns -1 for anything that is not a hex digit, which makes \'hh with a bad digit drop the
// whole escape.
int HexValue(char c) {
  if (IsAsciiDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

class TRtfReader {
 public:
  TRtfReader(std::string_view rtf, const TRtfCharEncoder& encode, TRtfLineSink sink = nullptr)
      : rtf_(rtf), encode_(encode), sink_(std::move(sink)) {}

  // Raw CR and LF bytes are passed over because they are no text in RTF; only \par, \line or an
  // escaped line end ends a line. Reading stops when the outermost group closes, so anything after
  // the final '}' is ignored.
  TRtfDocument Read() {
    while (pos_ < rtf_.size() && !stopped_) {
      const char c = rtf_[pos_++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        if (!CloseGroup()) break;  // the document's own group ended
      } else if (c == '\\') {
        Control();
      } else if (c != '\r' && c != '\n') {
        Byte(c);
      }
    }
    // Text after the last \par becomes a line only when it has runs: "{\rtf1 a\par b}" gives two
    // lines, "{\rtf1 a\par}" gives one. Once the sink has stopped the reading, no partial line is
    // sent.
    if (!line_.Runs.empty() && !stopped_) EndLine();
    return std::move(doc_);
  }

 private:
  void OpenGroup() {
    // A brace ends any fallback still being passed over.
    pendingSkip_ = 0;
    // Past kMaxDepth no state is pushed; the matching '}' only decrements this count.
    if (stack_.size() >= kMaxDepth) ++overflow_;
    else stack_.push_back(state_);
  }

  // False when no group is open any more.
  bool CloseGroup() {
    pendingSkip_ = 0;
    if (overflow_ > 0) {
      --overflow_;
      return true;
    }
    // A '}' with no open group ends the reading.
    if (stack_.empty()) return false;
    state_ = stack_.back();
    stack_.pop_back();
    // For "{\rtf1 x}", the '{' pushes one state and the '}' pops it, leaving the stack empty, so
    // the result is false and Read stops.
    return !stack_.empty();
  }

  void Control() {
    // A backslash at the very end of the input is ignored.
    if (pos_ >= rtf_.size()) return;
    const char c = rtf_[pos_];
    if (IsAsciiLetter(c)) return ControlWord();
    ++pos_;
    switch (c) {
      case '\'': {
        // For "\'e9", high is 14 and low is 9, giving byte 0xE9. It goes through Byte, so it can
        // be fallback text that is passed over.
        const int high = pos_ < rtf_.size() ? HexValue(rtf_[pos_]) : -1;
        const int low = pos_ + 1 < rtf_.size() ? HexValue(rtf_[pos_ + 1]) : -1;
        if (high < 0 || low < 0) return;
        pos_ += 2;
        return Byte(static_cast<char>(high * 16 + low));
      }
      case '\\':
      case '{':
      case '}': return Byte(c);
      case '~': return Byte('\xA0');  // non-breaking space
      case '_': return Byte('-');     // non-breaking hyphen
      // \* marks the group as an optional destination, and the whole group is skipped without
      // looking at the word that follows.
      case '*': state_.Destination = TDestination::Skip; return;
      case '\r':
      // An escaped line end counts as \par.
      case '\n': pendingSkip_ = 0; return EndLine();
      default: return;  // optional hyphen and the like
    }
  }

  // A control word is its letters, then an optional signed number capped at INT32_MAX at each
  // digit so that it cannot overflow, then one delimiting space that is consumed. For example, in
  // "\cf2 x" the word is cf, the parameter is 2, and x is text.
  void ControlWord() {
    const size_t start = pos_;
    while (pos_ < rtf_.size() && IsAsciiLetter(rtf_[pos_])) ++pos_;
    const std::string_view word = rtf_.substr(start, pos_ - start);
    std::optional<int32_t> param;
    const bool negative = pos_ < rtf_.size() && rtf_[pos_] == '-';
    if (negative) ++pos_;
    if (pos_ < rtf_.size() && IsAsciiDigit(rtf_[pos_])) {
      int64_t value = 0;
      for (; pos_ < rtf_.size() && IsAsciiDigit(rtf_[pos_]); ++pos_)
        value = std::min<int64_t>(value * 10 + (rtf_[pos_] - '0'), std::numeric_limits<int32_t>::max());
      param = static_cast<int32_t>(negative ? -value : value);
    }
    if (pos_ < rtf_.size() && rtf_[pos_] == ' ') ++pos_;
    pendingSkip_ = 0;
    Apply(word, param);
  }

  void Apply(std::string_view word, std::optional<int32_t> param) {
    const int32_t value = param.value_or(1);
    // A missing parameter counts as 1, so "\b" sets bold and "\b0" clears it. \bin is handled
    // before the Skip test because its binary bytes must be jumped over even in skipped groups;
    // otherwise a '{' inside them would unbalance the groups. A negative length jumps over
    // nothing.
    if (word == "bin") {
      pos_ = std::min(rtf_.size(), pos_ + static_cast<size_t>(std::max(value, 0)));
      return;
    }
    if (state_.Destination == TDestination::Skip) return;
    if (std::ranges::binary_search(kSkippedDestinations, word)) {
      state_.Destination = TDestination::Skip;
    } else if (word == "colortbl") {
      state_.Destination = TDestination::ColorTable;
      // A second colour table replaces the first.
      colors_.clear();
      entry_ = {};
    } else if (state_.Destination == TDestination::ColorTable) {
      // In the colour table, only \red, \green and \blue count; ColorComponent ignores other
      // words.
      ColorComponent(word, value);
    } else if (word == "par" || word == "line") {
      EndLine();
    } else if (word == "tab") {
      Append("\t");
    } else if (word == "cf") {
      // An index past the table, or a negative one clamped to 0 that finds no entry, gives the
      // automatic colour.
      const auto index = static_cast<size_t>(std::max(value, 0));
      state_.Format.Color = index < colors_.size() ? colors_[index] : std::nullopt;
    } else if (word == "b") {
      state_.Format.Bold = value != 0;
    } else if (word == "i") {
      state_.Format.Italic = value != 0;
    } else if (std::ranges::binary_search(kUnderlineWords, word)) {
      state_.Format.Underline = value != 0;
    } else if (word == "ulnone") {
      state_.Format.Underline = false;
    } else if (word == "plain") {
      state_.Format = {};
    } else if (word == "uc") {
      state_.UnicodeSkip = std::max(value, 0);
    } else if (word == "u" && param) {
      Unicode(*param);
    } else if (word == "ansicpg") {
      doc_.CodePage = value;
    }
  }

  // \redN, \greenN and \blueN of the colour table entry being read.
  void ColorComponent(std::string_view word, int32_t value) {
    // Components are clamped to 0 to 255 and placed as 0xRRGGBB; "\red255\green128" gives
    // 0xFF8000.
    const auto component = static_cast<uint32_t>(std::clamp(value, 0, 255));
    const int shift = word == "red" ? 16 : word == "green" ? 8 : word == "blue" ? 0 : -1;
    if (shift < 0) return;
    entry_ = (entry_.value_or(0) & ~(0xFFu << shift)) | (component << shift);
  }

  // A character given by its Unicode value (negative values wrap at 65536);
  // the fallback text after it is passed over when the character itself
  // could be written.
  void Unicode(int32_t value) {
    char32_t cp = static_cast<char32_t>(value < 0 ? value + 65536 : value);
    if (cp >= 0xD800 && cp < 0xDC00) {
      highSurrogate_ = cp;
      // The high half's fallback is passed over only with an encoder, since only then can the pair
      // be written as one character.
      if (encode_) pendingSkip_ = state_.UnicodeSkip;
      return;
    }
    if (cp >= 0xDC00 && cp < 0xE000) {
      // A low half with no high half before it is dropped, and its fallback stays as text.
      if (highSurrogate_ == 0) return;
      cp = 0x10000 + ((highSurrogate_ - 0xD800) << 10) + (cp - 0xDC00);
    }
    highSurrogate_ = 0;
    std::optional<std::string> bytes;
    if (cp < 0x80) bytes = std::string(1, static_cast<char>(cp));
    else if (encode_) bytes = encode_(cp);
    // Because pendingSkip_ stays 0 here, the fallback bytes that follow are appended in place of
    // the character.
    if (!bytes) return;  // the fallback that follows stands for it
    Append(*bytes);
    pendingSkip_ = state_.UnicodeSkip;
  }

  // One byte of text, or of fallback text to pass over.
  void Byte(char c) {
    if (pendingSkip_ > 0) {
      --pendingSkip_;
      return;
    }
    // An entry with no component stays empty, which is the automatic colour; the usual leading ";"
    // makes index 0 automatic.
    if (state_.Destination == TDestination::ColorTable && c == ';') {
      colors_.push_back(entry_);
      entry_ = {};
    } else if (state_.Destination == TDestination::Text) {
      Append(std::string_view(&c, 1));
    }
  }

  void Append(std::string_view text) {
    if (state_.Destination != TDestination::Text) return;
    // A new run starts only when the format changes, so adjacent bytes in one format are joined
    // into one run.
    if (line_.Runs.empty() || line_.Runs.back().Format != state_.Format)
      line_.Runs.push_back({"", state_.Format});
    line_.Runs.back().Text += text;
  }

  void EndLine() {
    // Inside a skipped group or the colour table, \par ends no line.
    if (state_.Destination != TDestination::Text) return;
    line_.Mark = state_.Format;
    if (sink_) {
      // When the sink returns false, stopped_ ends Read's loop.
      stopped_ = !sink_(std::move(line_));
    } else {
      doc_.Lines.push_back(std::move(line_));
    }
    line_ = {};
  }

  std::string_view rtf_;
  const TRtfCharEncoder& encode_;
  // Lines go to the sink, when there is one, instead of into the document.
  TRtfLineSink sink_;
  bool stopped_ = false;
  size_t pos_ = 0;
  std::vector<TGroupState> stack_;
  // The number of groups opened past kMaxDepth that are not yet closed.
  size_t overflow_ = 0;
  TGroupState state_;
  std::vector<std::optional<uint32_t>> colors_;
  std::optional<uint32_t> entry_;  // colour table entry being read; none: automatic
  int32_t pendingSkip_ = 0;
  // 0 when no high surrogate is waiting for its low half.
  char32_t highSurrogate_ = 0;
  TRtfLine line_;
  TRtfDocument doc_;
};

class TRtfWriter {
 public:
  TRtfWriter(const TRtfLines& lines, std::string_view lineEnd, const TRtfTextDecoder& decode)
      : lines_(lines), lineEnd_(lineEnd), decode_(decode) {}

  std::string Write() {
    CollectColors();
    out_ = "{\\rtf1\\ansi\\ansicpg1252\\uc1\\deff0{\\fonttbl{\\f0\\fmodern Courier New;}}";
    out_ += lineEnd_;
    // The empty first entry leaves index 0 for the automatic colour, so real colours are numbered
    // from 1.
    out_ += "{\\colortbl ;";
    for (const uint32_t rgb : colors_)
      out_ += "\\red" + std::to_string(rgb >> 16) + "\\green" + std::to_string((rgb >> 8) & 0xFF) +
              "\\blue" + std::to_string(rgb & 0xFF) + ";";
    out_ += "}";
    out_ += lineEnd_;
    // \plain gives the default format, which current_ starts as, so SwitchTo writes only real
    // changes from here on.
    out_ += "\\pard\\plain\\f0\\fs20 ";
    for (const TRtfLine& line : lines_) {
      for (const TRtfRun& run : line.Runs) {
        if (run.Text.empty()) continue;
        SwitchTo(run.Format);
        WriteText(run.Text);
      }
      // The mark's format is set just before \par, which is where the reader takes Mark, so each
      // line's Mark comes back unchanged.
      SwitchTo(line.Mark);
      out_ += "\\par";
      out_ += lineEnd_;
    }
    out_ += "}";
    return std::move(out_);
  }

 private:
  // Every distinct colour of runs and marks, in the order first seen, so that SwitchTo can find
  // its table index.
  void CollectColors() {
    auto note = [this](const TRtfFormat& f) {
      if (f.Color && std::ranges::find(colors_, *f.Color) == colors_.end()) colors_.push_back(*f.Color);
    };
    for (const TRtfLine& line : lines_) {
      for (const TRtfRun& run : line.Runs) note(run.Format);
      note(line.Mark);
    }
  }

  void SwitchTo(const TRtfFormat& f) {
    std::string words;
    if (f.Color != current_.Color) {
      // With colours {0xFF0000, 0x0000FF}, blue gives "\cf2" and the automatic colour gives
      // "\cf0".
      const auto index = f.Color ? std::ranges::find(colors_, *f.Color) - colors_.begin() + 1 : 0;
      words += "\\cf" + std::to_string(index);
    }
    if (f.Bold != current_.Bold) words += f.Bold ? "\\b" : "\\b0";
    if (f.Italic != current_.Italic) words += f.Italic ? "\\i" : "\\i0";
    if (f.Underline != current_.Underline) words += f.Underline ? "\\ul" : "\\ulnone";
    // The space ends the last control word, so text such as "1x" after "\b" is not read as "\b1x".
    if (!words.empty()) out_ += words + " ";
    current_ = f;
  }

  // A run's text: as characters where it holds some beyond ASCII that the
  // decoder takes, else as its bytes.
  void WriteText(std::string_view text) {
    // Pure ASCII, and text the decoder refuses, is written byte by byte.
    if (decode_ && std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) {
      if (const std::optional<std::u32string> chars = decode_(text)) {
        for (const char32_t c : *chars) Character(c);
        return;
      }
    }
    for (const char c : text) Byte(static_cast<unsigned char>(c));
  }

  void Byte(unsigned char byte) {
    static constexpr char kHex[] = "0123456789abcdef";
    if (byte == '\\' || byte == '{' || byte == '}') {
      out_ += '\\';
      out_ += static_cast<char>(byte);
    } else if (byte == '\t') {
      out_ += "\\tab ";
    } else if (byte < 0x20 || byte >= 0x80) {
      out_ += "\\'";
      out_ += kHex[byte >> 4];
      out_ += kHex[byte & 0xF];
    } else {
      out_ += static_cast<char>(byte);
    }
  }

  // "\uN" takes a signed 16-bit N: a character beyond 0xFFFF is written as
  // its two UTF-16 halves. Each is followed by its one-byte fallback.
  void Character(char32_t c) {
    // ASCII goes through Byte so that braces, backslashes and tabs get their escapes.
    if (c < 0x80) return Byte(static_cast<unsigned char>(c));
    if (c > 0xFFFF) {
      Unicode(0xD800 + ((c - 0x10000) >> 10), '?');
      Unicode(0xDC00 + ((c - 0x10000) & 0x3FF), '?');
      return;
    }
    // Windows-1252 holds the characters U+00A0 to U+00FF at their own value.
    Unicode(c, c >= 0xA0 && c <= 0xFF ? static_cast<unsigned char>(c) : '?');
  }

  void Unicode(char32_t unit, unsigned char fallback) {
    // Values above 0x7FFF are written negative, so 0xD83D becomes -10179.
    const int32_t value = unit > 0x7FFF ? static_cast<int32_t>(unit) - 0x10000 : static_cast<int32_t>(unit);
    out_ += "\\u" + std::to_string(value);
    if (fallback == '?') out_ += '?';
    else Byte(fallback);
  }

  // These references are only used during WriteRtf, which builds and uses the writer within the
  // one call.
  const TRtfLines& lines_;
  std::string_view lineEnd_;
  const TRtfTextDecoder& decode_;
  std::vector<uint32_t> colors_;
  TRtfFormat current_;
  std::string out_;
};

}  // namespace

// Only the runs' bytes are joined, with no formats and no line end.
std::string TRtfLine::Text() const {
  std::string text;
  for (const TRtfRun& run : Runs) text += run.Text;
  return text;
}

const TRtfFormat& TRtfLine::FirstFormat() const {
  // Empty runs are passed over, so a line whose runs are all empty reports its mark's format.
  for (const TRtfRun& run : Runs)
    if (!run.Text.empty()) return run.Format;
  return Mark;
}

// Only the leading "{\rtf" is tested, so leading whitespace or a byte-order mark gives false.
bool IsRtf(std::string_view text) { return text.starts_with("{\\rtf"); }

TRtfDocument ReadRtf(std::string_view rtf, const TRtfCharEncoder& encode) {
  return TRtfReader(rtf, encode).Read();
}

void ReadRtf(std::string_view rtf, const TRtfCharEncoder& encode, const TRtfLineSink& sink) {
  // With a sink the reader's own document stays empty; each line goes only to the sink.
  TRtfReader(rtf, encode, sink).Read();
}

std::string WriteRtf(const TRtfLines& lines, std::string_view lineEnd, const TRtfTextDecoder& decode) {
  return TRtfWriter(lines, lineEnd, decode).Write();
}
