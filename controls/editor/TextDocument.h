// The text document under every editor (the source panes, the Diff View and
// the merge window): its lines, where each came from, the undo history with
// its clean point, and word of which lines changed. A line loaded and not
// edited is read from its source each time it is wanted, as the bytes it
// has there; only edited lines are held as characters. Each line knows its
// origin: the line of the source it was loaded from, the line it was edited
// from in place, or none for a line typed in, so that a save writes every
// line from where it came and never has to match texts. The widgets are
// views of a document (caret, selection, scrolling, painting); edits go
// through it, so everything here works without a widget.
#pragma once

#include <QString>

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "windowlogic/RtfDocument.h"
#include "controls/editor/LineStore.h"
#include "controls/TextCodec.h"
#include "platform/TextLines.h"

// A place in the text: a line and a character index in it (UTF-16 units,
// as QString counts them), both 0-based.
struct TTextPos {
  int Line = 0;
  int Index = 0;
  auto operator<=>(const TTextPos&) const = default;
};

// What an edit removes or puts in: the characters, "\n" between lines, and
// for text with formats one format number per character ("\n" included:
// the format of the line end of the line it starts, which that line shows
// while it is empty).
struct TTextPiece {
  QString Text;
  std::vector<uint16_t> Formats;
};

// Where Text, put in at From, ends.
TTextPos EndOf(TTextPos from, const QString& text);

// A run of a loaded line's bytes in one format.
struct TSourceRun {
  uint32_t Length = 0;
  TRtfFormat Format;
};

// Where a document's loaded lines come from (a file, the merge's styled
// lines, a workspace read back), in the bytes of a code page.
class TLineSource {
 public:
  virtual ~TLineSource() = default;
  virtual size_t Count() const = 0;
  // Line K's bytes, without its end.
  virtual std::string_view Bytes(size_t k) const = 0;
  // For text with formats: its runs, in order, covering its bytes (Runs
  // is cleared first), and the format of its line end.
  virtual bool HasFormats() const { return false; }
  virtual void Runs(size_t, std::vector<TSourceRun>& runs) const { runs.clear(); }
  virtual TRtfFormat Mark(size_t) const { return {}; }
  // The format of its first character, or of its line end when it is empty.
  virtual TRtfFormat FirstFormat(size_t k) const;
};

// The lines of one piece of bytes, such as a file (platform/TextLines.h).
class TFileLinesSource : public TLineSource {
 public:
  explicit TFileLinesSource(std::shared_ptr<const TTextFileLines> lines) : lines_(std::move(lines)) {}
  size_t Count() const override { return lines_->Count(); }
  std::string_view Bytes(size_t k) const override { return lines_->Line(k); }

 private:
  std::shared_ptr<const TTextFileLines> lines_;
};

// Where a line of the document came from.
struct TLineOrigin {
  enum class TKind : uint8_t {
    Typed,   // typed in: from no line of the source
    Loaded,  // line Line of the source, not edited
    Edited,  // line Line of the source, edited in place
  };
  TKind Kind = TKind::Typed;
  uint32_t Line = 0;
  // The source line it stands for, or -1 for a typed line.
  int64_t SourceLine() const { return Kind == TKind::Typed ? -1 : static_cast<int64_t>(Line); }
  bool operator==(const TLineOrigin&) const = default;
};

// Lines Line to Line + Removed - 1 were replaced by Inserted lines. A step
// of the user's (an edit, its undo and redo) says where in the text: From
// to To became From to NewEnd; a change of formats, or of lines the program
// adds, says nothing of places.
struct TTextChange {
  int Line = 0;
  int Removed = 0;
  int Inserted = 0;
  bool Places = false;
  TTextPos From, To, NewEnd;
};

// Told what changed; views keep their caches and places with it.
class TTextListener {
 public:
  virtual ~TTextListener() = default;
  virtual void TextChanged(const TTextChange& change) = 0;
  // A step of the user's is about to replace From to To (the text as it
  // still is) by what ends at NewEnd.
  virtual void TextChanging(const TTextChange&) {}
  // The whole text was replaced by the program: nothing before holds.
  virtual void TextReplaced() = 0;
  // The modified flag changed.
  virtual void ModifiedChanged() {}
};

