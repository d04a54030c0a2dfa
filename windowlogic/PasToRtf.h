// Object Pascal text turned into syntax-styled RTF, one RTF text line per
// source line, so that the merge document can pick the RTF line of any
// source line by its number. The converter has its own small scanner,
// independent of the declaration parser; only its word lists come from the
// table of Pascal words the parser's scanner shares.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "windowlogic/RtfDocument.h"
#include "platform/TextLines.h"

enum class TRtfTokenKind : uint8_t {
  Assembler,     // never produced
  Comment,       // one token per source line
  LineBreak,
  Directive,     // a directive word where it is not reserved
  Identifier,
  ReservedWord,
  Number,
  Whitespace,
  String,        // quoted strings and #character codes
  Symbol,
  PlainText,     // any other single byte
};

// Called with the number of the line that starts; the text it leaves in
// Text is written into the RTF at that point.
using TRtfLineEvent = std::function<void(int line, std::string& text)>;

// Reads one highlight value of the outside IDE's registry key (Key, then
// Section, value Name), Default when it is missing.
using THighlightReader = std::function<std::string(
    const std::string& key, const std::string& section, const std::string& name, const std::string& def)>;


// The lines of a converted text as runs of its bytes, each run in the style
// of its tokens' kind (bold, italic, underline; no colour), adjacent tokens
// of one style in one run: the lines and runs ReadRtf reads from the RTF
// text the same conversion makes, without that text. Lines are those of
// the RTF text: a text's CR LF, lone CR and lone LF each end one. The
// bytes are the text's lines' own (shared, not copied).
class TStyledLines {
 public:
  struct TRun {
    uint32_t Start;   // in Text
    uint32_t Length;
    uint8_t Style;    // an index into Styles
  };

  // The bytes after a byte-order mark.
  std::string_view Text() const { return lines_ ? lines_->Bytes() : std::string_view(); }
  // Lines: one more than the line ends the text has, none for an empty text.
  size_t Count() const { return firstRuns_.size(); }
  std::span<const TRun> Runs(size_t line) const;
  // Line's bytes without its line end.
  std::string_view Line(size_t line) const;
  std::string_view RunText(const TRun& run) const { return Text().substr(run.Start, run.Length); }
  const std::vector<TRtfFormat>& Styles() const { return styles_; }

 private:
  friend class TPasConversion;
  friend class TStyledOutput;

  std::shared_ptr<const TTextFileLines> lines_;
  std::vector<TRun> runs_;
  // Per line: its first run.
  std::vector<uint32_t> firstRuns_;
  std::vector<TRtfFormat> styles_;
};

// A byte stream holding first the source text written into it and, after
// ConvertToRtf, the RTF text.
class TPasConversion {
 public:
  // Names of the token kinds, also the value names of the IDE's styles.
  static constexpr std::array<std::string_view, 11> TokenKindNames{
      "Assembler", "Comment", "IGNORE", "IGNORE", "Identifier", "Reserved_Word",
      "Number", "Whitespace", "String", "Symbol", "Plain_Text"};

  // Where styles 2 and 3 come from; without it, the user's settings store.
  THighlightReader ReadHighlight;

  TPasConversion() = default;

  // 0: reserved words bold, nothing else touched. 2 and 3: the styles of
  // that IDE version, through ReadHighlight. Any other mode raises and
  // changes nothing.
  void LoadHighlighting(int mode);

  // Writes Bytes at the current position and moves past them; the stream
  // grows as needed.
  void Write(std::string_view bytes);
  // Writes Text and CR LF.
  void WriteTextLine(std::string_view text);

  // Converts the bytes from the current position to the end. Afterwards
  // the content is the RTF text and the position 0. Returns the number of
  // source bytes converted. An unterminated string raises "Invalid string"
  // and leaves the content as it was.
  int32_t ConvertToRtf(const TRtfLineEvent& lineHook = nullptr);

  // The same conversion of Text, which it holds, to styled lines; the
  // stream stays as it is. Raises as ConvertToRtf does. A byte-order mark
  // at the start is no part of the first line.
  TStyledLines ConvertToStyledLines(std::shared_ptr<const TTextFileLines> text);

  const std::string& Data() const { return data_; }
  size_t Size() const { return data_.size(); }
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }

  const std::string& Prefix(TRtfTokenKind kind) const { return prefix_[Index(kind)]; }
  const std::string& Suffix(TRtfTokenKind kind) const { return suffix_[Index(kind)]; }
  // The format an RTF reader gives a token of Kind, as an index into the
  // styles of the styled lines.
  uint8_t StyleIndex(TRtfTokenKind kind) const { return styleIndex_[Index(kind)]; }

 private:
  friend class TRtfScanner;
  static size_t Index(TRtfTokenKind kind) { return static_cast<size_t>(kind); }
  void ApplyStyle(TRtfTokenKind kind, std::string_view style);

  std::string data_;
  size_t position_ = 0;
  std::array<std::string, 11> prefix_;
  std::array<std::string, 11> suffix_;
  std::vector<TRtfFormat> styles_{TRtfFormat{}};
  std::array<uint8_t, 11> styleIndex_{};
  // The last reserved word was PROPERTY and no word ending a property
  // declaration came since; kept from one conversion to the next.
  bool inProperty_ = false;
};
