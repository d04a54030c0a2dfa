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
#include <string>
#include <string_view>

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

// Reads the value from the user's settings store.
std::string ReadIdeHighlight(const std::string& key, const std::string& section,
                             const std::string& name, const std::string& def);

// A byte stream holding first the source text written into it and, after
// ConvertToRtf, the RTF text.
class TPasConversion {
 public:
  // Names of the token kinds, also the value names of the IDE's styles.
  static constexpr std::array<std::string_view, 11> TokenKindNames{
      "Assembler", "Comment", "IGNORE", "IGNORE", "Identifier", "Reserved_Word",
      "Number", "Whitespace", "String", "Symbol", "Plain_Text"};

  // Where styles 2 and 3 come from; without it, ReadIdeHighlight.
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

  const std::string& Data() const { return data_; }
  size_t Size() const { return data_.size(); }
  size_t Position() const { return position_; }
  void SetPosition(size_t position) { position_ = position; }

  const std::string& Prefix(TRtfTokenKind kind) const { return prefix_[Index(kind)]; }
  const std::string& Suffix(TRtfTokenKind kind) const { return suffix_[Index(kind)]; }

 private:
  friend class TRtfScanner;
  static size_t Index(TRtfTokenKind kind) { return static_cast<size_t>(kind); }
  void ApplyStyle(TRtfTokenKind kind, std::string_view style);

  std::string data_;
  size_t position_ = 0;
  std::array<std::string, 11> prefix_;
  std::array<std::string, 11> suffix_;
  // The last reserved word was PROPERTY and no word ending a property
  // declaration came since; kept from one conversion to the next.
  bool inProperty_ = false;
};