// Formats are found by hash, however many distinct ones a text has.
struct TRtfFormatHash {
  size_t operator()(const TRtfFormat& format) const {
    const uint64_t colour = format.Color ? *format.Color : 0x1000000u;
    return std::hash<uint64_t>()(colour << 3 | uint64_t{format.Bold} << 2 | uint64_t{format.Italic} << 1 |
                                 uint64_t{format.Underline});
  }
};

// The places a view keeps before an edit, given back by its undo.
struct TSelectionState {
  TTextPos Anchor;
  TTextPos Caret;
};

class TTextDocument {
 public:
  TTextDocument();
  TTextDocument(const TTextDocument&) = delete;
  TTextDocument& operator=(const TTextDocument&) = delete;

  void AddListener(TTextListener* listener);
  void RemoveListener(TTextListener* listener);

  // --- Loading: the program's doing, not a step of the undo ---

  // The lines of Source, shown in Codec; an empty source gives one empty
  // line. The undo history goes and the text is unmodified. With Formats
  // its characters have formats also when the source gives them none.
  void Load(std::shared_ptr<const TLineSource> source, const TTextCodec& codec, bool formats = false);
  const TTextCodec& Codec() const { return codec_; }
  const std::shared_ptr<const TLineSource>& Source() const { return source_; }

  // --- The lines ---

  // At least one: an empty text is one empty line.
  int Count() const { return static_cast<int>(store_.Count()); }
  TLineOrigin Origin(int line) const;
  // A loaded line's bytes; nothing for an edited or typed one.
  std::optional<std::string_view> LoadedBytes(int line) const;
  // Line's bytes in the code page: a loaded line's own, and so an edited
  // line's whose characters are again those it was loaded with; else
  // Encode's bytes of its characters, held in Scratch.
  std::string_view Bytes(int line, const std::function<std::string(const QString&)>& encode,
                         std::string& scratch) const;
  // Its characters.
  QString Text(int line) const;
  int Length(int line) const { return static_cast<int>(Line(line).Shown.Text.size()); }
  // The same, without keeping a loaded line decoded: for reading every
  // line's length once.
  int UnitsOf(int line) const;
  // Its characters and formats; a loaded line is decoded and kept for a
  // few screens, so the reference holds until the next change or Trim.
  const TTextLine& Line(int line) const;
  // Forgets the loaded lines kept as characters when they are many.
  void Trim() const;
  // Lines held as characters, in the text or in the undo.
  size_t HeldLines() const { return store_.HeldCount(); }

  // --- Formats (text with formats) ---

  // Format numbers stand for the formats of the text; a number stays valid
  // until the next load. Found by hash, however many there are; past 65,536
  // a format gets the number of one of its colour.
  const TRtfFormat& Format(uint16_t number) const { return formats_[number]; }
  uint16_t Number(const TRtfFormat& format) const;
  // The format of Line's first character, or of its line end when it is
  // empty.
  TRtfFormat FirstFormat(int line) const;
  // The line with its formats as runs of bytes in the code page (Encode as
  // for Bytes).
  TRtfLine RtfLine(int line, const std::function<std::string(const QString&)>& encode) const;

  // --- Editing: each edit is a step of the undo ---

  // The text from From to To (ordered, both in the text), with formats.
  TTextPiece Between(TTextPos from, TTextPos to) const;
  // Replaces the text from From to To (ordered, both in the text) by Piece,
  // whose "\n" start new lines; returns where it ends. Lines that keep
  // their characters keep their origin; the line edited at From is edited
  // from its origin, and so is the one edited at To when that is another;
  // lines the piece adds are typed. A typed piece right after the text the
  // step before typed joins that step. Before is what the view gives back
  // when the step is undone.
  TTextPos Replace(TTextPos from, TTextPos to, const TTextPiece& piece, const TSelectionState& before,
                   bool typed = false);
  // Gives lines First to Last the colour Rgb, every character and the line
  // end, as one step of the undo that holds formats only: loaded lines stay
  // loaded.
  void MarkLines(int first, int last, uint32_t rgb, const TSelectionState& before);
  // The next edit is undone and redone together with the one before it,
  // as one step (a move by drag and drop).
  void JoinNextEdit() { joinNext_ = !undo_.empty() && undone_ == 0; }

