// Rich text in and out for the merge window, in place of the Windows
// rich-text control's own RTF streaming: RTF is read into lines of styled
// runs (text bytes with colour, bold, italic and underline), and such lines
// are written back as RTF. Text stays in the bytes of its code page.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct TRtfFormat {
  std::optional<uint32_t> Color;  // 0xRRGGBB; none: the automatic (window text) colour
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  bool operator==(const TRtfFormat&) const = default;
};

struct TRtfRun {
  std::string Text;
  TRtfFormat Format;
  bool operator==(const TRtfRun&) const = default;
};

// One paragraph. Mark is the format of the paragraph mark that ends it,
// which is what an empty line shows.
struct TRtfLine {
  std::vector<TRtfRun> Runs;
  TRtfFormat Mark;
  bool operator==(const TRtfLine&) const = default;

  std::string Text() const;
  // The format of the first character: of the first run, or of the mark
  // when the line is empty.
  const TRtfFormat& FirstFormat() const;
};

using TRtfLines = std::vector<TRtfLine>;

struct TRtfDocument {
  TRtfLines Lines;
  int CodePage = 0;  // from \ansicpgN; 0 when the document names none
};

// The bytes of a Unicode character in the text's code page, or nothing when
// that code page has none for it.
using TRtfCharEncoder = std::function<std::optional<std::string>(char32_t)>;

// Whether Text begins as an RTF document does.
bool IsRtf(std::string_view text);

// Reads the text, colours, bold, italic and underline of an RTF document;
// everything else (fonts, sizes, paragraph layout, pictures, fields'
// instructions, document information) is passed over. \par and \line end a
// line; text after the last one forms a line only when there is some. A
// \uN character is taken from Encode when it gives one, else from the
// document's own fallback text (plain ASCII needs neither).
TRtfDocument ReadRtf(std::string_view rtf, const TRtfCharEncoder& encode = nullptr);

// Receives each line as it is read; returns false to stop the reading.
using TRtfLineSink = std::function<bool(TRtfLine&& line)>;
// The same reading, one line at a time, without a list of them all.
void ReadRtf(std::string_view rtf, const TRtfCharEncoder& encode, const TRtfLineSink& sink);

// The characters of a run's text, whose bytes are in the text's code page;
// nothing when they are not all characters of that page.
using TRtfTextDecoder = std::function<std::optional<std::u32string>(std::string_view bytes)>;

// The lines as an RTF document that ReadRtf reads back to the same lines
// (adjacent runs of one format joined, empty runs dropped). The RTF text's
// own lines end with LineEnd, which RTF readers pass over. With Decode, a
// character beyond ASCII is written as "\uN" (RTF 1.5) with a fallback for
// older readers in the document's ANSI code page, Windows-1252 ("\'fc" for
// "ü", "?" where it has none), so that every RTF reader shows the
// character; ReadRtf with an encoder of the text's code page reads it back.
// Text that Decode does not take, and all of it without Decode, is written
// as its bytes ("\'c3\'bc").
std::string WriteRtf(const TRtfLines& lines, std::string_view lineEnd = "\r\n",
                     const TRtfTextDecoder& decode = nullptr);
