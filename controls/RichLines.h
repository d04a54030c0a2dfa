// The merge window's text: lines whose characters have formats (colour,
// bold, italic, underline), each line with the format of its line end, which
// is what the line shows while it is empty. A line that was loaded and not
// edited is read from where it came from each time it shows, so loading
// costs next to nothing and only edited lines are held as characters.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "app/core/RtfDocument.h"
#include "controls/LinesEditor.h"
#include "controls/TextCodec.h"

// Where loaded lines come from, in the code page's bytes.
class TRichSource {
 public:
  virtual ~TRichSource() = default;
  virtual size_t Count() const = 0;
  virtual TRtfLine Line(size_t index) const = 0;
  // The bytes of the line's runs, for measuring it.
  virtual std::string Text(size_t index) const = 0;
  // The format of its first character, or of its line end when it is empty.
  virtual TRtfFormat FirstFormat(size_t index) const { return Line(index).FirstFormat(); }
};

// Lines held as the RTF reader gives them.
class TRtfLinesSource : public TRichSource {
 public:
  explicit TRtfLinesSource(TRtfLines lines) : lines_(std::move(lines)) {}
  size_t Count() const override { return lines_.size(); }
  TRtfLine Line(size_t index) const override { return lines_[index]; }
  std::string Text(size_t index) const override { return lines_[index].Text(); }
  TRtfFormat FirstFormat(size_t index) const override { return lines_[index].FirstFormat(); }

 private:
  const TRtfLines lines_;
};

class TRichLines {
 public:
  // A line as the control shows and edits it: one format number per
  // character.
  struct TLine {
    TShownLine Shown;
    std::vector<uint16_t> Formats;
    uint16_t Mark = 0;
  };

  TRichLines();

  // Told the share of the lines loaded, in per cent, now and then; returns
  // false to stop.
  using TLoadProgress = std::function<bool(int percent)>;
  // Replaces the text by the lines of Source, shown in Codec, measured
  // with Tabs. An empty text is one empty line; so is the text when
  // Progress stops the load, which then returns false.
  bool Load(std::unique_ptr<const TRichSource> source, const TTextCodec& codec, const TTabStops& tabs,
            const TLoadProgress& progress = {});
  int Count() const { return static_cast<int>(slots_.size()); }
  // Line Index, kept as characters while it shows: the reference holds
  // until Trim.
  const TLine& Line(int index) const;
  // Its characters, not kept.
  QString Text(int index) const;
  // Forgets the loaded lines kept as characters when they are many.
  void Trim() const;
  const TTextCodec& Codec() const { return codec_; }

  // Format numbers stand for the formats of the text; a number stays valid
  // until the next load.
  const TRtfFormat& Format(uint16_t number) const { return formats_[number]; }
  uint16_t Number(const TRtfFormat& format) const;
  // The format of line Index's first character, or of its line end when
  // it is empty.
  TRtfFormat FirstFormat(int index) const;

  // The line as bytes in the code page, its runs joining characters of one
  // format; Encode turns the characters of an edited line into bytes (a
  // loaded line keeps the bytes it came with).
  TRtfLine Bytes(int index, const std::function<std::string(const QString&)>& encode) const;

  // The text from From to To (ordered, both in the text): "\n" with the
  // line-end format of the line it ends.
  TTextPiece Between(TTextPos from, TTextPos to) const;
  // Replaces the text from From to To by Piece, whose "\n" start lines
  // ending with their formats; Piece's Mark, when set, becomes the line-end
  // format of From's line. Returns where the new text ends.
  TTextPos Replace(TTextPos from, TTextPos to, const TTextPiece& piece);
  // Line-end format of line Index.
  uint16_t Mark(int index) const {
    TLine scratch;
    return Line(index, scratch).Mark;
  }
  // Columns of the widest line, tabs expanded.
  int WidestColumns() const { return widest_; }

 private:
  TLine Decoded(const TRtfLine& line) const;
  // Line Index when it is edited or kept as characters, else null.
  const TLine* Held(int index) const;
  // Line Index, decoded into Scratch when it is not held.
  const TLine& Line(int index, TLine& scratch) const;
  int Columns(const TLine& line) const;

  TTextCodec codec_ = TTextCodec::Ansi();
  TTabStops tabs_;
  std::unique_ptr<const TRichSource> source_;
  mutable std::vector<TRtfFormat> formats_;
  // Per line: the index of a loaded line (below kOwn), or kOwn plus the
  // index of its characters in own_.
  static constexpr uint32_t kOwn = 0x80000000u;
  std::vector<uint32_t> slots_;
  std::vector<TLine> own_;
  // Slots of own_ no line holds.
  std::vector<uint32_t> free_;
  // Loaded lines as characters, for a few screens.
  mutable std::unordered_map<uint32_t, TLine> shown_;
  // Columns of the widest loaded or edited line.
  int widest_ = 0;
};