  bool CanUndo() const { return undone_ < undo_.size(); }
  bool CanRedo() const { return undone_ > 0; }
  // Undoes the last step; returns the places before it, or nothing.
  std::optional<TSelectionState> Undo();
  // Redoes the step undone last; returns where its text ends, or nothing.
  std::optional<TTextPos> Redo();

  // Changed since the clean point (loaded, or last set unmodified).
  bool Modified() const;
  void SetModified(bool value);

  // After a save: the text is Source's lines 0 to Count - 1 now, line for
  // line; steps of the undo that held lines of the old source hold them as
  // characters, typed in but keeping the end OldEnd gives the line they
  // came from (KeptEnd), so that undoing back to it writes that line as it
  // was.
  void Rebase(std::shared_ptr<const TLineSource> source, const std::function<std::string_view(uint32_t)>& oldEnd);
  // The end a typed line keeps (see Rebase); empty for any other.
  std::string_view KeptEnd(int line) const;

 private:
  // One step of the undo. While it is done, lines Line to Line + Count - 1
  // are what it made and Held keeps the lines it replaced; undoing swaps
  // them, and redoing swaps them back. A step of formats keeps the colours
  // and formats of its lines instead.
  struct TStep {
    int Line = 0;
    int Count = 0;
    std::vector<TLineSlot> Held;
    TTextPos From, To, NewEnd;
    TSelectionState Before;
    bool Typed = false;
    // Undone and redone together with the step before it.
    bool Joined = false;
    // A marking step: Held keeps each line's slot (a loaded line's colour)
    // and Formats the formats of the edited lines among them, by their
    // offset from Line.
    bool FormatsOnly = false;
    std::vector<std::pair<int, TTextLine>> Formats;
  };

  void RunsOf(const TLineSlot& slot, std::string_view bytes, std::vector<TSourceRun>& runs) const;
  TTextLine Decoded(const TLineSlot& slot) const;
  void ReleaseAll(std::vector<TLineSlot>& held);
  void DropRedo();
  void Swap(TStep& step);
  void SwapFormats(TStep& step);
  void Notify(const TTextChange& change);
  void NotifyChanging(TTextPos from, TTextPos to, TTextPos newEnd);
  // Undoes or redoes one step; Undo and Redo take its joined ones along.
  std::optional<TSelectionState> UndoStep();
  std::optional<TTextPos> RedoStep();
  void NotifyReplaced();
  void NotifyModified(bool wasModified);
  uint16_t Recoloured(uint16_t number, uint32_t rgb) const;

  std::shared_ptr<const TLineSource> source_;
  TTextCodec codec_;
  bool formatted_ = false;
  TLineStore store_;
  std::vector<TTextListener*> listeners_;
  // Loaded lines as characters, by their source line, for a few screens.
  mutable std::unordered_map<uint32_t, TTextLine> decoded_;
  mutable std::vector<TRtfFormat> formats_;
  mutable std::unordered_map<TRtfFormat, uint16_t, TRtfFormatHash> numbers_;
  mutable std::unordered_map<uint32_t, uint16_t> byColour_;
  // Undone steps are at the end: undo_[size - undone_ ...].
  std::vector<TStep> undo_;
  size_t undone_ = 0;
  bool joinNext_ = false;
  // The undo position where the text was last unmodified; none when no
  // position is.
  std::optional<size_t> cleanAt_ = 0;
};

// A line of a document to be shown elsewhere (the Diff View).
struct TPickedLine {
  const TTextDocument* Document;
  int Line;
};

// The lines Rows name, as they are now, as the source of another document
// shown in Codec: a line loaded and not edited, of a document in that code
// page, is read from that document's source, which stays as long as the
// lines do; only the others are copied.
std::shared_ptr<const TLineSource> PickLines(const std::vector<TPickedLine>& rows, const TTextCodec& codec);
